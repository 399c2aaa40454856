#pragma once

#include <string>
#include <string_view>

namespace CorvaneLib {

// What a report and a dump keep of a panel's EDID: the bytes the panel
// decoder reads, so that a replay decodes the same answers, and nothing of
// who made, sold or owns the panel.
//
// The base block keeps its header, manufacturer and product code, version,
// video input, size in centimetres, gamma and features, and the detailed
// timing descriptors; the serial number, week and year of manufacture,
// colour points, the established and standard timings and every display
// descriptor (serial text 0xFF, text 0xFE, name 0xFC, range limits...) go,
// the descriptors becoming dummy ones (tag 0x10). Of the extension blocks
// the header counts, a DisplayID block keeps only its detailed timing data
// blocks (type I, type VII), a CTA-861 block only its detailed timing
// descriptors; any other extension goes, and the count says how many stay.
// Each block's sum stays what it was, so a right checksum stays right and a
// wrong one as wrong. Bytes after the blocks the header counts, and a
// partial block, go; fewer than 128 bytes give nothing.
class EdidPrivacy {
public:
    static std::string shown(std::string_view bytes);
};

}  // namespace CorvaneLib
