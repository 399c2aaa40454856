#pragma once

#include <memory>

#include "../CorvaneExport.h"
#include "../FBattery.h"
#include "../FCPUInfo.h"
#include "../FOSVerInfo.h"

namespace CorvaneLib {

// Set by WineUtilities::force_detect_wine_presence(); nothing else reads it.
CORVANE_API extern bool force_detect_wine;

// Wine detection and the system-file readers. Under Wine the host's root is
// reached through the "Z:" drive, so every path a reader opens starts with
// that prefix there. Each reader returns a new record in shared ownership and
// may run on any number of threads at once.
class CORVANE_API WineUtilities {
public:
    WineUtilities() = delete;

    // Whether the process runs under Wine; decided once, on the first call.
    static bool is_wine_present();

    // Sets force_detect_wine, then returns is_wine_present().
    static bool force_detect_wine_presence();

    // Reads "/proc/cpuinfo". Prints "Getting cpu info", and the stoi errors
    // of get_cpu_info() in CorvaneLib.h. Never empty.
    static std::shared_ptr<FCPUInfo> get_cpu_info();

    // Reads "/sys/class/power_supply/BAT0".."BAT9". Prints nothing. Never empty.
    static std::shared_ptr<FBattery> get_battery_status();

    // Reads the host's "/run/host/os-release" when it is a regular file, else
    // "/etc/os-release", or "/usr/lib/os-release" when that is missing.
    // Prints the stoi errors of get_os_version() in CorvaneLib.h. Never empty.
    static std::shared_ptr<FOSVerInfo> get_linux_info();
};

}  // namespace CorvaneLib
