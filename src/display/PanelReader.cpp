/*
 * Finds the built-in display among the kernel's DRM connectors and gathers its native mode and
 * EDID facts. A single pass over the directory settles on one connector, and only then are that
 * connector's modes and EDID read, the mode first because the EDID is decoded for it. The listing
 * and the member files share one FileReader, so its text has to be used before the next read.
 */
#include "display/PanelReader.h"

#include <cstring>

#include "display/DrmReader.h"
#include "system/EntryPath.h"
#include "system/FileReader.h"
#include "TextRules.h"

namespace CorvaneLib {

namespace {
// The members read of a built-in panel.
const char* const STATUS = "/status";
const char* const MODES = "/modes";
const char* const EDID = "/edid";
const char* const MEMBERS[] = {STATUS, MODES, EDID};
// An EDID holds at most 256 blocks of 128 bytes.
const std::size_t EDID_LIMIT = 256 * 128;

bool is_panel_connector(std::string_view name) {
    std::string_view type;
    return DrmReader::connector_type(name, type) && PanelReader::is_panel(type);
}
}  // namespace

const ReadFiles PanelReader::FILES = {nullptr, 0, DrmReader::DRM, MEMBERS, 3, is_panel_connector};

using namespace TextRules;

namespace {

// A decimal number of at most five digits, the whole of `text`.
bool parse_size(std::string_view text, std::int32_t& value) {
    // Five digits keep the value at 99999 or less, so the sum below cannot overflow 32 bits.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool PanelReader::is_panel(std::string_view type) {
    return type == "eDP" || type == "DSI" || type == "LVDS";
}

bool PanelReader::parse_mode(std::string_view line, std::int32_t& width, std::int32_t& height) {
    width = 0;
    height = 0;
    // "1920x1080i" loses its "i" and splits into 1920 and 1080. A second "x", as in "1280x800x2",
    // fails because "800x2" is not all digits. The outputs are set only once both halves parse.
    line = strip_trailing_blanks(line);
    if (!line.empty() && line.back() == 'i') line.remove_suffix(1);
    const std::size_t x = line.find('x');
    std::int32_t w = 0, h = 0;
    if (x == std::string_view::npos || !parse_size(line.substr(0, x), w) ||
        !parse_size(line.substr(x + 1), h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

void PanelReader::read_entry(FileReader& file, DirectoryListing& directory, const char* name,
                             PanelFacts& panel) {
    std::string_view type;
    if (!DrmReader::connector_type(name, type) || !is_panel(type)) return;
    // Keeps the result independent of the listing's order. The comparison is by bytes, not by
    // number: "card10-eDP-1" comes before "card2-eDP-1".
    if (panel.present && std::strcmp(name, panel.connector.c_str()) >= 0) return;
    const std::string entry = name;  // the name is overwritten by the next read
    EntryPath path(entry);
    if (!directory.read(path.member(STATUS), true) || first_line(file.text()) != "connected") {
        return;
    }
    panel.present = true;
    panel.connector = entry;
}

void PanelReader::read_chosen(FileReader& file, DirectoryListing& directory, PanelFacts& panel) {
    if (!panel.present) return;
    EntryPath path(panel.connector);
    // If the modes cannot be read or parsed, width and height stay 0 and the EDID is decoded for 0
    // x 0.
    if (directory.read(path.member(MODES), true)) {
        parse_mode(first_line(file.text()), panel.width, panel.height);
    }
    if (directory.read(path.member(EDID), false, EDID_LIMIT)) {
        panel.edid = EdidDecoder::decode(file.text(), panel.width, panel.height);
    }
}

PanelFacts PanelReader::read(const std::string& root) {
    PanelFacts panel;
    FileReader& file = FileReader::for_this_thread();
    {
        // The inner scope ends the listing, which uses `file`, before trim() is called on it.
        DirectoryListing directory(file, root, DrmReader::DRM);
        if (directory.state() == DirectoryListing::State::MISSING) return panel;
        for (const char* name = directory.next(); name != nullptr; name = directory.next()) {
            read_entry(file, directory, name, panel);
        }
        read_chosen(file, directory, panel);
    }
    file.trim();
    return panel;
}

}  // namespace CorvaneLib
