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
