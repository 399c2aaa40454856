// The Windows side of ReportSystem.h: what Wine tells of itself and its host.
#include "system/ReportSystem.h"

#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

// Under Wine, the host's kernel release (uname's), from Wine's own ntdll
// export; on Windows itself there is no Linux kernel: "".
std::string ReportSystem::kernel_release() {
    using HostVersion = void (*)(const char** sysname, const char** release);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return "";
    const auto host_version = reinterpret_cast<HostVersion>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "wine_get_host_version")));
    if (host_version == nullptr) return "";
    const char* sysname = nullptr;
    const char* release = nullptr;
    host_version(&sysname, &release);
    return release != nullptr ? release : "";
}

std::string ReportSystem::wine_version() {
    using WineVersion = const char* (*)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return "";
    const auto version = reinterpret_cast<WineVersion>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "wine_get_version")));
    const char* text = version != nullptr ? version() : nullptr;
    return text != nullptr ? text : "";
}

bool ReportSystem::is_link(const std::string&) { return false; }

}  // namespace CorvaneLib
