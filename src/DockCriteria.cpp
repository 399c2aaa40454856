#include "DockCriteria.h"

#include "Console.h"

namespace CorvaneLib {

// The highest score is 16.
constexpr DockCriterion DOCK_CRITERIA[DOCK_CRITERION_COUNT] = {
    {EDockCriterion::CHARGING, 3, "charging", "Charging, ",
     [](IPlatformUtilities& p) { return p.is_charging(); }},
    {EDockCriterion::EXTERNAL_MONITOR, 4, "external monitor", "External monitor, ",
     [](IPlatformUtilities& p) { return p.get_is_external_monitor_connected(); }},
    {EDockCriterion::NON_NATIVE_RESOLUTION, 3, "non-native resolution", "Non-native resolution, ",
     [](IPlatformUtilities& p) { return !p.get_is_steam_deck_native_resolution(); }},
    {EDockCriterion::KEYBOARD, 1, "keyboard", "keyboard ",
     [](IPlatformUtilities& p) { return p.get_keyboard_detected(); }},
    {EDockCriterion::MOUSE, 2, "mouse", "mouse, ",
     [](IPlatformUtilities& p) { return p.get_mouse_detected(); }},
    {EDockCriterion::EXTERNAL_CONTROLLER, 3, "external controller", "external controller, ",
     [](IPlatformUtilities& p) { return p.get_external_controller_detected(); }},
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

void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals) {
    Console::Silence silence;
    std::shared_ptr<FDevice> device = platform.get_device();
    signals.is_steam_deck = device && device->device == EDevice::STEAM_DECK;
    signals.score = 0;
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        FDockCriterion& answer = signals.criteria[static_cast<std::size_t>(criterion.criterion)];
        answer.label = criterion.label;
        answer.weight = criterion.weight;
        answer.holds = criterion.holds(platform);
        if (answer.holds) signals.score += criterion.weight;
    }
    signals.threshold = DOCK_THRESHOLD;
    signals.docked = signals.is_steam_deck && signals.score >= DOCK_THRESHOLD;
}

}  // namespace CorvaneLib
