#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FBattery.h"

namespace CorvaneLib {

// The kernel's power-supply class, "/sys/class/power_supply": batteries
// "BAT0" to "BAT9", each with one-line "status" and "capacity" files.
class BatteryReader {
public:
    // Reads the batteries under root. The first battery whose capacity reads
    // as a number gives `battery_percent` and ends the search; every battery
    // seen before it counts for `has_battery` and `is_connected_to_ac`.
    // Prints nothing, throws nothing but std::bad_alloc, never returns null.
    static std::shared_ptr<FBattery> read(const std::string& root);

    // True when a status file's first line says the battery is on AC power.
    static bool is_on_ac(std::string_view status_line);

    // Parses a capacity file's first line into a percentage clamped to
    // 0..100. False when it is not a 32-bit number.
    static bool parse_capacity(std::string_view capacity_line, std::uint8_t& percent);
};

}  // namespace CorvaneLib
