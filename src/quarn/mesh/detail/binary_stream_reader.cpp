/*
 * Decodes little-endian fixed-width values, varints, length-prefixed strings and tags from a
 * stream of known size. Reads go through read_bytes, which serves bytes from buffer_ and refills
 * it with fill(), or sends large reads straight into the caller's memory through load(). Only
 * load() touches the stream, and it folds bytes into crc_ as they arrive, so no second pass is
 * needed for the checksum. offset_ counts bytes handed to callers and loaded_ counts bytes taken
 * from the stream; the bytes between position_ and end_ are loaded but not yet read. Every check
 * runs against remaining() before memory is touched, and fail() reports offset_.
 */
#include <quarn/mesh/detail/binary_stream_reader.h>

#include <algorithm>
#include <cstring>
#include <istream>

#include <quarn/basic/concat.h>
#include <quarn/basic/openquarn_exception.h>
#include <quarn/mesh/detail/binary_stream_checksum.h>
#include <quarn/mesh/detail/binary_stream_utf8.h>

namespace {
// The refill chunk is 1 MiB; the constructor shrinks the buffer to the data size when the data is
// smaller.
constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;
constexpr std::uint64_t CHECKSUM_SIZE = 4;
// A 64-bit value needs ceil(64 / 7) = 10 groups of seven bits.
constexpr std::size_t MAX_VARINT_SIZE = 10;

// Uses the byte-order macros that GCC and Clang predefine. On a little-endian host the file's byte
// order matches memory, so arrays can be copied as they are.
constexpr bool HOST_IS_LITTLE_ENDIAN =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Builds an unsigned value least significant byte first, whatever the host order: bytes 01 02 00
// 00 give 0x0201, which is 513.
template <typename Unsigned>
Unsigned load_le(const unsigned char* bytes) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        value |= static_cast<Unsigned>(bytes[i]) << (8 * i);
    }
    return value;
}

// Reinterprets the bits of an integer as a float or double through memcpy, which avoids the
// aliasing rules that a pointer cast would break.
template <typename To, typename From>
To from_bits(From bits) {
    static_assert(sizeof(To) == sizeof(From), "same size");
    To value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

namespace quarn {
namespace detail {
// The buffer is no larger than the data: reading a small file costs
// memory in proportion to it.
BinaryStreamReader::BinaryStreamReader(std::istream& stream, std::uint64_t size)
    : stream_(stream), size_(size),
      buffer_(static_cast<std::size_t>(
          std::min<std::uint64_t>(BUFFER_SIZE, size))) {}

BinaryStreamReader::~BinaryStreamReader() = default;

// require() runs first, so a short stream fails before any byte is consumed. The buffered bytes
// are copied first; if more are needed, the buffer is then empty. A rest at least as large as the
// buffer is loaded straight into `data`, skipping a copy, while a smaller rest goes through
// fill(). For example, with 10 unread bytes buffered and a 3 MiB read, 10 bytes are copied and
// load() fetches the rest directly.
void BinaryStreamReader::read_bytes(void* data, std::size_t size,
                                    std::string_view what) {
    require(size, what);
    // A zero-byte read changes nothing, not even the buffer.
    if (size == 0) {
        return;
    }
    auto* bytes = static_cast<char*>(data);
    const auto buffered = std::min(size, end_ - position_);
    std::memcpy(bytes, buffer_.data() + position_, buffered);
    position_ += buffered;
    const auto rest = size - buffered;
    if (rest >= buffer_.size()) {
        load(bytes + buffered, rest);
    } else if (rest > 0) {
        fill(rest);
        std::memcpy(bytes + buffered, buffer_.data() + position_, rest);
        position_ += rest;
    }
    // offset_ moves only after the whole read succeeds, so a failure inside it reports the offset
    // where the read began.
    offset_ += size;
}

std::uint8_t BinaryStreamReader::read_u8(std::string_view what) {
    std::uint8_t value;
    read_bytes(&value, 1, what);
    return value;
}

std::uint32_t BinaryStreamReader::read_u32(std::string_view what) {
    unsigned char bytes[4];
    read_bytes(bytes, sizeof(bytes), what);
    return load_le<std::uint32_t>(bytes);
}

std::uint64_t BinaryStreamReader::read_u64(std::string_view what) {
    unsigned char bytes[8];
    read_bytes(bytes, sizeof(bytes), what);
    return load_le<std::uint64_t>(bytes);
}

// The sign comes from two's complement: 0xFFFFFFFF reads as -1.
std::int32_t BinaryStreamReader::read_i32(std::string_view what) {
    return static_cast<std::int32_t>(read_u32(what));
}

float BinaryStreamReader::read_f32(std::string_view what) {
    return from_bits<float>(read_u32(what));
}

double BinaryStreamReader::read_f64(std::string_view what) {
    return from_bits<double>(read_u64(what));
}

bool BinaryStreamReader::read_bool(std::string_view what) {
    const auto value = read_u8(what);
    // Any byte other than 0 or 1 is refused rather than taken as true.
    if (value > 1) {
        fail("BinaryStreamReader::read_bool",
             concat("Invalid boolean ", static_cast<unsigned>(value), " for ",
                    what));
    }
    return value == 1;
}

std::uint64_t BinaryStreamReader::read_varint(std::string_view what) {
    // Varints make most of some sections: decode them in the buffer when
    // a longest one fits there.
    if (end_ - position_ >= MAX_VARINT_SIZE) {
        const auto varint = decode_varint(
            reinterpret_cast<const unsigned char*>(buffer_.data() + position_),
            what);
        // offset_ advances only after decoding succeeds, so a bad varint is reported at its first
        // byte.
        position_ += varint.size;
        offset_ += varint.size;
        return varint.value;
    }
    // Near the end of the buffer, bytes are read one at a time until one has a clear top bit or
    // ten have been read; decode_varint then decodes them or rejects them.
    unsigned char bytes[MAX_VARINT_SIZE];
    std::size_t size = 0;
    do {
        bytes[size] = read_u8(what);
    } while ((bytes[size++] & 0x80u) != 0 && size < MAX_VARINT_SIZE);
    return decode_varint(bytes, what).value;
}

std::uint32_t BinaryStreamReader::read_varint32(std::string_view what) {
    const auto value = read_varint(what);
    if (value > 0xFFFFFFFFu) {
        fail("BinaryStreamReader::read_varint32",
             concat("Value ", value, " overflows 32 bits for ", what));
    }
    return static_cast<std::uint32_t>(value);
}

std::int64_t BinaryStreamReader::read_signed_varint(std::string_view what) {
    const auto bits = read_varint(what);
    // This is zigzag decoding. The low bit is the sign and the other bits the magnitude; ~(bits &
    // 1) + 1 is either 0 or all ones. So 4 gives 2, 3 gives -2 and 1 gives -1.
    return static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1u) + 1u));
}

std::string BinaryStreamReader::read_string(std::string_view what,
                                            std::uint64_t max_size) {
    const auto size = read_u32(what);
    if (size > max_size) {
        fail("BinaryStreamReader::read_string",
             concat("A string of ", size, " bytes for ", what,
                    " exceeds the limit of ", max_size, " bytes"));
    }
    // The length is checked against the limit and against the bytes left before the string is
    // allocated, so a forged length cannot allocate more than the data holds.
    require(size, what);
    std::string text(size, '\0');
    read_bytes(text.data(), size, what);
    return text;
}

std::string BinaryStreamReader::read_text(std::string_view what,
                                          std::uint64_t max_size) {
    // The offset is taken before the length prefix, so an error message points at the start of the
    // string rather than its end.
    const auto start = offset_;
    auto text = read_string(what, max_size);
    if (!is_valid_utf8(text)) {
        throw OpenQuarnMeshException(
            {}, ExceptionKind::INVALID_INPUT,
            concat("[BinaryStreamReader::read_text] Invalid UTF-8 in ", what,
                   " (at byte ", start, ")"));
    }
    return text;
}

uuid BinaryStreamReader::read_uuid(std::string_view what) {
    // The high half comes first in the data.
    const auto high = read_u64(what);
    const auto low = read_u64(what);
    return uuid::from_halves(high, low);
}

void BinaryStreamReader::expect_tag(std::string_view tag) {
    char bytes[4];
    read_bytes(bytes, sizeof(bytes), concat("the tag ", tag));
    if (std::string_view{bytes, sizeof(bytes)} != tag) {
        // Winds offset_ back so the message names the byte where the tag begins.
        offset_ -= sizeof(bytes);
        fail("BinaryStreamReader::expect_tag",
             concat("Expected the tag \"", tag, "\", the data is corrupted"));
    }
}

index_t BinaryStreamReader::read_count(std::string_view what,
                                       std::uint64_t min_item_size) {
    const auto count = read_u32(what);
    // A count equal to NO_ID is refused, so callers never receive that marker as a count.
    if (count == NO_ID) {
        fail("BinaryStreamReader::read_count",
             concat("Invalid count ", count, " of ", what));
    }
    check_fits(count, min_item_size, what);
    return count;
}

void BinaryStreamReader::check_fits(std::uint64_t count,
                                    std::uint64_t min_item_size,
                                    std::string_view what) const {
    // Dividing the bytes left, instead of multiplying the count by the item size, cannot overflow.
    // For example, 1000 items of 8 bytes with 4000 bytes left fail because 1000 > 500. An item
    // size of zero skips the check.
    if (min_item_size > 0 && count > remaining() / min_item_size) {
        fail("BinaryStreamReader::check_fits",
             concat("The data announces ", count, " ", what, " of at least ",
                    min_item_size, " bytes each but only ", remaining(),
                    " bytes are left"));
    }
}

void BinaryStreamReader::read_u32s(absl::Span<std::uint32_t> values,
                                   std::string_view what) {
    check_fits(values.size(), sizeof(std::uint32_t), what);
    if (HOST_IS_LITTLE_ENDIAN) {
        read_bytes(values.data(), values.size() * sizeof(std::uint32_t), what);
        return;
    }
    // On a big-endian host, values are decoded one at a time through load_le.
    for (auto& value : values) {
        value = read_u32(what);
    }
}

void BinaryStreamReader::read_f64s(absl::Span<double> values,
                                   std::string_view what) {
    check_fits(values.size(), sizeof(double), what);
    if (HOST_IS_LITTLE_ENDIAN) {
        read_bytes(values.data(), values.size() * sizeof(double), what);
        return;
    }
    for (auto& value : values) {
        value = read_f64(what);
    }
}

void BinaryStreamReader::check_checksum() {
    // The checksum must be exactly the last four bytes: the check fails if unread data lies before
    // it or if fewer bytes remain.
    if (remaining() != CHECKSUM_SIZE) {
        fail("BinaryStreamReader::check_checksum",
             concat("Expected the final checksum, found ", remaining(),
                    " bytes left"));
    }
    const auto stored = read_u32("the checksum");
    // crc_ is complete at this point, because load() has folded in every byte before the final
    // four by the time those four are read.
    if (stored != crc_) {
        offset_ -= CHECKSUM_SIZE;
        fail("BinaryStreamReader::check_checksum",
             concat("Checksum mismatch: the data is corrupted (stored ", stored,
                    ", computed ", crc_, ")"));
    }
}

// Takes seven bits per byte, least significant group first, and stops at the first byte whose top
// bit is clear: 0xAC 0x02 gives 0x2C + (2 << 7) = 300, in 2 bytes.
BinaryStreamReader::Varint
BinaryStreamReader::decode_varint(const unsigned char* bytes,
                                  std::string_view what) const {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < MAX_VARINT_SIZE; ++k) {
        const auto bits = static_cast<std::uint64_t>(bytes[k] & 0x7Fu);
        // The tenth byte holds the 64th bit only.
        if (k == MAX_VARINT_SIZE - 1 && bits > 1) {
            fail("BinaryStreamReader::read_varint",
                 concat("Varint overflowing 64 bits for ", what));
        }
        value |= bits << (7 * k);
        if ((bytes[k] & 0x80u) == 0) {
            return {value, k + 1};
        }
    }
    fail("BinaryStreamReader::read_varint",
         concat("Varint longer than ", MAX_VARINT_SIZE, " bytes for ", what));
}

void BinaryStreamReader::fail(std::string_view operation,
                              std::string_view problem) const {
    throw OpenQuarnMeshException(
        {}, ExceptionKind::INVALID_INPUT,
        concat("[", operation, "] ", problem, " (at byte ", offset_, ")"));
}

// Moves the unread bytes to the front, then fills the rest of the buffer with as much data as is
// left, not just `size` bytes, to reduce the number of stream reads. Callers keep `size` within
// both the bytes left and the buffer size, so one load is enough.
void BinaryStreamReader::fill(std::size_t size) {
    const auto available = end_ - position_;
    if (available >= size) {
        return;
    }
    std::memmove(buffer_.data(), buffer_.data() + position_, available);
    position_ = 0;
    end_ = available;
    const auto room = buffer_.size() - end_;
    const auto left = size_ - loaded_;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(room, left));
    load(buffer_.data() + end_, count);
    end_ += count;
}

void BinaryStreamReader::load(char* data, std::size_t size) {
    stream_.read(data, static_cast<std::streamsize>(size));
    // A short read means the stream holds fewer bytes than announced.
    if (static_cast<std::size_t>(stream_.gcount()) != size) {
        fail("BinaryStreamReader::read",
             concat("The stream ended ", size - stream_.gcount(),
                    " bytes before its announced size of ", size_, " bytes"));
    }
    // The checksum covers every byte before the final four.
    const auto covered_end = size_ >= CHECKSUM_SIZE ? size_ - CHECKSUM_SIZE : 0;
    // With size_ 100, covered_end is 96: a 10-byte load starting at loaded_ 90 folds in only its
    // first 6 bytes, and later loads fold in nothing.
    if (loaded_ < covered_end) {
        const auto covered = static_cast<std::size_t>(
            std::min<std::uint64_t>(size, covered_end - loaded_));
        crc_ = update_crc32(crc_, data, covered);
    }
    loaded_ += size;
}

void BinaryStreamReader::require(std::uint64_t size,
                                 std::string_view what) const {
    // remaining() counts from offset_, so bytes already buffered still count as left.
    if (size > remaining()) {
        fail("BinaryStreamReader::read",
             concat("Unexpected end of data reading ", what, ": ", size,
                    " bytes needed, ", remaining(), " left"));
    }
}
} // namespace detail
} // namespace quarn
