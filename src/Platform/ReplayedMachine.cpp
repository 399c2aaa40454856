#include "Platform/ReplayedMachine.h"

namespace CorvaneLib {

namespace {
// Never destroyed, so that a query at exit still finds them.
const std::string* directory = nullptr;
const std::string* kernel_release = nullptr;
}  // namespace

void ReplayedMachine::replay(const std::string& replay_directory, const std::string& release) {
    directory = new std::string(replay_directory);
    kernel_release = new std::string(release);
}

const std::string* ReplayedMachine::replayed_directory() { return directory; }

const std::string* ReplayedMachine::replayed_kernel_release() { return kernel_release; }

}  // namespace CorvaneLib
