// The processor answers over the public C++ interface.
#include <CorvaneLib/CorvaneLib.h>

#include <memory>

#include "CpuAnswers.h"

namespace CorvaneLib {
namespace CApi {

bool cpu_answer(CpuAnswer& answer) {
    std::unique_ptr<FCPUInfo> record(get_cpu_info());
    if (!record) return false;
    answer.flag_count = record->flags.size();
    record->flags.clear();
    answer.info = std::move(*record);
    return true;
}

bool cpu_has_flag(const char* flag) {
    std::unique_ptr<FCPUInfo> record(get_cpu_info());
    return record && record->flags.count(FString(flag)) > 0;
}

}  // namespace CApi
}  // namespace CorvaneLib
