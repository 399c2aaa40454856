#pragma once

#include <string>

namespace CorvaneLib {

// A machine described by a report, standing in for this one: corvane-probe's
// replay of a machine report builds the files of the report into a
// directory and names it here, before the platform object is made
// (PlatformChoice.cpp reads it once, to make the object's root). This is
// not part of the shared library's interface: nothing outside the library's
// own objects (which the probe links) can reach it, and it is set at most
// once, before other threads query.
class ReplayedMachine {
public:
    // The platform object made after this reads below `directory` (which
    // holds "proc/cpuinfo" and so on), and the report gives `kernel_release`
    // as the kernel's.
    static void replay(const std::string& directory, const std::string& kernel_release);

    // The replay's directory and kernel release, or null on the real machine.
    static const std::string* replayed_directory();
    static const std::string* replayed_kernel_release();
};

}  // namespace CorvaneLib
