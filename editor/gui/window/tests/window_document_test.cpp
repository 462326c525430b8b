// The document life cycle through real windows and real files: the save prompt, reloading,
// a broken file, backups written by the autosave tick and offered when the file is opened.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "editor/app/log/logger.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_message_widget.hpp"
#include "file_server.hpp"
#include "shapes_window.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using kelvane::gui::KelvaneWindow;
using kelvane::test::bar_button;
using kelvane::test::FileServer;

namespace {

/// Runs `answer` on the next modal dialog, polling until one is up; stops when it goes out
/// of scope, so no test can be left waiting on a dialog nobody answers.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QDialog*)> answer)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            if ( auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()) )
            {
                timer.stop();
                answer(dialog);
            }
        });
        timer.start(10);
    }

    QTimer timer;
};

/// Answers the next modal message box with `button`, noting its title and text.
class BoxAnswer
{
public:
    explicit BoxAnswer(QMessageBox::StandardButton button)
        : modal([this, button](QDialog* dialog) {
              auto box = qobject_cast<QMessageBox*>(dialog);
              if ( !box )
                  return dialog->reject();
              title = box->windowTitle();
              text = box->text();
              box->button(button)->click();
          })
    {}

    QString title;
    QString text;
    ModalAnswer modal;
};

model::Layer* first_layer(KelvaneWindow& window)
{
    model::Composition* comp = window.current_composition();
    if ( !comp || comp->shapes.size() == 0 )
        return nullptr;
    return qobject_cast<model::Layer*>(comp->shapes[0]);
}

void autosave_tick(KelvaneWindow& window)
{
    QTimerEvent event(1);
    QCoreApplication::sendEvent(&window, &event);
}

class WindowDocument : public testing::Test
{
protected:
    WindowDocument() : window(false, false)
    {
        path = dir.filePath("anim.deru");
        // A file of our own: the first document with its layer renamed.
        first_layer(window)->name.set(QStringLiteral("Original"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        io::kelvane::KelvaneFormat format;
        EXPECT_TRUE(format.save(file, path, window.current_composition(), {}));
    }

    /// Where the backup of a document that has a file goes: hidden, beside the file.
    QString backup_of_file() const { return dir.filePath(".anim.deru.bak.deru"); }

    QTemporaryDir dir;
    QString path;
    KelvaneWindow window;
};

} // namespace

TEST_F(WindowDocument, ClosePromptCancelKeepsTheDocumentDiscardDropsIt)
{
    first_layer(window)->name.set_undoable(QStringLiteral("Changed"), true);
    model::Document* document = window.document();

    {
        BoxAnswer answer(QMessageBox::Cancel);
        EXPECT_FALSE(window.close());
        EXPECT_EQ(answer.title, "Closing Animation");
        EXPECT_EQ(answer.text,
                  "The animation has unsaved changes.\nDo you want to save your changes?");
    }
    EXPECT_EQ(window.document(), document);
    EXPECT_FALSE(document->undo_stack().isClean());
    EXPECT_EQ(first_layer(window)->name.get(), "Changed");

    {
        BoxAnswer answer(QMessageBox::Discard);
        window.document_new();
    }
    ASSERT_NE(window.document(), nullptr);
    EXPECT_TRUE(window.document()->undo_stack().isClean());
    EXPECT_EQ(first_layer(window)->name.get(), "Layer");
    EXPECT_EQ(window.windowTitle(), "New Animation");
}

TEST_F(WindowDocument, OpenAndReload)
{
    window.document_open(path);
    ASSERT_EQ(window.document()->filename(), path);
    EXPECT_EQ(window.windowTitle(), path);
    ASSERT_NE(first_layer(window), nullptr);
    EXPECT_EQ(first_layer(window)->name.get(), "Original");
    EXPECT_TRUE(window.document()->undo_stack().isClean());

    // Reloading asks about the unsaved change first, then reads the file again.
    first_layer(window)->name.set_undoable(QStringLiteral("Changed"), true);
    EXPECT_EQ(window.windowTitle(), path + " *");
    {
        BoxAnswer answer(QMessageBox::Discard);
        window.document_reload();
    }
    EXPECT_EQ(first_layer(window)->name.get(), "Original");
    EXPECT_EQ(window.windowTitle(), path);

    // A new document has no file to reload from.
    window.document_new();
    window.document_reload();
    EXPECT_EQ(window.findChild<QStatusBar*>("status_bar")->currentMessage(),
              "No file to reload from");
    EXPECT_EQ(first_layer(window)->name.get(), "Layer");
}

// Reloading, or opening the same file again, with unsaved changes and answering Save: the
// window then shows the file as it was just saved, not as it was before, which a later save
// would write back over the saved work.
TEST_F(WindowDocument, SavingFromTheReloadPromptShowsWhatWasSaved)
{
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"reload", [this] { window.document_reload(); }},
        {"open", [this] { window.document_open(path); }},
    };
    window.document_open(path);
    for ( const auto& [name, road] : roads )
    {
        SCOPED_TRACE(name);
        const QString edit = QStringLiteral("Saved by ") + name;
        first_layer(window)->name.set_undoable(edit, true);
        {
            BoxAnswer answer(QMessageBox::Save);
            road();
            EXPECT_EQ(answer.title, "Closing Animation");
        }
        ASSERT_NE(first_layer(window), nullptr);
        EXPECT_EQ(first_layer(window)->name.get().toStdString(), edit.toStdString());
        EXPECT_TRUE(window.document()->undo_stack().isClean());
        EXPECT_EQ(window.windowTitle(), path);
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains(edit.toUtf8()));
    }
}

// What cannot be read replaces nothing: the document open before stays as it was, with its
// shapes, its unsaved changes and its title, so Save still writes it to its own file.
TEST_F(WindowDocument, BrokenFileLeavesTheOpenDocumentAsItWas)
{
    window.document_open(path);
    model::Document* document = window.document();
    model::Composition* comp = window.current_composition();
    ASSERT_NE(comp, nullptr);
    first_layer(window)->name.set_undoable(QStringLiteral("Edited"), true);
    const QString title = window.windowTitle();
    const int steps = document->undo_stack().count();

    QString broken = dir.filePath("broken.deru");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ this is not an animation");
    file.close();

    for ( const QString& unread : {broken, dir.filePath("missing.deru")} )
    {
        SCOPED_TRACE(unread.toStdString());
        window.document_open(unread);
        EXPECT_EQ(window.document(), document);
        EXPECT_EQ(window.current_composition(), comp);
        EXPECT_EQ(first_layer(window)->name.get(), QStringLiteral("Edited"));
        EXPECT_EQ(document->undo_stack().count(), steps);
        EXPECT_EQ(window.windowTitle(), title);
    }
}

// A file is read with the event loop held, so the status dialog could show none of its progress:
// it stays off the screen, and the window keeps the focus it had (the canvas stays painted as
// focused). What the reader warns of is shown, on the screen, once the file is open.
TEST_F(WindowDocument, OpeningKeepsTheFocusAndShowsTheReadersWarnings)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    gui::IoStatusDialog* status = nullptr;
    for ( auto dialog : window.findChildren<gui::IoStatusDialog*>() )
        if ( dialog->windowTitle() == "Open File" )
            status = dialog;
    ASSERT_NE(status, nullptr);

    const QString svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="20">)"
                        R"(<rect width="10" height="10" fill="red"/></svg>)";
    const std::pair<QString, bool> files[] = {{"20", false}, {"20qq", true}};
    for ( const auto& [width, warned] : files )
    {
        SCOPED_TRACE(width.toStdString());
        const QString name = dir.filePath("square" + width + ".svg");
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg.arg(width).toUtf8());
        file.close();

        window.document_open(name);
        ASSERT_EQ(window.document()->filename(), name);
        if ( warned )
        {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(status));
        }
        test::process_until_idle();
        EXPECT_EQ(status->isVisible(), warned);
        EXPECT_EQ(QApplication::activeWindow() == status, warned);
        if ( !warned )
        {
            EXPECT_EQ(QApplication::activeWindow(), &window);
        }
        status->hide();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
}

TEST_F(WindowDocument, BackupsAreWrittenOfferedAndLoaded)
{
    window.document_open(path);
    QString backup = backup_of_file();

    // A clean document writes no backup; an edited one does, at the next tick.
    autosave_tick(window);
    EXPECT_FALSE(QFile::exists(backup));
    first_layer(window)->name.set_undoable(QStringLiteral("Edited"), true);
    autosave_tick(window);
    ASSERT_TRUE(QFile::exists(backup));
    EXPECT_GT(QFileInfo(backup).size(), 0);

    // Another window opening the same file while this one still edits it is told so, and
    // gets no way to take this window's work from under it.
    KelvaneWindow other(false, false);
    other.document_open(path);
    auto bar = other.findChild<gui::WindowMessageWidget*>("message_widget");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->findChild<QLabel*>("label_message")->text(),
              "This file is being edited by another Kelvane instance, which keeps its own "
              "backup of it.");
    EXPECT_NE(bar_button(other, "Close Document"), nullptr);
    EXPECT_EQ(bar_button(other, "Load Backup"), nullptr);
    bar->next_message();

    // The backup of a window that is gone (a crashed run's) is offered, with two buttons in
    // this order.
    const QString kept = dir.filePath("kept");
    ASSERT_TRUE(QFile::copy(backup, kept));
    {
        BoxAnswer answer(QMessageBox::Discard);
        window.document_new();
    }
    ASSERT_FALSE(QFile::exists(backup));
    ASSERT_TRUE(QFile::rename(kept, backup));
    other.document_open(path);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->findChild<QLabel*>("label_message")->text(),
              "Looks like this file is being edited by another Kelvane instance or it was being "
              "edited when Kelvane crashed.");
    QPushButton* close_button = bar_button(other, "Close Document");
    QPushButton* load_button = bar_button(other, "Load Backup");
    ASSERT_NE(close_button, nullptr);
    ASSERT_NE(load_button, nullptr);
    auto buttons = bar->findChild<QLayout*>("lay_buttons");
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->count(), 2);
    EXPECT_EQ(buttons->itemAt(0)->widget(), close_button);
    EXPECT_EQ(buttons->itemAt(1)->widget(), load_button);

    // Once the document is replaced, the offer is stale.
    other.document_new();
    std::vector<app::log::LogLine> lines;
    auto connection =
        QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                         [&lines](const app::log::LogLine& line) { lines.push_back(line); });
    load_button->click();
    QObject::disconnect(connection);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "Backup");
    EXPECT_EQ(lines[0].message, "Cannot load backup of a closed file");
    EXPECT_EQ(first_layer(other)->name.get(), "Layer");
    bar->next_message();

    // The other window's document was clean and the backup not its own: it stays.
    EXPECT_TRUE(QFile::exists(backup));

    other.document_open(path);
    load_button = bar_button(other, "Load Backup");
    ASSERT_NE(load_button, nullptr);
    load_button->click();
    ASSERT_NE(first_layer(other), nullptr);
    EXPECT_EQ(first_layer(other)->name.get(), "Edited");
    // Saving goes to the file it was opened from, under that name.
    EXPECT_EQ(other.document()->io_options().filename, path);
    EXPECT_EQ(other.document()->io_options().format->slug(), "kelvane");
    // The work read back is in no file yet.
    EXPECT_EQ(other.windowTitle(), path + " *");

    // A backup that does not read leaves the file itself open, not an empty document.
    {
        BoxAnswer answer(QMessageBox::Discard);
        other.document_new();
    }
    {
        QFile broken(backup);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{ not a backup");
    }
    other.document_open(path);
    load_button = bar_button(other, "Load Backup");
    ASSERT_NE(load_button, nullptr);
    load_button->click();
    ASSERT_NE(first_layer(other), nullptr);
    EXPECT_EQ(first_layer(other)->name.get(), "Original");
    EXPECT_EQ(other.document()->io_options().filename, path);
    bar->next_message();

    // An empty file at the backup's place is no backup and is not offered.
    other.document_new();
    window.document()->undo_stack().clear();
    QFile empty(backup);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    other.document_open(path);
    EXPECT_EQ(bar_button(other, "Load Backup"), nullptr);
}

// Work undone back to the file's state takes this window's backup along on close; a backup
// the window did not write (another window's, or a crashed run's) is not its to remove.
TEST_F(WindowDocument, ClosingACleanDocumentRemovesOnlyItsOwnBackup)
{
    window.document_open(path);
    QString backup = backup_of_file();
    first_layer(window)->name.set_undoable(QStringLiteral("Edited"), true);
    autosave_tick(window);
    ASSERT_TRUE(QFile::exists(backup));
    window.document()->undo_stack().undo();
    ASSERT_TRUE(window.document()->undo_stack().isClean());
    window.document_new();
    EXPECT_FALSE(QFile::exists(backup));

    QFile left(backup);
    ASSERT_TRUE(left.copy(path, backup));
    window.document_open(path);
    window.document_new();
    EXPECT_TRUE(QFile::exists(backup));
}

// A backup lying beside the file when it is opened holds someone's work until it is loaded:
// editing, autosaving, saving and discarding in this window back up elsewhere and leave it.
TEST_F(WindowDocument, ABackupFoundOnOpeningIsNeitherWrittenOverNorRemoved)
{
    QString backup = backup_of_file();
    first_layer(window)->name.set(QStringLiteral("Crashed"));
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        io::kelvane::KelvaneFormat format;
        ASSERT_TRUE(format.save(file, backup, window.current_composition(), {}));
    }
    auto found = [&backup] {
        QFile file(backup);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray crashed = found();

    window.document_open(path);
    ASSERT_NE(bar_button(window, "Load Backup"), nullptr);
    // Left unanswered.
    window.findChild<gui::WindowMessageWidget*>("message_widget")->next_message();
    first_layer(window)->name.set_undoable(QStringLiteral("Edited"), true);
    autosave_tick(window);
    EXPECT_EQ(found(), crashed);
    QString own = QDir(gui::KelvaneApp::instance()->backup_path())
                      .filePath(window.document()->uuid().toString(QUuid::Id128) + ".bak.deru");
    EXPECT_GT(QFileInfo(own).size(), 0) << "this window's work is backed up all the same";

    window.document_save();
    EXPECT_TRUE(window.document()->undo_stack().isClean());
    EXPECT_EQ(found(), crashed);
    EXPECT_FALSE(QFile::exists(own));

    first_layer(window)->name.set_undoable(QStringLiteral("Again"), true);
    autosave_tick(window);
    {
        BoxAnswer answer(QMessageBox::Discard);
        window.document_new();
    }
    EXPECT_EQ(found(), crashed);
    EXPECT_FALSE(QFile::exists(own));

    // Loaded, it is the window's own again, and goes once its work is saved.
    window.document_open(path);
    QPushButton* load = bar_button(window, "Load Backup");
    ASSERT_NE(load, nullptr);
    load->click();
    EXPECT_EQ(first_layer(window)->name.get(), "Crashed");
    window.document_save();
    EXPECT_FALSE(QFile::exists(backup));
}

// Load Backup on a document with changes, which the user keeps at the question: nothing is
// said to have failed, and the backup is offered again, to be loaded once they are let go.
TEST_F(WindowDocument, KeepingTheChangesAtLoadBackupKeepsTheOffer)
{
    struct Road
    {
        const char* name;
        QString backup;
        /// Brings the notice of the backup.
        std::function<void()> offer;
    };
    const Road roads[] = {
        {"beside_the_file", backup_of_file(), [this] { window.document_open(path); }},
        {"never_saved",
         QDir(gui::KelvaneApp::instance()->backup_path())
             .filePath(QUuid::createUuid().toString(QUuid::Id128) + ".bak.deru"),
         [this] { window.offer_unsaved_backups(); }},
    };
    for ( const Road& road : roads )
    {
        SCOPED_TRACE(road.name);
        first_layer(window)->name.set(QStringLiteral("Crashed"));
        QDir().mkpath(QFileInfo(road.backup).absolutePath());
        QFile file(road.backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            io::kelvane::KelvaneFormat().save(file, road.backup, window.current_composition(), {}));
        file.close();
        road.offer();
        first_layer(window)->name.set_undoable(QStringLiteral("Edited"), true);

        std::vector<app::log::LogLine> lines;
        auto connection =
            QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                             [&lines](const app::log::LogLine& line) { lines.push_back(line); });
        QPushButton* load = bar_button(window, "Load Backup");
        ASSERT_NE(load, nullptr);
        {
            BoxAnswer answer(QMessageBox::Cancel);
            load->click();
            EXPECT_EQ(answer.title, "Closing Animation");
        }
        QObject::disconnect(connection);
        EXPECT_TRUE(lines.empty()) << lines.front().message.toStdString();
        EXPECT_EQ(first_layer(window)->name.get(), "Edited");
        EXPECT_TRUE(QFile::exists(road.backup));

        load = bar_button(window, "Load Backup");
        ASSERT_NE(load, nullptr);
        {
            BoxAnswer answer(QMessageBox::Discard);
            load->click();
        }
        EXPECT_EQ(first_layer(window)->name.get(), "Crashed");
        {
            BoxAnswer answer(QMessageBox::Discard);
            window.document_new();
        }
        QFile::remove(road.backup);
    }
}

// Two windows on one file, the second the first to back it up: the first, editing later, backs
// its work up by itself rather than writing over the other window's backup, or writing none.
TEST_F(WindowDocument, TwoWindowsOnOneFileKeepTwoBackups)
{
    const QString backup = backup_of_file();
    window.document_open(path);
    KelvaneWindow other(false, false);
    other.document_open(path);
    first_layer(other)->name.set_undoable(QStringLiteral("Other"), true);
    autosave_tick(other);
    ASSERT_TRUE(QFile::exists(backup));

    first_layer(window)->name.set_undoable(QStringLiteral("Mine"), true);
    autosave_tick(window);
    const QString own =
        QDir(gui::KelvaneApp::instance()->backup_path())
            .filePath(window.document()->uuid().toString(QUuid::Id128) + ".bak.deru");
    QFile mine(own);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mine.readAll().contains("Mine"));
    QFile theirs(backup);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(theirs.readAll().contains("Other"));

    {
        BoxAnswer answer(QMessageBox::Discard);
        window.document_new();
    }
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(backup));
    {
        BoxAnswer answer(QMessageBox::Discard);
        other.document_new();
    }
    EXPECT_FALSE(QFile::exists(backup));
}

// A backup written before its file was last saved still holds unsaved work, but loading it
// brings back older work over newer: the notice says so.
TEST_F(WindowDocument, ABackupOlderThanItsFileIsOfferedAsOlder)
{
    const QString backup = backup_of_file();
    ASSERT_TRUE(QFile::copy(path, backup));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QFileInfo(backup).lastModified().addSecs(3600),
                                 QFileDevice::FileModificationTime));
    file.close();

    window.document_open(path);
    auto bar = window.findChild<gui::WindowMessageWidget*>("message_widget");
    const QString text = bar->findChild<QLabel*>("label_message")->text();
    EXPECT_TRUE(text.startsWith("Looks like this file is being edited")) << text.toStdString();
    EXPECT_TRUE(text.contains("The backup is older than the file")) << text.toStdString();
    EXPECT_NE(bar_button(window, "Load Backup"), nullptr);
}

// The backup of an animation never saved that a window of this run still writes is that
// window's: another window offers neither to load nor to discard it.
TEST_F(WindowDocument, AnUnsavedBackupStillWrittenIsNotOffered)
{
    first_layer(window)->name.set_undoable(QStringLiteral("Edited"), true);
    autosave_tick(window);
    const QString own =
        QDir(gui::KelvaneApp::instance()->backup_path())
            .filePath(window.document()->uuid().toString(QUuid::Id128) + ".bak.deru");
    ASSERT_GT(QFileInfo(own).size(), 0);

    KelvaneWindow other(false, false);
    other.offer_unsaved_backups();
    EXPECT_EQ(bar_button(other, "Load Backup"), nullptr);
    EXPECT_EQ(bar_button(other, "Discard Backup"), nullptr);
    EXPECT_TRUE(QFile::exists(own));
    BoxAnswer answer(QMessageBox::Discard);
    window.document_new();
    EXPECT_FALSE(QFile::exists(own));
}

TEST_F(WindowDocument, CleanupRemovesUnusedAssetsInListOrder)
{
    model::Assets* assets = window.document()->assets();
    model::GradientColors* colors = assets->add_gradient_colors();
    model::Gradient* gradient = assets->add_gradient();
    gradient->colors.set(colors);
    assets->add_color(Qt::red);
    int commands = window.document()->undo_stack().count();

    QAction* cleanup = window.findChild<QAction*>("action_document_cleanup");
    ASSERT_NE(cleanup, nullptr);
    cleanup->trigger();

    // The gradient goes first, which frees its colours for the next list.
    EXPECT_EQ(assets->gradients()->values.size(), 0);
    EXPECT_EQ(assets->gradient_colors()->values.size(), 0);
    EXPECT_EQ(assets->colors()->values.size(), 0);
    EXPECT_EQ(window.findChild<QStatusBar*>("status_bar")->currentMessage(), "Removed 3 assets");
    EXPECT_EQ(window.document()->undo_stack().count(), commands + 1);
    window.document()->undo_stack().undo();
    EXPECT_EQ(assets->gradients()->values.size(), 1);
    EXPECT_EQ(assets->gradient_colors()->values.size(), 1);
    EXPECT_EQ(assets->colors()->values.size(), 1);
}

TEST_F(WindowDocument, StartupDialogBuildsTheDocument)
{
    const QString ui = QStringLiteral("ui");
    QVariant saved = app::settings::Settings::instance().get_value(ui, "startup_dialog");

    // Turned off: nothing is shown, the first document stays.
    app::settings::set(ui, "startup_dialog", false);
    model::Document* first = window.document();
    window.show_startup_dialog();
    EXPECT_EQ(window.document(), first);

    app::settings::set(ui, "startup_dialog", true);
    QString shown_class;
    ModalAnswer accept([&shown_class](QDialog* dialog) {
        shown_class = dialog->metaObject()->className();
        dialog->accept();
    });
    window.show_startup_dialog();
    app::settings::Settings::instance().set_value(ui, "startup_dialog", saved);

    EXPECT_EQ(shown_class, "kelvane::gui::StartupDialog");
    ASSERT_NE(window.document(), nullptr);
    EXPECT_NE(window.document(), first);
    ASSERT_NE(window.current_composition(), nullptr);
    EXPECT_EQ(window.document()->assets()->compositions()->values[0], window.current_composition());
    EXPECT_TRUE(window.document()->undo_stack().isClean());
    // Not yet saved anywhere, it carries the name of every new document.
    EXPECT_EQ(window.document()->filename(), "New Animation");
    EXPECT_EQ(window.windowTitle(), "New Animation");
}

TEST_F(WindowDocument, ClosingStoresTheWindowState)
{
    const QString ui = QStringLiteral("ui");
    app::settings::set(ui, "window_state", QByteArray());
    window.document_open(path);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(app::settings::get<QByteArray>(ui, "window_state").isEmpty());
    EXPECT_FALSE(app::settings::get<QByteArray>(ui, "window_geometry").isEmpty());
    EXPECT_TRUE(app::settings::get<QStringList>("open_save", "recent_files").contains(path));
}

namespace {

/// The intervals of the timers running on `object`, in milliseconds.
std::vector<int> timer_intervals(QObject* object)
{
    std::vector<int> intervals;
    for ( const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(object) )
        intervals.push_back(timer.interval);
    return intervals;
}

bool runs_timer(QObject* object, int interval)
{
    auto intervals = timer_intervals(object);
    return std::find(intervals.begin(), intervals.end(), interval) != intervals.end();
}

/// Runs the settings dialog of `window` and closes it at once.
void preferences_closed(KelvaneWindow& window)
{
    ModalAnswer close([](QDialog* dialog) { dialog->reject(); });
    window.preferences();
}

} // namespace

TEST_F(WindowDocument, AutosaveTimerFollowsTheBackupFrequency)
{
    const QString group = QStringLiteral("open_save");
    QVariant saved = app::settings::Settings::instance().get_value(group, "backup_frequency");

    // The window of the fixture started with the default, five minutes.
    EXPECT_TRUE(runs_timer(&window, 5 * 60000));

    app::settings::set(group, "backup_frequency", 0);
    {
        KelvaneWindow off(false, false);
        EXPECT_FALSE(runs_timer(&off, 0));
        EXPECT_FALSE(runs_timer(&off, 5 * 60000));

        app::settings::set(group, "backup_frequency", 3);
        preferences_closed(off);
        EXPECT_TRUE(runs_timer(&off, 3 * 60000));
        auto before = QAbstractEventDispatcher::instance()->registeredTimers(&off);

        // Unchanged: the same timer runs on.
        preferences_closed(off);
        auto after = QAbstractEventDispatcher::instance()->registeredTimers(&off);
        ASSERT_EQ(before.size(), after.size());
        for ( std::size_t i = 0; i < std::size_t(before.size()); i++ )
            EXPECT_EQ(before[i].timerId, after[i].timerId);

        app::settings::set(group, "backup_frequency", 0);
        preferences_closed(off);
        EXPECT_FALSE(runs_timer(&off, 3 * 60000));
    }
    app::settings::Settings::instance().set_value(group, "backup_frequency", saved);
}

TEST_F(WindowDocument, FontsDownloadedAfterOpeningLeaveTheDocumentClean)
{
    const QString font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(QFile::exists(font)) << "fonts-dejavu-core is a listed package";
    ASSERT_TRUE(QFile::copy(font, dir.filePath("face.ttf")));
    QString svg = dir.filePath("text.svg");
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<style>@font-face { font-family: "Face"; src: url()" +
                QUrl::fromLocalFile(dir.filePath("face.ttf")).toString() + R"(); }</style>
<rect x="10" y="10" width="50" height="50" fill="red"/>
</svg>)")
                   .toUtf8());
    file.close();

    // The format's open options are asked for first: accepted as they come.
    ModalAnswer accept([](QDialog* dialog) { dialog->accept(); });
    window.document_open(svg);
    model::Document* document = window.document();
    ASSERT_EQ(document->filename(), svg);
    ASSERT_FALSE(document->pending_assets().empty());
    QTRY_COMPARE_WITH_TIMEOUT(document->assets()->fonts()->values.size(), 1, 5000);
    EXPECT_EQ(document->undo_stack().count(), 0);
    EXPECT_TRUE(document->undo_stack().isClean());
    EXPECT_EQ(window.windowTitle(), svg);
}

namespace {

QByteArray png_of(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

/// The image nodes below a shape list, depth first.
void collect_images(const model::ShapeListProperty& list, std::vector<model::Image*>& found)
{
    for ( model::ShapeElement* shape : list )
        if ( auto image = qobject_cast<model::Image*>(shape) )
            found.push_back(image);
        else if ( auto group = qobject_cast<model::Group*>(shape) )
            collect_images(group->shapes, found);
}

/// The colour the window's canvas shows at a point of the composition.
QColor canvas_colour(KelvaneWindow& window, const QPointF& scene_point)
{
    auto canvas = window.findChild<gui::Canvas*>();
    const QImage shown = canvas->viewport()->grab().toImage();
    const QPoint at = canvas->mapFromScene(scene_point) * shown.devicePixelRatio();
    return shown.pixelColor(at);
}

} // namespace

TEST_F(WindowDocument, RemoteFontsAndImagesWaitForTheUser)
{
    FileServer server;
    QImage picture(9, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.files["/linked.png"] = png;
    QFile font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << "fonts-dejavu-core is a listed package";
    server.files["/face.ttf"] = font.readAll();

    {
        model::Document source(path);
        model::Composition* comp = source.assets()->add_comp_no_undo();
        auto bitmap =
            source.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&source));
        bitmap->url.set(server.url("/linked.png"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(io::IoRegistry::instance().from_slug("kelvane")->save(out, path, comp, {}));
    }
    window.document_open(path);
    model::Bitmap* bitmap = window.document()->assets()->images()->values[0];
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(bitmap->pixmap().isNull());
    auto bar = window.findChild<gui::WindowMessageWidget*>("message_widget");
    EXPECT_EQ(bar->findChild<QLabel*>("label_message")->text(),
              "This document uses fonts or images from 127.0.0.1. Load them?");

    // Asked for, the image is fetched and shown.
    QPushButton* load = bar_button(window, "Load");
    ASSERT_NE(load, nullptr);
    load->click();
    QTRY_COMPARE_WITH_TIMEOUT(bitmap->width.get(), 9, 5000);
    EXPECT_EQ(server.requests, QStringList{"/linked.png"});

    // A drawing's remote font the same way.
    const QString svg = dir.filePath("text.svg");
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                       R"(<style>@font-face { font-family: "Far"; src: url(%1); }</style></svg>)")
            .arg(server.url("/face.ttf"))
            .toUtf8());
    file.close();
    ModalAnswer accept([](QDialog* dialog) { dialog->accept(); });
    window.document_open(svg);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(window.document()->assets()->fonts()->values.empty());
    load = bar_button(window, "Load");
    ASSERT_NE(load, nullptr);
    load->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.document()->assets()->fonts()->values.size(), 1, 5000);
    EXPECT_EQ(server.requests.last(), "/face.ttf");
}

TEST_F(WindowDocument, ADrawingsRemoteImageWaitsLoadsWhenAskedAndKeepsItsLink)
{
    FileServer server;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    server.files["/far.png"] = png_of(picture);
    const QString svg = dir.filePath("remote.svg");
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                              R"(<image x="10" y="20" width="40" height="20" href="%1"/></svg>)")
                   .arg(server.url("/far.png"))
                   .toUtf8());
    file.close();
    window.resize(900, 700);
    window.show();
    ModalAnswer accept([](QDialog* dialog) { dialog->accept(); });
    window.document_open(svg);
    QCoreApplication::processEvents();

    // Saved, the drawing names the image by its address, with no size it does not know yet.
    auto save_and_read_back = [&](const QString& name) {
        const QString saved = dir.filePath(name);
        {
            QFile out(saved);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            EXPECT_TRUE(io::IoRegistry::instance().from_slug("svg")->save(
                out, saved, window.current_composition(), {}));
        }
        QFile back(saved);
        EXPECT_TRUE(back.open(QIODevice::ReadOnly));
        const QByteArray text = back.readAll();
        EXPECT_FALSE(text.contains("\"-1\"")) << text.toStdString();
        model::Document reread(saved);
        EXPECT_TRUE(io::IoRegistry::instance().from_slug("svg")->load(&reread, text, {}, saved));
        const auto& bitmaps = reread.assets()->images()->values;
        return bitmaps.size() == 1 ? bitmaps[0]->url.get() : QString();
    };

    // Opened, the image is there and waits: nothing has asked the host.
    model::Document* document = window.document();
    std::vector<model::Image*> images;
    collect_images(window.current_composition()->shapes, images);
    ASSERT_EQ(images.size(), 1u);
    model::Bitmap* bitmap = images[0]->image.get();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->url.get(), server.url("/far.png"));
    EXPECT_TRUE(bitmap->pixmap().isNull());
    EXPECT_EQ(server.connections, 0);
    const QPointF inside(30, 30);
    EXPECT_NE(canvas_colour(window, inside), QColor(0, 0, 255));
    EXPECT_EQ(save_and_read_back("waiting.svg"), server.url("/far.png"));
    EXPECT_EQ(server.connections, 0);

    // Let load, it is fetched once and drawn in its box (twice its pixel size).
    QPushButton* load = bar_button(window, "Load");
    ASSERT_NE(load, nullptr);
    load->click();
    QTRY_COMPARE_WITH_TIMEOUT(bitmap->width.get(), 20, 5000);
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(server.requests, QStringList{"/far.png"});
    QTRY_COMPARE_WITH_TIMEOUT(canvas_colour(window, inside), QColor(0, 0, 255), 5000);
    EXPECT_EQ(canvas_colour(window, QPointF(46, 36)), QColor(0, 0, 255));
    EXPECT_NE(canvas_colour(window, QPointF(54, 30)), QColor(0, 0, 255));

    // Saved, the drawing still names the image by its address.
    EXPECT_EQ(save_and_read_back("saved.svg"), server.url("/far.png"));
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(document, window.document());
}
