/*
 * Reports whether Wine is present and reads the processor, battery and release facts of the Linux
 * system from the files below WineCheck::files_root(). The readers are handed the root afresh on
 * each call.
 */
#include "Platform/WineUtilities.h"

#include <string>

#include "battery/BatteryReader.h"
#include "cpu/CpuInfoReader.h"
#include "os/OsReleaseReader.h"
#include "system/WineCheck.h"

namespace CorvaneLib {

bool force_detect_wine = false;

bool WineUtilities::is_wine_present() {
    return WineCheck::present();
}

bool WineUtilities::force_detect_wine_presence() {
    // Set before the check is asked; nothing in these functions clears it again.
    force_detect_wine = true;
    return is_wine_present();
}

std::shared_ptr<FCPUInfo> WineUtilities::get_cpu_info() {
    return CpuInfoReader::read(WineCheck::files_root());
}

std::shared_ptr<FBattery> WineUtilities::get_battery_status() {
    return BatteryReader::read(WineCheck::files_root());
}

std::shared_ptr<FOSVerInfo> WineUtilities::get_linux_info() {
    return OsReleaseReader::read(WineCheck::files_root());
}

}  // namespace CorvaneLib
