#pragma once

// The few system calls the readers make, in forms that need nothing newer
// than glibc 2.17, so that the library built on a current distribution still
// loads on an old one (Ubuntu 20.04, Debian 11, Steam's runtime containers).
// Newer glibc gave these calls new symbol versions (stat, fstat and fstatat
// 2.33, getdents64 2.30); a library linked against it asks for those, and the
// dynamic loader of an older glibc refuses to load it. (The pthread
// functions are kept to glibc 2.17 at link time: LinkStub/README.md.)
//
// The check that keeps this so: abi/check-glibc-baseline.py (ctest -L abi).

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace CorvaneLib {
namespace LinuxCalls {

#if defined(__x86_64__)
// glibc's stat, fstat, fstatat and getdents64 only pass their arguments to the
// kernel; syscall(2) is as old as glibc itself. On x86-64 the kernel's
// struct stat and struct linux_dirent64 have glibc's struct stat and
// struct dirent64 layouts. Like the glibc functions, each returns -1 with
// errno set on failure.
inline int stat(const char* path, struct stat* info) {
    return static_cast<int>(::syscall(SYS_stat, path, info));
}

inline int fstat(int fd, struct stat* info) {
    return static_cast<int>(::syscall(SYS_fstat, fd, info));
}

inline int fstatat(int directory, const char* path, struct stat* info, int flags) {
    return static_cast<int>(::syscall(SYS_newfstatat, directory, path, info, flags));
}
#elif defined(__aarch64__)
// The same on 64-bit Arm, whose kernel has no SYS_stat (newfstatat from the
// working directory in its place) and whose struct stat is glibc's layout.
inline int stat(const char* path, struct stat* info) {
    return static_cast<int>(::syscall(SYS_newfstatat, AT_FDCWD, path, info, 0));
}

inline int fstat(int fd, struct stat* info) {
    return static_cast<int>(::syscall(SYS_fstat, fd, info));
}

inline int fstatat(int directory, const char* path, struct stat* info, int flags) {
    return static_cast<int>(::syscall(SYS_newfstatat, directory, path, info, flags));
}
#else
// Elsewhere the kernel's calls differ (i386's SYS_fstat
// fills the old struct stat, and it has no SYS_newfstatat): glibc's own
// functions, with the symbol versions of the glibc the library is built on.
inline int stat(const char* path, struct stat* info) { return ::stat(path, info); }

inline int fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

inline int fstatat(int directory, const char* path, struct stat* info, int flags) {
    return ::fstatat(directory, path, info, flags);
}
#endif

// struct linux_dirent64 is the same on every architecture.
inline ssize_t getdents64(int fd, void* buffer, std::size_t size) {
    return static_cast<ssize_t>(::syscall(SYS_getdents64, fd, buffer, size));
}

#if defined(__x86_64__)
static_assert(sizeof(struct stat) == 144, "the x86-64 kernel's struct stat");
#elif defined(__aarch64__)
static_assert(sizeof(struct stat) == 128, "the 64-bit Arm kernel's struct stat");
#endif

}  // namespace LinuxCalls
}  // namespace CorvaneLib
