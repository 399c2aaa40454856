#include "hardware/HardwareReader.h"

#include "system/FileReader.h"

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

void HardwareReader::read_devices(const std::string& root, HardwareFacts& facts, bool with_panel) {
    FileReader& file = FileReader::for_this_thread();
    // A file that cannot be read leaves an empty text: no device.
    file.read_under(root, InputDevicesReader::PATH);
    InputDevicesReader::parse_devices(file.text(), facts.inputs);
    facts.own_rules = InputDevicesReader::external(facts.inputs);
    {
        // One listing of the connectors for the panel and the external ones.
        DirectoryListing directory(file, root, DrmReader::DRM);
        if (directory.state() != DirectoryListing::State::MISSING) {
            for (const char* name = directory.next(); name != nullptr; name = directory.next()) {
                const std::string entry = name;  // the name is overwritten by the next read
                DrmReader::read_entry(file, directory, entry.c_str(), facts.displays);
                if (!with_panel) {
                    if (facts.displays.external_shown) break;  // all that is needed
                    continue;
                }
                PanelReader::read_entry(file, directory, entry.c_str(), facts.panel);
            }
            if (with_panel) PanelReader::read_chosen(file, directory, facts.panel);
        }
    }
    file.trim();
}

void HardwareReader::read_inputs(const std::string& root, HardwareFacts& facts) {
    FileReader& file = FileReader::for_this_thread();
    file.read_under(root, InputDevicesReader::PATH);
    InputDevicesReader::parse_devices(file.text(), facts.inputs);
    file.trim();
}

}  // namespace CorvaneLib
