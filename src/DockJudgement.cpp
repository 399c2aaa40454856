// The dock judgement of a platform object: is_docked() and the dock
// signals, each criterion asked of the object by the one query that answers
// it, and on the table's other handhelds the hardware record's judgement.
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Console.h"
#include "DockCriteria.h"
#include "Hardware.h"
#include "IPlatformUtilities.h"
#include "LibraryPlatform.h"
#include "Utilities.h"

namespace CorvaneLib {

namespace {
// Asks `platform` the query that answers `criterion`, into `facts`.
void ask(IPlatformUtilities& platform, EDockCriterion criterion, DockFacts& facts) {
    switch (criterion) {
        case EDockCriterion::CHARGING:
            facts.charging = platform.is_charging();
            return;
        case EDockCriterion::EXTERNAL_MONITOR:
            facts.external_connected = platform.get_is_external_monitor_connected();
            return;
        case EDockCriterion::NON_NATIVE_RESOLUTION:
            facts.external_shown = !platform.get_is_steam_deck_native_resolution();
            return;
        case EDockCriterion::KEYBOARD:
            facts.keyboard = platform.get_keyboard_detected();
            return;
        case EDockCriterion::MOUSE:
            facts.mouse = platform.get_mouse_detected();
            return;
        case EDockCriterion::EXTERNAL_CONTROLLER:
            facts.controller = platform.get_external_controller_detected();
            return;
    }
}
}  // namespace

void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals) {
    Console::Silence silence;
    std::shared_ptr<FDevice> device = platform.get_device();
    signals.is_steam_deck = device && device->device == EDevice::STEAM_DECK;
    // Any other handheld of the table is judged as its hardware record is.
    if (!signals.is_steam_deck && Hardware::read_handheld_dock(platform, device.get(), signals)) {
        return;
    }
    DockFacts facts;
    for (const DockCriterion& criterion : DOCK_CRITERIA) ask(platform, criterion.criterion, facts);
    fill_dock_signals(facts, signals);
    signals.docked = signals.is_steam_deck && signals.score >= DOCK_THRESHOLD;
}

bool IPlatformUtilities::is_docked() {
    std::shared_ptr<FDevice> device = get_device();
    if (!device) {
        Console::out("Error: failed to get device.\n");
        return false;
    }
    if (device->device != EDevice::STEAM_DECK) {
        Console::out("Error: Dock detection is currently only supported on Steam Decks.\n");
        return false;
    }

    // Every criterion is asked, even once the threshold is reached.
    DockFacts facts;
    bool holds[DOCK_CRITERION_COUNT] = {};
    Utilities::DebugPrint("Detected: ", false);
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        ask(*this, criterion.criterion, facts);
        dock_criteria(facts, holds);
        if (holds[static_cast<std::size_t>(criterion.criterion)]) {
            Utilities::DebugPrint(criterion.fragment, false);
        }
    }
    const std::uint8_t score = dock_score(holds);
    const std::string score_line = fmt::format("Score: {}/{}", static_cast<unsigned>(score),
                                               static_cast<unsigned>(DOCK_THRESHOLD));
    Utilities::DebugPrint(score_line.c_str(), true);
    return score >= DOCK_THRESHOLD;
}

}  // namespace CorvaneLib
