// Many threads asking every query at once after CV_Init() must each get the
// answers a single thread gets. Run under ThreadSanitizer, this also shows
// that the queries share no unguarded state.
//
// The test runs itself again in a private mount namespace over fixed files
// of a docked Steam Deck: the answers cannot change while it runs (a real
// battery or keyboard may), the single-threaded answers are known before
// the threads start, and the Steam Deck paths (model table, dock score) are
// taken too. Without the rights for a mount namespace it skips.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Answers.h"
#include "MountNamespace.h"
#include "QuietStdout.h"
#include "TempDir.h"

namespace {

const int THREADS = 16;
const char* const INSIDE = "CORVANE_CONCURRENCY_INSIDE";

// Rounds per thread; each round asks all seven queries once.
int rounds_per_thread() {
    const char* text = std::getenv("CORVANE_CONCURRENCY_ROUNDS");
    int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 300;
}

// Runs this test binary again, with only this test, over the fixtures.
void run_on_a_fixed_steam_deck() {
    TempDir tmp;
    tmp.write("power_supply/BAT1/status", "Charging\n");
    tmp.write("power_supply/BAT1/capacity", "80\n");
    const std::string fixtures = CORVANE_FIXTURES_DIR;
    MountNamespace deck({
        {"/proc/cpuinfo", fixtures + "/cpuinfo/steam-deck-lcd-apu-0405.cpuinfo"},
        {"/etc/os-release", fixtures + "/os-release/steamos-3.7.16.os-release"},
        {"/sys/class/power_supply", tmp / "power_supply"},
        {"/sys/class/drm", fixtures + "/drm/steam-deck-docked-dp-mst"},
        {"/sys/class/dmi/id", fixtures + "/dmi/steam-deck-lcd"},
        {"/proc/bus/input/devices", fixtures + "/input/steam-deck-docked-usb-kb-mouse-pad.devices"},
    });
    const MountNamespace::Result result =
        deck.run({"/usr/bin/env", std::string(INSIDE) + "=1", CONCURRENCY_TEST_PATH,
                  "--gtest_filter=Concurrency.EveryThreadGetsTheSingleThreadedAnswers"},
                 900000);
    ASSERT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
    const std::size_t count = result.out.find(" threads x ");
    if (count != std::string::npos) {
        const std::size_t start = result.out.rfind('\n', count) + 1;
        std::printf("on a fixed Steam Deck: %s\n",
                    result.out.substr(start, result.out.find('\n', count) - start).c_str());
    }
}

}  // namespace

TEST(Concurrency, EveryThreadGetsTheSingleThreadedAnswers) {
    if (std::getenv(INSIDE) == nullptr) {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
        run_on_a_fixed_steam_deck();
        return;
    }

    ASSERT_TRUE(CorvaneLib::CV_Init());
    QuietStdout quiet;
    // The single-threaded answers are the fixtures' before any thread starts.
    const Answers reference = ask_every_query();
    ASSERT_TRUE(reference.cpu && reference.device && reference.os && reference.battery);
    EXPECT_EQ(reference.cpu->model_name, "AMD Custom APU 0405");
    EXPECT_EQ(reference.cpu->physical_cores, 4);
    EXPECT_EQ(reference.cpu->logical_cores, 8);
    EXPECT_EQ(reference.device->steam_deck_model, CorvaneLib::ESteamDeck::APU_0405);
    EXPECT_EQ(reference.os->name, "SteamOS");
    EXPECT_TRUE(reference.battery->is_connected_to_ac);
    EXPECT_EQ(reference.battery->battery_percent, 80);
    EXPECT_TRUE(reference.is_docked);
    if (HasFailure()) return;
    const int rounds = rounds_per_thread();

    std::atomic<int> differences{0};
    std::mutex first_mutex;
    std::string first;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // A host may call CV_Init again from another thread; it must not
            // disturb the threads already asking.
            if (t % 4 == 0) CorvaneLib::CV_Init();
            for (int round = 0; round < rounds; ++round) {
                std::string difference = first_difference(ask_every_query(), reference);
                if (difference.empty()) continue;
                if (differences++ == 0) {
                    std::lock_guard<std::mutex> lock(first_mutex);
                    first = difference;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    quiet.restore();

    std::printf("%d threads x %d rounds x 7 queries = %d queries\n", THREADS, rounds,
                THREADS * rounds * 7);
    EXPECT_EQ(differences.load(), 0) << "first difference: " << first;
}
