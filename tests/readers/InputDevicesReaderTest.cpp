// The rules of the /proc/bus/input/devices reader: the kernel's bitmap
// format, udev's input_id classification, which devices count as external,
// and real machines' files through the root-directory seam.
#include <gtest/gtest.h>

#include <string>

#include "input/InputDevicesReader.h"
#include "input/KernelBitmap.h"
#include "TempDir.h"

using CorvaneLib::InputDevicesReader;
using CorvaneLib::InputPeripherals;
namespace KernelBitmap = CorvaneLib::KernelBitmap;

namespace {

// A path relative to the root handed to read(), so a test can lay the file out below a temporary
// directory and its result does not depend on the devices of the machine running it.
const std::string DEVICES = "proc/bus/input/devices";

// The first copy is laid down before the loop and each later one brings its own space, so the text
// never ends in a space, which the TrailingSpace case expects to spoil a bitmap. A count of 0
// still gives one word.
std::string words(int count, const std::string& word) {
    std::string text = word;
    for (int i = 1; i < count; ++i) text += " " + word;
    return text;
}

// One question put to a decoded bitmap. The name becomes the test's suffix, so it must be unique
// in the table and hold only letters, digits and underscores.
struct BitCase {
    const char* name;
    std::string bitmap;
    // Counted from the lowest bit of the last word, as the kernel prints the highest word first.
    // Bit 0x130 is 304 = 4 * 64 + 48, so it is bit 48 of the fifth word from the end, and 7cdb
    // followed by twelve zeros has it set.
    unsigned bit;
    bool set;
};

// The malformed rows mostly ask for a bit that a lenient decoder would find set: bit 2 of the 4 in
// "12g4", bit 0 of the good word in "zz 1", bit 64 of "1  1" if the empty word were skipped. One
// bad word must leave the whole bitmap empty. Leading zeros are fine up to sixteen digits. The Nul
// row passes its length, since the string would otherwise end before the NUL and be a valid "1".
const BitCase BIT_CASES[] = {
    {"LowestBit", "1", 0, true},
    {"BitOneOfThree", "3", 1, true},
    {"ClearBit", "2", 0, false},
    {"Bit63IsTheTopOfTheLastWord", "8000000000000000", 63, true},
    {"Bit64IsTheBottomOfTheWordBefore", "1 0", 64, true},
    {"Bit64NotInTheLastWord", "0 ffffffffffffffff", 64, false},
    {"Bit127", "8000000000000000 0", 127, true},
    {"Bit128BeyondTwoWords", "ffffffffffffffff ffffffffffffffff", 128, false},
    {"LeadingZeroWordsDropped", "7cdb000000000000 0 0 0 0", 0x130, true},
    {"ShortWordHoldsLowBits", "10000 0 0 0 0", 0x110, true},
    {"ShortWordHasNoHighBits", "10000 0 0 0 0", 0x11f, false},
    {"SingleZero", "0", 0, false},
    {"UpperCaseHex", "FF", 7, true},
    {"Empty", "", 0, false},
    {"BadHex", "12g4", 2, false},
    {"BadHexInAnotherWordSpoilsAll", "zz 1", 0, false},
    {"SeventeenDigits", "10000000000000000", 0, false},
    {"SixteenDigitsWithLeadingZero", "0000000000000001", 0, true},
    {"DoubledSpace", "1  1", 64, false},
    {"TrailingSpace", "1 ", 0, false},
    {"LeadingSpace", " 1", 0, false},
    {"Tab", "1\t1", 0, false},
    {"Nul", std::string("1\0", 2), 0, false},
    {"ThousandsOfWordsKeepTheirLastOnes", words(5000, "ffffffffffffffff") + " 0 0", 128, true},
    {"ThousandsOfWordsLastWordClear", words(5000, "ffffffffffffffff") + " 0 0", 0, false},
    {"ThousandsOfWordsLowBit", words(5000, "0") + " 4", 2, true},
    {"BitBeyondTheKeptWords", "1 0 0 0 0 0", 5 * 64, false},
    {"HugeBitIndex", "1", 0xffffffffu, false},
};

// The decoding the reader's rules use, keeping five words, as for the KEY
// bitmap; a bit beyond them reads as clear.
class TestBit : public testing::TestWithParam<BitCase> {};

TEST_P(TestBit, ReadsTheKernelsWordOrder) {
    const BitCase& c = GetParam();
    // Five words hold bits 0 to 319, just enough for the highest button the rules look at, 0x13f.
    // Words are dropped from the front, so thousands of them still leave the last five in their
    // places, and an index as large as 0xffffffff must give false and not reach outside the array.
    EXPECT_EQ(KernelBitmap::decode<5>(c.bitmap).test(c.bit), c.set);
}

// any() tests a range within one word with one mask.
TEST(KernelBitmap, AnyOfARangeInOneWord) {
    // Both ends of a range count, as any(63, 63) shows by asking for a single bit. The three
    // button ranges all lie in the fifth word from the end: 0x110 to 0x11f are its bits 16 to 31,
    // 0x120 to 0x12f its bits 32 to 47, and 0x130 to 0x13e its bits 48 to 62. A mask one bit too
    // wide at the lower end would take a pad for a joystick.
    const auto bits = KernelBitmap::decode<5>("7cdb000000000000 0 0 0 0");  // an xpad's keys
    EXPECT_TRUE(bits.any(0x130, 0x13e));                                    // BTN_GAMEPAD..
    EXPECT_FALSE(bits.any(0x110, 0x11f));                                   // no mouse buttons
    EXPECT_FALSE(bits.any(0x120, 0x12f));                                   // no joystick buttons
    EXPECT_TRUE(KernelBitmap::decode<1>("8000000000000000").any(63, 63));
    EXPECT_FALSE(KernelBitmap::decode<1>("7fffffffffffffff").any(63, 63));
    EXPECT_FALSE(KernelBitmap::decode<1>("ff").any(64, 70));  // beyond the kept word
}

INSTANTIATE_TEST_SUITE_P(InputDevicesReader, TestBit, testing::ValuesIn(BIT_CASES),
                         [](const testing::TestParamInfo<BitCase>& info) {
                             // Replaces GoogleTest's default index with the row's name, so a
                             // failure reads as TestBit.ReadsTheKernelsWordOrder/Bit127 and a row
                             // can be inserted without renaming the others.
                             return std::string(info.param.name);
                         });

// Blocks shaped as the kernel prints them. The "B:" values are real ones:
// a USB keyboard (KEY_ESC..KEY_S set), a USB mouse, an xpad game pad.
const std::string USB_ID = "I: Bus=0003 Vendor=046d Product=c52b Version=0111\n";
// A path outside /devices/virtual, so that a block using it is judged by its ids and bits. The
// UinputDevice row swaps in a virtual path and expects the same kind of bits to count for nothing.
const std::string USB_SYSFS = "S: Sysfs=/devices/pci0000:00/0000:00:14.0/usb1/1-1/input/input9\n";
// EV=120013 has bit 1, EV_KEY, set. The last KEY word sets bits 1 to 63, which covers the keys 1
// to 31 a keyboard must have. With only four words no bit from 256 up is set, so there are no
// mouse or gamepad buttons to blur the result.
const std::string KEYBOARD_BITS =
    "B: EV=120013\nB: KEY=1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe\n";
// EV=17 sets bits 0, 1, 2 and 4, EV_KEY and EV_REL among them. 1f0000 in the fifth word sets bits
// 16 to 20, the buttons 0x110 to 0x114, and REL=1943 ends in binary 11, so both REL_X and REL_Y
// are there.
const std::string MOUSE_BITS = "B: EV=17\nB: KEY=1f0000 0 0 0 0\nB: REL=1943\n";
// EV=20000b sets EV_KEY and EV_ABS but not EV_REL, so this can't pass as a mouse. ABS=3003f holds
// axes 0 to 5, 16 and 17.
const std::string PAD_BITS = "B: EV=20000b\nB: KEY=7cdb000000000000 0 0 0 0\nB: ABS=3003f\n";

// All bytes of a string literal, NUL bytes inside it included.
template <std::size_t N>
std::string with_nul(const char (&literal)[N]) {
    // N counts the terminating NUL of the literal, hence the minus one. Building the string from
    // the pointer alone would stop at the first inner NUL. A literal with a digit after its NUL
    // has to be split in two, as "\003" would be read as a single octal escape.
    return std::string(literal, N - 1);
}

// Each part must be empty or end in its own newline; the last newline added here is the blank line
// that closes the block. An empty id or sysfs leaves that line out altogether. The bits come after
// the default PROP=0, so a row can give a PROP line of its own that follows it, as the
// accelerometer row does with PROP=40, bit 6.
std::string block(const std::string& id, const std::string& sysfs, const std::string& bits) {
    return id + "N: Name=\"device\"\n" + sysfs + "H: Handlers=event3 \nB: PROP=0\n" + bits + "\n";
}

// The text may hold several blocks, and the three flags are what they yield together: a keyboard,
// a mouse and a pad in separate blocks set all three.
struct DeviceCase {
    const char* name;
    std::string text;
    bool keyboard;
    bool mouse;
    bool controller;
};

// Many rows sit one bit from a rule's edge. In the fifth word, 80000000 is button 0x11f, the last
// mouse button; 4000000000000000 is 0x13e, the last gamepad button; 8000000000000000 is 0x13f, one
// too far. KEY=7ffffffe lacks bit 31, KEY_S, and fffffffc lacks bit 1, KEY_ESC. The boundary rows
// split one device's evidence over two blocks, so bits carried over would invent a mouse or
// joystick. The strings built on USB_ID and its neighbours need those constants defined above,
// since initialization runs in order of definition.
const DeviceCase DEVICE_CASES[] = {
    // The rules' edges.
    {"UsbKeyboard", block(USB_ID, USB_SYSFS, KEYBOARD_BITS), true, false, false},
    {"KeyboardWithoutKeyS", block(USB_ID, USB_SYSFS, "B: EV=120013\nB: KEY=7ffffffe\n"), false,
     false, false},
    {"KeyboardWithoutEscape", block(USB_ID, USB_SYSFS, "B: EV=120013\nB: KEY=fffffffc\n"), false,
     false, false},
    {"KeysWithoutEvKey", block(USB_ID, USB_SYSFS, "B: EV=10001\nB: KEY=fffffffe\n"), false, false,
     false},
    {"UsbMouse", block(USB_ID, USB_SYSFS, MOUSE_BITS), false, true, false},
    {"MouseWithoutButton", block(USB_ID, USB_SYSFS, "B: EV=17\nB: KEY=0\nB: REL=1943\n"), false,
     false, false},
    {"MouseWithoutRelY", block(USB_ID, USB_SYSFS, "B: EV=17\nB: KEY=10000 0 0 0 0\nB: REL=1\n"),
     false, false, false},
    {"MouseWithoutEvRel", block(USB_ID, USB_SYSFS, "B: EV=13\nB: KEY=10000 0 0 0 0\nB: REL=3\n"),
     false, false, false},
    {"MouseButton0x11fCounts",
     block(USB_ID, USB_SYSFS, "B: EV=17\nB: KEY=80000000 0 0 0 0\nB: REL=3\n"), false, true, false},
    {"UsbGamePad", block(USB_ID, USB_SYSFS, PAD_BITS), false, false, true},
    {"GamePadButton0x13eOnly",
     block(USB_ID, USB_SYSFS, "B: EV=b\nB: KEY=4000000000000000 0 0 0 0\n"), false, false, true},
    {"Button0x13fIsNoGamePad",
     block(USB_ID, USB_SYSFS, "B: EV=b\nB: KEY=8000000000000000 0 0 0 0\n"), false, false, false},
    {"AccelerometerWithGamePadButtons", block(USB_ID, USB_SYSFS, "B: PROP=40\n" + PAD_BITS), false,
     false, false},
    {"JoystickWithAbsXY",
     block(USB_ID, USB_SYSFS, "B: EV=b\nB: KEY=ffff00000000 0 0 0 0\nB: ABS=3\n"), false, false,
     true},
    {"JoystickWithoutAbsY",
     block(USB_ID, USB_SYSFS, "B: EV=b\nB: KEY=ffff00000000 0 0 0 0\nB: ABS=1\n"), false, false,
     false},
    {"JoystickWithoutAbsLine", block(USB_ID, USB_SYSFS, "B: EV=3\nB: KEY=ffff00000000 0 0 0 0\n"),
     false, false, false},
    {"MalformedKeyBitmapHasNoKeys",
     block(USB_ID, USB_SYSFS, "B: EV=120013\nB: KEY=ffffffff 1ffffffffffffffff\n"), false, false,
     false},

    // Which devices are external.
    {"BluetoothKeyboard",
     block("I: Bus=0005 Vendor=05ac Product=024f Version=0001\n", USB_SYSFS, KEYBOARD_BITS), true,
     false, false},
    {"BluetoothLePadUnderUhid",
     block("I: Bus=0005 Vendor=045e Product=0b13 Version=0520\n",
           "S: Sysfs=/devices/virtual/misc/uhid/0005:045E:0B13.0011/input/input145\n", PAD_BITS),
     false, false, true},
    {"AtKeyboardBus0011",
     block("I: Bus=0011 Vendor=0001 Product=0001 Version=ab83\n",
           "S: Sysfs=/devices/platform/i8042/serio0/input/input3\n", KEYBOARD_BITS),
     false, false, false},
    {"I2cBus0018",
     block("I: Bus=0018 Vendor=06cb Product=cd3e Version=0100\n", USB_SYSFS, MOUSE_BITS), false,
     false, false},
    {"HostBus0019",
     block("I: Bus=0019 Vendor=0000 Product=0006 Version=0000\n", USB_SYSFS, KEYBOARD_BITS), false,
     false, false},
    {"SteamDeckControls",
     block("I: Bus=0003 Vendor=28de Product=1205 Version=0110\n", USB_SYSFS,
           KEYBOARD_BITS + "B: REL=1943\n"),
     false, false, false},
    {"SteamDeckControlsUpperCase",
     block("I: Bus=0003 Vendor=28DE Product=1205 Version=0110\n", USB_SYSFS, PAD_BITS), false,
     false, false},
    {"SteamInputVirtualPadEvenOutsideVirtual",
     block("I: Bus=0003 Vendor=28de Product=11ff Version=0001\n", USB_SYSFS, PAD_BITS), false,
     false, false},
    {"OtherValveDeviceCounts",
     block("I: Bus=0003 Vendor=28de Product=1102 Version=0111\n", USB_SYSFS, PAD_BITS), false,
     false, true},
    // The Steam Controllers are game controllers, whatever their interfaces
    // say (in lizard mode a keyboard and a mouse, which still count as
    // such); their receivers only while they show a connected controller's
    // gamepad.
    {"SteamController2015LizardMode",
     block("I: Bus=0003 Vendor=28de Product=1102 Version=0111\n", USB_SYSFS, KEYBOARD_BITS), true,
     false, true},
    {"SteamController2015Bluetooth",
     block("I: Bus=0005 Vendor=28de Product=1106 Version=0111\n", USB_SYSFS, MOUSE_BITS), false,
     true, true},
    {"SteamControllerWired",
     block("I: Bus=0003 Vendor=28de Product=1302 Version=0111\n", USB_SYSFS, KEYBOARD_BITS), true,
     false, true},
    {"SteamControllerBluetoothUnderUhid",
     block("I: Bus=0005 Vendor=28de Product=1303 Version=0111\n",
           "S: Sysfs=/devices/virtual/misc/uhid/0005:28DE:1303.0012/input/input146\n", PAD_BITS),
     false, false, true},
    {"SteamControllerReceiverWithoutController",
     block("I: Bus=0003 Vendor=28de Product=1142 Version=0111\n", USB_SYSFS, KEYBOARD_BITS), true,
     false, false},
    {"SteamControllerReceiverWithController",
     block("I: Bus=0003 Vendor=28de Product=1304 Version=0111\n", USB_SYSFS, PAD_BITS), false,
     false, true},
    {"SteamMachineReceiverLizardMouse",
     block("I: Bus=0003 Vendor=28de Product=1305 Version=0111\n", USB_SYSFS, MOUSE_BITS), false,
     true, false},
    // InputPlumber's virtual pads are software, even on a uhid path.
    {"InputPlumberGenericPad",
     block("I: Bus=0003 Vendor=28de Product=12f0 Version=0001\n", USB_SYSFS, PAD_BITS), false,
     false, false},
    {"InputPlumberAllyPadUnderUhid",
     block("I: Bus=0003 Vendor=28de Product=12fd Version=0001\n",
           "S: Sysfs=/devices/virtual/misc/uhid/0003:28DE:12FD.0013/input/input147\n", PAD_BITS),
     false, false, false},
    {"InputPlumberRangeEnds",
     block("I: Bus=0003 Vendor=28de Product=12fa Version=0001\n", USB_SYSFS, PAD_BITS) +
         block("I: Bus=0003 Vendor=28de Product=12ff Version=0001\n", USB_SYSFS, PAD_BITS),
     false, false, false},
    {"ValveIdBesideInputPlumbersCounts",
     block("I: Bus=0003 Vendor=28de Product=12f9 Version=0001\n", USB_SYSFS, PAD_BITS), false,
     false, true},
    {"UinputDevice",
     block(USB_ID, "S: Sysfs=/devices/virtual/input/input27\n", KEYBOARD_BITS + MOUSE_BITS), false,
     false, false},
    {"NoIdLine", block("", USB_SYSFS, KEYBOARD_BITS), false, false, false},
    {"IdLineWithoutProduct", block("I: Bus=0003 Vendor=046d Version=0111\n", USB_SYSFS, PAD_BITS),
     false, false, false},
    {"IdFieldTooLong", block("I: Bus=00003 Vendor=046d Product=c52b\n", USB_SYSFS, PAD_BITS), false,
     false, false},
    {"NoSysfsLineJudgedByIdAlone", block(USB_ID, "", PAD_BITS), false, false, true},

    // Block boundaries and line endings.
    {"BitsOfOneBlockNotLentToTheNext",
     block(USB_ID, USB_SYSFS, "B: EV=17\nB: REL=3\n") +
         block(USB_ID, USB_SYSFS, "B: EV=13\nB: KEY=10000 0 0 0 0\n"),
     false, false, false},
    {"NoBlankLineBetweenBlocks",
     USB_ID + "B: EV=b\nB: KEY=ffff00000000 0 0 0 0\n" + USB_ID + "B: ABS=3\n", false, false,
     false},
    {"NewIdLineEndsTheExcludedBlock",
     "I: Bus=0003 Vendor=28de Product=1205 Version=0110\n" + USB_SYSFS + USB_ID + PAD_BITS, false,
     false, true},
    {"CrLf",
     "I: Bus=0003 Vendor=046d Product=c52b Version=0111\r\nB: EV=17\r\n"
     "B: KEY=1f0000 0 0 0 0\r\nB: REL=1943\r\n\r\n",
     false, true, false},
    {"LastBlockWithoutFinalNewline", USB_ID + "B: EV=20000b\nB: KEY=7cdb000000000000 0 0 0 0",
     false, false, true},
    {"NulInsideIdLine",
     block(with_nul("I: Bus=00\0"
                    "03 Vendor=046d Product=c52b\n"),
           USB_SYSFS, PAD_BITS),
     false, false, false},
    {"AllThreeAcrossBlocks",
     block(USB_ID, USB_SYSFS, KEYBOARD_BITS) + block(USB_ID, USB_SYSFS, MOUSE_BITS) +
         block(USB_ID, USB_SYSFS, PAD_BITS),
     true, true, true},
    {"EmptyText", "", false, false, false},
};

class Classification : public testing::TestWithParam<DeviceCase> {};

TEST_P(Classification, FollowsTheRules) {
    const DeviceCase& c = GetParam();
    // Works on the text directly, with no file involved; the Machines and hostile-file tests go
    // through read() instead.
    const InputPeripherals found = InputDevicesReader::parse(c.text);
    EXPECT_EQ(found.keyboard, c.keyboard);
    EXPECT_EQ(found.mouse, c.mouse);
    EXPECT_EQ(found.controller, c.controller);
}

INSTANTIATE_TEST_SUITE_P(InputDevicesReader, Classification, testing::ValuesIn(DEVICE_CASES),
                         [](const testing::TestParamInfo<DeviceCase>& info) {
                             return std::string(info.param.name);
                         });

// One recorded file and the flags expected of it. The part of the file name before its first dot
// becomes the test's name, so it must be unique in the table.
struct MachineCase {
    const char* file;
    bool keyboard;
    bool mouse;
    bool controller;
};

// tests/fixtures/input/README.md says where each file comes from.
const MachineCase MACHINE_CASES[] = {
    {"steam-deck-handheld.devices", false, false, false},
    {"steam-deck-docked-usb-kb-mouse-pad.devices", true, true, true},
    {"steam-deck-bluetooth-controller-only.devices", false, false, true},
    {"laptop-bluetooth-mouse.devices", false, true, false},
    {"desktop-usb-kb-mouse-pads.devices", true, true, true},
};

class Machines : public testing::TestWithParam<MachineCase> {};

TEST_P(Machines, ReadThroughTheRoot) {
    const MachineCase& c = GetParam();
    TempDir root;
    // Whatever the recording is called, it is stored under the path the reader looks for below its
    // root.
    root.copy(std::string(CORVANE_FIXTURES_DIR) + "/input/" + c.file, DEVICES);
    const InputPeripherals found = InputDevicesReader::read(root.path());
    EXPECT_EQ(found.keyboard, c.keyboard);
    EXPECT_EQ(found.mouse, c.mouse);
    EXPECT_EQ(found.controller, c.controller);
}

INSTANTIATE_TEST_SUITE_P(InputDevicesReader, Machines, testing::ValuesIn(MACHINE_CASES),
                         [](const testing::TestParamInfo<MachineCase>& info) {
                             std::string name;
                             // Ends at the first dot and has no check for the end of the string,
                             // so each file name in the table must contain a dot.
                             for (const char* p = info.param.file; *p != '.'; ++p) {
                                 // GoogleTest accepts no hyphen in a test name:
                                 // "laptop-bluetooth-mouse.devices" becomes
                                 // laptop_bluetooth_mouse.
                                 name += (*p == '-') ? '_' : *p;
                             }
                             return name;
                         });

TEST(InputDevicesReader, HostileFilesThroughTheRoot) {
    const std::string pad = block(USB_ID, USB_SYSFS, PAD_BITS);
    // Adds whole blocks until the size is reached, so the text may run slightly over it but always
    // ends at a block boundary, and a pad appended to it starts a block of its own. The filler is
    // on bus 0019 and has no KEY line, so it adds no device to the result.
    const auto filler_of = [](std::size_t size) {
        std::string text;
        const std::string filler =
            block("I: Bus=0019 Vendor=0000 Product=0001 Version=0000\n", USB_SYSFS, "B: EV=3\n");
        while (text.size() < size) text += filler;
        return text;
    };
    struct Hostile {
        const char* name;
        std::string text;
        bool controller;
    };
    // The first two rows only bracket the size limit: 3 MiB must be read through and 8 MiB must
    // give nothing. In the NUL row the newline puts the pad's "I:" at the start of a line, and the
    // pad's blank line closes its block before the trailing NULs. The endless line is 2 MiB, less
    // than the file that is read in full, so it is its content and not its size that yields no
    // device.
    const Hostile cases[] = {
        // 3 MiB of blocks that count for nothing, then a pad: within the
        // limit of a /proc file, read to its end. Twice that is more than
        // any machine lists: no device at all.
        {"HugeFile", filler_of(3u * 1024 * 1024) + pad, true},
        {"FileOverTheLimit", filler_of(8u * 1024 * 1024) + pad, false},
        {"NulBytesEverywhere", std::string(4096, '\0') + "\n" + pad + std::string(4096, '\0'),
         true},
        {"NoBlankLineBetweenBlocks",
         USB_ID + "B: EV=3\n" + USB_ID + "B: EV=b\nB: KEY=7cdb000000000000 0 0 0 0\n", true},
        {"KeyBitmapOfThousandsOfWords",
         USB_ID + "B: EV=b\nB: KEY=" + words(20000, "ffffffffffffffff") + "\n\n", true},
        {"OneEndlessLine", std::string(2u * 1024 * 1024, 'B'), false},
    };
    for (const Hostile& c : cases) {
        // A new root for each case, so no file is left over from the one before.
        TempDir root;
        root.write(DEVICES, c.text);
        // The cases share one test, so the name is printed to tell which one failed, and EXPECT
        // lets the rest still run.
        EXPECT_EQ(InputDevicesReader::read(root.path()).controller, c.controller) << c.name;
    }
}

}  // namespace
