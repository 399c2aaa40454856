#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/DrmReader.h"

namespace CorvaneLib {

// One path of QueryDisplayConfig(QDC_ALL_PATHS): a source of the graphics
// adapter joined to one of its targets, the connector a screen plugs into.
struct DisplayPath {
    // DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY values.
    static const std::uint32_t OTHER = 0xffffffffu;
    static const std::uint32_t HD15 = 0;
    static const std::uint32_t SVIDEO = 1;
    static const std::uint32_t COMPOSITE_VIDEO = 2;
    static const std::uint32_t COMPONENT_VIDEO = 3;
    static const std::uint32_t DVI = 4;
    static const std::uint32_t HDMI = 5;
    static const std::uint32_t LVDS = 6;
    static const std::uint32_t D_JPN = 8;
    static const std::uint32_t SDI = 9;
    static const std::uint32_t DISPLAYPORT_EXTERNAL = 10;
    static const std::uint32_t DISPLAYPORT_EMBEDDED = 11;
    static const std::uint32_t UDI_EXTERNAL = 12;
    static const std::uint32_t UDI_EMBEDDED = 13;
    static const std::uint32_t SDTV_DONGLE = 14;
    static const std::uint32_t MIRACAST = 15;
    static const std::uint32_t INDIRECT_WIRED = 16;
    static const std::uint32_t INDIRECT_VIRTUAL = 17;
    static const std::uint32_t DISPLAYPORT_USB_TUNNEL = 18;
    static const std::uint32_t INTERNAL = 0x80000000u;

    std::uint32_t output_technology = OTHER;  // targetInfo.outputTechnology
    bool target_available = false;            // targetInfo.targetAvailable: a screen is there
    bool active = false;                      // DISPLAYCONFIG_PATH_ACTIVE: the picture goes there
    // The target's monitorDevicePath (DISPLAYCONFIG_TARGET_DEVICE_NAME), e.g.
    // "\\?\DISPLAY#BOE0A8B#4&1a2b3c4d&0&UID265988#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    // empty when it could not be asked.
    std::string monitor_device_path;
};

// The display paths judged by the rules the kernel's connectors are judged
// by on Linux, so that a screen counts the same on both.
class DisplayPathDecoder {
public:
    // external_connected: some path to an external connector has a screen;
    // external_shown: such a path is also active.
    static DisplayOutputs judge(const std::vector<DisplayPath>& paths);

    // True for a connector a screen is plugged into, wireless and USB
    // display adapters included; false for built-in panels (internal,
    // embedded DisplayPort and UDI, LVDS), virtual displays ("other", an
    // indirect virtual display) and any value this list does not know.
    static bool is_external(std::uint32_t output_technology);

    // True for a built-in panel's connector: internal, embedded DisplayPort
    // or UDI, LVDS (Linux's eDP, DSI and LVDS).
    static bool is_panel(std::uint32_t output_technology);

    // The first path to a built-in panel with a screen there, or null.
    static const DisplayPath* panel(const std::vector<DisplayPath>& paths);

    // The path of the one screen there when no path is marked a built-in
    // panel: every path with a screen there leads to the same monitor (one
    // target may have a path from each source). Null for none or several.
    static const DisplayPath* sole_unmarked_screen(const std::vector<DisplayPath>& paths);

    // The monitor's device key below HKEY_LOCAL_MACHINE, whose "Device
    // Parameters" subkey holds its "EDID", from its device path:
    // "\\?\DISPLAY#BOE0A8B#4&1a2b&0&UID265988#{...}" gives
    // "SYSTEM\CurrentControlSet\Enum\DISPLAY\BOE0A8B\4&1a2b&0&UID265988".
    // Empty for a path of any other form.
    static std::string monitor_registry_key(std::string_view device_path);
};

}  // namespace CorvaneLib
