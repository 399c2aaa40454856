#pragma once

#include <cstdint>

#include "CorvaneStruct.h"
#include "FString.h"

namespace CorvaneLib {

// Operating-system release details, from the os-release file.
struct CORVANE_API FOSVerInfo : public CorvaneStruct {
    FString name;              // NAME, e.g. "SteamOS"
    std::int32_t version = 0;  // leading integer of VERSION, 0 when there is none
    FString id;                // ID
    FString version_id;        // VERSION_ID
    FString version_codename;  // VERSION_CODENAME
    FString pretty_name;       // PRETTY_NAME
    FString variant_id;        // VARIANT_ID, e.g. "steamdeck"

    FOSVerInfo() = default;
    FOSVerInfo(const FOSVerInfo&) = default;
    FOSVerInfo(FOSVerInfo&&) = default;
    FOSVerInfo& operator=(const FOSVerInfo&) = default;
    FOSVerInfo& operator=(FOSVerInfo&&) = default;
    ~FOSVerInfo() override = default;
};

}  // namespace CorvaneLib
