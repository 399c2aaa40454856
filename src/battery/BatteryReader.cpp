#include "battery/BatteryReader.h"

#include "system/EntryPath.h"
#include "system/FileReader.h"
#include "TextRules.h"

namespace CorvaneLib {

namespace {
const char* const POWER_SUPPLY = "/sys/class/power_supply";
// The members of an entry that are read.
const char* const TYPE = "/type";
const char* const SCOPE = "/scope";
const char* const ONLINE = "/online";
const char* const PRESENT = "/present";
const char* const STATUS = "/status";
const char* const CAPACITY = "/capacity";
const char* const MEMBERS[] = {TYPE, SCOPE, ONLINE, PRESENT, STATUS, CAPACITY};
}  // namespace

const ReadFiles BatteryReader::FILES = {nullptr, 0, POWER_SUPPLY, MEMBERS, 6, nullptr};

using namespace TextRules;

namespace {

const int BATTERY_COUNT = 10;  // BAT0 .. BAT9

// What the one pass over the directory finds.
struct Listing {
    bool listed[BATTERY_COUNT];  // which of BAT0..BAT9 it lists
    bool adapter_online = false;
    // The smallest name, in byte order, of the other entries that are the
    // machine's batteries; empty when there is none.
    std::string other_battery;
};

void mark_all(bool (&listed)[BATTERY_COUNT], bool value) {
    for (bool& entry : listed) entry = value;
}

// n for a name "BATn", else -1.
int battery_index(const char* name) {
    if (name[0] == 'B' && name[1] == 'A' && name[2] == 'T' && name[3] >= '0' && name[3] <= '9' &&
        name[4] == '\0') {
        return name[3] - '0';
    }
    return -1;
}

// Reads `member` ("/type") of the entry; its first line is then
// first_line(file.text()).
bool read_member(DirectoryListing& directory, EntryPath& path, std::string_view member) {
    return directory.read(path.member(member), true);
}

// Looks at the entry `name`, which is not BAT0..BAT9.
//
// A battery of the machine: type "Battery", scope not "Device" (a mouse's or
// a game pad's battery is), present not "0" (an empty bay). Only the one
// with the smallest name is kept.
//
// An adapter that is online: type "Mains" or "USB..." (USB, USB_C, USB_PD,
// USB_PD_DRP...), scope not "Device", and "online" reads as 1 or more (2 is
// a USB port's "online, programmable"). The kernel always writes "type", but
// trees rebuilt from reports often lack it: an entry whose type cannot be
// read is taken for an adapter on its "online" and scope alone. An entry
// whose type reads anything else, "Battery" among them, is never an adapter.
void look_at_entry(const FileReader& file, DirectoryListing& directory, std::string_view name,
                   Listing& found) {
    EntryPath path(name);
    const bool typed = read_member(directory, path, TYPE);
    const std::string_view type = first_line(file.text());
    if (typed && type == "Battery") {
        if (!found.other_battery.empty() && name >= found.other_battery) return;
        const bool device_scope =
            read_member(directory, path, SCOPE) && first_line(file.text()) == "Device";
        if (device_scope) return;
        const bool bay_empty =
            read_member(directory, path, PRESENT) && first_line(file.text()) == "0";
        if (bay_empty) return;
        found.other_battery.assign(name.data(), name.size());
        return;
    }
    if (found.adapter_online || (typed && !BatteryReader::is_adapter_type(type))) return;

    std::int32_t online = 0;
    if (!read_member(directory, path, ONLINE) ||
        parse_int(first_line(file.text()), online) != IntParse::OK || online < 1) {
        return;
    }
    if (read_member(directory, path, SCOPE) && first_line(file.text()) == "Device") return;
    found.adapter_online = true;
}

// Lists the directory once: marks which of BAT0..BAT9 it holds, and looks
// at every other entry as it goes. One listing is cheaper than ten lookups.
// A directory that cannot be listed, or a listing that fails, marks every
// index, and the existence test of read_battery decides.
void list_entries(DirectoryListing& directory, const FileReader& file, Listing& found) {
    if (directory.state() == DirectoryListing::State::UNLISTABLE) {
        mark_all(found.listed, true);
        return;
    }
    while (const char* name = directory.next()) {
        const int index = battery_index(name);
        if (index >= 0) {
            found.listed[index] = true;
        } else {
            look_at_entry(file, directory, name, found);
        }
    }
    if (directory.cut_short()) mark_all(found.listed, true);
}

// Reads the battery `name` into `battery`. True when its capacity gave the
// percentage, which ends the search.
bool read_battery(const FileReader& file, DirectoryListing& directory, std::string_view name,
                  FBattery& battery) {
    EntryPath path(name);
    // A status file that opens shows that the battery exists; the existence
    // test is only needed when it does not open.
    const bool status_read = read_member(directory, path, STATUS);
    if (!status_read && !directory.exists(path.entry())) return false;
    battery.has_battery = true;
    if (status_read && !file.text().empty() && BatteryReader::is_on_ac(first_line(file.text()))) {
        battery.is_connected_to_ac = true;
    }

    return read_member(directory, path, CAPACITY) && !file.text().empty() &&
           BatteryReader::parse_capacity(first_line(file.text()), battery.battery_percent);
}

}  // namespace

bool BatteryReader::is_on_ac(std::string_view status_line) {
    return status_line == "Charging" || status_line == "AC";
}

bool BatteryReader::is_adapter_type(std::string_view type_line) {
    return type_line == "Mains" || type_line.substr(0, 3) == "USB";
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
    FileReader& file = FileReader::for_this_thread();
    {
        // Every file is read relative to the directory: its path is walked once.
        DirectoryListing directory(file, root, POWER_SUPPLY);
        if (directory.state() == DirectoryListing::State::MISSING) return battery;
        Listing found;
        mark_all(found.listed, false);
        list_entries(directory, file, found);
        for (int n = 0; n < BATTERY_COUNT; ++n) {
            if (!found.listed[n]) continue;
            const char name[] = {'B', 'A', 'T', static_cast<char>('0' + n)};
            if (read_battery(file, directory, std::string_view(name, sizeof name), *battery)) break;
        }
        // Another battery only stands in when none of BAT0..BAT9 exists.
        if (!battery->has_battery && !found.other_battery.empty()) {
            read_battery(file, directory, found.other_battery, *battery);
        }
        if (found.adapter_online) battery->is_connected_to_ac = true;
    }
    file.trim();
    return battery;
}

}  // namespace CorvaneLib
