#include "Platform/WineUtilities.h"

#include <string>

#include "Platform/BatteryReader.h"
#include "Platform/CpuInfoReader.h"
#include "Platform/OsReleaseReader.h"
#include "Platform/PathPrefix.h"
#include "Platform/System.h"

namespace CorvaneLib {

bool force_detect_wine = false;

bool WineUtilities::is_wine_present() {
    // The static keeps it computed once, safely across threads (and fixed to
    // false in the Linux build).
    static const bool isWine = System::wine_present();
    return isWine;
}

bool WineUtilities::force_detect_wine_presence() {
    force_detect_wine = true;
    return is_wine_present();
}

std::shared_ptr<FCPUInfo> WineUtilities::get_cpu_info() {
    return CpuInfoReader::read(path_prefix());
}

std::shared_ptr<FBattery> WineUtilities::get_battery_status() {
    return BatteryReader::read(path_prefix());
}

std::shared_ptr<FOSVerInfo> WineUtilities::get_linux_info() {
    return OsReleaseReader::read(path_prefix());
}

}  // namespace CorvaneLib
