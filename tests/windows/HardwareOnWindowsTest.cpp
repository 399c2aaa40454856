// The hardware record on Windows itself, checked on Linux: the Raw Input
// list and the display paths as the record's facts, the panel's EDID by its
// monitor's registry key, and the record judged on them with the rules the
// Linux files are judged by.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hardware/Controllers.h"
#include "EdidBlocks.h"
#include "Handhelds.h"
#include "hardware/Hardware.h"
#include "platform/WindowsUtilities.h"

using namespace CorvaneLib;

namespace {

const char* const PANEL_PATH =
    R"(\\?\DISPLAY#VLV0001#4&1a2b3c4d&0&UID265988#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7})";
const char* const PANEL_KEY =
    R"(SYSTEM\CurrentControlSet\Enum\DISPLAY\VLV0001\4&1a2b3c4d&0&UID265988)";

class FakeWindows : public WindowsSystem {
public:
    std::vector<DisplayPath> paths;
    std::vector<RawInputDevice> devices;
    std::map<std::string, std::string> edids;  // by registry key

    bool power_status(PowerStatus&) override { return false; }
    CpuidLeaves cpuid() override { return CpuidLeaves(); }
    std::vector<unsigned char> processor_cores() override { return {}; }
    bool version(WindowsVersionNumbers&, std::string&) override { return false; }
    bool display_paths(std::vector<DisplayPath>& p) override {
        p = paths;
        return true;
    }
    bool raw_input_devices(std::vector<RawInputDevice>& d) override {
        d = devices;
        return true;
    }
    std::vector<unsigned char> smbios;
    std::vector<unsigned char> firmware_table() override { return smbios; }
    bool monitor_edid(const std::string& key, std::string& edid) override {
        auto found = edids.find(key);
        if (found == edids.end()) return false;
        edid = found->second;
        return true;
    }
};

// GetSystemFirmwareTable('RSMB')'s bytes: the header, then a System
// Information and a Baseboard Information structure (maker 1, product 2),
// the end of the table.
std::vector<unsigned char> smbios(const std::vector<std::string>& system,
                                  const std::vector<std::string>& board) {
    std::string table;
    for (const auto* strings : {&system, &board}) {
        table += std::string{strings == &system ? '\1' : '\2', '\6', '\0', '\0', '\1', '\2'};
        for (const std::string& text : *strings) table += text + '\0';
        table += '\0';
    }
    table += std::string("\x7f\4\0\0\0\0", 6);
    std::string bytes = {'\0', '\3', '\4', '\0', static_cast<char>(table.size()), '\0', '\0', '\0'};
    bytes += table;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

DisplayPath path(std::uint32_t technology, bool available, bool active, const char* monitor = "") {
    DisplayPath p;
    p.output_technology = technology;
    p.target_available = available;
    p.active = active;
    p.monitor_device_path = monitor;
    return p;
}

RawInputDevice input(std::uint32_t type, const char* name, std::uint16_t page = 0,
                     std::uint16_t usage = 0) {
    RawInputDevice d;
    d.type = type;
    d.name = name;
    d.usage_page = page;
    d.usage = usage;
    return d;
}

// An ROG Ally on Windows: its controller's keyboard, mouse and game pad
// collections, Wine's keyboard (a Wine prefix copied over), the panel on the
// internal output.
std::shared_ptr<FakeWindows> ally(bool docked) {
    auto machine = std::make_shared<FakeWindows>();
    machine->devices = {
        input(
            RawInputDevice::KEYBOARD,
            R"(\\?\HID#VID_0B05&PID_1ABE&MI_00#8&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
        input(
            RawInputDevice::MOUSE,
            R"(\\?\HID#VID_0B05&PID_1ABE&MI_01#8&2&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"),
        input(
            RawInputDevice::HID,
            R"(\\?\HID#VID_0B05&PID_1ABE&MI_05&Col01#8&3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            0x01, 0x05),
        input(RawInputDevice::KEYBOARD, R"(\\?\HID#VID_845E&PID_0002#1&2&0&0000#{884b96c3})"),
    };
    machine->paths = {path(DisplayPath::DISPLAYPORT_EMBEDDED, true, !docked, PANEL_PATH),
                      path(DisplayPath::HDMI, docked, docked)};
    if (docked) {
        machine->devices.push_back(input(
            RawInputDevice::HID,
            R"(\\?\HID#VID_045E&PID_028E&IG_00#9&3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            0x01, 0x05));
        machine->devices.push_back(input(
            RawInputDevice::KEYBOARD,
            R"(\\?\HID#VID_046D&PID_C31C&MI_00#9&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"));
    }
    machine->edids[PANEL_KEY] = handhelds::edid({1920, 1080, 120, 155, 87});
    // Firmware pads its strings with blanks; the record trims them as Linux's files are.
    machine->smbios = smbios({"ASUSTeK COMPUTER INC.", "ROG Ally RC71L_RC71L"},
                             {"ASUSTeK COMPUTER INC.", "RC71L   "});
    return machine;
}

TEST(HardwareOnWindows, RawInputDevicesAsTheRecordsInputs) {
    const std::vector<InputDevice> devices = RawInputDecoder::devices(ally(true)->devices);
    ASSERT_EQ(devices.size(), 6u);
    EXPECT_EQ(devices[0].bus, 3);
    EXPECT_EQ(devices[0].vendor, 0x0b05);
    EXPECT_EQ(devices[0].product, 0x1abe);
    EXPECT_TRUE(devices[0].keyboard);
    EXPECT_TRUE(devices[1].mouse);
    EXPECT_TRUE(devices[2].controller);
    EXPECT_TRUE(devices[3].virtual_device);  // Wine's own keyboard
    EXPECT_TRUE(devices[4].controller);
    EXPECT_FALSE(devices[4].virtual_device);
}

TEST(HardwareOnWindows, ThePanelsPathAndItsRegistryKey) {
    EXPECT_EQ(DisplayPathDecoder::monitor_registry_key(PANEL_PATH), PANEL_KEY);
    EXPECT_EQ(DisplayPathDecoder::monitor_registry_key(
                  R"(\??\DISPLAY#BOE0A8B#5&2&0&UID1#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7})"),
              R"(SYSTEM\CurrentControlSet\Enum\DISPLAY\BOE0A8B\5&2&0&UID1)");
    for (const char* bad : {"", R"(\\?\DISPLAY#VLV0001#{e6f07b5f})", R"(\\?\HID#VID_1#2#{x})",
                            R"(DISPLAY#VLV0001#4&1#{x})", R"(\\?\DISPLAY#VLV\0001#4&1#{x})",
                            R"(\\?\DISPLAY##4&1#{x})", R"(\\?\DISPLAY#VLV0001#4&1#)"}) {
        EXPECT_EQ(DisplayPathDecoder::monitor_registry_key(bad), "") << bad;
    }
    for (std::uint32_t technology : {DisplayPath::INTERNAL, DisplayPath::DISPLAYPORT_EMBEDDED,
                                     DisplayPath::UDI_EMBEDDED, DisplayPath::LVDS}) {
        EXPECT_TRUE(DisplayPathDecoder::is_panel(technology)) << technology;
    }
    for (std::uint32_t technology : {DisplayPath::HDMI, DisplayPath::DISPLAYPORT_EXTERNAL,
                                     DisplayPath::OTHER, DisplayPath::INDIRECT_VIRTUAL}) {
        EXPECT_FALSE(DisplayPathDecoder::is_panel(technology)) << technology;
    }
    // A panel without a screen there (a closed lid) is no panel.
    const std::vector<DisplayPath> closed = {path(DisplayPath::INTERNAL, false, false),
                                             path(DisplayPath::LVDS, true, true, "second")};
    ASSERT_NE(DisplayPathDecoder::panel(closed), nullptr);
    EXPECT_EQ(DisplayPathDecoder::panel(closed)->monitor_device_path, "second");
}

TEST(HardwareOnWindows, AnAllyInTheHandAndAtADesk) {
    FDevice laptop;
    laptop.platform = EPlatform::OTHER;
    laptop.device = EDevice::LAPTOP;
    for (bool docked : {false, true}) {
        SCOPED_TRACE(docked ? "at a desk" : "in the hand");
        WindowsUtilities platform(ally(docked));
        HardwareFacts facts = platform.hardware_facts();
        EXPECT_TRUE(facts.panel.present);
        // The firmware's names from the SMBIOS table.
        EXPECT_EQ(facts.firmware.sys_vendor, "ASUSTeK COMPUTER INC.");
        EXPECT_EQ(facts.firmware.product_name, "ROG Ally RC71L_RC71L");
        EXPECT_EQ(facts.firmware.board_vendor, "ASUSTeK COMPUTER INC.");
        EXPECT_EQ(facts.firmware.board_name, "RC71L");
        FHardware record;
        Hardware::judge(&laptop, docked, facts, record);
        EXPECT_EQ(record.form_factor, EFormFactor::HANDHELD);
        EXPECT_EQ(record.model, "ROG Ally");
        EXPECT_EQ(record.controller_vendor_id, 0x0b05);
        EXPECT_EQ(record.controller_product_id, 0x1abe);
        EXPECT_EQ(record.panel_width, 1920);
        EXPECT_EQ(record.panel_height, 1080);
        EXPECT_EQ(record.panel_refresh_hz, 120);
        EXPECT_EQ(record.panel_width_mm, 155);
        EXPECT_EQ(record.panel_orientation, EPanelOrientation::NORMAL);
        // At the desk: charger 3, the TV 4 + 3, a pad 3, a keyboard 1.
        EXPECT_EQ(record.docked, docked);
    }
}

TEST(HardwareOnWindows, NoEdidNoPathsNoDevices) {
    auto machine = ally(false);
    machine->edids.clear();
    WindowsUtilities platform(machine);
    HardwareFacts facts = platform.hardware_facts();
    EXPECT_TRUE(facts.panel.present);
    EXPECT_EQ(facts.panel.width, 0);
    EXPECT_EQ(facts.panel.edid.refresh_hz, 0);
    machine->paths.clear();
    machine->devices.clear();
    machine->smbios.clear();
    facts = platform.hardware_facts();
    EXPECT_EQ(facts.firmware.board_name, "");
    EXPECT_FALSE(facts.panel.present);
    EXPECT_TRUE(facts.inputs.empty());
    EXPECT_FALSE(facts.displays.external_connected);
}

// Without a modes list, the native mode is the EDID's first timing with a
// real clock: past a placeholder of another size, into DisplayID.
TEST(HardwareOnWindows, TheNativeModeFromDisplayIdPastAPlaceholder) {
    auto machine = ally(false);
    machine->edids[PANEL_KEY] =
        edid_blocks::base_block({{640, 480, 0, 0, 0, false, 1}}, 16, 9, 1) +
        edid_blocks::displayid_extension(
            0x20, {edid_blocks::displayid_timings(
                      0x22, {{1920, 1080, 60}, {1920, 1080, 120, 0, 0, true}})});
    WindowsUtilities platform(machine);
    const HardwareFacts facts = platform.hardware_facts();
    EXPECT_EQ(facts.panel.width, 1920);
    EXPECT_EQ(facts.panel.height, 1080);
    FHardware record;
    const FDevice laptop = [] {
        FDevice d;
        d.device = EDevice::LAPTOP;
        return d;
    }();
    Hardware::judge(&laptop, false, facts, record);
    EXPECT_EQ(record.panel_width, 1920);
    EXPECT_EQ(record.panel_refresh_hz, 120);
    EXPECT_EQ(record.panel_width_mm, 160);
    EXPECT_EQ(record.panel_height_mm, 90);
}

// Where no path is marked as a built-in panel (headless Wine gives its one
// display as external DisplayPort, with no EDID), a handheld's one screen is
// its own panel: no external monitor, no lost native resolution, on its
// charger or not. Off the table such a screen stays external, and no panel.
TEST(HardwareOnWindows, AHandheldsOnlyScreenUnmarked) {
    FDevice laptop;
    laptop.platform = EPlatform::OTHER;
    laptop.device = EDevice::LAPTOP;
    const char* const MONITOR = R"(\\?\DISPLAY#WAYLAND1#1&0&UID0#{e6f07b5f})";
    for (bool charging : {false, true}) {
        SCOPED_TRACE(charging ? "on its charger" : "in the hand");
        auto machine = ally(false);
        machine->edids.clear();
        // One target, a path from each of two sources.
        machine->paths = {path(DisplayPath::DISPLAYPORT_EXTERNAL, true, true, MONITOR),
                          path(DisplayPath::DISPLAYPORT_EXTERNAL, true, false, MONITOR),
                          path(DisplayPath::HDMI, false, false)};
        WindowsUtilities platform(machine);
        const HardwareFacts facts = platform.hardware_facts();
        EXPECT_TRUE(facts.sole_screen_unmarked);
        FHardware record;
        Hardware::judge(&laptop, charging, facts, record);
        EXPECT_EQ(record.model, "ROG Ally");
        EXPECT_EQ(record.panel_orientation, EPanelOrientation::NORMAL);
        EXPECT_FALSE(record.docked);
        const Hardware::Inputs inputs =
            Hardware::judge_inputs(facts.inputs, HandheldTable::match(facts.firmware));
        const DockFacts dock = Hardware::dock_facts(charging, facts, inputs);
        EXPECT_EQ(dock.charging, charging);
        EXPECT_FALSE(dock.external_connected);
        EXPECT_FALSE(dock.external_shown);
        EXPECT_FALSE(dock.keyboard || dock.mouse || dock.controller);

        // A laptop's one screen is what the system says it is.
        machine->smbios = smbios({"LENOVO", "20BWS03F00"}, {"LENOVO", "20BWS03F00"});
        FHardware off_table;
        Hardware::judge(&laptop, charging, platform.hardware_facts(), off_table);
        EXPECT_EQ(off_table.form_factor, EFormFactor::LAPTOP);
        EXPECT_EQ(off_table.panel_orientation, EPanelOrientation::NONE);
    }
    // Two screens, or a marked panel beside it: nothing is taken for the panel.
    EXPECT_EQ(DisplayPathDecoder::sole_unmarked_screen(
                  {path(DisplayPath::DISPLAYPORT_EXTERNAL, true, true, "one"),
                   path(DisplayPath::HDMI, true, true, "two")}),
              nullptr);
    EXPECT_EQ(DisplayPathDecoder::sole_unmarked_screen(
                  {path(DisplayPath::DISPLAYPORT_EXTERNAL, true, true, "one"),
                   path(DisplayPath::INTERNAL, true, false, "panel")}),
              nullptr);
    EXPECT_EQ(DisplayPathDecoder::sole_unmarked_screen({path(DisplayPath::HDMI, false, false)}),
              nullptr);
}

// The controllers record from the Raw Input list, in its order: the Ally's
// own controller once (its keyboard, mouse and game pad collections), XBOX;
// Wine's keyboard never; docked, an Xbox 360 pad, then a DualSense on
// Bluetooth, whose labels the prompts follow.
TEST(ControllersOnWindows, TheRawInputListInItsOrder) {
    auto machine = ally(true);
    machine->devices.push_back(input(
        RawInputDevice::HID,
        R"(\\?\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002054c_PID&0ce6&Col01#a&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
        0x01, 0x05));
    WindowsUtilities platform(machine);
    const HardwareFacts facts = platform.hardware_facts();
    FControllers record;
    Controllers::judge(facts.inputs, HandheldTable::match(facts.firmware), record);
    EXPECT_EQ(record.count, 3);
    ASSERT_EQ(record.controllers.size(), 3u);
    EXPECT_EQ(record.controllers[0].product_id, 0x1abe);
    EXPECT_TRUE(record.controllers[0].built_in);
    EXPECT_EQ(record.controllers[0].family, EPadFamily::XBOX);
    EXPECT_EQ(record.controllers[1].vendor_id, 0x045e);
    EXPECT_EQ(record.controllers[1].family, EPadFamily::XBOX);
    EXPECT_EQ(record.controllers[2].bus, EControllerBus::BLUETOOTH);
    EXPECT_EQ(record.controllers[2].family, EPadFamily::PLAYSTATION);
    EXPECT_EQ(record.prompts, EPadFamily::PLAYSTATION);

    // In the hand: the built-in one alone.
    WindowsUtilities in_the_hand(ally(false));
    const HardwareFacts hand = in_the_hand.hardware_facts();
    Controllers::judge(hand.inputs, HandheldTable::match(hand.firmware), record);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.prompts, EPadFamily::XBOX);
}

}  // namespace
