// The machine report's text rules: JSON strings from any bytes, base64, the
// layout of a document, and what the privacy rules remove.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Report/JsonWriter.h"
#include "Report/Privacy.h"

using CorvaneLib::AddressStandIns;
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

struct RedactCase {
    const char* name;
    std::string text;
    std::string redacted;
};

const std::vector<RedactCase> REDACT_CASES = {
    {"UniqValueRemoved", "U: Uniq=FXB996050187C\n", "U: Uniq=\n"},
    {"BluetoothUniqRemoved", "U: Uniq=0c:35:26:db:d7:ff\n", "U: Uniq=\n"},
    {"EmptyUniqKept", "U: Uniq=\n", "U: Uniq=\n"},
    {"PhysWithAnAddressRemoved", "P: Phys=b0:0c:9d:a8:3a:c8\n", "P: Phys=\n"},
    {"PhysWithAnAddressInside", "P: Phys=hci0/B0:0C:9D:A8:3A:C8/input0\n", "P: Phys=\n"},
    {"UsbPhysKept", "P: Phys=usb-0000:04:00.3-3/input0\n", "P: Phys=usb-0000:04:00.3-3/input0\n"},
    {"CarriageReturnKept", "U: Uniq=123\r\nP: Phys=aa:bb:cc:dd:ee:ff\r\n",
     "U: Uniq=\r\nP: Phys=\r\n"},
    {"LastLineWithoutBreak", "N: Name=\"pad\"\nU: Uniq=123", "N: Name=\"pad\"\nU: Uniq="},
    {"BlankAfterTheColon", "U:\tUniq=123\n", "U:\tUniq=\n"},
    {"OtherLinesUntouched", "N: Name=\"aa:bb:cc:dd:ee:ff\"\nS: Sysfs=/x\n",
     "N: Name=\"aa:bb:cc:dd:ee:ff\"\nS: Sysfs=/x\n"},
    {"NotALineStart", "I: Bus=0005 U: Uniq=123\n", "I: Bus=0005 U: Uniq=123\n"},
};

class InputDevicesRedaction : public testing::TestWithParam<RedactCase> {};

TEST_P(InputDevicesRedaction, RemovesOnlyPrivateValues) {
    EXPECT_EQ(Privacy::redact_input_devices(GetParam().text), GetParam().redacted);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputDevicesRedaction, testing::ValuesIn(REDACT_CASES),
                         [](const testing::TestParamInfo<RedactCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HardwareAddress, IsSixHexPairsJoinedByColons) {
    EXPECT_TRUE(Privacy::holds_hardware_address("48:18:8d:24:b6:a9"));
    EXPECT_TRUE(Privacy::holds_hardware_address("hid-48:18:8D:24:B6:A9-battery"));
    EXPECT_FALSE(Privacy::holds_hardware_address("48:18:8d:24:b6"));
    EXPECT_FALSE(Privacy::holds_hardware_address("48-18-8d-24-b6-a9"));
    EXPECT_FALSE(Privacy::holds_hardware_address("48:18:8d:24:b6:ag"));
    EXPECT_FALSE(Privacy::holds_hardware_address("0000:04:00.3"));
}

TEST(AddressStandIns, SameAddressSameStandInWhateverItsCase) {
    AddressStandIns stand_ins;
    EXPECT_EQ(stand_ins.replace("ps-controller-battery-48:18:8d:24:b6:a9"),
              "ps-controller-battery-XX:XX:XX:XX:00:01");
    EXPECT_EQ(stand_ins.replace("hid-aa:bb:cc:dd:ee:ff-battery"), "hid-XX:XX:XX:XX:00:02-battery");
    EXPECT_EQ(stand_ins.replace("x-48:18:8D:24:B6:A9-y"), "x-XX:XX:XX:XX:00:01-y");
    EXPECT_EQ(stand_ins.replace("BAT0"), "BAT0");
    // A stand-in is no address: a report made from replayed names keeps them.
    EXPECT_FALSE(Privacy::holds_hardware_address("XX:XX:XX:XX:00:01"));
}

}  // namespace
