#include "cpu/CpuidInstruction.h"

namespace CorvaneLib {

// The stand-in on processors without CPUID (the Linux build's tests on
// Arm): no leaf, highest basic leaf 0.
CpuidLeaves CpuidInstruction::read() { return CpuidLeaves(); }

}  // namespace CorvaneLib
