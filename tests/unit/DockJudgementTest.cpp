// The dock judgement on plain facts, without files: each criterion is its
// one fact, and on a handheld of the table its own controller's devices and
// its own panel are never external, where the platform's own rules (the
// Steam Deck's) count them.
#include <gtest/gtest.h>

#include <vector>

#include "dock/DockCriteria.h"
#include "hardware/Hardware.h"
#include "hardware/HandheldTable.h"
#include "input/InputDevicesReader.h"

using namespace CorvaneLib;

namespace {

struct FactCase {
    const char* label;
    bool DockFacts::*fact;
    EDockCriterion criterion;
    int weight;
};

const FactCase FACTS[] = {
    {"Charging", &DockFacts::charging, EDockCriterion::CHARGING, 3},
    {"ExternalScreen", &DockFacts::external_connected, EDockCriterion::EXTERNAL_MONITOR, 4},
    {"ShownOnIt", &DockFacts::external_shown, EDockCriterion::NON_NATIVE_RESOLUTION, 3},
    {"Keyboard", &DockFacts::keyboard, EDockCriterion::KEYBOARD, 1},
    {"Mouse", &DockFacts::mouse, EDockCriterion::MOUSE, 2},
    {"Controller", &DockFacts::controller, EDockCriterion::EXTERNAL_CONTROLLER, 3},
};

TEST(DockJudgement, EachCriterionIsItsFact) {
    DockFacts all;
    for (const FactCase& c : FACTS) {
        SCOPED_TRACE(c.label);
        DockFacts facts;
        facts.*c.fact = true;
        all.*c.fact = true;
        FDockSignals signals;
        fill_dock_signals(facts, signals);
        for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
            EXPECT_EQ(signals.criteria[i].holds, i == static_cast<std::size_t>(c.criterion)) << i;
        }
        EXPECT_EQ(signals.score, c.weight);
        EXPECT_EQ(signals.threshold, DOCK_THRESHOLD);
    }
    FDockSignals signals;
    fill_dock_signals(all, signals);
    EXPECT_EQ(signals.score, 16);
}

InputDevice usb(std::uint16_t vendor, std::uint16_t product, bool keyboard, bool mouse,
                bool controller, bool virtual_device = false) {
    return {0x03, vendor, product, virtual_device, keyboard, mouse, controller};
}

TEST(DockJudgement, AHandheldsOwnControllerAndPanelAreNotExternal) {
    FirmwareStrings legion_go;
    legion_go.sys_vendor = "LENOVO";
    legion_go.product_name = "83E1";
    const HandheldModel* row = HandheldTable::match(legion_go);
    ASSERT_NE(row, nullptr);

    HardwareFacts facts;
    facts.firmware = legion_go;
    facts.inputs = {usb(0x17ef, 0x6182, false, false, true), usb(0x17ef, 0x6182, true, false, false),
                    usb(0x17ef, 0x6182, false, true, false),
                    usb(0x28de, 0x11ff, false, false, true, true)};
    // In the hand: nothing external.
    DockFacts dock = Hardware::dock_facts(true, facts, Hardware::judge_inputs(facts.inputs, row));
    EXPECT_TRUE(dock.charging);
    EXPECT_FALSE(dock.keyboard || dock.mouse || dock.controller);
    // The Steam Deck's rules take its controller's interfaces for a keyboard, a mouse and a pad.
    const InputPeripherals own_rules = InputDevicesReader::external(facts.inputs);
    EXPECT_TRUE(own_rules.keyboard && own_rules.mouse && own_rules.controller);

    // A player's pad with the shared Xbox 360 ids is external on a handheld
    // whose controller has other ids.
    facts.inputs.push_back(usb(0x045e, 0x028e, false, false, true));
    dock = Hardware::dock_facts(false, facts, Hardware::judge_inputs(facts.inputs, row));
    EXPECT_TRUE(dock.controller);

    // Windows' one display, not marked internal, is the panel.
    facts.displays.external_connected = facts.displays.external_shown = true;
    facts.sole_screen_unmarked = true;
    dock = Hardware::dock_facts(true, facts, Hardware::judge_inputs(facts.inputs, row));
    EXPECT_FALSE(dock.external_connected || dock.external_shown);
    facts.sole_screen_unmarked = false;
    dock = Hardware::dock_facts(true, facts, Hardware::judge_inputs(facts.inputs, row));
    EXPECT_TRUE(dock.external_connected && dock.external_shown);
}

}  // namespace
