#include "Platform/CpuInfoReader.h"

#include "Console.h"
#include "Platform/FileReader.h"
#include "Platform/TextRules.h"

namespace CorvaneLib {

using namespace TextRules;

namespace {

bool is_word_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Adds the white-space separated words of a "flags" value to the set.
// Returns true when one of them is "ht".
bool add_flag_words(std::string_view value, std::unordered_set<FString>& flags) {
    bool has_ht = false;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_word_space(value[i])) ++i;
        std::size_t start = i;
        while (i < value.size() && !is_word_space(value[i])) ++i;
        if (i > start) {
            std::string_view word = until_nul(value.substr(start, i - start));
            if (word == "ht") has_ht = true;
            flags.emplace(word.data(), word.size());
        }
    }
    return has_ht;
}

}  // namespace

std::shared_ptr<FCPUInfo> CpuInfoReader::read(const std::string& root) {
    Console::out("Getting cpu info\n");
    auto info = std::make_shared<FCPUInfo>();
    FileReader& file = FileReader::for_this_thread();
    if (file.read(root + "/proc/cpuinfo")) {
        parse(file.text(), *info);
    } else {
        parse(std::string_view(), *info);
    }
    file.trim();
    return info;
}

void CpuInfoReader::parse(std::string_view text, FCPUInfo& info) {
    // Only the last value of each key is kept, as views into `text`.
    std::string_view vendor_id, model_name, cpu_cores, siblings;
    std::string_view previous_flags;
    bool seen_flags = false;
    bool has_ht = false;

    std::string_view line;
    while (next_line(text, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;  // no value: skipped
        std::string_view value = line.substr(colon + 1);
        if (value.empty()) continue;  // e.g. "power management:"
        std::string_view key = strip_trailing_blanks(line.substr(0, colon));
        value = strip_leading_blanks(value);

        if (key == "flags") {
            // Every block of a uniform machine repeats the same flags line.
            if (!seen_flags || value != previous_flags) {
                has_ht = add_flag_words(value, info.flags) || has_ht;
                previous_flags = value;
                seen_flags = true;
            }
            continue;
        }

        // Keys are compared as FStrings are: up to the first NUL byte.
        key = until_nul(key);
        if (key == "vendor_id") {
            vendor_id = value;
        } else if (key == "model name") {
            model_name = value;
        } else if (key == "cpu cores") {
            cpu_cores = value;
        } else if (key == "siblings") {
            siblings = value;
        }
    }

    info.vendor_id = FString(vendor_id.data(), vendor_id.size());
    info.model_name = FString(model_name.data(), model_name.size());

    std::int32_t cores = 0;
    switch (parse_int(cpu_cores, cores)) {
        case IntParse::OK:
            info.physical_cores = cores;
            break;
        case IntParse::INVALID_ARGUMENT:
            Console::err("Invalid argument: stoi\n");
            break;
        case IntParse::OUT_OF_RANGE:
            Console::err("Out of Range error: stoi\n");
            break;
    }

    // "siblings" is the kernel's count of logical processors per package. The
    // "ht" flag only says a package could hold more than one, so it is the
    // fallback when "siblings" is missing.
    std::int32_t logical = 0;
    if (parse_int(siblings, logical) == IntParse::OK && logical > 0) {
        info.logical_cores = logical;
    } else if (has_ht) {
        info.logical_cores =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(info.physical_cores) * 2u);
    } else {
        info.logical_cores = info.physical_cores;
    }
}

}  // namespace CorvaneLib
