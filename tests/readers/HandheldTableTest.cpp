// The table of handhelds on a table of firmware strings: each model by its
// own strings, the longer prefix first, suffixes, case and other vendors.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Platform/DmiReader.h"
#include "Platform/HandheldTable.h"

using namespace CorvaneLib;

namespace {

struct FirmwareCase {
    FirmwareStrings firmware;  // sys_vendor, product_name, board_vendor, board_name
    const char* model;         // the row's model, or "" for none
};

const FirmwareCase CASES[] = {
    {{"Valve", "Jupiter", "Valve", "Jupiter"}, "Steam Deck LCD"},
    {{"Valve", "Galileo", "Valve", "Galileo"}, "Steam Deck OLED"},
    {{"Valve", "Jupiter 2", "", ""}, ""},
    {{"LENOVO", "83E1", "LENOVO", "LNVNB161216"}, "Legion Go"},
    {{"LENOVO", "83L3", "LENOVO", ""}, "Legion Go S"},
    {{"LENOVO", "83N6", "", ""}, "Legion Go S"},
    {{"LENOVO", "83Q2", "", ""}, "Legion Go S"},
    {{"LENOVO", "83Q3", "", ""}, "Legion Go S"},
    {{"LENOVO", "83Q4", "", ""}, ""},
    {{"LENOVO", "83E1X", "", ""}, ""},  // codes are whole
    {{"Lenovo", "83E1", "", ""}, ""},   // case counts
    {{"LENOVO", "20BWS03F00", "LENOVO", "20BWS03F00"}, ""},
    {{"ASUSTeK COMPUTER INC.", "ROG Ally RC71L_RC71L", "ASUSTeK COMPUTER INC.", "RC71L"},
     "ROG Ally"},
    {{"ASUSTeK COMPUTER INC.", "ROG Ally X RC72LA_RC72LA", "", "RC72LA"}, "ROG Ally X"},
    {{"ASUSTeK COMPUTER INC.", "", "", "RC73YA"}, "ROG Xbox Ally"},
    {{"ASUSTeK COMPUTER INC.", "", "", "RC73XA"}, "ROG Xbox Ally X"},
    {{"ASUSTeK COMPUTER INC.", "ROG Ally RC71L", "", "RC71LX"}, ""},  // boards, not products
    {{"ASUS", "", "", "RC71L"}, ""},
    {{"", "", "Micro-Star International Co., Ltd.", "MS-1T41"}, "Claw A1M"},
    {{"Micro-Star International Co., Ltd.", "Claw 7 AI+ A2VM", "Micro-Star International Co., Ltd.",
      "MS-1T42"},
     "Claw 7 AI+"},
    {{"", "", "Micro-Star International Co., Ltd.", "MS-1T52"}, "Claw 8 AI+"},
    {{"", "", "Micro-Star International Co., Ltd.", "MS-1T8K"}, "Claw A8"},
    {{"Micro-Star International Co., Ltd.", "", "", "MS-1T41"}, ""},  // MSI's board vendor decides
    {{"ZOTAC", "ZOTAC GAMING ZONE", "ZOTAC", "G0A1W"}, "Zone"},
    {{"ZOTAC", "", "", "G1A1W"}, "Zone"},
    {{"GPD", "G1618-04", "GPD", "Default string"}, "Win 4"},
    {{"GPD", "G1617-01", "", ""}, "Win Mini"},
    {{"GPD", "G1618-03", "", ""}, "Win 3"},
    {{"GPD", "G1619-01", "", ""}, "Win Max"},
    {{"GPD", "G1619-04", "", ""}, ""},
    {{"AYANEO", "AYANEO 2", "", ""}, "AYANEO 2"},
    {{"AYANEO", "AYANEO 2S", "", ""}, "AYANEO 2S"},
    {{"AYANEO", "AYANEO 2 Retro", "", ""}, ""},  // an exact code, not a prefix
    {{"AYANEO", "AIR", "", ""}, "Air"},
    {{"AYANEO", "AIR Pro", "", ""}, "Air"},
    {{"AYANEO", "AIR Plus", "", ""}, "Air"},
    {{"AYANEO", "Air", "", ""}, ""},
    {{"ONE-NETBOOK", "ONEXPLAYER X1 i", "", ""}, "X1"},
    {{"ONE-NETBOOK", "ONEXPLAYER X1", "", ""}, "X1"},
    {{"ONE-NETBOOK", "ONEXPLAYER F1 EVA-01", "", ""}, "OneXFly F1"},
    {{"ONE-NETBOOK", "ONEXPLAYER 2", "", ""}, ""},
    {{"", "", "", ""}, ""},
};

TEST(HandheldTable, FindsEachModelByItsFirmwareStrings) {
    for (const FirmwareCase& c : CASES) {
        const HandheldModel* row = HandheldTable::match(c.firmware);
        const std::string label = c.firmware.sys_vendor + "|" + c.firmware.product_name + "|" +
                                  c.firmware.board_vendor + "|" + c.firmware.board_name;
        EXPECT_EQ(row != nullptr ? row->model : "", std::string(c.model)) << label;
    }
}

TEST(HandheldTable, SteamDeckRowsByModel) {
    EXPECT_STREQ(HandheldTable::steam_deck(ESteamDeck::APU_0405)->model, "Steam Deck LCD");
    EXPECT_STREQ(HandheldTable::steam_deck(ESteamDeck::APU_0932)->model, "Steam Deck OLED");
    EXPECT_STREQ(HandheldTable::steam_deck(ESteamDeck::UNKNOWN)->model, "Steam Deck");
    EXPECT_EQ(HandheldTable::steam_deck(ESteamDeck::NONE), nullptr);
    // The unknown model's row has no firmware strings of its own.
    FirmwareStrings valve{"Valve", "", "", ""};
    EXPECT_EQ(HandheldTable::match(valve), nullptr);
}

TEST(HandheldTable, ControllerIdsAndRanges) {
    std::size_t count = 0;
    const HandheldModel* rows = HandheldTable::rows(count);
    const HandheldModel* go = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::string(rows[i].model) == "Legion Go") go = &rows[i];
    }
    ASSERT_NE(go, nullptr);
    for (unsigned product : {0x6182u, 0x6183u, 0x6185u, 0x61ebu, 0x61eeu}) {
        EXPECT_TRUE(HandheldTable::is_built_in(*go, 0x17ef, static_cast<std::uint16_t>(product)));
    }
    for (unsigned product : {0x6181u, 0x6186u, 0x61eau, 0x61efu}) {
        EXPECT_FALSE(HandheldTable::is_built_in(*go, 0x17ef, static_cast<std::uint16_t>(product)));
    }
    EXPECT_FALSE(HandheldTable::is_built_in(*go, 0x17ee, 0x6182));
    EXPECT_TRUE(HandheldTable::is_shared(0x045e, 0x028e));
    EXPECT_FALSE(HandheldTable::is_shared(0x0b05, 0x1abe));
}

TEST(HandheldTable, EveryRowIsWhole) {
    std::size_t count = 0;
    const HandheldModel* rows = HandheldTable::rows(count);
    std::set<std::string> models;
    for (std::size_t i = 0; i < count; ++i) {
        const HandheldModel& row = rows[i];
        EXPECT_TRUE(models.insert(std::string(row.vendor) + " " + row.model).second) << row.model;
        EXPECT_NE(row.controllers[0].vendor, 0) << row.model;
        EXPECT_NE(*row.maker, '\0') << row.model;
        EXPECT_TRUE(row.names[0] != nullptr || row.steam_deck == ESteamDeck::UNKNOWN) << row.model;
    }
}

TEST(DmiStrings, TrimmedFirstLines) {
    EXPECT_EQ(DmiReader::parse_string("ROG Ally X RC72LA_RC72LA  \n"), "ROG Ally X RC72LA_RC72LA");
    EXPECT_EQ(DmiReader::parse_string("  83E1\r\nmore\n"), "83E1");
    EXPECT_EQ(DmiReader::parse_string("\n"), "");
    EXPECT_EQ(DmiReader::parse_string(""), "");
    EXPECT_EQ(DmiReader::parse_string("\t \t"), "");
}

}  // namespace
