/*
 * Walks the firmware's table one structure at a time and copies out the maker and product strings
 * of the first system and the first baseboard structure. The formatted area holds only string
 * numbers, which string_at resolves by stepping through the NUL-ended strings behind it. The views
 * it returns point into the caller's bytes and become owned strings through
 * DmiReader::parse_string.
 */
#include "Platform/Windows/SmbiosDecoder.h"

#include <cstring>
#include <string_view>

namespace CorvaneLib {

namespace {

const unsigned char SYSTEM_INFORMATION = 1;
const unsigned char BASEBOARD = 2;
const unsigned char END_OF_TABLE = 127;
// Both structures name their maker at offset 4 and their product at 5.
const std::size_t MANUFACTURER = 4;
const std::size_t PRODUCT = 5;
const std::size_t STRUCTURE_HEADER = 4;  // type, length, handle

// The structure's string number `index` (1-based; 0 is none), from its
// string set [strings, end).
std::string_view string_at(const unsigned char* strings, const unsigned char* end,
                           unsigned index) {
    if (index == 0) return {};
    const unsigned char* at = strings;
    // A number past the last string meets the set's closing NUL and gives an empty view. In the
    // set "AB\0CD\0\0", number 2 passes over AB and returns CD; number 3 returns nothing.
    for (unsigned n = 1; at < end && *at != 0; ++n) {
        const void* nul = std::memchr(at, 0, static_cast<std::size_t>(end - at));
        if (nul == nullptr) return {};
        const auto* stop = static_cast<const unsigned char*>(nul);
        if (n == index) {
            return std::string_view(reinterpret_cast<const char*>(at),
                                    static_cast<std::size_t>(stop - at));
        }
        at = stop + 1;
    }
    return {};
}

}  // namespace

FirmwareStrings SmbiosDecoder::decode(const unsigned char* bytes, std::size_t size) {
    FirmwareStrings found;
    if (bytes == nullptr || size < HEADER_SIZE) return found;
    const std::size_t length = static_cast<std::size_t>(bytes[4]) | bytes[5] << 8 |
                               static_cast<std::size_t>(bytes[6]) << 16 |
                               static_cast<std::size_t>(bytes[7]) << 24;
    const unsigned char* at = bytes + HEADER_SIZE;
    // The smaller of the header's length and the bytes at hand bounds the walk: a length of 500 in
    // a 108-byte buffer leaves 100 bytes of structures.
    const unsigned char* const end = at + (length < size - HEADER_SIZE ? length : size - HEADER_SIZE);
    bool system_seen = false, board_seen = false;
    while (static_cast<std::size_t>(end - at) >= STRUCTURE_HEADER) {
        const unsigned char type = at[0];
        const std::size_t formatted = at[1];
        if (formatted < STRUCTURE_HEADER || formatted > static_cast<std::size_t>(end - at)) break;
        const unsigned char* strings = at + formatted;
        // The string set ends at the first double NUL (an empty set is two NULs).
        const unsigned char* next = nullptr;
        for (const unsigned char* p = strings; p + 1 < end; ++p) {
            if (p[0] == 0 && p[1] == 0) {
                next = p + 2;
                break;
            }
        }
        if (next == nullptr) break;
        if ((type == SYSTEM_INFORMATION && !system_seen) || (type == BASEBOARD && !board_seen)) {
            std::string_view maker, product;
            // A structure of length 5 covers the maker's offset 4 but not the product's 5, so its
            // product stays empty instead of being read from the string set.
            if (formatted > MANUFACTURER) maker = string_at(strings, next, at[MANUFACTURER]);
            if (formatted > PRODUCT) product = string_at(strings, next, at[PRODUCT]);
            std::string& maker_field = type == SYSTEM_INFORMATION ? found.sys_vendor
                                                                  : found.board_vendor;
            std::string& product_field = type == SYSTEM_INFORMATION ? found.product_name
                                                                    : found.board_name;
            // The first structure of a type settles both fields even when they come out empty; a
            // second baseboard is not consulted.
            maker_field = DmiReader::parse_string(maker);
            product_field = DmiReader::parse_string(product);
            (type == SYSTEM_INFORMATION ? system_seen : board_seen) = true;
        }
        if (type == END_OF_TABLE || (system_seen && board_seen)) break;
        at = next;
    }
    return found;
}

}  // namespace CorvaneLib
