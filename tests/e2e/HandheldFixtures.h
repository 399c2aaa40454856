#pragma once

// A machine of the handheld table (tests/support/Handhelds.h) in one of its
// situations, as the fixture map of a MountNamespace: its files written
// below a TempDir, its processor and OS release from tests/fixtures
// (CORVANE_FIXTURES_DIR).
#include <map>
#include <string>

#include "Handhelds.h"
#include "TempDir.h"

inline std::map<std::string, std::string> fixtures_of(const handhelds::Machine& machine,
                                                      handhelds::Situation situation,
                                                      const TempDir& tmp) {
    for (const auto& [path, content] : handhelds::tree_of(machine, situation)) {
        tmp.write(path, content);
    }
    const std::string fixtures = CORVANE_FIXTURES_DIR;
    return {
        {"/proc/cpuinfo", fixtures + "/cpuinfo/" + machine.cpuinfo},
        {"/etc/os-release", fixtures + "/os-release/" + machine.os_release},
        {"/sys/class/power_supply", tmp.path() + "/sys/class/power_supply"},
        {"/sys/class/drm", tmp.path() + "/sys/class/drm"},
        {"/sys/class/dmi/id", tmp.path() + "/sys/class/dmi/id"},
        {"/proc/bus/input/devices", tmp.path() + "/proc/bus/input/devices"},
        {"/run/host/os-release", ""},
    };
}
