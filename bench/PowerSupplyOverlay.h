#pragma once

#include <string>

// SDL reads /sys/class/power_supply itself, so to show it a fixture the
// fixture is bind-mounted there, in a mount namespace of this process only.
class PowerSupplyOverlay {
public:
    static const char* const PATH;  // "/sys/class/power_supply"

    // Moves the process into a private mount namespace. Needs root and must
    // run before any thread starts. On failure `why_not` says why.
    static bool enter_private_namespace(std::string& why_not);

    // Mounts `directory` over PATH until destroyed.
    explicit PowerSupplyOverlay(const std::string& directory);
    ~PowerSupplyOverlay();
    PowerSupplyOverlay(const PowerSupplyOverlay&) = delete;
    PowerSupplyOverlay& operator=(const PowerSupplyOverlay&) = delete;

    bool mounted() const { return mounted_; }

private:
    bool mounted_ = false;
};
