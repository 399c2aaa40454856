#pragma once

// EDIDs with extension blocks, built to the public layouts: the EDID 1.4
// base block, DisplayID 1.3 and 2.0 extensions (tag 0x70) with type I (tag
// 0x03) and type VII (tag 0x22) detailed timing data blocks, and CTA-861
// extensions (tag 0x02) with detailed timing descriptors. Every checksum is
// right. The layouts are those the Linux kernel reads (drm_edid.c,
// drm_displayid.c).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace edid_blocks {

// One timing. `clock_10khz` other than 0 sets the pixel clock (10 kHz
// units) instead of the one of `refresh_hz`: a placeholder has 1.
struct Mode {
    int width, height;
    int refresh_hz;
    int width_mm = 0, height_mm = 0;  // base block and CTA descriptors only
    bool preferred = false;           // DisplayID timings only
    long clock_10khz = 0;
};

// Reduced blanking, as panels have.
const int H_BLANK = 80, V_BLANK = 30;

inline long clock_khz_of(const Mode& m) {
    if (m.clock_10khz != 0) return m.clock_10khz * 10;
    const long total = static_cast<long>(m.width + H_BLANK) * (m.height + V_BLANK);
    return (total * m.refresh_hz + 500) / 1000;
}

inline void put(std::string& b, std::size_t at, unsigned value) {
    b[at] = static_cast<char>(value & 0xff);
}

inline void put_checksum(std::string& b, std::size_t from, std::size_t at) {
    unsigned sum = 0;
    for (std::size_t i = from; i < at; ++i) sum += static_cast<unsigned char>(b[i]);
    put(b, at, (256 - (sum & 0xff)) & 0xff);
}

// An 18-byte detailed timing descriptor.
inline std::string descriptor(const Mode& m) {
    std::string d(18, '\0');
    const long clock = m.clock_10khz != 0 ? m.clock_10khz : (clock_khz_of(m) + 5) / 10;
    put(d, 0, static_cast<unsigned>(clock));
    put(d, 1, static_cast<unsigned>(clock >> 8));
    put(d, 2, m.width);
    put(d, 3, H_BLANK);
    put(d, 4, (m.width >> 8) << 4 | (H_BLANK >> 8));
    put(d, 5, m.height);
    put(d, 6, V_BLANK);
    put(d, 7, (m.height >> 8) << 4 | (V_BLANK >> 8));
    put(d, 8, 48);
    put(d, 9, 32);
    put(d, 10, 0x35);
    put(d, 12, m.width_mm);
    put(d, 13, m.height_mm);
    put(d, 14, (m.width_mm >> 8) << 4 | (m.height_mm >> 8));
    put(d, 17, 0x1a);
    return d;
}

// A base block: up to four timings, then dummy descriptors; the basic size
// in cm; the number of extension blocks that follow.
inline std::string base_block(const std::vector<Mode>& timings, int width_cm, int height_cm,
                              int extensions) {
    std::string b(128, '\0');
    const unsigned char header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                    0x00, 0x59, 0x96, 0x01, 0x30, 0x78, 0x56,
                                    0x34, 0x12, 12,   33,   1,    4,    0xa5};
    for (std::size_t i = 0; i < sizeof header; ++i) put(b, i, header[i]);
    put(b, 21, width_cm);
    put(b, 22, height_cm);
    put(b, 23, 120);
    put(b, 24, 0x0a);
    for (std::size_t i = 38; i < 54; ++i) put(b, i, 0x01);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string d = i < timings.size() ? descriptor(timings[i]) : [] {
            std::string dummy(18, '\0');
            dummy[3] = 0x10;
            return dummy;
        }();
        b.replace(54 + i * 18, 18, d);
    }
    put(b, 126, extensions);
    put_checksum(b, 0, 127);
    return b;
}

// A DisplayID data block of detailed timings: type I (tag 0x03, clock in
// 10 kHz units) or type VII (tag 0x22, clock in kHz); each 20-byte timing
// holds its fields less one.
inline std::string displayid_timings(unsigned tag, const std::vector<Mode>& modes) {
    std::string block(3, '\0');
    put(block, 0, tag);
    put(block, 2, static_cast<unsigned>(modes.size() * 20));
    for (const Mode& m : modes) {
        std::string t(20, '\0');
        const long clock = (tag == 0x22 ? clock_khz_of(m) : (clock_khz_of(m) + 5) / 10) - 1;
        put(t, 0, static_cast<unsigned>(clock));
        put(t, 1, static_cast<unsigned>(clock >> 8));
        put(t, 2, static_cast<unsigned>(clock >> 16));
        put(t, 3, m.preferred ? 0x80 : 0x00);
        const unsigned fields[8] = {static_cast<unsigned>(m.width - 1),  H_BLANK - 1, 47, 31,
                                    static_cast<unsigned>(m.height - 1), V_BLANK - 1, 2,  4};
        for (int i = 0; i < 8; ++i) {
            put(t, 4 + 2 * i, fields[i]);
            put(t, 5 + 2 * i, fields[i] >> 8);
        }
        block += t;
    }
    return block;
}

// A DisplayID extension block: one section of version 0x12 (DisplayID 1.3
// structure 1.2) or 0x20 (2.0), product type 2, the data blocks, the
// section's checksum and the block's.
inline std::string displayid_extension(unsigned version, const std::vector<std::string>& blocks) {
    std::string payload;
    for (const std::string& block : blocks) payload += block;
    std::string b(128, '\0');
    put(b, 0, 0x70);
    put(b, 1, version);
    put(b, 2, static_cast<unsigned>(payload.size()));
    put(b, 3, 0x02);
    b.replace(5, payload.size(), payload);
    put_checksum(b, 1, 5 + payload.size());
    put_checksum(b, 0, 127);
    return b;
}

// A CTA-861 extension: no data blocks, then the timings' descriptors.
inline std::string cta_extension(const std::vector<Mode>& timings) {
    std::string b(128, '\0');
    put(b, 0, 0x02);
    put(b, 1, 3);
    put(b, 2, 4);
    for (std::size_t i = 0; i < timings.size(); ++i)
        b.replace(4 + i * 18, 18, descriptor(timings[i]));
    put_checksum(b, 0, 127);
    return b;
}

}  // namespace edid_blocks
