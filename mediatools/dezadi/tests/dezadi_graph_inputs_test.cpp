// Which input streams the inputs of a -filter_complex description take, seen in what the
// program writes: each unlabelled input takes a stream of its own, labelled ones the stream
// they name.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

using namespace dezadi_test;

namespace {

// dezadi with the words in folder, with a limit that only catches a hang.
Result dezadi_run(std::vector<std::string> args, const std::string& folder)
{
    args.insert(args.begin(), {dezadi_binary(), "-hide_banner", "-v", "error", "-y"});
    return kelvane::test::run_program(args, {folder, "/dev/null", run_seconds});
}

// The file's pictures as 8-bit RGB, decoded by the program itself.
std::string rgb_pixels(const std::string& file, const std::string& folder)
{
    Result r =
        dezadi_run({"-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "pixels.rgb"}, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    return kelvane::test::slurp(folder + "/pixels.rgb");
}

// The pixel at (x, y) of picture `frame` of a run of width-wide RGB pictures, as "r,g,b"
// rounded to the nearest of 0 and 255 ("?" outside).
std::string pixel(const std::string& rgb, int width, int height, int frame, int x, int y)
{
    size_t at = ((size_t(frame) * height + y) * width + x) * 3;
    if ( at + 3 > rgb.size() )
        return "?";
    std::string text;
    for ( int c = 0; c < 3; c++ )
        text += std::string(c ? "," : "") + (uint8_t(rgb[at + c]) > 127 ? "255" : "0");
    return text;
}

// The amplitude of the frequency in mono 16-bit sound (full scale 1.0), by Goertzel's sum.
double amplitude_at(const std::string& pcm, double frequency, int rate)
{
    size_t n = pcm.size() / 2;
    double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for ( size_t i = 0; i < n; i++ )
    {
        int16_t sample;
        std::memcpy(&sample, pcm.data() + 2 * i, 2);
        double s0 = sample / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return n ? 2 * std::sqrt(std::max(power, 0.0)) / n : 0;
}

const std::vector<std::string> red_and_blue = {"-f", "lavfi", "-i", "color=red:s=64x64:d=1",
                                               "-f", "lavfi", "-i", "color=blue:s=32x32:d=1"};

std::vector<std::string> with(std::vector<std::string> first, std::vector<std::string> rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

using Check = std::function<void(const std::string& output, const std::string& folder)>;

// The one picture written is width x height, with these colours 5 pixels in from its top left
// and its bottom right corners.
Check one_picture(int width, int height, const char* top_left, const char* bottom_right)
{
    return [=](const std::string& out, const std::string& folder) {
        std::string rgb = rgb_pixels(out, folder);
        ASSERT_EQ(rgb.size(), size_t(width) * height * 3);
        EXPECT_EQ(pixel(rgb, width, height, 0, 5, 5), top_left);
        EXPECT_EQ(pixel(rgb, width, height, 0, width - 5, height - 5), bottom_right);
    };
}

struct GraphInputCase
{
    const char* name;
    std::vector<std::string> args; // the output last
    Check check;
};

const GraphInputCase graph_input_cases[] = {
    // The small blue picture of the second input lies over the top left corner of the red.
    {"unlabelled_overlay_takes_both_inputs",
     with(red_and_blue, {"-filter_complex", "overlay", "-frames:v", "1", "out.png"}),
     one_picture(64, 64, "0,0,255", "255,0,0")},
    // A labelled input takes its stream first: the unlabelled pad after it takes the next.
    {"unlabelled_input_after_a_labelled_one",
     with(red_and_blue,
          {"-filter_complex", "[0:v]hflip[base];[base]overlay", "-frames:v", "1", "out.png"}),
     one_picture(64, 64, "0,0,255", "255,0,0")},
    // Labelled inputs take the streams they name: the red picture covers the blue one.
    {"labelled_inputs_as_named",
     with(red_and_blue, {"-filter_complex", "[1:v][0:v]overlay", "-frames:v", "1", "out.png"}),
     one_picture(32, 32, "255,0,0", "255,0,0")},
    {"unlabelled_amix_holds_both_tones",
     {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-f", "lavfi", "-i",
      "sine=frequency=1000:duration=1", "-filter_complex", "amix=inputs=2", "-ac", "1", "-ar",
      "44100", "-f", "s16le", "out.raw"},
     [](const std::string& out, const std::string& folder) {
         std::string pcm = kelvane::test::slurp(folder + "/" + out);
         ASSERT_GT(pcm.size(), 44100u);
         // Each tone is mixed at half its level of 1/8.
         EXPECT_GT(amplitude_at(pcm, 440, 44100), 0.03);
         EXPECT_GT(amplitude_at(pcm, 1000, 44100), 0.03);
         EXPECT_LT(amplitude_at(pcm, 700, 44100), 0.005);
     }},
    // Ten red pictures, then ten blue ones.
    {"unlabelled_concat_joins_both_files",
     {"-i", "red.mkv", "-i", "blue.mkv", "-filter_complex", "concat=n=2:v=1:a=0", "-f", "rawvideo",
      "-pix_fmt", "rgb24", "out.rgb"},
     [](const std::string& out, const std::string& folder) {
         std::string rgb = kelvane::test::slurp(folder + "/" + out);
         ASSERT_EQ(rgb.size(), 20u * 16 * 16 * 3);
         EXPECT_EQ(pixel(rgb, 16, 16, 0, 8, 8), "255,0,0");
         EXPECT_EQ(pixel(rgb, 16, 16, 19, 8, 8), "0,0,255");
     }},
    // A label's specifier is read as -map reads one: by disposition, the second (blue) video
    // stream of the file, the default one.
    {"labelled_input_by_disposition",
     {"-i", "pair.mkv", "-filter_complex", "[0:v:disp:default]null", "-frames:v", "1", "out.png"},
     one_picture(16, 16, "0,0,255", "0,0,255")},
};

class DezadiGraphInputs : public testing::TestWithParam<GraphInputCase>
{};

TEST_P(DezadiGraphInputs, EachInputTakesItsOwnStream)
{
    const GraphInputCase& c = GetParam();
    std::string folder = fresh_folder("graphin");
    for ( const char* colour : {"red", "blue"} )
    {
        Result made =
            dezadi_run({"-f", "lavfi", "-i", std::string("color=") + colour + ":s=16x16:r=25:d=0.4",
                        "-c:v", "ffv1", std::string(colour) + ".mkv"},
                       folder);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    // Both pictures in one file, the blue one its default video stream.
    Result paired =
        dezadi_run({"-i", "red.mkv", "-i", "blue.mkv", "-map", "0", "-map", "1", "-c", "copy",
                    "-disposition:v:0", "0", "-disposition:v:1", "default", "pair.mkv"},
                   folder);
    ASSERT_EQ(paired.status, 0) << paired.err;
    Result r = dezadi_run(c.args, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    c.check(c.args.back(), folder);
}

INSTANTIATE_TEST_SUITE_P(Graphs, DezadiGraphInputs, testing::ValuesIn(graph_input_cases),
                         [](const testing::TestParamInfo<GraphInputCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
