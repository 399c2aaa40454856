// The Linux side of WineCheck.h: Wine never loads a Linux library.
#include "system/WineCheck.h"

namespace CorvaneLib {

bool WineCheck::present() { return false; }

const char* WineCheck::linux_files_root() { return ""; }

}  // namespace CorvaneLib
