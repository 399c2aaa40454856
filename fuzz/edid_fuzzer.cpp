// Fuzzes the EDID decoder of the hardware record: the input is a panel's
// "edid" file, decoded and copied without its serial numbers. Besides not
// crashing or reading outside the input, each answer must obey the
// decoder's promises, checked here by separate means.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "Platform/EdidDecoder.h"

using namespace CorvaneLib;

namespace {

bool all_zero(const EdidTiming& t) {
    return t.width == 0 && t.height == 0 && t.refresh_hz == 0 && t.width_mm == 0 &&
           t.height_mm == 0;
}

bool same(const EdidTiming& a, const EdidTiming& b) {
    return a.width == b.width && a.height == b.height && a.refresh_hz == b.refresh_hz &&
           a.width_mm == b.width_mm && a.height_mm == b.height_mm;
}

void check_edid(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past it is seen.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const EdidTiming timing = EdidDecoder::decode(bytes);
    // Twelve bits for each size; the refresh of a 16-bit clock in 10 kHz
    // units over at least one pixel.
    fuzz_require(
        timing.width >= 0 && timing.width <= 4095 && timing.height >= 0 && timing.height <= 4095,
        "pixel sizes fit twelve bits");
    fuzz_require(timing.width_mm >= 0 && timing.width_mm <= 4095 && timing.height_mm >= 0 &&
                     timing.height_mm <= 4095,
                 "millimetres fit twelve bits");
    fuzz_require(timing.refresh_hz >= 0 && timing.refresh_hz <= 655350000, "refresh in range");
    if (!all_zero(timing)) {
        unsigned sum = 0;
        for (std::size_t i = 0; i < 128 && i < size; ++i) sum += data[i];
        fuzz_require(
            size >= 128 && data[0] == 0 && data[1] == 0xff && data[7] == 0 && (sum & 0xff) == 0,
            "an answer only from a whole block with its header and checksum");
    }
    const std::string copy = EdidDecoder::without_serials(bytes);
    fuzz_require(copy.size() == bytes.size(), "the copy keeps the size");
    for (std::size_t i = 12; i < 16 && i < copy.size(); ++i) {
        fuzz_require(copy[i] == '\0', "the serial number is zeroed");
    }
    fuzz_require(copy.size() <= 128 || copy.compare(128, std::string::npos, bytes, 128) == 0,
                 "extension blocks are kept");
    fuzz_require(same(EdidDecoder::decode(copy), timing), "the copy decodes as the original");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_edid(data, size);
    return 0;
}
