#pragma once

#include <cstdint>

#include "CorvaneStruct.h"
#include "FString.h"

namespace CorvaneLib {

enum class EFormFactor : std::uint8_t {
    UNKNOWN = 0,   // not classified
    DESKTOP = 1,   // no handheld, and get_device_info() says DESKTOP
    LAPTOP = 2,    // no handheld, and get_device_info() says LAPTOP
    HANDHELD = 3,  // a model of the library's table of handhelds (a Steam Deck among them)
    CONSOLE = 4,   // a living-room machine of the table, played with a controller at a TV
};

// How the built-in panel is mounted, as the kernel's "panel orientation"
// connector property names it: the side of the panel that is up when the
// machine is held as it is meant to be.
enum class EPanelOrientation : std::int8_t {
    NONE = -1,  // no built-in panel
    NORMAL = 0,
    BOTTOM_UP = 1,
    LEFT_UP = 2,
    RIGHT_UP = 3,
};

constexpr const char* to_string(EFormFactor form) {
    switch (form) {
        case EFormFactor::UNKNOWN:
            return "UNKNOWN";
        case EFormFactor::DESKTOP:
            return "DESKTOP";
        case EFormFactor::LAPTOP:
            return "LAPTOP";
        case EFormFactor::HANDHELD:
            return "HANDHELD";
        case EFormFactor::CONSOLE:
            return "CONSOLE";
    }
    return "";
}

constexpr const char* to_string(EPanelOrientation orientation) {
    switch (orientation) {
        case EPanelOrientation::NONE:
            return "NONE";
        case EPanelOrientation::NORMAL:
            return "NORMAL";
        case EPanelOrientation::BOTTOM_UP:
            return "BOTTOM_UP";
        case EPanelOrientation::LEFT_UP:
            return "LEFT_UP";
        case EPanelOrientation::RIGHT_UP:
            return "RIGHT_UP";
    }
    return "";
}

// What the machine is: its maker and model, its built-in controller and
// panel, and the dock judgement made with them. A plain value:
// get_hardware_info() returns a new one the caller deletes.
struct CORVANE_API FHardware : public CorvaneStruct {
    EFormFactor form_factor = EFormFactor::UNKNOWN;
    bool known = false;  // the machine is a model of the handheld table
    FString vendor;      // the table's maker ("Lenovo"), else the firmware's sys_vendor
    FString model;       // the table's model ("Legion Go S"), else the firmware's product_name
    // The built-in controller's USB ids as seen now; 0 when it is not seen.
    std::uint16_t controller_vendor_id = 0;
    std::uint16_t controller_product_id = 0;
    // The built-in panel's native mode as the player holds it (a Steam Deck's
    // 800 x 1280 panel, mounted right side up, is 1280 x 800); 0 unknown.
    std::int32_t panel_width = 0;
    std::int32_t panel_height = 0;
    EPanelOrientation panel_orientation = EPanelOrientation::NONE;
    std::int32_t panel_refresh_hz = 0;  // the native mode's refresh from the EDID; 0 unknown
    std::int32_t panel_width_mm = 0;    // physical size as held, from the EDID; 0 unknown
    std::int32_t panel_height_mm = 0;
    // The dock score of this handheld, its own controller and panel being
    // the built-in ones, at the threshold; on a Steam Deck get_is_docked()'s
    // answer. False off handhelds.
    bool docked = false;

    FHardware() = default;
    FHardware(const FHardware&) = default;
    FHardware& operator=(const FHardware&) = default;
    FHardware(FHardware&&) = default;
    FHardware& operator=(FHardware&&) = default;
    ~FHardware() override = default;
};

}  // namespace CorvaneLib
