/*
 * Checks TraceWrapper against small generated images whose colours and areas are known in advance.
 * The tests make a job on the fixture's composition, run one tracing mode and compare the results
 * with the drawn geometry, within a tolerance for outlines and exactly for pixel rectangles.
 * Signal spies are attached before a trace starts, because progress is emitted during the call.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"
#include "editor/core/utils/quantize.hpp"
#include "flat_images.hpp"

using namespace kelvane;
using namespace kelvane::utils::trace;
using namespace kelvane::utils::trace::test;

namespace {

// Owns the document and composition that the jobs point into. A job keeps raw pointers to them, so
// wrappers are locals of a test and go before the fixture does.
class TraceWrapperTest : public testing::Test
{
protected:
    std::unique_ptr<TraceWrapper> job(const QImage& image)
    {
        return std::make_unique<TraceWrapper>(&comp, image, "picture");
    }

    /// An image of the size whose pixels run through count distinct opaque colours.
    static QImage many_colors(int w, int h, int count, int alpha = 255)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        for ( int y = 0; y < h; y++ )
            for ( int x = 0; x < w; x++ )
            {
                // Red repeats after 256 colours and green then moves on by 40, so the colours stay
                // distinct up to 8192 (green itself repeats after 32 steps). For example, c = 300
                // gives red 44, green 40, blue 52.
                int c = (y * w + x) % count;
                image.setPixelColor(x, y,
                                    QColor(c % 256, (c / 256) * 40 % 256, (c * 7) % 256, alpha));
            }
        return through_png(image);
    }

    static std::vector<QColor> forty_colors()
    {
        std::vector<QColor> colors;
        // The hues run from 0 to 351 in steps of 9, so none repeats; the value cycles through 100,
        // 140, 180 and 220.
        for ( int i = 0; i < 40; i++ )
            colors.push_back(QColor::fromHsv(i * 9, 200, 100 + (i % 4) * 40));
        return colors;
    }

    // Gives the common box and stores the summed area in area. Overlaps count twice in the sum, so
    // a box of 3 × 2 with an area of 6 shows an exact cover, however the rectangles are split.
    static QRectF united(const std::vector<QRectF>& rects, double* area)
    {
        QRectF box;
        *area = 0;
        for ( const QRectF& rect : rects )
        {
            box |= rect;
            *area += rect.width() * rect.height();
        }
        return box;
    }

    static QRectF bounds(const math::bezier::MultiBezier& beziers)
    {
        // Starts null: uniting with a null rectangle gives the other one, so the origin is not
        // drawn into the box.
        QRectF box;
        for ( const auto& bezier : beziers )
            box |= bezier.bounding_box();
        return box;
    }

    // Declared before comp, which takes its address and must be destroyed first.
    model::Document document;
    model::Composition comp{&document};
};

TEST_F(TraceWrapperTest, ImagesAreHeldAsRgba8888)
{
    QImage source(10, 20, QImage::Format_ARGB32);
    source.fill(Qt::red);
    auto wrapper = job(source);
    EXPECT_EQ(wrapper->image().format(), QImage::Format_RGBA8888);
    EXPECT_EQ(wrapper->size(), QSize(10, 20));
    EXPECT_EQ(wrapper->name(), "picture");
    EXPECT_EQ(wrapper->document(), &document);
}

TEST_F(TraceWrapperTest, PresetSuggestions)
{
    struct Case
    {
        const char* what;
        QImage image;
        TraceWrapper::Preset expected;
    };
    // These 200 colours would rule out Pixel, which needs fewer than 128. At alpha 60 they lie
    // below the threshold of 128 that preset_suggestion passes on, so only the opaque pixel set
    // below should count.
    QImage translucent = many_colors(100, 100, 200, 60);
    {
        // A few opaque pixels on top of many faint colours.
        QImage with_opaque = translucent.convertToFormat(QImage::Format_ARGB32);
        with_opaque.setPixelColor(0, 0, Qt::red);
        translucent = with_opaque;
    }
    // The sizes sit on both sides of the limits: 200 high fails the "below 128" test for Pixel,
    // 1024 wide is not over the first limit but fails the "below 1024" test for Flat, and 1025
    // wide returns before the colours are counted, so that image needs no drawn content. Of the
    // 5000 rare colours each covers just 18 of 90000 pixels, which keeps the edge-exclusion
    // palette under 32 entries.
    const std::vector<Case> cases = {
        {"small with 50 colours", many_colors(100, 100, 50), TraceWrapper::Pixel},
        {"one side not below 128", many_colors(100, 200, 50), TraceWrapper::Complex},
        {"faint pixels do not count", translucent, TraceWrapper::Pixel},
        {"few flat colours", flat_blocks(300, eight_colors()), TraceWrapper::Flat},
        {"exactly 1024 wide", flat_blocks(1024, eight_colors()), TraceWrapper::Complex},
        {"1025 wide", QImage(1025, 10, QImage::Format_ARGB32), TraceWrapper::Complex},
        {"many flat colours", flat_blocks(300, forty_colors()), TraceWrapper::Complex},
        {"many rare colours", many_colors(300, 300, 5000), TraceWrapper::Flat},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(job(c.image)->preset_suggestion(), c.expected) << c.what;
}

TEST_F(TraceWrapperTest, FlatPresetTracesEachColourArea)
{
    const auto colors_in = eight_colors();
    QImage image = flat_blocks(240, colors_in);
    auto wrapper = job(image);
    // A value the preset must overwrite: trace_preset sets its own options before it traces.
    wrapper->options().set_min_area(1);

    std::vector<QRgb> colors;
    std::vector<TraceWrapper::TraceResult> results;
    wrapper->trace_preset(TraceWrapper::Flat, 0, colors, results);

    EXPECT_EQ(wrapper->options().min_area(), 16);
    EXPECT_DOUBLE_EQ(wrapper->options().smoothness(), 0.75);
    EXPECT_EQ(colors, wrapper->eem_colors());
    ASSERT_EQ(colors.size(), colors_in.size());
    ASSERT_EQ(results.size(), colors.size());

    // Each block colour gives one outline around its block (cells of 80 pixels, blocks of 60).
    for ( std::size_t i = 1; i < colors_in.size(); i++ )
    {
        // Looked up by colour, since the palette need not follow the order of the input colours.
        auto found = std::find_if(results.begin(), results.end(),
                                  [&](const auto& r) { return r.color == colors_in[i]; });
        ASSERT_NE(found, results.end()) << colors_in[i].name().toStdString();
        EXPECT_EQ(found->color.alpha(), 255);
        EXPECT_TRUE(found->rects.empty());
        ASSERT_FALSE(found->bezier.empty());
        // Block numbers start at 0 for colour 1, three to a row. Colour 5 is block 4, in column 1
        // and row 1, so its outline is expected at (90, 90).
        int index = int(i) - 1;
        QRectF expected((index % 3) * 80 + 10, (index / 3) * 80 + 10, 60, 60);
        QRectF traced = bounds(found->bezier);
        EXPECT_NEAR(traced.left(), expected.left(), 1);
        EXPECT_NEAR(traced.top(), expected.top(), 1);
        EXPECT_NEAR(traced.width(), expected.width(), 1.5);
        EXPECT_NEAR(traced.height(), expected.height(), 1.5);
    }
}

TEST_F(TraceWrapperTest, ComplexPresetUsesOctreePalette)
{
    QImage image = flat_blocks(120, {Qt::white, Qt::red, Qt::blue, Qt::black});
    auto wrapper = job(image);
    std::vector<QRgb> colors;
    std::vector<TraceWrapper::TraceResult> results;
    wrapper->trace_preset(TraceWrapper::Complex, 4, colors, results);
    // The expected palette is taken from the wrapper's converted image, the same pixels the preset
    // reads, not from the source image.
    EXPECT_EQ(colors, utils::quantize::octree(wrapper->image(), 4));
    EXPECT_EQ(results.size(), colors.size());
}

TEST_F(TraceWrapperTest, UnknownPresetTracesNothing)
{
    auto wrapper = job(flat_blocks(64, {Qt::white, Qt::red}));
    std::vector<QRgb> colors{0xff123456};
    std::vector<TraceWrapper::TraceResult> results(1);
    wrapper->trace_preset(TraceWrapper::Preset(7), 4, colors, results);
    EXPECT_EQ(colors, std::vector<QRgb>{0xff123456});
    EXPECT_EQ(results.size(), 1u);
    // The options are set before the preset is examined, so they change even when no mode runs.
    EXPECT_EQ(wrapper->options().min_area(), 16);
}

TEST_F(TraceWrapperTest, PaletteCacheIsComputedOnce)
{
    auto wrapper = job(flat_blocks(100, eight_colors()));
    const std::vector<QRgb>* first = &wrapper->eem_colors();
    // The pointer refers to the job's own vector and would show any later change to it; the copy
    // keeps the first contents for the comparison.
    std::vector<QRgb> copy = *first;
    EXPECT_EQ(&wrapper->eem_colors(), first);
    EXPECT_EQ(wrapper->eem_colors(), copy);
}

TEST_F(TraceWrapperTest, PixelTraceGivesOpaqueColoursByValue)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for ( int x = 0; x < 3; x++ )
        for ( int y = 0; y < 2; y++ )
            image.setPixelColor(x, y, QColor(255, 0, 0, 128));
    image.setPixelColor(5, 3, QColor(0, 0, 255));
    auto wrapper = job(through_png(image));

    std::vector<TraceWrapper::TraceResult> results;
    QSignalSpy progress(wrapper.get(), &TraceWrapper::progress_changed);
    wrapper->trace_pixel(results);
    // Pixel mode goes through no Tracer, so it reports no progress.
    EXPECT_EQ(progress.count(), 0);
    ASSERT_EQ(results.size(), 2u);
    // Ascending 32-bit values: the half-transparent red (0x80......) before the opaque blue.
    EXPECT_EQ(results[0].color, QColor(255, 0, 0));
    double area = 0;
    EXPECT_EQ(united(results[0].rects, &area), QRectF(0, 0, 3, 2));
    EXPECT_EQ(area, 6);
    EXPECT_EQ(results[1].color, QColor(0, 0, 255));
    EXPECT_EQ(results[1].rects, std::vector<QRectF>{QRectF(5, 3, 1, 1)});
    EXPECT_TRUE(results[0].bezier.empty());

    // A second run appends.
    wrapper->trace_pixel(results);
    EXPECT_EQ(results.size(), 4u);
    EXPECT_EQ(results[2].color, QColor(255, 0, 0));
}

TEST_F(TraceWrapperTest, MonoTraceFollowsAlpha)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(20, 30, 50, 40), Qt::black);
    // Painting must be finished before the image is passed on and read.
    painter.end();
    auto wrapper = job(through_png(image));

    std::vector<TraceWrapper::TraceResult> results;
    QSignalSpy max(wrapper.get(), &TraceWrapper::progress_max_changed);
    QSignalSpy progress(wrapper.get(), &TraceWrapper::progress_changed);
    wrapper->trace_mono(QColor(10, 20, 30), false, 128, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].color, QColor(10, 20, 30));
    ASSERT_EQ(results[0].bezier.size(), 1);
    QRectF box = bounds(results[0].bezier);
    EXPECT_NEAR(box.left(), 20, 0.5);
    EXPECT_NEAR(box.top(), 30, 0.5);
    EXPECT_NEAR(box.right(), 70, 0.5);
    EXPECT_NEAR(box.bottom(), 70, 0.5);
    ASSERT_EQ(max.count(), 1);
    EXPECT_EQ(max[0][0].toInt(), 100);
    for ( const auto& args : progress )
        EXPECT_TRUE(args[0].toInt() >= 0 && args[0].toInt() <= 100);

    // Inverted: the transparent surround, an outline with the rectangle as its hole.
    wrapper->trace_mono(Qt::white, true, 128, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].bezier.size(), 2);
}

TEST_F(TraceWrapperTest, ExactTraceHonoursTolerance)
{
    QImage image = flat_blocks(90, {QColor(255, 255, 255), QColor(200, 0, 0), QColor(205, 0, 0)});
    auto wrapper = job(image);
    QSignalSpy max(wrapper.get(), &TraceWrapper::progress_max_changed);
    QSignalSpy progress(wrapper.get(), &TraceWrapper::progress_changed);

    std::vector<TraceWrapper::TraceResult> results;
    // The image is opaque, so alpha 10 cannot match at tolerance 0. The colour still gets its
    // entry, with an opaque colour and no outline.
    wrapper->trace_exact({qRgba(200, 0, 0, 10)}, 0, results);
    // The reds differ by 5 in one channel, 25 when squared, which is within the 36 that
    // trace_exact passes for a tolerance of 6. Black is far from all three image colours and stays
    // empty.
    wrapper->trace_exact({qRgb(200, 0, 0), qRgb(0, 0, 0)}, 6, results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].color, QColor(200, 0, 0));
    // The colour with a different alpha matches nothing exactly.
    EXPECT_TRUE(results[0].bezier.empty());
    // Within 6 both reds are taken: two blocks.
    EXPECT_EQ(results[1].bezier.size(), 2);
    EXPECT_TRUE(results[2].bezier.empty());

    ASSERT_EQ(max.count(), 2);
    // The second call traces two colours, at 100 units of progress for each.
    EXPECT_EQ(max[1][0].toInt(), 200);
    for ( const auto& args : progress )
        EXPECT_LE(args[0].toInt(), 200);
}

TEST_F(TraceWrapperTest, ClosestTraceReportsProgressPerColour)
{
    QImage image = flat_blocks(120, {Qt::white, Qt::red, Qt::blue});
    auto wrapper = job(image);
    QSignalSpy max(wrapper.get(), &TraceWrapper::progress_max_changed);
    QSignalSpy progress(wrapper.get(), &TraceWrapper::progress_changed);
    std::vector<TraceWrapper::TraceResult> results;
    // Near the image colours but equal to none of them: pixels go to the nearest entry, and the
    // results carry the palette's colour, not the image's.
    std::vector<QRgb> palette{qRgb(250, 250, 250), qRgb(250, 10, 10), qRgb(10, 10, 250)};
    wrapper->trace_closest(palette, results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1].color, QColor(250, 10, 10));
    EXPECT_EQ(results[1].bezier.size(), 1);
    EXPECT_EQ(results[2].bezier.size(), 1);
    ASSERT_EQ(max.count(), 1);
    EXPECT_EQ(max[0][0].toInt(), 300);
    ASSERT_GT(progress.count(), 0);
    // Carried over from one colour to the next: their ranges 0–100, 100–200 and 200–300 adjoin, so
    // the value must not drop when a new colour starts.
    int last = 0;
    for ( const auto& args : progress )
    {
        EXPECT_GE(args[0].toInt(), last);
        last = args[0].toInt();
    }
    EXPECT_LE(last, 300);
}

TEST_F(TraceWrapperTest, OversizedPaletteTracesOnlyWhatTheIndexHolds)
{
    QImage image = flat_blocks(64, {Qt::white, Qt::black});
    auto wrapper = job(image);
    // The filler (1, 2, 3) is close to black but not equal to it, so black pixels still belong to
    // entry 1. Of the 300 entries only the first 255 get a result.
    std::vector<QRgb> palette(300, qRgb(1, 2, 3));
    palette[0] = qRgb(255, 255, 255);
    palette[1] = qRgb(0, 0, 0);
    std::vector<TraceWrapper::TraceResult> results;
    wrapper->trace_closest(palette, results);
    EXPECT_EQ(int(results.size()), TraceWrapper::max_closest_colors);
    EXPECT_FALSE(results[1].bezier.empty());
}

} // namespace
