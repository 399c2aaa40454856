// The C++ dock watch in a child made by fork(): the parent's socket, timer
// and reader thread are not the child's, so the child's first check opens
// the watch again, and until then it has no descriptor to wait on; dropping
// the inherited watch unchecked ends nothing of the parent's and waits for
// no thread. The parent's watch goes on as it was.
#include <CorvaneLib/CorvaneLib.h>
#include <CorvaneLib/DockWatch.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace CorvaneLib;

namespace {

// Runs `child` in a forked child; its exit status, or -1 when it did not
// end within ten seconds (killed then).
int in_child(const std::function<int()>& child) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(child());
    for (int waited = 0; waited < 10000; waited += 10) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(DockWatchAcrossFork, TheChildOpensItAgainAndTheParentKeepsItsOwn) {
    ASSERT_TRUE(CV_Init());
    std::unique_ptr<DockWatch> watch = DockWatch::open();
    ASSERT_TRUE(watch);
    FDockSignals signals;
    watch->check(signals);
    const int parent_fd = watch->fd();

    EXPECT_EQ(in_child([&] {
                  if (watch->fd() != -1) return 1;  // the parent's descriptor is not offered
                  FDockSignals in_child_signals;
                  watch->check(in_child_signals);
                  // Opened again: a descriptor of its own when the parent had one
                  // (the parent's stay open here beside it).
                  if (parent_fd >= 0 && (watch->fd() < 0 || watch->fd() == parent_fd)) return 2;
                  watch.reset();
                  return 0;
              }),
              0);
    // Dropped unchecked in the child: nothing waited for.
    EXPECT_EQ(in_child([&] {
                  watch.reset();
                  return 0;
              }),
              0);

    EXPECT_EQ(watch->fd(), parent_fd);
    watch->check(signals);
}

}  // namespace
