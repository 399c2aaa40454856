#pragma once

#include <vector>

#include "device/DeviceJudgement.h"
#include "dock/DockCriteria.h"
#include "FDevice.h"
#include "FDockSignals.h"
#include "FHardware.h"
#include "IPlatformUtilities.h"
#include "hardware/HandheldTable.h"
#include "hardware/HardwareReader.h"

namespace CorvaneLib {

class LibraryPlatform;

// The hardware record's rules, the same on every system.
namespace Hardware {

// What the input devices say with `row`'s controller as the built-in one.
struct Inputs {
    std::uint16_t vendor = 0;  // the first built-in device's ids; 0 when none is seen
    std::uint16_t product = 0;
    InputPeripherals external;  // the kinds of the devices that are not built in
};

// A device made by software: below /devices/virtual/input/, or a handheld
// daemon's virtual pad whatever its bus.
bool is_software(const InputDevice& device);

// Whether devices[index] is built in by judge_inputs()'s rule below.
bool is_built_in(const std::vector<InputDevice>& devices, std::size_t index,
                 const HandheldModel* row);

// Whether devices[index] is one the player plugged in: neither software nor
// built in, nor the Steam Deck's controls off a Deck.
bool is_external(const std::vector<InputDevice>& devices, std::size_t index,
                 const HandheldModel* row);

// A device on USB with the row's ids is built in, its keyboard and mouse
// interfaces too; of ids that external pads share, only the first device
// with them (devices software made left out). The external ones are the others on USB or Bluetooth,
// neither made by software nor a handheld daemon's virtual pad (nor, off a Deck, the Deck's
// controller ids, which InputPlumber's emulated Deck pad has). Without a row nothing is built in.
Inputs judge_inputs(const std::vector<InputDevice>& devices, const HandheldModel* row);

// The row of the table of a machine that get_device() calls `device` (null:
// not known): the Steam Deck rules decide first, the firmware's names only
// when they do not say Steam Deck or say a Steam Deck of unknown model (then
// a Steam Deck row of the firmware's, else the table's row of unknown
// model). Null off the table.
const HandheldModel* row_of(const FDevice* device, const FirmwareStrings& firmware);

// What the dock criteria are judged on, on a handheld whose built-in
// devices `inputs` left out: its own panel is never an external screen.
DockFacts dock_facts(bool charging, const HardwareFacts& facts, const Inputs& inputs);

// The record of a machine that get_device() calls `device` (null: not
// known), charging or not, from `facts`. A Steam Deck of unknown model
// whose firmware names none is a handheld of no known model (`known`
// false, the firmware's names), its panel turned as a Deck's only at the
// Deck's 800 x 1280. `docked` is the dock score on a
// handheld; the caller puts get_is_docked()'s answer in its place on a
// Steam Deck.
void judge(const FDevice* device, bool charging, const HardwareFacts& facts, FHardware& record);

// What one query knows of the machine: each of the platform object's
// answers asked once, each file read once.
struct Machine {
    // Where the facts come from, chosen once for the platform object.
    LibraryPlatform* source = nullptr;
    std::shared_ptr<FBattery> battery;
    std::shared_ptr<FDevice> device;  // get_device()'s judgement on `battery`
    bool charging = false;            // is_charging()'s on `battery`
    HardwareFacts facts;
    bool firmware_read = false;
    bool devices_read = false;
};

// Asks `source`'s platform for its battery and judges the device on it, as
// get_device() and is_charging() would. Prints what get_device() prints.
Machine ask_device(LibraryPlatform& source);

// The firmware's names, and the other facts, into `machine`, each the first
// time only, from its source. Print nothing. The built-in panel is read
// only `with_panel` (the record's; the dock looks at the connectors alone).
void read_firmware(Machine& machine);
void read_devices(Machine& machine, bool with_panel = false);
// The input devices alone (facts.inputs), where Linux's files tell them;
// otherwise read_devices()'s reading. Prints nothing.
void read_inputs(Machine& machine);

// Detection in the query reading `machine`, for the library's own objects:
// the processor as detection needs it, the maker and names from the query's
// one reading of the firmware (LibraryPlatform::detection).
DetectionSource detection_of(Machine& machine);

// The dock criteria as the library's own objects answer their queries, from
// `machine`'s facts (LibraryPlatform::dock_answers).
DockFacts answers_from_facts(Machine& machine);

// Asks `platform` the query that answers `criterion`, into `facts`.
void ask(IPlatformUtilities& platform, EDockCriterion criterion, DockFacts& facts);

// The whole record from `source`, silently: its device and charging, the
// facts of this system, and on a Steam Deck the platform's dock judgement.
void read(LibraryPlatform& source, FHardware& record);

// The dock signals from `source`, silently: on a machine of the table that
// is not a Steam Deck, as its record judges it (its own controller and
// panel not external, `docked` the record's); else the platform's own
// answers, docked on a Steam Deck scoring the threshold.
void read_signals(LibraryPlatform& source, FDockSignals& signals);

}  // namespace Hardware

}  // namespace CorvaneLib
