#include "hardware/Hardware.h"

#include "Console.h"
#include "device/DeviceJudgement.h"
#include "platform/LibraryPlatform.h"
#include "hardware/HardwareReader.h"
#include "input/InputDevicesReader.h"

namespace CorvaneLib {

namespace {

const std::uint16_t BUS_USB = 0x03;

}  // namespace

namespace Hardware {

bool is_software(const InputDevice& device) {
    // The pads handheld daemons make are software, whatever their bus.
    return device.virtual_device ||
           InputDevicesReader::is_virtual_pad(device.vendor, device.product);
}

bool is_built_in(const std::vector<InputDevice>& devices, std::size_t index,
                 const HandheldModel* row) {
    const InputDevice& device = devices[index];
    if (row == nullptr || is_software(device) || device.bus != BUS_USB ||
        !HandheldTable::is_built_in(*row, device.vendor, device.product)) {
        return false;
    }
    // Of shared ids, the first device with them. Devices that software
    // made (a handheld daemon's emulated pad has these very ids) are no
    // device of the machine's and do not count.
    if (HandheldTable::is_shared(device.vendor, device.product)) {
        for (std::size_t j = 0; j < index; ++j) {
            if (!devices[j].virtual_device && devices[j].vendor == device.vendor &&
                devices[j].product == device.product) {
                return false;
            }
        }
    }
    return true;
}

bool is_external(const std::vector<InputDevice>& devices, std::size_t index,
                 const HandheldModel* row) {
    const InputDevice& device = devices[index];
    // The Steam Deck's controller ids off a Deck are InputPlumber's emulated
    // Deck pad (on a uhid path), never the player's.
    return !is_software(device) && !is_built_in(devices, index, row) &&
           !InputDevicesReader::is_steam_deck_controls(device.vendor, device.product);
}

Inputs judge_inputs(const std::vector<InputDevice>& devices, const HandheldModel* row) {
    Inputs inputs;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const InputDevice& device = devices[i];
        if (is_built_in(devices, i, row)) {
            if (inputs.vendor == 0 && inputs.product == 0) {
                inputs.vendor = device.vendor;
                inputs.product = device.product;
            }
            continue;
        }
        if (!is_external(devices, i, row)) continue;
        inputs.external.keyboard |= device.keyboard;
        inputs.external.mouse |= device.mouse;
        inputs.external.controller |= device.controller;
    }
    return inputs;
}

const HandheldModel* row_of(const FDevice* device, const FirmwareStrings& firmware) {
    const HandheldModel* by_firmware = HandheldTable::match(firmware);
    if (device == nullptr || device->device != EDevice::STEAM_DECK) return by_firmware;
    // A Steam Deck of unknown model (found by SteamOS alone) is the model
    // its firmware names, when it names one.
    if (device->steam_deck_model == ESteamDeck::UNKNOWN && by_firmware != nullptr &&
        by_firmware->steam_deck != ESteamDeck::NONE) {
        return by_firmware;
    }
    const HandheldModel* row = HandheldTable::steam_deck(device->steam_deck_model);
    return row != nullptr ? row : by_firmware;
}

DockFacts dock_facts(bool charging, const HardwareFacts& facts, const Inputs& inputs) {
    DockFacts dock;
    dock.charging = charging;
    // A screen the system does not mark as built in, where no other is
    // there, is the handheld's own panel.
    if (!facts.sole_screen_unmarked) {
        dock.external_connected = facts.displays.external_connected;
        dock.external_shown = facts.displays.external_shown;
    }
    dock.keyboard = inputs.external.keyboard;
    dock.mouse = inputs.external.mouse;
    dock.controller = inputs.external.controller;
    return dock;
}

void judge(const FDevice* device, bool charging, const HardwareFacts& facts, FHardware& record) {
    record = FHardware();
    const HandheldModel* row = row_of(device, facts.firmware);
    if (row == nullptr) {
        const bool battery_less = device != nullptr && device->device == EDevice::DESKTOP;
        row = HandheldTable::valve_console(facts.firmware, !battery_less);
    }

    // A Steam Deck of unknown model is a handheld of no known model: the
    // firmware's names, its panel turned only where a Deck's is (the table's
    // orientation holds at its panel size alone).
    const bool unknown_model = row != nullptr && row->steam_deck == ESteamDeck::UNKNOWN;
    if (row != nullptr && !unknown_model) {
        record.form_factor = row->form_factor;
        record.known = true;
        record.vendor = FString(std::string_view(row->vendor));
        record.model = FString(std::string_view(row->model));
    } else if (unknown_model) {
        record.form_factor = EFormFactor::HANDHELD;
        record.vendor = FString(std::string_view(facts.firmware.sys_vendor));
        record.model = FString(std::string_view(facts.firmware.product_name));
    } else {
        if (device != nullptr && device->device == EDevice::DESKTOP) {
            record.form_factor = EFormFactor::DESKTOP;
        } else if (device != nullptr && device->device == EDevice::LAPTOP) {
            record.form_factor = EFormFactor::LAPTOP;
        }
        record.vendor = FString(std::string_view(facts.firmware.sys_vendor));
        record.model = FString(std::string_view(facts.firmware.product_name));
    }

    const Inputs inputs = judge_inputs(facts.inputs, row);
    record.controller_vendor_id = inputs.vendor;
    record.controller_product_id = inputs.product;

    // A screen not marked as built in stands for a handheld's panel when it
    // is the only one.
    if (facts.panel.present || (row != nullptr && facts.sole_screen_unmarked)) {
        record.panel_orientation =
            row != nullptr ? HandheldTable::orientation(*row, facts.panel.width, facts.panel.height)
                           : EPanelOrientation::NORMAL;
        std::int32_t width = facts.panel.width, height = facts.panel.height;
        std::int32_t width_mm = facts.panel.edid.width_mm, height_mm = facts.panel.edid.height_mm;
        if (record.panel_orientation == EPanelOrientation::LEFT_UP ||
            record.panel_orientation == EPanelOrientation::RIGHT_UP) {
            std::swap(width, height);
            std::swap(width_mm, height_mm);
        }
        record.panel_width = width;
        record.panel_height = height;
        record.panel_width_mm = width_mm;
        record.panel_height_mm = height_mm;
        record.panel_refresh_hz = facts.panel.edid.refresh_hz;
    }

    // A console has no panel or controller of its own to be docked from.
    if (row != nullptr && row->form_factor != EFormFactor::CONSOLE) {
        bool holds[DOCK_CRITERION_COUNT] = {};
        dock_criteria(dock_facts(charging, facts, inputs), holds);
        record.docked = dock_score(holds) >= DOCK_THRESHOLD;
    }
}

namespace {
std::shared_ptr<FCPUInfo> cpu_of_machine(void* machine) {
    return static_cast<Machine*>(machine)->source->cpu_for_detection();
}
FirmwareVendor vendor_of_machine(void* context) {
    Machine& machine = *static_cast<Machine*>(context);
    read_firmware(machine);
    return machine.facts.firmware.vendor;
}
FirmwareStrings firmware_of_machine(void* context) {
    Machine& machine = *static_cast<Machine*>(context);
    read_firmware(machine);
    return machine.facts.firmware;
}
}  // namespace

DetectionSource detection_of(Machine& machine) {
    return {cpu_of_machine, vendor_of_machine, firmware_of_machine, &machine};
}

Machine ask_device(LibraryPlatform& source) {
    Machine machine;
    machine.source = &source;
    IPlatformUtilities& platform = source.platform();
    machine.battery = platform.get_battery_status();
    const EPlatform system = platform.is_linux() ? EPlatform::LINUX : EPlatform::OTHER;
    machine.device =
        judge_device(platform, system, machine.battery.get(), source.detection(machine));
    machine.charging = charging_on(machine.battery.get());
    return machine;
}

void read_firmware(Machine& machine) {
    if (machine.firmware_read) return;
    machine.firmware_read = true;
    machine.facts.firmware = machine.source->firmware_strings();
}

void read_devices(Machine& machine, bool with_panel) {
    if (machine.devices_read) return;
    machine.devices_read = true;
    machine.source->read_devices(machine.facts, with_panel);
}

void read_inputs(Machine& machine) {
    if (machine.devices_read) return;
    if (const std::string* root = machine.source->linux_root()) {
        HardwareReader::read_inputs(*root, machine.facts);
    } else {
        read_devices(machine);  // Windows' own calls, or a host's class
    }
}

void ask(IPlatformUtilities& platform, EDockCriterion criterion, DockFacts& facts) {
    switch (criterion) {
        case EDockCriterion::CHARGING:
            facts.charging = platform.is_charging();
            return;
        case EDockCriterion::EXTERNAL_MONITOR:
            facts.external_connected = platform.get_is_external_monitor_connected();
            return;
        case EDockCriterion::NON_NATIVE_RESOLUTION:
            facts.external_shown = !platform.get_is_steam_deck_native_resolution();
            return;
        case EDockCriterion::KEYBOARD:
            facts.keyboard = platform.get_keyboard_detected();
            return;
        case EDockCriterion::MOUSE:
            facts.mouse = platform.get_mouse_detected();
            return;
        case EDockCriterion::EXTERNAL_CONTROLLER:
            facts.controller = platform.get_external_controller_detected();
            return;
    }
}

DockFacts answers_from_facts(Machine& machine) {
    // The library's own object answers each query from these very files.
    read_devices(machine);
    DockFacts answers;
    answers.charging = machine.charging;
    answers.external_connected = machine.facts.displays.external_connected;
    answers.external_shown = machine.facts.displays.external_shown;
    answers.keyboard = machine.facts.own_rules.keyboard;
    answers.mouse = machine.facts.own_rules.mouse;
    answers.controller = machine.facts.own_rules.controller;
    return answers;
}

void read(LibraryPlatform& source, FHardware& record) {
    Console::Silence silence;
    Machine machine = ask_device(source);
    read_firmware(machine);
    read_devices(machine, true);
    judge(machine.device.get(), machine.charging, machine.facts, record);
    if (machine.device && machine.device->device == EDevice::STEAM_DECK) {
        // The one dock judgement of a Steam Deck: get_is_docked()'s.
        bool holds[DOCK_CRITERION_COUNT] = {};
        dock_criteria(source.dock_answers(machine), holds);
        record.docked = dock_score(holds) >= DOCK_THRESHOLD;
    }
}

void read_signals(LibraryPlatform& source, FDockSignals& signals) {
    Console::Silence silence;
    Machine machine = ask_device(source);
    signals.is_steam_deck = machine.device && machine.device->device == EDevice::STEAM_DECK;
    // Any other handheld of the table is judged as its record is. A host's
    // own class answers the criteria with its own queries, as ever.
    if (!signals.is_steam_deck && !machine.source->dock_from_queries()) {
        read_firmware(machine);
        if (const HandheldModel* row = row_of(machine.device.get(), machine.facts.firmware)) {
            read_devices(machine);
            const Inputs inputs = judge_inputs(machine.facts.inputs, row);
            fill_dock_signals(dock_facts(machine.charging, machine.facts, inputs), signals);
            signals.docked = signals.score >= DOCK_THRESHOLD;
            return;
        }
    }
    fill_dock_signals(source.dock_answers(machine), signals);
    signals.docked = signals.is_steam_deck && signals.score >= DOCK_THRESHOLD;
}

}  // namespace Hardware

}  // namespace CorvaneLib
