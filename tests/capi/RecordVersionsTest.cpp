// The size rule of the C interface's records: a caller gets the newest
// version that fits whole in its `size`, for any number of versions, and
// never a part of one. Made-up version sizes stand for records to come; the
// dock signals, the record of two versions, go through the library itself.
#include <CorvaneLib/corvane.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "RecordVersions.h"

using CorvaneLib::fitting_version;

namespace {

struct SizeCase {
    std::initializer_list<std::uint32_t> older;
    std::uint32_t newest;
    std::uint32_t size;
    std::uint32_t filled;
};

const SizeCase SIZES[] = {
    // One version.
    {{}, 16, 16, 16},
    {{}, 16, 400, 16},
    // Two versions.
    {{60}, 64, 60, 60},
    {{60}, 64, 63, 60},
    {{60}, 64, 64, 64},
    {{60}, 64, 1000, 64},
    // Three and four: a size between the second and the third gets the
    // second, not the first.
    {{60, 64}, 72, 60, 60},
    {{60, 64}, 72, 64, 64},
    {{60, 64}, 72, 71, 64},
    {{60, 64}, 72, 72, 72},
    {{60, 64, 72}, 96, 95, 72},
    {{60, 64, 72}, 96, 68, 64},
    {{60, 64, 72}, 96, 4096, 96},
};

TEST(RecordVersions, TheNewestVersionThatFitsWhole) {
    for (const SizeCase& c : SIZES) {
        EXPECT_EQ(fitting_version(c.size, c.older, c.newest), c.filled)
            << "size " << c.size << ", newest " << c.newest;
    }
}

TEST(RecordVersions, DockSignalsBetweenTwoVersionsGetTheFirst) {
    cv_init();
    const std::uint32_t v1 = CV_DOCK_SIGNALS_SIZE_V1, v2 = CV_DOCK_SIGNALS_SIZE_V2;
    for (const std::uint32_t size : {v1, v1 + 2, v2, v2 + 8}) {
        unsigned char bytes[CV_DOCK_SIGNALS_SIZE_V2 + 8];
        std::memset(bytes, 0xAB, sizeof bytes);
        std::memcpy(bytes, &size, sizeof size);
        ASSERT_EQ(cv_get_dock_signals(reinterpret_cast<cv_dock_signals*>(bytes)), CV_OK) << size;
        std::uint32_t filled = 0;
        std::memcpy(&filled, bytes, sizeof filled);
        const std::uint32_t expected = size >= v2 ? v2 : v1;
        EXPECT_EQ(filled, expected) << size;
        for (std::size_t i = expected; i < sizeof bytes; ++i) {
            EXPECT_EQ(bytes[i], 0xAB) << "byte " << i << " past the version, size " << size;
        }
    }
}

}  // namespace
