#pragma once

#include <cstddef>
#include <cstdint>

namespace CorvaneLib {

// The machine's processors, counted over all processor groups and packages.
struct CoreCounts {
    std::int32_t physical = 0;  // cores
    std::int32_t logical = 0;   // logical processors (hardware threads)
};

// The records that GetLogicalProcessorInformationEx writes: one
// SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX after another, each of its own Size.
// Read as bytes at the layout's fixed offsets, so that the rules need no
// Windows header:
//   0  DWORD Relationship (0: RelationProcessorCore)
//   4  DWORD Size, the whole record's
//   30 WORD  GroupCount
//   32 GROUP_AFFINITY GroupMask[GroupCount], 16 bytes each: the 64-bit
//      mask of the core's logical processors first
class ProcessorTopology {
public:
    // Byte offsets of the fields above.
    static const std::size_t RELATIONSHIP = 0;
    static const std::size_t SIZE = 4;
    static const std::size_t GROUP_COUNT = 30;
    static const std::size_t GROUP_MASKS = 32;
    static const std::size_t GROUP_AFFINITY_SIZE = 16;

    // One core per processor-core record, and its logical processors from
    // the bits of its masks; records of other relationships are passed over.
    // A record whose Size is too small for its fields or runs past `size`
    // ends the walk: what came before it is kept. Counts are held to the
    // 32-bit range.
    static CoreCounts count(const unsigned char* data, std::size_t size);
};

}  // namespace CorvaneLib
