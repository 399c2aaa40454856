#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace CorvaneLib {

// What a panel's EDID says about its preferred mode, as it is scanned out
// (not turned to how the machine is held). 0 where the EDID cannot say.
struct EdidTiming {
    std::int32_t width = 0;  // active pixels of the first detailed timing
    std::int32_t height = 0;
    std::int32_t refresh_hz = 0;  // that timing's refresh, rounded to a whole Hz
    std::int32_t width_mm = 0;    // that timing's image size
    std::int32_t height_mm = 0;
};

// The 128-byte base block of an EDID (VESA E-EDID, version 1.4 layout; 1.3
// has the same places): header, vendor and serial, then four 18-byte
// descriptors, the first of which is the preferred detailed timing.
class EdidDecoder {
public:
    static constexpr std::size_t BLOCK_SIZE = 128;

    // The first detailed timing descriptor of the base block. Gives all 0
    // for fewer than 128 bytes, a wrong header, a wrong checksum, or no
    // descriptor with a pixel clock. Never reads past `bytes`.
    static EdidTiming decode(std::string_view bytes);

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
