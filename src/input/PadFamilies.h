#pragma once

#include <cstdint>

#include "FControllers.h"

namespace CorvaneLib {

// Whose button labels a game controller carries, by its USB ids.
class PadFamilies {
public:
    // The family of the pad with these ids: the table's row for them
    // (PadFamilies.cpp), else by its maker alone when that is Microsoft,
    // Sony, Nintendo or Valve, else GENERIC.
    static EPadFamily family_of(std::uint16_t vendor, std::uint16_t product);
};

}  // namespace CorvaneLib
