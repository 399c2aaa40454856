#include "Report/ReportSystem.h"

#include <sys/stat.h>
#include <sys/utsname.h>

namespace CorvaneLib {

std::string ReportSystem::kernel_release() {
    struct utsname names;
    if (::uname(&names) != 0) return "";
    return names.release;
}

// A Linux library is never loaded by Wine itself.
std::string ReportSystem::wine_version() { return ""; }

bool ReportSystem::is_link(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace CorvaneLib
