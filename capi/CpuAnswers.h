#pragma once

#include <CorvaneLib/FCPUInfo.h>

#include <cstddef>

namespace CorvaneLib {
namespace CApi {

// How the C interface gets its processor answers. Where libCorvaneC is a
// library of its own, over the public C++ interface (CpuAnswersPublic.cpp);
// where the core is compiled in with it (CorvaneC.dll), from the core's
// reader, which counts or looks for the flag words in the file's text
// without building the record's set of them (CpuAnswersCore.cpp). The
// answers and printed texts are the same.

// get_cpu_info()'s record without its flags (`info.flags` empty), and the
// number of flag words it holds. False where get_cpu_info() returns null.
struct CpuAnswer {
    FCPUInfo info;
    std::size_t flag_count = 0;
};
bool cpu_answer(CpuAnswer& answer);

// Whether get_cpu_info()'s record holds the flag word `flag` (not null).
bool cpu_has_flag(const char* flag);

}  // namespace CApi
}  // namespace CorvaneLib
