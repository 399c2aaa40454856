#include "Report/Privacy.h"

#include <algorithm>
#include <cstdio>

#include "Platform/EdidDecoder.h"
#include "Platform/TextRules.h"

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

// The os-release keys a report keeps.
const char* const OS_RELEASE_KEYS[] = {"NAME",       "ID",      "VERSION_ID", "VERSION_CODENAME",
                                       "PRETTY_NAME", "VARIANT_ID", "VERSION", "ID_LIKE",
                                       "VARIANT",    "BUILD_ID"};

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

}  // namespace

bool Privacy::find_hardware_address(std::string_view text, std::size_t from, std::size_t& at,
                                    std::size_t& length) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!is_hex(text[i])) continue;
        if (is_separated_address_at(text, i)) {
            at = i;
            length = SEPARATED_SIZE;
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
    // A panel's EDID without its serial number and serial descriptor.
    const std::string_view EDID = "/edid";
    if (path.size() > EDID.size() && path.substr(path.size() - EDID.size()) == EDID) {
        return EdidDecoder::without_serials(bytes);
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
                if (bus == Bus::OTHER || StandIns::is_device_name(value_after(body, "Name="))) {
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
                if (!find_hardware_address(value, 0, at, length)) {
                    out.append(line.whole.data(), line.whole.size());
                    continue;
                }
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
    std::string out;
    Line line;
    while (take_line(text, line)) {
        const std::size_t equals = line.body.find('=');
        if (equals == std::string_view::npos) continue;
        // The key as the reader compares it: up to a NUL byte.
        const std::string_view key = until_nul(line.body.substr(0, equals));
        const bool kept = std::any_of(std::begin(OS_RELEASE_KEYS), std::end(OS_RELEASE_KEYS),
                                      [&](const char* name) { return key == name; });
        if (kept) out.append(line.whole.data(), line.whole.size());
    }
    return out;
}

std::string Privacy::cpuinfo(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Line line;
    while (take_line(text, line)) {
        const std::size_t colon = line.body.find(':');
        if (colon != std::string_view::npos &&
            strip_trailing_blanks(line.body.substr(0, colon)) == "Serial") {
            continue;
        }
        out.append(line.whole.data(), line.whole.size());
    }
    return out;
}

std::string Privacy::container_manager(std::string_view text) {
    Line line;
    if (!take_line(text, line)) return std::string();
    return std::string(line.whole);
}

std::vector<std::string> Privacy::power_supply_names(const std::vector<std::string>& names,
                                                     const std::vector<bool>& device_scope,
                                                     StandIns& stand_ins) {
    std::vector<std::string> shown(names.size());
    std::vector<bool> renamed(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        renamed[i] = i < device_scope.size() && device_scope[i] && !is_battery_name(names[i]) &&
                     !is_numbered(names[i], "device-battery-");
        if (!renamed[i]) shown[i] = stand_ins.replace_addresses(names[i]);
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
    std::string out;
    std::size_t at = 0, length = 0;
    while (Privacy::find_hardware_address(name, 0, at, length)) {
        out.append(name.data(), at);
        out += address(name.substr(at, length));
        name.remove_prefix(at + length);
    }
    out.append(name.data(), name.size());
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
