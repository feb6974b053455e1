/*
 * Implements uuid generation, parsing and formatting. A new identifier takes two 64-bit draws from
 * a per-thread engine and forces the version and variant bits. Parsing and string() walk the same
 * 36-character layout, skipping the dash positions and counting hex digits so the first 16 fill
 * the high half and the last 16 the low half. Malformed text raises OpenQuarnBasicException of
 * kind INVALID_INPUT.
 */
#include <quarn/basic/uuid.h>

#include <random>
#include <thread>

#include <quarn/basic/concat.h>

#include <quarn/basic/openquarn_exception.h>

namespace {
std::mt19937_64& generator() {
    // One engine per thread: no lock, and two threads never share a
    // sequence since every engine is seeded from the random device.
    thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937_64{seed};
    }()};
    return engine;
}

// Returns the digit value of a hexadecimal character in either case, or -1 for any other
// character, which the parser treats as invalid.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr std::size_t TEXT_SIZE = 36;

// Dashes follow groups of 8, 4, 4 and 4 digits, which puts them at indices 8, 13, 18 and 23 of the
// 36 characters.
bool is_dash_position(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}
} // namespace

namespace quarn {
uuid::uuid() {
    auto& engine = generator();
    // Two draws give the high and low halves; the high mask clears bits 12 to 15 and sets them to
    // 4, which string() prints at index 14.
    const std::uint64_t high = engine();
    const std::uint64_t low = engine();
    // Version 4 (random) and RFC 4122 variant bits.
    set((high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL,
        (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL);
}

uuid::uuid(std::string_view text) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    // Text of the wrong length fails before any character is read; otherwise the loop stops at the
    // first bad dash or non-hex character.
    bool valid = text.size() == TEXT_SIZE;
    std::size_t digit = 0;
    for (std::size_t i = 0; valid && i < TEXT_SIZE; ++i) {
        if (is_dash_position(i)) {
            valid = text[i] == '-';
            continue;
        }
        const auto value = hex_value(text[i]);
        if (value < 0) {
            valid = false;
            break;
        }
        // Digits 0 to 15 shift into high and 16 to 31 into low; 16 digits of 4 bits fill each
        // 64-bit half exactly, e.g. the 17th digit, at index 19, starts low.
        auto& half = digit < 16 ? high : low;
        half = (half << 4) | static_cast<std::uint64_t>(value);
        ++digit;
    }
    if (!valid) {
        throw OpenQuarnBasicException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[uuid::uuid] Invalid identifier text: \"", text, "\""));
    }
    set(high, low);
}

uuid uuid::from_halves(std::uint64_t high, std::uint64_t low) {
    return uuid{high, low};
}

std::string uuid::string() const {
    static constexpr char DIGITS[] = "0123456789abcdef";
    // Starting from all dashes leaves only the digit positions to fill.
    std::string text(TEXT_SIZE, '-');
    std::size_t digit = 0;
    for (std::size_t i = 0; i < TEXT_SIZE; ++i) {
        if (is_dash_position(i)) {
            continue;
        }
        const auto half = digit < 16 ? high() : low();
        // Reverses the parser: digit 0 of each half comes from bits 60 to 63 and digit 15 from
        // bits 0 to 3, so the most significant digit is printed first.
        const auto shift = 60 - 4 * (digit % 16);
        text[i] = DIGITS[(half >> shift) & 0xF];
        ++digit;
    }
    return text;
}
} // namespace quarn
