#pragma once

#include <cstdint>
#include <vector>

#include "Platform/DrmReader.h"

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
};

}  // namespace CorvaneLib
