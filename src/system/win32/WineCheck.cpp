// The Windows side of WineCheck.h's root; present() is WineDetection.cpp's.
#include "system/WineCheck.h"

#include <string>

#include "system/FileReader.h"

namespace CorvaneLib {

namespace {

// Under Wine, the first root through which /proc/cpuinfo reads as a file on
// a disk (a sandbox may mask it with a device), or null. "\\?\unix" first:
// it needs no drive mapping, and its opens cost a little less than Z:'s
// (scripts/bench-wine.sh compares the two).
const char* find_linux_files_root() {
    if (!WineCheck::present()) return nullptr;
    FileReader probe;
    for (const char* root : {"\\\\?\\unix", "Z:"}) {
        if (probe.read(std::string(root) + "/proc/cpuinfo", true)) return root;
    }
    return nullptr;
}

}  // namespace

const char* WineCheck::linux_files_root() {
    static const char* const root = find_linux_files_root();
    return root;
}

}  // namespace CorvaneLib
