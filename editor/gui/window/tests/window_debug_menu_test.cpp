// The debug menu of a window built with its debug flag: its entries, the timeline's debug
// drawing kept in the settings, screenshots in a folder private to the run, and the source
// views handed to the desktop.
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QShortcut>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "editor/app/settings/settings.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/gui/dialogs/clipboard_inspector.hpp"
#include "editor/gui/timeline/line_item.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using kelvane::gui::KelvaneWindow;

/// Receives what the window hands to the desktop's default application.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    // The handler is registered by slot name for the whole process: while an opener lives, each
    // file URL passed to QDesktopServices::openUrl() ends up in open() and starts no program. That
    // is why open() has to stay a slot under this name.
    DesktopOpener() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // The registration outlives the object unless it is taken back here, and the next test creates
    // an opener of its own.
    ~DesktopOpener() override { QDesktopServices::unsetUrlHandler("file"); }

    // Local paths in the order they arrived. Tests index this list by the order in which they
    // triggered the entries.
    QStringList files;

public slots:
    void open(const QUrl& url) { files.push_back(url.toLocalFile()); }
};

namespace {

// Direct children are enough and keep submenus out of the search, since those are children of
// their menu. Returns null when there is no such menu, which the test without the flag relies on.
QMenu* debug_menu(QWidget* window)
{
    for ( QMenu* menu : window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly) )
        if ( menu->title() == "Debug" )
            return menu;
    return nullptr;
}

// A separator becomes "-", so one list comparison covers texts, order and grouping together.
QStringList entry_texts(QMenu* menu)
{
    QStringList texts;
    for ( QAction* action : menu->actions() )
        texts.push_back(action->isSeparator() ? QString("-") : action->text());
    return texts;
}

// The title must belong to an action that carries a menu; a plain entry with the same text is
// passed over and gives null. The menu passed in must not be null.
QMenu* submenu(QMenu* menu, const QString& title)
{
    for ( QAction* action : menu->actions() )
        if ( action->menu() && action->text() == title )
            return action->menu();
    return nullptr;
}

// Unlike the menu lookup, this searches at any depth, so it does not matter which widget below the
// window owns the shortcut.
bool has_debug_shortcut(QWidget* window)
{
    for ( QShortcut* shortcut : window->findChildren<QShortcut*>() )
        if ( shortcut->key() == QKeySequence(Qt::META | Qt::Key_D) )
            return true;
    return false;
}

// A file that cannot be opened reads as an empty array. That parses to a null JSON document, so
// the checks made on the contents fail.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// One window serves the whole suite, so state carries over between tests: the debug view stays
// unchecked once its test has run, and a document opened by one test is still open in the next.
class WindowDebugMenuTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The application's temporary folder lives in the system one: a folder of this run.
        temp = new QTemporaryDir();
        // Has to come before the window is built and any entry runs, because on Unix
        // QDir::tempPath() takes its answer from this variable.
        qputenv("TMPDIR", temp->path().toUtf8());
        // Stored true by an earlier run: the key exists, as after loading a settings file.
        app::settings::define<bool>("internal", "debug_timeline", false);
        // True differs from the default of false defined above, so an entry that starts checked
        // proves the stored value was read. It must be set before the window is constructed.
        app::settings::Settings::instance().set_value("internal", "debug_timeline", true);
        window = new KelvaneWindow(false, true);
    }

    // The window goes first, while its temporary folder still exists. Deleting the QTemporaryDir
    // then removes the folder with the screenshots and source views in it.
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
        qunsetenv("TMPDIR");
        delete temp;
        temp = nullptr;
    }

    // An empty menu name searches the debug menu itself. The submenu has to be named because texts
    // repeat: "Document Node - Full" is in both "Print Model" and "Show Model Signals".
    QAction* entry(const QString& menu, const QString& text)
    {
        QMenu* sub = menu.isEmpty() ? debug_menu(window) : submenu(debug_menu(window), menu);
        if ( !sub )
            return nullptr;
        for ( QAction* action : sub->actions() )
            if ( action->text() == text )
                return action;
        return nullptr;
    }

    /// The screenshot folders made so far below the application's temporary folder.
    static QStringList screenshot_folders()
    {
        // Before the first screenshot this folder may not exist; entryList() then gives an empty
        // list.
        QDir base(temp->filePath("kelvane"));
        QStringList result;
        for ( const auto& name : base.entryList({"screenshots-*"}, QDir::Dirs) )
            result.push_back(base.filePath(name));
        return result;
    }

    // Static because the suite's set-up is static and googletest creates a new fixture object for
    // each test.
    static QTemporaryDir* temp;
    static KelvaneWindow* window;
};

QTemporaryDir* WindowDebugMenuTest::temp = nullptr;
KelvaneWindow* WindowDebugMenuTest::window = nullptr;

// A plain TEST under another suite name, so it builds its own window and not the shared one.
TEST(WindowDebugMenuAbsent, WithoutTheFlagThereIsNoMenuNorShortcut)
{
    KelvaneWindow window(false, false);
    EXPECT_EQ(debug_menu(&window), nullptr);
    EXPECT_FALSE(has_debug_shortcut(&window));
}

TEST_F(WindowDebugMenuTest, EntriesInOrder)
{
    QMenu* menu = debug_menu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(has_debug_shortcut(window));
    EXPECT_EQ(entry_texts(menu),
              QStringList({"Print Model", "Show Model Signals", "Current index", "Timeline",
                           "Canvas", "Screenshot", "View Source", "Inspect Clipboard", "Fonts"}));
    // Six of the nine entries open a submenu; "Current index", "Inspect Clipboard" and "Fonts" are
    // plain actions.
    const std::pair<const char*, QStringList> submenus[] = {
        {"Print Model",
         {"Document Node - Full", "Document Node - Layers", "Document Node - Assets", "-",
          "Properties - Single", "Properties - Full", "Properties - Full (Filtered)"}},
        {"Show Model Signals", {"Document Node - Full", "Document Node - Layers"}},
        {"Timeline", {"Print lines", "Debug view"}},
        {"Canvas", {"Debug Scene"}},
        {"Screenshot", {"Menus", "Toolbars", "Docks"}},
        {"View Source", {"Raw", "Pretty", "Current (Deru)", "Current (Lottie)", "Current (RIVE)"}},
    };
    for ( const auto& [title, entries] : submenus )
    {
        SCOPED_TRACE(title);
        QMenu* sub = submenu(menu, title);
        ASSERT_NE(sub, nullptr);
        // Being a child of the debug menu, the submenu is destroyed along with it.
        EXPECT_EQ(sub->parent(), menu);
        EXPECT_EQ(entry_texts(sub), entries);
    }
    // The printing entries run on the current state without failing.
    for ( const auto& [menu_title, text] :
          std::vector<std::pair<QString, QString>>{{"Print Model", "Document Node - Full"},
                                                   {"Print Model", "Document Node - Layers"},
                                                   {"Print Model", "Properties - Full"},
                                                   {"", "Current index"},
                                                   {"Timeline", "Print lines"},
                                                   {"Canvas", "Debug Scene"},
                                                   {"", "Fonts"}} )
    {
        QAction* action = entry(menu_title, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        action->trigger();
    }
}

TEST_F(WindowDebugMenuTest, DebugViewStartsFromTheSettingAndIsStored)
{
    QAction* debug_view = entry("Timeline", "Debug view");
    ASSERT_NE(debug_view, nullptr);
    EXPECT_TRUE(debug_view->isChecked());
    EXPECT_TRUE(gui::timeline::enable_debug);

    // setChecked() emits toggled() but not triggered(), so this passes only if the window reacts
    // to the change of state.
    debug_view->setChecked(false);
    EXPECT_FALSE(gui::timeline::enable_debug);
    EXPECT_FALSE(app::settings::get<bool>("internal", "debug_timeline"));
}

TEST_F(WindowDebugMenuTest, ScreenshotsGoToAPrivateFolderAndDocksComeBack)
{
    window->show();
    // Where each dock was before the pictures are taken, to compare with afterwards.
    std::map<QDockWidget*, std::pair<Qt::DockWidgetArea, bool>> docks;
    for ( QDockWidget* dock : window->findChildren<QDockWidget*>() )
        docks[dock] = {window->dockWidgetArea(dock), dock->isFloating()};

    entry("Screenshot", "Menus")->trigger();
    entry("Screenshot", "Toolbars")->trigger();
    entry("Screenshot", "Docks")->trigger();

    QStringList folders = screenshot_folders();
    // Three entries have run, yet they share one folder. This is an ASSERT because folders[0] is
    // read next.
    ASSERT_EQ(folders.size(), 1);
    struct stat info;
    ASSERT_EQ(stat(folders[0].toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits: a directory's 040700 becomes 0700, access for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    QDir shots(folders[0]);
    EXPECT_TRUE(shots.exists("menus/file.png"));
    EXPECT_TRUE(shots.exists("toolbars/main.png"));
    EXPECT_TRUE(shots.exists("docks/layers.png"));
    // Loading the picture shows that the file holds a decodable image, which its existence would
    // not.
    QImage menu_picture(shots.filePath("menus/file.png"));
    EXPECT_FALSE(menu_picture.isNull());

    for ( const auto& [dock, place] : docks )
    {
        SCOPED_TRACE(dock->objectName().toStdString());
        EXPECT_EQ(window->dockWidgetArea(dock), place.first);
        EXPECT_EQ(dock->isFloating(), place.second);
    }

    // A second run writes into the same folder.
    entry("Screenshot", "Toolbars")->trigger();
    EXPECT_EQ(screenshot_folders(), folders);
}

TEST_F(WindowDebugMenuTest, SourceViewsAreOpenedFromTheApplicationsTemporaryFolder)
{
    // Must exist before the entries are triggered, or the files would go to the desktop's own
    // applications.
    DesktopOpener opener;
    entry("View Source", "Current (Deru)")->trigger();
    entry("View Source", "Current (Lottie)")->trigger();
    entry("View Source", "Current (RIVE)")->trigger();
    ASSERT_EQ(opener.files.size(), 3);

    for ( const auto& file : opener.files )
    {
        // The closing slash keeps a sibling folder whose name merely begins with "kelvane" from
        // matching.
        EXPECT_TRUE(file.startsWith(temp->filePath("kelvane") + "/")) << file.toStdString();
        EXPECT_TRUE(file.endsWith(".json")) << file.toStdString();
    }
    QJsonObject deru = QJsonDocument::fromJson(read_file(opener.files[0])).object();
    EXPECT_TRUE(deru.contains("assets")) << read_file(opener.files[0]).left(200).toStdString();
    QJsonObject lottie = QJsonDocument::fromJson(read_file(opener.files[1])).object();
    // The size of the document the window holds at this point; no earlier test of the suite opens
    // another. A missing key would read as 0 and fail.
    EXPECT_EQ(lottie["w"].toInt(), 512);
    EXPECT_EQ(lottie["h"].toInt(), 512);
    EXPECT_FALSE(QJsonDocument::fromJson(read_file(opener.files[2])).isNull());
    // Indented, for reading.
    EXPECT_TRUE(read_file(opener.files[1]).contains("\n    "));
}

TEST_F(WindowDebugMenuTest, PrettyShowsACompressedSvgUncompressed)
{
    QTemporaryDir dir;
    QString path = dir.filePath("drawing.svgz");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    utils::gzip::compress(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect id="box" )"
        R"(width="50" height="40" fill="#ff0000"/></svg>)",
        file, [](const QString&) {});
    // Closing flushes what QFile still buffers, so the window finds the complete file when it
    // opens it by path.
    file.close();
    window->document_open(path);

    DesktopOpener opener;
    entry("View Source", "Raw")->trigger();
    entry("View Source", "Pretty")->trigger();
    ASSERT_EQ(opener.files.size(), 2);
    // Raw hands over the opened file itself, still compressed, whereas Pretty hands over a
    // readable copy in the temporary folder.
    EXPECT_EQ(opener.files[0], path);
    QByteArray pretty = read_file(opener.files[1]);
    EXPECT_TRUE(pretty.contains("<svg")) << pretty.left(200).toStdString();
    // The source is a single line, so a line break and four spaces before the element can come
    // only from the formatting.
    EXPECT_TRUE(pretty.contains("\n    <rect")) << pretty.toStdString();
    EXPECT_TRUE(opener.files[1].startsWith(temp->filePath("kelvane") + "/"));
}

TEST_F(WindowDebugMenuTest, EachClipboardInspectorGoesWhenClosed)
{
    // The inspectors have no parent, so searching the window's children would miss them; the
    // application's top-level widgets are scanned instead.
    auto inspectors = [] {
        QList<gui::ClipboardInspector*> found;
        for ( QWidget* widget : QApplication::topLevelWidgets() )
            if ( auto* inspector = qobject_cast<gui::ClipboardInspector*>(widget) )
                found.push_back(inspector);
        return found;
    };
    entry("", "Inspect Clipboard")->trigger();
    entry("", "Inspect Clipboard")->trigger();
    auto open = inspectors();
    ASSERT_EQ(open.size(), 2);
    EXPECT_TRUE(open[0]->isVisible());
    EXPECT_EQ(open[0]->parent(), nullptr);

    for ( auto* inspector : open )
        inspector->reject();
    // Delivers the pending deletions at once, without returning to an event loop. The pointers in
    // the earlier list may dangle from here on, so the list is built anew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inspectors().empty());
}

TEST_F(WindowDebugMenuTest, PrettyShowsAStickerAsItsJson)
{
    QTemporaryDir dir;
    QString path = dir.filePath("sticker.tgs");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    utils::gzip::compress(
        R"({"tgs":1,"v":"5.7.0","fr":60,"ip":0,"op":180,"w":512,"h":512,"layers":[]})", file,
        [](const QString&) {});
    file.close();
    window->document_open(path);

    DesktopOpener opener;
    entry("View Source", "Pretty")->trigger();
    ASSERT_EQ(opener.files.size(), 1);
    QJsonObject json = QJsonDocument::fromJson(read_file(opener.files[0])).object();
    // Both values come from the sticker written above, so the view shows that file's content and
    // keeps its "tgs" marker.
    EXPECT_EQ(json["op"].toInt(), 180);
    EXPECT_EQ(json["tgs"].toInt(), 1);
}

} // namespace

#include "window_debug_menu_test.moc"
