// The serial devices, their stable names and the services that take them, read from a fake
// system tree laid out as the kernel and udev make it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "serial/ports/device_access.h"
#include "serial/ports/port_problem.h"
#include "serial/ports/serial_device_info.h"
#include "serial/ports/serial_services.h"
#include "tests/support/fake_system_tree.h"

namespace tvu::testing {
namespace {

// True as soon as one line contains the text as a substring. An empty list gives false, so a
// caller that expects false passes as well when there are no lines at all.
bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(SerialDeviceInfo, ListsUsbAndBuiltInPortsWithTheirNamesIdentityAndDriver) {
  FakeSystemTree sys("list");
  sys.AddUsbAdapter(0, "2", "0403", "6001", "A10K1234", "ftdi_sio");
  // A slot behind a hub: "1.4" turns up unchanged in the by-path name checked below. With no
  // serial number given, no by-id name is expected.
  sys.AddUsbAdapter(1, "1.4", "1a86", "7523", "", "ch341-uart", "");
  sys.AddPlatformPort(0);
  sys.Write("/sys/class/tty/tty1/dev", "4:1\n");  // a console: no device, not listed
  sys.Write("/dev/tty1", "");

  const std::vector<SerialDeviceInfo> all = ListSerialDeviceInfo(sys.root());
  // Asserted, not just expected, because the indexing below would run past the end of a shorter
  // list. The order matters too: ttyS0 was added last and must come first.
  ASSERT_EQ(all.size(), 3u);
  const SerialDeviceInfo& s0 = all[0];
  EXPECT_EQ(s0.device, "/dev/ttyS0");
  EXPECT_EQ(s0.driver, "serial8250");
  EXPECT_FALSE(s0.usb());
  EXPECT_TRUE(s0.by_path.empty());

  const SerialDeviceInfo& u0 = all[1];
  // Devices are reported under their system names, without the folder the fake tree lives in,
  // although the list was read through sys.root().
  EXPECT_EQ(u0.device, "/dev/ttyUSB0");
  EXPECT_EQ(u0.usb_id(), "0403:6001");
  EXPECT_EQ(u0.serial, "A10K1234");
  EXPECT_EQ(u0.driver, "ftdi_sio");
  EXPECT_EQ(u0.latency_timer, "16");
  // Major and minor number of the node. The same pair names the udev record in the services test
  // below, c188:0.
  EXPECT_EQ(u0.dev_number, "188:0");
  ASSERT_EQ(u0.by_path.size(), 1u);
  EXPECT_EQ(u0.by_path[0], "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
  ASSERT_EQ(u0.by_id.size(), 1u);
  EXPECT_EQ(u0.by_id[0], "/dev/serial/by-id/usb-Maker_USB_Serial_A10K1234-if00-port0");

  const SerialDeviceInfo& u1 = all[2];
  EXPECT_EQ(u1.usb_id(), "1a86:7523");
  EXPECT_EQ(u1.driver, "ch341-uart");
  EXPECT_TRUE(u1.by_id.empty());  // no serial number, no identity link
  EXPECT_TRUE(u1.latency_timer.empty());
  EXPECT_EQ(u1.by_path.at(0), "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.4:1.0-port0");
}

// A port the kernel's console is on, told by the port's own attribute or, on older kernels, by
// the list of active consoles; other ports are none.
TEST(SerialDeviceInfo, KnowsThePortTheConsoleIsOn) {
  FakeSystemTree sys("console");
  sys.AddPlatformPort(0);
  sys.AddPlatformPort(1);
  sys.AddPlatformPort(2);
  sys.AddUsbAdapter(0, "2", "0403", "6001", "A1", "ftdi_sio");
  // Three ways to be told apart: ttyS0 says Y itself, ttyS1 says N, and ttyS2 has no attribute and
  // is known from the active list alone. That list also holds tty0, which must not turn up as a
  // serial device.
  sys.Write("/sys/class/tty/ttyS0/console", "Y\n");
  sys.Write("/sys/class/tty/ttyS1/console", "N\n");
  sys.Write("/sys/class/tty/console/active", "tty0 ttyS2\n");
  std::vector<std::string> consoles;
  for (const SerialDeviceInfo& d : ListSerialDeviceInfo(sys.root())) {
    if (d.console) consoles.push_back(d.device);
  }
  EXPECT_EQ(consoles, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS2"}));
}

TEST(SerialDeviceInfo, FindsTheDeviceBehindASlotOrIdentityName) {
  FakeSystemTree sys("find");
  sys.AddUsbAdapter(3, "2", "0403", "6001", "A1", "ftdi_sio");
  // The kernel name and both links must lead to the same record, and its device is the kernel name
  // whichever of them was asked for.
  for (const char* name : {"/dev/ttyUSB3", "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
                           "/dev/serial/by-id/usb-Maker_USB_Serial_A1-if00-port0"}) {
    const auto found = FindSerialDevice(name, sys.root());
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->device, "/dev/ttyUSB3") << name;
    EXPECT_EQ(found->serial, "A1") << name;
  }
  EXPECT_FALSE(FindSerialDevice("/dev/ttyUSB9", sys.root()));
  // ttyUSB3 is plugged in at this point, so this fails for want of the /dev/ path: a bare name is
  // not completed.
  EXPECT_FALSE(FindSerialDevice("ttyUSB3", sys.root()));
  // The adapter back under another number keeps its slot name.
  sys.Unplug(3);
  // The slot name must lead nowhere while the slot is empty; otherwise the find after the replug
  // could be a leftover of ttyUSB3.
  EXPECT_FALSE(FindSerialDevice("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", sys.root()));
  sys.AddUsbAdapter(5, "2", "0403", "6001", "A1", "ftdi_sio");
  const auto back = FindSerialDevice("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", sys.root());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->device, "/dev/ttyUSB5");
}

// The label leaves out the usual interface 1.0 and port0 and appends what differs. From
// usb-0:1.2:1.0-port0 the slot 1.2 remains, giving usb-1.2; interface 1.1 adds _1.1 and port1 adds
// -port1. A path without a USB part keeps its whole last component.
TEST(SerialDeviceInfo, SlotLabels) {
  const struct {
    const char* by_path;
    const char* label;
  } cases[] = {
      {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0", "usb-1.2"},
      {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0", "usb-3"},
      {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.1-port0", "usb-1.2_1.1"},
      {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port1", "usb-1.2-port1"},
      {"/dev/serial/by-path/platform-fe201000.serial", "platform-fe201000.serial"},
  };
  for (const auto& c : cases) EXPECT_EQ(SlotLabel(c.by_path), c.label) << c.by_path;
}

// One row of the table below. An empty string means that the file is not written at all, which is
// not the same as an empty file.
struct ServiceCase {
  const char* what;
  bool modem_manager_runs;
  const char* udev_data;      // /run/udev/data/c188:0
  const char* local_rule;     // /etc/udev/rules.d/70-local.rules
  const char* brltty_rule;    // /usr/lib/udev/rules.d/85-brltty.rules
  bool brltty_masked;
  // Expected of ModemManagerMayProbe, and equally of the warning and the suggested rule in the
  // service lines: the three must agree.
  bool expect_mm;
  bool expect_brltty;
};

TEST(SerialServices, ModemManagerAndBrlttyAreNamedUnlessTheyLeaveTheAdapterAlone) {
  // PRODUCT holds the ids as hex without leading zeros, so 403 here has to match the adapter's
  // vendor id 0403. The ATTRS form in the next string keeps the zero.
  const char* brltty_new = "ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"ht\", GOTO=\"brltty_usb_run\"\n";
  const char* brltty_old = "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", RUN+=\"brltty\"\n";
  const char* brltty_other = "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\"\n";
  const ServiceCase cases[] = {
      {"nothing runs", false, "", "", "", false, false, false},
      {"ModemManager probes", true, "E:ID_VENDOR=FTDI\n", "", "", false, true, false},
      {"udev data ignores", true, "E:ID_MM_DEVICE_IGNORE=1\n", "", "", false, false, false},
      {"a rule for this adapter", true, "",
       "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n", "", false, false, false},
      {"a rule for another adapter", true, "",
       "ATTRS{idVendor}==\"10c4\", ATTRS{idProduct}==\"ea60\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n", "", false, true, false},
      {"a rule for the whole vendor", true, "", "ATTRS{idVendor}==\"0403\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n", "",
       false, false, false},
      {"a rule on another match", true, "", "KERNEL==\"ttyS*\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n", "", false, true,
       false},
      {"a commented rule", true, "", "# ATTRS{idVendor}==\"0403\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n", "", false, true,
       false},
      {"brltty claims (PRODUCT)", false, "", "", brltty_new, false, false, true},
      {"brltty claims (ATTRS)", false, "", "", brltty_old, false, false, true},
      {"brltty claims another", false, "", "", brltty_other, false, false, false},
      {"brltty masked", false, "", "", brltty_new, true, false, false},
  };
  for (const ServiceCase& c : cases) {
    // The tree is built anew for each row, since the expectations hold only if no rule, process or
    // mask is carried over from the row before.
    FakeSystemTree sys("svc");
    sys.AddUsbAdapter(0, "2", "0403", "6001", "A1", "ftdi_sio");
    // Some other process is present in every row, so "nothing runs" also shows that an unrelated
    // name does not count as ModemManager.
    sys.AddProcess(1, "systemd");
    if (c.modem_manager_runs) sys.AddProcess(612, "ModemManager");
    if (*c.udev_data != '\0') sys.Write("/run/udev/data/c188:0", c.udev_data);
    if (*c.local_rule != '\0') sys.Write("/etc/udev/rules.d/70-local.rules", c.local_rule);
    if (*c.brltty_rule != '\0') sys.Write("/usr/lib/udev/rules.d/85-brltty.rules", c.brltty_rule);
    // udev lets a file in /etc override one of the same name in /usr/lib, and a link to /dev/null
    // switches it off. The brltty rule is still on disk in this row but must not count.
    if (c.brltty_masked) sys.FileLink("/etc/udev/rules.d/85-brltty.rules", "/dev/null");
    const SerialDeviceInfo d = ListSerialDeviceInfo(sys.root()).at(0);
    EXPECT_EQ(ModemManagerMayProbe(d, sys.root()), c.expect_mm) << c.what;
    EXPECT_EQ(BrlttyClaims(d.vendor_id, d.product_id, sys.root()), c.expect_brltty) << c.what;
    const std::vector<std::string> lines = ServiceLines(d, sys.root());
    EXPECT_EQ(Mentions(lines, "ModemManager is running"), c.expect_mm) << c.what;
    // The advice is a complete rule with this adapter's ids. It has the same text as the row "a
    // rule for this adapter", where ModemManager is expected to leave the device alone, so
    // following the advice ends the warning.
    EXPECT_EQ(Mentions(lines, "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""),
              c.expect_mm)
        << c.what;
    EXPECT_EQ(Mentions(lines, "systemctl mask brltty-udev.service"), c.expect_brltty) << c.what;
    // A device that brltty took away is found from the USB devices still plugged in.
    sys.Unplug(0);
    EXPECT_EQ(Mentions(BrlttyTakenLines(sys.root()), "USB adapter 0403:6001"), c.expect_brltty) << c.what;
  }
}

TEST(SerialServices, AFailedOpeningNamesTheServiceThatMayHoldTheDevice) {
  FakeSystemTree sys("problem");
  sys.AddUsbAdapter(0, "2", "1a86", "7523", "", "ch341-uart");
  sys.AddProcess(612, "ModemManager");
  sys.Write("/usr/lib/udev/rules.d/85-brltty.rules", "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\"\n");
  PortProblem busy;
  busy.kind = PortProblemKind::Busy;
  busy.device = "/dev/ttyUSB0";
  EXPECT_TRUE(Mentions(ServicesForProblem(busy, sys.root()), "ModemManager is running"));
  // Same device, same tree, ModemManager still running: the kind alone differs. A refused
  // permission is not put down to a service.
  PortProblem denied = busy;
  denied.kind = PortProblemKind::PermissionDenied;
  EXPECT_TRUE(ServicesForProblem(denied, sys.root()).empty());
  // brltty took the tty away: the device is missing, the adapter still on the bus.
  sys.Unplug(0);
  PortProblem missing;
  missing.kind = PortProblemKind::Missing;
  missing.device = "/dev/ttyUSB0";
  EXPECT_TRUE(Mentions(ServicesForProblem(missing, sys.root()), "brltty is installed"));
}

TEST(SerialServices, TheProblemLinesCarryTheServiceLines) {
  PortProblem p;
  p.kind = PortProblemKind::Busy;
  p.device = "/dev/ttyUSB0";
  // The lines are filled in by hand, so this checks the printing alone and needs no system tree.
  p.services = {"ModemManager is running and may open /dev/ttyUSB0"};
  EXPECT_TRUE(Mentions(PortProblemLines(p), "ModemManager is running"));
}

TEST(DeviceAccess, TellsWhichGroupToJoin) {
  FakeSystemTree sys("access");
  sys.Write("/dev/ttyUSB0", "");
  const std::string node = sys.path("/dev/ttyUSB0").string();
  // root:dialout 0660, as udev makes a USB adapter; the group's number is whatever this system gives dialout.
  ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
  struct stat st {};
  // Read for the owner, so that the chown below changes the group and leaves the user as it was.
  ASSERT_EQ(::stat(node.c_str(), &st), 0);
  const unsigned gid = 20;
  if (::chown(node.c_str(), st.st_uid, gid) != 0) GTEST_SKIP() << "cannot give the file another group";
  // User and groups are passed in, so the check can be made for a user other than the one running
  // the test. Mode 0660 gives others nothing, which leaves the group to decide for anyone but the
  // owner.
  const DeviceAccess outsider = CheckDeviceAccess(node, 1000, {1000});
  EXPECT_FALSE(outsider.permitted);
  EXPECT_FALSE(outsider.group.empty());
  // The group name is taken from the result, because group 20 is not called the same on every
  // system.
  EXPECT_NE(DeviceAccessText(outsider).find("sudo usermod -aG " + outsider.group + " $USER"), std::string::npos);
  EXPECT_TRUE(CheckDeviceAccess(node, 1000, {1000, gid}).permitted);
  // Root gets in without being in the group.
  EXPECT_TRUE(CheckDeviceAccess(node, 0, {0}).permitted);
  // No text when access is permitted, here with the device's group as the sole group.
  EXPECT_TRUE(DeviceAccessText(CheckDeviceAccess(node, 1000, {gid})).empty());
}

}  // namespace
}  // namespace tvu::testing
