// The display connectors and the firmware vendor: each reader beside a bare
// read of the same files (for the connectors, after the same listing).
#include <filesystem>

#include "Fixtures.h"
#include "Measure.h"
#include "firmware/DmiReader.h"
#include "display/DrmReader.h"

using CorvaneLib::DmiReader;
using CorvaneLib::DrmReader;

namespace {

std::string first_line_of(const std::string& path) {
    const std::string text = read_whole_file(path);
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::vector<std::string> drm_files_read(const std::string& root) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/sys/class/drm", error)) {
        const std::string name = entry.path().filename().string();
        std::string_view type;
        if (!DrmReader::connector_type(name, type) || !DrmReader::is_external(type)) continue;
        const std::string connector = entry.path().string();
        files.push_back(connector + "/status");
        if (first_line_of(connector + "/status") != "connected") continue;
        files.push_back(connector + "/enabled");
        if (first_line_of(connector + "/enabled") == "enabled") break;
    }
    return files;
}

namespace {

void add_drm_case(const std::string& name, const std::string& root) {
    add_benchmark(name + "/query", [root] { benchmark::DoNotOptimize(DrmReader::read(root)); });
    const std::string directory = root + "/sys/class/drm";
    if (!std::filesystem::is_directory(directory)) return;  // nothing to list: no baseline
    const std::vector<std::string> files = drm_files_read(root);
    add_benchmark(name + "/bare", [directory, files] {
        static BareRead bare;
        benchmark::DoNotOptimize(bare.list_and_read(directory, files));
    });
}

void add_dmi_case(const std::string& name, const std::string& root) {
    const std::string sys_vendor = root + "/sys/class/dmi/id/sys_vendor";
    add_query_and_bare_read(
        name, [root] { benchmark::DoNotOptimize(DmiReader::read_vendor(root)); },
        std::filesystem::exists(sys_vendor) ? std::vector<std::string>{sys_vendor}
                                            : std::vector<std::string>{});
}

}  // namespace

void register_display_benchmarks(const Fixtures& fixtures) {
    add_drm_case("DrmReader/real", "");
    for (const std::string& name : Fixtures::drm_names()) {
        add_drm_case("DrmReader/" + name, fixtures.drm_root(name));
    }
    add_dmi_case("DmiReader/real", "");
    for (const std::string& name : Fixtures::dmi_names()) {
        add_dmi_case("DmiReader/" + name, fixtures.dmi_root(name));
    }
}
