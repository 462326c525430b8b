// The player's arithmetic that the command line cannot show exactly: where a picture lands
// in the window, the default window size and the volume steps.
#include <gtest/gtest.h>

#include "mediatools/reeler/audio_output.h"
#include "mediatools/reeler/display.h"

namespace reeler {
namespace {

TEST(DisplayRect, PictureIsFittedAndCentred)
{
    struct Case
    {
        int area_w, area_h, pic_w, pic_h;
        AVRational sar;
        SDL_Rect want;
    } cases[] = {
        // Letterbox: a 16:9 picture in a 4:3 area.
        {640, 480, 1920, 1080, {1, 1}, {0, 60, 640, 360}},
        // Pillarbox, width rounded down to even.
        {640, 480, 300, 480, {1, 1}, {170, 0, 300, 480}},
        // A sample aspect ratio that is not positive counts as square pixels.
        {640, 480, 1920, 1080, {0, 1}, {0, 60, 640, 360}},
        {640, 480, 1920, 1080, {-4, 3}, {0, 60, 640, 360}},
        // Never smaller than one pixel.
        {1, 1, 1920, 2, {1, 1}, {0, 0, 1, 1}},
    };
    for ( const Case& c : cases )
    {
        SDL_Rect r = compute_display_rect(0, 0, c.area_w, c.area_h, c.pic_w, c.pic_h, c.sar);
        EXPECT_EQ(r.x, c.want.x) << c.pic_w << "x" << c.pic_h;
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(DisplayRect, DefaultWindowFollowsThePicture)
{
    g_options.screen_width = g_options.screen_height = 0;
    fit_default_window_size(1280, 720, AVRational{4, 3});
    EXPECT_EQ(g_display.default_width, 1706);
    EXPECT_EQ(g_display.default_height, 720);
    g_options.screen_width = 640;
    fit_default_window_size(1280, 720, AVRational{1, 1});
    EXPECT_EQ(g_display.default_width, 640);
    EXPECT_EQ(g_display.default_height, 360);
    g_options.screen_width = 0;
}

TEST(Volume, StepsOfThreeQuartersOfADecibel)
{
    std::vector<int> down;
    for ( int v = 128, i = 0; i < 5; i++ )
        down.push_back(v = next_volume_step(v, -1));
    EXPECT_EQ(down, (std::vector<int>{117, 107, 98, 90, 83}));
    EXPECT_EQ(next_volume_step(0, 1), 1);
    EXPECT_EQ(next_volume_step(1, -1), 0);
    EXPECT_EQ(next_volume_step(1, 1), 2);
    EXPECT_EQ(next_volume_step(128, 1), 128);
    EXPECT_EQ(next_volume_step(0, -1), 0);
}

} // namespace
} // namespace reeler
