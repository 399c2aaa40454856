// The hardware record end to end: every machine of the handheld table, a
// laptop and a desktop, in the hand, charging, at a desk and before a TV,
// under the built library in a private mount namespace. The record is
// silent, leaves every other answer as it was, and on a Steam Deck docks
// exactly when get_is_docked() does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "EdidBlocks.h"
#include "HandheldFixtures.h"
#include "Lines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

using handhelds::Machine;
using handhelds::Situation;

const std::string HOST = E2E_HOST_PATH;

std::string hex_ids(unsigned vendor, unsigned product) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor, product);
    return text;
}

// The record's lines as the host prints them.
std::vector<std::string> record_lines(const Machine& m, Situation s) {
    const bool handheld = std::string(m.form_factor) == "HANDHELD";
    const bool known = handheld || std::string(m.form_factor) == "CONSOLE";
    return {
        std::string("hardware.form_factor=") + m.form_factor,
        std::string("hardware.known=") + (known ? "1" : "0"),
        std::string("hardware.vendor=") + m.vendor_name,
        std::string("hardware.model=") + m.model_name,
        "hardware.controller=" + (handheld ? hex_ids(m.vendor, m.product) : "0000:0000"),
        "hardware.panel=" + std::to_string(m.held_width) + "x" + std::to_string(m.held_height) +
            " " + m.orientation + " " + std::to_string(m.panel.refresh_hz) + "Hz " +
            std::to_string(m.held_width_mm) + "x" + std::to_string(m.held_height_mm) + "mm",
        std::string("hardware.docked=") + (handheld && handhelds::docked_in(s) ? "1" : "0"),
    };
}

// The lines between "host: query <name>" and the next query's.
std::vector<std::string> answer_of(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> answer;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.rfind("host: ", 0) == 0) {
            inside = line == "host: query " + name;
            continue;
        }
        if (inside) answer.push_back(line);
    }
    return answer;
}

std::string value_of(const std::vector<std::string>& answer, const std::string& key) {
    for (const std::string& line : answer) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "<no " + key + ">";
}

class HardwareEndToEnd : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
};

TEST_P(HardwareEndToEnd, EverySituation) {
    const Machine& m = GetParam();
    for (Situation s : handhelds::SITUATIONS) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir tmp;
        MountNamespace machine(fixtures_of(m, s, tmp));
        MountNamespace::Result r = machine.run({HOST, "hardware", "device", "docked", "hardware"});
        ASSERT_EQ(r.setup_error, "");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);

        // Silent, and the same when asked again after other queries (the
        // two answers' lines come one after the other).
        std::vector<std::string> twice = record_lines(m, s);
        const std::vector<std::string> once = twice;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(answer_of(lines, "hardware"), twice);

        // get_device_info() keeps its answer: only the Steam Decks are STEAM_DECK.
        const std::vector<std::string> device = answer_of(lines, "device");
        const bool deck = std::string(m.model_name).rfind("Steam Deck", 0) == 0;
        const std::string expected_device =
            deck ? "STEAM_DECK" : (*m.battery != '\0' ? "LAPTOP" : "DESKTOP");
        EXPECT_EQ(value_of(device, "device.device"), expected_device);

        const std::vector<std::string> docked = answer_of(lines, "docked");
        if (deck) {
            EXPECT_EQ(value_of(docked, "docked"), handhelds::docked_in(s) ? "1" : "0");
        } else {
            EXPECT_EQ(value_of(docked, "docked"), "0");
            EXPECT_NE(
                std::find(docked.begin(), docked.end(),
                          "Error: Dock detection is currently only supported on Steam Decks."),
                docked.end());
        }
    }
}

// The criteria a handheld of the table holds in each situation, as
// get_dock_signals() prints them: its own controller and panel are never
// external.
std::vector<std::string> handheld_signals(Situation s) {
    const bool charging = s != Situation::IN_THE_HAND;
    const bool screen = handhelds::docked_in(s);
    const bool desk = s == Situation::AT_A_DESK;
    auto line = [](const char* label, bool holds, int weight) {
        return std::string("signals.") + label + "=" + (holds ? "1" : "0") + " +" +
               std::to_string(weight);
    };
    const int score = (charging ? 3 : 0) + (screen ? 7 : 0) + (desk ? 6 : 0);
    return {line("charging", charging, 3),
            line("external monitor", screen, 4),
            line("non-native resolution", screen, 3),
            line("keyboard", desk, 1),
            line("mouse", desk, 2),
            line("external controller", desk, 3),
            "signals.score=" + std::to_string(score) + "/9"};
}

// The dock signals judge every handheld of the table as its record does,
// and dock exactly when the record does; the Steam Decks' signals stay
// get_is_docked()'s. Off the table they are the platform object's own
// answers, never docked.
TEST_P(HardwareEndToEnd, SignalsAgreeWithTheRecord) {
    const Machine& m = GetParam();
    const bool handheld = std::string(m.form_factor) == "HANDHELD";
    const bool deck = std::string(m.model_name).rfind("Steam Deck", 0) == 0;
    for (Situation s : handhelds::SITUATIONS) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir tmp;
        MountNamespace machine(fixtures_of(m, s, tmp));
        MountNamespace::Result r = machine.run({HOST, "signals", "hardware", "criteria", "docked"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        const std::vector<std::string> signals = answer_of(lines, "signals");
        const std::string docked = value_of(answer_of(lines, "hardware"), "hardware.docked");
        EXPECT_EQ(value_of(signals, "signals.docked"), docked);
        EXPECT_EQ(value_of(signals, "signals.is_steam_deck"), deck ? "1" : "0");
        if (handheld) {
            std::vector<std::string> criteria(signals.begin(), signals.end() - 2);
            EXPECT_EQ(criteria, handheld_signals(s));
            EXPECT_EQ(docked, handhelds::docked_in(s) ? "1" : "0");
        } else {
            EXPECT_EQ(docked, "0");
        }
        if (deck || !handheld) {
            // The platform object's own answers, criterion by criterion.
            const std::vector<std::string> asked = answer_of(lines, "criteria");
            const char* const labels[] = {"charging", "external monitor", "non-native resolution",
                                          "keyboard", "mouse", "external controller"};
            const char* const keys[] = {"charging", "external_monitor", "native_resolution",
                                        "keyboard", "mouse",            "controller"};
            for (int i = 0; i < 6; ++i) {
                std::string value = value_of(asked, std::string("criteria.") + keys[i]);
                if (i == 2) value = value == "1" ? "0" : "1";
                EXPECT_EQ(value_of(signals, std::string("signals.") + labels[i]).substr(0, 1),
                          value)
                    << labels[i];
            }
            if (deck) EXPECT_EQ(value_of(answer_of(lines, "docked"), "docked"), docked);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HardwareEndToEnd, testing::ValuesIn(handhelds::machines()),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

// Inside Steam's runtime container (its own os-release in /etc, the host's
// at /run/host, /sys the machine's) a Legion Go S sold with SteamOS has the
// record it has outside.
TEST(HardwareEndToEndInAContainer, TheMachinesRecord) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    const Machine& m = handhelds::machine("LegionGoS");
    for (Situation s : {Situation::IN_THE_HAND, Situation::AT_A_DESK}) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir tmp;
        std::map<std::string, std::string> fixtures = fixtures_of(m, s, tmp);
        const std::string os_release = std::string(CORVANE_FIXTURES_DIR) + "/os-release/";
        fixtures["/etc/os-release"] = os_release + "steamrt-3-sniper.os-release";
        fixtures["/run/host/os-release"] = os_release + "steamos-3.7.16.os-release";
        fixtures["/run/host/container-manager"] =
            tmp.write("container-manager", "pressure-vessel\n");
        MountNamespace container(fixtures);
        MountNamespace::Result r = container.run({HOST, "hardware", "os"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        EXPECT_EQ(answer_of(lines, "hardware"), record_lines(m, s));
        EXPECT_EQ(value_of(answer_of(lines, "os"), "os.name"), "SteamOS");
    }
}

// Handhelds whose panels' EDIDs say what real ones say: the record's refresh
// from a DisplayID extension, its millimetres from the basic size where the
// timing's are no panel's.
TEST(HardwareEndToEndRealPanels, RefreshAndMillimetresAsHeld) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    using edid_blocks::base_block;
    using edid_blocks::Mode;
    const Mode placeholder = {1600, 2560, 0, 0, 0, false, 1};
    const struct {
        const char* machine;
        std::string edid;
        const char* panel;
    } cases[] = {
        {"SteamDeckLcd", base_block({{800, 1280, 60, 60, 60}}, 10, 15, 0),
         "hardware.panel=1280x800 RIGHT_UP 60Hz 150x100mm"},
        {"LegionGo",
         base_block({placeholder}, 19, 12, 1) +
             edid_blocks::displayid_extension(
                 0x12, {edid_blocks::displayid_timings(
                           0x03, {{1600, 2560, 60}, {1600, 2560, 144, 0, 0, true}})}),
         "hardware.panel=2560x1600 LEFT_UP 144Hz 190x120mm"},
        {"GpdWinMini", base_block({{1080, 1920, 120, 708, 398}}, 15, 9, 0),
         "hardware.panel=1920x1080 RIGHT_UP 120Hz 150x90mm"},
        {"AyaneoAir", base_block({{1080, 1920, 60, 121, 68}}, 12, 7, 0),
         "hardware.panel=1920x1080 LEFT_UP 60Hz 121x68mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        const Machine& m = handhelds::machine(c.machine);
        TempDir tmp;
        std::map<std::string, std::string> fixtures = fixtures_of(m, Situation::IN_THE_HAND, tmp);
        tmp.write(std::string("sys/class/drm/") + m.connector + "/edid", c.edid);
        MountNamespace machine(fixtures);
        MountNamespace::Result r = machine.run({HOST, "hardware"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<std::string> answer = answer_of(lines_of(r.out), "hardware");
        EXPECT_NE(std::find(answer.begin(), answer.end(), c.panel), answer.end())
            << testing::PrintToString(answer);
    }
}

// A Steam Controller is an external controller on a desktop and on a Deck in
// the hand, even in lizard mode (its keyboard only); the daemons' virtual
// pads, even on a uhid path, are none.
TEST(HardwareEndToEndControllers, SteamControllersCountVirtualPadsNot) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    using handhelds::input_block;
    using handhelds::Kind;
    std::string virtual_pads =
        input_block(0x03, 0x28de, 0x11ff, "Microsoft X-Box 360 pad 0", Kind::GAMEPAD, 20) +
        input_block(0x03, 0x28de, 0x12f0, "InputPlumber Pad", Kind::GAMEPAD, 21);
    std::string uhid = input_block(0x03, 0x28de, 0x12fd, "ROG Ally Controller", Kind::GAMEPAD, 22);
    uhid.replace(uhid.find("S: Sysfs="), uhid.find("U: Uniq") - uhid.find("S: Sysfs="),
                 "S: Sysfs=/devices/virtual/misc/uhid/0003:28DE:12FD.0013/input/input22\n");
    virtual_pads += uhid;
    const struct {
        const char* label;
        std::string devices;
        const char* controller;
    } cases[] = {
        {"virtual pads only", virtual_pads, "criteria.controller=0"},
        {"2015 controller in lizard mode",
         virtual_pads + input_block(0x03, 0x28de, 0x1102, "Valve Software Steam Controller",
                                    Kind::KEYBOARD, 23),
         "criteria.controller=1"},
        {"new controller on Bluetooth",
         virtual_pads + input_block(0x05, 0x28de, 0x1303, "Steam Controller", Kind::GAMEPAD, 23),
         "criteria.controller=1"},
    };
    for (const char* name : {"SteamDeckLcd", "Desktop"}) {
        const Machine& m = handhelds::machine(name);
        std::string own = handhelds::platform_blocks();
        if (m.vendor != 0) {
            own += input_block(0x03, m.vendor, m.product, "Steam Deck", Kind::GAMEPAD, 2);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.label);
            TempDir tmp;
            std::map<std::string, std::string> fixtures =
                fixtures_of(m, Situation::IN_THE_HAND, tmp);
            tmp.write("proc/bus/input/devices", own + c.devices);
            MountNamespace machine(fixtures);
            MountNamespace::Result r = machine.run({HOST, "criteria"});
            ASSERT_EQ(r.exit_code, 0) << r.err;
            const std::vector<std::string> answer = answer_of(lines_of(r.out), "criteria");
            EXPECT_NE(std::find(answer.begin(), answer.end(), c.controller), answer.end())
                << testing::PrintToString(answer);
        }
    }
}

// A Legion Go S sold with SteamOS, its firmware's names hidden: SteamOS
// alone makes it a Steam Deck of unknown model, which no model of the table
// is, and its landscape panel stays as it is.
TEST(HardwareEndToEndWithoutFirmware, ASteamOsHandheldIsNoKnownModel) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    TempDir tmp;
    std::map<std::string, std::string> fixtures =
        fixtures_of(handhelds::machine("LegionGoS"), Situation::IN_THE_HAND, tmp);
    fixtures["/sys/class/dmi/id"] = "";
    MountNamespace machine(fixtures);
    MountNamespace::Result r = machine.run({HOST, "device", "hardware"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(value_of(answer_of(lines, "device"), "device.steam_deck_model"), "UNKNOWN");
    const std::vector<std::string> record = answer_of(lines, "hardware");
    EXPECT_EQ(value_of(record, "hardware.form_factor"), "HANDHELD");
    EXPECT_EQ(value_of(record, "hardware.known"), "0");
    EXPECT_EQ(value_of(record, "hardware.vendor"), "");
    EXPECT_EQ(value_of(record, "hardware.panel"), "1920x1200 NORMAL 120Hz 190x119mm");
}

TEST(HardwareEndToEndNoInit, NullAndSilentBeforeInit) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    TempDir tmp;
    MountNamespace machine(fixtures_of(handhelds::machine("LegionGoS"), Situation::AT_A_DESK, tmp));
    MountNamespace::Result r = machine.run({HOST, "--no-init", "hardware"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"host: before", "host: query hardware",
                                                         "hardware=null", "host: after"}));
    EXPECT_EQ(r.err, "");
}

}  // namespace
