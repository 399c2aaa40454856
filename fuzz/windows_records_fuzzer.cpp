// Fuzzes what the native Windows platform decodes from the system's answers.
// The first byte picks the decoder, the rest is its input:
//   0  GetLogicalProcessorInformationEx records (bytes as Windows writes them)
//   1  a Raw Input interface path
//   2  CPUID registers: the 14 leaves of CpuidLeaves in its order, four
//      32-bit words each, then XCR0
// Besides not crashing or reading outside the input, each answer must obey
// the decoder's promises, checked here by separate means.
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

#include "FuzzCheck.h"
#include "cpu/CpuidDecoder.h"
#include "cpu/ProcessorTopology.h"
#include "input/RawInputDevices.h"

using namespace CorvaneLib;

namespace {

void check_processor_records(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the records' size, so that a read past them is seen.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const CoreCounts counts =
        ProcessorTopology::count(reinterpret_cast<const unsigned char*>(bytes.data()), size);
    // Every core record takes at least its header and one group's mask
    // place; a mask has at most 64 bits.
    fuzz_require(counts.physical >= 0 && counts.logical >= 0, "counts are never negative");
    fuzz_require(static_cast<std::size_t>(counts.physical) <= size / ProcessorTopology::GROUP_MASKS,
                 "no more cores than records fit");
    fuzz_require(static_cast<std::size_t>(counts.logical) <=
                     64 * (size / ProcessorTopology::GROUP_AFFINITY_SIZE),
                 "no more logical processors than masks hold");
}

// The path rules as regular expressions: USB's ids open the hardware part;
// Bluetooth's follow the HID service, the first "VID" key being the one read.
const std::regex USB(R"(^(?:\\\\\?\\|\\\?\?\\)?HID#VID_([0-9A-F]{4})&PID_([0-9A-F]{4}))",
                     std::regex::icase);
const std::regex BLUETOOTH(
    R"(^(?:\\\\\?\\|\\\?\?\\)?HID#\{0000(?:1124|1812)-0000-1000-8000-00805F9B34FB\})"
    R"((?:(?!VID[&_])[^#])*VID[&_]([0-9A-F]{4,8})(?![0-9A-F])[&_]PID[&_]([0-9A-F]{4}))",
    std::regex::icase);

void check_name(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const RawInputId id = RawInputDecoder::parse_name(name);
    std::smatch match;
    if (std::regex_search(name, match, USB)) {
        fuzz_require(id.bus == RawInputId::Bus::USB, "a USB path is USB");
        fuzz_require(id.vendor == std::stoul(match[1], nullptr, 16), "USB vendor");
        fuzz_require(id.product == std::stoul(match[2], nullptr, 16), "USB product");
    } else if (std::regex_search(name, match, BLUETOOTH)) {
        const std::string vendor = match[1];
        fuzz_require(id.bus == RawInputId::Bus::BLUETOOTH, "a Bluetooth path is Bluetooth");
        fuzz_require(id.vendor == std::stoul(vendor.substr(vendor.size() - 4), nullptr, 16),
                     "Bluetooth vendor: the last four digits");
        fuzz_require(id.product == std::stoul(match[2], nullptr, 16), "Bluetooth product");
    } else {
        fuzz_require(id.bus == RawInputId::Bus::OTHER, "any other path has no bus");
    }
}

bool has_outer_blank(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

void check_cpuid(const std::uint8_t* data, std::size_t size) {
    CpuidLeaves leaves;
    CpuidRegisters* slots[] = {&leaves.leaf_0,        &leaves.leaf_1,        &leaves.leaf_6,
                               &leaves.leaf_7_0,      &leaves.leaf_7_1,      &leaves.leaf_d_1,
                               &leaves.leaf_80000000, &leaves.leaf_80000001, &leaves.brand[0],
                               &leaves.brand[1],      &leaves.brand[2],      &leaves.leaf_80000007,
                               &leaves.leaf_80000008, &leaves.leaf_8000000a};
    std::size_t offset = 0;
    for (CpuidRegisters* slot : slots) {
        if (size - offset < sizeof(CpuidRegisters)) break;
        std::memcpy(slot, data + offset, sizeof(CpuidRegisters));
        offset += sizeof(CpuidRegisters);
    }
    if (size - offset >= sizeof leaves.xcr0)
        std::memcpy(&leaves.xcr0, data + offset, sizeof leaves.xcr0);

    FCPUInfo info;
    CpuidDecoder::decode(leaves, info);
    const std::string vendor = info.vendor_id.c_str();
    const std::string model = info.model_name.c_str();
    fuzz_require(vendor.size() <= 12, "a vendor has at most twelve characters");
    fuzz_require(model.size() <= 48, "a brand string has at most 48 characters");
    fuzz_require(!has_outer_blank(model), "the brand string loses its outer blanks");

    // Saving less register state never adds a flag.
    CpuidLeaves less = leaves;
    less.xcr0 = 0;
    FCPUInfo fewer;
    CpuidDecoder::decode(less, fewer);
    for (const FString& flag : fewer.flags) {
        fuzz_require(info.flags.count(flag) == 1, "a flag without saved state is a flag with it");
    }
    fuzz_require(fewer.flags.count(FString("avx")) == 0, "no AVX without its state saved");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0:
            check_processor_records(data + 1, size - 1);
            break;
        case 1:
            check_name(data + 1, size - 1);
            break;
        default:
            check_cpuid(data + 1, size - 1);
            break;
    }
    return 0;
}
