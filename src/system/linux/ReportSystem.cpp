#include "system/ReportSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include "system/linux/LinuxCalls.h"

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
    // fstatat, not lstat: the library asks only for glibc's old symbol versions.
    return LinuxCalls::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

}  // namespace CorvaneLib
