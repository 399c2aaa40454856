// The judgements IPlatformUtilities makes on top of a platform's raw answers:
// device class, Steam Deck model, charging and the dock score.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dock/DockCriteria.h"
#include "platform/LibraryPlatform.h"
#include "FakePlatform.h"
#include "MountNamespace.h"

using namespace CorvaneLib;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const char* const PLAIN_CPU = "AMD Ryzen 7 5800X 8-Core Processor";

// A platform that is neither a Steam Deck nor short of any record.
class DetectionTest : public testing::Test {
protected:
    void SetUp() override {
        platform.set_cpu_model(PLAIN_CPU);
        platform.set_battery(true, false);
        platform.set_os("Debian GNU/Linux", "");
    }
    FakePlatform platform;
};

// --- device class ---------------------------------------------------------

struct ClassCase {
    const char* label;
    bool battery_record;
    bool has_battery;
    bool is_linux;
    EPlatform platform;
    EDevice device;
};

class DeviceClassTest : public DetectionTest, public testing::WithParamInterface<ClassCase> {};

TEST_P(DeviceClassTest, ClassifiesByBatteryAndPlatform) {
    const ClassCase& c = GetParam();
    if (c.battery_record) {
        platform.set_battery(c.has_battery, false);
    } else {
        platform.battery.reset();
    }
    platform.linux_answer = c.is_linux;

    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->platform, c.platform);
    EXPECT_EQ(device->device, c.device);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::NONE);
    EXPECT_EQ(platform.battery_calls, 1);
    EXPECT_EQ(platform.cpu_calls, 1);
    EXPECT_EQ(platform.os_calls, 1);
    EXPECT_EQ(platform.criterion_calls(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceClassTest,
    testing::Values(ClassCase{"NoBatteryRecord", false, false, true, EPlatform::LINUX,
                              EDevice::LAPTOP},
                    ClassCase{"NoBattery", true, false, true, EPlatform::LINUX, EDevice::DESKTOP},
                    ClassCase{"Battery", true, true, true, EPlatform::LINUX, EDevice::LAPTOP},
                    ClassCase{"NotLinux", true, false, false, EPlatform::OTHER, EDevice::DESKTOP}),
    [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.label); });

TEST_F(DetectionTest, NothingAvailableGivesLinuxLaptopWithTwoNotices) {
    platform.cpu.reset();
    platform.battery.reset();
    platform.os.reset();

    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(),
              "CPU information not available.\n"
              "OS version information not available.\n");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->platform, EPlatform::LINUX);
    EXPECT_EQ(device->device, EDevice::LAPTOP);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::NONE);
}

// --- Steam Deck by processor model ----------------------------------------

struct ModelCase {
    const char* label;
    const char* model_name;
    ESteamDeck model;  // NONE: not recognised
};

class CpuModelTest : public DetectionTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(CpuModelTest, RecognisesOnlyTheTwoModelNames) {
    const ModelCase& c = GetParam();
    platform.set_cpu_model(c.model_name);

    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    const std::string printed = GetCapturedStdout();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->steam_deck_model, c.model);
    EXPECT_EQ(platform.cpu_calls, 1);
    if (c.model == ESteamDeck::NONE) {
        EXPECT_EQ(device->device, EDevice::LAPTOP);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(platform.os_calls, 1);  // falls back to the OS record
    } else {
        EXPECT_EQ(device->device, EDevice::STEAM_DECK);
        EXPECT_EQ(printed, "Steam Deck detected by CPU model name: " +
                               std::string(FString::to_lower(c.model_name).c_str()) + ".\n");
        EXPECT_EQ(platform.os_calls, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CpuModelTest,
    testing::Values(ModelCase{"Oled", "AMD Custom APU 0932", ESteamDeck::APU_0932},
                    ModelCase{"OledLower", "amd custom apu 0932", ESteamDeck::APU_0932},
                    ModelCase{"OledMixed", "aMd CUSTOM apu 0932", ESteamDeck::APU_0932},
                    ModelCase{"Lcd", "AMD Custom APU 0405", ESteamDeck::APU_0405},
                    ModelCase{"LcdUpper", "AMD CUSTOM APU 0405", ESteamDeck::APU_0405},
                    ModelCase{"TrailingSpace", "AMD Custom APU 0405 ", ESteamDeck::NONE},
                    ModelCase{"TrailingSpaces", "AMD Custom APU 0932   ", ESteamDeck::NONE},
                    ModelCase{"LeadingSpace", " AMD Custom APU 0405", ESteamDeck::NONE},
                    ModelCase{"OtherNumber", "AMD Custom APU 0406", ESteamDeck::NONE},
                    ModelCase{"Prefix", "AMD Custom APU", ESteamDeck::NONE},
                    ModelCase{"Empty", "", ESteamDeck::NONE},
                    ModelCase{"Desktop", PLAIN_CPU, ESteamDeck::NONE}),
    [](const testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.label); });

TEST_F(DetectionTest, Apu0932LineExact) {
    platform.set_cpu_model("AMD Custom APU 0932");
    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(), "Steam Deck detected by CPU model name: amd custom apu 0932.\n");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->device, EDevice::STEAM_DECK);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::APU_0932);
}

// A Steam Deck without a battery record still is a Steam Deck.
TEST_F(DetectionTest, ModelWinsOverDesktop) {
    platform.set_battery(false, false);
    platform.set_cpu_model("AMD Custom APU 0405");
    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    GetCapturedStdout();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->device, EDevice::STEAM_DECK);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::APU_0405);
}

// A host's platform class may keep the records it hands out. Detection only
// reads them: the kept model name stays as it is, and two threads asking at
// once share it without a race (ThreadSanitizer sees one otherwise).
class KeepingPlatform : public FakePlatform {
public:
    // The kept records themselves, and no call counts (two threads ask).
    std::shared_ptr<FCPUInfo> get_cpu_info() override { return cpu; }
    std::shared_ptr<FBattery> get_battery_status() override { return battery; }
    std::shared_ptr<FOSVerInfo> get_os_version() override { return os; }
};

TEST(KeptRecord, DetectionLeavesTheHostsRecordAlone) {
    KeepingPlatform platform;
    platform.set_cpu_model("AMD Custom APU 0405");
    platform.set_battery(true, false);
    const std::shared_ptr<FCPUInfo> kept = platform.cpu;

    CaptureStdout();
    std::vector<ESteamDeck> models[2];
    std::vector<std::thread> threads;
    for (std::vector<ESteamDeck>& seen : models) {
        threads.emplace_back([&platform, &seen] {
            for (int i = 0; i < 200; ++i) {
                std::shared_ptr<FDevice> device = platform.get_device();
                seen.push_back(device ? device->steam_deck_model : ESteamDeck::NONE);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string printed = GetCapturedStdout();

    EXPECT_STREQ(kept->model_name.c_str(), "AMD Custom APU 0405");
    for (const std::vector<ESteamDeck>& seen : models) {
        EXPECT_EQ(seen, std::vector<ESteamDeck>(200, ESteamDeck::APU_0405));
    }
    // The notice keeps its lower-cased name.
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1),
              "Steam Deck detected by CPU model name: amd custom apu 0405.\n");
}

// --- SteamOS fallback -----------------------------------------------------

// The fallback also asks the firmware ("/sys/class/dmi/id/sys_vendor"),
// which detection reads from the machine, not from the platform object: each
// case runs in a private mount namespace whose firmware is a fixture.
struct Firmware {
    const char* label;
    const char* dmi;  // a directory of fixtures/dmi, or "" for none at all
    bool allows_a_steam_deck;
};

const Firmware FIRMWARES[] = {
    {"Valve", "steam-deck-lcd", true},
    {"OtherVendor", "lenovo-legion-go-steamos", false},
    {"Unreadable", "", true},
    // Valve makes other machines: naming another product is no Deck's
    // firmware; naming none is no evidence against one.
    {"ValveOtherProduct", "valve-other-product", false},
    {"ValveWithoutProductName", "valve-without-product-name", true},
};

// What get_device() gives under `firmware`, asked in the namespace.
struct Detected {
    EDevice device = EDevice::UNKNOWN;
    ESteamDeck model = ESteamDeck::NONE;
    std::string printed;
};

Detected detect_under(FakePlatform& platform, const Firmware& firmware) {
    const std::string dmi =
        *firmware.dmi == '\0' ? "" : std::string(CORVANE_FIXTURES_DIR) + "/dmi/" + firmware.dmi;
    const MountNamespace machine({{"/sys/class/dmi/id", dmi}});
    const MountNamespace::Result result = machine.call([&platform] {
        std::shared_ptr<FDevice> device = platform.get_device();
        if (!device) return 99;
        return static_cast<int>(device->device) * 16 + static_cast<int>(device->steam_deck_model);
    });
    EXPECT_EQ(result.setup_error, "");
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_NE(result.exit_code, 99) << "no device record";
    Detected detected;
    detected.device = static_cast<EDevice>(result.exit_code / 16);
    detected.model = static_cast<ESteamDeck>(result.exit_code % 16);
    detected.printed = result.out;
    return detected;
}

struct OsCase {
    const char* label;
    const char* name;
    const char* variant_id;
    bool steam_deck;
};

class SteamOsTest : public DetectionTest,
                    public testing::WithParamInterface<std::tuple<OsCase, Firmware>> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
        DetectionTest::SetUp();
    }
};

TEST_P(SteamOsTest, NeedsExactVariantNameAndFirmware) {
    const auto& [c, firmware] = GetParam();
    platform.set_os(c.name, c.variant_id);

    const Detected detected = detect_under(platform, firmware);
    if (c.steam_deck && firmware.allows_a_steam_deck) {
        EXPECT_EQ(detected.printed, "Steam Deck OS detected but model is unknown.\n");
        EXPECT_EQ(detected.device, EDevice::STEAM_DECK);
        EXPECT_EQ(detected.model, ESteamDeck::UNKNOWN);
    } else {
        EXPECT_EQ(detected.printed, "");
        EXPECT_EQ(detected.device, EDevice::LAPTOP);
        EXPECT_EQ(detected.model, ESteamDeck::NONE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SteamOsTest,
    testing::Combine(
        testing::Values(OsCase{"SteamDeck", "SteamOS", "steamdeck", true},
                        OsCase{"NameLowerCase", "steamos", "steamdeck", false},
                        OsCase{"VariantCapitalised", "SteamOS", "SteamDeck", false},
                        OsCase{"VariantTrailingSpace", "SteamOS", "steamdeck ", false},
                        OsCase{"NoVariant", "SteamOS", "", false},
                        OsCase{"OtherOs", "Arch Linux", "steamdeck", false},
                        OsCase{"Swapped", "steamdeck", "SteamOS", false}),
        testing::ValuesIn(FIRMWARES)),
    [](const testing::TestParamInfo<std::tuple<OsCase, Firmware>>& info) {
        return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
    });

// SteamOS on a machine without a battery: a PC, not a Steam Deck. The OS
// record is still asked for.
TEST_F(DetectionTest, SteamOsOnADesktop) {
    platform.set_battery(false, false);
    platform.set_os("SteamOS", "steamdeck");
    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->device, EDevice::DESKTOP);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::NONE);
    EXPECT_EQ(platform.os_calls, 1);
}

TEST_F(DetectionTest, SteamOsWithoutCpuRecord) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    platform.cpu.reset();
    platform.set_os("SteamOS", "steamdeck");
    const Detected detected = detect_under(platform, FIRMWARES[0]);
    EXPECT_EQ(detected.printed,
              "CPU information not available.\n"
              "Steam Deck OS detected but model is unknown.\n");
    EXPECT_EQ(detected.model, ESteamDeck::UNKNOWN);
}

// --- detect_steam_deck on a given record ------------------------------------

TEST_F(DetectionTest, ClassifiedSteamDeckAsksNothing) {
    platform.set_cpu_model("AMD Custom APU 0932");  // would say otherwise if asked
    FDevice known;
    known.device = EDevice::STEAM_DECK;
    known.steam_deck_model = ESteamDeck::APU_0405;

    CaptureStdout();
    EXPECT_EQ(platform.detect_steam_deck(known), ESteamDeck::APU_0405);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(platform.record_calls(), 0);
}

TEST_F(DetectionTest, SteamDeckWithoutModelRunsFullDetection) {
    platform.set_cpu_model("AMD Custom APU 0932");
    FDevice half;
    half.device = EDevice::STEAM_DECK;
    half.steam_deck_model = ESteamDeck::NONE;

    CaptureStdout();
    EXPECT_EQ(platform.detect_steam_deck(half), ESteamDeck::APU_0932);
    GetCapturedStdout();
    EXPECT_EQ(platform.cpu_calls, 1);
}

// A model on a record that is not marked as a Steam Deck is not trusted.
TEST_F(DetectionTest, ModelOnLaptopRunsFullDetection) {
    FDevice odd;
    odd.device = EDevice::LAPTOP;
    odd.steam_deck_model = ESteamDeck::APU_0405;

    CaptureStdout();
    EXPECT_EQ(platform.detect_steam_deck(odd), ESteamDeck::NONE);
    GetCapturedStdout();
    EXPECT_EQ(platform.cpu_calls, 1);
    EXPECT_EQ(platform.os_calls, 1);
}

TEST_F(DetectionTest, IsSteamDeckFollowsDevice) {
    CaptureStdout();
    EXPECT_FALSE(platform.is_steam_deck());
    platform.set_cpu_model("AMD Custom APU 0405");
    EXPECT_TRUE(platform.is_steam_deck());
    platform.device_missing = true;
    EXPECT_FALSE(platform.is_steam_deck());
    GetCapturedStdout();
}

// --- charging -------------------------------------------------------------

struct PowerCase {
    const char* label;
    bool battery_record;
    bool has_battery;
    bool on_ac;
    bool charging;
    bool connected;
};

class PowerTest : public DetectionTest, public testing::WithParamInterface<PowerCase> {};

TEST_P(PowerTest, ChargingNeedsBatteryAndAc) {
    const PowerCase& c = GetParam();
    if (c.battery_record) {
        platform.set_battery(c.has_battery, c.on_ac);
    } else {
        platform.battery.reset();
    }
    CaptureStdout();
    EXPECT_EQ(platform.is_charging(), c.charging);
    EXPECT_EQ(platform.is_connected_to_ac(), c.connected);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(platform.battery_calls, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PowerTest,
    testing::Values(PowerCase{"NoRecord", false, false, false, false, false},
                    PowerCase{"AcWithoutBattery", true, false, true, false, true},
                    PowerCase{"BatteryOnAc", true, true, true, true, true},
                    PowerCase{"BatteryDischarging", true, true, false, false, false},
                    PowerCase{"Nothing", true, false, false, false, false}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.label); });

// --- dock score -----------------------------------------------------------

// The six criteria's queries, in the order of the dock score.
const std::vector<std::string> CRITERIA_ORDER = {"get_battery_status",
                                                 "get_is_external_monitor_connected",
                                                 "get_is_steam_deck_native_resolution",
                                                 "get_keyboard_detected",
                                                 "get_mouse_detected",
                                                 "get_external_controller_detected"};

std::vector<std::string> last_six(const std::vector<std::string>& asked) {
    if (asked.size() < 6) return asked;
    return std::vector<std::string>(asked.end() - 6, asked.end());
}

// The dock signals ask each query once: the battery first (for the device
// and for charging both), detection's, then the five other criteria's.
void expect_each_asked_once(const FakePlatform& platform) {
    ASSERT_GE(platform.asked.size(), 5u);
    EXPECT_EQ(platform.asked.front(), "get_battery_status");
    EXPECT_EQ(platform.battery_calls, 1);
    EXPECT_EQ(platform.cpu_calls, 1);
    EXPECT_LE(platform.os_calls, 1);
    const std::vector<std::string> last_five(platform.asked.end() - 5, platform.asked.end());
    EXPECT_EQ(last_five, std::vector<std::string>(CRITERIA_ORDER.begin() + 1, CRITERIA_ORDER.end()));
    EXPECT_EQ(platform.criterion_calls(), 5);
}

TEST_F(DetectionTest, DockRefusedOffSteamDeck) {
    platform.set_battery(true, true);
    platform.monitor = platform.native_resolution = platform.keyboard = platform.mouse =
        platform.controller = true;

    CaptureStdout();
    EXPECT_FALSE(platform.is_docked());
    EXPECT_EQ(GetCapturedStdout(),
              "Error: Dock detection is currently only supported on Steam Decks.\n");
    EXPECT_EQ(platform.criterion_calls(), 0);
    EXPECT_EQ(platform.battery_calls, 1);  // only get_device's read, no is_charging
}

TEST_F(DetectionTest, DockWithoutDeviceRecord) {
    platform.device_missing = true;
    CaptureStdout();
    EXPECT_FALSE(platform.is_docked());
    EXPECT_EQ(GetCapturedStdout(), "Error: failed to get device.\n");
    EXPECT_EQ(platform.criterion_calls(), 0);
}

// Off a Steam Deck the criteria are still asked and answered, silently; the
// judgement is no. Without a device record, likewise.
TEST_F(DetectionTest, SignalsOffSteamDeck) {
    platform.set_battery(true, true);
    platform.monitor = platform.keyboard = platform.mouse = platform.controller = true;
    for (bool device_missing : {false, true}) {
        platform.device_missing = device_missing;
        platform.asked.clear();
        FDockSignals signals;
        CaptureStdout();
        read_dock_signals(platform, signals);
        EXPECT_EQ(GetCapturedStdout(), "");
        if (!device_missing) expect_each_asked_once(platform);
        EXPECT_EQ(signals.score, 16);
        EXPECT_FALSE(signals.is_steam_deck);
        EXPECT_FALSE(signals.docked);
    }
}

struct DockCase {
    const char* label;
    bool has_battery;
    bool on_ac;
    bool monitor;
    bool native_resolution;
    bool keyboard;
    bool mouse;
    bool controller;
    bool docked;
};

class DockScoreTest : public DetectionTest, public testing::WithParamInterface<DockCase> {
protected:
    void SetUp() override {
        DetectionTest::SetUp();
        const DockCase& c = GetParam();
        platform.set_cpu_model("AMD Custom APU 0405");
        platform.set_battery(c.has_battery, c.on_ac);
        platform.monitor = c.monitor;
        platform.native_resolution = c.native_resolution;
        platform.keyboard = c.keyboard;
        platform.mouse = c.mouse;
        platform.controller = c.controller;
    }
};

TEST_P(DockScoreTest, DockedFromScoreNine) {
    const DockCase& c = GetParam();
    CaptureStdout();
    EXPECT_EQ(platform.is_docked(), c.docked);
    // The score itself goes to the silent debug sink; only detection speaks.
    EXPECT_EQ(GetCapturedStdout(), "Steam Deck detected by CPU model name: amd custom apu 0405.\n");
    // Every criterion is asked exactly once, whatever the others said, in order.
    EXPECT_EQ(last_six(platform.asked), CRITERIA_ORDER);
    EXPECT_EQ(platform.monitor_calls, 1);
    EXPECT_EQ(platform.native_resolution_calls, 1);
    EXPECT_EQ(platform.keyboard_calls, 1);
    EXPECT_EQ(platform.mouse_calls, 1);
    EXPECT_EQ(platform.controller_calls, 1);
    EXPECT_EQ(platform.battery_calls, 2);  // get_device, then is_charging
}

// The silent reading walks the same table: the same queries in the same
// order, the same judgement, each criterion with its weight and label, and
// not a word from the detection.
TEST_P(DockScoreTest, SignalsAgreeSilently) {
    const DockCase& c = GetParam();
    FDockSignals signals;
    CaptureStdout();
    read_dock_signals(platform, signals);
    EXPECT_EQ(GetCapturedStdout(), "");
    expect_each_asked_once(platform);
    const bool holds[] = {c.has_battery && c.on_ac,
                          c.monitor,
                          !c.native_resolution,
                          c.keyboard,
                          c.mouse,
                          c.controller};
    const int weights[] = {3, 4, 3, 1, 2, 3};
    const char* const labels[] = {
        "charging", "external monitor",   "non-native resolution", "keyboard",
        "mouse",    "external controller"};
    int score = 0;
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        EXPECT_EQ(signals.criteria[i].holds, holds[i]) << i;
        EXPECT_EQ(signals.criteria[i].weight, weights[i]) << i;
        EXPECT_STREQ(signals.criteria[i].label, labels[i]) << i;
        if (holds[i]) score += weights[i];
    }
    EXPECT_TRUE(signals[EDockCriterion::NON_NATIVE_RESOLUTION].holds == !c.native_resolution);
    EXPECT_EQ(signals.score, score);
    EXPECT_EQ(signals.threshold, 9);
    EXPECT_TRUE(signals.is_steam_deck);
    EXPECT_EQ(signals.docked, c.docked);
}

// Weights: charging 3, monitor 4, non-native resolution 3, keyboard 1, mouse 2, controller 3.
INSTANTIATE_TEST_SUITE_P(
    Table, DockScoreTest,
    testing::Values(
        DockCase{"Handheld0", true, false, false, true, false, false, false, false},
        DockCase{"NonNativeOnly3", true, false, false, false, false, false, false, false},
        DockCase{"ChargingNativeController6", true, true, false, true, false, false, true, false},
        DockCase{"ChargingMonitorNative7", true, true, true, true, false, false, false, false},
        DockCase{"ChargingMonitorNativeKeyboard8", true, true, true, true, true, false, false,
                 false},
        DockCase{"ChargingMonitorNativeMouse9", true, true, true, true, false, true, false, true},
        DockCase{"ChargingMonitorNonNative10", true, true, true, false, false, false, false, true},
        DockCase{"AllSix16", true, true, true, false, true, true, true, true},
        DockCase{"MonitorNonNativeMouse9", true, false, true, false, false, true, false, true},
        DockCase{"MonitorNativeKeyboardMouse7", true, false, true, true, true, true, false, false},
        DockCase{"NonNativeKeyboardMouseController9", true, false, false, false, true, true, true,
                 true},
        // On AC without a battery is not charging: 4 + 2 = 6, not 9.
        DockCase{"AcNoBatteryMonitorNativeMouse6", false, true, true, true, false, true, false,
                 false}),
    [](const testing::TestParamInfo<DockCase>& info) { return std::string(info.param.label); });

}  // namespace
