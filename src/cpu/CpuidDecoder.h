#pragma once

#include <cstdint>
#include <string>

#include "FCPUInfo.h"

namespace CorvaneLib {

// The four registers that one CPUID leaf returns.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// What CPUID said on one processor, as the code that executes it records it
// (or a test, from a dump). A leaf above the highest one that leaf 0 or
// 0x80000000 reports is never looked at, whatever it holds: Intel processors
// answer such a leaf with the highest basic leaf's data.
struct CpuidLeaves {
    CpuidRegisters leaf_0;         // highest basic leaf in eax; vendor in ebx, edx, ecx
    CpuidRegisters leaf_1;         // feature bits in ecx and edx
    CpuidRegisters leaf_6;         // thermal and power features in eax
    CpuidRegisters leaf_7_0;       // structured features in ebx, ecx, edx; last sub-leaf in eax
    CpuidRegisters leaf_7_1;       // more structured features in eax
    CpuidRegisters leaf_d_1;       // XSAVE extensions in eax
    CpuidRegisters leaf_80000000;  // highest extended leaf in eax
    CpuidRegisters leaf_80000001;  // AMD-defined features in ecx and edx
    CpuidRegisters brand[3];       // leaves 0x80000002..0x80000004: the brand string
    CpuidRegisters leaf_80000007;  // machine-check features in ebx
    CpuidRegisters leaf_80000008;  // more AMD-defined features in ebx
    CpuidRegisters leaf_8000000a;  // virtualisation (SVM) features in edx
    // The register state the operating system saves on a thread switch
    // (XGETBV with ECX = 0): bit 1 SSE, bit 2 AVX, bits 5-7 AVX-512, bits
    // 17-18 AMX. Only meaningful when leaf 1 says OSXSAVE; 0 when unread.
    std::uint64_t xcr0 = 0;
};

// Turns CPUID's registers into the words Linux's /proc/cpuinfo uses, so that
// a flag means the same on every platform the library runs on.
class CpuidDecoder {
public:
    // Fills vendor_id, model_name and flags of `info`; the core counts are
    // left as they are. Flags are the kernel's names for the bits read
    // straight from CPUID ("pni" for SSE3, "abm" for LZCNT, "sha_ni"); the
    // words Linux makes up itself ("constant_tsc", "rep_good") are not among
    // them. An instruction set whose registers the operating system does not
    // save (AVX, AVX-512, AMX: see xcr0) is left out, as it cannot be used.
    static void decode(const CpuidLeaves& leaves, FCPUInfo& info);

    // The twelve vendor characters of leaf 0 ("GenuineIntel",
    // "AuthenticAMD"); empty when leaf 0 holds none.
    static std::string vendor_id(const CpuidLeaves& leaves);

    // The brand string of leaves 0x80000002..4 without the blanks before and
    // after it, as Linux shows it ("AMD Custom APU 0405"); empty when the
    // processor has none.
    static std::string model_name(const CpuidLeaves& leaves);
};

}  // namespace CorvaneLib
