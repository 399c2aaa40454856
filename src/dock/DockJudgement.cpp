// The dock judgement of a platform object: is_docked(), each criterion
// asked of the object by the one query that answers it, and the dock
// signals (Hardware.h).
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Console.h"
#include "dock/DockCriteria.h"
#include "hardware/Hardware.h"
#include "IPlatformUtilities.h"
#include "platform/LibraryPlatform.h"
#include "Utilities.h"

namespace CorvaneLib {

void read_dock_signals(LibraryPlatform& source, FDockSignals& signals) {
    Hardware::read_signals(source, signals);
}

// A host's class answers each criterion but charging by its own query, in
// order.
DockFacts HostPlatform::dock_answers(Hardware::Machine& machine) {
    DockFacts answers;
    answers.charging = machine.charging;
    for (const DockCriterion& criterion : DOCK_CRITERIA) {
        if (criterion.criterion != EDockCriterion::CHARGING) {
            Hardware::ask(platform_, criterion.criterion, answers);
        }
    }
    return answers;
}

void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals) {
    HostPlatform host(platform);
    Hardware::read_signals(host, signals);
}

namespace {
// Gives the fact of `criterion` into `facts`.
using Answer = void (*)(EDockCriterion criterion, DockFacts& facts, void* context);

// is_docked()'s judgement of `device` and its texts, each criterion's fact
// from `answer`, in order.
bool judge_docked(const FDevice* device, Answer answer, void* context) {
    if (device == nullptr) {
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
        answer(criterion.criterion, facts, context);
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

void ask_query(EDockCriterion criterion, DockFacts& facts, void* platform) {
    Hardware::ask(*static_cast<IPlatformUtilities*>(platform), criterion, facts);
}

// The answers of one reading of the machine, made at the first criterion.
struct OneReading {
    Hardware::Machine* machine;
    bool read = false;
    DockFacts answers;
};

void answer_from_reading(EDockCriterion, DockFacts& facts, void* context) {
    OneReading& reading = *static_cast<OneReading*>(context);
    if (!reading.read) {
        reading.answers = reading.machine->source->dock_answers(*reading.machine);
        reading.read = true;
    }
    facts = reading.answers;
}
}  // namespace

bool IPlatformUtilities::is_docked() {
    std::shared_ptr<FDevice> device = get_device();
    return judge_docked(device.get(), ask_query, this);
}

bool read_is_docked(LibraryPlatform& source) {
    Hardware::Machine machine = Hardware::ask_device(source);
    OneReading reading = {&machine, false, {}};
    return judge_docked(machine.device.get(), answer_from_reading, &reading);
}

}  // namespace CorvaneLib
