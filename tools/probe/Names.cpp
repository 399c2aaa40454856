#include "Names.h"

using namespace CorvaneLib;

namespace {
std::string number_of(std::uint8_t value) { return std::to_string(static_cast<unsigned>(value)); }
}  // namespace

std::string name_of(EPlatform platform) {
    switch (platform) {
        case EPlatform::UNKNOWN:
            return "UNKNOWN";
        case EPlatform::OTHER:
            return "OTHER";
        case EPlatform::LINUX:
            return "LINUX";
    }
    return number_of(static_cast<std::uint8_t>(platform));
}

std::string name_of(EDevice device) {
    switch (device) {
        case EDevice::UNKNOWN:
            return "UNKNOWN";
        case EDevice::DESKTOP:
            return "DESKTOP";
        case EDevice::LAPTOP:
            return "LAPTOP";
        case EDevice::STEAM_DECK:
            return "STEAM_DECK";
    }
    return number_of(static_cast<std::uint8_t>(device));
}

std::string name_of(ESteamDeck model) {
    switch (model) {
        case ESteamDeck::NONE:
            return "NONE";
        case ESteamDeck::UNKNOWN:
            return "UNKNOWN";
        case ESteamDeck::APU_0405:
            return "APU_0405";
        case ESteamDeck::APU_0932:
            return "APU_0932";
    }
    return number_of(static_cast<std::uint8_t>(model));
}
