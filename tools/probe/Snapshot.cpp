#include "Snapshot.h"

#include <algorithm>

using namespace CorvaneLib;

namespace {

// The six criteria and weights of get_is_docked(), in its order.
DockScore dock_score(IPlatformUtilities& platform) {
    DockScore dock;
    dock.criteria = {
        {"charging", 3, platform.is_charging()},
        {"external monitor", 4, platform.get_is_external_monitor_connected()},
        {"non-native resolution", 3, !platform.get_is_steam_deck_native_resolution()},
        {"keyboard", 1, platform.get_keyboard_detected()},
        {"mouse", 2, platform.get_mouse_detected()},
        {"external controller", 3, platform.get_external_controller_detected()},
    };
    for (const DockCriterion& criterion : dock.criteria) {
        if (criterion.answer) dock.score += criterion.weight;
    }
    return dock;
}

}  // namespace

Snapshot take_snapshot() {
    Snapshot snapshot;
    snapshot.version = version::ToString().c_str();
    snapshot.is_linux = get_is_linux();
    snapshot.is_wine = get_is_wine();
    snapshot.device.reset(get_device_info());
    snapshot.is_docked = get_is_docked();
    if (PlatformUtilities) snapshot.dock = dock_score(*PlatformUtilities);
    snapshot.battery.reset(get_battery_status());
    snapshot.cpu.reset(get_cpu_info());
    snapshot.os.reset(get_os_version());
    snapshot.runtime = read_runtime();

    if (snapshot.cpu) {
        for (const FString& flag : snapshot.cpu->flags)
            snapshot.sorted_flags.push_back(flag.c_str());
        // The set has no order of its own; sorting makes the output stable.
        std::sort(snapshot.sorted_flags.begin(), snapshot.sorted_flags.end());
    }
    return snapshot;
}
