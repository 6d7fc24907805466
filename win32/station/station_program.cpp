#include "win32/station/station_program.h"

#include <commdlg.h>

#include "base/wide_text_win.h"
#include "win32/station/com_port_line.h"
#include "win32/station/station_run_source.h"

namespace tvu::win32 {

bool PlanOf(const StationProfile& profile, const WindowOptions& options, StationPlan& plan, std::string& error) {
  if (profile.simulate > 0) {
    error = profile.path + ": \"simulate\": Windows has no virtual units in the program; name the COM ports "
            "the units are on";
    return false;
  }
  if (!profile.require_signature.empty()) {
    // An image the line must see signed is never flashed unchecked.
    error = profile.path + ": \"require_signature\": this window does not check signatures; run the line with "
            "tvuflash.exe station --profile";
    return false;
  }
  if (profile.image.empty()) {
    error = profile.path + ": the profile names no image";
    return false;
  }
  plan = StationPlan{};
  plan.name = profile.name;
  plan.profile_path = profile.path;
  plan.image = profile.image;
  plan.image_sha256 = profile.image_sha256;
  for (const std::string& port : profile.ports) {
    const int n = ComNumberOf(port);
    if (n == 0) {
      error = profile.path + ": \"" + port + "\" is no COM port (COM1 .. COM256)";
      return false;
    }
    plan.com_ports.push_back(n);
  }
  plan.baud = profile.baud.value_or(38400);
  plan.fast = profile.fast.value_or(false) || options.fast_transfer;
  plan.count = profile.count.value_or(1);
  plan.capture = profile.capture.value_or(false);
  plan.limits.give_up_after_seconds = profile.give_up_after.value_or(0);
  plan.limits.max_resends = profile.max_resends.value_or(0);
  plan.limits.reconnect_within_seconds = profile.reconnect_within.value_or(options.reconnect_within);
  plan.record = options.record.empty() ? profile.record : options.record;
  plan.forward = profile.forward;
  plan.on_record = options.on_record.empty() ? profile.on_record : options.on_record;
  plan.on_record_timeout = profile.on_record_timeout.value_or(options.on_record_timeout);
  plan.data_dir = options.data_dir.empty() ? profile.data_dir : options.data_dir;
  plan.serials = profile.serials;
  plan.sounds = profile.sounds;
  plan.locked = profile.locked;
  return true;
}

std::unique_ptr<StationSource> LoadStation(const std::string& profile_path, const WindowOptions& options,
                                           std::string& error) {
  StationProfile profile;
  if (!LoadStationProfile(profile_path, profile, error)) return nullptr;
  StationPlan plan;
  if (!PlanOf(profile, options, plan, error)) return nullptr;
  return StationRunSource::Make(plan, options.program_path, error);
}

std::unique_ptr<StationWindow> OpenStationWindow(const std::string& profile_path, const WindowOptions& options,
                                                 bool production, std::string& error) {
  std::unique_ptr<StationSource> source = LoadStation(profile_path, options, error);
  if (source == nullptr) return nullptr;
  const bool locked = production && source->header().locked;
  auto window = std::make_unique<StationWindow>(std::move(source), locked);
  window->reload = [profile_path, options](std::string& why) { return LoadStation(profile_path, options, why); };
  if (!locked) {
    window->open_other = [options](HWND owner, std::string& why) -> std::unique_ptr<StationSource> {
      const std::string chosen = ChooseProfile(owner);
      if (chosen.empty()) return nullptr;
      return LoadStation(chosen, options, why);
    };
  }
  return window;
}

std::string ChooseProfile(HWND owner) {
  wchar_t file[MAX_PATH * 4] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = L"Station profiles (*.json)\0*.json\0All files\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(std::size(file));
  ofn.lpstrTitle = L"Open a station profile";
  // The current directory stays: the hooks and relative names are taken from it.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&ofn)) return {};
  return Utf8Text(file);
}

}  // namespace tvu::win32
