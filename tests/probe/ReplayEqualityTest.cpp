// A machine report, rebuilt by the probe's replay and reported again, gives
// the same answers, texts, files and listings: what the privacy rules take
// out or replace never changes an answer, and their stand-ins stay as they
// are the second time. Every fixture machine of the end-to-end tests, and a
// Steam Deck with each fixture and corpus file in turn, in one process (the
// library's root set to each machine's tree, then to its replay's).
#include <gtest/gtest.h>

#include <CorvaneLib/CorvaneLib.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Machines.h"
#include "platform/PlatformChoice.h"
#include "ReplayTree.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace machines;

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;

// The shared corpus next to the clone, or where CORVANE_CORPUS_DIR says (a
// worktree lies elsewhere).
std::string corpus_dir() {
    const char* set = std::getenv("CORVANE_CORPUS_DIR");
    return set != nullptr && set[0] != '\0' ? set : CORVANE_CORPUS_DIR;
}

std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> paths;
    if (!fs::is_directory(dir)) return paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "README.md") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The library's root is set once (it is kept for the process's life), to a
// link that each case points at the tree it reports on.
const std::string& root_link() {
    static const std::string link = [] {
        std::string pattern = (fs::temp_directory_path() / "corvane-equality-XXXXXX").string();
        const std::string dir = ::mkdtemp(&pattern[0]) != nullptr ? pattern : "";
        CorvaneLib::replay_machine(dir + "/root", "6.1.0-test");
        return dir + "/root";
    }();
    return link;
}

std::string report_below(const std::string& root) {
    std::error_code ignored;
    fs::remove(root_link(), ignored);
    fs::create_directory_symlink(root, root_link());
    return CorvaneLib::get_machine_report().c_str();
}

void copy_fixtures(const std::map<std::string, std::string>& fixtures, const TempDir& tmp) {
    for (const auto& [path, source] : fixtures) {
        if (!source.empty() && source != "/dev/null") tmp.copy(source, "root" + path);
    }
}

// The report of the machine below `root` and that of its replay agree in
// all they say; the first report, or null.
Json expect_tree_alike(const std::string& root, bool whole = true) {
    const std::string first_text = report_below(root);
    const Json first = Json::parse(first_text, nullptr, false);
    EXPECT_TRUE(first.is_object()) << first_text.substr(0, 300);
    if (!first.is_object()) return Json();
    ReplayTree tree;
    EXPECT_TRUE(tree.build(first_text)) << tree.error();
    if (whole) EXPECT_EQ(tree.not_rebuilt(), std::vector<std::string>{});
    const Json again = Json::parse(report_below(tree.root()), nullptr, false);
    EXPECT_TRUE(again.is_object());
    Json listed = first["directories"];
    if (!whole) {  // the entries left out are not in the replay
        for (auto& [path, directory] : listed.items()) directory.erase("left_out");
    }
    EXPECT_EQ(again["directories"], listed);
    for (const char* key : {"answers", "texts", "system", "files"}) {
        EXPECT_EQ(again[key], first[key]) << key;
    }
    return first;
}

// The machine's report and that of its replay agree in all they say.
void expect_replay_alike(const std::map<std::string, std::string>& fixtures) {
    TempDir tmp;
    copy_fixtures(fixtures, tmp);
    expect_tree_alike(tmp / "root");
}

void write_battery(const TempDir& tmp, const std::string& name, const std::string& capacity,
                   const std::string& scope) {
    const std::string entry = "root/sys/class/power_supply/" + name + "/";
    tmp.write(entry + "type", "Battery\n");
    tmp.write(entry + "status", "Discharging\n");
    tmp.write(entry + "capacity", capacity + "\n");
    tmp.write(entry + "scope", scope + "\n");
}

class ReplayEquality : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_link().empty());
        ASSERT_TRUE(CorvaneLib::CV_Init());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(fs::path(root_link()).parent_path(), ignored);
    }
    TempDir tmp;
};

TEST_F(ReplayEquality, EveryFixtureMachine) {
    for (const Machine& machine : {DESKTOP, LAPTOP, DOCKED_DECK, HANDHELD_DECK, STEAMOS_DESKTOP}) {
        SCOPED_TRACE(machine.name);
        expect_replay_alike(fixtures_of(machine, tmp));
    }
    // A handheld Steam Deck with each fixture of each kind in turn.
    const std::map<std::string, std::string> deck = fixtures_of(HANDHELD_DECK, tmp);
    const std::pair<const char*, const char*> kinds[] = {
        {"cpuinfo", "/proc/cpuinfo"},         {"os-release", "/etc/os-release"},
        {"power_supply", "/sys/class/power_supply"}, {"drm", "/sys/class/drm"},
        {"input", "/proc/bus/input/devices"}, {"dmi", "/sys/class/dmi/id"}};
    for (const auto& [kind, path] : kinds) {
        for (const std::string& fixture : entries_of(FIXTURES + "/" + kind)) {
            SCOPED_TRACE(fixture);
            std::map<std::string, std::string> machine = deck;
            machine[path] = fixture;
            expect_replay_alike(machine);
        }
    }
}

// Arm machines with their processors' topology files (fixtures/topology/,
// each beside the cpuinfo file of its name): the replay counts the cores the
// machine's files count. The Kunpeng's 128 processor entries are more than a
// report lists: with some left out, the files tell nothing, and the replay
// counts its processors, as many as its cores.
TEST_F(ReplayEquality, ArmMachinesWithTheirTopology) {
    const std::map<std::string, std::string> deck = fixtures_of(HANDHELD_DECK, tmp);
    const std::map<std::string, int> cores = {{"made-up-cavium-thunderx2-smt4-16t", 4},
                                              {"nvidia-gb10-x925-a725-20t", 20},
                                              {"hisilicon-kunpeng-920-2socket-128t", 128}};
    for (const std::string& tree : entries_of(FIXTURES + "/topology")) {
        const std::string name = fs::path(tree).filename().string();
        SCOPED_TRACE(name);
        std::map<std::string, std::string> machine = deck;
        machine["/proc/cpuinfo"] = FIXTURES + "/cpuinfo/" + name + ".cpuinfo";
        machine["/sys/devices/system/cpu"] = tree;
        TempDir files;
        copy_fixtures(machine, files);
        const bool whole = fs::path(tree).filename() != "hisilicon-kunpeng-920-2socket-128t";
        const Json first = expect_tree_alike(files / "root", whole);
        ASSERT_TRUE(first.is_object());
        ASSERT_EQ(cores.count(name), 1u) << "a topology fixture without its cores here";
        EXPECT_EQ(first["answers"]["cpu"]["physical_cores"], cores.at(name))
            << first["answers"]["cpu"].dump();
    }
}

TEST_F(ReplayEquality, EveryCorpusFile) {
    const std::string corpus = corpus_dir();
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
    const std::map<std::string, std::string> deck = fixtures_of(HANDHELD_DECK, tmp);
    const std::pair<const char*, const char*> kinds[] = {
        {"cpuinfo", "/proc/cpuinfo"},
        {"os-release", "/etc/os-release"},
        {"power_supply", "/sys/class/power_supply"}};
    std::size_t machines = 0;
    for (const auto& [kind, path] : kinds) {
        for (const std::string& file : entries_of(corpus + "/" + kind)) {
            SCOPED_TRACE(file);
            std::map<std::string, std::string> machine = deck;
            machine[path] = file;
            // An os-release file also as a container's host's.
            if (std::string(kind) == "os-release") machine["/run/host/os-release"] = file;
            expect_replay_alike(machine);
            ++machines;
        }
    }
    EXPECT_GT(machines, 0u);
}

// Power supplies named after addresses and serials: the stand-ins keep the
// order the battery reader takes the smallest by, and two addresses in two
// cases make two entries.
TEST_F(ReplayEquality, PowerSupplyStandInsPickTheSameBattery) {
    copy_fixtures(fixtures_of(HANDHELD_DECK, tmp), tmp);
    fs::remove_all(tmp / "root/sys/class/power_supply");
    write_battery(tmp, "hid-00:11:22:33:44:55-battery", "11", "System");
    write_battery(tmp, "hid-9-battery", "99", "System");
    write_battery(tmp, "ups-AA:BB:CC:DD:EE:FF", "50", "System");
    write_battery(tmp, "ups-aa:bb:cc:dd:ee:ff", "50", "System");
    write_battery(tmp, "zbat-dc:0c:2d:ff:fe:9f:13:a7", "40", "System");
    write_battery(tmp, "hid-FXB996050187C-battery", "30", "Device");
    const Json first = expect_tree_alike(tmp / "root");
    EXPECT_EQ(first["answers"]["battery"]["battery_percent"], 11);
    const std::string entries = first["directories"]["/sys/class/power_supply"].dump();
    for (const char* secret : {"55", "ee:ff", "EE:FF", "13:a7", "FXB996050187C"}) {
        EXPECT_EQ(entries.find(secret), std::string::npos) << secret << " in " << entries;
    }
}

// The panel's connector is reported among more entries than a report
// lists, and with a name longer than any the kernel makes.
TEST_F(ReplayEquality, ThePanelStaysAmongManyDisplayEntries) {
    for (const std::string& connector : {std::string("card0-eDP-1"),
                                         "card0-eDP-" + std::string(150, '1')}) {
        SCOPED_TRACE(connector.size());
        TempDir machine;
        copy_fixtures(fixtures_of(HANDHELD_DECK, machine), machine);
        const std::string drm = "root/sys/class/drm/";
        fs::remove_all(machine / drm);
        for (int i = 0; i < 80; ++i) machine.make_dir(drm + "aux" + std::to_string(100 + i));
        machine.write(drm + connector + "/status", "connected\n");
        machine.write(drm + connector + "/enabled", "enabled\n");
        machine.write(drm + connector + "/modes", "800x1280\n");
        const Json first = expect_tree_alike(machine / "root", false);
        EXPECT_EQ(first["answers"]["hardware"]["panel_width"], 1280) << first["answers"].dump();
        EXPECT_EQ(first["directories"]["/sys/class/drm"]["left_out"], 80 + 1 - 64);
    }
}

// A host's os-release that is a link to nothing is there all the same.
TEST_F(ReplayEquality, ADanglingLinkIsRecordedAsThere) {
    copy_fixtures(fixtures_of(HANDHELD_DECK, tmp), tmp);
    fs::create_directories(tmp / "root/run/host");
    fs::create_symlink("/nonexistent/os-release", tmp / "root/run/host/os-release");
    const Json first = expect_tree_alike(tmp / "root");
    EXPECT_EQ(first["files"]["/run/host/os-release"]["state"], "a link to nothing");
}

// A signal that comes while the tree is built ends the build, with the tree
// removed, and then the process as it would have.
TEST(ReplayTreeBuild, ASignalStopsTheBuildAndTheTreeGoes) {
    TempDir tmp;
    Json report = {{"format", 1}, {"files", Json::object()}};
    for (int n = 0; n < 500; ++n) {
        report["files"]["/sys/class/power_supply/e" + std::to_string(n) + "/status"] = {
            {"content", "Full\n"}};
    }
    const std::string text = report.dump();
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, nullptr);
        ::raise(SIGTERM);  // waits, held, as one that comes while the tree is made
        ReplayTree tree;
        const bool built = tree.build(text);
        const char answer = built ? 'b' : 's';
        if (::write(told[1], &answer, 1) != 1) ::_exit(5);
        ::sigprocmask(SIG_UNBLOCK, &term, nullptr);
        ::_exit(built ? 3 : 4);
    }
    ::close(told[1]);
    char answer = 0;
    EXPECT_EQ(::read(told[0], &answer, 1), 1);
    ::close(told[0]);
    EXPECT_EQ(answer, 's') << "the build went on to its end";
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "the tree was left";
}

// Paths deeper than a report's are refused before anything is made, and a
// value of another type names its entry.
TEST(ReplayTreeBuild, RefusesDeepPathsAndNamesAMistypedEntry) {
    TempDir tmp;
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "/a";
    const struct {
        Json report;
        std::string error;
    } cases[] = {
        {{{"format", 1}, {"files", {{deep, {{"content", ""}}}}}}, "bad file entry"},
        {{{"format", 1}, {"directories", {{deep, {{"entries", Json::array()}}}}}},
         "bad directory entry"},
        {{{"format", 1}, {"files", {{"/proc/cpuinfo", {{"state", 5}}}}}},
         "the file entry /proc/cpuinfo: \"state\" is not a string"},
        {{{"format", 1}, {"directories", {{"/sys/class/drm", {{"state", true}}}}}},
         "the directory entry /sys/class/drm: \"state\" is not a string"},
    };
    for (const auto& c : cases) {
        ReplayTree tree;
        EXPECT_FALSE(tree.build(c.report.dump()));
        EXPECT_NE(tree.error().find(c.error), std::string::npos) << tree.error();
        EXPECT_TRUE(fs::is_empty(tmp.path())) << "the tree was left";
    }
    ::unsetenv("TMPDIR");
}

}  // namespace
