// The dock watch of CorvaneC.dll under Wine, where it has no device events
// and every file it opens is a round trip to the wineserver: its readings
// are made on a reader thread of its own, so a game that checks it every
// frame never waits for one. corvane-watch-frames (tests/wine/watch_frames.c)
// runs the game's loop on a handheld Deck's files and plugs the charger in.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

namespace {

const char* const FRAMES = "bin/corvane-watch-frames.exe";

class WatchUnderWine : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        wine_ = Wine::get(why);
        if (wine_ == nullptr) GTEST_SKIP() << why;
    }

    MountNamespace::Result run(const std::vector<std::string>& arguments) {
        MountNamespace machine(wine_->with_wine_files(fixtures_of(machines::HANDHELD_DECK, tmp_)));
        std::vector<std::string> argv = {wine_->windows_file(FRAMES)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const MountNamespace::Result result = wine_->run(machine, argv, 120000);
        EXPECT_EQ(result.setup_error, "");
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        return result;
    }

    Wine* wine_ = nullptr;
    TempDir tmp_;
};

// 7.5 s of 16 ms frames, a check in each; the charger plugged in at 3 s.
// No check waits for a reading (the longest at most 1 ms, where a reading
// costs about 4 ms here), and the charger is reported within 3 s, by the
// reader's 2-second clock.
TEST_F(WatchUnderWine, AFrameLoopNeverWaitsForAReading) {
    const MountNamespace::Result result =
        run({"frames", "7500", "3000", "Z:\\sys\\class\\power_supply\\ACAD\\online", "1\n"});
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        result.out, found,
        std::regex("frames=([0-9]+) longest_check_us=([0-9]+) reported_ms=(-?[0-9]+) fd=-1")))
        << result.out;
    std::cout << "under Wine: " << found[0] << "\n";
    EXPECT_GE(std::stol(found[1]), 200) << "frames";
    EXPECT_LE(std::stol(found[2]), 1000) << "longest check, µs";
    EXPECT_GE(std::stol(found[3]), 0) << "the charger was never reported";
    EXPECT_LE(std::stol(found[3]), 3000) << "ms from the charger to its report";
}

// An open watch has one reader thread (none before it); 1,000 watches
// opened and closed, each starting and joining its own, leave no thread and
// no handle behind.
TEST_F(WatchUnderWine, ReaderThreadsEndWithTheirWatches) {
    const MountNamespace::Result result = run({"churn", "1000"});
    EXPECT_NE(result.out.find("churn threads_of_an_open=1 threads_grew=0 handles_grew=0"),
              std::string::npos)
        << result.out;
}

}  // namespace
