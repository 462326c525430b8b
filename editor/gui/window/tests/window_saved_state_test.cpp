// Whether the window passes for saved: after a save only a file that holds the whole
// animation makes it clean, so that Close still asks while part of the work is in no file.
#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimerEvent>
#include <QUuid>

#include <optional>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "window_io_fixture.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using kelvane::gui::test::ModalScript;
using kelvane::gui::test::WindowIoTest;

namespace {

/// What the save prompt showed, when it came.
struct Prompt
{
    bool asked = false;
    QString detail;
};

/// Runs close, answering the save prompt with button.
Prompt answering(QMessageBox::StandardButton button, const std::function<void()>& close)
{
    Prompt prompt;
    test::ModalAnswer<QMessageBox> answer([&prompt, button](QMessageBox* box) {
        prompt.asked = box->windowTitle() == "Closing Animation";
        prompt.detail = box->informativeText();
        box->button(button)->click();
    });
    close();
    return prompt;
}

} // namespace

class WindowSavedState : public WindowIoTest
{
protected:
    /// A window of its own for a case of a table.
    void fresh_window()
    {
        window = std::make_unique<gui::KelvaneWindow>(false, false);
        d = &kelvane::gui::test::window_private(*window);
    }

    void add_rect(const QString& name)
    {
        auto rect = std::make_unique<model::Rect>(document());
        rect->name.set(name);
        add_shape(std::move(rect));
    }

    void add_shape(std::unique_ptr<model::ShapeElement> shape)
    {
        document()->push_command(
            new command::AddObject<model::ShapeElement>(&comp()->shapes, std::move(shape)));
    }

    /// A composition layer in a plain group, where Lottie has no place for it.
    std::unique_ptr<model::ShapeElement> grouped_composition_layer()
    {
        auto group = std::make_unique<model::Group>(document());
        group->shapes.insert(std::make_unique<model::PreCompLayer>(document()), 0);
        return group;
    }

    /// Save As through the window's action, picking file in the format slug.
    void save_as(const QString& file, const QString& slug)
    {
        ModalScript script;
        pick_file(script, file, slug);
        d->action_save_as->trigger();
        EXPECT_TRUE(script.done());
    }

    /// The steps of the save dialogs that pick file in the format slug with its default options.
    void pick_file(ModalScript& script, const QString& file, const QString& slug)
    {
        io::ImportExport* chosen = format(slug);
        script.on<QFileDialog>([file, chosen](QFileDialog* dialog) {
            dialog->selectNameFilter(chosen->name_filter());
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        auto options = chosen->save_settings(comp());
        if ( options && !options->settings().empty() )
            script.on<QDialog>([](QDialog* dialog) { dialog->accept(); });
    }

    void autosave_tick()
    {
        QTimerEvent tick(1);
        QCoreApplication::sendEvent(window.get(), &tick);
    }

    QString uuid_backup() const
    {
        return QDir(gui::KelvaneApp::instance()->backup_path())
            .filePath(document()->uuid().toString(QUuid::Id128) + ".bak.deru");
    }

    QString backup_beside(const QString& file) const
    {
        return path("." + QFileInfo(file).fileName() + ".bak.deru");
    }
};

// A save into a file that holds less than the animation (a format that cannot open it again,
// or one that told what it left out) leaves the work unsaved: the title keeps its mark, Close
// asks and says what the file lacks, and the backup stays: beside the new file, or in the
// backup folder when nothing opens that file. A file that holds it all makes the window
// clean, and the backup goes.
TEST_F(WindowSavedState, OnlyAFileThatHoldsTheWholeAnimationCountsAsSaved)
{
    struct Case
    {
        const char* name;
        const char* slug;
        const char* file;
        /// A composition layer in a group, which Lottie leaves out.
        bool grouped_layer;
        /// What the prompt says the file lacks; empty when the window is saved.
        QString lacks;
        /// Where the backup then is: beside the file, or (when nothing opens that file) still
        /// in the backup folder.
        bool backup_beside_file;
        /// A second composition, shown in its own tab, that the first does not show.
        bool second_composition = false;
    };
    const Case cases[] = {
        {"native", "kelvane", "whole.deru", true, {}, false},
        {"lottie_whole", "lottie", "whole.json", false, {}, false},
        {"lottie_lossy", "lottie", "lossy.json", true, "Composition layers cannot be grouped",
         true},
        {"export_only", "spritesheet", "sheet.png", false, "cannot be opened as an animation",
         false},
        {"one_of_two_compositions", "svg", "two.svg", false, "Compositions not written", true,
         true},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        fresh_window();
        // A few frames: the sheet is drawn quickly.
        comp()->animation->last_frame.set(4);
        add_rect("Work");
        if ( c.grouped_layer )
            add_shape(grouped_composition_layer());
        if ( c.second_composition )
            d->add_composition();
        autosave_tick();
        const QString before = uuid_backup();
        ASSERT_TRUE(QFileInfo::exists(before));

        const QString target = path(c.file);
        save_as(target, c.slug);
        ASSERT_TRUE(QFileInfo(target).isFile());
        const bool saved = c.lacks.isEmpty();
        EXPECT_EQ(document()->undo_stack().isClean(), saved);
        EXPECT_EQ(window->windowTitle().endsWith(" *"), !saved)
            << window->windowTitle().toStdString();
        EXPECT_EQ(status_text() == "File saved", saved) << status_text().toStdString();
        // The format is remembered; only a file that opens again is a recent one.
        EXPECT_EQ(document()->io_options().format, format(c.slug));
        EXPECT_EQ(document()->io_options().filename, target);
        EXPECT_EQ(d->recent_files.contains(target), format(c.slug)->can_open());

        // The backup holds the work until a file does.
        EXPECT_EQ(QFileInfo::exists(before), !saved && !c.backup_beside_file);
        EXPECT_EQ(QFileInfo::exists(backup_beside(target)), c.backup_beside_file);

        if ( !saved )
        {
            // A plain Save writes the same file again without asking, and still says so.
            bool dialog = false;
            {
                test::ModalAnswer<QDialog> unexpected([&dialog](QDialog* shown) {
                    dialog = true;
                    shown->reject();
                });
                ASSERT_TRUE(d->save_document(false, false));
            }
            EXPECT_FALSE(dialog);
            EXPECT_FALSE(document()->undo_stack().isClean());

            Prompt kept = answering(QMessageBox::Cancel, [this] { EXPECT_FALSE(window->close()); });
            EXPECT_TRUE(kept.asked);
            EXPECT_TRUE(kept.detail.contains(c.lacks)) << kept.detail.toStdString();
            EXPECT_TRUE(kept.detail.contains(c.file)) << kept.detail.toStdString();
        }
        // Saving from the prompt writes the file and lets the window close.
        Prompt closing = answering(QMessageBox::Save, [this] { EXPECT_TRUE(window->close()); });
        EXPECT_EQ(closing.asked, !saved);
        EXPECT_FALSE(QFileInfo::exists(backup_beside(target)));
        EXPECT_FALSE(QFileInfo::exists(before));
    }
}

// Work read back from a backup and saved over that very backup file is in that file: it is
// not removed afterwards as the backup that the save made needless.
TEST_F(WindowSavedState, SavingOverTheBackupItWasReadFromKeepsTheFile)
{
    const QString backup = QDir(gui::KelvaneApp::instance()->backup_path())
                               .filePath(QUuid::createUuid().toString(QUuid::Id128) + ".bak.deru");
    QDir().mkpath(QFileInfo(backup).absolutePath());
    comp()->shapes[0]->name.set("Recovered");
    ASSERT_TRUE(io::save_file(format("kelvane"), backup, comp(), {}));

    window->offer_unsaved_backups();
    QPushButton* load = test::bar_button(*window, "Load Backup");
    ASSERT_NE(load, nullptr);
    load->click();
    ASSERT_EQ(comp()->shapes[0]->name.get(), "Recovered");

    ModalScript script;
    script
        .on<QFileDialog>([&backup](QFileDialog* dialog) {
            dialog->selectNameFilter(format("kelvane")->name_filter());
            dialog->selectFile(backup);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        })
        .on<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    d->action_save_as->trigger();
    ASSERT_TRUE(script.done());
    EXPECT_EQ(status_text(), "File saved");
    EXPECT_TRUE(document()->undo_stack().isClean());
    EXPECT_TRUE(read(backup).contains("Recovered"));
    QFile::remove(backup);
}

// Save at Close on a document never saved, into a file that turns out to lack part of the
// work: the window stays, saying what the file lacks; asked again, knowing it, the user may
// let that part go.
TEST_F(WindowSavedState, APromptsSaveThatLosesWhatItDidNotNameKeepsTheWindow)
{
    add_shape(grouped_composition_layer());
    const QString target = path("closing.json");
    {
        ModalScript script;
        pick_file(script, target, "lottie");
        Prompt first = answering(QMessageBox::Save, [this] { EXPECT_FALSE(window->close()); });
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(first.asked);
    }
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_FALSE(document()->undo_stack().isClean());
    EXPECT_TRUE(status_text().startsWith("File saved without all of the animation: "))
        << status_text().toStdString();

    Prompt second = answering(QMessageBox::Save, [this] { EXPECT_TRUE(window->close()); });
    EXPECT_TRUE(second.asked);
    EXPECT_TRUE(second.detail.contains("Composition layers cannot be grouped"))
        << second.detail.toStdString();
}

// Save at Close into a file that cannot be written: the window stays with its changes, the
// file keeps what it held, and the backup keeps the work.
TEST_F(WindowSavedState, ASaveAtCloseThatFailsKeepsTheWindowTheFileAndTheBackup)
{
    struct Case
    {
        const char* name;
        /// The disk has no room, else the file's folder is not there.
        bool full_disk;
    };
    for ( const Case& c : {Case{"full_disk", true}, Case{"missing_folder", false}} )
    {
        SCOPED_TRACE(c.name);
        fresh_window();
        const QString file = path(c.full_disk ? "kept.deru" : "missing/kept.deru");
        if ( c.full_disk )
        {
            ASSERT_TRUE(io::save_file(format("kelvane"), file, comp(), {}));
            window->document_open(file);
        }
        else
        {
            io::Options options;
            options.format = format("kelvane");
            options.path = QDir(path("missing"));
            options.filename = file;
            document()->set_io_options(options);
            d->current_document_has_file = true;
        }
        const QByteArray before = read(file);
        add_rect("Unsaved");
        autosave_tick();
        const QString backup = d->backup_name();
        ASSERT_GT(QFileInfo(backup).size(), 0);
        model::Document* kept = document();

        {
            std::optional<kelvane::test::FullDisk> full;
            if ( c.full_disk )
                full.emplace(64);
            Prompt prompt = answering(QMessageBox::Save, [this] { EXPECT_FALSE(window->close()); });
            EXPECT_TRUE(prompt.asked);
        }
        EXPECT_EQ(document(), kept);
        EXPECT_FALSE(document()->undo_stack().isClean());
        EXPECT_EQ(read(file), before);
        EXPECT_TRUE(read(backup).contains("Unsaved"));
        QFile::remove(backup);
    }
}

// Fonts that a document's links bring in after it opened add no step to a document that has
// none, and change nothing of whether its work is in a file: a clean document stays clean,
// and one saved into a file that lacks part of it stays unsaved, so Close still asks.
TEST_F(WindowSavedState, FontsArrivingLaterLeaveTheWorkAsSavedAsItWas)
{
    QFile face("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(face.open(QIODevice::ReadOnly)) << "fonts-dejavu-core is a listed package";
    const QByteArray font_data = face.readAll();
    struct Case
    {
        const char* name;
        /// Saved first into a file that cannot open as an animation again.
        bool lossy_save;
        /// An edit made before the fonts come.
        bool edited;
    };
    for ( const Case& c : {Case{"fresh", false, false}, Case{"after_lossy_save", true, false},
                           Case{"edited", false, true}} )
    {
        SCOPED_TRACE(c.name);
        fresh_window();
        comp()->animation->last_frame.set(2);
        if ( c.lossy_save )
            save_as(path("sheet.png"), "spritesheet");
        if ( c.edited )
            add_rect("Work");
        const bool clean = document()->undo_stack().isClean();
        const int steps = document()->undo_stack().count();
        ASSERT_EQ(clean, !c.lossy_save && !c.edited);

        auto loader = new gui::font::FontLoader();
        loader->setParent(document());
        loader->queue_data("Face", font_data, -1);
        d->add_downloaded_fonts(loader, document());
        ASSERT_EQ(document()->assets()->fonts()->values.size(), 1u);

        EXPECT_EQ(document()->undo_stack().isClean(), clean);
        EXPECT_EQ(document()->undo_stack().count(), steps == 0 ? 0 : steps + 1);
        EXPECT_EQ(window->windowTitle().endsWith(" *"), !clean)
            << window->windowTitle().toStdString();
        Prompt closing = answering(QMessageBox::Discard, [this] { EXPECT_TRUE(window->close()); });
        EXPECT_EQ(closing.asked, !clean);
    }
}

// Saved only into a file that does not open as an animation, the document has no file to
// reload from.
TEST_F(WindowSavedState, ReloadAfterASaveIntoAFileThatDoesNotOpenSaysThereIsNone)
{
    comp()->animation->last_frame.set(2);
    add_rect("Work");
    save_as(path("sheet.png"), "spritesheet");
    model::Document* saved = document();
    d->document_reload();
    EXPECT_EQ(status_text(), "No file to reload from");
    EXPECT_EQ(document(), saved);
    EXPECT_FALSE(document()->undo_stack().isClean());
}
