/*
 * Turns recorded CPUID register values into the vendor, model name and flag words of an FCPUInfo,
 * without executing the instruction itself. decode() takes both strings from the two helpers after
 * it, then copies the feature registers into one small array and walks the flag table over it. A
 * table row yields its word when its bit is set and the operating system saves the registers that
 * the instruction set works on. The highest leaf numbers that the processor reports decide which
 * registers are looked at, and a skipped one reads as 0, hence as no flags. Nothing is kept
 * between calls.
 */
#include "cpu/CpuidDecoder.h"

#include <cstring>

namespace CorvaneLib {

namespace {

// The registers that hold feature bits, each one word of the table below.
enum class Word {
    // The enumerators count up from 0 and serve as indexes into Words::value, so adding one means
    // enlarging that array too. A name gives the leaf, then the sub-leaf where it matters, then
    // the register: LEAF_7_1_EAX is eax of leaf 7, sub-leaf 1.
    LEAF_1_EDX,
    LEAF_1_ECX,
    LEAF_6_EAX,
    LEAF_7_0_EBX,
    LEAF_7_0_ECX,
    LEAF_7_0_EDX,
    LEAF_7_1_EAX,
    LEAF_D_1_EAX,
    LEAF_80000001_EDX,
    LEAF_80000001_ECX,
    LEAF_80000007_EBX,
    LEAF_80000008_EBX,
    LEAF_8000000A_EDX,
};

// The register state an instruction set needs the operating system to save.
enum class State { NONE, AVX, AVX512, AMX };

// One row of the table: decode() reports `name` when `bit` is set in `word` and the system saves
// what `state` asks for.
struct Flag {
    Word word;
    // Counted from 0 at the low end, so 0 to 31; shifting a 32-bit word by 32 or more would be
    // undefined.
    unsigned bit;
    const char* name;  // as arch/x86/include/asm/cpufeatures.h has it for /proc/cpuinfo
    // With NONE the bit alone decides. "aes" is NONE but "vaes" is AVX, since the wider form works
    // on YMM registers.
    State state;
};

// Every bit that Linux shows under its own name, read straight from CPUID.
// Bits Linux does not show (OSXSAVE, the speculation-control bits it shows
// as words of its own) are not listed.
const Flag FLAGS[] = {
    {Word::LEAF_1_EDX, 0, "fpu", State::NONE},
    {Word::LEAF_1_EDX, 1, "vme", State::NONE},
    {Word::LEAF_1_EDX, 2, "de", State::NONE},
    {Word::LEAF_1_EDX, 3, "pse", State::NONE},
    {Word::LEAF_1_EDX, 4, "tsc", State::NONE},
    {Word::LEAF_1_EDX, 5, "msr", State::NONE},
    {Word::LEAF_1_EDX, 6, "pae", State::NONE},
    {Word::LEAF_1_EDX, 7, "mce", State::NONE},
    {Word::LEAF_1_EDX, 8, "cx8", State::NONE},
    {Word::LEAF_1_EDX, 9, "apic", State::NONE},
    {Word::LEAF_1_EDX, 11, "sep", State::NONE},
    {Word::LEAF_1_EDX, 12, "mtrr", State::NONE},
    {Word::LEAF_1_EDX, 13, "pge", State::NONE},
    {Word::LEAF_1_EDX, 14, "mca", State::NONE},
    {Word::LEAF_1_EDX, 15, "cmov", State::NONE},
    {Word::LEAF_1_EDX, 16, "pat", State::NONE},
    {Word::LEAF_1_EDX, 17, "pse36", State::NONE},
    {Word::LEAF_1_EDX, 18, "pn", State::NONE},
    {Word::LEAF_1_EDX, 19, "clflush", State::NONE},
    {Word::LEAF_1_EDX, 21, "dts", State::NONE},
    {Word::LEAF_1_EDX, 22, "acpi", State::NONE},
    {Word::LEAF_1_EDX, 23, "mmx", State::NONE},
    {Word::LEAF_1_EDX, 24, "fxsr", State::NONE},
    {Word::LEAF_1_EDX, 25, "sse", State::NONE},
    {Word::LEAF_1_EDX, 26, "sse2", State::NONE},
    {Word::LEAF_1_EDX, 27, "ss", State::NONE},
    {Word::LEAF_1_EDX, 28, "ht", State::NONE},
    {Word::LEAF_1_EDX, 29, "tm", State::NONE},
    {Word::LEAF_1_EDX, 30, "ia64", State::NONE},
    {Word::LEAF_1_EDX, 31, "pbe", State::NONE},

    {Word::LEAF_1_ECX, 0, "pni", State::NONE},  // SSE3
    {Word::LEAF_1_ECX, 1, "pclmulqdq", State::NONE},
    {Word::LEAF_1_ECX, 2, "dtes64", State::NONE},
    {Word::LEAF_1_ECX, 3, "monitor", State::NONE},
    {Word::LEAF_1_ECX, 4, "ds_cpl", State::NONE},
    {Word::LEAF_1_ECX, 5, "vmx", State::NONE},
    {Word::LEAF_1_ECX, 6, "smx", State::NONE},
    {Word::LEAF_1_ECX, 7, "est", State::NONE},
    {Word::LEAF_1_ECX, 8, "tm2", State::NONE},
    {Word::LEAF_1_ECX, 9, "ssse3", State::NONE},
    {Word::LEAF_1_ECX, 10, "cid", State::NONE},
    {Word::LEAF_1_ECX, 11, "sdbg", State::NONE},
    {Word::LEAF_1_ECX, 12, "fma", State::AVX},
    {Word::LEAF_1_ECX, 13, "cx16", State::NONE},
    {Word::LEAF_1_ECX, 14, "xtpr", State::NONE},
    {Word::LEAF_1_ECX, 15, "pdcm", State::NONE},
    {Word::LEAF_1_ECX, 17, "pcid", State::NONE},
    {Word::LEAF_1_ECX, 18, "dca", State::NONE},
    {Word::LEAF_1_ECX, 19, "sse4_1", State::NONE},
    {Word::LEAF_1_ECX, 20, "sse4_2", State::NONE},
    {Word::LEAF_1_ECX, 21, "x2apic", State::NONE},
    {Word::LEAF_1_ECX, 22, "movbe", State::NONE},
    {Word::LEAF_1_ECX, 23, "popcnt", State::NONE},
    {Word::LEAF_1_ECX, 24, "tsc_deadline_timer", State::NONE},
    {Word::LEAF_1_ECX, 25, "aes", State::NONE},
    {Word::LEAF_1_ECX, 26, "xsave", State::NONE},
    {Word::LEAF_1_ECX, 28, "avx", State::AVX},
    {Word::LEAF_1_ECX, 29, "f16c", State::AVX},
    {Word::LEAF_1_ECX, 30, "rdrand", State::NONE},
    {Word::LEAF_1_ECX, 31, "hypervisor", State::NONE},

    {Word::LEAF_6_EAX, 0, "dtherm", State::NONE},
    {Word::LEAF_6_EAX, 1, "ida", State::NONE},
    {Word::LEAF_6_EAX, 2, "arat", State::NONE},
    {Word::LEAF_6_EAX, 4, "pln", State::NONE},
    {Word::LEAF_6_EAX, 6, "pts", State::NONE},
    {Word::LEAF_6_EAX, 7, "hwp", State::NONE},
    {Word::LEAF_6_EAX, 8, "hwp_notify", State::NONE},
    {Word::LEAF_6_EAX, 9, "hwp_act_window", State::NONE},
    {Word::LEAF_6_EAX, 10, "hwp_epp", State::NONE},
    {Word::LEAF_6_EAX, 11, "hwp_pkg_req", State::NONE},
    {Word::LEAF_6_EAX, 19, "hfi", State::NONE},

    {Word::LEAF_7_0_EBX, 0, "fsgsbase", State::NONE},
    {Word::LEAF_7_0_EBX, 1, "tsc_adjust", State::NONE},
    {Word::LEAF_7_0_EBX, 2, "sgx", State::NONE},
    {Word::LEAF_7_0_EBX, 3, "bmi1", State::NONE},
    {Word::LEAF_7_0_EBX, 4, "hle", State::NONE},
    {Word::LEAF_7_0_EBX, 5, "avx2", State::AVX},
    {Word::LEAF_7_0_EBX, 7, "smep", State::NONE},
    {Word::LEAF_7_0_EBX, 8, "bmi2", State::NONE},
    {Word::LEAF_7_0_EBX, 9, "erms", State::NONE},
    {Word::LEAF_7_0_EBX, 10, "invpcid", State::NONE},
    {Word::LEAF_7_0_EBX, 11, "rtm", State::NONE},
    {Word::LEAF_7_0_EBX, 12, "cqm", State::NONE},
    {Word::LEAF_7_0_EBX, 14, "mpx", State::NONE},
    {Word::LEAF_7_0_EBX, 15, "rdt_a", State::NONE},
    {Word::LEAF_7_0_EBX, 16, "avx512f", State::AVX512},
    {Word::LEAF_7_0_EBX, 17, "avx512dq", State::AVX512},
    {Word::LEAF_7_0_EBX, 18, "rdseed", State::NONE},
    {Word::LEAF_7_0_EBX, 19, "adx", State::NONE},
    {Word::LEAF_7_0_EBX, 20, "smap", State::NONE},
    {Word::LEAF_7_0_EBX, 21, "avx512ifma", State::AVX512},
    {Word::LEAF_7_0_EBX, 23, "clflushopt", State::NONE},
    {Word::LEAF_7_0_EBX, 24, "clwb", State::NONE},
    {Word::LEAF_7_0_EBX, 25, "intel_pt", State::NONE},
    {Word::LEAF_7_0_EBX, 26, "avx512pf", State::AVX512},
    {Word::LEAF_7_0_EBX, 27, "avx512er", State::AVX512},
    {Word::LEAF_7_0_EBX, 28, "avx512cd", State::AVX512},
    {Word::LEAF_7_0_EBX, 29, "sha_ni", State::NONE},
    {Word::LEAF_7_0_EBX, 30, "avx512bw", State::AVX512},
    {Word::LEAF_7_0_EBX, 31, "avx512vl", State::AVX512},

    {Word::LEAF_7_0_ECX, 1, "avx512vbmi", State::AVX512},
    {Word::LEAF_7_0_ECX, 2, "umip", State::NONE},
    {Word::LEAF_7_0_ECX, 3, "pku", State::NONE},
    {Word::LEAF_7_0_ECX, 4, "ospke", State::NONE},
    {Word::LEAF_7_0_ECX, 5, "waitpkg", State::NONE},
    {Word::LEAF_7_0_ECX, 6, "avx512_vbmi2", State::AVX512},
    {Word::LEAF_7_0_ECX, 8, "gfni", State::NONE},
    {Word::LEAF_7_0_ECX, 9, "vaes", State::AVX},
    {Word::LEAF_7_0_ECX, 10, "vpclmulqdq", State::AVX},
    {Word::LEAF_7_0_ECX, 11, "avx512_vnni", State::AVX512},
    {Word::LEAF_7_0_ECX, 12, "avx512_bitalg", State::AVX512},
    {Word::LEAF_7_0_ECX, 13, "tme", State::NONE},
    {Word::LEAF_7_0_ECX, 14, "avx512_vpopcntdq", State::AVX512},
    {Word::LEAF_7_0_ECX, 16, "la57", State::NONE},
    {Word::LEAF_7_0_ECX, 22, "rdpid", State::NONE},
    {Word::LEAF_7_0_ECX, 24, "bus_lock_detect", State::NONE},
    {Word::LEAF_7_0_ECX, 25, "cldemote", State::NONE},
    {Word::LEAF_7_0_ECX, 27, "movdiri", State::NONE},
    {Word::LEAF_7_0_ECX, 28, "movdir64b", State::NONE},
    {Word::LEAF_7_0_ECX, 29, "enqcmd", State::NONE},
    {Word::LEAF_7_0_ECX, 30, "sgx_lc", State::NONE},

    {Word::LEAF_7_0_EDX, 2, "avx512_4vnniw", State::AVX512},
    {Word::LEAF_7_0_EDX, 3, "avx512_4fmaps", State::AVX512},
    {Word::LEAF_7_0_EDX, 4, "fsrm", State::NONE},
    {Word::LEAF_7_0_EDX, 8, "avx512_vp2intersect", State::AVX512},
    {Word::LEAF_7_0_EDX, 10, "md_clear", State::NONE},
    {Word::LEAF_7_0_EDX, 14, "serialize", State::NONE},
    {Word::LEAF_7_0_EDX, 16, "tsxldtrk", State::NONE},
    {Word::LEAF_7_0_EDX, 18, "pconfig", State::NONE},
    {Word::LEAF_7_0_EDX, 19, "arch_lbr", State::NONE},
    {Word::LEAF_7_0_EDX, 20, "ibt", State::NONE},
    {Word::LEAF_7_0_EDX, 22, "amx_bf16", State::AMX},
    {Word::LEAF_7_0_EDX, 23, "avx512_fp16", State::AVX512},
    {Word::LEAF_7_0_EDX, 24, "amx_tile", State::AMX},
    {Word::LEAF_7_0_EDX, 25, "amx_int8", State::AMX},
    {Word::LEAF_7_0_EDX, 28, "flush_l1d", State::NONE},
    {Word::LEAF_7_0_EDX, 29, "arch_capabilities", State::NONE},

    {Word::LEAF_7_1_EAX, 4, "avx_vnni", State::AVX},
    {Word::LEAF_7_1_EAX, 5, "avx512_bf16", State::AVX512},

    {Word::LEAF_D_1_EAX, 0, "xsaveopt", State::NONE},
    {Word::LEAF_D_1_EAX, 1, "xsavec", State::NONE},
    {Word::LEAF_D_1_EAX, 2, "xgetbv1", State::NONE},
    {Word::LEAF_D_1_EAX, 3, "xsaves", State::NONE},

    {Word::LEAF_80000001_EDX, 11, "syscall", State::NONE},
    {Word::LEAF_80000001_EDX, 19, "mp", State::NONE},
    {Word::LEAF_80000001_EDX, 20, "nx", State::NONE},
    {Word::LEAF_80000001_EDX, 22, "mmxext", State::NONE},
    {Word::LEAF_80000001_EDX, 25, "fxsr_opt", State::NONE},
    {Word::LEAF_80000001_EDX, 26, "pdpe1gb", State::NONE},
    {Word::LEAF_80000001_EDX, 27, "rdtscp", State::NONE},
    {Word::LEAF_80000001_EDX, 29, "lm", State::NONE},
    {Word::LEAF_80000001_EDX, 30, "3dnowext", State::NONE},
    {Word::LEAF_80000001_EDX, 31, "3dnow", State::NONE},

    {Word::LEAF_80000001_ECX, 0, "lahf_lm", State::NONE},
    {Word::LEAF_80000001_ECX, 1, "cmp_legacy", State::NONE},
    {Word::LEAF_80000001_ECX, 2, "svm", State::NONE},
    {Word::LEAF_80000001_ECX, 3, "extapic", State::NONE},
    {Word::LEAF_80000001_ECX, 4, "cr8_legacy", State::NONE},
    {Word::LEAF_80000001_ECX, 5, "abm", State::NONE},  // LZCNT
    {Word::LEAF_80000001_ECX, 6, "sse4a", State::NONE},
    {Word::LEAF_80000001_ECX, 7, "misalignsse", State::NONE},
    {Word::LEAF_80000001_ECX, 8, "3dnowprefetch", State::NONE},
    {Word::LEAF_80000001_ECX, 9, "osvw", State::NONE},
    {Word::LEAF_80000001_ECX, 10, "ibs", State::NONE},
    {Word::LEAF_80000001_ECX, 11, "xop", State::AVX},
    {Word::LEAF_80000001_ECX, 12, "skinit", State::NONE},
    {Word::LEAF_80000001_ECX, 13, "wdt", State::NONE},
    {Word::LEAF_80000001_ECX, 15, "lwp", State::NONE},
    {Word::LEAF_80000001_ECX, 16, "fma4", State::AVX},
    {Word::LEAF_80000001_ECX, 17, "tce", State::NONE},
    {Word::LEAF_80000001_ECX, 19, "nodeid_msr", State::NONE},
    {Word::LEAF_80000001_ECX, 21, "tbm", State::NONE},
    {Word::LEAF_80000001_ECX, 22, "topoext", State::NONE},
    {Word::LEAF_80000001_ECX, 23, "perfctr_core", State::NONE},
    {Word::LEAF_80000001_ECX, 24, "perfctr_nb", State::NONE},
    {Word::LEAF_80000001_ECX, 26, "bpext", State::NONE},
    {Word::LEAF_80000001_ECX, 27, "ptsc", State::NONE},
    {Word::LEAF_80000001_ECX, 28, "perfctr_llc", State::NONE},
    {Word::LEAF_80000001_ECX, 29, "mwaitx", State::NONE},

    {Word::LEAF_80000007_EBX, 0, "overflow_recov", State::NONE},
    {Word::LEAF_80000007_EBX, 1, "succor", State::NONE},
    {Word::LEAF_80000007_EBX, 3, "smca", State::NONE},

    {Word::LEAF_80000008_EBX, 0, "clzero", State::NONE},
    {Word::LEAF_80000008_EBX, 1, "irperf", State::NONE},
    {Word::LEAF_80000008_EBX, 2, "xsaveerptr", State::NONE},
    {Word::LEAF_80000008_EBX, 4, "rdpru", State::NONE},
    {Word::LEAF_80000008_EBX, 9, "wbnoinvd", State::NONE},

    {Word::LEAF_8000000A_EDX, 0, "npt", State::NONE},
    {Word::LEAF_8000000A_EDX, 1, "lbrv", State::NONE},
    {Word::LEAF_8000000A_EDX, 2, "svm_lock", State::NONE},
    {Word::LEAF_8000000A_EDX, 3, "nrip_save", State::NONE},
    {Word::LEAF_8000000A_EDX, 4, "tsc_scale", State::NONE},
    {Word::LEAF_8000000A_EDX, 5, "vmcb_clean", State::NONE},
    {Word::LEAF_8000000A_EDX, 6, "flushbyasid", State::NONE},
    {Word::LEAF_8000000A_EDX, 7, "decodeassists", State::NONE},
    {Word::LEAF_8000000A_EDX, 10, "pausefilter", State::NONE},
    {Word::LEAF_8000000A_EDX, 12, "pfthreshold", State::NONE},
    {Word::LEAF_8000000A_EDX, 13, "avic", State::NONE},
    {Word::LEAF_8000000A_EDX, 15, "v_vmsave_vmload", State::NONE},
    {Word::LEAF_8000000A_EDX, 16, "vgif", State::NONE},
    {Word::LEAF_8000000A_EDX, 18, "x2avic", State::NONE},
    {Word::LEAF_8000000A_EDX, 20, "v_spec_ctrl", State::NONE},
    {Word::LEAF_8000000A_EDX, 25, "vnmi", State::NONE},
};

const std::uint32_t OSXSAVE = 1u << 27;  // leaf 1, ecx
// The first number of the extended range, and so the smallest believable answer for the highest
// extended leaf.
const std::uint32_t EXTENDED_LEAVES = 0x80000000u;

// XCR0 bits: 1 SSE, 2 AVX; 5 opmask, 6 and 7 the upper ZMM registers; 17
// and 18 the AMX tile configuration and data.
const std::uint64_t AVX_STATE = 0x6;
// Includes the AVX bits because the ZMM registers extend the YMM ones: 0x6 | 0xe0 = 0xe6, so bits
// 1, 2, 5, 6 and 7 must all be set.
const std::uint64_t AVX512_STATE = AVX_STATE | 0xe0;
// Bits 17 and 18 together, 0x20000 + 0x40000. The AVX bits are not part of the mask, so the AMX
// words are judged independently of them.
const std::uint64_t AMX_STATE = 0x60000;

// The words of the leaves that the processor has; the others stay 0.
struct Words {
    // One element for each of the 13 enumerators of Word. The zeros matter: read_words() writes
    // only what the processor has, and a word of 0 matches no row of the table.
    std::uint32_t value[13] = {};

    // Returns a reference so that the same operator fills and reads the words. It is not const, so
    // a Words has to be a modifiable object even where it is only read. There is no range check,
    // the index being an enumerator's value.
    std::uint32_t& operator[](Word word) { return value[static_cast<int>(word)]; }
};

// Copies each feature register whose leaf lies within the reported range. With leaf_0.eax = 0xb,
// for instance, leaves 1, 6 and 7 are taken and the word of leaf 0xd stays 0, even if the record
// holds something there.
Words read_words(const CpuidLeaves& leaves) {
    Words words;
    const std::uint32_t basic = leaves.leaf_0.eax;
    if (basic >= 1) {
        words[Word::LEAF_1_EDX] = leaves.leaf_1.edx;
        words[Word::LEAF_1_ECX] = leaves.leaf_1.ecx;
    }
    if (basic >= 6) words[Word::LEAF_6_EAX] = leaves.leaf_6.eax;
    if (basic >= 7) {
        words[Word::LEAF_7_0_EBX] = leaves.leaf_7_0.ebx;
        words[Word::LEAF_7_0_ECX] = leaves.leaf_7_0.ecx;
        words[Word::LEAF_7_0_EDX] = leaves.leaf_7_0.edx;
        // Sub-leaves have a limit of their own, which sub-leaf 0 reports in eax. The test sits
        // inside the check for leaf 7 because that eax means nothing when the processor lacks the
        // leaf.
        if (leaves.leaf_7_0.eax >= 1) words[Word::LEAF_7_1_EAX] = leaves.leaf_7_1.eax;
    }
    if (basic >= 0xd) words[Word::LEAF_D_1_EAX] = leaves.leaf_d_1.eax;

    // Without extended leaves, leaf 0x80000000 echoes some other leaf: its
    // eax is not a leaf number of that range.
    const std::uint32_t extended = leaves.leaf_80000000.eax;
    // The basic words gathered so far are kept, so a processor without extended leaves still gets
    // its ordinary flags.
    if (extended < EXTENDED_LEAVES) return words;
    // Each leaf has its own threshold because the range can end between them: with 0x80000008
    // reported, the extended words are all taken except that of leaf 0x8000000a, so no SVM detail
    // such as "npt" appears.
    if (extended >= 0x80000001u) {
        words[Word::LEAF_80000001_EDX] = leaves.leaf_80000001.edx;
        words[Word::LEAF_80000001_ECX] = leaves.leaf_80000001.ecx;
    }
    if (extended >= 0x80000007u) words[Word::LEAF_80000007_EBX] = leaves.leaf_80000007.ebx;
    if (extended >= 0x80000008u) words[Word::LEAF_80000008_EBX] = leaves.leaf_80000008.ebx;
    if (extended >= 0x8000000au) words[Word::LEAF_8000000A_EDX] = leaves.leaf_8000000a.edx;
    return words;
}

// Says whether all the register state that an instruction set needs is in `saved`, an XCR0 value
// or 0. With 0x7, AVX passes, as 0x7 & 0x6 = 0x6, and AVX-512 fails, as 0x7 & 0xe6 = 0x6, which is
// not 0xe6.
bool state_saved(State state, std::uint64_t saved) {
    switch (state) {
        case State::NONE:
            return true;
        case State::AVX:
            // Compared with the whole mask, not with 0, since one saved part is not enough: 0x2
            // has the SSE state only and must fail.
            return (saved & AVX_STATE) == AVX_STATE;
        case State::AVX512:
            return (saved & AVX512_STATE) == AVX512_STATE;
        case State::AMX:
            return (saved & AMX_STATE) == AMX_STATE;
    }
    // Reached only for a value that is no enumerator; the flag is then withheld. A new State needs
    // a case above, or its flags never show.
    return false;
}

// Appends the register's four bytes, lowest first, the order in which CPUID packs its text:
// 0x756e6547 gives "Genu". Shifting, rather than copying memory, makes the result independent of
// the byte order of the machine that decodes.
void append_register(std::string& text, std::uint32_t value) {
    // The shift binds tighter than the mask, so the wanted byte is moved down first and then
    // isolated. NUL bytes are appended as well; the callers cut the text at the first one.
    for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

// A fixed set, unlike std::isspace, which follows the locale and is undefined for a negative char.
// NUL does not count as blank.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// The two strings are replaced, but flags are only added: words already in `info.flags` remain, so
// a caller who wants just this processor's flags passes an empty set.
void CpuidDecoder::decode(const CpuidLeaves& leaves, FCPUInfo& info) {
    info.vendor_id = FString(vendor_id(leaves));
    info.model_name = FString(model_name(leaves));

    // Has to come before `saved`, which is derived from the leaf 1 word. On a processor without
    // leaf 1 that word is 0, and so is `saved`.
    Words words = read_words(leaves);
    // Without OSXSAVE the value of XCR0 cannot have been read.
    const std::uint64_t saved = (words[Word::LEAF_1_ECX] & OSXSAVE) != 0 ? leaves.xcr0 : 0;
    for (const Flag& flag : FLAGS) {
        // For "avx2" the word is moved right by 5 and its lowest bit tested. The second test then
        // turns "avx512f" away on a system whose xcr0 is 0x7 while keeping "avx2".
        if ((words[flag.word] >> flag.bit & 1) != 0 && state_saved(flag.state, saved)) {
            info.flags.insert(FString(flag.name));
        }
    }
}

std::string CpuidDecoder::vendor_id(const CpuidLeaves& leaves) {
    std::string vendor;
    // The text runs through ebx, edx, ecx, not in alphabetical order: "Genu", "ineI", "ntel".
    // Swapping the last two would give "GenuntelineI".
    append_register(vendor, leaves.leaf_0.ebx);
    append_register(vendor, leaves.leaf_0.edx);
    append_register(vendor, leaves.leaf_0.ecx);
    vendor.resize(std::strlen(vendor.c_str()));  // up to the first NUL
    return vendor;
}

// "      Intel(R) Celeron(R) CPU  J1900  @ 1.99GHz": Linux drops the blanks
// before and after the name, and keeps those within.
std::string CpuidDecoder::model_name(const CpuidLeaves& leaves) {
    // All three brand leaves are needed, so a range that ends at 0x80000001 gives no name rather
    // than part of one. An echoed basic value such as 0xd is below the bound too.
    if (leaves.leaf_80000000.eax < 0x80000004u) return std::string();
    std::string brand;
    // Three leaves of 16 bytes make up to 48 characters. Unlike in the vendor, the registers
    // follow in plain order.
    for (const CpuidRegisters& part : leaves.brand) {
        append_register(brand, part.eax);
        append_register(brand, part.ebx);
        append_register(brand, part.ecx);
        append_register(brand, part.edx);
    }
    // Cuts the NUL padding before the trimming, since NULs at the end would shield the blanks
    // before them. A brand that fills all 48 bytes stays whole, as c_str() ends in a NUL of its
    // own.
    brand.resize(std::strlen(brand.c_str()));
    std::size_t start = 0;
    while (start < brand.size() && is_blank(brand[start])) ++start;
    // One past the last character kept. Stopping at `start` covers a name made of blanks only:
    // both then equal the size, and the result is empty.
    std::size_t end = brand.size();
    while (end > start && is_blank(brand[end - 1])) --end;
    // For "  AB " start is 2 and end is 4, which gives "AB".
    return brand.substr(start, end - start);
}

}  // namespace CorvaneLib
