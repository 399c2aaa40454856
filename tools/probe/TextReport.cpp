#include "TextReport.h"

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
