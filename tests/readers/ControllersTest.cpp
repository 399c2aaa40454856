// The controllers record's rules on parse results: the families of a table
// of ids, the built-in controller by the handheld table's row, the prompts
// of a handheld in the hand and docked, what is left out, and the limit of
// the list.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hardware/Controllers.h"
#include "Handhelds.h"
#include "hardware/HandheldTable.h"
#include "input/InputDevicesReader.h"
#include "input/PadFamilies.h"

namespace CorvaneLib {
namespace {

using handhelds::input_block;
using handhelds::Kind;

// Rows pin both steps of the lookup. 045e:0000 and 054c:1234 are the "any other" pads, which get
// their family from the vendor alone. The two 0f0d rows differ only in product and expect
// PLAYSTATION and NINTENDO, so for that vendor the product has to decide. A pair that neither step
// knows, such as 1234:5678, must come out as GENERIC.
TEST(PadFamilies, ByTheTableOfIdsThenByTheMaker) {
    const struct {
        unsigned vendor, product;
        EPadFamily family;
        const char* what;
    } cases[] = {
        {0x045e, 0x028e, EPadFamily::XBOX, "Xbox 360 pad"},
        {0x045e, 0x0b13, EPadFamily::XBOX, "Xbox Series pad on Bluetooth"},
        {0x045e, 0x0000, EPadFamily::XBOX, "any other Microsoft pad"},
        {0x0e6f, 0x02a4, EPadFamily::XBOX, "PDP's wired pad for Xbox One"},
        {0x24c6, 0x543a, EPadFamily::XBOX, "PowerA's Xbox One pad"},
        {0x054c, 0x0ce6, EPadFamily::PLAYSTATION, "DualSense"},
        {0x054c, 0x05c4, EPadFamily::PLAYSTATION, "DualShock 4"},
        {0x054c, 0x1234, EPadFamily::PLAYSTATION, "any other Sony pad"},
        {0x0f0d, 0x0086, EPadFamily::PLAYSTATION, "HORI pad on Xbox 360's protocol, PS labels"},
        {0x057e, 0x2009, EPadFamily::NINTENDO, "Switch Pro Controller"},
        {0x057e, 0x2069, EPadFamily::NINTENDO, "Switch 2 Pro Controller"},
        {0x0f0d, 0x00c1, EPadFamily::NINTENDO, "HORIPAD for Switch"},
        {0x28de, 0x1102, EPadFamily::STEAM, "2015 Steam Controller"},
        {0x28de, 0x1302, EPadFamily::STEAM, "new Steam Controller, wired"},
        {0x28de, 0x1303, EPadFamily::STEAM, "new Steam Controller, Bluetooth"},
        {0x28de, 0x1205, EPadFamily::STEAM, "Steam Deck controls"},
        {0x2dc8, 0x6001, EPadFamily::GENERIC, "8BitDo SN30 Pro in Steam mode"},
        {0x0079, 0x0006, EPadFamily::GENERIC, "DragonRise generic pad"},
        {0x1234, 0x5678, EPadFamily::GENERIC, "unknown maker"},
    };
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the text in
        // what tells which row failed.
        EXPECT_EQ(PadFamilies::family_of(static_cast<std::uint16_t>(c.vendor),
                                         static_cast<std::uint16_t>(c.product)),
                  c.family)
            << c.what;
    }
}

// Builds the input for Controllers::judge. The platform's own blocks go in front of the given
// ones, so the exact counts in the tests below also prove that none of the platform's devices is
// taken for a controller. The order of the given blocks matters, as the prompts depend on which
// controller is listed last.
std::vector<InputDevice> parsed(const std::string& blocks) {
    std::vector<InputDevice> devices;
    InputDevicesReader::parse_devices(handhelds::platform_blocks() + blocks, devices);
    return devices;
}

// Three interfaces with the same ids, the gamepad last. On a Deck's row they must come out as one
// built-in controller, not three.
std::string deck_controls() {
    return input_block(0x03, 0x28de, 0x1205, "Valve Software Steam Deck Controller", Kind::MOUSE,
                       3) +
           input_block(0x03, 0x28de, 0x1205, "Valve Software Steam Deck Controller", Kind::KEYBOARD,
                       4) +
           input_block(0x03, 0x28de, 0x1205, "Steam Deck", Kind::GAMEPAD, 5);
}

// Pads made by software, under vendor 28de. They must add nothing to the count or the prompts: a
// list with only these gives count 0 and NONE.
std::string virtual_pads() {
    return input_block(0x03, 0x28de, 0x11ff, "Microsoft X-Box 360 pad 0", Kind::GAMEPAD, 20, true) +
           input_block(0x03, 0x28de, 0x11ff, "Microsoft X-Box 360 pad 1", Kind::GAMEPAD, 21) +
           input_block(0x03, 0x28de, 0x12f0, "InputPlumber Pad", Kind::GAMEPAD, 22);
}

// An external pad on bus 0x05, which the record reports as BLUETOOTH. The number tells one pad
// from another in the same list.
std::string dualsense(int number) {
    return input_block(0x05, 0x054c, 0x0ce6, "DualSense Wireless Controller", Kind::GAMEPAD,
                       number);
}

TEST(Controllers, ADeckInTheHandPromptsSteamDockedWithADualSensePlayStation) {
    const HandheldModel* deck = HandheldTable::steam_deck(ESteamDeck::APU_0405);
    // A null row is how these tests describe a desktop, so a failed lookup would quietly test
    // another case; stop here instead.
    ASSERT_NE(deck, nullptr);
    FControllers hand;
    // Six blocks go in besides the platform's: the three Deck interfaces fold into one controller
    // and the three virtual pads drop out, which leaves a count of 1.
    Controllers::judge(parsed(deck_controls() + virtual_pads()), deck, hand);
    EXPECT_EQ(hand.count, 1);
    // ASSERT, because the lines below index the list and would read past its end if it were empty.
    ASSERT_EQ(hand.controllers.size(), 1u);
    EXPECT_TRUE(hand.controllers[0].built_in);
    EXPECT_EQ(hand.controllers[0].family, EPadFamily::STEAM);
    EXPECT_EQ(hand.controllers[0].bus, EControllerBus::USB);
    EXPECT_EQ(hand.prompts, EPadFamily::STEAM);

    FControllers docked;
    // The same list with one external pad after it. The Deck's controller stays at index 0 as
    // built-in, the DualSense follows at index 1, and the prompts move from STEAM to PLAYSTATION.
    Controllers::judge(parsed(deck_controls() + virtual_pads() + dualsense(30)), deck, docked);
    EXPECT_EQ(docked.count, 2);
    ASSERT_EQ(docked.controllers.size(), 2u);
    EXPECT_EQ(docked.controllers[1].vendor_id, 0x054c);
    EXPECT_EQ(docked.controllers[1].product_id, 0x0ce6);
    EXPECT_EQ(docked.controllers[1].bus, EControllerBus::BLUETOOTH);
    EXPECT_FALSE(docked.controllers[1].built_in);
    EXPECT_EQ(docked.prompts, EPadFamily::PLAYSTATION);
}

TEST(Controllers, ALegionGoInTheHandPromptsXboxAnXboxPadOnADesktopToo) {
    const HandheldModel* legion = HandheldTable::match({"LENOVO", "83E1", "", ""});
    ASSERT_NE(legion, nullptr);
    const std::string own =
        input_block(0x03, 0x17ef, 0x6182, "Lenovo Legion Controller for Windows", Kind::GAMEPAD, 3);
    FControllers hand;
    // XBOX can only come from the table's row here: the ids 17ef:6182 by themselves give GENERIC,
    // as the desktop case below shows with the same block.
    Controllers::judge(parsed(own + virtual_pads()), legion, hand);
    ASSERT_EQ(hand.controllers.size(), 1u);
    EXPECT_TRUE(hand.controllers[0].built_in);
    EXPECT_EQ(hand.prompts, EPadFamily::XBOX);

    // The same ids off the table are an external pad, by its ids.
    FControllers desktop;
    Controllers::judge(parsed(own), nullptr, desktop);
    ASSERT_EQ(desktop.controllers.size(), 1u);
    EXPECT_FALSE(desktop.controllers[0].built_in);
    EXPECT_EQ(desktop.prompts, EPadFamily::GENERIC);

    // No controller: NONE.
    FControllers none;
    Controllers::judge(parsed(virtual_pads()), nullptr, none);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.controllers.empty());
    EXPECT_EQ(none.prompts, EPadFamily::NONE);
}

TEST(Controllers, SteamControllersAreExternalSteamOnEveryMachine) {
    const HandheldModel* deck = HandheldTable::steam_deck(ESteamDeck::APU_0932);
    const HandheldModel* ally = HandheldTable::match({"ASUSTeK COMPUTER INC.", "", "", "RC71L"});
    ASSERT_NE(ally, nullptr);
    for (const unsigned product : {0x1302u, 0x1303u}) {
        // The cast is needed because a braced list must have one element type; a bare nullptr has
        // a type of its own and the loop would not compile. With two products and three rows, six
        // cases run.
        for (const HandheldModel* row : {deck, ally, static_cast<const HandheldModel*>(nullptr)}) {
            // The product is printed in decimal: 4866 is 0x1302 and 4867 is 0x1303.
            SCOPED_TRACE(std::to_string(product) + " on " + (row ? row->model : "a desktop"));
            // Each product is given the bus it is used on: 0x1303 Bluetooth (0x05), 0x1302 USB
            // (0x03).
            const unsigned bus = product == 0x1303 ? 0x05 : 0x03;
            FControllers record;
            Controllers::judge(
                parsed(input_block(bus, 0x28de, product, "Steam Controller", Kind::GAMEPAD, 40)),
                row, record);
            ASSERT_EQ(record.controllers.size(), 1u);
            // On the Deck's row this pad shares vendor 28de with the built-in controls, so the
            // vendor alone must not make a controller built-in.
            EXPECT_FALSE(record.controllers[0].built_in);
            EXPECT_EQ(record.controllers[0].family, EPadFamily::STEAM);
            EXPECT_EQ(record.prompts, EPadFamily::STEAM);
        }
    }
}

// The last external controller is the one the player took up last; the
// built-in one only when there is none.
TEST(Controllers, TheLastExternalControllerListedGivesThePrompts) {
    const HandheldModel* deck = HandheldTable::steam_deck(ESteamDeck::APU_0405);
    FControllers record;
    // The built-in controller sits between two external ones, so each wrong rule gives a different
    // answer: the first external one would give PLAYSTATION, the built-in one STEAM, and only the
    // last external one NINTENDO.
    Controllers::judge(
        parsed(dualsense(30) + deck_controls() +
               input_block(0x03, 0x057e, 0x2009, "Pro Controller", Kind::GAMEPAD, 31)),
        deck, record);
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.prompts, EPadFamily::NINTENDO);
}

// One physical controller shows several interfaces: a 2015 Steam
// Controller in lizard mode its keyboard and mouse, hid-steam's gamepad
// beside them. They are one controller; two pads with the same ids are two.
TEST(Controllers, OneDeviceOnceTwoAlikePadsTwice) {
    // Ends just before the interface number, so every path built from it lies under the same USB
    // device, 3-2.
    const std::string at = "S: Sysfs=/devices/pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.";
    // Rewrites the block's Sysfs line to put it on one interface of that device. Interface 0 with
    // number 40 gives ".../3-2:1.0/0003:28DE:1102.0001/input/input40". The block is taken by value
    // because it is edited in place, and it must contain an "S: Sysfs=" line: without one, replace
    // throws. The replaced range stops before the newline, so the next line of the block stays
    // separate.
    auto on_interface = [&](std::string block, int interface, int number) {
        const std::size_t start = block.find("S: Sysfs=");
        const std::size_t end = block.find('\n', start);
        block.replace(start, end - start,
                      at + std::to_string(interface) + "/0003:28DE:1102.000" +
                          std::to_string(interface + 1) + "/input/input" + std::to_string(number));
        return block;
    };
    const std::string lizard =
        on_interface(input_block(0x03, 0x28de, 0x1102, "Valve Software Steam Controller",
                                 Kind::KEYBOARD, 40),
                     0, 40) +
        on_interface(
            input_block(0x03, 0x28de, 0x1102, "Valve Software Steam Controller", Kind::MOUSE, 41),
            1, 41) +
        on_interface(input_block(0x03, 0x28de, 0x1102, "Steam Controller", Kind::GAMEPAD, 42), 2,
                     42);
    FControllers one;
    Controllers::judge(parsed(lizard), nullptr, one);
    EXPECT_EQ(one.count, 1);
    const std::string pad =
        input_block(0x03, 0x045e, 0x028e, "Microsoft X-Box 360 pad", Kind::GAMEPAD, 50);
    FControllers two;
    // Only the number differs, 50 and 51. Equal ids and names are therefore not enough to merge
    // two blocks.
    Controllers::judge(parsed(pad + input_block(0x03, 0x045e, 0x028e, "Microsoft X-Box 360 pad",
                                                Kind::GAMEPAD, 51)),
                       nullptr, two);
    EXPECT_EQ(two.count, 2);
}

TEST(Controllers, PastEightCountedNotListed) {
    std::string blocks;
    // Numbers 60 to 70, so each block is a pad of its own and none is folded into another.
    for (int i = 0; i < 11; ++i) {
        blocks +=
            input_block(0x03, 0x045e, 0x028e, "Microsoft X-Box 360 pad", Kind::GAMEPAD, 60 + i);
    }
    blocks += dualsense(80);  // the ninth's family is not the prompts
    FControllers record;
    Controllers::judge(parsed(blocks), nullptr, record);
    // 11 Xbox pads and the DualSense make 12: the count goes on past the limit while the list
    // stops at MAX_LISTED. The DualSense is the last external controller but is not listed, so the
    // prompts stay XBOX.
    EXPECT_EQ(record.count, 12);
    EXPECT_EQ(record.controllers.size(), FControllers::MAX_LISTED);
    EXPECT_EQ(record.prompts, EPadFamily::XBOX);
}

// The Deck's controller ids off a Deck are InputPlumber's emulated pad: no
// controller of the player's. The Steam Machine has no controller of its own.
TEST(Controllers, TheDecksIdsOffADeckAndTheConsole) {
    const HandheldModel* legion = HandheldTable::match({"LENOVO", "83E1", "", ""});
    FControllers record;
    // The same three blocks count as one controller on a Deck's row; on this row they count as
    // none.
    Controllers::judge(parsed(deck_controls()), legion, record);
    EXPECT_EQ(record.count, 0);
    const HandheldModel* console = HandheldTable::valve_console({"Valve", "", "", ""}, false);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->pad_family, EPadFamily::NONE);
    // The console's row has family NONE, so the prompts can only come from the external pad. The
    // record is used again after a call that left its count at 0.
    Controllers::judge(parsed(dualsense(30)), console, record);
    EXPECT_EQ(record.prompts, EPadFamily::PLAYSTATION);
}

// Unlike parsed(), adds no platform blocks, since these files are whole device lists. The check is
// EXPECT because ASSERT cannot be used in a function that returns a value; it names the file when
// nothing was parsed from it.
std::vector<InputDevice> fixture(const std::string& name) {
    std::ifstream file(std::string(CORVANE_FIXTURES_DIR) + "/input/" + name);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<InputDevice> devices;
    InputDevicesReader::parse_devices(text.str(), devices);
    EXPECT_FALSE(devices.empty()) << name;
    return devices;
}

// Real Decks' lists, Steam running: the Deck's gamepad interface is Steam's
// alone, and only its keyboard and mouse interfaces show. Still the built-in
// controller, once; docked, the Xbox One S pad gives the prompts.
TEST(Controllers, RealDecksWithSteamRunning) {
    const HandheldModel* deck = HandheldTable::steam_deck(ESteamDeck::APU_0932);
    FControllers docked;
    Controllers::judge(fixture("steam-deck-docked-usb-kb-mouse-pad.devices"), deck, docked);
    EXPECT_EQ(docked.count, 2);
    ASSERT_EQ(docked.controllers.size(), 2u);
    EXPECT_EQ(docked.controllers[0].product_id, 0x1205);
    EXPECT_TRUE(docked.controllers[0].built_in);
    EXPECT_EQ(docked.controllers[1].product_id, 0x02ea);
    EXPECT_EQ(docked.prompts, EPadFamily::XBOX);

    FControllers hand;
    Controllers::judge(fixture("steam-deck-handheld.devices"), deck, hand);
    EXPECT_EQ(hand.count, 1);
    EXPECT_EQ(hand.prompts, EPadFamily::STEAM);
}

// Every row's family: STEAM on the Decks, XBOX on the other handhelds.
TEST(Controllers, TheTablesFamilies) {
    std::size_t count = 0;
    const HandheldModel* rows = HandheldTable::rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].model);
        // The form factor is tested first, so that a console is held to NONE whatever its
        // steam_deck value, and never to a handheld's family.
        if (rows[i].form_factor == EFormFactor::CONSOLE) {
            EXPECT_EQ(rows[i].pad_family, EPadFamily::NONE);
        } else if (rows[i].steam_deck != ESteamDeck::NONE) {
            EXPECT_EQ(rows[i].pad_family, EPadFamily::STEAM);
        } else {
            EXPECT_EQ(rows[i].pad_family, EPadFamily::XBOX);
        }
    }
}

// The paths differ in the parts that must not matter and in those that must. a0 and a1 are
// interfaces 1.0 and 1.3 of USB device 3-2, and xpad is on it without a HID level in its path, so
// all three share one parent. The device at 3-3 has the same ids but another parent.
TEST(InputDeviceParents, InterfacesOfOneDeviceShareOne) {
    const std::uint64_t a0 = InputDevicesReader::parent_of(
        "/devices/pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/0003:054C:0CE6.0004/input/input25");
    const std::uint64_t a1 = InputDevicesReader::parent_of(
        "/devices/pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.3/0003:054C:0CE6.0005/input/input26");
    const std::uint64_t xpad = InputDevicesReader::parent_of(
        "/devices/pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/input/input5");
    const std::uint64_t other = InputDevicesReader::parent_of(
        "/devices/pci0000:00/0000:00:14.0/usb3/3-3/3-3:1.0/0003:054C:0CE6.0006/input/input27");
    // Both Bluetooth pads hang below the same USB adapter, 1-10, and differ from the connection
    // on, hci0:256 and hci0:512. Stopping at the USB device would make every pad on that adapter
    // one controller.
    const std::uint64_t bt1 = InputDevicesReader::parent_of(
        "/devices/pci0000:00/0000:00:14.0/usb1/1-10/1-10:1.0/bluetooth/hci0/hci0:256/"
        "0005:054C:0CE6.0007/input/input30");
    const std::uint64_t bt2 = InputDevicesReader::parent_of(
        "/devices/pci0000:00/0000:00:14.0/usb1/1-10/1-10:1.0/bluetooth/hci0/hci0:512/"
        "0005:054C:0CE6.0008/input/input31");
    EXPECT_EQ(a0, a1);
    EXPECT_EQ(a0, xpad);
    EXPECT_NE(a0, other);
    EXPECT_NE(bt1, bt2);
    // An empty path has no parent, and 0 stands for that.
    EXPECT_EQ(InputDevicesReader::parent_of(""), 0u);
}

}  // namespace
}  // namespace CorvaneLib
