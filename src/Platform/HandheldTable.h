#pragma once

#include <cstddef>
#include <cstdint>

#include "FDevice.h"
#include "FHardware.h"
#include "Platform/DmiReader.h"

namespace CorvaneLib {

// Which of the firmware's DMI strings a table row compares.
enum class FirmwareField { SYS_VENDOR, PRODUCT_NAME, BOARD_VENDOR, BOARD_NAME };

// A built-in controller's USB ids: one vendor, a range of products.
struct ControllerIds {
    std::uint16_t vendor;
    std::uint16_t first_product;
    std::uint16_t last_product;
};

// One model of handheld: the names the library gives it, the firmware
// strings that tell it, its built-in controller and how its panel is mounted.
struct HandheldModel {
    const char* vendor;  // "Lenovo"
    const char* model;   // "Legion Go S"
    // The maker's string in `maker_field`, compared whole ("LENOVO").
    FirmwareField maker_field;
    const char* maker;
    // The model's strings in `model_field`: whole, or as the start of it
    // when `prefix`; any of up to four, unused ones null. None: the row is
    // found by the Steam Deck rules only.
    FirmwareField model_field;
    bool prefix;
    const char* names[4];
    ControllerIds controllers[3];  // unused ones have vendor 0
    EPanelOrientation orientation;
    ESteamDeck steam_deck;  // the Steam Deck model the row stands for, else NONE
};

// The table of handhelds (HandheldTable.cpp): adding a model is adding a row.
class HandheldTable {
public:
    // The row whose maker and model strings the firmware's (trimmed) strings
    // match, case-sensitively; where two rows' prefixes match, the longer
    // one. Null for none.
    static const HandheldModel* match(const FirmwareStrings& firmware);

    // The Steam Deck row of `model` (APU_0405, APU_0932, UNKNOWN); null for NONE.
    static const HandheldModel* steam_deck(ESteamDeck model);

    // Whether `vendor`:`product` is one of the row's built-in controller ids.
    static bool is_built_in(const HandheldModel& row, std::uint16_t vendor, std::uint16_t product);

    // Ids that external pads have too (the Xbox 360 pad's, which many
    // handhelds' controllers also use): only the first device with them is
    // the built-in one.
    static bool is_shared(std::uint16_t vendor, std::uint16_t product);

    // Every row, for tests.
    static const HandheldModel* rows(std::size_t& count);
};

}  // namespace CorvaneLib
