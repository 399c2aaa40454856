/*
 * Gives placeholder answers to platform queries: a notice through Console, then null or false. The
 * Wine check is the exception, as it prints only when Wine is absent. The other queries read
 * nothing from the system, so their false means "not answered", not "looked for and not found".
 */
#include "Platform/UnixUtilities.h"

#include "Console.h"
#include "Platform/WineUtilities.h"

namespace CorvaneLib {

namespace {
// The Wine check and the three queries that return pointers use this wording; the five yes-or-no
// device and display queries use the next.
const char* const NOT_ON_UNIX = "This feature is not supported on unix systems yet.\n";
const char* const NOT_ON_UNIX_BASED = "This feature is not supported on unix-based systems yet.\n";
}  // namespace

UnixUtilities::~UnixUtilities() = default;

bool UnixUtilities::is_running_under_wine() {
    // The Windows build's Linux platform runs under Wine, and gives the
    // base's answer; the Linux build's never does, and says so.
    if (WineUtilities::is_wine_present()) return IPlatformUtilities::is_running_under_wine();
    Console::out(NOT_ON_UNIX);
    return false;
}

std::shared_ptr<FCPUInfo> UnixUtilities::get_cpu_info() {
    Console::out(NOT_ON_UNIX);
    // Null, not an empty record: callers must test the pointer before reading a field.
    return nullptr;
}

std::shared_ptr<FBattery> UnixUtilities::get_battery_status() {
    Console::out(NOT_ON_UNIX);
    return nullptr;
}

std::shared_ptr<FOSVerInfo> UnixUtilities::get_os_version() {
    Console::out(NOT_ON_UNIX);
    return nullptr;
}

bool UnixUtilities::get_is_external_monitor_connected() {
    Console::out(NOT_ON_UNIX_BASED);
    return false;
}

bool UnixUtilities::get_keyboard_detected() {
    Console::out(NOT_ON_UNIX_BASED);
    return false;
}

bool UnixUtilities::get_mouse_detected() {
    Console::out(NOT_ON_UNIX_BASED);
    return false;
}

bool UnixUtilities::get_external_controller_detected() {
    Console::out(NOT_ON_UNIX_BASED);
    return false;
}

bool UnixUtilities::get_is_steam_deck_native_resolution() {
    Console::out(NOT_ON_UNIX_BASED);
    return false;
}

}  // namespace CorvaneLib
