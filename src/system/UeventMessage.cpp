#include "system/UeventMessage.h"

namespace CorvaneLib {

namespace {

const std::string_view SUBSYSTEM_KEY = "SUBSYSTEM=";
const std::string_view DOCK_SUBSYSTEMS[] = {"drm", "power_supply", "input"};

}  // namespace

bool UeventMessage::concerns_dock(std::string_view message) {
    // The header "ACTION@DEVPATH" is passed over like every other text that
    // is not "SUBSYSTEM=...".
    while (!message.empty()) {
        const std::size_t end = message.find('\0');
        const std::string_view text = message.substr(0, end);
        if (text.substr(0, SUBSYSTEM_KEY.size()) == SUBSYSTEM_KEY) {
            const std::string_view value = text.substr(SUBSYSTEM_KEY.size());
            for (std::string_view subsystem : DOCK_SUBSYSTEMS) {
                if (value == subsystem) return true;
            }
            return false;  // an event has one SUBSYSTEM
        }
        if (end == std::string_view::npos) break;
        message.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace CorvaneLib
