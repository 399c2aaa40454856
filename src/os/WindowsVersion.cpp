/*
 * Fills the release record from the numbers Windows reports, so that callers see the same fields
 * as on a Linux machine. describe() makes no system call: it formats what it is handed, and takes
 * the readable name from release_name(), which falls back to the bare numbers for a release it
 * does not list.
 */
#include "os/WindowsVersion.h"

#include <limits>
#include <string>

namespace CorvaneLib {

namespace {

const std::uint32_t FIRST_WINDOWS_11_BUILD = 22000;

// "6.0"
std::string numbers_text(std::uint32_t major, std::uint32_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

// The release a workstation's version numbers name; server releases share
// their numbers with workstation ones and are told apart by the product type.
std::string release_name(const WindowsVersionNumbers& numbers) {
    // Any product type but WORKSTATION counts as a server, 0 included.
    const bool server = numbers.product_type != WindowsVersionNumbers::WORKSTATION;
    const std::uint32_t major = numbers.major;
    const std::uint32_t minor = numbers.minor;
    if (server) {
        return major == 10 && minor == 0 ? "Windows Server"
                                         : "Windows Server " + numbers_text(major, minor);
    }
    if (major == 10 && minor == 0) {
        // Both releases report 10.0, so only the build separates them: 19045 gives "Windows 10",
        // 22631 gives "Windows 11".
        return numbers.build >= FIRST_WINDOWS_11_BUILD ? "Windows 11" : "Windows 10";
    }
    if (major == 6 && minor == 3) return "Windows 8.1";
    if (major == 6 && minor == 2) return "Windows 8";
    if (major == 6 && minor == 1) return "Windows 7";
    return "Windows " + numbers_text(major, minor);
}

}  // namespace

void WindowsVersion::describe(const WindowsVersionNumbers& numbers, const char* display_version,
                              FOSVerInfo& info) {
    info.name = FString("Windows");
    info.id = FString("windows");
    const std::uint32_t most = std::numeric_limits<std::int32_t>::max();
    // Capped before the cast, since a major above 2147483647 does not fit the signed field.
    info.version = static_cast<std::int32_t>(numbers.major < most ? numbers.major : most);
    const std::string build = std::to_string(numbers.build);
    info.version_id = FString(numbers_text(numbers.major, numbers.minor) + "." + build);
    info.pretty_name = FString(release_name(numbers) + " (build " + build + ")");
    info.version_codename = FString(display_version != nullptr ? display_version : "");
}

}  // namespace CorvaneLib
