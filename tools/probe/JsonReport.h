#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "Snapshot.h"

// The snapshot as one JSON object, keys named after the record fields, in a
// fixed order. A record that is not available is null. The processor's
// sorted feature flags are listed ("flags") only with `list_flags`. Text that is not valid
// UTF-8 has its bad bytes replaced by U+FFFD, so the output always parses.
std::string json_report(const Snapshot& snapshot, bool list_flags);

// The "dock" object of the report: criteria (name, weight, answer), score and
// threshold; null for no record.
nlohmann::ordered_json dock_json(const CorvaneLib::FDockSignals* dock);
