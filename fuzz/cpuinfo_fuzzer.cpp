// Fuzzes the /proc/cpuinfo parser. Besides not crashing, each record must
// equal a plain std::getline reading of the same text by the reader's rules,
// and must survive copying unchanged.
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "cpu/CpuInfoReader.h"

using CorvaneLib::CpuInfoReader;
using CorvaneLib::FCPUInfo;
using CorvaneLib::FString;

namespace {

struct ExpectedCpu {
    std::string vendor_id;
    std::string model_name;
    int physical_cores = 0;
    int logical_cores = 0;
    std::set<std::string> flags;
};

// "key: value" lines; the key loses trailing blanks, the value leading ones;
// a line with nothing after the first ':' is skipped; "flags" values are
// split into words; each "physical id" that is a number names a package; the
// last value of any other key wins.
ExpectedCpu expected_cpu(const std::string& text) {
    std::map<std::string, std::string> table;
    std::set<int> packages;
    ExpectedCpu expected;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key, value;
        if (!std::getline(fields, key, ':')) continue;
        if (!std::getline(fields, value)) continue;
        key = strip_trailing_blanks(key);
        value = strip_leading_blanks(value);
        if (key == "flags") {
            std::istringstream words(value);
            std::string word;
            while (words >> word) expected.flags.insert(until_nul(word));
            continue;
        }
        int id = 0;
        if (until_nul(key) == "physical id" && stoi_parses(value, id)) packages.insert(id);
        table[until_nul(key)] = value;
    }
    expected.vendor_id = table["vendor_id"];
    expected.model_name = table["model name"];
    int cores = 0;
    if (stoi_parses(table["cpu cores"], cores)) expected.physical_cores = cores;

    // Logical processors: "siblings" when it is a positive number, else twice
    // the cores with the "ht" flag (32-bit wrap-around), else the cores.
    int siblings = 0;
    if (stoi_parses(table["siblings"], siblings) && siblings > 0) {
        expected.logical_cores = siblings;
    } else if (expected.flags.count("ht") != 0) {
        expected.logical_cores =
            static_cast<int>(static_cast<std::uint32_t>(expected.physical_cores) * 2u);
    } else {
        expected.logical_cores = expected.physical_cores;
    }

    // Both counts are per package: times the packages, held to 32 bits.
    const long long count = packages.empty() ? 1 : static_cast<long long>(packages.size());
    for (int* cores : {&expected.physical_cores, &expected.logical_cores}) {
        const long long total = *cores * count;
        if (total > std::numeric_limits<int>::max()) {
            *cores = std::numeric_limits<int>::max();
        } else if (total < std::numeric_limits<int>::min()) {
            *cores = std::numeric_limits<int>::min();
        } else {
            *cores = static_cast<int>(total);
        }
    }
    return expected;
}

bool same_record(const FCPUInfo& a, const FCPUInfo& b) {
    return a.vendor_id == b.vendor_id && a.model_name == b.model_name &&
           a.physical_cores == b.physical_cores && a.logical_cores == b.logical_cores &&
           a.flags == b.flags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : "";

    FCPUInfo info;
    try {
        CpuInfoReader::parse(text, info);
    } catch (...) {
        fuzz_require(false, "an exception escaped CpuInfoReader::parse");
    }

    const ExpectedCpu expected = expected_cpu(text);
    fuzz_require(same_text(info.vendor_id.c_str(), expected.vendor_id), "vendor_id");
    fuzz_require(same_text(info.model_name.c_str(), expected.model_name), "model_name");
    fuzz_require(info.physical_cores == expected.physical_cores, "physical_cores");
    fuzz_require(info.logical_cores == expected.logical_cores, "logical_cores");
    fuzz_require(info.flags.size() == expected.flags.size(), "number of flags");
    for (const std::string& word : expected.flags) {
        fuzz_require(info.flags.count(FString(word)) == 1, "flag word missing");
    }

    const FCPUInfo copy(info);
    fuzz_require(same_record(copy, info), "copy differs from the record");
    FCPUInfo assigned;
    assigned = copy;
    fuzz_require(same_record(assigned, info), "assigned copy differs from the record");
    return 0;
}
