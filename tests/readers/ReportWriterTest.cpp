// The machine report's text rules: JSON strings from any bytes, base64, the
// layout of a document, and what the privacy rules keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "display/EdidDecoder.h"
#include "report/JsonWriter.h"
#include "report/Privacy.h"

using CorvaneLib::JsonWriter;
using CorvaneLib::Privacy;
using Json = nlohmann::json;

namespace {

const std::string FFFD = "\xef\xbf\xbd";

struct StringCase {
    const char* name;
    std::string bytes;
    std::string decoded;  // what a JSON parser reads back
    bool is_text;         // kept as a file's "content"
};

std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

const std::vector<StringCase> STRING_CASES = {
    {"Empty", "", "", true},
    {"Ascii", "Steam Deck", "Steam Deck", true},
    {"QuoteAndBackslash", "a\"b\\c", "a\"b\\c", true},
    {"ShortEscapes", "\b\f\n\r\t", "\b\f\n\r\t", true},
    {"OtherControlBytes", "\x01\x1f\x7f", "\x01\x1f\x7f", true},
    {"Nul", bytes("a\0b", 3), bytes("a\0b", 3), false},
    {"TwoThreeFourByteCharacters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
     "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
    {"LoneContinuationByte", "a\x80" "b", "a" + FFFD + "b", false},
    {"OverlongTwoBytes", "\xc0\xaf", FFFD + FFFD, false},
    {"OverlongThreeBytes", "\xe0\x80\xaf", FFFD + FFFD + FFFD, false},
    {"Surrogate", "\xed\xa0\x80", FFFD + FFFD + FFFD, false},
    {"PastU10FFFF", "\xf4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD, false},
    {"ByteNeverInUtf8", "\xf5\xff", FFFD + FFFD, false},
    {"CutAtTheEnd", "x\xe2\x82", "x" + FFFD + FFFD, false},
    {"Latin1Text", "Caf\xe9", "Caf" + FFFD, false},
};

class JsonString : public testing::TestWithParam<StringCase> {};

TEST_P(JsonString, IsValidJsonThatReadsBackAndIsMeasuredExactly) {
    const StringCase& c = GetParam();
    JsonWriter json;
    json.string(c.bytes);
    const Json parsed = Json::parse(json.text(), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.text();
    EXPECT_EQ(parsed.get<std::string>(), c.decoded);
    EXPECT_EQ(JsonWriter::string_size(c.bytes), json.text().size());
    EXPECT_EQ(JsonWriter::is_text(c.bytes), c.is_text);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonString, testing::ValuesIn(STRING_CASES),
                         [](const testing::TestParamInfo<StringCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Base64, GivesTheStandardsVectors) {
    // RFC 4648, section 10.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) EXPECT_EQ(JsonWriter::base64(plain), encoded);
    EXPECT_EQ(JsonWriter::base64(std::string("\0\xff\xfe", 3)), "AP/+");
}

TEST(JsonDocument, IndentsMembersAndKeepsCompactContainersOnOneLine) {
    JsonWriter json;
    json.begin_object();
    json.key("format");
    json.integer(1);
    json.key("empty");
    json.begin_array();
    json.end_array();
    json.key("entry");
    json.begin_object(true);
    json.key("state");
    json.string("absent");
    json.key("list");
    json.begin_array();
    json.boolean(true);
    json.null();
    json.integer(-5);
    json.end_array();
    json.end_object();
    json.key("nested");
    json.begin_array();
    json.begin_object(true);
    json.end_object();
    json.end_array();
    json.end_object();
    EXPECT_EQ(json.text(),
              "{\n"
              "  \"format\": 1,\n"
              "  \"empty\": [],\n"
              "  \"entry\": {\"state\": \"absent\", \"list\": [true, null, -5]},\n"
              "  \"nested\": [\n"
              "    {}\n"
              "  ]\n"
              "}");
    EXPECT_FALSE(Json::parse(json.text(), nullptr, false).is_discarded());
}

TEST(JsonDocument, KeysOfAnyBytesStayValid) {
    JsonWriter json;
    json.begin_object();
    json.key(std::string("/sys/\xff\0x", 8));
    json.integer(0);
    json.end_object();
    const Json parsed = Json::parse(json.text(), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.text();
    EXPECT_TRUE(parsed.contains("/sys/" + FFFD + std::string("\0x", 2)));
}

// Names and paths are written so that a replay reads back their very bytes:
// UTF-8 as it is, a byte that is no UTF-8 and a backslash escaped.
TEST(JsonDocument, NamesAreWrittenReversibly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BAT0", "BAT0"},
        {"hid-\xc3\xa9t\xc3\xa9", "hid-\xc3\xa9t\xc3\xa9"},  // UTF-8 as it is
        {"x\xfe", "x\\xFE"},
        {"x\xff", "x\\xFF"},
        {"a\\xFE", "a\\\\xFE"},  // a backslash that was in the name
        {"\xc0\xaf/\\", "\\xC0\\xAF/\\\\"},
    };
    for (const auto& [name, written] : cases) {
        EXPECT_EQ(JsonWriter::escape_name(name), written) << name;
        EXPECT_EQ(JsonWriter::unescape_name(written), name) << written;
        JsonWriter json;
        json.string(JsonWriter::escape_name(name));
        EXPECT_EQ(JsonWriter::unescape_name(Json::parse(json.text()).get<std::string>()), name);
    }
    // A name of an older report, with a backslash before anything else, reads as it was.
    EXPECT_EQ(JsonWriter::unescape_name("a\\b\\x4"), "a\\b\\x4");
}

struct RedactCase {
    const char* name;
    std::string text;
    std::string redacted;
};

// The input devices keep what the reader uses; names, addresses and serial
// numbers that tell whose the devices are become stand-ins.
const std::vector<RedactCase> INPUT_CASES = {
    {"UsbDeviceNameStandsIn",
     "I: Bus=0003 Vendor=046d Product=c52b Version=0111\nN: Name=\"Logitech USB Receiver\"\n"
     "P: Phys=usb-0000:04:00.3-3/input0\nS: Sysfs=/devices/x/input/input7\nU: Uniq=\n"
     "H: Handlers=kbd event7\nB: EV=120013\nB: KEY=7cdb000000000000 0\n\n",
     "I: Bus=0003 Vendor=046d Product=c52b Version=0111\nN: Name=\"input device 1\"\n"
     "S: Sysfs=/devices/x/input/input7\nU: Uniq=\n"
     "B: EV=120013\nB: KEY=7cdb000000000000 0\n\n"},
    // No reader looks at a name on any bus: one holding a Bluetooth
    // address (a USB dongle's), an I2C touchpad's, a virtual device's.
    {"NamesOnEveryBusStandIn",
     "I: Bus=0003 Vendor=045e Product=02e0 Version=0903\n"
     "N: Name=\"Xbox Wireless Controller 48:18:8d:24:b6:a9\"\n"
     "P: Phys=usb-owners-laptop.example.org/input0\n\n"
     "I: Bus=0018 Vendor=04f3 Product=3282 Version=0100\nN: Name=\"Alice's touchpad\"\n"
     "P: Phys=i2c-ELAN1200:00\n\n"
     "I: Bus=0006 Vendor=0000 Product=0000 Version=0000\nN: Name=\"alice-laptop virtual pad\"\n"
     "P: Phys=owner@example.org/48:18:8d:24:b6:a9\n",
     "I: Bus=0003 Vendor=045e Product=02e0 Version=0903\nN: Name=\"input device 1\"\n\n"
     "I: Bus=0018 Vendor=04f3 Product=3282 Version=0100\nN: Name=\"input device 2\"\n\n"
     "I: Bus=0006 Vendor=0000 Product=0000 Version=0000\nN: Name=\"input device 3\"\n"
     "P: Phys=XX:XX:XX:XX:00:01\n"},
    {"BluetoothNamesAndAddressesStandIn",
     "I: Bus=0005 Vendor=004c Product=0269 Version=0100\nN: Name=\"Alice's Magic Keyboard\"\n"
     "P: Phys=dc:0c:2d:9f:13:a7\nU: Uniq=48:18:8d:24:b6:a9\n\n"
     "I: Bus=0005 Vendor=0000 Product=0000 Version=0000\n"
     "N: Name=\"Alice's AirPods Pro (AVRCP)\"\nP: Phys=DC-0C-2D-9F-13-A7\nU: Uniq=\n\n"
     "I: Bus=0005 Vendor=054c Product=0ce6 Version=8100\nN: Name=\"Alice's Magic Keyboard\"\n"
     "P: Phys=dc0c2d9f13a7\n",
     "I: Bus=0005 Vendor=004c Product=0269 Version=0100\nN: Name=\"Bluetooth device 1\"\n"
     "P: Phys=XX:XX:XX:XX:00:01\nU: Uniq=XX:XX:XX:XX:00:02\n\n"
     "I: Bus=0005 Vendor=0000 Product=0000 Version=0000\n"
     "N: Name=\"Bluetooth device 2\"\nP: Phys=XX:XX:XX:XX:00:01\nU: Uniq=\n\n"
     "I: Bus=0005 Vendor=054c Product=0ce6 Version=8100\nN: Name=\"Bluetooth device 1\"\n"
     "P: Phys=XX:XX:XX:XX:00:01\n"},
    {"SerialNumbersStandIn", "I: Bus=0003\nU: Uniq=FXB996050187C\nU:\tUniq=FXB996050187C\n",
     "I: Bus=0003\nU: Uniq=serial-1\nU: Uniq=serial-1\n"},
    {"AddressInsidePhys", "I: Bus=0005\nP: Phys=hci0/B0:0C:9D:A8:3A:C8/input0\n",
     "I: Bus=0005\nP: Phys=XX:XX:XX:XX:00:01\n"},
    {"NameOfAnUnknownBus", "N: Name=\"Alice's pad\"\nI: Bus=zz\nN: Name=\"Bob's pad\"\n",
     "N: Name=\"input device 1\"\nI: Bus=zz\nN: Name=\"input device 2\"\n"},
    {"LinesWithALeadingBlankGo", "I: Bus=0003\n U: Uniq=FXB996050187C\n\tN: Name=\"Alice\"\nx\n",
     "I: Bus=0003\n"},
    {"CarriageReturnsAndBlankLinesKept",
     "I: Bus=0005\r\nU: Uniq=123\r\n \t\r\nP: Phys=aa:bb:cc:dd:ee:ff\r\n",
     "I: Bus=0005\r\nU: Uniq=serial-1\r\n \t\r\nP: Phys=XX:XX:XX:XX:00:01\r\n"},
    {"LastLineWithoutBreak", "I: Bus=0003\nU: Uniq=123", "I: Bus=0003\nU: Uniq=serial-1"},
    {"BitmapsAreNoAddresses", "B: KEY=7cdb00000000 0\nS: Sysfs=/devices/x\n",
     "B: KEY=7cdb00000000 0\nS: Sysfs=/devices/x\n"},
};

class InputDevicesRedaction : public testing::TestWithParam<RedactCase> {};

TEST_P(InputDevicesRedaction, KeepsWhatTheReaderUses) {
    CorvaneLib::StandIns stand_ins;
    EXPECT_EQ(Privacy::input_devices(GetParam().text, stand_ins), GetParam().redacted);
    // A replayed report, reported again, shows the same.
    CorvaneLib::StandIns again;
    EXPECT_EQ(Privacy::input_devices(GetParam().redacted, again), GetParam().redacted);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputDevicesRedaction, testing::ValuesIn(INPUT_CASES),
                         [](const testing::TestParamInfo<RedactCase>& info) {
                             return std::string(info.param.name);
                         });

// The other files that hold more than one kernel value: os-release keeps the
// keys a reader takes and those that tell the distribution, cpuinfo loses
// its serial number, the container's manager all but its first line.
TEST(FileRedaction, KeepsWhatTheReadersUse) {
    using namespace std::string_literals;
    CorvaneLib::StandIns stand_ins;
    const struct {
        const char* path;
        std::string text;
        std::string shown;
    } cases[] = {
        {"/etc/os-release",
         "NAME=\"SteamOS\"\nIMAGE_ID=alice-gaming-rig\nID=steamos\nID_LIKE=arch\n# a comment\n"
         "HOME_URL=\"https://example.org/\"\nVERSION_ID=3.7\nBUILD_ID=20250101.1\nVARIANT=x\n"
         "VARIANT_ID=steamdeck\nVERSION_CODENAME=holo\nPRETTY_NAME=SteamOS\nVERSION=3\n"
         "IMAGE_VERSION=1\n NAME=indented\nNAME\0x=after a NUL"s,
         "ID=steamos\nVERSION_ID=3.7\nVARIANT_ID=steamdeck\nVERSION_CODENAME=holo\n"
         "PRETTY_NAME=SteamOS\nVERSION=3\nNAME\0x=after a NUL"s},
        {"/run/host/os-release", "IMAGE_ID=alice\r\nID=arch\r\n", "ID=arch\r\n"},
        {"/usr/lib/os-release", "BUILD_ID=rolling\nVARIANT=Workstation\nNAME=\n", ""},
        // VERSION is read for its number alone: nothing after a carriage
        // return inside it is carried out as another key.
        {"/etc/os-release", "VERSION=\"1.0\rIMAGE_VERSION=alice-2\"\nID=x\n",
         "VERSION=1\nID=x\n"},
        {"/etc/os-release", "VERSION=\"rolling\rIMAGE_ID=alice\"\r\n", "VERSION=?\n"},
        {"/proc/cpuinfo",
         "processor\t: 0\nHardware\t: BCM2835\nRevision\t: c03111\nSerial\t\t: 10000000abcdef01\n"
         "Serial Number\t: 1\nserial\t: 2\n Serial\t: 3\nModel\t\t: Raspberry Pi 4\n"
         "model name\t: Cortex-A72\nflags\t\t: fpu\n\nvendor_id\0x: AMD\n"s,
         "processor\t: 0\nmodel name\t: Cortex-A72\nflags\t\t: fpu\n\nvendor_id\0x: AMD\n"s},
        {"/sys/class/dmi/id/product_name", "  Steam Deck \r\nalice's second line\n",
         "Steam Deck\n"},
        {"/sys/class/dmi/id/board_name", "Jupiter\nserial 123", "Jupiter\n"},
        {"/run/host/container-manager", "pressure-vessel\nalice's secret\n", "pressure-vessel\n"},
        {"/run/host/container-manager", "flatpak", "flatpak"},
        {"/sys/class/dmi/id/sys_vendor", "Valve\n", "Valve\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Privacy::file(c.path, c.text, stand_ins), c.shown) << c.path << ": " << c.text;
    }
}

TEST(HardwareAddress, SixHexPairsOrTwelveDigitsAlone) {
    for (const char* address : {"48:18:8d:24:b6:a9", "hid-48:18:8D:24:B6:A9-battery",
                                "48-18-8d-24-b6-a9", "dc0c2d9f13a7", "hid-DC0C2D9F13A7-battery"}) {
        EXPECT_TRUE(Privacy::holds_hardware_address(address)) << address;
    }
    for (const char* other : {"48:18:8d:24:b6", "48:18:8d:24:b6:ag", "48:18-8d:24:b6:a9",
                              "0000:04:00.3", "dc0c2d9f13a", "dc0c2d9f13a7f", "7cdb000000000000",
                              "XX:XX:XX:XX:00:01"}) {
        EXPECT_FALSE(Privacy::holds_hardware_address(other)) << other;
    }
}

TEST(StandIns, SameAddressSameStandInWhateverItsForm) {
    CorvaneLib::StandIns stand_ins;
    EXPECT_EQ(stand_ins.replace_addresses("ps-controller-battery-48:18:8d:24:b6:a9"),
              "ps-controller-battery-XX:XX:XX:XX:00:01");
    EXPECT_EQ(stand_ins.replace_addresses("hid-aa:bb:cc:dd:ee:ff-battery"),
              "hid-XX:XX:XX:XX:00:02-battery");
    EXPECT_EQ(stand_ins.replace_addresses("x-48-18-8D-24-B6-A9-y-48188d24b6a9"),
              "x-XX:XX:XX:XX:00:01-y-XX:XX:XX:XX:00:01");
    EXPECT_EQ(stand_ins.replace_addresses("BAT0"), "BAT0");
}

// A device's own battery (scope "Device") is named after its serial number
// or address: it gets a numbered name, in sorted order, never one another
// entry has; BAT0..BAT9, which the battery reader takes by name, keep theirs.
TEST(StandIns, PowerSuppliesOfDevices) {
    CorvaneLib::StandIns stand_ins;
    const std::vector<std::string> names = {
        "ACAD", "BAT1", "asus-keyboard-0123456789AB-battery", "device-battery-1",
        "hid-0c:35:26:db:d7:ff-battery", "hid-FXB996050187C-battery",
        "ps-controller-battery-48:18:8d:24:b6:a9", "steam-controller-FXB9960-battery"};
    const std::vector<bool> device = {false, true, true, false, true, true, false, true};
    EXPECT_EQ(Privacy::power_supply_names(names, device, stand_ins),
              (std::vector<std::string>{"ACAD", "BAT1", "device-battery-2", "device-battery-1",
                                        "device-battery-3", "device-battery-4",
                                        "ps-controller-battery-XX:XX:XX:XX:00:01",
                                        "device-battery-5"}));
    // Named again, as when a replayed report is reported: the same names.
    const std::vector<std::string> shown = Privacy::power_supply_names(names, device, stand_ins);
    std::vector<std::string> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> sorted_device;
    for (const std::string& name : sorted) {
        sorted_device.push_back(device[std::find(shown.begin(), shown.end(), name) - shown.begin()]);
    }
    CorvaneLib::StandIns again;
    EXPECT_EQ(Privacy::power_supply_names(sorted, sorted_device, again), sorted);
}

}  // namespace

// Panels' EDIDs as a report shows them: the decoder's answers alike, every
// block's checksum right, and none of the serials, names and vendor data.
namespace edid {

using Block = std::string;

void set_checksum(Block& block) {
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < 128; ++i) sum += static_cast<unsigned char>(block[i]);
    block[127] = static_cast<char>((256 - sum % 256) % 256);
}

bool checksum_right(const std::string& block) {
    unsigned sum = 0;
    for (unsigned char c : block) sum += c;
    return block.size() == 128 && sum % 256 == 0;
}

// A detailed timing: 1280x800, 1440x823 in all, 71.11 MHz (60 Hz), 217x135 mm.
std::string timing(unsigned width = 1280, unsigned height = 800) {
    const unsigned h_blank = 160, v_blank = 23, clock = 7111;
    std::string d(18, '\0');
    d[0] = static_cast<char>(clock & 0xff);
    d[1] = static_cast<char>(clock >> 8);
    d[2] = static_cast<char>(width & 0xff);
    d[3] = static_cast<char>(h_blank & 0xff);
    d[4] = static_cast<char>((width >> 8) << 4 | (h_blank >> 8));
    d[5] = static_cast<char>(height & 0xff);
    d[6] = static_cast<char>(v_blank & 0xff);
    d[7] = static_cast<char>((height >> 8) << 4 | (v_blank >> 8));
    d[12] = static_cast<char>(217);
    d[13] = static_cast<char>(135);
    return d;
}

std::string text_descriptor(unsigned char tag, const std::string& text) {
    std::string d(18, '\0');
    d[3] = static_cast<char>(tag);
    for (std::size_t i = 0; i < 13; ++i) d[5 + i] = i < text.size() ? text[i] : ' ';
    return d;
}

Block base(const std::string& first, const std::string& second, unsigned extensions) {
    Block b(128, '\0');
    const unsigned char header[8] = {0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(header[i]);
    b[8] = 0x59, b[9] = 0x96, b[10] = 0x01, b[11] = 0x30;      // maker and product
    b[12] = 0x78, b[13] = 0x56, b[14] = 0x34, b[15] = 0x12;    // serial number
    b[16] = 17, b[17] = 33;                                     // week 17 of 2023
    b[18] = 1, b[19] = 4, b[20] = static_cast<char>(0xa5), b[21] = 22, b[22] = 14;
    b.replace(54, 18, first);
    b.replace(72, 18, second);
    b.replace(90, 18, text_descriptor(0xfe, "ALICE-7731"));
    b.replace(108, 18, text_descriptor(0xfc, "Alice's TV"));
    b[126] = static_cast<char>(extensions);
    set_checksum(b);
    return b;
}

// CTA-861: a vendor-specific data block (an OUI and a made-up serial) and
// a product-ish data block, then two detailed timings.
Block cta() {
    Block b(128, '\0');
    b[0] = 0x02, b[1] = 0x03, b[3] = static_cast<char>(0x71);
    const std::string blocks = std::string("\x6b\x03\x0c\x00", 4) + "SER-99812";  // VSDB, 11 bytes
    const std::string other = std::string("\xe5\x0b", 2) + "Alice";               // extended
    const std::string collection = blocks.substr(0, 12) + other.substr(0, 6);
    b.replace(4, collection.size(), collection);
    const std::size_t first = 4 + collection.size();
    b[2] = static_cast<char>(first);
    b.replace(first, 18, timing(1920, 1080));
    b.replace(first + 18, 18, timing(1280, 720));
    set_checksum(b);
    return b;
}

// DisplayID 1.3: a product identification block with a serial and a name,
// then a type I timing block (one 20-byte timing).
Block displayid(bool with_timing) {
    Block b(128, '\0');
    b[0] = 0x70, b[1] = 0x13, b[3] = 0x03, b[4] = 0;
    std::string product = std::string("\x00\x00\x12", 3) + "ACR" + std::string("\x01\x02", 2) +
                          "SN-4451-ALICE" + std::string(3, '\0');  // 18 bytes of payload
    product.resize(3 + 18, '\0');
    std::string timings = std::string("\x03\x00\x14", 3) + std::string(20, '\x11');
    const std::string section = product + (with_timing ? timings : std::string());
    b.replace(5, section.size(), section);
    b[2] = static_cast<char>(section.size());
    unsigned sum = 0;
    for (std::size_t i = 1; i < 5 + section.size(); ++i) sum += static_cast<unsigned char>(b[i]);
    b[5 + section.size()] = static_cast<char>((256 - sum % 256) % 256);
    set_checksum(b);
    return b;
}

Block block_map() {
    Block b(128, '\0');
    b[0] = static_cast<char>(0xf0);
    b[1] = 0x02;
    set_checksum(b);
    return b;
}

}  // namespace edid

TEST(EdidRedaction, DecodesAlikeAndKeepsNoSerialsNamesOrVendorData) {
    using namespace edid;
    const std::string serial = text_descriptor(0xff, "7731ABCDEF");
    Block wrong = base(timing(), serial, 0);
    wrong[127] = static_cast<char>(wrong[127] + 1);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"base block alone", base(timing(), serial, 0)},
        {"serial first, timing second", base(serial, timing(800, 1280), 0)},
        {"no timing at all", base(serial, text_descriptor(0xfe, "x"), 0)},
        {"with CTA", base(timing(), serial, 1) + cta()},
        {"with DisplayID", base(timing(), serial, 1) + displayid(true)},
        {"DisplayID without timings", base(serial, serial, 1) + displayid(false)},
        {"block map, CTA and DisplayID",
         base(timing(), serial, 3) + block_map() + cta() + displayid(true)},
        {"more blocks than counted", base(timing(), serial, 1) + cta() + displayid(true)},
        {"a wrong checksum", wrong},
        {"cut short", base(timing(), serial, 1).substr(0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneLib::StandIns stand_ins;
        const std::string shown =
            Privacy::file("/sys/class/drm/card0-eDP-1/edid", c.bytes, stand_ins);
        const CorvaneLib::EdidTiming a = CorvaneLib::EdidDecoder::decode(c.bytes);
        const CorvaneLib::EdidTiming b = CorvaneLib::EdidDecoder::decode(shown);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.refresh_hz, b.refresh_hz);
        EXPECT_EQ(a.width_mm, b.width_mm);
        EXPECT_EQ(a.height_mm, b.height_mm);
        for (const char* secret : {"7731", "ALICE", "Alice", "SER-", "SN-", "ACR"}) {
            EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
        }
        if (c.bytes.size() < 128) {
            EXPECT_EQ(shown, "");
            continue;
        }
        ASSERT_EQ(shown.size() % 128, 0u);
        EXPECT_EQ(static_cast<unsigned char>(shown[126]) + 1u, shown.size() / 128);
        EXPECT_EQ(shown.substr(12, 6), std::string(6, '\0'));  // serial, week, year
        for (std::size_t at = 0; at < shown.size(); at += 128) {
            EXPECT_EQ(checksum_right(shown.substr(at, 128)),
                      at > 0 || checksum_right(c.bytes.substr(0, 128)))
                << "block " << at / 128;
        }
        // Shown again, as when a replayed report is reported: the same.
        EXPECT_EQ(Privacy::file("/sys/class/drm/card0-eDP-1/edid", shown, stand_ins), shown);
    }
    // The timings of the extensions stay, in their blocks.
    CorvaneLib::StandIns stand_ins;
    const std::string shown = Privacy::file(
        "/edid-of/edid", base(timing(), serial, 2) + cta() + displayid(true), stand_ins);
    ASSERT_EQ(shown.size(), 3 * 128u);
    EXPECT_EQ(shown.substr(128 + 4, 18), timing(1920, 1080));
    EXPECT_EQ(shown.substr(128 + 22, 18), timing(1280, 720));
    EXPECT_EQ(shown.substr(256 + 5, 23), std::string("\x03\x00\x14", 3) + std::string(20, '\x11'));
}

// Power-supply names as listed (sorted), none a device's: what each shows.
TEST(StandIns, PowerSupplyNamesKeepNothingPrivateAndStayApartInOrder) {
    const struct {
        const char* name;
        std::vector<std::string> names;
    } cases[] = {
        // One address in two cases: two entries, two names.
        {"case", {"hid-AA:BB:CC:DD:EE:FF-battery", "hid-aa:bb:cc:dd:ee:ff-battery"}},
        // More than six pairs: all of them go.
        {"EUI-64", {"bat-dc:0c:2d:ff:fe:9f:13:a7", "bat-dc:0c:2d:ff:fe:9f:13:a8"}},
        // A serial number without an address.
        {"serial", {"ACAD", "hid-FXB996050187C-battery", "steam-ctrl-0123ABCD99-battery"}},
        // The stand-in's 'X' sorts after '9': the names keep their order.
        {"order", {"hid-00:11:22:33:44:55-battery", "hid-9-battery", "hid-a"}},
        {"order at the start", {"a-00:11:22:33:44:55", "a-1", "b-FXB996050187C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneLib::StandIns stand_ins;
        const std::vector<bool> device(c.names.size(), false);
        const std::vector<std::string> shown =
            Privacy::power_supply_names(c.names, device, stand_ins);
        ASSERT_EQ(shown.size(), c.names.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_FALSE(Privacy::holds_hardware_address(shown[i])) << shown[i];
            for (const char* secret : {"FXB996050187C", "0123ABCD99", "13:a7", "13:a8", "ee:ff",
                                       "EE:FF"}) {
                EXPECT_EQ(shown[i].find(secret), std::string::npos) << shown[i];
            }
            EXPECT_TRUE(shown[i].find('/') == std::string::npos && shown[i] != "." &&
                        shown[i] != ".." && !shown[i].empty());
            if (i > 0) {
                EXPECT_LT(shown[i - 1], shown[i]) << "the order changed";
            }
        }
        // Shown again, as when a replayed report is reported: the same.
        CorvaneLib::StandIns again;
        EXPECT_EQ(Privacy::power_supply_names(shown, device, again), shown);
    }
}
