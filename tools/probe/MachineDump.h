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
// root directory and of the end-to-end fixtures. The directories the library
// lists are made even when empty, since an entry's presence is itself an
// answer (a battery directory without readable files still counts). Only
// regular files are copied, byte for byte and at most 4 MiB of each; a file
// that is missing, unreadable or of another kind (a FIFO, a device) is left
// out without waiting on it. Nothing private is copied: the input devices'
// serial numbers ("U: Uniq=" values) and hardware addresses ("P: Phys="
// values that hold one) are removed, and a hardware address in an entry's
// name is replaced by a stand-in, as in the machine report. Asks none of the
// library's queries.
DumpResult dump_machine(const std::string& dir);
