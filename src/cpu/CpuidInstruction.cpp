/*
 * Records the CPUID leaves that the processor reports, asking first for the highest leaf of each
 * range and then only for leaves within it; whatever is skipped stays 0 in the returned record.
 */
#include "cpu/CpuidInstruction.h"

#include <cpuid.h>

#include <cstdint>

namespace CorvaneLib {

namespace {

const std::uint32_t OSXSAVE = 1u << 27;

// The sub-leaf goes into ecx, which leaves such as 7 and 0xd take as input; the default suits
// leaves without sub-leaves.
CpuidRegisters cpuid(std::uint32_t leaf, std::uint32_t subleaf = 0) {
    CpuidRegisters registers;
    __cpuid_count(leaf, subleaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
    return registers;
}

// XGETBV with ECX = 0, written out: the intrinsic needs XSAVE enabled for the
// whole file, which the compiler might then use elsewhere.
std::uint64_t xgetbv0() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(high) << 32 | low;
}

}  // namespace

CpuidLeaves CpuidInstruction::read() {
    CpuidLeaves leaves;
    leaves.leaf_0 = cpuid(0);
    const std::uint32_t basic = leaves.leaf_0.eax;
    if (basic >= 1) leaves.leaf_1 = cpuid(1);
    if (basic >= 6) leaves.leaf_6 = cpuid(6);
    if (basic >= 7) {
        leaves.leaf_7_0 = cpuid(7, 0);
        if (leaves.leaf_7_0.eax >= 1) leaves.leaf_7_1 = cpuid(7, 1);
    }
    if (basic >= 0xd) leaves.leaf_d_1 = cpuid(0xd, 1);
    // Executing XGETBV where the system has not enabled it faults.
    if (basic >= 1 && (leaves.leaf_1.ecx & OSXSAVE) != 0) leaves.xcr0 = xgetbv0();

    leaves.leaf_80000000 = cpuid(0x80000000u);
    const std::uint32_t extended = leaves.leaf_80000000.eax;
    // The echoed value stays in the record, where the decoder applies the same bound.
    if (extended < 0x80000000u) return leaves;
    if (extended >= 0x80000001u) leaves.leaf_80000001 = cpuid(0x80000001u);
    if (extended >= 0x80000004u) {
        for (std::uint32_t part = 0; part < 3; ++part) {
            // Leaves 0x80000002, 0x80000003 and 0x80000004, in the order of the text.
            leaves.brand[part] = cpuid(0x80000002u + part);
        }
    }
    if (extended >= 0x80000007u) leaves.leaf_80000007 = cpuid(0x80000007u);
    if (extended >= 0x80000008u) leaves.leaf_80000008 = cpuid(0x80000008u);
    if (extended >= 0x8000000au) leaves.leaf_8000000a = cpuid(0x8000000au);
    return leaves;
}

}  // namespace CorvaneLib
