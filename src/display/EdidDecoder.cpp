#include "display/EdidDecoder.h"

#include <cstring>
#include <limits>
#include <utility>

namespace CorvaneLib {

namespace {

const unsigned char HEADER[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
const std::size_t SERIAL_AT = 12, SERIAL_SIZE = 4;
const std::size_t BASIC_WIDTH_CM = 21, BASIC_HEIGHT_CM = 22, EXTENSION_COUNT = 126;
const std::size_t FIRST_DESCRIPTOR = 54, DESCRIPTOR_SIZE = 18, DESCRIPTORS = 4;
const unsigned char SERIAL_DESCRIPTOR_TAG = 0xff;
// Extension tags, and the DisplayID data blocks of detailed timings.
const unsigned CTA_EXTENSION = 0x02, DISPLAYID_EXTENSION = 0x70;
const unsigned DISPLAYID_TYPE_I_TIMINGS = 0x03, DISPLAYID_TYPE_VII_TIMINGS = 0x22;
const std::size_t DISPLAYID_TIMING_SIZE = 20;

unsigned byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

unsigned two_bytes_at(std::string_view bytes, std::size_t at) {
    return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8;
}

bool base_block_right(std::string_view bytes) {
    if (bytes.size() < EdidDecoder::BLOCK_SIZE ||
        std::memcmp(bytes.data(), HEADER, sizeof HEADER) != 0) {
        return false;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < EdidDecoder::BLOCK_SIZE; ++i) sum += byte_at(bytes, i);
    return (sum & 0xff) == 0;
}

// A display descriptor (not a timing) has a pixel clock of 0, then a 0 byte
// and its tag at byte 3.
bool is_display_descriptor(std::string_view d) { return byte_at(d, 0) == 0 && byte_at(d, 1) == 0; }

std::int32_t refresh_of(std::uint64_t clock_khz, std::uint64_t h_total, std::uint64_t v_total) {
    const std::uint64_t pixels_per_frame = h_total * v_total;
    if (pixels_per_frame == 0) return 0;
    const std::uint64_t hz = (clock_khz * 1000 + pixels_per_frame / 2) / pixels_per_frame;
    return hz > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
               ? 0
               : static_cast<std::int32_t>(hz);
}

// An 18-byte detailed timing descriptor (base block and CTA extensions):
// pixel clock in 10 kHz units, little-endian; each size 8 low bits and 4
// high bits in a shared byte.
EdidDetailedTiming descriptor_timing(std::string_view d) {
    EdidDetailedTiming t;
    const unsigned h_active = byte_at(d, 2) | (byte_at(d, 4) & 0xf0) << 4;
    const unsigned h_blank = byte_at(d, 3) | (byte_at(d, 4) & 0x0f) << 8;
    const unsigned v_active = byte_at(d, 5) | (byte_at(d, 7) & 0xf0) << 4;
    const unsigned v_blank = byte_at(d, 6) | (byte_at(d, 7) & 0x0f) << 8;
    t.width = static_cast<std::int32_t>(h_active);
    t.height = static_cast<std::int32_t>(v_active);
    t.clock_khz = static_cast<std::uint64_t>(two_bytes_at(d, 0)) * 10;
    t.refresh_hz = refresh_of(t.clock_khz, h_active + h_blank, v_active + v_blank);
    t.width_mm = static_cast<std::int32_t>(byte_at(d, 12) | (byte_at(d, 14) & 0xf0) << 4);
    t.height_mm = static_cast<std::int32_t>(byte_at(d, 13) | (byte_at(d, 14) & 0x0f) << 8);
    return t;
}

// The timing descriptors among `count` 18-byte descriptors from `at`.
void add_descriptors(std::string_view block, std::size_t at, std::size_t count,
                     std::vector<EdidDetailedTiming>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view d = block.substr(at + i * DESCRIPTOR_SIZE, DESCRIPTOR_SIZE);
        if (!is_display_descriptor(d)) out.push_back(descriptor_timing(d));
    }
}

// A CTA-861 extension: byte 2 is the offset of its detailed timing
// descriptors, which fill the block up to its checksum byte (as the
// kernel's drm_edid.c reads them; below 4 there are none).
void add_cta_timings(std::string_view block, std::vector<EdidDetailedTiming>& out) {
    const std::size_t first = byte_at(block, 2);
    if (first < 4 || first > EdidDecoder::BLOCK_SIZE - 1) return;
    add_descriptors(block, first, (EdidDecoder::BLOCK_SIZE - 1 - first) / DESCRIPTOR_SIZE, out);
}

// A DisplayID timing of a type I or type VII data block: 20 bytes, every
// field little-endian and one less than its value: a 24-bit pixel clock (10
// kHz units for type I, kHz for type VII), flags (bit 7: preferred), then
// horizontal active, blank, sync offset and width, and the same vertically.
EdidDetailedTiming displayid_timing(std::string_view d, bool type_vii, bool& preferred) {
    EdidDetailedTiming t;
    const std::uint64_t clock =
        (byte_at(d, 0) | byte_at(d, 1) << 8 | static_cast<std::uint64_t>(byte_at(d, 2)) << 16) + 1;
    preferred = (byte_at(d, 3) & 0x80) != 0;
    const std::uint64_t h_active = two_bytes_at(d, 4) + 1, h_blank = two_bytes_at(d, 6) + 1;
    const std::uint64_t v_active = two_bytes_at(d, 12) + 1, v_blank = two_bytes_at(d, 14) + 1;
    t.width = static_cast<std::int32_t>(h_active);
    t.height = static_cast<std::int32_t>(v_active);
    t.clock_khz = type_vii ? clock : clock * 10;
    t.refresh_hz = refresh_of(t.clock_khz, h_active + h_blank, v_active + v_blank);
    return t;
}

// A DisplayID extension holds one section from byte 1: version, payload
// size, product type, extension count, then data blocks of a tag, a
// revision and a payload size each, then the section's checksum (as the
// kernel's drm_displayid.c walks it). A timing block whose payload is not
// a whole number of timings is left out, as the kernel does.
void add_displayid_timings(std::string_view block, std::vector<EdidDetailedTiming>& preferred,
                           std::vector<EdidDetailedTiming>& others) {
    const std::size_t section_at = 1, header_size = 4, block_header_size = 3;
    const std::size_t payload = byte_at(block, section_at + 1);
    // The section and its checksum byte fit before the block's checksum.
    if (section_at + header_size + payload + 1 > EdidDecoder::BLOCK_SIZE - 1) return;
    const std::size_t end = section_at + header_size + payload;
    std::size_t at = section_at + header_size;
    while (at + block_header_size <= end) {
        const unsigned tag = byte_at(block, at);
        const std::size_t size = byte_at(block, at + 2);
        if (at + block_header_size + size > end) return;
        if ((tag == DISPLAYID_TYPE_I_TIMINGS || tag == DISPLAYID_TYPE_VII_TIMINGS) &&
            size % DISPLAYID_TIMING_SIZE == 0) {
            for (std::size_t i = 0; i < size / DISPLAYID_TIMING_SIZE; ++i) {
                bool is_preferred = false;
                const EdidDetailedTiming t = displayid_timing(
                    block.substr(at + block_header_size + i * DISPLAYID_TIMING_SIZE,
                                 DISPLAYID_TIMING_SIZE),
                    tag == DISPLAYID_TYPE_VII_TIMINGS, is_preferred);
                (is_preferred ? preferred : others).push_back(t);
            }
        }
        at += block_header_size + size;
    }
}

bool same_size(const EdidDetailedTiming& t, std::int32_t width, std::int32_t height) {
    return (t.width == width && t.height == height) || (t.width == height && t.height == width);
}

// w1/h1 within 10 % of w2/h2.
bool aspect_near(std::int64_t w1, std::int64_t h1, std::int64_t w2, std::int64_t h2) {
    const std::int64_t a = w1 * h2, b = h1 * w2;
    return 10 * (a > b ? a - b : b - a) <= b;
}

// Each within 1.5 times of the other.
bool within_half_again(std::int64_t a, std::int64_t b) { return 2 * a <= 3 * b && 2 * b <= 3 * a; }

EdidTiming facts_of(std::string_view bytes, const EdidDetailedTiming* native, std::int32_t width,
                    std::int32_t height) {
    EdidTiming facts;
    if (!base_block_right(bytes)) return facts;
    if (native != nullptr) {
        facts.width = native->width;
        facts.height = native->height;
        facts.refresh_hz = native->refresh_hz;
    }
    EdidDecoder::size_mm(native, width, height,
                         static_cast<std::int32_t>(byte_at(bytes, BASIC_WIDTH_CM)),
                         static_cast<std::int32_t>(byte_at(bytes, BASIC_HEIGHT_CM)), facts.width_mm,
                         facts.height_mm);
    return facts;
}

}  // namespace

std::vector<EdidDetailedTiming> EdidDecoder::timings(std::string_view bytes) {
    std::vector<EdidDetailedTiming> found;
    if (!base_block_right(bytes)) return found;
    add_descriptors(bytes, FIRST_DESCRIPTOR, DESCRIPTORS, found);
    std::vector<EdidDetailedTiming> preferred, others, cta;
    const std::size_t count = byte_at(bytes, EXTENSION_COUNT);
    for (std::size_t i = 1; i <= count && (i + 1) * BLOCK_SIZE <= bytes.size(); ++i) {
        const std::string_view block = bytes.substr(i * BLOCK_SIZE, BLOCK_SIZE);
        if (byte_at(block, 0) == DISPLAYID_EXTENSION)
            add_displayid_timings(block, preferred, others);
        if (byte_at(block, 0) == CTA_EXTENSION) add_cta_timings(block, cta);
    }
    for (const std::vector<EdidDetailedTiming>* part : {&preferred, &others, &cta}) {
        found.insert(found.end(), part->begin(), part->end());
    }
    return found;
}

EdidTiming EdidDecoder::decode(std::string_view bytes, std::int32_t native_width,
                               std::int32_t native_height) {
    const std::vector<EdidDetailedTiming> all = timings(bytes);
    const EdidDetailedTiming* native = nullptr;
    if (native_width > 0 && native_height > 0) {
        for (const EdidDetailedTiming& t : all) {
            if (t.clock_khz >= LEAST_CLOCK_KHZ && same_size(t, native_width, native_height)) {
                native = &t;
                break;
            }
        }
    }
    return facts_of(bytes, native, native_width, native_height);
}

EdidTiming EdidDecoder::decode(std::string_view bytes) {
    const std::vector<EdidDetailedTiming> all = timings(bytes);
    for (const EdidDetailedTiming& t : all) {
        if (t.clock_khz >= LEAST_CLOCK_KHZ) return facts_of(bytes, &t, t.width, t.height);
    }
    return facts_of(bytes, nullptr, 0, 0);
}

void EdidDecoder::size_mm(const EdidDetailedTiming* timing, std::int32_t width, std::int32_t height,
                          std::int32_t basic_width_cm, std::int32_t basic_height_cm,
                          std::int32_t& width_mm, std::int32_t& height_mm) {
    // The basic size, turned to the pixels' orientation (when they have one).
    std::int32_t basic_w = 0, basic_h = 0;
    if (basic_width_cm > 0 && basic_height_cm > 0) {
        basic_w = basic_width_cm * 10;
        basic_h = basic_height_cm * 10;
        if (width > 0 && height > 0 && width != height && basic_w != basic_h &&
            (basic_w > basic_h) != (width > height)) {
            std::swap(basic_w, basic_h);
        }
    }
    width_mm = basic_w;
    height_mm = basic_h;
    if (timing == nullptr || width <= 0 || height <= 0) return;
    std::int32_t w = timing->width_mm, h = timing->height_mm;
    if (w <= 0 || h <= 0 || (w == width && h == height) || (w == height && h == width)) return;
    if (!aspect_near(w, h, width, height)) {
        if (!aspect_near(w, h, height, width)) return;
        std::swap(w, h);
    }
    if (basic_w > 0 && (!within_half_again(w, basic_w) || !within_half_again(h, basic_h))) return;
    width_mm = w;
    height_mm = h;
}

std::string EdidDecoder::without_serials(std::string_view bytes) {
    std::string copy(bytes);
    for (std::size_t i = SERIAL_AT; i < SERIAL_AT + SERIAL_SIZE && i < copy.size(); ++i) {
        copy[i] = '\0';
    }
    if (copy.size() < BLOCK_SIZE) return copy;
    unsigned original_sum = 0;
    for (std::size_t i = 0; i < BLOCK_SIZE; ++i) original_sum += byte_at(bytes, i);
    for (std::size_t i = 0; i < DESCRIPTORS; ++i) {
        const std::size_t at = FIRST_DESCRIPTOR + i * DESCRIPTOR_SIZE;
        const std::string_view d = std::string_view(copy).substr(at, DESCRIPTOR_SIZE);
        if (is_display_descriptor(d) && byte_at(d, 3) == SERIAL_DESCRIPTOR_TAG) {
            std::memset(&copy[at + 5], 0, DESCRIPTOR_SIZE - 5);
        }
    }
    // The checksum byte takes up what was zeroed, so that the block's sum is
    // what it was: a right checksum stays right, a wrong one as wrong.
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < BLOCK_SIZE; ++i) sum += static_cast<unsigned char>(copy[i]);
    copy[BLOCK_SIZE - 1] = static_cast<char>((original_sum - sum) & 0xff);
    return copy;
}

}  // namespace CorvaneLib
