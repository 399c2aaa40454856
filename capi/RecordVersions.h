#pragma once

#include <cstdint>
#include <initializer_list>

namespace CorvaneLib {

// The bytes a caller's record of `size` bytes gets, by the C interface's
// rule: records only grow, a version at a time, and a caller gets the newest
// version that fits whole in its size, nothing past it (a size between two
// versions gets the older one). `older` holds the sizes of the versions
// before the newest, oldest first; `newest` is the newest version's size.
// The caller's size is at least the first version's (checked before).
inline std::uint32_t fitting_version(std::uint32_t size, std::initializer_list<std::uint32_t> older,
                                     std::uint32_t newest) {
    if (size >= newest) return newest;
    std::uint32_t bytes = older.size() > 0 ? *older.begin() : newest;
    for (const std::uint32_t version : older) {
        if (version <= size) bytes = version;
    }
    return bytes;
}

}  // namespace CorvaneLib
