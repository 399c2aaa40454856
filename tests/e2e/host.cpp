// corvane-e2e-host: a host program for the end-to-end tests. It calls
// CV_Init, then each query named on its command line, in order, and prints
// every field of each answer as one "key=value" line:
//
//     corvane-e2e-host [--no-init | --sink-asks-everything]
//                      (cpu|device|os|battery|docked|criteria|signals|hardware|controllers|linux|wine)...
//
// "criteria" asks the platform object for each dock criterion; "signals"
// asks get_dock_signals() for all of them.
//
// --sink-asks-everything sets, after CV_Init, a console sink that asks every
// query on each text it gets, drops the answers, and then writes the text to
// the C stream the library would have written it to. The texts of the
// queries it asks come to it too; those it only writes. Its answers must be
// those of a run without it.
//
// Its own lines ("host: before", "host: query <name>", "host: after") are
// written with printf, so a test can check that the library's output does
// not disturb the host's buffered output or its order. Control bytes and
// backslashes in text fields are escaped (\r, \n, \t, \\, \xNN) to keep one
// line per field. Exits 0, or 2 on an unknown query.
#include <CorvaneLib/CorvaneLib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Names.h"

using namespace CorvaneLib;

namespace {

std::string escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void text(const char* key, const FString& value) {
    std::printf("%s=%s\n", key, escaped(value.c_str()).c_str());
}

void print_cpu() {
    FCPUInfo* cpu = get_cpu_info();
    if (cpu == nullptr) {
        std::printf("cpu=null\n");
        return;
    }
    text("cpu.vendor_id", cpu->vendor_id);
    text("cpu.model_name", cpu->model_name);
    std::printf("cpu.physical_cores=%d\n", static_cast<int>(cpu->physical_cores));
    std::printf("cpu.logical_cores=%d\n", static_cast<int>(cpu->logical_cores));
    std::vector<std::string> flags;
    for (const FString& flag : cpu->flags) flags.push_back(escaped(flag.c_str()));
    std::sort(flags.begin(), flags.end());
    std::string joined;
    for (const std::string& flag : flags) joined += (joined.empty() ? "" : " ") + flag;
    std::printf("cpu.flag_count=%zu\n", flags.size());
    std::printf("cpu.flags=%s\n", joined.c_str());
    delete cpu;
}

void print_device() {
    FDevice* device = get_device_info();
    if (device == nullptr) {
        std::printf("device=null\n");
        return;
    }
    std::printf("device.platform=%s\n", name_of(device->platform).c_str());
    std::printf("device.device=%s\n", name_of(device->device).c_str());
    std::printf("device.steam_deck_model=%s\n", name_of(device->steam_deck_model).c_str());
    delete device;
}

void print_os() {
    FOSVerInfo* os = get_os_version();
    if (os == nullptr) {
        std::printf("os=null\n");
        return;
    }
    text("os.name", os->name);
    std::printf("os.version=%d\n", static_cast<int>(os->version));
    text("os.id", os->id);
    text("os.version_id", os->version_id);
    text("os.version_codename", os->version_codename);
    text("os.pretty_name", os->pretty_name);
    text("os.variant_id", os->variant_id);
    delete os;
}

void print_battery() {
    FBattery* battery = get_battery_status();
    if (battery == nullptr) {
        std::printf("battery=null\n");
        return;
    }
    std::printf("battery.has_battery=%d\n", battery->has_battery ? 1 : 0);
    std::printf("battery.is_connected_to_ac=%d\n", battery->is_connected_to_ac ? 1 : 0);
    std::printf("battery.battery_percent=%d\n", static_cast<int>(battery->battery_percent));
    delete battery;
}

void print_controllers() {
    std::unique_ptr<FControllers> controllers(get_controllers());
    if (!controllers) {
        std::printf("controllers=null\n");
        return;
    }
    std::printf("controllers.count=%d\n", int(controllers->count));
    std::printf("controllers.prompts=%s\n", to_string(controllers->prompts));
    for (const FController& c : controllers->controllers) {
        std::printf("controller=%04x:%04x %s %s%s\n", unsigned(c.vendor_id), unsigned(c.product_id),
                    to_string(c.family), to_string(c.bus), c.built_in ? " built-in" : "");
    }
}

void print_hardware() {
    std::unique_ptr<FHardware> hardware(get_hardware_info());
    if (!hardware) {
        std::printf("hardware=null\n");
        return;
    }
    std::printf("hardware.form_factor=%s\n", name_of(hardware->form_factor).c_str());
    std::printf("hardware.known=%d\n", hardware->known ? 1 : 0);
    text("hardware.vendor", hardware->vendor);
    text("hardware.model", hardware->model);
    std::printf("hardware.controller=%04x:%04x\n", unsigned(hardware->controller_vendor_id),
                unsigned(hardware->controller_product_id));
    std::printf("hardware.panel=%dx%d %s %dHz %dx%dmm\n", int(hardware->panel_width),
                int(hardware->panel_height), name_of(hardware->panel_orientation).c_str(),
                int(hardware->panel_refresh_hz), int(hardware->panel_width_mm),
                int(hardware->panel_height_mm));
    std::printf("hardware.docked=%d\n", hardware->docked ? 1 : 0);
}

// Each dock criterion as the platform object answers it.
void print_criteria() {
    if (!PlatformUtilities) {
        std::printf("criteria=null\n");
        return;
    }
    IPlatformUtilities& platform = *PlatformUtilities;
    std::printf("criteria.charging=%d\n", platform.is_charging() ? 1 : 0);
    std::printf("criteria.external_monitor=%d\n",
                platform.get_is_external_monitor_connected() ? 1 : 0);
    std::printf("criteria.native_resolution=%d\n",
                platform.get_is_steam_deck_native_resolution() ? 1 : 0);
    std::printf("criteria.keyboard=%d\n", platform.get_keyboard_detected() ? 1 : 0);
    std::printf("criteria.mouse=%d\n", platform.get_mouse_detected() ? 1 : 0);
    std::printf("criteria.controller=%d\n", platform.get_external_controller_detected() ? 1 : 0);
}

// One line per criterion, "signals.<label>=<holds> +<weight>", then the sums.
void print_signals() {
    std::unique_ptr<FDockSignals> signals(get_dock_signals());
    if (!signals) {
        std::printf("signals=null\n");
        return;
    }
    for (const FDockCriterion& criterion : signals->criteria) {
        std::printf("signals.%s=%d +%u\n", criterion.label, criterion.holds ? 1 : 0,
                    unsigned(criterion.weight));
    }
    std::printf("signals.score=%u/%u\n", unsigned(signals->score), unsigned(signals->threshold));
    std::printf("signals.is_steam_deck=%d\n", signals->is_steam_deck ? 1 : 0);
    std::printf("signals.docked=%d\n", signals->docked ? 1 : 0);
}

// True on a thread while its sink asks the queries.
thread_local bool sink_asking = false;

void ask_everything() {
    delete get_cpu_info();
    delete get_device_info();
    delete get_os_version();
    delete get_battery_status();
    delete get_dock_signals();
    delete get_hardware_info();
    delete get_controllers();
    get_is_docked();
    get_is_linux();
    get_is_wine();
    if (PlatformUtilities) {
        IPlatformUtilities& platform = *PlatformUtilities;
        platform.is_charging();
        platform.get_is_external_monitor_connected();
        platform.get_is_steam_deck_native_resolution();
        platform.get_keyboard_detected();
        platform.get_mouse_detected();
        platform.get_external_controller_detected();
    }
}

void sink_asking_everything(void*, EConsoleStream stream, const char* text, std::size_t size) {
    if (!sink_asking) {
        sink_asking = true;
        ask_everything();
        sink_asking = false;
    }
    std::fwrite(text, 1, size, stream == EConsoleStream::ERR ? stderr : stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("host: before\n");
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--no-init") == 0) {
        first = 2;
    } else {
        bool ok = CV_Init();
        std::printf("init=%d\n", ok ? 1 : 0);
        if (argc > 1 && std::strcmp(argv[1], "--sink-asks-everything") == 0) {
            first = 2;
            set_console_sink(sink_asking_everything, nullptr);
        }
    }
    for (int i = first; i < argc; ++i) {
        const std::string query = argv[i];
        std::printf("host: query %s\n", query.c_str());
        if (query == "cpu") {
            print_cpu();
        } else if (query == "device") {
            print_device();
        } else if (query == "os") {
            print_os();
        } else if (query == "battery") {
            print_battery();
        } else if (query == "docked") {
            std::printf("docked=%d\n", get_is_docked() ? 1 : 0);
        } else if (query == "criteria") {
            print_criteria();
        } else if (query == "hardware") {
            print_hardware();
        } else if (query == "controllers") {
            print_controllers();
        } else if (query == "signals") {
            print_signals();
        } else if (query == "linux") {
            std::printf("linux=%d\n", get_is_linux() ? 1 : 0);
        } else if (query == "wine") {
            std::printf("wine=%d\n", get_is_wine() ? 1 : 0);
        } else {
            std::printf("host: unknown query %s\n", query.c_str());
            return 2;
        }
    }
    std::printf("host: after\n");
    return 0;
}
