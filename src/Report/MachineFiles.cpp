#include "Report/MachineFiles.h"

#include <algorithm>
#include <iterator>

#include "Platform/DmiReader.h"
#include "Platform/DrmReader.h"
#include "Platform/FileReader.h"
#include "Platform/PanelReader.h"
#include "Platform/TextRules.h"
#include "Report/Privacy.h"

namespace CorvaneLib {

namespace {

// The members of a power-supply entry and of a display connector that the
// readers look at.
const char* const POWER_SUPPLY_MEMBERS[] = {"type",    "scope",  "online",
                                            "present", "status", "capacity"};
const char* const CONNECTOR_MEMBERS[] = {"status", "enabled"};
// A built-in panel's, which the hardware record reads.
const char* const PANEL_MEMBERS[] = {"status", "modes", "edid"};

const char* const POWER_SUPPLY = "/sys/class/power_supply";

// The files read before the listed directories and after them: the
// processor, a container's host first, then the os-release standard's two
// places, the container's manager; the input devices (the firmware's names
// follow them).
const char* const FIRST_FILES[] = {"/proc/cpuinfo", "/run/host/os-release", "/etc/os-release",
                                   "/usr/lib/os-release", "/run/host/container-manager"};
const char* const LAST_FILES[] = {"/proc/bus/input/devices"};

// What listing root + path found: its state and the names, sorted.
struct Listing {
    FileState state = FileState::ABSENT;
    std::vector<std::string> names;  // as on the machine
};

Listing list(const std::string& root, const std::string& path) {
    Listing listing;
    listing.state = DirectoryListing::names_in(root + path, listing.names);
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

class Collector {
public:
    Collector(const std::string& root, std::size_t largest) : root_(root), largest_(largest) {}

    void file(const std::string& path) { file(path, path); }

    // Reads root + real_path, reported as `shown_path`, with what is private
    // in it left out.
    void file(const std::string& shown_path, const std::string& real_path) {
        ReportedFile entry{shown_path, FileState::ABSENT, {}};
        entry.state = MachineFiles::read_file(root_ + real_path, largest_, entry.bytes);
        if (entry.state == FileState::READ) {
            entry.bytes = Privacy::file(real_path, entry.bytes, stand_ins_);
        }
        result_.files.push_back(std::move(entry));
    }

    // Lists `path` and reads the members that `members_of` gives each entry.
    // The entries are shown by their names with hardware addresses replaced;
    // a power supply that is a device's own battery by a stand-in.
    void directory(const std::string& path,
                   std::vector<const char*> (*members_of)(const std::string& name)) {
        Listing listing = list(root_, path);
        ReportedDirectory reported{path, listing.state, {}, 0};
        std::vector<std::string> names;
        for (const std::string& name : listing.names) {
            if (names.size() == MachineFiles::MOST_ENTRIES ||
                name.size() > MachineFiles::LONGEST_NAME) {
                ++reported.left_out;
                continue;
            }
            names.push_back(name);
        }
        std::vector<bool> device_scope(names.size(), false);
        if (path == POWER_SUPPLY) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                device_scope[i] = has_device_scope(path + "/" + names[i]);
            }
        }
        const std::vector<std::string> shown =
            Privacy::power_supply_names(names, device_scope, stand_ins_);
        // In the order shown, so that a stand-in tells nothing of the name.
        std::vector<std::size_t> order(names.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return shown[a] < shown[b]; });
        for (std::size_t i : order) {
            reported.names.push_back(shown[i]);
            for (const char* member : members_of(names[i])) {
                file(path + "/" + shown[i] + "/" + member, path + "/" + names[i] + "/" + member);
            }
        }
        result_.directories.push_back(std::move(reported));
    }

    MachineFiles take() { return std::move(result_); }

private:
    // Whether the entry's "scope" reads "Device", as the battery reader
    // compares it.
    bool has_device_scope(const std::string& entry) {
        std::string scope;
        return MachineFiles::read_file(root_ + entry + "/scope", largest_, scope) == FileState::READ &&
               TextRules::first_line(scope) == "Device";
    }

    std::string root_;
    std::size_t largest_;
    StandIns stand_ins_;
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
    // A reader of its own: the report's large files leave no large buffer
    // with the thread's reader.
    FileReader reader;
    const FileState state = reader.read_at_most(path, largest);
    bytes.assign(reader.text().data(), reader.text().size());
    return state;
}

MachineFiles MachineFiles::collect(const std::string& root, std::size_t largest) {
    Collector collect(root, largest);
    for (const char* path : FIRST_FILES) collect.file(path);
    collect.directory(POWER_SUPPLY, power_supply_members);
    collect.directory("/sys/class/drm", connector_members);
    for (const char* path : LAST_FILES) collect.file(path);
    // The firmware's names; never a serial number's file.
    for (const char* name : DmiReader::STRING_FILES) collect.file(name);
    return collect.take();
}

std::size_t MachineFiles::most_files() {
    return std::size(FIRST_FILES) + std::size(LAST_FILES) + std::size(DmiReader::STRING_FILES) +
           MOST_ENTRIES * (std::size(POWER_SUPPLY_MEMBERS) +
                           std::max(std::size(CONNECTOR_MEMBERS), std::size(PANEL_MEMBERS)));
}

const ReportedFile* MachineFiles::find(const std::string& path) const {
    for (const ReportedFile& file : files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

}  // namespace CorvaneLib
