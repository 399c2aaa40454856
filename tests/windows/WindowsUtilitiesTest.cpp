// The native Windows platform over made-up Windows machines: what a game
// asks, and what it is told, with the detection and dock rules shared with
// Linux on top.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cpu/ProcessorTopology.h"
#include "platform/WindowsUtilities.h"

using namespace CorvaneLib;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A Windows machine whose answers the test chooses; a call fails when its
// answer is switched off.
class FakeWindows : public WindowsSystem {
public:
    bool power_ok = true;
    PowerStatus power;
    CpuidLeaves leaves;
    std::vector<unsigned char> cores;
    bool version_ok = true;
    WindowsVersionNumbers numbers;
    std::string display_version;
    bool displays_ok = true;
    std::vector<DisplayPath> paths;
    bool input_ok = true;
    std::vector<RawInputDevice> devices;

    bool power_status(PowerStatus& status) override {
        status = power;
        return power_ok;
    }
    CpuidLeaves cpuid() override { return leaves; }
    std::vector<unsigned char> processor_cores() override { return cores; }
    bool version(WindowsVersionNumbers& n, std::string& display) override {
        n = numbers;
        display = display_version;
        return version_ok;
    }
    bool display_paths(std::vector<DisplayPath>& p) override {
        p = paths;
        return displays_ok;
    }
    bool raw_input_devices(std::vector<RawInputDevice>& d) override {
        d = devices;
        return input_ok;
    }
    std::vector<unsigned char> firmware_table() override { return smbios; }
    std::vector<unsigned char> smbios;
};

// `count` cores of two logical processors each, as Windows records them.
std::vector<unsigned char> two_thread_cores(int count) {
    std::vector<unsigned char> bytes;
    for (int core = 0; core < count; ++core) {
        const std::size_t start = bytes.size();
        const std::uint32_t size = 48;
        const std::uint16_t groups = 1;
        const std::uint64_t mask = std::uint64_t(3) << (2 * core);
        bytes.resize(start + size);
        std::memcpy(&bytes[start + ProcessorTopology::SIZE], &size, sizeof size);
        std::memcpy(&bytes[start + ProcessorTopology::GROUP_COUNT], &groups, sizeof groups);
        std::memcpy(&bytes[start + ProcessorTopology::GROUP_MASKS], &mask, sizeof mask);
    }
    return bytes;
}

void set_brand(CpuidLeaves& leaves, const char* text) {
    char bytes[48] = {};
    std::strncpy(bytes, text, sizeof bytes - 1);
    for (int part = 0; part < 3; ++part) {
        std::uint32_t words[4];
        std::memcpy(words, bytes + 16 * part, sizeof words);
        leaves.brand[part] = {words[0], words[1], words[2], words[3]};
    }
}

RawInputDevice input(std::uint32_t type, const char* name, std::uint16_t page = 0,
                     std::uint16_t usage = 0) {
    RawInputDevice device;
    device.type = type;
    device.name = name;
    device.usage_page = page;
    device.usage = usage;
    return device;
}

DisplayPath display(std::uint32_t technology, bool available, bool active) {
    DisplayPath path;
    path.output_technology = technology;
    path.target_available = available;
    path.active = active;
    return path;
}

// A Steam Deck (LCD) running Windows 11 in the hand, on its charger.
std::shared_ptr<FakeWindows> deck_in_the_hand() {
    auto deck = std::make_shared<FakeWindows>();
    deck->power.ac_line_status = PowerStatus::AC_ONLINE;
    deck->power.battery_flag = PowerStatus::FLAG_CHARGING | 1;
    deck->power.battery_life_percent = 81;
    deck->leaves.leaf_0 = {0x00000010, 0x68747541, 0x444D4163, 0x69746E65};
    deck->leaves.leaf_1 = {0x00890F02, 0x00080800, 0x7ED8320B, 0x178BFBFF};
    deck->leaves.leaf_7_0 = {0x00000000, 0x219C91A9, 0x00400004, 0x00000000};
    deck->leaves.leaf_80000000 = {0x80000020, 0x68747541, 0x444D4163, 0x69746E65};
    deck->leaves.leaf_80000001 = {0x00890F02, 0x00000000, 0x75C237FF, 0x2FD3FBFF};
    deck->leaves.xcr0 = 0x7;
    set_brand(deck->leaves, "AMD Custom APU 0405");
    deck->cores = two_thread_cores(4);
    deck->numbers.major = 10;
    deck->numbers.build = 22631;
    deck->display_version = "23H2";
    deck->paths = {display(DisplayPath::INTERNAL, true, true),
                   display(DisplayPath::DISPLAYPORT_EXTERNAL, false, false)};
    deck->devices = {
        input(
            RawInputDevice::KEYBOARD,
            R"(\\?\HID#VID_28DE&PID_1205&MI_00#8&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
        input(
            RawInputDevice::MOUSE,
            R"(\\?\HID#VID_28DE&PID_1205&MI_01#8&2&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"),
        input(RawInputDevice::HID,
              R"(\\?\HID#FTS3528&Col01#4&2f5a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
              0x0d, 0x04),
    };
    return deck;
}

// The same Deck in its dock: a television on HDMI shown on, a USB keyboard,
// mouse and pad.
std::shared_ptr<FakeWindows> deck_in_the_dock() {
    auto deck = deck_in_the_hand();
    deck->paths = {display(DisplayPath::INTERNAL, true, false),
                   display(DisplayPath::HDMI, true, true)};
    deck->devices.push_back(input(
        RawInputDevice::KEYBOARD,
        R"(\\?\HID#VID_258A&PID_002A&MI_00#9&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"));
    deck->devices.push_back(input(
        RawInputDevice::MOUSE,
        R"(\\?\HID#VID_046D&PID_C52B&MI_01#9&2&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"));
    deck->devices.push_back(input(
        RawInputDevice::HID,
        R"(\\?\HID#VID_045E&PID_02EA&IG_00#9&3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
        0x01, 0x05));
    return deck;
}

// A desktop: mains power and no system battery.
std::shared_ptr<FakeWindows> desktop() {
    auto machine = deck_in_the_dock();
    machine->power.battery_flag = PowerStatus::FLAG_NO_BATTERY;
    machine->power.battery_life_percent = PowerStatus::PERCENT_UNKNOWN;
    set_brand(machine->leaves, "AMD Ryzen 7 5800X 8-Core Processor            ");
    return machine;
}

TEST(WindowsUtilitiesTest, DeckInTheHandIsASteamDeckOnWindowsNotDocked) {
    WindowsUtilities platform(deck_in_the_hand());
    CaptureStdout();
    EXPECT_FALSE(platform.is_running_under_wine());
    EXPECT_FALSE(platform.is_linux());
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(),
              "Getting cpu info\n"
              "Steam Deck detected by CPU model name: amd custom apu 0405.\n");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->platform, EPlatform::OTHER);
    EXPECT_EQ(device->device, EDevice::STEAM_DECK);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::APU_0405);

    EXPECT_TRUE(platform.is_charging());
    EXPECT_FALSE(platform.get_is_external_monitor_connected());
    EXPECT_TRUE(platform.get_is_steam_deck_native_resolution());
    EXPECT_FALSE(platform.get_keyboard_detected());
    EXPECT_FALSE(platform.get_mouse_detected());
    EXPECT_FALSE(platform.get_external_controller_detected());
    EXPECT_FALSE(platform.is_docked());  // charging alone: 3 of 9
}

TEST(WindowsUtilitiesTest, DeckInTheDockIsDocked) {
    auto deck = deck_in_the_dock();
    WindowsUtilities platform(deck);
    CaptureStdout();
    EXPECT_TRUE(platform.is_docked());
    EXPECT_TRUE(platform.get_is_external_monitor_connected());
    EXPECT_FALSE(platform.get_is_steam_deck_native_resolution());
    EXPECT_TRUE(platform.get_keyboard_detected());
    EXPECT_TRUE(platform.get_mouse_detected());
    EXPECT_TRUE(platform.get_external_controller_detected());

    // The television alone, shown on, with the charger: 3 + 4 + 3.
    deck->devices.resize(3);
    EXPECT_TRUE(platform.is_docked());
    // Plugged in but not shown on: 3 + 4, with the keyboard 8.
    deck->paths = {display(DisplayPath::INTERNAL, true, true),
                   display(DisplayPath::HDMI, true, false)};
    deck->devices = deck_in_the_dock()->devices;
    deck->devices.resize(4);
    EXPECT_FALSE(platform.is_docked());
    GetCapturedStdout();
}

TEST(WindowsUtilitiesTest, RecordsSayWhatWindowsSays) {
    WindowsUtilities platform(deck_in_the_hand());
    CaptureStdout();
    std::shared_ptr<FCPUInfo> cpu = platform.get_cpu_info();
    GetCapturedStdout();
    ASSERT_TRUE(cpu);
    EXPECT_STREQ(cpu->vendor_id.c_str(), "AuthenticAMD");
    EXPECT_STREQ(cpu->model_name.c_str(), "AMD Custom APU 0405");
    EXPECT_EQ(cpu->physical_cores, 4);
    EXPECT_EQ(cpu->logical_cores, 8);
    for (const char* flag : {"avx2", "sse4_2", "pni", "sha_ni", "ht", "lm", "nx", "abm"}) {
        EXPECT_EQ(cpu->flags.count(FString(flag)), 1u) << flag;
    }

    std::shared_ptr<FBattery> battery = platform.get_battery_status();
    ASSERT_TRUE(battery);
    EXPECT_TRUE(battery->has_battery);
    EXPECT_TRUE(battery->is_connected_to_ac);
    EXPECT_EQ(unsigned(battery->battery_percent), 81u);

    std::shared_ptr<FOSVerInfo> os = platform.get_os_version();
    ASSERT_TRUE(os);
    EXPECT_STREQ(os->name.c_str(), "Windows");
    EXPECT_EQ(os->version, 10);
    EXPECT_STREQ(os->id.c_str(), "windows");
    EXPECT_STREQ(os->version_id.c_str(), "10.0.22631");
    EXPECT_STREQ(os->pretty_name.c_str(), "Windows 11 (build 22631)");
    EXPECT_STREQ(os->version_codename.c_str(), "23H2");
}

TEST(WindowsUtilitiesTest, DesktopIsRefusedDockDetection) {
    WindowsUtilities platform(desktop());
    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_FALSE(platform.is_docked());
    EXPECT_EQ(GetCapturedStdout(),
              "Getting cpu info\n"
              "Getting cpu info\n"
              "Error: Dock detection is currently only supported on Steam Decks.\n");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->platform, EPlatform::OTHER);
    EXPECT_EQ(device->device, EDevice::DESKTOP);
    EXPECT_FALSE(platform.is_charging());
    EXPECT_TRUE(platform.is_connected_to_ac());
}

TEST(WindowsUtilitiesTest, NothingAnsweredGivesALaptopWithoutRecords) {
    auto machine = std::make_shared<FakeWindows>();
    machine->power_ok = false;
    machine->version_ok = false;
    machine->displays_ok = false;
    machine->input_ok = false;
    WindowsUtilities platform(machine);

    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(),
              "Getting cpu info\n"
              "OS version information not available.\n");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->device, EDevice::LAPTOP);
    EXPECT_FALSE(platform.get_battery_status());
    EXPECT_FALSE(platform.get_os_version());
    CaptureStdout();
    std::shared_ptr<FCPUInfo> cpu = platform.get_cpu_info();
    GetCapturedStdout();
    ASSERT_TRUE(cpu);  // never empty, as on Linux
    EXPECT_STREQ(cpu->model_name.c_str(), "");
    EXPECT_EQ(cpu->logical_cores, 0);
    EXPECT_FALSE(platform.get_is_external_monitor_connected());
    EXPECT_TRUE(platform.get_is_steam_deck_native_resolution());
    EXPECT_FALSE(platform.get_keyboard_detected());

    // An unknown battery flag is no battery information either.
    machine->power_ok = true;
    machine->power.battery_flag = PowerStatus::FLAG_UNKNOWN;
    EXPECT_FALSE(platform.get_battery_status());
}

TEST(WindowsUtilitiesTest, NoTextNamesUnixOrLinux) {
    for (const auto& machine : {deck_in_the_hand(), deck_in_the_dock(), desktop()}) {
        WindowsUtilities platform(machine);
        CaptureStdout();
        testing::internal::CaptureStderr();
        platform.is_running_under_wine();
        platform.is_linux();
        platform.get_device();
        platform.is_steam_deck();
        platform.is_docked();
        platform.get_cpu_info();
        platform.get_battery_status();
        platform.get_os_version();
        std::string text = GetCapturedStdout() + testing::internal::GetCapturedStderr();
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(text.find("unix"), std::string::npos) << text;
        EXPECT_EQ(text.find("linux"), std::string::npos) << text;
    }
}

}  // namespace
