/*
 * Validates UTF-8 one sequence at a time. The lead byte fixes the sequence length, its payload
 * bits and the smallest code point that length may encode. Each continuation byte is then checked
 * and folded into the code point before the range checks.
 */
#include <quarn/mesh/detail/binary_stream_utf8.h>

#include <cstddef>
#include <cstdint>

namespace quarn {
namespace detail {
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80u) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if ((lead & 0xE0u) == 0xC0u) {
            length = 2;
            code = lead & 0x1Fu;
            minimum = 0x80u;
        } else if ((lead & 0xF0u) == 0xE0u) {
            length = 3;
            code = lead & 0x0Fu;
            minimum = 0x800u;
        } else if ((lead & 0xF8u) == 0xF0u) {
            length = 4;
            code = lead & 0x07u;
            minimum = 0x10000u;
        } else {
            // Continuation bytes used as leads, and bytes from 0xF8 up, fall here.
            return false;
        }
        // This check comes before any continuation byte is read, so a sequence cut off by the end
        // of the text is refused without reading past it.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least the
            // two-byte minimum 0x80.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms could smuggle characters past checks; surrogates
        // are not characters.
        if (code < minimum || code > 0x10FFFFu ||
            (code >= 0xD800u && code <= 0xDFFFu)) {
            return false;
        }
        i += length;
    }
    return true;
}
} // namespace detail
} // namespace quarn
