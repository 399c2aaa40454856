#include "firmware/SmbiosTable.h"

#include <cstdint>

namespace CorvaneLib {

namespace {

const unsigned char BIOS_INFORMATION = 0;
const unsigned char SYSTEM_INFORMATION = 1;
const unsigned char BASEBOARD_INFORMATION = 2;
const unsigned char END_OF_TABLE = 127;

// Where both structures keep the numbers of their manufacturer and product
// strings (SMBIOS 2.0 onwards).
const std::size_t MANUFACTURER = 4;
const std::size_t PRODUCT = 5;
// The System Information's version string, the BIOS Information's release
// date ("mm/dd/yyyy").
const std::size_t VERSION = 6;
const std::size_t RELEASE_DATE = 8;

// One structure: its formatted part and its string set, both inside the table.
struct Structure {
    const unsigned char* formatted;
    std::size_t length;  // of the formatted part, header included
    const unsigned char* strings;
    std::size_t strings_size;  // up to the NUL that ends the set
};

// The `number`-th string of the set (1-based), or empty for 0 and for a
// number past the set's last string.
std::string string_of(const Structure& s, std::size_t field) {
    if (field >= s.length) return {};
    unsigned number = s.formatted[field];
    std::size_t at = 0;
    while (number > 1 && at < s.strings_size) {
        while (at < s.strings_size && s.strings[at] != '\0') ++at;
        ++at;  // past its NUL
        --number;
    }
    if (number != 1 || at >= s.strings_size) return {};
    std::size_t end = at;
    while (end < s.strings_size && s.strings[end] != '\0') ++end;
    return std::string(reinterpret_cast<const char*>(s.strings + at), end - at);
}

}  // namespace

FirmwareStrings SmbiosTable::decode(const unsigned char* bytes, std::size_t size) {
    FirmwareStrings found;
    if (bytes == nullptr || size < HEADER_SIZE) return found;
    const std::uint32_t table_length =
        static_cast<std::uint32_t>(bytes[4]) | static_cast<std::uint32_t>(bytes[5]) << 8 |
        static_cast<std::uint32_t>(bytes[6]) << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    const unsigned char* table = bytes + HEADER_SIZE;
    const std::size_t end = table_length < size - HEADER_SIZE ? table_length : size - HEADER_SIZE;

    bool bios_seen = false, system_seen = false, board_seen = false;
    std::size_t at = 0;
    while (at + 4 <= end) {
        const unsigned char type = table[at];
        const std::size_t length = table[at + 1];
        if (length < 4 || at + length > end) break;
        // The string set: up to the first pair of NULs after the formatted
        // part (a set with no strings is the pair alone).
        const std::size_t strings = at + length;
        std::size_t pair = strings;
        while (pair + 1 < end && !(table[pair] == '\0' && table[pair + 1] == '\0')) ++pair;
        if (pair + 1 >= end) break;
        const Structure s{table + at, length, table + strings, pair - strings};

        if (type == SYSTEM_INFORMATION && !system_seen) {
            found.sys_vendor = string_of(s, MANUFACTURER);
            found.product_name = string_of(s, PRODUCT);
            found.product_version = string_of(s, VERSION);
            system_seen = true;
        } else if (type == BIOS_INFORMATION && !bios_seen) {
            found.bios_date = string_of(s, RELEASE_DATE);
            bios_seen = true;
        } else if (type == BASEBOARD_INFORMATION && !board_seen) {
            found.board_vendor = string_of(s, MANUFACTURER);
            found.board_name = string_of(s, PRODUCT);
            board_seen = true;
        } else if (type == END_OF_TABLE) {
            break;
        }
        at = pair + 2;
    }
    return found;
}

}  // namespace CorvaneLib
