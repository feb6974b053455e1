#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
    std::uint64_t high() const { return high_; }

    // Returns the least significant 64 bits.
    std::uint64_t low() const { return low_; }

    friend bool operator==(const uuid& a, const uuid& b) {
        return a.high_ == b.high_ && a.low_ == b.low_;
    }
    friend bool operator!=(const uuid& a, const uuid& b) { return !(a == b); }
    friend bool operator<(const uuid& a, const uuid& b) {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }

    template <typename H>
    friend H AbslHashValue(H h, const uuid& id) {
        return H::combine(std::move(h), id.high_, id.low_);
    }

private:
    uuid(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    std::uint64_t high_;
    std::uint64_t low_;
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
