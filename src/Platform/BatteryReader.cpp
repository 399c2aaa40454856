#include "Platform/BatteryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>

#include "Platform/FileReader.h"
#include "Platform/TextRules.h"

namespace CorvaneLib {

using namespace TextRules;

namespace {

const int BATTERY_COUNT = 10;  // BAT0 .. BAT9

void mark_all(bool (&listed)[BATTERY_COUNT], bool value) {
    for (bool& entry : listed) entry = value;
}

// Marks which of BAT0..BAT9 the directory lists. One listing is cheaper than
// ten lookups. When the directory exists but cannot be listed, every index
// is marked, and the existence test below decides. getdents64 on a plain
// descriptor: opendir would add an fstat and a heap buffer.
void list_candidates(const std::string& directory, bool (&listed)[BATTERY_COUNT]) {
    mark_all(listed, false);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) mark_all(listed, true);
        return;
    }
    alignas(struct dirent64) char buffer[4096];
    for (;;) {
        ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            mark_all(listed, true);
            break;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == 'B' && name[1] == 'A' && name[2] == 'T' && name[3] >= '0' &&
                name[3] <= '9' && name[4] == '\0') {
                listed[name[3] - '0'] = true;
            }
        }
    }
    ::close(fd);
}

// Anything at the path counts, following symbolic links; a dangling link or a
// failed test counts as nothing.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

bool BatteryReader::is_on_ac(std::string_view status_line) {
    return status_line == "Charging" || status_line == "AC";
}

bool BatteryReader::parse_capacity(std::string_view capacity_line, std::uint8_t& percent) {
    std::int32_t value = 0;
    if (parse_int(capacity_line, value) != IntParse::OK) return false;
    if (value < 0) value = 0;
    if (value > 100) value = 100;
    percent = static_cast<std::uint8_t>(value);
    return true;
}

std::shared_ptr<FBattery> BatteryReader::read(const std::string& root) {
    auto battery = std::make_shared<FBattery>();
    const std::string directory = root + "/sys/class/power_supply";
    bool listed[BATTERY_COUNT];
    list_candidates(directory, listed);

    FileReader& file = FileReader::for_this_thread();
    std::string path;
    path.reserve(directory.size() + sizeof("/BAT0/capacity"));
    for (int n = 0; n < BATTERY_COUNT; ++n) {
        if (!listed[n]) continue;
        path = directory;
        path += "/BAT";
        path += static_cast<char>('0' + n);
        const std::size_t base = path.size();

        // A status file that opens shows that the battery exists; the
        // existence test is only needed when it does not open.
        path += "/status";
        const bool status_read = file.read(path, true);
        if (!status_read) {
            path.resize(base);
            if (!exists(path)) continue;
        }
        battery->has_battery = true;
        if (status_read && !file.text().empty() && is_on_ac(first_line(file.text()))) {
            battery->is_connected_to_ac = true;
        }

        path.resize(base);
        path += "/capacity";
        if (file.read(path, true) && !file.text().empty() &&
            parse_capacity(first_line(file.text()), battery->battery_percent)) {
            break;
        }
    }
    file.trim();
    return battery;
}

}  // namespace CorvaneLib
