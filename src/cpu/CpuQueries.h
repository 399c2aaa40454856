#pragma once

#include "cpu/CpuInfoReader.h"

namespace CorvaneLib {

// The processor queries of the C interface, whose libraries (libCorvaneC.so,
// CorvaneC.dll) have the core inside: get_cpu_info()'s answers without the
// record's set of flag words, which costs two heap allocations per word.
// Where the library's own platform reads the kernel's file, the words are
// counted or looked for in the text; anywhere else the record is asked, as
// always.

// get_cpu_info() as a summary: false, after the same text, where it returns
// null; otherwise the same text printed and the same values.
bool get_cpu_summary(CpuInfoReader::Summary& summary);

// Whether get_cpu_info()'s record would hold `flag`; prints what it prints.
bool get_cpu_has_flag(const char* flag);

}  // namespace CorvaneLib
