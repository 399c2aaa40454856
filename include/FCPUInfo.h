#pragma once

#include <cstdint>
#include <unordered_set>

#include "CorvaneStruct.h"
#include "FString.h"

namespace CorvaneLib {

// Processor details, from the kernel's processor description.
struct CORVANE_API FCPUInfo : public CorvaneStruct {
    FString vendor_id;                  // e.g. "GenuineIntel"
    FString model_name;                 // e.g. "AMD Custom APU 0405"
    std::int32_t physical_cores = 0;    // cores per package ("cpu cores")
    std::int32_t logical_cores = 0;     // logical processors per package
    std::unordered_set<FString> flags;  // feature words, e.g. "sse2", "ht"

    FCPUInfo() = default;
    FCPUInfo(const FCPUInfo&) = default;
    FCPUInfo(FCPUInfo&&) = default;
    FCPUInfo& operator=(const FCPUInfo&) = default;
    FCPUInfo& operator=(FCPUInfo&&) = default;
    ~FCPUInfo() override = default;
};

}  // namespace CorvaneLib
