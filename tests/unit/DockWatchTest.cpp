// The rules of a dock watch: without device events a reading again once
// 2 seconds have passed, and "changed" only for a new reading that differs
// in a criterion or in the judgement; with events, a reading after each
// event of the dock's devices and on a settling clock after it; a failed
// socket leaves the clock. The clock and the readings are the test's,
// through the watch's seam; the events come over a socket pair. Last, the
// reader thread's stopping and its readings' order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dock/DockWatchReader.h"
#include "dock/DockWatchState.h"
#include "system/DeviceEvents.h"

using namespace CorvaneLib;

namespace {

// The test's clock and the readings it hands out, in order; the last one
// is repeated.
std::int64_t now_ms = 0;
std::vector<FDockSignals> readings;
int reads = 0;

std::int64_t test_clock() { return now_ms; }

bool test_reader(FDockSignals& signals) {
    if (readings.empty()) return false;
    const std::size_t next = static_cast<std::size_t>(reads);
    signals = readings[next < readings.size() ? next : readings.size() - 1];
    ++reads;
    return true;
}

FDockSignals reading(bool charging, bool monitor, bool docked) {
    FDockSignals signals;
    signals.criteria[static_cast<std::size_t>(EDockCriterion::CHARGING)].holds = charging;
    signals.criteria[static_cast<std::size_t>(EDockCriterion::EXTERNAL_MONITOR)].holds = monitor;
    signals.is_steam_deck = true;
    signals.docked = docked;
    return signals;
}

class DockWatchWithoutEvents : public testing::Test {
protected:
    void SetUp() override {
        now_ms = 50000;
        readings.clear();
        reads = 0;
    }
    // A watch opened now, whose first reading was `first`.
    DockWatchState open(const FDockSignals& first) {
        return DockWatchState(DeviceEvents(), test_clock, test_reader, first,
                              DockWatchState::ClockReadings::IN_CHECKS);
    }
};

TEST_F(DockWatchWithoutEvents, ReadsAgainAfterTwoSecondsAndNotBefore) {
    const FDockSignals handheld = reading(false, false, false);
    readings = {handheld};
    DockWatchState watch = open(handheld);
    EXPECT_EQ(watch.fd(), -1);
    FDockSignals got;

    for (std::int64_t later : {0, 1, 1000, 1999}) {
        now_ms = 50000 + later;
        EXPECT_FALSE(watch.check(got)) << later;
        EXPECT_EQ(reads, 0) << "read " << later << " ms after opening";
    }
    now_ms = 52000;
    EXPECT_FALSE(watch.check(got));  // read, but the same
    EXPECT_EQ(reads, 1);
    // The 2 seconds count from that reading, not from the opening.
    now_ms = 53999;
    EXPECT_FALSE(watch.check(got));
    EXPECT_EQ(reads, 1);
    now_ms = 54000;
    watch.check(got);
    EXPECT_EQ(reads, 2);
    // A game that checks seldom gets one reading, however long it waited.
    now_ms = 120000;
    watch.check(got);
    watch.check(got);
    EXPECT_EQ(reads, 3);
}

TEST_F(DockWatchWithoutEvents, ChangedOnceForANewReadingThatDiffers) {
    const FDockSignals handheld = reading(false, false, false);
    const FDockSignals docked = reading(true, true, true);
    readings = {docked};
    DockWatchState watch = open(handheld);
    FDockSignals got;

    EXPECT_FALSE(watch.check(got));
    EXPECT_FALSE(got.docked);  // the first reading, handed out
    now_ms += 2000;
    EXPECT_TRUE(watch.check(got));
    EXPECT_TRUE(got.docked);
    EXPECT_TRUE(got[EDockCriterion::EXTERNAL_MONITOR].holds);
    // The same reading stays the latest; no change until one differs.
    EXPECT_FALSE(watch.check(got));
    EXPECT_TRUE(got.docked);
    now_ms += 2000;
    EXPECT_FALSE(watch.check(got));
    EXPECT_TRUE(got.docked);
}

struct Difference {
    const char* label;
    FDockSignals next;
    bool changed;
};

FDockSignals with_weight(FDockSignals signals) {
    signals.criteria[0].weight = 7;
    signals.score = 9;
    return signals;
}

FDockSignals with_criterion(FDockSignals signals, EDockCriterion criterion) {
    auto& holds = signals.criteria[static_cast<std::size_t>(criterion)].holds;
    holds = !holds;
    return signals;
}

class DockWatchDifference : public DockWatchWithoutEvents,
                            public testing::WithParamInterface<Difference> {};

TEST_P(DockWatchDifference, ChangedMeansACriterionOrTheJudgement) {
    readings = {GetParam().next};
    DockWatchState watch = open(reading(false, false, false));
    FDockSignals got;
    now_ms += 2000;
    EXPECT_EQ(watch.check(got), GetParam().changed);
}

const FDockSignals BASE = reading(false, false, false);

INSTANTIATE_TEST_SUITE_P(
    Cases, DockWatchDifference,
    testing::Values(
        Difference{"Same", BASE, false}, Difference{"OnlyScoreAndWeight", with_weight(BASE), false},
        Difference{"Judgement", reading(false, false, true), true},
        Difference{"Charging", with_criterion(BASE, EDockCriterion::CHARGING), true},
        Difference{"Resolution", with_criterion(BASE, EDockCriterion::NON_NATIVE_RESOLUTION), true},
        Difference{"Keyboard", with_criterion(BASE, EDockCriterion::KEYBOARD), true},
        Difference{"Mouse", with_criterion(BASE, EDockCriterion::MOUSE), true},
        Difference{"Controller", with_criterion(BASE, EDockCriterion::EXTERNAL_CONTROLLER), true}),
    [](const testing::TestParamInfo<Difference>& info) { return std::string(info.param.label); });

// A reading that could not be made leaves the latest one, and no change.
TEST_F(DockWatchWithoutEvents, AFailedReadingKeepsTheLatest) {
    DockWatchState watch = open(reading(true, false, false));
    FDockSignals got;
    now_ms += 5000;
    EXPECT_FALSE(watch.check(got));
    EXPECT_TRUE(got[EDockCriterion::CHARGING].holds);
}

// ---- with device events ----------------------------------------------------

// A datagram socket pair stands in for the kernel's: its messages have no
// netlink sender, so they count as the kernel's.
class DockWatchWithEvents : public DockWatchWithoutEvents {
protected:
    void SetUp() override {
        DockWatchWithoutEvents::SetUp();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair_), 0);
    }
    void TearDown() override { ::close(pair_[1]); }

    DockWatchState open_with_events(const FDockSignals& first) {
        return DockWatchState(DeviceEvents::adopt(pair_[0], DeviceEvents::Reach::SURE), test_clock,
                              test_reader, first, DockWatchState::ClockReadings::IN_CHECKS);
    }

    void send(const std::string& subsystem) {
        static const char head[] = "change@/devices/test\0ACTION=change\0SUBSYSTEM=";
        const std::string message = std::string(head, sizeof head - 1) + subsystem;
        ASSERT_EQ(::send(pair_[1], message.data(), message.size() + 1, 0),
                  static_cast<ssize_t>(message.size() + 1));
    }

    static bool readable(int fd) {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

    int pair_[2] = {-1, -1};
};

// After an event, a reading at once and then every second for ten seconds:
// what the event announced may complete later without an event of its own.
TEST_F(DockWatchWithEvents, ReadsOnASettlingClockAfterAnEvent) {
    const FDockSignals handheld = reading(false, false, false);
    const FDockSignals charging_with_tv = reading(true, true, false);
    const FDockSignals docked = reading(true, true, true);
    readings = {charging_with_tv, charging_with_tv, docked};
    DockWatchState watch = open_with_events(handheld);
    FDockSignals got;
    EXPECT_FALSE(watch.check(got));
    EXPECT_EQ(reads, 0);  // no event, no clock

    send("drm");
    EXPECT_TRUE(watch.check(got));
    EXPECT_EQ(reads, 1);
    now_ms += 999;
    EXPECT_FALSE(watch.check(got));
    EXPECT_EQ(reads, 1);
    now_ms += 1;
    EXPECT_FALSE(watch.check(got));  // the same as before
    EXPECT_EQ(reads, 2);
    now_ms += 1000;
    EXPECT_TRUE(watch.check(got));  // the modeset came in between
    EXPECT_TRUE(got.docked);
    EXPECT_EQ(reads, 3);
    // Until ten seconds after the event, then no more.
    for (int second = 3; second <= 12; ++second) {
        now_ms += 1000;
        watch.check(got);
    }
    EXPECT_EQ(reads, 11);
    now_ms += 60000;
    watch.check(got);
    EXPECT_EQ(reads, 11);
}

// A new event within the window starts it again; an event of other devices
// does not.
TEST_F(DockWatchWithEvents, AnotherEventStartsTheWindowAgain) {
    readings = {reading(false, false, false)};
    DockWatchState watch = open_with_events(reading(false, false, false));
    FDockSignals got;
    send("power_supply");
    watch.check(got);
    now_ms += 8000;
    send("input");
    send("net");
    watch.check(got);
    EXPECT_EQ(reads, 2);  // each event's
    now_ms += 9000;       // 17 s: still within the second event's 10 s
    watch.check(got);
    EXPECT_EQ(reads, 3);
    now_ms += 1000;  // 18 s: its last
    watch.check(got);
    now_ms += 1000;
    watch.check(got);
    EXPECT_EQ(reads, 4);
}

// The descriptor a host waits on wakes it for the settling readings: the
// timer is set to each one and taken back when the window closes.
TEST_F(DockWatchWithEvents, TheDescriptorWakesForTheSettlingReadings) {
    readings = {reading(false, false, false)};
    DockWatchState watch = open_with_events(reading(false, false, false));
    FDockSignals got;
    send("drm");
    EXPECT_TRUE(readable(watch.fd()));
    watch.check(got);
    EXPECT_FALSE(readable(watch.fd()));
    pollfd wait{watch.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&wait, 1, 3000), 1) << "the timer's 1 s came";
    now_ms += 1000;  // the test's clock follows
    watch.check(got);
    EXPECT_FALSE(readable(watch.fd()));
    now_ms += 20000;  // past the window: the last reading, then no timer
    watch.check(got);
    EXPECT_EQ(::poll(&wait, 1, 1500), 0);
}

// A socket that fails for good (here a descriptor that is no socket: every
// recvfrom() says ENOTSOCK) leaves the watch on the clock, not deaf.
TEST_F(DockWatchWithEvents, AFailedSocketLeavesTheClock) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC), 0);
    ::close(pipe_ends[1]);
    readings = {reading(false, false, false), reading(true, true, true)};
    DockWatchState watch(DeviceEvents::adopt(pipe_ends[0], DeviceEvents::Reach::SURE), test_clock,
                         test_reader, reading(false, false, false),
                         DockWatchState::ClockReadings::IN_CHECKS);
    FDockSignals got;
    watch.check(got);  // the failure: events may have been missed, so a reading
    EXPECT_EQ(reads, 1);
    EXPECT_GE(watch.fd(), 0) << "the host's descriptor stays";
    now_ms += 2000;
    EXPECT_TRUE(watch.check(got));
    EXPECT_TRUE(got.docked);
    now_ms += 60000;
    watch.check(got);
    EXPECT_GE(reads, 3) << "the clock goes on after the settling window";
}

// Where it cannot tell whether the machine's events reach it, the watch
// keeps its socket and a reader thread beside it.
TEST(DockWatchWhereEventsMayNotCome, KeepsTheSocketAndAReaderThread) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    DockWatchState unsure(DeviceEvents::adopt(pair[0], DeviceEvents::Reach::UNSURE), test_clock,
                          test_reader, FDockSignals());
    EXPECT_GE(unsure.fd(), 0);
    EXPECT_TRUE(unsure.has_reader_thread());
    ::close(pair[1]);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    DockWatchState sure(DeviceEvents::adopt(pair[0], DeviceEvents::Reach::SURE), test_clock,
                        test_reader, FDockSignals());
    EXPECT_FALSE(sure.has_reader_thread());
    ::close(pair[1]);
    DockWatchState none(DeviceEvents(), test_clock, test_reader, FDockSignals());
    EXPECT_EQ(none.fd(), -1);
    EXPECT_TRUE(none.has_reader_thread());
}

// ---- the reader thread -----------------------------------------------------

// A reading the test can hold up: it says when it began, and ends when the
// test lets it (or after 5 s).
std::atomic<int> slow_started{0};
std::atomic<int> slow_finished{0};
std::atomic<bool> slow_release{false};

bool slow_reader(FDockSignals& signals) {
    ++slow_started;
    for (int waited = 0; waited < 5000 && !slow_release.load(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    signals = reading(true, false, false);
    ++slow_finished;
    return true;
}

bool quick_reader(FDockSignals& signals) {
    signals = reading(true, true, true);
    return true;
}

using Steady = std::chrono::steady_clock;

long ms_since(Steady::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

// Closing while the thread waits for its next reading ends it at once, not
// at the end of its 2 seconds.
TEST(DockWatchReaderThread, StopsAtOnceWhileWaiting) {
    std::atomic<std::uint64_t> numbers{1};
    auto reader = std::make_unique<DockWatchReader>(quick_reader, 60000, numbers);
    const Steady::time_point start = Steady::now();
    reader.reset();
    EXPECT_LT(ms_since(start), 200);
}

// Closing during a reading returns when that reading ends: here the test
// lets it end 300 ms later, from the closing thread's neighbour.
TEST(DockWatchReaderThread, StopsWhenTheReadingInProgressEnds) {
    slow_started = 0;
    slow_finished = 0;
    slow_release = false;
    std::atomic<std::uint64_t> numbers{1};
    auto reader = std::make_unique<DockWatchReader>(slow_reader, 1, numbers);
    while (slow_started.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        slow_release = true;
    });
    const Steady::time_point start = Steady::now();
    reader.reset();
    const long took = ms_since(start);
    releaser.join();
    EXPECT_EQ(slow_started.load(), 1) << "no reading begun after the stop";
    EXPECT_EQ(slow_finished.load(), 1);
    EXPECT_GE(took, 250);
    EXPECT_LT(took, 2000);
}

// Opened on one thread, checked and closed on another, while the reader
// publishes: the sanitizer builds run this too.
TEST(DockWatchReaderThread, ClosedFromAnotherThreadThanTheOpener) {
    std::atomic<std::uint64_t> numbers{1};
    std::unique_ptr<DockWatchReader> reader;
    std::thread opener(
        [&] { reader = std::make_unique<DockWatchReader>(quick_reader, 1, numbers); });
    opener.join();
    FDockSignals got;
    std::uint64_t seen = 0;
    const Steady::time_point start = Steady::now();
    while (seen < 5 && ms_since(start) < 5000) {
        const std::uint64_t number = reader->take_newer(seen, got);
        if (number != 0) {
            EXPECT_GT(number, seen);
            EXPECT_TRUE(got.docked);
            seen = number;
        }
    }
    EXPECT_GE(seen, 5u);
    std::thread closer([&] { reader.reset(); });
    closer.join();
    EXPECT_EQ(reader, nullptr);
}

// A reading of the thread that began before the check's own newest reading
// is older news, and is not taken over it.
std::thread::id checking_thread;

bool slow_on_the_reader_thread(FDockSignals& signals) {
    if (std::this_thread::get_id() == checking_thread) return quick_reader(signals);
    return slow_reader(signals);
}

TEST(DockWatchReaderThread, AnOlderReadingIsNotTakenOverANewerOne) {
    slow_started = 0;
    slow_finished = 0;
    slow_release = false;
    checking_thread = std::this_thread::get_id();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    DockWatchState watch(DeviceEvents::adopt(pair[0], DeviceEvents::Reach::UNSURE), test_clock,
                         slow_on_the_reader_thread, reading(false, false, false));
    // The thread's reading (charging only) begins after 2 s and is held up;
    // meanwhile an event makes the check read (docked).
    const Steady::time_point start = Steady::now();
    while (slow_started.load() == 0 && ms_since(start) < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(slow_started.load(), 1);
    const std::string message = std::string("change@/x\0SUBSYSTEM=drm", 23);
    ASSERT_GT(::send(pair[1], message.data(), message.size() + 1, 0), 0);
    FDockSignals got;
    EXPECT_TRUE(watch.check(got));
    EXPECT_TRUE(got.docked);
    slow_release = true;
    while (slow_finished.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // published by now
    EXPECT_FALSE(watch.check(got));
    EXPECT_TRUE(got.docked) << "the older reading was taken";
    ::close(pair[1]);
}

}  // namespace
