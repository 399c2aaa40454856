#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "FOSVerInfo.h"
#include "system/ReadFiles.h"

namespace CorvaneLib {

// The os-release file: "KEY=value" lines, values optionally in double quotes.
class OsReleaseReader {
public:
    // The files read: the os-release files, in the order tried.
    static const ReadFiles FILES;

    // Reads the host's root + "/run/host/os-release" when it reads as a
    // regular file (inside a container); otherwise root + "/etc/os-release",
    // or root + "/usr/lib/os-release" when that cannot be read (see
    // FileReader). Never returns null.
    static std::shared_ptr<FOSVerInfo> read(const std::string& root);

    // Fills `info` from the file's text; the last line of a key wins. The
    // version is VERSION's leading number, else VERSION_ID's. Prints a line on
    // standard error when neither has one, after the last use of `text` (see
    // CpuInfoReader::parse).
    static void parse(std::string_view text, FOSVerInfo& info);
};

}  // namespace CorvaneLib
