#include "Names.h"

#include <cstdint>

using namespace CorvaneLib;

namespace {
template <typename Enum>
std::string name_or_number(Enum value) {
    const char* name = to_string(value);
    if (*name != '\0') return name;
    return std::to_string(static_cast<long>(value));
}
}  // namespace

std::string name_of(EPlatform platform) { return name_or_number(platform); }
std::string name_of(EDevice device) { return name_or_number(device); }
std::string name_of(ESteamDeck model) { return name_or_number(model); }
std::string name_of(EFormFactor form) { return name_or_number(form); }
std::string name_of(EPanelOrientation orientation) { return name_or_number(orientation); }
