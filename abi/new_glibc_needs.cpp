// A library that asks for what the glibc baseline check must refuse: fstat
// (GLIBC_2.33 from glibc 2.33 on) and the C++ runtime.
#include <sys/stat.h>

#include <string>

extern "C" __attribute__((visibility("default"))) int corvane_needs_new_glibc(int fd) {
    struct stat info;
    std::string text = std::to_string(fd);
    return ::fstat(fd, &info) + static_cast<int>(text.size());
}
