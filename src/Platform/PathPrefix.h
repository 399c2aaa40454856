#pragma once

#include <string>

#include "Platform/SystemRoot.h"
#include "Platform/WineUtilities.h"

namespace CorvaneLib {

// The root below which the readers find the system's files: under Wine the
// host's root directory is the "Z:" drive; a replayed machine's is its
// directory. The first two fit a std::string's own storage, so no
// allocation is made on a real machine.
inline std::string path_prefix() {
    if (const std::string* replayed = SystemRoot::replayed_directory()) return *replayed;
    return WineUtilities::is_wine_present() ? "Z:" : "";
}

}  // namespace CorvaneLib
