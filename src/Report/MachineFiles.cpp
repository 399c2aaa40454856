#include "Report/MachineFiles.h"

#include <algorithm>
#include <iterator>

#include "Platform/DmiReader.h"
#include "Platform/DrmReader.h"
#include "Platform/EdidDecoder.h"
#include "Platform/PanelReader.h"
#include "Report/Privacy.h"
#include "Report/ReportSystem.h"

namespace CorvaneLib {

namespace {

// The members of a power-supply entry and of a display connector that the
// readers look at.
const char* const POWER_SUPPLY_MEMBERS[] = {"type",    "scope",  "online",
                                            "present", "status", "capacity"};
const char* const CONNECTOR_MEMBERS[] = {"status", "enabled"};
// A built-in panel's, which the hardware record reads.
const char* const PANEL_MEMBERS[] = {"status", "modes", "edid"};

const char* const INPUT_DEVICES = "/proc/bus/input/devices";

// What listing root + path found: its state and the names, sorted.
struct Listing {
    FileState state = FileState::ABSENT;
    std::vector<std::string> names;  // as on the machine
};

Listing list(const std::string& root, const std::string& path) {
    Listing listing;
    listing.state = ReportSystem::list_directory(root + path, listing.names);
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

class Collector {
public:
    Collector(const std::string& root, std::size_t largest) : root_(root), largest_(largest) {}

    void file(const std::string& path) { file(path, path); }

    // Reads root + real_path, reported as `shown_path`.
    void file(const std::string& shown_path, const std::string& real_path) {
        ReportedFile entry{shown_path, FileState::ABSENT, {}};
        entry.state = MachineFiles::read_file(root_ + real_path, largest_, entry.bytes);
        if (entry.state == FileState::READ && real_path == INPUT_DEVICES) {
            entry.bytes = Privacy::redact_input_devices(entry.bytes);
        }
        const std::string EDID = "/edid";
        if (entry.state == FileState::READ && real_path.size() > EDID.size() &&
            real_path.compare(real_path.size() - EDID.size(), EDID.size(), EDID) == 0) {
            entry.bytes = EdidDecoder::without_serials(entry.bytes);
        }
        result_.files.push_back(std::move(entry));
    }

    // Lists `path` and reads the members that `members_of` gives each entry.
    void directory(const std::string& path,
                   std::vector<const char*> (*members_of)(const std::string& name)) {
        Listing listing = list(root_, path);
        ReportedDirectory reported{path, listing.state, {}, 0};
        for (const std::string& name : listing.names) {
            if (reported.names.size() == MachineFiles::MOST_ENTRIES ||
                name.size() > MachineFiles::LONGEST_NAME) {
                ++reported.left_out;
                continue;
            }
            const std::string shown = stand_ins_.replace(name);
            reported.names.push_back(shown);
            for (const char* member : members_of(name)) {
                file(path + "/" + shown + "/" + member, path + "/" + name + "/" + member);
            }
        }
        result_.directories.push_back(std::move(reported));
    }

    MachineFiles take() { return std::move(result_); }

private:
    std::string root_;
    std::size_t largest_;
    AddressStandIns stand_ins_;
    MachineFiles result_;
};

std::vector<const char*> power_supply_members(const std::string&) {
    return {std::begin(POWER_SUPPLY_MEMBERS), std::end(POWER_SUPPLY_MEMBERS)};
}

// The files the display reader opens of the external connectors, and those
// the hardware record opens of a built-in panel.
std::vector<const char*> connector_members(const std::string& name) {
    std::string_view type;
    if (!DrmReader::connector_type(name, type)) return {};
    if (DrmReader::is_external(type))
        return {std::begin(CONNECTOR_MEMBERS), std::end(CONNECTOR_MEMBERS)};
    if (PanelReader::is_panel(type)) return {std::begin(PANEL_MEMBERS), std::end(PANEL_MEMBERS)};
    return {};
}

}  // namespace

const char* state_name(FileState state, bool directory) {
    switch (state) {
        case FileState::READ:
            return "";
        case FileState::ABSENT:
            return "absent";
        case FileState::UNREADABLE:
            return "unreadable";
        case FileState::NOT_REGULAR:
            return directory ? "not a directory" : "not a regular file";
        case FileState::TOO_LARGE:
            return "too large";
    }
    return "";
}

FileState MachineFiles::read_file(const std::string& path, std::size_t largest,
                                  std::string& bytes) {
    return ReportSystem::read_file(path, largest, bytes);
}

MachineFiles MachineFiles::collect(const std::string& root, std::size_t largest) {
    Collector collect(root, largest);
    collect.file("/proc/cpuinfo");
    // A container's host first, then the os-release standard's two places.
    collect.file("/run/host/os-release");
    collect.file("/etc/os-release");
    collect.file("/usr/lib/os-release");
    collect.file("/run/host/container-manager");
    collect.directory("/sys/class/power_supply", power_supply_members);
    collect.directory("/sys/class/drm", connector_members);
    collect.file(INPUT_DEVICES);
    // The firmware's names; never a serial number's file.
    for (const char* name : DmiReader::STRING_FILES) collect.file(name);
    return collect.take();
}

const ReportedFile* MachineFiles::find(const std::string& path) const {
    for (const ReportedFile& file : files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

}  // namespace CorvaneLib
