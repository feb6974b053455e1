/*
 * Encodes values as little-endian bytes and gathers them in a 1 MiB buffer. spill hands that
 * buffer to the stream when a write does not fit and at flush. The running CRC-32 in crc_ advances
 * only over bytes as they leave for the stream, so write_checksum combines it with the
 * still-buffered bytes to cover everything written so far. Every typed write goes through
 * write_bytes, which also keeps offset_. Only put and flush touch the stream, and each turns a
 * refusal into an exception.
 */
#include <quarn/mesh/detail/binary_stream_writer.h>

#include <cstring>
#include <limits>
#include <ostream>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/detail/binary_stream_checksum.h>
#include <quarn/mesh/detail/binary_stream_utf8.h>

namespace {
constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;

// Uses the GCC and Clang predefined byte-order macros. It only decides whether arrays can be
// copied as they lie in memory.
constexpr bool HOST_IS_LITTLE_ENDIAN =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Stores `value` little-endian whatever the host order.
template <typename Unsigned>
void store_le(Unsigned value, char* bytes) {
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        // Shifting by whole bytes puts the low byte first on any host: 0x01020304 becomes 04 03 02
        // 01.
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

template <typename To, typename From>
To bits_of(From value) {
    static_assert(sizeof(To) == sizeof(From), "same size");
    To bits;
    // Copying the bytes reads a float's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

namespace quarn {
namespace detail {
BinaryStreamWriter::BinaryStreamWriter(std::ostream& stream)
    : stream_(stream), buffer_(BUFFER_SIZE) {}

BinaryStreamWriter::~BinaryStreamWriter() = default;

void BinaryStreamWriter::write_bytes(const void* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    const auto* bytes = static_cast<const char*>(data);
    if (used_ + size <= buffer_.size()) {
        std::memcpy(buffer_.data() + used_, bytes, size);
        used_ += size;
        offset_ += size;
        return;
    }
    // Spilling first keeps the CRC and the stream in write order before the new bytes go out.
    spill();
    // A write at least as large as the whole buffer goes straight to the stream. It must update
    // crc_ itself, because spill never sees those bytes.
    if (size >= buffer_.size()) {
        crc_ = update_crc32(crc_, bytes, size);
        put(bytes, size);
    } else {
        std::memcpy(buffer_.data(), bytes, size);
        used_ = size;
    }
    offset_ += size;
}

void BinaryStreamWriter::write_u8(std::uint8_t value) {
    write_bytes(&value, 1);
}

void BinaryStreamWriter::write_u32(std::uint32_t value) {
    char bytes[4];
    store_le(value, bytes);
    write_bytes(bytes, sizeof(bytes));
}

void BinaryStreamWriter::write_u64(std::uint64_t value) {
    char bytes[8];
    store_le(value, bytes);
    write_bytes(bytes, sizeof(bytes));
}

void BinaryStreamWriter::write_i32(std::int32_t value) {
    write_u32(static_cast<std::uint32_t>(value));
}

void BinaryStreamWriter::write_f32(float value) {
    write_u32(bits_of<std::uint32_t>(value));
}

void BinaryStreamWriter::write_f64(double value) {
    write_u64(bits_of<std::uint64_t>(value));
}

void BinaryStreamWriter::write_varint(std::uint64_t value) {
    // Ten bytes hold a 64-bit value at seven bits each. For 300, the low seven bits 0x2C plus the
    // continuation bit give 0xAC, then 300 >> 7 = 2 ends the value: AC 02.
    char bytes[10];
    std::size_t size = 0;
    while (value >= 0x80u) {
        bytes[size++] = static_cast<char>((value & 0x7Fu) | 0x80u);
        value >>= 7;
    }
    bytes[size++] = static_cast<char>(value);
    write_bytes(bytes, size);
}

void BinaryStreamWriter::write_signed_varint(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    // Shifts left, then XORs with all ones when the value is negative. For -1, 0xFF...FE ^
    // 0xFF...FF = 1; for 1, the result is 2.
    write_varint((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0u));
}

void BinaryStreamWriter::write_string(std::string_view text) {
    // The u32 maximum itself is refused too, so the largest count ever written is one below it.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[BinaryStreamWriter::write_string] A string of ",
                   text.size(), " bytes is too long to be saved"));
    }
    write_u32(static_cast<std::uint32_t>(text.size()));
    write_bytes(text.data(), text.size());
}

void BinaryStreamWriter::write_text(std::string_view text,
                                    std::string_view what) {
    if (!is_valid_utf8(text)) {
        throw OpenQuarnMeshException({}, ExceptionKind::INVALID_INPUT,
                                     concat("[BinaryStreamWriter::write_text] ",
                                            what, " is not valid UTF-8: \"",
                                            text, "\""));
    }
    write_string(text);
}

void BinaryStreamWriter::write_uuid(const uuid& id) {
    write_u64(id.high());
    write_u64(id.low());
}

void BinaryStreamWriter::write_tag(std::string_view tag) {
    write_bytes(tag.data(), 4);
}

void BinaryStreamWriter::write_u32s(absl::Span<const std::uint32_t> values) {
    // On a little-endian host the values already lie in memory in the file's byte order, so one
    // block copy replaces the per-element encoding.
    if (HOST_IS_LITTLE_ENDIAN) {
        write_bytes(values.data(), values.size() * sizeof(std::uint32_t));
        return;
    }
    for (const auto value : values) {
        write_u32(value);
    }
}

void BinaryStreamWriter::write_f64s(absl::Span<const double> values) {
    if (HOST_IS_LITTLE_ENDIAN) {
        write_bytes(values.data(), values.size() * sizeof(double));
        return;
    }
    for (const auto value : values) {
        write_f64(value);
    }
}

void BinaryStreamWriter::write_checksum() {
    // The value covers the spilled bytes through crc_ plus the buffered ones, but it leaves crc_
    // unchanged. The checksum's own four bytes join crc_ when they are spilled, so a later
    // checksum also covers an earlier one.
    write_u32(update_crc32(crc_, buffer_.data(), used_));
}

void BinaryStreamWriter::flush() {
    spill();
    // ostream::flush returns the stream, and its state is tested. A stream that has already failed
    // makes this throw even when nothing was buffered.
    if (!stream_.flush()) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[BinaryStreamWriter::flush] The stream refused to flush "
                   "after ",
                   offset_, " bytes"));
    }
}

void BinaryStreamWriter::spill() {
    if (used_ == 0) {
        return;
    }
    crc_ = update_crc32(crc_, buffer_.data(), used_);
    const auto size = used_;
    // used_ is reset before put, so if put throws, a later spill does not hand over the same bytes
    // again. crc_ already counts them.
    used_ = 0;
    put(buffer_.data(), size);
}

void BinaryStreamWriter::put(const char* data, std::size_t size) {
    if (!stream_.write(data, static_cast<std::streamsize>(size))) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[BinaryStreamWriter::write] The stream refused ", size,
                   " bytes (disk full or stream closed)"));
    }
}
} // namespace detail
} // namespace quarn
