#pragma once

#include <CorvaneLib/CorvaneLib.h>

#include <memory>
#include <string>

// What a host learns from one call of every query.
struct Answers {
    std::unique_ptr<CorvaneLib::FCPUInfo> cpu;
    std::unique_ptr<CorvaneLib::FDevice> device;
    std::unique_ptr<CorvaneLib::FOSVerInfo> os;
    std::unique_ptr<CorvaneLib::FBattery> battery;
    std::unique_ptr<CorvaneLib::FHardware> hardware;
    bool is_linux = false;
    bool is_wine = false;
    bool is_docked = false;
};

inline Answers ask_every_query() {
    Answers answers;
    answers.cpu.reset(CorvaneLib::get_cpu_info());
    answers.device.reset(CorvaneLib::get_device_info());
    answers.os.reset(CorvaneLib::get_os_version());
    answers.battery.reset(CorvaneLib::get_battery_status());
    answers.hardware.reset(CorvaneLib::get_hardware_info());
    answers.is_linux = CorvaneLib::get_is_linux();
    answers.is_wine = CorvaneLib::get_is_wine();
    answers.is_docked = CorvaneLib::get_is_docked();
    return answers;
}

// The name of the first answer of `a` that differs from `b`, or "" when all
// are equal, field by field.
inline std::string first_difference(const Answers& a, const Answers& b) {
    if (!a.cpu || !b.cpu) return "get_cpu_info returned null";
    if (a.cpu->vendor_id != b.cpu->vendor_id) return "cpu vendor_id";
    if (a.cpu->model_name != b.cpu->model_name) return "cpu model_name";
    if (a.cpu->physical_cores != b.cpu->physical_cores) return "cpu physical_cores";
    if (a.cpu->logical_cores != b.cpu->logical_cores) return "cpu logical_cores";
    if (a.cpu->flags != b.cpu->flags) return "cpu flags";

    if (!a.device || !b.device) return "get_device_info returned null";
    if (a.device->platform != b.device->platform) return "device platform";
    if (a.device->device != b.device->device) return "device class";
    if (a.device->steam_deck_model != b.device->steam_deck_model) return "steam deck model";

    if (!a.os || !b.os) return "get_os_version returned null";
    if (a.os->name != b.os->name) return "os name";
    if (a.os->version != b.os->version) return "os version";
    if (a.os->id != b.os->id) return "os id";
    if (a.os->version_id != b.os->version_id) return "os version_id";
    if (a.os->version_codename != b.os->version_codename) return "os version_codename";
    if (a.os->pretty_name != b.os->pretty_name) return "os pretty_name";
    if (a.os->variant_id != b.os->variant_id) return "os variant_id";

    if (!a.battery || !b.battery) return "get_battery_status returned null";
    if (a.battery->has_battery != b.battery->has_battery) return "battery has_battery";
    if (a.battery->is_connected_to_ac != b.battery->is_connected_to_ac) return "battery on AC";
    if (a.battery->battery_percent != b.battery->battery_percent) return "battery percent";

    if (!a.hardware || !b.hardware) return "get_hardware_info returned null";
    const CorvaneLib::FHardware& ha = *a.hardware;
    const CorvaneLib::FHardware& hb = *b.hardware;
    if (ha.form_factor != hb.form_factor || ha.known != hb.known) return "hardware form factor";
    if (ha.vendor != hb.vendor || ha.model != hb.model) return "hardware vendor and model";
    if (ha.controller_vendor_id != hb.controller_vendor_id ||
        ha.controller_product_id != hb.controller_product_id) {
        return "hardware controller";
    }
    if (ha.panel_width != hb.panel_width || ha.panel_height != hb.panel_height ||
        ha.panel_orientation != hb.panel_orientation ||
        ha.panel_refresh_hz != hb.panel_refresh_hz || ha.panel_width_mm != hb.panel_width_mm ||
        ha.panel_height_mm != hb.panel_height_mm) {
        return "hardware panel";
    }
    if (ha.docked != hb.docked) return "hardware docked";

    if (a.is_linux != b.is_linux) return "get_is_linux";
    if (a.is_wine != b.is_wine) return "get_is_wine";
    if (a.is_docked != b.is_docked) return "get_is_docked";
    return "";
}
