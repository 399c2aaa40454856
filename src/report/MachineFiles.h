#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "system/FileState.h"

namespace CorvaneLib {

// The report's word for a state: "absent", "unreadable", "not a regular
// file", "not a directory" (for a directory) or "too large"; "" for READ.
// (A link that leads nowhere is LINK_TO_NOTHING.)
const char* state_name(FileState state, bool directory);

struct ReportedFile {
    std::string path;   // as below "/", e.g. "/proc/cpuinfo"
    FileState state;
    std::string bytes;  // with READ: the file's bytes, private values removed
    // A symbolic link that leads nowhere (state UNREADABLE), shown as "a
    // link to nothing": a reader that asks whether the path is there finds it.
    bool link_to_nothing = false;
};

// The report's word for a link that leads nowhere.
extern const char* const LINK_TO_NOTHING;

struct ReportedDirectory {
    std::string path;                // e.g. "/sys/class/power_supply"
    FileState state;                 // READ when listed
    std::vector<std::string> names;  // as shown (see Privacy), sorted
    std::size_t left_out = 0;        // entries beyond the report's limits
};

// Every system path the library's queries read, read again for the machine
// report: the processor, the os-release files, the power supplies and
// display connectors by their listed names, the input devices and the
// firmware vendor, and the container's host description. Nothing else is
// read. What is private in them is left out or stands in (see Privacy).
struct MachineFiles {
    // At most this many entries of a listed directory are reported, those
    // a reader reads first, and no name longer than LONGEST_NAME (the
    // longest a file name can be): the report has a size limit.
    static constexpr std::size_t MOST_ENTRIES = 64;
    static constexpr std::size_t LONGEST_NAME = 255;
    // A power supply's name is shown with stand-ins, which may be longer
    // than what they stand for: from a name this long, never too long a one.
    static constexpr std::size_t LONGEST_POWER_SUPPLY_NAME = 128;

    std::vector<ReportedDirectory> directories;
    std::vector<ReportedFile> files;

    // Reads the files below `root` ("" for "/"); a file of more than
    // `largest` bytes is TOO_LARGE. Never blocks on a FIFO or device, throws
    // nothing but std::bad_alloc.
    static MachineFiles collect(const std::string& root, std::size_t largest);

    // Reads one file without blocking, at most `largest` bytes.
    static FileState read_file(const std::string& path, std::size_t largest, std::string& bytes);

    // The most files collect() reports: its own and each listed entry's.
    static std::size_t most_files();

    // The file's entry, or null.
    const ReportedFile* find(const std::string& path) const;
};

}  // namespace CorvaneLib
