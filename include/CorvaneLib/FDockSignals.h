#pragma once

#include <cstddef>
#include <cstdint>

#include "CorvaneStruct.h"

namespace CorvaneLib {

// The criteria of the dock score, in the order is_docked() asks them. Each
// value is the index of its entry in FDockSignals::criteria.
enum class EDockCriterion : std::uint8_t {
    CHARGING = 0,               // a battery, charging (is_charging())
    EXTERNAL_MONITOR = 1,       // an external display shows a picture
    NON_NATIVE_RESOLUTION = 2,  // the picture is not on the Deck's own panel
    KEYBOARD = 3,               // an external keyboard
    MOUSE = 4,                  // a mouse
    EXTERNAL_CONTROLLER = 5,    // a game controller besides the Deck's own
};

constexpr std::size_t DOCK_CRITERION_COUNT = 6;

// One criterion of the dock score as the platform answered it.
struct FDockCriterion {
    // Its name, e.g. "external monitor": a static text of the library, valid
    // while the library is loaded (never null).
    const char* label = "";
    std::uint8_t weight = 0;  // what it adds to the score when it holds
    bool holds = false;
};

// The dock score's criteria with the judgement made on them. A plain value
// with no link to the library's state (its labels aside): get_dock_signals()
// returns a new one the caller deletes. Two readings describe the same dock
// state when their criteria's `holds` and their `docked` are equal.
struct CORVANE_API FDockSignals : public CorvaneStruct {
    FDockCriterion criteria[DOCK_CRITERION_COUNT];  // indexed by EDockCriterion
    std::uint8_t score = 0;                         // the weights of the criteria that hold
    std::uint8_t threshold = 0;                     // the score that docks: 9
    bool is_steam_deck = false;                     // get_device() said STEAM_DECK
    bool docked = false;  // is_docked()'s answer: a Steam Deck scoring the threshold

    FDockSignals() = default;
    FDockSignals(const FDockSignals&) = default;
    FDockSignals& operator=(const FDockSignals&) = default;
    ~FDockSignals() override = default;

    const FDockCriterion& operator[](EDockCriterion criterion) const {
        return criteria[static_cast<std::size_t>(criterion)];
    }
};

}  // namespace CorvaneLib
