// Fuzzes the battery reader on a real directory tree built from the input:
// for BAT0, BAT1, ... an entry of some kind (absent, directory, plain file,
// dangling symbolic link, FIFO, link to a directory elsewhere), and inside a
// directory a status and a capacity entry (absent, file with the input's
// bytes, directory, FIFO). Then the same for a fixed list of other names
// (adapters, batteries not called BATn, peripherals' batteries), whose
// directories hold type, scope, online, present, status and capacity entries
// that may also be one of a few words the rules look for. The reader must
// never hang or crash, and its record must follow the search rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "battery/BatteryReader.h"

using CorvaneLib::BatteryReader;
using CorvaneLib::FBattery;

namespace fs = std::filesystem;

namespace {

// Hands out the input's bytes; past its end every byte reads as 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(std::size_t count) {
        std::string text;
        while (count-- > 0 && at_ < size_) text += static_cast<char>(data_[at_++]);
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum Entry { ABSENT, DIRECTORY, PLAIN_FILE, DANGLING_LINK, FIFO, LINK_TO_DIRECTORY, ENTRY_KINDS };
enum Member { NO_FILE, TEXT_FILE, SUBDIRECTORY, MEMBER_FIFO, MEMBER_KINDS };
enum OtherMember { WORD_FILE = MEMBER_KINDS, OTHER_MEMBER_KINDS };

// Entries besides BAT0..BAT9, in no particular order: names of real
// machines' supplies, and BAT10, which is none of BAT0..BAT9.
const char* const OTHER_NAMES[] = {
    "AC",
    "ACAD",
    "ADP1",
    "CMB0",
    "CMB1",
    "hidpp_battery_8",
    "ucsi-source-psy-USBC000:001",
    "ucsi-source-psy-USBC000:002",
    "ps-controller-battery-48:18:8d:24:b6:a9",
    "nintendo_switch_controller_battery_0005:057E:2006.0006",
    "hid-0018:04F3:2BB3.0001-battery",
    "BAT10",
    "axp20x-battery",
};

// The words the rules compare with, and a few near misses.
const char* const WORDS[] = {"Mains",  "USB",  "USB_PD_DRP", "Battery", "UPS",    "Device",
                             "System", "0",    "1",          "2",       "-1",     "Charging",
                             "AC",     "Full", "mains",      "USB_C",   "Mains ", "55"};

// One scratch directory per process, removed at exit.
struct Scratch {
    fs::path root;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/corvane-battery-fuzz-XXXXXX";
        fuzz_require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        root = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

void write_file(const fs::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    fuzz_require(fd >= 0, "creating a file");
    fuzz_require(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
                 "writing a file");
    ::close(fd);
}

// Makes one member file; returns its text when it is a readable file.
bool make_member(Input& input, const fs::path& path, std::string& text) {
    const int kind = input.byte() % MEMBER_KINDS;
    if (kind == TEXT_FILE) {
        text = input.bytes(input.byte());
        write_file(path, text);
        return true;
    }
    if (kind == SUBDIRECTORY) ::mkdir(path.c_str(), 0755);
    if (kind == MEMBER_FIFO) ::mkfifo(path.c_str(), 0644);
    return false;
}

// Makes one member of an entry that is not BATn: as make_member does, or a
// file holding one of WORDS, with or without a line break.
bool make_other_member(Input& input, const fs::path& path, std::string& text) {
    const int kind = input.byte() % OTHER_MEMBER_KINDS;
    if (kind == WORD_FILE) {
        const std::uint8_t word = input.byte();
        text = WORDS[word % (sizeof WORDS / sizeof WORDS[0])];
        if (word & 0x80) text += '\n';
    } else if (kind == TEXT_FILE) {
        text = input.bytes(input.byte());
    } else {
        if (kind == SUBDIRECTORY) ::mkdir(path.c_str(), 0755);
        if (kind == MEMBER_FIFO) ::mkfifo(path.c_str(), 0644);
        return false;
    }
    write_file(path, text);
    return true;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

bool on_ac(const std::string& status_line) {
    return status_line == "Charging" || status_line == "AC";
}

// A readable member file: its text, or nothing.
struct MemberText {
    bool readable = false;
    std::string text;
    bool says(const char* word) const { return readable && first_line(text) == word; }
};

// An entry that is not BATn, as built.
struct Other {
    std::string name;
    MemberText type, scope, online, present, status, capacity;
};

// True when the capacity file gives a percentage, then set in `battery`.
bool capacity_read(const MemberText& capacity, FBattery& battery) {
    int value = 0;
    if (!capacity.readable || !stoi_parses(first_line(capacity.text), value)) return false;
    battery.battery_percent =
        static_cast<std::uint8_t>(value < 0 ? 0 : (value > 100 ? 100 : value));
    return true;
}

// The rules for the other entries. An adapter is online when its type is
// "Mains" or starts with "USB", or cannot be read at all, its scope is not
// "Device" and its online value is a number of 1 or more. A battery stands in
// for BAT0..BAT9 when none of them exists: the first by name of type
// "Battery", scope not "Device" and present not "0".
void expect_others(const std::vector<Other>& others, FBattery& expected) {
    const Other* battery = nullptr;
    for (const Other& other : others) {
        const std::string type = first_line(other.type.text);
        int online = 0;
        const bool adapter_type =
            !other.type.readable || type == "Mains" || type.compare(0, 3, "USB") == 0;
        if (adapter_type && !other.scope.says("Device") && other.online.readable &&
            stoi_parses(first_line(other.online.text), online) && online >= 1) {
            expected.is_connected_to_ac = true;
        }
        if (other.type.says("Battery") && !other.scope.says("Device") && !other.present.says("0") &&
            (battery == nullptr || other.name < battery->name)) {
            battery = &other;
        }
    }
    if (expected.has_battery || battery == nullptr) return;
    expected.has_battery = true;
    if (battery->status.readable && on_ac(first_line(battery->status.text))) {
        expected.is_connected_to_ac = true;
    }
    capacity_read(battery->capacity, expected);
}

// Makes the entry `name` of `supplies` as `kind`: nothing, a dangling link,
// a file, a FIFO, or a directory (itself or through a link to `elsewhere`).
// Returns the directory, or an empty path when the entry is not one.
fs::path make_entry(Input& input, int kind, const fs::path& supplies, const fs::path& elsewhere,
                    const std::string& name) {
    const fs::path entry = supplies / name;
    if (kind == DANGLING_LINK) ::symlink("nowhere", entry.c_str());
    if (kind == PLAIN_FILE) write_file(entry, input.bytes(input.byte()));
    if (kind == FIFO) ::mkfifo(entry.c_str(), 0644);
    if (kind != DIRECTORY && kind != LINK_TO_DIRECTORY) return {};

    fs::path directory = entry;
    if (kind == LINK_TO_DIRECTORY) {
        directory = elsewhere / name;
        ::symlink(directory.c_str(), entry.c_str());
    }
    ::mkdir(directory.c_str(), 0755);
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    const fs::path supplies = scratch.root / "sys/class/power_supply";
    const fs::path elsewhere = scratch.root / "elsewhere";
    fs::remove_all(scratch.root / "sys");
    fs::remove_all(elsewhere);
    fs::create_directories(supplies);
    fs::create_directories(elsewhere);

    Input input(data, size);
    FBattery expected;
    bool search_over = false;
    for (int n = 0; n < 10 && !input.empty(); ++n) {
        const std::string name = "BAT" + std::to_string(n);
        const int kind = input.byte() % ENTRY_KINDS;
        if (kind == ABSENT) continue;
        // Anything at the path but a dangling link is a battery.
        if (kind != DANGLING_LINK && !search_over) expected.has_battery = true;
        const fs::path directory = make_entry(input, kind, supplies, elsewhere, name);
        if (directory.empty()) continue;
        std::string status, capacity;
        const bool has_status = make_member(input, directory / "status", status);
        const bool has_capacity = make_member(input, directory / "capacity", capacity);
        if (search_over) continue;

        // The search rules: every battery up to the first readable capacity
        // counts; a status of "Charging" or "AC" on any of them means AC.
        if (has_status && on_ac(first_line(status))) expected.is_connected_to_ac = true;
        if (capacity_read({has_capacity, capacity}, expected)) search_over = true;
    }

    std::vector<Other> others;
    for (const char* name : OTHER_NAMES) {
        if (input.empty()) break;
        const int kind = input.byte() % ENTRY_KINDS;
        const fs::path directory = make_entry(input, kind, supplies, elsewhere, name);
        if (directory.empty()) continue;
        Other other;
        other.name = name;
        for (auto [member, file] : {std::pair<MemberText*, const char*>{&other.type, "type"},
                                    {&other.scope, "scope"},
                                    {&other.online, "online"},
                                    {&other.present, "present"},
                                    {&other.status, "status"},
                                    {&other.capacity, "capacity"}}) {
            member->readable = make_other_member(input, directory / file, member->text);
        }
        others.push_back(other);
    }
    expect_others(others, expected);

    std::shared_ptr<FBattery> battery;
    try {
        battery = BatteryReader::read(scratch.root.string());
    } catch (...) {
        fuzz_require(false, "an exception escaped BatteryReader::read");
    }
    fuzz_require(battery != nullptr, "BatteryReader::read returned null");
    fuzz_require(battery->has_battery == expected.has_battery, "has_battery");
    fuzz_require(battery->is_connected_to_ac == expected.is_connected_to_ac, "is_connected_to_ac");
    fuzz_require(battery->battery_percent == expected.battery_percent, "battery_percent");
    fuzz_require(battery->battery_percent <= 100, "battery_percent <= 100");
    const FBattery copy(*battery);
    fuzz_require(copy.has_battery == battery->has_battery &&
                     copy.is_connected_to_ac == battery->is_connected_to_ac &&
                     copy.battery_percent == battery->battery_percent,
                 "copy differs from the record");
    return 0;
}
