#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "cli/virtual_line.h"
#include "sim/unit_thread.h"

namespace tvu {
namespace {

// A unit whose line drops is reached through a link name of its own, in a folder of its own, as
// a USB adapter is through its stable name: the link follows the unit's new pty.
struct VirtualLine {
  std::unique_ptr<sim::UnitThread> unit;
  std::filesystem::path folder;  // empty unless the line drops
  ~VirtualLine() {
    unit.reset();  // the thread stops before its link goes
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

std::filesystem::path MakeLinkFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tvuflash-unit-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the unit's link");
  return pattern;
}

void Relink(const std::filesystem::path& link, const std::string& device) {
  std::error_code ec;
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(device, link, ec);
}

}  // namespace

bool CanStartVirtualUnit() { return true; }

std::shared_ptr<void> StartVirtualUnit(const VirtualLineOptions& options, std::string& device, std::string& error) {
  sim::UnitOptions unit_options;
  unit_options.jumpers_fitted = options.jumpers_fitted;
  unit_options.pacing = options.pacing;
  unit_options.block_write_ms = options.block_write_ms;
  unit_options.adapter_latency_ms = options.adapter_latency_ms;
  unit_options.adapter_refuses_low_latency = options.adapter_refuses_low_latency;
  try {
    auto line = std::make_shared<VirtualLine>();
    line->unit = std::make_unique<sim::UnitThread>(unit_options);
    device = line->unit->SlavePath();
    if (options.relink_after_block > 0) {
      line->folder = MakeLinkFolder();
      const std::filesystem::path link = line->folder / "unit";
      Relink(link, device);
      device = link.string();
      sim::PtyLine::Relink relink;
      relink.after_block = options.relink_after_block;
      relink.gap_ms = options.relink_gap_seconds * 1000;
      relink.dropped = [link] {
        std::error_code ec;
        std::filesystem::remove(link, ec);
      };
      relink.relinked = [link](const std::string& pty) { Relink(link, pty); };
      line->unit->SetRelink(std::move(relink));
    }
    return line;
  } catch (const std::exception& e) {
    // No pseudo-terminal to be had (all taken, or no descriptor left): nothing has started.
    error = std::string("the virtual unit could not be started: ") + e.what();
    return nullptr;
  }
}

bool RequestVirtualLowLatency(const std::shared_ptr<void>& unit) {
  return unit && std::static_pointer_cast<VirtualLine>(unit)->unit->RequestLowLatency();
}

double VirtualAdapterLatencyMs(const std::shared_ptr<void>& unit) {
  return unit ? std::static_pointer_cast<VirtualLine>(unit)->unit->AdapterLatencyMs() : 0;
}

void PowerCycleUnit(const std::shared_ptr<void>& unit) {
  if (unit) std::static_pointer_cast<VirtualLine>(unit)->unit->PowerCycle();
}

int RunUnitFlashedWith(const std::shared_ptr<void>& unit, const std::vector<std::uint8_t>& blocks) {
  int written = 0;
  if (unit) {
    std::static_pointer_cast<VirtualLine>(unit)->unit->WithUnit(
        [&](sim::VirtualUnit& u) { written = u.RunFlashedWith(blocks); });
  }
  return written;
}

}  // namespace tvu
