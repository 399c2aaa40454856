#pragma once

#include <cstdint>

#include "FDockSignals.h"

namespace CorvaneLib {

// One criterion of the dock score: its weight and its names. The query of
// the platform object that answers each is IPlatformUtilities.cpp's.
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

}  // namespace CorvaneLib
