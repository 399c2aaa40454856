// The rules of a dock watch without device events: a reading again once
// 2 seconds have passed, and "changed" only for a new reading that differs
// in a criterion or in the judgement. The clock and the readings are the
// test's, through the watch's seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DockWatchState.h"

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

}  // namespace
