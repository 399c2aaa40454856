// The C interface reads the platform object the C++ queries read, which is
// never destroyed, and not the exported PlatformUtilities: at exit the static
// destructors end that pointer while a host's thread may still be asking.
// Here the pointer is emptied, as a standard library may leave it when
// destroyed, and every C function must still answer. (Each test runs in a
// process of its own; only statuses are checked, which no file decides.)
#include <CorvaneLib/CorvaneLib.h>
#include <CorvaneLib/corvane.h>
#include <gtest/gtest.h>

namespace {

void drop_text(void*, std::int32_t, const char*, std::size_t) {}

TEST(CInterfaceAfterTheExportedPointerEnds, EveryFunctionStillAnswers) {
    cv_set_console_sink(drop_text, nullptr);
    ASSERT_EQ(cv_init(), CV_OK);
    CorvaneLib::PlatformUtilities.reset();

    cv_dock_signals signals{};
    signals.size = sizeof signals;
    EXPECT_EQ(cv_get_dock_signals(&signals), CV_OK);
    EXPECT_EQ(signals.threshold, 9);
    cv_device device{};
    device.size = sizeof device;
    EXPECT_EQ(cv_get_device(&device), CV_OK);
    EXPECT_EQ(device.platform, CV_PLATFORM_LINUX);
    cv_battery battery{};
    battery.size = sizeof battery;
    EXPECT_EQ(cv_get_battery(&battery), CV_OK);
    cv_cpu cpu{};
    cpu.size = sizeof cpu;
    EXPECT_NE(cv_get_cpu(&cpu), CV_NOT_INITIALISED);
    cv_os os{};
    os.size = sizeof os;
    EXPECT_NE(cv_get_os(&os), CV_NOT_INITIALISED);
    EXPECT_EQ(cv_is_linux(), 1);
    cv_set_console_sink(nullptr, nullptr);
}

}  // namespace
