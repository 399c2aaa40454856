// The processor-core records of GetLogicalProcessorInformationEx, built here
// byte by byte in the layout Windows writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/ProcessorTopology.h"

using CorvaneLib::CoreCounts;
using CorvaneLib::ProcessorTopology;

namespace {

const std::uint32_t RELATION_PROCESSOR_CORE = 0;
const std::uint32_t RELATION_CACHE = 2;

template <typename Value>
void put(std::vector<unsigned char>& bytes, std::size_t offset, Value value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// One record of a core whose logical processors are `masks`, one per
// processor group; Windows pads a record to 8 bytes beyond its last mask.
void add_core(std::vector<unsigned char>& bytes, const std::vector<std::uint64_t>& masks,
              std::uint32_t relationship = RELATION_PROCESSOR_CORE) {
    const std::size_t start = bytes.size();
    const std::size_t size =
        ProcessorTopology::GROUP_MASKS + masks.size() * ProcessorTopology::GROUP_AFFINITY_SIZE;
    bytes.resize(start + size);
    put<std::uint32_t>(bytes, start + ProcessorTopology::RELATIONSHIP, relationship);
    put<std::uint32_t>(bytes, start + ProcessorTopology::SIZE, static_cast<std::uint32_t>(size));
    put<std::uint16_t>(bytes, start + ProcessorTopology::GROUP_COUNT,
                       static_cast<std::uint16_t>(masks.size()));
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const std::size_t mask =
            start + ProcessorTopology::GROUP_MASKS + i * ProcessorTopology::GROUP_AFFINITY_SIZE;
        put<std::uint64_t>(bytes, mask, masks[i]);
        put<std::uint16_t>(bytes, mask + 8, static_cast<std::uint16_t>(i));  // group number
    }
}

CoreCounts count(const std::vector<unsigned char>& bytes) {
    return ProcessorTopology::count(bytes.data(), bytes.size());
}

TEST(ProcessorTopologyTest, HybridProcessorCountsEachCoreAndItsThreads) {
    // Six performance cores with two threads each, eight efficient cores
    // with one: 14 cores, 20 logical processors (Core i7-1370P).
    std::vector<unsigned char> bytes;
    for (int core = 0; core < 6; ++core) add_core(bytes, {std::uint64_t(3) << (2 * core)});
    for (int core = 0; core < 8; ++core) add_core(bytes, {std::uint64_t(1) << (12 + core)});
    const CoreCounts counts = count(bytes);
    EXPECT_EQ(counts.physical, 14);
    EXPECT_EQ(counts.logical, 20);
}

TEST(ProcessorTopologyTest, CountsEveryGroupAndPassesOverOtherRecords) {
    // Two groups of 64 logical processors, 32 two-thread cores in each,
    // with a cache record between them.
    std::vector<unsigned char> bytes;
    for (int core = 0; core < 32; ++core) add_core(bytes, {std::uint64_t(3) << (2 * core)});
    add_core(bytes, {~std::uint64_t(0)}, RELATION_CACHE);
    for (int core = 0; core < 32; ++core) add_core(bytes, {0, std::uint64_t(3) << (2 * core)});
    const CoreCounts counts = count(bytes);
    EXPECT_EQ(counts.physical, 64);
    EXPECT_EQ(counts.logical, 128);
}

TEST(ProcessorTopologyTest, BrokenRecordEndsTheWalkKeepingWhatCameBefore) {
    std::vector<unsigned char> good;
    add_core(good, {0x3});
    add_core(good, {0xc});

    struct Case {
        const char* label;
        std::uint32_t size;    // the third record's Size
        std::uint16_t groups;  // its GroupCount
    };
    for (const Case& c :
         {Case{"SizeZero", 0, 1}, Case{"SizeBelowHeader", 4, 1}, Case{"SizeBelowMasks", 24, 1},
          Case{"MoreGroupsThanFit", 48, 2}, Case{"PastTheEnd", 4096, 1}}) {
        std::vector<unsigned char> bytes = good;
        add_core(bytes, {0x30});
        put<std::uint32_t>(bytes, 2 * 48 + ProcessorTopology::SIZE, c.size);
        put<std::uint16_t>(bytes, 2 * 48 + ProcessorTopology::GROUP_COUNT, c.groups);
        const CoreCounts counts = count(bytes);
        EXPECT_EQ(counts.physical, 2) << c.label;
        EXPECT_EQ(counts.logical, 4) << c.label;
    }
    // A cut-off tail is no record.
    std::vector<unsigned char> bytes = good;
    bytes.resize(bytes.size() + 6, 0xff);
    EXPECT_EQ(count(bytes).physical, 2);
    EXPECT_EQ(ProcessorTopology::count(nullptr, 0).logical, 0);
}

}  // namespace
