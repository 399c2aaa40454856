#include "Platform/BatteryReader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "Platform/FileReader.h"
#include "Platform/TextRules.h"

namespace CorvaneLib {

using namespace TextRules;

namespace {

const int BATTERY_COUNT = 10;  // BAT0 .. BAT9

// Marks which of BAT0..BAT9 the directory lists. One listing is cheaper than
// ten lookups. When the directory exists but cannot be listed, every index
// is marked, and the existence test below decides.
void list_candidates(const std::string& directory, bool (&listed)[BATTERY_COUNT]) {
    for (bool& entry : listed) entry = false;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        if (errno != ENOENT && errno != ENOTDIR) {
            for (bool& entry : listed) entry = true;
        }
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == 'B' && name[1] == 'A' && name[2] == 'T' && name[3] >= '0' &&
            name[3] <= '9' && name[4] == '\0') {
            listed[name[3] - '0'] = true;
        }
    }
    ::closedir(dir);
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
    for (int n = 0; n < BATTERY_COUNT; ++n) {
        if (!listed[n]) continue;
        path = directory;
        path += "/BAT";
        path += static_cast<char>('0' + n);
        if (!exists(path)) continue;
        battery->has_battery = true;

        const std::size_t base = path.size();
        path += "/status";
        if (file.read(path, true) && !file.text().empty() && is_on_ac(first_line(file.text()))) {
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
