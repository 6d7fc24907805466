/*
 * Works out which desktop service may take a serial device and writes the advice for stopping it.
 * ServicesForProblem picks the way by the kind of problem: a missing device leads to a search of
 * the USB bus, a busy or otherwise refused one to FindSerialDevice and ServiceLines. The answers
 * rest on ModemManagerMayProbe and BrlttyClaims, which read processes, udev records and rules as
 * text under the root. Nothing is started or changed here; the commands are only shown.
 */
#include "serial/ports/serial_services.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace tvu {
namespace {

namespace fs = std::filesystem;

fs::path UnderRoot(const std::string& root, const std::string& path) {
  return fs::path(root.empty() ? "/" : root) / fs::path(path).relative_path();
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "0403" -> "403": udev's PRODUCT value writes the numbers without leading zeros.
std::string NoLeadingZeros(const std::string& hex) {
  // An id of nothing but zeros still needs one digit, so "0000" gives "0".
  const std::size_t first = hex.find_first_not_of('0');
  return first == std::string::npos ? "0" : hex.substr(first);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A rule or unit is masked when it is a link to /dev/null (or an empty file) in /etc.
bool Masked(const fs::path& file) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to /dev/null counts as present even under a
  // root that has no such target.
  if (!fs::exists(fs::symlink_status(file, ec))) return false;
  const fs::path target = fs::read_symlink(file, ec);
  // For a regular file read_symlink fails and sets ec, which leads on to the test for an empty
  // file.
  if (!ec) return target == "/dev/null";
  return fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0;
}

// A rule line that sets ID_MM_DEVICE_IGNORE for this adapter's vendor (and product, where it
// names one). A line that matches on something else is not judged here: what udev recorded for
// the device says whether it applied.
bool IgnoreRuleFor(const std::string& line, const SerialDeviceInfo& device) {
  // The property is matched in its exact case; the ids are compared in lower case below, since hex
  // digits may be written either way.
  if (line.find("ID_MM_DEVICE_IGNORE}=\"1\"") == std::string::npos || !device.usb()) return false;
  const std::string l = Lower(line);
  if (l.find("idvendor}==\"" + Lower(device.vendor_id) + "\"") == std::string::npos) return false;
  // A line that names no product covers every product of the vendor. One that names a product must
  // name this one, with ==.
  return l.find("idproduct") == std::string::npos || l.find("idproduct}==\"" + Lower(device.product_id) + "\"") != std::string::npos;
}

const char* const kRuleFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};

// Either source is enough: the record shows what applied when the device came, the rules what will
// apply when it comes again.
bool UdevIgnores(const SerialDeviceInfo& device, const std::string& root) {
  // What udev recorded for the device when it came.
  if (!device.dev_number.empty()) {
    // The record of a character device is named by its number: "188:0" is read from
    // /run/udev/data/c188:0.
    for (const std::string& line : Lines(UnderRoot(root, "/run/udev/data/c" + device.dev_number))) {
      if (line == "E:ID_MM_DEVICE_IGNORE=1") return true;
    }
  }
  // A rule that would set it the next time the adapter comes.
  for (const char* folder : kRuleFolders) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(UnderRoot(root, folder), ec)) {
      if (entry.path().extension() != ".rules") continue;
      for (const std::string& line : Lines(entry.path())) {
        // A line is a remark when its first character after blanks is #. On a blank line both
        // searches give npos and would compare equal, hence the second test.
        if (line.find('#') == line.find_first_not_of(" \t") && line.find('#') != std::string::npos) continue;
        if (IgnoreRuleFor(line, device)) return true;
      }
    }
  }
  return false;
}

const char* const kBrlttyRule = "85-brltty.rules";

// The text holds exactly what IgnoreRuleFor searches for, so once the operator has put it into a
// .rules file, UdevIgnores finds it and the advice is no longer shown. Keep the two in step.
std::string MmRule(const SerialDeviceInfo& d) {
  return "ATTRS{idVendor}==\"" + d.vendor_id + "\", ATTRS{idProduct}==\"" + d.product_id +
         "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
}

// These lines continue a headline the caller has already pushed, hence their indent.
void BrlttyRemedy(std::vector<std::string>& lines) {
  lines.push_back("  To stop it: sudo ln -s /dev/null /etc/udev/rules.d/85-brltty.rules && "
                  "sudo systemctl mask brltty-udev.service, then plug the adapter in again");
  lines.push_back("  (or, without a braille display: sudo apt remove brltty).");
}

}  // namespace

bool ProcessRunning(const std::string& root, const std::string& comm) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(UnderRoot(root, "/proc"), ec)) {
    const std::string pid = entry.path().filename().string();
    // Process folders in /proc have names made of digits alone; the others are passed over.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "comm");
    std::string name;
    // Linux cuts comm to 15 characters, so a longer program name has to be asked for in its cut
    // form. ModemManager, with 12, fits.
    if (std::getline(in, name) && name == comm) return true;
  }
  return false;
}

bool ModemManagerMayProbe(const SerialDeviceInfo& device, const std::string& root) {
  // The rule files are not read at all when ModemManager is not running.
  return ProcessRunning(root, "ModemManager") && !UdevIgnores(device, root);
}

bool BrlttyClaims(const std::string& vendor_id, const std::string& product_id, const std::string& root) {
  // An empty id would become "0" in the PRODUCT search below and could match a rule for something
  // else.
  if (vendor_id.empty() || product_id.empty()) return false;
  // Masking either the rule or the unit is enough to count as stopped.
  if (Masked(UnderRoot(root, std::string("/etc/udev/rules.d/") + kBrlttyRule)) ||
      Masked(UnderRoot(root, "/etc/systemd/system/brltty-udev.service"))) {
    return false;
  }
  const std::string vendor = Lower(vendor_id), product = Lower(product_id);
  // For 0403:6001 this is "403/6001/ with the quote in front. The quote and the last slash fix
  // both ends, so neither 1403 nor 60012 can match.
  const std::string as_product = "\"" + NoLeadingZeros(vendor) + "/" + NoLeadingZeros(product) + "/";
  // The rule's folder differs between systems. Where /lib is a link to /usr/lib the same file is
  // read twice, which does not alter the result.
  for (const char* folder : {"/usr/lib/udev/rules.d", "/lib/udev/rules.d"}) {
    for (const std::string& raw : Lines(UnderRoot(root, std::string(folder) + "/" + kBrlttyRule))) {
      const std::string line = Lower(raw);
      if (line.find('#') == line.find_first_not_of(" \t") && line.find('#') != std::string::npos) continue;
      // ENV{PRODUCT}=="1a86/7523/*", or ATTRS{idVendor}=="1a86", ATTRS{idProduct}=="7523".
      if (line.find(as_product) != std::string::npos) return true;
      // In this form the ids keep their leading zeros, and both must stand on the same line.
      if (line.find("idvendor}==\"" + vendor + "\"") != std::string::npos &&
          line.find("idproduct}==\"" + product + "\"") != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

std::vector<std::string> ServiceLines(const SerialDeviceInfo& d, const std::string& root) {
  std::vector<std::string> lines;
  if (ModemManagerMayProbe(d, root)) {
    lines.push_back("ModemManager is running and may open " + d.device +
                    " to look for a modem (it writes AT commands and holds the port for seconds).");
    if (d.usb()) {
      lines.push_back("  To keep it off this adapter, put this line in /etc/udev/rules.d/99-tvuflash.rules:");
      lines.push_back("    " + MmRule(d));
    } else {
      lines.push_back("  To keep it off this port, put this line in /etc/udev/rules.d/99-tvuflash.rules:");
      // Without USB ids the rule goes by the kernel's name. IgnoreRuleFor does not recognise this
      // form; the advice ends once udev has recorded the property for the device.
      lines.push_back("    KERNEL==\"" + d.name + "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
    }
    lines.push_back("  then: sudo udevadm control --reload && sudo udevadm trigger (or sudo systemctl stop ModemManager).");
  }
  // Independent of the ModemManager check: a device may get both sets of lines.
  if (d.usb() && BrlttyClaims(d.vendor_id, d.product_id, root)) {
    lines.push_back("brltty is installed and its udev rule claims USB " + d.usb_id() +
                    " (braille displays use the same adapter chip): it takes the port as the adapter is plugged in.");
    BrlttyRemedy(lines);
  }
  return lines;
}

std::vector<std::string> BrlttyTakenLines(const std::string& root) {
  std::vector<std::string> ids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(UnderRoot(root, "/sys/bus/usb/devices"), ec)) {
    std::ifstream v(entry.path() / "idVendor"), p(entry.path() / "idProduct");
    std::string vendor, product;
    // The folder also lists USB interfaces such as 1-1:1.0, which have no id files and are skipped
    // here.
    if (!std::getline(v, vendor) || !std::getline(p, product)) continue;
    const std::string id = vendor + ':' + product;
    // Two adapters of the same type are named once.
    if (BrlttyClaims(vendor, product, root) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  std::vector<std::string> lines;
  if (ids.empty()) return lines;
  std::sort(ids.begin(), ids.end());
  std::string joined;
  for (const std::string& id : ids) joined += (joined.empty() ? "" : ", ") + id;
  lines.push_back("brltty is installed and its udev rule claims the USB adapter " + joined +
                  " plugged in here: it takes the adapter's serial device away as it is plugged in.");
  BrlttyRemedy(lines);
  return lines;
}

std::vector<std::string> ServicesForProblem(const PortProblem& p, const std::string& root) {
  if (p.kind == PortProblemKind::Missing) return BrlttyTakenLines(root);
  if (p.kind == PortProblemKind::Busy || p.kind == PortProblemKind::Other) {
    // A path that is not one of the system's serial devices gets no lines, and neither do the
    // remaining kinds of problem.
    if (const auto info = FindSerialDevice(p.device, root)) return ServiceLines(*info, root);
  }
  return {};
}

}  // namespace tvu
