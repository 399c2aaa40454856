#include "os/OsReleaseReader.h"

#include "Console.h"
#include "system/FileReader.h"
#include "TextRules.h"

namespace CorvaneLib {

namespace {
// A container's host first, then the os-release standard's two places.
const char* const OS_RELEASE_FILES[] = {"/run/host/os-release", "/etc/os-release",
                                        "/usr/lib/os-release"};
}  // namespace

const ReadFiles OsReleaseReader::FILES = {OS_RELEASE_FILES, 3, nullptr, nullptr, 0, nullptr};

using namespace TextRules;

namespace {

// Blanks trimmed at both ends, then one pair of enclosing double quotes removed.
std::string_view clean_value(std::string_view value) {
    value = strip_trailing_blanks(strip_leading_blanks(value));
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
        value = value.size() == 1 ? std::string_view() : value.substr(1, value.size() - 2);
    }
    return value;
}

// Sets `field` to `text`; a field that is already empty is left as it is
// when `text` is empty too, which saves an allocation for each missing key.
void assign(FString& field, std::string_view text) {
    if (text.empty() && field.c_str()[0] == '\0') return;
    field = FString(text.data(), text.size());
}

}  // namespace

std::shared_ptr<FOSVerInfo> OsReleaseReader::read(const std::string& root) {
    auto info = std::make_shared<FOSVerInfo>();
    FileReader& file = FileReader::for_this_thread();
    // Inside a container (Steam's runtime, Flatpak) /etc describes the
    // container, and its manager shows the host's file at /run/host: the
    // machine is the host's. Only a regular file there counts, so a FIFO or a
    // directory in its place falls back without waiting. Otherwise the
    // os-release standard: /usr/lib/os-release stands in for a missing /etc
    // one. When none can be read, the text is empty.
    if (!file.read_under(root, OS_RELEASE_FILES[0]) &&
        !file.read_under(root, OS_RELEASE_FILES[1])) {
        file.read_under(root, OS_RELEASE_FILES[2]);
    }
    parse(file.text(), *info);
    file.trim();
    return info;
}

void OsReleaseReader::parse(std::string_view text, FOSVerInfo& info) {
    std::string_view name, id, version_id, version_codename, pretty_name, variant_id, version;

    std::string_view line;
    while (next_line(text, line)) {
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;  // no value: skipped
        std::string_view value = line.substr(equals + 1);
        if (value.empty()) continue;  // "KEY=" keeps an earlier value
        value = clean_value(value);

        // Keys are not trimmed, and compare as FStrings do: up to a NUL byte.
        std::string_view key = until_nul(line.substr(0, equals));
        if (key == "NAME") {
            name = value;
        } else if (key == "ID") {
            id = value;
        } else if (key == "VERSION_ID") {
            version_id = value;
        } else if (key == "VERSION_CODENAME") {
            version_codename = value;
        } else if (key == "PRETTY_NAME") {
            pretty_name = value;
        } else if (key == "VARIANT_ID") {
            variant_id = value;
        } else if (key == "VERSION") {
            version = value;
        }
    }

    assign(info.name, name);
    assign(info.id, id);
    assign(info.version_id, version_id);
    assign(info.version_codename, version_codename);
    assign(info.pretty_name, pretty_name);
    assign(info.variant_id, variant_id);

    // VERSION is optional, and os-release(5) names VERSION_ID as the field
    // meant for programs: SteamOS has only "VERSION_ID=3.7.16". Its leading
    // number stands in when VERSION gives none; the error line, when neither
    // does, stays VERSION's own.
    std::int32_t number = 0;
    IntParse result = parse_int(version, number);
    if (result != IntParse::OK && parse_int(version_id, number) == IntParse::OK) {
        result = IntParse::OK;
    }
    if (result == IntParse::OK) info.version = number;
    // Printed last, once no view into `text` is used any more: a host's sink
    // may run a query, which reads its file into the buffer `text` is in.
    if (result != IntParse::OK) Console::err(parse_error_text(result));
}

}  // namespace CorvaneLib
