#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "system/FileState.h"

namespace CorvaneLib {

// The one way to the system's files, for the readers, the machine report and
// the probe: a whole file, a file's first line, a file up to a limit with the
// reason when it has no bytes, a directory's entries. Every read has a
// limit: a file that holds more is one that cannot be read (for the one
// field that needed it), and reading it stops one byte past the limit, so
// that a sparse or endless file (a FUSE file of size 0) costs no more than
// the limit's bytes. Every path is a root and a name: the root is
// "" on Linux, "\\?\unix" or "Z:" under Wine (WineCheck::linux_files_root), or a
// test's fixture directory, passed down by the caller; names use forward
// slashes ("/proc/cpuinfo"). There is one implementation per operating
// system, chosen when the library is built: linux/FileReader.cpp and
// win32/FileReader.cpp. Both keep the same rules: only regular files are
// read, and not one byte of anything else, so that a read never blocks and
// never runs forever (a FIFO, device or directory counts as a file that
// cannot be opened); a file is read to its end or its limit, whatever size it reports
// (/proc reports 0); a read that fails makes a file that cannot be read.

// Reads whole files into a buffer that it keeps for the next read, so that
// polling the same files costs no allocation.
class FileReader {
public:
    // The limits a read has unless its caller gives one: a first line is
    // read from a sysfs attribute, which holds at most one page; a whole file
    // is a /proc or /etc file (cpuinfo, input devices, os-release), a few MiB
    // on the largest machines.
    static const std::size_t FIRST_LINE_LIMIT = 4096;
    static const std::size_t WHOLE_FILE_LIMIT = 4 * 1024 * 1024;

    // Reads `path`. Returns false, with an empty text(), when it cannot be
    // opened, is not a regular file, a read fails (EIO), or it holds more
    // than `largest` bytes (0: the limit above for the kind of read): a file
    // that cannot be read is never an empty one. With `first_line_only`,
    // reading stops once a line break has been read, and the limit is the
    // first line's: text() then holds the first line and perhaps more.
    bool read(const std::string& path, bool first_line_only = false, std::size_t largest = 0);

    // Reads root + name, as read() does, with the path built in a buffer kept
    // for the next read.
    bool read_under(std::string_view root, std::string_view name, bool first_line_only = false,
                    std::size_t largest = 0);

    // Reads `path` as read() does, but never more than `largest` bytes: one
    // more makes it TOO_LARGE, and reading stops there. When there are no
    // bytes, says why: ABSENT (nothing there), UNREADABLE, NOT_REGULAR
    // (something other than a regular file, never read) or TOO_LARGE.
    FileState read_at_most(const std::string& path, std::size_t largest);

    // The bytes of the last successful read.
    std::string_view text() const { return std::string_view(buffer_.data(), size_); }

    // Gives back a large buffer after an unusually big file.
    void trim();

    // One reader per thread, reused by every query on that thread.
    static FileReader& for_this_thread();

private:
    friend class DirectoryListing;
    friend class ReadOnce;

    // Reads `path` as read_file() does (NO_DIRECTORY), from this thread's
    // ReadOnce when there is one.
    FileState read_path(const char* path, bool first_line_only, std::size_t largest,
                        bool with_reason);

    // Reads the file that `path` (NUL-terminated) names, relative to the
    // directory `directory` when that is not NO_DIRECTORY (POSIX: a
    // descriptor; Win32 builds whole paths and never passes one).
    // READ, or why not (see read_at_most); Win32 finds out whether a path
    // that does not open is a directory only `with_reason`.
    static const std::intptr_t NO_DIRECTORY = -1;
    FileState read_file(std::intptr_t directory, const char* path, bool first_line_only,
                        std::size_t largest, bool with_reason = false);

    // `largest`, or the usual limit for the kind of read when it is 0.
    static std::size_t limit(bool first_line_only, std::size_t largest);

    // Reads the open file `file` (a descriptor, or a HANDLE) and closes it;
    // `largest` 0 is the usual limit.
    FileState read_open_file(std::intptr_t file, bool first_line_only, std::size_t largest);

    // Reads the open regular file `file` into the buffer, never more than
    // `largest` + 1 bytes; POSIX passes the size the file reports.
    FileState read_regular_file(std::intptr_t file, std::size_t known_size, bool first_line_only,
                                std::size_t largest);

    // Whether `chunk`, the `got` bytes just read at the end of the buffer,
    // holds the file's first line break within its first `largest` bytes;
    // the text is then cut to at most `largest` bytes.
    bool ended_first_line(const char* chunk, std::size_t got, std::size_t largest);

    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::string path_;
};

struct OnceListing;

// One directory under a root, open for listing its entries and for reading
// the files below them ("BAT0/status") relative to it. Entries come in the
// order the file system gives; "." and ".." are left out.
class DirectoryListing {
public:
    enum class State {
        LISTED,      // open: next() gives its entries
        UNLISTABLE,  // it exists but cannot be listed: its entries are reached by name only
        MISSING,     // nothing there, or not a directory
    };

    // Opens root + name, its path built in `file`'s buffer; members are then
    // read into `file`.
    DirectoryListing(FileReader& file, std::string_view root, std::string_view name);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    State state() const { return state_; }

    // The next entry's name, NUL-terminated, valid until the next call; null
    // at the end of the listing, or when it was cut short by an error
    // (cut_short() then says so).
    const char* next();
    bool cut_short() const { return cut_short_; }

    // Reads the file `relative` ("BAT0/status") below the directory into the
    // FileReader, as FileReader::read() does.
    bool read(const char* relative, bool first_line_only, std::size_t largest = 0);

    // Whether anything is at `relative`, following symbolic links: a
    // dangling link, or a failed test, counts as nothing.
    bool exists(const char* relative);

    // The names in the directory `path`, "." and ".." left out, in no order;
    // READ when listed, else why not: ABSENT, UNREADABLE, or NOT_REGULAR
    // (something other than a directory is there).
    static FileState names_in(const std::string& path, std::vector<std::string>& names);

private:
    friend class ReadOnce;

    // Each system's side of the constructor and the calls above (on a
    // directory opened, not one a ReadOnce listed).
    void open(std::string_view root, std::string_view name);
    const char* next_opened();
    bool read_opened(const char* relative, bool first_line_only, std::size_t largest);
    bool exists_opened(const char* relative);
    // Whether anything is at `path`, as exists() tells.
    static bool exists_at(const char* path);

    // Why the directory `path`, which this listing found MISSING, is not
    // there to list: ABSENT, UNREADABLE or NOT_REGULAR.
    FileState why_missing(const std::string& path) const;

    // The listing of this thread's ReadOnce, when there is one (the
    // directory then not opened here), the next of its names, and the
    // directory's path and a slash.
    const OnceListing* once_ = nullptr;
    std::size_t once_next_ = 0;
    std::string once_path_;

    FileReader& file_;
    State state_ = State::MISSING;
    bool cut_short_ = false;
    bool ended_ = false;
    // POSIX: the directory's descriptor, and the error that kept it from
    // opening for listing. Win32: the search handle.
    std::intptr_t handle_ = -1;
    int error_ = 0;
    // POSIX: the entries of the last getdents64 call, and where next() is in
    // them. Win32: the search's current entry, and its name in UTF-8.
    alignas(8) char entries_[4096];
    std::size_t entries_size_ = 0;
    std::size_t entries_offset_ = 0;
    // Win32: the directory's path and a slash, to which a member is appended.
    std::string path_;
};

// What a directory held when a ReadOnce listed it.
struct OnceListing {
    DirectoryListing::State state = DirectoryListing::State::MISSING;
    std::vector<std::string> names;  // in the file system's order
    bool cut_short = false;
    FileState missing = FileState::ABSENT;  // why not, when MISSING
};

// One reading of the machine's files for one answer made of several
// readers' (the machine report): while it lasts, on its thread, each file
// is opened once and each directory listed once, whoever reads it, and a
// later read of the same path is answered from the first one's bytes as a
// read of them would have answered (its limit, its first line). The
// answers are then those of one moment of the machine, and cost one open
// of each of its files. Nested, the outer one stays.
class ReadOnce {
public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;

private:
    friend class FileReader;
    friend class DirectoryListing;

    // A file read whole, up to the largest limit a reader has.
    struct File {
        FileState state = FileState::ABSENT;
        std::string bytes;
    };
    static const std::size_t LIMIT = FileReader::WHOLE_FILE_LIMIT;

    const File& file(const std::string& path);
    const OnceListing& listing(const std::string& path);

    std::map<std::string, File> files_;
    std::map<std::string, OnceListing> listings_;
    FileReader reader_;  // what each file is first read with
    ReadOnce* outer_;
};

}  // namespace CorvaneLib
