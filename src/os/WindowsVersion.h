#pragma once

#include <cstdint>

#include "FOSVerInfo.h"

namespace CorvaneLib {

// The numbers of RTL_OSVERSIONINFOEXW (RtlGetVersion), which, unlike
// GetVersionEx, are the system's own whatever the program's manifest says.
struct WindowsVersionNumbers {
    static const std::uint8_t WORKSTATION = 1;  // VER_NT_WORKSTATION

    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint8_t product_type = WORKSTATION;
};

class WindowsVersion {
public:
    // The release record as os-release would put it: name "Windows", id
    // "windows", version the major number, version_id "<major>.<minor>.<build>"
    // ("10.0.22631"), pretty_name the release's name with its build
    // ("Windows 11 (build 22631)"; build 22000 and later of 10.0 is Windows
    // 11), version_codename the feature update ("23H2") when the caller has
    // one. The other fields stay empty.
    static void describe(const WindowsVersionNumbers& numbers, const char* display_version,
                         FOSVerInfo& info);
};

}  // namespace CorvaneLib
