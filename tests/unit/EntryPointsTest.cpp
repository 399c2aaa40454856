// The exported entry points, through the built shared library. The platform
// object is process-wide, so the "before CV_Init" case needs a fresh process:
// ctest runs every case of this file in its own process.
#include <CorvaneLib/CorvaneLib.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

using namespace CorvaneLib;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const char* const NO_PLATFORM = "Failed to get platform utilities!\n";
const std::string BANNER_START = "Corvane V" CORVANE_PROJECT_VERSION " ";

// Set once this process called CV_Init.
bool initialised = false;

bool init_quietly() {
    CaptureStdout();
    bool ok = CV_Init();
    GetCapturedStdout();
    initialised = true;
    return ok;
}

struct Query {
    const char* name;
    std::function<bool()> answers_nothing;  // true for a false or null answer
};

// Null results are deleted right away, so the null-check owns nothing.
template <typename Record>
bool is_null(Record* record) {
    std::unique_ptr<Record> owned(record);
    return owned == nullptr;
}

const Query QUERIES[] = {
    {"get_is_wine", [] { return !get_is_wine(); }},
    {"get_is_linux", [] { return !get_is_linux(); }},
    {"get_is_docked", [] { return !get_is_docked(); }},
    {"get_cpu_info", [] { return is_null(get_cpu_info()); }},
    {"get_device_info", [] { return is_null(get_device_info()); }},
    {"get_os_version", [] { return is_null(get_os_version()); }},
    {"get_battery_status", [] { return is_null(get_battery_status()); }},
};

TEST(BeforeInit, EveryQueryFailsWithOneLine) {
    if (initialised) GTEST_SKIP() << "CV_Init already ran in this process";
    ASSERT_FALSE(PlatformUtilities);
    for (const Query& query : QUERIES) {
        CaptureStdout();
        EXPECT_TRUE(query.answers_nothing()) << query.name;
        EXPECT_EQ(GetCapturedStdout(), NO_PLATFORM) << query.name;
    }
    // The silent dock call keeps its word here too.
    CaptureStdout();
    EXPECT_TRUE(is_null(get_dock_signals()));
    EXPECT_EQ(GetCapturedStdout(), "");
}

// The compile-time version a host sees is the project's, and agrees with the
// run-time one.
TEST(Version, MacrosAreTheProjectVersion) {
    EXPECT_STREQ(CORVANE_VERSION_STRING, CORVANE_PROJECT_VERSION);
    const std::string parts = std::to_string(CORVANE_VERSION_MAJOR) + "." +
                              std::to_string(CORVANE_VERSION_MINOR) + "." +
                              std::to_string(CORVANE_VERSION_PATCH);
    EXPECT_EQ(parts, CORVANE_PROJECT_VERSION);
    EXPECT_EQ(CORVANE_VERSION, CORVANE_MAKE_VERSION(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR,
                                                    CORVANE_VERSION_PATCH));
    EXPECT_GT(CORVANE_MAKE_VERSION(2, 10, 0), CORVANE_MAKE_VERSION(2, 9, 99));
    EXPECT_STREQ(version::ToString().c_str(), CORVANE_VERSION_STRING);
}

TEST(Init, BannerAndPlatformObject) {
    CaptureStdout();
    const bool ok = CV_Init();
    const std::string banner = GetCapturedStdout();
    initialised = true;
    EXPECT_TRUE(ok);
    EXPECT_EQ(banner.rfind(BANNER_START, 0), 0u) << banner;
    ASSERT_FALSE(banner.empty());
    EXPECT_EQ(banner.back(), '\n');
    EXPECT_EQ(banner.find('\n'), banner.size() - 1) << "one line only: " << banner;

    ASSERT_TRUE(PlatformUtilities);
    EXPECT_EQ(PlatformUtilities.get(), IPlatformUtilities::GetInstance().get());
    IPlatformUtilities& instance = *PlatformUtilities;
    // A LinuxUtilities that a host may use as one (the library's own Linux
    // platform, which reads below the root it was made with).
    EXPECT_NE(dynamic_cast<LinuxUtilities*>(&instance), nullptr);
    EXPECT_STREQ(version::ToString().c_str(), CORVANE_PROJECT_VERSION);
}

TEST(Init, RepeatedInitKeepsTheObject) {
    ASSERT_TRUE(init_quietly());
    IPlatformUtilities* first = PlatformUtilities.get();
    CaptureStdout();
    EXPECT_TRUE(CV_Init());
    const std::string banner = GetCapturedStdout();
    EXPECT_EQ(banner.rfind(BANNER_START, 0), 0u) << banner;  // printed again
    EXPECT_EQ(PlatformUtilities.get(), first);
    EXPECT_EQ(IPlatformUtilities::GetInstance().get(), first);
}

TEST(AfterInit, LinuxNotWine) {
    ASSERT_TRUE(init_quietly());
    CaptureStdout();
    EXPECT_TRUE(get_is_linux());
    EXPECT_EQ(GetCapturedStdout(), "");
    CaptureStdout();
    EXPECT_FALSE(get_is_wine());
    EXPECT_EQ(GetCapturedStdout(), "This feature is not supported on unix systems yet.\n");
}

TEST(AfterInit, RecordQueriesNeverNull) {
    ASSERT_TRUE(init_quietly());
    CaptureStdout();
    for (int round = 0; round < 3; ++round) {
        for (const Query& query : QUERIES) {
            const std::string name = query.name;
            if (name.rfind("get_is_", 0) == 0) continue;
            EXPECT_FALSE(query.answers_nothing()) << name;
        }
    }
    GetCapturedStdout();
}

TEST(AfterInit, DeviceIsLinux) {
    ASSERT_TRUE(init_quietly());
    CaptureStdout();
    std::unique_ptr<FDevice> device(get_device_info());
    GetCapturedStdout();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->platform, EPlatform::LINUX);
    EXPECT_NE(device->device, EDevice::UNKNOWN);
}

TEST(AfterInit, RecordsAreSeparateCallerOwnedCopies) {
    ASSERT_TRUE(init_quietly());
    CaptureStdout();
    FCPUInfo* first = get_cpu_info();
    FCPUInfo* second = get_cpu_info();
    GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->model_name.c_str(), second->model_name.c_str());

    const std::string model = first->model_name.c_str();
    const std::size_t flag_count = first->flags.size();
    delete static_cast<CorvaneStruct*>(second);  // through the base, as a C-like host might
    EXPECT_EQ(first->model_name.c_str(), model);
    EXPECT_EQ(first->flags.size(), flag_count);
    first->flags.insert(FString("still-usable"));
    delete first;

    CaptureStdout();
    CorvaneStruct* records[] = {get_device_info(), get_os_version(), get_battery_status()};
    GetCapturedStdout();
    for (CorvaneStruct* record : records) {
        EXPECT_NE(record, nullptr);
        delete record;
    }
}

// A host's own platform class, installed before CV_Init, that keeps the
// records it answers with and hands out the same ones on every call.
class KeepingPlatform : public LinuxUtilities {
public:
    std::shared_ptr<FCPUInfo> cpu = std::make_shared<FCPUInfo>();
    std::shared_ptr<FOSVerInfo> os = std::make_shared<FOSVerInfo>();

    KeepingPlatform() {
        cpu->model_name = "Kept CPU";
        cpu->flags = {"fpu", "sse2"};
        os->name = "Kept OS";
    }
    std::shared_ptr<FCPUInfo> get_cpu_info() override { return cpu; }
    std::shared_ptr<FOSVerInfo> get_os_version() override { return os; }
};

// The library's own fresh records are handed over whole; a host's class may
// keep its records, so every caller gets a copy and the host's stay intact.
TEST(HostPlatform, KeptRecordsAreCopiedAndStayWhole) {
    if (initialised) GTEST_SKIP() << "CV_Init already ran in this process";
    auto platform = std::make_shared<KeepingPlatform>();
    IPlatformUtilities::GetInstance() = platform;
    ASSERT_TRUE(init_quietly());
    ASSERT_EQ(PlatformUtilities.get(), platform.get());

    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<FCPUInfo> cpu(get_cpu_info());
        std::unique_ptr<FOSVerInfo> os(get_os_version());
        ASSERT_TRUE(cpu);
        ASSERT_TRUE(os);
        EXPECT_EQ(cpu->model_name, "Kept CPU") << round;
        EXPECT_EQ(cpu->flags.size(), 2u) << round;
        EXPECT_EQ(os->name, "Kept OS") << round;
    }
    ASSERT_NE(platform->cpu->model_name.c_str(), nullptr);
    EXPECT_EQ(platform->cpu->model_name, "Kept CPU");
    EXPECT_EQ(platform->cpu->flags.size(), 2u);
    ASSERT_NE(platform->os->name.c_str(), nullptr);
    EXPECT_EQ(platform->os->name, "Kept OS");
}

}  // namespace
