#pragma once

#include <cstddef>

#include "firmware/DmiReader.h"

namespace CorvaneLib {

// Decodes what GetSystemFirmwareTable('RSMB', 0, ...) writes: an 8-byte
// header (calling method, SMBIOS major and minor version, DMI revision, the
// table's length as 32 bits) and then the table, a run of structures. Each
// structure is a 4-byte header (type, length of its formatted part, handle),
// the rest of its formatted part, and its strings, each ended by a NUL, the
// set ended by one more NUL. A string field holds a 1-based number into that
// set; 0 means none. Decoding stops at the end-of-table structure (type 127),
// at the end of the bytes or the header's length, and at the first structure
// that does not fit: what was decoded before it is kept. Never reads outside
// `bytes`. The strings are those Linux shows in /sys/class/dmi/id: the
// System Information's (type 1) manufacturer, product name and version, the
// Baseboard Information's (type 2) manufacturer and product, the BIOS
// Information's (type 0) release date, as they are (untrimmed);
// empty where the table has none. No serial number, UUID or asset tag is
// ever taken.
class SmbiosTable {
public:
    static FirmwareStrings decode(const unsigned char* bytes, std::size_t size);

    // The size of the header before the table.
    static const std::size_t HEADER_SIZE = 8;
};

}  // namespace CorvaneLib
