#pragma once

#include <string>

// The container the probe runs in, if any: Steam's runtime (pressure-vessel)
// and Flatpak show the host's os-release at /run/host/os-release, which the
// library then reports, and name themselves in /run/host/container-manager.
// This says what the container itself is.
struct Runtime {
    bool in_container = false;  // either /run/host file is there
    std::string manager;        // first line of /run/host/container-manager, or ""
    std::string name;           // the container's own os-release NAME, or ""
    std::string version_id;     // and its VERSION_ID, or ""
};

// Reads the files below `root` ("" for the machine itself). Calls nothing of
// the library, and never blocks on a FIFO in a file's place.
Runtime read_runtime(const std::string& root = "");
