// Runs corvane-wine-bench (each query beside the bare Win32 reads of the same
// files) under Wine on the made-up docked Steam Deck and prints its table.
// A smoke run by default; scripts/bench-wine.sh sets
// CORVANE_WINE_BENCH_ROUNDS for the figures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

namespace {

TEST(WineBenchmark, EveryQueryBesideItsBareReads) {
    std::string why;
    Wine* wine = Wine::get(why);
    if (wine == nullptr) GTEST_SKIP() << why;
    const char* rounds = std::getenv("CORVANE_WINE_BENCH_ROUNDS");
    TempDir tmp;
    MountNamespace machine(wine->with_wine_files(fixtures_of(machines::DOCKED_DECK, tmp)));
    const MountNamespace::Result result = wine->run(
        machine,
        {wine->windows_file("bin/corvane-wine-bench.exe"), rounds != nullptr ? rounds : "10"},
        3600 * 1000);
    ASSERT_EQ(result.setup_error, "");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    std::cout << result.out;
    int rows = 0;
    for (const std::string& line : lines_of(result.out)) {
        if (line.rfind("cv_", 0) == 0) ++rows;
    }
    EXPECT_EQ(rows, 9) << result.out;
}

}  // namespace
