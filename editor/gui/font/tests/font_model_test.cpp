/*
 * Checks the model that lists font families and the delegate that draws its rows. Two helpers read
 * the model as a view would: one collects the names of the first column, the other counts the
 * decorated rows at the top. Tests change favourites, filters, the preview flag or the document,
 * then compare rows and signals with the state before. They need the DejaVu Sans and DejaVu Sans
 * Mono families.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/font/font_delegate.hpp"
#include "editor/gui/font/font_model.hpp"
#include "font_test_data.hpp"

using namespace kelvane;
using namespace kelvane::gui::font;
using WS = QFontDatabase::WritingSystem;

namespace {

QStringList rows(const FontModel& model)
{
    QStringList result;
    for ( int i = 0; i < model.rowCount(); i++ )
        result << model.data(model.index(i, 0)).toString();
    return result;
}

// Counts decorated rows from the top and stops at the first plain one, so the result is the number
// of favourites only while these form an unbroken block at the start.
int favourite_rows(const FontModel& model)
{
    int count = 0;
    while ( count < model.rowCount() &&
            !model.data(model.index(count, 0), Qt::DecorationRole).isNull() )
        count++;
    return count;
}

} // namespace

TEST(FontModelTest, FavouritesComeFirstAndFollowTheFilters)
{
    FontModel model;
    ASSERT_TRUE(rows(model).contains("DejaVu Sans"));
    int families = model.rowCount();

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Four names with one repeated give three rows, and a family that is not installed still gets
    // one. "DejaVu Sans" now stands in the list twice, as a favourite and as a family.
    model.set_favourites({"Zz Missing", "DejaVu Sans", "DejaVu Sans", "DejaVu Sans Mono"});
    EXPECT_EQ(model.rowCount(), families + 3);
    EXPECT_EQ(favourite_rows(model), 3);
    // Capitals sort before small letters: case-sensitive order.
    EXPECT_EQ(rows(model).mid(0, 3),
              (QStringList{"DejaVu Sans", "DejaVu Sans Mono", "Zz Missing"}));
    // The lookup must return the row in the family part, not the favourite: mid(3) cuts off the
    // favourites, so 3 is added back to the position found.
    EXPECT_EQ(model.index_for_font("DejaVu Sans").row(),
              3 + rows(model).mid(3).indexOf("DejaVu Sans"));
    EXPECT_FALSE(model.index_for_font("dejavu sans").isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isNull());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(model.rowCount(), 0)).isValid());
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);

    model.set_font_filters(FontModel::ScalableFonts | FontModel::MonospacedFonts);
    EXPECT_EQ(rows(model).mid(0, favourite_rows(model)), QStringList{"DejaVu Sans Mono"});
    EXPECT_TRUE(rows(model).contains("DejaVu Sans Mono"));
    // Skips the single favourite row left, so this looks at the family part alone.
    EXPECT_FALSE(rows(model).mid(1).contains("DejaVu Sans"));
    EXPECT_EQ(model.favourites(), (QStringList{"DejaVu Sans", "DejaVu Sans Mono", "Zz Missing"}));

    // A favourite that fails the filters only changes the set.
    int before = model.rowCount();
    model.set_favourite("Another Missing", true);
    EXPECT_EQ(model.rowCount(), before);
    // Takes away the favourite row but not the family row, hence one row less. The set had grown
    // to four with "Another Missing" and is back at three.
    model.toggle_favourite("DejaVu Sans Mono");
    EXPECT_EQ(model.rowCount(), before - 1);
    EXPECT_EQ(model.favourites().size(), 3);

    model.set_font_filters(FontModel::AllFonts);
    model.set_favourite("Aa New", true);
    EXPECT_EQ(rows(model).first(), "Aa New");
    model.set_favourites({});
    EXPECT_EQ(favourite_rows(model), 0);
    EXPECT_EQ(model.rowCount(), families);
}

TEST(FontModelTest, PreviewFlagAnnouncesTheFontOfEveryRow)
{
    FontModel model;
    ASSERT_GT(model.rowCount(), 0);
    EXPECT_TRUE(model.preview_font());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.set_preview_font(false);
    EXPECT_FALSE(model.preview_font());
    // One signal has to span the first to the last row; a signal per row would fail here.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(model.rowCount() - 1, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::FontRole});
}

TEST(FontModelTest, DocumentFonts)
{
    model::Document document;
    auto fonts = document.assets()->fonts();
    fonts->values.insert(std::make_unique<model::EmbeddedFont>(
        &document,
        model::CustomFontDatabase::instance().add_font("", test::dejavu("DejaVuSansMono.ttf"))));

    FontModel model;
    model.set_font_filters(FontModel::ProportionalFonts);
    // Shows that the filter hides the installed family, so its return after set_document() can
    // only come from the document.
    EXPECT_FALSE(rows(model).contains("DejaVu Sans Mono"));
    model.set_document(&document);
    // Embedded fonts are offered whatever the filters.
    EXPECT_TRUE(rows(model).contains("DejaVu Sans Mono"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A default-constructed font has no family to offer, so no row may appear.
    fonts->values.insert(std::make_unique<model::EmbeddedFont>(&document, model::CustomFont()));
    EXPECT_TRUE(inserted.isEmpty());

    int count = model.rowCount();
    // Dropping the document leaves the rows as they are; the embedded family goes when the filters
    // are next set.
    model.set_document(nullptr);
    EXPECT_EQ(model.rowCount(), count);
    model.set_font_filters(FontModel::ProportionalFonts);
    EXPECT_FALSE(rows(model).contains("DejaVu Sans Mono"));
}

TEST(FontDelegateTest, SampleSystem)
{
    struct Case
    {
        QList<WS> systems;
        bool latin;
        WS locale;
        WS expected;
    };
    // The locale's system wins when the font has it. Otherwise, for a font with Latin, the number
    // of other systems matters: Greek and Hebrew give Hebrew, but with Cyrillic added the result
    // is Any. With Japanese last, five systems still give Japanese and six give Any.
    const Case cases[] = {
        {{}, true, WS::Latin, WS::Any},
        {{WS::Greek, WS::Cyrillic}, true, WS::Cyrillic, WS::Cyrillic},
        {{WS::SimplifiedChinese}, false, WS::TraditionalChinese, WS::SimplifiedChinese},
        {{WS::TraditionalChinese}, true, WS::SimplifiedChinese, WS::TraditionalChinese},
        {{WS::Greek, WS::Cyrillic}, false, WS::Latin, WS::Cyrillic},
        {{WS::Cyrillic}, true, WS::Latin, WS::Any},
        {{WS::Hebrew}, true, WS::Latin, WS::Hebrew},
        {{WS::Greek, WS::Hebrew}, true, WS::Latin, WS::Hebrew},
        {{WS::Greek, WS::Cyrillic, WS::Hebrew}, true, WS::Latin, WS::Any},
        {{WS::Greek, WS::Cyrillic, WS::Armenian, WS::Hebrew, WS::Japanese},
         true,
         WS::Latin,
         WS::Japanese},
        {{WS::Greek, WS::Cyrillic, WS::Armenian, WS::Hebrew, WS::Thai, WS::Japanese},
         true,
         WS::Latin,
         WS::Any},
    };
    for ( const auto& item : cases )
        EXPECT_EQ(FontDelegate::sample_system(item.systems, item.latin, item.locale), item.expected)
            << int(item.expected);
}

TEST(FontDelegateTest, SizeAndPaint)
{
    FontModel model;
    FontDelegate delegate;
    QStyleOptionViewItem option;
    option.font.setPointSize(10);
    option.rect = QRect(0, 0, 400, 30);
    option.state = QStyle::State_Selected;
    QModelIndex index = model.index_for_font("DejaVu Sans");
    ASSERT_TRUE(index.isValid());
    QFont big = option.font;
    // Names are measured at one and a half times the option's size: 10 points become 15.
    big.setPointSize(15);
    EXPECT_EQ(
        delegate.sizeHint(option, index),
        QSize(QFontMetrics(big).horizontalAdvance("DejaVu Sans"), QFontMetrics(big).height()));

    QImage image(400, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    painter.end();
    // The image began transparent, so this far corner has the highlight colour only if the
    // selection is painted across the full 400 pixels.
    EXPECT_EQ(image.pixelColor(399, 0), option.palette.highlight().color());
}
