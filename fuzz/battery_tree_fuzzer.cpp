// Fuzzes the battery reader on a real directory tree built from the input:
// for BAT0, BAT1, ... an entry of some kind (absent, directory, plain file,
// dangling symbolic link, FIFO, link to a directory elsewhere), and inside a
// directory a status and a capacity entry (absent, file with the input's
// bytes, directory, FIFO). The reader must never hang or crash, and its
// record must follow the search rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzCheck.h"
#include "Platform/BatteryReader.h"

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

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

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
        const fs::path entry = supplies / name;
        const int kind = input.byte() % ENTRY_KINDS;
        if (kind == ABSENT) continue;
        if (kind == DANGLING_LINK) {
            ::symlink("nowhere", entry.c_str());
            continue;
        }
        if (!search_over) expected.has_battery = true;
        if (kind == PLAIN_FILE) write_file(entry, input.bytes(input.byte()));
        if (kind == FIFO) ::mkfifo(entry.c_str(), 0644);
        if (kind != DIRECTORY && kind != LINK_TO_DIRECTORY) continue;

        fs::path directory = entry;
        if (kind == LINK_TO_DIRECTORY) {
            directory = elsewhere / name;
            ::symlink(directory.c_str(), entry.c_str());
        }
        ::mkdir(directory.c_str(), 0755);
        std::string status, capacity;
        const bool has_status = make_member(input, directory / "status", status);
        const bool has_capacity = make_member(input, directory / "capacity", capacity);
        if (search_over) continue;

        // The search rules: every battery up to the first readable capacity
        // counts; a status of "Charging" or "AC" on any of them means AC.
        const std::string status_line = first_line(status);
        if (has_status && (status_line == "Charging" || status_line == "AC")) {
            expected.is_connected_to_ac = true;
        }
        int value = 0;
        if (has_capacity && stoi_parses(first_line(capacity), value)) {
            expected.battery_percent =
                static_cast<std::uint8_t>(value < 0 ? 0 : (value > 100 ? 100 : value));
            search_over = true;
        }
    }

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
