// The bindings (bindings/python, csharp, rust, node) end to end: on made-up machines, a host
// program of each binding, written against its public names, must print what corvane-c-host
// prints from the C interface on the same machine, query by query, console lines included; the
// dock watch through each binding follows a dock; a missing library is a clear error.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string C_HOST = C_HOST_PATH;
const std::string LIBRARY_DIR = CORVANE_C_LIBRARY_DIR;
const std::string FIXTURES = CORVANE_FIXTURES_DIR;

struct Binding {
    const char* name;
    std::vector<std::string> command;  // the host, before its queries
    std::string skip;                  // why it cannot run here, or empty
};

void PrintTo(const Binding& binding, std::ostream* os) { *os << binding.name; }

// The environment every host runs in: the library by its name from the build tree.
std::vector<std::string> with_env(std::vector<std::string> env, const std::vector<std::string>& argv) {
    // Node warns on standard error where the certificates its environment names are missing.
    std::vector<std::string> all = {"/usr/bin/env", "-u", "NODE_EXTRA_CA_CERTS"};
    all.insert(all.end(), env.begin(), env.end());
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

const std::vector<Binding>& bindings() {
    static const std::vector<Binding> all = {
        {"Python",
         {CORVANE_PYTHON, BINDINGS_TESTS_DIR "/python_host.py"},
         CORVANE_PYTHON_SKIP},
        {"CSharp", {CORVANE_MONO, CORVANE_CSHARP_HOST}, CORVANE_CSHARP_SKIP},
        {"Rust", {CORVANE_RUST_HOST}, CORVANE_RUST_SKIP},
        {"Node", {CORVANE_NODE, "--expose-gc", BINDINGS_TESTS_DIR "/node_host.js"}, CORVANE_NODE_SKIP},
    };
    return all;
}

// Why `binding` cannot run here, or empty; the Node package is installed by a test of its own.
std::string skip_reason(const Binding& binding) {
    if (!binding.skip.empty()) return binding.skip;
    if (std::string(binding.name) == "Node" &&
        ::access(CORVANE_NODE_PACKAGE "/node_modules/koffi/package.json", R_OK) != 0) {
        return "koffi is not installed (bindings.NodePackage: npm ci found no npm registry?)";
    }
    return "";
}

std::vector<std::string> host_env() {
    return {"LD_LIBRARY_PATH=" + LIBRARY_DIR, "PYTHONPATH=" BINDINGS_DIR "/python",
            "CORVANE_NODE_PACKAGE=" CORVANE_NODE_PACKAGE, "PYTHONDONTWRITEBYTECODE=1"};
}

bool starts_with(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

MountNamespace::Result run(const MountNamespace& machine, const std::vector<std::string>& argv) {
    MountNamespace::Result result = machine.run(argv, 60000);
    EXPECT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return result;
}

// corvane-c-host's lines without those a binding has no counterpart for: the status of a call
// that answered (a binding returns the record) and the size the flag list needed. CV_TRUNCATED
// is the record's flag: `c.QUERY.truncated=1`.
std::vector<std::string> comparable(const std::string& out) {
    std::vector<std::string> kept;
    for (const std::string& line : lines_of(out)) {
        if (starts_with(line, "c.flags.needed=")) continue;
        const std::size_t status = line.find(".status=");
        if (starts_with(line, "c.") && status != std::string::npos) {
            const std::string value = line.substr(status + 8);
            if (value == "CV_OK") continue;
            if (value == "CV_TRUNCATED") {
                kept.push_back(line.substr(0, status) + ".truncated=1");
                continue;
            }
        }
        kept.push_back(line);
    }
    return kept;
}

// The hardware lines a binding host prints, from the C interface itself in a process on
// `machine`; cv_get_hardware is looked up, as the bindings do, so that this test serves a
// library with it and one without.
struct HardwareRecord {
    uint32_t size;
    int32_t form_factor, known;
    char vendor[64], model[64];
    int32_t controller_vendor_id, controller_product_id, panel_width, panel_height,
        panel_orientation, panel_refresh_hz, panel_width_mm, panel_height_mm, docked;
};

std::vector<std::string> hardware_from_c(const MountNamespace& machine) {
    const MountNamespace::Result r = machine.call([] {
        void* library = ::dlopen((LIBRARY_DIR + "/libCorvaneC.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return 3;
        auto init = reinterpret_cast<int32_t (*)()>(::dlsym(library, "cv_init"));
        auto get = reinterpret_cast<int32_t (*)(HardwareRecord*)>(::dlsym(library, "cv_get_hardware"));
        init();
        std::fflush(stdout);
        if (get == nullptr) {
            std::printf("hardware=null\nc.hardware.status=CV_NOT_IN_LIBRARY\n");
            return 0;
        }
        HardwareRecord h{};
        h.size = sizeof h;
        const int32_t status = get(&h);
        if (status != 0 && status != 4) {
            std::printf("hardware=null\nc.hardware.status=%d\n", status);
            return 0;
        }
        std::printf("hardware.form_factor=%d\nhardware.known=%d\nhardware.vendor=%s\n"
                    "hardware.model=%s\n",
                    h.form_factor, h.known, h.vendor, h.model);
        const std::pair<const char*, int32_t> numbers[] = {
            {"controller_vendor_id", h.controller_vendor_id},
            {"controller_product_id", h.controller_product_id},
            {"panel_width", h.panel_width},
            {"panel_height", h.panel_height},
            {"panel_orientation", h.panel_orientation},
            {"panel_refresh_hz", h.panel_refresh_hz},
            {"panel_width_mm", h.panel_width_mm},
            {"panel_height_mm", h.panel_height_mm},
            {"docked", h.docked}};
        for (const auto& [name, value] : numbers) std::printf("hardware.%s=%d\n", name, value);
        if (status == 4) std::printf("c.hardware.truncated=1\n");
        std::fflush(stdout);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(r.out)) {
        if (starts_with(line, "hardware") || starts_with(line, "c.hardware")) lines.push_back(line);
    }
    return lines;
}

// The lines of one query's section ("host: query NAME" up to the next).
std::vector<std::string> section(const std::string& out, const std::string& query) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : lines_of(out)) {
        if (starts_with(line, "host: ")) {
            inside = line == "host: query " + query;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

class BindingTest : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

class BindingOnMachine : public BindingTest,
                         public testing::WithParamInterface<std::tuple<Binding, Machine>> {};

const std::vector<std::string> QUERIES = {
    "cpu",  "flags",    "has-flag:sse2", "has-flag:no-such-flag", "device",     "os", "battery",
    "docked", "criteria", "linux",       "wine",                  "sink:device", "sink:os",
    "controllers"};

TEST_P(BindingOnMachine, AnswersAsTheCInterface) {
    const auto& [binding, machine_kind] = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    MountNamespace machine(fixtures_of(machine_kind, tmp));

    for (bool init : {true, false}) {
        std::vector<std::string> c = {C_HOST}, host = with_env(host_env(), binding.command);
        if (!init) {
            c.push_back("--no-init");
            host.push_back("--no-init");
        }
        c.insert(c.end(), QUERIES.begin(), QUERIES.end());
        host.insert(host.end(), QUERIES.begin(), QUERIES.end());
        const MountNamespace::Result expected = run(machine, c);
        const MountNamespace::Result got = run(machine, host);
        EXPECT_EQ(lines_of(got.out), comparable(expected.out)) << (init ? "" : "before init");
        EXPECT_EQ(got.err, expected.err);
    }

    // The record the C interface may not have yet: its answer, or the clear error.
    const MountNamespace::Result got =
        run(machine, with_env(host_env(), [&] {
                std::vector<std::string> argv = binding.command;
                argv.push_back("hardware");
                argv.push_back("version");
                return argv;
            }()));
    EXPECT_EQ(section(got.out, "hardware"), hardware_from_c(machine));
    EXPECT_EQ(section(got.out, "version"),
              std::vector<std::string>{"c.version=" CORVANE_PROJECT_VERSION});
}

std::string test_name(const testing::TestParamInfo<std::tuple<Binding, Machine>>& info) {
    return std::string(std::get<0>(info.param).name) + "On" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Machines, BindingOnMachine,
                         testing::Combine(testing::ValuesIn(bindings()),
                                          testing::Values(machines::DOCKED_DECK,
                                                          machines::HANDHELD_DECK,
                                                          machines::DESKTOP)),
                         test_name);

class BindingAlone : public BindingTest, public testing::WithParamInterface<Binding> {};

// What a dock does to the handheld Deck's files, then the kernel's events for it, injected by
// corvane-watch-host into the namespace's network.
const std::vector<std::string> DOCKING = {
    "write:/sys/class/power_supply/BAT1/status=Charging\\n",
    "write:/sys/class/power_supply/ACAD/online=1\\n",
    "write:/sys/class/drm/card0-DP-1/status=connected\\n",
    "write:/sys/class/drm/card0-DP-1/enabled=enabled\\n",
    "write:/sys/class/drm/card0-eDP-1/enabled=disabled\\n",
    "event:change:drm",
    "event:change:power_supply",
};

// Open, an idle check, a dock (files and events), the change, an idle check again, closed;
// then 1,000 watches opened and closed: no descriptor left open.
TEST_P(BindingAlone, WatchFollowsADock) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    if (!MountNamespace::network_available()) {
        GTEST_SKIP() << "needs root for private mount and network namespaces";
    }
    std::map<std::string, std::string> fixtures = fixtures_of(machines::HANDHELD_DECK, tmp);
    fixtures["/sys/class/drm"] = tmp.copy(FIXTURES + "/drm/steam-deck-handheld", "drm");
    std::string script = "exec " WATCH_HOST_PATH;
    for (const std::string& command : DOCKING) script += " '" + command + "'";
    const std::string dock = tmp.write("dock.sh", script + " >/dev/null\n");

    std::vector<std::string> env = host_env();
    env.push_back("CORVANE_DOCK_SCRIPT=" + dock);
    std::vector<std::string> argv = with_env(env, binding.command);
    argv.push_back("watch");
    argv.push_back("churn:1000");

    // The machine's own device events reach the namespace too; they change none of these
    // files, so they change no answer here.
    const MountNamespace::Result r = run(MountNamespace(fixtures, MountNamespace::Network::PRIVATE), argv);
    if (r.out.find("watch.docking exit=1") != std::string::npos) {
        GTEST_SKIP() << "this kernel takes no injected device events";
    }
    EXPECT_EQ(section(r.out, "watch"), (std::vector<std::string>{
                                           "watch.open fd=yes",
                                           "watch.idle changed=0 docked=0 score=0",
                                           "watch.docking exit=0",
                                           "watch.docked changed=1 docked=1 score=10",
                                           "watch.again changed=0 docked=1 score=10",
                                           "watch.closed=1",
                                       }));
    EXPECT_EQ(section(r.out, "churn:1000"), std::vector<std::string>{"churn open_fds_grew=0"});
}

// A library older than the binding (no cv_get_hardware, cv_dock_signals of the struct's first
// version): every other answer as the C interface's, `docked` of the signals "not filled" (null,
// not false), the hardware record "not available in this library".
TEST_P(BindingAlone, AnOlderLibraryServesTheRest) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    MountNamespace machine(fixtures_of(machines::DOCKED_DECK, tmp));
    const std::vector<std::string> queries = {"device", "criteria", "docked"};
    std::vector<std::string> c = {C_HOST};
    c.insert(c.end(), queries.begin(), queries.end());
    std::vector<std::string> expected;
    for (const std::string& line : comparable(run(machine, c).out)) {
        if (line == "host: after") {
            for (const char* more :
                 {"host: query hardware", "hardware=null", "c.hardware.status=CV_NOT_IN_LIBRARY",
                  "host: query controllers", "controllers=null",
                  "c.controllers.status=CV_NOT_IN_LIBRARY"}) {
                expected.push_back(more);
            }
        }
        expected.push_back(line == "c.criteria.docked=1" ? "c.criteria.docked=null" : line);
    }
    ASSERT_NE(std::find(expected.begin(), expected.end(), "docked=1"), expected.end());

    std::vector<std::string> env = host_env();
    env[0] = "LD_LIBRARY_PATH=" OLDER_LIBRARY_DIR;
    std::vector<std::string> argv = with_env(env, binding.command);
    argv.insert(argv.end(), queries.begin(), queries.end());
    argv.push_back("hardware");
    argv.push_back("controllers");
    EXPECT_EQ(lines_of(run(machine, argv).out), expected);
}

// The first release's library (the first C interface: no watch, no machine report, no hardware
// record): the program starts, and each of those says "not available in this library".
TEST_P(BindingAlone, AFirstReleaseLibrarySaysWhatItLacks) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    std::vector<std::string> env = host_env();
    env[0] = "LD_LIBRARY_PATH=" FIRST_LIBRARY_DIR;
    std::vector<std::string> argv = with_env(env, binding.command);
    for (const char* query : {"report", "watch-open", "hardware", "controllers", "linux"}) {
        argv.push_back(query);
    }
    const std::string out = run(MountNamespace({}), argv).out;
    EXPECT_EQ(section(out, "report"),
              (std::vector<std::string>{"report=null", "c.report.status=CV_NOT_IN_LIBRARY"}));
    EXPECT_EQ(section(out, "watch-open"),
              (std::vector<std::string>{"watch=null", "c.watch.status=CV_NOT_IN_LIBRARY"}));
    EXPECT_EQ(section(out, "hardware"),
              (std::vector<std::string>{"hardware=null", "c.hardware.status=CV_NOT_IN_LIBRARY"}));
    EXPECT_EQ(section(out, "controllers"),
              (std::vector<std::string>{"controllers=null",
                                        "c.controllers.status=CV_NOT_IN_LIBRARY"}));
    EXPECT_EQ(section(out, "linux"), std::vector<std::string>{"linux=1"});
}

// A text longer than its field (an os-release PRETTY_NAME of 200 bytes): cut as C cuts it, and
// the record says so, as CV_TRUNCATED does.
TEST_P(BindingAlone, ACutTextIsSaid) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    std::map<std::string, std::string> fixtures = fixtures_of(machines::DESKTOP, tmp);
    fixtures["/etc/os-release"] =
        tmp.write("os-release", "NAME=Debian\nPRETTY_NAME=\"" + std::string(200, 'x') + "\"\n");
    MountNamespace machine(fixtures);
    const std::vector<std::string> expected = comparable(run(machine, {C_HOST, "os"}).out);
    ASSERT_NE(std::find(expected.begin(), expected.end(), "c.os.truncated=1"), expected.end());
    std::vector<std::string> argv = with_env(host_env(), binding.command);
    argv.push_back("os");
    EXPECT_EQ(lines_of(run(machine, argv).out), expected);
}

// A flag name with a NUL inside ("sse2\0x"): C would read "sse2"; the bindings refuse it (Rust
// answers false, as for any name C cannot take).
TEST_P(BindingAlone, AFlagNameWithANulIsRefused) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    MountNamespace machine(fixtures_of(machines::DESKTOP, tmp));
    std::vector<std::string> argv = with_env(host_env(), binding.command);
    argv.push_back("has-flag:sse2");
    argv.push_back("has-flag-nul");
    const std::string out = run(machine, argv).out;
    ASSERT_EQ(section(out, "has-flag:sse2").back(), "c.has_flag.sse2=1");
    EXPECT_EQ(section(out, "has-flag-nul"),
              std::vector<std::string>{std::string(binding.name) == "Rust" ? "c.has_flag_nul=0"
                                                                           : "c.has_flag_nul=error"});
}

// A thread in check() while another closes the watch, 200 times: the binding makes the close wait
// for the check; later checks are the language's "closed" error. (A Rust watch is checked through
// &mut and dropped by its owner; a Node watch belongs to one thread.)
TEST_P(BindingAlone, ACloseDuringACheckWaitsForIt) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    const std::string name = binding.name;
    if (name == "Rust" || name == "Node") GTEST_SKIP() << "no watch is shared between threads";
    MountNamespace machine(fixtures_of(machines::HANDHELD_DECK, tmp));
    std::vector<std::string> argv = with_env(host_env(), binding.command);
    argv.push_back("close-race:200");
    EXPECT_EQ(section(run(machine, argv).out, "close-race:200"),
              std::vector<std::string>{"close_race=ok"});
}

// Each binding's layout of the hardware record, on a library that has cv_get_hardware and
// fills a made-up handheld's (tests/bindings/older_library.c): every field in its place, the
// enumerations' values, the text as UTF-8.
TEST_P(BindingAlone, ReadsTheHardwareRecordFieldByField) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    std::vector<std::string> env = host_env();
    env[0] = "LD_LIBRARY_PATH=" NEWER_LIBRARY_DIR;
    std::vector<std::string> argv = with_env(env, binding.command);
    argv.push_back("hardware");
    EXPECT_EQ(section(run(MountNamespace({}), argv).out, "hardware"),
              (std::vector<std::string>{
                  "hardware.form_factor=3", "hardware.known=1", "hardware.vendor=Valve",
                  "hardware.model=Jupiter \xc3\xa9", "hardware.controller_vendor_id=10462",
                  "hardware.controller_product_id=4613", "hardware.panel_width=800",
                  "hardware.panel_height=1280", "hardware.panel_orientation=3",
                  "hardware.panel_refresh_hz=60", "hardware.panel_width_mm=100",
                  "hardware.panel_height_mm=160", "hardware.docked=0"}));
}

// Each binding's layout of the controllers record, on the same library: nine controllers, eight
// listed, the first and the last filled.
TEST_P(BindingAlone, ReadsTheControllersRecordFieldByField) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    std::vector<std::string> env = host_env();
    env[0] = "LD_LIBRARY_PATH=" NEWER_LIBRARY_DIR;
    std::vector<std::string> argv = with_env(env, binding.command);
    argv.push_back("controllers");
    std::vector<std::string> expected = {"controllers.count=9", "controllers.prompts=PLAYSTATION",
                                         "controller=28de:1205 STEAM USB built-in"};
    expected.insert(expected.end(), 6, "controller=0000:0000 NONE OTHER");
    expected.push_back("controller=054c:0ce6 PLAYSTATION BLUETOOTH");
    EXPECT_EQ(section(run(MountNamespace({}), argv).out, "controllers"), expected);
}

// A sink that replaces itself from within: ignored, as the library ignores it, so the sink stays
// installed (and alive) for the next text.
TEST_P(BindingAlone, ASinkReplacingItselfIsIgnored) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    std::vector<std::string> argv = with_env(host_env(), binding.command);
    argv.push_back("sink-self");
    EXPECT_EQ(section(run(MountNamespace({}), argv).out, "sink-self"),
              std::vector<std::string>{"c.sink_self=2"});
}

// The library by its SONAME alone (libCorvaneC.so.1, as the system's package and the Linux SDK
// archive give it, with no libCorvaneC.so beside it): found.
TEST_P(BindingAlone, TheSonameAloneIsFound) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    const std::string dir = tmp.make_dir("soname-only");
    ASSERT_EQ(::symlink((LIBRARY_DIR + "/libCorvaneC.so.1").c_str(), (dir + "/libCorvaneC.so.1").c_str()), 0);
    std::vector<std::string> env = host_env();
    env[0] = "LD_LIBRARY_PATH=" + dir;
    std::vector<std::string> argv = with_env(env, binding.command);
    argv.push_back("version");
    EXPECT_EQ(section(run(MountNamespace({}), argv).out, "version"),
              std::vector<std::string>{"c.version=" CORVANE_PROJECT_VERSION});
}

// A library that is not there: the language's own error naming the path it tried, no crash.
TEST_P(BindingAlone, AMissingLibraryIsAClearError) {
    const Binding& binding = GetParam();
    if (!skip_reason(binding).empty()) GTEST_SKIP() << skip_reason(binding);
    const std::string missing = tmp / "no-such-dir/libCorvaneC.so.1";
    std::vector<std::string> env = {"LD_LIBRARY_PATH=" + tmp.make_dir("empty"),
                                    "CORVANE_LIBRARY=" + missing,
                                    "PYTHONPATH=" BINDINGS_DIR "/python",
                                    "CORVANE_NODE_PACKAGE=" CORVANE_NODE_PACKAGE};
    std::vector<std::string> argv = with_env(env, binding.command);
    argv.push_back("version");
    const MountNamespace::Result r = MountNamespace({}).run(argv, 60000);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_NE(r.exit_code, 0) << r.out;
    // C# and Rust find the library by its name only (the game's plugin folder, the loader).
    const std::string named = std::string(binding.name) == "CSharp" ? "libCorvaneC.so"
                              : std::string(binding.name) == "Rust" ? "libCorvaneC.so.1"
                                                                    : missing;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
}

// Python: arguments of the wrong type are TypeErrors, as for the language's own functions.
TEST_F(BindingTest, PythonRefusesArgumentsOfTheWrongType) {
    const Binding& python = bindings()[0];
    if (!skip_reason(python).empty()) GTEST_SKIP() << skip_reason(python);
    std::vector<std::string> argv = with_env(host_env(), python.command);
    argv.push_back("wrong-types");
    EXPECT_EQ(section(run(MountNamespace({}), argv).out, "wrong-types"),
              (std::vector<std::string>{"wrong.cpu_has_flag(5)=TypeError",
                                        "wrong.cpu_has_flag(None)=TypeError",
                                        "wrong.set_console_sink(5)=TypeError"}));
}

// Python: the README's dock watch loop, run as it is there, where the watch has no descriptor (a
// sandbox: fileno() is -1): it registers nothing, waits by the clock and raises nothing.
TEST_F(BindingTest, PythonsReadmeWatchLoopRunsWithoutADescriptor) {
    const Binding& python = bindings()[0];
    if (!skip_reason(python).empty()) GTEST_SKIP() << skip_reason(python);
    std::vector<std::string> env = host_env();
    env[0] = "LD_LIBRARY_PATH=" CLOCK_LIBRARY_DIR;
    std::vector<std::string> argv = with_env(env, python.command);
    argv.push_back("readme-watch");
    EXPECT_EQ(section(run(MountNamespace(fixtures_of(machines::DESKTOP, tmp)), argv).out, "readme-watch"),
              (std::vector<std::string>{"readme.fileno=-1", "readme.use_layout=False", "readme.ran=1"}));
}

// C#: Init() keeps its status; a sink set in a domain that is unloaded (a Unity Editor's domain
// reload) is cleared with it, so the next banner reaches the console and nothing calls into the
// unloaded domain.
TEST_F(BindingTest, CSharpKeepsTheInitStatusAndForgetsAnUnloadedDomainsSink) {
    const Binding& csharp = bindings()[1];
    if (!skip_reason(csharp).empty()) GTEST_SKIP() << skip_reason(csharp);
    std::vector<std::string> argv = with_env(host_env(), csharp.command);
    for (const char* query : {"--no-init", "init-status", "domain-sink", "init-status"}) {
        argv.push_back(query);
    }
    const std::string out = run(MountNamespace({}), argv).out;
    const std::vector<std::string> init_status = section(out, "init-status");
    EXPECT_EQ(init_status,
              (std::vector<std::string>{"c.init_status=NotInitialised", "c.init_status=Ok"}));
    EXPECT_EQ(section(out, "domain-sink"),
              (std::vector<std::string>{"domain.unloaded=1",
                                        "Corvane V" CORVANE_PROJECT_VERSION " ready",
                                        "domain.init=1"}));
}

// Node: the library keeps one console sink for the process, so only the main thread sets it; a
// worker's attempt is a clear error, and the main thread goes on (one worker that exits, two,
// eight at once: no crash, no hang); a sink replaced while a worker's texts go to it. A watch's
// constructor takes no handle from the caller.
// Watches dropped without close() are closed once collected.
TEST_F(BindingTest, NodeWorkersForgedAndDroppedWatches) {
    const Binding& node = bindings()[3];
    if (!skip_reason(node).empty()) GTEST_SKIP() << skip_reason(node);
    MountNamespace machine(fixtures_of(machines::HANDHELD_DECK, tmp));
    std::vector<std::string> argv = with_env(host_env(), node.command);
    for (const char* query :
         {"worker-sink-exit", "workers:2", "workers:8", "workers-swap", "forged-watch", "drop:200"}) {
        argv.push_back(query);
    }
    const std::string out = run(machine, argv).out;
    EXPECT_EQ(section(out, "worker-sink-exit"),
              (std::vector<std::string>{"worker.sink=CV_SINK_FROM_WORKER",
                                        "Corvane V" CORVANE_PROJECT_VERSION " ready",
                                        "worker.next_query=ok"}));
    EXPECT_EQ(section(out, "workers:2"), std::vector<std::string>{"workers 2: CV_SINK_FROM_WORKER"});
    EXPECT_EQ(section(out, "workers:8"), std::vector<std::string>{"workers 8: CV_SINK_FROM_WORKER"});
    EXPECT_EQ(section(out, "workers-swap"), std::vector<std::string>{"workers_swap texts=1 swaps=1"});
    EXPECT_EQ(section(out, "forged-watch"), std::vector<std::string>{"forged.check=TypeError"});
    EXPECT_EQ(section(out, "drop:200"), std::vector<std::string>{"drop opened=1 left_open=0"});
}

// The crate's records and watches are Send: two threads, each with a watch moved into it, ask
// at once.
TEST_F(BindingTest, RustAsksFromTwoThreads) {
    const Binding& rust = bindings()[2];
    if (!skip_reason(rust).empty()) GTEST_SKIP() << skip_reason(rust);
    MountNamespace machine(fixtures_of(machines::DOCKED_DECK, tmp));
    std::vector<std::string> argv = with_env(host_env(), rust.command);
    argv.push_back("threads");
    const std::vector<std::string> lines = section(run(machine, argv).out, "threads");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "threads=ok");
}

INSTANTIATE_TEST_SUITE_P(Bindings, BindingAlone, testing::ValuesIn(bindings()),
                         [](const testing::TestParamInfo<Binding>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
