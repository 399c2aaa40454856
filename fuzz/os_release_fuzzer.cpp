// Fuzzes the os-release parser. Besides not crashing, each record must equal
// a plain std::getline reading of the same text by the reader's rules, and
// must survive copying unchanged.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "os/OsReleaseReader.h"

using CorvaneLib::FOSVerInfo;
using CorvaneLib::OsReleaseReader;

namespace {

// "KEY=value" lines; keys are not trimmed and compare up to a NUL byte;
// values lose blanks at both ends, then one pair of enclosing double quotes;
// a line with nothing after the first '=' is skipped; the last value wins.
std::map<std::string, std::string> expected_table(const std::string& text) {
    std::map<std::string, std::string> table;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key, value;
        if (!std::getline(fields, key, '=')) continue;
        if (!std::getline(fields, value)) continue;
        value = strip_trailing_blanks(strip_leading_blanks(value));
        if (!value.empty() && value.front() == '"' && value.back() == '"') {
            value = value.size() == 1 ? std::string() : value.substr(1, value.size() - 2);
        }
        table[until_nul(key)] = value;
    }
    return table;
}

bool same_record(const FOSVerInfo& a, const FOSVerInfo& b) {
    return a.name == b.name && a.version == b.version && a.id == b.id &&
           a.version_id == b.version_id && a.version_codename == b.version_codename &&
           a.pretty_name == b.pretty_name && a.variant_id == b.variant_id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : "";

    FOSVerInfo info;
    try {
        OsReleaseReader::parse(text, info);
    } catch (...) {
        fuzz_require(false, "an exception escaped OsReleaseReader::parse");
    }

    std::map<std::string, std::string> table = expected_table(text);
    fuzz_require(same_text(info.name.c_str(), table["NAME"]), "name");
    fuzz_require(same_text(info.id.c_str(), table["ID"]), "id");
    fuzz_require(same_text(info.version_id.c_str(), table["VERSION_ID"]), "version_id");
    fuzz_require(same_text(info.version_codename.c_str(), table["VERSION_CODENAME"]),
                 "version_codename");
    fuzz_require(same_text(info.pretty_name.c_str(), table["PRETTY_NAME"]), "pretty_name");
    fuzz_require(same_text(info.variant_id.c_str(), table["VARIANT_ID"]), "variant_id");
    int version = 0;
    if (!stoi_parses(table["VERSION"], version) && !stoi_parses(table["VERSION_ID"], version)) {
        version = 0;
    }
    fuzz_require(info.version == version, "version");

    const FOSVerInfo copy(info);
    fuzz_require(same_record(copy, info), "copy differs from the record");
    FOSVerInfo assigned;
    assigned = copy;
    fuzz_require(same_record(assigned, info), "assigned copy differs from the record");
    return 0;
}
