#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FBattery.h"
#include "system/ReadFiles.h"

namespace CorvaneLib {

// The kernel's power-supply class, "/sys/class/power_supply": batteries
// "BAT0" to "BAT9" (or, without them, another entry of type "Battery"), each
// with one-line "status" and "capacity" files, and adapters ("AC", "ACAD",
// "ADP1", USB-C ports) whose "online" file says whether they supply power.
class BatteryReader {
public:
    // The files read: "/sys/class/power_supply" and the members of its entries.
    static const ReadFiles FILES;

    // Reads the batteries and adapters under root. The first battery whose
    // capacity reads as a number gives `battery_percent` and ends the search;
    // every battery seen before it counts for `has_battery` and
    // `is_connected_to_ac`. An adapter that is online also means AC.
    // Prints nothing, throws nothing but std::bad_alloc, never returns null.
    static std::shared_ptr<FBattery> read(const std::string& root);

    // True when a status file's first line says the battery is on AC power.
    static bool is_on_ac(std::string_view status_line);

    // True when a type file's first line names a supply that can power the
    // machine: "Mains", or one of the USB types ("USB", "USB_C", "USB_PD"...).
    static bool is_adapter_type(std::string_view type_line);

    // Parses a capacity file's first line into a percentage clamped to
    // 0..100. False when it is not a 32-bit number.
    static bool parse_capacity(std::string_view capacity_line, std::uint8_t& percent);
};

}  // namespace CorvaneLib
