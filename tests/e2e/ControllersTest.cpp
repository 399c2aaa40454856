// The controllers record end to end, through the built library in a private
// mount namespace: every machine of the handheld table in the hand and at a
// desk, a Steam Deck docked with a DualSense, a Legion Go in the hand, the
// new Steam Controller, the daemons' virtual pads and more than eight pads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "HandheldFixtures.h"
#include "Lines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

using handhelds::input_block;
using handhelds::Kind;
using handhelds::Machine;
using handhelds::Situation;

const std::string HOST = E2E_HOST_PATH;

// The record's lines as the host prints them, after "host: query controllers".
std::vector<std::string> controllers_of(const std::map<std::string, std::string>& fixtures,
                                        std::string* out = nullptr) {
    MountNamespace machine(fixtures);
    MountNamespace::Result r = machine.run({HOST, "controllers"});
    EXPECT_EQ(r.setup_error, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (out != nullptr) *out = r.out;
    std::vector<std::string> answer;
    bool inside = false;
    for (const std::string& line : lines_of(r.out)) {
        if (line.rfind("host: ", 0) == 0) {
            inside = line == "host: query controllers";
            continue;
        }
        if (inside) answer.push_back(line);
    }
    return answer;
}

class ControllersEndToEnd : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
};

// In the hand a handheld's own controller alone, with its row's family; at
// a desk the Xbox 360 pad and the new Steam Controller besides, the Steam
// Controller listed last. Steam Input's virtual pad is never there, and the
// query is silent.
TEST_P(ControllersEndToEnd, InTheHandAndAtADesk) {
    const Machine& m = GetParam();
    const bool handheld = std::string(m.form_factor) == "HANDHELD";
    const bool deck = std::string(m.model_name).rfind("Steam Deck", 0) == 0;
    char own[64];
    std::snprintf(own, sizeof own, "controller=%04x:%04x %s USB built-in", m.vendor, m.product,
                  deck ? "STEAM" : "XBOX");
    const std::vector<std::string> pads = {"controller=045e:028e XBOX USB",
                                           "controller=28de:1302 STEAM USB"};
    for (Situation s : {Situation::IN_THE_HAND, Situation::AT_A_DESK}) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir tmp;
        std::string out;
        const std::vector<std::string> answer = controllers_of(fixtures_of(m, s, tmp), &out);
        std::vector<std::string> expected;
        if (handheld) expected.push_back(own);
        if (!handheld || s == Situation::AT_A_DESK) {
            expected.insert(expected.end(), pads.begin(), pads.end());
        }
        const std::string prompts =
            handheld && s == Situation::IN_THE_HAND ? (deck ? "STEAM" : "XBOX") : "STEAM";
        expected.insert(expected.begin(), {"controllers.count=" + std::to_string(expected.size()),
                                           "controllers.prompts=" + prompts});
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(out.find("Getting cpu info"), std::string::npos) << "silent";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ControllersEndToEnd, testing::ValuesIn(handhelds::machines()),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

std::map<std::string, std::string> with_devices(const char* name, Situation s, TempDir& tmp,
                                                const std::string& devices) {
    std::map<std::string, std::string> fixtures = fixtures_of(handhelds::machine(name), s, tmp);
    tmp.write("proc/bus/input/devices", handhelds::platform_blocks() + devices);
    return fixtures;
}

std::string virtual_pads() {
    return input_block(0x03, 0x28de, 0x11ff, "Microsoft X-Box 360 pad 0", Kind::GAMEPAD, 20, true) +
           input_block(0x03, 0x28de, 0x12f0, "InputPlumber Pad", Kind::GAMEPAD, 21) +
           input_block(0x03, 0x28de, 0x12fd, "InputPlumber Pad", Kind::GAMEPAD, 22);
}

class ControllersCases : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
};

TEST_F(ControllersCases, ADeckDockedWithADualSensePromptsPlayStationInTheHandSteam) {
    const std::string deck = input_block(0x03, 0x28de, 0x1205, "Steam Deck", Kind::GAMEPAD, 3);
    const std::string dualsense =
        input_block(0x05, 0x054c, 0x0ce6, "DualSense Wireless Controller", Kind::GAMEPAD, 30);
    TempDir hand_tmp, dock_tmp;
    EXPECT_EQ(controllers_of(with_devices("SteamDeckOled", Situation::IN_THE_HAND, hand_tmp,
                                          deck + virtual_pads())),
              (std::vector<std::string>{"controllers.count=1", "controllers.prompts=STEAM",
                                        "controller=28de:1205 STEAM USB built-in"}));
    EXPECT_EQ(controllers_of(with_devices("SteamDeckOled", Situation::TV_AND_CHARGER, dock_tmp,
                                          deck + virtual_pads() + dualsense)),
              (std::vector<std::string>{"controllers.count=2", "controllers.prompts=PLAYSTATION",
                                        "controller=28de:1205 STEAM USB built-in",
                                        "controller=054c:0ce6 PLAYSTATION BLUETOOTH"}));
}

TEST_F(ControllersCases, ALegionGoInTheHandPromptsXbox) {
    TempDir tmp;
    EXPECT_EQ(controllers_of(with_devices(
                  "LegionGo", Situation::IN_THE_HAND, tmp,
                  input_block(0x03, 0x17ef, 0x6182, "Legion Controller", Kind::GAMEPAD, 3) +
                      virtual_pads())),
              (std::vector<std::string>{"controllers.count=1", "controllers.prompts=XBOX",
                                        "controller=17ef:6182 XBOX USB built-in"}));
}

TEST_F(ControllersCases, TheNewSteamControllerIsSteamAndExternal) {
    TempDir tmp;
    EXPECT_EQ(controllers_of(with_devices(
                  "RogAlly", Situation::IN_THE_HAND, tmp,
                  input_block(0x03, 0x0b05, 0x1abe, "ROG Ally Controller", Kind::GAMEPAD, 3) +
                      virtual_pads() +
                      input_block(0x05, 0x28de, 0x1303, "Steam Controller", Kind::GAMEPAD, 31))),
              (std::vector<std::string>{"controllers.count=2", "controllers.prompts=STEAM",
                                        "controller=0b05:1abe XBOX USB built-in",
                                        "controller=28de:1303 STEAM BLUETOOTH"}));
}

TEST_F(ControllersCases, VirtualPadsAloneAreNoController) {
    TempDir tmp;
    EXPECT_EQ(controllers_of(with_devices("Desktop", Situation::AT_A_DESK, tmp, virtual_pads())),
              (std::vector<std::string>{"controllers.count=0", "controllers.prompts=NONE"}));
}

TEST_F(ControllersCases, PastEightCountedNotListed) {
    std::string pads;
    for (int i = 0; i < 10; ++i) {
        pads += input_block(0x03, 0x045e, 0x028e, "Microsoft X-Box 360 pad", Kind::GAMEPAD, 40 + i);
    }
    TempDir tmp;
    const std::vector<std::string> answer =
        controllers_of(with_devices("Desktop", Situation::AT_A_DESK, tmp, pads));
    ASSERT_EQ(answer.size(), 2u + 8u);
    EXPECT_EQ(answer[0], "controllers.count=10");
    EXPECT_EQ(answer[1], "controllers.prompts=XBOX");
}

TEST_F(ControllersCases, NullAndSilentBeforeInit) {
    TempDir tmp;
    MountNamespace machine(fixtures_of(handhelds::machine("Desktop"), Situation::AT_A_DESK, tmp));
    MountNamespace::Result r = machine.run({HOST, "--no-init", "controllers"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"host: before", "host: query controllers",
                                                         "controllers=null", "host: after"}));
}

}  // namespace
