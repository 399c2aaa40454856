#pragma once

#include <string>

namespace CorvaneLib {

// A machine described by a report, standing in for this one: corvane-probe's
// replay of a machine report builds the files of the report into
// `directory` (which holds "proc/cpuinfo" and so on) and makes the
// library's platform object over them with this, before any query; the
// report then gives `kernel_release` as the kernel's. False, changing
// nothing, once the platform object has been made. This is not part of the
// shared library's interface: nothing outside the library's own objects
// (which the probe links) can reach it, and it is called at most once,
// before other threads query.
bool replay_machine(const std::string& directory, const std::string& kernel_release);

}  // namespace CorvaneLib
