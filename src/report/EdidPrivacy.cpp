#include "report/EdidPrivacy.h"

#include <cstring>
#include <vector>

namespace CorvaneLib {

namespace {

const std::size_t BLOCK = 128;
const std::size_t EXTENSION_COUNT_AT = 126;
const std::size_t CHECKSUM_AT = 127;
const std::size_t FIRST_DESCRIPTOR = 54, DESCRIPTOR_SIZE = 18, DESCRIPTORS = 4;

// Base block bytes kept as they are: header and manufacturer/product code
// (0-11), version, revision, video input, size in cm, gamma, features (18-24).
bool kept_in_base(std::size_t at) { return at < 12 || (at >= 18 && at <= 24); }

const unsigned char CTA_TAG = 0x02;
const unsigned char DISPLAYID_TAG = 0x70;
// DisplayID data blocks of detailed timings: type I (1.x) and type VII (2.x).
const unsigned char DISPLAYID_TYPE_I = 0x03;
const unsigned char DISPLAYID_TYPE_VII = 0x22;

unsigned byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

unsigned sum_of(std::string_view block, std::size_t from, std::size_t to) {
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += byte_at(block, i);
    return sum;
}

// Sets the block's last byte so that its sum is the original's.
void keep_sum(std::string& block, std::string_view original) {
    const unsigned wanted = sum_of(original, 0, BLOCK);
    const unsigned others = sum_of(block, 0, BLOCK - 1);
    block[CHECKSUM_AT] = static_cast<char>((wanted - others) & 0xff);
}

std::string base_block(std::string_view original, unsigned extensions) {
    std::string block(BLOCK, '\0');
    for (std::size_t i = 0; i < FIRST_DESCRIPTOR; ++i) {
        if (kept_in_base(i)) block[i] = original[i];
    }
    for (std::size_t d = 0; d < DESCRIPTORS; ++d) {
        const std::size_t at = FIRST_DESCRIPTOR + d * DESCRIPTOR_SIZE;
        if (byte_at(original, at) != 0 || byte_at(original, at + 1) != 0) {
            std::memcpy(&block[at], original.data() + at, DESCRIPTOR_SIZE);  // a timing
        } else {
            block[at + 3] = 0x10;  // a dummy descriptor
        }
    }
    block[EXTENSION_COUNT_AT] = static_cast<char>(extensions);
    keep_sum(block, original);
    return block;
}

// A CTA-861 block: its tag, revision, the place of its timings (right
// after the header now) and its flags, then its detailed timing descriptors
// up to the first without a pixel clock.
std::string cta_block(std::string_view original) {
    std::string block(BLOCK, '\0');
    block[0] = original[0];
    block[1] = original[1];
    block[3] = original[3];
    const std::size_t first = byte_at(original, 2);
    std::size_t out = 4;
    if (first >= 4) {
        for (std::size_t at = first; at + DESCRIPTOR_SIZE <= CHECKSUM_AT; at += DESCRIPTOR_SIZE) {
            if (byte_at(original, at) == 0 && byte_at(original, at + 1) == 0) break;
            std::memcpy(&block[out], original.data() + at, DESCRIPTOR_SIZE);
            out += DESCRIPTOR_SIZE;
        }
    }
    block[2] = static_cast<char>(first == 0 ? 0 : 4);
    keep_sum(block, original);
    return block;
}

// A DisplayID block: its section header (version, length, product type,
// extension count) and its timing data blocks, the length and the
// section's own checksum made again; the section's sum stays what it was.
std::string displayid_block(std::string_view original) {
    std::string block(BLOCK, '\0');
    block[0] = original[0];
    block[1] = original[1];
    block[3] = original[3];
    block[4] = original[4];
    const std::size_t SECTION_END = CHECKSUM_AT - 1;  // room for the section's checksum
    std::size_t length = byte_at(original, 2);
    if (5 + length > SECTION_END) length = SECTION_END - 5;
    std::size_t out = 5;
    for (std::size_t at = 5; at + 3 <= 5 + length;) {
        const std::size_t size = 3 + byte_at(original, at + 2);
        if (at + size > 5 + length) break;
        const unsigned tag = byte_at(original, at);
        if (tag == DISPLAYID_TYPE_I || tag == DISPLAYID_TYPE_VII) {
            std::memcpy(&block[out], original.data() + at, size);
            out += size;
        }
        at += size;
    }
    block[2] = static_cast<char>(out - 5);
    // The section's checksum byte follows its data blocks.
    const std::size_t original_checksum = 5 + byte_at(original, 2);
    const unsigned wanted = original_checksum < CHECKSUM_AT
                                ? sum_of(original, 1, original_checksum + 1)
                                : 0;
    block[out] = static_cast<char>((wanted - sum_of(block, 1, out)) & 0xff);
    keep_sum(block, original);
    return block;
}

}  // namespace

std::string EdidPrivacy::shown(std::string_view bytes) {
    if (bytes.size() < BLOCK) return std::string();
    const std::size_t present = bytes.size() / BLOCK - 1;
    const std::size_t counted = byte_at(bytes, EXTENSION_COUNT_AT);
    std::vector<std::string> extensions;
    for (std::size_t i = 1; i <= counted && i <= present; ++i) {
        const std::string_view block = bytes.substr(i * BLOCK, BLOCK);
        if (byte_at(block, 0) == CTA_TAG) {
            extensions.push_back(cta_block(block));
        } else if (byte_at(block, 0) == DISPLAYID_TAG) {
            extensions.push_back(displayid_block(block));
        }
    }
    std::string out = base_block(bytes, static_cast<unsigned>(extensions.size()));
    for (const std::string& block : extensions) out += block;
    return out;
}

}  // namespace CorvaneLib
