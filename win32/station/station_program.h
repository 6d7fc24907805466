#pragma once
// The station view as the window program opens it: from a station profile (`--station FILE`,
// or the profile the main window's system menu lets the operator choose), with the window's
// own options over the profile's keys.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/window/window_options.h"
#include "station/station_profile.h"
#include "win32/station/station_plan.h"
#include "win32/station/station_window.h"

namespace tvu::win32 {

// The plan of a profile, the window's options over it. False with the reason for what the Win32
// window cannot run (virtual units, ports that are not COM ports).
bool PlanOf(const StationProfile& profile, const WindowOptions& options, StationPlan& plan, std::string& error);

// Loads the profile and prepares its station; nullptr with the reason (the profile's file and
// line where the profile is to blame).
std::unique_ptr<StationSource> LoadStation(const std::string& profile_path, const WindowOptions& options,
                                           std::string& error);

// The station window of a profile. `production`: the profile's `locked` holds (the window was
// opened with --station); from the main window it never does. nullptr with the reason.
std::unique_ptr<StationWindow> OpenStationWindow(const std::string& profile_path, const WindowOptions& options,
                                                 bool production, std::string& error);

// The system's file chooser for a profile (*.json); empty when the operator chose none.
std::string ChooseProfile(HWND owner);

}  // namespace tvu::win32
