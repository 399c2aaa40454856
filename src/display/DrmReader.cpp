#include "display/DrmReader.h"

#include "system/EntryPath.h"
#include "system/FileReader.h"
#include "TextRules.h"

namespace CorvaneLib {

const char* const DrmReader::DRM = "/sys/class/drm";

namespace {
// The members read of an external connector.
const char* const STATUS = "/status";
const char* const ENABLED = "/enabled";
const char* const MEMBERS[] = {STATUS, ENABLED};

bool is_external_connector(std::string_view name) {
    std::string_view type;
    return DrmReader::connector_type(name, type) && DrmReader::is_external(type);
}
}  // namespace

const ReadFiles DrmReader::FILES = {nullptr, 0, DRM, MEMBERS, 2, is_external_connector};

using namespace TextRules;

namespace {

// The kernel's connector type names (drm_connector.c, drm_connector_enum_list),
// and whether a screen outside the machine plugs into that kind of socket.
struct ConnectorKind {
    std::string_view type;
    bool external;
};

// Not external: the firmware's boot screen ("Unknown", as simpledrm
// registers it), built-in panels, the virtual outputs of virtual machines and
// headless setups, and "Writeback", the display engine writing into memory.
// "USB" is a screen on a USB cable.
const ConnectorKind CONNECTOR_KINDS[] = {
    {"Unknown", false},  {"VGA", true},    {"DVI-I", true},  {"DVI-D", true},      {"DVI-A", true},
    {"Composite", true}, {"SVIDEO", true}, {"LVDS", false},  {"Component", true},  {"DIN", true},
    {"DP", true},        {"HDMI-A", true}, {"HDMI-B", true}, {"TV", true},         {"eDP", false},
    {"Virtual", false},  {"DSI", false},   {"DPI", false},   {"Writeback", false}, {"SPI", false},
    {"USB", true},       {"I2C", false},
};

bool is_decimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// True when the file opens and its first line is exactly `expected`. The
// kernel writes the word and a line break; anything else is not that word.
bool first_line_is(const FileReader& file, DirectoryListing& directory, const char* name,
                   std::string_view expected) {
    return directory.read(name, true) && first_line(file.text()) == expected;
}

}  // namespace

bool DrmReader::connector_type(std::string_view entry_name, std::string_view& type) {
    // "card1-HDMI-A-1": the card number ends at the first dash, the type at the last.
    const std::string_view card = "card";
    if (entry_name.substr(0, card.size()) != card) return false;
    entry_name.remove_prefix(card.size());
    const std::size_t first_dash = entry_name.find('-');
    const std::size_t last_dash = entry_name.rfind('-');
    if (first_dash == std::string_view::npos || last_dash <= first_dash + 1) return false;
    if (!is_decimal(entry_name.substr(0, first_dash)) ||
        !is_decimal(entry_name.substr(last_dash + 1))) {
        return false;
    }
    type = entry_name.substr(first_dash + 1, last_dash - first_dash - 1);
    return true;
}

bool DrmReader::is_external(std::string_view type) {
    for (const ConnectorKind& kind : CONNECTOR_KINDS) {
        if (kind.type == type) return kind.external;
    }
    return false;  // a type newer than this list says nothing about a screen
}

void DrmReader::read_entry(const FileReader& file, DirectoryListing& directory, const char* name,
                           DisplayOutputs& outputs) {
    std::string_view type;
    if (outputs.external_shown || !connector_type(name, type) || !is_external(type)) return;
    EntryPath path(name);
    if (!first_line_is(file, directory, path.member(STATUS), "connected")) return;
    outputs.external_connected = true;
    if (first_line_is(file, directory, path.member(ENABLED), "enabled")) {
        outputs.external_shown = true;
    }
}

DisplayOutputs DrmReader::read(const std::string& root) {
    DisplayOutputs outputs;
    FileReader& file = FileReader::for_this_thread();
    {
        // Every file is read relative to the directory: its path is walked once.
        DirectoryListing directory(file, root, DRM);
        if (directory.state() == DirectoryListing::State::MISSING) return outputs;
        // Entries are symbolic links to the connectors' directories; the
        // status file's open follows the link, and fails for anything but a
        // directory. A listing cut short leaves what was seen standing.
        while (!outputs.external_shown) {
            const char* name = directory.next();
            if (name == nullptr) break;
            read_entry(file, directory, name, outputs);
        }
    }
    file.trim();
    return outputs;
}

}  // namespace CorvaneLib
