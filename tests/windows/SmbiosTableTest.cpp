// The SMBIOS table as GetSystemFirmwareTable('RSMB') gives it, built here
// structure by structure to the SMBIOS layout, and what the decoder takes
// from it: the system's and the baseboard's maker and product, the system's
// version and the BIOS's date, as Linux shows them in /sys/class/dmi/id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/SmbiosTable.h"

using CorvaneLib::FirmwareStrings;
using CorvaneLib::SmbiosTable;

namespace {

// One structure: its type, the formatted bytes after the 4-byte header, and
// its strings.
struct Structure {
    unsigned char type;
    std::vector<unsigned char> formatted;
    std::vector<std::string> strings;
};

std::string bytes_of(const Structure& s) {
    std::string out;
    out += static_cast<char>(s.type);
    out += static_cast<char>(4 + s.formatted.size());
    out += '\x10';  // the handle, two bytes
    out += '\0';
    out.append(s.formatted.begin(), s.formatted.end());
    for (const std::string& text : s.strings) out += text + '\0';
    if (s.strings.empty()) out += '\0';
    out += '\0';
    return out;
}

// The RSMB header (calling method 0, SMBIOS 3.4, DMI revision 0, length)
// before the structures' bytes.
std::string rsmb(const std::string& table, std::uint32_t length) {
    std::string out = {'\0', '\3', '\4', '\0'};
    for (int i = 0; i < 4; ++i) out += static_cast<char>(length >> (8 * i) & 0xff);
    return out + table;
}

std::string rsmb(const std::vector<Structure>& structures) {
    std::string table;
    for (const Structure& s : structures) table += bytes_of(s);
    return rsmb(table, static_cast<std::uint32_t>(table.size()));
}

FirmwareStrings decode(const std::string& bytes) {
    // A copy of exactly the bytes, so that a read past them is seen by ASan.
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    return SmbiosTable::decode(copy.data(), copy.size());
}

const Structure BIOS = {0, {1, 2, 0, 0xf0, 3, 0xff}, {"LENOVO", "QCCN19WW", "07/04/2025"}};
// Manufacturer 1, product 2, version 3, serial 4, then the UUID and the rest.
const Structure LEGION_GO_S = {
    1,
    {1, 2, 3, 4, 0xde, 0xad, 0xbe, 0xef, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 6},
    {"LENOVO", "83L3", "Legion Go S 8APU1", "PF5ABCDE", "LENOVO_MT_83L3", "Legion Go S 8APU1"}};
const Structure LEGION_BOARD = {
    2, {1, 2, 3, 4}, {"LENOVO", "LNVNB161216", "SDK0T76463 WIN", "serial"}};
const Structure CLAW_SYSTEM = {
    1, {1, 2, 3, 4}, {"Micro-Star International Co., Ltd.", "Claw A1M", "REV:1.0", "K2312345"}};
const Structure CLAW_BOARD = {
    2, {1, 2, 3, 4}, {"Micro-Star International Co., Ltd.", "MS-1T41", "REV:1.0", "BSS-0123"}};
const Structure END = {127, {}, {}};

TEST(SmbiosTable, TakesTheSystemsAndTheBoardsMakerAndProduct) {
    const FirmwareStrings legion = decode(rsmb({BIOS, LEGION_GO_S, LEGION_BOARD, END}));
    EXPECT_EQ(legion.sys_vendor, "LENOVO");
    EXPECT_EQ(legion.product_name, "83L3");
    EXPECT_EQ(legion.board_vendor, "LENOVO");
    EXPECT_EQ(legion.board_name, "LNVNB161216");
    EXPECT_EQ(legion.product_version, "Legion Go S 8APU1");
    EXPECT_EQ(legion.bios_date, "07/04/2025");

    // The board before the system, as some firmware writes them.
    const FirmwareStrings claw = decode(rsmb({CLAW_BOARD, BIOS, CLAW_SYSTEM, END}));
    EXPECT_EQ(claw.sys_vendor, "Micro-Star International Co., Ltd.");
    EXPECT_EQ(claw.product_name, "Claw A1M");
    EXPECT_EQ(claw.board_vendor, "Micro-Star International Co., Ltd.");
    EXPECT_EQ(claw.board_name, "MS-1T41");
}

TEST(SmbiosTable, StringNumbersThatNameNoString) {
    // 0 is "no string"; 3 is past a set of two; a structure may have no
    // strings at all (its set is a lone NUL before the end).
    const FirmwareStrings s = decode(rsmb({{1, {0, 3}, {"maker", "product"}}, {2, {1, 2}, {}}, END}));
    EXPECT_EQ(s.sys_vendor, "");
    EXPECT_EQ(s.product_name, "");
    EXPECT_EQ(s.board_vendor, "");
    EXPECT_EQ(s.board_name, "");
    // A formatted part too short to hold the product's number.
    const FirmwareStrings short_one = decode(rsmb({{1, {1}, {"maker", "product"}}, END}));
    EXPECT_EQ(short_one.sys_vendor, "maker");
    EXPECT_EQ(short_one.product_name, "");
}

TEST(SmbiosTable, OnlyTheFirstOfEachKindAndNothingAfterTheEnd) {
    const Structure other_system = {1, {1, 2}, {"Other", "Second"}};
    const FirmwareStrings s = decode(rsmb({LEGION_GO_S, other_system, END, CLAW_BOARD}));
    EXPECT_EQ(s.product_name, "83L3");
    EXPECT_EQ(s.board_name, "");
}

// Damaged tables: never a read outside the bytes; what came before the
// damage is kept.
TEST(SmbiosTable, DamagedTablesGiveWhatCameBeforeTheDamage) {
    const std::string good = bytes_of(LEGION_GO_S);
    const std::string board = bytes_of(LEGION_BOARD);
    struct Case {
        const char* name;
        std::string bytes;
        bool system;  // the system strings are found
    };
    const Case cases[] = {
        {"Empty", "", false},
        {"HeaderOnly", rsmb("", 0), false},
        {"ShortHeader", std::string("\0\3\4", 3), false},
        {"LengthPastTheBytes", rsmb(good, 100000), true},
        {"LengthCutsTheSystem", rsmb(good + board, 10), false},
        {"LengthEndsAfterTheSystem", rsmb(good + board, static_cast<std::uint32_t>(good.size())),
         true},
        {"StructureShorterThanItsHeader",
         rsmb(good + std::string("\2\3\0\0", 4) + board,
              static_cast<std::uint32_t>(good.size() + 4 + board.size())),
         true},
        {"FormattedPartPastTheEnd",
         rsmb(good + std::string("\2\x40\0\0", 4), static_cast<std::uint32_t>(good.size() + 4)),
         true},
        {"StringsWithoutTheirEnd",
         rsmb(good + board.substr(0, board.size() - 1),
              static_cast<std::uint32_t>(good.size() + board.size() - 1)),
         true},
        {"SystemStringsCut",
         rsmb(good.substr(0, good.size() - 3), static_cast<std::uint32_t>(good.size() - 3)), false},
    };
    for (const Case& c : cases) {
        const FirmwareStrings s = decode(c.bytes);
        EXPECT_EQ(s.product_name, c.system ? "83L3" : "") << c.name;
        EXPECT_EQ(s.board_name, "") << c.name;
    }
}

}  // namespace
