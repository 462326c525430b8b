#include "text_fixture.hpp"

#include <QFontDatabase>
#include <QUndoStack>

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class FontTest : public TextFixture
{
protected:
    FontTest()
    {
        font.family.set(QStringLiteral("DejaVu Sans"));
        font.size.set(20);
    }

    Font font{&document};
};

TEST_F(FontTest, ResolvesFamilyAndStyles)
{
    EXPECT_EQ(font.raw_font().familyName(), "DejaVu Sans");
    EXPECT_TRUE(font.styles().contains("Bold"));
    EXPECT_TRUE(font.style.set(QStringLiteral("Bold")));
    EXPECT_EQ(font.raw_font().styleName(), "Bold");
    EXPECT_FALSE(font.style.set(QStringLiteral("No Such Style")));
    EXPECT_EQ(font.style.get(), "Bold");

    font.family.set(QStringLiteral("No Such Family Anywhere"));
    EXPECT_GT(font.styles().size(), 20);
    EXPECT_EQ(font.styles()[1], font.styles()[0] + " Italic");
}

TEST_F(FontTest, LayoutBaselines)
{
    auto empty = font.layout(QString());
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].glyphs.empty());
    EXPECT_EQ(empty[0].baseline, QPointF(0, 0));

    const double s = font.line_spacing();
    auto lines = font.layout("a\nbc\nd");
    ASSERT_EQ(lines.size(), 3u);
    for ( int i = 0; i < 3; i++ )
        EXPECT_NEAR(lines[i].baseline.y(), i * s, 1e-9);
    EXPECT_EQ(lines[1].text, "bc");
    ASSERT_FALSE(lines[2].glyphs.empty());
    // Glyph origins sit on their line's baseline.
    EXPECT_NEAR(lines[2].glyphs.back().position.y(), 2 * s, 1e-6);
    // Empty parts never give more lines than parts.
    EXPECT_LE(font.layout("a\n\nb").size(), 3u);

    font.line_height.set(2);
    lines = font.layout("a\nb");
    EXPECT_EQ(lines[0].baseline.y(), 0);
    EXPECT_NEAR(lines[1].baseline.y(), 2 * font.line_spacing_unscaled(), 1e-9);
}

TEST_F(FontTest, StandardSizesHoldTheCurrentSizeOnce)
{
    for ( float size : {20.f, 13.f, 500.f} )
    {
        font.size.set(size);
        QList<int> sizes = font.standard_sizes();
        EXPECT_EQ(sizes.count(int(size)), 1) << size;
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    }
}

TEST_F(FontTest, FromQFontIsOneUndoStep)
{
    QFont wanted(QStringLiteral("DejaVu Sans"), 31);
    wanted.setBold(true);
    const int before = document.undo_stack().count();
    font.from_qfont(wanted);
    EXPECT_EQ(document.undo_stack().count(), before + 1);
    EXPECT_EQ(font.size.get(), 31);
    EXPECT_EQ(font.style.get(), "Bold");
    document.undo_stack().undo();
    EXPECT_EQ(font.size.get(), 20);
}

TEST_F(FontTest, GlyphOutlinesMatchQt)
{
    QRawFont reference = QRawFont::fromFont(font.query());
    Font::CharDataCache cache;
    for ( QChar c : QStringLiteral("aQ&") )
    {
        quint32 glyph = reference.glyphIndexesForString(QString(c)).front();
        QPainterPath ours = font.path_for_glyph(glyph, cache, false);
        QRectF expected = reference.pathForGlyph(glyph).boundingRect();
        QRectF actual = ours.boundingRect();
        EXPECT_NEAR(actual.left(), expected.left(), 0.05) << c.toLatin1();
        EXPECT_NEAR(actual.top(), expected.top(), 0.05);
        EXPECT_NEAR(actual.width(), expected.width(), 0.05);
        EXPECT_NEAR(actual.height(), expected.height(), 0.05);
        EXPECT_TRUE(cache.contains(glyph));
    }
}

} // namespace
