// A host that asks every query twice and releases every record, for a leak
// check under valgrind: whatever the library allocates for a query must be
// freed by the time the host has deleted the records, and what a thread's
// queries keep for the next ones (its file buffer) when the thread ends.
#include <CorvaneLib/CorvaneLib.h>

#include <memory>
#include <thread>

using namespace CorvaneLib;

namespace {

bool ask_every_query() {
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<FCPUInfo> cpu(get_cpu_info());
        std::unique_ptr<FDevice> device(get_device_info());
        std::unique_ptr<FOSVerInfo> os(get_os_version());
        std::unique_ptr<CorvaneStruct> battery(get_battery_status());  // through the base
        std::unique_ptr<CorvaneStruct> hardware(get_hardware_info());
        if (!cpu || !device || !os || !battery) return false;
        get_is_linux();
        get_is_wine();
        get_is_docked();
    }
    return true;
}

}  // namespace

int main() {
    if (!CV_Init()) return 1;
    if (!ask_every_query()) return 1;
    bool thread_ok = false;
    std::thread worker([&thread_ok] { thread_ok = ask_every_query(); });
    worker.join();
    return thread_ok ? 0 : 1;
}
