// The smallest host: only the library's one public header. Its first output
// is the library's banner; its own lines must follow in order.
#include <CorvaneLib/CorvaneLib.h>

#include <cstdio>
#include <iostream>

int main() {
    if (!CorvaneLib::CV_Init()) return 1;
    int failures = std::printf("host 1 printf\n") < 0;
    std::cout << "host 2 cout\n";
    const bool on_linux = CorvaneLib::get_is_linux();
    // The processor record: its one notice is the same on every machine.
    std::unique_ptr<CorvaneLib::FCPUInfo> cpu(CorvaneLib::get_cpu_info());
    failures += std::printf("host 3 printf linux=%d cpu=%d\n", on_linux, cpu != nullptr) < 0;
    std::cout << "host 4 cout" << std::endl;
    failures += !std::cout;
    return failures;
}
