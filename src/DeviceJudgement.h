#pragma once

#include <memory>

#include "FBattery.h"
#include "FDevice.h"
#include "Platform/DmiReader.h"

namespace CorvaneLib {

class IPlatformUtilities;

// get_device()'s judgement (IPlatformUtilities.cpp) with `battery` taken as
// get_battery_status()'s answer (null: none), so that a query that needs the
// battery too asks for it once. Asks `platform` the rest that detection
// needs, and prints what get_device() prints.
std::shared_ptr<FDevice> judge_device(IPlatformUtilities& platform, const FBattery* battery);

// Where the SteamOS fallback learns the firmware's maker (called with
// `context`): a query that reads the firmware's names anyway reads the file
// once.
using VendorReader = FirmwareVendor (*)(void* context);

// The same with `system` as is_linux() said it, and the maker from `vendor`
// when it is not null (else read as detect_steam_deck() reads it).
std::shared_ptr<FDevice> judge_device(IPlatformUtilities& platform, EPlatform system,
                                      const FBattery* battery, VendorReader vendor = nullptr,
                                      void* context = nullptr);

// is_charging()'s answer on `battery`.
bool charging_on(const FBattery* battery);

}  // namespace CorvaneLib
