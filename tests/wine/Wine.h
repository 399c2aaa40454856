#pragma once

// Running the Windows build's programs under Wine from a Linux test. The
// Windows build's ctest (preset windows-x64) runs corvane-wine-tests with
// CORVANE_WINE (wine64), CORVANE_WINESERVER and CORVANE_WINDOWS_BUILD (its
// build directory) set; without them every test skips.
//
// One Wine prefix is made per test process (about 10 s and 700 MB), as a
// template. Each case gets a copy of its own (hard links, but the registry
// files copied: Wine rewrites them), its own TMPDIR, and a wineserver of
// its own started inside the case's mount namespace (tests/wine/run-in-wine.sh),
// which it ends.
#include <map>
#include <string>
#include <vector>

#include "MountNamespace.h"

class Wine {
public:
    // The process's Wine, its template prefix made on first use; null with
    // `why` set when the tests cannot run here.
    static Wine* get(std::string& why);

    // `fixtures` and the /etc files Wine itself reads, which a machine's
    // fresh /etc lacks (fontconfig's, loaded even without a display): copies
    // made once, since /etc's own are hidden once its tmpfs is mounted.
    std::map<std::string, std::string> with_wine_files(
        std::map<std::string, std::string> fixtures) const;

    // The Windows build's file `relative` ("bin/corvane-c-host.exe").
    std::string windows_file(const std::string& relative) const;

    // How a program is run, beyond its machine and arguments.
    struct Options {
        // The case's prefix without its Z: drive (dosdevices/z:), as players
        // and per-game prefixes may have it.
        bool without_z_drive = false;
        // Standard output to a file, whose bytes come back as `out`.
        bool stdout_to_file = false;
    };

    // Runs the Windows program `argv` (argv[0] its Linux path) in `machine`,
    // under a wineserver and prefix of its own. Standard output and error
    // come back with Windows line ends turned into "\n".
    MountNamespace::Result run(const MountNamespace& machine, const std::vector<std::string>& argv,
                               int timeout_ms = 60000);
    MountNamespace::Result run(const MountNamespace& machine, const std::vector<std::string>& argv,
                               int timeout_ms, const Options& options);

    // Removes the template and every case's copy.
    ~Wine();

private:
    Wine() = default;
    bool make_template(std::string& why);

    std::string wine_;
    std::string wineserver_;
    std::string windows_build_;
    std::string run_dir_;
    int cases_ = 0;
};
