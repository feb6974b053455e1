#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <quarn/basic/basic_export.h>

namespace quarn {
// 128-bit identifier of components and meshes. A default-constructed uuid
// is a new random identifier (version 4); generation is thread-safe.
class QUARN_BASIC_API uuid {
public:
    // Generates a new random identifier.
    uuid();

    // Parses the canonical text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
    // (hexadecimal, either case). Throws OpenQuarnBasicException (kind 0) on
    // any other text.
    explicit uuid(std::string_view text);

    // Builds an identifier from its two 64-bit halves (most significant
    // first), e.g. when reading a file.
    static uuid from_halves(std::uint64_t high, std::uint64_t low);

    // Returns the canonical text form, lower-case hexadecimal 8-4-4-4-12.
    std::string string() const;

    // Returns the most significant 64 bits.
    std::uint64_t high() const { return half(0); }

    // Returns the least significant 64 bits.
    std::uint64_t low() const { return half(1); }

    friend bool operator==(const uuid& a, const uuid& b) {
        return a.high() == b.high() && a.low() == b.low();
    }
    friend bool operator!=(const uuid& a, const uuid& b) { return !(a == b); }
    friend bool operator<(const uuid& a, const uuid& b) {
        return a.high() != b.high() ? a.high() < b.high() : a.low() < b.low();
    }

    template <typename H>
    friend H AbslHashValue(H h, const uuid& id) {
        return H::combine(std::move(h), id.high(), id.low());
    }

private:
    uuid(std::uint64_t high, std::uint64_t low) { set(high, low); }

    std::uint64_t half(std::size_t which) const {
        std::uint64_t value;
        std::memcpy(&value, words_ + 2 * which, sizeof value);
        return value;
    }

    void set(std::uint64_t high, std::uint64_t low) {
        std::memcpy(words_, &high, sizeof high);
        std::memcpy(words_ + 2, &low, sizeof low);
    }

    // The two halves in 32-bit words: keys made of a uuid and an index
    // (mesh vertices and elements) then take 20 bytes instead of 24, and
    // the mapping tables hold millions of them.
    std::uint32_t words_[4];
};
} // namespace quarn

namespace std {
template <>
struct hash<quarn::uuid> {
    size_t operator()(const quarn::uuid& id) const noexcept {
        // The low half is random, which makes a good hash on its own; mix
        // the high half in to keep identifiers built from halves apart.
        return static_cast<size_t>(id.low() ^
                                   (id.high() * 0x9E3779B97F4A7C15ULL));
    }
};
} // namespace std
