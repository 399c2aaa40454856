#pragma once

#include <cstdint>

#include "FBattery.h"

namespace CorvaneLib {

// The fields of SYSTEM_POWER_STATUS (GetSystemPowerStatus) that tell the
// battery, with the values Windows documents.
struct PowerStatus {
    static const std::uint8_t AC_OFFLINE = 0;
    static const std::uint8_t AC_ONLINE = 1;
    static const std::uint8_t AC_UNKNOWN = 255;
    static const std::uint8_t FLAG_CHARGING = 8;
    static const std::uint8_t FLAG_NO_BATTERY = 128;
    static const std::uint8_t FLAG_UNKNOWN = 255;
    static const std::uint8_t PERCENT_UNKNOWN = 255;

    std::uint8_t ac_line_status = AC_UNKNOWN;
    std::uint8_t battery_flag = FLAG_UNKNOWN;
    std::uint8_t battery_life_percent = PERCENT_UNKNOWN;
};

class PowerStatusDecoder {
public:
    // The battery record for a power status, false when the status tells
    // nothing of a battery (its flag is "unknown"): the caller then has no
    // battery information at all. A battery is present unless the flag says
    // there is none; the machine is on AC when the AC line is online; the
    // percent is the battery's life, 101..254 held to 100, "unknown" 0, and
    // 0 without a battery.
    static bool decode(const PowerStatus& status, FBattery& battery);
};

}  // namespace CorvaneLib
