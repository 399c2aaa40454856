#pragma once

#include <vector>

#include "FDevice.h"
#include "FHardware.h"
#include "IPlatformUtilities.h"
#include "Platform/HandheldTable.h"
#include "Platform/HardwareReader.h"

namespace CorvaneLib {

// The hardware record's rules, the same on every system.
namespace Hardware {

// What the input devices say with `row`'s controller as the built-in one.
struct Inputs {
    std::uint16_t vendor = 0;  // the first built-in device's ids; 0 when none is seen
    std::uint16_t product = 0;
    InputPeripherals external;  // the kinds of the devices that are not built in
};

// A device on USB with the row's ids is built in, its keyboard and mouse
// interfaces too; of ids that external pads share, only the first device
// with them (devices software made left out). The external ones are the others on USB or Bluetooth, neither
// made by software nor a handheld daemon's virtual pad (nor, off a Deck, the Deck's
// controller ids, which InputPlumber's emulated Deck pad has). Without a row nothing is built in.
Inputs judge_inputs(const std::vector<InputDevice>& devices, const HandheldModel* row);

// The record of a machine that get_device() calls `device` (null: not
// known), charging or not, from `facts`. `docked` is the dock score on a
// handheld; the caller puts get_is_docked()'s answer in its place on a
// Steam Deck.
void judge(const FDevice* device, bool charging, const HardwareFacts& facts, FHardware& record);

// The whole record from `platform`, silently: its device and charging, the
// facts of this system, and on a Steam Deck the platform's dock judgement.
void read(IPlatformUtilities& platform, FHardware& record);

}  // namespace Hardware

}  // namespace CorvaneLib
