// The EDID decoder on a table of EDIDs: portrait and landscape panels, none,
// short, corrupt and huge ones; and the copy without serial numbers.
#include <gtest/gtest.h>

#include <string>

#include "Handhelds.h"
#include "Platform/EdidDecoder.h"

using CorvaneLib::EdidDecoder;
using CorvaneLib::EdidTiming;
using handhelds::Timing;

namespace {

struct EdidCase {
    const char* name;
    std::string bytes;
    EdidTiming expected;
};

std::string with_byte(std::string bytes, std::size_t at, unsigned char value) {
    bytes[at] = static_cast<char>(value);
    return bytes;
}

// A valid block whose descriptors are all display descriptors (no timing).
std::string without_timings() {
    std::string bytes = handhelds::edid({800, 1280, 60, 100, 160});
    for (std::size_t i = 54; i < 72; ++i) bytes[i] = '\0';
    bytes[54 + 3] = static_cast<char>(0x10);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(bytes[i]);
    bytes[127] = static_cast<char>((256 - (sum & 0xff)) & 0xff);
    return bytes;
}

const EdidTiming NOTHING = {0, 0, 0, 0, 0};

std::vector<EdidCase> cases() {
    const std::string deck = handhelds::edid({800, 1280, 60, 100, 160});
    std::string with_extension = handhelds::edid({1920, 1080, 120, 155, 87});
    with_extension[126] = 1;  // one extension block follows; the checksum is then wrong
    return {
        {"PortraitDeckPanel", deck, {800, 1280, 60, 100, 160}},
        {"LandscapePanel",
         handhelds::edid({1920, 1200, 120, 190, 119}),
         {1920, 1200, 120, 190, 119}},
        {"LargeSizesUseTheHighNibbles",
         handhelds::edid({2560, 1600, 144, 309, 290}),
         {2560, 1600, 144, 309, 290}},
        {"NinetyHertz", handhelds::edid({800, 1280, 90, 97, 155}), {800, 1280, 90, 97, 155}},
        {"NoEdid", "", NOTHING},
        {"Short", deck.substr(0, 127), NOTHING},
        {"HeaderOnly", deck.substr(0, 8), NOTHING},
        {"WrongChecksum", handhelds::edid({800, 1280, 60, 100, 160}, true), NOTHING},
        {"WrongHeader", with_byte(deck, 0, 0x01), NOTHING},
        {"NoDetailedTiming", without_timings(), NOTHING},
        {"ExtensionCountChangedWithoutChecksum", with_extension, NOTHING},
        {"AllZero", std::string(128, '\0'), NOTHING},
        {"AllOnes", std::string(128, '\xff'), NOTHING},
        {"HugeFileStartingWithAPanel",
         deck + std::string(8 << 20, '\x5a'),
         {800, 1280, 60, 100, 160}},
    };
}

TEST(EdidDecoder, GivesTheFirstDetailedTimingOrNothing) {
    for (const EdidCase& c : cases()) {
        const EdidTiming got = EdidDecoder::decode(c.bytes);
        EXPECT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_EQ(got.height, c.expected.height) << c.name;
        EXPECT_EQ(got.refresh_hz, c.expected.refresh_hz) << c.name;
        EXPECT_EQ(got.width_mm, c.expected.width_mm) << c.name;
        EXPECT_EQ(got.height_mm, c.expected.height_mm) << c.name;
    }
}

TEST(EdidDecoder, ATimingWithoutBlankingHasNoRefresh) {
    // A clock, but a frame of 0 pixels: the refresh cannot be told.
    std::string bytes = handhelds::edid({800, 1280, 60, 100, 160});
    for (std::size_t i = 56; i <= 61; ++i) bytes[i] = '\0';
    bytes[54 + 4] = '\0';
    bytes[54 + 7] = '\0';
    unsigned sum = 0;
    for (std::size_t i = 0; i < 127; ++i) sum += static_cast<unsigned char>(bytes[i]);
    bytes[127] = static_cast<char>((256 - (sum & 0xff)) & 0xff);
    const EdidTiming got = EdidDecoder::decode(bytes);
    EXPECT_EQ(got.refresh_hz, 0);
    EXPECT_EQ(got.width_mm, 100);
}

TEST(EdidDecoder, EveryLengthAndEveryByteFlipIsSafe) {
    const std::string deck = handhelds::edid({800, 1280, 60, 100, 160});
    for (std::size_t length = 0; length <= deck.size(); ++length) {
        EdidDecoder::decode(deck.substr(0, length));
        EdidDecoder::without_serials(deck.substr(0, length));
    }
    for (std::size_t at = 0; at < deck.size(); ++at) {
        const std::string flipped = with_byte(deck, at, static_cast<unsigned char>(~deck[at]));
        // A single changed byte breaks the checksum.
        EXPECT_EQ(EdidDecoder::decode(flipped).width, 0) << at;
    }
}

TEST(EdidDecoder, WithoutSerialsZeroesTheSerialsAndDecodesTheSame) {
    const std::string deck = handhelds::edid({800, 1280, 60, 100, 160});
    ASSERT_NE(deck.find("SN0123456789"), std::string::npos);
    const std::string copy = EdidDecoder::without_serials(deck);
    ASSERT_EQ(copy.size(), deck.size());
    EXPECT_EQ(copy.find("SN0123456789"), std::string::npos);
    EXPECT_EQ(copy.substr(12, 4), std::string(4, '\0'));
    // The display name and the timing stay.
    EXPECT_NE(copy.find("ANX7530 U"), std::string::npos);
    EXPECT_EQ(copy.substr(54, 18), deck.substr(54, 18));
    EXPECT_EQ(copy.substr(72, 5), deck.substr(72, 5));  // the serial descriptor's tag
    EXPECT_EQ(copy.substr(77, 13), std::string(13, '\0'));
    const EdidTiming got = EdidDecoder::decode(copy);
    EXPECT_EQ(got.width, 800);
    EXPECT_EQ(got.refresh_hz, 60);

    // A wrong checksum stays wrong, also one that the zeroed bytes would
    // happen to make right (found by the fuzzer); extension blocks are kept.
    const std::string bad = handhelds::edid({800, 1280, 60, 100, 160}, true);
    EXPECT_EQ(EdidDecoder::decode(EdidDecoder::without_serials(bad)).width, 0);
    std::string right_once_zeroed = deck;
    right_once_zeroed[127] = copy[127];
    ASSERT_EQ(EdidDecoder::decode(right_once_zeroed).width, 0);
    EXPECT_EQ(EdidDecoder::decode(EdidDecoder::without_serials(right_once_zeroed)).width, 0);
    const std::string longer = deck + std::string(128, '\x02');
    EXPECT_EQ(EdidDecoder::without_serials(longer).substr(128), longer.substr(128));
    // Short bytes lose the serial bytes they hold.
    EXPECT_EQ(EdidDecoder::without_serials(deck.substr(0, 14)).substr(12), std::string(2, '\0'));
}

}  // namespace
