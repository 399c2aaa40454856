#pragma once

// Whole made-up machines for the end-to-end tests: fixture files under
// tests/fixtures (CORVANE_FIXTURES_DIR) for each system path the library
// reads, and a /sys/class/power_supply written into a TempDir.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

// A /sys/class/power_supply layout: files relative to it.
using Layout = std::vector<std::pair<std::string, std::string>>;

inline const Layout NO_POWER_SUPPLY = {};
// A Steam Deck: battery BAT1 and the adapter ACAD.
inline const Layout DECK_DISCHARGING = {{"BAT1/type", "Battery\n"},
                                        {"BAT1/status", "Discharging\n"},
                                        {"BAT1/capacity", "64\n"},
                                        {"ACAD/type", "Mains\n"},
                                        {"ACAD/online", "0\n"}};
inline const Layout DECK_CHARGING = {{"BAT1/type", "Battery\n"},
                                     {"BAT1/status", "Charging\n"},
                                     {"BAT1/capacity", "80\n"},
                                     {"ACAD/type", "Mains\n"},
                                     {"ACAD/online", "1\n"}};
inline const Layout LAPTOP_FULL_ON_AC = {{"BAT0/type", "Battery\n"},
                                         {"BAT0/status", "Full\n"},
                                         {"BAT0/capacity", "100\n"},
                                         {"AC/type", "Mains\n"},
                                         {"AC/online", "1\n"}};

struct Machine {
    const char* name;
    std::string cpuinfo;     // under fixtures/cpuinfo/
    std::string os_release;  // under fixtures/os-release/
    Layout power_supply;
    std::string drm;    // a tree under fixtures/drm/
    std::string input;  // a file under fixtures/input/
    std::string dmi;    // a directory under fixtures/dmi/
};

// The fixture map of `machine` for MountNamespace; its power supplies are
// written below `tmp`.
inline std::map<std::string, std::string> fixtures_of(const Machine& machine, const TempDir& tmp) {
    const std::string fixtures = CORVANE_FIXTURES_DIR;
    const std::string power = tmp.make_dir("power_supply");
    for (const auto& [path, content] : machine.power_supply) {
        tmp.write("power_supply/" + path, content);
    }
    return {
        {"/proc/cpuinfo", fixtures + "/cpuinfo/" + machine.cpuinfo},
        {"/etc/os-release", fixtures + "/os-release/" + machine.os_release},
        {"/sys/class/power_supply", power},
        {"/sys/class/drm", fixtures + "/drm/" + machine.drm},
        {"/sys/class/dmi/id", fixtures + "/dmi/" + machine.dmi},
        {"/proc/bus/input/devices", fixtures + "/input/" + machine.input},
        // Not in a container: no host's os-release, whatever the machine
        // that runs the tests has there.
        {"/run/host/os-release", ""},
    };
}

// Five whole machines: the C interface's hosts, natively and under Wine, are
// compared with the C++ API on each.
namespace machines {
inline const Machine DESKTOP = {
    "Desktop", "amd-ryzen7-2700x-desktop-16t.cpuinfo", "debian-13.os-release", NO_POWER_SUPPLY,
    "desktop", "desktop-usb-kb-mouse-pads.devices",    "desktop-asus-board"};
inline const Machine LAPTOP = {"LaptopWithAnHdmiMonitor", "intel-i7-1165g7-laptop-8t.cpuinfo",
                               "ubuntu-24.04.os-release", LAPTOP_FULL_ON_AC,
                               "laptop-hdmi-monitor",     "laptop-bluetooth-mouse.devices",
                               "laptop-thinkpad-t510"};
// Charging, a TV over the dock's DP-MST hub, USB keyboard, mouse and pad.
inline const Machine DOCKED_DECK = {"DockedDeck",
                                    "steam-deck-oled-apu-0932.cpuinfo",
                                    "steamos-3.7.16.os-release",
                                    DECK_CHARGING,
                                    "steam-deck-docked-dp-mst",
                                    "steam-deck-docked-usb-kb-mouse-pad.devices",
                                    "steam-deck-oled"};
inline const Machine HANDHELD_DECK = {"HandheldDeck",
                                      "steam-deck-lcd-apu-0405.cpuinfo",
                                      "steamos-3.7.16.os-release",
                                      DECK_DISCHARGING,
                                      "steam-deck-handheld",
                                      "steam-deck-handheld.devices",
                                      "steam-deck-lcd"};
// Its os-release has no VERSION: number-parse errors on standard error.
inline const Machine STEAMOS_DESKTOP = {"SteamOsOnADesktop",
                                        "amd-ryzen7-2700x-desktop-16t.cpuinfo",
                                        "steamos-3.6.20.os-release",
                                        NO_POWER_SUPPLY,
                                        "desktop",
                                        "desktop-usb-kb-mouse-pads.devices",
                                        "desktop-asus-board"};
}  // namespace machines
