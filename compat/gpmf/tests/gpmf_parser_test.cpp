// Payloads here are written byte by byte from the published item layout.
#include "compat/gpmf/gpmf_parser.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v, high byte first, because GPMF data is big-endian whatever the
// host. 300 becomes 0x01 0x2c; bits above the 16th are dropped by the casts.
void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Sends the high half through put16 before the low half, so the four bytes end up in big-endian
// order: 3 becomes 00 00 00 03.
void put32(Bytes& b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}

// Writes the 8-byte header followed by data. struct_size and repeat go in exactly as given and are
// never compared with data.size(), so a caller has to keep struct_size x repeat equal to the data
// length for a valid item, and can build a broken one by passing other numbers.
Bytes item(const char* key, char type, uint8_t struct_size, uint16_t repeat, const Bytes& data)
{
    Bytes b(key, key + 4);
    b.push_back(uint8_t(type));
    b.push_back(struct_size);
    put16(b, repeat);
    b.insert(b.end(), data.begin(), data.end());
    // Padding can be judged on the whole item because the header is 8 bytes, itself a multiple of
    // 4. Six data bytes give 14, so two zeros follow; the header still states the unpadded size.
    while ( b.size() % 4 )
        b.push_back(0);
    return b;
}

// Joins finished items into the data of a type 0 item. With a struct size of 1 the repeat is the
// byte count itself, so the children together must stay below 65536 bytes or the cast wraps. Each
// child built by item() is already padded, so the sum is a multiple of 4 and no further zeros are
// added.
Bytes nest(const char* key, const std::vector<Bytes>& children)
{
    Bytes data;
    for ( const Bytes& c : children )
        data.insert(data.end(), c.begin(), c.end());
    return item(key, 0, 1, uint16_t(data.size()), data);
}

// The cast to uint32_t keeps the two's complement bit pattern, so negative values such as
// -335000000 survive the trip through put32.
Bytes longs(std::initializer_list<int32_t> values)
{
    Bytes b;
    for ( int32_t v : values )
        put32(b, uint32_t(v));
    return b;
}

// No terminating zero is added: the struct size passed to item() has to equal the number of
// characters.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A device with one GPS5 stream: GPSF, GPSP, SCAL, GPS5 with two samples.
Bytes gps5_payload()
{
    // Two samples of five 32-bit values, 20 bytes each, stored before division by SCAL: 475000000
    // / 10000000 is 47.5 and 1600 / 100 is 16.
    Bytes gps5 =
        longs({475000000, 85000000, 512000, 1500, 1600, 475000010, 85000020, 513000, 1400, 1500});
    return nest(
        "DEVC",
        {item("DVID", 'L', 4, 1, longs({1})), item("DVNM", 'c', 6, 1, text("Camera")),
         nest("STRM", {item("STNM", 'c', 3, 1, text("GPS")), item("GPSF", 'L', 4, 1, longs({3})),
                       item("GPSP", 'S', 2, 1, {0x01, 0x2c}),
                       item("SCAL", 'l', 4, 5, longs({10000000, 10000000, 1000, 1000, 100})),
                       item("GPS5", 'l', 20, 2, gps5)})});
}

TEST(GpmfParser, FindsNestedItemsAndScalesPerElement)
{
    const Bytes payload = gps5_payload();
    // The stream keeps a pointer to the bytes rather than taking them on each call, so payload has
    // to outlive ms and stay unmodified while ms is in use.
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, payload.data(), uint32_t(payload.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPSF"), GPMF_RECURSE_LEVELS), GPMF_OK);
    int32_t fix = 0;
    ASSERT_EQ(GPMF_ScaledData(&ms, &fix, sizeof fix, 0, 1, GPMF_TYPE_SIGNED_LONG), GPMF_OK);
    EXPECT_EQ(fix, 3);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPSP"), GPMF_RECURSE_LEVELS), GPMF_OK);
    int32_t precision = 0;
    ASSERT_EQ(GPMF_ScaledData(&ms, &precision, sizeof precision, 0, 1, GPMF_TYPE_SIGNED_LONG),
              GPMF_OK);
    // 0x012c is 300. SCAL comes after this item in the stream, so no divisor applies yet.
    EXPECT_EQ(precision, 300);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPS5"), GPMF_RECURSE_LEVELS), GPMF_OK);
    EXPECT_EQ(GPMF_Repeat(&ms), 2u);
    EXPECT_EQ(GPMF_ElementsInStruct(&ms), 5u);
    double v[10] = {};
    ASSERT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 0, 2, GPMF_TYPE_DOUBLE), GPMF_OK);
    EXPECT_DOUBLE_EQ(v[0], 47.5);
    EXPECT_DOUBLE_EQ(v[1], 8.5);
    EXPECT_DOUBLE_EQ(v[2], 512.0);
    EXPECT_DOUBLE_EQ(v[3], 1.5);
    EXPECT_DOUBLE_EQ(v[4], 16.0);
    EXPECT_DOUBLE_EQ(v[5], 47.500001);
    // Index 9 is the last element of the second sample: 1500 / 100. The divisors start over with
    // each sample.
    EXPECT_DOUBLE_EQ(v[9], 15.0);
    // Only the second sample, and a buffer that is one value short.
    ASSERT_EQ(GPMF_ScaledData(&ms, v, 5 * sizeof(double), 1, 1, GPMF_TYPE_DOUBLE), GPMF_OK);
    EXPECT_DOUBLE_EQ(v[2], 513.0);
    // Two samples of five doubles need 80 bytes and 72 are offered.
    EXPECT_EQ(GPMF_ScaledData(&ms, v, 9 * sizeof(double), 0, 2, GPMF_TYPE_DOUBLE),
              GPMF_ERROR_BUFFER_SIZE);
    // The buffer is large enough here; the range is what fails, since samples 1 and 2 are asked
    // for and the item ends after sample 1.
    EXPECT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 1, 2, GPMF_TYPE_DOUBLE), GPMF_ERROR_BUFFER_SIZE);
}

TEST(GpmfParser, FailedSearchKeepsPosition)
{
    const Bytes payload = gps5_payload();
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, payload.data(), uint32_t(payload.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPSP"), GPMF_RECURSE_LEVELS), GPMF_OK);
    // GPSF lies before GPSP and GPS9 nowhere: both searches fail and leave us on GPSP,
    // so GPS5 after it is still found.
    EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPSF"), GPMF_RECURSE_LEVELS), GPMF_ERROR_FIND);
    EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPS9"), GPMF_RECURSE_LEVELS), GPMF_ERROR_FIND);
    // GPS5 has a repeat of 2, so a value of 1 shows that the failed searches did not move on to
    // it.
    EXPECT_EQ(GPMF_Repeat(&ms), 1u);
    EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPS5"), GPMF_RECURSE_LEVELS), GPMF_OK);
    // Reset goes back to the start, where GPSF is found again.
    ASSERT_EQ(GPMF_ResetState(&ms), GPMF_OK);
    EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPSF"), GPMF_RECURSE_LEVELS), GPMF_OK);
    // Without recursion the search stays on the device level and never sees streams.
    ASSERT_EQ(GPMF_ResetState(&ms), GPMF_OK);
    EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPSF"), GPMF_CURRENT_LEVEL), GPMF_ERROR_FIND);
}

TEST(GpmfParser, SearchContinuesIntoLaterDevicesAndStreams)
{
    const Bytes first = nest("DEVC", {nest("STRM", {item("ACCL", 's', 6, 1, {0, 1, 0, 2, 0, 3})})});
    Bytes payload = first;
    const Bytes second =
        nest("DEVC", {nest("STRM", {item("TMPC", 'f', 4, 1, {0x42, 0x28, 0, 0})}),
                      nest("STRM", {item("GPRI", 'l', 20, 1, longs({1, 2, 3, 4, 5}))})});
    // Two devices now lie side by side on the top level. Getting from ACCL to TMPC means leaving a
    // stream and its device and then entering the next of both; getting from TMPC to GPRI crosses
    // a stream boundary only.
    payload.insert(payload.end(), second.begin(), second.end());
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, payload.data(), uint32_t(payload.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("ACCL"), GPMF_RECURSE_LEVELS), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("TMPC"), GPMF_RECURSE_LEVELS), GPMF_OK);
    float temperature = 0;
    ASSERT_EQ(GPMF_ScaledData(&ms, &temperature, sizeof temperature, 0, 1, GPMF_TYPE_FLOAT),
              GPMF_OK);
    // The bytes 42 28 00 00 are the big-endian IEEE 754 float 42.0.
    EXPECT_FLOAT_EQ(temperature, 42.0f);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPRI"), GPMF_RECURSE_LEVELS), GPMF_OK);
    double v[5];
    ASSERT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 0, 1, GPMF_TYPE_DOUBLE), GPMF_OK);
    EXPECT_DOUBLE_EQ(v[4], 5.0); // no SCAL in this stream: values as stored
}

TEST(GpmfParser, ComplexTypeFollowsTypeString)
{
    // Seven 32-bit values and two 16-bit ones make 7 x 4 + 2 x 2 = 32 bytes, which must match both
    // the struct size of GPS9 and the TYPE string. SCAL likewise needs nine divisors, one per
    // element.
    Bytes sample = longs({-335000000, 1510000000, 25000, 100, 200, 8000, 43200000});
    put16(sample, 150); // dilution of precision x 100
    put16(sample, 3);   // fix type
    const Bytes payload = nest(
        "DEVC", {nest("STRM", {item("SCAL", 'l', 4, 9,
                                    longs({10000000, 10000000, 1000, 1000, 100, 1, 1000, 100, 1})),
                               item("TYPE", 'c', 9, 1, text("lllllllSS")),
                               item("GPS9", '?', 32, 1, sample)})});
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, payload.data(), uint32_t(payload.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPS9"), GPMF_RECURSE_LEVELS), GPMF_OK);
    ASSERT_EQ(GPMF_ElementsInStruct(&ms), 9u);
    EXPECT_EQ(GPMF_ElementTypes(&ms), "lllllllSS");
    double v[9];
    ASSERT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 0, 1, GPMF_TYPE_DOUBLE), GPMF_OK);
    EXPECT_DOUBLE_EQ(v[0], -33.5);
    EXPECT_DOUBLE_EQ(v[1], 151.0);
    EXPECT_DOUBLE_EQ(v[6], 43200.0);
    EXPECT_DOUBLE_EQ(v[7], 1.5);
    EXPECT_DOUBLE_EQ(v[8], 3.0);
}

TEST(GpmfParser, TypeStringWithArrayCount)
{
    // "f[2]S" stands for two floats and one unsigned short, 2 x 4 + 2 = 10 bytes. The data holds
    // 1.0f (3f800000), 2.0f (40000000) and 7.
    const Bytes payload =
        nest("STRM", {item("TYPE", 'c', 5, 1, text("f[2]S")),
                      item("XYZW", '?', 10, 1, {0x3f, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 7})});
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, payload.data(), uint32_t(payload.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("XYZW"), GPMF_RECURSE_LEVELS), GPMF_OK);
    ASSERT_EQ(GPMF_ElementsInStruct(&ms), 3u);
    EXPECT_EQ(GPMF_ElementTypes(&ms), "ffS");
    int32_t v[3];
    ASSERT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 0, 1, GPMF_TYPE_SIGNED_LONG), GPMF_OK);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 7);
}

TEST(GpmfParser, UnusableValuesAreErrors)
{
    // Each stream here is well formed as far as sizes and nesting go, so GPMF_Init and the search
    // must succeed and the error has to come from GPMF_ScaledData.
    struct Case
    {
        const char* name;
        const char* key;
        Bytes stream;
        GPMF_ERR expected;
    };
    const std::vector<Case> cases = {
        {"zero scale", "GPS5",
         nest("STRM", {item("SCAL", 'l', 4, 1, longs({0})),
                       item("GPS5", 'l', 20, 1, longs({1, 2, 3, 4, 5}))}),
         GPMF_ERROR_SCALE},
        {"too few scales", "GPS5",
         nest("STRM", {item("SCAL", 'l', 4, 2, longs({1, 2})),
                       item("GPS5", 'l', 20, 1, longs({1, 2, 3, 4, 5}))}),
         GPMF_ERROR_SCALE},
        {"text values", "GPS5", nest("STRM", {item("GPS5", 'c', 4, 1, text("abcd"))}),
         GPMF_ERROR_TYPE},
        {"complex without TYPE", "GPS9", nest("STRM", {item("GPS9", '?', 4, 1, longs({1}))}),
         GPMF_ERROR_TYPE},
        {"TYPE size differs", "GPS9",
         nest("STRM", {item("TYPE", 'c', 2, 1, text("ll")), item("GPS9", '?', 4, 1, longs({1}))}),
         GPMF_ERROR_TYPE},
        {"struct not whole values", "GPS5",
         nest("STRM", {item("GPS5", 'l', 6, 1, {0, 0, 0, 1, 0, 0})}), GPMF_ERROR_TYPE},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        GPMF_stream ms;
        ASSERT_EQ(GPMF_Init(&ms, c.stream.data(), uint32_t(c.stream.size())), GPMF_OK);
        ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key(c.key), GPMF_RECURSE_LEVELS), GPMF_OK);
        // Sixteen values is more than any case's sample holds, so a short buffer cannot be the
        // cause of the error.
        double v[16];
        EXPECT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 0, 1, GPMF_TYPE_DOUBLE), c.expected);
    }
}

TEST(GpmfParser, RejectsBrokenStructure)
{
    const Bytes good = gps5_payload();
    struct Case
    {
        const char* name;
        Bytes payload;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Six bytes cannot hold the 8-byte header.
    cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 6)});
    cases.push_back({"payload cut short", Bytes(good.begin(), good.end() - 4)});
    Bytes repeat_too_big = good;
    // Byte 7 is the low byte of the DEVC repeat, which counts bytes because the struct size is 1.
    // It goes from 148 to 152 without a carry.
    repeat_too_big[7] = uint8_t(repeat_too_big[7] + 4); // DEVC claims 4 bytes more than it has
    cases.push_back({"outer size too big", repeat_too_big});
    // nest() takes its sizes from the real bytes, so both outer items fit and the mismatch can be
    // found only by checking the innermost header.
    Bytes inner =
        item("GPS5", 'l', 20, 100, longs({1, 2, 3, 4, 5})); // 2000 bytes claimed, 20 there
    cases.push_back({"inner size too big", nest("DEVC", {nest("STRM", {inner})})});
    Bytes bad_key = good;
    // Offset 8 is the first byte after the DEVC header, the 'D' of DVID.
    bad_key[8] = 0x01; // first child key holds a control byte
    cases.push_back({"bad key", bad_key});
    Bytes deep = item("LEAF", 'L', 4, 1, longs({1}));
    // Sixteen wrappers put LEAF on level 16, while the accepted levels run from 0 to 15.
    for ( uint32_t i = 0; i < GPMF_NEST_LIMIT; ++i )
        deep = nest("NEST", {deep});
    cases.push_back({"nested too deep", deep});
    Bytes trailing = good;
    trailing.insert(trailing.end(), {0, 0, 0, 7});
    cases.push_back({"stray trailing bytes", trailing});
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        GPMF_stream ms;
        EXPECT_NE(GPMF_Init(&ms, c.payload.data(), uint32_t(c.payload.size())), GPMF_OK);
        // After a failed GPMF_Init the stream must have no current item, so later calls report
        // that state instead of reading the rejected bytes.
        EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPS5"), GPMF_RECURSE_LEVELS), GPMF_ERROR_STATE);
        EXPECT_EQ(GPMF_Repeat(&ms), 0u);
    }
    // Zero padding after the last item is fine.
    Bytes padded = good;
    // Twelve zeros are longer than a header, so they must be recognised as padding and not
    // rejected as an item with an invalid key.
    padded.insert(padded.end(), 12, 0);
    GPMF_stream ms;
    EXPECT_EQ(GPMF_Init(&ms, padded.data(), uint32_t(padded.size())), GPMF_OK);
    EXPECT_EQ(GPMF_FindNext(&ms, GPMF_Key("GPS5"), GPMF_RECURSE_LEVELS), GPMF_OK);
}

TEST(GpmfParser, NestingUpToTheLimitIsAccepted)
{
    Bytes deep = item("LEAF", 'L', 4, 1, longs({9}));
    // One wrapper fewer than in the rejected case: fifteen put LEAF on level 15, the last one
    // allowed. The two tests together pin the limit from both sides.
    for ( uint32_t i = 0; i + 1 < GPMF_NEST_LIMIT; ++i )
        deep = nest("NEST", {deep});
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, deep.data(), uint32_t(deep.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("LEAF"), GPMF_RECURSE_LEVELS), GPMF_OK);
    uint32_t v = 0;
    ASSERT_EQ(GPMF_ScaledData(&ms, &v, sizeof v, 0, 1, GPMF_TYPE_UNSIGNED_LONG), GPMF_OK);
    EXPECT_EQ(v, 9u);
}

TEST(GpmfParser, IntegerOutputSaturates)
{
    // Neither value fits an int32_t: -2^35 is -34359738368, far below INT32_MIN. Converting such a
    // double with a plain cast is undefined in C++, so the parser has to clamp to the nearest
    // limit first.
    const Bytes payload = nest("STRM", {item("BIGV", 'd', 8, 2,
                                             {0x7f, 0xf0, 0, 0, 0, 0, 0, 0,     // +inf
                                              0xc2, 0x20, 0, 0, 0, 0, 0, 0})}); // -2^35
    GPMF_stream ms;
    ASSERT_EQ(GPMF_Init(&ms, payload.data(), uint32_t(payload.size())), GPMF_OK);
    ASSERT_EQ(GPMF_FindNext(&ms, GPMF_Key("BIGV"), GPMF_RECURSE_LEVELS), GPMF_OK);
    int32_t v[2];
    ASSERT_EQ(GPMF_ScaledData(&ms, v, sizeof v, 0, 2, GPMF_TYPE_SIGNED_LONG), GPMF_OK);
    EXPECT_EQ(v[0], INT32_MAX);
    EXPECT_EQ(v[1], INT32_MIN);
}

} // namespace
