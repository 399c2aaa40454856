// The processor answers from the core compiled in with the C interface.
#include <utility>

#include "CpuAnswers.h"
#include "CpuQueries.h"

namespace CorvaneLib {
namespace CApi {

bool cpu_answer(CpuAnswer& answer) {
    CpuInfoReader::Summary summary;
    if (!get_cpu_summary(summary)) return false;
    answer.info = std::move(summary.info);
    answer.flag_count = summary.flag_count;
    return true;
}

bool cpu_has_flag(const char* flag) { return get_cpu_has_flag(flag); }

}  // namespace CApi
}  // namespace CorvaneLib
