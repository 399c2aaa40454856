#include "MachineDump.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "Platform/EdidDecoder.h"
#include "Report/Privacy.h"

using CorvaneLib::AddressStandIns;
using CorvaneLib::EdidDecoder;
using CorvaneLib::Privacy;

namespace {

const std::size_t MAX_FILE_SIZE = 4 << 20;

// The files each entry of a listed directory may hold that the library reads.
const char* const POWER_SUPPLY_FILES[] = {"type",    "scope",  "online",
                                          "present", "status", "capacity"};
// A built-in panel's "modes" and "edid" are read by the hardware record.
const char* const DRM_CONNECTOR_FILES[] = {"status", "enabled", "modes", "edid"};

// Reads a regular file without blocking on anything else. False when the file
// cannot be opened or is not a regular file.
bool read_regular_file(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Files below /proc and /sys report a size of 0 or 4096; read to the end.
    bytes.clear();
    char buffer[8192];
    bool ok = true;
    while (bytes.size() < MAX_FILE_SIZE) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        bytes.append(buffer, std::min(static_cast<std::size_t>(got), MAX_FILE_SIZE - bytes.size()));
    }
    ::close(fd);
    return ok;
}

// mkdir -p: false with errno set when a level cannot be made.
bool make_directories(const std::string& path) {
    for (std::size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool write_file(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

// The names in a directory, sorted; false when it cannot be listed.
bool list_directory(const std::string& path, std::vector<std::string>& names) {
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) return false;
    names.clear();
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return true;
}

class Dump {
public:
    explicit Dump(const std::string& dir) : dir_(dir) {
        while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    }

    // Copies one system file when it is readable.
    void file(const std::string& path) { file(path, path); }

    // Copies the system file `path` as `shown_path` below the dump, the
    // input devices without their serial numbers and hardware addresses.
    void file(const std::string& shown_path, const std::string& path) {
        std::string bytes;
        if (!ok() || !read_regular_file(path, bytes)) return;
        if (path == "/proc/bus/input/devices") bytes = Privacy::redact_input_devices(bytes);
        // An EDID's serial number and serial descriptor are zeroed.
        if (path.size() > 5 && path.compare(path.size() - 5, 5, "/edid") == 0) {
            bytes = EdidDecoder::without_serials(bytes);
        }
        const std::string target = dir_ + shown_path;
        const std::string parent = target.substr(0, target.rfind('/'));
        if (!make_directories(parent) || !write_file(target, bytes)) {
            fail(target);
            return;
        }
        result_.copied.push_back(shown_path);
    }

    // Makes the directory and one directory per entry of it, then copies the
    // named files of the entries `wanted` accepts.
    template <typename Files, typename Wanted>
    void directory(const std::string& path, const Files& files, Wanted wanted) {
        std::vector<std::string> names;
        if (!ok() || !list_directory(path, names)) return;
        if (!make_directories(dir_ + path)) return fail(dir_ + path);
        for (const std::string& name : names) {
            if (!wanted(name)) continue;
            // A game pad's battery is named after its Bluetooth address.
            const std::string shown = path + "/" + stand_ins_.replace(name);
            const std::string entry = path + "/" + name;
            if (!make_directories(dir_ + shown)) return fail(dir_ + shown);
            for (const char* file_name : files) {
                file(shown + "/" + file_name, entry + "/" + file_name);
            }
        }
    }

    DumpResult result() { return result_; }

    bool ok() const { return result_.error.empty(); }

    void fail(const std::string& path) {
        result_.error = "cannot write " + path + ": " + std::strerror(errno);
    }

private:
    std::string dir_;
    AddressStandIns stand_ins_;
    DumpResult result_;
};

bool any_entry(const std::string&) { return true; }

// Connectors are named "card<N>-<TYPE>-<M>"; "card0" and "renderD128" are not.
bool drm_connector(const std::string& name) {
    return name.rfind("card", 0) == 0 && name.find('-') != std::string::npos;
}

}  // namespace

DumpResult dump_machine(const std::string& dir) {
    Dump dump(dir);
    if (!make_directories(dir)) {
        dump.fail(dir);
        return dump.result();
    }
    dump.file("/proc/cpuinfo");
    dump.file("/etc/os-release");
    dump.file("/usr/lib/os-release");
    // Inside a container: the host's os-release and the manager's name.
    dump.file("/run/host/os-release");
    dump.file("/run/host/container-manager");
    dump.directory("/sys/class/power_supply", POWER_SUPPLY_FILES, any_entry);
    dump.directory("/sys/class/drm", DRM_CONNECTOR_FILES, drm_connector);
    dump.file("/proc/bus/input/devices");
    dump.file("/sys/class/dmi/id/sys_vendor");
    dump.file("/sys/class/dmi/id/product_name");
    dump.file("/sys/class/dmi/id/board_vendor");
    dump.file("/sys/class/dmi/id/board_name");
    return dump.result();
}
