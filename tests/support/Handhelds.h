#pragma once

// Made-up handhelds, laptops and desktops for the hardware record's tests:
// EDIDs built to the EDID 1.4 layout, input-device blocks as the kernel
// lists them, and a table of machines, each with its firmware strings, its
// built-in controller, its panel connector and its batteries and adapters as
// their kernels name them. tree_of() lays one out, in one of four
// situations, as the files below a root.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace handhelds {

// One detailed timing, as scanned out.
struct Timing {
    int width, height;  // active pixels
    int refresh_hz;
    int width_mm, height_mm;
};

// A 128-byte EDID 1.4 base block: header, vendor "VLV", a serial number,
// version 1.4, digital input, then descriptors: the detailed timing of
// `timing`, a display serial number ("SN0123456789"), a display name, and a
// dummy descriptor; the checksum right unless `bad_checksum`.
inline std::string edid(const Timing& timing, bool bad_checksum = false) {
    unsigned char b[128] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    b[8] = 0x59;  // "VLV"
    b[9] = 0x96;
    b[10] = 0x01;  // product code
    b[11] = 0x30;
    b[12] = 0x78;  // ID serial number
    b[13] = 0x56;
    b[14] = 0x34;
    b[15] = 0x12;
    b[16] = 12;  // week
    b[17] = 33;  // 2023
    b[18] = 1;   // version 1.4
    b[19] = 4;
    b[20] = 0xa5;                                                    // digital, 8 bits, DisplayPort
    b[21] = static_cast<unsigned char>((timing.width_mm + 5) / 10);  // cm
    b[22] = static_cast<unsigned char>((timing.height_mm + 5) / 10);
    b[23] = 120;  // gamma 2.2
    b[24] = 0x0a;
    for (int i = 38; i < 54; ++i) b[i] = 0x01;  // no standard timings
    // Reduced blanking, as such panels have: 2560 x 1600 at 144 Hz still
    // fits the descriptor's 16-bit clock.
    const int h_blank = 80, v_blank = 30;
    const long total = static_cast<long>(timing.width + h_blank) * (timing.height + v_blank);
    const long clock = (total * timing.refresh_hz + 5000) / 10000;  // 10 kHz units
    unsigned char* d = b + 54;
    d[0] = static_cast<unsigned char>(clock & 0xff);
    d[1] = static_cast<unsigned char>(clock >> 8);
    d[2] = static_cast<unsigned char>(timing.width & 0xff);
    d[3] = static_cast<unsigned char>(h_blank & 0xff);
    d[4] = static_cast<unsigned char>((timing.width >> 8) << 4 | (h_blank >> 8));
    d[5] = static_cast<unsigned char>(timing.height & 0xff);
    d[6] = static_cast<unsigned char>(v_blank & 0xff);
    d[7] = static_cast<unsigned char>((timing.height >> 8) << 4 | (v_blank >> 8));
    d[8] = 48;  // sync offset and width
    d[9] = 32;
    d[10] = 0x35;
    d[11] = 0;
    d[12] = static_cast<unsigned char>(timing.width_mm & 0xff);
    d[13] = static_cast<unsigned char>(timing.height_mm & 0xff);
    d[14] = static_cast<unsigned char>((timing.width_mm >> 8) << 4 | (timing.height_mm >> 8));
    d[17] = 0x1a;
    const char serial[] = "SN0123456789\n";
    unsigned char* s = b + 72;
    s[3] = 0xff;
    for (int i = 0; i < 13; ++i) s[5 + i] = static_cast<unsigned char>(serial[i]);
    const char name[] = "ANX7530 U\n   ";
    unsigned char* n = b + 90;
    n[3] = 0xfc;
    for (int i = 0; i < 13; ++i) n[5 + i] = static_cast<unsigned char>(name[i]);
    b[108 + 3] = 0x10;
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i) sum += b[i];
    b[127] = static_cast<unsigned char>((256 - (sum & 0xff)) & 0xff);
    if (bad_checksum) b[127] ^= 0x01;
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

enum class Kind { GAMEPAD, KEYBOARD, MOUSE, TOUCHPAD_KEYS };

// One block of /proc/bus/input/devices. `bus` 0x03 is USB, 0x05 Bluetooth.
inline std::string input_block(unsigned bus, unsigned vendor, unsigned product, const char* name,
                               Kind kind, int number, bool virtual_device = false) {
    char id[96];
    std::snprintf(id, sizeof id, "I: Bus=%04x Vendor=%04x Product=%04x Version=0111\n", bus, vendor,
                  product);
    std::string block = id;
    block += std::string("N: Name=\"") + name + "\"\n";
    block += "P: Phys=usb-0000:04:00.3-" + std::to_string(number) + "/input0\n";
    const std::string n = std::to_string(number);
    block += virtual_device ? "S: Sysfs=/devices/virtual/input/input" + n + "\n"
                            : "S: Sysfs=/devices/pci0000:00/0000:00:08.1/0000:04:00.3/usb1/1-" + n +
                                  "/input/input" + n + "\n";
    block += "U: Uniq=\n";
    switch (kind) {
        case Kind::GAMEPAD:
            block += "H: Handlers=event" + std::to_string(number) +
                     " js0\nB: PROP=0\n"
                     "B: EV=20000b\nB: KEY=7cdb000000000000 0 0 0 0\nB: ABS=3003f\n";
            break;
        case Kind::KEYBOARD:
            block += "H: Handlers=sysrq kbd event" + std::to_string(number) +
                     "\nB: PROP=0\n"
                     "B: EV=120013\nB: KEY=1000000000007 ff9f207ac14057ff febeffdfffefffff "
                     "fffffffffffffffe\nB: MSC=10\nB: LED=7\n";
            break;
        case Kind::MOUSE:
            block += "H: Handlers=mouse0 event" + std::to_string(number) +
                     "\nB: PROP=0\n"
                     "B: EV=17\nB: KEY=1f0000 0 0 0 0\nB: REL=903\nB: MSC=10\n";
            break;
        case Kind::TOUCHPAD_KEYS:
            block += "H: Handlers=kbd event" + std::to_string(number) +
                     "\nB: PROP=0\n"
                     "B: EV=13\nB: KEY=3e000b00000000 0 0 0\nB: MSC=10\n";
            break;
    }
    return block + "\n";
}

// The machine's own devices that every machine has: its power button and
// its built-in keyboard controller, neither on USB.
inline std::string platform_blocks() {
    return "I: Bus=0019 Vendor=0000 Product=0001 Version=0000\nN: Name=\"Power Button\"\n"
           "P: Phys=LNXPWRBN/button/input0\n"
           "S: Sysfs=/devices/LNXSYSTM:00/LNXPWRBN:00/input/input0\n"
           "U: Uniq=\nH: Handlers=kbd event0\nB: PROP=0\nB: EV=3\nB: KEY=8000 10000000000000 0\n\n"
           "I: Bus=0011 Vendor=0001 Product=0001 Version=ab83\n"
           "N: Name=\"AT Translated Set 2 keyboard\"\nP: Phys=isa0060/serio0/input0\n"
           "S: Sysfs=/devices/platform/i8042/serio0/input/input1\nU: Uniq=\n"
           "H: Handlers=sysrq kbd leds event1\nB: PROP=0\nB: EV=120013\n"
           "B: KEY=402000002 3803078f800d001 feffffdfffefffff fffffffffffffffe\nB: MSC=10\n"
           "B: LED=7\n\n";
}

// Where the machine is.
enum class Situation {
    IN_THE_HAND,     // on its battery, its own controls only
    CHARGING,        // on its charger, its own controls only
    AT_A_DESK,       // charger, a monitor that shows the picture, USB keyboard, mouse and pad
    TV_AND_CHARGER,  // a TV that shows the picture, the charger
};

struct Machine {
    const char* name;
    // Firmware strings as the kernel shows them ("\n" ended; some padded).
    const char* sys_vendor;
    const char* product_name;
    const char* board_vendor;
    const char* board_name;
    const char* cpuinfo;     // under tests/fixtures/cpuinfo/
    const char* os_release;  // under tests/fixtures/os-release/
    // The built-in controller: a gamepad with these ids, and keyboard and
    // mouse interfaces with `interface_ids` (0: none).
    unsigned vendor, product;
    unsigned interface_vendor, interface_product;
    const char* connector;  // the panel's connector, "" for none
    Timing panel;           // as scanned out
    const char* battery;    // the battery's entry, "" for none
    const char* adapter;    // the adapter's entry
    const char* adapter_type;
    // The record's expected answers.
    const char* form_factor;
    const char* vendor_name;
    const char* model_name;
    const char* orientation;
    int held_width, held_height, held_width_mm, held_height_mm;
    // More firmware strings ("" for a file the machine has not).
    const char* product_version = "";
    const char* bios_date = "";
};

// Models of the table, and laptops and desktops beside them. The Legion
// Go S runs SteamOS, as it is sold, whose Steam Deck variant does not make it
// a Steam Deck.
inline const std::vector<Machine>& machines() {
    // clang-format off
    static const std::vector<Machine> all = {
        {"SteamDeckLcd", "Valve\n", "Jupiter\n", "Valve\n", "Jupiter\n",
         "steam-deck-lcd-apu-0405.cpuinfo", "steamos-3.7.16.os-release", 0x28de, 0x1205, 0x28de,
         0x1205, "card0-eDP-1", {800, 1280, 60, 100, 160}, "BAT1", "ACAD", "Mains", "HANDHELD",
         "Valve", "Steam Deck LCD", "RIGHT_UP", 1280, 800, 160, 100},
        {"SteamDeckOled", "Valve\n", "Galileo\n", "Valve\n", "Galileo\n",
         "steam-deck-oled-apu-0932.cpuinfo", "steamos-3.7.16.os-release", 0x28de, 0x1205, 0x28de,
         0x1205, "card0-eDP-1", {800, 1280, 90, 97, 155}, "BAT1", "ACAD", "Mains", "HANDHELD",
         "Valve", "Steam Deck OLED", "RIGHT_UP", 1280, 800, 155, 97},
        {"LegionGo", "LENOVO\n", "83E1\n", "LENOVO\n", "LNVNB161216\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "fedora-42.os-release", 0x17ef, 0x6182, 0x17ef,
         0x6182, "card1-eDP-1", {1600, 2560, 144, 119, 190}, "BAT0", "ADP0", "Mains", "HANDHELD",
         "Lenovo", "Legion Go", "LEFT_UP", 2560, 1600, 190, 119},
        {"LegionGoS", "LENOVO\n", "83L3\n", "LENOVO\n", "LNVNB161216\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "steamos-3.7.16.os-release", 0x1a86, 0xe310, 0x1a86,
         0xe310, "card1-eDP-1", {1920, 1200, 120, 190, 119}, "BAT0", "ADP0", "Mains", "HANDHELD",
         "Lenovo", "Legion Go S", "NORMAL", 1920, 1200, 190, 119},
        {"RogAlly", "ASUSTeK COMPUTER INC.\n", "ROG Ally RC71L_RC71L\n", "ASUSTeK COMPUTER INC.\n",
         "RC71L\n", "intel-i7-1165g7-laptop-8t.cpuinfo", "fedora-42.os-release", 0x0b05, 0x1abe,
         0x0b05, 0x1abe, "card1-eDP-1", {1920, 1080, 120, 155, 87}, "BAT0", "ACAD", "Mains",
         "HANDHELD", "ASUS", "ROG Ally", "NORMAL", 1920, 1080, 155, 87},
        {"RogAllyX", "ASUSTeK COMPUTER INC.\n", "ROG Ally X RC72LA_RC72LA  \n",
         "ASUSTeK COMPUTER INC.\n", "RC72LA\n", "intel-i7-1165g7-laptop-8t.cpuinfo",
         "ubuntu-24.04.os-release", 0x0b05, 0x1b4c, 0x0b05, 0x1b4c, "card1-eDP-1",
         {1920, 1080, 120, 155, 87}, "BAT0", "ACAD", "Mains", "HANDHELD", "ASUS", "ROG Ally X",
         "NORMAL", 1920, 1080, 155, 87},
        {"RogXboxAlly", "ASUSTeK COMPUTER INC.\n", "ROG Xbox Ally RC73YA_RC73YA\n",
         "ASUSTeK COMPUTER INC.\n", "RC73YA\n", "intel-i7-1165g7-laptop-8t.cpuinfo",
         "fedora-42.os-release", 0x0b05, 0x1b4c, 0x0b05, 0x1b4c, "card1-eDP-1",
         {1920, 1080, 120, 155, 87}, "BAT0", "ACAD", "Mains", "HANDHELD", "ASUS",
         "ROG Xbox Ally", "NORMAL", 1920, 1080, 155, 87},
        {"RogXboxAllyX", "ASUSTeK COMPUTER INC.\n", "ROG Xbox Ally X RC73XA_RC73XA\n",
         "ASUSTeK COMPUTER INC.\n", "RC73XA\n", "intel-i7-1165g7-laptop-8t.cpuinfo",
         "fedora-42.os-release", 0x0b05, 0x1b4c, 0x0b05, 0x1b4c, "card1-eDP-1",
         {1920, 1080, 120, 155, 87}, "BAT0", "ACAD", "Mains", "HANDHELD", "ASUS",
         "ROG Xbox Ally X", "NORMAL", 1920, 1080, 155, 87},
        {"ClawA1M", "Micro-Star International Co., Ltd.\n", "Claw A1M\n",
         "Micro-Star International Co., Ltd.\n", "MS-1T41\n",
         "intel-i7-1370p-hybrid-6p8e-20t.cpuinfo",
         "fedora-42.os-release", 0x0db0, 0x1901, 0x0db0, 0x1902, "card1-eDP-1",
         {1920, 1080, 120, 155, 87}, "BAT1", "ADP1", "Mains", "HANDHELD", "MSI", "Claw A1M",
         "NORMAL", 1920, 1080, 155, 87},
        {"Claw8AiPlus", "Micro-Star International Co., Ltd.\n", "Claw 8 AI+ A2VM\n",
         "Micro-Star International Co., Ltd.\n", "MS-1T52\n",
         "intel-i7-1370p-hybrid-6p8e-20t.cpuinfo", "fedora-42.os-release", 0x0db0, 0x1901, 0x0db0,
         0x1902, "card1-eDP-1", {1920, 1200, 120, 172, 107}, "BAT1", "ADP1", "Mains", "HANDHELD",
         "MSI", "Claw 8 AI+", "NORMAL", 1920, 1200, 172, 107},
        {"ZotacZone", "ZOTAC\n", "ZOTAC GAMING ZONE\n", "ZOTAC\n", "G0A1W\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x1ee9, 0x1590, 0x1ee9,
         0x1590, "card1-eDP-1", {1080, 1920, 120, 87, 155}, "BAT0", "ADP1", "Mains", "HANDHELD",
         "ZOTAC", "Zone", "LEFT_UP", 1920, 1080, 155, 87},
        {"GpdWin4", "GPD\n", "G1618-04\n", "GPD\n", "Default string\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0x2f24,
         0x0135, "card1-eDP-1", {1920, 1080, 60, 133, 75}, "BAT0", "ADP1", "Mains", "HANDHELD",
         "GPD", "Win 4", "NORMAL", 1920, 1080, 133, 75},
        {"GpdWinMini", "GPD\n", "G1617-01\n", "GPD\n", "Default string\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0x2f24,
         0x0135, "card1-eDP-1", {1080, 1920, 120, 87, 155}, "BAT0", "ADP1", "Mains", "HANDHELD",
         "GPD", "Win Mini", "RIGHT_UP", 1920, 1080, 155, 87},
        {"Ayaneo2S", "AYANEO\n", "AYANEO 2S\n", "AYANEO\n", "AB05-AMD\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0, 0,
         "card0-eDP-1", {1200, 1920, 60, 94, 151}, "BAT0", "ADP1", "Mains", "HANDHELD", "AYANEO",
         "AYANEO 2S", "RIGHT_UP", 1920, 1200, 151, 94},
        {"AyaneoAir", "AYANEO\n", "AIR Pro\n", "AYANEO\n", "AB05-Mendocino\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0, 0,
         "card0-DSI-1", {1080, 1920, 60, 68, 121}, "BAT0", "ADP1", "Mains", "HANDHELD", "AYANEO",
         "Air", "LEFT_UP", 1920, 1080, 121, 68},
        {"OneXFlyF1", "ONE-NETBOOK\n", "ONEXPLAYER F1 EVA-01\n", "ONE-NETBOOK\n", "ONEXPLAYER F1\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0, 0,
         "card1-eDP-1", {1080, 1920, 144, 68, 121}, "BAT0", "ACAD", "Mains", "HANDHELD",
         "OneXPlayer", "OneXFly F1", "LEFT_UP", 1920, 1080, 121, 68},
        // Models of the public tables as their sources give them, the
        // orientation only at the size the kernel's quirk requires: the
        // Legion Go 2 (its controller's ids once taken for the Legion Go's),
        // a Legion Go with a panel of another size, the second Zone's board
        // (no quirk), the first AYA NEO's early vendor string, an early Win
        // 2's generic strings told by the BIOS date, a Win Max 2 on GPD's
        // newer firmware.
        {"LegionGo2", "LENOVO\n", "83N0\n", "LENOVO\n", "LNVNB161216\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "fedora-42.os-release", 0x17ef, 0x61eb, 0x17ef,
         0x61eb, "card1-eDP-1", {1920, 1200, 144, 172, 107}, "BAT0", "ADP0", "Mains", "HANDHELD",
         "Lenovo", "Legion Go 2", "NORMAL", 1920, 1200, 172, 107},
        {"LegionGoOtherPanel", "LENOVO\n", "83E1\n", "LENOVO\n", "LNVNB161216\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "fedora-42.os-release", 0x17ef, 0x6182, 0x17ef,
         0x6182, "card1-eDP-1", {1200, 1920, 60, 119, 190}, "BAT0", "ADP0", "Mains", "HANDHELD",
         "Lenovo", "Legion Go", "NORMAL", 1200, 1920, 119, 190, "Legion Go 8APU1\n"},
        {"ZotacZoneG1A1W", "ZOTAC\n", "ZOTAC GAMING ZONE\n", "ZOTAC\n", "G1A1W\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x1ee9, 0x1590, 0x1ee9,
         0x1590, "card1-eDP-1", {1080, 1920, 120, 87, 155}, "BAT0", "ADP1", "Mains", "HANDHELD",
         "ZOTAC", "Zone", "NORMAL", 1080, 1920, 87, 155},
        {"AyaNeo2021", "AYADEVICE\n", "AYA NEO 2021\n", "AYADEVICE\n", "AYA NEO 2021\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0, 0,
         "card0-eDP-1", {800, 1280, 60, 94, 151}, "BAT0", "ADP1", "Mains", "HANDHELD", "AYANEO",
         "AYANEO 2021", "RIGHT_UP", 1280, 800, 151, 94},
        {"GpdWin2EarlyBios", "Default string\n", "Default string\n", "Default string\n",
         "Default string\n", "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release",
         0x0079, 0x18d4, 0, 0, "card0-DSI-1", {720, 1280, 60, 68, 121}, "BAT0", "ADP1", "Mains",
         "HANDHELD", "GPD", "Win 2", "RIGHT_UP", 1280, 720, 121, 68, "Default string\n",
         "05/24/2018\n"},
        {"GpdWinMax2", "GPD\n", "G1619-04\n", "GPD\n", "Default string\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "arch-rolling.os-release", 0x045e, 0x028e, 0x2f24,
         0x0137, "card1-eDP-1", {2560, 1600, 60, 229, 143}, "BAT0", "ADP1", "Mains", "HANDHELD",
         "GPD", "Win Max 2", "NORMAL", 2560, 1600, 229, 143},
        // Beside them: a laptop (whose owner's pad and screen never make it
        // docked) and a desktop, and the same makers' laptops and mini PC of
        // the kernel's quirks: GPD's MicroPC, a One Mix 2S with its generic
        // strings, a ZOTAC ZBOX.
        {"ThinkPadLaptop", "LENOVO\n", "20BWS03F00\n", "LENOVO\n", "20BWS03F00\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "ubuntu-24.04.os-release", 0, 0, 0, 0, "card1-eDP-1",
         {1920, 1080, 60, 309, 174}, "BAT0", "AC", "Mains", "LAPTOP", "LENOVO", "20BWS03F00",
         "NORMAL", 1920, 1080, 309, 174},
        {"Desktop", "ASUS\n", "System Product Name\n", "ASUSTeK COMPUTER INC.\n", "PRIME B450M-A\n",
         "amd-ryzen7-2700x-desktop-16t.cpuinfo", "debian-13.os-release", 0, 0, 0, 0, "",
         {0, 0, 0, 0, 0}, "", "", "", "DESKTOP", "ASUS", "System Product Name", "NONE", 0, 0, 0,
         0},
        {"GpdMicroPc", "GPD\n", "MicroPC\n", "GPD\n", "Default string\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "ubuntu-24.04.os-release", 0, 0, 0, 0, "card0-DSI-1",
         {720, 1280, 60, 68, 121}, "BAT0", "ADP1", "Mains", "LAPTOP", "GPD", "MicroPC", "NORMAL",
         720, 1280, 68, 121},
        {"OneMix2S", "Default string\n", "Default string\n", "Default string\n",
         "Default string\n", "intel-i7-1165g7-laptop-8t.cpuinfo", "ubuntu-24.04.os-release", 0, 0,
         0, 0, "card0-eDP-1", {1200, 1920, 60, 113, 181}, "BAT0", "ADP1", "Mains", "LAPTOP",
         "Default string", "Default string", "NORMAL", 1200, 1920, 113, 181, "Default string\n",
         "05/21/2018\n"},
        {"ZotacZbox", "ZOTAC\n", "ZBOX-CI669NANO\n", "ZOTAC\n", "ZBOX-CI669NANO\n",
         "amd-ryzen7-2700x-desktop-16t.cpuinfo", "debian-13.os-release", 0, 0, 0, 0, "",
         {0, 0, 0, 0, 0}, "", "", "", "DESKTOP", "ZOTAC", "ZBOX-CI669NANO", "NONE", 0, 0, 0, 0},
        // Valve's other machines on SteamOS: the Steam Machine (Valve's
        // firmware, no battery, no panel, played at a TV: never docked), and
        // a made-up Valve machine with a battery that names no Deck, which
        // its maker alone does not make a Steam Deck.
        {"SteamMachine", "Valve\n", "Unnamed\n", "Valve\n", "Unnamed\n",
         "amd-ryzen7-2700x-desktop-16t.cpuinfo", "steamos-3.7.16.os-release", 0, 0, 0, 0, "",
         {0, 0, 0, 0, 0}, "", "", "", "CONSOLE", "Valve", "Steam Machine", "NONE", 0, 0, 0, 0},
        {"ValveOtherLaptop", "Valve\n", "Not A Deck\n", "Valve\n", "Not A Deck\n",
         "intel-i7-1165g7-laptop-8t.cpuinfo", "steamos-3.7.16.os-release", 0, 0, 0, 0,
         "card0-eDP-1", {1920, 1080, 60, 309, 174}, "BAT0", "AC", "Mains", "LAPTOP", "Valve",
         "Not A Deck", "NORMAL", 1920, 1080, 309, 174},
    };
    // clang-format on
    return all;
}

// Test names show the machine's name.
inline void PrintTo(const Machine& m, std::ostream* out) { *out << m.name; }

inline const Machine& machine(const std::string& name) {
    for (const Machine& m : machines()) {
        if (name == m.name) return m;
    }
    std::abort();
}

// Files relative to a root: path and content.
using Files = std::vector<std::pair<std::string, std::string>>;

// The dock criteria a situation holds on a handheld: charging, external
// monitor, non-native resolution, keyboard, mouse, controller.
inline bool docked_in(Situation s) {
    return s == Situation::AT_A_DESK || s == Situation::TV_AND_CHARGER;
}

// The machine's /sys/class/dmi/id, /sys/class/power_supply, /sys/class/drm
// and /proc/bus/input/devices in situation `s`, relative to a root (without
// the leading '/').
inline Files tree_of(const Machine& m, Situation s) {
    Files files;
    const std::string dmi = "sys/class/dmi/id/";
    files.push_back({dmi + "sys_vendor", m.sys_vendor});
    files.push_back({dmi + "product_name", m.product_name});
    files.push_back({dmi + "board_vendor", m.board_vendor});
    files.push_back({dmi + "board_name", m.board_name});
    if (*m.product_version != '\0') files.push_back({dmi + "product_version", m.product_version});
    if (*m.bios_date != '\0') files.push_back({dmi + "bios_date", m.bios_date});
    // Never read: the record must not need it.
    files.push_back({dmi + "product_serial", "PF4XYZ01\n"});

    const bool on_charger = s != Situation::IN_THE_HAND;
    const std::string power = "sys/class/power_supply/";
    if (*m.battery != '\0') {
        files.push_back({power + m.battery + "/type", "Battery\n"});
        files.push_back(
            {power + m.battery + "/status", on_charger ? "Charging\n" : "Discharging\n"});
        files.push_back({power + m.battery + "/capacity", "57\n"});
        files.push_back({power + m.adapter + "/type", std::string(m.adapter_type) + "\n"});
        files.push_back({power + m.adapter + "/online", on_charger ? "1\n" : "0\n"});
    } else {
        files.push_back({power + ".keep", ""});
    }

    const std::string drm = "sys/class/drm/";
    files.push_back({drm + "version", "drm 1.1.0 20060810\n"});
    if (*m.connector != '\0') {
        const std::string panel = drm + m.connector + "/";
        files.push_back({panel + "status", "connected\n"});
        // Docked in Game Mode the panel stays connected, but is off.
        files.push_back({panel + "enabled", docked_in(s) ? "disabled\n" : "enabled\n"});
        files.push_back({panel + "modes", std::to_string(m.panel.width) + "x" +
                                              std::to_string(m.panel.height) + "\n640x480\n"});
        files.push_back({panel + "edid", edid(m.panel)});
    }
    const std::string card =
        std::string(*m.connector != '\0' ? m.connector : "card0-").substr(0, 5);
    const std::string external = drm + card + "-DP-1/";
    const bool screen = docked_in(s) || m.form_factor == std::string("LAPTOP") ||
                        m.form_factor == std::string("DESKTOP") ||
                        m.form_factor == std::string("CONSOLE");
    files.push_back({external + "status", screen ? "connected\n" : "disconnected\n"});
    files.push_back({external + "enabled", screen ? "enabled\n" : "disabled\n"});
    files.push_back({external + "modes", screen ? "3840x2160\n1920x1080\n" : ""});

    std::string devices = platform_blocks();
    int number = 2;
    if (m.vendor != 0) {
        devices +=
            input_block(0x03, m.vendor, m.product, "Built-in Controller", Kind::GAMEPAD, number++);
    }
    if (m.interface_vendor != 0) {
        devices += input_block(0x03, m.interface_vendor, m.interface_product,
                               "Built-in Controller Keyboard", Kind::KEYBOARD, number++);
        devices += input_block(0x03, m.interface_vendor, m.interface_product,
                               "Built-in Controller Mouse", Kind::MOUSE, number++);
    }
    // Steam Input's pad, made by software, is never the player's.
    devices += input_block(0x03, 0x28de, 0x11ff, "Microsoft X-Box 360 pad 0", Kind::GAMEPAD,
                           number++, true);
    // A laptop's and a desktop's owner has a pad, always.
    if (s == Situation::AT_A_DESK || m.vendor == 0) {
        devices +=
            input_block(0x03, 0x046d, 0xc31c, "Logitech USB Keyboard", Kind::KEYBOARD, number++);
        devices +=
            input_block(0x03, 0x046d, 0xc077, "Logitech USB Optical Mouse", Kind::MOUSE, number++);
        // An Xbox 360 pad: the same ids as some built-in controllers.
        devices +=
            input_block(0x03, 0x045e, 0x028e, "Microsoft X-Box 360 pad", Kind::GAMEPAD, number++);
        // And a new Steam Controller on USB.
        devices += input_block(0x03, 0x28de, 0x1302, "Valve Steam Controller", Kind::GAMEPAD,
                               number++);
    }
    files.push_back({"proc/bus/input/devices", devices});
    return files;
}

inline const char* situation_name(Situation s) {
    switch (s) {
        case Situation::IN_THE_HAND:
            return "InTheHand";
        case Situation::CHARGING:
            return "Charging";
        case Situation::AT_A_DESK:
            return "AtADesk";
        case Situation::TV_AND_CHARGER:
            break;
    }
    return "TvAndCharger";
}

const Situation SITUATIONS[] = {Situation::IN_THE_HAND, Situation::CHARGING, Situation::AT_A_DESK,
                                Situation::TV_AND_CHARGER};

}  // namespace handhelds
