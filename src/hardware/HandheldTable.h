#pragma once

#include <cstddef>
#include <cstdint>

#include "FControllers.h"
#include "FDevice.h"
#include "FHardware.h"
#include "firmware/DmiReader.h"

namespace CorvaneLib {

// Which of the firmware's DMI strings a table row compares.
enum class FirmwareField {
    SYS_VENDOR,
    PRODUCT_NAME,
    PRODUCT_VERSION,
    BOARD_VENDOR,
    BOARD_NAME,
    BIOS_DATE
};

// How a row's text is compared with the firmware's (trimmed) string,
// case-sensitively: whole, as the kernel's DMI_EXACT_MATCH does; anywhere in
// it, as its DMI_MATCH does; or whole against one of several texts that are
// separated by '|' ("12/07/2017|05/24/2018").
enum class MatchKind { EXACT, SUBSTRING, ONE_OF };

// One comparison; `text` null: unused.
struct FirmwareMatch {
    FirmwareField field;
    MatchKind kind;
    const char* text;
};

// One way a source tells the model: every comparison holds.
struct FirmwareIdentity {
    FirmwareMatch all[5];
};

// A built-in controller's USB ids: one vendor, a range of products.
struct ControllerIds {
    std::uint16_t vendor;
    std::uint16_t first_product;
    std::uint16_t last_product;
};

// How a panel of exactly this size (as it is scanned out) is mounted;
// width 0: unused.
struct PanelQuirk {
    std::int32_t width;
    std::int32_t height;
    EPanelOrientation orientation;
};

// One model of handheld (with its editions): the names the library gives it,
// the firmware strings that tell it, its built-in controller and how its
// panel is mounted.
struct HandheldModel {
    const char* vendor;  // "Lenovo"
    const char* model;   // "Legion Go S"
    // Any of these tells the model; unused ones have no comparison. None:
    // the row is found by the Steam Deck rules only.
    FirmwareIdentity identities[8];
    ControllerIds controllers[4];  // unused ones have vendor 0
    // The panels whose orientation a source gives; a panel of any other
    // size is mounted NORMAL.
    PanelQuirk panels[2];
    ESteamDeck steam_deck;  // the Steam Deck model the row stands for, else NONE
    // HANDHELD, or CONSOLE for a machine without a panel or controller of
    // its own, played at a TV.
    EFormFactor form_factor = EFormFactor::HANDHELD;
    // The labels printed on the built-in controller's buttons: STEAM on the
    // Steam Decks, XBOX (A B X Y as on an Xbox pad) on every other handheld
    // of the table; NONE for a machine without a controller of its own.
    EPadFamily pad_family = EPadFamily::XBOX;
};

// The table of handhelds (HandheldTable.cpp): adding a model is adding a row.
class HandheldTable {
public:
    // The row one of whose identities the firmware's (trimmed) strings
    // match. Where several rows' do, the identity whose compared texts are
    // the longer (a whole string beats a substring of it), then the earlier
    // row. Null for none.
    static const HandheldModel* match(const FirmwareStrings& firmware);

    // The Steam Machine's row for a machine whose firmware says Valve made
    // it (sys_vendor "Valve"), that no row matches (neither a Jupiter nor a
    // Galileo) and that has no battery; null for any other.
    static const HandheldModel* valve_console(const FirmwareStrings& firmware, bool has_battery);

    // The Steam Deck row of `model` (APU_0405, APU_0932, UNKNOWN); null for NONE.
    static const HandheldModel* steam_deck(ESteamDeck model);

    // How the row's panel of `width` x `height` (as it is scanned out, the
    // first of its modes) is mounted: the row's quirk of exactly that size,
    // NORMAL for any other size.
    static EPanelOrientation orientation(const HandheldModel& row, std::int32_t width,
                                         std::int32_t height);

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
