#pragma once

#include <string>
#include <string_view>

namespace CorvaneLib {

// Who made the machine, as its firmware's DMI tables say.
enum class FirmwareVendor { VALVE, OTHER, UNREADABLE };

// The kernel's DMI identity, "/sys/class/dmi/id": one-line files that hold
// the firmware's strings as they are, trailing padding included.
class DmiReader {
public:
    // The vendor in the first line of root + "/sys/class/dmi/id/sys_vendor";
    // UNREADABLE when that file cannot be read: missing, not a regular file,
    // or a failed read (a broken firmware table is no evidence either way).
    // Prints nothing, throws nothing but std::bad_alloc.
    static FirmwareVendor read_vendor(const std::string& root);

    // VALVE when the first line of `text` is "Valve", ignoring trailing blanks;
    // OTHER for anything else, an empty text included.
    static FirmwareVendor parse_vendor(std::string_view text);
};

}  // namespace CorvaneLib
