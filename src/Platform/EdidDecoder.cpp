#include "Platform/EdidDecoder.h"

#include <cstring>

namespace CorvaneLib {

namespace {

const unsigned char HEADER[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
const std::size_t SERIAL_AT = 12, SERIAL_SIZE = 4;
const std::size_t FIRST_DESCRIPTOR = 54, DESCRIPTOR_SIZE = 18, DESCRIPTORS = 4;
const unsigned char SERIAL_DESCRIPTOR_TAG = 0xff;

unsigned byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

bool checksum_right(std::string_view block) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < EdidDecoder::BLOCK_SIZE; ++i) sum += byte_at(block, i);
    return (sum & 0xff) == 0;
}

// A display descriptor (not a timing) has a pixel clock of 0, then a 0 byte
// and its tag at byte 3.
bool is_display_descriptor(std::string_view d) { return byte_at(d, 0) == 0 && byte_at(d, 1) == 0; }

}  // namespace

EdidTiming EdidDecoder::decode(std::string_view bytes) {
    EdidTiming timing;
    if (bytes.size() < BLOCK_SIZE || std::memcmp(bytes.data(), HEADER, sizeof HEADER) != 0 ||
        !checksum_right(bytes)) {
        return timing;
    }
    for (std::size_t i = 0; i < DESCRIPTORS; ++i) {
        const std::string_view d =
            bytes.substr(FIRST_DESCRIPTOR + i * DESCRIPTOR_SIZE, DESCRIPTOR_SIZE);
        if (is_display_descriptor(d)) continue;
        // Pixel clock in 10 kHz units, little-endian; each size is 8 low bits
        // and 4 high bits in a shared byte.
        const unsigned clock = byte_at(d, 0) | byte_at(d, 1) << 8;
        const unsigned h_active = byte_at(d, 2) | (byte_at(d, 4) & 0xf0) << 4;
        const unsigned h_blank = byte_at(d, 3) | (byte_at(d, 4) & 0x0f) << 8;
        const unsigned v_active = byte_at(d, 5) | (byte_at(d, 7) & 0xf0) << 4;
        const unsigned v_blank = byte_at(d, 6) | (byte_at(d, 7) & 0x0f) << 8;
        timing.width = static_cast<std::int32_t>(h_active);
        timing.height = static_cast<std::int32_t>(v_active);
        timing.width_mm = static_cast<std::int32_t>(byte_at(d, 12) | (byte_at(d, 14) & 0xf0) << 4);
        timing.height_mm = static_cast<std::int32_t>(byte_at(d, 13) | (byte_at(d, 14) & 0x0f) << 8);
        const std::uint64_t pixels_per_frame =
            static_cast<std::uint64_t>(h_active + h_blank) * (v_active + v_blank);
        if (pixels_per_frame > 0) {
            const std::uint64_t hertz_times_frame = static_cast<std::uint64_t>(clock) * 10000;
            timing.refresh_hz = static_cast<std::int32_t>(
                (hertz_times_frame + pixels_per_frame / 2) / pixels_per_frame);
        }
        return timing;
    }
    return timing;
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
