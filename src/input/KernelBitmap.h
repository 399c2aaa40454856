#pragma once

// A bitmap as the kernel prints it in /proc/bus/input/devices ("B: KEY=..."):
// hexadecimal words of 1 to 16 digits (unsigned longs, 64 bits on x86-64)
// joined by single spaces, the most significant first, so that bit b is in
// the (b / 64)th word from the right.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CorvaneLib::KernelBitmap {

const unsigned WORD_BITS = 64;
const std::size_t WORD_DIGITS = WORD_BITS / 4;

// The value of each byte as a hex digit, -1 for a byte that is none: one
// look-up instead of three range tests per digit of a bitmap.
struct HexDigits {
    signed char value[256];
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; ++c) {
            value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                       : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                              : static_cast<signed char>(-1);
        }
    }
};
inline constexpr HexDigits HEX_DIGITS;

inline int hex_digit(char c) { return HEX_DIGITS.value[static_cast<unsigned char>(c)]; }

// The first words of a bitmap value, enough for the codes the rules test.
template <std::size_t COUNT>
struct Bits {
    std::uint64_t words[COUNT] = {};

    bool test(unsigned bit) const {
        return bit / WORD_BITS < COUNT && (words[bit / WORD_BITS] >> (bit % WORD_BITS) & 1) != 0;
    }
    // Bits `first` to `last`, which lie in one word, tested with one mask.
    bool any(unsigned first, unsigned last) const {
        if (first / WORD_BITS >= COUNT) return false;
        const std::uint64_t mask = ~std::uint64_t(0) >> (WORD_BITS - 1 - (last - first))
                                                            << (first % WORD_BITS);
        return (words[first / WORD_BITS] & mask) != 0;
    }
};

// The value's first COUNT words from the right; a malformed value (a word
// that is not 1 to 16 hex digits, a doubled, leading or trailing space, any
// other byte) has no bit set. One pass from the left, which keeps the last
// COUNT words read.
template <std::size_t COUNT>
Bits<COUNT> decode(std::string_view bitmap) {
    std::uint64_t recent[COUNT] = {};  // word n of those read is at n % COUNT
    std::size_t words = 0;
    std::uint64_t word = 0;
    std::size_t word_start = 0;
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        const int digit = hex_digit(bitmap[i]);
        if (digit >= 0) {
            word = word << 4 | static_cast<std::uint64_t>(digit);
            continue;
        }
        // Any other byte is the space after a word of 1 to 16 digits: not a
        // doubled or leading space.
        const std::size_t digits = i - word_start;
        if (bitmap[i] != ' ' || digits == 0 || digits > WORD_DIGITS) return Bits<COUNT>();
        recent[words++ % COUNT] = word;
        word = 0;
        word_start = i + 1;
    }
    const std::size_t digits = bitmap.size() - word_start;
    if (digits == 0 || digits > WORD_DIGITS) return Bits<COUNT>();  // empty, or a trailing space
    recent[words++ % COUNT] = word;

    Bits<COUNT> bits;
    for (std::size_t index = 0; index < COUNT && index < words; ++index) {
        bits.words[index] = recent[(words - 1 - index) % COUNT];
    }
    return bits;
}

}  // namespace CorvaneLib::KernelBitmap
