#include "Platform/SystemRoot.h"

namespace CorvaneLib {

namespace {
// Never destroyed, so that a query at exit still finds them.
const std::string* directory = nullptr;
const std::string* kernel_release = nullptr;
}  // namespace

void SystemRoot::replay(const std::string& replay_directory, const std::string& release) {
    directory = new std::string(replay_directory);
    kernel_release = new std::string(release);
}

const std::string* SystemRoot::replayed_directory() { return directory; }

const std::string* SystemRoot::replayed_kernel_release() { return kernel_release; }

}  // namespace CorvaneLib
