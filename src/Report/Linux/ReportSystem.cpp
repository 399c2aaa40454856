#include "Report/ReportSystem.h"

#include <sys/utsname.h>

namespace CorvaneLib {

std::string ReportSystem::kernel_release() {
    struct utsname names;
    if (::uname(&names) != 0) return "";
    return names.release;
}

// A Linux library is never loaded by Wine itself.
std::string ReportSystem::wine_version() { return ""; }

}  // namespace CorvaneLib
