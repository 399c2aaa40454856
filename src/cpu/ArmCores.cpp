/*
 * Turns the two codes of an Arm processor into a maker name and into a core's name and size. Both
 * lookups go through implementer_of(), which finds the maker's row in IMPLEMENTERS; core() then
 * searches only the part table that row points to. The tables are constant and the lookups keep no
 * state, so calls need no order and the pointers returned stay valid while the program runs. A
 * null result is the one sign of an unknown code.
 */
#include "cpu/ArmCores.h"

#include <cstddef>

namespace CorvaneLib {
namespace ArmCores {

namespace {

// The codes and names come from two public lists: the Linux kernel's
// arch/arm64/include/asm/cputype.h (the codes) and util-linux's
// sys-utils/lscpu-arm.c (the names that lscpu prints, whose spelling is
// kept). The sizes are the core's place in the chips that mix it with
// others: 1 the efficient cores (Cortex-A55, A510, A520), 2 the large ones
// (Cortex-A76, A720), 3 the largest (Cortex-X, Neoverse-V, Exynos M).

struct Part {
    // Unique within its own table only: the search stops at the first match, so a second row with
    // the same code would never be reached.
    std::uint32_t part;
    Core core;
};

// Two codes may carry one name, as 0xc0d and 0xc0e do here; arm_model() compares names and lists
// such a core once. The rows rise by code for the reader, the lookup does not depend on it.
const Part ARM_PARTS[] = {
    {0xc05, {"Cortex-A5", 1}},       {0xc07, {"Cortex-A7", 1}},
    {0xc08, {"Cortex-A8", 2}},       {0xc09, {"Cortex-A9", 2}},
    {0xc0d, {"Cortex-A17", 2}},      {0xc0e, {"Cortex-A17", 2}},
    {0xc0f, {"Cortex-A15", 2}},      {0xd01, {"Cortex-A32", 1}},
    {0xd02, {"Cortex-A34", 1}},      {0xd03, {"Cortex-A53", 1}},
    {0xd04, {"Cortex-A35", 1}},      {0xd05, {"Cortex-A55", 1}},
    {0xd06, {"Cortex-A65", 1}},      {0xd07, {"Cortex-A57", 2}},
    {0xd08, {"Cortex-A72", 2}},      {0xd09, {"Cortex-A73", 2}},
    {0xd0a, {"Cortex-A75", 2}},      {0xd0b, {"Cortex-A76", 2}},
    {0xd0c, {"Neoverse-N1", 2}},     {0xd0d, {"Cortex-A77", 2}},
    {0xd0e, {"Cortex-A76AE", 2}},    {0xd40, {"Neoverse-V1", 3}},
    {0xd41, {"Cortex-A78", 2}},      {0xd42, {"Cortex-A78AE", 2}},
    {0xd43, {"Cortex-A65AE", 1}},    {0xd44, {"Cortex-X1", 3}},
    {0xd46, {"Cortex-A510", 1}},     {0xd47, {"Cortex-A710", 2}},
    {0xd48, {"Cortex-X2", 3}},       {0xd49, {"Neoverse-N2", 2}},
    {0xd4a, {"Neoverse-E1", 1}},     {0xd4b, {"Cortex-A78C", 2}},
    {0xd4c, {"Cortex-X1C", 3}},      {0xd4d, {"Cortex-A715", 2}},
    {0xd4e, {"Cortex-X3", 3}},       {0xd4f, {"Neoverse-V2", 3}},
    {0xd80, {"Cortex-A520", 1}},     {0xd81, {"Cortex-A720", 2}},
    {0xd82, {"Cortex-X4", 3}},       {0xd83, {"Neoverse-V3AE", 3}},
    {0xd84, {"Neoverse-V3", 3}},     {0xd85, {"Cortex-X925", 3}},
    {0xd87, {"Cortex-A725", 2}},     {0xd88, {"Cortex-A520AE", 1}},
    {0xd89, {"Cortex-A720AE", 2}},   {0xd8a, {"C1-Nano", 1}},
    {0xd8b, {"C1-Pro", 2}},          {0xd8c, {"C1-Ultra", 3}},
    {0xd8e, {"Neoverse-N3", 2}},     {0xd8f, {"Cortex-A320", 1}},
    {0xd90, {"C1-Premium", 3}},
};

const Part BROADCOM_PARTS[] = {
    {0x00f, {"Brahma-B15", 2}},
    {0x100, {"Brahma-B53", 1}},
    {0x516, {"ThunderX2", 2}},
};

const Part CAVIUM_PARTS[] = {
    {0x0a0, {"ThunderX", 2}},         {0x0a1, {"ThunderX-88XX", 2}},
    {0x0a2, {"ThunderX-81XX", 2}},    {0x0a3, {"ThunderX-83XX", 2}},
    {0x0af, {"ThunderX2-99xx", 2}},   {0x0b0, {"OcteonTX2", 2}},
    {0x0b1, {"OcteonTX2-98XX", 2}},   {0x0b2, {"OcteonTX2-96XX", 2}},
    {0x0b3, {"OcteonTX2-95XX", 2}},   {0x0b4, {"OcteonTX2-95XXN", 2}},
    {0x0b5, {"OcteonTX2-95XXMM", 2}}, {0x0b6, {"OcteonTX2-95XXO", 2}},
    {0x0b8, {"ThunderX3-T110", 2}},
};

// Part codes mean nothing without their maker: 0x001 is A64FX here, Oryon in QUALCOMM_PARTS and
// exynos-m1 in SAMSUNG_PARTS.
const Part FUJITSU_PARTS[] = {
    {0x001, {"A64FX", 2}},
    {0x003, {"MONAKA", 2}},
};

// HiSilicon's Kirin chips name their Cortex-A76 and A77 cores with
// HiSilicon's own code.
const Part HISILICON_PARTS[] = {
    {0xd01, {"Kunpeng-920", 2}}, {0xd02, {"Kunpeng-920", 2}}, {0xd03, {"Kunpeng-920", 2}},
    {0xd06, {"Kunpeng-950", 2}}, {0xd22, {"Kunpeng-920", 2}}, {0xd40, {"Cortex-A76", 2}},
    {0xd41, {"Cortex-A77", 2}},
};

// Part 0x000 is a real core here and in APM_PARTS, so zero cannot stand for "no part".
const Part NVIDIA_PARTS[] = {
    {0x000, {"Denver", 2}},
    {0x003, {"Denver-2", 2}},
    {0x004, {"Carmel", 2}},
    {0x010, {"Olympus", 2}},
};

const Part APM_PARTS[] = {
    {0x000, {"X-Gene", 2}},
};

// Qualcomm's own cores; its later chips (Snapdragon 865 on) name Arm's
// Cortex cores with Arm's code, so that they are found in ARM_PARTS.
const Part QUALCOMM_PARTS[] = {
    {0x001, {"Oryon", 2}},
    {0x00f, {"Scorpion", 2}},
    {0x02d, {"Scorpion", 2}},
    {0x04d, {"Krait", 2}},
    {0x06f, {"Krait", 2}},
    {0x201, {"Kryo", 2}},
    {0x205, {"Kryo", 2}},
    {0x211, {"Kryo", 2}},
    {0x800, {"Falkor-V1/Kryo", 2}},
    {0x801, {"Kryo-V2", 1}},
    {0x802, {"Kryo-3XX-Gold", 2}},
    {0x803, {"Kryo-3XX-Silver", 1}},
    {0x804, {"Kryo-4XX-Gold", 2}},
    {0x805, {"Kryo-4XX-Silver", 1}},
    {0xc00, {"Falkor", 2}},
    {0xc01, {"Saphira", 2}},
};

// Size 3 puts these before Arm's cores in a model name: 0x003 beside a Cortex-A75 (2) and a
// Cortex-A55 (1) gives "exynos-m4 + Cortex-A75 + Cortex-A55", whatever order the file lists them
// in.
const Part SAMSUNG_PARTS[] = {
    {0x001, {"exynos-m1", 3}},
    {0x002, {"exynos-m3", 3}},
    {0x003, {"exynos-m4", 3}},
    {0x004, {"exynos-m5", 3}},
};

const Part MARVELL_PARTS[] = {
    {0x131, {"Feroceon-88FR131", 2}},
    {0x581, {"PJ4/PJ4b", 2}},
    {0x584, {"PJ4B-MP", 2}},
};

const Part APPLE_PARTS[] = {
    {0x020, {"Icestorm-A14", 1}},     {0x021, {"Firestorm-A14", 2}},
    {0x022, {"Icestorm-M1", 1}},      {0x023, {"Firestorm-M1", 2}},
    {0x024, {"Icestorm-M1-Pro", 1}},  {0x025, {"Firestorm-M1-Pro", 2}},
    {0x028, {"Icestorm-M1-Max", 1}},  {0x029, {"Firestorm-M1-Max", 2}},
    {0x030, {"Blizzard-A15", 1}},     {0x031, {"Avalanche-A15", 2}},
    {0x032, {"Blizzard-M2", 1}},      {0x033, {"Avalanche-M2", 2}},
    {0x034, {"Blizzard-M2-Pro", 1}},  {0x035, {"Avalanche-M2-Pro", 2}},
    {0x036, {"Sawtooth-A16", 1}},     {0x037, {"Everest-A16", 2}},
    {0x038, {"Blizzard-M2-Max", 1}},  {0x039, {"Avalanche-M2-Max", 2}},
};

// The same part code under Arm's implementer code, 0xd49, is Neoverse-N2.
const Part MICROSOFT_PARTS[] = {
    {0xd49, {"Azure-Cobalt-100", 2}},
};

const Part PHYTIUM_PARTS[] = {
    {0x303, {"FTC310", 1}}, {0x660, {"FTC660", 2}}, {0x661, {"FTC661", 2}},
    {0x662, {"FTC662", 2}}, {0x663, {"FTC663", 2}}, {0x664, {"FTC664", 2}},
    {0x862, {"FTC862", 2}},
};

const Part AMPERE_PARTS[] = {
    {0xac3, {"Ampere-1", 2}},
    {0xac4, {"Ampere-1a", 2}},
};

struct Implementer {
    std::uint32_t code;
    // Set in every row, so a null from maker() can only mean that the code has no row.
    const char* maker;
    // Null only together with a part_count of 0, which keeps core() from reading through it.
    const Part* parts;
    std::size_t part_count;
};

// The counts come from sizeof on the arrays themselves, so a row added to a part table is picked
// up without a change here, while a new table needs its own row. A maker with null and 0 is known
// by name only: for 0x69 and part 0x123, arm_model() writes "Intel part 0x123".
const Implementer IMPLEMENTERS[] = {
    {0x41, "ARM", ARM_PARTS, sizeof(ARM_PARTS) / sizeof(Part)},
    {0x42, "Broadcom", BROADCOM_PARTS, sizeof(BROADCOM_PARTS) / sizeof(Part)},
    {0x43, "Cavium", CAVIUM_PARTS, sizeof(CAVIUM_PARTS) / sizeof(Part)},
    {0x44, "DEC", nullptr, 0},
    {0x46, "Fujitsu", FUJITSU_PARTS, sizeof(FUJITSU_PARTS) / sizeof(Part)},
    {0x48, "HiSilicon", HISILICON_PARTS, sizeof(HISILICON_PARTS) / sizeof(Part)},
    {0x49, "Infineon", nullptr, 0},
    {0x4d, "Motorola/Freescale", nullptr, 0},
    {0x4e, "NVIDIA", NVIDIA_PARTS, sizeof(NVIDIA_PARTS) / sizeof(Part)},
    {0x50, "APM", APM_PARTS, sizeof(APM_PARTS) / sizeof(Part)},
    {0x51, "Qualcomm", QUALCOMM_PARTS, sizeof(QUALCOMM_PARTS) / sizeof(Part)},
    {0x53, "Samsung", SAMSUNG_PARTS, sizeof(SAMSUNG_PARTS) / sizeof(Part)},
    {0x56, "Marvell", MARVELL_PARTS, sizeof(MARVELL_PARTS) / sizeof(Part)},
    {0x61, "Apple", APPLE_PARTS, sizeof(APPLE_PARTS) / sizeof(Part)},
    {0x66, "Faraday", nullptr, 0},
    {0x69, "Intel", nullptr, 0},
    {0x6d, "Microsoft", MICROSOFT_PARTS, sizeof(MICROSOFT_PARTS) / sizeof(Part)},
    {0x70, "Phytium", PHYTIUM_PARTS, sizeof(PHYTIUM_PARTS) / sizeof(Part)},
    {0xc0, "Ampere", AMPERE_PARTS, sizeof(AMPERE_PARTS) / sizeof(Part)},
};

// The loop variable must stay a reference: the address returned is that of the table's row, where
// a copy would be gone on return.
const Implementer* implementer_of(std::uint32_t code) {
    for (const Implementer& i : IMPLEMENTERS) {
        if (i.code == code) return &i;
    }
    return nullptr;
}

}  // namespace

const char* maker(std::uint32_t implementer) {
    const Implementer* i = implementer_of(implementer);
    return i ? i->maker : nullptr;
}

// For 0x48 and 0xd40 the HiSilicon row is found first, then Cortex-A76 in its table; with 0x41 the
// same part gives Neoverse-V1.
const Core* core(std::uint32_t implementer, std::uint32_t part) {
    const Implementer* i = implementer_of(implementer);
    if (i == nullptr) return nullptr;
    for (std::size_t n = 0; n < i->part_count; ++n) {
        if (i->parts[n].part == part) return &i->parts[n].core;
    }
    // The maker is known but the part is not. Callers get the same null as for an unknown maker
    // and can tell the two apart with maker().
    return nullptr;
}

}  // namespace ArmCores
}  // namespace CorvaneLib
