#include "report/MachineFiles.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "battery/BatteryReader.h"
#include "cpu/CpuInfoReader.h"
#include "firmware/DmiReader.h"
#include "display/DrmReader.h"
#include "system/FileReader.h"
#include "input/InputDevicesReader.h"
#include "os/OsReleaseReader.h"
#include "display/PanelReader.h"
#include "TextRules.h"
#include "report/Privacy.h"
#include "system/ReportSystem.h"

namespace CorvaneLib {

namespace {

// The report's own file, for its "system" object: the container's manager.
const char* const REPORT_FILES[] = {"/run/host/container-manager"};
const ReadFiles REPORT = {REPORT_FILES, 1, nullptr, nullptr, 0, nullptr};

// Every reader's files, in the order the report shows them: the processor,
// the os-release files, the report's own, the power supplies, the display
// connectors (the built-in panel's with them), the input devices, the
// firmware's names.
const ReadFiles* const READERS[] = {
    &CpuInfoReader::FILES,      &OsReleaseReader::FILES, &REPORT,
    &BatteryReader::FILES,      &DrmReader::FILES,       &PanelReader::FILES,
    &InputDevicesReader::FILES, &DmiReader::FILES};

// The members of the entry `name` that the readers listing `directory` read.
std::vector<const char*> members_of(const char* directory, const std::string& name) {
    std::vector<const char*> members;
    for (const ReadFiles* reader : READERS) {
        if (reader->directory == nullptr || std::strcmp(reader->directory, directory) != 0)
            continue;
        if (reader->looks_at != nullptr && !reader->looks_at(name)) continue;
        for (std::size_t i = 0; i < reader->member_count; ++i) {
            const char* member = reader->members[i];
            const auto same = [member](const char* m) { return std::strcmp(m, member) == 0; };
            if (std::none_of(members.begin(), members.end(), same)) members.push_back(member);
        }
    }
    return members;
}

// Whether a reader before READERS[index] lists the same directory.
bool listed_before(std::size_t index) {
    for (std::size_t i = 0; i < index; ++i) {
        if (READERS[i]->directory != nullptr &&
            std::strcmp(READERS[i]->directory, READERS[index]->directory) == 0) {
            return true;
        }
    }
    return false;
}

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
        entry.state = read(root_ + real_path, entry.bytes);
        entry.link_to_nothing =
            entry.state == FileState::ABSENT && ReportSystem::is_link(root_ + real_path);
        if (entry.link_to_nothing) entry.state = FileState::UNREADABLE;
        if (entry.state == FileState::READ) {
            entry.bytes = Privacy::file(real_path, entry.bytes, stand_ins_);
        }
        result_.files.push_back(std::move(entry));
    }

    // Lists `path` and reads the members that `members_of` gives each entry.
    // The entries are shown by their names with hardware addresses replaced;
    // a power supply that is a device's own battery by a stand-in.
    void directory(const char* path) {
        Listing listing = list(root_, path);
        ReportedDirectory reported{path, listing.state, {}, 0};
        // The entries a reader reads first (a panel's connector among 64
        // render nodes and links), then the others while there is room.
        const bool power_supplies = std::strcmp(path, BatteryReader::FILES.directory) == 0;
        const std::size_t longest =
            power_supplies ? MachineFiles::LONGEST_POWER_SUPPLY_NAME : MachineFiles::LONGEST_NAME;
        std::vector<std::string> names;
        std::vector<const std::string*> others;
        for (const std::string& name : listing.names) {
            if (name.size() > longest) {
                ++reported.left_out;
            } else if (members_of(path, name).empty()) {
                others.push_back(&name);
            } else if (names.size() < MachineFiles::MOST_ENTRIES) {
                names.push_back(name);
            } else {
                ++reported.left_out;
            }
        }
        for (const std::string* name : others) {
            if (names.size() < MachineFiles::MOST_ENTRIES) {
                names.push_back(*name);
            } else {
                ++reported.left_out;
            }
        }
        std::sort(names.begin(), names.end());
        std::vector<bool> device_scope(names.size(), false);
        if (power_supplies) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                device_scope[i] = has_device_scope(std::string(path) + "/" + names[i]);
            }
        }
        std::vector<std::string> shown;
        if (power_supplies) {
            shown = Privacy::power_supply_names(names, device_scope, stand_ins_);
        } else {  // a connector's name is read whole: only an address stands in
            for (const std::string& name : names)
                shown.push_back(stand_ins_.replace_addresses(name));
        }
        // In the order shown, so that a stand-in tells nothing of the name.
        std::vector<std::size_t> order(names.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return shown[a] < shown[b]; });
        for (std::size_t i : order) {
            reported.names.push_back(shown[i]);
            for (const char* member : members_of(path, names[i])) {
                const std::string listed = std::string(path) + "/";
                file(listed + shown[i] + member, listed + names[i] + member);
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
        return read(root_ + entry + "/scope", scope) == FileState::READ &&
               TextRules::first_line(scope) == "Device";
    }

    // Reads one file as MachineFiles::read_file() does, with the one reader
    // the collection keeps (given back with it).
    FileState read(const std::string& path, std::string& bytes) {
        const FileState state = reader_.read_at_most(path, largest_);
        bytes.assign(reader_.text().data(), reader_.text().size());
        return state;
    }

    std::string root_;
    std::size_t largest_;
    FileReader reader_;
    StandIns stand_ins_;
    MachineFiles result_;
};

}  // namespace

// A link that leads nowhere is there for a reader that asks whether the
// path exists (/run/host/os-release tells a container): never "absent".
const char* const LINK_TO_NOTHING = "a link to nothing";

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
    for (std::size_t i = 0; i < std::size(READERS); ++i) {
        const ReadFiles& reader = *READERS[i];
        for (std::size_t f = 0; f < reader.file_count; ++f) collect.file(reader.files[f]);
        if (reader.directory != nullptr && !listed_before(i)) collect.directory(reader.directory);
    }
    return collect.take();
}

std::size_t MachineFiles::most_files() {
    std::size_t most = 0;
    for (const ReadFiles* reader : READERS) {
        most += reader->file_count + MOST_ENTRIES * reader->member_count;
    }
    return most;
}

const ReportedFile* MachineFiles::find(const std::string& path) const {
    for (const ReportedFile& file : files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

}  // namespace CorvaneLib
