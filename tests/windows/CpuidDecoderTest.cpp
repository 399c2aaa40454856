// CPUID's registers turned into Linux's words: recorded values of real
// processors against the /proc/cpuinfo of the same processors, and the
// processor this test runs on against its own /proc/cpuinfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/CpuInfoReader.h"
#include "cpu/CpuidDecoder.h"
#include "cpu/CpuidInstruction.h"

using namespace CorvaneLib;

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;

std::vector<std::string> sorted(const FCPUInfo& info) {
    std::vector<std::string> flags;
    for (const FString& flag : info.flags) flags.push_back(flag.c_str());
    std::sort(flags.begin(), flags.end());
    return flags;
}

FCPUInfo decoded(const CpuidLeaves& leaves) {
    FCPUInfo info;
    CpuidDecoder::decode(leaves, info);
    return info;
}

bool has(const FCPUInfo& info, const char* flag) { return info.flags.count(FString(flag)) != 0; }

FCPUInfo linux_record(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    FCPUInfo info;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CpuInfoReader::parse(text.str(), info);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return info;
}

// Every word the decoder knows: all bits of all leaves set, every register
// state saved.
FCPUInfo every_word() {
    CpuidLeaves all;
    CpuidRegisters ones{0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    all.leaf_0 = ones;
    all.leaf_1 = ones;
    all.leaf_6 = ones;
    all.leaf_7_0 = ones;
    all.leaf_7_1 = ones;
    all.leaf_d_1 = ones;
    all.leaf_80000000 = ones;
    all.leaf_80000001 = ones;
    all.leaf_80000007 = ones;
    all.leaf_80000008 = ones;
    all.leaf_8000000a = ones;
    all.xcr0 = ~std::uint64_t(0);
    return decoded(all);
}

// The brand-string leaves that spell `text` (at most 48 bytes), NUL-padded.
void set_brand(CpuidLeaves& leaves, const std::string& text) {
    unsigned char bytes[48] = {};
    std::copy(text.begin(), text.end(), bytes);
    std::uint32_t words[12];
    for (int i = 0; i < 12; ++i) {
        words[i] = static_cast<std::uint32_t>(bytes[4 * i]) |
                   static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    }
    for (int part = 0; part < 3; ++part) {
        leaves.brand[part] = {words[4 * part], words[4 * part + 1], words[4 * part + 2],
                              words[4 * part + 3]};
    }
}

// AMD Ryzen 7 2700X, from InstLatx64's dump
// AuthenticAMD/AuthenticAMD0800F82_K17_ZenP_CPUID.txt: leaves 0, 1, 7, 0x80000000-4.
CpuidLeaves ryzen_2700x() {
    CpuidLeaves leaves;
    leaves.leaf_0 = {0x0000000D, 0x68747541, 0x444D4163, 0x69746E65};
    leaves.leaf_1 = {0x00800F82, 0x00100800, 0x7ED8320B, 0x178BFBFF};
    leaves.leaf_7_0 = {0x00000000, 0x209C01A9, 0x00000000, 0x00000000};
    leaves.leaf_80000000 = {0x8000001F, 0x68747541, 0x444D4163, 0x69746E65};
    leaves.leaf_80000001 = {0x00800F82, 0x20000000, 0x35C233FF, 0x2FD3FBFF};
    leaves.brand[0] = {0x20444D41, 0x657A7952, 0x2037206E, 0x30303732};
    leaves.brand[1] = {0x69452058, 0x2D746867, 0x65726F43, 0x6F725020};
    leaves.brand[2] = {0x73736563, 0x2020726F, 0x20202020, 0x00202020};
    leaves.xcr0 = 0x7;  // x87, SSE, AVX: what Windows saves on this processor
    return leaves;
}

// Intel Celeron J1900 (Silvermont), from InstLatx64's dump
// GenuineIntel/GenuineIntel0030673_Silvermont3_CPUID.txt: no AVX, no XSAVE.
CpuidLeaves celeron_j1900() {
    CpuidLeaves leaves;
    leaves.leaf_0 = {0x0000000B, 0x756E6547, 0x6C65746E, 0x49656E69};
    leaves.leaf_1 = {0x00030673, 0x00100800, 0x41D8E3BF, 0xBFEBFBFF};
    leaves.leaf_6 = {0x00000005, 0x00000002, 0x00000009, 0x00000000};
    leaves.leaf_7_0 = {0x00000000, 0x00002282, 0x00000000, 0x00000000};
    leaves.leaf_80000000 = {0x80000008, 0x00000000, 0x00000000, 0x00000000};
    leaves.leaf_80000001 = {0x00000000, 0x00000000, 0x00000101, 0x28100000};
    leaves.brand[0] = {0x20202020, 0x6E492020, 0x286C6574, 0x43202952};
    leaves.brand[1] = {0x72656C65, 0x52286E6F, 0x50432029, 0x4A202055};
    leaves.brand[2] = {0x30303931, 0x20402020, 0x39392E31, 0x007A4847};
    leaves.leaf_80000007 = {0x00000000, 0x00000000, 0x00000000, 0x00000100};
    leaves.leaf_80000008 = {0x00003024, 0x00000000, 0x00000000, 0x00000000};
    return leaves;
}

// --- recorded processors against Linux's words -----------------------------

TEST(CpuidDecoderTest, Ryzen2700xGivesTheFlagsLinuxShowsForTheLeavesRecorded) {
    const FCPUInfo windows = decoded(ryzen_2700x());
    const FCPUInfo linux_info =
        linux_record(FIXTURES + "/cpuinfo/amd-ryzen7-2700x-desktop-16t.cpuinfo");
    EXPECT_EQ(std::string(windows.vendor_id.c_str()), linux_info.vendor_id.c_str());
    EXPECT_EQ(std::string(windows.model_name.c_str()), linux_info.model_name.c_str());

    // Linux's words that come from CPUID, less those of leaves the dump
    // does not hold (6, 0xd, 0x80000007, 0x80000008, 0x8000000a).
    const std::vector<std::string> not_recorded = {
        "arat",        "xsaveopt",       "xsavec",          "xgetbv1",
        "xsaves",      "overflow_recov", "succor",          "smca",
        "clzero",      "irperf",         "xsaveerptr",      "npt",
        "lbrv",        "svm_lock",       "nrip_save",       "tsc_scale",
        "vmcb_clean",  "flushbyasid",    "decodeassists",   "pausefilter",
        "pfthreshold", "avic",           "v_vmsave_vmload", "vgif"};
    const FCPUInfo known = every_word();
    std::vector<std::string> expected;
    for (const FString& flag : linux_info.flags) {
        const std::string name = flag.c_str();
        if (known.flags.count(flag) != 0 &&
            std::find(not_recorded.begin(), not_recorded.end(), name) == not_recorded.end()) {
            expected.push_back(name);
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted(windows), expected);
    // The families a game asks for, by name.
    for (const char* flag :
         {"sse", "sse2",   "pni", "ssse3",     "sse4_1", "sse4_2", "sse4a",  "avx",  "avx2",
          "fma", "f16c",   "aes", "pclmulqdq", "sha_ni", "rdrand", "rdseed", "bmi1", "bmi2",
          "abm", "popcnt", "adx", "movbe",     "ht",     "lm",     "nx"}) {
        EXPECT_TRUE(has(windows, flag)) << flag;
    }
    EXPECT_FALSE(has(windows, "avx512f"));
}

TEST(CpuidDecoderTest, BrandStringLosesOnlyOuterBlanks) {
    EXPECT_EQ(CpuidDecoder::model_name(celeron_j1900()),
              "Intel(R) Celeron(R) CPU  J1900  @ 1.99GHz");
    EXPECT_EQ(CpuidDecoder::model_name(ryzen_2700x()), "AMD Ryzen 7 2700X Eight-Core Processor");
    EXPECT_EQ(CpuidDecoder::vendor_id(celeron_j1900()), "GenuineIntel");

    // The Steam Deck's brand string, as the processor spells it.
    CpuidLeaves deck = ryzen_2700x();
    set_brand(deck, "AMD Custom APU 0405");
    EXPECT_EQ(CpuidDecoder::model_name(deck), "AMD Custom APU 0405");
    set_brand(deck, "AMD Custom APU 0932   ");
    EXPECT_EQ(CpuidDecoder::model_name(deck), "AMD Custom APU 0932");

    // No brand-string leaves: no name, whatever the registers hold.
    deck.leaf_80000000.eax = 0x80000003;
    EXPECT_EQ(CpuidDecoder::model_name(deck), "");
    EXPECT_EQ(CpuidDecoder::vendor_id(CpuidLeaves()), "");
}

TEST(CpuidDecoderTest, CeleronWithoutXsaveHasNoAvxAndItsOwnLeaves) {
    const FCPUInfo info = decoded(celeron_j1900());
    for (const char* flag :
         {"sse4_2", "ssse3", "pni", "movbe", "popcnt", "pclmulqdq", "rdrand", "lm", "nx", "ht",
          "lahf_lm", "3dnowprefetch", "erms", "tm2", "smep", "tsc_adjust", "dtherm", "arat"}) {
        EXPECT_TRUE(has(info, flag)) << flag;
    }
    for (const char* flag :
         {"aes", "avx", "xsave", "avx2", "fma", "bmi1", "abm", "sse4a", "sse3"}) {
        EXPECT_FALSE(has(info, flag)) << flag;
    }
}

// Every word the decoder can give is spelt as Linux spells it: it shows up in
// the flags of some recorded /proc/cpuinfo, or it is one of these, which no
// recorded processor or kernel here has (checked against the kernel's
// arch/x86/include/asm/cpufeatures.h instead).
TEST(CpuidDecoderTest, EveryWordIsOneLinuxShows) {
    const std::vector<std::string> not_in_any_fixture = {
        "3dnow",         "3dnowext",    "amx_bf16",    "amx_int8", "amx_tile", "avx512_4fmaps",
        "avx512_4vnniw", "avx512_bf16", "avx512_fp16", "avx512er", "avx512pf", "bus_lock_detect",
        "cldemote",      "enqcmd",      "ia64",        "la57",     "mp",       "pn",
        "ptsc",          "rdpru",       "sgx",         "sgx_lc",   "tbm",      "tsxldtrk",
        "v_spec_ctrl",   "x2avic"};
    std::unordered_set<FString> recorded;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FIXTURES + "/cpuinfo")) {
        const FCPUInfo info = linux_record(entry.path().string());
        recorded.insert(info.flags.begin(), info.flags.end());
        ++files;
    }
    ASSERT_GT(files, 10);
    std::vector<std::string> unseen;
    for (const FString& flag : every_word().flags) {
        if (recorded.count(flag) == 0) unseen.push_back(flag.c_str());
    }
    std::sort(unseen.begin(), unseen.end());
    EXPECT_EQ(unseen, not_in_any_fixture);
}

// --- leaves the processor does not have ------------------------------------

TEST(CpuidDecoderTest, LeavesAboveTheHighestAreNeverRead) {
    // Intel answers a leaf above the highest with the highest's data: leaf 7
    // of a processor whose highest basic leaf is 6 holds leaf 6's bits.
    CpuidLeaves leaves = celeron_j1900();
    leaves.leaf_0.eax = 6;
    EXPECT_FALSE(has(decoded(leaves), "erms"));
    EXPECT_TRUE(has(decoded(leaves), "arat"));
    leaves.leaf_0.eax = 5;
    EXPECT_FALSE(has(decoded(leaves), "arat"));

    // Sub-leaf 1 of leaf 7 only when sub-leaf 0 names it.
    leaves = ryzen_2700x();
    leaves.leaf_7_1.eax = 1u << 4;  // AVX-VNNI
    EXPECT_FALSE(has(decoded(leaves), "avx_vnni"));
    leaves.leaf_7_0.eax = 1;
    EXPECT_TRUE(has(decoded(leaves), "avx_vnni"));

    // Leaf 0xd only from a highest leaf of 0xd.
    leaves.leaf_d_1.eax = 1;
    EXPECT_TRUE(has(decoded(leaves), "xsaveopt"));
    leaves.leaf_0.eax = 0xc;
    EXPECT_FALSE(has(decoded(leaves), "xsaveopt"));

    // Without extended leaves 0x80000000 echoes another leaf, and no
    // extended word (lm, nx, abm, the brand) counts.
    leaves = ryzen_2700x();
    leaves.leaf_80000000.eax = 0x0000000d;
    const FCPUInfo info = decoded(leaves);
    EXPECT_FALSE(has(info, "lm"));
    EXPECT_FALSE(has(info, "abm"));
    EXPECT_EQ(std::string(info.model_name.c_str()), "");
    EXPECT_TRUE(has(info, "sse2"));
}

// --- instruction sets whose registers the system does not save --------------

struct StateCase {
    const char* label;
    bool osxsave;
    std::uint64_t xcr0;
    bool avx;     // avx, avx2, fma, f16c
    bool avx512;  // avx512f, avx512bw
    bool amx;     // amx_tile
};

class StateTest : public testing::TestWithParam<StateCase> {};

TEST_P(StateTest, VectorFlagsNeedTheirStateSaved) {
    const StateCase& c = GetParam();
    CpuidLeaves leaves;
    leaves.leaf_0.eax = 7;
    leaves.leaf_1.ecx = (1u << 28) | (1u << 29) | (1u << 12) | (1u << 26) | (1u << 20);
    if (c.osxsave) leaves.leaf_1.ecx |= 1u << 27;
    leaves.leaf_7_0.ebx = (1u << 5) | (1u << 16) | (1u << 30) | (1u << 3);
    leaves.leaf_7_0.edx = 1u << 24;
    leaves.xcr0 = c.xcr0;
    const FCPUInfo info = decoded(leaves);
    for (const char* flag : {"avx", "avx2", "fma", "f16c"})
        EXPECT_EQ(has(info, flag), c.avx) << flag;
    for (const char* flag : {"avx512f", "avx512bw"}) EXPECT_EQ(has(info, flag), c.avx512) << flag;
    EXPECT_EQ(has(info, "amx_tile"), c.amx);
    // The rest never depends on it.
    for (const char* flag : {"sse4_2", "xsave", "bmi1"}) EXPECT_TRUE(has(info, flag)) << flag;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateTest,
    testing::Values(StateCase{"NoOsxsaveIgnoresXcr0", false, ~std::uint64_t(0), false, false,
                              false},
                    StateCase{"SseOnly", true, 0x3, false, false, false},
                    StateCase{"AvxSaved", true, 0x7, true, false, false},
                    StateCase{"OpmaskWithoutUpperZmm", true, 0x27, true, false, false},
                    StateCase{"Avx512Saved", true, 0xe7, true, true, false},
                    StateCase{"AmxSaved", true, 0x600e7, true, true, true},
                    StateCase{"AmxWithoutAvx512", true, 0x60007, true, false, true}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.label); });

// --- this machine ------------------------------------------------------------

// True when something is mounted at `path` itself (the fifth field of a
// line of /proc/self/mountinfo is its mount point).
bool mounted_over(const std::string& path) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        if (field == path) return true;
    }
    return false;
}

// Where CPUID keeps the bit of each word a game asks for, as the Intel and
// AMD manuals give them: written here again so that the decoder's own table
// is checked against them and not against itself.
struct KnownBit {
    const char* flag;
    CpuidRegisters CpuidLeaves::*leaf;
    std::uint32_t CpuidRegisters::*reg;
    unsigned bit;
};

const KnownBit GAME_FLAGS[] = {
    {"mmx", &CpuidLeaves::leaf_1, &CpuidRegisters::edx, 23},
    {"sse", &CpuidLeaves::leaf_1, &CpuidRegisters::edx, 25},
    {"sse2", &CpuidLeaves::leaf_1, &CpuidRegisters::edx, 26},
    {"ht", &CpuidLeaves::leaf_1, &CpuidRegisters::edx, 28},
    {"pni", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 0},
    {"pclmulqdq", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 1},
    {"ssse3", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 9},
    {"fma", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 12},
    {"cx16", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 13},
    {"sse4_1", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 19},
    {"sse4_2", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 20},
    {"movbe", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 22},
    {"popcnt", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 23},
    {"aes", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 25},
    {"xsave", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 26},
    {"avx", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 28},
    {"f16c", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 29},
    {"rdrand", &CpuidLeaves::leaf_1, &CpuidRegisters::ecx, 30},
    {"bmi1", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 3},
    {"avx2", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 5},
    {"bmi2", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 8},
    {"avx512f", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 16},
    {"avx512dq", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 17},
    {"rdseed", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 18},
    {"adx", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 19},
    {"avx512ifma", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 21},
    {"avx512cd", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 28},
    {"sha_ni", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 29},
    {"avx512bw", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 30},
    {"avx512vl", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ebx, 31},
    {"avx512vbmi", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 1},
    {"avx512_vbmi2", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 6},
    {"gfni", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 8},
    {"vaes", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 9},
    {"vpclmulqdq", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 10},
    {"avx512_vnni", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 11},
    {"avx512_bitalg", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 12},
    {"avx512_vpopcntdq", &CpuidLeaves::leaf_7_0, &CpuidRegisters::ecx, 14},
    {"avx512_fp16", &CpuidLeaves::leaf_7_0, &CpuidRegisters::edx, 23},
    {"avx512_bf16", &CpuidLeaves::leaf_7_1, &CpuidRegisters::eax, 5},
    {"abm", &CpuidLeaves::leaf_80000001, &CpuidRegisters::ecx, 5},
    {"sse4a", &CpuidLeaves::leaf_80000001, &CpuidRegisters::ecx, 6},
    {"nx", &CpuidLeaves::leaf_80000001, &CpuidRegisters::edx, 20},
    {"lm", &CpuidLeaves::leaf_80000001, &CpuidRegisters::edx, 29},
};

bool bit_set(const CpuidLeaves& leaves, const KnownBit& known) {
    return ((leaves.*known.leaf).*known.reg >> known.bit & 1u) != 0;
}

TEST(CpuidDecoderTest, TheBitsOfTheGameFlagsAreWhereTheManualsSay) {
    for (const KnownBit& known : GAME_FLAGS) {
        CpuidLeaves leaves;
        leaves.leaf_0.eax = 0xd;
        leaves.leaf_80000000.eax = 0x80000008u;
        leaves.leaf_1.ecx = 1u << 27;  // OSXSAVE: xcr0 counts
        leaves.xcr0 = ~std::uint64_t(0);
        leaves.leaf_7_0.eax = 1;  // sub-leaf 1 is there
        CpuidRegisters& reg = leaves.*known.leaf;
        reg.*known.reg |= 1u << known.bit;
        EXPECT_TRUE(has(decoded(leaves), known.flag)) << known.flag;
    }
}

// The kernel may hide what CPUID reports (errata, "clearcpuid=", a hypervisor
// that masks a bit) and makes some words up itself, so this processor's
// /proc/cpuinfo and its CPUID need not agree. What must hold: every word the
// kernel shows is decoded, and the decoder claims no word whose bit this
// processor's CPUID leaves do not set.
TEST(CpuidDecoderTest, ThisProcessorMatchesItsOwnProcCpuinfo) {
    const FCPUInfo linux_info = linux_record("/proc/cpuinfo");
    if (linux_info.flags.empty()) GTEST_SKIP() << "/proc/cpuinfo has no flags here";
    const CpuidLeaves leaves = CpuidInstruction::read();
    if (leaves.leaf_0.eax == 0) GTEST_SKIP() << "this processor has no CPUID instruction";
    const FCPUInfo windows = decoded(leaves);
    // A made-up machine's file may be mounted over /proc/cpuinfo: it then
    // describes another processor, and there is nothing to compare.
    if (mounted_over("/proc/cpuinfo")) GTEST_SKIP() << "/proc/cpuinfo is a fixture here";
    EXPECT_EQ(std::string(windows.vendor_id.c_str()), linux_info.vendor_id.c_str());
    EXPECT_EQ(std::string(windows.model_name.c_str()), linux_info.model_name.c_str());
    for (const KnownBit& known : GAME_FLAGS) {
        if (has(linux_info, known.flag)) EXPECT_TRUE(has(windows, known.flag)) << known.flag;
        if (has(windows, known.flag)) EXPECT_TRUE(bit_set(leaves, known)) << known.flag;
    }
}

}  // namespace
