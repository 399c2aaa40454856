#include "Snapshot.h"

#include <algorithm>

using namespace CorvaneLib;

Snapshot take_snapshot() {
    Snapshot snapshot;
    snapshot.version = version::ToString().c_str();
    snapshot.is_linux = get_is_linux();
    snapshot.is_wine = get_is_wine();
    snapshot.device.reset(get_device_info());
    snapshot.is_docked = get_is_docked();
    snapshot.dock.reset(get_dock_signals());
    snapshot.battery.reset(get_battery_status());
    snapshot.cpu.reset(get_cpu_info());
    snapshot.os.reset(get_os_version());
    snapshot.hardware.reset(get_hardware_info());
    snapshot.controllers.reset(get_controllers());

    if (snapshot.cpu) {
        for (const FString& flag : snapshot.cpu->flags)
            snapshot.sorted_flags.push_back(flag.c_str());
        // The set has no order of its own; sorting makes the output stable.
        std::sort(snapshot.sorted_flags.begin(), snapshot.sorted_flags.end());
    }
    return snapshot;
}
