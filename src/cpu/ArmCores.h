#pragma once

#include <cstdint>

namespace CorvaneLib {

// The makers and cores an Arm processor names in its main ID register, which
// the kernel shows in /proc/cpuinfo as "CPU implementer" and "CPU part".
namespace ArmCores {

// A known core: its name and how large a core it is among the cores a chip
// mixes (1 the small efficient ones, 2 the large ones, 3 the largest,
// "prime" ones), so that a model name can list the largest first.
struct Core {
    const char* name;
    int size;
};

// The maker of an implementer code (0x41 "ARM", 0x51 "Qualcomm"), or null
// when the code is not a known maker's.
const char* maker(std::uint32_t implementer);

// The core of an implementer and part code pair (0x41, 0xd0b is
// "Cortex-A76"), or null when the pair is not known.
const Core* core(std::uint32_t implementer, std::uint32_t part);

}  // namespace ArmCores

}  // namespace CorvaneLib
