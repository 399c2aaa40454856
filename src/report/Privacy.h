#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneLib {

class StandIns;

// What a machine report and a dump keep of the files they show, so that they
// can be attached to a public bug report. Each file keeps only what the
// readers use: a value the readers never look at goes, and one that they look
// at but that names the owner (a Bluetooth device's name, a serial number, a
// hardware address) becomes a numbered stand-in. None of it changes an
// answer of the library.
class Privacy {
public:
    // The bytes of the system file `path` (as below "/") as they are shown:
    // the input devices, /proc/cpuinfo, the os-release files, the firmware's
    // names and the container's manager by the rules below, a panel's EDID
    // as EdidPrivacy shows it, the firmware's vendors by their first line;
    // any other file (one value the kernel writes: a power supply's state, a
    // connector's status) as it is.
    static std::string file(std::string_view path, std::string_view bytes, StandIns& stand_ins);

    // "/proc/bus/input/devices" with the lines the input reader uses: "I:",
    // "S:" and "B:" as they are, and blank lines (which part the devices).
    // No reader looks at a name, a "P:" or a "U:" value: every "N:" name
    // becomes a stand-in, a "P:" value that holds a hardware address that
    // address's stand-in (and one that holds none goes), every "U:" value a
    // stand-in; every other line ("H:", a line with a leading blank) goes.
    static std::string input_devices(std::string_view text, StandIns& stand_ins);

    // An os-release file with the line the os-release reader takes for each
    // of its keys (the last whose value is not empty); VERSION, of which it
    // reads only the number, as that number where it holds a carriage
    // return (a line break to a viewer). Every other line (IMAGE_ID,
    // BUILD_ID, VARIANT, URLs, comments) goes.
    static std::string os_release(std::string_view text);

    // /proc/cpuinfo with the lines of the keys the processor reader takes
    // (and those of an Arm processor's blocks) and blank lines; every other
    // ("Serial", "Hardware", "Revision", "Model"...) goes.
    static std::string cpuinfo(std::string_view text);

    // A firmware name (product_name, board_name) as the reader takes it: its
    // first line without blanks at either end, and a line break.
    static std::string firmware_name(std::string_view text);

    // The container manager's first line ("pressure-vessel", "flatpak").
    static std::string container_manager(std::string_view text);

    // The first hardware address in `text` at or after `from`: six pairs of
    // hex digits joined by ':' or by '-' ("dc:0c:2d:9f:13:a7",
    // "DC-0C-2D-9F-13-A7"; a longer run of pairs whole), or twelve hex digits alone ("dc0c2d9f13a7", with
    // no hex digit on either side). False when there is none.
    static bool find_hardware_address(std::string_view text, std::size_t from, std::size_t& at,
                                      std::size_t& length);

    static bool holds_hardware_address(std::string_view text);

    // The names a listed power-supply directory shows, for `names` (sorted,
    // as listed) whose entry `device_scope` says is a device's own battery
    // (its "scope" reads "Device": a mouse's, a game pad's, a keyboard's,
    // named after a serial number or an address). Those become
    // "device-battery-1", "device-battery-2"... in that order (never a name
    // another entry shows), except BAT0..BAT9, which the battery reader
    // takes by name; the others keep theirs with their hardware addresses
    // and serial numbers replaced (StandIns::replace_private). Those keep
    // their order among each other and the names kept as they are, since
    // the battery reader takes the smallest: where a stand-in would sort
    // elsewhere, or as another's, the entry gets a name between its
    // neighbours'. No two entries get one name; from names of at most
    // MachineFiles::LONGEST_POWER_SUPPLY_NAME bytes, none of more than 255.
    static std::vector<std::string> power_supply_names(const std::vector<std::string>& names,
                                                       const std::vector<bool>& device_scope,
                                                       StandIns& stand_ins);
};

// Numbered stand-ins for private values, the same value always the same
// stand-in within one report or dump, numbered in the order first met.
class StandIns {
public:
    // "XX:XX:XX:XX:00:01" for the first hardware address, whatever its form.
    std::string address(std::string_view address);

    // `name` with each hardware address in it replaced ("hid-XX:XX:XX:XX:00:01-battery").
    std::string replace_addresses(std::string_view name);

    // `name` with each hardware address replaced, and each word that reads
    // as a serial number ("FXB996050187C": ten letters and digits or more,
    // three of them digits) as serial() gives it.
    std::string replace_private(std::string_view name);

    // "Bluetooth device 1" for a device on Bluetooth, "input device 1" for
    // one whose bus is not known.
    std::string device_name(std::string_view name, bool bluetooth);

    // True for a name device_name() gives, quoted or not: a report made from
    // a replayed one keeps it, and so keeps the first report's numbers (as
    // it keeps "serial-1", "XX:XX:XX:XX:00:01" and "device-battery-1").
    static bool is_device_name(std::string_view name);

    // "serial-1" for the first "U:" value that is no address.
    std::string serial(std::string_view value);

private:
    // 1 for the first value of its kind.
    static std::size_t number(std::vector<std::string>& seen, std::string value);

    std::vector<std::string> addresses_;  // twelve lower-case hex digits
    std::vector<std::string> bluetooth_names_;
    std::vector<std::string> other_names_;
    std::vector<std::string> serials_;
};

}  // namespace CorvaneLib
