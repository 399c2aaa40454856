// The readers' rules through the Win32 file backend, end to end: on machines
// whose files are hostile, CorvaneC.dll under Wine must answer and print as
// the Linux library does, and never hang. A FIFO opens at once under Wine
// and its read waits for ever while a writer holds it; /dev/zero never ends;
// procfs reports a size of 0 through Wine; directories stand where files
// should be. (Wine itself reads /proc/cpuinfo and /sys/class/dmi/id when its
// session starts, and would hang on a FIFO or /dev/zero there before the
// library is loaded: those files get other faults.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

namespace {

const std::string LINUX_C_HOST = C_HOST_PATH;
const std::vector<std::string> QUERIES = {"cpu", "flags", "device", "os", "battery", "criteria"};

using Fixtures = std::map<std::string, std::string>;

// A FIFO at `path` that a writer holds open for as long as the object lives.
class HeldFifo {
public:
    explicit HeldFifo(const std::string& path) {
        if (::mkfifo(path.c_str(), 0644) == 0) fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~HeldFifo() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct HostileCase {
    const char* name;
    // Changes the docked Deck's fixture map; may make files below `tmp`.
    std::function<void(Fixtures&, const TempDir& tmp, std::vector<HeldFifo*>& fifos)> change;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

const HostileCase CASES[] = {
    {"InputDevicesAFifoWithAWriter",
     [](Fixtures& fixtures, const TempDir& tmp, std::vector<HeldFifo*>& fifos) {
         fifos.push_back(new HeldFifo(tmp / "devices-fifo"));
         fixtures["/proc/bus/input/devices"] = tmp / "devices-fifo";
     }},
    {"InputDevicesEndlessDevice",
     [](Fixtures& fixtures, const TempDir&, std::vector<HeldFifo*>&) {
         fixtures["/proc/bus/input/devices"] = "/dev/zero";
     }},
    {"OsReleaseAFifoWithAWriter",
     [](Fixtures& fixtures, const TempDir& tmp, std::vector<HeldFifo*>& fifos) {
         fifos.push_back(new HeldFifo(tmp / "os-release-fifo"));
         fixtures["/etc/os-release"] = tmp / "os-release-fifo";
     }},
    {"OsReleaseADirectory",
     [](Fixtures& fixtures, const TempDir& tmp, std::vector<HeldFifo*>&) {
         fixtures["/etc/os-release"] = tmp.make_dir("os-release-directory");
     }},
    {"BatteryFilesAFifoAndADirectory",
     [](Fixtures& fixtures, const TempDir& tmp, std::vector<HeldFifo*>& fifos) {
         const std::string power = tmp.make_dir("hostile-power");
         tmp.write("hostile-power/BAT1/type", "Battery\n");
         tmp.make_dir("hostile-power/BAT1/capacity");
         fifos.push_back(new HeldFifo(tmp / "hostile-power/BAT1/status"));
         tmp.write("hostile-power/ACAD/type", "Mains\n");
         fifos.push_back(new HeldFifo(tmp / "hostile-power/ACAD/online"));
         fixtures["/sys/class/power_supply"] = power;
     }},
    {"FirmwareVendorADirectory",
     [](Fixtures& fixtures, const TempDir& tmp, std::vector<HeldFifo*>&) {
         fixtures["/sys/class/dmi/id"] = tmp.make_dir("hostile-dmi");
         tmp.make_dir("hostile-dmi/sys_vendor");
         // A SteamOS machine whose processor does not name a Deck: the
         // vendor file decides.
         fixtures["/proc/cpuinfo"] =
             std::string(CORVANE_FIXTURES_DIR) + "/cpuinfo/intel-i7-1165g7-laptop-8t.cpuinfo";
     }},
    // The machine's own /proc/cpuinfo: size 0 through Wine, more than one
    // read long on a machine of a few processors.
    {"RealProcCpuinfo", [](Fixtures& fixtures, const TempDir&,
                           std::vector<HeldFifo*>&) { fixtures.erase("/proc/cpuinfo"); }},
};

class ReaderRulesUnderWine : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        std::string why;
        wine_ = Wine::get(why);
        if (wine_ == nullptr) GTEST_SKIP() << why;
    }
    ~ReaderRulesUnderWine() override {
        for (HeldFifo* fifo : fifos_) delete fifo;
    }
    Wine* wine_ = nullptr;
    TempDir tmp_;
    std::vector<HeldFifo*> fifos_;
};

TEST_P(ReaderRulesUnderWine, AnswersAsLinuxWithoutHanging) {
    Fixtures fixtures = fixtures_of(machines::DOCKED_DECK, tmp_);
    GetParam().change(fixtures, tmp_, fifos_);
    for (const HeldFifo* fifo : fifos_) ASSERT_TRUE(fifo->held());
    MountNamespace machine(wine_->with_wine_files(fixtures));

    std::vector<std::string> linux_argv = {LINUX_C_HOST};
    std::vector<std::string> windows_argv = {wine_->windows_file("bin/corvane-c-host.exe")};
    linux_argv.insert(linux_argv.end(), QUERIES.begin(), QUERIES.end());
    windows_argv.insert(windows_argv.end(), QUERIES.begin(), QUERIES.end());
    const MountNamespace::Result on_linux = machine.run(linux_argv, 20000);
    ASSERT_FALSE(on_linux.timed_out);
    ASSERT_EQ(on_linux.exit_code, 0) << on_linux.setup_error << on_linux.out << on_linux.err;
    const MountNamespace::Result under_wine = wine_->run(machine, windows_argv, 30000);
    ASSERT_FALSE(under_wine.timed_out) << "the Windows host hung";
    ASSERT_EQ(under_wine.exit_code, 0)
        << under_wine.setup_error << under_wine.out << under_wine.err;
    EXPECT_EQ(lines_of(under_wine.out), lines_of(on_linux.out));
    EXPECT_EQ(under_wine.err, on_linux.err);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReaderRulesUnderWine, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
