/*
 * Compares bounding boxes and round trips with Qt on the outlines of real fonts, which bring many
 * contours and curve shapes at once. Text is turned into a painter path, converted into a
 * collection of cubic paths, and then measured or written back. The suite runs once for each
 * listed font family.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>

#include "editor/core/math/bezier/bezier.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;

namespace {

/// Real glyph outlines: many sub-paths, quadratic curves raised to cubics, closed contours.
QPainterPath glyphs(const QString& family, int pixel_size, const QString& text)
{
    QFont font(family);
    font.setPixelSize(pixel_size);
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

} // namespace

class GlyphBounds : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // Qt substitutes another font for an unknown family, so without this check the test would
        // run on different outlines under the wrong name.
        if ( !QFontDatabase::families().contains(GetParam()) )
            GTEST_SKIP() << GetParam() << " is not installed";
    }
};

TEST_P(GlyphBounds, TightBoundsMatchQt)
{
    const QString text = "Kelvane &@ Qß 8%g";
    QPainterPath path = glyphs(GetParam(), 120, text);
    // An empty outline would make the comparisons below pass without testing anything.
    ASSERT_GT(path.elementCount(), 100);

    MultiBezier multi = MultiBezier::from_painter_path(path);
    // Each contour becomes a path of its own, and letters with holes have several, which outweighs
    // the spaces that have none.
    EXPECT_GT(multi.size(), text.size());
    EXPECT_RECT_NEAR(multi.bounding_box(), path.boundingRect(), 1e-6);

    // Glyph by glyph, so that every contour's extrema matter, not only the outermost ones.
    for ( QChar c : text )
    {
        // A space has no outline to measure.
        if ( c.isSpace() )
            continue;
        QPainterPath glyph = glyphs(GetParam(), 300, c);
        EXPECT_RECT_NEAR(MultiBezier::from_painter_path(glyph).bounding_box(), glyph.boundingRect(),
                         1e-6)
            << "glyph " << c.toLatin1();
    }
}

TEST_P(GlyphBounds, OutlinesSurviveTheRoundTrip)
{
    QPainterPath path = glyphs(GetParam(), 64, "Bezier 0");
    MultiBezier multi = MultiBezier::from_painter_path(path);

    QPainterPath again;
    // The paths are appended to one painter path, because holes are only cut out when all contours
    // are filled together.
    for ( const Bezier& bezier : multi )
        bezier.add_to_painter_path(again);
    EXPECT_RECT_NEAR(again.boundingRect(), path.boundingRect(), 1e-9);
    // The fill is the same where it matters: sample a grid of points.
    QRectF box = path.boundingRect();
    for ( int i = 0; i < 40; i++ )
    {
        for ( int j = 0; j < 10; j++ )
        {
            // The added halves place the samples in the middle of the grid cells, away from the
            // edges of the box.
            QPointF p(box.left() + box.width() * (i + 0.5) / 40,
                      box.top() + box.height() * (j + 0.5) / 10);
            EXPECT_EQ(again.contains(p), path.contains(p)) << p.x() << ", " << p.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DejaVu, GlyphBounds,
                         ::testing::Values("DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "DejaVu Sans Mono" becomes
                             // "DejaVuSansMono".
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });
