#include "firmware/DmiReader.h"

#include "system/FileReader.h"
#include "TextRules.h"

namespace CorvaneLib {

using namespace TextRules;

FirmwareVendor DmiReader::read_vendor(const std::string& root) {
    FileReader& file = FileReader::for_this_thread();
    FirmwareVendor vendor = FirmwareVendor::UNREADABLE;
    if (file.read_under(root, STRING_FILES[0], true))
        vendor = parse_vendor(file.text());
    file.trim();
    return vendor;
}

// "Valve\n". The kernel prints the firmware's string unchanged, and firmware
// often pads its strings with spaces, so those do not make another vendor.
// An empty string is the firmware's own answer, which a Steam Deck's never
// gives: it counts as another vendor, not as an unreadable file.
FirmwareVendor DmiReader::parse_vendor(std::string_view text) {
    return strip_trailing_blanks(first_line(text)) == "Valve" ? FirmwareVendor::VALVE
                                                              : FirmwareVendor::OTHER;
}

const char* const DmiReader::STRING_FILES[STRING_COUNT] = {
    "/sys/class/dmi/id/sys_vendor",      "/sys/class/dmi/id/product_name",
    "/sys/class/dmi/id/board_vendor",    "/sys/class/dmi/id/board_name",
    "/sys/class/dmi/id/product_version", "/sys/class/dmi/id/bios_date"};

const ReadFiles DmiReader::FILES = {STRING_FILES, STRING_COUNT, nullptr, nullptr, 0, nullptr};

std::string_view DmiReader::parse_string(std::string_view text) {
    std::string_view line = first_line(text);
    std::size_t start = 0;
    std::size_t end = line.size();
    while (start < end && (is_blank(line[start]) || line[start] == '\r')) ++start;
    while (end > start && (is_blank(line[end - 1]) || line[end - 1] == '\r')) --end;
    return line.substr(start, end - start);
}

FirmwareStrings DmiReader::read_strings(const std::string& root) {
    FileReader& file = FileReader::for_this_thread();
    FirmwareStrings strings;
    std::string* const fields[STRING_COUNT] = {&strings.sys_vendor,      &strings.product_name,
                                               &strings.board_vendor,    &strings.board_name,
                                               &strings.product_version, &strings.bios_date};
    for (std::size_t i = 0; i < STRING_COUNT; ++i) {
        if (!file.read_under(root, STRING_FILES[i], true)) continue;
        *fields[i] = parse_string(file.text());
        if (i == 0) strings.vendor = parse_vendor(file.text());
    }
    file.trim();
    return strings;
}

}  // namespace CorvaneLib
