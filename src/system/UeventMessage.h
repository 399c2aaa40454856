#pragma once

#include <string_view>

namespace CorvaneLib {

// A kernel device event as the uevent socket hands it over: a header
// "ACTION@DEVPATH", then "KEY=value" texts, each ended by a NUL byte:
//     change@/devices/pci0000:00/0000:04:00.0/drm/card0\0ACTION=change\0
//     DEVPATH=/devices/pci0000:00/0000:04:00.0/drm/card0\0SUBSYSTEM=drm\0
//     HOTPLUG=1\0SEQNUM=4182\0
class UeventMessage {
public:
    // True when the event's SUBSYSTEM is one whose devices a dock criterion
    // looks at: "drm" (display connectors), "power_supply" (chargers and
    // batteries) or "input" (keyboards, mice, controllers). Exact, whole
    // values; an event without SUBSYSTEM is not one of those.
    static bool concerns_dock(std::string_view message);
};

}  // namespace CorvaneLib
