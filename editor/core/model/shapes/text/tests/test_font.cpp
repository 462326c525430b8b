#include <optional>

#include <QFile>
#include <QSignalSpy>

#include "editor/app/log/logger.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/text/font_face.hpp"
#include "editor/core/model/shapes/text/simplified_outlines.hpp"
#include "text_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class FontTest : public TextFixture
{
protected:
    FontTest()
    {
        font.family.set(dejavu_sans);
        font.size.set(32);
    }

    Font font{&document};
};

TEST_F(FontTest, ResolvesFamilyAndStyles)
{
    EXPECT_EQ(font.raw_font().familyName(), dejavu_sans);
    EXPECT_EQ(font.query().pointSizeF(), 32);
    const QStringList system_styles = QFontDatabase::styles(dejavu_sans);
    EXPECT_EQ(font.styles(), system_styles);
    ASSERT_TRUE(system_styles.contains("Bold"));

    EXPECT_TRUE(font.style.set("Bold"));
    EXPECT_EQ(font.raw_font().styleName(), "Bold");
    EXPECT_FALSE(font.style.set("No Such Style"));
    EXPECT_EQ(font.style.get(), "Bold");
    EXPECT_FALSE(font.style.set("bold"));
}

TEST_F(FontTest, AStyleTheFamilyLacksTakesTheNearestFace)
{
    // Names other families give their faces, as files bring them, and what each is in
    // DejaVu Sans (ExtraLight, Book, Oblique, Bold, Bold Oblique, Condensed ...).
    struct Case
    {
        const char* asked;
        const char* face;
    };
    const Case cases[] = {
        {"Regular", "Book"},
        {"Normal", "Book"},
        {"Italic", "Oblique"},
        {"Bold Italic", "Bold Oblique"},
        {"Thin", "ExtraLight"},
        {"Light", "ExtraLight"},
        {"SemiBold", "Bold"},
        {"Black", "Bold"},
        {"Medium", "Book"},
        {"Condensed Regular", "Condensed"},
        {"Semi Condensed", "Condensed"},
        {"Bold", "Bold"},
    };
    for ( const Case& c : cases )
    {
        EXPECT_EQ(face_named_or_nearest(dejavu_sans, c.asked), QString::fromLatin1(c.face))
            << c.asked;
    }
    EXPECT_EQ(face_named_or_nearest(QStringLiteral("No Such Family"), QStringLiteral("Regular")),
              QStringLiteral("Regular"));
}

// A size no text can have (from a file or a script) draws nothing, and is told once a size.
TEST_F(FontTest, SizesNoTextCanHaveDrawNothingAndAreToldOnce)
{
    QStringList told;
    const auto connection = QObject::connect(
        &kelvane::app::log::Logger::instance(), &kelvane::app::log::Logger::logged,
        [&](const kelvane::app::log::LogLine& line) { told.push_back(line.message); });
    auto shape = std::make_unique<TextShape>(&document);
    TextShape* text = shape.get();
    comp.shapes.insert(std::move(shape), -1);
    text->font->family.set(dejavu_sans);
    text->text.set(QStringLiteral("Some"));
    text->font->size.set(-40);
    EXPECT_TRUE(text->untranslated_path(0).isEmpty());
    // Another change of the font is not told again.
    text->font->style.set(QStringLiteral("Bold"));
    EXPECT_TRUE(text->untranslated_path(0).isEmpty());
    QObject::disconnect(connection);
    EXPECT_EQ(told, QStringList{QStringLiteral("A text of font size -40 is not drawn")});
    text->font->size.set(32);
    EXPECT_FALSE(text->untranslated_path(0).isEmpty());
}

TEST_F(FontTest, UnknownFamilyFallsBackToDefaultStyles)
{
    font.family.set("Kelvane Missing Family");
    QStringList styles = font.styles();
    ASSERT_EQ(styles.size(), 27);
    EXPECT_EQ(styles[0], "Thin");
    EXPECT_EQ(styles[1], "Thin Italic");
    EXPECT_EQ(styles[2], "Thin Oblique");
    EXPECT_TRUE(styles.contains("Bold Italic"));
    // Qt still matches some usable font.
    EXPECT_FALSE(font.raw_font().familyName().isEmpty());
}

TEST_F(FontTest, ChangesEmitFontChanged)
{
    QSignalSpy spy(&font, &Font::font_changed);
    font.size.set(20);
    EXPECT_EQ(spy.count(), 1);
    font.line_height.set(1.5f);
    EXPECT_EQ(spy.count(), 2);
    font.family.set("DejaVu Serif");
    // A family change may also move the style to one the new family has.
    EXPECT_GE(spy.count(), 3);
    EXPECT_TRUE(font.styles().contains(font.style.get()));
    EXPECT_EQ(font.raw_font().familyName(), "DejaVu Serif");
}

TEST_F(FontTest, SetFaceEndsAsSettingEachPropertyAndResolvesOnce)
{
    // Each font starts at DejaVu Sans Oblique, so a style the new family lacks shows whether
    // the style before is kept or moved to the nearest face.
    struct Case
    {
        const char* family;
        const char* style;
        float size;
    };
    const Case cases[] = {
        {"DejaVu Sans", "Bold", 20},
        {"DejaVu Serif", "Bold Italic", 12},
        {"DejaVu Serif", "Bold Oblique", 12},
        {"DejaVu Sans Mono", "No Such Style", 40},
        {"Kelvane Missing Family", "Bold", 16},
        {"Kelvane Missing Family", "Italic", 16},
        {"DejaVu Sans", "Book", 0.5f},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(std::string(test.family) + " " + test.style);
        Font one_by_one(&document);
        Font batched(&document);
        for ( Font* start : {&one_by_one, &batched} )
        {
            start->family.set(dejavu_sans);
            ASSERT_TRUE(start->style.set("Oblique"));
        }
        one_by_one.family.set(test.family);
        one_by_one.size.set(test.size);
        one_by_one.style.set(test.style);

        QSignalSpy spy(&batched, &Font::font_changed);
        batched.set_face(test.family, test.style, test.size);
        EXPECT_EQ(spy.count(), 1);

        EXPECT_EQ(batched.family.get(), one_by_one.family.get());
        EXPECT_EQ(batched.style.get(), one_by_one.style.get());
        EXPECT_EQ(batched.size.get(), one_by_one.size.get());
        EXPECT_EQ(batched.styles(), one_by_one.styles());
        EXPECT_EQ(batched.query(), one_by_one.query());
        EXPECT_EQ(batched.raw_font().familyName(), one_by_one.raw_font().familyName());
        EXPECT_EQ(batched.raw_font().styleName(), one_by_one.raw_font().styleName());
        EXPECT_EQ(batched.raw_font().pixelSize(), one_by_one.raw_font().pixelSize());
        EXPECT_EQ(batched.size_factor(), one_by_one.size_factor());
        EXPECT_EQ(batched.line_spacing(), one_by_one.line_spacing());
    }
}

// A font built under a FirstFace ends as a new font given the face by set_face does, a style
// the family lacks and a family that is not found included (one that may name its style
// too, a family that some family's name starts with); the font after it is the system's.
TEST_F(FontTest, AFirstFaceEndsAsANewFontGivenTheFace)
{
    struct Case
    {
        const char* family;
        const char* style;
        float size;
        const char* resolved_family;
    };
    const Case cases[] = {
        {"DejaVu Sans", "Bold", 20, "DejaVu Sans"},
        {"DejaVu Serif", "Bold Oblique", 12, "DejaVu Serif"},
        {"DejaVu Sans Mono", "No Such Style", 40, "DejaVu Sans Mono"},
        {"Kelvane Missing Family", "Bold", 16, nullptr},
        {"Kelvane Missing Family", "Italic", 16, nullptr},
        {"DejaVu Math", "TeX Gyre", 20, nullptr},
        {"DejaVu Sans", "Book", 0.5f, "DejaVu Sans"},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(std::string(test.family) + " " + test.style);
        Font given(&document);
        given.set_face(test.family, test.style, test.size);
        std::optional<Font> first;
        {
            const Font::FirstFace face({test.family, test.style, test.size});
            first.emplace(&document);
        }
        EXPECT_EQ(first->family.get(), given.family.get());
        EXPECT_EQ(first->style.get(), given.style.get());
        EXPECT_EQ(first->size.get(), given.size.get());
        EXPECT_EQ(first->styles(), given.styles());
        EXPECT_EQ(first->query(), given.query());
        EXPECT_EQ(first->raw_font().familyName(), given.raw_font().familyName());
        EXPECT_EQ(first->raw_font().styleName(), given.raw_font().styleName());
        EXPECT_EQ(first->raw_font().pixelSize(), given.raw_font().pixelSize());
        if ( test.resolved_family )
        {
            EXPECT_EQ(first->raw_font().familyName(), test.resolved_family);
        }
    }
    const Font::FirstFace unused({"DejaVu Serif", "Bold", 20});
    const Font taken(&document);
    const Font after(&document);
    EXPECT_EQ(taken.family.get(), "DejaVu Serif");
    EXPECT_EQ(after.family.get(), QRawFont::fromFont(QFont()).familyName());
}

TEST_F(FontTest, ANewFontIsTheSystemFaceAtTheDefaultSize)
{
    const QFont system;
    const Font fresh(&document);
    EXPECT_EQ(fresh.family.get(), QRawFont::fromFont(system).familyName());
    EXPECT_EQ(fresh.size.get(), 32);
    EXPECT_EQ(fresh.query().pointSizeF(), 32);
    EXPECT_EQ(fresh.raw_font().familyName(), fresh.family.get());
    EXPECT_EQ(fresh.raw_font().styleName(), fresh.style.get());
    EXPECT_EQ(fresh.styles(), QFontDatabase::styles(fresh.family.get()));
}

TEST_F(FontTest, EachPropertyStillResolvesAfterSetFace)
{
    font.set_face("DejaVu Serif", "Bold", 20);
    font.size.set(30);
    EXPECT_EQ(font.query().pointSizeF(), 30);
    EXPECT_TRUE(font.style.set("Italic"));
    EXPECT_EQ(font.raw_font().styleName(), "Italic");
    font.family.set(dejavu_sans);
    EXPECT_EQ(font.raw_font().familyName(), dejavu_sans);
    EXPECT_EQ(font.styles(), QFontDatabase::styles(dejavu_sans));
}

TEST_F(FontTest, EmptyTextGivesOneEmptyLine)
{
    auto lines = font.layout("");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].glyphs.empty());
    EXPECT_EQ(lines[0].baseline, QPointF(0, 0));
    EXPECT_EQ(lines[0].advance, QPointF(0, 0));
}

TEST_F(FontTest, LinesAreOneLineSpacingApart)
{
    struct Case
    {
        QString text;
        float line_height;
        std::vector<int> glyphs;
    };
    const std::vector<Case> cases = {
        {"ab\ncd\nef", 1, {2, 2, 2}},
        {"a\n\nb", 1, {1, 0, 1}},
        {"\n\n", 1, {0, 0, 0}},
        {"xy\nz", 2, {2, 1}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.text.toStdString());
        font.line_height.set(c.line_height);
        const double spacing = font.line_spacing();
        EXPECT_DOUBLE_EQ(spacing,
                         c.line_height * (font.metrics().ascent() + font.metrics().descent()));
        auto lines = font.layout(c.text);
        ASSERT_EQ(lines.size(), c.glyphs.size());
        QStringList parts = c.text.split('\n');
        for ( std::size_t i = 0; i < lines.size(); i++ )
        {
            EXPECT_NEAR(lines[i].baseline.y(), i * spacing, 1e-9);
            EXPECT_EQ(lines[i].baseline.x(), 0);
            EXPECT_EQ(lines[i].text, parts[int(i)]);
            ASSERT_EQ(int(lines[i].glyphs.size()), c.glyphs[i]);
            for ( const auto& glyph : lines[i].glyphs )
                EXPECT_NEAR(glyph.position.y(), i * spacing, 1e-6);
            EXPECT_EQ(lines[i].advance.y(), 0);
        }
    }
}

TEST_F(FontTest, LayoutMatchesQtGlyphIndexesAndAdvances)
{
    const QString text = "Wave";
    auto lines = font.layout(text);
    ASSERT_EQ(lines.size(), 1u);
    QList<quint32> expected = font.raw_font().glyphIndexesForString(text);
    ASSERT_EQ(lines[0].glyphs.size(), std::size_t(expected.size()));
    for ( int i = 0; i < expected.size(); i++ )
        EXPECT_EQ(lines[0].glyphs[i].glyph, expected[i]);
    EXPECT_EQ(lines[0].glyphs[0].position, QPointF(0, 0));
    // Kerning may pull letters together; the advance still ends near the measured width.
    EXPECT_NEAR(lines[0].advance.x(), font.metrics().horizontalAdvance(text), 2);
    for ( std::size_t i = 1; i < lines[0].glyphs.size(); i++ )
        EXPECT_GT(lines[0].glyphs[i].position.x(), lines[0].glyphs[i - 1].position.x());
}

TEST_F(FontTest, GlyphOutlinesMatchQtAtTheFontSize)
{
    Font::CharDataCache cache;
    const QList<quint32> glyphs = font.raw_font().glyphIndexesForString("gQ&8");
    for ( quint32 glyph : glyphs )
    {
        QPainterPath ours = font.path_for_glyph(glyph, cache, false);
        QPainterPath qt = font.raw_font().pathForGlyph(glyph);
        ASSERT_FALSE(ours.isEmpty());
        expect_rect_near(ours.boundingRect(), qt.boundingRect(), 0.1);
        EXPECT_LT(mismatch(ours, qt, qt.boundingRect().adjusted(-1, -1, 1, 1)), 0.01);
    }
    EXPECT_EQ(cache.size(), glyphs.size());

    // The cache answers by index, whatever the flag of a later request.
    const QPainterPath& cached = font.path_for_glyph(glyphs[0], cache, true);
    EXPECT_EQ(&cached, &*cache.find(glyphs[0]));
}

TEST_F(FontTest, SimplifiedOutlinesAreEachFontsOwnWhicheverComesFirst)
{
    // Fonts of one face share their simplified outlines: each must still get its own face's,
    // at its own size, and the same whether or not another font asked before it.
    Font serif(&document);
    serif.set_face("DejaVu Serif", "Book", 32);
    Font small(&document);
    small.set_face(dejavu_sans, "Book", 8);
    const quint32 glyph = font.raw_font().glyphIndexesForString("g")[0];
    const auto outlines = [&] {
        std::vector<QPainterPath> paths;
        for ( const Font* each : {&font, &serif, &small} )
        {
            Font::CharDataCache cache;
            paths.push_back(each->path_for_glyph(glyph, cache, true));
        }
        return paths;
    };
    const std::vector<QPainterPath> first = outlines();
    simplified_outlines::clear();
    std::vector<QPainterPath> fresh;
    for ( const Font* each : {&small, &serif, &font} )
    {
        Font::CharDataCache cache;
        fresh.insert(fresh.begin(), each->path_for_glyph(glyph, cache, true));
    }
    EXPECT_EQ(first, fresh);
    EXPECT_EQ(first, outlines());
    EXPECT_NE(first[0], first[1]);
    const double scale = small.raw_font().pixelSize() / font.raw_font().pixelSize();
    expect_rect_near(first[2].boundingRect(),
                     QTransform::fromScale(scale, scale).mapRect(first[0].boundingRect()), 1e-6);
}

TEST_F(FontTest, GlyphOutlinesSharedByFontsOfOneFaceAreEachSizesOwn)
{
    // Fonts of one face and size share their outlines drawn at that size; a font a point
    // larger, asked for after them, must still get its own.
    Font other(&document);
    other.set_face(dejavu_sans, font.style.get(), 32);
    Font larger(&document);
    larger.set_face(dejavu_sans, font.style.get(), 33);
    const quint32 glyph = font.raw_font().glyphIndexesForString("g")[0];
    for ( const bool simplify : {true, false} )
    {
        Font::CharDataCache mine, theirs, larger_cache;
        const QPainterPath& ours = font.path_for_glyph(glyph, mine, simplify);
        const QPainterPath& shared = other.path_for_glyph(glyph, theirs, simplify);
        ASSERT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours, shared);
        const QPainterPath& grown = larger.path_for_glyph(glyph, larger_cache, simplify);
        EXPECT_GT(grown.boundingRect().height(), ours.boundingRect().height());
    }
}

// Characters a face lacks are laid out in a face the system falls back on, whose glyph
// indexes are its own: each glyph must be outlined from the face it was laid out in, not
// drawn as the glyph of that index in the text's face (another letter, or nothing). Quicksand
// has Latin letters only; here fontconfig gives DejaVu Sans for the rest, as librsvg and
// Chromium draw them.
TEST_F(FontTest, GlyphsOfCharactersTheFaceLacksAreOutlinedFromTheFallbackFace)
{
    Font latin(&document);
    latin.set_face("Quicksand", "Regular", 32);
    if ( latin.raw_font().familyName() != "Quicksand" )
        GTEST_SKIP() << "Quicksand is not installed (tools/packages/text.txt lists it)";
    const QRawFont own = latin.raw_font();
    QRawFont fallback = QRawFont::fromFont(QFont(dejavu_sans));
    fallback.setPixelSize(own.pixelSize());

    for ( const QString text :
          {"A\u03b1\u03b2", "\u2192x\u2190", "\u0416e\u0434", "k\u03a9\u2211m"} )
    {
        SCOPED_TRACE(text.toStdString());
        const auto lines = latin.layout(text);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].glyphs.size(), std::size_t(text.size()));
        for ( bool simplify : {false, true} )
        {
            Font::CharDataCache cache;
            for ( int i = 0; i < text.size(); i++ )
            {
                const QChar c = text[i];
                SCOPED_TRACE(QString(c).toStdString());
                const bool lacking = !own.supportsCharacter(c);
                const QRawFont& face = lacking ? fallback : own;
                const QPainterPath expected = face.pathForGlyph(face.glyphIndexesForString(c)[0]);
                const Font::GlyphData& glyph = lines[0].glyphs[std::size_t(i)];
                EXPECT_EQ(glyph.face != 0, lacking);
                const QPainterPath ours = latin.path_for_glyph(glyph, cache, simplify);
                ASSERT_FALSE(ours.isEmpty());
                expect_rect_near(ours.boundingRect(), expected.boundingRect(), 0.1);
                EXPECT_LT(mismatch(ours, expected, expected.boundingRect().adjusted(-1, -1, 1, 1)),
                          0.02);
            }
        }
    }
}

TEST_F(FontTest, StandardSizesHoldTheCurrentSizeOnce)
{
    for ( float size : {32.f, 33.f, 7.5f, 200.f} )
    {
        font.size.set(size);
        QList<int> sizes = font.standard_sizes();
        int current = font.query().pointSize();
        EXPECT_EQ(sizes.count(current), 1) << size;
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    }
}

TEST_F(FontTest, FromQFontIsOneUndoStep)
{
    QFont source("DejaVu Serif");
    source.setPointSizeF(18.5);
    source.setBold(true);
    const int before = document.undo_stack().count();
    font.from_qfont(source);
    EXPECT_EQ(document.undo_stack().count(), before + 1);
    EXPECT_EQ(font.family.get(), "DejaVu Serif");
    EXPECT_EQ(font.style.get(), QFontInfo(source).styleName());
    EXPECT_EQ(font.size.get(), 18.5f);
    document.undo_stack().undo();
    EXPECT_EQ(font.family.get(), dejavu_sans);
    EXPECT_EQ(font.size.get(), 32.f);
}

TEST_F(FontTest, ReflectedOptionsAndClone)
{
    EXPECT_FALSE(font.property("family_options").toList().isEmpty());
    EXPECT_EQ(font.property("style_options").toList().size(), font.styles().size());
    EXPECT_EQ(font.property("size_options").toList().size(), font.standard_sizes().size());
    font.line_height.set(1.25f);
    auto copy = font.clone_covariant();
    EXPECT_EQ(copy->family.get(), dejavu_sans);
    EXPECT_EQ(copy->line_height.get(), 1.25f);
    EXPECT_EQ(copy->raw_font().familyName(), dejavu_sans);
}

TEST_F(FontTest, EmbeddedFontReresolvesAndInvalidatesGraphics)
{
    QFile file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSignalSpy changed(&font, &Font::font_changed);
    QSignalSpy invalidated(&document, &Document::graphics_invalidated);
    ASSERT_TRUE(document.assets()->add_font(file.readAll()));
    EXPECT_GE(changed.count(), 1);
    EXPECT_GE(invalidated.count(), 1);
}

// A slant a family has no face for is a face of its own, drawn from the upright face its
// weight asks for, slanted by a fifth of the height above the baseline; a family with a face of
// the slant (or of the other slant) keeps drawing from it. A family that is not found draws
// the slant as the family drawn instead does (DejaVu Sans here): it was drawn upright.
TEST_F(FontTest, ASlantTheFamilyLacksIsItsUprightFaceSlanted)
{
    if ( !QFontDatabase::families().contains(QStringLiteral("Quicksand")) )
        GTEST_SKIP() << "Quicksand is not installed (tools/packages/text.txt lists it)";
    struct Case
    {
        const char* family;
        const char* asked;
        const char* style;
        const char* drawn_from;
        QFont::Style synthetic;
        /// The family drawn when it is not the one asked for.
        const char* drawn_family = nullptr;
        /// The slant the font asks Qt for where it is not the synthetic one.
        std::optional<QFont::Style> slant_asked = {};
    };
    const Case cases[] = {
        {"Quicksand", "Italic", "Italic", "Regular", QFont::StyleItalic},
        {"Quicksand", "Bold Oblique", "Bold Oblique", "Bold", QFont::StyleOblique},
        {"Quicksand", "Black Italic", "Bold Italic", "Bold", QFont::StyleItalic},
        {"Quicksand", "Light Italic", "Italic", "Regular", QFont::StyleItalic},
        {"Quicksand", "Regular", "Regular", "Regular", QFont::StyleNormal},
        {"DejaVu Serif", "Italic", "Italic", "Italic", QFont::StyleNormal},
        {"DejaVu Sans", "Italic", "Oblique", "Oblique", QFont::StyleNormal},
        {"Kelvane Missing Family", "Normal Italic", "Normal Italic", "Oblique",
         QFont::StyleNormal, "DejaVu Sans", QFont::StyleOblique},
        {"Kelvane Missing Family", "Bold Italic", "Bold Italic", "Bold Oblique",
         QFont::StyleNormal, "DejaVu Sans", QFont::StyleOblique},
    };
    const QTransform slant(1, 0, -0.2, 1, 0, 0);
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(std::string(test.family) + " " + test.asked);
        Font slanted(&document);
        slanted.set_face(test.family, face_named_or_nearest(test.family, test.asked), 32);
        EXPECT_EQ(slanted.style.get(), test.style);
        EXPECT_EQ(slanted.raw_font().styleName(), test.drawn_from);
        EXPECT_EQ(slanted.synthetic_slant(), test.synthetic);
        EXPECT_EQ(slanted.asked_font().style(), test.slant_asked.value_or(test.synthetic));

        Font upright(&document);
        upright.set_face(test.drawn_family ? test.drawn_family : test.family, test.drawn_from, 32);
        const quint32 glyph = upright.raw_font().glyphIndexesForString("H")[0];
        for ( bool simplify : {false, true} )
        {
            Font::CharDataCache slanted_cache;
            Font::CharDataCache upright_cache;
            const QPainterPath ours = slanted.path_for_glyph(glyph, slanted_cache, simplify);
            QPainterPath expected = upright.path_for_glyph(glyph, upright_cache, simplify);
            if ( test.synthetic != QFont::StyleNormal )
                expected = slant.map(expected);
            expect_rect_near(ours.boundingRect(), expected.boundingRect(), 0.05);
            EXPECT_LT(mismatch(ours, expected, expected.boundingRect().adjusted(-1, -1, 1, 1)),
                      0.01);
        }
    }
}

// The slanted faces are offered among the family's own, kept when the family changes to one
// that lacks the slant, and taken from a Qt font that asks for the slant (as the text tool's
// font does).
TEST_F(FontTest, SlantedFacesAreStylesOfTheFamily)
{
    if ( !QFontDatabase::families().contains(QStringLiteral("Quicksand")) )
        GTEST_SKIP() << "Quicksand is not installed (tools/packages/text.txt lists it)";
    font.set_face("Quicksand", "Regular", 32);
    const QStringList slanted{"Italic", "Oblique", "Bold Italic", "Bold Oblique"};
    EXPECT_EQ(font.styles(), QFontDatabase::styles("Quicksand") + slanted);
    EXPECT_TRUE(font.style.set("Bold Italic"));
    EXPECT_FALSE(font.style.set("Black Italic"));
    font.set_face("DejaVu Serif", "Bold Italic", 32);
    EXPECT_EQ(font.styles(), QFontDatabase::styles("DejaVu Serif"));

    font.family.set("Quicksand");
    EXPECT_EQ(font.style.get(), "Bold Italic");
    EXPECT_EQ(font.synthetic_slant(), QFont::StyleItalic);
    EXPECT_EQ(font.raw_font().styleName(), "Bold");

    QFont asked("Quicksand");
    asked.setPointSize(20);
    asked.setStyle(QFont::StyleOblique);
    font.from_qfont(asked);
    EXPECT_EQ(font.style.get(), "Oblique");
    font.from_qfont(font.asked_font());
    EXPECT_EQ(font.style.get(), "Oblique");
    EXPECT_EQ(font.size.get(), 20.f);
}

} // namespace
