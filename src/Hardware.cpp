#include "Hardware.h"

#include "Console.h"
#include "DockCriteria.h"
#include "LibraryPlatform.h"
#include "Platform/InputDevicesReader.h"
#include "Platform/LinuxUtilities.h"
#include "Platform/WineCheck.h"

namespace CorvaneLib {

namespace {

const std::uint16_t BUS_USB = 0x03;
const std::uint16_t VENDOR_VALVE = 0x28de;
const std::uint16_t PRODUCT_STEAM_DECK = 0x1205;

}  // namespace

namespace Hardware {

Inputs judge_inputs(const std::vector<InputDevice>& devices, const HandheldModel* row) {
    Inputs inputs;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const InputDevice& device = devices[i];
        // The pads handheld daemons make are software, whatever their bus.
        if (device.virtual_device ||
            InputDevicesReader::is_virtual_pad(device.vendor, device.product)) {
            continue;
        }
        bool built_in = row != nullptr && device.bus == BUS_USB &&
                        HandheldTable::is_built_in(*row, device.vendor, device.product);
        // Of shared ids, the first device with them. Devices that software
        // made (a handheld daemon's emulated pad has these very ids) are no
        // device of the machine's and do not count.
        if (built_in && HandheldTable::is_shared(device.vendor, device.product)) {
            for (std::size_t j = 0; j < i && built_in; ++j) {
                if (!devices[j].virtual_device && devices[j].vendor == device.vendor &&
                    devices[j].product == device.product) {
                    built_in = false;
                }
            }
        }
        if (built_in) {
            if (inputs.vendor == 0 && inputs.product == 0) {
                inputs.vendor = device.vendor;
                inputs.product = device.product;
            }
            continue;
        }
        // The Steam Deck's controller ids off a Deck are InputPlumber's
        // emulated Deck pad (on a uhid path), never the player's: the dock
        // criteria never count them either.
        if (device.vendor == VENDOR_VALVE && device.product == PRODUCT_STEAM_DECK) continue;
        inputs.external.keyboard |= device.keyboard;
        inputs.external.mouse |= device.mouse;
        inputs.external.controller |= device.controller;
    }
    return inputs;
}

void judge(const FDevice* device, bool charging, const HardwareFacts& facts, FHardware& record) {
    record = FHardware();
    const HandheldModel* row = nullptr;
    // The Steam Deck rules decide first; the firmware's names only when
    // they do not say Steam Deck.
    if (device != nullptr && device->device == EDevice::STEAM_DECK) {
        row = HandheldTable::steam_deck(device->steam_deck_model);
    }
    if (row == nullptr) row = HandheldTable::match(facts.firmware);
    if (row == nullptr) {
        const bool battery_less = device != nullptr && device->device == EDevice::DESKTOP;
        row = HandheldTable::valve_console(facts.firmware, !battery_less);
    }

    if (row != nullptr) {
        record.form_factor = row->form_factor;
        record.known = true;
        record.vendor = FString(std::string_view(row->vendor));
        record.model = FString(std::string_view(row->model));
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

    if (facts.panel.present) {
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
        holds[static_cast<std::size_t>(EDockCriterion::CHARGING)] = charging;
        holds[static_cast<std::size_t>(EDockCriterion::EXTERNAL_MONITOR)] =
            facts.displays.external_connected;
        holds[static_cast<std::size_t>(EDockCriterion::NON_NATIVE_RESOLUTION)] =
            facts.displays.external_shown;
        holds[static_cast<std::size_t>(EDockCriterion::KEYBOARD)] = inputs.external.keyboard;
        holds[static_cast<std::size_t>(EDockCriterion::MOUSE)] = inputs.external.mouse;
        holds[static_cast<std::size_t>(EDockCriterion::EXTERNAL_CONTROLLER)] =
            inputs.external.controller;
        record.docked = dock_score(holds) >= DOCK_THRESHOLD;
    }
}

namespace {
// The facts from the library's own object as it reads them; from a host's
// own class, the Linux machine's files wherever the public Linux classes
// read them, and none on Windows.
HardwareFacts facts_of(IPlatformUtilities& platform) {
    if (LibraryPlatform* own = library_part(platform)) return own->hardware_facts();
    const char* root = WineCheck::linux_files_root();
    if (root != nullptr && (*root == '\0' || dynamic_cast<LinuxUtilities*>(&platform) != nullptr)) {
        return HardwareReader::read(root);
    }
    return HardwareFacts();
}
}  // namespace

void read(IPlatformUtilities& platform, FHardware& record) {
    Console::Silence silence;
    std::shared_ptr<FDevice> device = platform.get_device();
    const bool charging = platform.is_charging();
    const HardwareFacts facts = facts_of(platform);
    judge(device.get(), charging, facts, record);
    if (device && device->device == EDevice::STEAM_DECK) {
        // The one dock judgement of a Steam Deck: get_is_docked()'s.
        FDockSignals signals;
        read_dock_signals(platform, signals);
        record.docked = signals.docked;
    }
}

}  // namespace Hardware

}  // namespace CorvaneLib
