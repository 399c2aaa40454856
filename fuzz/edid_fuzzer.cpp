// Fuzzes the EDID decoder of the hardware record: the input is a panel's
// "edid" file, decoded with and without a native mode and copied without
// its serial numbers; then the same bytes made a valid base block that
// counts every whole block after it, so that the extension blocks'
// DisplayID sections and CTA descriptors are reached. Besides not crashing
// or reading outside the input, each answer must obey the decoder's
// promises, checked here by separate means.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "display/EdidDecoder.h"

using namespace CorvaneLib;

namespace {

const std::size_t BLOCK = EdidDecoder::BLOCK_SIZE;

bool all_zero(const EdidTiming& t) {
    return t.width == 0 && t.height == 0 && t.refresh_hz == 0 && t.width_mm == 0 &&
           t.height_mm == 0;
}

bool same(const EdidTiming& a, const EdidTiming& b) {
    return a.width == b.width && a.height == b.height && a.refresh_hz == b.refresh_hz &&
           a.width_mm == b.width_mm && a.height_mm == b.height_mm;
}

bool same_timing(const EdidDetailedTiming& a, const EdidDetailedTiming& b) {
    return a.width == b.width && a.height == b.height && a.clock_khz == b.clock_khz &&
           a.refresh_hz == b.refresh_hz && a.width_mm == b.width_mm && a.height_mm == b.height_mm;
}

bool base_block_right(const std::string& bytes) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < BLOCK && i < bytes.size(); ++i) {
        sum += static_cast<unsigned char>(bytes[i]);
    }
    return bytes.size() >= BLOCK &&
           bytes.compare(0, 8, std::string("\0\xff\xff\xff\xff\xff\xff\0", 8)) == 0 &&
           (sum & 0xff) == 0;
}

// {a, b} is {c, d} in either order.
bool same_pair(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return (a == c && b == d) || (a == d && b == c);
}

// The millimetres come from the native timing, the basic size or nowhere.
void check_size(const std::string& bytes, const EdidTiming& t,
                const std::vector<EdidDetailedTiming>& all, bool found) {
    fuzz_require(t.width_mm >= 0 && t.width_mm <= 4095 && t.height_mm >= 0 && t.height_mm <= 4095,
                 "millimetres fit twelve bits");
    if (t.width_mm == 0 && t.height_mm == 0) return;
    fuzz_require(t.width_mm > 0 && t.height_mm > 0, "both millimetres or neither");
    const std::int32_t basic_w = static_cast<unsigned char>(bytes[21]) * 10;
    const std::int32_t basic_h = static_cast<unsigned char>(bytes[22]) * 10;
    bool from_timing = false;
    if (found) {
        for (const EdidDetailedTiming& d : all) {
            if (same_pair(d.width, d.height, t.width, t.height) &&
                same_pair(d.width_mm, d.height_mm, t.width_mm, t.height_mm)) {
                from_timing = true;
            }
        }
    }
    fuzz_require(from_timing || same_pair(basic_w, basic_h, t.width_mm, t.height_mm),
                 "millimetres of the native timing or of the basic size");
    if (from_timing && !same_pair(basic_w, basic_h, t.width_mm, t.height_mm) && basic_w > 0 &&
        basic_h > 0) {
        // Within 1.5 times of the basic size, one way round.
        const auto near = [](std::int64_t a, std::int64_t b) {
            return 2 * a <= 3 * b && 2 * b <= 3 * a;
        };
        fuzz_require((near(t.width_mm, basic_w) && near(t.height_mm, basic_h)) ||
                         (near(t.width_mm, basic_h) && near(t.height_mm, basic_w)),
                     "timing millimetres near the basic size");
    }
}

void check_answers(const std::string& bytes) {
    const std::vector<EdidDetailedTiming> all = EdidDecoder::timings(bytes);
    const bool valid = base_block_right(bytes);
    fuzz_require(valid || all.empty(),
                 "timings only from a whole block with its header and checksum");
    const std::size_t extensions = valid ? static_cast<unsigned char>(bytes[126]) : 0;
    // Four base descriptors; at most six timings in a DisplayID section or
    // a CTA block.
    fuzz_require(all.size() <= 4 + 6 * extensions, "no more timings than the blocks hold");
    for (const EdidDetailedTiming& t : all) {
        fuzz_require(t.width >= 0 && t.width <= 65536 && t.height >= 0 && t.height <= 65536,
                     "pixel sizes fit sixteen bits and one");
        fuzz_require(t.clock_khz <= (std::uint64_t{1} << 24) * 10, "clock in range");
        fuzz_require(t.refresh_hz >= 0, "refresh not negative");
        fuzz_require(
            t.width_mm >= 0 && t.width_mm <= 4095 && t.height_mm >= 0 && t.height_mm <= 4095,
            "image sizes fit twelve bits");
    }

    // Without a native mode: the first timing with a real clock.
    const EdidTiming first = EdidDecoder::decode(bytes);
    fuzz_require(valid || all_zero(first),
                 "an answer only from a whole block with its header and checksum");
    const EdidDetailedTiming* real = nullptr;
    for (const EdidDetailedTiming& t : all) {
        if (t.clock_khz >= EdidDecoder::LEAST_CLOCK_KHZ) {
            real = &t;
            break;
        }
    }
    fuzz_require(real == nullptr ? first.width == 0 && first.height == 0 && first.refresh_hz == 0
                                 : first.width == real->width && first.height == real->height &&
                                       first.refresh_hz == real->refresh_hz,
                 "the native timing is the first with a real clock");
    check_size(bytes, first, all, real != nullptr);

    // With a native mode: a timing of its size or none.
    const std::int32_t natives[][2] = {
        {first.width, first.height}, {first.height, first.width}, {1280, 800}, {0, 0}};
    for (const auto& native : natives) {
        const EdidTiming t = EdidDecoder::decode(bytes, native[0], native[1]);
        fuzz_require(valid || all_zero(t), "an answer only from a valid base block");
        if (t.width == 0 && t.height == 0) {
            fuzz_require(t.refresh_hz == 0, "no refresh without a native timing");
        } else {
            fuzz_require(same_pair(t.width, t.height, native[0], native[1]),
                         "the native timing has the native mode's size");
        }
        check_size(bytes, t, all, t.width != 0 || t.height != 0);
    }

    const std::string copy = EdidDecoder::without_serials(bytes);
    fuzz_require(copy.size() == bytes.size(), "the copy keeps the size");
    for (std::size_t i = 12; i < 16 && i < copy.size(); ++i) {
        fuzz_require(copy[i] == '\0', "the serial number is zeroed");
    }
    fuzz_require(copy.size() <= BLOCK || copy.compare(BLOCK, std::string::npos, bytes, BLOCK) == 0,
                 "extension blocks are kept");
    fuzz_require(same(EdidDecoder::decode(copy), first), "the copy decodes as the original");
    fuzz_require(same(EdidDecoder::decode(copy, 1280, 800), EdidDecoder::decode(bytes, 1280, 800)),
                 "the copy decodes as the original for a native mode");
}

// The input made a valid base block counting every whole block after it.
std::string with_extensions(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::memcpy(&bytes[0], "\0\xff\xff\xff\xff\xff\xff\0", 8);
    bytes[126] = static_cast<char>(count);
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < BLOCK; ++i) sum += static_cast<unsigned char>(bytes[i]);
    bytes[127] = static_cast<char>((256 - (sum & 0xff)) & 0xff);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past it is seen.
    check_answers(std::string(reinterpret_cast<const char*>(data), size));
    if (size >= BLOCK) {
        const std::size_t count = std::min<std::size_t>(255, (size - BLOCK) / BLOCK);
        const std::string extended = with_extensions(data, size, count);
        check_answers(extended);
        // The base block's timings come first, whatever the extensions hold.
        const std::vector<EdidDetailedTiming> base =
            EdidDecoder::timings(with_extensions(data, size, 0));
        const std::vector<EdidDetailedTiming> all = EdidDecoder::timings(extended);
        fuzz_require(base.size() <= 4 && base.size() <= all.size(), "the base timings are there");
        for (std::size_t i = 0; i < base.size(); ++i) {
            fuzz_require(same_timing(base[i], all[i]), "the base timings come first");
        }
    }
    return 0;
}
