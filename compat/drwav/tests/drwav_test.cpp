/*
 * Checks the WAV reader against images assembled byte by byte, a file produced by the sox tool and
 * a directory of stored inputs. The helpers nest: fmt_body and raw samples go into chunk, the
 * chunks go into riff, and open_image opens the result and reads it at once. The cases cover chunk
 * skipping, sample conversion, damaged input and closing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "compat/drwav/drwav.hpp"

namespace {

// Appends the low byte first. Negative values work through their two's complement bits: -1000 is
// written as 18 FC.
void put16(std::string& s, int v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v)
{
    for ( int i = 0; i < 4; ++i )
        s += char((v >> (8 * i)) & 0xFF);
}

// The size field counts the body without its pad byte, so "odd" is stored with size 3 but takes 4
// bytes.
std::string chunk(const char* id, const std::string& body)
{
    std::string s = id;
    put32(s, body.size());
    s += body;
    if ( body.size() % 2 )
        s += '\0';
    return s;
}

// Builds a 16-byte body, or a 40-byte one when extensible. In the extensible form tag is ignored
// and sub_tag carries the encoding.
std::string fmt_body(int tag, int channels, int rate, int bits, bool extensible = false,
                     int sub_tag = 1)
{
    std::string f;
    put16(f, extensible ? 0xFFFE : tag);
    put16(f, channels);
    put32(f, rate);
    int block = channels * ((bits + 7) / 8);
    put32(f, rate * block);
    put16(f, block);
    put16(f, bits);
    if ( extensible )
    {
        // The number of extension bytes that follow: 2 + 4 + 2 + 14 = 22.
        put16(f, 22);
        put16(f, bits);
        put32(f, 0);
        put16(f, sub_tag);
        f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return f;
}

std::string riff(const std::string& chunks)
{
    std::string s = "RIFF";
    put32(s, 4 + chunks.size());
    return s + "WAVE" + chunks;
}

// The wav member points into the image string given to open_image. Once that string is gone only
// the fields and frames may be used, not further reads.
struct opened
{
    drwav wav;
    bool ok;
    std::vector<drwav_int16> frames;
};

opened open_image(const std::string& image, drwav_uint64 want = 100)
{
    opened o;
    o.ok = drwav_init_memory_ex(&o.wav, image.data(), image.size(), nullptr, nullptr, 0, nullptr);
    if ( o.ok )
    {
        // The reader writes through a bare pointer, so room for want frames must exist first; the
        // next line cuts the vector to the frames delivered.
        o.frames.assign(want * o.wav.channels, 0);
        o.frames.resize(drwav_read_pcm_frames_s16(&o.wav, want, o.frames.data()) * o.wav.channels);
    }
    return o;
}

TEST(DrWav, SkipsUnknownChunksWithTheirPadByte)
{
    std::string data;
    for ( int v : {1000, -1000, 32767, -32768} )
        put16(data, v);
    // The JUNK and LIST bodies have odd sizes. Without skipping their pad bytes the next header
    // would be read one byte early and its id would not match.
    const std::string image =
        riff(chunk("JUNK", "odd") + chunk("fmt ", fmt_body(1, 2, 16000, 16)) +
             chunk("LIST", "abcde") + chunk("data", data) + chunk("id3 ", "tail"));
    opened o = open_image(image);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wav.channels, 2);
    EXPECT_EQ(o.wav.sampleRate, 16000u);
    EXPECT_EQ(o.wav.bitsPerSample, 16);
    EXPECT_EQ(o.wav.translatedFormatTag, DR_WAVE_FORMAT_PCM);
    // Only the 8 bytes of the data chunk count, at 4 bytes per frame; the chunk after it must not
    // add to the total.
    EXPECT_EQ(o.wav.totalPCMFrameCount, 2u);
    EXPECT_EQ(o.frames, (std::vector<drwav_int16>{1000, -1000, 32767, -32768}));
    drwav_uninit(&o.wav);
}

TEST(DrWav, ReportsAndConvertsOtherFormats)
{
    struct format_case
    {
        std::string fmt;
        std::string data;
        drwav_uint16 tag;
        drwav_uint16 bits;
        std::vector<drwav_int16> expected;
    };
    std::string f32;
    // These cover rounding (0.5), the lower bound (-1.0) and clamping (2.0).
    for ( float v : {0.5f, -1.0f, 2.0f} )
        f32.append(reinterpret_cast<const char*>(&v), 4);
    std::string f64;
    for ( double v : {std::nan(""), -std::numeric_limits<double>::infinity()} )
    {
        f64.append(reinterpret_cast<const char*>(&v), 8);
    }
    const std::vector<format_case> cases = {
        {fmt_body(1, 1, 8000, 8),
         std::string("\x80\xFF\x00", 3),
         DR_WAVE_FORMAT_PCM,
         8,
         {0, 32512, -32768}},
        {fmt_body(1, 1, 16000, 24),
         std::string("\x00\x34\x12\x00\x00\x80", 6),
         DR_WAVE_FORMAT_PCM,
         24,
         {0x1234, -32768}},
        {fmt_body(3, 1, 44100, 32), f32, DR_WAVE_FORMAT_IEEE_FLOAT, 32, {16384, -32767, 32767}},
        {fmt_body(0, 1, 16000, 32, true, 3),
         f32,
         DR_WAVE_FORMAT_IEEE_FLOAT,
         32,
         {16384, -32767, 32767}},
        {fmt_body(0, 1, 16000, 16, true, 1),
         std::string("\x01\x02", 2),
         DR_WAVE_FORMAT_PCM,
         16,
         {0x0201}},
        {fmt_body(3, 1, 16000, 64),
         f64,
         DR_WAVE_FORMAT_IEEE_FLOAT,
         64,
         {0, -32767}}, // NaN reads as silence
        {fmt_body(7, 1, 8000, 8), std::string("\xFF\x00", 2), DR_WAVE_FORMAT_MULAW, 8, {0, -32124}},
    };
    for ( const format_case& c : cases )
    {
        // The image is a temporary that ends with this statement. That is enough, because
        // open_image has already read the frames and the checks below use only copied values.
        opened o = open_image(riff(chunk("fmt ", c.fmt) + chunk("data", c.data)));
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.wav.translatedFormatTag, c.tag);
        EXPECT_EQ(o.wav.bitsPerSample, c.bits);
        EXPECT_EQ(o.frames, c.expected);
        drwav_uninit(&o.wav);
    }
}

TEST(DrWav, DamagedImagesAreRefusedOrCut)
{
    std::string data;
    for ( int i = 0; i < 10; ++i )
        put16(data, i);
    const std::string good = riff(chunk("fmt ", fmt_body(1, 1, 16000, 16)) + chunk("data", data));
    // A data chunk that claims more than is there is cut to what is there.
    opened cut = open_image(good.substr(0, good.size() - 5));
    ASSERT_TRUE(cut.ok);
    // The header claims 20 bytes but 15 remain, which holds 7 whole frames of 2 bytes.
    EXPECT_EQ(cut.wav.totalPCMFrameCount, 7u);
    EXPECT_EQ(cut.frames.size(), 7u);
    drwav_uninit(&cut.wav);

    // In the good image the format chunk fills bytes 12 to 35. A cut at 30 leaves 10 of its 16
    // body bytes, and a cut at 36 leaves no further header to read.
    const std::vector<std::string> refused = {
        "",
        "RIFF",
        good.substr(0, 30),      // inside the format chunk
        good.substr(0, 36),      // no data chunk
        "RIFX" + good.substr(4), // not RIFF
        riff(chunk("data", data) + chunk("fmt ", fmt_body(1, 1, 16000, 16))), // data before format
        riff(chunk("fmt ", fmt_body(1, 0, 16000, 16)) + chunk("data", data)), // no channels
        riff(chunk("fmt ", std::string(10, '\0')) + chunk("data", data)),     // short format chunk
    };
    for ( const std::string& image : refused )
    {
        drwav wav;
        EXPECT_FALSE(
            drwav_init_memory_ex(&wav, image.data(), image.size(), nullptr, nullptr, 0, nullptr))
            << image.size();
    }
}

TEST(DrWav, ReadsFilesWrittenBySox)
{
    // The process id keeps test runs at the same time from sharing a directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("drwav-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tone.wav").string();
    const std::string cmd =
        "sox -n -r 44100 -c 2 -b 24 '" + path + "' synth 0.5 sine 440 2>/dev/null";
    // The sox command must be installed; otherwise the test stops here.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    drwav wav;
    ASSERT_TRUE(drwav_init_file_ex(&wav, path.c_str(), nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 44100u);
    EXPECT_EQ(wav.bitsPerSample, 24);
    // Half a second at 44100 frames per second.
    EXPECT_EQ(wav.totalPCMFrameCount, 22050u);
    std::vector<drwav_int16> frames(2 * 22050);
    EXPECT_EQ(drwav_read_pcm_frames_s16(&wav, 22050, frames.data()), 22050u);
    int peak = 0;
    for ( drwav_int16 s : frames )
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 10000); // sox's full-scale sine, not silence
    drwav_uninit(&wav);
    EXPECT_FALSE(
        drwav_init_file_ex(&wav, (dir / "absent.wav").c_str(), nullptr, nullptr, 0, nullptr));
    std::filesystem::remove_all(dir);
}

// Inputs the fuzzer once found troublesome; each must open (or be refused) and read cleanly.
TEST(DrWav, FuzzRegressionsReadCleanly)
{
    // There is no expected result to compare: a case passes when opening, reading and closing
    // finish without a crash or a sanitizer report.
    for ( const auto& entry : std::filesystem::directory_iterator(KV_TEST_DATA_DIR) )
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string image((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // Up to 65536 frames are requested, so long inputs pass through several of the reader's
        // 4096-frame steps.
        opened o = open_image(image, 1 << 16);
        if ( o.ok )
            drwav_uninit(&o.wav);
    }
}

} // namespace
