#pragma once

#include <vector>

#include "FControllers.h"
#include "IPlatformUtilities.h"
#include "hardware/HandheldTable.h"
#include "input/InputDevicesReader.h"

namespace CorvaneLib {

// The controllers record's rules, the same on every system.
class LibraryPlatform;

namespace Controllers {

// The physical game controllers of `devices` (in the system's order) on a
// machine of the table's `row` (null: none), into `record`: a device that
// is a game controller and not software (the daemons' virtual pads, devices
// below /devices/virtual/input/, the Steam Deck's controller ids off a
// Deck); the interfaces of one physical device with the same ids are one
// controller. The built-in one by the hardware record's rule, once (its
// first game controller interface, else its first interface: with Steam
// running only the Deck's keyboard and mouse interfaces show), with the
// row's family; the others by their ids. Prompts: the last external one
// listed, else the built-in one, else NONE.
void judge(const std::vector<InputDevice>& devices, const HandheldModel* row, FControllers& record);

// The record from `source`, silently: the device judged as the hardware
// record judges it (for the row), the firmware's names, and the input
// devices alone.
void read(LibraryPlatform& source, FControllers& record);

}  // namespace Controllers

}  // namespace CorvaneLib
