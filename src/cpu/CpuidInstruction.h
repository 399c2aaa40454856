#pragma once

#include "cpu/CpuidDecoder.h"

namespace CorvaneLib {

// Executes CPUID (and XGETBV, where the operating system allows it) on the
// processor the calling thread runs on, for every leaf CpuidLeaves holds
// that the processor has. Plain x86-64 code, the same on every system.
class CpuidInstruction {
public:
    static CpuidLeaves read();
};

}  // namespace CorvaneLib
