#include "Options.h"

#include <string_view>

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--flags") {
            options.list_flags = true;
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--report") {
            options.report = true;
        } else if (arg == "--dump") {
            if (i + 1 == argc || argv[i + 1][0] == '\0') {
                options.error = "option '--dump' needs a directory";
                return options;
            }
            options.dump_dir = argv[++i];
        } else if (arg == "--replay") {
            if (i + 1 == argc || argv[i + 1][0] == '\0') {
                options.error = "option '--replay' needs a report file";
                return options;
            }
            options.replay_file = argv[++i];
        } else {
            options.error = arg.size() > 0 && arg[0] == '-'
                                ? "unknown option '" + std::string(arg) + "'"
                                : "unexpected argument '" + std::string(arg) + "'";
            return options;
        }
    }
    if (options.report && (options.json || options.list_flags)) {
        options.error = "option '--report' prints the report alone: no '--json' or '--flags'";
    } else if (!options.replay_file.empty() && !options.dump_dir.empty()) {
        options.error = "options '--replay' and '--dump' do not go together";
    } else if (options.report && !options.dump_dir.empty()) {
        options.error = "options '--report' and '--dump' do not go together";
    } else if (options.watch &&
               (!options.dump_dir.empty() || options.report || !options.replay_file.empty())) {
        options.error = "option '--watch' follows this machine alone: no '--dump', '--report' or "
                        "'--replay'";
    }
    return options;
}

std::string usage_text() {
    return "Usage: corvane-probe [--replay REPORT.json] [--json] [--flags] [--report]\n"
           "                     [--watch] [--dump DIR] [--help] [--version]\n"
           "Shows what a host program learns from libCorvaneLibShared on this machine:\n"
           "platform, device class and Steam Deck model, dock state and each of its\n"
           "criteria, battery, processor and OS release (the host's, inside Steam's\n"
           "runtime container or a Flatpak), and the container itself. The library's\n"
           "own console lines go to standard error, so standard output holds the\n"
           "report alone.\n"
           "\n"
           "  --json      print one JSON object instead of text\n"
           "  --flags     list the processor feature flags, sorted (with --json as the\n"
           "              array \"flags\" of \"cpu\")\n"
           "  --watch     print the Dock section, then a line each time a criterion or\n"
           "              the judgement changes (time, what changed, score, docked),\n"
           "              until interrupted (SIGINT or SIGTERM: exit status 0); with\n"
           "              --json one JSON object per line. It follows the kernel's\n"
           "              device events, or reads every 2 seconds where there are none\n"
           "  --dump DIR  copy every system file the library reads on this machine into\n"
           "              DIR (a new directory, or an empty one of your own), laid out as\n"
           "              below the root directory (DIR/proc/cpuinfo,\n"
           "              DIR/sys/class/power_supply/...), print their names and exit;\n"
           "              as in the report, device names, serial numbers and hardware\n"
           "              addresses are left out or stand in\n"
           "  --report    print the library's machine report, one JSON text of its\n"
           "              answers, the console texts they produced and the files it\n"
           "              read (no device names, serial numbers or hardware addresses):\n"
           "              attach it to a bug report to show this machine\n"
           "  --replay REPORT.json\n"
           "              answer as on the machine the report describes, from its files\n"
           "              (rebuilt in a temporary directory; no root needed, nothing of\n"
           "              this machine is read), with any of the outputs above but\n"
           "              --dump and --watch; a report larger than one can be is refused\n"
           "  --help      show this text and exit\n"
           "  --version   show the library version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when the library or a file fails, 2 when the\n"
           "command line is not understood.\n";
}
