// The dock judgement of a platform object: is_docked(), each criterion
// asked of the object by the one query that answers it, and the dock
// signals (Hardware.h).
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Console.h"
#include "DockCriteria.h"
#include "Hardware.h"
#include "IPlatformUtilities.h"
#include "LibraryPlatform.h"
#include "Utilities.h"

namespace CorvaneLib {

void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals) {
    Hardware::read_signals(platform, signals);
}

bool IPlatformUtilities::is_docked() {
    std::shared_ptr<FDevice> device = get_device();
    if (!device) {
        Console::out("Error: failed to get device.\n");
        return false;
    }
    if (device->device != EDevice::STEAM_DECK) {
        Console::out("Error: Dock detection is currently only supported on Steam Decks.\n");
        return false;
    }

    // Every criterion is asked, even once the threshold is reached.
    DockFacts facts;
    bool holds[DOCK_CRITERION_COUNT] = {};
    Utilities::DebugPrint("Detected: ", false);
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        Hardware::ask(*this, criterion.criterion, facts);
        dock_criteria(facts, holds);
        if (holds[static_cast<std::size_t>(criterion.criterion)]) {
            Utilities::DebugPrint(criterion.fragment, false);
        }
    }
    const std::uint8_t score = dock_score(holds);
    const std::string score_line = fmt::format("Score: {}/{}", static_cast<unsigned>(score),
                                               static_cast<unsigned>(DOCK_THRESHOLD));
    Utilities::DebugPrint(score_line.c_str(), true);
    return score >= DOCK_THRESHOLD;
}

}  // namespace CorvaneLib
