// The rules of the power-supply reader, on made-up directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battery/BatteryReader.h"
#include "TempDir.h"
#include "Tree.h"

using CorvaneLib::BatteryReader;
using CorvaneLib::FBattery;

namespace {

// All bytes of a string literal, NUL bytes inside it included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

const std::string TWO_MIB_X(2 << 20, 'x');

struct BatteryCase {
    const char* name;
    std::vector<Entry> entries;
    bool has_battery;
    bool is_connected_to_ac;
    int battery_percent;
};

const BatteryCase BATTERY_CASES[] = {
    {"NoBattery", {dir("AC")}, false, false, 0},
    {"OnlyBat1ChargingIsFound",
     {file("BAT1/status", "Charging\n"), file("BAT1/capacity", "87\n")},
     true,
     true,
     87},
    {"Bat9IsTheLastIndex",
     {file("BAT9/status", "Full\n"), file("BAT9/capacity", "10\n")},
     true,
     false,
     10},
    {"Bat10AndCmb0AreNeverFound",
     {file("BAT10/capacity", "50\n"), file("CMB0/capacity", "50\n"), file("BAT01/capacity", "50\n"),
      file("bat0/capacity", "50\n")},
     false,
     false,
     0},
    {"ChargingBatteryWithoutCapacityThenDischarging",
     {file("BAT0/status", "Charging\n"), file("BAT1/status", "Discharging\n"),
      file("BAT1/capacity", "50\n")},
     true,
     true,
     50},
    {"SearchStopsAtTheFirstReadableCapacity",
     {file("BAT0/status", "Discharging\n"), file("BAT0/capacity", "70\n"),
      file("BAT1/status", "Charging\n"), file("BAT1/capacity", "20\n")},
     true,
     false,
     70},
    {"StatusWithTrailingBlankDoesNotCount",
     {file("BAT0/status", "Charging \n"), file("BAT0/capacity", "40\n")},
     true,
     false,
     40},
    {"StatusLowerCaseDoesNotCount",
     {file("BAT0/status", "charging\n"), file("BAT0/capacity", "40\n")},
     true,
     false,
     40},
    {"StatusAcCounts",
     {file("BAT0/status", "AC\n"), file("BAT0/capacity", "40\n")},
     true,
     true,
     40},
    {"StatusWithoutLineBreakCounts",
     {file("BAT0/status", "Charging"), file("BAT0/capacity", "40")},
     true,
     true,
     40},
    {"StatusNotChargingDoesNotCount",
     {file("BAT0/status", "Not charging\n"), file("BAT0/capacity", "80\n")},
     true,
     false,
     80},
    {"OnlyTheFirstStatusLineCounts",
     {file("BAT0/status", "Discharging\nCharging\n"), file("BAT0/capacity", "50\n60\n")},
     true,
     false,
     50},
    {"EmptyStatusChangesNothing",
     {file("BAT0/status", ""), file("BAT0/capacity", "33\n")},
     true,
     false,
     33},
    {"CapacityAboveHundredIsClamped", {file("BAT0/capacity", "300\n")}, true, false, 100},
    {"NegativeCapacityIsClamped", {file("BAT0/capacity", "-5\n")}, true, false, 0},
    {"CapacityWithLeadingBlanksAndText", {file("BAT0/capacity", "  42 %\n")}, true, false, 42},
    {"CapacityOnlyALineBreakIsSkipped",
     {file("BAT0/capacity", "\n"), file("BAT1/capacity", "61\n")},
     true,
     false,
     61},
    {"CapacityNotANumberIsSkipped",
     {file("BAT0/capacity", "full\n"), file("BAT2/capacity", "7\n")},
     true,
     false,
     7},
    {"CapacityOutOfRangeIsSkipped",
     {file("BAT0/capacity", "99999999999\n"), file("BAT1/capacity", "8\n")},
     true,
     false,
     8},
    {"ZeroByteCapacityIsSkipped",
     {file("BAT0/capacity", ""), file("BAT1/capacity", "30\n")},
     true,
     false,
     30},
    {"CapacityDirectoryIsSkipped",
     {dir("BAT0/capacity"), file("BAT1/capacity", "31\n")},
     true,
     false,
     31},
    {"CapacityFifoIsSkippedWithoutBlocking",
     {fifo("BAT0/capacity"), fifo("BAT0/status"), file("BAT1/capacity", "32\n")},
     true,
     false,
     32},
    {"BatteryThatIsAFileCountsAndTheSearchGoesOn",
     {file("BAT0", "not a directory\n"), file("BAT1/capacity", "20\n")},
     true,
     false,
     20},
    {"BatteryDirectoryEmpty", {dir("BAT3")}, true, false, 0},
    {"DanglingSymlinkIsAbsent", {link("BAT0", "../nowhere/BAT0")}, false, false, 0},
    {"SymlinkToBatteryIsFollowed",
     {file("../../devices/BAT0/status", "Charging\n"), file("../../devices/BAT0/capacity", "55\n"),
      link("BAT0", "../../devices/BAT0")},
     true,
     true,
     55},
    {"CapacityCarriageReturnParses", {file("BAT0/capacity", "77\r\n")}, true, false, 77},

    // Adapters: type "Mains" or "USB...", scope not "Device", online 1 or more.
    {"DesktopWithoutEntries", {}, false, false, 0},
    {"MainsOnlineWithFullBatteryIsOnAc",
     {file("AC/type", "Mains\n"), file("AC/online", "1\n"), file("BAT0/status", "Full\n"),
      file("BAT0/capacity", "100\n")},
     true,
     true,
     100},
    {"DeckOnItsChargerAtFull",
     {file("ACAD/type", "Mains\n"), file("ACAD/online", "1\n"), file("BAT1/type", "Battery\n"),
      file("BAT1/status", "Not charging\n"), file("BAT1/capacity", "100\n")},
     true,
     true,
     100},
    {"MainsOnlineWithoutABattery",
     {file("AC0/type", "Mains\n"), file("AC0/online", "1\n")},
     false,
     true,
     0},
    {"UsbTypeOnlineIsOnAc",
     {file("ucsi-source-psy-USBC000:001/type", "USB\n"),
      file("ucsi-source-psy-USBC000:001/online", "1\n"),
      file("ucsi-source-psy-USBC000:001/scope", "System\n"),
      file("ucsi-source-psy-USBC000:002/type", "USB\n"),
      file("ucsi-source-psy-USBC000:002/online", "0\n"), file("BAT0/status", "Discharging\n"),
      file("BAT0/capacity", "50\n")},
     true,
     true,
     50},
    {"UsbPdTypesCount",
     {file("tcpm-source-psy-4-0022/type", "USB_PD_DRP\n"),
      file("tcpm-source-psy-4-0022/online", "1\n")},
     false,
     true,
     0},
    {"AdapterOfScopeDeviceDoesNotCount",
     {file("dock/type", "USB\n"), file("dock/scope", "Device\n"), file("dock/online", "1\n")},
     false,
     false,
     0},
    {"AdapterOfflineDoesNotCount",
     {file("AC/type", "Mains\n"), file("AC/online", "0\n"), file("BAT0/capacity", "80\n")},
     true,
     false,
     80},
    {"AdapterOnlineTwoCounts",
     {file("usb/type", "USB\n"), file("usb/online", "2\n")},
     false,
     true,
     0},
    {"AdapterOnlineNotANumberDoesNotCount",
     {file("AC/type", "Mains\n"), file("AC/online", "yes\n")},
     false,
     false,
     0},
    {"AdapterWithoutOnlineDoesNotCount", {file("AC/type", "Mains\n")}, false, false, 0},
    {"AdapterOnlineWithoutLineBreakCounts",
     {file("AC/type", "Mains"), file("AC/online", "1")},
     false,
     true,
     0},
    {"AdapterWithoutTypeCountsByItsOnline",
     {file("ADP1/online", "1\n"), file("BAT1/status", "Full\n"), file("BAT1/capacity", "96\n")},
     true,
     true,
     96},
    {"AdapterWithoutTypeOfScopeDeviceDoesNotCount",
     {file("hid-battery/online", "1\n"), file("hid-battery/scope", "Device\n")},
     false,
     false,
     0},
    {"BatteryTypeWithOnlineIsNoAdapter",
     {file("wacom_battery_0/type", "Battery\n"), file("wacom_battery_0/online", "1\n"),
      file("wacom_battery_0/scope", "Device\n"), file("BAT0/status", "Discharging\n"),
      file("BAT0/capacity", "40\n")},
     true,
     false,
     40},
    {"OtherTypesWithOnlineAreNoAdapters",
     {file("ups/type", "UPS\n"), file("ups/online", "1\n"), file("AC/type", "mains\n"),
      file("AC/online", "1\n"), file("ADP1/type", "Mains \n"), file("ADP1/online", "1\n"),
      file("AC0/type", ""), file("AC0/online", "1\n")},
     false,
     false,
     0},
    {"BatNIsNeverAnAdapter",
     {file("BAT0/type", "Mains\n"), file("BAT0/online", "1\n"), file("BAT0/capacity", "50\n")},
     true,
     false,
     50},
    {"AdapterThatIsAFileOrADanglingLinkDoesNotCount",
     {file("AC", "Mains\n"), link("ACAD", "../nowhere/ACAD"), fifo("ADP1")},
     false,
     false,
     0},

    // Another battery when none of BAT0..BAT9 exists: type "Battery", scope
    // not "Device", present not "0", the first such by name.
    {"Cmb1IsTheBattery",
     {file("CMB1/type", "Battery\n"), file("CMB1/capacity", "94\n"), file("AC/type", "Mains\n")},
     true,
     false,
     94},
    {"Cmb0ChargingOnAdp1",
     {file("CMB0/type", "Battery\n"), file("CMB0/status", "Charging\n"),
      file("CMB0/capacity", "40\n"), file("ADP1/type", "Mains\n"), file("ADP1/online", "1\n")},
     true,
     true,
     40},
    {"Cmb0FullOnAdp1",
     {file("CMB0/type", "Battery\n"), file("CMB0/status", "Full\n"), file("CMB0/capacity", "100\n"),
      file("ADP1/type", "Mains\n"), file("ADP1/online", "1\n")},
     true,
     true,
     100},
    {"OtherBatteryStatusAcCounts",
     {file("CMB0/type", "Battery\n"), file("CMB0/status", "AC\n")},
     true,
     true,
     0},
    {"PeripheralBatteryOfScopeDeviceIsNone",
     {file("hidpp_battery_0/type", "Battery\n"), file("hidpp_battery_0/scope", "Device\n"),
      file("hidpp_battery_0/status", "Charging\n"), file("hidpp_battery_0/capacity", "50\n")},
     false,
     false,
     0},
    {"BatteryNotPresentIsSkipped",
     {file("CMB0/type", "Battery\n"), file("CMB0/present", "0\n"), file("CMB0/capacity", "50\n"),
      file("CMB1/type", "Battery\n"), file("CMB1/present", "1\n"), file("CMB1/capacity", "60\n")},
     true,
     false,
     60},
    {"BatteryWithoutTypeIsNone",
     {file("nintendo_switch_controller_battery_0/capacity_level", "Full\n"),
      file("CMB0/capacity", "50\n"), file("CMB1/type", "battery\n"), file("CMB1/capacity", "50\n")},
     false,
     false,
     0},
    {"Bat0BeatsCmb1",
     {file("BAT0/capacity", "10\n"), file("CMB1/type", "Battery\n"),
      file("CMB1/status", "Charging\n"), file("CMB1/capacity", "90\n")},
     true,
     false,
     10},
    {"Bat0WithoutCapacityStillBeatsCmb1",
     {file("BAT0/status", "Discharging\n"), file("CMB1/type", "Battery\n"),
      file("CMB1/capacity", "90\n")},
     true,
     false,
     0},
    {"DanglingBat0LeavesCmb1",
     {link("BAT0", "../nowhere/BAT0"), file("CMB1/type", "Battery\n"),
      file("CMB1/capacity", "70\n")},
     true,
     false,
     70},
    {"FirstBatteryByNameWins",
     {file("CMB1/type", "Battery\n"), file("CMB1/capacity", "20\n"),
      file("axp20x-battery/type", "Battery\n"), file("axp20x-battery/capacity", "25\n"),
      file("CMB0/type", "Battery\n"), file("CMB0/capacity", "30\n")},
     true,
     false,
     30},
    {"FirstBatteryByNameWinsWithoutCapacity",
     {file("CMB0/type", "Battery\n"), file("CMB0/status", "Discharging\n"),
      file("CMB1/type", "Battery\n"), file("CMB1/capacity", "50\n")},
     true,
     false,
     0},
    {"LongBatteryNameKept",
     {file("a-battery-with-a-name-longer-than-a-short-string/type", "Battery\n"),
      file("a-battery-with-a-name-longer-than-a-short-string/capacity", "12\n")},
     true,
     false,
     12},

    // Hostile files on the new paths.
    {"OnlineFifoDoesNotBlock", {file("AC/type", "Mains\n"), fifo("AC/online")}, false, false, 0},
    {"TypeFifoIsATypeThatCannotBeRead",
     {fifo("AC/type"), file("AC/online", "1\n")},
     false,
     true,
     0},
    {"ScopeFifoIsAMissingScope",
     {file("AC/type", "Mains\n"), file("AC/online", "1\n"), fifo("AC/scope")},
     false,
     true,
     0},
    {"PresentFifoIsAMissingPresent",
     {file("CMB0/type", "Battery\n"), fifo("CMB0/present"), fifo("CMB0/scope"),
      file("CMB0/capacity", "70\n")},
     true,
     false,
     70},
    {"BatteryTypeFifoIsNoBattery",
     {fifo("CMB0/type"), file("CMB0/capacity", "70\n")},
     false,
     false,
     0},
    {"OnlineDirectoryDoesNotCount",
     {file("AC/type", "Mains\n"), dir("AC/online")},
     false,
     false,
     0},
    {"TypeDirectoryIsATypeThatCannotBeRead",
     {dir("AC/type"), file("AC/online", "1\n")},
     false,
     true,
     0},
    {"ScopeAndPresentDirectoriesAreMissing",
     {file("AC/type", "Mains\n"), file("AC/online", "1\n"), dir("AC/scope"),
      file("CMB0/type", "Battery\n"), dir("CMB0/present"), dir("CMB0/scope"),
      file("CMB0/capacity", "33\n")},
     true,
     true,
     33},
    {"HugeTypeFileFirstLineCounts",
     {file("AC/type", "Mains\n" + TWO_MIB_X), file("AC/online", "1\n")},
     false,
     true,
     0},
    // A first line of more than the page a sysfs attribute holds is a type
    // that cannot be read: the adapter is then known by "online" alone.
    {"HugeTypeLineIsNoType",
     {file("AC/type", "Mains" + TWO_MIB_X), file("AC/online", "1\n"),
      file("CMB0/type", "Battery" + TWO_MIB_X), file("CMB0/capacity", "50\n")},
     false,
     true,
     0},
    {"NulInTypeIsNoMatch",
     {file("AC/type", bytes("Mains\0\n")), file("AC/online", "1\n"),
      file("CMB0/type", bytes("Battery\0\n")), file("CMB0/capacity", "50\n")},
     false,
     false,
     0},
    {"NulAfterOnlineNumberStillParses",
     {file("AC/type", "Mains\n"), file("AC/online", bytes("1\0\n"))},
     false,
     true,
     0},
    {"NulInScopeIsNotDevice",
     {file("AC/type", "USB\n"), file("AC/online", "1\n"), file("AC/scope", bytes("Device\0"))},
     false,
     true,
     0},
};

class BatteryRead : public testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryRead, Rules) {
    const BatteryCase& c = GetParam();
    TempDir tmp;
    const std::string base = "sys/class/power_supply/";
    ASSERT_TRUE(make_tree(tmp, base, c.entries));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::shared_ptr<FBattery> battery = BatteryReader::read(tmp.path());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->has_battery, c.has_battery);
    EXPECT_EQ(battery->is_connected_to_ac, c.is_connected_to_ac);
    EXPECT_EQ(battery->battery_percent, c.battery_percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatteryRead, testing::ValuesIn(BATTERY_CASES),
                         [](const testing::TestParamInfo<BatteryCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BatteryReadRoot, NoPowerSupplyDirectoryAtAll) {
    TempDir tmp;
    std::shared_ptr<FBattery> battery = BatteryReader::read(tmp.path());
    ASSERT_NE(battery, nullptr);
    EXPECT_FALSE(battery->has_battery);
    EXPECT_FALSE(battery->is_connected_to_ac);
    EXPECT_EQ(battery->battery_percent, 0);
}

TEST(BatteryReadRoot, PowerSupplyIsAFile) {
    TempDir tmp;
    tmp.write("sys/class/power_supply", "BAT0\n");
    std::shared_ptr<FBattery> battery = BatteryReader::read(tmp.path());
    ASSERT_NE(battery, nullptr);
    EXPECT_FALSE(battery->has_battery);
}

struct CapacityCase {
    const char* line;
    bool parses;
    int percent;
};

class BatteryCapacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(BatteryCapacity, ParsedAndClamped) {
    const CapacityCase& c = GetParam();
    std::uint8_t percent = 123;
    EXPECT_EQ(BatteryReader::parse_capacity(c.line, percent), c.parses) << c.line;
    EXPECT_EQ(percent, c.parses ? c.percent : 123) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatteryCapacity,
    testing::Values(CapacityCase{"0", true, 0}, CapacityCase{"100", true, 100},
                    CapacityCase{"101", true, 100}, CapacityCase{"+7", true, 7},
                    CapacityCase{"\t 9", true, 9}, CapacityCase{"2147483647", true, 100},
                    CapacityCase{"-2147483648", true, 0}, CapacityCase{"2147483648", false, 0},
                    CapacityCase{"-2147483649", false, 0}, CapacityCase{"", false, 0},
                    CapacityCase{"-", false, 0}, CapacityCase{"x5", false, 0}));

}  // namespace
