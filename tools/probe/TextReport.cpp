#include "TextReport.h"

#include <cstdio>

#include "Names.h"

namespace {

const char* const NOT_AVAILABLE = "not available";

std::string yes_no(bool value) { return value ? "yes" : "no"; }

// One aligned "label: value" line.
std::string line(const std::string& label, const std::string& value) {
    std::string text = "  " + label + ":";
    if (text.size() < 28) text.append(28 - text.size(), ' ');
    return text + " " + value + "\n";
}

std::string quoted(const CorvaneLib::FString& text) {
    return std::string("\"") + text.c_str() + "\"";
}

// "28de:1205", or "none" for ids of 0.
std::string hex_ids(unsigned vendor, unsigned product) {
    if (vendor == 0 && product == 0) return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor, product);
    return text;
}

}  // namespace

std::string dock_section(const CorvaneLib::FDockSignals& dock, bool docked) {
    // Each criterion with its weight, e.g. "external monitor +4: no".
    std::string out = "Dock\n";
    for (const CorvaneLib::FDockCriterion& criterion : dock.criteria) {
        out += line(std::string(criterion.label) + " +" + std::to_string(criterion.weight),
                    yes_no(criterion.holds));
    }
    out += line("score",
                std::to_string(dock.score) + " of " + std::to_string(dock.threshold) + " needed");
    out += line("docked", yes_no(docked));
    return out;
}

std::string text_report(const Snapshot& s, bool list_flags) {
    std::string out = "corvane-probe, library version " + s.version + "\n";

    out += "Platform\n";
    out += line("Linux", yes_no(s.is_linux));
    out += line("Wine", yes_no(s.is_wine));

    out += "Device\n";
    if (s.device) {
        out += line("platform", name_of(s.device->platform));
        out += line("device class", name_of(s.device->device));
        out += line("Steam Deck model", name_of(s.device->steam_deck_model));
    } else {
        out += line("device", NOT_AVAILABLE);
    }

    if (s.dock) {
        out += dock_section(*s.dock, s.is_docked);
    } else {
        out += "Dock\n";
        out += line("docked", yes_no(s.is_docked));
    }

    out += "Battery\n";
    if (s.battery) {
        out += line("present", yes_no(s.battery->has_battery));
        out += line("on AC", yes_no(s.battery->is_connected_to_ac));
        out += line("percent", std::to_string(unsigned(s.battery->battery_percent)));
    } else {
        out += line("battery", NOT_AVAILABLE);
    }

    out += "Processor\n";
    if (s.cpu) {
        out += line("vendor", quoted(s.cpu->vendor_id));
        out += line("model", quoted(s.cpu->model_name));
        out += line("physical cores", std::to_string(s.cpu->physical_cores));
        out += line("logical processors", std::to_string(s.cpu->logical_cores));
        out += line("feature flags", std::to_string(s.sorted_flags.size()));
        if (list_flags) {
            for (const std::string& flag : s.sorted_flags) out += "    " + flag + "\n";
        }
    } else {
        out += line("processor", NOT_AVAILABLE);
    }

    out += "OS release\n";
    if (s.os) {
        out += line("name", quoted(s.os->name));
        out += line("version", std::to_string(s.os->version));
        out += line("id", quoted(s.os->id));
        out += line("version_id", quoted(s.os->version_id));
        out += line("version_codename", quoted(s.os->version_codename));
        out += line("pretty_name", quoted(s.os->pretty_name));
        out += line("variant_id", quoted(s.os->variant_id));
    } else {
        out += line("os release", NOT_AVAILABLE);
    }

    out += "Hardware\n";
    if (s.hardware) {
        const CorvaneLib::FHardware& h = *s.hardware;
        out += line("form factor", name_of(h.form_factor));
        out += line("in the handheld table", yes_no(h.known));
        out += line("vendor", quoted(h.vendor));
        out += line("model", quoted(h.model));
        out +=
            line("built-in controller", hex_ids(h.controller_vendor_id, h.controller_product_id));
        out += line("panel as held",
                    std::to_string(h.panel_width) + " x " + std::to_string(h.panel_height));
        out += line("panel orientation", name_of(h.panel_orientation));
        out += line("panel refresh", std::to_string(h.panel_refresh_hz) + " Hz");
        out += line("panel size", std::to_string(h.panel_width_mm) + " x " +
                                      std::to_string(h.panel_height_mm) + " mm");
        out += line("docked", yes_no(h.docked));
    } else {
        out += line("hardware", NOT_AVAILABLE);
    }

    // The controllers in the system's order, without names.
    out += "Controllers\n";
    if (s.controllers) {
        const CorvaneLib::FControllers& c = *s.controllers;
        out += line("prompts", CorvaneLib::to_string(c.prompts));
        out += line("game controllers", std::to_string(c.count));
        for (std::size_t i = 0; i < c.controllers.size(); ++i) {
            const CorvaneLib::FController& pad = c.controllers[i];
            out += line("controller " + std::to_string(i + 1),
                        hex_ids(pad.vendor_id, pad.product_id) + " " +
                            CorvaneLib::to_string(pad.family) + " " +
                            CorvaneLib::to_string(pad.bus) + (pad.built_in ? " built-in" : ""));
        }
    } else {
        out += line("controllers", NOT_AVAILABLE);
    }

    // Inside a container the OS release above is the host's; this is the
    // container's own.
    out += "Runtime\n";
    if (s.runtime.in_container) {
        out += line("container manager",
                    s.runtime.manager.empty() ? NOT_AVAILABLE : "\"" + s.runtime.manager + "\"");
        out += line("name", "\"" + s.runtime.name + "\"");
        out += line("version_id", "\"" + s.runtime.version_id + "\"");
    } else {
        out += line("container", "none");
    }
    return out;
}
