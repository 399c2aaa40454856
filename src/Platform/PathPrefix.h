#pragma once

#include <string>

#include "Platform/System.h"
#include "Platform/SystemRoot.h"

namespace CorvaneLib {

// The root below which the readers find the system's files: a replayed
// machine's directory, else System::linux_files_root() ("" on Linux, under
// Wine "\\?\unix" or "Z:"; "" where there is none). Those roots fit a
// std::string's own storage, so no allocation is made on a real machine.
inline std::string path_prefix() {
    if (const std::string* replayed = SystemRoot::replayed_directory()) return *replayed;
    const char* root = System::linux_files_root();
    return root != nullptr ? root : "";
}

}  // namespace CorvaneLib
