// The EDID decoder on a table of EDIDs: portrait and landscape panels, none,
// short, corrupt and huge ones; real panels' ways with extension blocks and
// sizes; and the copy without serial numbers.
#include <gtest/gtest.h>

#include <string>

#include "EdidBlocks.h"
#include "Handhelds.h"
#include "display/EdidDecoder.h"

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
        // 309 x 290 mm is no shape of 2560 x 1600 pixels: the basic size.
        {"LargeSizesUseTheHighNibbles",
         handhelds::edid({2560, 1600, 144, 309, 290}),
         {2560, 1600, 144, 310, 290}},
        {"LargePlausibleSizesUseTheHighNibbles",
         handhelds::edid({1600, 2560, 144, 290, 464}),
         {1600, 2560, 144, 290, 464}},
        {"NinetyHertz", handhelds::edid({800, 1280, 90, 97, 155}), {800, 1280, 90, 97, 155}},
        {"NoEdid", "", NOTHING},
        {"Short", deck.substr(0, 127), NOTHING},
        {"HeaderOnly", deck.substr(0, 8), NOTHING},
        {"WrongChecksum", handhelds::edid({800, 1280, 60, 100, 160}, true), NOTHING},
        {"WrongHeader", with_byte(deck, 0, 0x01), NOTHING},
        // No timing, but the basic size.
        {"NoDetailedTiming", without_timings(), {0, 0, 0, 100, 160}},
        {"ExtensionCountChangedWithoutChecksum", with_extension, NOTHING},
        {"AllZero", std::string(128, '\0'), NOTHING},
        {"AllOnes", std::string(128, '\xff'), NOTHING},
        {"HugeFileStartingWithAPanel",
         deck + std::string(8 << 20, '\x5a'),
         {800, 1280, 60, 100, 160}},
    };
}

void expect_timing(const EdidTiming& got, const EdidTiming& expected, const std::string& name) {
    EXPECT_EQ(got.width, expected.width) << name;
    EXPECT_EQ(got.height, expected.height) << name;
    EXPECT_EQ(got.refresh_hz, expected.refresh_hz) << name;
    EXPECT_EQ(got.width_mm, expected.width_mm) << name;
    EXPECT_EQ(got.height_mm, expected.height_mm) << name;
}

// Without a native mode (as on Windows) and with the native mode the
// timing has (as the kernel's first mode is), the same answer.
TEST(EdidDecoder, GivesTheFirstDetailedTimingOrNothing) {
    for (const EdidCase& c : cases()) {
        expect_timing(EdidDecoder::decode(c.bytes), c.expected, c.name);
        if (c.expected.width != 0) {
            expect_timing(EdidDecoder::decode(c.bytes, c.expected.width, c.expected.height),
                          c.expected, std::string(c.name) + " with its native mode");
        }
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

// Real panels' EDIDs, built to their layouts: the native timing found in the
// base block, a DisplayID 1.3 or 2.0 extension or a CTA-861 extension, and
// the millimetres the panel really has.
struct PanelCase {
    const char* name;
    std::string bytes;
    int native_width, native_height;  // the kernel's first mode
    EdidTiming expected;
};

std::vector<PanelCase> panel_cases() {
    using edid_blocks::base_block;
    using edid_blocks::cta_extension;
    using edid_blocks::displayid_extension;
    using edid_blocks::displayid_timings;
    using edid_blocks::Mode;
    const Mode placeholder_1600x2560 = {1600, 2560, 0, 0, 0, false, 1};  // a 10 kHz clock
    const Mode go_60 = {1600, 2560, 60};
    Mode go_144 = {1600, 2560, 144};
    go_144.preferred = true;
    const std::string legion_go =
        base_block({placeholder_1600x2560}, 19, 12, 1) +
        displayid_extension(0x12, {displayid_timings(0x03, {go_60, go_144})});
    return {
        // Steam Deck LCD: the timing says 60 x 60 mm, the basic block 10 x 15 cm.
        {"SquareMillimetresForOblongPixels",
         base_block({{800, 1280, 60, 60, 60}}, 10, 15, 0),
         800,
         1280,
         {800, 1280, 60, 100, 150}},
        // GPD Win Mini: a television's size for a 7-inch panel, landscape
        // for portrait pixels; the basic size turned to the pixels.
        {"ATelevisionsSizeOnASevenInchPanel",
         base_block({{1080, 1920, 120, 708, 398}}, 15, 9, 0),
         1080,
         1920,
         {1080, 1920, 120, 90, 150}},
        // AYANEO AIR: landscape millimetres for portrait pixels, else right.
        {"LandscapeMillimetresForPortraitPixels",
         base_block({{1080, 1920, 60, 121, 68}}, 12, 7, 0),
         1080,
         1920,
         {1080, 1920, 60, 68, 121}},
        {"MillimetresThatArePixelCounts",
         base_block({{800, 1280, 60, 800, 1280}}, 0, 0, 0),
         800,
         1280,
         {800, 1280, 60, 0, 0}},
        {"MillimetresThatArePixelCountsWithABasicSize",
         base_block({{800, 1280, 60, 800, 1280}}, 10, 16, 0),
         800,
         1280,
         {800, 1280, 60, 100, 160}},
        {"MillimetresWithoutABasicSizeKept",
         base_block({{1920, 1080, 60, 344, 194}}, 0, 0, 0),
         1920,
         1080,
         {1920, 1080, 60, 344, 194}},
        {"OneMillimetreSideZero",
         base_block({{1920, 1080, 60, 344, 0}}, 34, 19, 0),
         1920,
         1080,
         {1920, 1080, 60, 340, 190}},
        {"MillimetresTwiceTheBasicSize",
         base_block({{1920, 1080, 60, 310, 174}}, 15, 9, 0),
         1920,
         1080,
         {1920, 1080, 60, 150, 90}},
        {"MillimetresWithinHalfAgainOfTheBasicSize",
         base_block({{1920, 1080, 60, 200, 113}}, 15, 9, 0),
         1920,
         1080,
         {1920, 1080, 60, 200, 113}},
        {"ABasicSizeOfOneSideIsNoSize",
         base_block({{800, 1280, 60, 60, 60}}, 10, 0, 0),
         800,
         1280,
         {800, 1280, 60, 0, 0}},
        // Legion Go: a placeholder first timing; 144 Hz (preferred) and 60
        // Hz only in a DisplayID 1.3 type I block.
        {"LegionGoRefreshFromDisplayId", legion_go, 1600, 2560, {1600, 2560, 144, 120, 190}},
        {"PreferredDisplayIdTimingFirstAcrossBlocks",
         base_block({}, 19, 12, 1) + displayid_extension(0x12, {displayid_timings(0x03, {go_60}),
                                                                displayid_timings(0x03, {go_144})}),
         1600,
         2560,
         {1600, 2560, 144, 120, 190}},
        {"WithoutPreferredTheFirstDisplayIdTiming",
         base_block({}, 19, 12, 1) +
             displayid_extension(0x12, {displayid_timings(0x03, {go_60, {1600, 2560, 144}})}),
         1600,
         2560,
         {1600, 2560, 60, 120, 190}},
        // High-refresh laptop panels: DisplayID 2.0 type VII timings only, the
        // second past what a base-block descriptor's clock can say.
        {"DisplayId20At165Hz",
         base_block({}, 34, 22, 1) +
             displayid_extension(0x20, {displayid_timings(0x22, {{2560, 1600, 165, 0, 0, true}})}),
         2560,
         1600,
         {2560, 1600, 165, 340, 220}},
        {"DisplayId20At90HzOver655MHz",
         base_block({{3840, 2400, 0, 0, 0, false, 1}}, 30, 19, 1) +
             displayid_extension(0x20, {displayid_timings(0x22, {{3840, 2400, 90}})}),
         3840,
         2400,
         {3840, 2400, 90, 300, 190}},
        // The base block first, then DisplayID, then CTA, each only of the
        // native size and with a real clock.
        {"BaseBlockBeforeDisplayId",
         base_block({{2560, 1600, 60, 344, 215}}, 34, 22, 1) +
             displayid_extension(0x20, {displayid_timings(0x22, {{2560, 1600, 165, 0, 0, true}})}),
         2560,
         1600,
         {2560, 1600, 60, 344, 215}},
        {"DisplayIdBeforeCta",
         base_block({}, 34, 22, 2) + cta_extension({{2560, 1600, 120, 344, 215}}) +
             displayid_extension(0x20, {displayid_timings(0x22, {{2560, 1600, 165}})}),
         2560,
         1600,
         {2560, 1600, 165, 340, 220}},
        {"CtaTimingWithItsMillimetres",
         base_block({{1920, 1080, 60, 344, 194}}, 34, 22, 1) +
             cta_extension({{1280, 720, 60, 344, 194}, {2560, 1600, 120, 344, 215}}),
         2560,
         1600,
         {2560, 1600, 120, 344, 215}},
        {"TheSecondBaseTimingOfTheNativeSize",
         base_block({{1280, 720, 60, 155, 87}, {1920, 1080, 120, 155, 87}}, 16, 9, 0),
         1920,
         1080,
         {1920, 1080, 120, 155, 87}},
        {"ATimingTurnedIsTheNativeSize",
         base_block({{1280, 800, 60, 160, 100}}, 16, 10, 0),
         800,
         1280,
         {1280, 800, 60, 100, 160}},
        {"JustUnderTenMegahertzIsAPlaceholder",
         base_block({{1600, 2560, 0, 0, 0, false, 999}, {1600, 2560, 0, 0, 0, false, 1000}}, 12, 19,
                    0),
         1600,
         2560,
         {1600, 2560, 2, 120, 190}},
        {"NoTimingOfTheNativeSize", legion_go, 1200, 1920, {0, 0, 0, 120, 190}},
        {"NoNativeMode", legion_go, 0, 0, {0, 0, 0, 190, 120}},
        // Extension blocks the base block does not count, or that are cut
        // short, are not read.
        {"UncountedExtension",
         base_block({placeholder_1600x2560}, 19, 12, 0) +
             displayid_extension(0x12, {displayid_timings(0x03, {go_144})}),
         1600,
         2560,
         {0, 0, 0, 120, 190}},
        {"ExtensionCutShort", legion_go.substr(0, 250), 1600, 2560, {0, 0, 0, 120, 190}},
        {"TwoCountedOneThere",
         [&] {
             std::string b = legion_go;
             b[126] = 2;
             b[127] = static_cast<char>(b[127] - 1);
             return b;
         }(),
         1600,
         2560,
         {1600, 2560, 144, 120, 190}},
    };
}

TEST(EdidDecoder, NativeTimingAndPlausibleMillimetres) {
    for (const PanelCase& c : panel_cases()) {
        expect_timing(EdidDecoder::decode(c.bytes, c.native_width, c.native_height), c.expected,
                      c.name);
    }
}

// DisplayID blocks and sections the kernel does not read are not read.
TEST(EdidDecoder, MalformedDisplayIdIsLeftOut) {
    using edid_blocks::base_block;
    using edid_blocks::displayid_extension;
    using edid_blocks::displayid_timings;
    const std::string base = base_block({}, 19, 12, 1);
    const std::string good =
        displayid_extension(0x12, {displayid_timings(0x03, {{1600, 2560, 144, 0, 0, true}})});
    ASSERT_EQ(EdidDecoder::decode(base + good, 1600, 2560).refresh_hz, 144);
    struct Broken {
        const char* name;
        std::size_t at;
        unsigned char value;
    };
    const Broken cases[] = {
        {"TimingBlockOfNineteenBytes", 7, 19}, {"TimingBlockLongerThanTheSection", 7, 40},
        {"SectionLongerThanTheBlock", 2, 122}, {"OtherDataBlock", 5, 0x04},
        {"OtherExtension", 0, 0x71},
    };
    for (const Broken& c : cases) {
        std::string bytes = base + good;
        bytes[128 + c.at] = static_cast<char>(c.value);
        EXPECT_EQ(EdidDecoder::decode(bytes, 1600, 2560).refresh_hz, 0) << c.name;
    }
    // Wrong checksums of the section and the block are borne: some panels
    // have them.
    std::string wrong = base + good;
    wrong[128 + 127] ^= 1;
    wrong[128 + 5 + 23] ^= 1;
    EXPECT_EQ(EdidDecoder::decode(wrong, 1600, 2560).refresh_hz, 144);
}

// Where no native mode is known (Windows): the first timing of the order
// with a real clock, whatever its size.
TEST(EdidDecoder, WithoutANativeModeTheFirstRealTiming) {
    using edid_blocks::base_block;
    using edid_blocks::cta_extension;
    using edid_blocks::displayid_extension;
    using edid_blocks::displayid_timings;
    using edid_blocks::Mode;
    const Mode placeholder = {1600, 2560, 0, 0, 0, false, 1};
    const struct {
        const char* name;
        std::string bytes;
        EdidTiming expected;
    } cases[] = {
        {"LegionGo",
         base_block({placeholder}, 19, 12, 1) +
             displayid_extension(0x12, {displayid_timings(0x03, {{1600, 2560, 60},
                                                                 {1600, 2560, 144, 0, 0, true}})}),
         {1600, 2560, 144, 120, 190}},
        {"TheFirstBaseTimingWhateverItsSize",
         base_block({{1280, 720, 60, 155, 87}, {1920, 1080, 120, 155, 87}}, 16, 9, 0),
         {1280, 720, 60, 155, 87}},
        {"CtaAfterAllElse",
         base_block({placeholder}, 34, 19, 1) + cta_extension({{1920, 1080, 60, 344, 194}}),
         {1920, 1080, 60, 344, 194}},
        {"OnlyPlaceholders", base_block({placeholder}, 19, 12, 0), {0, 0, 0, 190, 120}},
    };
    for (const auto& c : cases) expect_timing(EdidDecoder::decode(c.bytes), c.expected, c.name);
}

// The list of timings in its order, placeholders included.
TEST(EdidDecoder, TimingsInOrder) {
    using edid_blocks::base_block;
    using edid_blocks::cta_extension;
    using edid_blocks::displayid_extension;
    using edid_blocks::displayid_timings;
    const std::string bytes =
        base_block({{1600, 2560, 0, 0, 0, false, 1}}, 19, 12, 3) +
        cta_extension({{1280, 720, 60, 155, 87}}) +
        displayid_extension(0x12, {displayid_timings(0x03, {{1600, 2560, 60}})}) +
        displayid_extension(0x20, {displayid_timings(0x22, {{1600, 2560, 144, 0, 0, true}})});
    const std::vector<CorvaneLib::EdidDetailedTiming> got = EdidDecoder::timings(bytes);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].clock_khz, 10u);
    EXPECT_EQ(got[1].refresh_hz, 144);
    EXPECT_EQ(got[1].width_mm, 0);
    EXPECT_EQ(got[2].refresh_hz, 60);
    EXPECT_EQ(got[2].width, 1600);
    EXPECT_EQ(got[3].width, 1280);
    EXPECT_EQ(got[3].width_mm, 155);
    EXPECT_TRUE(EdidDecoder::timings(bytes.substr(0, 127)).empty());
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

// Whatever an extension block holds, a native timing of the base block
// stays the answer, with and without a native mode.
TEST(EdidDecoder, EveryByteFlipOfTheExtensionsLeavesTheBaseBlocksTiming) {
    using edid_blocks::base_block;
    const std::string bytes =
        base_block({{1920, 1080, 120, 155, 87}}, 16, 9, 2) +
        edid_blocks::displayid_extension(
            0x20, {edid_blocks::displayid_timings(0x22, {{1920, 1080, 144, 0, 0, true}})}) +
        edid_blocks::cta_extension({{1920, 1080, 60, 155, 87}});
    const EdidTiming expected = {1920, 1080, 120, 155, 87};
    expect_timing(EdidDecoder::decode(bytes, 1920, 1080), expected, "unchanged");
    for (std::size_t at = 128; at < bytes.size(); ++at) {
        for (unsigned char value :
             {static_cast<unsigned char>(~bytes[at]), static_cast<unsigned char>(0),
              static_cast<unsigned char>(0xff)}) {
            const std::string changed = with_byte(bytes, at, value);
            expect_timing(EdidDecoder::decode(changed, 1920, 1080), expected,
                          "byte " + std::to_string(at));
            expect_timing(EdidDecoder::decode(changed), expected, "byte " + std::to_string(at));
        }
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
