/*
 * Computes CRC-32 with eight lookup tables that are built once, folding eight input bytes per step
 * and any leftover bytes one at a time.
 */
#include <quarn/mesh/detail/binary_stream_checksum.h>

#include <array>

namespace {
constexpr std::uint32_t POLYNOMIAL = 0xEDB88320u;

// Slicing by eight: table k gives the contribution of a byte followed by
// k zero bytes, so that eight bytes are folded in per step.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 is the bitwise CRC of each byte value, built in eight shift-and-xor steps; each further
// table advances an entry of the previous one by one more zero byte through table 0.
Tables make_tables() {
    Tables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        auto crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? POLYNOMIAL : 0u);
        }
        tables[0][byte] = crc;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            const auto previous = tables[k - 1][byte];
            tables[k][byte] = (previous >> 8) ^ tables[0][previous & 0xFFu];
        }
    }
    return tables;
}

// The tables are built on the first call; C++ runs the initialization of a function-local static
// once, even across threads.
const Tables& tables() {
    static const Tables instance = make_tables();
    return instance;
}

std::uint32_t load_le32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) |
           static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[3]) << 24;
}
} // namespace

namespace quarn {
namespace detail {
std::uint32_t update_crc32(std::uint32_t crc, const void* data,
                           std::size_t size) {
    const auto& table = tables();
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Inverting on entry and again on exit makes 0 the start value and lets a returned checksum be
    // passed back as `crc` to continue over more bytes.
    crc = ~crc;
    while (size >= 8) {
        // The first four bytes are combined with the running checksum. The first byte has seven
        // more bytes after it, so it uses table 7, and so on down to table 0 for the eighth byte.
        const auto low = load_le32(bytes) ^ crc;
        const auto high = load_le32(bytes + 4);
        crc = table[7][low & 0xFFu] ^ table[6][(low >> 8) & 0xFFu] ^
              table[5][(low >> 16) & 0xFFu] ^ table[4][low >> 24] ^
              table[3][high & 0xFFu] ^ table[2][(high >> 8) & 0xFFu] ^
              table[1][(high >> 16) & 0xFFu] ^ table[0][high >> 24];
        bytes += 8;
        size -= 8;
    }
    // Fewer than eight bytes remain, so each one takes a single table lookup.
    while (size-- > 0) {
        crc = (crc >> 8) ^ table[0][(crc ^ *bytes++) & 0xFFu];
    }
    return ~crc;
}
} // namespace detail
} // namespace quarn
