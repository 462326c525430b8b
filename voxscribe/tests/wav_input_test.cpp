/*
 * Checks the WAV reading, the mapping of times to samples and the speaker estimate on data made in
 * memory. pcm16_image builds a complete WAV file as a string with put16 and put32, and read_wav
 * accepts such a string in place of a file name. The remaining tests work on plain sample vectors.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "voxscribe/wav_input.hpp"

namespace {

// WAV numbers are little-endian, low byte first. A negative sample gives its two's complement
// bytes: -32768 becomes 00 80.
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

// A 16 kHz 16-bit PCM image with the given interleaved samples.
std::string pcm16_image(int channels, const std::vector<int>& samples)
{
    std::string data;
    for ( int v : samples )
        put16(data, v);
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    put32(s, 36 + data.size());
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, channels);
    put32(s, 16000);
    put32(s, 16000 * 2 * channels);
    put16(s, 2 * channels);
    put16(s, 16);
    s += "data";
    put32(s, data.size());
    return s + data;
}

TEST(WavInput, ImagesHeldInTheNameAreRecognised)
{
    const std::string image = pcm16_image(1, {0, 16384, -32768, 32767});
    EXPECT_TRUE(is_wav_buffer(image));
    // One byte short of its stated size, the string no longer counts as an image.
    EXPECT_FALSE(is_wav_buffer(image.substr(0, image.size() - 1)));
    EXPECT_FALSE(is_wav_buffer("RIFF\x04\0\0\0WAV"));
    EXPECT_FALSE(is_wav_buffer("talk.wav"));

    std::vector<float> mono;
    std::vector<std::vector<float>> channels;
    ASSERT_TRUE(read_wav(image, mono, channels, false));
    // Samples are divided by 32768, so -32768 becomes exactly -1 while 32767 stays just below 1.
    EXPECT_EQ(mono, (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
    EXPECT_TRUE(channels.empty());
}

TEST(WavInput, StereoIsMixedOrKeptPerChannel)
{
    const std::string image = pcm16_image(2, {16384, 0, -16384, -16384, 32767, -32768});
    std::vector<float> mixed;
    std::vector<std::vector<float>> channels;
    ASSERT_TRUE(read_wav(image, mixed, channels, false));
    // Mixing takes the mean of the pair: 32767 and -32768 add up to -1, which gives -1/65536.
    EXPECT_EQ(mixed, (std::vector<float>{0.25f, -0.5f, -1.0f / 65536.0f}));
    ASSERT_TRUE(read_wav(image, mixed, channels, true));
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0], (std::vector<float>{0.5f, -0.5f, 32767.0f / 32768.0f}));
    EXPECT_EQ(channels[1], (std::vector<float>{0.0f, -0.5f, -1.0f}));
}

TEST(WavInput, TimestampsMapToSamplesWithinTheAudio)
{
    EXPECT_EQ(timestamp_to_sample(0, 1000, 16000), 0);
    EXPECT_EQ(timestamp_to_sample(1, 1000, 16000), 160);
    // 100 units of 10 ms would be sample 16000; the result is held at the last valid index.
    EXPECT_EQ(timestamp_to_sample(100, 1000, 16000), 999);
    EXPECT_EQ(timestamp_to_sample(-5, 1000, 16000), 0);
}

TEST(WavInput, SpeakerNeedsMoreThanATenthMoreEnergy)
{
    // 0.54 against 0.5 is 8 percent louder, below the tenth needed. Summed squares would differ by
    // about 17 percent, so the comparison must rest on absolute values.
    const std::vector<float> loud(3200, 0.5f), quiet(3200, 0.1f), slightly(3200, 0.54f);
    struct speaker_case
    {
        std::vector<float> left, right;
        std::int64_t t0, t1;
        const char* id;
    };
    // An empty span and one past the end of the audio leave nothing to compare, which gives "?".
    const std::vector<speaker_case> cases = {
        {loud, quiet, 0, 10, "0"},    {quiet, loud, 0, 10, "1"}, {loud, loud, 0, 10, "?"},
        {slightly, loud, 0, 10, "?"}, {loud, quiet, 5, 5, "?"},  {loud, quiet, 500, 900, "?"},
    };
    for ( const speaker_case& c : cases )
    {
        const std::vector<std::vector<float>> ch{c.left, c.right};
        EXPECT_EQ(estimate_diarization_speaker(ch, c.t0, c.t1, true), c.id);
        EXPECT_EQ(estimate_diarization_speaker(ch, c.t0, c.t1, false),
                  std::string("(speaker ") + c.id + ")");
    }
}

} // namespace
