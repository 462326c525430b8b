/*
 * Tests the little-endian and LEB128 reader and writer against exact byte sequences, then against
 * each other. Input streams are built from byte arrays made by bytes(), and written() runs a
 * writer on an in-memory buffer and returns what it produced. The reader reports failure through
 * an error flag and an empty or zero result, so the tests check both the value and the flag.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "editor/core/io/binary_stream.hpp"

using kelvane::io::BinaryInputStream;
using kelvane::io::BinaryOutputStream;

namespace {

// Takes ints so that values above 0x7f can be listed without a narrowing error; each is cast to
// char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for ( int v : values )
        out.push_back(char(v));
    return out;
}

template <class F>
QByteArray written(F write)
{
    // Declared before the buffer, which keeps a pointer to it and so must be destroyed first.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutputStream stream(&buffer);
    write(stream);
    return data;
}

} // namespace

TEST(BinaryInputStream, FixedWidthReadsAndStickyError)
{
    BinaryInputStream stream(bytes({0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(stream.read_uint32_le(), 0x12345678u);
    EXPECT_TRUE(stream.eof());
    EXPECT_FALSE(stream.has_error());
    // Reading past the end gives zero and sets the flag, which stays set for the reads that
    // follow.
    EXPECT_EQ(stream.read_uint32_le(), 0u);
    EXPECT_TRUE(stream.has_error());
    EXPECT_EQ(stream.read_float32_le(), 0.f);
    EXPECT_TRUE(stream.has_error());

    BinaryInputStream floats(bytes({0x00, 0x00, 0x80, 0x3f}));
    EXPECT_EQ(floats.read_float32_le(), 1.f);
}

TEST(BinaryInputStream, ReadCountsAndPositions)
{
    BinaryInputStream stream(bytes({1, 2, 3}));
    // A read of more bytes than remain returns nothing, not the three that are there.
    EXPECT_TRUE(stream.read(4).isEmpty());
    EXPECT_TRUE(stream.has_error());
    // A failed read leaves the position, and later reads that fit still work.
    EXPECT_EQ(stream.next(), 1);
    EXPECT_EQ(stream.read(2), bytes({2, 3}));
    EXPECT_TRUE(stream.eof());
    EXPECT_TRUE(stream.read(0).isEmpty());

    BinaryInputStream exact(bytes({1, 2}));
    // A count of zero is valid and a count equal to the rest is too; only the negative count below
    // sets the error.
    EXPECT_EQ(exact.read(0), QByteArray());
    EXPECT_EQ(exact.read(2), bytes({1, 2}));
    EXPECT_FALSE(exact.has_error());
    EXPECT_TRUE(exact.read(-1).isEmpty());
    EXPECT_TRUE(exact.has_error());

    BinaryInputStream empty(QByteArray{});
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.next(), 0);
    EXPECT_TRUE(empty.has_error());
}

TEST(BinaryInputStream, Leb128)
{
    BinaryInputStream stream(bytes({0xe5, 0x8e, 0x26, 0x00, 0x7f, 0x80, 0x01}));
    // Each byte carries 7 bits, lowest first, and its top bit says that more follow: 0x65 + 0x0e *
    // 128 + 0x26 * 16384 = 624485.
    EXPECT_EQ(stream.read_uint_leb128(), 624485u);
    EXPECT_EQ(stream.read_uint_leb128(), 0u);
    EXPECT_EQ(stream.read_uint_leb128(), 127u);
    EXPECT_EQ(stream.read_uint_leb128(), 128u);
    EXPECT_FALSE(stream.has_error());

    BinaryInputStream truncated(bytes({0x80, 0x80}));
    // Both bytes announce another one that never comes, so the result is zero and the input is
    // used up.
    EXPECT_EQ(truncated.read_uint_leb128(), 0u);
    EXPECT_TRUE(truncated.has_error());
    EXPECT_TRUE(truncated.eof());

    // Over-long encodings drop the bits past 64 instead of shifting out of range.
    QByteArray long_form(20, char(0xff));
    long_form.push_back(char(0x01));
    BinaryInputStream overlong(long_form);
    // The first ten bytes already offer 70 bits, so all 64 are set. The remaining bytes are still
    // consumed up to the one without the top bit.
    EXPECT_EQ(overlong.read_uint_leb128(), ~quint64(0));
    EXPECT_FALSE(overlong.has_error());
}

TEST(BinaryInputStream, FromDeviceTakesTheUnreadRest)
{
    QByteArray data = bytes({1, 2, 3, 4});
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Moves the device past two bytes; the stream must start at the third.
    buffer.read(2);
    BinaryInputStream stream(&buffer);
    EXPECT_EQ(stream.read(2), bytes({3, 4}));
    EXPECT_TRUE(stream.eof());
}

TEST(BinaryOutputStream, Encodings)
{
    EXPECT_EQ(written([](auto& s) { s.write_uint_leb128(624485); }), bytes({0xe5, 0x8e, 0x26}));
    EXPECT_EQ(written([](auto& s) { s.write_uint_leb128(0); }), bytes({0}));
    // 127 is the largest value that fits in one byte; 128 needs a second.
    EXPECT_EQ(written([](auto& s) { s.write_uint_leb128(127); }), bytes({0x7f}));
    EXPECT_EQ(written([](auto& s) { s.write_uint_leb128(128); }), bytes({0x80, 0x01}));
    // 300 is 2 * 128 + 44, so the low byte is 0x2c with the top bit set, 0xac, followed by 2.
    EXPECT_EQ(written([](auto& s) { s.write_uint_leb128(300); }), bytes({0xac, 0x02}));
    EXPECT_EQ(written([](auto& s) { s.write_float32_le(1.0f); }), bytes({0x00, 0x00, 0x80, 0x3f}));
    EXPECT_EQ(written([](auto& s) { s.write_uint32_le(0x01020304); }), bytes({4, 3, 2, 1}));
    EXPECT_EQ(written([](auto& s) {
                  s.write_byte(0xfe);
                  s.write(bytes({1, 2}));
              }),
              bytes({0xfe, 1, 2}));

    // Whatever is written reads back.
    QByteArray round = written([](auto& s) {
        // The largest 64-bit value needs the longest encoding, and the float after it is read
        // correctly only if the reader stops at the right byte.
        s.write_uint_leb128(~quint64(0));
        s.write_float32_le(-2.5f);
    });
    BinaryInputStream in(round);
    EXPECT_EQ(in.read_uint_leb128(), ~quint64(0));
    EXPECT_EQ(in.read_float32_le(), -2.5f);
    EXPECT_TRUE(in.eof());
}
