#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

#include <absl/types/span.h>

#include <quarn/mesh/mesh_export.h>

namespace quarn {
class uuid;
namespace detail {
// Writes the encoding of the native files to a stream:
// - integers little-endian, fixed width (u8, u32, u64, i32) or LEB128
//   varints (seven bits a byte, low bits first; signed ones zigzag-coded);
// - float and double as their IEEE 754 bits, little-endian;
// - a string as a u32 byte count and its bytes;
// - a uuid as its high then its low 64 bits, each a u64;
// - a tag as four ASCII bytes;
// - the checksum as a u32, the CRC-32 of every byte written before it.
// Writes are buffered; every method throws OpenQuarnMeshException (kind 0)
// when the stream refuses bytes (disk full, closed file). Nothing is
// flushed on destruction: call flush() to finish.
class QUARN_MESH_API BinaryStreamWriter {
public:
    // Writes to `stream`, kept by reference, from its current position.
    explicit BinaryStreamWriter(std::ostream& stream);
    ~BinaryStreamWriter();
    BinaryStreamWriter(const BinaryStreamWriter&) = delete;
    BinaryStreamWriter& operator=(const BinaryStreamWriter&) = delete;

    // Returns the number of bytes written so far.
    std::uint64_t offset() const { return offset_; }

    // Writes `size` raw bytes.
    void write_bytes(const void* data, std::size_t size);

    // Writes fixed-width values.
    void write_u8(std::uint8_t value);
    void write_u32(std::uint32_t value);
    void write_u64(std::uint64_t value);
    void write_i32(std::int32_t value);
    void write_f32(float value);
    void write_f64(double value);

    // Writes a bool as a u8, 0 or 1.
    void write_bool(bool value) { write_u8(value ? 1 : 0); }

    // Writes an unsigned varint.
    void write_varint(std::uint64_t value);

    // Writes a signed varint (zigzag: 0, -1, 1, -2... become 0, 1, 2, 3...).
    void write_signed_varint(std::int64_t value);

    // Writes a length-prefixed string. Throws OpenQuarnMeshException (kind
    // 0) when it is 4 GiB long or more.
    void write_string(std::string_view text);

    // Writes a length-prefixed string that must be valid UTF-8 (names,
    // keys). Throws OpenQuarnMeshException (kind 0) naming `what` when it
    // is not, or is too long.
    void write_text(std::string_view text, std::string_view what);

    // Writes a uuid.
    void write_uuid(const uuid& id);

    // Writes a tag; `tag` has four characters.
    void write_tag(std::string_view tag);

    // Writes arrays of fixed-width values, element by element.
    void write_u32s(absl::Span<const std::uint32_t> values);
    void write_f64s(absl::Span<const double> values);

    // Writes the checksum of every byte written so far.
    void write_checksum();

    // Hands the buffered bytes to the stream and flushes it.
    void flush();

private:
    // Hands the buffered bytes to the stream.
    void spill();

    // Hands `size` bytes to the stream, checking it took them.
    void put(const char* data, std::size_t size);

    std::ostream& stream_;
    std::vector<char> buffer_;
    std::size_t used_{0};
    std::uint64_t offset_{0};
    // Checksum of the bytes already handed to the stream.
    std::uint32_t crc_{0};
};
} // namespace detail
} // namespace quarn
