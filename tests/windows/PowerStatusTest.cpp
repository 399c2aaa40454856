// GetSystemPowerStatus's fields turned into the battery record.
#include <gtest/gtest.h>

#include <string>

#include "battery/PowerStatus.h"

using CorvaneLib::FBattery;
using CorvaneLib::PowerStatus;
using CorvaneLib::PowerStatusDecoder;

namespace {

struct PowerCase {
    const char* label;
    std::uint8_t ac_line;
    std::uint8_t flag;
    std::uint8_t percent;
    bool known;  // false: no battery information at all
    bool has_battery;
    bool on_ac;
    unsigned battery_percent;
};

class PowerStatusTest : public testing::TestWithParam<PowerCase> {};

TEST_P(PowerStatusTest, Decodes) {
    const PowerCase& c = GetParam();
    PowerStatus status;
    status.ac_line_status = c.ac_line;
    status.battery_flag = c.flag;
    status.battery_life_percent = c.percent;
    FBattery battery;
    ASSERT_EQ(PowerStatusDecoder::decode(status, battery), c.known);
    if (!c.known) return;
    EXPECT_EQ(battery.has_battery, c.has_battery);
    EXPECT_EQ(battery.is_connected_to_ac, c.on_ac);
    EXPECT_EQ(unsigned(battery.battery_percent), c.battery_percent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerStatusTest,
    testing::Values(
        // A desktop: mains, "no system battery", percent unknown.
        PowerCase{"Desktop", 1, 128, 255, true, false, true, 0},
        PowerCase{"DesktopAcUnknown", 255, 128, 255, true, false, false, 0},
        // A laptop charging (high + charging), on battery (low), full on AC.
        PowerCase{"Charging", 1, 1 | 8, 67, true, true, true, 67},
        PowerCase{"Discharging", 0, 2, 12, true, true, false, 12},
        PowerCase{"FullOnAc", 1, 1, 100, true, true, true, 100},
        // Flag 0: a battery neither high, low nor critical, nor charging.
        PowerCase{"BatteryFlagZero", 0, 0, 50, true, true, false, 50},
        PowerCase{"PercentUnknown", 0, 1, 255, true, true, false, 0},
        PowerCase{"PercentAboveHundred", 1, 8, 150, true, true, true, 100},
        // "No battery" wins over any other bit.
        PowerCase{"NoBatteryWithOtherBits", 1, 128 | 8, 90, true, false, true, 0},
        PowerCase{"FlagUnknown", 1, 255, 80, false, false, false, 0}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.label); });

}  // namespace
