#pragma once

#include <cstdint>

#include "FDockSignals.h"

namespace CorvaneLib {

// One criterion of the dock score: its weight and its names. Which fact
// answers each is dock_criteria()'s.
struct DockCriterion {
    EDockCriterion criterion;
    std::uint8_t weight;
    const char* label;     // in records and reports: "external monitor"
    const char* fragment;  // is_docked()'s debug trace: "External monitor, "
};

// The six criteria, in the order is_docked() asks them (EDockCriterion's).
extern const DockCriterion DOCK_CRITERIA[DOCK_CRITERION_COUNT];

// Docked when the weights of the criteria that hold add up to this.
constexpr std::uint8_t DOCK_THRESHOLD = 9;

// The weights of the criteria that hold; `holds` is indexed by EDockCriterion.
std::uint8_t dock_score(const bool (&holds)[DOCK_CRITERION_COUNT]);

// What the criteria are judged on, however it was found out: from a
// platform object's queries, or from the machine's devices with a
// handheld's own controller and panel left out.
struct DockFacts {
    bool charging = false;            // a battery, charging
    bool external_connected = false;  // a screen on an external connector
    bool external_shown = false;      // ... that shows the picture
    bool keyboard = false;            // external input devices of each kind
    bool mouse = false;
    bool controller = false;
};

// The one place each criterion is tied to its fact: which hold on `facts`.
void dock_criteria(const DockFacts& facts, bool (&holds)[DOCK_CRITERION_COUNT]);

// Each criterion of `signals` with its label, weight and answer on `facts`,
// the score and the threshold. `is_steam_deck` and `docked` are the
// caller's.
void fill_dock_signals(const DockFacts& facts, FDockSignals& signals);

}  // namespace CorvaneLib
