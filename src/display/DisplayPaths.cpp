/*
 * Sorts display paths by connector kind and turns a monitor's device path into its registry key. A
 * connector that neither switch lists is neither external nor a panel, so judge() and panel() both
 * pass it over, while sole_unmarked_screen() can still return it. The pointers handed back point
 * into the caller's vector and hold only while it is unchanged. Nothing is kept between calls.
 */
#include "display/DisplayPaths.h"

namespace CorvaneLib {

DisplayOutputs DisplayPathDecoder::judge(const std::vector<DisplayPath>& paths) {
    DisplayOutputs outputs;
    for (const DisplayPath& path : paths) {
        if (!path.target_available || !is_external(path.output_technology)) continue;
        outputs.external_connected = true;
        // Checked on each external path with a screen, as an inactive path may come before the
        // active one.
        if (path.active) outputs.external_shown = true;
    }
    return outputs;
}

bool DisplayPathDecoder::is_external(std::uint32_t output_technology) {
    switch (output_technology) {
        case DisplayPath::HD15:
        case DisplayPath::SVIDEO:
        case DisplayPath::COMPOSITE_VIDEO:
        case DisplayPath::COMPONENT_VIDEO:
        case DisplayPath::DVI:
        case DisplayPath::HDMI:
        case DisplayPath::D_JPN:
        case DisplayPath::SDI:
        case DisplayPath::DISPLAYPORT_EXTERNAL:
        case DisplayPath::UDI_EXTERNAL:
        case DisplayPath::SDTV_DONGLE:
        case DisplayPath::MIRACAST:
        case DisplayPath::INDIRECT_WIRED:
        case DisplayPath::DISPLAYPORT_USB_TUNNEL:
            return true;
        default:
            return false;
    }
}

bool DisplayPathDecoder::is_panel(std::uint32_t output_technology) {
    switch (output_technology) {
        case DisplayPath::INTERNAL:
        case DisplayPath::DISPLAYPORT_EMBEDDED:
        case DisplayPath::UDI_EMBEDDED:
        case DisplayPath::LVDS:
            return true;
        default:
            return false;
    }
}

const DisplayPath* DisplayPathDecoder::panel(const std::vector<DisplayPath>& paths) {
    for (const DisplayPath& path : paths) {
        if (path.target_available && is_panel(path.output_technology)) return &path;
    }
    return nullptr;
}

const DisplayPath* DisplayPathDecoder::sole_unmarked_screen(const std::vector<DisplayPath>& paths) {
    const DisplayPath* screen = nullptr;
    for (const DisplayPath& path : paths) {
        if (!path.target_available) continue;
        // A panel anywhere in the list gives null, even after a screen was picked, so the loop
        // can't stop at the first screen.
        if (is_panel(path.output_technology)) return nullptr;
        if (screen == nullptr) {
            screen = &path;
        } else if (screen->monitor_device_path != path.monitor_device_path) {
            return nullptr;
        }
    }
    return screen;
}

// `path` is a view used as a cursor: each step cuts off what it has read, and the caller's text
// stays as it was.
std::string DisplayPathDecoder::monitor_registry_key(std::string_view path) {
    // "\\?\" (or "\??\"), then the enumerator, the hardware id and the
    // instance, '#'-separated, then the interface class.
    if (path.substr(0, 4) != "\\\\?\\" && path.substr(0, 4) != "\\??\\") return {};
    path.remove_prefix(4);
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t hash = path.find('#');
        // A hash at 0 means an empty part, as in "DISPLAY##4&1a2b#{", and gives no key.
        if (hash == std::string_view::npos || hash == 0) return {};
        part = path.substr(0, hash);
        path.remove_prefix(hash + 1);
    }
    if (path.empty() || path.front() != '{') return {};
    // A backslash inside a part would add a level to the key and name a different one.
    for (const std::string_view& part : parts) {
        if (part.find('\\') != std::string_view::npos) return {};
    }
    if (parts[0] != "DISPLAY" && parts[0] != "display") return {};
    std::string key = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";
    key.append(parts[1]).append("\\").append(parts[2]);
    return key;
}

}  // namespace CorvaneLib
