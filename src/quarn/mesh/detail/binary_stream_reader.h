#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <absl/types/span.h>

#include <quarn/basic/index.h>
#include <quarn/basic/uuid.h>
#include <quarn/mesh/mesh_export.h>

namespace quarn {
namespace detail {
// Reads what BinaryStreamWriter writes (see there for the encoding) from a
// stream holding a known number of bytes, for data that may be truncated,
// corrupted or hostile: every read checks the bytes left first, and the
// count readers check that the items announced fit in them before the
// caller allocates anything.
//
// Every failure throws OpenQuarnMeshException (kind 0) whose message
// names the operation, the problem and the byte offset where it was met.
// The checksum checked by check_checksum() covers every byte before the
// last four of the data, which are the checksum itself.
class QUARN_MESH_API BinaryStreamReader {
public:
    // Reads the `size` bytes of `stream`, kept by reference, from its
    // current position.
    BinaryStreamReader(std::istream& stream, std::uint64_t size);
    ~BinaryStreamReader();
    BinaryStreamReader(const BinaryStreamReader&) = delete;
    BinaryStreamReader& operator=(const BinaryStreamReader&) = delete;

    // Returns the number of bytes read so far.
    std::uint64_t offset() const { return offset_; }

    // Returns the number of bytes left.
    std::uint64_t remaining() const { return size_ - offset_; }

    // Reads `size` raw bytes; `what` names them in messages.
    void read_bytes(void* data, std::size_t size, std::string_view what);

    // Read fixed-width values.
    std::uint8_t read_u8(std::string_view what);
    std::uint32_t read_u32(std::string_view what);
    std::uint64_t read_u64(std::string_view what);
    std::int32_t read_i32(std::string_view what);
    float read_f32(std::string_view what);
    double read_f64(std::string_view what);

    // Reads a u8 that must be 0 or 1.
    bool read_bool(std::string_view what);

    // Reads an unsigned varint of at most 64 bits.
    std::uint64_t read_varint(std::string_view what);

    // Reads an unsigned varint whose value must fit in 32 bits.
    std::uint32_t read_varint32(std::string_view what);

    // Reads a zigzag-coded signed varint.
    std::int64_t read_signed_varint(std::string_view what);

    // Reads a length-prefixed string of at most `max_size` bytes.
    std::string read_string(std::string_view what, std::uint64_t max_size);

    // Reads a length-prefixed string of at most `max_size` bytes that must
    // be valid UTF-8.
    std::string read_text(std::string_view what, std::uint64_t max_size);

    // Reads a uuid.
    uuid read_uuid(std::string_view what);

    // Reads four bytes that must be `tag`.
    void expect_tag(std::string_view tag);

    // Reads a u32 count of items and checks that it is below NO_ID and
    // that `count` items of at least `min_item_size` bytes each fit in the
    // bytes left.
    index_t read_count(std::string_view what, std::uint64_t min_item_size);

    // Checks that `count` items of at least `min_item_size` bytes each fit
    // in the bytes left.
    void check_fits(std::uint64_t count, std::uint64_t min_item_size,
                    std::string_view what) const;

    // Read arrays of fixed-width values, whose size is checked first.
    void read_u32s(absl::Span<std::uint32_t> values, std::string_view what);
    void read_f64s(absl::Span<double> values, std::string_view what);

    // Reads the checksum, which must be the last four bytes, and compares
    // it with the checksum of the bytes before it.
    void check_checksum();

    // Throws OpenQuarnMeshException (kind 0) "[operation] problem (at byte
    // <offset>)".
    [[noreturn]] void fail(std::string_view operation,
                           std::string_view problem) const;

private:
    // Makes at least `size` bytes available in the buffer, which must fit
    // in what is left.
    void fill(std::size_t size);

    // Loads up to `size` bytes from the stream to `data`, folding the ones
    // before the checksum into the running checksum.
    void load(char* data, std::size_t size);

    // A decoded varint and the number of bytes it took.
    struct Varint {
        std::uint64_t value;
        std::size_t size;
    };

    // Decodes the varint starting at `bytes`, which hold a whole one or
    // ten bytes.
    Varint decode_varint(const unsigned char* bytes,
                         std::string_view what) const;

    // Throws unless `size` bytes are left.
    void require(std::uint64_t size, std::string_view what) const;

    std::istream& stream_;
    std::uint64_t size_;
    std::uint64_t offset_{0};
    // Bytes taken from the stream so far.
    std::uint64_t loaded_{0};
    std::uint32_t crc_{0};
    std::vector<char> buffer_;
    std::size_t position_{0};
    std::size_t end_{0};
};
} // namespace detail
} // namespace quarn
