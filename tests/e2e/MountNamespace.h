#pragma once

// Runs a program in a private mount namespace in which chosen system files are
// replaced by fixtures, and captures what it writes. The end-to-end tests use
// it to run corvane-e2e-host (the built shared library as a host sees it) on
// a made-up machine.
//
//     if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
//     MountNamespace ns({
//         {"/proc/cpuinfo", FIXTURES + "/cpuinfo/steam-deck-lcd-apu-0405.cpuinfo"},
//         {"/etc/os-release", FIXTURES + "/os-release/steamos-3.7.16.os-release"},
//         {"/sys/class/power_supply", battery_dir},  // an empty directory: no battery
//     });
//     MountNamespace::Result r = ns.run({E2E_HOST_PATH, "device", "battery"});
//     // r.out, r.err, r.exit_code, r.signal, r.timed_out, r.setup_error
//
// A test target reuses it by linking corvane-e2e-harness (which also brings
// tests/support/TempDir.h) and passing the host's path as a definition:
//     target_compile_definitions(t PRIVATE E2E_HOST_PATH="$<TARGET_FILE:corvane-e2e-host>")
//     add_dependencies(t corvane-e2e-host)
// tests/e2e/host.cpp describes the host's command line and output lines.
//
// Keys are the paths the program will see, values the fixture paths:
// - "/etc/<name>": /etc is replaced by an empty tmpfs holding only the /etc
//   entries of the map (files or directories); an empty value leaves that
//   file out. (A bind mount
//   over /etc/os-release would follow its usual symlink to
//   ../usr/lib/os-release.) Without /etc/ld.so.cache the dynamic loader still
//   finds the system libraries in its default directories, and the host finds
//   the library through its RUNPATH.
// - "/sys/class/<path>", e.g. "/sys/class/power_supply", "/sys/class/drm" or
//   "/sys/class/dmi/id": a directory (or a file); /sys/class is replaced by a
//   tmpfs holding only the /sys/class entries of the map, so this also works on
//   a machine without those directories. An empty value leaves that entry out.
// - "/run/host/<name>", e.g. "/run/host/os-release" (a container's view of
//   its host): /run/host is replaced by a tmpfs holding only the /run/host
//   entries of the map; where /run/host does not exist, /run is replaced by a
//   tmpfs holding just that directory. An empty value leaves that entry out.
//   A map without "/run/host/" entries still hides an existing /run/host
//   behind an empty tmpfs, so that tests run in a container see no host.
// - any other path, e.g. "/proc/cpuinfo", "/proc/bus/input/devices" or
//   "/usr/lib/os-release": the fixture is bind-mounted over the existing path.
//   "/dev/null" as the fixture makes the file unreadable for the library, which only reads regular
//   files; over a path that does not exist it is a no-op, since the file is missing anyway.
//
// The child does unshare(CLONE_NEWNS), makes "/" private recursively (so
// nothing leaks to the real machine), mounts, then execs the program. This
// needs root; tests skip where available() is false.
//
// With Network::PRIVATE the program also gets a network namespace of its
// own (unshare --mount --net), where it may inject kernel device events
// (uevents) that reach that namespace's listeners; the machine's own device
// events reach them too. Network::SANDBOXED puts the mount and network
// namespaces in a new user namespace (root mapped to root), as a sandbox
// such as Flatpak without network access does: the kernel's device events
// never reach it. Network::NESTED_ALL_IDS is the same with a user namespace
// that maps every id onto itself, as the machine's first one does, and
// allows setgroups: by its maps it looks like the first, but the kernel's
// events never reach it either. Network::SANDBOXED_SHARING_NETWORK has the
// new user namespace (root mapped to root) but the machine's network
// namespace, as `bwrap --unshare-user` without `--unshare-net`: the
// machine's events reach it, but the namespace's owner is hidden from it.
// Tests skip where network_available() or
// sandbox_available() is false.
#include <functional>
#include <map>
#include <string>
#include <vector>

class MountNamespace {
public:
    static constexpr const char* SKIP_REASON = "needs root for a private mount namespace";

    struct Result {
        std::string out;          // everything written to standard output
        std::string err;          // everything written to standard error
        int exit_code = -1;       // exit status, or -1 when killed by a signal
        int signal = 0;           // the signal that ended the program, or 0
        bool timed_out = false;   // killed because it ran past the timeout
        std::string setup_error;  // why the namespace could not be set up, or empty
    };

    enum class Network { SHARED, PRIVATE, SANDBOXED, NESTED_ALL_IDS, SANDBOXED_SHARING_NETWORK };

    explicit MountNamespace(std::map<std::string, std::string> fixtures,
                            Network network = Network::SHARED);

    // Runs argv[0] with argv in the namespace; kills it after timeout_ms.
    Result run(const std::vector<std::string>& argv, int timeout_ms = 10000) const;

    // Calls `body` in a forked copy of this process, in the namespace, for a
    // test of code linked into the test itself: exit_code is what it returns,
    // out and err what it wrote to file descriptors 1 and 2. Call it while
    // the test runs one thread only.
    Result call(const std::function<int()>& body, int timeout_ms = 10000) const;

    // True when this process may create a private mount namespace.
    static bool available();

    // True when it may create private mount and network namespaces.
    static bool network_available();

    // True when it may also create them in a user namespace of their own.
    static bool sandbox_available();

private:
    Result start(const std::vector<std::string>& argv, const std::function<int()>* body,
                 int timeout_ms) const;

    std::map<std::string, std::string> fixtures_;
    Network network_;
};
