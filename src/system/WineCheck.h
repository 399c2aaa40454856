#pragma once

#include <string>

namespace CorvaneLib {

// Whether the process runs under Wine, and where the Linux machine's files
// are reached from it: one implementation per operating system
// (linux/WineCheck.cpp; win32/WineCheck.cpp and win32/WineDetection.cpp).
namespace WineCheck {

// Whether the process runs under Wine (Proton included). Computed on the
// first call, then fixed; safe from any number of threads. Always false in
// the Linux build: Wine never loads a Linux library.
bool present();

// The root below which the Linux machine's files are read: "" on Linux;
// under Wine "\\?\unix" (Wine's own way to a Unix path, which needs no
// drive letter), else "Z:" (the drive a Wine prefix maps to "/", which
// players and per-game prefixes may remove), whichever first reaches
// /proc/cpuinfo as a file on a disk; null on Windows itself, and under a
// Wine that reaches neither (a sandbox that hides the files): the native
// Windows path answers there. Chosen on the first call, then fixed; safe
// from any number of threads.
const char* linux_files_root();

// linux_files_root(), or "" where that is null: the root of the public
// platform classes when a host makes one itself.
inline std::string files_root() {
    const char* root = linux_files_root();
    return root != nullptr ? root : "";
}

}  // namespace WineCheck

}  // namespace CorvaneLib
