#include <atomic>

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QDomDocument>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/network_downloader.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/network/access_manager.hpp"
#include "editor/core/plugin/io_service.hpp"
#include "editor/gui/dialogs/export_image_sequence_dialog.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "tests/support/fixtures.hpp"

#include "file_server.hpp"
#include "window_io_fixture.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using kelvane::gui::test::ModalScript;
using kelvane::gui::test::WindowIoTest;

namespace {

/// A format whose writer puts out part of a file and then fails, noting where it ran.
class BrokenFormat : public io::ImportExport
{
public:
    QString name() const override { return "Broken"; }
    QString slug() const override { return "broken"; }
    QStringList extensions() const override { return {"broken"}; }
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }

    bool on_save(QIODevice& file, const QString&, model::Composition*, const QVariantMap&) override
    {
        thread = QThread::currentThread();
        file.write("partial");
        error("the disk is full");
        return false;
    }

    QThread* thread = nullptr;
};

/// A plugin format whose script is stood in for: it writes on whatever thread it runs on,
/// opening the device itself when the format says so.
class PluginWriter : public plugin::IoFormat
{
public:
    using plugin::IoFormat::IoFormat;

    bool on_save(QIODevice& file, const QString&, model::Composition*, const QVariantMap&) override
    {
        thread = QThread::currentThread();
        if ( during )
            during();
        if ( !file.isOpen() && !file.open(QIODevice::WriteOnly) )
            return false;
        return file.write("plugin data") > 0;
    }

    QThread* thread = nullptr;
    /// What the script does before it writes, such as running a dialog of its own.
    std::function<void()> during;
};

/// A format that takes its time to write, while the GUI thread keeps serving events; it
/// passes for one that reads its files back whole, so a save in it makes the window clean.
class SlowFormat : public io::ImportExport
{
public:
    QString name() const override { return "Slow"; }
    QString slug() const override { return "slow"; }
    QStringList extensions() const override { return {"slow"}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }

    bool on_save(QIODevice& file, const QString&, model::Composition*, const QVariantMap&) override
    {
        QThread::msleep(400);
        return file.write("slow") > 0;
    }
};

/// The editor's own format, whose writer first runs what the test has it do on the worker.
class GatedFormat : public io::ImportExport
{
public:
    QString name() const override { return "Gated"; }
    QString slug() const override { return "gated"; }
    QStringList extensions() const override { return {"gated"}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }

    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override
    {
        before_writing();
        return native.save(file, filename, composition, settings);
    }

    std::function<void()> before_writing;
    io::kelvane::KelvaneFormat native;
};

/// Catches the URLs the window hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

/// A step that picks a file, and the filter of the format when given, and accepts.
auto choose(const QString& path, io::ImportExport* format = nullptr)
{
    return [path, format](QFileDialog* dialog) {
        if ( format )
            dialog->selectNameFilter(format->name_filter());
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

void add_rect(model::Document* document, model::Composition* comp, const QString& name)
{
    auto rect = std::make_unique<model::Rect>(document);
    rect->name.set(name);
    rect->size.set(QSizeF(40, 30));
    document->push_command(
        new command::AddObject<model::ShapeElement>(&comp->shapes, std::move(rect)));
}

QString status_label(QDialog* dialog)
{
    auto label = dialog->findChild<QLabel*>("label");
    return label ? label->text() : QString();
}

} // namespace

class WindowSave : public WindowIoTest
{
protected:
    /// A copy of a fixture in the test's folder, writable like a user's own file.
    QString fixture_copy(const std::string& fixture, const QString& name)
    {
        QString copy = path(name);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(test::fixture_path(fixture)), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }

    /**
     * Saves the document through a format that, once the worker runs, has server answer its
     * held requests and waits for the reply (replied) before it writes: the file must hold the
     * document as it was when the save began.
     */
    void save_while_server_answers(test::FileServer& server, const std::atomic<bool>& replied)
    {
        gated.before_writing = [&server, &replied] {
            QMetaObject::invokeMethod(
                &server, [&server] { server.release(); }, Qt::QueuedConnection);
            while ( !replied.load() )
                QThread::yieldCurrentThread();
        };
        const QString target = path("during.gated");
        saved_as(target, &gated);
        QByteArray before;
        {
            QBuffer buffer(&before);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(gated.native.save(buffer, target, comp(), {}));
        }
        ASSERT_TRUE(d->save_document(false, false));
        EXPECT_EQ(read(target), before);
    }
    /// The format of save_while_server_answers(), which the document names from then on.
    GatedFormat gated;

    /// The record of a document that was already saved to file_name in the format slug.
    void saved_as(const QString& file_name, const QString& slug)
    {
        saved_as(file_name, format(slug));
    }
    void saved_as(const QString& file_name, io::ImportExport* saved_format)
    {
        io::Options options;
        options.format = saved_format;
        options.path = QDir(dir.path());
        options.filename = file_name;
        document()->set_io_options(options);
        d->current_document_has_file = true;
    }
};

TEST_F(WindowSave, NativeSaveReopensEqualAndMarksClean)
{
    add_rect(document(), comp(), "Box");
    ASSERT_FALSE(document()->undo_stack().isClean());
    QString target = path("saved.deru");
    saved_as(target, "kelvane");

    ASSERT_TRUE(d->save_document(false, false));
    EXPECT_TRUE(document()->undo_stack().isClean());
    EXPECT_EQ(d->export_options.path.absolutePath(), QDir(dir.path()).absolutePath());

    model::Document reopened(target);
    QFile file(target);
    ASSERT_TRUE(format("kelvane")->open(file, target, &reopened, {}));
    EXPECT_EQ(io::kelvane::KelvaneFormat::to_json(&reopened),
              io::kelvane::KelvaneFormat::to_json(document()));
}

TEST_F(WindowSave, NewDocumentAsksForTheFileThenSavesSilently)
{
    QString target = path("first.deru");
    ModalScript script;
    script.on<QFileDialog>(choose(target, format("kelvane")));
    ASSERT_TRUE(d->save_document(false, false));
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(d->current_document_has_file);
    EXPECT_EQ(document()->io_options().filename, target);

    add_rect(document(), comp(), "Later");
    QByteArray before = read(target);
    ASSERT_TRUE(d->save_document(false, false)); // no dialog: the script has nothing left
    EXPECT_NE(read(target), before);
    EXPECT_TRUE(script.done());
}

// One Return in the dialog of a new document's Save As must not write a foreign file.
TEST_F(WindowSave, SaveAsOfANewDocumentOffersTheNativeFormat)
{
    QString offered;
    ModalScript script;
    script.on<QFileDialog>([&offered](QFileDialog* dialog) {
        offered = dialog->selectedNameFilter();
        dialog->reject();
    });
    d->action_save_as->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(offered, format("kelvane")->name_filter());
}

TEST_F(WindowSave, CancelledSaveAsChangesNothing)
{
    add_rect(document(), comp(), "Box");
    saved_as(path("kept.deru"), "kelvane");
    ModalScript script;
    script.on<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    script.on<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });

    window->document_export_as();
    EXPECT_EQ(status_text(), "Could not export file");
    EXPECT_FALSE(d->save_document(true, false));
    EXPECT_FALSE(document()->undo_stack().isClean());
    EXPECT_FALSE(QFileInfo::exists(path("kept.deru")));
}

TEST_F(WindowSave, UnwritableTargetIsNamedAsTheReason)
{
    add_rect(document(), comp(), "Box");
    // A folder that is not there refuses the file to any user, root included.
    saved_as(path("missing/kept.deru"), "kelvane");
    window->document_save();
    const QString failure = "Could not save file: ";
    EXPECT_TRUE(status_text().startsWith(failure)) << status_text().toStdString();
    EXPECT_GT(status_text().size(), failure.size());
    EXPECT_TRUE(logged("Save", status_text()));
    // The status dialog ends the run: no busy bar, and Close can be pressed.
    gui::IoStatusDialog* dialog = d->export_status();
    auto bar = dialog->findChild<QProgressBar*>("progress_bar");
    auto buttons = dialog->findChild<QDialogButtonBox*>("button_box");
    ASSERT_TRUE(bar && buttons);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(buttons->isEnabled());
}

TEST_F(WindowSave, FailedWriteKeepsTheOldFileAndTheState)
{
    auto* broken = static_cast<BrokenFormat*>(
        io::IoRegistry::instance().register_object(std::make_unique<BrokenFormat>()));
    QString target = path("old.broken");
    write(target, "old contents");
    add_rect(document(), comp(), "Box");
    saved_as(target, "broken");
    io::Options before = document()->io_options();

    // Nothing was exported yet, so Export asks; the script cancels.
    ModalScript script;
    script.on<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    window->document_export();
    EXPECT_EQ(status_text(), "Could not export file");

    // The failure says why, in the status bar, the log and the status dialog.
    d->action_save->trigger();
    EXPECT_EQ(status_text(), "Could not save file: the disk is full");
    EXPECT_TRUE(logged("Save", "Could not save file: the disk is full"));
    // The worker's report reaches the dialog through the event loop.
    QCoreApplication::processEvents();
    auto* list = d->export_status()->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->findItems("the disk is full", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(read(target), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.broken"});
    EXPECT_FALSE(document()->undo_stack().isClean());
    EXPECT_EQ(document()->io_options().filename, before.filename);
    // The write ran off the GUI thread, and the GUI came back afterwards.
    EXPECT_NE(broken->thread, nullptr);
    EXPECT_NE(broken->thread, QThread::currentThread());
    EXPECT_FALSE(d->save_in_progress());

    // A Save As cancelled later names no reason: the disk was not what stopped it.
    script.on<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    window->document_save_as();
    EXPECT_EQ(status_text(), "Could not save file");

    io::IoRegistry::instance().unregister(broken);
}

// A plugin format that reads its files back counts as saved like a built-in one; one that
// only writes them leaves the work unsaved, like a built-in export-only format.
TEST_F(WindowSave, PluginFormatsSaveOnTheGuiThreadLikeBuiltInOnes)
{
    struct Case
    {
        bool self_opening;
        bool reads_back;
    };
    for ( const Case& c : {Case{false, true}, Case{true, true}, Case{false, false}} )
    {
        SCOPED_TRACE(testing::Message() << c.self_opening << " " << c.reads_back);
        plugin::IoService service;
        service.slug = "plugin_writer";
        service.format_name = "Plugin Writer";
        service.extensions = {"plugw"};
        service.auto_open = !c.self_opening;
        service.save.module = "writer";
        service.save.function = "save";
        if ( c.reads_back )
        {
            service.open.module = "writer";
            service.open.function = "open";
        }
        PluginWriter writer(&service);

        add_rect(document(), comp(), "Box");
        saved_as(path("plugin.plugw"), &writer);

        ASSERT_TRUE(d->save_document(false, false));
        EXPECT_EQ(writer.thread, QThread::currentThread());
        EXPECT_EQ(read(path("plugin.plugw")), "plugin data");
        EXPECT_EQ(document()->undo_stack().isClean(), c.reads_back);
        document()->set_io_options({});
    }
}

// A plugin's script that runs an event loop of its own while it saves (a dialog, say) keeps
// the document it writes: what arrives meanwhile does not replace it.
TEST_F(WindowSave, NothingReplacesTheDocumentDuringAPluginSave)
{
    plugin::IoService service;
    service.slug = "plugin_looper";
    service.format_name = "Plugin Looper";
    service.extensions = {"plugl"};
    service.save.module = "looper";
    service.save.function = "save";
    service.open = service.save;
    PluginWriter writer(&service);
    add_rect(document(), comp(), "Box");
    saved_as(path("looped.plugl"), &writer);
    model::Document* saving = document();

    bool blocked = false;
    writer.during = [&] {
        QEventLoop loop;
        // What a host command does while the script's dialog is up.
        QTimer::singleShot(0, &loop, [&] {
            blocked = d->save_in_progress();
            kelvane::test::ModalAnswer<QMessageBox> discard(
                [](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); });
            window->document_new();
            loop.quit();
        });
        loop.exec();
    };
    ASSERT_TRUE(d->save_document(false, false));
    EXPECT_TRUE(blocked);
    EXPECT_EQ(document(), saving);
    EXPECT_TRUE(document()->undo_stack().isClean());
    EXPECT_FALSE(d->save_in_progress());
}

TEST_F(WindowSave, NothingReplacesOrEditsTheDocumentDuringAWorkerSave)
{
    auto* slow = io::IoRegistry::instance().register_object(std::make_unique<SlowFormat>());
    saved_as(path("doc.slow"), "slow");
    add_rect(document(), comp(), "Box");
    model::Document* saving = document();
    int comps = composition_count();

    bool tried = false;
    bool blocked = false;
    QTimer::singleShot(50, window.get(), [&] {
        tried = true;
        blocked = d->save_in_progress();
        // What a host command or a finished download would do meanwhile.
        window->document_new();
        d->import_file(QStringLiteral("/usr/share/icons/breeze/apps/48/kde.svg"), {});
    });
    ASSERT_TRUE(d->save_document(false, false));
    EXPECT_TRUE(tried);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(document(), saving);
    EXPECT_TRUE(document()->undo_stack().isClean());
    EXPECT_EQ(composition_count(), comps);

    // The import was only put off: it arrives once the write is over.
    QElapsedTimer clock;
    clock.start();
    while ( composition_count() == comps && clock.elapsed() < 20000 )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(composition_count(), comps + 1);
    io::IoRegistry::instance().unregister(slow);
}

// A font that a download brings while the worker writes the document waits for the write to
// end: nothing the worker reads changes under it, the file holds the document as it was when
// the save began, and the font comes in after.
TEST_F(WindowSave, AFontDownloadedDuringASaveComesInAfterIt)
{
    test::FileServer server;
    QFile font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << "fonts-dejavu-core is a listed package";
    server.files["/face.ttf"] = font.readAll();
    server.held = true;
    const QString svg = path("text.svg");
    write(svg, QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="40">)"
                              R"(<style>@font-face { font-family: "Far"; src: url(%1); }</style>)"
                              R"(<text x="5" y="30" font-family="Far">Glyphs</text></svg>)")
                   .arg(server.url("/face.ttf"))
                   .toUtf8());
    {
        test::ModalAnswer<QDialog> accept([](QDialog* dialog) { dialog->accept(); });
        window->document_open(svg);
    }
    d->load_remote_resources(document());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* loader = document()->findChild<gui::font::FontLoader*>();
    ASSERT_NE(loader, nullptr);

    std::atomic<bool> replied = false;
    QObject::connect(loader->findChild<network::AccessManager*>(),
                     &network::AccessManager::finished, [&replied] { replied = true; });
    bool changed_while_saving = false;
    const auto note_change = [this, &changed_while_saving] {
        changed_while_saving = changed_while_saving || d->save_in_progress();
    };
    QObject::connect(loader, &gui::font::FontLoader::fonts_loaded, note_change);
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, loader, note_change);
    QObject::connect(document()->assets()->fonts(), &model::FontList::font_added, note_change);

    ASSERT_NO_FATAL_FAILURE(save_while_server_answers(server, replied));
    EXPECT_FALSE(changed_while_saving);

    QTRY_COMPARE_WITH_TIMEOUT(document()->assets()->fonts()->values.size(), 1, 10000);
    EXPECT_FALSE(changed_while_saving);
}

// A picture that a download brings while the worker writes the document waits for the write
// to end, as fonts do: the file holds the picture as it was when the save began.
TEST_F(WindowSave, APictureDownloadedDuringASaveComesInAfterIt)
{
    test::FileServer server;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&png, "PNG"));
    server.files["/pic.png"] = png.data();
    server.held = true;
    const QString svg = path("picture.svg");
    write(svg, QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                              R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="90" height="40">)"
                              R"(<image xlink:href="%1" width="8" height="6"/></svg>)")
                   .arg(server.url("/pic.png"))
                   .toUtf8());
    {
        test::ModalAnswer<QDialog> accept([](QDialog* dialog) { dialog->accept(); });
        window->document_open(svg);
    }
    ASSERT_EQ(document()->assets()->images()->values.size(), 1);
    model::Bitmap* bitmap = document()->assets()->images()->values[0];
    d->load_remote_resources(document());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 10000);

    std::atomic<bool> replied = false;
    QObject::connect(document()->assets()->network_downloader(),
                     &model::NetworkDownloader::download_finished, [&replied] { replied = true; });
    bool changed_while_saving = false;
    QObject::connect(bitmap, &model::Bitmap::loaded, [this, &changed_while_saving] {
        changed_while_saving = changed_while_saving || d->save_in_progress();
    });

    ASSERT_NO_FATAL_FAILURE(save_while_server_answers(server, replied));
    EXPECT_FALSE(changed_while_saving);

    QTRY_COMPARE_WITH_TIMEOUT(bitmap->width.get(), 8, 10000);
    EXPECT_FALSE(changed_while_saving);
}

// An image sequence in a format that keeps no transparency, of frames that have some, says
// so once for the whole sequence; one in a format that keeps it says nothing.
TEST_F(WindowSave, ImageSequencesWithoutTransparencySayItOnce)
{
    struct Case
    {
        const char* extension;
        bool told;
    };
    comp()->animation->last_frame.set(4);
    for ( const Case& c : {Case{".png", false}, Case{".jpg", true}, Case{".bmp", true}} )
    {
        SCOPED_TRACE(c.extension);
        const QString folder = path(QString::fromLatin1(c.extension).mid(1));
        QStringList warnings;
        ModalScript script;
        script.on<gui::ExportImageSequenceDialog>([&folder, &c](QDialog* dialog) {
            dialog->findChild<QLineEdit*>("input_path")->setText(folder);
            auto formats = dialog->findChild<QComboBox*>("input_format");
            formats->setCurrentIndex(formats->findText(c.extension));
            QPushButton* ok =
                dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
            QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
        });
        if ( c.told )
            script.on<QMessageBox>([&warnings](QMessageBox* box) {
                warnings << box->text();
                box->accept();
            });
        d->action_export_sequence->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
        ASSERT_EQ(warnings.size(), c.told ? 1 : 0);
        for ( const QString& warning : warnings )
            EXPECT_EQ(warning.count("keeps no transparency: the output is black where the "
                                    "animation is transparent"),
                      1)
                << warning.toStdString();
    }
}

TEST_F(WindowSave, ExportsLottieAndSvgThatReadBack)
{
    add_rect(document(), comp(), "Box");
    d->current_document_has_file = true;

    struct Case
    {
        QString slug;
        QString file;
    };
    for ( const Case& c : {Case{"lottie", "out.json"}, Case{"svg", "out.svg"}} )
    {
        SCOPED_TRACE(c.slug.toStdString());
        d->export_options.format = format(c.slug);
        d->export_options.path = QDir(dir.path());
        d->export_options.filename = path(c.file);

        window->document_export();
        EXPECT_EQ(status_text(), "File exported");
        EXPECT_EQ(d->action_export->text(), "Export to " + c.file);

        model::Document back(path(c.file));
        QFile file(path(c.file));
        ASSERT_TRUE(format(c.slug)->open(file, path(c.file), &back, {}));
        model::Composition* read_comp = io::first_composition(&back);
        ASSERT_NE(read_comp, nullptr);
        EXPECT_EQ(read_comp->width.get(), comp()->width.get());
        EXPECT_FALSE(read_comp->shapes.empty());
    }
    // An export leaves the document's own record and its dirty state alone.
    EXPECT_FALSE(document()->undo_stack().isClean());
}

// The file the animation is saved in is not exported over, by its name or through a link:
// it would no longer hold the animation that the window takes for saved there.
TEST_F(WindowSave, ExportOverTheAnimationsOwnFileIsRefused)
{
    add_rect(document(), comp(), "Box");
    const QString own = path("own.deru");
    ASSERT_TRUE(io::save_file(format("kelvane"), own, comp(), {}));
    saved_as(own, "kelvane");
    document()->undo_stack().setClean();
    const QByteArray before = read(own);
    ASSERT_TRUE(QFile::link(own, path("link.json")));

    for ( const QString& target : {own, path("link.json")} )
    {
        SCOPED_TRACE(target.toStdString());
        d->export_options.format = format("lottie");
        d->export_options.path = QDir(dir.path());
        d->export_options.filename = target;
        window->document_export();
        EXPECT_TRUE(status_text().startsWith("Could not export file: " + target))
            << status_text().toStdString();
        EXPECT_EQ(read(own), before);
    }
    EXPECT_TRUE(document()->undo_stack().isClean());
}

TEST_F(WindowSave, ExportThroughTheActionStopsPlaybackAndNamesTheTarget)
{
    d->current_document_has_file = true;
    d->export_options.format = format("lottie");
    d->export_options.path = QDir(dir.path());
    d->export_options.filename = path("played.json");

    int stops = 0;
    QObject::connect(d->play_controls, &gui::FrameControlsWidget::play_stopped,
                     [&stops] { stops++; });
    d->play_controls->play();
    d->action_export->trigger();
    EXPECT_GE(stops, 1);
    EXPECT_TRUE(QFileInfo(path("played.json")).isFile());
    EXPECT_EQ(d->action_export->text(), "Export to played.json");
}

TEST_F(WindowSave, PreviewsGoToAPrivateFolder)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    d->preview_lottie("canvas");
    d->preview_svg();
    d->preview_rive();
    QDesktopServices::unsetUrlHandler("file");

    ASSERT_EQ(catcher.urls.size(), 3u);
    for ( const QUrl& url : catcher.urls )
    {
        QFileInfo file(url.toLocalFile());
        EXPECT_TRUE(file.isFile());
        EXPECT_EQ(file.suffix(), "html");
        EXPECT_TRUE(read(file.filePath()).contains("<html"));
        QFileInfo folder(file.absolutePath());
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                          QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        QFile::remove(file.filePath());
    }
}

TEST_F(WindowSave, FailedFrameRendersSayWhy)
{
    add_rect(document(), comp(), "Box");
    ModalScript script;
    // An image type Qt cannot write, and a folder that is not there.
    script.on<QFileDialog>(choose(path("frame.nosuchtype")));
    script.on<QFileDialog>(choose(path("missing/frame.svg")));
    window->save_frame_bmp();
    window->save_frame_svg();
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(logged("Render Frame", "Could not save image: Unsupported image format"));
    bool named = false;
    for ( const auto& line : log )
        named = named || (line.source == "Render Frame" &&
                          line.message.startsWith("Could not save image: ") &&
                          line.message != "Could not save image: Unsupported image format");
    EXPECT_TRUE(named);
    EXPECT_FALSE(QFileInfo::exists(path("frame.nosuchtype")));
}

// A frame the disk has no room for leaves the file it was to replace as it was, and says so.
TEST_F(WindowSave, FrameRendersOnAFullDiskKeepTheOldFile)
{
    add_rect(document(), comp(), "Box");
    ModalScript script;
    // Accepted from the event loop, so that the question whether to replace the file can be
    // answered.
    auto choose_existing = [](const QString& file) {
        return [file](QFileDialog* dialog) {
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        };
    };
    auto replace = [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); };
    script.on<QFileDialog>(choose_existing(path("frame.png"))).on<QMessageBox>(replace);
    script.on<QFileDialog>(choose_existing(path("frame.svg"))).on<QMessageBox>(replace);
    for ( const char* name : {"frame.png", "frame.svg"} )
    {
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        kelvane::test::FullDisk full(16);
        window->save_frame_bmp();
        window->save_frame_svg();
    }
    ASSERT_TRUE(script.done());
    EXPECT_EQ(read(path("frame.png")), "old");
    EXPECT_EQ(read(path("frame.svg")), "old");
    int told = 0;
    for ( const auto& line : log )
        told += line.source == "Render Frame" && line.message.startsWith("Could not save image: ");
    EXPECT_EQ(told, 2);
}

TEST_F(WindowSave, AFrameLargerThanAnImageMayBeIsRefused)
{
    comp()->width.set(20000);
    comp()->height.set(20000);
    ModalScript script;
    script.on<QFileDialog>(choose(path("huge.png")));
    window->save_frame_bmp();
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(logged("Render Frame", "An image of 20000 x 20000 pixels is too large to render: "
                                       "the most is 268435456 pixels"));
    EXPECT_FALSE(QFileInfo::exists(path("huge.png")));
}

TEST_F(WindowSave, FrameRendersWriteTheCurrentFrame)
{
    add_rect(document(), comp(), "Box");
    document()->set_current_time(12.7);

    QString proposed;
    ModalScript script;
    script.on<QFileDialog>([&](QFileDialog* dialog) {
        proposed = dialog->selectedFiles().value(0);
        EXPECT_TRUE(dialog->nameFilters().value(0).startsWith("Image files (*."));
        EXPECT_TRUE(dialog->nameFilters().value(0).endsWith(" )"));
        choose(path("frame.png"))(dialog);
    });
    script.on<QFileDialog>(choose(path("frame.svg")));
    window->save_frame_bmp();
    window->save_frame_svg();
    ASSERT_TRUE(script.done());

    EXPECT_EQ(QFileInfo(proposed).fileName(), "Frame12.png");
    QImage image(path("frame.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(comp()->width.get(), comp()->height.get()));

    QDomDocument svg;
    QFile file(path("frame.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(svg.setContent(&file));
    EXPECT_EQ(svg.documentElement().tagName(), "svg");
}

TEST_F(WindowSave, StickerChecksListBrokenRules)
{
    struct Case
    {
        bool discord;
        int width;
        float fps;
        float last;
        QString text;
    };
    const std::vector<Case> cases = {
        {false, 512, 60, 180, "No issues found"},
        {false, 512, 60, 181, "Some issues detected"},
        {false, 512, 50, 180, "Some issues detected"},
        {false, 511, 60, 180, "Some issues detected"},
        {true, 320, 60, 60, "No issues found"},
        {true, 512, 60, 60, "Some issues detected"},
    };
    for ( const Case& c : cases )
    {
        comp()->width.set(c.width);
        comp()->height.set(c.width == 320 ? 320 : 512);
        comp()->fps.set(c.fps);
        comp()->animation->first_frame.set(0);
        comp()->animation->last_frame.set(c.last);

        QString shown;
        ModalScript script;
        script.on<gui::IoStatusDialog>([&shown](gui::IoStatusDialog* dialog) {
            shown = status_label(dialog);
            dialog->reject();
        });
        if ( c.discord )
            d->validate_discord();
        else
            window->validate_tgs();
        EXPECT_EQ(shown, c.text) << c.discord << " " << c.width << " " << c.fps << " " << c.last;
    }
}

TEST_F(WindowSave, ChooseOptionReturnsTheChosenValue)
{
    struct Case
    {
        QVariantMap options;
        int pick;
        bool accept;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {{}, -1, true, QVariant()},
        {{{"a", 1}, {"b", 2}}, 1, true, QVariant(2)},
        {{{"a", 1}, {"b", 2}}, 1, false, QVariant()},
    };
    for ( const Case& c : cases )
    {
        int items = -1;
        ModalScript script;
        script.on<QDialog>([&](QDialog* dialog) {
            auto combo = dialog->findChild<QComboBox*>();
            items = combo->count();
            if ( c.pick >= 0 )
                combo->setCurrentIndex(c.pick);
            EXPECT_EQ(dialog->windowTitle(), "Pick");
            c.accept ? dialog->accept() : dialog->reject();
        });
        QVariant result = window->choose_option("Which?", c.options, "Pick");
        EXPECT_EQ(items, int(c.options.size()));
        EXPECT_EQ(result.isValid(), c.expected.isValid());
        if ( c.expected.isValid() )
        {
            EXPECT_EQ(result, c.expected);
        }
    }
}

TEST_F(WindowSave, FormatForAFileName)
{
    write(path("anim.json"), "{}");
    write(path("doc.bak.deru"), "{}");
    write(path("doc.deru.bak"), "{}");

    EXPECT_EQ(d->options_from_filename(path("anim.json"), {{"trace", true}}).format,
              format("lottie"));
    EXPECT_EQ(
        d->options_from_filename(path("anim.json"), {{"trace", true}}).settings.value("trace"),
        true);
    // A name with several dots goes by its last suffix.
    EXPECT_EQ(d->options_from_filename(path("doc.bak.deru"), {}).format, format("kelvane"));
    EXPECT_EQ(d->options_from_filename(path("doc.deru.bak"), {}).format, nullptr);
    EXPECT_TRUE(logged("Open File", "No importer found for " + path("doc.deru.bak")));
    EXPECT_EQ(d->options_from_filename(path("gone.json"), {}).format, nullptr);
    EXPECT_TRUE(
        logged("Open File", "The file might have been moved or deleted\n" + path("gone.json")));
}

// A file that could not be read does not become the document: Save of the new document
// still asks for a name, and the damaged file is never written over unasked. Mended, it
// opens. A file that opened is saved silently again.
TEST_F(WindowSave, SaveAfterAFailedOpenAsksForAName)
{
    model::Document* fresh = document();
    for ( const char* name : {"damaged.json", "damaged.deru"} )
    {
        SCOPED_TRACE(name);
        QString damaged = path(name);
        write(damaged, "{ \"layers\": [ cut short");
        window->document_open(damaged);
        EXPECT_EQ(document(), fresh);
        EXPECT_FALSE(d->current_document_has_file);

        bool asked = false;
        ModalScript script;
        script.on<QFileDialog>([&asked](QFileDialog* dialog) {
            asked = true;
            dialog->reject();
        });
        d->action_save->trigger();
        EXPECT_TRUE(asked);
        EXPECT_EQ(read(damaged), "{ \"layers\": [ cut short");
    }

    ASSERT_TRUE(io::save_file(format("kelvane"), path("damaged.deru"), comp(), {}));
    window->document_open(path("damaged.deru"));
    EXPECT_TRUE(d->current_document_has_file);
    EXPECT_EQ(document()->io_options().filename, path("damaged.deru"));

    QString good = path("good.deru");
    ASSERT_TRUE(io::save_file(format("kelvane"), good, comp(), {}));
    window->document_open(good);
    EXPECT_TRUE(d->current_document_has_file);
    add_rect(document(), comp(), "Later");
    QByteArray before = read(good);
    ASSERT_TRUE(d->save_document(false, false));
    EXPECT_NE(read(good), before);
}

#include "window_save_test.moc"

// What a reader leaves out of a file opened in the window is kept, once per kind, for the
// question asked before that file is written over; a file that loses nothing keeps nothing.
TEST_F(WindowSave, ImportLossesHoldWhatTheReaderLeftOutOnce)
{
    const QByteArray svg_head = "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'>";
    const QByteArray drawable_head =
        "<vector xmlns:android='http://schemas.android.com/apk/res/android' "
        "android:width='24dp' android:height='24dp' android:viewportWidth='24' "
        "android:viewportHeight='24' ";
    const QByteArray path_element =
        "><path android:fillColor='#f00' android:pathData='M0,0h9v9z'/></vector>";
    struct Case
    {
        const char* file;
        QByteArray contents;
        QStringList losses;
    };
    const std::vector<Case> cases{
        {"turns.svg",
         svg_head + "<text y='20' letter-spacing='2'>A</text><text y='40' letter-spacing='2'>B"
                    "</text></svg>",
         {"`letter-spacing` is not supported: it was left out of the drawing"}},
        {"tinted.xml",
         drawable_head + "android:tint='#00f'" + path_element,
         {"`tint` is not imported; the drawing keeps its own colours"}},
        {"plain.xml", drawable_head + "android:alpha='0.5'" + path_element, {}},
    };
    for ( const Case& c : cases )
    {
        const QString file = path(QString::fromLatin1(c.file));
        write(file, c.contents);
        window->document_open(file);
        ASSERT_EQ(document()->io_options().filename, file) << c.file;
        EXPECT_EQ(d->import_losses.join(u'\n').toStdString(), c.losses.join(u'\n').toStdString())
            << c.file;
    }
}

// A file that was read with losses is not written over in its own format unasked: the user
// is told what would go, and keeps the file or saves the work in the editor's own format.
TEST_F(WindowSave, SavingOverAFileImportedWithLossesAsks)
{
    if ( !test::have_fixtures("rive") )
        GTEST_SKIP() << test::fixtures_missing("rive");
    const QString source = fixture_copy("rive/coffee_cup.riv", "rigged.riv");
    window->document_open(source);
    ASSERT_EQ(document()->io_options().format, format("rive"));
    add_rect(document(), comp(), "Edit");
    const QByteArray before = read(source);

    QString told;
    ModalScript declined;
    declined.on<QMessageBox>([&told](QMessageBox* box) {
        told = box->text() + "\n" + box->informativeText();
        box->button(QMessageBox::Cancel)->click();
    });
    d->action_save->trigger();
    EXPECT_TRUE(declined.done());
    EXPECT_TRUE(told.contains("rigged.riv")) << told.toStdString();
    EXPECT_TRUE(told.contains("Bones, skins and meshes are not imported")) << told.toStdString();
    EXPECT_EQ(read(source), before);
    EXPECT_EQ(status_text(), "Could not save file");
    EXPECT_FALSE(document()->undo_stack().isClean());

    QString offered_filter;
    QString offered_file;
    ModalScript native;
    native.on<QMessageBox>([](QMessageBox* box) {
        for ( QAbstractButton* button : box->buttons() )
            if ( button->text() == "Save As..." )
                return button->click();
    });
    native.on<QFileDialog>([&](QFileDialog* dialog) {
        offered_filter = dialog->selectedNameFilter();
        offered_file = dialog->selectedFiles().value(0);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    d->action_save->trigger();
    EXPECT_TRUE(native.done());
    EXPECT_EQ(offered_filter, format("kelvane")->name_filter());
    EXPECT_EQ(QFileInfo(offered_file).fileName(), "rigged.deru");
    EXPECT_EQ(read(source), before);
    EXPECT_TRUE(QFileInfo(path("rigged.deru")).isFile());
    EXPECT_EQ(document()->io_options().format, format("kelvane"));
    EXPECT_TRUE(document()->undo_stack().isClean());
}

// What a format read whole it writes back whole: no question.
TEST_F(WindowSave, SavingOverAFileImportedWholeStaysSilent)
{
    const QString source = path("whole.riv");
    {
        QFile file(source);
        ASSERT_TRUE(format("rive")->save(file, source, comp(), {}));
    }
    window->document_open(source);
    ASSERT_EQ(document()->io_options().format, format("rive"));
    add_rect(document(), comp(), "Edit");
    const QByteArray before = read(source);

    bool asked = false;
    ModalScript unexpected;
    unexpected.on<QMessageBox>([&asked](QMessageBox* box) {
        asked = true;
        box->button(QMessageBox::Cancel)->click();
    });
    ASSERT_TRUE(d->save_document(false, false));
    EXPECT_FALSE(asked);
    EXPECT_NE(read(source), before);
    EXPECT_TRUE(document()->undo_stack().isClean());
}
