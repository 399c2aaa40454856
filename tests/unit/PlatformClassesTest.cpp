// The concrete platform classes: their "not supported" notices, the Wine
// check, the platform instance, and the console sink they all print through,
// with and without a host's sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Console.h"
#include "CorvaneConsole.h"
#include "Platform/LinuxUtilities.h"
#include "Platform/UnixUtilities.h"
#include "Platform/WineUtilities.h"

using namespace CorvaneLib;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

const std::string NOTICE_A = "This feature is not supported on unix systems yet.\n";
const std::string NOTICE_B = "This feature is not supported on unix-based systems yet.\n";

struct NoticeCase {
    const char* label;
    bool (*query)(IPlatformUtilities&);  // true when the answer was "nothing"
    bool on_linux;                       // LinuxUtilities gives the same answer
    const std::string* notice;
};

// Each query runs once on UnixUtilities and, when it is not overridden there,
// once on LinuxUtilities: same notice, same empty answer, on every call.
class NoticeTest : public testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTest, PrintsNoticeAndAnswersNothing) {
    const NoticeCase& c = GetParam();
    UnixUtilities unix_platform;
    for (int call = 0; call < 2; ++call) {
        CaptureStdout();
        EXPECT_TRUE(c.query(unix_platform));
        EXPECT_EQ(GetCapturedStdout(), *c.notice);
    }
    if (c.on_linux) {
        LinuxUtilities linux_platform;
        CaptureStdout();
        EXPECT_TRUE(c.query(linux_platform));
        EXPECT_EQ(GetCapturedStdout(), *c.notice);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoticeTest,
    testing::Values(
        NoticeCase{"Wine", [](IPlatformUtilities& p) { return !p.is_running_under_wine(); }, true,
                   &NOTICE_A},
        NoticeCase{"Cpu", [](IPlatformUtilities& p) { return !p.get_cpu_info(); }, false,
                   &NOTICE_A},
        NoticeCase{"Battery", [](IPlatformUtilities& p) { return !p.get_battery_status(); }, false,
                   &NOTICE_A},
        NoticeCase{"Os", [](IPlatformUtilities& p) { return !p.get_os_version(); }, false,
                   &NOTICE_A},
        NoticeCase{"Monitor",
                   [](IPlatformUtilities& p) { return !p.get_is_external_monitor_connected(); },
                   false, &NOTICE_B},
        NoticeCase{"Keyboard", [](IPlatformUtilities& p) { return !p.get_keyboard_detected(); },
                   false, &NOTICE_B},
        NoticeCase{"Mouse", [](IPlatformUtilities& p) { return !p.get_mouse_detected(); }, false,
                   &NOTICE_B},
        NoticeCase{"Controller",
                   [](IPlatformUtilities& p) { return !p.get_external_controller_detected(); },
                   false, &NOTICE_B},
        NoticeCase{"NativeResolution",
                   [](IPlatformUtilities& p) { return !p.get_is_steam_deck_native_resolution(); },
                   false, &NOTICE_B}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.label); });

// On Linux the dock criteria come from the machine's files, without a word.
TEST(LinuxUtilities, DockCriteriaSilently) {
    LinuxUtilities platform;
    CaptureStdout();
    CaptureStderr();
    platform.get_is_external_monitor_connected();
    platform.get_is_steam_deck_native_resolution();
    platform.get_keyboard_detected();
    platform.get_mouse_detected();
    platform.get_external_controller_detected();
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(UnixUtilities, IsLinuxSilently) {
    UnixUtilities platform;
    CaptureStdout();
    EXPECT_TRUE(platform.is_linux());
    EXPECT_EQ(GetCapturedStdout(), "");
}

// With no records at all, the device judgement prints each notice where the
// record was asked, followed by the detection's own "not available" line.
TEST(UnixUtilities, DeviceFromNothing) {
    UnixUtilities platform;
    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    EXPECT_EQ(GetCapturedStdout(), NOTICE_A + NOTICE_A + "CPU information not available.\n" +
                                       NOTICE_A + "OS version information not available.\n");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->platform, EPlatform::LINUX);
    EXPECT_EQ(device->device, EDevice::LAPTOP);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::NONE);
}

TEST(LinuxUtilities, IsLinuxAndReadsRecords) {
    LinuxUtilities platform;
    CaptureStdout();
    EXPECT_TRUE(platform.is_linux());
    EXPECT_TRUE(platform.get_battery_status());
    EXPECT_TRUE(platform.get_os_version());
    EXPECT_TRUE(platform.get_cpu_info());
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(printed.find("not supported"), std::string::npos) << printed;
}

// A host's class built on the library's Linux platform: detection still asks
// its own get_cpu_info(), which names a Steam Deck here.
class HostLinuxPlatform : public LinuxUtilities {
public:
    std::shared_ptr<FCPUInfo> get_cpu_info() override {
        ++cpu_calls;
        auto info = std::make_shared<FCPUInfo>();
        info->model_name = FString("AMD Custom APU 0405");
        return info;
    }
    int cpu_calls = 0;
};

TEST(LinuxUtilities, HostSubclassAnswersForDetection) {
    HostLinuxPlatform platform;
    CaptureStdout();
    std::shared_ptr<FDevice> device = platform.get_device();
    const std::string printed = GetCapturedStdout();
    ASSERT_TRUE(device);
    EXPECT_EQ(platform.cpu_calls, 1);
    EXPECT_EQ(device->device, EDevice::STEAM_DECK);
    EXPECT_EQ(device->steam_deck_model, ESteamDeck::APU_0405);
    EXPECT_EQ(printed.find("Getting cpu info"), std::string::npos) << printed;
}

TEST(WineUtilities, NotWineAndForceOnlySetsFlag) {
    EXPECT_FALSE(WineUtilities::is_wine_present());
    EXPECT_FALSE(WineUtilities::force_detect_wine_presence());
    EXPECT_TRUE(force_detect_wine);
    EXPECT_FALSE(WineUtilities::is_wine_present());
    EXPECT_FALSE(WineUtilities::force_detect_wine_presence());
    EXPECT_TRUE(force_detect_wine);
}

TEST(IPlatformUtilities, GetInstanceIsOneLinuxObject) {
    std::shared_ptr<IPlatformUtilities>& first = IPlatformUtilities::GetInstance();
    ASSERT_TRUE(first);
    std::shared_ptr<IPlatformUtilities>& second = IPlatformUtilities::GetInstance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.get(), second.get());
    IPlatformUtilities& instance = *first;
    // A LinuxUtilities that a host may use as one (the library's own Linux
    // platform, which reads below the root it was made with).
    EXPECT_NE(dynamic_cast<LinuxUtilities*>(&instance), nullptr);
}

// --- console sink, narrow and in this process ------------------------------

TEST(Console, HostTextStillBufferedComesFirst) {
    CaptureStdout();
    std::printf("host printf, ");
    std::cout << "host cout, ";
    Console::out("library\n");
    std::printf("host after\n");
    std::fflush(stdout);
    EXPECT_EQ(GetCapturedStdout(), "host printf, host cout, library\nhost after\n");
}

TEST(Console, ErrorTextKeepsHostOrder) {
    CaptureStderr();
    std::fprintf(stderr, "host fprintf, ");
    std::clog << "host clog, ";
    Console::err("library\n");
    std::cerr << "host cerr\n";
    EXPECT_EQ(GetCapturedStderr(), "host fprintf, host clog, library\nhost cerr\n");
}

// A host that closed its standard streams gets no text, no crash and no
// errno left behind by the failed writes.
TEST(Console, ClosedStreamsLeaveErrnoAlone) {
    std::fflush(nullptr);
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);

    errno = EDOM;
    Console::out("lost\n");
    const int errno_after_out = errno;
    errno = ERANGE;
    Console::err("lost\n");
    const int errno_after_err = errno;

    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_out);
    close(saved_err);
    std::clearerr(stdout);
    std::clearerr(stderr);
    EXPECT_EQ(errno_after_out, EDOM);
    EXPECT_EQ(errno_after_err, ERANGE);
}

TEST(Console, WritesLongTextWhole) {
    const std::string text(1 << 20, 'q');
    CaptureStdout();
    Console::out(text);
    EXPECT_EQ(GetCapturedStdout().size(), text.size());
}

// --- the host's sink, in this process ----------------------------------------

using Texts = std::vector<std::pair<EConsoleStream, std::string>>;

void receive(void* context, EConsoleStream stream, const char* text, std::size_t size) {
    static_cast<Texts*>(context)->emplace_back(stream, std::string(text, size));
}

// Each test sets its sink; the default is back after it.
class HostSink : public testing::Test {
protected:
    void TearDown() override { set_console_sink(nullptr, nullptr); }
};

TEST_F(HostSink, TakesBothStreamsUntilReset) {
    Texts texts;
    set_console_sink(receive, &texts);
    CaptureStdout();
    CaptureStderr();
    Console::out("one\n");
    Console::err("two\n");
    Console::out("three\n");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(texts, (Texts{{EConsoleStream::OUT, "one\n"},
                            {EConsoleStream::ERR, "two\n"},
                            {EConsoleStream::OUT, "three\n"}}));

    set_console_sink(nullptr, &texts);
    CaptureStdout();
    Console::out("four\n");
    EXPECT_EQ(GetCapturedStdout(), "four\n");
    EXPECT_EQ(texts.size(), 3u);
}

// The host's function may make the library write again (its texts come to it
// too); a set_console_sink from within is ignored, also after such a text.
void nesting(void* context, EConsoleStream stream, const char* text, std::size_t size) {
    receive(context, stream, text, size);
    if (std::string(text, size) != "outer\n") return;
    Console::out("inner\n");
    set_console_sink(nullptr, nullptr);
}

TEST_F(HostSink, MayWriteAgainButNotReplaceItself) {
    Texts texts;
    set_console_sink(nesting, &texts);
    Console::out("outer\n");
    Console::out("after\n");
    EXPECT_EQ(texts, (Texts{{EConsoleStream::OUT, "outer\n"},
                            {EConsoleStream::OUT, "inner\n"},
                            {EConsoleStream::OUT, "after\n"}}));
}

void throwing(void*, EConsoleStream, const char*, std::size_t) {
    errno = EBADF;
    throw std::runtime_error("host sink failed");
}

TEST_F(HostSink, WhatItThrowsStaysInTheLibraryAndErrnoIsKept) {
    set_console_sink(throwing, nullptr);
    errno = EDOM;
    EXPECT_NO_THROW(Console::out("dropped\n"));
    EXPECT_NO_THROW(Console::err("dropped\n"));
    EXPECT_EQ(errno, EDOM);
}

}  // namespace
