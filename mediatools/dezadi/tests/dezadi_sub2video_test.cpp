// Subtitles drawn on a video canvas for filtergraphs, through the real command line: DVD
// subtitles written by our own generator (make_bitmap_subs, beside an FFV1 video) are
// overlaid on the video and decoded to raw RGB frames, whose pixels are checked where a
// subtitle is shown and where it is not; text subtitles leave the video as it was.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace dezadi_test;

namespace {

// What make_bitmap_subs writes: 50 grey frames of 160x120 at 25 per second, a red
// rectangle at (20, 20) 40x30 from 0.4 s to 1.0 s, a green one at (90, 60) 40x30 from 1.2 s
// to 1.6 s.
constexpr int kWidth = 160, kHeight = 120;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

std::string bitmap_subtitle_file(const std::string& folder)
{
    std::string path = folder + "/subs.mkv";
    Result r = run_shell(
        quote(std::string(KV_BINARY_DIR) + "/bin/make_bitmap_subs") + " " + quote(path), folder);
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Colour
{
    grey,
    red,
    green,
    other
};

Colour colour_at(const std::string& frames, int frame, int x, int y)
{
    size_t at = static_cast<size_t>(frame) * kFrameBytes + static_cast<size_t>(y * kWidth + x) * 3;
    int r = static_cast<unsigned char>(frames[at]), g = static_cast<unsigned char>(frames[at + 1]),
        b = static_cast<unsigned char>(frames[at + 2]);
    auto near = [](int v, int want) { return v > want - 20 && v < want + 20; };
    if ( near(r, 130) && near(g, 130) && near(b, 130) )
        return Colour::grey;
    if ( r > 200 && g < 60 && b < 60 )
        return Colour::red;
    if ( g > 200 && r < 60 && b < 60 )
        return Colour::green;
    return Colour::other;
}

const char* const overlay_graph = "[0:v][0:s]overlay[v]";

// One letter per frame: R where the red rectangle shows, G where the green one does, . where
// the video is bare, ? for anything else.
std::string shown_rectangles(const std::string& frames)
{
    std::string shown;
    for ( size_t n = 0; n < frames.size() / kFrameBytes; n++ )
    {
        const int frame = static_cast<int>(n);
        Colour red = colour_at(frames, frame, 40, 35), green = colour_at(frames, frame, 110, 75);
        if ( colour_at(frames, frame, 5, 5) != Colour::grey )
            shown += '?';
        else if ( red == Colour::red && green == Colour::grey )
            shown += 'R';
        else if ( red == Colour::grey && green == Colour::green )
            shown += 'G';
        else
            shown += red == Colour::grey && green == Colour::grey ? '.' : '?';
    }
    return shown;
}

TEST(DezadiSub2video, BitmapSubtitlesShowOnTheCanvasWhileTheyLast)
{
    struct Case
    {
        std::vector<std::string> input_options;
        const char* canvas_message;
        bool green_fits;
        std::string shown; // per output frame
    };
    const std::string dots(50, '.');
    const Case cases[] = {
        {{},
         "sub2video: using 160x120 canvas",
         true,
         dots.substr(0, 10) + std::string(15, 'R') + dots.substr(0, 5) + std::string(10, 'G') +
             dots.substr(0, 10)},
        // The green rectangle does not fit a smaller canvas: it is left out with a warning.
        {{"-canvas_size", "100x80"},
         "sub2video: using 100x80 canvas",
         false,
         dots.substr(0, 10) + std::string(15, 'R') + dots.substr(0, 25)},
        // The canvas starts and ends with the input's window, the red subtitle already shown.
        {{"-ss", "0.5", "-t", "1"},
         "sub2video: using 160x120 canvas",
         true,
         std::string(12, 'R') + dots.substr(0, 5) + std::string(8, 'G')},
    };
    for ( const Case& c : cases )
    {
        std::string folder = fresh_folder("sub2video");
        std::vector<std::string> args = {"-v", "verbose"};
        args.insert(args.end(), c.input_options.begin(), c.input_options.end());
        args.insert(args.end(),
                    {"-i", bitmap_subtitle_file(folder), "-filter_complex", overlay_graph, "-map",
                     "[v]", "-f", "rawvideo", "-pix_fmt", "rgb24", "out.rgb"});
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, c.canvas_message)) << r.err;
        EXPECT_EQ(contains(r.err, "sub2video: rectangle (90 60 40 30) overflowing 100 80"),
                  !c.green_fits)
            << r.err;
        std::string frames = file_bytes(folder + "/out.rgb");
        EXPECT_EQ(frames.size() % kFrameBytes, 0u);
        EXPECT_EQ(shown_rectangles(frames), c.shown);
    }
}

// The subtitles copied beside the overlaid video are not disturbed by the canvas heartbeats.
TEST(DezadiSub2video, EncodedWithTheSubtitleStreamCopiedBeside)
{
    std::string folder = fresh_folder("sub2video_copy");
    Result r = dezadi({"-i", bitmap_subtitle_file(folder), "-filter_complex", overlay_graph, "-map",
                       "[v]", "-map", "0:s", "-c:v", "libx264", "-preset", "ultrafast", "-c:s",
                       "copy", "out.mkv"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/out.mkv"), "50");
    EXPECT_EQ(mediainfo("Text;%Format%", folder + "/out.mkv"), "VobSub");
}

// Text subtitles have no pictures: the canvas stays empty and the video comes out as it was.
// A subtitle file has no video to take the canvas size from.
TEST(DezadiSub2video, TextSubtitlesLeaveTheVideoUnchanged)
{
    std::string folder = fresh_folder("sub2video_text");
    Result r = dezadi({"-v", "verbose", "-i", media("av.mkv"), "-i", media("subs.srt"),
                       "-filter_complex", "[0:v][1:s]overlay[v]", "-map", "[v]", "-f", "rawvideo",
                       "-pix_fmt", "rgb24", "overlaid.rgb"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "sub2video: using 720x576 canvas")) << r.err;
    EXPECT_TRUE(contains(r.err, "sub2video: non-bitmap subtitle")) << r.err;
    Result plain = dezadi(
        {"-i", media("av.mkv"), "-an", "-f", "rawvideo", "-pix_fmt", "rgb24", "plain.rgb"}, folder);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string overlaid = file_bytes(folder + "/overlaid.rgb");
    EXPECT_EQ(overlaid.size(), kFrameBytes * 50);
    EXPECT_TRUE(overlaid == file_bytes(folder + "/plain.rgb"));
}

} // namespace
