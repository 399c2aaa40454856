// Fuzzes what a report and a dump make of /sys/class/drm. The input builds
// a real tree: entries named by its lines (connectors "card0-eDP-1", long,
// odd or many names among others), each with status, enabled, modes and
// edid files of the input's bytes. The tree is then collected as a report
// collects it, and rebuilt from what was collected as the replay rebuilds
// it. The panel and display readers must answer alike on both trees; every
// listing at most a report's entries, the names distinct and plain; every
// file below an entry listed.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "display/DrmReader.h"
#include "display/PanelReader.h"
#include "report/JsonWriter.h"
#include "report/MachineFiles.h"

using namespace CorvaneLib;
namespace fs = std::filesystem;

namespace {

const char* const WORDS[] = {"connected", "disconnected", "enabled", "disabled", "1280x800",
                             "800x1280"};

void write_file(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) < 0) {
        // left short: the reader sees what is there
    }
    ::close(fd);
}

bool plain_name(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// One scratch directory for every input, removed when the process ends.
std::string scratch_dir;

void remove_scratch() {
    std::error_code ignored;
    if (!scratch_dir.empty()) fs::remove_all(scratch_dir, ignored);
}

const std::string& scratch() {
    static const bool made = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-display-XXXXXX").string();
        if (::mkdtemp(&pattern[0]) == nullptr) return false;
        scratch_dir = pattern;
        std::atexit(remove_scratch);
        return true;
    }();
    (void)made;
    return scratch_dir;
}

// The input, a line at a time: a name, then for each member one line that
// is a word of WORDS (a digit 0-5) or bytes.
class Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)) {}
    bool next(std::string& line) {
        if (at_ > text_.size()) return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos) end = text_.size();
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    std::string member() {
        std::string line;
        if (!next(line)) return "";
        if (line.size() == 1 && line[0] >= '0' && line[0] <= '5') return WORDS[line[0] - '0'];
        return line + "\n";
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (scratch().empty()) return 0;
    const std::string machine = scratch() + "/machine";
    const std::string copy = scratch() + "/copy";
    std::error_code ignored;
    fs::remove_all(machine, ignored);
    fs::remove_all(copy, ignored);
    const std::string drm = machine + "/sys/class/drm/";
    fs::create_directories(drm, ignored);

    Lines lines(size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string());
    std::string name;
    int made = 0;
    while (made < 100 && lines.next(name)) {
        // "=N" makes N plain entries at once: a directory of many.
        if (name.size() > 1 && name[0] == '=') {
            const int many = std::atoi(name.c_str() + 1) % 100;
            for (int i = 0; i < many; ++i) fs::create_directory(drm + "aux" + std::to_string(i), ignored);
            continue;
        }
        if (!plain_name(name)) continue;
        ++made;
        if (!fs::create_directory(drm + name, ignored)) continue;
        write_file(drm + name + "/status", lines.member());
        write_file(drm + name + "/enabled", lines.member());
        write_file(drm + name + "/modes", lines.member());
        write_file(drm + name + "/edid", lines.member());
    }

    const MachineFiles files = MachineFiles::collect(machine, 1 << 20);
    std::set<std::string> listed;
    for (const ReportedDirectory& directory : files.directories) {
        fuzz_require(directory.names.size() <= MachineFiles::MOST_ENTRIES, "too many entries");
        for (const std::string& entry : directory.names) {
            fuzz_require(plain_name(entry), "a listed name is no file name");
            fuzz_require(JsonWriter::unescape_name(JsonWriter::escape_name(entry)) == entry,
                         "a listed name does not read back");
            fuzz_require(listed.insert(directory.path + "/" + entry).second, "a name listed twice");
            fs::create_directories(copy + directory.path + "/" + entry, ignored);
        }
    }
    for (const ReportedFile& file : files.files) {
        const std::size_t slash = file.path.rfind('/');
        if (file.path.compare(0, 15, "/sys/class/drm/") == 0) {
            fuzz_require(listed.count(file.path.substr(0, slash)) == 1,
                         "a file below no listed entry");
        }
        if (file.state != FileState::READ) continue;
        fs::create_directories(copy + file.path.substr(0, slash), ignored);
        write_file(copy + file.path, file.bytes);
    }

    const PanelFacts a = PanelReader::read(machine);
    const PanelFacts b = PanelReader::read(copy);
    fuzz_require(a.present == b.present && a.width == b.width && a.height == b.height &&
                     a.edid.width == b.edid.width && a.edid.height == b.edid.height &&
                     a.edid.refresh_hz == b.edid.refresh_hz && a.edid.width_mm == b.edid.width_mm &&
                     a.edid.height_mm == b.edid.height_mm,
                 "the panel of the rebuilt tree is another");
    const DisplayOutputs x = DrmReader::read(machine);
    const DisplayOutputs y = DrmReader::read(copy);
    fuzz_require(x.external_connected == y.external_connected && x.external_shown == y.external_shown,
                 "the displays of the rebuilt tree are others");
    return 0;
}
