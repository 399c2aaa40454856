#include "Fixtures.h"
#include "Measure.h"
#include "cpu/CpuInfoReader.h"

using CorvaneLib::CpuInfoReader;
using CorvaneLib::FCPUInfo;

namespace {

void add_cpuinfo_case(const std::string& name, const std::string& root) {
    const std::string path = root + "/proc/cpuinfo";
    add_query_and_bare_read(name, [root] { benchmark::DoNotOptimize(CpuInfoReader::read(root)); },
                            {path});
    // The parse alone, on text already in memory: what the query adds.
    const std::string text = read_whole_file(path);
    add_benchmark(name + "/parse", [text] {
        FCPUInfo info;
        CpuInfoReader::parse(text, info);
        benchmark::DoNotOptimize(info);
    });
}

}  // namespace

void register_cpuinfo_benchmarks(const Fixtures& fixtures) {
    add_cpuinfo_case("CpuInfoReader/real", "");
    for (int blocks : Fixtures::cpuinfo_sizes()) {
        add_cpuinfo_case("CpuInfoReader/blocks:" + std::to_string(blocks),
                         fixtures.cpuinfo_root(blocks));
    }
}
