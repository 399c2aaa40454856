// Fuzzes the names a report and a dump give power-supply entries. The input
// is one name a line; a line that begins with '*' is a device's own battery
// (scope "Device"), of at most the length a report lists. Whatever the
// names, the shown ones must be as many,
// distinct, each one plain file name, hold no hardware address and no word
// that reads as a serial number, keep BAT0..BAT9, keep the order of the
// entries the battery reader may take (it takes the smallest name), and
// stay as they are when shown again (a replayed report reports alike).
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "report/MachineFiles.h"
#include "report/Privacy.h"

using namespace CorvaneLib;

namespace {

bool plain_name(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool is_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A word of ten letters and digits or more, three of them digits.
bool holds_serial_word(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size()) {
        std::size_t end = i;
        std::size_t digits = 0;
        while (end < name.size() && is_alphanumeric(name[end])) {
            if (name[end] >= '0' && name[end] <= '9') ++digits;
            ++end;
        }
        if (end - i >= 10 && digits >= 3) return true;
        i = end == i ? i + 1 : end;
    }
    return false;
}

bool is_battery_name(const std::string& name) {
    return name.size() == 4 && name.compare(0, 3, "BAT") == 0 && name[3] >= '0' && name[3] <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input =
        size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    // Listed names are distinct and sorted; a byte 0x01 leaves no name
    // between "" and "\x01", which no kernel makes.
    std::set<std::string> listed;
    std::set<std::string> devices;
    std::size_t start = 0;
    while (start <= input.size() && listed.size() < 64) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string name = input.substr(start, end - start);
        start = end + 1;
        const bool device = !name.empty() && name[0] == '*';
        if (device) name.erase(0, 1);
        // The report lists no longer name.
        if (!plain_name(name) || name.size() > MachineFiles::LONGEST_POWER_SUPPLY_NAME ||
            name.find('\x01') != std::string::npos) {
            continue;
        }
        if (listed.insert(name).second && device) devices.insert(name);
    }
    const std::vector<std::string> names(listed.begin(), listed.end());
    std::vector<bool> device_scope;
    for (const std::string& name : names) device_scope.push_back(devices.count(name) > 0);

    StandIns stand_ins;
    const std::vector<std::string> shown = Privacy::power_supply_names(names, device_scope, stand_ins);
    fuzz_require(shown.size() == names.size(), "another count of names");
    fuzz_require(std::set<std::string>(shown.begin(), shown.end()).size() == shown.size(),
                 "two entries shown by one name");
    std::string previous;
    bool first = true;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        fuzz_require(plain_name(shown[i]), "a shown name is no file name");
        fuzz_require(!Privacy::holds_hardware_address(shown[i]), "an address is shown");
        fuzz_require(!holds_serial_word(shown[i]), "a serial number is shown");
        if (is_battery_name(names[i])) fuzz_require(shown[i] == names[i], "BATn renamed");
        if (device_scope[i]) continue;
        fuzz_require(first || previous < shown[i], "the battery reader's order changed");
        previous = shown[i];
        first = false;
    }

    // Shown again, listed in their sorted order.
    std::vector<std::size_t> order(shown.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return shown[a] < shown[b]; });
    std::vector<std::string> again_names;
    std::vector<bool> again_scope;
    for (std::size_t i : order) {
        again_names.push_back(shown[i]);
        again_scope.push_back(device_scope[i]);
    }
    StandIns again;
    fuzz_require(Privacy::power_supply_names(again_names, again_scope, again) == again_names,
                 "the names shown change when shown again");
    return 0;
}
