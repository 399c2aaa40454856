// A watch closed while another thread checks it, and checked after it was
// closed: the library itself keeps that from touching freed memory (the
// bindings' finalizers and a C host's threads can do either). A check that
// finds the watch closed says CV_BAD_ARGUMENT; a check under way when the
// close comes ends normally, and the watch ends after it. Built with
// ThreadSanitizer (the tsan preset), this is also a data-race test.
#include <CorvaneLib/corvane.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class WatchRace : public testing::Test {
protected:
    static void SetUpTestSuite() {
        cv_set_console_sink([](void*, int32_t, const char*, size_t) {}, nullptr);
        ASSERT_EQ(cv_init(), CV_OK);
    }
};

int32_t check(cv_watch* watch) {
    cv_dock_signals signals{};
    signals.size = sizeof signals;
    int changed = 0;
    return cv_watch_check(watch, &signals, &changed);
}

TEST_F(WatchRace, ACheckAfterCloseIsABadArgument) {
    cv_watch* watch = nullptr;
    ASSERT_EQ(cv_watch_open(&watch), CV_OK);
    EXPECT_EQ(check(watch), CV_OK);
    cv_watch_close(watch);
    EXPECT_EQ(check(watch), CV_BAD_ARGUMENT);
    EXPECT_EQ(cv_watch_fd(watch), -1);
    cv_watch_close(watch);  // a second close does nothing
}

// A handle kept after its close never reaches a watch opened later, however
// many are opened and closed meanwhile (the allocator would hand the same
// small block out again at once).
TEST_F(WatchRace, AClosedHandleNeverNamesALaterWatch) {
    cv_watch* closed = nullptr;
    ASSERT_EQ(cv_watch_open(&closed), CV_OK);
    cv_watch_close(closed);
    std::vector<cv_watch*> later;
    for (int i = 0; i < 50; ++i) {
        cv_watch* watch = nullptr;
        ASSERT_EQ(cv_watch_open(&watch), CV_OK);
        EXPECT_NE(watch, closed);
        EXPECT_EQ(check(closed), CV_BAD_ARGUMENT);
        if (i % 2 == 0) {
            cv_watch_close(watch);
        } else {
            later.push_back(watch);
        }
    }
    for (cv_watch* watch : later) {
        EXPECT_EQ(check(watch), CV_OK);
        cv_watch_close(watch);
    }
}

// Threads check one watch as fast as they can while the main thread closes
// it: each check is CV_OK until the close, then CV_BAD_ARGUMENT, never a
// crash. Many rounds, so that the close lands inside checks.
TEST_F(WatchRace, CloseWhileOtherThreadsCheck) {
    for (int round = 0; round < 200; ++round) {
        cv_watch* watch = nullptr;
        ASSERT_EQ(cv_watch_open(&watch), CV_OK);
        std::atomic<int> started{0};
        std::atomic<int> unexpected{0};
        std::vector<std::thread> checkers;
        for (int t = 0; t < 3; ++t) {
            checkers.emplace_back([&] {
                ++started;
                for (;;) {
                    const int32_t status = check(watch);
                    cv_watch_fd(watch);
                    if (status == CV_BAD_ARGUMENT) return;
                    if (status != CV_OK) ++unexpected;
                }
            });
        }
        while (started.load() < 3) std::this_thread::yield();
        if (round % 2 == 1) std::this_thread::sleep_for(std::chrono::microseconds(round * 5));
        cv_watch_close(watch);
        for (std::thread& checker : checkers) checker.join();
        EXPECT_EQ(unexpected.load(), 0) << "round " << round;
    }
}

// Two threads close one watch at once: one closes it, the other finds it
// closed.
TEST_F(WatchRace, TwoClosesAtOnce) {
    for (int round = 0; round < 200; ++round) {
        cv_watch* watch = nullptr;
        ASSERT_EQ(cv_watch_open(&watch), CV_OK);
        std::thread other([watch] { cv_watch_close(watch); });
        cv_watch_close(watch);
        other.join();
        EXPECT_EQ(check(watch), CV_BAD_ARGUMENT);
    }
}

}  // namespace
