// Many threads asking every query at once after CV_Init() must each get the
// answers a single thread gets. Run under ThreadSanitizer, this also shows
// that the queries share no unguarded state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Answers.h"
#include "QuietStdout.h"

namespace {

const int THREADS = 16;

// Rounds per thread; each round asks all seven queries once.
int rounds_per_thread() {
    const char* text = std::getenv("CORVANE_CONCURRENCY_ROUNDS");
    int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 300;
}

}  // namespace

TEST(Concurrency, EveryThreadGetsTheSingleThreadedAnswers) {
    ASSERT_TRUE(CorvaneLib::CV_Init());
    QuietStdout quiet;
    const Answers reference = ask_every_query();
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
