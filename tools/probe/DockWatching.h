#pragma once

#include <CorvaneLib/CorvaneLib.h>

#include <string>

// corvane-probe --watch: the Dock section once, then a line each time the
// watch reports a change, until SIGINT or SIGTERM. CV_Init() must have been
// called. Returns the exit status: 0 when interrupted by one of those
// signals, 1 when the watch cannot be had or output fails.
int watch_dock(bool json);

// One line of a change, from the reading before and the new one, e.g.
// "2026-12-21T08:50:01Z  external monitor: yes, docked: yes  (score 10 of 9)"
// or, as JSON, {"time":"...","changed":{"external monitor":true,"docked":true},
// "score":10,"threshold":9,"docked":true}. Without a line break.
std::string change_line(const std::string& time, const CorvaneLib::FDockSignals& before,
                        const CorvaneLib::FDockSignals& now, bool json);
