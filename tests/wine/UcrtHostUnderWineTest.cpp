// An MSVC-built game's console order: corvane-ucrt-host (clang for the
// MSVC target, lld-link, CorvaneC.lib and ucrtbase.dll) writes its lines
// through ucrtbase's stdio, which keeps them in its buffer while standard
// output is a file, before and after cv_init() and cv_get_device(). Under
// wine64, with standard output a file, its lines and the library's must
// come out in the order they were given: the library flushes ucrtbase's
// stdout, through ucrtbase's own fflush, before it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

namespace {

const std::string LINUX_C_HOST = C_HOST_PATH;

// The texts the Linux C host's device query printed: the lines between
// "host: query device" and its first answer.
std::vector<std::string> device_texts(const std::string& out) {
    std::vector<std::string> texts;
    bool in_query = false;
    for (const std::string& line : lines_of(out)) {
        if (line == "host: query device") {
            in_query = true;
        } else if (in_query) {
            if (line.rfind("device.", 0) == 0) break;
            texts.push_back(line);
        }
    }
    return texts;
}

TEST(UcrtHostUnderWine, ItsLinesAndTheLibrarysKeepTheirOrderInAFile) {
    std::string why;
    Wine* wine = Wine::get(why);
    if (wine == nullptr) GTEST_SKIP() << why;
    TempDir tmp;
    MountNamespace machine(wine->with_wine_files(fixtures_of(machines::DOCKED_DECK, tmp)));
    const MountNamespace::Result on_linux = machine.run({LINUX_C_HOST, "device"}, 30000);
    ASSERT_EQ(on_linux.exit_code, 0) << on_linux.setup_error << on_linux.out << on_linux.err;
    const std::vector<std::string> texts = device_texts(on_linux.out);
    ASSERT_FALSE(texts.empty()) << on_linux.out;

    Wine::Options options;
    options.stdout_to_file = true;
    const MountNamespace::Result result =
        wine->run(machine, {wine->windows_file("bin/corvane-ucrt-host.exe")}, 60000, options);
    ASSERT_EQ(result.setup_error, "");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

    std::string banner;
    for (const std::string& line : lines_of(on_linux.out)) {
        if (line.rfind("Corvane V", 0) == 0) banner = line;
    }
    ASSERT_NE(banner, "") << on_linux.out;
    std::vector<std::string> expected = {"host: before cv_init", banner, "host: after cv_init"};
    expected.insert(expected.end(), texts.begin(), texts.end());
    expected.push_back("host: after cv_get_device");
    EXPECT_EQ(lines_of(result.out), expected);
}

}  // namespace
