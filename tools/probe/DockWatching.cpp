#include "DockWatching.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "JsonReport.h"
#include "TextReport.h"

using namespace CorvaneLib;
using Json = nlohmann::ordered_json;

namespace {

// SIGINT and SIGTERM end the watch through this pipe, which poll() waits on
// beside the watch's descriptor: no signal is lost between two waits.
int stop_pipe[2] = {-1, -1};

void on_stop_signal(int) {
    const char byte = 's';
    const int saved_errno = errno;
    ssize_t ignored = ::write(stop_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved_errno;
}

bool catch_stop_signals() {
    if (::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// Now in UTC, to the second: "2026-12-21T08:50:01Z".
std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Without events the watch reads again every 2 seconds; waking twice as
// often keeps a change at most 3 seconds late.
constexpr int CLOCK_WAKE_MS = 1000;

}  // namespace

std::string change_line(const std::string& time, const FDockSignals& before,
                        const FDockSignals& now, bool json) {
    if (json) {
        Json changed = Json::object();
        for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
            if (before.criteria[i].holds != now.criteria[i].holds) {
                changed[now.criteria[i].label] = now.criteria[i].holds;
            }
        }
        if (before.docked != now.docked) changed["docked"] = now.docked;
        return Json{{"time", time},
                    {"changed", changed},
                    {"score", unsigned(now.score)},
                    {"threshold", unsigned(now.threshold)},
                    {"docked", now.docked}}
            .dump();
    }
    std::string what;
    auto add = [&what](const std::string& name, bool value) {
        what += (what.empty() ? "" : ", ") + name + ": " + (value ? "yes" : "no");
    };
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        if (before.criteria[i].holds != now.criteria[i].holds) {
            add(now.criteria[i].label, now.criteria[i].holds);
        }
    }
    if (before.docked != now.docked) add("docked", now.docked);
    return time + "  " + what + "  (score " + std::to_string(now.score) + " of " +
           std::to_string(now.threshold) + ", docked: " + (now.docked ? "yes" : "no") + ")";
}

int watch_dock(bool json) {
    if (!catch_stop_signals()) {
        std::cerr << "corvane-probe: cannot catch SIGINT and SIGTERM\n";
        return 1;
    }
    std::unique_ptr<DockWatch> watch = DockWatch::open();
    if (!watch) {
        std::cerr << "corvane-probe: the dock watch could not be opened\n";
        return 1;
    }
    FDockSignals latest;
    watch->check(latest);
    if (json) {
        std::cout << Json{{"time", utc_now()},
                          {"dock", dock_json(&latest)},
                          {"docked", latest.docked},
                          {"events", watch->fd() >= 0}}
                         .dump()
                  << std::endl;
    } else {
        std::cout << dock_section(latest, latest.docked)
                  << (watch->fd() >= 0 ? "Watching the kernel's device events\n"
                                       : "No device events here: reading every 2 seconds\n")
                  << std::flush;
    }

    pollfd waits[2] = {{stop_pipe[0], POLLIN, 0}, {watch->fd(), POLLIN, 0}};
    const nfds_t count = watch->fd() >= 0 ? 2 : 1;
    const int timeout = watch->fd() >= 0 ? -1 : CLOCK_WAKE_MS;
    for (;;) {
        if (::poll(waits, count, timeout) < 0 && errno != EINTR) {
            std::cerr << "corvane-probe: poll failed\n";
            return 1;
        }
        if (waits[0].revents != 0) return std::cout ? 0 : 1;
        FDockSignals now;
        if (watch->check(now)) {
            std::cout << change_line(utc_now(), latest, now, json) << std::endl;
            if (!std::cout) return 1;
        }
        latest = now;
    }
}
