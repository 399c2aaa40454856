#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "system/ReadFiles.h"

namespace CorvaneLib {

// Who made the machine, as its firmware's DMI tables say.
enum class FirmwareVendor { VALVE, OTHER, UNREADABLE };

// The firmware's names of the machine and its main board, its product
// version and its BIOS's date, trimmed of the blanks and line break around
// them; empty where the file cannot be read.
struct FirmwareStrings {
    std::string sys_vendor;
    std::string product_name;
    std::string board_vendor;
    std::string board_name;
    // Initialised here, so that a list of the four names above still
    // makes the whole value.
    std::string product_version = {};  // "Legion Go 8APU1"
    std::string bios_date = {};        // "05/24/2018"
    // sys_vendor's maker as read_vendor() judges it, where the file was read.
    FirmwareVendor vendor = FirmwareVendor::UNREADABLE;
};

// The kernel's DMI identity, "/sys/class/dmi/id": one-line files that hold
// the firmware's strings as they are, trailing padding included.
class DmiReader {
public:
    // The files read: the firmware's names (never a serial number's file).
    static const ReadFiles FILES;

    // The vendor in the first line of root + "/sys/class/dmi/id/sys_vendor";
    // UNREADABLE when that file cannot be read: missing, not a regular file,
    // or a failed read (a broken firmware table is no evidence either way).
    // Prints nothing, throws nothing but std::bad_alloc.
    static FirmwareVendor read_vendor(const std::string& root);

    // VALVE when the first line of `text` is "Valve", ignoring trailing blanks;
    // OTHER for anything else, an empty text included.
    static FirmwareVendor parse_vendor(std::string_view text);

    // The first lines of root + "/sys/class/dmi/id/" sys_vendor,
    // product_name, board_vendor, board_name, product_version and bios_date,
    // each by parse_string(). No serial number file is read. Prints nothing.
    static FirmwareStrings read_strings(const std::string& root);

    // The first line of `text` without the blanks (and a carriage return)
    // at either end.
    static std::string_view parse_string(std::string_view text);

    // The files of the strings in the order of FirmwareStrings, for the
    // machine report and dump.
    static constexpr std::size_t STRING_COUNT = 6;
    static const char* const STRING_FILES[STRING_COUNT];
};

}  // namespace CorvaneLib
