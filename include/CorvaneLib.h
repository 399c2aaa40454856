#pragma once

// The one header a host includes. Call CV_Init() once, then any query, from
// any thread. Record queries return a new object that the caller owns and
// releases with delete (also through a CorvaneStruct pointer), or null when
// the information is not available or CV_Init() has not been called.
// Queries throw nothing except std::bad_alloc.

#include <memory>

#include "CorvaneExport.h"
#include "CorvaneStruct.h"
#include "FBattery.h"
#include "FCPUInfo.h"
#include "FDevice.h"
#include "FOSVerInfo.h"
#include "FString.h"
#include "IPlatformUtilities.h"
#include "Platform/LinuxUtilities.h"
#include "Platform/UnixUtilities.h"
#include "Platform/WineUtilities.h"
#include "Utilities.h"

namespace CorvaneLib {

namespace version {
// The library version, "2.1.2".
CORVANE_API FString ToString();
}  // namespace version

// The platform object, set by CV_Init(); empty before.
CORVANE_API extern std::shared_ptr<IPlatformUtilities> PlatformUtilities;

// Prints the banner "Corvane V2.1.2 ..." and sets up the platform object.
// Returns true when it is available. Must return before other threads query.
CORVANE_API bool CV_Init();

// Whether the process runs under Wine. Prints a "not supported" notice on Linux.
CORVANE_API bool get_is_wine();

// Whether this is Linux.
CORVANE_API bool get_is_linux();

// Whether a Steam Deck is docked. Reads the battery and processor; prints an
// error and returns false on any other device.
CORVANE_API bool get_is_docked();

// Processor details from "/proc/cpuinfo". Prints "Getting cpu info".
CORVANE_API FCPUInfo* get_cpu_info();

// Platform, desktop/laptop/Steam Deck and Steam Deck model. Reads the battery,
// "/proc/cpuinfo" and, when the processor does not tell, the os-release file.
CORVANE_API FDevice* get_device_info();

// Release details from "/etc/os-release" (or "/usr/lib/os-release").
CORVANE_API FOSVerInfo* get_os_version();

// Battery state from "/sys/class/power_supply/BAT0".."BAT9".
CORVANE_API FBattery* get_battery_status();

}  // namespace CorvaneLib
