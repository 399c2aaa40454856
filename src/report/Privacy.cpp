#include "report/Privacy.h"

#include <algorithm>
#include <cstdio>

#include "report/EdidPrivacy.h"
#include "TextRules.h"

namespace CorvaneLib {

using namespace TextRules;

namespace {

const std::size_t SEPARATED_SIZE = 17;  // "dc:0c:2d:9f:13:a7"
const std::size_t BARE_SIZE = 12;       // "dc0c2d9f13a7"

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Six hex pairs at `at`, joined by the separator that follows the first.
bool is_separated_address_at(std::string_view text, std::size_t at) {
    if (text.size() - at < SEPARATED_SIZE) return false;
    const char separator = text[at + 2];
    if (separator != ':' && separator != '-') return false;
    for (std::size_t i = 0; i < SEPARATED_SIZE; ++i) {
        const char c = text[at + i];
        if (i % 3 == 2 ? c != separator : !is_hex(c)) return false;
    }
    return true;
}

// Twelve hex digits at `at` with none just before or after: a longer run is
// a serial number or a bitmap, no address.
bool is_bare_address_at(std::string_view text, std::size_t at) {
    if (text.size() - at < BARE_SIZE || (at > 0 && is_hex(text[at - 1]))) return false;
    for (std::size_t i = 0; i < BARE_SIZE; ++i) {
        if (!is_hex(text[at + i])) return false;
    }
    return at + BARE_SIZE == text.size() || !is_hex(text[at + BARE_SIZE]);
}

// One line of `text` with its line break, and the line without it and
// without a carriage return before it.
struct Line {
    std::string_view whole;
    std::string_view body;
    std::string_view ending;  // "\r\n", "\n", "\r" or ""
};

bool take_line(std::string_view& text, Line& line) {
    if (text.empty()) return false;
    const std::size_t newline = text.find('\n');
    const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    line.whole = text.substr(0, length);
    std::size_t body = newline == std::string_view::npos ? length : newline;
    if (body > 0 && line.whole[body - 1] == '\r') --body;
    line.body = line.whole.substr(0, body);
    line.ending = line.whole.substr(body);
    text.remove_prefix(length);
    return true;
}

// The first line with its line break.
std::string first_line_of(std::string_view text) {
    Line line;
    if (!take_line(text, line)) return std::string();
    return std::string(line.whole);
}

bool is_blank_line(std::string_view body) {
    return std::all_of(body.begin(), body.end(), [](char c) { return is_blank(c) || c == '\r'; });
}

// The value after "<letter>:", blanks and `name` ("Uniq="), or the rest of
// the line when `name` is not there.
std::string_view value_after(std::string_view body, std::string_view name) {
    std::string_view rest = strip_leading_blanks(body.substr(2));
    if (rest.substr(0, name.size()) == name) rest.remove_prefix(name.size());
    return rest;
}

// The bus of a device's "I: Bus=0005 ..." line.
enum class Bus { UNKNOWN, BLUETOOTH, OTHER };

Bus bus_of(std::string_view body) {
    const std::string_view rest = strip_leading_blanks(body.substr(2));
    if (rest.size() < 8 || rest.substr(0, 4) != "Bus=") return Bus::UNKNOWN;
    unsigned bus = 0;
    for (std::size_t i = 4; i < 8; ++i) {
        if (!is_hex(rest[i])) return Bus::UNKNOWN;
        const char c = lower(rest[i]);
        bus = bus << 4 | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return bus == 0x05 ? Bus::BLUETOOTH : Bus::OTHER;
}

// The os-release keys the reader takes.
const char* const OS_RELEASE_KEYS[] = {"NAME",        "ID",         "VERSION_ID", "VERSION_CODENAME",
                                       "PRETTY_NAME", "VARIANT_ID", "VERSION"};

// The /proc/cpuinfo keys the processor reader takes, and those of an Arm
// processor's blocks, which tell its cores apart.
const char* const CPUINFO_KEYS[] = {"vendor_id",       "model name",       "cpu cores",
                                    "siblings",        "flags",            "physical id",
                                    "processor",       "CPU implementer",  "CPU architecture",
                                    "CPU variant",     "CPU part",         "CPU revision",
                                    "Features"};

// "key: value" or "key\t\t: value" as the processor reader matches a key,
// also "key" and a NUL byte before the colon.
bool has_cpuinfo_key(std::string_view line, std::string_view key) {
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0) return false;
    std::size_t colon = key.size();
    if (line[colon] == '\0') return line.find(':', colon) != std::string_view::npos;
    while (colon < line.size() && is_blank(line[colon])) ++colon;
    return colon < line.size() && line[colon] == ':';
}

// The number the os-release reader takes from a VERSION value, as the
// shortest value that gives it: its sign and digits ("VERSION=\"1.0\rX=y\""
// is "1"), "?" for a value that gives none. The rest of the value is read
// by nothing.
std::string version_number(std::string_view value) {
    value = strip_trailing_blanks(strip_leading_blanks(value));
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
        value = value.size() == 1 ? std::string_view() : value.substr(1, value.size() - 2);
    }
    std::size_t i = 0;
    while (i < value.size() && is_space(value[i])) ++i;
    const std::size_t sign = i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    const std::size_t first_digit = i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
    if (i == first_digit) return "?";
    return std::string(value.substr(sign, i - sign));
}

// "<prefix><digits>": a stand-in this file made, which a report replayed
// and reported again keeps, so that its second report is its first.
bool is_numbered(std::string_view text, std::string_view prefix) {
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_address_stand_in(std::string_view text) {
    return text.size() == SEPARATED_SIZE && text.substr(0, 12) == "XX:XX:XX:XX:" &&
           is_hex(text[12]) && is_hex(text[13]) && text[14] == ':' && is_hex(text[15]) &&
           is_hex(text[16]);
}

bool is_battery_name(const std::string& name) {
    return name.size() == 4 && name.compare(0, 3, "BAT") == 0 && name[3] >= '0' && name[3] <= '9';
}

bool is_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A word of letters and digits that reads as a serial number: ten or more,
// with at least three digits ("FXB996050187C"). Driver names are shorter.
bool is_serial_word(std::string_view word) {
    if (word.size() < 10) return false;
    return std::count_if(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 3;
}

// A name that sorts after `after` and before `*before` (when given), made
// of `after` and one more character that is no letter, digit, '/' or '.',
// so that it holds no address or serial number and names one entry. Empty
// when there is none.
std::string name_between(const std::string& after, const std::string* before) {
    const auto usable = [](int c) {
        return c > 0 && !is_alphanumeric(static_cast<char>(c)) && c != '/' && c != '.';
    };
    if (before == nullptr) return after + "+";
    const std::string& b = *before;
    std::size_t p = 0;
    while (p < after.size() && p < b.size() && after[p] == b[p]) ++p;
    if (p < after.size()) {  // after[p] < b[p]: anything after `after` will do
        return after + "+";
    }
    if (p >= b.size()) return std::string();  // `before` is no greater
    for (int c = static_cast<unsigned char>(b[p]) - 1; c > 0; --c) {
        if (usable(c)) return after + static_cast<char>(c);
    }
    return std::string();
}

}  // namespace

bool Privacy::find_hardware_address(std::string_view text, std::size_t from, std::size_t& at,
                                    std::size_t& length) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!is_hex(text[i])) continue;
        if (is_separated_address_at(text, i)) {
            // A longer run of pairs is taken whole ("dc:0c:2d:ff:fe:9f:13:a7",
            // an EUI-64): no part of it is left to show.
            const char separator = text[i + 2];
            at = i;
            length = SEPARATED_SIZE;
            while (text.size() - at - length >= 3 && text[at + length] == separator &&
                   is_hex(text[at + length + 1]) && is_hex(text[at + length + 2])) {
                length += 3;
            }
            return true;
        }
        if (is_bare_address_at(text, i)) {
            at = i;
            length = BARE_SIZE;
            return true;
        }
    }
    return false;
}

bool Privacy::holds_hardware_address(std::string_view text) {
    std::size_t at = 0, length = 0;
    return find_hardware_address(text, 0, at, length);
}

std::string Privacy::file(std::string_view path, std::string_view bytes, StandIns& stand_ins) {
    if (path == "/proc/bus/input/devices") return input_devices(bytes, stand_ins);
    if (path == "/proc/cpuinfo") return cpuinfo(bytes);
    if (path == "/run/host/os-release" || path == "/etc/os-release" ||
        path == "/usr/lib/os-release") {
        return os_release(bytes);
    }
    if (path == "/run/host/container-manager") return container_manager(bytes);
    if (path == "/sys/class/dmi/id/product_name" || path == "/sys/class/dmi/id/board_name") {
        return firmware_name(bytes);
    }
    // The vendors are compared on their first line alone, as it is.
    if (path == "/sys/class/dmi/id/sys_vendor" || path == "/sys/class/dmi/id/board_vendor") {
        return first_line_of(bytes);
    }
    // A panel's EDID with what the panel decoder reads.
    const std::string_view EDID = "/edid";
    if (path.size() > EDID.size() && path.substr(path.size() - EDID.size()) == EDID) {
        return EdidPrivacy::shown(bytes);
    }
    return std::string(bytes);
}

std::string Privacy::input_devices(std::string_view text, StandIns& stand_ins) {
    std::string out;
    out.reserve(text.size());
    Bus bus = Bus::UNKNOWN;  // of the device whose lines these are
    Line line;
    while (take_line(text, line)) {
        const std::string_view body = line.body;
        if (is_blank_line(body)) {  // between two devices
            bus = Bus::UNKNOWN;
            out.append(line.whole.data(), line.whole.size());
            continue;
        }
        // The reader skips any other line, so leaving it out changes nothing.
        if (body.size() < 2 || body[1] != ':') continue;
        std::string shown;
        switch (body[0]) {
            case 'I':  // begins a device, as for the reader
                bus = bus_of(body);
                [[fallthrough]];
            case 'S':
            case 'B':
                out.append(line.whole.data(), line.whole.size());
                continue;
            case 'N':
                // No reader looks at a name, on any bus: a USB or virtual
                // device's name tells whose it is as well ("Alice's pad",
                // an address inside it).
                if (StandIns::is_device_name(value_after(body, "Name="))) {
                    out.append(line.whole.data(), line.whole.size());
                    continue;
                }
                shown = "N: Name=\"" +
                        stand_ins.device_name(value_after(body, "Name="), bus == Bus::BLUETOOTH) +
                        "\"";
                break;
            case 'P': {
                const std::string_view value = value_after(body, "Phys=");
                std::size_t at = 0, length = 0;
                // No reader looks at it: only the address, which tells two
                // devices of one adapter, is shown, as its stand-in.
                if (is_address_stand_in(value)) {
                    out.append(line.whole.data(), line.whole.size());
                    continue;
                }
                if (!find_hardware_address(value, 0, at, length)) continue;
                shown = "P: Phys=" + stand_ins.address(value.substr(at, length));
                break;
            }
            case 'U': {
                const std::string_view value = value_after(body, "Uniq=");
                std::size_t at = 0, length = 0;
                shown = "U: Uniq=";
                if (find_hardware_address(value, 0, at, length)) {
                    shown += stand_ins.address(value.substr(at, length));
                } else if (is_address_stand_in(value) || is_numbered(value, "serial-")) {
                    shown.append(value.data(), value.size());
                } else if (!value.empty()) {
                    shown += stand_ins.serial(value);
                }
                break;
            }
            default:  // "H:" and anything else no reader looks at
                continue;
        }
        out += shown;
        out.append(line.ending.data(), line.ending.size());
    }
    return out;
}

std::string Privacy::os_release(std::string_view text) {
    // The reader takes the last line of a key whose value is not empty.
    std::vector<std::string> lines;
    std::vector<std::string_view> keys;
    Line line;
    while (take_line(text, line)) {
        // The line as the reader splits the text: at '\n' alone.
        std::string_view read = line.whole;
        if (!read.empty() && read.back() == '\n') read.remove_suffix(1);
        const std::size_t equals = read.find('=');
        if (equals == std::string_view::npos || equals + 1 == read.size()) continue;
        // The key as the reader compares it: up to a NUL byte.
        const std::string_view key = until_nul(read.substr(0, equals));
        const bool kept = std::any_of(std::begin(OS_RELEASE_KEYS), std::end(OS_RELEASE_KEYS),
                                      [&](const char* name) { return key == name; });
        if (!kept) continue;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) {
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        keys.push_back(key);
        if (key == "VERSION" && read.find('\r') != std::string_view::npos) {
            // Only its number is read: a carriage return inside the value
            // (which a viewer takes for a line break) carries nothing out.
            lines.push_back("VERSION=" + version_number(read.substr(equals + 1)) +
                            (line.whole.back() == '\n' ? "\n" : ""));
        } else {
            lines.emplace_back(line.whole);
        }
    }
    std::string out;
    for (const std::string& kept : lines) out += kept;
    return out;
}

std::string Privacy::cpuinfo(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Line line;
    while (take_line(text, line)) {
        const bool kept =
            is_blank_line(line.body) ||
            std::any_of(std::begin(CPUINFO_KEYS), std::end(CPUINFO_KEYS),
                        [&](const char* key) { return has_cpuinfo_key(line.body, key); });
        if (kept) out.append(line.whole.data(), line.whole.size());
    }
    return out;
}

std::string Privacy::firmware_name(std::string_view text) {
    Line line;
    if (!take_line(text, line)) return std::string();
    std::string_view name = line.body;
    while (!name.empty() && (is_blank(name.front()) || name.front() == '\r')) name.remove_prefix(1);
    while (!name.empty() && (is_blank(name.back()) || name.back() == '\r')) name.remove_suffix(1);
    return std::string(name) + "\n";
}

std::string Privacy::container_manager(std::string_view text) { return first_line_of(text); }

std::vector<std::string> Privacy::power_supply_names(const std::vector<std::string>& names,
                                                     const std::vector<bool>& device_scope,
                                                     StandIns& stand_ins) {
    std::vector<std::string> shown(names.size());
    std::vector<bool> renamed(names.size(), false);
    std::vector<bool> changed(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool device = i < device_scope.size() && device_scope[i];
        // A stand-in of an earlier report ("device-battery-12") stays.
        const bool stand_in = device && is_numbered(names[i], "device-battery-") &&
                              names[i].size() <= std::string("device-battery-9999").size();
        renamed[i] = device && !is_battery_name(names[i]) && !stand_in;
        if (renamed[i]) continue;
        shown[i] = stand_in ? names[i] : stand_ins.replace_private(names[i]);
        changed[i] = shown[i] != names[i];
    }
    // The battery reader takes the smallest name of a battery of the
    // machine: the names it may take keep their order. A stand-in that would
    // sort elsewhere (or as another entry's) gets a name between its
    // neighbours' in place of it.
    std::string previous;  // the shown name of the entry before, kept or not
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (renamed[i]) continue;
        if (changed[i]) {
            const std::string* next = nullptr;  // the next name kept as it is
            for (std::size_t k = i + 1; k < names.size() && next == nullptr; ++k) {
                if (!renamed[k] && !changed[k]) next = &names[k];
            }
            const bool in_order =
                shown[i] > previous && (next == nullptr || shown[i] < *next);
            if (!in_order) {
                const std::string between = name_between(previous, next);
                if (!between.empty()) shown[i] = between;
            }
        }
        previous = shown[i];
    }
    // Numbered in sorted order, passing over a name another entry keeps.
    std::size_t number = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!renamed[i]) continue;
        for (;;) {
            shown[i] = "device-battery-" + std::to_string(++number);
            bool taken = false;
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (!renamed[k] && shown[k] == shown[i]) taken = true;
            }
            if (!taken) break;
        }
    }
    return shown;
}

std::size_t StandIns::number(std::vector<std::string>& seen, std::string value) {
    const auto found = std::find(seen.begin(), seen.end(), value);
    if (found != seen.end()) return static_cast<std::size_t>(found - seen.begin()) + 1;
    seen.push_back(std::move(value));
    return seen.size();
}

std::string StandIns::address(std::string_view address) {
    std::string digits;
    for (char c : address) {
        if (is_hex(c)) digits += lower(c);
    }
    const std::size_t n = number(addresses_, digits);
    char stand_in[SEPARATED_SIZE + 8];
    std::snprintf(stand_in, sizeof stand_in, "XX:XX:XX:XX:%02zX:%02zX", n >> 8 & 0xFF, n & 0xFF);
    return stand_in;
}

std::string StandIns::replace_addresses(std::string_view name) {
    std::string out(name);
    // Again while the stand-ins and what is around them make a new address
    // ("XX:XX:XX:XX:00:01-77-88-99-aa-bb"): each pass leaves fewer hex digits.
    for (;;) {
        std::string_view rest = out;
        std::string replaced;
        std::size_t at = 0, length = 0;
        bool found = false;
        while (Privacy::find_hardware_address(rest, 0, at, length)) {
            found = true;
            replaced.append(rest.data(), at);
            replaced += address(rest.substr(at, length));
            rest.remove_prefix(at + length);
        }
        if (!found) return out;
        replaced.append(rest.data(), rest.size());
        out = std::move(replaced);
    }
}

std::string StandIns::replace_private(std::string_view name) {
    const std::string without_addresses = replace_addresses(name);
    std::string out;
    std::size_t i = 0;
    while (i < without_addresses.size()) {
        std::size_t end = i;
        while (end < without_addresses.size() && is_alphanumeric(without_addresses[end])) ++end;
        if (end == i) {
            out += without_addresses[i++];
            continue;
        }
        const std::string_view word = std::string_view(without_addresses).substr(i, end - i);
        if (is_serial_word(word)) {
            out += serial(word);
        } else {
            out.append(word.data(), word.size());
        }
        i = end;
    }
    return out;
}

std::string StandIns::device_name(std::string_view name, bool bluetooth) {
    if (bluetooth) {
        return "Bluetooth device " + std::to_string(number(bluetooth_names_, std::string(name)));
    }
    return "input device " + std::to_string(number(other_names_, std::string(name)));
}

bool StandIns::is_device_name(std::string_view name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    return is_numbered(name, "Bluetooth device ") || is_numbered(name, "input device ");
}

std::string StandIns::serial(std::string_view value) {
    return "serial-" + std::to_string(number(serials_, std::string(value)));
}

}  // namespace CorvaneLib
