// The Windows side of ReportSystem.h. Under Wine the paths are the Linux
// machine's below "\\?\unix" or "Z:" (MachineFiles builds them from the
// platform object's root), with forward slashes, which become backslashes for Win32
// (a "\\?\" path takes a forward slash as part of a name). The same rules as on
// Linux: only a file on a disk is opened for reading (a FIFO is a pipe and a
// device a character file through Wine), read to its end whatever size it
// reports, never more than one byte past the limit.
#include "Report/ReportSystem.h"

#include <algorithm>
#include <cstring>

#include "Platform/Win32/WindowsApi.h"

namespace CorvaneLib {

namespace {

const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// `text` (UTF-8) in UTF-16, its slashes backslashes; empty when it is not UTF-8.
std::wstring to_wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0], units);
    for (wchar_t& unit : wide) {
        if (unit == L'/') unit = L'\\';
    }
    return wide;
}

std::string to_utf8(const wchar_t* wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(bytes) - 1);
    return text;
}

FileState state_of_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY
               ? FileState::ABSENT
               : FileState::UNREADABLE;
}

// The attributes of what is at `wide`, or INVALID_FILE_ATTRIBUTES.
DWORD attributes_of(const std::wstring& wide) { return GetFileAttributesW(wide.c_str()); }

}  // namespace

FileState ReportSystem::read_file(const std::string& path, std::size_t largest,
                                  std::string& bytes) {
    bytes.clear();
    const std::wstring wide = to_wide(path);
    if (wide.empty()) return FileState::ABSENT;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A directory does not open as a file.
        const DWORD attributes = attributes_of(wide);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return FileState::NOT_REGULAR;
        }
        return state_of_error(error);
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileState::NOT_REGULAR;
    }
    FileState state = FileState::READ;
    char buffer[16 * 1024];
    for (;;) {
        const std::size_t room = std::min(sizeof buffer, largest + 1 - bytes.size());
        DWORD got = 0;
        if (!ReadFile(file, buffer, static_cast<DWORD>(room), &got, nullptr)) {
            state = FileState::UNREADABLE;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
        if (bytes.size() > largest) {
            state = FileState::TOO_LARGE;
            break;
        }
    }
    CloseHandle(file);
    if (state != FileState::READ) bytes.clear();
    return state;
}

FileState ReportSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    const std::wstring wide = to_wide(path);
    if (wide.empty()) return FileState::ABSENT;
    const DWORD attributes = attributes_of(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) return state_of_error(GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FileState::NOT_REGULAR;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW((wide + L"\\*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // Not even "." matched: an empty directory.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? FileState::READ : FileState::UNREADABLE;
    }
    do {
        const std::string name = to_utf8(data.cFileName);
        if (!name.empty() && name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return FileState::READ;
}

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

}  // namespace CorvaneLib
