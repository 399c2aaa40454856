// The C interface end to end: on made-up machines, a C99 host
// (corvane-c-host), a Python ctypes script and a C# program read libCorvaneC
// and must print what corvane-e2e-host prints from the C++ API on the same
// machine, console lines included, query by query; then the statuses, the
// text limits and the flag buffer lengths of the C interface itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HandheldFixtures.h"
#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string CPP_HOST = E2E_HOST_PATH;
const std::string C_HOST = C_HOST_PATH;
const std::string LIBRARY_DIR = CORVANE_C_LIBRARY_DIR;

// The five machines every host of the C interface is compared on.
using machines::DESKTOP;
using machines::DOCKED_DECK;
using machines::HANDHELD_DECK;
using machines::LAPTOP;
using machines::STEAMOS_DESKTOP;

// Every query of the C interface, in one run.
const std::vector<std::string> EVERY_QUERY = {
    "cpu",      "flags", "has-flag:sse2", "has-flag:no-such-flag",
    "device",   "os",    "battery",       "docked",
    "criteria", "linux", "wine",          "hardware", "controllers"};

// The C++ query that makes the same library calls as a C interface query.
std::string cpp_twin(const std::string& query) {
    if (query == "flags" || query.rfind("has-flag:", 0) == 0) return "cpu";
    return query;
}

bool starts_with(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

// What a C interface query must print, from what its C++ twin printed: the
// cpu lines it answers (flags are a query of their own), and the same
// console lines in the same places.
std::vector<std::string> expected_for(const std::string& query,
                                      const std::vector<std::string>& cpp_lines) {
    std::vector<std::string> kept;
    for (const std::string& line : cpp_lines) {
        const bool cpu_value = starts_with(line, "cpu.") || line == "cpu=null";
        const bool flags = starts_with(line, "cpu.flags=");
        if (query == "cpu" && flags) continue;
        if (query == "flags" && cpu_value && !flags && line != "cpu=null") continue;
        if (starts_with(query, "has-flag:") && cpu_value) continue;
        kept.push_back(line);
    }
    return kept;
}

// A host's output split at its "host: query" lines; the lines before the
// first query (banner, init) are under "". Lines starting "c." are the C
// interface's own and are kept apart.
struct Output {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    std::map<std::string, std::string> own;  // "c.key" -> value
    std::string err;
};

Output parse(const MountNamespace::Result& result) {
    Output output;
    output.err = result.err;
    output.sections.push_back({"", {}});
    for (const std::string& line : lines_of(result.out)) {
        if (starts_with(line, "host: query ")) {
            output.sections.push_back({line.substr(12), {}});
        } else if (starts_with(line, "c.")) {
            const std::size_t equals = line.find('=');
            output.own[line.substr(0, equals)] =
                equals == std::string::npos ? "" : line.substr(equals + 1);
        } else {
            output.sections.back().second.push_back(line);
        }
    }
    return output;
}

MountNamespace::Result run(const MountNamespace& machine, const std::vector<std::string>& argv) {
    MountNamespace::Result result = machine.run(argv, 30000);
    EXPECT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return result;
}

// Runs `host` (argv up to its queries) and corvane-e2e-host with the C++
// twins of `queries` on `machine`, expects the same lines and console texts
// query by query, and returns the C interface host's output.
Output expect_same_as_cpp(const MountNamespace& machine, std::vector<std::string> host,
                          const std::vector<std::string>& queries, bool init = true) {
    std::vector<std::string> cpp = {CPP_HOST};
    if (!init) {
        cpp.push_back("--no-init");
        host.push_back("--no-init");
    }
    for (const std::string& query : queries) {
        cpp.push_back(cpp_twin(query));
        host.push_back(query);
    }
    const Output expected = parse(run(machine, cpp));
    const Output got = parse(run(machine, host));

    EXPECT_EQ(got.sections.size(), expected.sections.size());
    for (std::size_t i = 0; i < std::min(got.sections.size(), expected.sections.size()); ++i) {
        const std::string& query = got.sections[i].first;
        const std::vector<std::string> want =
            i == 0 ? expected.sections[i].second : expected_for(query, expected.sections[i].second);
        EXPECT_EQ(got.sections[i].second, want) << "query " << (i == 0 ? "(start)" : query);
    }
    EXPECT_EQ(got.err, expected.err);
    return got;
}

// The value of a "key=value" line of the C++ host on `machine`.
std::string cpp_value(const MountNamespace& machine, const std::string& query,
                      const std::string& key) {
    for (const std::string& line : lines_of(run(machine, {CPP_HOST, query}).out)) {
        if (starts_with(line, key + "=")) return line.substr(key.size() + 1);
    }
    return "<no " + key + ">";
}

class CInterface : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

class CInterfaceOnMachine : public CInterface, public testing::WithParamInterface<Machine> {};

TEST_P(CInterfaceOnMachine, AnswersAndPrintsAsTheCppApi) {
    MountNamespace machine(fixtures_of(GetParam(), tmp));
    const Output c = expect_same_as_cpp(machine, {C_HOST}, EVERY_QUERY);

    for (const char* query :
         {"cpu", "device", "os", "battery", "criteria", "hardware", "controllers"}) {
        EXPECT_EQ(c.own.at(std::string("c.") + query + ".status"), "CV_OK") << query;
    }
    const std::string flags = cpp_value(machine, "cpu", "cpu.flags");
    EXPECT_EQ(c.own.at("c.flags.needed"), std::to_string(flags.size() + 1));
    EXPECT_EQ(c.own.at("c.has_flag.sse2"),
              (" " + flags + " ").find(" sse2 ") != std::string::npos ? "1" : "0");
    EXPECT_EQ(c.own.at("c.has_flag.no-such-flag"), "0");

    // The score is the weights of the criteria the C++ platform object affirms.
    EXPECT_EQ(c.own.at("c.criteria.weights"), "3 4 3 1 2 3");
    EXPECT_EQ(c.own.at("c.criteria.threshold"), "9");
    const std::vector<std::pair<const char*, int>> weights = {
        {"charging", 3}, {"external_monitor", 4}, {"native_resolution", 3}, {"keyboard", 1},
        {"mouse", 2},    {"controller", 3}};
    int score = 0;
    for (const auto& [name, weight] : weights) {
        const bool holds = cpp_value(machine, "criteria", std::string("criteria.") + name) == "1";
        if (holds != (std::string(name) == "native_resolution")) score += weight;
    }
    EXPECT_EQ(c.own.at("c.criteria.score"), std::to_string(score));
    // Version 2's field: the C++ judgement on the same machine.
    EXPECT_EQ(c.own.at("c.criteria.docked"), cpp_value(machine, "docked", "docked"));
}

INSTANTIATE_TEST_SUITE_P(Machines, CInterfaceOnMachine,
                         testing::Values(DESKTOP, LAPTOP, DOCKED_DECK, HANDHELD_DECK,
                                         STEAMOS_DESKTOP),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

// Every machine of the handheld table, at a desk and in the hand: the C
// record line for line the C++ one, docked as the C++ judgement.
class CInterfaceOnHandheld : public CInterface,
                             public testing::WithParamInterface<handhelds::Machine> {};

TEST_P(CInterfaceOnHandheld, HardwareAsTheCppApi) {
    for (handhelds::Situation s :
         {handhelds::Situation::AT_A_DESK, handhelds::Situation::IN_THE_HAND}) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir files;
        MountNamespace machine(fixtures_of(GetParam(), s, files));
        const Output c = expect_same_as_cpp(machine, {C_HOST}, {"hardware", "docked", "controllers"});
        EXPECT_EQ(c.own.at("c.hardware.status"), "CV_OK");
        EXPECT_EQ(c.own.at("c.controllers.status"), "CV_OK");

        // cv_get_dock_signals is get_dock_signals(), criterion by criterion.
        const Output signals = parse(run(machine, {CPP_HOST, "signals"}));
        const Output criteria = parse(run(machine, {C_HOST, "criteria"}));
        ASSERT_EQ(signals.sections.size(), 2u);
        ASSERT_EQ(criteria.sections.size(), 2u);
        std::map<std::string, std::string> cpp;
        for (const std::string& line : signals.sections[1].second) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos) cpp[line.substr(0, equals)] = line.substr(equals + 1);
        }
        const std::vector<std::pair<const char*, const char*>> names = {
            {"charging", "charging"},      {"external_monitor", "external monitor"},
            {"keyboard", "keyboard"},      {"native_resolution", "non-native resolution"},
            {"mouse", "mouse"},            {"controller", "external controller"}};
        std::map<std::string, std::string> from_c;
        for (const std::string& line : criteria.sections[1].second) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos) from_c[line.substr(0, equals)] = line.substr(equals + 1);
        }
        for (const auto& [key, label] : names) {
            std::string value = from_c["criteria." + std::string(key)];
            if (std::string(key) == "native_resolution") value = value == "1" ? "0" : "1";
            EXPECT_EQ(cpp["signals." + std::string(label)].substr(0, 1), value) << label;
        }
        const std::string score = cpp["signals.score"];
        EXPECT_EQ(criteria.own.at("c.criteria.score"), score.substr(0, score.find('/')));
        EXPECT_EQ(criteria.own.at("c.criteria.docked"), cpp["signals.docked"]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CInterfaceOnHandheld, testing::ValuesIn(handhelds::machines()),
                         [](const testing::TestParamInfo<handhelds::Machine>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CInterface, BeforeInitEveryQueryFailsAsTheCppApi) {
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    const Output c = expect_same_as_cpp(machine, {C_HOST}, EVERY_QUERY, false);
    for (const char* query :
         {"cpu", "device", "os", "battery", "criteria", "hardware", "controllers"}) {
        EXPECT_EQ(c.own.at(std::string("c.") + query + ".status"), "CV_NOT_INITIALISED") << query;
    }
    EXPECT_EQ(c.own.at("c.flags.needed"), "0");
    EXPECT_EQ(c.own.at("c.has_flag.sse2"), "0");
}

// Null pointers and sizes below the first version are refused before any
// library call; accepted sizes fill no more than the struct and report the
// bytes filled (corvane-c-host checks each case).
TEST_F(CInterface, BadArgumentsAreRefusedWithoutACall) {
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    const Output after_init = parse(run(machine, {C_HOST, "arguments"}));
    EXPECT_EQ(after_init.own.count("c.arguments"), 1u) << run(machine, {C_HOST, "arguments"}).out;

    const MountNamespace::Result before = run(machine, {C_HOST, "--no-init", "arguments"});
    EXPECT_EQ(parse(before).own.count("c.arguments"), 1u) << before.out;
    // Four record functions with a C++ twin, six accepted sizes each: one
    // call, and so one notice, each; the refused calls print nothing.
    const std::vector<std::string> lines = lines_of(before.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Failed to get platform utilities!"), 24);
}

TEST_F(CInterface, VersionIsTheCppLibrarys) {
    const Output c =
        parse(run(MountNamespace({}), {C_HOST, "--no-init", "version", "header-version"}));
    EXPECT_EQ(c.own.at("c.version"), CORVANE_PROJECT_VERSION);
    // The header's numbers are those of the library built with it.
    EXPECT_EQ(c.own.at("c.header_version"), c.own.at("c.version"));
}

// Model names at and past the 127 bytes a cv_cpu holds: cut before the
// character that does not fit whole.
struct LongText {
    const char* name;
    std::string text;
    std::string stored;
    const char* status;
};

const std::string E_ACUTE = "\xc3\xa9";           // 2 bytes
const std::string GRINNING = "\xf0\x9f\x98\x80";  // 4 bytes

const LongText MODEL_NAMES[] = {
    {"Fits", std::string(127, 'x'), std::string(127, 'x'), "CV_OK"},
    {"OneByteTooLong", std::string(128, 'x'), std::string(127, 'x'), "CV_TRUNCATED"},
    {"TwoByteCharacterFits", std::string(125, 'x') + E_ACUTE, std::string(125, 'x') + E_ACUTE,
     "CV_OK"},
    {"TwoByteCharacterAcrossTheEnd", std::string(126, 'x') + E_ACUTE + "yz", std::string(126, 'x'),
     "CV_TRUNCATED"},
    {"FourByteCharacterAcrossTheEnd", std::string(124, 'x') + GRINNING, std::string(124, 'x'),
     "CV_TRUNCATED"},
    {"WholeCharactersUpToTheEnd", std::string(123, 'x') + GRINNING + "z",
     std::string(123, 'x') + GRINNING, "CV_TRUNCATED"},
};

class ModelName : public CInterface, public testing::WithParamInterface<LongText> {};

TEST_P(ModelName, IsCutAtACharacterBoundary) {
    const LongText& t = GetParam();
    const std::string cpuinfo =
        tmp.write("cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: " + t.text +
                                 "\ncpu cores\t: 4\nflags\t\t: fpu sse2\n");
    MountNamespace machine({{"/proc/cpuinfo", cpuinfo}});
    ASSERT_EQ(cpp_value(machine, "cpu", "cpu.model_name"), t.text);

    const Output c = parse(run(machine, {C_HOST, "cpu"}));
    EXPECT_EQ(c.own.at("c.cpu.status"), t.status);
    const std::vector<std::string>& lines = c.sections.at(1).second;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cpu.model_name=" + t.stored), lines.end());
    // The other fields are filled all the same.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cpu.vendor_id=AuthenticAMD"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cpu.flag_count=2"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ModelName, testing::ValuesIn(MODEL_NAMES),
                         [](const testing::TestParamInfo<LongText>& info) {
                             return std::string(info.param.name);
                         });

// Inside Steam's runtime container on a Steam Deck whose processor the table
// does not know: the OS record and the SteamOS fallback are the host's, as
// through the C++ API.
TEST_F(CInterface, InsideAContainerAnswersForTheHost) {
    const std::string fixtures = CORVANE_FIXTURES_DIR;
    const Machine future_deck = {"FutureDeckInSniper",
                                 "amd-ryzen7-2700x-desktop-16t.cpuinfo",
                                 "steamrt-3-sniper.os-release",
                                 DECK_DISCHARGING,
                                 "steam-deck-handheld",
                                 "steam-deck-handheld.devices",
                                 "steam-deck-lcd"};
    std::map<std::string, std::string> map = fixtures_of(future_deck, tmp);
    map["/usr/lib/os-release"] = fixtures + "/os-release/steamrt-3-sniper.os-release";
    map["/run/host/os-release"] = fixtures + "/os-release/steamos-3.6.20.os-release";
    MountNamespace machine(map);
    const Output c = expect_same_as_cpp(machine, {C_HOST}, {"device", "os"});
    ASSERT_EQ(c.sections.size(), 3u);
    const std::vector<std::string>& device = c.sections[1].second;
    EXPECT_NE(std::find(device.begin(), device.end(), "device.steam_deck_model=UNKNOWN"),
              device.end());
    const std::vector<std::string>& os = c.sections[2].second;
    EXPECT_NE(std::find(os.begin(), os.end(), "os.name=SteamOS"), os.end());
    EXPECT_NE(std::find(os.begin(), os.end(), "os.version_id=3.6.20"), os.end());
}

// An Arm machine whose processors run 4 threads a core: cv_get_cpu counts
// its cores by the topology files as get_cpu_info does.
TEST_F(CInterface, ArmCoresByTheTopologyFilesAsTheCppApi) {
    const std::string fixtures = CORVANE_FIXTURES_DIR;
    MountNamespace machine(
        {{"/proc/cpuinfo", fixtures + "/cpuinfo/made-up-cavium-thunderx2-smt4-16t.cpuinfo"},
         {"/sys/devices/system/cpu", fixtures + "/topology/made-up-cavium-thunderx2-smt4-16t"}});
    const Output c = expect_same_as_cpp(machine, {C_HOST}, {"cpu", "flags"});
    ASSERT_EQ(c.sections.size(), 3u);
    const std::vector<std::string>& cpu = c.sections[1].second;
    EXPECT_NE(std::find(cpu.begin(), cpu.end(), "cpu.physical_cores=4"), cpu.end());
    EXPECT_NE(std::find(cpu.begin(), cpu.end(), "cpu.logical_cores=16"), cpu.end());
    EXPECT_EQ(c.own.at("c.cpu.status"), "CV_OK");
}

TEST_F(CInterface, LongOsFieldsAreCutAndTheRestFilled) {
    const std::string pretty(200, 'p');
    const std::string os_release =
        tmp.write("os-release", "NAME=\"" + std::string(130, 'n') +
                                    "\"\nVERSION=\"12 (x)\"\nID=" + std::string(70, 'i') +
                                    "\nPRETTY_NAME=\"" + pretty + "\"\nVARIANT_ID=steamdeck\n");
    MountNamespace machine({{"/etc/os-release", os_release}});
    const Output c = parse(run(machine, {C_HOST, "os"}));
    EXPECT_EQ(c.own.at("c.os.status"), "CV_TRUNCATED");
    EXPECT_EQ(
        c.sections.at(1).second,
        (std::vector<std::string>{
            "os.name=" + std::string(127, 'n'), "os.version=12", "os.id=" + std::string(63, 'i'),
            "os.version_id=", "os.version_codename=", "os.pretty_name=" + std::string(127, 'p'),
            "os.variant_id=steamdeck", "host: after"}));
}

// A flags list longer than the buffer: whole words, terminated, and the size
// the whole list needs; at every length (checked by corvane-c-host).
TEST_F(CInterface, FlagsLongerThanTheBufferAreWholeWords) {
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    const std::string flags = cpp_value(machine, "cpu", "cpu.flags");
    ASSERT_GT(flags.size(), 20u);
    const std::string needed = std::to_string(flags.size() + 1);

    const std::string first_words = flags.substr(0, flags.rfind(' ', 19));
    for (const auto& [size, text] : std::vector<std::pair<std::string, std::string>>{
             {"0", ""}, {"1", ""}, {"20", first_words}, {needed, flags}}) {
        const Output c = parse(run(machine, {C_HOST, "flags-in:" + size}));
        EXPECT_EQ(c.own.at("c.flags.needed"), needed) << size;
        EXPECT_EQ(c.own.at("c.flags.text"), text) << size;
    }
    const MountNamespace::Result every = run(machine, {C_HOST, "flag-lengths"});
    EXPECT_EQ(parse(every).own.count("c.flag_lengths"), 1u) << every.out;
}

// Every text of a query goes to the host's C sink instead, in the order and
// on the stream it would have been written, and no other call is made.
TEST_F(CInterface, ConsoleSinkTakesEveryTextOfAQuery) {
    std::map<std::string, std::string> files = fixtures_of(STEAMOS_DESKTOP, tmp);
    // An os-release with no version number in VERSION or VERSION_ID: the OS
    // query writes its error line.
    files["/etc/os-release"] =
        std::string(CORVANE_FIXTURES_DIR) + "/os-release/arch-rolling.os-release";
    MountNamespace machine(files);
    const std::vector<std::string> queries = {"device", "os", "docked", "cpu"};
    std::vector<std::string> plain = {C_HOST}, sunk = {C_HOST};
    for (const std::string& query : queries) {
        plain.push_back(query);
        sunk.push_back("sink:" + query);
    }
    const MountNamespace::Result without = run(machine, plain);
    const MountNamespace::Result with = run(machine, sunk);
    ASSERT_NE(without.err, "");
    EXPECT_EQ(with.err, "");

    // The host's own lines carry a key (or are its markers); the rest are
    // the library's. corvane-c-host prints each text escaped, "\n" and all.
    auto is_hosts = [](const std::string& line) {
        return starts_with(line, "host: ") || line.find('=') != std::string::npos;
    };
    std::vector<std::string> host_lines, library_out, library_err;
    for (const std::string& line : lines_of(without.out)) {
        if (is_hosts(line)) {
            host_lines.push_back(line);
        } else {
            library_out.push_back(line + "\\n");
        }
    }
    for (const std::string& line : lines_of(without.err)) library_err.push_back(line + "\\n");

    std::vector<std::string> host_lines_with_sink, sink_out, sink_err;
    for (std::string line : lines_of(with.out)) {
        if (starts_with(line, "c.sink.out=")) {
            sink_out.push_back(line.substr(11));
        } else if (starts_with(line, "c.sink.err=")) {
            sink_err.push_back(line.substr(11));
        } else if (is_hosts(line)) {
            if (starts_with(line, "host: query sink:")) line.erase(12, 5);
            host_lines_with_sink.push_back(line);
        }
    }
    // The banner of cv_init comes before the sink is set.
    ASSERT_FALSE(library_out.empty());
    library_out.erase(library_out.begin());
    EXPECT_EQ(sink_out, library_out);
    EXPECT_EQ(sink_err, library_err);
    EXPECT_EQ(host_lines_with_sink, host_lines);
}

TEST_F(CInterface, ConsoleSinksCanBeReplacedAndIgnoreReplacingThemselves) {
    const MountNamespace::Result r = run(MountNamespace({}), {C_HOST, "sink-swaps"});
    EXPECT_EQ(parse(r).own.count("c.sink_swaps"), 1u) << r.out;
}

// The environment a script host needs to load libCorvaneC.so.1 by its SONAME
// from the build tree; in a sanitizer build the runtime the library was built
// with must come first, and the interpreter's own leaks are not ours.
std::vector<std::string> script_host(const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"/usr/bin/env", "LD_LIBRARY_PATH=" + LIBRARY_DIR};
    const std::string preload = CORVANE_SANITIZER_PRELOAD;
    if (!preload.empty()) {
        argv.push_back("LD_PRELOAD=" + preload);
        const char* options = std::getenv("ASAN_OPTIONS");
        argv.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0");
    }
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

const std::vector<std::string> SCRIPT_QUERIES = {"cpu",   "flags",   "has-flag:sse2", "device",
                                                 "os",    "battery", "docked",        "criteria",
                                                 "linux", "wine"};

// C threads still asking while main returns: every answer they get before
// the process ends is a real one, and nothing breaks (the sanitizer presets
// run this too). Where exit catches them differs from run to run.
TEST_F(CInterface, ThreadsQueryingAcrossTheReturnFromMain) {
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    for (int run_number = 0; run_number < 10; ++run_number) {
        const MountNamespace::Result result = run(machine, {C_EXIT_HOST_PATH});
        EXPECT_EQ(result.out, "Corvane V" CORVANE_PROJECT_VERSION " ready\nc.exit=leaving\n");
        EXPECT_EQ(result.err, "");
        if (HasFailure()) break;
    }
}

TEST_F(CInterface, PythonCtypesReadsADockedDeckAsTheCppApi) {
    const std::string skip = CORVANE_PYTHON_SKIP;
    if (!skip.empty()) GTEST_SKIP() << skip;
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    const Output py = expect_same_as_cpp(
        machine, script_host({CORVANE_PYTHON, CORVANE_C_TESTS_DIR "/ctypes_host.py"}),
        SCRIPT_QUERIES);
    EXPECT_EQ(py.own.at("c.criteria.score"), "16");
    EXPECT_EQ(py.own.at("c.device.status"), "CV_OK");
    EXPECT_EQ(py.own.at("c.has_flag.sse2"), "1");
}

// A handheld at a desk through ctypes: the hardware record as the C++ API's.
TEST_F(CInterface, PythonCtypesReadsAHandheldsRecordAsTheCppApi) {
    const std::string skip = CORVANE_PYTHON_SKIP;
    if (!skip.empty()) GTEST_SKIP() << skip;
    MountNamespace machine(
        fixtures_of(handhelds::machine("GpdWinMini"), handhelds::Situation::AT_A_DESK, tmp));
    const Output py = expect_same_as_cpp(
        machine, script_host({CORVANE_PYTHON, CORVANE_C_TESTS_DIR "/ctypes_host.py"}),
        {"hardware", "docked"});
    EXPECT_EQ(py.own.at("c.hardware.status"), "CV_OK");
}

TEST_F(CInterface, CSharpPInvokeReadsADockedDeckAsTheCppApi) {
    const std::string program = CORVANE_CSHARP_HOST;
    if (program.empty()) GTEST_SKIP() << "no C# compiler (mono-mcs) when configured";
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    const Output cs =
        expect_same_as_cpp(machine, script_host({CORVANE_MONO, program}), SCRIPT_QUERIES);
    EXPECT_EQ(cs.own.at("c.criteria.score"), "16");
    EXPECT_EQ(cs.own.at("c.device.status"), "CV_OK");

    // Its sink, a delegate the library calls back, takes what the C host's sink takes.
    std::vector<std::string> c_host = {C_HOST}, cs_host = script_host({CORVANE_MONO, program});
    for (const char* query : {"sink:device", "sink:docked", "sink:os"}) {
        c_host.push_back(query);
        cs_host.push_back(query);
    }
    EXPECT_EQ(lines_of(run(machine, cs_host).out), lines_of(run(machine, c_host).out));

    // The four watch functions through P/Invoke, with version 2 of the struct.
    const std::vector<std::string> watch =
        lines_of(run(machine, script_host({CORVANE_MONO, program, "watch"})).out);
    const std::string check = "c.watch.check=CV_OK changed=0 size=64 score=16 docked=1";
    EXPECT_EQ(std::count(watch.begin(), watch.end(), "c.watch.open=CV_OK"), 1);
    EXPECT_EQ(std::count(watch.begin(), watch.end(), check), 2) << watch.size();
}

}  // namespace
