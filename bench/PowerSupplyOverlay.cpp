#include "PowerSupplyOverlay.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* const PowerSupplyOverlay::PATH = "/sys/class/power_supply";

bool PowerSupplyOverlay::enter_private_namespace(std::string& why_not) {
    if (::geteuid() != 0) {
        why_not = "not root";
        return false;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        why_not = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        return false;
    }
    // Without this, a shared root would pass our mounts back to the host.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why_not = std::string("making / private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

PowerSupplyOverlay::PowerSupplyOverlay(const std::string& directory) {
    mounted_ = ::mount(directory.c_str(), PATH, nullptr, MS_BIND, nullptr) == 0;
}

PowerSupplyOverlay::~PowerSupplyOverlay() {
    if (mounted_) ::umount2(PATH, MNT_DETACH);
}
