#pragma once

#include <string>
#include <vector>

// What dump_machine() did.
struct DumpResult {
    std::vector<std::string> copied;  // system paths copied, in the order read
    std::string error;                // why DIR could not be written, or empty
};

// Copies every system file the library reads on this machine into `dir`, at
// the same path below `dir` as below "/" (dir/proc/cpuinfo,
// dir/sys/class/power_supply/BAT0/status, ...): the layout of the readers'
// root directory and of the end-to-end fixtures. The files are those of the
// machine report, read as it reads them and kept private by the same rules
// (see Privacy): only regular files, at most 4 MiB each, never waiting on a
// FIFO or device. The directories the library lists are made even when
// empty, since an entry's presence is itself an answer (a battery directory
// without readable files still counts), and a link that leads nowhere is
// made as one (a host's os-release that is one still tells a container). `dir` is made afresh, or must be an
// empty directory of the caller's own; nothing below it is written through a
// link. Asks none of the library's queries.
DumpResult dump_machine(const std::string& dir);
