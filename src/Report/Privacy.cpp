#include "Report/Privacy.h"

#include <cstdio>

#include "Platform/TextRules.h"

namespace CorvaneLib {

using namespace TextRules;

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_address_at(std::string_view text, std::size_t at) {
    if (text.size() - at < Privacy::ADDRESS_SIZE) return false;
    for (std::size_t i = 0; i < Privacy::ADDRESS_SIZE; ++i) {
        const char c = text[at + i];
        if (i % 3 == 2 ? c != ':' : !is_hex(c)) return false;
    }
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of a "<letter>: <name>=" line, as [start, end) within `line`
// (end before a carriage return); false for any other line.
bool value_of(std::string_view line, char letter, std::string_view name, std::size_t& start,
              std::size_t& end) {
    if (line.size() < 2 || line[0] != letter || line[1] != ':') return false;
    std::size_t at = 2;
    while (at < line.size() && is_blank(line[at])) ++at;
    if (line.substr(at, name.size()) != name) return false;
    start = at + name.size();
    end = line.size();
    if (end > start && line[end - 1] == '\r') --end;
    return true;
}

}  // namespace

std::size_t Privacy::find_hardware_address(std::string_view text) {
    for (std::size_t at = 0; at + ADDRESS_SIZE <= text.size(); ++at) {
        if (is_address_at(text, at)) return at;
    }
    return std::string_view::npos;
}

bool Privacy::holds_hardware_address(std::string_view text) {
    return find_hardware_address(text) != std::string_view::npos;
}

std::string Privacy::redact_input_devices(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        // One line with its line break, if it has one.
        const std::size_t newline = text.find('\n');
        const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view whole = text.substr(0, length);
        const std::string_view line = whole.substr(0, newline == std::string_view::npos
                                                          ? whole.size()
                                                          : whole.size() - 1);
        text.remove_prefix(length);

        std::size_t start = 0, end = 0;
        const bool drop = value_of(line, 'U', "Uniq=", start, end) ||
                          (value_of(line, 'P', "Phys=", start, end) &&
                           holds_hardware_address(line.substr(start, end - start)));
        if (!drop) {
            out.append(whole.data(), whole.size());
            continue;
        }
        out.append(line.data(), start);
        out.append(whole.data() + end, whole.size() - end);  // "\r\n", "\n" or nothing
    }
    return out;
}

std::string AddressStandIns::replace(std::string_view name) {
    std::string out;
    for (;;) {
        const std::size_t at = Privacy::find_hardware_address(name);
        if (at == std::string_view::npos) break;
        std::string address(name.substr(at, Privacy::ADDRESS_SIZE));
        for (char& c : address) c = lower(c);
        std::size_t number = 0;
        while (number < seen_.size() && seen_[number] != address) ++number;
        if (number == seen_.size()) seen_.push_back(address);

        char stand_in[Privacy::ADDRESS_SIZE + 8];
        std::snprintf(stand_in, sizeof stand_in, "XX:XX:XX:XX:%02zX:%02zX", (number + 1) >> 8 & 0xFF,
                      (number + 1) & 0xFF);
        out.append(name.data(), at);
        out += stand_in;
        name.remove_prefix(at + Privacy::ADDRESS_SIZE);
    }
    out.append(name.data(), name.size());
    return out;
}

}  // namespace CorvaneLib
