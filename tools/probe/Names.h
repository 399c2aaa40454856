#pragma once

#include <CorvaneLib/CorvaneLib.h>

#include <string>

// The enumerator names, from the library's to_string(). A value outside the
// enumeration (never produced today) shows as its number.
std::string name_of(CorvaneLib::EPlatform platform);
std::string name_of(CorvaneLib::EDevice device);
std::string name_of(CorvaneLib::ESteamDeck model);
std::string name_of(CorvaneLib::EFormFactor form);
std::string name_of(CorvaneLib::EPanelOrientation orientation);
