// The probe's snapshot asks the dock criteria of the platform object the
// queries use, which is never destroyed, and not of the exported
// PlatformUtilities, which the static destructors end. Here that pointer is
// emptied, as a standard library may leave it when destroyed: the dock
// signals must still be read. (Only the score's sum is checked, which no
// file decides.)
#include <CorvaneLib/CorvaneLib.h>
#include <gtest/gtest.h>

#include "Snapshot.h"

namespace {

void drop_text(void*, CorvaneLib::EConsoleStream, const char*, std::size_t) {}

TEST(SnapshotAfterTheExportedPointerEnds, StillReadsTheDockSignals) {
    CorvaneLib::set_console_sink(drop_text, nullptr);
    ASSERT_TRUE(CorvaneLib::CV_Init());
    CorvaneLib::PlatformUtilities.reset();

    const Snapshot snapshot = take_snapshot();
    ASSERT_TRUE(snapshot.dock);
    unsigned score = 0;
    for (const CorvaneLib::FDockCriterion& criterion : snapshot.dock->criteria) {
        if (criterion.holds) score += criterion.weight;
    }
    EXPECT_EQ(snapshot.dock->score, score);
    EXPECT_EQ(snapshot.dock->threshold, 9);
    CorvaneLib::set_console_sink(nullptr, nullptr);
}

}  // namespace
