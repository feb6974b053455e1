/*
 * Checks the binary stream writer and reader against each other. bytes_of runs writer calls on an
 * in-memory stream and returns the bytes they produced, and a BinaryStreamReader over those same
 * bytes must give back every value and then accept the trailing checksum. expect_refused feeds
 * crafted or corrupted bytes to a single reader call and requires an INVALID_INPUT mesh exception
 * whose message carries a given fragment. Writer failures are checked on a text with invalid UTF-8
 * and on a stream that is already in a bad state.
 */
#include <quarn/mesh/detail/binary_stream_reader.h>
#include <quarn/mesh/detail/binary_stream_writer.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <quarn/basic/openquarn_exception.h>

namespace quarn {
namespace {
using detail::BinaryStreamReader;
using detail::BinaryStreamWriter;

// Builds a fresh writer on each call, so each byte string starts at offset zero and its checksum
// covers only what `write` produced.
std::string bytes_of(const std::function<void(BinaryStreamWriter&)>& write) {
    std::ostringstream stream;
    BinaryStreamWriter writer{stream};
    write(writer);
    // The writer keeps bytes in its own buffer, so without this flush the string stream could
    // still be empty when str() is taken.
    writer.flush();
    return stream.str();
}

// Reads `bytes` with `read`, which must throw a kind 0 mesh exception
// whose message contains `fragment`.
void expect_refused(const std::string& bytes,
                    const std::function<void(BinaryStreamReader&)>& read,
                    const std::string& fragment) {
    // Labels any failure below with the expected fragment, because several refusals run inside one
    // test.
    SCOPED_TRACE(fragment);
    std::istringstream stream{bytes};
    // The announced size is the exact byte count, so any refusal must come from the content and
    // not from the length.
    BinaryStreamReader reader{stream, bytes.size()};
    try {
        read(reader);
        // Reached only when `read` returns normally. An exception of another type is not caught
        // here and fails the test by itself.
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
        EXPECT_NE(std::string{e.what()}.find(fragment), std::string::npos)
            << e.what();
    }
}

TEST(BinaryStreamTest, ValuesRoundTripLittleEndian) {
    // These values sit at the edges of varint byte counts: 127 and 128 straddle one and two bytes,
    // 16383 and 16384 straddle two and three, and the 64-bit maximum needs all ten bytes.
    const std::uint64_t unsigned_values[] = {
        0,     1,     127,         128,
        16383, 16384, 0xFFFFFFFFu, std::numeric_limits<std::uint64_t>::max()};
    // These are the zigzag extremes: the minimum maps to the largest unsigned code, and the
    // maximum maps to the code just below it.
    const std::int64_t signed_values[] = {
        0,
        -1,
        1,
        -64,
        64,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()};
    const uuid id;
    const auto bytes = bytes_of([&](BinaryStreamWriter& writer) {
        writer.write_u32(0x01020304u);
        for (const auto value : unsigned_values) {
            writer.write_varint(value);
        }
        for (const auto value : signed_values) {
            writer.write_signed_varint(value);
        }
        writer.write_f64(-0.1);
        writer.write_f32(2.5f);
        writer.write_i32(-7);
        writer.write_string(std::string{"a\0b\xff", 4});
        writer.write_uuid(id);
        writer.write_checksum();
    });
    // The format is little-endian whatever the host.
    EXPECT_EQ(bytes.substr(0, 4), "\x04\x03\x02\x01");

    std::istringstream stream{bytes};
    BinaryStreamReader reader{stream, bytes.size()};
    EXPECT_EQ(reader.read_u32("u32"), 0x01020304u);
    for (const auto value : unsigned_values) {
        EXPECT_EQ(reader.read_varint("varint"), value);
    }
    for (const auto value : signed_values) {
        EXPECT_EQ(reader.read_signed_varint("signed varint"), value);
    }
    // Exact equality holds because floats are stored as their bit patterns.
    EXPECT_EQ(reader.read_f64("f64"), -0.1);
    EXPECT_EQ(reader.read_f32("f32"), 2.5f);
    EXPECT_EQ(reader.read_i32("i32"), -7);
    // A limit equal to the length is accepted; the refusal further down needs a string longer than
    // its limit.
    EXPECT_EQ(reader.read_string("string", 4), (std::string{"a\0b\xff", 4}));
    EXPECT_EQ(reader.read_uuid("uuid"), id);
    reader.check_checksum();
    // Zero bytes left shows that the checksum was the last four bytes and that nothing was left
    // unread.
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(BinaryStreamTest, LargeReadsCrossTheBuffer) {
    // More than the internal buffer, at an odd offset, to cross refills.
    std::vector<double> values(300000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Halves of integers are exact in double, so the comparison below can be exact.
        values[i] = static_cast<double>(i) * 0.5;
    }
    const auto bytes = bytes_of([&](BinaryStreamWriter& writer) {
        writer.write_u8(9);
        // These 2.4 MB exceed the writer's 1 MiB buffer, so write_bytes spills the one buffered
        // byte and sends these bytes straight to the stream.
        writer.write_f64s(values);
        writer.write_checksum();
    });
    std::istringstream stream{bytes};
    BinaryStreamReader reader{stream, bytes.size()};
    EXPECT_EQ(reader.read_u8("u8"), 9);
    std::vector<double> read(values.size());
    reader.read_f64s(absl::MakeSpan(read), "values");
    EXPECT_EQ(read, values);
    reader.check_checksum();
}

TEST(BinaryStreamTest, RefusesMalformedData) {
    const auto read_varint = [](BinaryStreamReader& reader) {
        reader.read_varint("v");
    };
    // Eleven continuation bytes are more than the ten a 64-bit varint can take. Three such bytes
    // that end with the data are refused for lack of bytes instead.
    expect_refused(std::string(11, '\xff'), read_varint, "Varint overflowing");
    expect_refused(std::string(3, '\xff'), read_varint,
                   "Unexpected end of data");
    expect_refused(
        bytes_of([](BinaryStreamWriter& writer) {
            // 2^32 is a valid 64-bit varint but one past what the 32-bit reading allows.
            writer.write_varint(std::uint64_t{1} << 32);
        }),
        [](BinaryStreamReader& reader) { reader.read_varint32("v"); },
        "overflows 32 bits");
    expect_refused(
        bytes_of([](BinaryStreamWriter& writer) {
            // A count of 1000 items at 8 bytes or more each needs at least 8000 bytes, but only
            // the 4 bytes of the next u32 follow.
            writer.write_u32(1000);
            writer.write_u32(0);
        }),
        [](BinaryStreamReader& reader) { reader.read_count("items", 8); },
        "announces 1000 items");
    expect_refused(
        bytes_of([](BinaryStreamWriter& writer) {
            // Nine bytes are checked against a limit of four.
            writer.write_string("long text");
        }),
        [](BinaryStreamReader& reader) { reader.read_string("s", 4); },
        "exceeds the limit");
    // read_text names the value it refuses with its `what` argument, and the message must contain
    // that name.
    expect_refused(
        bytes_of([](BinaryStreamWriter& writer) {
            writer.write_string("\xed\xa0\x80");
        }),
        [](BinaryStreamReader& reader) { reader.read_text("a name", 100); },
        "Invalid UTF-8 in a name");
    // Only 0 and 1 are accepted as booleans.
    expect_refused(
        "\x02", [](BinaryStreamReader& reader) { reader.read_bool("flag"); },
        "Invalid boolean 2");
    auto corrupted = bytes_of([](BinaryStreamWriter& writer) {
        writer.write_u64(42);
        writer.write_checksum();
    });
    // Byte 3 is a zero byte of the little-endian 42. Flipping one of its bits keeps the data
    // readable, but the stored checksum no longer matches.
    corrupted[3] ^= 0x10;
    expect_refused(
        corrupted,
        [](BinaryStreamReader& reader) {
            reader.read_u64("value");
            reader.check_checksum();
        },
        "Checksum mismatch");
}

TEST(BinaryStreamTest, RefusesStreamShorterThanAnnounced) {
    std::istringstream stream{"abc"};
    // The reader is promised 8 bytes that the stream cannot supply, so the u64 read must throw.
    BinaryStreamReader reader{stream, 8};
    EXPECT_THROW(reader.read_u64("value"), OpenQuarnMeshException);
}

TEST(BinaryStreamTest, WriterRefusesInvalidTextAndFailingStream) {
    std::ostringstream stream;
    BinaryStreamWriter writer{stream};
    // The text is refused before write_string buffers any byte.
    EXPECT_THROW(writer.write_text("\xc0\xaf", "A name"),
                 OpenQuarnMeshException);

    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    BinaryStreamWriter failing{broken};
    // This write only lands in the writer's buffer and succeeds. The bad stream is found when
    // flush spills the buffer, and put throws before the stream's own flush is tried.
    failing.write_u32(1);
    try {
        failing.flush();
        ADD_FAILURE() << "no exception";
    } catch (const OpenQuarnMeshException& e) {
        EXPECT_EQ(e.kind(), ExceptionKind::INVALID_INPUT);
    }
}
} // namespace
} // namespace quarn
