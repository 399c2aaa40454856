#include "Platform/HardwareReader.h"

#include "Platform/FileReader.h"

namespace CorvaneLib {

HardwareFacts HardwareReader::read(const std::string& root) {
    HardwareFacts facts;
    facts.firmware = read_firmware(root);
    read_devices(root, facts);
    return facts;
}

FirmwareStrings HardwareReader::read_firmware(const std::string& root) {
    return DmiReader::read_strings(root);
}

void HardwareReader::read_devices(const std::string& root, HardwareFacts& facts) {
    {
        FileReader& file = FileReader::for_this_thread();
        // A file that cannot be read leaves an empty text: no device.
        file.read_under(root, InputDevicesReader::PATH);
        InputDevicesReader::parse_devices(file.text(), facts.inputs);
        file.trim();
    }
    facts.panel = PanelReader::read(root);
    facts.displays = DrmReader::read(root);
}

}  // namespace CorvaneLib
