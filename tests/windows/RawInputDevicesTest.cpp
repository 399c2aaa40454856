// Raw Input device paths and collections judged like the kernel's input
// devices: USB and Bluetooth only, not the Steam Deck's own controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/RawInputDevices.h"

using namespace CorvaneLib;

namespace {

using Bus = RawInputId::Bus;

struct NameCase {
    const char* label;
    const char* name;
    Bus bus;
    unsigned vendor;
    unsigned product;
};

class RawInputNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(RawInputNameTest, Parses) {
    const NameCase& c = GetParam();
    const RawInputId id = RawInputDecoder::parse_name(c.name);
    EXPECT_EQ(id.bus, c.bus);
    if (c.bus == Bus::OTHER) return;
    EXPECT_EQ(id.vendor, c.vendor);
    EXPECT_EQ(id.product, c.product);
}

// The shapes Windows gives its HID interfaces (instance parts made up).
INSTANTIATE_TEST_SUITE_P(
    Cases, RawInputNameTest,
    testing::Values(
        NameCase{
            "UsbReceiver",
            R"(\\?\HID#VID_046D&PID_C52B&MI_00#8&2a3c7e1f&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})",
            Bus::USB, 0x046d, 0xc52b},
        NameCase{
            "DeckControlsLowerCase",
            R"(\\?\hid#vid_28de&pid_1205&mi_02#8&1c9e7d3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            Bus::USB, 0x28de, 0x1205},
        NameCase{
            "XinputPad",
            R"(\\?\HID#VID_045E&PID_028E&IG_00#3&2a4b5c6d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            Bus::USB, 0x045e, 0x028e},
        NameCase{
            "OldPrefix",
            R"(\??\HID#VID_1532&PID_0084&MI_00&Col01#9&1&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})",
            Bus::USB, 0x1532, 0x0084},
        NameCase{
            "BluetoothClassicPad",
            R"(\\?\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002054c_PID&09cc#9&1f2e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            Bus::BLUETOOTH, 0x054c, 0x09cc},
        NameCase{
            "BluetoothClassicSigVendor",
            R"(\\?\HID#{00001124-0000-1000-8000-00805F9B34FB}_VID&000105ac_PID&029c&Col01#8&223344&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})",
            Bus::BLUETOOTH, 0x05ac, 0x029c},
        NameCase{
            "BluetoothLeKeyboard",
            R"(\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0c0f_REV&0596_aabbccddeeff&Col01#9&13243a44&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})",
            Bus::BLUETOOTH, 0x045e, 0x0c0f},
        NameCase{
            "BluetoothLeXboxPadInterface",
            R"(\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}&Dev&VID_045e&PID_0b13&REV_0509&IG_00#a&1b2c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            Bus::BLUETOOTH, 0x045e, 0x0b13},
        // The machine's own devices, and software ones.
        NameCase{"Ps2Keyboard",
                 R"(\\?\ACPI#PNP0303#4&1d401fb5&0#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})",
                 Bus::OTHER, 0, 0},
        NameCase{
            "I2cTouchpad",
            R"(\\?\HID#DELL0A20&Col01#5&1d8b2c43&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})",
            Bus::OTHER, 0, 0},
        NameCase{"I2cTouchscreen",
                 R"(\\?\HID#FTS3528&Col01#4&2f5a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
                 Bus::OTHER, 0, 0},
        NameCase{"RemoteDesktopMouse",
                 R"(\\?\Root#RDP_MOU#0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})", Bus::OTHER, 0,
                 0},
        // Broken ids count as no bus at all.
        NameCase{"UsbWithoutProduct", R"(\\?\HID#VID_046D&MI_00#8&2a&0&0000#{x})", Bus::OTHER, 0,
                 0},
        NameCase{"UsbShortVendor", R"(\\?\HID#VID_46D&PID_C52B#8&2a&0&0000#{x})", Bus::OTHER, 0, 0},
        NameCase{"BluetoothWithoutVendor",
                 R"(\\?\HID#{00001124-0000-1000-8000-00805f9b34fb}_PID&09cc#9&1f2e#{x})",
                 Bus::OTHER, 0, 0},
        NameCase{"OtherServiceGuid",
                 R"(\\?\HID#{00001200-0000-1000-8000-00805f9b34fb}_VID&0002054c_PID&09cc#9#{x})",
                 Bus::OTHER, 0, 0},
        NameCase{"IdsOnlyInTheInstancePart", R"(\\?\HID#ELAN0662#VID_046D&PID_C52B#{x})",
                 Bus::OTHER, 0, 0},
        NameCase{"Empty", "", Bus::OTHER, 0, 0}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// --- whole machines ----------------------------------------------------------

const std::uint32_t KEYBOARD = RawInputDevice::KEYBOARD;
const std::uint32_t MOUSE = RawInputDevice::MOUSE;
const std::uint32_t HID = RawInputDevice::HID;

RawInputDevice device(std::uint32_t type, const char* name, std::uint16_t page = 0,
                      std::uint16_t usage = 0) {
    RawInputDevice d;
    d.type = type;
    d.name = name;
    d.usage_page = page;
    d.usage = usage;
    return d;
}

// A Steam Deck running Windows, in the hand: the controls' keyboard, mouse
// and vendor interfaces, the touchscreen, the power button's keyboard.
std::vector<RawInputDevice> deck_handheld() {
    return {
        device(
            KEYBOARD,
            R"(\\?\HID#VID_28DE&PID_1205&MI_00#8&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
        device(
            MOUSE,
            R"(\\?\HID#VID_28DE&PID_1205&MI_01#8&2&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"),
        device(
            HID,
            R"(\\?\HID#VID_28DE&PID_1205&MI_02#8&3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            0xff00, 0x01),
        device(HID,
               R"(\\?\HID#FTS3528&Col01#4&2f5a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
               0x0d, 0x04),
        device(KEYBOARD, R"(\\?\ACPI#PNP0303#4&1d401fb5&0#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
        // Steam Input's pad, made by software.
        device(
            HID,
            R"(\\?\HID#VID_28DE&PID_11FF&IG_00#3&4&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
            0x01, 0x05),
    };
}

struct MachineCase {
    const char* label;
    std::vector<RawInputDevice> devices;
    bool keyboard, mouse, controller;
};

class RawInputMachineTest : public testing::TestWithParam<MachineCase> {};

TEST_P(RawInputMachineTest, Judges) {
    const MachineCase& c = GetParam();
    const InputPeripherals found = RawInputDecoder::judge(c.devices);
    EXPECT_EQ(found.keyboard, c.keyboard);
    EXPECT_EQ(found.mouse, c.mouse);
    EXPECT_EQ(found.controller, c.controller);
}

std::vector<RawInputDevice> with(std::vector<RawInputDevice> devices,
                                 const std::vector<RawInputDevice>& more) {
    devices.insert(devices.end(), more.begin(), more.end());
    return devices;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawInputMachineTest,
    testing::Values(
        MachineCase{"DeckHandheld", deck_handheld(), false, false, false},
        MachineCase{
            "DeckDocked",
            with(
                deck_handheld(),
                {device(
                     KEYBOARD,
                     R"(\\?\HID#VID_258A&PID_002A&MI_00#9&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
                 device(
                     MOUSE,
                     R"(\\?\HID#VID_046D&PID_C52B&MI_01&Col01#9&2&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"),
                 device(
                     HID,
                     R"(\\?\HID#VID_045E&PID_02EA&IG_00#9&3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
                     0x01, 0x05)}),
            true, true, true},
        MachineCase{
            "DeckWithBluetoothPad",
            with(
                deck_handheld(),
                {device(
                    HID,
                    R"(\\?\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002054c_PID&0ce6#9&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})",
                    0x01, 0x05)}),
            false, false, true},
        // A joystick and a multi-axis controller count; consumer keys and a
        // vendor collection of a USB device do not.
        MachineCase{"OtherCollections",
                    {device(HID, R"(\\?\HID#VID_044F&PID_B10A#1#{x})", 0x01, 0x04),
                     device(HID, R"(\\?\HID#VID_046D&PID_C52B&MI_02&Col01#2#{x})", 0x0c, 0x01),
                     device(HID, R"(\\?\HID#VID_046D&PID_C52B&MI_02&Col02#3#{x})", 0xff00, 0x01),
                     device(HID, R"(\\?\HID#VID_046D&PID_C52B&MI_02&Col03#4#{x})", 0x01, 0x80)},
                    false,
                    false,
                    true},
        MachineCase{"SpaceMouse",
                    {device(HID, R"(\\?\HID#VID_256F&PID_C635#1#{x})", 0x01, 0x08)},
                    false,
                    false,
                    true},
        // A laptop's own keyboard and touchpad, and a remote session's devices.
        MachineCase{
            "LaptopOwnDevices",
            {device(KEYBOARD,
                    R"(\\?\ACPI#PNP0303#4&1d401fb5&0#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
             device(
                 MOUSE,
                 R"(\\?\HID#DELL0A20&Col01#5&1d8b2c43&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"),
             device(KEYBOARD, R"(\\?\Root#RDP_KBD#0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})"),
             device(MOUSE, R"(\\?\Root#RDP_MOU#0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})")},
            false,
            false,
            false},
        MachineCase{
            "BluetoothLeMouse",
            {device(
                MOUSE,
                R"(\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&02046d_PID&b023_REV&0007_d1a2b3c4d5e6#9&abc&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd})")},
            false,
            true,
            false},
        // Valve's other devices are external: a Steam Controller's puck.
        MachineCase{"SteamController",
                    {device(KEYBOARD, R"(\\?\HID#VID_28DE&PID_1142&MI_00#1#{x})"),
                     device(HID, R"(\\?\HID#VID_28DE&PID_1142&MI_02#2#{x})", 0x01, 0x05)},
                    true,
                    false,
                    true},
        // What Wine lists whatever is plugged in: its own keyboard and mouse.
        MachineCase{
            "WineOwnDevices",
            {device(
                 MOUSE,
                 R"(\\?\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c-56ef-11d1-bc8c-00a0c91405dd})"),
             device(
                 KEYBOARD,
                 R"(\\?\HID#VID_845E&PID_0002#0&0000&0&0#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})")},
            false,
            false,
            false},
        MachineCase{"Nothing", {}, false, false, false}),
    [](const testing::TestParamInfo<MachineCase>& info) { return std::string(info.param.label); });

}  // namespace
