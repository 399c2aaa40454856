#include "Platform/HandheldTable.h"

#include <cstring>
#include <string>

namespace CorvaneLib {

namespace {

using F = FirmwareField;
using O = EPanelOrientation;

// Where the facts come from. The panel orientations: the Linux kernel's
// table of panel orientation quirks (drivers/gpu/drm/drm_panel_orientation_quirks.c),
// which matches these machines by the same DMI strings. The firmware strings:
// the same quirk table and the machines' own DMI tables. The controller ids:
// the USB ids the built-in controllers report, as the kernel's HID and xpad
// drivers (drivers/hid/hid-ids.h, drivers/input/joystick/xpad.c) list them.
// clang-format off
const HandheldModel ROWS[] = {
    // Valve: Jupiter is the LCD model, Galileo the OLED one.
    {"Valve", "Steam Deck LCD", F::SYS_VENDOR, "Valve", F::PRODUCT_NAME, false,
     {"Jupiter"}, {{0x28de, 0x1205, 0x1205}}, O::RIGHT_UP, ESteamDeck::APU_0405},
    {"Valve", "Steam Deck OLED", F::SYS_VENDOR, "Valve", F::PRODUCT_NAME, false,
     {"Galileo"}, {{0x28de, 0x1205, 0x1205}}, O::RIGHT_UP, ESteamDeck::APU_0932},
    {"Valve", "Steam Deck", F::SYS_VENDOR, "Valve", F::PRODUCT_NAME, false,
     {}, {{0x28de, 0x1205, 0x1205}}, O::RIGHT_UP, ESteamDeck::UNKNOWN},
    // Lenovo: the Legion Go's controllers in their four modes, wired and
    // through the receiver; the Go S's in its two.
    {"Lenovo", "Legion Go", F::SYS_VENDOR, "LENOVO", F::PRODUCT_NAME, false,
     {"83E1"}, {{0x17ef, 0x6182, 0x6185}, {0x17ef, 0x61eb, 0x61ee}}, O::LEFT_UP,
     ESteamDeck::NONE},
    {"Lenovo", "Legion Go S", F::SYS_VENDOR, "LENOVO", F::PRODUCT_NAME, false,
     {"83L3", "83N6", "83Q2", "83Q3"}, {{0x1a86, 0xe310, 0xe311}}, O::NORMAL, ESteamDeck::NONE},
    // ASUS adds suffixes to its product names: the boards tell the models.
    {"ASUS", "ROG Ally", F::SYS_VENDOR, "ASUSTeK COMPUTER INC.", F::BOARD_NAME, false,
     {"RC71L"}, {{0x0b05, 0x1abe, 0x1abe}}, O::NORMAL, ESteamDeck::NONE},
    {"ASUS", "ROG Ally X", F::SYS_VENDOR, "ASUSTeK COMPUTER INC.", F::BOARD_NAME, false,
     {"RC72LA"}, {{0x0b05, 0x1b4c, 0x1b4c}}, O::NORMAL, ESteamDeck::NONE},
    {"ASUS", "ROG Xbox Ally", F::SYS_VENDOR, "ASUSTeK COMPUTER INC.", F::BOARD_NAME, false,
     {"RC73YA"}, {{0x0b05, 0x1b4c, 0x1b4c}}, O::NORMAL, ESteamDeck::NONE},
    {"ASUS", "ROG Xbox Ally X", F::SYS_VENDOR, "ASUSTeK COMPUTER INC.", F::BOARD_NAME, false,
     {"RC73XA"}, {{0x0b05, 0x1b4c, 0x1b4c}}, O::NORMAL, ESteamDeck::NONE},
    // MSI names itself on the board only.
    {"MSI", "Claw A1M", F::BOARD_VENDOR, "Micro-Star International Co., Ltd.", F::BOARD_NAME,
     false, {"MS-1T41"}, {{0x0db0, 0x1901, 0x1902}}, O::NORMAL, ESteamDeck::NONE},
    {"MSI", "Claw 7 AI+", F::BOARD_VENDOR, "Micro-Star International Co., Ltd.", F::BOARD_NAME,
     false, {"MS-1T42"}, {{0x0db0, 0x1901, 0x1902}}, O::NORMAL, ESteamDeck::NONE},
    {"MSI", "Claw 8 AI+", F::BOARD_VENDOR, "Micro-Star International Co., Ltd.", F::BOARD_NAME,
     false, {"MS-1T52"}, {{0x0db0, 0x1901, 0x1902}}, O::NORMAL, ESteamDeck::NONE},
    {"MSI", "Claw A8", F::BOARD_VENDOR, "Micro-Star International Co., Ltd.", F::BOARD_NAME,
     false, {"MS-1T8K"}, {{0x0db0, 0x1901, 0x1902}}, O::NORMAL, ESteamDeck::NONE},
    {"ZOTAC", "Zone", F::SYS_VENDOR, "ZOTAC", F::BOARD_NAME, false,
     {"G0A1W", "G1A1W"}, {{0x1ee9, 0x1590, 0x1590}}, O::LEFT_UP, ESteamDeck::NONE},
    // GPD: an Xbox 360 pad and a keyboard-and-mouse interface of its own.
    {"GPD", "Win 4", F::SYS_VENDOR, "GPD", F::PRODUCT_NAME, false,
     {"G1618-04"}, {{0x045e, 0x028e, 0x028e}, {0x2f24, 0x0135, 0x0135}}, O::NORMAL,
     ESteamDeck::NONE},
    {"GPD", "Win Mini", F::SYS_VENDOR, "GPD", F::PRODUCT_NAME, false,
     {"G1617-01"}, {{0x045e, 0x028e, 0x028e}, {0x2f24, 0x0135, 0x0135}}, O::RIGHT_UP,
     ESteamDeck::NONE},
    {"GPD", "Win 3", F::SYS_VENDOR, "GPD", F::PRODUCT_NAME, false,
     {"G1618-03"}, {{0x045e, 0x028e, 0x028e}, {0x2f24, 0x0135, 0x0135}}, O::RIGHT_UP,
     ESteamDeck::NONE},
    {"GPD", "Win Max", F::SYS_VENDOR, "GPD", F::PRODUCT_NAME, false,
     {"G1619-01"}, {{0x045e, 0x028e, 0x028e}, {0x2f24, 0x0135, 0x0135}}, O::RIGHT_UP,
     ESteamDeck::NONE},
    // AYANEO's and OneXPlayer's controllers present themselves as Xbox 360 pads.
    {"AYANEO", "AYANEO 2", F::SYS_VENDOR, "AYANEO", F::PRODUCT_NAME, false,
     {"AYANEO 2"}, {{0x045e, 0x028e, 0x028e}}, O::RIGHT_UP, ESteamDeck::NONE},
    {"AYANEO", "AYANEO 2S", F::SYS_VENDOR, "AYANEO", F::PRODUCT_NAME, false,
     {"AYANEO 2S"}, {{0x045e, 0x028e, 0x028e}}, O::RIGHT_UP, ESteamDeck::NONE},
    {"AYANEO", "Air", F::SYS_VENDOR, "AYANEO", F::PRODUCT_NAME, true,
     {"AIR"}, {{0x045e, 0x028e, 0x028e}}, O::LEFT_UP, ESteamDeck::NONE},
    {"OneXPlayer", "X1", F::SYS_VENDOR, "ONE-NETBOOK", F::PRODUCT_NAME, true,
     {"ONEXPLAYER X1"}, {{0x045e, 0x028e, 0x028e}}, O::LEFT_UP, ESteamDeck::NONE},
    {"OneXPlayer", "OneXFly F1", F::SYS_VENDOR, "ONE-NETBOOK", F::PRODUCT_NAME, true,
     {"ONEXPLAYER F1"}, {{0x045e, 0x028e, 0x028e}}, O::LEFT_UP, ESteamDeck::NONE},
};
// clang-format on

const std::string& field(const FirmwareStrings& firmware, FirmwareField which) {
    switch (which) {
        case FirmwareField::SYS_VENDOR:
            return firmware.sys_vendor;
        case FirmwareField::PRODUCT_NAME:
            return firmware.product_name;
        case FirmwareField::BOARD_VENDOR:
            return firmware.board_vendor;
        case FirmwareField::BOARD_NAME:
            break;
    }
    return firmware.board_name;
}

// The length of the row's name that `text` matches, or 0 for none.
std::size_t matched_length(const HandheldModel& row, const std::string& text) {
    std::size_t best = 0;
    for (const char* name : row.names) {
        if (name == nullptr) break;
        const std::size_t length = std::strlen(name);
        const bool matches =
            row.prefix ? text.size() >= length && text.compare(0, length, name) == 0 : text == name;
        if (matches && length > best) best = length;
    }
    return best;
}

}  // namespace

const HandheldModel* HandheldTable::match(const FirmwareStrings& firmware) {
    const HandheldModel* best = nullptr;
    std::size_t best_length = 0;
    for (const HandheldModel& row : ROWS) {
        if (field(firmware, row.maker_field) != row.maker) continue;
        const std::size_t length = matched_length(row, field(firmware, row.model_field));
        if (length > best_length) {
            best = &row;
            best_length = length;
        }
    }
    return best;
}

const HandheldModel* HandheldTable::steam_deck(ESteamDeck model) {
    if (model == ESteamDeck::NONE) return nullptr;
    for (const HandheldModel& row : ROWS) {
        if (row.steam_deck == model) return &row;
    }
    return steam_deck(ESteamDeck::UNKNOWN);
}

bool HandheldTable::is_built_in(const HandheldModel& row, std::uint16_t vendor,
                                std::uint16_t product) {
    for (const ControllerIds& ids : row.controllers) {
        if (ids.vendor == 0) break;
        if (ids.vendor == vendor && product >= ids.first_product && product <= ids.last_product) {
            return true;
        }
    }
    return false;
}

bool HandheldTable::is_shared(std::uint16_t vendor, std::uint16_t product) {
    return vendor == 0x045e && product == 0x028e;
}

const HandheldModel* HandheldTable::rows(std::size_t& count) {
    count = sizeof ROWS / sizeof ROWS[0];
    return ROWS;
}

}  // namespace CorvaneLib
