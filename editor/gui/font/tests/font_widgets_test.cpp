/*
 * Drives the font widgets as a user would, reaching their inner controls by object name and
 * watching their signals with spies. The object names are therefore part of what the tests rely
 * on. Fonts come from the DejaVu files on disk, either directly, through a style sheet in a
 * temporary directory, or through a local HTTP server that plays the web font catalogue.
 * Credentials for that catalogue are set before the widget or dialog that uses them is created.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "api_credentials_fixture.hpp"
#include "editor/gui/font/external_font_widget.hpp"
#include "editor/gui/font/font_model.hpp"
#include "editor/gui/font/font_preview_widget.hpp"
#include "editor/gui/font/font_size_widget.hpp"
#include "editor/gui/font/font_style_dialog.hpp"
#include "editor/gui/font/font_style_widget.hpp"
#include "editor/gui/font/google_fonts_model.hpp"
#include "editor/gui/font/google_fonts_widget.hpp"
#include "font_test_data.hpp"
#include "test_http_server.hpp"

using namespace kelvane;
using namespace kelvane::gui::font;
using kelvane::gui::font::test::TestHttpServer;

TEST(FontSizeWidgetTest, StandardAndOtherSizes)
{
    FontSizeWidget widget;
    auto spin = widget.findChild<QDoubleSpinBox*>("spin_size");
    auto view = widget.findChild<QListView*>("view_size");
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 1000);
    EXPECT_EQ(spin->decimals(), 0);
    QSignalSpy sizes(&widget, &FontSizeWidget::font_size_changed);

    // The view lists the standard sizes in Qt's order, so the position in that list is also the
    // expected row.
    int standard = QFontDatabase::standardSizes().indexOf(12);
    ASSERT_NE(standard, -1);
    widget.set_font_size(12);
    EXPECT_EQ(view->currentIndex().row(), standard);
    EXPECT_EQ(sizes.last()[0].toDouble(), 12);

    // 13.4 is not a standard size, so the view stays on 12. The spin box has no decimals and shows
    // 13, while the signal must carry the exact value rather than what the spin box shows.
    widget.set_font_size(13.4);
    EXPECT_EQ(view->currentIndex().row(), standard);
    EXPECT_DOUBLE_EQ(sizes.last()[0].toDouble(), 13.4);
    EXPECT_EQ(spin->value(), 13);
}

TEST(FontPreviewWidgetTest, FitZoomAndText)
{
    FontPreviewWidget preview;
    preview.resize(500, 300);
    preview.show();
    auto spin = preview.findChild<QDoubleSpinBox*>("spin_zoom");
    auto view = preview.findChild<QGraphicsView*>("view");
    // The scene may hold other kinds of items, so the text item is picked by type. The cast on the
    // null result gives both return statements the same type, which the lambda's deduced return
    // type requires.
    auto item = [&] {
        for ( auto graphics_item : view->scene()->items() )
            if ( auto text = dynamic_cast<QGraphicsTextItem*>(graphics_item) )
                return text;
        return static_cast<QGraphicsTextItem*>(nullptr);
    }();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->toPlainText(), "The quick brown fox jumps over the lazy dog");

    QFont tiny;
    tiny.setPointSize(1);
    preview.set_text("ab", false);
    // Two letters at one point are far smaller than the view, so fitting enlarges them. The spin
    // box counts from that fitted scale: it reads 100 here, and 110 must multiply the scale by
    // 1.1.
    preview.set_font(tiny);
    double fitted = view->transform().m11();
    ASSERT_GT(fitted, 1);
    EXPECT_EQ(spin->value(), 100);
    spin->setValue(110);
    EXPECT_NEAR(view->transform().m11(), fitted * 1.1, 1e-6);

    QFont huge;
    huge.setPixelSize(20000);
    preview.set_text("The quick brown fox jumps over the lazy dog", false);
    // Even at 1 percent the letters are 200 pixels high and the sentence cannot fit into 500
    // pixels. The zoom therefore stops at its lower limit, 1 in the spin box and 0.01 from zoom(),
    // and the font itself keeps its 20000 pixels.
    preview.set_font(huge);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.01);
    EXPECT_EQ(preview.selected_font().pixelSize(), 20000);

    // The second argument decides what an empty text means: false shows nothing, true brings back
    // the default sentence.
    preview.set_text("", false);
    EXPECT_TRUE(item->toPlainText().isEmpty());
    preview.set_text("", true);
    EXPECT_EQ(item->toPlainText(), "The quick brown fox jumps over the lazy dog");
}

TEST(ExternalFontWidgetTest, StyleSheetFamiliesAndStyles)
{
    QTemporaryDir dir;
    QFile::copy(test::dejavu_path("DejaVuSans-Bold.ttf"), dir.filePath("bold.ttf"));
    QFile::copy(test::dejavu_path("DejaVuSans.ttf"), dir.filePath("book.ttf"));
    {
        // The file lives in its own block so that it is closed, and its text written out, before
        // the widget reads the sheet.
        QFile css(dir.filePath("fonts.css"));
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        // Bold comes first and both faces claim the family "Sheet". The checks below expect Book
        // first and the family "DejaVu Sans", so neither the order nor the name may be taken from
        // the sheet.
        css.write(QString("@font-face { font-family: Sheet; src: url(%1); }\n"
                          "@font-face { font-family: Sheet; src: url(%2); }\n")
                      .arg(QUrl::fromLocalFile(dir.filePath("bold.ttf")).toString(),
                           QUrl::fromLocalFile(dir.filePath("book.ttf")).toString())
                      .toUtf8());
    }

    ExternalFontWidget widget;
    auto edit = widget.findChild<QLineEdit*>("edit_url");
    auto load = widget.findChild<QPushButton*>("button_load");
    auto fonts = widget.findChild<QTableView*>("view_fonts");
    auto styles = widget.findChild<QListWidget*>("view_style");
    EXPECT_FALSE(widget.custom_font().is_valid());
    // Setting an empty text on an empty line edit emits no change signal, so a letter goes in
    // first to make the button's state follow the second call.
    edit->setText("a");
    edit->setText("");
    EXPECT_FALSE(load->isEnabled());

    QSignalSpy changed(&widget, &ExternalFontWidget::font_changed);
    edit->setText(dir.filePath("fonts.css"));
    EXPECT_TRUE(load->isEnabled());
    // The results are checked without running the event loop, so local files must be loaded by the
    // time this returns. The plain path typed above is also rewritten as a file URL.
    widget.load_url();
    EXPECT_EQ(edit->text(), QUrl::fromLocalFile(dir.filePath("fonts.css")).toString());
    ASSERT_EQ(fonts->model()->rowCount(), 1);
    EXPECT_EQ(fonts->model()->index(0, 0).data().toString(), "DejaVu Sans");
    ASSERT_EQ(styles->count(), 2);
    EXPECT_EQ(styles->item(0)->text(), "Book");
    EXPECT_EQ(styles->item(1)->text(), "Bold");
    EXPECT_TRUE(widget.findChild<QWidget*>("widget_data")->isEnabled());
    model::CustomFont book = widget.custom_font();
    EXPECT_TRUE(book.is_valid());
    EXPECT_EQ(book.style_name(), "Book");
    EXPECT_EQ(widget.selected_font().styleName(), "Book");
    ASSERT_FALSE(changed.isEmpty());

    // A second load keeps the first one's family; the same file again lists its style twice.
    edit->setText(QUrl::fromLocalFile(test::dejavu_path("DejaVuSansMono.ttf")).toString());
    widget.load_url();
    edit->setText(QUrl::fromLocalFile(dir.filePath("book.ttf")).toString());
    widget.load_url();
    // Three loads give two families. The view of styles still belongs to DejaVu Sans, with Book,
    // Bold and the repeated Book.
    ASSERT_EQ(fonts->model()->rowCount(), 2);
    EXPECT_EQ(fonts->model()->index(1, 0).data().toString(), "DejaVu Sans Mono");
    EXPECT_EQ(styles->count(), 3);

    widget.set_font_size(21);
    EXPECT_EQ(changed.last()[0].value<QFont>().pointSizeF(), 21);
    EXPECT_EQ(changed.last()[0].value<QFont>().family(), "DejaVu Sans");
}

TEST(GoogleFontsWidgetTest, PickingAFamilyDownloadsAndChoosesTheNearestStyle)
{
    TestHttpServer server;
    server.set_file("/sans.ttf", test::dejavu("DejaVuSans.ttf"));
    server.set_file("/sans-bold.ttf", test::dejavu("DejaVuSans-Bold.ttf"));
    server.set_file("/serif.ttf", test::dejavu("DejaVuSerif.ttf"));
    QJsonArray items{
        QJsonObject{{"family", "Web Sans"},
                    {"category", "sans-serif"},
                    {"subsets", QJsonArray{"latin", "greek"}},
                    {"files", QJsonObject{{"regular", server.url("/sans.ttf").toString()},
                                          {"700", server.url("/sans-bold.ttf").toString()}}}},
        QJsonObject{{"family", "Web Serif"},
                    {"category", "serif"},
                    {"subsets", QJsonArray{"latin"}},
                    {"files", QJsonObject{{"regular", server.url("/serif.ttf").toString()}}}},
    };
    // The server compares the whole request target, query included, so the order of parameters and
    // the token must match this text exactly.
    server.set_file("/webfonts/v1/webfonts?sort=popularity&key=token",
                    QJsonDocument(QJsonObject{{"items", items}}).toJson());
    test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts").toString(), "token");

    GoogleFontsWidget widget;
    // Nothing below asks for a refresh: the widget has to start it by itself, so the spy is
    // attached before show().
    QSignalSpy refreshed(widget.model(), &GoogleFontsModel::refresh_finished);
    widget.show();
    ASSERT_TRUE(refreshed.wait(20000));
    auto table = widget.findChild<QTableView*>("view_google_fonts");
    ASSERT_EQ(table->model()->rowCount(), 2);

    auto search = widget.findChild<QLineEdit*>("edit_family");
    // The search ignores case and matches part of a name: "WEB SE" fits "Web Serif" but not "Web
    // Sans".
    search->setText("WEB SE");
    EXPECT_EQ(table->model()->rowCount(), 1);
    search->setText("");
    auto systems = widget.findChild<QComboBox*>("combo_system");
    // "latin" occurs in both families but is listed once, which makes two subsets plus the first
    // entry that turns the filter off.
    EXPECT_EQ(systems->count(), 3);
    systems->setCurrentText("greek");
    EXPECT_EQ(table->model()->rowCount(), 1);
    auto categories = widget.findChild<QComboBox*>("combo_category");
    // Filters add up: only Web Sans has greek and only Web Serif is a serif, so no row passes
    // both. The entry is found by its data, which keeps the test free of the order of categories.
    categories->setCurrentIndex(categories->findData(int(GoogleFontsModel::GoogleFont::Serif)));
    EXPECT_EQ(table->model()->rowCount(), 0);
    categories->setCurrentIndex(0);
    systems->setCurrentIndex(0);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_FALSE(widget.custom_font().is_valid());

    QSignalSpy changed(&widget, &GoogleFontsWidget::font_changed);
    QSignalSpy finished(widget.model(), &GoogleFontsModel::download_finished);
    QModelIndex first = table->model()->index(0, 0);
    table->setCurrentIndex(first);
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the click goes there and not to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
    ASSERT_TRUE(finished.wait(20000));
    auto styles = widget.findChild<QListWidget*>("view_style");
    ASSERT_EQ(styles->count(), 2);
    EXPECT_EQ(styles->currentRow(), 0);
    QFont font = changed.last()[0].value<QFont>();
    // The downloaded file calls itself DejaVu Sans, yet the font must carry the family name of the
    // catalogue.
    EXPECT_EQ(font.family(), "Web Sans");
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_TRUE(widget.custom_font().is_valid());
    EXPECT_TRUE(widget.findChild<QToolButton*>("button_google_refresh")->isEnabled());

    widget.set_font_size(12);
    EXPECT_EQ(widget.selected_font().pointSize(), 12);
}

TEST(FontStyleWidgetTest, FamiliesStylesAndFavourites)
{
    FontStyleWidget widget;
    auto edit = widget.findChild<QLineEdit*>("edit_family");
    auto table = widget.findChild<QTableView*>("view_family");
    auto styles = widget.findChild<QListView*>("view_style");
    QSignalSpy edited(&widget, &FontStyleWidget::font_edited);

    // Family names are matched with their case, so a half-right name must not report an edit.
    widget.family_edited("dejavu sans");
    EXPECT_TRUE(edited.isEmpty());
    widget.family_edited("DejaVu Sans");
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(edited.last()[0].value<QFont>().family(), "DejaVu Sans");
    EXPECT_EQ(widget.selected_font().family(), "DejaVu Sans");
    EXPECT_EQ(table->currentIndex(), widget.model()->index_for_font("DejaVu Sans"));
    EXPECT_TRUE(styles->model()->rowCount() >= 2);

    // The star toggles the favourite; column 0 only selects.
    QModelIndex star = table->currentIndex().siblingAtColumn(1);
    widget.family_clicked(star);
    EXPECT_EQ(widget.model()->favourites(), QStringList{"DejaVu Sans"});
    // Only the column of this index counts; the new favourite row has already moved the families
    // down.
    widget.family_clicked(star.siblingAtColumn(0));
    EXPECT_EQ(widget.model()->favourites(), QStringList{"DejaVu Sans"});
    // Looked up again because an index kept from before the first click holds the old row number.
    widget.family_clicked(widget.model()->index_for_font("DejaVu Sans").siblingAtColumn(1));
    EXPECT_TRUE(widget.model()->favourites().isEmpty());

    // Filtering monospace families drops the current row but keeps the font's family.
    widget.findChild<QCheckBox*>("check_proportional")->setChecked(false);
    EXPECT_FALSE(table->currentIndex().isValid());
    EXPECT_EQ(widget.selected_font().family(), "DejaVu Sans");

    QFont mono("DejaVu Sans Mono");
    mono.setPointSize(17);
    QSignalSpy changed(&widget, &FontStyleWidget::font_changed);
    widget.set_font(mono);
    EXPECT_EQ(edit->text(), "DejaVu Sans Mono");
    EXPECT_EQ(table->currentIndex(), widget.model()->index_for_font("DejaVu Sans Mono"));
    EXPECT_EQ(changed.last()[0].value<QFont>().pointSize(), 17);
}

TEST(FontStyleDialogTest, PagesPreviewAndEnter)
{
    test::set_google_fonts_credentials("http://127.0.0.1:1/unused", "");
    FontStyleDialog dialog;
    auto tabs = dialog.findChild<QTabWidget*>("tab_widget");
    // Starts on the catalogue page so that show() has to leave it: with an empty token that page
    // is disabled and the first one becomes current.
    tabs->setCurrentIndex(1);
    dialog.set_favourites({"DejaVu Serif"});
    EXPECT_EQ(dialog.favourites(), QStringList{"DejaVu Serif"});
    QFont font("DejaVu Serif");
    font.setPointSize(14);
    dialog.set_font(font);
    dialog.show();
    EXPECT_FALSE(tabs->isTabEnabled(1));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(dialog.selected_font().family(), "DejaVu Serif");
    EXPECT_FALSE(dialog.custom_font().is_valid());

    // Return must not close the dialog; the click on Ok below shows that accepting still works.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    dialog.set_preview_text("");
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
