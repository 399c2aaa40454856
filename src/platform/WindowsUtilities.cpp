/*
 * Turns what a WindowsSystem reports into the library's platform answers: raw values are fetched
 * through system_, then passed to a decoder that fills the result. The yes-or-no device queries go
 * through displays() and peripherals(), while hardware_facts() joins firmware_strings() and
 * read_devices() into one record. Nothing fetched is stored in the object, so separate queries may
 * see different device lists.
 */
#include "platform/WindowsUtilities.h"

#include <utility>

#include "Console.h"
#include "firmware/DmiReader.h"
#include "display/EdidDecoder.h"
#include "cpu/ProcessorTopology.h"
#include "firmware/SmbiosTable.h"
#include "Platform/WineUtilities.h"

namespace CorvaneLib {

// Shares ownership of the system, which must not be null: the queries dereference it without a
// test.
WindowsUtilities::WindowsUtilities(std::shared_ptr<WindowsSystem> system)
    : system_(std::move(system)) {}

WindowsUtilities::~WindowsUtilities() = default;

// This class answers under Wine too, where the Linux files cannot be reached.
bool WindowsUtilities::is_running_under_wine() { return WineUtilities::is_wine_present(); }

bool WindowsUtilities::is_linux() { return false; }

std::shared_ptr<FCPUInfo> WindowsUtilities::get_cpu_info() {
    Console::out("Getting cpu info\n");
    auto info = std::make_shared<FCPUInfo>();
    CpuidDecoder::decode(system_->cpuid(), *info);
    const std::vector<unsigned char> cores = system_->processor_cores();
    // An empty record list arrives here as size 0, so the counts are then whatever the counter
    // gives for no records.
    const CoreCounts counts = ProcessorTopology::count(cores.data(), cores.size());
    info->physical_cores = counts.physical;
    info->logical_cores = counts.logical;
    return info;
}

HardwareFacts WindowsUtilities::hardware_facts() {
    HardwareFacts facts;
    facts.firmware = firmware_strings();
    read_devices(facts);
    return facts;
}

FirmwareStrings WindowsUtilities::firmware_strings() {
    // The firmware's names, trimmed as the Linux files' are.
    const std::vector<unsigned char> table = system_->firmware_table();
    FirmwareStrings firmware = SmbiosTable::decode(table.data(), table.size());
    // The list holds pointers so that each name is changed in place. The new std::string is
    // complete before the assignment replaces the old text, so this holds even if the parser
    // returns a view into that text.
    for (std::string* name : {&firmware.sys_vendor, &firmware.product_name,
                              &firmware.board_vendor, &firmware.board_name,
                              &firmware.product_version, &firmware.bios_date}) {
        *name = std::string(DmiReader::parse_string(*name));
    }
    return firmware;
}

void WindowsUtilities::read_devices(HardwareFacts& facts, bool with_panel) {
    std::vector<RawInputDevice> devices;
    // A failed device list leaves inputs and own_rules as the caller passed them, and the displays
    // are still tried.
    if (system_->raw_input_devices(devices)) {
        facts.inputs = RawInputDecoder::devices(devices);
        facts.own_rules = InputDevicesReader::external(facts.inputs);
    }
    std::vector<DisplayPath> paths;
    if (!system_->display_paths(paths)) return;
    facts.displays = DisplayPathDecoder::judge(paths);
    const DisplayPath* panel = DisplayPathDecoder::panel(paths);
    // A path marked as the built-in panel wins; the sole screen is looked for only without one,
    // and the flag records which case applied.
    if (panel == nullptr) {
        panel = DisplayPathDecoder::sole_unmarked_screen(paths);
        facts.sole_screen_unmarked = panel != nullptr;
    }
    // This test comes after the fallback so that sole_screen_unmarked is set even when the caller
    // wants no panel details.
    if (panel == nullptr || !with_panel) return;
    // The sole screen is the panel only on a handheld: the judgement's to say.
    facts.panel.present = !facts.sole_screen_unmarked;
    std::string edid;
    const std::string key = DisplayPathDecoder::monitor_registry_key(panel->monitor_device_path);
    // An empty key is never looked up. When the EDID cannot be had, present keeps the value set
    // above while the panel's size stays unset here.
    if (!key.empty() && system_->monitor_edid(key, edid)) {
        facts.panel.edid = EdidDecoder::decode(edid);
        facts.panel.width = facts.panel.edid.width;
        facts.panel.height = facts.panel.edid.height;
    }
}

std::shared_ptr<FBattery> WindowsUtilities::get_battery_status() {
    PowerStatus status;
    auto battery = std::make_shared<FBattery>();
    // The order matters: the status is decoded only once the system has filled it. If either step
    // fails, the battery record is dropped and null returned.
    if (!system_->power_status(status) || !PowerStatusDecoder::decode(status, *battery)) {
        return nullptr;
    }
    return battery;
}

std::shared_ptr<FOSVerInfo> WindowsUtilities::get_os_version() {
    WindowsVersionNumbers numbers;
    std::string display_version;
    if (!system_->version(numbers, display_version)) return nullptr;
    auto info = std::make_shared<FOSVerInfo>();
    WindowsVersion::describe(numbers, display_version.c_str(), *info);
    return info;
}

DisplayOutputs WindowsUtilities::displays() {
    std::vector<DisplayPath> paths;
    if (!system_->display_paths(paths)) return DisplayOutputs();
    return DisplayPathDecoder::judge(paths);
}

InputPeripherals WindowsUtilities::peripherals() {
    std::vector<RawInputDevice> devices;
    if (!system_->raw_input_devices(devices)) return InputPeripherals();
    return RawInputDecoder::judge(devices);
}

bool WindowsUtilities::get_is_external_monitor_connected() { return displays().external_connected; }

bool WindowsUtilities::get_is_steam_deck_native_resolution() { return !displays().external_shown; }

bool WindowsUtilities::get_keyboard_detected() { return peripherals().keyboard; }

bool WindowsUtilities::get_mouse_detected() { return peripherals().mouse; }

bool WindowsUtilities::get_external_controller_detected() { return peripherals().controller; }

}  // namespace CorvaneLib
