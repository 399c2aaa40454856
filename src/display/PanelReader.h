#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/EdidDecoder.h"
#include "system/ReadFiles.h"

namespace CorvaneLib {

class DirectoryListing;
class FileReader;

// The machine's built-in panel as the kernel's DRM class shows it, as it is
// scanned out (not turned to how the machine is held).
struct PanelFacts {
    bool present = false;
    std::string connector;   // "card0-eDP-1"
    std::int32_t width = 0;  // the first line of its "modes": its native mode
    std::int32_t height = 0;
    EdidTiming edid;  // its "edid", decoded for that native mode
};

// The built-in panel of "/sys/class/drm": the connector of type eDP, DSI or
// LVDS whose "status" is "connected", the first by name when there are
// several.
class PanelReader {
public:
    // The files read: "/sys/class/drm" and the members of the built-in panels.
    static const ReadFiles FILES;

    // Lists root + "/sys/class/drm", then reads the panel connector's
    // "status", "modes" and "edid". No panel: present false. Prints nothing,
    // throws nothing but std::bad_alloc.
    static PanelFacts read(const std::string& root);

    // read() in steps, for a listing of "/sys/class/drm" opened with `file`
    // that other readers walk too: each entry, a panel connector whose
    // "status" says connected becoming the panel when it comes first by
    // name; then, once all are seen, the chosen one's "modes" and "edid".
    static void read_entry(FileReader& file, DirectoryListing& directory, const char* name,
                           PanelFacts& panel);
    static void read_chosen(FileReader& file, DirectoryListing& directory, PanelFacts& panel);

    // True for the connector types of a built-in panel: eDP, DSI, LVDS.
    static bool is_panel(std::string_view type);

    // "1280x800" (the kernel's mode name, perhaps with an "i" for an
    // interlaced mode): false, with 0 x 0, for anything else.
    static bool parse_mode(std::string_view line, std::int32_t& width, std::int32_t& height);
};

}  // namespace CorvaneLib
