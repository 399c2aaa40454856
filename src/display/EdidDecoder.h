#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneLib {

// What a panel's EDID says about its native mode, as it is scanned out (not
// turned to how the machine is held). 0 where the EDID cannot say.
struct EdidTiming {
    std::int32_t width = 0;  // active pixels of the native timing
    std::int32_t height = 0;
    std::int32_t refresh_hz = 0;  // that timing's refresh, rounded to a whole Hz
    std::int32_t width_mm = 0;    // the panel's size, turned as the pixels are
    std::int32_t height_mm = 0;
};

// One detailed timing of an EDID, wherever it was found.
struct EdidDetailedTiming {
    std::int32_t width = 0;  // active pixels
    std::int32_t height = 0;
    std::uint64_t clock_khz = 0;  // pixel clock
    std::int32_t refresh_hz = 0;  // 0 when it cannot be told or does not fit
    // The image size of a base-block or CTA descriptor; DisplayID timings
    // carry none (0).
    std::int32_t width_mm = 0;
    std::int32_t height_mm = 0;
};

// An EDID: the 128-byte base block (VESA E-EDID, version 1.4 layout; 1.3
// has the same places) and the extension blocks it counts. The decoder reads
// only the base block's header, checksum, basic size (bytes 21 and 22),
// extension count and detailed timing descriptors; of the DisplayID
// extensions (tag 0x70) the section header and the detailed timing data
// blocks (DisplayID 1.3 type I, tag 0x03; DisplayID 2.0 type VII, tag 0x22);
// of the CTA-861 extensions (tag 0x02) the detailed timing descriptors.
class EdidDecoder {
public:
    static constexpr std::size_t BLOCK_SIZE = 128;
    // Timings with a slower pixel clock are placeholders, not modes.
    static constexpr std::uint64_t LEAST_CLOCK_KHZ = 10000;

    // Every detailed timing, in the order a native mode is looked for: the
    // base block's descriptors, then the DisplayID timings (those flagged
    // preferred first, each group in the order found), then the CTA
    // extensions' descriptors. Empty for fewer than 128 bytes, a wrong
    // header or a wrong base-block checksum. Extension blocks beyond the
    // bytes given are left out; their own checksums are not required (some
    // panels carry wrong DisplayID checksums). Never reads past `bytes`.
    static std::vector<EdidDetailedTiming> timings(std::string_view bytes);

    // The panel's facts for its native mode, native_width x native_height
    // (the first of the kernel's modes): the first timing of timings() of
    // that active size, either way round, with a clock of at least
    // LEAST_CLOCK_KHZ. Its refresh; 0, and 0 x 0 pixels, when there is none.
    // Millimetres as size_mm() gives them for the native mode's pixels.
    static EdidTiming decode(std::string_view bytes, std::int32_t native_width,
                             std::int32_t native_height);

    // Where no native mode is known (Windows): the native timing is the first
    // of timings() with a clock of at least LEAST_CLOCK_KHZ, whatever its
    // size; millimetres for its pixels.
    static EdidTiming decode(std::string_view bytes);

    // The panel's size in mm for pixels width x height: the timing's image
    // size (null: none) when it is plausible: both non-zero, not the pixel
    // counts, its aspect within 10 % of the pixels' (or of the pixels'
    // turned, then turned to match), and, when the basic size (in cm) is
    // given, within 1.5 times of it on each side. Otherwise the basic size
    // x10, turned to match the pixels' orientation; otherwise 0 x 0.
    static void size_mm(const EdidDetailedTiming* timing, std::int32_t width, std::int32_t height,
                        std::int32_t basic_width_cm, std::int32_t basic_height_cm,
                        std::int32_t& width_mm, std::int32_t& height_mm);

    // The same bytes with the ID serial number (bytes 12 to 15) and the text
    // of every display serial number descriptor (tag 0xFF) of the base block
    // set to 0, and the checksum byte changed to keep the block's sum, so
    // that the copy decodes as the original does (a wrong checksum stays
    // wrong). Other bytes, and any
    // extension blocks, stay as they are; fewer than 128 bytes are returned
    // unchanged except for the serial bytes they hold.
    static std::string without_serials(std::string_view bytes);
};

}  // namespace CorvaneLib
