#pragma once

#include <string>

#include "Snapshot.h"

// The snapshot as lines of "label: value" text, one section per topic. With `list_flags` the
// processor's feature flags follow, one a line, sorted.
std::string text_report(const Snapshot& snapshot, bool list_flags);

// The Dock section of the report: each criterion with its weight and answer,
// the score, and `docked`.
std::string dock_section(const CorvaneLib::FDockSignals& dock, bool docked);
