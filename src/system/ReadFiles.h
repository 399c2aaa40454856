#pragma once

#include <cstddef>
#include <string_view>

namespace CorvaneLib {

// The files a reader opens below its root, declared next to it, so that the
// machine report and the probe's dump read again exactly what the readers
// read: whole files, in the order the reader tries them, and a directory
// whose entries it lists, with the members (each "/status" and the like) it
// reads of the entries it looks at.
struct ReadFiles {
    const char* const* files;
    std::size_t file_count;
    const char* directory;  // null when the reader lists none
    const char* const* members;
    std::size_t member_count;
    // Whether the reader reads the members of the entry `name`; null for
    // every entry.
    bool (*looks_at)(std::string_view name);
};

}  // namespace CorvaneLib
