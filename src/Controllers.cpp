#include "Controllers.h"

#include "Console.h"
#include "Hardware.h"
#include "Platform/PadFamilies.h"

namespace CorvaneLib {

namespace {

const std::uint16_t BUS_USB = 0x03;
const std::uint16_t BUS_BLUETOOTH = 0x05;

EControllerBus bus_of(const InputDevice& device) {
    if (device.bus == BUS_USB) return EControllerBus::USB;
    if (device.bus == BUS_BLUETOOTH) return EControllerBus::BLUETOOTH;
    return EControllerBus::OTHER;
}

// Another interface of a controller counted before: the same physical
// device (when the system tells it) with the same ids.
bool counted_before(const std::vector<InputDevice>& devices, std::size_t index) {
    const InputDevice& device = devices[index];
    if (device.parent == 0) return false;
    for (std::size_t j = 0; j < index; ++j) {
        const InputDevice& earlier = devices[j];
        if (earlier.controller && earlier.parent == device.parent &&
            earlier.vendor == device.vendor && earlier.product == device.product &&
            !Hardware::is_software(earlier)) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace Controllers {

void judge(const std::vector<InputDevice>& devices, const HandheldModel* row,
           FControllers& record) {
    record = FControllers();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const InputDevice& device = devices[i];
        if (!device.controller || Hardware::is_software(device)) continue;
        const bool built_in = Hardware::is_built_in(devices, i, row);
        // Off a Deck the Deck's controller ids are InputPlumber's emulated
        // pad, as the dock criteria judge them.
        if (!built_in && InputDevicesReader::is_steam_deck_controls(device.vendor, device.product)) {
            continue;
        }
        if (counted_before(devices, i)) continue;
        ++record.count;
        if (record.controllers.size() >= FControllers::MAX_LISTED) continue;
        FController controller;
        controller.vendor_id = device.vendor;
        controller.product_id = device.product;
        controller.family =
            built_in ? row->pad_family : PadFamilies::family_of(device.vendor, device.product);
        controller.bus = bus_of(device);
        controller.built_in = built_in;
        record.controllers.push_back(controller);
    }
    const FController* built_in = nullptr;
    for (const FController& controller : record.controllers) {
        if (!controller.built_in) {
            record.prompts = controller.family;  // the last one wins
        } else if (built_in == nullptr) {
            built_in = &controller;
        }
    }
    if (record.prompts == EPadFamily::NONE && built_in != nullptr) {
        record.prompts = built_in->family;
    }
}

void read(IPlatformUtilities& platform, FControllers& record) {
    Console::Silence silence;
    Hardware::Machine machine = Hardware::ask_device(platform);
    Hardware::read_firmware(platform, machine);
    Hardware::read_inputs(platform, machine);
    const HandheldModel* row = Hardware::row_of(machine.device.get(), machine.facts.firmware);
    judge(machine.facts.inputs, row, record);
}

}  // namespace Controllers

}  // namespace CorvaneLib
