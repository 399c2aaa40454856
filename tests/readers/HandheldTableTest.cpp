// The table of handhelds on a table of firmware strings: each model by the
// strings its sources give (every BIOS version's), the near misses, and the
// same makers' laptops, mini PCs and tablets, which no row may take; the
// panel orientation only at the size the kernel's quirk requires; the
// built-in controllers' ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/DmiReader.h"
#include "hardware/HandheldTable.h"

using namespace CorvaneLib;

namespace {

// One line of MODELS or OTHERS. The inner braces fill FirmwareStrings in its member order, and
// strings left off the end stay empty: {"LENOVO", "83N0", "LENOVO", ""} has neither a product
// version nor a BIOS date. A string put in the wrong place still compiles, so keep to the order
// below.
struct FirmwareCase {
    // sys_vendor, product_name, board_vendor, board_name, product_version, bios_date
    FirmwareStrings firmware;
    // The row's vendor and model joined by one space, so a model that begins with its maker's name
    // shows it twice: vendor "AYANEO" and model "AYANEO 2021" are written "AYANEO AYANEO 2021".
    const char* row;  // "vendor model" of the row found, or "" for none
};

// Names the failing case in the tests' messages. The bars stay even where strings are empty, so it
// can be seen which field held a value: {"LENOVO", "83N1", "", ""} gives "LENOVO|83N1||||".
std::string label_of(const FirmwareStrings& f) {
    return f.sys_vendor + "|" + f.product_name + "|" + f.board_vendor + "|" + f.board_name + "|" +
           f.product_version + "|" + f.bios_date;
}

// Turns the pointer that match returns into text the tables can state. No row becomes "", so a
// failed expectation prints the name of the row that was wrongly found or missed, not an address.
std::string row_of(const FirmwareStrings& firmware) {
    const HandheldModel* row = HandheldTable::match(firmware);
    // The vendor is made a std::string first because two C strings cannot be joined with +.
    return row != nullptr ? std::string(row->vendor) + " " + row->model : "";
}

// Stands in the tables both as system vendor and as board vendor, and the two places differ in
// effect: with "MS-1T41" as the board's name, it finds the Claw A1M as board vendor and no row as
// system vendor.
const char* const MSI = "Micro-Star International Co., Ltd.";
// The long form is the one that counts: OTHERS has the short "ASUS" with the same board name
// "RC71L", and that finds no row.
const char* const ASUS = "ASUSTeK COMPUTER INC.";

// Each model as its sources give it.
const FirmwareCase MODELS[] = {
    {{"Valve", "Jupiter", "Valve", "Jupiter", "1"}, "Valve Steam Deck LCD"},
    {{"Valve", "Galileo", "Valve", "Galileo", "1"}, "Valve Steam Deck OLED"},
    {{"LENOVO", "83E1", "LENOVO", "LNVNB161216", "Legion Go 8APU1"}, "Lenovo Legion Go"},
    {{"LENOVO", "", "", "", "Legion Go 8APU1"}, "Lenovo Legion Go"},  // the kernel's way
    {{"LENOVO", "83N0", "LENOVO", ""}, "Lenovo Legion Go 2"},
    {{"LENOVO", "83N1", "", ""}, "Lenovo Legion Go 2"},
    {{"LENOVO", "83L3", "LENOVO", "", "Legion Go S 8APU1"}, "Lenovo Legion Go S"},
    {{"LENOVO", "83N6", "", ""}, "Lenovo Legion Go S"},
    {{"LENOVO", "83Q2", "", ""}, "Lenovo Legion Go S"},
    {{"LENOVO", "83Q3", "", ""}, "Lenovo Legion Go S"},
    {{ASUS, "ROG Ally RC71L_RC71L", ASUS, "RC71L"}, "ASUS ROG Ally"},
    {{ASUS, "ROG Ally RC71L", "", ""}, "ASUS ROG Ally"},  // hhd's way
    {{ASUS, "ROG Ally X RC72LA_RC72LA", "", "RC72LA"}, "ASUS ROG Ally X"},
    {{ASUS, "ROG Ally X RC72LA_RC72LA", "", ""}, "ASUS ROG Ally X"},
    {{ASUS, "", "", "RC73YA"}, "ASUS ROG Xbox Ally"},
    {{ASUS, "ROG Xbox Ally RC73YA_RC73YA", "", ""}, "ASUS ROG Xbox Ally"},
    {{ASUS, "", "", "RC73XA"}, "ASUS ROG Xbox Ally X"},
    {{ASUS, "ROG Xbox Ally X RC73XA_RC73XA", "", ""}, "ASUS ROG Xbox Ally X"},
    {{"", "", MSI, "MS-1T41"}, "MSI Claw A1M"},
    {{MSI, "Claw 7 AI+ A2VM", MSI, "MS-1T42"}, "MSI Claw 7 AI+"},
    {{"", "", MSI, "MS-1T52"}, "MSI Claw 8 AI+"},
    {{"", "", MSI, "MS-1T8K"}, "MSI Claw A8"},
    {{"", "", MSI, "MS-1T91"}, "MSI Claw 8 EX AI+"},
    {{"ZOTAC", "ZOTAC GAMING ZONE", "ZOTAC", "G0A1W"}, "ZOTAC Zone"},
    {{"ZOTAC", "", "", "G1A1W"}, "ZOTAC Zone"},
    // GPD: generic strings on the first Win's and early Win 2's firmware,
    // told by their BIOS dates.
    {{"Default string", "Default string", "AMI Corporation", "Default string", "Default string",
      "12/26/2016"},
     "GPD Win"},
    {{"GPD", "WIN2", "GPD", "Default string"}, "GPD Win 2"},
    {{"Default string", "Default string", "Default string", "Default string", "Default string",
      "05/24/2018"},
     "GPD Win 2"},
    {{"GPD", "G1618-03", "", ""}, "GPD Win 3"},
    {{"GPD", "G1618-04", "GPD", "Default string"}, "GPD Win 4"},
    {{"GPD", "G1618-05", "", ""}, "GPD Win 5"},
    {{"GPD", "G1617-01", "", ""}, "GPD Win Mini"},
    {{"GPD", "G1617-02", "", ""}, "GPD Win Mini 2025"},
    {{"GPD", "G1619-01", "", ""}, "GPD Win Max"},
    {{"GPD", "G1619-03", "", ""}, "GPD Win Max 2021"},
    {{"GPD", "G1619-04", "", ""}, "GPD Win Max 2"},
    {{"GPD", "G1619-05", "", ""}, "GPD Win Max 2"},
    // AYANEO's first: three vendor strings over its BIOS versions.
    {{"AYADEVICE", "AYA NEO 2021", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYANEO", "NEO 2021", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYANEO", "AYA NEO 2021", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYANEO", "AYANEO 2021", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYANEO", "AYANEO 2021 Pro", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYANEO", "AYANEO 2021 Pro Retro Power", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYA NEO", "AYA NEO Founder", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYA NEO", "AYA NEO FOUNDER", "", ""}, "AYANEO AYANEO 2021"},
    {{"AYANEO", "AYANEO 2", "", ""}, "AYANEO AYANEO 2"},
    {{"AYANEO", "AYANEO 2 Retro", "", ""}, "AYANEO AYANEO 2"},  // the kernel's substring
    {{"AYANEO", "AYANEO 2S", "", ""}, "AYANEO AYANEO 2S"},
    {{"AYANEO", "AYANEO 3", "", ""}, "AYANEO AYANEO 3"},
    {{"AYANEO", "GEEK", "", ""}, "AYANEO GEEK"},
    {{"AYANEO", "GEEK 1S", "", ""}, "AYANEO GEEK 1S"},
    {{"AYANEO", "AYANEO GEEK 1S", "", ""}, "AYANEO GEEK 1S"},
    {{"AYANEO", "AIR", "", ""}, "AYANEO Air"},
    {{"AYANEO", "AIR Pro", "", ""}, "AYANEO Air"},
    {{"AYANEO", "AIR Plus", "AYANEO", "AB05-Mendocino"}, "AYANEO Air"},
    {{"AYANEO", "AIR 1S Limited", "", ""}, "AYANEO Air"},
    {{"AYANEO", "NEXT Pro", "AYANEO", "NEXT"}, "AYANEO NEXT"},
    {{"AYANEO", "AYANEO NEXT Advance", "", ""}, "AYANEO NEXT"},
    {{"", "", "AYANEO", "NEXT Lite"}, "AYANEO NEXT"},  // the kernel's: the board
    {{"AYANEO", "AYANEO KUN", "AYANEO", "KUN"}, "AYANEO KUN"},
    {{"AYANEO", "KUN", "", ""}, "AYANEO KUN"},
    {{"AYANEO", "SLIDE", "", ""}, "AYANEO SLIDE"},
    {{"AYANEO", "FLIP DS", "", ""}, "AYANEO Flip DS"},
    {{"AYANEO", "FLIP 1S DS", "", ""}, "AYANEO Flip DS"},
    {{"AYANEO", "FLIP KB", "", ""}, "AYANEO Flip KB"},
    {{"AYANEO", "FLIP 1S KB", "", ""}, "AYANEO Flip KB"},
    {{"Mysten Labs, Inc.", "SuiPlay0X1", "", ""}, "Mysten Labs SuiPlay0X1"},
    {{"ayn", "Loki Max", "", ""}, "AYN Loki Max"},
    {{"ayn", "Loki Zero", "", ""}, "AYN Loki Zero"},
    {{"ayn", "Loki MiniPro", "", ""}, "AYN Loki MiniPro"},
    {{"Anbernic", "Win600", "", ""}, "Anbernic Win600"},
    {{"ANBERNIC", "Win600", "", ""}, "Anbernic Win600"},
    {{"", "Win600", "Anbernic", ""}, "Anbernic Win600"},
    {{"AOKZOE", "AOKZOE A1 AR07", "AOKZOE", "AOKZOE A1 AR07"}, "AOKZOE A1"},
    {{"AOKZOE", "AOKZOE A1 Pro", "", ""}, "AOKZOE A1 Pro"},
    {{"", "", "AOKZOE INC.", "AOKZOE A1 Pro"}, "AOKZOE A1 Pro"},  // oxpec: the board
    {{"AOKZOE", "AOKZOE A1X", "", ""}, "AOKZOE A1X"},
    {{"AOKZOE", "AOKZOE A2 Pro", "", ""}, "AOKZOE A2 Pro"},
    {{"OrangePi", "NEO-01", "OrangePi", "NEO-01"}, "OrangePi Neo"},
    // One-Netbook's vendor string, long or short, over BIOS versions.
    {{"ONE-NETBOOK TECHNOLOGY CO., LTD.", "ONE XPLAYER", "", ""}, "OneXPlayer OneXPlayer"},
    {{"ONE-NETBOOK", "ONE XPLAYER", "", ""}, "OneXPlayer OneXPlayer"},
    {{"ONE-NETBOOK", "ONEXPLAYER", "", ""}, "OneXPlayer OneXPlayer"},
    {{"", "", "ONE-NETBOOK", "ONE XPLAYER"}, "OneXPlayer OneXPlayer"},
    {{"ONE-NETBOOK", "ONEXPLAYER mini A07", "", ""}, "OneXPlayer Mini A07"},
    {{"ONE-NETBOOK", "ONEXPLAYER Mini Pro", "", ""}, "OneXPlayer Mini Pro"},
    {{"ONE-NETBOOK", "ONEXPLAYER 2", "", ""}, "OneXPlayer 2"},
    {{"ONE-NETBOOK", "ONEXPLAYER 2 PRO ARP23P", "", ""}, "OneXPlayer 2"},
    {{"", "", "ONE-NETBOOK", "ONEXPLAYER 2 GA18"}, "OneXPlayer 2"},
    {{"ONE-NETBOOK", "ONEXPLAYER X1 i", "", ""}, "OneXPlayer X1"},
    {{"ONE-NETBOOK", "ONEXPLAYER X1Mini Pro", "", ""}, "OneXPlayer X1"},
    {{"ONE-NETBOOK", "ONEXPLAYER X1Air", "", ""}, "OneXPlayer X1"},
    {{"", "", "ONE-NETBOOK", "ONEXPLAYER X1z"}, "OneXPlayer X1"},
    {{"ONE-NETBOOK", "ONEXPLAYER X2Mini PRO", "", ""}, "OneXPlayer X2 Mini Pro"},
    {{"ONE-NETBOOK", "ONEXPLAYER F1", "", ""}, "OneXPlayer OneXFly F1"},
    {{"ONE-NETBOOK", "ONEXPLAYER F1 EVA-01", "ONE-NETBOOK", "ONEXPLAYER F1"},
     "OneXPlayer OneXFly F1"},
    {{"ONE-NETBOOK", "ONEXPLAYER F1Pro", "", ""}, "OneXPlayer OneXFly F1"},
    {{"ONE-NETBOOK", "ONEXPLAYER F1L", "", ""}, "OneXPlayer OneXFly F1"},
    {{"ONE-NETBOOK", "ONEXPLAYER G1 A", "", ""}, "OneXPlayer G1"},
    {{"ONE-NETBOOK", "ONEXPLAYER APEX", "", ""}, "OneXPlayer Apex"},
    {{"Tectoy", "Zeenix Lite", "", ""}, "Tectoy Zeenix Lite"},
    {{"Tectoy", "Zeenix Pro", "", ""}, "Tectoy Zeenix Pro"},
    {{"KONKR", "KONKR FIT", "", ""}, "KONKR Fit"},
    {{"TECNO MOBILE LIMITED", "Pocket Go", "", ""}, "TECNO Pocket Go"},
};

// Near misses, and the same makers' other machines: none is a handheld.
const FirmwareCase OTHERS[] = {
    {{"", "", "", ""}, ""},
    {{"Valve", "", "", ""}, ""},
    {{"Valve", "Jupiter 2", "", ""}, ""},
    {{"LENOVO", "83Q4", "", ""}, ""},
    {{"LENOVO", "83E1X", "", ""}, ""},  // codes are whole
    {{"Lenovo", "83E1", "", ""}, ""},   // case counts
    {{"LENOVO", "20BWS03F00", "LENOVO", "20BWS03F00", "ThinkPad T450s"}, ""},
    {{"LENOVO", "", "", "", "Legion Go 8APU1X"}, ""},
    // Lenovo's tablets of the kernel's quirks.
    {{"LENOVO", "80SG", "", "", "MIIX 310-10ICR"}, ""},
    {{"LENOVO", "82AT", "", "", "IdeaPad Duet 3 10IGL5"}, ""},
    {{"LENOVO", "82N7", "LENOVO", "LNVNB161216", "Legion 5 15ACH6H"}, ""},
    {{ASUS, "ROG Ally RC71L", "", "RC71LX"}, "ASUS ROG Ally"},  // the product's name tells it
    {{ASUS, "ROG Ally", "", "RC71LX"}, ""},
    {{"ASUS", "", "", "RC71L"}, ""},
    // ASUS's tablets: the T100HA of the kernel's quirks, the Flow Z13 of
    // InputPlumber's devices.
    {{ASUS, "T100HAN", ASUS, "T100HAN"}, ""},
    {{ASUS, "ROG Flow Z13 GZ302EA_GZ302EA", ASUS, "GZ302EA"}, ""},
    {{MSI, "", "", "MS-1T41"}, ""},  // MSI's board vendor decides
    {{MSI, "Katana GF66 11UC", MSI, "MS-1582"}, ""},
    {{"ZOTAC", "ZBOX-CI669NANO", "ZOTAC", "ZBOX-CI669NANO"}, ""},
    {{"ZOTAC", "ZOTAC GAMING ZONE", "ZOTAC", "G2A1W"}, ""},
    // GPD's Pocket and MicroPC, with their own strings and with generic
    // ones and their BIOS dates; the Win's generic strings without a date
    // of its own.
    {{"GPD", "MicroPC", "GPD", "Default string"}, ""},
    {{"GPD", "G1628-04", "GPD", "Default string"}, ""},
    {{"GPD", "G1619-04X", "", ""}, ""},
    {{"Default string", "Default string", "AMI Corporation", "Default string", "Default string",
      "05/26/2017"},
     ""},
    {{"Default string", "Default string", "Default string", "Default string", "Default string",
      "06/28/2018"},
     ""},
    {{"Default string", "Default string", "Default string", "Default string", "Default string",
      "04/26/2019"},
     ""},
    {{"Default string", "Default string", "Default string", "Default string", "", ""}, ""},
    {{"Default string", "Default string", "AMI Corporation", "Default string", "", ""}, ""},
    {{"Default string", "Default string", "Default string", "Default string", "", "05/24/2018 "},
     ""},
    // One-Netbook's OneMix laptops: its generic strings (the One Mix 2S's
    // BIOS date) and its names.
    {{"Default string", "Default string", "Default string", "Default string", "Default string",
      "05/21/2018"},
     ""},
    {{"ONE-NETBOOK TECHNOLOGY CO., LTD.", "One-Mix 3 Pro", "", ""}, ""},
    {{"ONE-NETBOOK", "ONEXPLAYER X1", "", ""}, ""},
    {{"ONE-NETBOOK", "ONEXPLAYER F1 EVA-03", "", ""}, ""},
    {{"ONE-NETBOOK TECHNOLOGY CO., LTD.", "ONEXPLAYER", "", ""}, ""},
    // AYANEO's mini PCs, names in another case.
    {{"AYANEO", "AM01", "AYANEO", "AM01"}, ""},
    {{"AYANEO", "AYANEO Retro Mini PC AM02", "", ""}, ""},
    {{"AYANEO", "Air", "", ""}, ""},
    {{"ayaneo", "AIR", "", ""}, ""},
    {{"AYANEO", "NEXT", "", ""}, "AYANEO NEXT"},
    {{"AYANEO", "NEX", "", "NEX"}, ""},
    {{"AYA NEO", "AYA NEO 2021", "", ""}, ""},
    {{"AYANEO", "Loki Max", "", ""}, ""},
    {{"Tectoy", "Zeenix", "", ""}, ""},
    {{"TECNO MOBILE LIMITED", "Pocket Go 2", "", ""}, ""},
};

// Comparing the full name, not just that some row was found, tells neighbours apart: "AYANEO 2
// Retro" must give the AYANEO 2 and "AYANEO 2S" the AYANEO 2S. EXPECT lets the loop go on, so one
// run reports each line that fails.
TEST(HandheldTable, FindsEachModelByItsSourcesStrings) {
    for (const FirmwareCase& c : MODELS) {
        EXPECT_EQ(row_of(c.firmware), c.row) << label_of(c.firmware);
    }
}

// The expected row comes from the table instead of a fixed "", because two lines of OTHERS do find
// one: the ROG Ally told by its product name despite the board "RC71LX", and the AYANEO "NEXT",
// set beside the near miss "NEX".
TEST(HandheldTable, TakesNoOtherMachine) {
    for (const FirmwareCase& c : OTHERS) {
        EXPECT_EQ(row_of(c.firmware), c.row) << label_of(c.firmware);
    }
}

// Firmware strings that meet one identity of a row, one for each text of
// its comparisons (a substring's with something around it).
std::vector<FirmwareStrings> firmware_of(const FirmwareIdentity& identity) {
    // values[i] collects the texts that satisfy comparison i of the identity, so both loops below
    // must use the same index and the same stopping rule.
    std::vector<std::string> values[5];
    // Length of the longest list in values, and so the number of results. It stays 0 for an
    // identity without comparisons, which then yields no firmware strings and is passed over by
    // the test that calls this.
    std::size_t choices = 0;
    // The comparisons in use stand at the front: the first null text ends the list, and a
    // comparison placed after a gap would not be seen here.
    for (std::size_t i = 0; i < 5 && identity.all[i].text != nullptr; ++i) {
        const FirmwareMatch& m = identity.all[i];
        // The loop's condition has already ruled out null, which a std::string must not be built
        // from.
        const std::string text = m.text;
        if (m.kind == MatchKind::SUBSTRING) {
            // Text on both sides makes sure the comparison really looks inside the string: a text
            // "NEXT" becomes "xNEXT 9", which neither a whole comparison nor one tied to the start
            // or the end would accept.
            values[i].push_back("x" + text + " 9");
        } else if (m.kind == MatchKind::EXACT) {
            // Taken whole: a bar in an exact text would be part of the string, not a separator.
            values[i].push_back(text);
        } else {
            // The remaining kind lists alternatives separated by bars. With "83N6|83Q2", the first
            // pass finds the bar at 4, stores "83N6" and sets start to 5; the second finds no bar,
            // stores "83Q2" and ends.
            std::size_t start = 0;
            while (true) {
                const std::size_t bar = text.find('|', start);
                // Without a further bar, npos - start is far more than what is left, and substr
                // cuts the length to the end of the text, so the last alternative needs no case of
                // its own.
                values[i].push_back(text.substr(start, bar - start));
                // Leaving only after the push keeps the last alternative, which is also the sole
                // one when the text has no bar.
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
        // The longest list and not the product of the lengths: the lists are walked side by side,
        // so lists of two and three texts give three results, not six.
        if (values[i].size() > choices) choices = values[i].size();
    }
    std::vector<FirmwareStrings> all;
    for (std::size_t choice = 0; choice < choices; ++choice) {
        // Fresh for each choice, so fields the identity does not compare stay empty and the row
        // must be found by the identity's own strings alone.
        FirmwareStrings f;
        for (std::size_t i = 0; i < 5 && identity.all[i].text != nullptr; ++i) {
            // A list that has run out falls back to its first text: vendors {V, W} with codes {A,
            // B, C} give V with A, W with B and V with C. Each text is used at least once, though
            // not each pair. Index 0 exists because the first loop put at least one text into
            // every list visited here.
            const std::string& value = values[i][choice < values[i].size() ? choice : 0];
            // Puts the text where its comparison looks for it. This relies on an identity
            // comparing a field once, as a second text for the same field would replace the first.
            // A new FirmwareField needs a case here too, or its text is dropped.
            switch (identity.all[i].field) {
                case FirmwareField::SYS_VENDOR:
                    f.sys_vendor = value;
                    break;
                case FirmwareField::PRODUCT_NAME:
                    f.product_name = value;
                    break;
                case FirmwareField::PRODUCT_VERSION:
                    f.product_version = value;
                    break;
                case FirmwareField::BOARD_VENDOR:
                    f.board_vendor = value;
                    break;
                case FirmwareField::BOARD_NAME:
                    f.board_name = value;
                    break;
                case FirmwareField::BIOS_DATE:
                    f.bios_date = value;
                    break;
            }
        }
        all.push_back(f);
    }
    return all;
}

// No row's identity is hidden by another row's: strings that meet it find
// its row (a machine of one model is never named after another).
TEST(HandheldTable, EveryIdentityFindsItsOwnRow) {
    // Filled in by rows(), which hands out the table as a plain pointer and its length through
    // this argument.
    std::size_t count = 0;
    const HandheldModel* rows = HandheldTable::rows(count);
    for (std::size_t r = 0; r < count; ++r) {
        for (const FirmwareIdentity& identity : rows[r].identities) {
            for (const FirmwareStrings& f : firmware_of(identity)) {
                // Compares addresses, not names, so even a second row of the same name would count
                // as the wrong one. It needs match to return a pointer into the very array that
                // rows() gives. When a new row's substring is too broad and takes strings meant
                // for another, the message names the row that lost them.
                EXPECT_EQ(HandheldTable::match(f), &rows[r])
                    << rows[r].vendor << " " << rows[r].model << ": " << label_of(f);
            }
        }
    }
}

// Here the row is looked up by the Steam Deck's model instead of by firmware strings. A Deck of
// unknown model still has a row, with a name that claims neither LCD nor OLED, while NONE has no
// row at all.
TEST(HandheldTable, SteamDeckRowsByModel) {
    // The names are C strings: EXPECT_STREQ compares their characters, where EXPECT_EQ would
    // compare pointers.
    EXPECT_STREQ(HandheldTable::steam_deck(ESteamDeck::APU_0405)->model, "Steam Deck LCD");
    EXPECT_STREQ(HandheldTable::steam_deck(ESteamDeck::APU_0932)->model, "Steam Deck OLED");
    EXPECT_STREQ(HandheldTable::steam_deck(ESteamDeck::UNKNOWN)->model, "Steam Deck");
    EXPECT_EQ(HandheldTable::steam_deck(ESteamDeck::NONE), nullptr);
    // The unknown model's row has no firmware strings of its own.
    FirmwareStrings valve{"Valve", "", "", ""};
    // The vendor alone must not be enough, or whatever else carries "Valve" as its vendor would be
    // taken for a Steam Deck.
    EXPECT_EQ(HandheldTable::match(valve), nullptr);
}

// The firmware strings only serve to find the row; the size and the orientation are then checked
// on that row.
struct PanelCase {
    FirmwareStrings firmware;
    // The order matters: the Jupiter at 800x1280 is turned, and at 1280x800 it is not.
    std::int32_t width, height;  // as scanned out
    EPanelOrientation orientation;
};

// The kernel's quirks hold at the panel size they name only.
const PanelCase PANELS[] = {
    {{"Valve", "Jupiter", "", ""}, 800, 1280, EPanelOrientation::RIGHT_UP},
    {{"Valve", "Galileo", "", ""}, 800, 1280, EPanelOrientation::RIGHT_UP},
    {{"Valve", "Jupiter", "", ""}, 1200, 1920, EPanelOrientation::NORMAL},  // a replacement panel
    {{"Valve", "Jupiter", "", ""}, 1280, 800, EPanelOrientation::NORMAL},
    {{"LENOVO", "83E1", "", ""}, 1600, 2560, EPanelOrientation::LEFT_UP},
    {{"LENOVO", "83E1", "", ""}, 1200, 1920, EPanelOrientation::NORMAL},
    {{"LENOVO", "83N0", "", ""}, 1920, 1200, EPanelOrientation::NORMAL},
    {{"ZOTAC", "", "", "G0A1W"}, 1080, 1920, EPanelOrientation::LEFT_UP},
    {{"ZOTAC", "", "", "G1A1W"}, 1080, 1920, EPanelOrientation::NORMAL},  // no source for it
    {{"AYANEO", "FLIP DS", "", ""}, 1080, 1920, EPanelOrientation::LEFT_UP},
    {{"AYANEO", "FLIP DS", "", ""}, 640, 960, EPanelOrientation::LEFT_UP},  // the lower screen
    {{"AYANEO", "FLIP KB", "", ""}, 640, 960, EPanelOrientation::NORMAL},
    {{"ONE-NETBOOK TECHNOLOGY CO., LTD.", "ONE XPLAYER", "", ""}, 1600, 2560,
     EPanelOrientation::LEFT_UP},
    {{"ONE-NETBOOK TECHNOLOGY CO., LTD.", "ONE XPLAYER", "", ""}, 1200, 1920,
     EPanelOrientation::LEFT_UP},  // the Mini: the same strings, a smaller panel
    {{"ONE-NETBOOK", "ONEXPLAYER", "", ""}, 1920, 1200, EPanelOrientation::NORMAL},
    {{"AYANEO", "AYANEO 2S", "", ""}, 1200, 1920, EPanelOrientation::RIGHT_UP},
    {{"AYANEO", "AYANEO 3", "", ""}, 1080, 1920, EPanelOrientation::RIGHT_UP},
    {{"AYANEO", "AYANEO KUN", "", ""}, 1600, 2560, EPanelOrientation::RIGHT_UP},
    {{"GPD", "G1617-01", "", ""}, 1080, 1920, EPanelOrientation::RIGHT_UP},
    {{"GPD", "G1619-04", "", ""}, 2560, 1600, EPanelOrientation::NORMAL},
    {{"GPD", "WIN2", "", ""}, 720, 1280, EPanelOrientation::RIGHT_UP},
    {{"ayn", "Loki Max", "", ""}, 1080, 1920, EPanelOrientation::LEFT_UP},
    {{"AOKZOE", "AOKZOE A1 Pro", "", ""}, 1200, 1920, EPanelOrientation::LEFT_UP},
    {{"AOKZOE", "AOKZOE A1 AR07", "", ""}, 1200, 1920, EPanelOrientation::NORMAL},
    {{ASUS, "", "", "RC71L"}, 1920, 1080, EPanelOrientation::NORMAL},
    {{"Valve", "Jupiter", "", ""}, 0, 0, EPanelOrientation::NORMAL},
};

// Each case needs both steps to hold: its strings must find a row, and that row must answer for
// the given size. A size without a quirk, 0x0 among them, gives NORMAL.
TEST(HandheldTable, OrientationAtTheQuirksPanelSizeOnly) {
    for (const PanelCase& c : PANELS) {
        const HandheldModel* row = HandheldTable::match(c.firmware);
        // ASSERT and not EXPECT, since the row is dereferenced next. It ends the whole test, so
        // cases after a failing one are not run.
        ASSERT_NE(row, nullptr) << label_of(c.firmware);
        // Compared as text so that a failure prints the orientations' names instead of bare enum
        // numbers.
        EXPECT_STREQ(to_string(HandheldTable::orientation(*row, c.width, c.height)),
                     to_string(c.orientation))
            << label_of(c.firmware) << " " << c.width << "x" << c.height;
    }
    // The unknown Steam Deck's row has the quirk of both models.
    const HandheldModel* deck = HandheldTable::steam_deck(ESteamDeck::UNKNOWN);
    // The answer is the same for either model, as PANELS has Jupiter and Galileo both RIGHT_UP at
    // this size, so the panel can be turned without knowing which one it is.
    EXPECT_EQ(HandheldTable::orientation(*deck, 800, 1280), EPanelOrientation::RIGHT_UP);
}

// As in PanelCase, the strings find the row, which is then asked whether the controller with these
// ids is its own.
struct ControllerCase {
    FirmwareStrings firmware;
    // The controller's ids, written in hexadecimal in the table. Both must fit: 0x6182 is the
    // Legion Go's under vendor 0x17ef and not under 0x17ee.
    std::uint16_t vendor, product;
    bool built_in;
};

// Ranges are tried at both ends and one step outside: 0x6182 and 0x6185 belong to the Legion Go,
// 0x6181 and 0x6186 do not. GPD's 0x0135 and 0x0137 are two single ids, not a range, which is why
// 0x0136 between them must be refused.
const ControllerCase CONTROLLERS[] = {
    // The Legion Go's controller in its four modes; 61eb-61ee are the Legion
    // Go 2's.
    {{"LENOVO", "83E1", "", ""}, 0x17ef, 0x6182, true},
    {{"LENOVO", "83E1", "", ""}, 0x17ef, 0x6185, true},
    {{"LENOVO", "83E1", "", ""}, 0x17ef, 0x6181, false},
    {{"LENOVO", "83E1", "", ""}, 0x17ef, 0x6186, false},
    {{"LENOVO", "83E1", "", ""}, 0x17ef, 0x61eb, false},
    {{"LENOVO", "83E1", "", ""}, 0x17ef, 0x61ee, false},
    {{"LENOVO", "83E1", "", ""}, 0x17ee, 0x6182, false},
    {{"LENOVO", "83N1", "", ""}, 0x17ef, 0x61eb, true},
    {{"LENOVO", "83N1", "", ""}, 0x17ef, 0x61ee, true},
    {{"LENOVO", "83N1", "", ""}, 0x17ef, 0x61ea, false},
    {{"LENOVO", "83N1", "", ""}, 0x17ef, 0x61ef, false},
    {{"LENOVO", "83N1", "", ""}, 0x17ef, 0x6182, false},
    // The Claw's in its other modes too.
    {{"", "", MSI, "MS-1T41"}, 0x0db0, 0x1901, true},
    {{"", "", MSI, "MS-1T41"}, 0x0db0, 0x1903, true},
    {{"", "", MSI, "MS-1T52"}, 0x0db0, 0x1904, true},
    {{"", "", MSI, "MS-1T52"}, 0x0db0, 0x1905, false},
    {{"", "", MSI, "MS-1T52"}, 0x0db0, 0x1900, false},
    // GPD's interface on its newer firmware.
    {{"GPD", "G1618-04", "", ""}, 0x2f24, 0x0135, true},
    {{"GPD", "G1618-04", "", ""}, 0x2f24, 0x0137, true},
    {{"GPD", "G1617-01", "", ""}, 0x2f24, 0x0137, true},
    {{"GPD", "G1618-04", "", ""}, 0x2f24, 0x0136, false},
    {{"GPD", "G1618-04", "", ""}, 0x045e, 0x028e, true},
    {{"GPD", "WIN2", "", ""}, 0x0079, 0x18d4, true},
    {{"ZOTAC", "", "", "G1A1W"}, 0x1ee9, 0x1590, true},
    {{"ONE-NETBOOK", "ONEXPLAYER X1 A", "", ""}, 0x1a86, 0xfe00, true},
    {{"TECNO MOBILE LIMITED", "Pocket Go", "", ""}, 0x2993, 0x2001, true},
};

// The same ids can get different answers from different rows: 0x17ef:0x61eb is built in for the
// 83N1 and not for the 83E1, so the row has to be found first.
TEST(HandheldTable, ControllerIdsAndRanges) {
    for (const ControllerCase& c : CONTROLLERS) {
        const HandheldModel* row = HandheldTable::match(c.firmware);
        ASSERT_NE(row, nullptr) << label_of(c.firmware);
        EXPECT_EQ(HandheldTable::is_built_in(*row, c.vendor, c.product), c.built_in)
            << row->model << " " << std::hex << c.vendor << ":" << c.product;
    }
    // Asked without a row, as it concerns the ids alone. CONTROLLERS has this same pair as built
    // in on a GPD, so an id can be both built in and shared, and being built in does not mean that
    // the id tells the machine.
    EXPECT_TRUE(HandheldTable::is_shared(0x045e, 0x028e));
    EXPECT_FALSE(HandheldTable::is_shared(0x0b05, 0x1abe));
}

// Checks the table's own form, so that a row added with a piece left out fails here even if no
// case above names it.
TEST(HandheldTable, EveryRowIsWhole) {
    std::size_t count = 0;
    const HandheldModel* rows = HandheldTable::rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        const HandheldModel& row = rows[i];
        EXPECT_NE(*row.vendor, '\0');
        EXPECT_NE(*row.model, '\0') << row.vendor;
        // The first comparison of the first identity must be filled, because firmware_of reads a
        // null there as no comparisons at all. Two kinds of row may go without: the unknown Steam
        // Deck's, reached through steam_deck(), and those whose form factor is CONSOLE.
        EXPECT_TRUE(row.identities[0].all[0].text != nullptr ||
                    row.steam_deck == ESteamDeck::UNKNOWN ||
                    row.form_factor == EFormFactor::CONSOLE)
            << row.model;
        for (const FirmwareIdentity& identity : row.identities) {
            // Goes over every slot, also those behind a null text where firmware_of would have
            // stopped.
            for (const FirmwareMatch& m : identity.all) {
                if (m.text != nullptr) {
                    // Null marks a slot as unused; an empty text does not, and would count as a
                    // comparison. As a substring it would be found in any string, and so would
                    // tell nothing apart.
                    EXPECT_NE(*m.text, '\0') << row.model;
                }
            }
        }
        // The quirks' panels are portrait as scanned out: what they turn.
        for (const PanelQuirk& panel : row.panels) {
            // A width of 0 marks an unused slot. Without this line it would fail the next check,
            // as 0 is not less than 0.
            if (panel.width == 0) continue;
            EXPECT_LT(panel.width, panel.height) << row.model;
            // NORMAL is already the answer for a size without a quirk, so a quirk that says NORMAL
            // would change nothing.
            EXPECT_NE(panel.orientation, EPanelOrientation::NORMAL) << row.model;
        }
    }
}

// The table's comparisons count on this trimming, since match does none itself: in OTHERS, the
// date "05/24/2018 " with a space at its end finds no row, while "05/24/2018" finds the GPD Win 2.
TEST(DmiStrings, TrimmedFirstLines) {
    // Only the ends are trimmed; the spaces between the words are part of the name and stay.
    EXPECT_EQ(DmiReader::parse_string("ROG Ally X RC72LA_RC72LA  \n"), "ROG Ally X RC72LA_RC72LA");
    // The first line is "  83E1\r": its carriage return goes with the blanks, and "more" on the
    // second line is ignored.
    EXPECT_EQ(DmiReader::parse_string("  83E1\r\nmore\n"), "83E1");
    EXPECT_EQ(DmiReader::parse_string("\n"), "");
    EXPECT_EQ(DmiReader::parse_string(""), "");
    // A string of blanks alone ends up as empty as one that was not there, so the table sees no
    // difference between the two.
    EXPECT_EQ(DmiReader::parse_string("\t \t"), "");
}

}  // namespace
