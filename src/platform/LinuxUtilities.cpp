/*
 * Answers platform queries from the Linux files below WineCheck::files_root(), which is asked for
 * again on each call. A query hands that root to one reader and returns its result, or a single
 * field of it. The functions here keep no answers between calls, so two queries in a row may
 * describe different moments.
 */
#include "Platform/LinuxUtilities.h"

#include "battery/BatteryReader.h"
#include "cpu/CpuInfoReader.h"
#include "display/DrmReader.h"
#include "input/InputDevicesReader.h"
#include "os/OsReleaseReader.h"
#include "system/WineCheck.h"

namespace CorvaneLib {

LinuxUtilities::~LinuxUtilities() = default;

bool LinuxUtilities::is_linux() { return true; }

std::shared_ptr<FCPUInfo> LinuxUtilities::get_cpu_info() {
    return CpuInfoReader::read(WineCheck::files_root());
}

std::shared_ptr<FBattery> LinuxUtilities::get_battery_status() {
    return BatteryReader::read(WineCheck::files_root());
}

std::shared_ptr<FOSVerInfo> LinuxUtilities::get_os_version() {
    return OsReleaseReader::read(WineCheck::files_root());
}

bool LinuxUtilities::get_is_external_monitor_connected() {
    return DrmReader::read(WineCheck::files_root()).external_connected;
}

bool LinuxUtilities::get_is_steam_deck_native_resolution() {
    // external_shown decides, not external_connected: a screen plugged in but not shown still
    // gives true.
    return !DrmReader::read(WineCheck::files_root()).external_shown;
}

bool LinuxUtilities::get_keyboard_detected() {
    return InputDevicesReader::read(WineCheck::files_root()).keyboard;
}

bool LinuxUtilities::get_mouse_detected() { return InputDevicesReader::read(WineCheck::files_root()).mouse; }

bool LinuxUtilities::get_external_controller_detected() {
    return InputDevicesReader::read(WineCheck::files_root()).controller;
}

}  // namespace CorvaneLib
