#include "DockCriteria.h"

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

std::uint8_t dock_score(const bool (&holds)[DOCK_CRITERION_COUNT]) {
    std::uint8_t score = 0;
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        if (holds[static_cast<std::size_t>(criterion.criterion)]) score += criterion.weight;
    }
    return score;
}

}  // namespace CorvaneLib
