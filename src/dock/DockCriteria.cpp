/*
 * Holds the weighted table behind the dock score and turns a set of facts into answers, a score
 * and a filled signals record. Facts become one bool per criterion in dock_criteria(), and
 * dock_score() adds up the weights of those that hold. The table, the bool array and the signals'
 * criteria share the enum's values as their index, which a compile-time check enforces for the
 * table.
 */
#include "dock/DockCriteria.h"

namespace CorvaneLib {

// The highest score is 16.
constexpr DockCriterion DOCK_CRITERIA[DOCK_CRITERION_COUNT] = {
    {EDockCriterion::CHARGING, 3, "charging", "Charging, "},
    {EDockCriterion::EXTERNAL_MONITOR, 4, "external monitor", "External monitor, "},
    {EDockCriterion::NON_NATIVE_RESOLUTION, 3, "non-native resolution", "Non-native resolution, "},
    {EDockCriterion::KEYBOARD, 1, "keyboard", "keyboard "},
    {EDockCriterion::MOUSE, 2, "mouse", "mouse, "},
    {EDockCriterion::EXTERNAL_CONTROLLER, 3, "external controller", "external controller, "},
};

namespace {
constexpr bool in_index_order() {
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        if (static_cast<std::size_t>(DOCK_CRITERIA[i].criterion) != i) return false;
    }
    return true;
}
static_assert(in_index_order(), "each row sits at its criterion's index");
}  // namespace

// Charging (3), external monitor (4) and mouse (2) give 9, which just reaches DOCK_THRESHOLD;
// without the mouse the 7 left falls short. The full sum of 16 fits the 8-bit score easily.
std::uint8_t dock_score(const bool (&holds)[DOCK_CRITERION_COUNT]) {
    std::uint8_t score = 0;
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        if (holds[static_cast<std::size_t>(criterion.criterion)]) score += criterion.weight;
    }
    return score;
}

void dock_criteria(const DockFacts& facts, bool (&holds)[DOCK_CRITERION_COUNT]) {
    holds[static_cast<std::size_t>(EDockCriterion::CHARGING)] = facts.charging;
    holds[static_cast<std::size_t>(EDockCriterion::EXTERNAL_MONITOR)] = facts.external_connected;
    // No resolution is compared here: the criterion holds when an external screen shows the
    // picture.
    holds[static_cast<std::size_t>(EDockCriterion::NON_NATIVE_RESOLUTION)] = facts.external_shown;
    holds[static_cast<std::size_t>(EDockCriterion::KEYBOARD)] = facts.keyboard;
    holds[static_cast<std::size_t>(EDockCriterion::MOUSE)] = facts.mouse;
    holds[static_cast<std::size_t>(EDockCriterion::EXTERNAL_CONTROLLER)] = facts.controller;
}

void fill_dock_signals(const DockFacts& facts, FDockSignals& signals) {
    bool holds[DOCK_CRITERION_COUNT] = {};
    dock_criteria(facts, holds);
    // Label, weight and answer go to the criterion's own index, so the caller's earlier values
    // there are replaced.
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        FDockCriterion& answer = signals.criteria[static_cast<std::size_t>(criterion.criterion)];
        answer.label = criterion.label;
        answer.weight = criterion.weight;
        answer.holds = holds[static_cast<std::size_t>(criterion.criterion)];
    }
    signals.score = dock_score(holds);
    signals.threshold = DOCK_THRESHOLD;
}

}  // namespace CorvaneLib
