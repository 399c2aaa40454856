#include "Report/ReportSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/LinuxCalls.h"

namespace CorvaneLib {

namespace {

FileState state_of_error(int error) {
    return error == ENOENT || error == ENOTDIR ? FileState::ABSENT : FileState::UNREADABLE;
}

}  // namespace

FileState ReportSystem::read_file(const std::string& path, std::size_t largest,
                                  std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return state_of_error(errno);
    struct stat info;
    if (LinuxCalls::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileState::NOT_REGULAR;
    }
    // /proc and /sys report a size of 0 or 4096: read to the end, but never
    // more than one byte past the limit.
    FileState state = FileState::READ;
    char buffer[16 * 1024];
    for (;;) {
        const std::size_t room = std::min(sizeof buffer, largest + 1 - bytes.size());
        const ssize_t got = ::read(fd, buffer, room);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            state = FileState::UNREADABLE;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > largest) {
            state = FileState::TOO_LARGE;
            break;
        }
    }
    ::close(fd);
    if (state != FileState::READ) bytes.clear();
    return state;
}

FileState ReportSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    // O_DIRECTORY fails at once on anything else, a FIFO included.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat info;
        if (error == ENOTDIR && LinuxCalls::stat(path.c_str(), &info) == 0) {
            return FileState::NOT_REGULAR;
        }
        return state_of_error(error);
    }
    DIR* directory = ::fdopendir(fd);
    if (directory == nullptr) {
        ::close(fd);
        return FileState::UNREADABLE;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(directory);
    return FileState::READ;
}

std::string ReportSystem::kernel_release() {
    struct utsname names;
    if (::uname(&names) != 0) return "";
    return names.release;
}

// A Linux library is never loaded by Wine itself.
std::string ReportSystem::wine_version() { return ""; }

}  // namespace CorvaneLib
