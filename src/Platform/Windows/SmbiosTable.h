#pragma once

#include <cstddef>
#include <string>

namespace CorvaneLib {

// The machine's identity strings from its SMBIOS table, named as Linux names
// the files of /sys/class/dmi/id that hold the same strings. Empty where the
// table has none. No serial number, UUID or asset tag is ever taken.
struct SmbiosStrings {
    std::string sys_vendor;    // System Information (type 1): Manufacturer
    std::string product_name;  // System Information: Product Name
    std::string board_vendor;  // Baseboard Information (type 2): Manufacturer
    std::string board_name;    // Baseboard Information: Product
};

// Decodes what GetSystemFirmwareTable('RSMB', 0, ...) writes: an 8-byte
// header (calling method, SMBIOS major and minor version, DMI revision, the
// table's length as 32 bits) and then the table, a run of structures. Each
// structure is a 4-byte header (type, length of its formatted part, handle),
// the rest of its formatted part, and its strings, each ended by a NUL, the
// set ended by one more NUL. A string field holds a 1-based number into that
// set; 0 means none. Decoding stops at the end-of-table structure (type 127),
// at the end of the bytes or the header's length, and at the first structure
// that does not fit: what was decoded before it is kept. Never reads outside
// `bytes`.
class SmbiosTable {
public:
    static SmbiosStrings decode(const unsigned char* bytes, std::size_t size);

    // The size of the header before the table.
    static const std::size_t HEADER_SIZE = 8;
};

}  // namespace CorvaneLib
