// The shared library on the machine that runs the tests, with no fixtures:
// its answers must match what the machine's own files say.
#include <CorvaneLib/CorvaneLib.h>
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <set>
#include <string>

using namespace CorvaneLib;

namespace {

// The value of the last "key<blanks>: value" line of /proc/cpuinfo, or "" when none.
std::string last_cpuinfo_value(const std::string& key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line, value;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (line.find_first_not_of(" \t", key.size()) != colon) continue;
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        value = start == std::string::npos ? "" : line.substr(start);
    }
    return value;
}

// The processor packages /proc/cpuinfo lists: its distinct "physical id"
// values, 1 when it has none.
int packages_in_cpuinfo() {
    std::ifstream in("/proc/cpuinfo");
    std::set<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 11, "physical id") != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) ids.insert(line.substr(colon + 1));
    }
    return ids.empty() ? 1 : static_cast<int>(ids.size());
}

class BuildMachine : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(CV_Init());
    }
    void TearDown() override { testing::internal::GetCapturedStdout(); }
};

// The device class agrees with the battery and processor records of the same
// machine, whatever machine it is: a Steam Deck by its processor, else a
// desktop exactly when there is no battery (SteamOS alone needs a battery).
TEST_F(BuildMachine, DeviceAgreesWithTheBatteryAndProcessorRecords) {
    std::unique_ptr<FDevice> device(get_device_info());
    std::unique_ptr<FBattery> battery(get_battery_status());
    std::unique_ptr<FCPUInfo> cpu(get_cpu_info());
    ASSERT_TRUE(device && battery && cpu);
    EXPECT_EQ(device->platform, EPlatform::LINUX);
    const std::string model = cpu->model_name.c_str();
    if (model == "AMD Custom APU 0405" || model == "AMD Custom APU 0932") {
        EXPECT_EQ(device->device, EDevice::STEAM_DECK);
    } else if (!battery->has_battery) {
        EXPECT_EQ(device->device, EDevice::DESKTOP);
        EXPECT_EQ(device->steam_deck_model, ESteamDeck::NONE);
    } else {
        EXPECT_NE(device->device, EDevice::DESKTOP);
    }
}

TEST_F(BuildMachine, CpuMatchesProcCpuinfo) {
    const std::string cores = last_cpuinfo_value("cpu cores");
    const std::string siblings = last_cpuinfo_value("siblings");
    if (cores.empty() || siblings.empty()) {
        GTEST_SKIP() << "/proc/cpuinfo here has no \"cpu cores\" or \"siblings\"";
    }
    std::unique_ptr<FCPUInfo> cpu(get_cpu_info());
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(std::string(cpu->model_name.c_str()), last_cpuinfo_value("model name"));
    EXPECT_EQ(std::string(cpu->vendor_id.c_str()), last_cpuinfo_value("vendor_id"));
    // "cpu cores" and "siblings" count one package; the record counts the machine.
    EXPECT_EQ(cpu->physical_cores, std::stoi(cores) * packages_in_cpuinfo());
    EXPECT_EQ(cpu->logical_cores, std::stoi(siblings) * packages_in_cpuinfo());
}

}  // namespace
