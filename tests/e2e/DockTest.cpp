// Docked or not, end to end: whole made-up machines (processor, OS release,
// power supplies, display connectors, input devices, firmware vendor) under
// the built library, with each dock criterion as the platform object answers
// it and every line the host sees.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string HOST = E2E_HOST_PATH;
const std::string BANNER_START = "Corvane V";
const std::string INVALID = "Invalid argument: stoi\n";

// Full, or held at its charge limit: the status no longer says "Charging".
const Layout DECK_FULL_ON_CHARGER = {{"BAT1/type", "Battery\n"},
                                     {"BAT1/status", "Full\n"},
                                     {"BAT1/capacity", "100\n"},
                                     {"ACAD/type", "Mains\n"},
                                     {"ACAD/online", "1\n"}};
const Layout DECK_NOT_CHARGING_ON_CHARGER = {{"BAT1/type", "Battery\n"},
                                             {"BAT1/status", "Not charging\n"},
                                             {"BAT1/capacity", "80\n"},
                                             {"ACAD/type", "Mains\n"},
                                             {"ACAD/online", "1\n"}};
const Layout HANDHELD_DISCHARGING = {{"BAT0/type", "Battery\n"},
                                     {"BAT0/status", "Discharging\n"},
                                     {"BAT0/capacity", "71\n"},
                                     {"ADP0/type", "USB\n"},
                                     {"ADP0/online", "0\n"}};

struct World {
    Machine machine;
    std::vector<std::string> lines;  // stdout of "device", "docked", "criteria"
    std::string err;
};

// The criteria lines, in the order of the dock score.
std::vector<std::string> criteria(int charging, int monitor, int native, int keyboard, int mouse,
                                  int controller) {
    auto line = [](const char* name, int value) {
        return std::string("criteria.") + name + "=" + std::to_string(value);
    };
    return {"host: query criteria",
            line("charging", charging),
            line("external_monitor", monitor),
            line("native_resolution", native),
            line("keyboard", keyboard),
            line("mouse", mouse),
            line("controller", controller)};
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<std::string> steam_deck(const char* model, const char* apu) {
    const std::string detected = std::string("Steam Deck detected by CPU model name: ") + apu + ".";
    return {"host: query device",
            "Getting cpu info",
            detected,
            "device.platform=LINUX",
            "device.device=STEAM_DECK",
            std::string("device.steam_deck_model=") + model,
            "host: query docked",
            "Getting cpu info",
            detected};
}

const std::vector<std::string> LCD = steam_deck("APU_0405", "amd custom apu 0405");
const std::vector<std::string> OLED = steam_deck("APU_0932", "amd custom apu 0932");
const std::string NOT_A_DECK = "Error: Dock detection is currently only supported on Steam Decks.";

std::vector<std::string> not_a_deck(const char* device, std::vector<std::string> detection = {}) {
    std::vector<std::string> lines = {"host: query device", "Getting cpu info"};
    lines.insert(lines.end(), detection.begin(), detection.end());
    lines.insert(lines.end(),
                 {"device.platform=LINUX", std::string("device.device=") + device,
                  "device.steam_deck_model=NONE", "host: query docked", "Getting cpu info"});
    lines.insert(lines.end(), detection.begin(), detection.end());
    lines.insert(lines.end(), {NOT_A_DECK, "docked=0"});
    return lines;
}

const World WORLDS[] = {
    {"HandheldDeck", "steam-deck-lcd-apu-0405.cpuinfo", "steamos-3.7.16.os-release",
     DECK_DISCHARGING, "steam-deck-handheld", "steam-deck-handheld.devices", "steam-deck-lcd",
     concat({LCD, {"docked=0"}, criteria(0, 0, 1, 0, 0, 0)}), ""},
    // 3 + 4 + 3 + 1 + 2 + 3: charging, a TV over the dock's DP-MST hub that
    // shows the picture, a USB keyboard, mouse and controller.
    {"DeckOnTheDockWithTvAndPeripherals", "steam-deck-oled-apu-0932.cpuinfo",
     "steamos-3.7.16.os-release", DECK_CHARGING, "steam-deck-docked-dp-mst",
     "steam-deck-docked-usb-kb-mouse-pad.devices", "steam-deck-oled",
     concat({OLED, {"docked=1"}, criteria(1, 1, 0, 1, 1, 1)}), ""},
    // 3 + 4 + 3: full on the charger still counts as charging.
    {"DeckOnAUsbCHubAtFullCharge", "steam-deck-lcd-apu-0405.cpuinfo", "steamos-3.7.16.os-release",
     DECK_FULL_ON_CHARGER, "steam-deck-usb-c-hub-monitor", "steam-deck-handheld.devices",
     "steam-deck-lcd", concat({LCD, {"docked=1"}, criteria(1, 1, 0, 0, 0, 0)}), ""},
    // Desktop Mode with both screens on: the external one shows a picture.
    {"DeckInDesktopModeWithBothScreens", "steam-deck-lcd-apu-0405.cpuinfo",
     "steamos-3.7.16.os-release", DECK_NOT_CHARGING_ON_CHARGER,
     "steam-deck-desktop-mode-both-screens", "steam-deck-handheld.devices", "steam-deck-lcd",
     concat({LCD, {"docked=1"}, criteria(1, 1, 0, 0, 0, 0)}), ""},
    // 3 + 3: a handheld Deck on a charger with a Bluetooth controller.
    {"HandheldDeckWithABluetoothController", "steam-deck-oled-apu-0932.cpuinfo",
     "steamos-3.7.16.os-release", DECK_CHARGING, "steam-deck-handheld",
     "steam-deck-bluetooth-controller-only.devices", "steam-deck-oled",
     concat({OLED, {"docked=0"}, criteria(1, 0, 1, 0, 0, 1)}), ""},
    {"LaptopWithAnHdmiMonitor", "intel-i7-1165g7-laptop-8t.cpuinfo", "ubuntu-24.04.os-release",
     LAPTOP_FULL_ON_AC, "laptop-hdmi-monitor", "laptop-bluetooth-mouse.devices",
     "laptop-thinkpad-t510", concat({not_a_deck("LAPTOP"), criteria(1, 1, 0, 0, 1, 0)}), ""},
    {"Desktop", "amd-ryzen7-2700x-desktop-16t.cpuinfo", "debian-13.os-release", NO_POWER_SUPPLY,
     "desktop", "desktop-usb-kb-mouse-pads.devices", "desktop-asus-board",
     concat({not_a_deck("DESKTOP"), criteria(0, 1, 0, 1, 1, 1)}), ""},
    // SteamOS runs on PCs too, with the Steam Deck's variant: a desktop has
    // no battery, and another vendor's handheld is not a Steam Deck.
    {"SteamOsOnADesktop", "amd-ryzen7-2700x-desktop-16t.cpuinfo", "steamos-3.6.20.os-release",
     NO_POWER_SUPPLY, "desktop", "desktop-usb-kb-mouse-pads.devices", "desktop-asus-board",
     concat({not_a_deck("DESKTOP"), criteria(0, 1, 0, 1, 1, 1)}), ""},
    {"SteamOsOnAnotherVendorsHandheld", "amd-ryzen7-2700x-desktop-16t.cpuinfo",
     "steamos-3.6.20.os-release", HANDHELD_DISCHARGING, "steam-deck-handheld",
     "steam-deck-handheld.devices", "asus-rog-ally-steamos",
     concat({not_a_deck("LAPTOP"), criteria(0, 0, 1, 0, 0, 0)}), ""},
    // Valve's firmware with a processor the table does not know: SteamOS says
    // it is a Steam Deck of unknown model.
    {"SteamOsOnValveFirmware", "amd-ryzen7-2700x-desktop-16t.cpuinfo", "steamos-3.6.20.os-release",
     DECK_DISCHARGING, "steam-deck-handheld", "steam-deck-handheld.devices", "steam-deck-lcd",
     concat({{"host: query device", "Getting cpu info",
              "Steam Deck OS detected but model is unknown.", "device.platform=LINUX",
              "device.device=STEAM_DECK", "device.steam_deck_model=UNKNOWN", "host: query docked",
              "Getting cpu info", "Steam Deck OS detected but model is unknown.", "docked=0"},
             criteria(0, 0, 1, 0, 0, 0)}),
     ""},
};

class Dock : public testing::TestWithParam<World> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

TEST_P(Dock, CriteriaAndAnswer) {
    const World& w = GetParam();
    MountNamespace machine(fixtures_of(w.machine, tmp));
    MountNamespace::Result r = machine.run({HOST, "device", "docked", "criteria"});
    ASSERT_EQ(r.setup_error, "");
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    std::vector<std::string> lines = lines_of(r.out);
    for (std::string& line : lines) {
        if (line.rfind(BANNER_START, 0) == 0) line = "<banner>";
    }
    std::vector<std::string> expected = {"host: before", "<banner>", "init=1"};
    expected.insert(expected.end(), w.lines.begin(), w.lines.end());
    expected.push_back("host: after");
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(r.err, w.err);
}

// The value after "<key>=" in the expected lines.
std::string expected_value(const World& w, const std::string& key) {
    for (const std::string& line : w.lines) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "<no " + key + ">";
}

// get_dock_signals() says what the platform object's criteria and
// get_is_docked() say, with the weights of the score, and not a word.
TEST_P(Dock, SilentSignalsAgreeWithTheCriteriaAndTheAnswer) {
    const World& w = GetParam();
    MountNamespace machine(fixtures_of(w.machine, tmp));
    MountNamespace::Result r = machine.run({HOST, "signals"});
    ASSERT_EQ(r.setup_error, "");
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    struct Row {
        const char* criteria_key;
        const char* label;
        int weight;
        bool inverted;  // the criterion is the opposite of the query
    };
    const Row rows[] = {{"criteria.charging", "charging", 3, false},
                        {"criteria.external_monitor", "external monitor", 4, false},
                        {"criteria.native_resolution", "non-native resolution", 3, true},
                        {"criteria.keyboard", "keyboard", 1, false},
                        {"criteria.mouse", "mouse", 2, false},
                        {"criteria.controller", "external controller", 3, false}};
    std::vector<std::string> expected = {"host: before", "<banner>", "init=1",
                                         "host: query signals"};
    int score = 0;
    for (const Row& row : rows) {
        const bool holds = (expected_value(w, row.criteria_key) == "1") != row.inverted;
        if (holds) score += row.weight;
        expected.push_back(std::string("signals.") + row.label + "=" + (holds ? "1" : "0") + " +" +
                           std::to_string(row.weight));
    }
    expected.push_back("signals.score=" + std::to_string(score) + "/9");
    const bool deck = expected_value(w, "device.device") == "STEAM_DECK";
    expected.push_back(std::string("signals.is_steam_deck=") + (deck ? "1" : "0"));
    expected.push_back("signals.docked=" + expected_value(w, "docked"));
    expected.push_back("host: after");

    std::vector<std::string> lines = lines_of(r.out);
    for (std::string& line : lines) {
        if (line.rfind(BANNER_START, 0) == 0) line = "<banner>";
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Machines, Dock, testing::ValuesIn(WORLDS),
                         [](const testing::TestParamInfo<World>& info) {
                             return std::string(info.param.machine.name);
                         });

}  // namespace
