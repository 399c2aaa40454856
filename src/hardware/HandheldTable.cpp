#include "hardware/HandheldTable.h"

#include <cstring>
#include <string>

namespace CorvaneLib {

namespace {

using O = EPanelOrientation;
using D = ESteamDeck;

constexpr FirmwareField SYS = FirmwareField::SYS_VENDOR;
constexpr FirmwareField PRODUCT = FirmwareField::PRODUCT_NAME;
constexpr FirmwareField VERSION = FirmwareField::PRODUCT_VERSION;
constexpr FirmwareField BOARD_VENDOR = FirmwareField::BOARD_VENDOR;
constexpr FirmwareField BOARD = FirmwareField::BOARD_NAME;
constexpr FirmwareField BIOS_DATE = FirmwareField::BIOS_DATE;

constexpr FirmwareMatch is(FirmwareField field, const char* text) {
    return {field, MatchKind::EXACT, text};
}
constexpr FirmwareMatch has(FirmwareField field, const char* text) {
    return {field, MatchKind::SUBSTRING, text};
}
constexpr FirmwareMatch one_of(FirmwareField field, const char* texts) {
    return {field, MatchKind::ONE_OF, texts};
}

// The gamepad most of these machines' controllers present: the kernel's xpad
// driver's "Microsoft X-Box 360 pad", as InputPlumber's configurations name
// it and hhd's generic/base.py looks for it.
constexpr ControllerIds XBOX_360 = {0x045e, 0x028e, 0x028e};

// Where the facts come from, each row naming its own:
// - "kernel quirks": the Linux kernel's panel orientation quirks,
//   drivers/gpu/drm/drm_panel_orientation_quirks.c (CachyOS/linux at
//   030d10f6), the firmware strings, the panel size and its orientation.
//   DMI_EXACT_MATCH is a whole comparison, DMI_MATCH a substring one.
// - "oxpec": the kernel's OneXPlayer, AOKZOE and OrangePi platform driver,
//   drivers/platform/x86/oxpec.c (CachyOS/linux at 1ab13406).
// - "InputPlumber <file>": ShadowBlip/InputPlumber's device configurations,
//   rootfs/usr/share/inputplumber/devices/<file> (at 23f84b78), firmware
//   strings compared whole, and the controllers' USB ids.
// - "hhd <file>": hhd-dev/hhd's device modules, src/hhd/device/<file> (at
//   662c49e4), which compare the product name alone: the rows add the maker
//   the other sources give (or none where none does).
// - "SDL": libsdl-org/SDL's src/joystick/controller_list.h (at 38aace93).
// A row's orientation is the kernel's quirk for the model, for every edition
// of the row (the OneXFly F1's quirk names three of its six), at the panel
// size the quirk requires; a model no quirk names is NORMAL.
// clang-format off
const HandheldModel ROWS[] = {
    // Valve: Jupiter is the LCD model, Galileo the OLED one. Kernel quirks
    // (also product_version "1"); InputPlumber 50-steam_deck.yaml; SDL.
    {"Valve", "Steam Deck LCD", {{{is(SYS, "Valve"), is(PRODUCT, "Jupiter")}}},
     {{0x28de, 0x1205, 0x1205}}, {{800, 1280, O::RIGHT_UP}}, D::APU_0405, EFormFactor::HANDHELD, EPadFamily::STEAM},
    {"Valve", "Steam Deck OLED", {{{is(SYS, "Valve"), is(PRODUCT, "Galileo")}}},
     {{0x28de, 0x1205, 0x1205}}, {{800, 1280, O::RIGHT_UP}}, D::APU_0932, EFormFactor::HANDHELD, EPadFamily::STEAM},
    {"Valve", "Steam Deck", {}, {{0x28de, 0x1205, 0x1205}}, {{800, 1280, O::RIGHT_UP}},
     D::UNKNOWN, EFormFactor::HANDHELD, EPadFamily::STEAM},
    // The Steam Machine ("Fremont"): no public source (the kernel, SDL,
    // gamescope, InputPlumber, hhd, Jovian-NixOS's steammachine modules)
    // gives its firmware's product name, so it is found by valve_console().
    // Its controllers are external ones; no panel.
    {"Valve", "Steam Machine", {}, {}, {}, D::NONE, EFormFactor::CONSOLE,
     EPadFamily::NONE},

    // Lenovo. The Legion Go: InputPlumber 50-legion_go.yaml, hhd
    // legion_go/__init__.py (its controller in its four modes); kernel
    // quirks by the product version.
    {"Lenovo", "Legion Go",
     {{{is(SYS, "LENOVO"), is(PRODUCT, "83E1")}},
      {{is(SYS, "LENOVO"), is(VERSION, "Legion Go 8APU1")}}},
     {{0x17ef, 0x6182, 0x6185}}, {{1600, 2560, O::LEFT_UP}}, D::NONE},
    // The Legion Go 2: InputPlumber 50-legion_go_2.yaml, hhd
    // legion_go/__init__.py (its controller in its four modes). No quirk.
    {"Lenovo", "Legion Go 2",
     {{{is(SYS, "LENOVO"), is(PRODUCT, "83N0")}}, {{is(SYS, "LENOVO"), is(PRODUCT, "83N1")}}},
     {{0x17ef, 0x61eb, 0x61ee}}, {}, D::NONE},
    // InputPlumber 50-legion_go_s.yaml, hhd legion_go/__init__.py.
    {"Lenovo", "Legion Go S",
     {{{is(SYS, "LENOVO"), is(PRODUCT, "83L3")}}, {{is(SYS, "LENOVO"), is(PRODUCT, "83N6")}},
      {{is(SYS, "LENOVO"), is(PRODUCT, "83Q2")}}, {{is(SYS, "LENOVO"), is(PRODUCT, "83Q3")}}},
     {{0x1a86, 0xe310, 0xe311}}, {}, D::NONE},

    // ASUS adds suffixes to its product names ("ROG Ally RC71L_RC71L"): the
    // boards tell the models (InputPlumber 50-rog_ally.yaml, 50-rog_ally_x.yaml,
    // 50-rog_xbox_ally.yaml), and so do the product names' starts (hhd
    // rog_ally/__init__.py). SDL has the Ally X's controller too.
    {"ASUS", "ROG Ally",
     {{{is(SYS, "ASUSTeK COMPUTER INC."), is(BOARD, "RC71L")}},
      {{is(SYS, "ASUSTeK COMPUTER INC."), has(PRODUCT, "ROG Ally RC71L")}}},
     {{0x0b05, 0x1abe, 0x1abe}}, {}, D::NONE},
    {"ASUS", "ROG Ally X",
     {{{is(SYS, "ASUSTeK COMPUTER INC."), is(BOARD, "RC72LA")}},
      {{is(SYS, "ASUSTeK COMPUTER INC."), has(PRODUCT, "ROG Ally X RC72LA")}}},
     {{0x0b05, 0x1b4c, 0x1b4c}}, {}, D::NONE},
    {"ASUS", "ROG Xbox Ally",
     {{{is(SYS, "ASUSTeK COMPUTER INC."), is(BOARD, "RC73YA")}},
      {{is(SYS, "ASUSTeK COMPUTER INC."), has(PRODUCT, "ROG Xbox Ally RC73Y")}}},
     {{0x0b05, 0x1b4c, 0x1b4c}}, {}, D::NONE},
    {"ASUS", "ROG Xbox Ally X",
     {{{is(SYS, "ASUSTeK COMPUTER INC."), is(BOARD, "RC73XA")}},
      {{is(SYS, "ASUSTeK COMPUTER INC."), has(PRODUCT, "ROG Xbox Ally X RC73X")}}},
     {{0x0b05, 0x1b4c, 0x1b4c}}, {}, D::NONE},

    // MSI names itself on the board only. Its controller: xinput, dinput,
    // and the two ids its firmware's other modes show. InputPlumber
    // 50-msi_claw_a1m.yaml, 50-msi_claw7_a2vm.yaml, 50-msi_claw8_a2vm.yaml,
    // 50-msi_claw_a8_bz2e.yaml, 50-msi_claw8_ex_ai_cg3em.yaml; hhd claw/const.py.
    {"MSI", "Claw A1M",
     {{{is(BOARD_VENDOR, "Micro-Star International Co., Ltd."), is(BOARD, "MS-1T41")}}},
     {{0x0db0, 0x1901, 0x1904}}, {}, D::NONE},
    {"MSI", "Claw 7 AI+",
     {{{is(BOARD_VENDOR, "Micro-Star International Co., Ltd."), is(BOARD, "MS-1T42")}}},
     {{0x0db0, 0x1901, 0x1904}}, {}, D::NONE},
    {"MSI", "Claw 8 AI+",
     {{{is(BOARD_VENDOR, "Micro-Star International Co., Ltd."), is(BOARD, "MS-1T52")}}},
     {{0x0db0, 0x1901, 0x1904}}, {}, D::NONE},
    {"MSI", "Claw A8",
     {{{is(BOARD_VENDOR, "Micro-Star International Co., Ltd."), is(BOARD, "MS-1T8K")}}},
     {{0x0db0, 0x1901, 0x1904}}, {}, D::NONE},
    {"MSI", "Claw 8 EX AI+",
     {{{is(BOARD_VENDOR, "Micro-Star International Co., Ltd."), is(BOARD, "MS-1T91")}}},
     {{0x0db0, 0x1901, 0x1904}}, {}, D::NONE},

    // ZOTAC: InputPlumber 50-zotac-zone.yaml (both boards); kernel quirks
    // (the G0A1W only). hhd's product name "ZOTAC GAMING ZONE" is left out:
    // the boards tell the two apart, and only the G0A1W's panel has a quirk.
    {"ZOTAC", "Zone", {{{is(SYS, "ZOTAC"), is(BOARD, "G0A1W")}}},
     {{0x1ee9, 0x1590, 0x1590}}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    {"ZOTAC", "Zone", {{{is(SYS, "ZOTAC"), is(BOARD, "G1A1W")}}},
     {{0x1ee9, 0x1590, 0x1590}}, {}, D::NONE},

    // GPD: an Xbox 360 pad and a keyboard-and-mouse interface of its own,
    // 2f24:0135, on newer firmware 0137 or 002d (hhd gpd/win/__init__.py).
    // The first Win's and early Win 2's firmware has only generic strings,
    // which the kernel quirks tell by the BIOS dates (the first Win's also
    // by its board serial number, which is never read here).
    {"GPD", "Win",
     {{{is(BOARD_VENDOR, "AMI Corporation"), is(BOARD, "Default string"),
        is(PRODUCT, "Default string"),
        one_of(BIOS_DATE, "10/25/2016|11/18/2016|12/23/2016|12/26/2016|02/21/2017|03/20/2017|"
                          "05/25/2017")}}},
     {}, {{720, 1280, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks; SDL (its controller).
    {"GPD", "Win 2",
     {{{is(SYS, "GPD"), is(PRODUCT, "WIN2")}},
      {{is(SYS, "Default string"), is(PRODUCT, "Default string"),
        is(BOARD_VENDOR, "Default string"), is(BOARD, "Default string"),
        one_of(BIOS_DATE, "12/07/2017|05/24/2018|06/29/2018")}}},
     {{0x0079, 0x18d4, 0x18d4}}, {{720, 1280, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks; InputPlumber 50-gpd_win3.yaml; hhd gpd/win/__init__.py.
    {"GPD", "Win 3", {{{is(SYS, "GPD"), is(PRODUCT, "G1618-03")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {{720, 1280, O::RIGHT_UP}}, D::NONE},
    // InputPlumber 50-gpd_win4.yaml; hhd gpd/win/__init__.py. No quirk.
    {"GPD", "Win 4", {{{is(SYS, "GPD"), is(PRODUCT, "G1618-04")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {}, D::NONE},
    // InputPlumber 50-gpd_win5.yaml; hhd gpd/win/__init__.py. No quirk.
    {"GPD", "Win 5", {{{is(SYS, "GPD"), is(PRODUCT, "G1618-05")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {}, D::NONE},
    // Kernel quirks; InputPlumber 50-gpd_winmini.yaml; hhd gpd/win/__init__.py.
    {"GPD", "Win Mini", {{{is(SYS, "GPD"), is(PRODUCT, "G1617-01")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {{1080, 1920, O::RIGHT_UP}}, D::NONE},
    // The 2025 Win Mini: hhd gpd/win/__init__.py. No quirk.
    {"GPD", "Win Mini 2025", {{{is(SYS, "GPD"), is(PRODUCT, "G1617-02")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {}, D::NONE},
    // Kernel quirks.
    {"GPD", "Win Max", {{{is(SYS, "GPD"), is(PRODUCT, "G1619-01")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {{800, 1280, O::RIGHT_UP}}, D::NONE},
    {"GPD", "Win Max 2021", {{{is(SYS, "GPD"), is(PRODUCT, "G1619-03")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {{800, 1280, O::RIGHT_UP}}, D::NONE},
    // InputPlumber 50-gpd_winmax2.yaml (the 04); hhd gpd/win/__init__.py
    // (04 and 05). No quirk.
    {"GPD", "Win Max 2",
     {{{is(SYS, "GPD"), is(PRODUCT, "G1619-04")}}, {{is(SYS, "GPD"), is(PRODUCT, "G1619-05")}}},
     {XBOX_360, {0x2f24, 0x0135, 0x0135}, {0x2f24, 0x0137, 0x0137}, {0x2f24, 0x002d, 0x002d}},
     {}, D::NONE},

    // AYANEO. The first one's firmware said "AYADEVICE", then "AYA NEO",
    // then "AYANEO", with product names to match: kernel quirks (2021 and
    // Founder); InputPlumber 50-ayaneo_2021.yaml; hhd generic/const.py.
    {"AYANEO", "AYANEO 2021",
     {{{is(SYS, "AYADEVICE"), is(PRODUCT, "AYA NEO 2021")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "NEO 2021")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYA NEO 2021")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO 2021")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO 2021 Pro")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO 2021 Pro Retro Power")}},
      {{is(SYS, "AYA NEO"), has(PRODUCT, "AYA NEO Founder")}},
      {{is(SYS, "AYA NEO"), is(PRODUCT, "AYA NEO FOUNDER")}}},
     {XBOX_360}, {{800, 1280, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks ("AYANEO 2" anywhere, for the 2 and 2S); InputPlumber
    // 50-ayaneo_2.yaml; hhd generic/const.py.
    {"AYANEO", "AYANEO 2",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO 2")}},
      {{is(SYS, "AYANEO"), has(PRODUCT, "AYANEO 2")}}},
     {XBOX_360}, {{1200, 1920, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks; InputPlumber 50-ayaneo_2s.yaml; hhd generic/const.py.
    {"AYANEO", "AYANEO 2S", {{{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO 2S")}}},
     {XBOX_360}, {{1200, 1920, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks; InputPlumber 50-ayaneo_3.yaml; hhd ayaneo/const.py.
    {"AYANEO", "AYANEO 3", {{{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO 3")}}},
     {XBOX_360}, {{1080, 1920, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks ("GEEK" anywhere); InputPlumber 50-ayaneo_2.yaml; hhd
    // generic/const.py.
    {"AYANEO", "GEEK",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "GEEK")}}, {{is(SYS, "AYANEO"), has(PRODUCT, "GEEK")}}},
     {XBOX_360}, {{800, 1280, O::RIGHT_UP}}, D::NONE},
    // InputPlumber 50-ayaneo_2s.yaml; hhd generic/const.py; the kernel's
    // "GEEK" quirk holds for its strings too.
    {"AYANEO", "GEEK 1S",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "GEEK 1S")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO GEEK 1S")}}},
     {XBOX_360}, {{800, 1280, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks ("AIR" anywhere: every AIR); InputPlumber
    // 50-ayaneo_air.yaml (AIR, AIR Pro), 50-ayaneo_air_1s.yaml (AIR 1S, AIR 1S
    // Limited), 50-ayaneo_air_plus.yaml and 50-ayaneo_air_plus_mendo.yaml
    // (AIR Plus); hhd generic/const.py.
    {"AYANEO", "Air",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "AIR")}}, {{is(SYS, "AYANEO"), has(PRODUCT, "AIR")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    // Kernel quirks (the board: "NEXT" anywhere); InputPlumber
    // 50-ayaneo_next.yaml; hhd generic/const.py.
    {"AYANEO", "NEXT",
     {{{is(BOARD_VENDOR, "AYANEO"), has(BOARD, "NEXT")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "NEXT")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "NEXT Advance")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "NEXT Lite")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "NEXT Pro")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO NEXT")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO NEXT Advance")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO NEXT Pro")}}},
     {XBOX_360}, {{800, 1280, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks (the board: "KUN" anywhere); InputPlumber
    // 50-ayaneo_kun.yaml; hhd generic/const.py (both names).
    {"AYANEO", "KUN",
     {{{is(BOARD_VENDOR, "AYANEO"), has(BOARD, "KUN")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "AYANEO KUN")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "KUN")}}},
     {XBOX_360}, {{1600, 2560, O::RIGHT_UP}}, D::NONE},
    // Kernel quirks ("SLIDE" anywhere); InputPlumber 50-ayaneo_slide.yaml;
    // hhd generic/const.py.
    {"AYANEO", "SLIDE",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "SLIDE")}}, {{is(SYS, "AYANEO"), has(PRODUCT, "SLIDE")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    // Two screens: kernel quirks (the top one, and the bottom one of the
    // FLIP DS); InputPlumber 50-ayaneo_flip.yaml, 50-ayaneo_flip_1s.yaml (its
    // keyboard-and-pad interface 0416:1001); hhd generic/const.py.
    {"AYANEO", "Flip DS",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "FLIP DS")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "FLIP 1S DS")}}},
     {XBOX_360, {0x0416, 0x1001, 0x1001}},
     {{1080, 1920, O::LEFT_UP}, {640, 960, O::LEFT_UP}}, D::NONE},
    // Kernel quirks ("FLIP" anywhere: the top screens); InputPlumber
    // 50-ayaneo_flip.yaml; hhd generic/const.py.
    {"AYANEO", "Flip KB",
     {{{is(SYS, "AYANEO"), is(PRODUCT, "FLIP KB")}},
      {{is(SYS, "AYANEO"), is(PRODUCT, "FLIP 1S KB")}},
      {{is(SYS, "AYANEO"), has(PRODUCT, "FLIP")}}},
     {XBOX_360, {0x0416, 0x1001, 0x1001}}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    // AYANEO's make for Mysten Labs: InputPlumber 50-ayaneo_2s.yaml; hhd
    // generic/const.py. No quirk.
    {"Mysten Labs", "SuiPlay0X1",
     {{{is(SYS, "Mysten Labs, Inc."), is(PRODUCT, "SuiPlay0X1")}}},
     {XBOX_360}, {}, D::NONE},

    // AYN: kernel quirks (Max, Zero); InputPlumber 50-ayn_loki_max.yaml,
    // 50-ayn_loki_mini_pro.yaml, 50-ayn_loki_zero.yaml; hhd generic/const.py.
    {"AYN", "Loki Max", {{{is(SYS, "ayn"), is(PRODUCT, "Loki Max")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    {"AYN", "Loki Zero", {{{is(SYS, "ayn"), is(PRODUCT, "Loki Zero")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    {"AYN", "Loki MiniPro", {{{is(SYS, "ayn"), is(PRODUCT, "Loki MiniPro")}}},
     {XBOX_360}, {}, D::NONE},

    // Kernel quirks (by the board's vendor); InputPlumber
    // 50-anbernic_win600.yaml (by the system's: "Anbernic" at 23f84b78,
    // "ANBERNIC" in its earlier versions); hhd generic/const.py.
    {"Anbernic", "Win600",
     {{{is(BOARD_VENDOR, "Anbernic"), is(PRODUCT, "Win600")}},
      {{is(SYS, "Anbernic"), is(PRODUCT, "Win600")}},
      {{is(SYS, "ANBERNIC"), is(PRODUCT, "Win600")}}},
     {XBOX_360}, {{720, 1280, O::RIGHT_UP}}, D::NONE},

    // AOKZOE: InputPlumber 50-aokzoe_a1.yaml; hhd oxp/const.py; oxpec (by
    // the board); kernel quirks (the A1 Pro).
    {"AOKZOE", "A1",
     {{{is(SYS, "AOKZOE"), is(PRODUCT, "AOKZOE A1 AR07")}},
      {{has(BOARD_VENDOR, "AOKZOE"), is(BOARD, "AOKZOE A1 AR07")}}},
     {XBOX_360}, {}, D::NONE},
    {"AOKZOE", "A1 Pro",
     {{{is(SYS, "AOKZOE"), is(PRODUCT, "AOKZOE A1 Pro")}},
      {{has(BOARD_VENDOR, "AOKZOE"), is(BOARD, "AOKZOE A1 Pro")}}},
     {XBOX_360}, {{1200, 1920, O::LEFT_UP}}, D::NONE},
    {"AOKZOE", "A1X",
     {{{is(SYS, "AOKZOE"), is(PRODUCT, "AOKZOE A1X")}},
      {{has(BOARD_VENDOR, "AOKZOE"), is(BOARD, "AOKZOE A1X")}}},
     {XBOX_360}, {}, D::NONE},
    // hhd oxp/const.py.
    {"AOKZOE", "A2 Pro", {{{is(SYS, "AOKZOE"), is(PRODUCT, "AOKZOE A2 Pro")}}},
     {XBOX_360}, {}, D::NONE},

    // Kernel quirks; oxpec (by the board); InputPlumber 50-orangepi_neo.yaml;
    // hhd orange_pi/const.py.
    {"OrangePi", "Neo",
     {{{is(SYS, "OrangePi"), is(PRODUCT, "NEO-01")}},
      {{has(BOARD_VENDOR, "OrangePi"), is(BOARD, "NEO-01")}}},
     {XBOX_360}, {{1200, 1920, O::RIGHT_UP}}, D::NONE},

    // OneXPlayer (One-Netbook). The first one and its Mini: kernel quirks
    // (two panels, one set of strings); InputPlumber 50-onexplayer_amd.yaml,
    // 50-onexplayer_intel.yaml (both vendor strings); oxpec (the AMD Mini's
    // board); hhd oxp/const.py.
    {"OneXPlayer", "OneXPlayer",
     {{{is(SYS, "ONE-NETBOOK TECHNOLOGY CO., LTD."), is(PRODUCT, "ONE XPLAYER")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONE XPLAYER")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"), is(BOARD, "ONE XPLAYER")}}},
     {XBOX_360}, {{1600, 2560, O::LEFT_UP}, {1200, 1920, O::LEFT_UP}}, D::NONE},
    // InputPlumber 50-onexplayer_mini_a07.yaml; oxpec; hhd oxp/const.py.
    {"OneXPlayer", "Mini A07",
     {{{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER mini A07")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"), is(BOARD, "ONEXPLAYER mini A07")}}},
     {XBOX_360}, {}, D::NONE},
    // InputPlumber 50-onexplayer_mini_pro.yaml; oxpec; hhd oxp/const.py.
    {"OneXPlayer", "Mini Pro",
     {{{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER Mini Pro")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"), is(BOARD, "ONEXPLAYER Mini Pro")}}},
     {XBOX_360}, {}, D::NONE},
    // The 2 and 2 Pro: InputPlumber 50-onexplayer_2.yaml; hhd oxp/const.py;
    // oxpec ("ONEXPLAYER 2" anywhere in the board's name).
    {"OneXPlayer", "2",
     {{{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2 ARP23")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2 GA18")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2 PRO ARP23")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2 PRO ARP23H")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2 PRO ARP23P")}},
      {{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER 2 PRO ARP23 EVA-01")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"), has(BOARD, "ONEXPLAYER 2")}}},
     {XBOX_360}, {}, D::NONE},
    // The X1 and its editions: kernel quirks (X1 A, X1 i, X1 mini, X1Mini
    // Pro, X1Pro, X1Pro EVA-02); InputPlumber 50-onexplayer_x1.yaml (and
    // 1a86:fe00); oxpec (those and X1z, by the board); hhd oxp/const.py
    // (those, X1z and X1Air).
    {"OneXPlayer", "X1",
     {{{is(SYS, "ONE-NETBOOK"),
        one_of(PRODUCT, "ONEXPLAYER X1 A|ONEXPLAYER X1 i|ONEXPLAYER X1 mini|"
                        "ONEXPLAYER X1Mini Pro|ONEXPLAYER X1Pro|ONEXPLAYER X1Pro EVA-02|"
                        "ONEXPLAYER X1z|ONEXPLAYER X1Air")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"),
        one_of(BOARD, "ONEXPLAYER X1 A|ONEXPLAYER X1 i|ONEXPLAYER X1 mini|"
                      "ONEXPLAYER X1Mini Pro|ONEXPLAYER X1Pro|ONEXPLAYER X1Pro EVA-02|"
                      "ONEXPLAYER X1z")}}},
     {XBOX_360, {0x1a86, 0xfe00, 0xfe00}}, {{1600, 2560, O::LEFT_UP}}, D::NONE},
    // hhd oxp/const.py. No quirk.
    {"OneXPlayer", "X2 Mini Pro", {{{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER X2Mini PRO")}}},
     {XBOX_360}, {}, D::NONE},
    // The OneXFly F1 and its editions: kernel quirks (F1 EVA-02, F1 OLED,
    // F1Pro); InputPlumber 50-onexplayer_onexfly.yaml; oxpec (by the board);
    // hhd oxp/const.py (also F1L).
    {"OneXPlayer", "OneXFly F1",
     {{{is(SYS, "ONE-NETBOOK"),
        one_of(PRODUCT, "ONEXPLAYER F1|ONEXPLAYER F1 EVA-01|ONEXPLAYER F1 EVA-02|"
                        "ONEXPLAYER F1 OLED|ONEXPLAYER F1Pro|ONEXPLAYER F1L")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"),
        one_of(BOARD, "ONEXPLAYER F1|ONEXPLAYER F1 EVA-01|ONEXPLAYER F1 EVA-02|"
                      "ONEXPLAYER F1 OLED|ONEXPLAYER F1Pro|ONEXPLAYER F1L")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    // Kernel quirks; InputPlumber 50-onexplayer_g1.yaml; oxpec; hhd oxp/const.py.
    {"OneXPlayer", "G1",
     {{{is(SYS, "ONE-NETBOOK"), one_of(PRODUCT, "ONEXPLAYER G1 A|ONEXPLAYER G1 i")}},
      {{has(BOARD_VENDOR, "ONE-NETBOOK"), one_of(BOARD, "ONEXPLAYER G1 A|ONEXPLAYER G1 i")}}},
     {XBOX_360}, {{1600, 2560, O::LEFT_UP}}, D::NONE},
    // InputPlumber 50-onexplayer_apex.yaml. No quirk.
    {"OneXPlayer", "Apex", {{{is(SYS, "ONE-NETBOOK"), is(PRODUCT, "ONEXPLAYER APEX")}}},
     {XBOX_360, {0x1a86, 0xfe00, 0xfe00}}, {}, D::NONE},

    // Tectoy: kernel quirks; hhd generic/const.py (the Pro).
    {"Tectoy", "Zeenix Lite", {{{is(SYS, "Tectoy"), is(PRODUCT, "Zeenix Lite")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},
    {"Tectoy", "Zeenix Pro", {{{is(SYS, "Tectoy"), is(PRODUCT, "Zeenix Pro")}}},
     {XBOX_360}, {{1080, 1920, O::LEFT_UP}}, D::NONE},

    // InputPlumber 50-konkr-fit.yaml. No quirk.
    {"KONKR", "Fit", {{{is(SYS, "KONKR"), is(PRODUCT, "KONKR FIT")}}}, {XBOX_360}, {}, D::NONE},

    // TECNO's Pocket Go, a handheld without a panel of its own (it shows its
    // picture on glasses): hhd generic/const.py, by the product name alone,
    // and generic/base.py (its controller).
    {"TECNO", "Pocket Go", {{{is(PRODUCT, "Pocket Go")}}}, {{0x2993, 0x2001, 0x2001}}, {},
     D::NONE},
};
// clang-format on

const std::string& field(const FirmwareStrings& firmware, FirmwareField which) {
    switch (which) {
        case FirmwareField::SYS_VENDOR:
            return firmware.sys_vendor;
        case FirmwareField::PRODUCT_NAME:
            return firmware.product_name;
        case FirmwareField::PRODUCT_VERSION:
            return firmware.product_version;
        case FirmwareField::BOARD_VENDOR:
            return firmware.board_vendor;
        case FirmwareField::BOARD_NAME:
            return firmware.board_name;
        case FirmwareField::BIOS_DATE:
            break;
    }
    return firmware.bios_date;
}

bool holds(const FirmwareMatch& match, const std::string& text) {
    switch (match.kind) {
        case MatchKind::EXACT:
            return text == match.text;
        case MatchKind::SUBSTRING:
            return text.find(match.text) != std::string::npos;
        case MatchKind::ONE_OF:
            break;
    }
    const char* start = match.text;
    while (true) {
        const char* end = std::strchr(start, '|');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        if (text.size() == length && text.compare(0, length, start, length) == 0) return true;
        if (end == nullptr) return false;
        start = end + 1;
    }
}

// Whether every comparison of `identity` holds; `length` is then the length
// of the texts compared, how strongly the identity tells its row (a text
// found in a string is shorter than the string, so a whole comparison of a
// string beats a substring of it). An identity without comparisons holds
// for nothing.
bool matches(const FirmwareIdentity& identity, const FirmwareStrings& firmware,
             std::size_t& length) {
    length = 0;
    for (const FirmwareMatch& match : identity.all) {
        if (match.text == nullptr) break;
        const std::string& text = field(firmware, match.field);
        if (!holds(match, text)) return false;
        length += match.kind == MatchKind::SUBSTRING ? std::strlen(match.text) : text.size();
    }
    return length > 0;
}

}  // namespace

const HandheldModel* HandheldTable::match(const FirmwareStrings& firmware) {
    const HandheldModel* best = nullptr;
    std::size_t best_length = 0;
    for (const HandheldModel& row : ROWS) {
        for (const FirmwareIdentity& identity : row.identities) {
            std::size_t length = 0;
            if (matches(identity, firmware, length) && length > best_length) {
                best = &row;
                best_length = length;
            }
        }
    }
    return best;
}

const HandheldModel* HandheldTable::valve_console(const FirmwareStrings& firmware,
                                                  bool has_battery) {
    if (has_battery || firmware.sys_vendor != "Valve" || match(firmware) != nullptr) return nullptr;
    for (const HandheldModel& row : ROWS) {
        if (row.form_factor == EFormFactor::CONSOLE) return &row;
    }
    return nullptr;
}

const HandheldModel* HandheldTable::steam_deck(ESteamDeck model) {
    if (model == ESteamDeck::NONE) return nullptr;
    for (const HandheldModel& row : ROWS) {
        if (row.steam_deck == model) return &row;
    }
    return steam_deck(ESteamDeck::UNKNOWN);
}

EPanelOrientation HandheldTable::orientation(const HandheldModel& row, std::int32_t width,
                                             std::int32_t height) {
    for (const PanelQuirk& panel : row.panels) {
        if (panel.width == 0) break;
        if (panel.width == width && panel.height == height) return panel.orientation;
    }
    return EPanelOrientation::NORMAL;
}

bool HandheldTable::is_built_in(const HandheldModel& row, std::uint16_t vendor,
                                std::uint16_t product) {
    for (const ControllerIds& ids : row.controllers) {
        if (ids.vendor == 0) break;
        if (ids.vendor == vendor && product >= ids.first_product && product <= ids.last_product) {
            return true;
        }
    }
    return false;
}

bool HandheldTable::is_shared(std::uint16_t vendor, std::uint16_t product) {
    return vendor == 0x045e && product == 0x028e;
}

const HandheldModel* HandheldTable::rows(std::size_t& count) {
    count = sizeof ROWS / sizeof ROWS[0];
    return ROWS;
}

}  // namespace CorvaneLib
