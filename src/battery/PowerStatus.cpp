#include "battery/PowerStatus.h"

namespace CorvaneLib {

bool PowerStatusDecoder::decode(const PowerStatus& status, FBattery& battery) {
    if (status.battery_flag == PowerStatus::FLAG_UNKNOWN) return false;
    // The flag's other bits (high, low, critical, charging) come on top of
    // "no system battery" on no machine, but a set bit 128 wins whatever
    // else is set.
    battery.has_battery = (status.battery_flag & PowerStatus::FLAG_NO_BATTERY) == 0;
    battery.is_connected_to_ac = status.ac_line_status == PowerStatus::AC_ONLINE;
    std::uint8_t percent = 0;
    if (battery.has_battery && status.battery_life_percent != PowerStatus::PERCENT_UNKNOWN) {
        percent = status.battery_life_percent > 100 ? 100 : status.battery_life_percent;
    }
    battery.battery_percent = percent;
    return true;
}

}  // namespace CorvaneLib
