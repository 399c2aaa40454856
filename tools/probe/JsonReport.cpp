#include "JsonReport.h"

#include <nlohmann/json.hpp>

#include "Names.h"

using Json = nlohmann::ordered_json;

namespace {

Json device_json(const CorvaneLib::FDevice* device) {
    if (!device) return nullptr;
    return Json{{"platform", name_of(device->platform)},
                {"device", name_of(device->device)},
                {"steam_deck_model", name_of(device->steam_deck_model)}};
}

Json battery_json(const CorvaneLib::FBattery* battery) {
    if (!battery) return nullptr;
    return Json{{"has_battery", battery->has_battery},
                {"is_connected_to_ac", battery->is_connected_to_ac},
                {"battery_percent", unsigned(battery->battery_percent)}};
}

Json cpu_json(const CorvaneLib::FCPUInfo* cpu, const std::vector<std::string>& sorted_flags,
              bool list_flags) {
    if (!cpu) return nullptr;
    Json json{{"vendor_id", cpu->vendor_id.c_str()},
              {"model_name", cpu->model_name.c_str()},
              {"physical_cores", cpu->physical_cores},
              {"logical_cores", cpu->logical_cores},
              {"flag_count", sorted_flags.size()}};
    if (list_flags) json["flags"] = sorted_flags;
    return json;
}

Json os_json(const CorvaneLib::FOSVerInfo* os) {
    if (!os) return nullptr;
    return Json{{"name", os->name.c_str()},
                {"version", os->version},
                {"id", os->id.c_str()},
                {"version_id", os->version_id.c_str()},
                {"version_codename", os->version_codename.c_str()},
                {"pretty_name", os->pretty_name.c_str()},
                {"variant_id", os->variant_id.c_str()}};
}

Json hardware_json(const CorvaneLib::FHardware* h) {
    if (!h) return nullptr;
    return Json{{"form_factor", name_of(h->form_factor)},
                {"known", h->known},
                {"vendor", h->vendor.c_str()},
                {"model", h->model.c_str()},
                {"controller_vendor_id", unsigned(h->controller_vendor_id)},
                {"controller_product_id", unsigned(h->controller_product_id)},
                {"panel_width", h->panel_width},
                {"panel_height", h->panel_height},
                {"panel_orientation", name_of(h->panel_orientation)},
                {"panel_refresh_hz", h->panel_refresh_hz},
                {"panel_width_mm", h->panel_width_mm},
                {"panel_height_mm", h->panel_height_mm},
                {"docked", h->docked}};
}

Json controllers_json(const CorvaneLib::FControllers* c) {
    if (!c) return nullptr;
    Json listed = Json::array();
    for (const CorvaneLib::FController& pad : c->controllers) {
        listed.push_back(Json{{"vendor_id", unsigned(pad.vendor_id)},
                              {"product_id", unsigned(pad.product_id)},
                              {"family", CorvaneLib::to_string(pad.family)},
                              {"bus", CorvaneLib::to_string(pad.bus)},
                              {"built_in", pad.built_in}});
    }
    return Json{{"count", c->count},
                {"prompts", CorvaneLib::to_string(c->prompts)},
                {"controllers", listed}};
}

Json runtime_json(const Runtime& runtime) {
    if (!runtime.in_container) return nullptr;
    return Json{{"container_manager", runtime.manager},
                {"name", runtime.name},
                {"version_id", runtime.version_id}};
}

}  // namespace

Json dock_json(const CorvaneLib::FDockSignals* dock) {
    if (!dock) return nullptr;
    Json criteria = Json::array();
    for (const CorvaneLib::FDockCriterion& criterion : dock->criteria) {
        criteria.push_back(Json{{"name", criterion.label},
                                {"weight", unsigned(criterion.weight)},
                                {"answer", criterion.holds}});
    }
    return Json{{"criteria", criteria},
                {"score", unsigned(dock->score)},
                {"threshold", unsigned(dock->threshold)}};
}

std::string json_report(const Snapshot& s, bool list_flags) {
    Json report = {
        {"version", s.version},
        {"is_linux", s.is_linux},
        {"is_wine", s.is_wine},
        {"is_docked", s.is_docked},
        {"dock", dock_json(s.dock.get())},
        {"device", device_json(s.device.get())},
        {"battery", battery_json(s.battery.get())},
        {"cpu", cpu_json(s.cpu.get(), s.sorted_flags, list_flags)},
        {"os", os_json(s.os.get())},
        {"hardware", hardware_json(s.hardware.get())},
        {"controllers", controllers_json(s.controllers.get())},
        {"runtime", runtime_json(s.runtime)},
    };
    // os-release and cpuinfo text is not promised to be UTF-8.
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
