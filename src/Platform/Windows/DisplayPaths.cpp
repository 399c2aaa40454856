#include "Platform/Windows/DisplayPaths.h"

namespace CorvaneLib {

DisplayOutputs DisplayPathDecoder::judge(const std::vector<DisplayPath>& paths) {
    DisplayOutputs outputs;
    for (const DisplayPath& path : paths) {
        if (!path.target_available || !is_external(path.output_technology)) continue;
        outputs.external_connected = true;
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

}  // namespace CorvaneLib
