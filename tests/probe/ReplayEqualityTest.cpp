// A machine report, rebuilt by the probe's replay and reported again, gives
// the same answers, texts, files and listings: what the privacy rules take
// out or replace never changes an answer, and their stand-ins stay as they
// are the second time. Every fixture machine of the end-to-end tests, and a
// Steam Deck with each fixture and corpus file in turn, in one process (the
// library's root set to each machine's tree, then to its replay's).
#include <gtest/gtest.h>

#include <CorvaneLib/CorvaneLib.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Machines.h"
#include "PlatformChoice.h"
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

// The machine's report and that of its replay agree in all they say.
void expect_replay_alike(const std::map<std::string, std::string>& fixtures) {
    TempDir tmp;
    for (const auto& [path, source] : fixtures) {
        if (!source.empty() && source != "/dev/null") tmp.copy(source, "root" + path);
    }
    const std::string first_text = report_below(tmp / "root");
    const Json first = Json::parse(first_text, nullptr, false);
    ASSERT_TRUE(first.is_object()) << first_text.substr(0, 300);
    ReplayTree tree;
    ASSERT_TRUE(tree.build(first_text)) << tree.error();
    EXPECT_EQ(tree.not_rebuilt(), std::vector<std::string>{});
    const Json again = Json::parse(report_below(tree.root()), nullptr, false);
    ASSERT_TRUE(again.is_object());
    for (const char* key : {"answers", "texts", "system", "files", "directories"}) {
        EXPECT_EQ(again[key], first[key]) << key;
    }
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

}  // namespace
