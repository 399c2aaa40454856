/*
 * Counts cores and threads by walking a buffer of variable-sized records, each giving its own
 * size: a core record adds one core and as many threads as its group masks have bits set. A
 * malformed record ends the walk, and what was counted before it stands.
 */
#include "cpu/ProcessorTopology.h"

#include <cstring>
#include <limits>

namespace CorvaneLib {

namespace {

const std::uint32_t RELATION_PROCESSOR_CORE = 0;

template <typename Value>
Value read_at(const unsigned char* data, std::size_t offset) {
    Value value;
    std::memcpy(&value, data + offset, sizeof value);  // little-endian, as on x86
    return value;
}

// Each step clears the lowest set bit, so 0b1011 takes three.
int bits_set(std::uint64_t mask) {
    int count = 0;
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

}  // namespace

CoreCounts ProcessorTopology::count(const unsigned char* data, std::size_t size) {
    std::int64_t cores = 0;
    std::int64_t threads = 0;
    std::size_t offset = 0;
    // `offset` never passes `size`, so the subtraction cannot wrap.
    while (size - offset >= SIZE + sizeof(std::uint32_t)) {
        const unsigned char* record = data + offset;
        const auto relationship = read_at<std::uint32_t>(record, RELATIONSHIP);
        const auto record_size = read_at<std::uint32_t>(record, SIZE);
        // The minimum also guarantees progress, as a size of 0 would loop forever.
        if (record_size < SIZE + sizeof(std::uint32_t) || record_size > size - offset) break;
        if (relationship == RELATION_PROCESSOR_CORE) {
            // Checked first, or the subtraction below could wrap.
            if (record_size < GROUP_MASKS) break;
            const auto groups = read_at<std::uint16_t>(record, GROUP_COUNT);
            if (groups > (record_size - GROUP_MASKS) / GROUP_AFFINITY_SIZE) break;
            ++cores;
            for (std::size_t group = 0; group < groups; ++group) {
                threads += bits_set(
                    read_at<std::uint64_t>(record, GROUP_MASKS + group * GROUP_AFFINITY_SIZE));
            }
        }
        offset += record_size;
    }
    const std::int64_t most = std::numeric_limits<std::int32_t>::max();
    CoreCounts counts;
    counts.physical = static_cast<std::int32_t>(cores < most ? cores : most);
    counts.logical = static_cast<std::int32_t>(threads < most ? threads : most);
    return counts;
}

}  // namespace CorvaneLib
