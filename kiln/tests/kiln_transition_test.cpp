// Transitions between tracks, several at once: the pictures and the sound that come out.
#include "kiln_run.h"

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

using kiln_test::Folder;
using kiln_test::Result;

namespace {

constexpr int kSamplesPerFrame = 48000 / 25;

class Transitions : public Folder
{
protected:
    // A tone of `frames` frames at 25 fps in 16-bit stereo at 48 kHz, amplitude half of full.
    // Its frequency is a multiple of 25 Hz, so every frame holds whole cycles of it.
    void make_tone(const std::string& name, int hertz, int frames) const
    {
        Result r = shell("gst-launch-1.0 -q audiotestsrc freq=" + std::to_string(hertz) +
                         " volume=0.5 samplesperbuffer=" + std::to_string(kSamplesPerFrame) +
                         " num-buffers=" + std::to_string(frames) +
                         " ! audio/x-raw,rate=48000,channels=2,format=S16LE ! wavenc ! "
                         "filesink location=" +
                         name);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // For each frame of the rendered sound, the level of each tone against a full one.
    std::vector<std::vector<double>> tone_levels(const std::string& words,
                                                 const std::vector<int>& hertz)
    {
        Result r = kiln("-profile qvga_25 " + words + " -consumer avformat:out.wav vn=1 -silent");
        EXPECT_EQ(r.status, 0) << words << "\n" << r.err;
        std::string data = kiln_test::read_file(path("out.wav"));
        size_t at = data.find("data");
        std::vector<std::vector<double>> frames;
        if ( at == std::string::npos )
            return frames;
        at += 8;
        const size_t frame_bytes = size_t(kSamplesPerFrame) * 4;
        for ( ; at + frame_bytes <= data.size(); at += frame_bytes )
        {
            std::vector<double> levels;
            for ( int f : hertz )
            {
                std::complex<double> sum;
                for ( int n = 0; n < kSamplesPerFrame; ++n )
                {
                    size_t k = at + size_t(n) * 4; // the left channel
                    auto v = int16_t(uint8_t(data[k]) | (uint8_t(data[k + 1]) << 8));
                    sum += double(v) * std::polar(1.0, -2 * std::numbers::pi * f * n / 48000.0);
                }
                levels.push_back(2 * std::abs(sum) / kSamplesPerFrame / (0.5 * 32767));
            }
            frames.push_back(levels);
        }
        return frames;
    }

    std::vector<int> lumas(const std::string& words)
    {
        Result r = kiln("-profile qvga_25 " + words +
                        " -consumer avformat:out.yuv f=rawvideo vcodec=rawvideo an=1 -silent");
        EXPECT_EQ(r.status, 0) << words << "\n" << r.err;
        return centre_luma("out.yuv", 320, 240);
    }
};

// The weight of a transition from `in` to `out` at a frame: 1/(n+1) up to n/(n+1).
double weight(int frame, int in, int out)
{
    return double(frame - in + 1) / (out - in + 2);
}

// Pictures: transitions into one track fade one after another, in the order given, each from
// the picture shown up to its a_track into what the ones before it left.
TEST_F(Transitions, PicturesOfTwoTransitionsIntoOneTrack)
{
    const double grey = lumas("colour:grey out=0").at(0), black = 16, white = 235;
    auto fade = [](double a, double b, double w) { return a + (b - a) * w; };
    const std::string tracks =
        "colour:black out=5 -track colour:grey out=5 -track colour:white out=5 ";
    // Both over frames 0 to 3.
    std::vector<int> both = lumas(tracks + "-transition luma a_track=0 b_track=2 in=0 out=3 "
                                           "-transition luma a_track=1 b_track=2 in=0 out=3");
    ASSERT_EQ(both.size(), 6u);
    for ( int f = 0; f < 4; ++f )
    {
        double w = weight(f, 0, 3);
        EXPECT_NEAR(both[size_t(f)], fade(grey, fade(black, white, w), w), 2) << f;
    }
    EXPECT_EQ(both[4], 235);
    // Overlapping on frames 2 and 3 only: alone each fades from its own start.
    std::vector<int> overlapping =
        lumas(tracks + "-transition luma a_track=0 b_track=2 in=0 out=3 "
                       "-transition luma a_track=1 b_track=2 in=2 out=5");
    ASSERT_EQ(overlapping.size(), 6u);
    for ( int f = 0; f < 6; ++f )
    {
        double expected = white;
        if ( f <= 3 )
            expected = fade(black, white, weight(f, 0, 3));
        if ( f >= 2 )
            expected = fade(grey, expected, weight(f, 2, 5));
        EXPECT_NEAR(overlapping[size_t(f)], expected, 2) << f;
    }
}

// Sound: each transition fades its a_track's sound out by its own weight; a track faded into
// comes in by the weights of all that run into it; a transition into a track without sound
// there fades out into silence; a track's sound leaves with its transition and then sounds on
// in the one it went into.
TEST_F(Transitions, SoundOfTransitionsSideBySideAndInChains)
{
    make_tone("a.wav", 400, 40);
    make_tone("b.wav", 1000, 40);
    make_tone("c.wav", 2500, 40);
    using Levels = std::function<std::vector<double>(int frame)>;
    struct Case
    {
        std::string words;
        int frames;
        Levels expected; // of a, b and c at a frame
    } cases[] = {
        // a and b both into c over frames 0 to 9.
        {"a.wav out=9 -track b.wav out=9 -track c.wav out=9 "
         "-transition mix a_track=0 b_track=2 in=0 out=9 "
         "-transition mix a_track=1 b_track=2 in=0 out=9",
         10,
         [](int f) {
             double w = weight(f, 0, 9);
             return std::vector<double>{1 - w, 1 - w, w * w};
         }},
        // a into b over 10 to 19, then b into c over 20 to 29, each where the two meet.
        {"a.wav out=19 -track -blank 10 b.wav out=19 -track -blank 20 c.wav out=19 "
         "-transition mix a_track=0 b_track=1 in=10 out=19 "
         "-transition mix a_track=1 b_track=2 in=20 out=29",
         40,
         [](int f) {
             if ( f < 10 )
                 return std::vector<double>{1, 0, 0};
             if ( f < 20 )
                 return std::vector<double>{1 - weight(f, 10, 19), weight(f, 10, 19), 0};
             if ( f < 30 )
                 return std::vector<double>{0, 1 - weight(f, 20, 29), weight(f, 20, 29)};
             return std::vector<double>{0, 0, 1};
         }},
        // The same with the second starting halfway through the first: what a hands to b
        // leaves with b.
        {"a.wav out=19 -track -blank 10 b.wav out=14 -track -blank 15 c.wav out=19 "
         "-transition mix a_track=0 b_track=1 in=10 out=19 "
         "-transition mix a_track=1 b_track=2 in=15 out=24",
         35,
         [](int f) {
             double ab = f >= 10 && f <= 19 ? weight(f, 10, 19) : f > 19 ? 1 : 0;
             double bc = f >= 15 && f <= 24 ? weight(f, 15, 24) : f > 24 ? 1 : 0;
             return std::vector<double>{f < 20 ? (1 - ab) * (1 - bc) : 0, ab * (1 - bc), bc};
         }},
        // Into a blank and a picture-only track: a fades out all the same.
        {"a.wav out=9 -track -blank 5 b.wav out=4 -transition mix in=0 out=9", 10,
         [](int f) {
             double w = weight(f, 0, 9);
             return std::vector<double>{1 - w, f < 5 ? 0 : w, 0};
         }},
        {"a.wav out=9 -video-track b.wav out=9 -transition mix in=0 out=9", 10,
         [](int f) {
             return std::vector<double>{1 - weight(f, 0, 9), 0, 0};
         }},
    };
    for ( auto& c : cases )
    {
        SCOPED_TRACE(c.words);
        auto levels = tone_levels(c.words, {400, 1000, 2500});
        ASSERT_EQ(levels.size(), size_t(c.frames));
        for ( int f = 0; f < c.frames; ++f )
        {
            std::vector<double> expected = c.expected(f);
            for ( size_t tone = 0; tone < 3; ++tone )
                EXPECT_NEAR(levels[size_t(f)][tone], expected[tone], 0.02)
                    << "frame " << f << ", tone " << tone;
        }
    }
}

} // namespace
