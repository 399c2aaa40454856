// The SMBIOS decoder on byte tables in the layout GetSystemFirmwareTable
// ('RSMB') gives: a handheld's BIOS, system, baseboard and chassis
// structures, and every kind of damage to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/HandheldTable.h"
#include "Platform/Windows/SmbiosDecoder.h"

using namespace CorvaneLib;

namespace {

using Bytes = std::vector<unsigned char>;

void append_text(Bytes& bytes, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) bytes.push_back(static_cast<unsigned char>(*p));
    bytes.push_back(0);
}

// An ROG Ally X's tables as Windows hands them over (SMBIOS 3.6): BIOS
// (type 0), System Information (1, its serial number string 4 and UUID in
// the formatted area), Baseboard (2), Chassis (3), End of Table (127).
Bytes ally_x() {
    Bytes t = {0x00, 0x03, 0x06, 0x00, 0, 0, 0, 0};  // header; length filled below
    const Bytes bios = {0x00, 0x1a, 0x00, 0x00, 0x01, 0x02, 0x00, 0xf0, 0x03, 0xff, 0x80,
                        0x98, 0x8b, 0x3f, 0x01, 0x00, 0x00, 0x00, 0x03, 0x0d, 0x03, 0x14,
                        0xff, 0xff, 0x20, 0x00};
    t.insert(t.end(), bios.begin(), bios.end());
    append_text(t, "American Megatrends International, LLC.");
    append_text(t, "RC72LA.309");
    append_text(t, "09/11/2024");
    t.push_back(0);
    const Bytes system = {0x01, 0x1b, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x4c, 0x3a, 0xd1,
                          0x2e, 0x71, 0x5a, 0x11, 0xef, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x06, 0x05, 0x06};
    t.insert(t.end(), system.begin(), system.end());
    append_text(t, "ASUSTeK COMPUTER INC.");
    append_text(t, "ROG Ally X RC72LA_RC72LA");
    append_text(t, "1.0       ");
    append_text(t, "R9NRKD00K372LA");  // the serial number: never read
    append_text(t, "RC72LA");
    append_text(t, "ROG Ally X");
    t.push_back(0);
    const Bytes board = {0x02, 0x0f, 0x02, 0x00, 0x01, 0x02, 0x03, 0x04,
                         0x05, 0x09, 0x06, 0x03, 0x00, 0x0a, 0x00};
    t.insert(t.end(), board.begin(), board.end());
    append_text(t, "ASUSTeK COMPUTER INC.");
    append_text(t, "RC72LA");
    append_text(t, "1.0");
    append_text(t, "R9NRKD00K372LA-BOARD");
    append_text(t, "ATN12345678");
    append_text(t, "Default string");
    t.push_back(0);
    const Bytes chassis = {0x03, 0x0d, 0x03, 0x00, 0x01, 0x1f, 0x00,
                           0x00, 0x00, 0x03, 0x03, 0x03, 0x03};
    t.insert(t.end(), chassis.begin(), chassis.end());
    append_text(t, "ASUSTeK COMPUTER INC.");
    t.push_back(0);
    const Bytes end = {0x7f, 0x04, 0xff, 0xfe, 0x00, 0x00};
    t.insert(t.end(), end.begin(), end.end());
    const std::size_t length = t.size() - 8;
    t[4] = static_cast<unsigned char>(length & 0xff);
    t[5] = static_cast<unsigned char>(length >> 8);
    return t;
}

// A system structure alone, with a formatted area of `formatted` bytes whose
// string numbers are `maker` and `product`, and the given strings.
Bytes system_only(unsigned char formatted, unsigned char maker, unsigned char product,
                  const std::vector<const char*>& strings) {
    Bytes t = {0x00, 0x02, 0x08, 0x00, 0, 0, 0, 0};
    t.push_back(0x01);
    t.push_back(formatted);
    t.push_back(0x01);
    t.push_back(0x00);
    if (formatted > 4) t.push_back(maker);
    if (formatted > 5) t.push_back(product);
    while (t.size() < 8u + formatted) t.push_back(0);
    for (const char* s : strings) append_text(t, s);
    if (strings.empty()) t.push_back(0);
    t.push_back(0);
    t[4] = static_cast<unsigned char>(t.size() - 8);
    return t;
}

TEST(SmbiosDecoder, AHandheldsNamesAsLinuxShowsThem) {
    const FirmwareStrings names = SmbiosDecoder::decode(ally_x());
    EXPECT_EQ(names.sys_vendor, "ASUSTeK COMPUTER INC.");
    EXPECT_EQ(names.product_name, "ROG Ally X RC72LA_RC72LA");
    EXPECT_EQ(names.board_vendor, "ASUSTeK COMPUTER INC.");
    EXPECT_EQ(names.board_name, "RC72LA");
    // The table of handhelds knows it by these names, as on Linux.
    const HandheldModel* row = HandheldTable::match(names);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->model, "ROG Ally X");
}

TEST(SmbiosDecoder, StringNumbersAndShortStructures) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* vendor;
        const char* product;
    };
    const Case cases[] = {
        {"Plain", system_only(8, 1, 2, {"GPD", "G1618-04"}), "GPD", "G1618-04"},
        {"PaddedAndSwapped", system_only(8, 2, 1, {"  83L3  ", "LENOVO "}), "LENOVO", "83L3"},
        {"NoneGiven", system_only(8, 0, 0, {"unused"}), "", ""},
        {"NumberPastTheStrings", system_only(8, 1, 3, {"AYANEO", "AIR"}), "AYANEO", ""},
        {"NoStringsAtAll", system_only(8, 1, 2, {}), "", ""},
        // SMBIOS 2.0's area is 8 bytes; a 5-byte one has the maker only.
        {"AreaWithTheMakerOnly", system_only(5, 1, 2, {"ZOTAC", "G0A1W"}), "ZOTAC", ""},
        {"AreaWithNoNames", system_only(4, 1, 2, {"ZOTAC"}), "", ""},
    };
    for (const Case& c : cases) {
        const FirmwareStrings names = SmbiosDecoder::decode(c.bytes);
        EXPECT_EQ(names.sys_vendor, c.vendor) << c.name;
        EXPECT_EQ(names.product_name, c.product) << c.name;
        EXPECT_EQ(names.board_name, "") << c.name;
    }
}

TEST(SmbiosDecoder, DamagedTablesNeverReadPastTheirEnd) {
    const Bytes table = ally_x();
    // Every length: a cut table gives what came whole before the cut.
    for (std::size_t size = 0; size <= table.size(); ++size) {
        const Bytes cut(table.begin(), table.begin() + static_cast<long>(size));
        const FirmwareStrings names = SmbiosDecoder::decode(cut);
        if (!names.board_name.empty()) EXPECT_EQ(names.board_name, "RC72LA") << size;
        if (!names.sys_vendor.empty()) EXPECT_EQ(names.sys_vendor, "ASUSTeK COMPUTER INC.") << size;
    }
    // The header's length past the bytes, or short of them.
    Bytes longer = table;
    longer[7] = 0x7f;
    EXPECT_EQ(SmbiosDecoder::decode(longer).board_name, "RC72LA");
    Bytes shorter = table;
    shorter[4] = 40;
    shorter[5] = 0;
    EXPECT_EQ(SmbiosDecoder::decode(shorter).sys_vendor, "");
    // A structure length below the header's, or past the table, ends the walk.
    for (unsigned char length : {0, 1, 3, 0xff}) {
        Bytes broken = table;
        broken[8 + 1] = length;  // the BIOS structure's
        const FirmwareStrings names = SmbiosDecoder::decode(broken);
        EXPECT_EQ(names.sys_vendor, "") << int(length);
    }
    // A string set without its double NUL runs to the end: nothing after it.
    Bytes unended = system_only(8, 1, 2, {"GPD", "G1618-04"});
    unended.pop_back();
    EXPECT_EQ(SmbiosDecoder::decode(unended).sys_vendor, "");
    EXPECT_EQ(SmbiosDecoder::decode(nullptr, 100).sys_vendor, "");
    // Every byte flipped in turn: no crash, and a valid answer or none.
    for (std::size_t at = 0; at < table.size(); ++at) {
        Bytes flipped = table;
        flipped[at] = static_cast<unsigned char>(~flipped[at]);
        SmbiosDecoder::decode(flipped);
    }
}

}  // namespace
