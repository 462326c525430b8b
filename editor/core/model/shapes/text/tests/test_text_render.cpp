/*
 * Renders small compositions to images and compares them with references painted through QPainter,
 * so text filling and stroking are checked on pixels rather than on outlines. Each test puts a
 * Fill or Stroke into the composition before the text, renders frame 0 on white and paints the
 * reference with antialiasing on. The first takes its reference from Qt's own text path and
 * tolerates a few differing pixels. The other two take theirs from the contours the model reports,
 * and demand identical images.
 */
#include <QPainter>
#include <QPainterPathStroker>

#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "text_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class TextRenderTest : public TextFixture
{};

TEST_F(TextRenderTest, FilledTextRendersLikeQtText)
{
    comp.width.set(300);
    comp.height.set(100);
    auto fill = std::make_unique<Fill>(&document);
    fill->color.set(Qt::black);
    comp.shapes.insert(std::move(fill), -1);
    TextShape* shape = add_text(comp.shapes, "Kelvane 42");
    shape->position.set(QPointF(10, 60));

    QImage rendered = comp.render_image(0, QSize(300, 100), Qt::white);

    QImage expected(300, 100, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainterPath qt_path;
        // addText takes the left end of the baseline, which is also what the shape's position
        // means, so both get (10, 60).
        qt_path.addText(10, 60, shape->font->query(), "Kelvane 42");
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(qt_path, Qt::black);
    }

    int ink = 0;
    int differ = 0;
    for ( int y = 0; y < 100; y++ )
        for ( int x = 0; x < 300; x++ )
        {
            bool want = qGray(expected.pixel(x, y)) < 128;
            bool got = qGray(rendered.pixel(x, y)) < 128;
            ink += want;
            differ += want != got;
        }
    // The lower bound rejects an empty reference and keeps the division below from meeting zero.
    // With 1001 dark pixels, 30 differing ones still pass (0.02997) and 31 fail.
    ASSERT_GT(ink, 1000);
    EXPECT_LT(double(differ) / ink, 0.03) << differ << " of " << ink;
}

// A line reaching far past the image, its outline handed to the fill a glyph at a time, paints
// the pixels of its whole outline filled by the painter (as the path its beziers make).
TEST_F(TextRenderTest, LongFilledLineRendersAsItsWholeOutline)
{
    comp.width.set(300);
    comp.height.set(100);
    auto fill = std::make_unique<Fill>(&document);
    // The colour is translucent, so a pixel painted twice, once for each of two glyphs, would
    // differ from the reference.
    fill->color.set(QColor(20, 40, 200, 220));
    comp.shapes.insert(std::move(fill), -1);
    TextShape* shape = add_text(comp.shapes, QStringLiteral("ffi Kelvane 42 ").repeated(400));
    // The line starts left of the image and, with 6000 characters, ends far to its right. The
    // fractions of a pixel give partly covered edges.
    shape->position.set(QPointF(-30.25, 60.5));

    const QImage rendered = comp.render_image(0, QSize(300, 100), Qt::white);

    QPainterPath whole;
    for ( const kelvane::math::bezier::Bezier& contour : shape->shapes(0) )
        contour.add_to_painter_path(whole);
    QImage expected(rendered.size(), rendered.format());
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(whole, QColor(20, 40, 200, 220));
    }
    ASSERT_EQ(rendered, expected);
}

// A stroke is handed its text a contour at a time and fills each contour's pen outline into one
// coverage: the pixels of the pen's outline of the whole path, filled by the painter, for every
// cap and join, overlapping letters, lines, a line too long for the image and text along a line.
TEST_F(TextRenderTest, FedStrokeRendersAsTheWholeStroke)
{
    struct Case
    {
        const char* name;
        QString text;
        Stroke::Cap cap;
        Stroke::Join join;
        // A limit of 0 goes with the round and bevel joins, which make no use of it.
        float miter_limit;
        float width;
        bool along_a_line;
        double scale;
    };
    const QString long_line = QStringLiteral("ffi Kelvane 42 ").repeated(100);
    const std::vector<Case> cases = {
        {"round", QStringLiteral("Kelvane 42"), Stroke::RoundCap, Stroke::RoundJoin, 0, 2, false,
         1},
        {"miter", QStringLiteral("ffi fox\u0301 WAVE"), Stroke::ButtCap, Stroke::MiterJoin, 4, 3.5,
         false, 1},
        {"long miter", QStringLiteral("MWAVE"), Stroke::ButtCap, Stroke::MiterJoin, 40, 5, false,
         1},
        {"bevel", QStringLiteral("ffi\nWAVE"), Stroke::SquareCap, Stroke::BevelJoin, 0, 1.5, false,
         1},
        {"long line", long_line, Stroke::RoundCap, Stroke::MiterJoin, 4, 2, false, 1},
        {"long line enlarged", long_line, Stroke::SquareCap, Stroke::MiterJoin, 10, 2, false, 2.5},
        {"along a line", QStringLiteral("ffi WAVE"), Stroke::ButtCap, Stroke::RoundJoin, 0, 2, true,
         1},
    };
    const QColor color(20, 40, 200, 220);
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        // Shapes left from the previous case would show in this one's image, so the composition is
        // emptied first.
        while ( comp.shapes.size() > 0 )
            comp.shapes.remove(0);
        comp.width.set(300);
        comp.height.set(100);
        auto owned = std::make_unique<Stroke>(&document);
        Stroke* stroke = owned.get();
        stroke->color.set(color);
        stroke->width.set(c.width);
        stroke->cap.set(c.cap);
        stroke->join.set(c.join);
        stroke->miter_limit.set(c.miter_limit);
        comp.shapes.insert(std::move(owned), -1);
        TextShape* shape = add_text(comp.shapes, c.text);
        shape->position.set(QPointF(-30.25, 40.5));
        if ( c.along_a_line )
            shape->path.set(add_line(comp.shapes, QPointF(3, 7), QPointF(290, 80)));

        const QImage rendered = comp.render_image(0, QSize(300, 100) * c.scale, Qt::white);

        QPainterPath whole;
        for ( const kelvane::math::bezier::Bezier& contour : stroke->collect_shapes(0, {}) )
            contour.add_to_painter_path(whole);
        QPen pen(color, c.width);
        // The casts hold only while the cap and join enumerators of Stroke share Qt's numeric
        // values.
        pen.setCapStyle(Qt::PenCapStyle(c.cap));
        // SvgMiterJoin turns a corner beyond the limit into a bevel, while Qt's MiterJoin would
        // cut the point off at the limit.
        pen.setJoinStyle(c.join == Stroke::MiterJoin ? Qt::SvgMiterJoin : Qt::PenJoinStyle(c.join));
        pen.setMiterLimit(c.miter_limit);
        // The stroker copies the pen's settings here, so the pen has to be complete by now.
        QPainterPathStroker stroker(pen);
        // The flattening tolerance shrinks with the scale to stay a sixteenth of an image pixel:
        // at 2.5 it is 0.025 units, which the painter enlarges to 0.0625 pixels.
        stroker.setCurveThreshold(1.0 / 16 / c.scale);
        QImage expected(rendered.size(), rendered.format());
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.scale, c.scale);
            painter.fillPath(stroker.createStroke(whole), color);
        }
        ASSERT_EQ(rendered, expected);
    }
}

} // namespace
