#include "cpu/CpuInfoReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Console.h"
#include "cpu/ArmCores.h"
#include "system/FileReader.h"
#include "TextRules.h"

namespace CorvaneLib {

namespace {
const char* const CPUINFO = "/proc/cpuinfo";
const char* const CPUINFO_FILES[] = {CPUINFO};
// The kernel's processor entries ("cpu0", "cpu1", ...) and, of each, the
// list of the processors that share its core: "core_cpus_list", which
// kernels before 5.3 name only by its older name "thread_siblings_list".
// Read on an Arm kernel's record alone.
const char* const CPU_DIRECTORY = "/sys/devices/system/cpu";
const char* const CORE_CPUS = "/topology/core_cpus_list";
const char* const THREAD_SIBLINGS = "/topology/thread_siblings_list";
const char* const CORE_LISTS[] = {CORE_CPUS, THREAD_SIBLINGS};

// The number N of a processor entry "cpuN" (decimal, at most 9 digits);
// false for any other name ("cpufreq", "cpu", "cpu1a").
bool processor_number(std::string_view name, std::uint32_t& number) {
    if (name.size() < 4 || name.size() > 12 || name.compare(0, 3, "cpu") != 0) return false;
    std::uint32_t value = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10u + static_cast<std::uint32_t>(name[i] - '0');
    }
    number = value;
    return true;
}

bool is_processor_entry(std::string_view name) {
    std::uint32_t number = 0;
    return processor_number(name, number);
}
}  // namespace

const ReadFiles CpuInfoReader::FILES = {CPUINFO_FILES, 1, CPU_DIRECTORY, CORE_LISTS, 2,
                                        is_processor_entry};

using namespace TextRules;

namespace {

// A set of distinct words, as views into the text being parsed: an open
// hash table of views, grown before it is half full. It counts the flag
// words of the C interface's answer with one allocation, where the record's
// set makes two per word.
class DistinctWords {
public:
    DistinctWords() : slots_(256) {}

    void add(std::string_view word) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        if (place(slots_, word)) ++count_;
    }

    std::size_t size() const { return count_; }

private:
    // Puts `word` in its slot unless it is there; true when it was put.
    // An empty slot is a view without data: a word always points into the text.
    static bool place(std::vector<std::string_view>& slots, std::string_view word) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = std::hash<std::string_view>()(word) & mask;
        while (slots[i].data() != nullptr) {
            if (slots[i] == word) return false;
            i = (i + 1) & mask;
        }
        slots[i] = word;
        return true;
    }

    void grow() {
        std::vector<std::string_view> bigger(slots_.size() * 2);
        for (std::string_view word : slots_) {
            if (word.data() != nullptr) place(bigger, word);
        }
        slots_.swap(bigger);
    }

    std::vector<std::string_view> slots_;
    std::size_t count_ = 0;
};

// Where the words of the "flags" lines go: into the record's set, counted,
// compared with one wanted word, or nowhere. Unused parts are null.
struct FlagWords {
    std::unordered_set<FString>* set = nullptr;
    DistinctWords* counted = nullptr;
    const std::string_view* wanted = nullptr;
    bool found = false;  // whether `wanted` was one of them
};

// Finds the next white-space separated word of `value` from `i` on, as an
// FString would hold it (up to a NUL byte, when `has_nul`); false at the end.
inline bool next_word(std::string_view value, bool has_nul, std::size_t& i,
                      std::string_view& word) {
    while (i < value.size()) {
        while (i < value.size() && is_space(value[i])) ++i;
        std::size_t start = i;
        while (i < value.size() && !is_space(value[i])) ++i;
        if (i > start) {
            word = value.substr(start, i - start);
            if (has_nul) word = until_nul(word);
            return true;
        }
    }
    return false;
}

// A word is kept as an FString, which ends at a NUL byte; real files have none.
bool has_nul_byte(std::string_view value) {
    return std::memchr(value.data(), '\0', value.size()) != nullptr;
}

// Adds the words of a "flags" value to the set, when there is one. Returns
// true when one of them is "ht".
bool add_to_set(std::string_view value, std::unordered_set<FString>* flags) {
    const bool has_nul = has_nul_byte(value);

    // A processor names some 50 to 150 flag words. Buckets for 127 from the
    // start spare the set three rehashes on its way there (13, 29, 59), at
    // no cost of counting the words first, which measured slower.
    const std::size_t USUAL_WORDS = 127;
    if (flags != nullptr && flags->empty()) flags->reserve(USUAL_WORDS);

    bool has_ht = false;
    std::size_t i = 0;
    std::string_view word;
    while (next_word(value, has_nul, i, word)) {
        if (word == "ht") has_ht = true;
        if (flags != nullptr) flags->emplace(word.data(), word.size());
    }
    return has_ht;
}

// Passes the words of a "flags" value to `words`. Returns true when one of
// them is "ht".
bool add_flag_words(std::string_view value, FlagWords& words) {
    // The record's own way, kept apart: it is the one every query takes.
    if (words.counted == nullptr && words.wanted == nullptr) return add_to_set(value, words.set);

    const bool has_nul = has_nul_byte(value);
    bool has_ht = false;
    std::size_t i = 0;
    std::string_view word;
    while (next_word(value, has_nul, i, word)) {
        if (word == "ht") has_ht = true;
        if (words.counted != nullptr) words.counted->add(word);
        if (words.wanted != nullptr && word == *words.wanted) words.found = true;
    }
    return has_ht;
}

// True when the key of `line`, the text before its first ':' with trailing
// blanks stripped, is `key`; `after_colon` is then the rest of the line.
// With `key_ends_at_nul`, keys compare as FStrings do: up to a NUL byte.
// The key's last byte is compared first: in a real file it already differs
// on nearly every other line that starts with the same letter.
bool has_key(std::string_view line, std::string_view key, bool key_ends_at_nul,
             std::string_view& after_colon) {
    if (line.size() <= key.size() || line[key.size() - 1] != key.back()) return false;
    if (line.compare(0, key.size(), key) != 0) return false;
    std::size_t colon = key.size();
    if (key_ends_at_nul && line[colon] == '\0') {
        colon = line.find(':', colon);
        if (colon == std::string_view::npos) return false;
    } else {
        while (colon < line.size() && is_blank(line[colon])) ++colon;
        if (colon == line.size() || line[colon] != ':') return false;
    }
    after_colon = line.substr(colon + 1);
    return true;
}

// Counts the distinct "physical id" values, one per processor package. A few
// hundred packages are kept in a fixed array, most recent hit first; only
// more than that (no real machine has them) go to a set on the heap.
class PackageCount {
public:
    void add(std::int32_t id) {
        if (count_ > 0 && ids_[last_] == id) return;  // the blocks of one package follow each other
        if (more_) {
            more_->insert(id);
            return;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (ids_[i] == id) {
                last_ = i;
                return;
            }
        }
        if (count_ == KEPT) {
            more_ = std::make_unique<std::unordered_set<std::int32_t>>(ids_, ids_ + KEPT);
            more_->insert(id);
            return;
        }
        last_ = count_;
        ids_[count_++] = id;
    }

    // At least 1: a file without any "physical id" describes one package.
    std::int64_t packages() const {
        const std::size_t count = more_ ? more_->size() : count_;
        return count == 0 ? 1 : static_cast<std::int64_t>(count);
    }

private:
    static const std::size_t KEPT = 256;
    std::int32_t ids_[KEPT];
    std::size_t count_ = 0;
    std::size_t last_ = 0;
    std::unique_ptr<std::unordered_set<std::int32_t>> more_;
};

// A per-package count times the packages, held to the 32-bit range.
std::int32_t times_packages(std::int32_t per_package, std::int64_t packages) {
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    if (packages > limit) packages = limit;
    std::int64_t total = static_cast<std::int64_t>(per_package) * packages;
    if (total > limit) total = limit;
    if (total < -limit - 1) total = -limit - 1;
    return static_cast<std::int32_t>(total);
}


// What an Arm kernel writes in place of "vendor_id", "model name" and
// "flags": per processor block
//   processor       : 0
//   Features        : fp asimd evtstrm aes pmull sha1 sha2 crc32 cpuid
//   CPU implementer : 0x41
//   CPU part        : 0xd0b
// gathered as views into the text while the lines are read.
struct ArmLines {
    struct Pair {
        std::uint32_t implementer;
        std::uint32_t part;
    };
    std::string_view first_implementer;  // as written; no data when none
    std::string_view first_features;     // no data when none
    std::string_view implementer;        // of the block being read
    std::vector<Pair> pairs;             // distinct, in the order first seen
    std::int32_t processors = 0;         // "CPU implementer" lines
};

// "0x41" (as the kernel writes the codes) as a number; blanks, a carriage
// return and the like may follow. False for anything else.
bool parse_hex_code(std::string_view text, std::uint32_t& code) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    std::uint32_t value = 0;
    std::size_t i = 2;
    for (; i < text.size() && !is_space(text[i]); ++i) {
        const char c = text[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        if (value > 0x0fffffffu) return false;  // past 32 bits
        value = value * 16u + digit;
    }
    if (i == 2) return false;
    for (; i < text.size(); ++i) {
        if (!is_space(text[i])) return false;
    }
    code = value;
    return true;
}

// The "CPU part" line of a block: its pair with the block's implementer,
// kept when it is new. A block whose codes are not numbers names no core.
void add_arm_part(ArmLines& arm, std::string_view part_text) {
    std::uint32_t implementer = 0;
    std::uint32_t part = 0;
    if (!parse_hex_code(arm.implementer, implementer) || !parse_hex_code(part_text, part)) return;
    for (const ArmLines::Pair& p : arm.pairs) {
        if (p.implementer == implementer && p.part == part) return;
    }
    arm.pairs.push_back({implementer, part});
}

std::string hex_code(std::uint32_t code, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*x", digits, code);
    return text;
}

// The maker of the first processor: "ARM", "Qualcomm", or the code as the
// kernel writes it ("0x7a") when the maker is not known, or the text as
// written when it is no code.
std::string arm_vendor(std::string_view first_implementer) {
    std::uint32_t code = 0;
    if (!parse_hex_code(first_implementer, code)) return std::string(first_implementer);
    const char* maker = ArmCores::maker(code);
    return maker ? std::string(maker) : hex_code(code, 2);
}

// The names of the distinct cores, largest first (in the order the file
// lists them among cores of one size), joined by " + ": "Cortex-X4 +
// Cortex-A720 + Cortex-A520". A core not in the lists is its maker and part
// code, "Qualcomm part 0x123" (an unknown maker as its code: "0x7a part
// 0x001"), and comes after the known ones.
std::string arm_model(const std::vector<ArmLines::Pair>& pairs) {
    struct Named {
        std::string name;
        int size;
    };
    std::vector<Named> cores;
    for (const ArmLines::Pair& p : pairs) {
        const ArmCores::Core* core = ArmCores::core(p.implementer, p.part);
        if (core != nullptr) {
            cores.push_back({core->name, core->size});
            continue;
        }
        const char* maker = ArmCores::maker(p.implementer);
        std::string name = maker ? std::string(maker) : hex_code(p.implementer, 2);
        cores.push_back({name + " part " + hex_code(p.part, 3), 0});
    }
    std::stable_sort(cores.begin(), cores.end(),
                     [](const Named& a, const Named& b) { return a.size > b.size; });
    std::string model;
    for (const Named& core : cores) {
        // Two codes of one name (HiSilicon's and Arm's Cortex-A76) are one core.
        bool listed = false;
        for (const Named& before : cores) {
            if (&before == &core) break;
            if (before.name == core.name) listed = true;
        }
        if (listed) continue;
        if (!model.empty()) model += " + ";
        model += core.name;
    }
    return model;
}

}  // namespace

namespace {

// The Arm lines that start with 'C' or 'F': "CPU implementer", "CPU part",
// "Features".
void add_arm_line(std::string_view line, ArmLines& arm) {
    std::string_view after_colon;
    if (has_key(line, "CPU implementer", false, after_colon)) {
        ++arm.processors;  // one such line in each processor's block
        arm.implementer = strip_leading_blanks(after_colon);
        if (arm.first_implementer.data() == nullptr) arm.first_implementer = arm.implementer;
    } else if (has_key(line, "CPU part", false, after_colon)) {
        add_arm_part(arm, strip_leading_blanks(after_colon));
    } else if (has_key(line, "Features", false, after_colon)) {
        if (arm.first_features.data() == nullptr) {
            arm.first_features = strip_leading_blanks(after_colon);
        }
    }
}

// The record of an Arm kernel's file: the first processor's maker, the
// names of its distinct cores, the first processor's "Features" words, and
// as many cores as processor blocks, counted by their "CPU implementer"
// lines, so that an x86 file's lines cost nothing more (these cores run one
// thread each).
void fill_from_arm_lines(const ArmLines& arm, FCPUInfo& info, FlagWords& words) {
    const std::string vendor = arm_vendor(arm.first_implementer);
    const std::string model = arm_model(arm.pairs);
    info.vendor_id = FString(vendor.data(), vendor.size());
    info.model_name = FString(model.data(), model.size());
    info.physical_cores = arm.processors;
    info.logical_cores = arm.processors;
    if (arm.first_features.data() != nullptr) add_flag_words(arm.first_features, words);
}

// parse() with the flag words going to `words`; true when the text is an
// Arm kernel's, whose record has as many cores as processors.
bool parse_text(std::string_view text, FCPUInfo& info, FlagWords& words) {
    // Only the last value of each key is kept, as views into `text`.
    std::string_view vendor_id, model_name, cpu_cores, siblings;
    std::string_view physical_id;  // of the line just read
    PackageCount packages;
    std::string_view previous_flags;
    bool seen_flags = false;
    bool has_ht = false;
    ArmLines arm;

    // Each line is tested only against the one used key that starts with its
    // first letter; most lines are left after comparing a byte or two.
    std::string_view line;
    while (next_line(text, line)) {
        if (line.empty()) continue;
        std::string_view key;
        std::string_view* kept = nullptr;  // null for "flags"
        switch (line[0]) {
            case 'v':
                key = "vendor_id";
                kept = &vendor_id;
                break;
            case 'm':
                key = "model name";
                kept = &model_name;
                break;
            case 'c':
                key = "cpu cores";
                kept = &cpu_cores;
                break;
            case 's':
                key = "siblings";
                kept = &siblings;
                break;
            case 'f':
                key = "flags";
                break;
            case 'p':  // also "processor" and "power management"
                key = "physical id";
                kept = &physical_id;
                break;
            case 'C':
            case 'F':
                add_arm_line(line, arm);
                continue;
            default:
                continue;
        }
        // Exactly "flags": a key "flags" and a NUL byte is no flags line.
        std::string_view after_colon;
        if (!has_key(line, key, kept != nullptr, after_colon)) continue;
        if (after_colon.empty()) continue;  // e.g. "power management:"
        std::string_view value = strip_leading_blanks(after_colon);

        if (kept == &physical_id) {
            // "physical id\t: 0": the package of this block's processor. An
            // id that is not a number says nothing about packages.
            std::int32_t id = 0;
            if (parse_int(value, id) == IntParse::OK) packages.add(id);
        } else if (kept != nullptr) {
            *kept = value;
        } else if (!seen_flags || value != previous_flags) {
            // Every block of a uniform machine repeats the same flags line.
            has_ht = add_flag_words(value, words) || has_ht;
            previous_flags = value;
            seen_flags = true;
        }
    }

    // An Arm kernel's file: no "vendor_id" line, "CPU implementer" ones.
    if (vendor_id.data() == nullptr && arm.first_implementer.data() != nullptr) {
        fill_from_arm_lines(arm, info, words);
        return true;
    }

    info.vendor_id = FString(vendor_id.data(), vendor_id.size());
    info.model_name = FString(model_name.data(), model_name.size());

    std::int32_t cores = 0;
    const IntParse result = parse_int(cpu_cores, cores);
    if (result == IntParse::OK) info.physical_cores = cores;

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

    // "cpu cores" and "siblings" count one package; the machine has each
    // distinct "physical id".
    const std::int64_t package_count = packages.packages();
    if (package_count > 1) {
        info.physical_cores = times_packages(info.physical_cores, package_count);
        info.logical_cores = times_packages(info.logical_cores, package_count);
    }

    // Printed last, once no view into `text` is used any more: a host's sink
    // may run a query, which reads its file into the buffer `text` is in.
    if (result != IntParse::OK) Console::err(parse_error_text(result));
    return false;
}

// Whether `line`, a list of processors as the kernel writes it ("0-3",
// "0,64", "5"; rising, without blanks), is well made and holds `number`;
// `first` is then its first processor, the lowest.
bool list_holds(std::string_view line, std::uint32_t number, std::uint32_t& first) {
    bool holds = false;
    bool any = false;
    std::uint32_t previous = 0;  // the end of the range before
    std::size_t i = 0;
    while (true) {
        std::uint32_t range[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            const std::size_t start = i;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - start < 9) {
                range[side] = range[side] * 10u + static_cast<std::uint32_t>(line[i] - '0');
                ++i;
            }
            if (i == start || (i < line.size() && line[i] >= '0' && line[i] <= '9')) return false;
            if (side == 1) break;
            if (i < line.size() && line[i] == '-') {
                ++i;
            } else {
                range[1] = range[0];
                break;
            }
        }
        if (range[1] < range[0] || (any && range[0] <= previous)) return false;
        if (!any) first = range[0];
        any = true;
        previous = range[1];
        if (number >= range[0] && number <= range[1]) holds = true;
        if (i == line.size()) return holds;
        if (line[i] != ',') return false;
        ++i;
    }
}

// The cores among the processors of the entries "cpuN" below root +
// /sys/devices/system/cpu, by their core lists: a processor is the first of
// its core when its core's list begins with it. An entry without a list that
// can be read (an offline processor has none) is no processor of them. 0
// when the files do not tell the cores of exactly `processors` processors
// (the record's count): no listing, a list not well made, another number of
// processors with lists (a container's /proc/cpuinfo of fewer).
std::int32_t topology_cores(FileReader& file, const std::string& root, std::int32_t processors) {
    DirectoryListing directory(file, root, CPU_DIRECTORY);
    if (directory.state() != DirectoryListing::State::LISTED) return 0;
    std::int64_t listed = 0;
    std::int32_t cores = 0;
    // "cpu" and 9 digits, and the longer member, and the terminator.
    char relative[16 + 32];
    while (const char* name = directory.next()) {
        std::uint32_t number = 0;
        if (!processor_number(name, number)) continue;
        const std::size_t length = std::strlen(name);
        std::memcpy(relative, name, length);
        std::strcpy(relative + length, CORE_CPUS);
        if (!directory.read(relative, true)) {
            std::strcpy(relative + length, THREAD_SIBLINGS);
            if (!directory.read(relative, true)) continue;
        }
        std::uint32_t first = 0;
        std::string_view line = first_line(file.text());
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!list_holds(line, number, first)) return 0;
        ++listed;
        if (first == number) ++cores;
    }
    if (directory.cut_short() || listed != processors || cores == 0) return 0;
    return cores;
}

// The record of an Arm kernel's file read from root: its physical cores
// those the topology files count, when they tell.
void count_arm_cores(FileReader& file, const std::string& root, FCPUInfo& info) {
    const std::int32_t cores = topology_cores(file, root, info.logical_cores);
    if (cores > 0) info.physical_cores = cores;
}

}  // namespace

void CpuInfoReader::parse(std::string_view text, FCPUInfo& info, Flags flags) {
    FlagWords words;
    if (flags == Flags::KEPT) words.set = &info.flags;
    parse_text(text, info, words);
}

void CpuInfoReader::parse_summary(std::string_view text, Summary& summary) {
    DistinctWords counted;
    FlagWords words;
    words.counted = &counted;
    // After parse_text() has printed, `text` may have been reused: only the
    // count is read, never the views.
    parse_text(text, summary.info, words);
    summary.flag_count = counted.size();
}

bool CpuInfoReader::parse_has_flag(std::string_view text, std::string_view flag) {
    FCPUInfo info;
    FlagWords words;
    words.wanted = &flag;
    parse_text(text, info, words);
    return words.found;
}

std::shared_ptr<FCPUInfo> CpuInfoReader::read(const std::string& root, Flags flags) {
    Console::out("Getting cpu info\n");
    auto info = std::make_shared<FCPUInfo>();
    FileReader& file = FileReader::for_this_thread();
    // A file that cannot be read leaves an empty text.
    file.read_under(root, CPUINFO);
    // parse() prints only once it is done with the text, which the
    // topology files are then read over.
    FlagWords words;
    if (flags == Flags::KEPT) words.set = &info->flags;
    if (parse_text(file.text(), *info, words)) count_arm_cores(file, root, *info);
    file.trim();
    return info;
}

void CpuInfoReader::read_summary(const std::string& root, Summary& summary) {
    Console::out("Getting cpu info\n");
    FileReader& file = FileReader::for_this_thread();
    file.read_under(root, CPUINFO);
    DistinctWords counted;
    FlagWords words;
    words.counted = &counted;
    const bool arm = parse_text(file.text(), summary.info, words);
    summary.flag_count = counted.size();
    if (arm) count_arm_cores(file, root, summary.info);
    file.trim();
}

bool CpuInfoReader::read_has_flag(const std::string& root, std::string_view flag) {
    Console::out("Getting cpu info\n");
    FileReader& file = FileReader::for_this_thread();
    file.read_under(root, CPUINFO);
    const bool found = parse_has_flag(file.text(), flag);
    file.trim();
    return found;
}

}  // namespace CorvaneLib
