// The hardware record's rules through the root-directory seam: the built-in
// panel of a display tree, the built-in controller among the input devices,
// and every machine of the handheld table in each of its situations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EdidBlocks.h"
#include "Handhelds.h"
#include "hardware/Hardware.h"
#include "hardware/HardwareReader.h"
#include "display/PanelReader.h"
#include "TempDir.h"
#include "Tree.h"

using namespace CorvaneLib;
using handhelds::Situation;

namespace {

const std::string DRM = "sys/class/drm/";

void lay_out(const TempDir& tmp, const handhelds::Files& files) {
    for (const auto& [path, content] : files) tmp.write(path, content);
}

// What get_device() says of a machine of the table.
FDevice device_of(const handhelds::Machine& m) {
    FDevice device;
    device.platform = EPlatform::LINUX;
    const std::string cpu = m.cpuinfo;
    if (cpu.find("apu-0405") != std::string::npos) {
        device.device = EDevice::STEAM_DECK;
        device.steam_deck_model = ESteamDeck::APU_0405;
    } else if (cpu.find("apu-0932") != std::string::npos) {
        device.device = EDevice::STEAM_DECK;
        device.steam_deck_model = ESteamDeck::APU_0932;
    } else {
        device.device = *m.battery != '\0' ? EDevice::LAPTOP : EDevice::DESKTOP;
    }
    return device;
}

TEST(PanelReader, TheFirstConnectedPanelByName) {
    TempDir tmp;
    make_tree(tmp, DRM,
              {file("card1-eDP-2/status", "connected\n"), file("card1-eDP-2/modes", "2560x1600\n"),
               file("card1-eDP-1/status", "disconnected\n"), file("card1-eDP-1/modes", "1x1\n"),
               file("card0-DSI-1/status", "connected\n"), file("card0-DSI-1/modes", "1080x1920\n"),
               file("card0-DP-1/status", "connected\n"), file("card0-DP-1/modes", "3840x2160\n"),
               file("card0-Unknown-1/status", "connected\n"), dir("card0"),
               file("version", "drm 1.1.0\n")});
    const PanelFacts panel = PanelReader::read(tmp.path());
    EXPECT_TRUE(panel.present);
    EXPECT_EQ(panel.connector, "card0-DSI-1");
    EXPECT_EQ(panel.width, 1080);
    EXPECT_EQ(panel.height, 1920);
    EXPECT_EQ(panel.edid.width, 0);  // no edid file
}

TEST(PanelReader, NoPanel) {
    TempDir tmp;
    make_tree(
        tmp, DRM,
        {file("card0-HDMI-A-1/status", "connected\n"), file("card0-eDP-1/status", "disconnected\n"),
         file("card0-LVDS-1/status", "connected \n")});
    EXPECT_FALSE(PanelReader::read(tmp.path()).present);
    TempDir empty;
    EXPECT_FALSE(PanelReader::read(empty.path()).present);
}

TEST(PanelReader, AnLvdsPanelWithoutModesOrEdid) {
    TempDir tmp;
    make_tree(tmp, DRM,
              {file("card0-LVDS-1/status", "connected\n"), file("card0-LVDS-1/modes", ""),
               file("card0-LVDS-1/edid", "")});
    const PanelFacts panel = PanelReader::read(tmp.path());
    EXPECT_TRUE(panel.present);
    EXPECT_EQ(panel.width, 0);
    EXPECT_EQ(panel.edid.refresh_hz, 0);
}

// A Legion Go's EDID: its first timing a placeholder, its modes in a
// DisplayID extension; the kernel's first mode picks the native timing.
TEST(PanelReader, TheNativeModesTimingFromDisplayId) {
    using edid_blocks::Mode;
    const Mode placeholder = {1600, 2560, 0, 0, 0, false, 1};
    const std::string edid =
        edid_blocks::base_block({placeholder}, 19, 12, 1) +
        edid_blocks::displayid_extension(
            0x12, {edid_blocks::displayid_timings(
                      0x03, {{1600, 2560, 60}, {1600, 2560, 144, 0, 0, true}})});
    // The basic 19 x 12 cm, turned to the mode's pixels where there is one.
    const struct {
        const char* modes;
        int refresh_hz, width, width_mm, height_mm;
    } cases[] = {{"1600x2560\n1600x2560\n", 144, 1600, 120, 190},
                 {"2560x1600\n", 144, 1600, 190, 120},
                 {"1200x1920\n", 0, 0, 120, 190},
                 {"", 0, 0, 190, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modes);
        TempDir tmp;
        make_tree(tmp, DRM,
                  {file("card1-eDP-1/status", "connected\n"), file("card1-eDP-1/modes", c.modes),
                   file("card1-eDP-1/edid", edid)});
        const PanelFacts panel = PanelReader::read(tmp.path());
        ASSERT_TRUE(panel.present);
        EXPECT_EQ(panel.edid.refresh_hz, c.refresh_hz);
        EXPECT_EQ(panel.edid.width, c.width);
        EXPECT_EQ(panel.edid.width_mm, c.width_mm);
        EXPECT_EQ(panel.edid.height_mm, c.height_mm);
    }
}

TEST(PanelReader, ModeNames) {
    struct ModeCase {
        const char* line;
        bool ok;
        int width, height;
    };
    const ModeCase cases[] = {{"1280x800", true, 1280, 800},
                              {"800x1280", true, 800, 1280},
                              {"1920x1080i", true, 1920, 1080},
                              {"2560x1600 ", true, 2560, 1600},
                              {"", false, 0, 0},
                              {"x", false, 0, 0},
                              {"1280x", false, 0, 0},
                              {"x800", false, 0, 0},
                              {"1280X800", false, 0, 0},
                              {"-1x800", false, 0, 0},
                              {"123456x800", false, 0, 0},
                              {"1280x800x2", false, 0, 0}};
    for (const ModeCase& c : cases) {
        std::int32_t width = -1, height = -1;
        EXPECT_EQ(PanelReader::parse_mode(c.line, width, height), c.ok) << c.line;
        EXPECT_EQ(width, c.width) << c.line;
        EXPECT_EQ(height, c.height) << c.line;
    }
}

InputDevice usb(unsigned vendor, unsigned product, bool gamepad, bool keyboard = false) {
    InputDevice d;
    d.bus = 3;
    d.vendor = static_cast<std::uint16_t>(vendor);
    d.product = static_cast<std::uint16_t>(product);
    d.controller = gamepad;
    d.keyboard = keyboard;
    return d;
}

TEST(HardwareInputs, SharedIdsAreBuiltInForTheFirstDeviceOnly) {
    const HandheldModel* ayaneo = HandheldTable::match({"AYANEO", "AYANEO 2", "", ""});
    ASSERT_NE(ayaneo, nullptr);
    const Hardware::Inputs alone = Hardware::judge_inputs({usb(0x045e, 0x028e, true)}, ayaneo);
    EXPECT_EQ(alone.vendor, 0x045e);
    EXPECT_FALSE(alone.external.controller);
    const Hardware::Inputs two =
        Hardware::judge_inputs({usb(0x045e, 0x028e, true), usb(0x045e, 0x028e, true)}, ayaneo);
    EXPECT_EQ(two.product, 0x028e);
    EXPECT_TRUE(two.external.controller);
    // On Bluetooth it is never the built-in one, and it still counts as the
    // first with those ids.
    InputDevice bluetooth = usb(0x045e, 0x028e, true);
    bluetooth.bus = 5;
    const Hardware::Inputs first_on_bluetooth =
        Hardware::judge_inputs({bluetooth, usb(0x045e, 0x028e, true)}, ayaneo);
    EXPECT_EQ(first_on_bluetooth.vendor, 0);
    EXPECT_TRUE(first_on_bluetooth.external.controller);
    // A pad that software made with those ids (a handheld daemon's) before
    // the machine's own is neither.
    InputDevice emulated = usb(0x045e, 0x028e, true);
    emulated.virtual_device = true;
    const Hardware::Inputs daemon =
        Hardware::judge_inputs({emulated, usb(0x045e, 0x028e, true)}, ayaneo);
    EXPECT_EQ(daemon.vendor, 0x045e);
    EXPECT_FALSE(daemon.external.controller);
}

TEST(HardwareInputs, InterfacesOfTheControllerAreBuiltIn) {
    const HandheldModel* ally = HandheldTable::match({"ASUSTeK COMPUTER INC.", "", "", "RC71L"});
    ASSERT_NE(ally, nullptr);
    // Every device with its ids is built in, however many; the first is reported.
    const Hardware::Inputs own = Hardware::judge_inputs(
        {usb(0x0b05, 0x1abe, false, true), usb(0x0b05, 0x1abe, true), usb(0x0b05, 0x1abe, false)},
        ally);
    EXPECT_EQ(own.vendor, 0x0b05);
    EXPECT_EQ(own.product, 0x1abe);
    EXPECT_FALSE(own.external.keyboard || own.external.mouse || own.external.controller);
    // Without a row nothing is built in; software's devices and Steam
    // Input's pads are never the player's.
    InputDevice made = usb(0x046d, 0xc31c, false, true);
    made.virtual_device = true;
    const Hardware::Inputs laptop = Hardware::judge_inputs(
        {usb(0x0b05, 0x1abe, true), made, usb(0x28de, 0x11ff, true)}, nullptr);
    EXPECT_EQ(laptop.vendor, 0);
    EXPECT_TRUE(laptop.external.controller);
    EXPECT_FALSE(laptop.external.keyboard);
}

// The Steam Controllers are external on every machine, their receivers with
// a controller connected; the daemons' virtual pads are nowhere counted and
// never the built-in controller, whatever their path.
TEST(HardwareInputs, SteamControllersExternalVirtualPadsNowhere) {
    const HandheldModel* deck = HandheldTable::steam_deck(ESteamDeck::APU_0405);
    const HandheldModel* legion = HandheldTable::match({"LENOVO", "83E1", "", ""});
    ASSERT_NE(deck, nullptr);
    ASSERT_NE(legion, nullptr);
    struct Case {
        const char* label;
        unsigned product;
        bool gamepad;  // else lizard mode's keyboard
        bool external;
    };
    const Case cases[] = {
        {"2015 wired", 0x1102, true, true},
        {"2015 on Bluetooth, lizard mode", 0x1106, false, true},
        {"2015 receiver, no controller", 0x1142, false, false},
        {"wired, lizard mode", 0x1302, false, true},
        {"Bluetooth", 0x1303, true, true},
        {"receiver with a controller", 0x1304, true, true},
        {"Steam Machine receiver with a controller", 0x1305, true, true},
    };
    for (const HandheldModel* row : {static_cast<const HandheldModel*>(nullptr), deck, legion}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(row != nullptr ? row->model : "desktop") + ", " + c.label);
            // As the reader lists it: its ids, and a gamepad or lizard mode's keyboard.
            std::vector<InputDevice> devices;
            InputDevicesReader::parse_devices(
                handhelds::input_block(
                    0x03, 0x28de, c.product, "Steam Controller",
                    c.gamepad ? handhelds::Kind::GAMEPAD : handhelds::Kind::KEYBOARD, 7),
                devices);
            ASSERT_EQ(devices.size(), 1u);
            const Hardware::Inputs inputs = Hardware::judge_inputs(devices, row);
            EXPECT_EQ(inputs.external.controller, c.external);
            EXPECT_EQ(inputs.vendor, 0);
        }
        // InputPlumber's pads, its emulated Steam Deck's among them (off a Deck).
        for (unsigned product : {0x11ffu, 0x12f0u, 0x12fau, 0x12fdu, 0x12ffu, 0x1205u}) {
            if (row == deck && product == 0x1205u) continue;
            SCOPED_TRACE(product);
            const Hardware::Inputs inputs = Hardware::judge_inputs(
                {usb(0x28de, product, true), usb(0x28de, product, false, true)}, row);
            EXPECT_FALSE(inputs.external.controller || inputs.external.keyboard);
            EXPECT_EQ(inputs.vendor, 0);
        }
    }
}

// Valve's machines that are no Deck: the Steam Machine (Valve's firmware
// naming no Deck, no battery) is the table's console, never docked whatever
// is attached; with a battery such a machine is what get_device() says.
TEST(HardwareRecord, ValvesOtherMachines) {
    const FirmwareStrings steam_machine = {"Valve", "Unnamed", "Valve", "Unnamed"};
    FDevice desktop;
    desktop.device = EDevice::DESKTOP;
    FDevice laptop;
    laptop.device = EDevice::LAPTOP;
    struct Case {
        const char* label;
        FirmwareStrings firmware;
        const FDevice* device;
        EFormFactor form;
        const char* model;
    };
    const Case cases[] = {
        {"Steam Machine", steam_machine, &desktop, EFormFactor::CONSOLE, "Steam Machine"},
        {"Steam Machine, no product name",
         {"Valve", "", "", ""},
         &desktop,
         EFormFactor::CONSOLE,
         "Steam Machine"},
        {"with a battery", steam_machine, &laptop, EFormFactor::LAPTOP, "Unnamed"},
        {"battery unknown", steam_machine, nullptr, EFormFactor::UNKNOWN, "Unnamed"},
        {"another maker's desktop",
         {"VALVE", "Unnamed", "", ""},
         &desktop,
         EFormFactor::DESKTOP,
         "Unnamed"},
        {"a Jupiter without a battery",
         {"Valve", "Jupiter", "Valve", "Jupiter"},
         &desktop,
         EFormFactor::HANDHELD,
         "Steam Deck LCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HardwareFacts facts;
        facts.firmware = c.firmware;
        facts.displays.external_connected = true;
        facts.displays.external_shown = true;
        facts.inputs = {usb(0x046d, 0xc31c, false, true), usb(0x28de, 0x1302, true)};
        FHardware record;
        Hardware::judge(c.device, true, facts, record);
        EXPECT_EQ(record.form_factor, c.form);
        EXPECT_EQ(record.model, c.model);
        EXPECT_EQ(record.vendor, c.form == EFormFactor::DESKTOP ? "VALVE" : "Valve");
        EXPECT_EQ(record.known, c.form == EFormFactor::CONSOLE || c.form == EFormFactor::HANDHELD);
        if (c.form == EFormFactor::CONSOLE) {
            EXPECT_FALSE(record.docked);
            EXPECT_EQ(record.controller_vendor_id, 0);
            EXPECT_EQ(record.panel_orientation, EPanelOrientation::NONE);
        }
    }
}

class HardwareMachine : public testing::TestWithParam<handhelds::Machine> {};

TEST_P(HardwareMachine, EachSituation) {
    const handhelds::Machine& m = GetParam();
    const FDevice device = device_of(m);
    for (Situation s : handhelds::SITUATIONS) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir tmp;
        lay_out(tmp, handhelds::tree_of(m, s));
        testing::internal::CaptureStdout();
        const HardwareFacts facts = HardwareReader::read(tmp.path());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        FHardware record;
        Hardware::judge(&device, s != Situation::IN_THE_HAND && *m.battery != '\0', facts, record);

        const bool handheld = std::string(m.form_factor) == "HANDHELD";
        const bool console = std::string(m.form_factor) == "CONSOLE";
        EXPECT_STREQ(to_string(record.form_factor), m.form_factor);
        EXPECT_EQ(record.known, handheld || console);
        EXPECT_EQ(record.vendor, m.vendor_name);
        EXPECT_EQ(record.model, m.model_name);
        EXPECT_EQ(record.controller_vendor_id, handheld ? m.vendor : 0);
        EXPECT_EQ(record.controller_product_id, handheld ? m.product : 0);
        EXPECT_STREQ(to_string(record.panel_orientation), m.orientation);
        EXPECT_EQ(record.panel_width, m.held_width);
        EXPECT_EQ(record.panel_height, m.held_height);
        EXPECT_EQ(record.panel_refresh_hz, m.panel.refresh_hz);
        EXPECT_EQ(record.panel_width_mm, m.held_width_mm);
        EXPECT_EQ(record.panel_height_mm, m.held_height_mm);
        EXPECT_EQ(record.docked, handheld && handhelds::docked_in(s));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HardwareMachine, testing::ValuesIn(handhelds::machines()),
                         [](const testing::TestParamInfo<handhelds::Machine>& info) {
                             return std::string(info.param.name);
                         });

TEST(HardwareRecord, TheSteamDeckRulesDecideBeforeTheFirmware) {
    TempDir tmp;
    lay_out(tmp, handhelds::tree_of(handhelds::machine("SteamDeckLcd"), Situation::IN_THE_HAND));
    const HardwareFacts facts = HardwareReader::read(tmp.path());
    FDevice device;
    device.device = EDevice::STEAM_DECK;
    FHardware record;
    // A Deck of unknown model is the model its firmware names.
    for (auto [model, name] : {std::pair{ESteamDeck::APU_0932, "Steam Deck OLED"},
                               std::pair{ESteamDeck::UNKNOWN, "Steam Deck LCD"}}) {
        device.steam_deck_model = model;
        Hardware::judge(&device, false, facts, record);
        EXPECT_EQ(record.model, name);
        EXPECT_EQ(record.form_factor, EFormFactor::HANDHELD);
    }
    // Jupiter's firmware decides when the rules do not say Steam Deck.
    device.device = EDevice::LAPTOP;
    device.steam_deck_model = ESteamDeck::NONE;
    Hardware::judge(&device, false, facts, record);
    EXPECT_EQ(record.model, "Steam Deck LCD");
    // No device at all: the firmware still decides, the form is unknown elsewhere.
    TempDir nothing;
    Hardware::judge(nullptr, false, HardwareReader::read(nothing.path()), record);
    EXPECT_EQ(record.form_factor, EFormFactor::UNKNOWN);
    EXPECT_EQ(record.vendor, "");
    EXPECT_EQ(record.panel_orientation, EPanelOrientation::NONE);
}

// A Steam Deck found by SteamOS alone, its firmware's names not read (a
// sandbox hiding them): a handheld of no known model, with the Deck's
// controller, and its panel turned to be held only where it is the Deck's
// 800 x 1280.
TEST(HardwareRecord, ASteamDeckOfUnknownModel) {
    struct Case {
        const char* label;
        std::int32_t width, height;
        EPanelOrientation orientation;
        std::int32_t held_width, held_height;
    };
    const Case cases[] = {
        {"DecksPanel", 800, 1280, EPanelOrientation::RIGHT_UP, 1280, 800},
        {"LandscapePanel", 1920, 1200, EPanelOrientation::NORMAL, 1920, 1200},
        {"OtherPortraitPanel", 1200, 1920, EPanelOrientation::NORMAL, 1200, 1920},
    };
    FDevice device;
    device.device = EDevice::STEAM_DECK;
    device.steam_deck_model = ESteamDeck::UNKNOWN;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HardwareFacts facts;  // no firmware names
        facts.panel.present = true;
        facts.panel.width = c.width;
        facts.panel.height = c.height;
        facts.inputs.push_back({0x03, 0x28de, 0x1205, false, false, false, true});
        FHardware record;
        Hardware::judge(&device, false, facts, record);
        EXPECT_EQ(record.form_factor, EFormFactor::HANDHELD);
        EXPECT_FALSE(record.known);
        EXPECT_EQ(record.vendor, "");
        EXPECT_EQ(record.model, "");
        EXPECT_EQ(record.controller_vendor_id, 0x28de);
        EXPECT_EQ(record.controller_product_id, 0x1205);
        EXPECT_EQ(record.panel_orientation, c.orientation);
        EXPECT_EQ(record.panel_width, c.held_width);
        EXPECT_EQ(record.panel_height, c.held_height);
    }
}

}  // namespace
