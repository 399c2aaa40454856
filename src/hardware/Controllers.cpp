#include "hardware/Controllers.h"

#include "Console.h"
#include "hardware/Hardware.h"
#include "platform/LibraryPlatform.h"
#include "input/PadFamilies.h"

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

// The device that stands for the built-in controller: the first built-in
// one that is a game controller, else the first built-in one at all (with
// Steam running, the Deck's gamepad interface is Steam's alone and only its
// keyboard and mouse interfaces show); devices.size() for none.
std::size_t own_controller(const std::vector<InputDevice>& devices, const HandheldModel* row) {
    std::size_t first = devices.size();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!Hardware::is_built_in(devices, i, row)) continue;
        if (devices[i].controller) return i;
        if (first == devices.size()) first = i;
    }
    return first;
}

}  // namespace

namespace Controllers {

void judge(const std::vector<InputDevice>& devices, const HandheldModel* row,
           FControllers& record) {
    record = FControllers();
    const std::size_t own = own_controller(devices, row);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const InputDevice& device = devices[i];
        const bool built_in = i == own;
        // The built-in controller once; its other interfaces are no other.
        // The others as the dock criteria judge them.
        if (!built_in && (!device.controller || !Hardware::is_external(devices, i, row) ||
                          counted_before(devices, i))) {
            continue;
        }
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

void read(LibraryPlatform& source, FControllers& record) {
    Console::Silence silence;
    Hardware::Machine machine = Hardware::ask_device(source);
    Hardware::read_firmware(machine);
    Hardware::read_inputs(machine);
    const HandheldModel* row = Hardware::row_of(machine.device.get(), machine.facts.firmware);
    judge(machine.facts.inputs, row, record);
}

}  // namespace Controllers

}  // namespace CorvaneLib
