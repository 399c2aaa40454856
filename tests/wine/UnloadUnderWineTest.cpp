// A host that unloads CorvaneC.dll, as an engine unloads a native plugin:
// corvane-unload-host loads it at run time, a worker thread asks for the
// battery and waits, the main thread calls FreeLibrary and then lets the
// worker go. The worker must end: the reader and path buffer that its
// query left in thread-local storage are destroyed by the DLL's code when
// the thread ends, which must still be there.
#include <gtest/gtest.h>

#include <string>

#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

namespace {

TEST(UnloadUnderWine, AThreadThatQueriedEndsAfterTheDllIsUnloaded) {
    std::string why;
    Wine* wine = Wine::get(why);
    if (wine == nullptr) GTEST_SKIP() << why;
    TempDir tmp;
    MountNamespace machine(wine->with_wine_files(fixtures_of(machines::HANDHELD_DECK, tmp)));
    const MountNamespace::Result result =
        wine->run(machine, {wine->windows_file("bin/corvane-unload-host.exe")}, 60000);
    ASSERT_EQ(result.setup_error, "");
    ASSERT_FALSE(result.timed_out) << result.out << result.err;
    EXPECT_NE(result.out.find("init=0\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("worker.battery.status=0\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("free=1\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("worker.ended=1\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

}  // namespace
