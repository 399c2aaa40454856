// Queries open their files and close them before returning: a host that
// polls for hours must not run out of file descriptors.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "Answers.h"
#include "QuietStdout.h"

namespace {

// Every open descriptor of this process, with what it refers to.
std::map<int, std::string> open_descriptors() {
    // Keeping the target as well as the number shows a descriptor that was closed and reused for
    // another file.
    std::map<int, std::string> open;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return open;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and "..", which atoi would turn into descriptor 0.
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        // Listing the directory needs a descriptor of its own, which is gone again when the
        // function returns.
        if (fd == own) continue;
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        // readlink adds no NUL, so the length has to be passed along.
        open[fd] = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
    }
    ::closedir(dir);
    return open;
}

std::string describe(const std::map<int, std::string>& descriptors) {
    std::string text;
    for (const auto& [fd, target] : descriptors)
        text += std::to_string(fd) + " -> " + target + "\n";
    return text;
}

}  // namespace

TEST(Resources, TenThousandQueriesLeaveTheSameDescriptorsOpen) {
    ASSERT_TRUE(CorvaneLib::CV_Init());
    // Holds a descriptor of its own and changes what 1 refers to, so it must be in force for both
    // snapshots.
    QuietStdout quiet;
    ask_every_query();  // first use builds the statics and thread-local buffers
    const std::map<int, std::string> before = open_descriptors();

    const int QUERIES = 10000;
    for (int i = 0; i < QUERIES; ++i) {
        // 10000 is 7 * 1428 + 4, so each query runs at least 1428 times and a leak of one
        // descriptor per call would show clearly.
        switch (i % 7) {
            case 0:
                delete CorvaneLib::get_cpu_info();
                break;
            case 1:
                delete CorvaneLib::get_device_info();
                break;
            case 2:
                delete CorvaneLib::get_os_version();
                break;
            case 3:
                delete CorvaneLib::get_battery_status();
                break;
            case 4:
                CorvaneLib::get_is_linux();
                break;
            case 5:
                CorvaneLib::get_is_wine();
                break;
            case 6:
                CorvaneLib::get_is_docked();
                break;
        }
    }

    const std::map<int, std::string> after = open_descriptors();
    // Comes after the second snapshot, since it closes the saved descriptor, and before the
    // printf, which would otherwise go to /dev/null.
    quiet.restore();
    std::printf("%zu descriptors open before and %zu after %d queries\n", before.size(),
                after.size(), QUERIES);
    EXPECT_EQ(before, after) << "before:\n" << describe(before) << "after:\n" << describe(after);
}
