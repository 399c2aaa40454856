// The Win32 side of the file-access seam (FileReader.h). Under Wine the
// Linux machine's files are reached below a root (WineCheck::linux_files_root):
// "\\?\unix/proc/cpuinfo" or "Z:/proc/cpuinfo". The forward slashes become
// backslashes in the UTF-16 path that Win32 gets: an ordinary path takes
// either, a "\\?\" path would take a forward slash as part of a name.
// Texts are UTF-8 here and UTF-16 for Win32.
#include "system/FileReader.h"

#include <cstring>
#include <new>

#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

namespace {
const std::size_t INITIAL_SIZE = 16 * 1024;
const std::size_t LINE_CHUNK = 4096;
// Read by anyone, written or removed by anyone: a system file is never held up.
const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// `text` in UTF-16 in `wide`, NUL-terminated, its slashes backslashes; false
// when it is not UTF-8.
bool to_wide(const char* text, std::wstring& wide) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        wide.clear();
        return true;
    }
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (units <= 0) return false;
    wide.resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, &wide[0], units);
    for (wchar_t& unit : wide) {
        if (unit == L'/') unit = L'\\';
    }
    return true;
}

// The thread-local reader and path buffer below are destroyed when their
// thread ends, by this DLL's code. A host that unloads the DLL (an engine
// reloading its plugins) would leave each thread that queried to run that
// code after it is gone, and the thread would never end. So the DLL pins
// itself in the process before a thread makes either: FreeLibrary then
// leaves it loaded, as -z nodelete does for the Linux libraries.
void stay_loaded() {
    static const bool pinned = [] {
        HMODULE self = nullptr;
        return GetModuleHandleExW(
                   GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                   reinterpret_cast<LPCWSTR>(&stay_loaded), &self) != 0;
    }();
    static_cast<void>(pinned);
}

// The path being opened, in UTF-16: one buffer per thread, kept for the next.
std::wstring& wide_path() {
    stay_loaded();
    thread_local std::wstring path;
    return path;
}

// Only a file on a disk is read. Under Wine a FIFO opens at once and its
// read then waits for ever while a writer holds it: its file type is a pipe.
// A device (/dev/zero, /dev/urandom, a terminal) is a character file. A
// directory does not open without FILE_FLAG_BACKUP_SEMANTICS. The type is
// asked once per file and costs no round trip to the wineserver beyond the
// one the first ReadFile would make; the size is not asked (through Wine,
// that costs more than the open itself), the file is read to its end.
bool is_disk_file(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

FileState state_of_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY
               ? FileState::ABSENT
               : FileState::UNREADABLE;
}
}  // namespace

FileState FileReader::read_file(std::intptr_t, const char* path, bool first_line_only,
                                std::size_t largest, bool with_reason) {
    size_ = 0;
    std::wstring& wide = wide_path();
    if (!to_wide(path, wide) || wide.empty()) return FileState::ABSENT;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (!with_reason) return FileState::UNREADABLE;
        const DWORD error = GetLastError();
        // Nothing there: no directory either, which would have been found
        // and refused (ERROR_ACCESS_DENIED). No second look is needed.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return FileState::ABSENT;
        }
        // A directory does not open as a file.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return FileState::NOT_REGULAR;
        }
        return state_of_error(error);
    }
    return read_open_file(reinterpret_cast<std::intptr_t>(file), first_line_only, largest);
}

FileState FileReader::read_open_file(std::intptr_t handle, bool first_line_only,
                                     std::size_t largest) {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    if (!is_disk_file(file)) {
        CloseHandle(file);
        return FileState::NOT_REGULAR;
    }
    largest = limit(first_line_only, largest);
    FileState state = FileState::READ;
    try {
        state = read_regular_file(handle, 0, first_line_only, largest);
    } catch (const std::bad_alloc&) {
        // No room for even the limit's bytes: this file cannot be read, the
        // rest of the answer can.
        state = FileState::UNREADABLE;
    }
    CloseHandle(file);
    if (state != FileState::READ) size_ = 0;
    return state;
}

FileState FileReader::read_regular_file(std::intptr_t handle, std::size_t, bool first_line_only,
                                        std::size_t largest) {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    if (buffer_.size() < INITIAL_SIZE) buffer_.resize(INITIAL_SIZE);

    // To the end of the file, whatever size it reports: /proc's files report
    // 0 through Wine, and reading "size bytes" would get nothing. A read that
    // fails makes the file one that cannot be read. Never more than one byte
    // past the limit is read; a first line is looked for a page at a time.
    const std::size_t most = largest + 1;
    for (;;) {
        if (size_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        std::size_t room = buffer_.size() - size_;
        if (first_line_only && room > LINE_CHUNK) room = LINE_CHUNK;
        if (room > most - size_) room = most - size_;
        const DWORD ask = room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room);
        DWORD got = 0;
        if (!ReadFile(file, buffer_.data() + size_, ask, &got, nullptr)) {
            return FileState::UNREADABLE;
        }
        if (got == 0) break;
        const char* chunk = buffer_.data() + size_;
        size_ += got;
        if (first_line_only && ended_first_line(chunk, got, largest)) break;
        if (size_ > largest) return FileState::TOO_LARGE;
    }
    return FileState::READ;
}

FileReader& FileReader::for_this_thread() {
    stay_loaded();
    thread_local FileReader reader;
    return reader;
}

// The search's current entry lives in entries_: its WIN32_FIND_DATAW first,
// then its name in UTF-8.
namespace {
const std::size_t NAME_OFFSET = (sizeof(WIN32_FIND_DATAW) + 7) / 8 * 8;
const std::size_t NAME_ROOM = 1024;

WIN32_FIND_DATAW* find_data(char* entries) { return reinterpret_cast<WIN32_FIND_DATAW*>(entries); }
}  // namespace

void DirectoryListing::open(std::string_view root, std::string_view name) {
    static_assert(NAME_OFFSET + NAME_ROOM <= sizeof entries_, "room for an entry and its name");
    path_.assign(root.data(), root.size());
    path_.append(name.data(), name.size());
    std::wstring& wide = wide_path();
    if (!to_wide(path_.c_str(), wide) || wide.empty()) return;
    path_ += '/';

    const std::size_t directory_length = wide.size();
    wide += L"\\*";
    HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, find_data(entries_),
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<std::intptr_t>(search);
        state_ = State::LISTED;
        entries_size_ = 1;  // the first entry is waiting in entries_
        return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        // A directory with nothing in it at all: not even "." matched.
        state_ = State::LISTED;
        ended_ = true;
        return;
    }
    // Missing (ERROR_PATH_NOT_FOUND), a file (ERROR_INVALID_NAME,
    // ERROR_DIRECTORY), or a directory that may not be listed.
    wide.resize(directory_length);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        state_ = State::UNLISTABLE;
    }
}

DirectoryListing::~DirectoryListing() {
    if (state_ == State::LISTED && handle_ != -1) {
        FindClose(reinterpret_cast<HANDLE>(handle_));
    }
}

const char* DirectoryListing::next_opened() {
    if (state_ != State::LISTED || ended_) return nullptr;
    HANDLE search = reinterpret_cast<HANDLE>(handle_);
    WIN32_FIND_DATAW* data = find_data(entries_);
    char* name = entries_ + NAME_OFFSET;
    for (;;) {
        if (entries_size_ == 0 && !FindNextFileW(search, data)) {
            ended_ = true;
            cut_short_ = GetLastError() != ERROR_NO_MORE_FILES;
            return nullptr;
        }
        entries_size_ = 0;  // the next call moves on
        const wchar_t* wide = data->cFileName;
        if (wide[0] == L'.' && (wide[1] == L'\0' || (wide[1] == L'.' && wide[2] == L'\0'))) {
            continue;
        }
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, name,
                                              static_cast<int>(NAME_ROOM), nullptr, nullptr);
        if (bytes <= 0) continue;  // a name no UTF-8 path could open again
        return name;
    }
}

bool DirectoryListing::read_opened(const char* relative, bool first_line_only,
                                   std::size_t largest) {
    if (state_ == State::MISSING) {
        file_.size_ = 0;
        return false;
    }
    const std::size_t length = path_.size();
    path_ += relative;
    const bool read = file_.read_file(FileReader::NO_DIRECTORY, path_.c_str(), first_line_only,
                                      largest) == FileState::READ;
    path_.resize(length);
    return read;
}

bool DirectoryListing::exists_at(const char* path) {
    std::wstring& wide = wide_path();
    return to_wide(path, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DirectoryListing::exists_opened(const char* relative) {
    if (state_ == State::MISSING) return false;
    const std::size_t length = path_.size();
    path_ += relative;
    std::wstring& wide = wide_path();
    const bool converted = to_wide(path_.c_str(), wide);
    path_.resize(length);
    // The attributes are those of the link's target; a dangling link has none.
    return converted && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

FileState DirectoryListing::why_missing(const std::string& path) const {
    std::wstring& wide = wide_path();
    if (!to_wide(path.c_str(), wide) || wide.empty()) return FileState::ABSENT;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return state_of_error(GetLastError());
    return FileState::NOT_REGULAR;  // a file: the listing finds only directories
}

}  // namespace CorvaneLib
