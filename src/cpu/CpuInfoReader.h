#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "FCPUInfo.h"
#include "system/ReadFiles.h"

namespace CorvaneLib {

// The kernel's processor description, "/proc/cpuinfo": "key: value" lines,
// one block per logical processor.
class CpuInfoReader {
public:
    // The files read: "/proc/cpuinfo" and, for an Arm kernel's file only,
    // the core lists of the processor entries of "/sys/devices/system/cpu"
    // ("cpu0/topology/core_cpus_list", else ".../thread_siblings_list").
    static const ReadFiles FILES;

    // Whether a read builds the set of flag words, the costly part of the
    // record. Device detection only needs the model name.
    enum class Flags { KEPT, LEFT_OUT };

    // Prints "Getting cpu info", then reads root + "/proc/cpuinfo". A file that
    // cannot be read gives an empty record. Never returns null. With
    // Flags::LEFT_OUT the record's flags are empty, and everything else,
    // what is printed included, is as with Flags::KEPT. For an Arm kernel's
    // file, physical_cores is then the number of cores that the topology
    // files count (a processor whose core's list begins with it is the first
    // of its core: 4 threads a core on a ThunderX2), when they list exactly
    // the file's processors, each list well made; else the parsed count.
    // An x86 file reads nothing more.
    static std::shared_ptr<FCPUInfo> read(const std::string& root, Flags flags = Flags::KEPT);

    // Fills `info` from the file's text. The last block's values win, flags
    // are the union of all blocks. The core counts are the whole machine's:
    // the last block's per-package counts times the number of distinct
    // numeric "physical id" values (1 when there is none), held to the
    // 32-bit range. Prints a line on standard error when "cpu cores" is
    // missing or not a number, after the last use of `text`, which may be in
    // the buffer that a query from the host's console sink reads into.
    // A file of an Arm kernel (no "vendor_id" line, "CPU implementer" lines)
    // gives instead: vendor_id the maker of the first processor's
    // implementer ("ARM", "Qualcomm"; an unknown one as its code, "0x7a"),
    // model_name the distinct cores largest first joined by " + "
    // ("Cortex-X4 + Cortex-A720 + Cortex-A520"; an unknown one as "Qualcomm
    // part 0x123"), flags the first processor's "Features" words, and both
    // core counts the number of processor blocks (of "CPU implementer"
    // lines); it prints nothing.
    static void parse(std::string_view text, FCPUInfo& info, Flags flags = Flags::KEPT);

    // What the C interface tells of a processor: the record without its flag
    // words (flags empty), and how many distinct words the record's set
    // would hold, counted without building it.
    struct Summary {
        FCPUInfo info;
        std::size_t flag_count = 0;
    };

    // read() and parse() giving a Summary: the same text printed, the same
    // values (read_summary's cores counted as read()'s),
    // `summary.info.flags` left empty.
    static void read_summary(const std::string& root, Summary& summary);
    static void parse_summary(std::string_view text, Summary& summary);

    // Whether the record's set would hold `flag` (compared as the FString
    // of it), without building the set; prints what read() prints.
    static bool read_has_flag(const std::string& root, std::string_view flag);
    static bool parse_has_flag(std::string_view text, std::string_view flag);
};

}  // namespace CorvaneLib
