#include "Fixtures.h"
#include "Measure.h"
#include "os/OsReleaseReader.h"

using CorvaneLib::OsReleaseReader;

namespace {

void add_os_release_case(const std::string& name, const std::string& root) {
    add_query_and_bare_read(name, [root] { benchmark::DoNotOptimize(OsReleaseReader::read(root)); },
                            // The open of the host's file inside a container,
                            // which fails here, is part of the reader's work.
                            {root + "/run/host/os-release", root + "/etc/os-release"});
}

}  // namespace

void register_os_release_benchmarks(const Fixtures& fixtures) {
    add_os_release_case("OsReleaseReader/real", "");
    for (const std::string& name : Fixtures::os_release_names()) {
        add_os_release_case("OsReleaseReader/" + name, fixtures.os_release_root(name));
    }
}
