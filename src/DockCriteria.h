#pragma once

#include <cstdint>

#include "FDockSignals.h"
#include "IPlatformUtilities.h"

namespace CorvaneLib {

// One criterion of the dock score: its weight, its names, and the query of
// the platform object that answers it.
struct DockCriterion {
    EDockCriterion criterion;
    std::uint8_t weight;
    const char* label;     // in records and reports: "external monitor"
    const char* fragment;  // is_docked()'s debug trace: "External monitor, "
    bool (*holds)(IPlatformUtilities& platform);
};

// The six criteria, in the order is_docked() asks them (EDockCriterion's).
extern const DockCriterion DOCK_CRITERIA[DOCK_CRITERION_COUNT];

// Docked when the weights of the criteria that hold add up to this.
constexpr std::uint8_t DOCK_THRESHOLD = 9;

// Asks `platform` for its device and then each criterion once, in order, and
// fills `signals` with the answers and the judgement is_docked() would make
// on them. Every console text of the queries is dropped.
void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals);

}  // namespace CorvaneLib
