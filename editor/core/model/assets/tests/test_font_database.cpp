/*
 * Checks the database of fonts loaded from bytes, using DejaVu files installed on the system.
 * Adding bytes returns a handle; handles to the same bytes share one installation in Qt, which
 * ends when the last of them is gone. An alias, the name a font was asked for under, leads to the
 * family its file really has and lasts as long as a font that carries it. The database is a single
 * instance shared by the tests, so they compare sizes with a count taken at the start and rely on
 * handles going out of scope to tidy up.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "editor/core/model/assets/custom_font_database.hpp"
#include "test_support.hpp"

using namespace kelvane::model;
using kelvane::test::read_file;

namespace {

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A missing file is
// reported by name and the test goes on with empty bytes.
QByteArray dejavu(const QString& file)
{
    QByteArray bytes = read_file(kelvane::test::dejavu_dir + file);
    EXPECT_FALSE(bytes.isEmpty()) << file.toStdString();
    return bytes;
}

} // namespace

TEST(CustomFontDatabase, SniffsFormatsFromTheFirstBytes)
{
    struct Case
    {
        QByteArray data;
        FontFileFormat expected;
    };
    // Four bytes decide the format: "OTTO" is enough, "OTT" is too short. The TrueType case passes
    // its length, 8, because its first byte is zero and a plain C string would end there.
    const Case cases[] = {
        {QByteArray("OTTO"), FontFileFormat::OpenType},
        {QByteArray("OTTOrest"), FontFileFormat::OpenType},
        {QByteArray("\x00\x01\x00\x00more", 8), FontFileFormat::TrueType},
        {QByteArray("wOF2xx"), FontFileFormat::Woff2},
        {QByteArray("wOFFxx"), FontFileFormat::Woff},
        {QByteArray("OTT"), FontFileFormat::Unrecognized},
        {QByteArray(), FontFileFormat::Unrecognized},
        {QByteArray("<svg>"), FontFileFormat::Unrecognized},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(CustomFontDatabase::font_data_format(c.data), c.expected)
            << c.data.toHex().toStdString();

    EXPECT_EQ(CustomFontDatabase::font_data_format(dejavu("DejaVuSans.ttf")),
              FontFileFormat::TrueType);
    EXPECT_EQ(CustomFontDatabase::font_data_format(
                  read_file(kelvane::test::dejavu_woff_dir + "DejaVuSans-Bold.woff")),
              FontFileFormat::Woff);
}

TEST(CustomFontDatabase, SameBytesShareOneInstallationUntilTheLastHandleGoes)
{
    CustomFontDatabase& db = CustomFontDatabase::instance();
    const QByteArray bytes = dejavu("DejaVuSerif.ttf");
    const std::size_t before = db.fonts().size();

    // Declared outside the block, so that the index can still be looked up after the handles are
    // gone.
    int index;
    {
        CustomFont first = db.add_font({}, bytes);
        ASSERT_TRUE(first.is_valid());
        index = first.database_index();
        EXPECT_EQ(first.family(), "DejaVu Serif");
        EXPECT_EQ(first.style_name(), "Book");
        EXPECT_EQ(first.data(), bytes);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(index).contains("DejaVu Serif"));

        {
            CustomFont second = db.add_font({}, bytes);
            EXPECT_EQ(second.database_index(), index);
            // The source address belongs to the shared installation, not to the handle, so setting
            // it through one handle shows in the other.
            second.set_source_url("https://example.org/serif.ttf");
            EXPECT_EQ(first.source_url(), "https://example.org/serif.ttf");
            EXPECT_EQ(db.fonts().size(), before + 1);
        }
        // One handle left: still installed.
        EXPECT_TRUE(db.get_font(index).is_valid());
        EXPECT_EQ(CustomFont(index).family(), "DejaVu Serif");
    }
    // The last handle went: uninstalled and forgotten.
    EXPECT_FALSE(db.get_font(index).is_valid());
    EXPECT_EQ(db.fonts().size(), before);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(index).isEmpty());

    // The same bytes must install afresh after removal; a leftover entry for them would get in the
    // way.
    CustomFont again = db.add_font({}, bytes);
    EXPECT_TRUE(again.is_valid());
}

TEST(CustomFontDatabase, OverwritingTheLastHandleUninstalls)
{
    CustomFontDatabase& db = CustomFontDatabase::instance();
    CustomFont handle = db.add_font({}, dejavu("DejaVuSansMono.ttf"));
    const int index = handle.database_index();
    ASSERT_NE(index, -1);
    // Assignment has to release the old font just as destruction does. The handle itself lives on,
    // so only the assignment can have uninstalled it.
    handle = CustomFont();
    EXPECT_FALSE(db.get_font(index).is_valid());
}

TEST(CustomFontDatabase, AliasesResolveToTheMatchingStyle)
{
    CustomFontDatabase& db = CustomFontDatabase::instance();
    CustomFont book = db.add_font("Body Text", dejavu("DejaVuSans.ttf"));
    CustomFont bold = db.add_font("Body Text", dejavu("DejaVuSans-Bold.ttf"));
    CustomFont book_again = db.add_font("Body Text", dejavu("DejaVuSans.ttf"));
    // Asked for under its real family name, a font needs no alias. This handle still shares the
    // installation of the other two regular ones.
    CustomFont own_family = db.add_font("DejaVu Sans", dejavu("DejaVuSans.ttf"));
    ASSERT_TRUE(book.is_valid());
    ASSERT_TRUE(bold.is_valid());

    auto aliases = db.aliases();
    ASSERT_TRUE(aliases.contains("Body Text"));
    // Three fonts were added under this name, but both files belong to one family, so the set
    // holds a single entry.
    EXPECT_EQ(aliases["Body Text"], std::set<QString>{"DejaVu Sans"});
    EXPECT_FALSE(aliases.contains("DejaVu Sans"));

    QFont picked = db.font("Body Text", "Bold", 14);
    EXPECT_EQ(picked.family(), "DejaVu Sans");
    EXPECT_EQ(picked.styleName(), "Bold");
    EXPECT_DOUBLE_EQ(picked.pointSizeF(), 14);

    // No font under the alias has this style. The family is still resolved and the style name is
    // passed on as asked.
    QFont fallback = db.font("Body Text", "Condensed Oblique", 9);
    EXPECT_EQ(fallback.family(), "DejaVu Sans");
    EXPECT_EQ(fallback.styleName(), "Condensed Oblique");

    // A name that is no alias goes through unchanged.
    QFont plain = db.font("Some Family", "Italic", 11);
    EXPECT_EQ(plain.family(), "Some Family");
    EXPECT_EQ(plain.styleName(), "Italic");

    // The bold file leaves the alias; the book file keeps it alive.
    const int bold_index = bold.database_index();
    bold = CustomFont();
    EXPECT_FALSE(db.get_font(bold_index).is_valid());
    EXPECT_TRUE(db.aliases().contains("Body Text"));
    EXPECT_EQ(db.font("Body Text", "Bold", 14).family(), "DejaVu Sans");

    // All three handles hold the same file, including the one added without an alias, so each has
    // to go before the font is uninstalled and the alias with it.
    book = CustomFont();
    book_again = CustomFont();
    own_family = CustomFont();
    EXPECT_FALSE(db.aliases().contains("Body Text"));
}

TEST(CustomFontDatabase, WebFontsInstallFromWoffBytes)
{
    const QByteArray woff = read_file(kelvane::test::dejavu_woff_dir + "DejaVuSans-Bold.woff");
    ASSERT_FALSE(woff.isEmpty());
    CustomFont font = CustomFontDatabase::instance().add_font({}, woff);
    ASSERT_TRUE(font.is_valid());
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.style_name(), "Bold");
    EXPECT_EQ(font.font(12).styleName(), "Bold");
    EXPECT_EQ(font.font(12).pointSize(), 12);
}

TEST(CustomFontDatabase, BytesThatAreNoFontGiveAnInvalidHandle)
{
    CustomFontDatabase& db = CustomFontDatabase::instance();
    const std::size_t before = db.fonts().size();
    // The last entry is the start of a real TrueType file. Its first bytes name a known format,
    // yet 200 bytes are no usable font, so recognizing the format is not enough to get a valid
    // handle.
    for ( const QByteArray& bytes :
          {QByteArray(), QByteArray("not a font at all"), dejavu("DejaVuSans.ttf").left(200)} )
    {
        CustomFont font = db.add_font("Alias", bytes);
        EXPECT_FALSE(font.is_valid());
        EXPECT_EQ(font.database_index(), -1);
        EXPECT_TRUE(font.family().isEmpty());
    }
    // A failed addition must leave no trace, neither a font entry nor the alias it was asked for
    // under.
    EXPECT_EQ(db.fonts().size(), before);
    EXPECT_FALSE(db.aliases().contains("Alias"));
    EXPECT_FALSE(CustomFont(-1).is_valid());
    EXPECT_FALSE(CustomFont(123456).is_valid());
    EXPECT_FALSE(CustomFont(nullptr).is_valid());
}
