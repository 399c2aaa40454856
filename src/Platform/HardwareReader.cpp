#include "Platform/HardwareReader.h"

#include "Platform/FileReader.h"

namespace CorvaneLib {

HardwareFacts HardwareReader::read(const std::string& root) {
    HardwareFacts facts;
    facts.firmware = DmiReader::read_strings(root);
    {
        FileReader& file = FileReader::for_this_thread();
        // A file that cannot be read leaves an empty text: no device.
        file.read_under(root, InputDevicesReader::PATH);
        InputDevicesReader::parse_devices(file.text(), facts.inputs);
        file.trim();
    }
    facts.panel = PanelReader::read(root);
    facts.displays = DrmReader::read(root);
    return facts;
}

}  // namespace CorvaneLib
