/*
 * Drives the emoji picker and the emoji set manager through their real widgets. The picker tests
 * fill the grid from a temporary folder or from a font, then read the scene: items with a slug
 * under data key 1 are emoji, items with nothing there are headings. The set tests redirect the
 * data folder, write sets.json before building the dialog, and download from a local HTTP server.
 * Grid filling and downloads go on in the event loop, so the helpers poll with QTest::qWait
 * instead of checking once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScrollBar>
#include <QToolButton>

#include "editor/gui/font/emoji/emoji_dialog.hpp"
#include "editor/gui/font/emoji/emoji_set_dialog.hpp"
#include "editor/gui/font/emoji/emoji_table.hpp"
#include "test_http_server.hpp"

using namespace kelvane::emoji;
using kelvane::gui::font::test::TestHttpServer;

namespace {

const QByteArray svg_image =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/></svg>)";

// Creates missing parent folders. A failed ASSERT leaves just this helper, so the calling test
// records the failure and runs on.
void write_file(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

void write_png(const QString& path, int size = 72)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The format is named because the suffix may say nothing about it, as with "1f601.picture".
    ASSERT_TRUE(image.save(path, "PNG"));
}

QList<QGraphicsItem*> emoji_items(EmojiDialog& dialog)
{
    QList<QGraphicsItem*> result;
    for ( QGraphicsItem* item :
          dialog.findChild<QGraphicsView*>()->scene()->items(Qt::AscendingOrder) )
        if ( !item->data(1).toString().isEmpty() )
            result.push_back(item);
    return result;
}

// Counts headings that are visible at the moment; hidden ones are left out, which lets fill tell
// when all nine have appeared.
int visible_headings(EmojiDialog& dialog)
{
    int count = 0;
    for ( QGraphicsItem* item : dialog.findChild<QGraphicsView*>()->scene()->items() )
        if ( item->data(1).isNull() && item->isVisible() )
            count++;
    return count;
}

/// Waits (one subgroup fills per 20 ms tick) until every heading shows and `count` emoji
/// are in the grid, or, with no count, until the grid stops growing.
bool fill(EmojiDialog& dialog, int count = -1)
{
    // Without a count, the size has to match the previous poll more than 50 times. At 10 ms a poll
    // that is over half a second, many times the 20 ms tick, so a pause between two subgroups is
    // not taken for the end. The loop gives up after 3000 polls, about 30 seconds.
    int stable_since = 0;
    int last = -1;
    for ( int i = 0; i < 3000; i++ )
    {
        QTest::qWait(10);
        int items = emoji_items(dialog).size();
        if ( visible_headings(dialog) == 9 &&
             (count == -1 ? (items == last && ++stable_since > 50) : items == count) )
            return true;
        if ( items != last )
            stable_since = 0;
        last = items;
    }
    return false;
}

void click_item(EmojiDialog& dialog, QGraphicsItem* item)
{
    auto view = dialog.findChild<QGraphicsView*>();
    // Scrolls first, since a click outside the viewport would miss the item; the position is
    // mapped afterwards because scrolling changes it.
    view->centerOn(item);
    QPoint position = view->mapFromScene(item->sceneBoundingRect().center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, position);
}

/// Records the addresses handed to the desktop instead of opening them.
class UrlRecorder : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Has to be a slot: QDesktopServices calls the handler by its name, "open", through the
    // meta-object system.
    void open(const QUrl& url) { urls.push_back(url); }

public:
    QList<QUrl> urls;
};

} // namespace

TEST(EmojiDialogTest, ImageModeShowsOnlyExistingFilesAndPicks)
{
    QTemporaryDir dir;
    // With this format the slug 1f1ea-1f1fa is looked up as u1F1EA_1F1FA.png.
    EmojiSetSlugFormat format;
    format.upper = true;
    format.separator = '_';
    format.prefix = "u";
    write_png(dir.filePath("u1F600.png"));
    // Twice the default size, so the later width check of 72 shows that large images are scaled to
    // the cell.
    write_png(dir.filePath("u1F1EA_1F1FA.png"), 144);
    write_png(dir.filePath("u2764_FE0F.png"));
    // Exists under a valid name but cannot be decoded, so the grid should hold three emoji and not
    // four.
    write_file(dir.filePath("u1F60D.png"), "not an image");

    EmojiDialog dialog;
    dialog.set_image_path(QDir(dir.path()));
    dialog.set_image_slug_format(format);
    dialog.load_emoji(EmojiDialog::DisplayMode::Image);
    dialog.show();
    ASSERT_TRUE(fill(dialog, 3));
    // The spies stay connected through the drag and the heading click, so the final count of one
    // also proves that neither of those emitted anything.
    QSignalSpy picked_unicode(&dialog, &EmojiDialog::selected_unicode);
    QSignalSpy picked_slug(&dialog, &EmojiDialog::selected_slug);

    auto items = emoji_items(dialog);
    QStringList slugs;
    for ( auto item : items )
        slugs << item->data(1).toString();
    slugs.sort();
    // The items keep lower-case slugs joined by dashes, whatever format the file names use.
    EXPECT_EQ(slugs, (QStringList{"1f1ea-1f1fa", "1f600", "2764-fe0f"}));
    for ( auto item : items )
        EXPECT_DOUBLE_EQ(item->sceneBoundingRect().width(), 72.0);

    // The grid stays as wide as the viewport.
    auto view = dialog.findChild<QGraphicsView*>();
    // m11 is the horizontal scale: a viewport 333 pixels wide would give 0.5.
    EXPECT_NEAR(view->transform().m11(), view->viewport()->width() / 666.0, 1e-9);

    // A press and release far apart is a drag, not a pick.
    QGraphicsItem* flag = items[0]->data(1) == "1f1ea-1f1fa"   ? items[0]
                          : items[1]->data(1) == "1f1ea-1f1fa" ? items[1]
                                                               : items[2];
    view->centerOn(flag);
    QPoint at = view->mapFromScene(flag->sceneBoundingRect().center());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at + QPoint(0, 6));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.current_slug().isEmpty());

    // Headings pick nothing.
    QGraphicsItem* heading = nullptr;
    for ( QGraphicsItem* item : view->scene()->items() )
        if ( item->data(1).isNull() )
            heading = item;
    ASSERT_TRUE(heading);
    click_item(dialog, heading);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(picked_slug.size(), 0);

    click_item(dialog, flag);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.current_slug(), "1f1ea-1f1fa");
    // Each part of the slug is one code point, so the two regional indicators come back as a
    // string of two characters outside the basic plane.
    EXPECT_EQ(dialog.current_unicode(), QString::fromUcs4(U"\U0001F1EA\U0001F1FA"));
    ASSERT_EQ(picked_slug.size(), 1);
    ASSERT_EQ(picked_unicode.size(), 1);
    EXPECT_EQ(picked_slug[0][0].toString(), dialog.current_slug());
    EXPECT_EQ(picked_unicode[0][0].toString(), dialog.current_unicode());
}

TEST(EmojiDialogTest, ImageSuffixNamesTheFilesLookedUp)
{
    QTemporaryDir dir;
    // Must be ignored: with the suffix changed, the single match is 1f601.picture.
    write_png(dir.filePath("1f600.png"));
    write_png(dir.filePath("1f601.picture"));

    EmojiDialog dialog;
    dialog.set_image_path(QDir(dir.path()));
    dialog.set_image_suffix(".picture");
    EXPECT_EQ(dialog.image_suffix(), ".picture");
    dialog.load_emoji(EmojiDialog::DisplayMode::Image);
    ASSERT_TRUE(fill(dialog, 1));
    EXPECT_EQ(emoji_items(dialog)[0]->data(1).toString(), "1f601");
}

TEST(EmojiDialogTest, HeadingWiderThanTheSceneIsScaledDown)
{
    EmojiDialog dialog;
    QFont font = dialog.emoji_font();
    // Set before load_emoji, so that the headings are built with this oversized font.
    font.setPixelSize(400);
    dialog.set_emoji_font(font);
    EXPECT_EQ(dialog.emoji_font().pixelSize(), 400);
    dialog.load_emoji(EmojiDialog::DisplayMode::Text);
    int headings = 0;
    // Read without waiting, so all nine headings have to exist as soon as load_emoji returns, even
    // if not yet visible.
    for ( QGraphicsItem* item : dialog.findChild<QGraphicsView*>()->scene()->items() )
        if ( item->data(1).isNull() )
        {
            headings++;
            EXPECT_LE(item->sceneBoundingRect().width(), 666.0 + 1e-6);
        }
    EXPECT_EQ(headings, 9);
}

TEST(EmojiDialogTest, TextModeFillsEveryGroup)
{
    EmojiDialog dialog;
    dialog.load_emoji(EmojiDialog::DisplayMode::Text);
    EXPECT_EQ(dialog.findChildren<QToolButton*>().size(), 9);
    ASSERT_TRUE(fill(dialog));
    int emoji = 0;
    for ( const EmojiGroup* group : EmojiGroup::table() )
        for ( const EmojiSubGroup* subgroup : group->children )
            emoji += int(subgroup->emoji.size());
    // The table gives an upper bound; the grid may hold fewer emoji than it lists.
    EXPECT_LE(emoji_items(dialog).size(), emoji);

    // A group button scrolls its heading into view.
    dialog.show();
    auto bar = dialog.findChild<QGraphicsView*>()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    dialog.findChildren<QToolButton*>().last()->click();
    // Allows up to about 5 seconds, as the scroll need not happen within the click itself.
    for ( int i = 0; i < 500 && bar->value() == 0; i++ )
        QTest::qWait(10);
    EXPECT_GT(bar->value(), 0);
}

// Gives each test its own empty data folder and catches the addresses that would otherwise open on
// the desktop. GoogleTest builds a new fixture for every test, so no installed set carries over.
class EmojiSetDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_home.isValid());
        // Has to come before the lookup below, which reads this variable on Linux. Otherwise the
        // test would work in the user's real data folder.
        qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
        data_root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDesktopServices::setUrlHandler("https", &opener, "open");
        // File addresses are caught too, so a dialog that passed one on would show up in
        // opener.urls.
        QDesktopServices::setUrlHandler("file", &opener, "open");
    }

    void TearDown() override
    {
        // The handlers point at opener, which dies with the fixture, so they have to go first.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
        qunsetenv("XDG_DATA_HOME");
    }

    // Call this before building an EmojiSetDialog that should list the sets, or before
    // reload_sets.
    void write_sets(const QJsonArray& sets)
    {
        write_file(data_root + "/emoji/sets.json", QJsonDocument(sets).toJson());
    }

    // Builds the archive with Python's tarfile, which accepts entries such as a parent path and a
    // symbolic link. Returns an empty array when Python fails or takes over a minute; the caller
    // has to check for that.
    QByteArray make_archive()
    {
        QTemporaryDir dir;
        // With -c, sys.argv[0] is "-c", so the arguments start at 1: archive path, SVG text, PNG
        // path. Three entries are images in the listed folders; the README, the parent path and
        // the link must not be installed.
        QString script = R"(
import io, sys, tarfile
out = tarfile.open(sys.argv[1], 'w:gz')
def add(name, data=b'', kind=tarfile.REGTYPE, link=''):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.linkname = link
    info.size = len(data)
    out.addfile(info, io.BytesIO(data))
svg = sys.argv[2].encode()
add('set-1.0/svg/1f61c.svg', svg)
add('set-1.0/svg/2764.svg', svg)
add('set-1.0/png/72/1f61c.png', open(sys.argv[3], 'rb').read())
add('set-1.0/README.md', b'outside the image folders')
add('../escape.svg', svg)
add('set-1.0/svg/link.svg', kind=tarfile.SYMTYPE, link='/etc/passwd')
out.close()
)";
        QString png = dir.filePath("emoji.png");
        write_png(png);
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c", script, dir.filePath("set.tar.gz"), QString::fromUtf8(svg_image), png});
        if ( !python.waitForFinished(60000) || python.exitCode() != 0 )
            return {};
        QFile file(dir.filePath("set.tar.gz"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QString status(EmojiSetDialog& dialog, int row)
    {
        // The status text is the tooltip of column 8. A cell without an item gives an empty
        // string.
        auto item = dialog.findChild<QTableWidget*>("emoji_set_view")->item(row, 8);
        return item ? item->toolTip() : QString();
    }

    // Polls for about 20 seconds at most. The waiting also runs the event loop that the download
    // and the local server need.
    bool wait_status(EmojiSetDialog& dialog, int row, const QString& text)
    {
        for ( int i = 0; i < 1000 && status(dialog, row) != text; i++ )
            QTest::qWait(20);
        return status(dialog, row) == text;
    }

    QTemporaryDir data_home;
    QString data_root;
    UrlRecorder opener;
};

// The fresh data folder has no sets.json, so the table must be empty and the buttons that act on a
// set disabled.
TEST_F(EmojiSetDialogTest, NoSetsFile)
{
    EmojiSetDialog dialog;
    EXPECT_EQ(dialog.findChild<QTableWidget*>("emoji_set_view")->rowCount(), 0);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("pushButton_2")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("button_download")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("button_add_emoji")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("button_view_website")->isEnabled());
}

// Follows three sets through one dialog: one installs, one has no file on the server, one delivers
// something that is no archive. Later steps build on earlier ones, since the reload and the pick
// need the first set installed.
TEST_F(EmojiSetDialogTest, DownloadInstallAndPick)
{
    TestHttpServer server;
    QByteArray archive = make_archive();
    ASSERT_FALSE(archive.isEmpty());
    server.set_file("/set.tar.gz", archive);
    server.set_file("/preview/1f61c.svg", svg_image);
    server.set_file("/junk.tar.gz", "this is no archive at all, not even close");
    QJsonObject paths{
        {"paths",
         QJsonArray{QJsonObject{{"path", "set-1.0/svg"}, {"format", "svg"}},
                    QJsonObject{{"path", "set-1.0/png/72"}, {"format", "png"}, {"size", 72}}}}};
    // Every set starts with a file address as its website; the second one replaces it by a web
    // page.
    auto set = [&](const QString& name, const QString& archive_path) {
        QJsonObject download = paths;
        download["url"] = server.url(archive_path).toString();
        return QJsonObject{{"name", name},
                           {"license", "CC0"},
                           {"url", "file:///etc/passwd"},
                           {"preview", server.url("/preview/").toString() + "%1.svg"},
                           {"download", download}};
    };
    QJsonObject missing = set("Missing", "/missing.tar.gz");
    missing["url"] = "https://example.org/missing";
    // The first name holds a path separator, to check that the set's folder stays below the emoji
    // folder.
    write_sets({set("../Test Set", "/set.tar.gz"), missing, set("Junk", "/junk.tar.gz")});

    EmojiSetDialog dialog;
    auto table = dialog.findChild<QTableWidget*>("emoji_set_view");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "../Test Set");
    EXPECT_EQ(status(dialog, 0), "Not Installed");
    // The one preview the server has arrives; the others leave their cells empty.
    for ( int i = 0; i < 500 && !table->item(0, 2); i++ )
        QTest::qWait(20);
    ASSERT_TRUE(table->item(0, 2));
    EXPECT_FALSE(table->item(0, 2)->data(Qt::DecorationRole).isNull());

    table->setCurrentCell(0, 0);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("button_download")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("button_add_emoji")->isEnabled());
    // Only web pages go to the desktop.
    dialog.view_website();
    EXPECT_TRUE(opener.urls.isEmpty());

    dialog.download_selected();
    // The dialog is not shown in this test, so isVisible would be false in any case; isVisibleTo
    // asks whether the bar would show along with it.
    EXPECT_TRUE(dialog.findChild<QProgressBar*>()->isVisibleTo(&dialog));
    ASSERT_TRUE(wait_status(dialog, 0, "Installed"));
    EXPECT_FALSE(dialog.findChild<QProgressBar*>()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("button_add_emoji")->isEnabled());

    // The slash of "../Test Set" becomes an underscore, which turns the name into one plain
    // folder.
    QString folder = data_root + "/emoji/.._Test Set";
    EXPECT_TRUE(QFile::exists(folder + "/set-1.0/svg/1f61c.svg"));
    EXPECT_TRUE(QFile::exists(folder + "/set-1.0/png/72/1f61c.png"));
    EXPECT_FALSE(QFile::exists(folder + "/set-1.0/README.md"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/set-1.0/svg/link.svg"));
    // One level above the set's folder, where "../escape.svg" would land if its path were
    // followed; the next line checks one level higher.
    EXPECT_FALSE(QFile::exists(data_root + "/emoji/escape.svg"));
    EXPECT_FALSE(QFile::exists(data_root + "/escape.svg"));

    table->setCurrentCell(1, 0);
    dialog.view_website();
    // Comparing the whole list also confirms that the first set's file address was not passed on.
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl("https://example.org/missing")});
    dialog.download_selected();
    ASSERT_TRUE(wait_status(dialog, 1, "Could not download: Not Found"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("button_add_emoji")->isEnabled());

    table->setCurrentCell(2, 0);
    dialog.download_selected();
    for ( int i = 0; i < 500 && status(dialog, 2) == "Downloading"; i++ )
        QTest::qWait(20);
    // The wording of the failure is left open; it just has to be something other than "Installed"
    // and not empty.
    EXPECT_NE(status(dialog, 2), "Installed");
    EXPECT_FALSE(status(dialog, 2).isEmpty());

    // Installed previews are read from disk: no new request for them.
    int requests = server.requests.count("/preview/1f61c.svg");
    dialog.reload_sets();
    // The installed set's preview is there at once, read from disk; the two sets that are
    // not installed ask again, and their previews arrive.
    EXPECT_TRUE(table->item(0, 2));
    for ( int i = 0; i < 500 && !(table->item(1, 2) && table->item(2, 2)); i++ )
        QTest::qWait(20);
    ASSERT_TRUE(table->item(1, 2) && table->item(2, 2));
    // Two more requests, one for each set that is not installed; a third would mean that the
    // installed set asked the server again.
    EXPECT_EQ(server.requests.count("/preview/1f61c.svg"), requests + 2);
    EXPECT_EQ(status(dialog, 0), "Installed");

    // Picking an emoji in the picker accepts both dialogs.
    table->setCurrentCell(0, 0);
    bool picked = false;
    // Queued before add_emoji, which blocks in the picker's own event loop. The lambda runs inside
    // that loop and finds the picker as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto picker = qobject_cast<EmojiDialog*>(QApplication::activeModalWidget());
        if ( !picker )
            return;
        fill(*picker, 1);
        auto items = emoji_items(*picker);
        if ( items.size() != 1 )
            return picker->reject();
        picked = true;
        click_item(*picker, items[0]);
    });
    dialog.add_emoji();
    EXPECT_TRUE(picked);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The set also holds a PNG of this emoji, but selected_svg has to name the SVG file, as an
    // absolute path.
    EXPECT_EQ(dialog.selected_svg(), QDir(folder).absoluteFilePath("set-1.0/svg/1f61c.svg"));
}

#include "emoji_dialog_test.moc"
