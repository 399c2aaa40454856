#pragma once

#include <memory>

#include "FBattery.h"
#include "FCPUInfo.h"
#include "FDevice.h"
#include "firmware/DmiReader.h"

namespace CorvaneLib {

class IPlatformUtilities;

// What Steam Deck detection asks besides the OS release: the processor (its
// model name is all it needs), and for the SteamOS fallback the firmware's
// maker and, on Valve's firmware, its names; each called with `context`.
struct DetectionSource {
    std::shared_ptr<FCPUInfo> (*cpu)(void* context);
    FirmwareVendor (*vendor)(void* context);
    FirmwareStrings (*firmware)(void* context);
    void* context;
};

// The public queries of `platform` as detect_steam_deck() asks them: its
// get_cpu_info(), and the maker in the firmware's file where the public
// classes read the machine's files.
DetectionSource queries_of(IPlatformUtilities& platform);

// get_device()'s judgement (DeviceJudgement.cpp): `system` as is_linux()
// said it, `battery` as get_battery_status() answered (null: none), so that a
// query that needs the battery too asks for it once; the processor and the
// maker from `source`, the OS release from `platform`. Prints what
// get_device() prints.
std::shared_ptr<FDevice> judge_device(IPlatformUtilities& platform, EPlatform system,
                                      const FBattery* battery, const DetectionSource& source);

// is_charging()'s answer on `battery`.
bool charging_on(const FBattery* battery);

}  // namespace CorvaneLib
