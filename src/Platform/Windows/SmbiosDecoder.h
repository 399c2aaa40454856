#pragma once

#include <cstddef>
#include <vector>

#include "Platform/DmiReader.h"

namespace CorvaneLib {

// The firmware's SMBIOS tables as GetSystemFirmwareTable('RSMB') returns
// them: a RawSMBIOSData header (calling method, major and minor version,
// DMI revision, a 32-bit little-endian length) and that many bytes of
// structures. Each structure is a type, a length, a handle, the formatted
// area, then its strings, each NUL-terminated, the set ended by a second NUL.
class SmbiosDecoder {
public:
    static constexpr std::size_t HEADER_SIZE = 8;

    // The names Linux shows in /sys/class/dmi/id: sys_vendor and
    // product_name from the first System Information structure (type 1),
    // board_vendor and board_name from the first Baseboard structure (type
    // 2), trimmed as DmiReader trims the files. No serial number is read. A
    // structure that runs past the table ends the walk; what was found
    // before it stands. Never reads past `size` bytes.
    static FirmwareStrings decode(const unsigned char* bytes, std::size_t size);
    static FirmwareStrings decode(const std::vector<unsigned char>& bytes) {
        return decode(bytes.data(), bytes.size());
    }
};

}  // namespace CorvaneLib
