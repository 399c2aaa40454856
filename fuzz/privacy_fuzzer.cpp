// Fuzzes the privacy rules of the machine report and the dump. The input is
// taken as each file the rules change: whatever they leave out or replace,
// the reader of that file must give the same answer and print the same texts
// on the shown text as on the original, and the shown text shown again must
// stay as it is (a replayed report reports alike); so too for a panel's
// EDID and a firmware name. A name written by the report must read back as
// its bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "Console.h"
#include "FuzzCheck.h"
#include "cpu/CpuInfoReader.h"
#include "firmware/DmiReader.h"
#include "display/EdidDecoder.h"
#include "input/InputDevicesReader.h"
#include "os/OsReleaseReader.h"
#include "report/EdidPrivacy.h"
#include "report/JsonWriter.h"
#include "report/Privacy.h"

using namespace CorvaneLib;

namespace {

// The texts a parse printed, one string per text with its stream.
template <typename Parse>
std::vector<std::string> texts_of(Parse parse) {
    Console::Capture capture;
    parse();
    std::vector<std::string> texts;
    for (const Console::Capture::Text& text : capture.texts()) {
        texts.push_back((text.stream == EConsoleStream::ERR ? "err:" : "out:") + text.text);
    }
    return texts;
}

void check_input_devices(const std::string& text) {
    StandIns stand_ins;
    const std::string shown = Privacy::input_devices(text, stand_ins);
    const InputPeripherals a = InputDevicesReader::parse(text);
    const InputPeripherals b = InputDevicesReader::parse(shown);
    fuzz_require(a.keyboard == b.keyboard && a.mouse == b.mouse && a.controller == b.controller,
                 "the input devices shown answer otherwise");
    StandIns again;
    fuzz_require(Privacy::input_devices(shown, again) == shown,
                 "the input devices shown change when shown again");
}

void check_os_release(const std::string& text) {
    const std::string shown = Privacy::os_release(text);
    FOSVerInfo a, b;
    const std::vector<std::string> texts_a = texts_of([&] { OsReleaseReader::parse(text, a); });
    const std::vector<std::string> texts_b = texts_of([&] { OsReleaseReader::parse(shown, b); });
    fuzz_require(a.name == b.name && a.version == b.version && a.id == b.id &&
                     a.version_id == b.version_id && a.version_codename == b.version_codename &&
                     a.pretty_name == b.pretty_name && a.variant_id == b.variant_id,
                 "the os-release shown answers otherwise");
    fuzz_require(texts_a == texts_b, "the os-release shown prints otherwise");
    fuzz_require(Privacy::os_release(shown) == shown, "the os-release shown changes when shown again");
}

void check_cpuinfo(const std::string& text) {
    const std::string shown = Privacy::cpuinfo(text);
    FCPUInfo a, b;
    const std::vector<std::string> texts_a = texts_of([&] { CpuInfoReader::parse(text, a); });
    const std::vector<std::string> texts_b = texts_of([&] { CpuInfoReader::parse(shown, b); });
    fuzz_require(a.vendor_id == b.vendor_id && a.model_name == b.model_name &&
                     a.physical_cores == b.physical_cores && a.logical_cores == b.logical_cores &&
                     a.flags == b.flags,
                 "the cpuinfo shown answers otherwise");
    fuzz_require(texts_a == texts_b, "the cpuinfo shown prints otherwise");
}

void check_edid(const std::string& bytes) {
    const std::string shown = EdidPrivacy::shown(bytes);
    const EdidTiming a = EdidDecoder::decode(bytes);
    const EdidTiming b = EdidDecoder::decode(shown);
    fuzz_require(a.width == b.width && a.height == b.height && a.refresh_hz == b.refresh_hz &&
                     a.width_mm == b.width_mm && a.height_mm == b.height_mm,
                 "the EDID shown decodes otherwise");
    fuzz_require(shown.size() % EdidDecoder::BLOCK_SIZE == 0 && shown.size() <= bytes.size(),
                 "the EDID shown is no whole blocks");
    fuzz_require(EdidPrivacy::shown(shown) == shown, "the EDID shown changes when shown again");
}

void check_firmware_name(const std::string& text) {
    StandIns stand_ins;
    const std::string shown = Privacy::file("/sys/class/dmi/id/product_name", text, stand_ins);
    fuzz_require(DmiReader::parse_string(shown) == DmiReader::parse_string(text),
                 "the firmware name shown reads otherwise");
    fuzz_require(shown.find('\n') + 1 == shown.size(), "the firmware name shown has more lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = size ? std::string(reinterpret_cast<const char*>(data), size) : "";
    check_input_devices(input);
    check_os_release(input);
    check_cpuinfo(input);
    check_edid(input);
    check_firmware_name(input);
    fuzz_require(JsonWriter::unescape_name(JsonWriter::escape_name(input)) == input,
                 "a name does not read back");
    StandIns stand_ins;
    fuzz_require(!Privacy::holds_hardware_address(stand_ins.address(input)),
                 "a stand-in reads as an address");
    return 0;
}
