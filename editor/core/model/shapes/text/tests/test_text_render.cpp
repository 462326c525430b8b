#include <QPainter>

#include "editor/core/model/styles/fill.hpp"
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
    fill->color.set(QColor(20, 40, 200, 220));
    comp.shapes.insert(std::move(fill), -1);
    TextShape* shape = add_text(comp.shapes, QStringLiteral("ffi Kelvane 42 ").repeated(400));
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

} // namespace
