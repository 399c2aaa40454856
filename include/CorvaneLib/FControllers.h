#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CorvaneStruct.h"

namespace CorvaneLib {

// Whose button labels a game controller carries: the prompts a game shows
// for it.
enum class EPadFamily : std::uint8_t {
    NONE = 0,         // no controller
    GENERIC = 1,      // any other maker's pad
    XBOX = 2,         // Microsoft's, and the Xbox-licensed makers' (A B X Y)
    PLAYSTATION = 3,  // Sony's, and the PlayStation-licensed makers' (cross, circle, ...)
    NINTENDO = 4,     // Nintendo's, and the Switch-licensed makers' (B A Y X)
    STEAM = 5,        // Valve's: the Steam Controllers and the Steam Deck
};

// Where a controller is attached.
enum class EControllerBus : std::uint8_t {
    OTHER = 0,  // the machine's own wiring (never on this list today)
    USB = 1,
    BLUETOOTH = 2,
};

constexpr const char* to_string(EPadFamily family) {
    switch (family) {
        case EPadFamily::NONE:
            return "NONE";
        case EPadFamily::GENERIC:
            return "GENERIC";
        case EPadFamily::XBOX:
            return "XBOX";
        case EPadFamily::PLAYSTATION:
            return "PLAYSTATION";
        case EPadFamily::NINTENDO:
            return "NINTENDO";
        case EPadFamily::STEAM:
            return "STEAM";
    }
    return "";
}

constexpr const char* to_string(EControllerBus bus) {
    switch (bus) {
        case EControllerBus::OTHER:
            return "OTHER";
        case EControllerBus::USB:
            return "USB";
        case EControllerBus::BLUETOOTH:
            return "BLUETOOTH";
    }
    return "";
}

// One physical game controller. No name: a Bluetooth name can carry its
// owner's.
struct FController {
    std::uint16_t vendor_id = 0;  // USB ids as the kernel or Windows shows them
    std::uint16_t product_id = 0;
    EPadFamily family = EPadFamily::GENERIC;
    EControllerBus bus = EControllerBus::OTHER;
    bool built_in = false;  // the machine's own controller (a row of the handheld table)
};

// The controllers a game should show prompts for. A plain value:
// get_controllers() returns a new one the caller deletes.
struct CORVANE_API FControllers : public CorvaneStruct {
    // The most controllers listed; `count` goes on counting past it.
    static constexpr std::size_t MAX_LISTED = 8;

    // Physical game controllers seen (the daemons' virtual pads left out).
    std::int32_t count = 0;
    // The family to show prompts for: the last external controller listed,
    // else the built-in one, else NONE.
    EPadFamily prompts = EPadFamily::NONE;
    // The first MAX_LISTED of them, in the order the system lists them.
    std::vector<FController> controllers;

    FControllers() = default;
    FControllers(const FControllers&) = default;
    FControllers& operator=(const FControllers&) = default;
    FControllers(FControllers&&) = default;
    FControllers& operator=(FControllers&&) = default;
    ~FControllers() override = default;
};

}  // namespace CorvaneLib
