// The rules of the power-supply reader, on made-up directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/BatteryReader.h"
#include "TempDir.h"

using CorvaneLib::BatteryReader;
using CorvaneLib::FBattery;

namespace {

// One entry of a made-up /sys/class/power_supply, relative to it.
struct Entry {
    enum Kind { FILE, DIR, SYMLINK, FIFO } kind;
    std::string path;
    std::string content;  // file content, or the link's target
};

Entry file(std::string path, std::string content) { return {Entry::FILE, path, content}; }
Entry dir(std::string path) { return {Entry::DIR, path, ""}; }
Entry link(std::string path, std::string target) { return {Entry::SYMLINK, path, target}; }
Entry fifo(std::string path) { return {Entry::FIFO, path, ""}; }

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
};

class BatteryRead : public testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryRead, Rules) {
    const BatteryCase& c = GetParam();
    TempDir tmp;
    const std::string base = "sys/class/power_supply/";
    tmp.make_dir(base);
    for (const Entry& e : c.entries) {
        switch (e.kind) {
            case Entry::FILE:
                tmp.write(base + e.path, e.content);
                break;
            case Entry::DIR:
                tmp.make_dir(base + e.path);
                break;
            case Entry::SYMLINK:
                tmp.symlink(e.content, base + e.path);
                break;
            case Entry::FIFO:
                tmp.make_dir(std::filesystem::path(base + e.path).parent_path().string());
                ASSERT_EQ(::mkfifo((tmp / (base + e.path)).c_str(), 0644), 0);
                break;
        }
    }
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
