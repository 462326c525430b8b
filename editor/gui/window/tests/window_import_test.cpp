/*
 * Drives a real main window through its ways of taking in content: importing by name, drag and
 * drop with its dialog, image layers, asset drops, and the file dialogs. The tests call the window
 * or its private state directly and then compare composition, layer and undo counts with those
 * taken beforehand, along with the log lines collected by the fixture. Where a dialog blocks the
 * call, a ModalScript has to be in place first, because it answers from inside the dialog's own
 * event loop. The small helpers build the drag events and button presses that the drop tests
 * share.
 */
#include <QBuffer>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "editor/app/settings/settings.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "window_io_fixture.hpp"

using namespace kelvane;
using kelvane::gui::test::ModalScript;
using kelvane::gui::test::WindowIoTest;

namespace {

const QString real_svg = QStringLiteral("/usr/share/icons/breeze/apps/48/kde.svg");
const QString real_lottie = QStringLiteral(KV_BINARY_DIR "/_deps/lottie-peers/pinjump.json");

/// A format that reads nothing but remembers the option values it was given.
class RecordingFormat : public io::ImportExport
{
public:
    QString name() const override { return "Recording"; }
    QString slug() const override { return "recording"; }
    QStringList extensions() const override { return {"rec"}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return false; }

    // Leaves the device unread and reports success after adding one composition, so the outcome
    // never depends on the file's bytes. Each call overwrites what the previous one stored in
    // seen.
    bool on_open(QIODevice&, const QString&, model::Document* document,
                 const QVariantMap& settings) override
    {
        seen = settings;
        document->assets()->add_comp_no_undo();
        return true;
    }

    QVariantMap seen;
};

// The caller owns the result. Both callers put it in a unique_ptr, since drag and drop events only
// point at their data and never delete it.
QMimeData* urls_data(const QList<QUrl>& urls)
{
    auto data = new QMimeData;
    data->setUrls(urls);
    return data;
}

/// Hands a drag event to the window's own handler, as the platform's drag does once the
/// pointer is over it (no drag manager runs offscreen).
void deliver(QObject* window, QEvent* event)
{
    window->event(event);
}

/// Sends a drag-enter with the URLs to the window; whether the window accepted it.
bool drag_accepted(QWidget* window, const QList<QUrl>& urls)
{
    std::unique_ptr<QMimeData> data(urls_data(urls));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    // Both events start out ignored, so an accepted state can only come from the window's handler.
    enter.ignore();
    deliver(window, &enter);
    QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    deliver(window, &move);
    // Enter and move have to give the same answer for the same data. A mismatch is recorded as a
    // failure, but the enter result is still returned.
    EXPECT_EQ(enter.isAccepted(), move.isAccepted());
    return enter.isAccepted();
}

// Sends the drop alone, without a preceding enter or move. The tests check script.done() straight
// after this returns, so the dialog has to open and close within the call.
void drop(QWidget* window, const QString& file)
{
    std::unique_ptr<QMimeData> data(urls_data({QUrl::fromLocalFile(file)}));
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(window, &event);
}

/// A step that presses the button with the text in the drop dialog.
auto press(const QString& text)
{
    // The text is captured by value because the step runs later, when the argument of press() may
    // be gone. The button text has to match exactly. If none does, the dialog is rejected after
    // the failure is recorded, as an open modal dialog would block the test.
    return [text](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Drop File");
        for ( auto button : dialog->findChildren<QPushButton*>() )
            if ( button->text() == text )
                return button->click();
        ADD_FAILURE() << "no button " << text.toStdString();
        dialog->reject();
    };
}

} // namespace

class WindowImport : public WindowIoTest
{};

TEST_F(WindowImport, FilesNobodyHereWroteArriveAsOneUndoStep)
{
    for ( const QString& file : {real_svg, real_lottie} )
    {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo(file).isFile()) << "listed in tools/packages and the set-up";
        int comps = composition_count();
        // The count is the index of the undo stack, so it is also the position of the next command
        // pushed: with 3 steps before, the import sits at text(3) and the count becomes 4.
        int steps = undo_count();

        d->import_file(file, {});
        EXPECT_EQ(composition_count(), comps + 1);
        ASSERT_EQ(undo_count(), steps + 1);
        EXPECT_EQ(document()->undo_stack().text(steps), "Import File");

        // Undoing also brings both counts back for the second file, whose command then replaces
        // the undone one on the stack.
        document()->undo_stack().undo();
        EXPECT_EQ(composition_count(), comps);
    }
}

TEST_F(WindowImport, ImportsHandTheLastFrameAndPresetValuesToTheFormat)
{
    // The registry takes ownership, and the pointer is only borrowed to read the recorded values.
    auto* recording = static_cast<RecordingFormat*>(
        io::IoRegistry::instance().register_object(std::make_unique<RecordingFormat>()));
    write(path("clip.old.rec"), "x");
    // The composition's last frame should reach the format as "default_time", next to the preset
    // passed by the caller.
    comp()->animation->last_frame.set(42);

    // By name the last suffix counts, so a name with two suffixes still finds its format.
    d->import_file(path("clip.old.rec"), {{"forced_size", QSize(512, 512)}});
    EXPECT_EQ(recording->seen.value("default_time").toFloat(), 42.f);
    EXPECT_EQ(recording->seen.value("forced_size").toSize(), QSize(512, 512));

    // The registry is shared by the whole process, so the format has to go before other tests run.
    // The checks above use EXPECT, which lets the test reach this line even when they fail.
    io::IoRegistry::instance().unregister(recording);
}

TEST_F(WindowImport, UnreadableFilesChangeNothing)
{
    write(path("broken.json"), "{ not json");
    int comps = composition_count();
    int steps = undo_count();

    d->import_file(path("broken.json"), {});
    // This file is never created, and its suffix belongs to no known format, whereas broken.json
    // has a known suffix but unreadable content.
    d->import_file(path("notes.unknown"), {});
    // A download for which no format was found.
    QBuffer reply;
    io::Options no_format;
    no_format.filename = "remote.json";
    d->import_file(&reply, no_format);
    EXPECT_EQ(composition_count(), comps);
    EXPECT_EQ(undo_count(), steps);
    EXPECT_TRUE(logged("Import File", "Could not import " + path("broken.json")));
    EXPECT_TRUE(logged("Import File", "Could not import " + path("notes.unknown")));
    EXPECT_TRUE(logged("Import File", "Could not import remote.json"));
}

TEST_F(WindowImport, DragsOfferTheFirstImportableLocalFile)
{
    write(path("notes.txt"), "x");
    write(path("anim.json"), "{}");
    write(path("anim.old.json"), "{}");
    write(path("anim.json.old"), "{}");

    // The remote URL has an importable suffix but is not local, and the text file is local but not
    // importable. Only the third entry qualifies, so unusable entries ahead of it must not end the
    // search.
    EXPECT_TRUE(drag_accepted(window.get(), {QUrl("https://example.com/anim.json"),
                                             QUrl::fromLocalFile(path("notes.txt")),
                                             QUrl::fromLocalFile(path("anim.json"))}));
    // A name with several dots goes by its last suffix.
    EXPECT_TRUE(drag_accepted(window.get(), {QUrl::fromLocalFile(path("anim.old.json"))}));
    EXPECT_FALSE(drag_accepted(window.get(), {QUrl::fromLocalFile(path("anim.json.old"))}));
    EXPECT_FALSE(drag_accepted(window.get(), {QUrl::fromLocalFile(path("notes.txt"))}));

    QDragLeaveEvent leave;
    leave.ignore();
    deliver(window.get(), &leave);
    EXPECT_TRUE(leave.isAccepted());
}

TEST_F(WindowImport, DropDialogAddsAsCompositionOrDoesNothing)
{
    int comps = composition_count();
    int steps = undo_count();
    {
        ModalScript script;
        script.on<QDialog>([](QDialog* dialog) { dialog->reject(); });
        drop(window.get(), real_svg);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(undo_count(), steps);
    }
    {
        ModalScript script;
        script.on<QDialog>(press("Add as Composition"));
        drop(window.get(), real_svg);
        EXPECT_TRUE(script.done());
        // The counts were taken before both drops, so exactly one more of each also shows that the
        // rejected dialog added nothing.
        EXPECT_EQ(composition_count(), comps + 1);
        EXPECT_EQ(undo_count(), steps + 1);
    }
}

TEST_F(WindowImport, ImageBecomesALayerAndAnAsset)
{
    // The odd width makes the centre fall on half a pixel: 201 / 2 = 100.5 and 100 / 2 = 50. A
    // centre rounded to whole pixels would fail the checks below.
    QImage picture(201, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path("photo.png")));
    int shapes = comp()->shapes.size();
    int steps = undo_count();

    d->add_image_layer(path("photo.png"));
    ASSERT_EQ(comp()->shapes.size(), shapes + 1);
    EXPECT_EQ(undo_count(), steps + 1);
    EXPECT_EQ(document()->undo_stack().text(steps), "Import Image");
    // The old layer count is the index of the new layer, which is expected at the end of the list.
    auto image = qobject_cast<model::Image*>(comp()->shapes[shapes]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name.get(), "photo");
    EXPECT_EQ(image->transform->anchor_point.get(), QPointF(100.5, 50));
    EXPECT_EQ(image->transform->position.get(), QPointF(100.5, 50));
    ASSERT_NE(image->image.get(), nullptr);
    EXPECT_EQ(image->image.get()->width.get(), 201);

    // The suffix promises a picture but the content is none, so the failure has to come from
    // decoding, and the undo count stays where the first import left it.
    write(path("fake.png"), "not a picture");
    d->add_image_layer(path("fake.png"));
    EXPECT_EQ(undo_count(), steps + 1);
    EXPECT_TRUE(logged("Import Image", "Could not import image"));
}

TEST_F(WindowImport, ImageDialogListsEveryReadableType)
{
    QStringList filters;
    ModalScript script;
    script.on<QFileDialog>([&filters](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    EXPECT_TRUE(window->get_open_image_file("Pick", dir.path()).isEmpty());
    // Stops the test before front() is called on an empty list, which would also be the case if
    // the dialog had never opened.
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.front().startsWith("All Supported files ("));
    EXPECT_TRUE(filters.front().contains("*.png"));
}

TEST_F(WindowImport, TracingNeedsOneImageWithData)
{
    window->trace_dialog(nullptr);
    EXPECT_TRUE(logged("Trace Bitmap", "You need to select an image to trace"));

    // An image with no bitmap set, which is a different refusal from passing no image at all.
    model::Image empty(document());
    window->trace_dialog(&empty);
    EXPECT_TRUE(logged("Trace Bitmap", "You selected an image with no data"));
}

TEST_F(WindowImport, DropAsObjectPutsTheContentInTheCurrentLayerAndOpenReplaces)
{
    auto container = window->current_shape_container();
    ASSERT_NE(container, nullptr);
    int shapes = container->size();
    int comps = composition_count();
    {
        ModalScript script;
        script.on<QDialog>(press("Add as Object"));
        drop(window.get(), real_lottie);
        EXPECT_TRUE(script.done());
    }
    EXPECT_GT(container->size(), shapes);
    EXPECT_EQ(composition_count(), comps);
    // The last command run sits one below the stack index.
    EXPECT_EQ(document()->undo_stack().text(undo_count() - 1), "Import File");

    // The first drop left an unsaved change. Marking the stack clean keeps the save prompt away,
    // for which the next script has no step.
    document()->undo_stack().setClean();
    // Kept only to compare addresses. It must not be dereferenced once the document has been
    // replaced, and the same goes for container.
    model::Document* before = document();
    {
        ModalScript script;
        script.on<QDialog>(press("Open"));
        drop(window.get(), real_lottie);
        EXPECT_TRUE(script.done());
    }
    EXPECT_NE(document(), before);
    EXPECT_EQ(document()->undo_stack().count(), 0);
}

TEST_F(WindowImport, AssetDropMakesOneLayerPerPictureOrComposition)
{
    model::Assets* assets = document()->assets();
    auto add_bitmap = [&](const QString& name) {
        auto bitmap = std::make_unique<model::Bitmap>(document());
        bitmap->name.set(name);
        return assets->images()->values.insert(std::move(bitmap));
    };
    model::Bitmap* first = add_bitmap("first");
    model::Bitmap* second = add_bitmap("second");
    model::Composition* inner = assets->add_comp_no_undo();
    inner->name.set("inner");
    inner->width.set(300);
    inner->height.set(200);
    auto colour = std::make_unique<model::NamedColor>(document());
    model::NamedColor* named = assets->colors()->values.insert(std::move(colour));

    // Writes the ids one after another with no count in front, so a reader has to go on until the
    // data ends.
    auto mime = [](const std::vector<QUuid>& uuids) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        for ( const QUuid& uuid : uuids )
            stream << uuid;
        auto data = std::make_unique<QMimeData>();
        data->setData("application/x.kelvane-asset-uuid", bytes);
        return data;
    };

    auto container = window->current_shape_container();
    ASSERT_NE(container, nullptr);
    int shapes = container->size();
    int steps = undo_count();

    // A colour and an id that matches no asset give no layer, and no empty undo step either. The
    // temporary data lives until the whole statement ends, so the raw pointer holds for the call.
    d->dropped(mime({named->uuid.get(), QUuid::createUuid()}).get());
    EXPECT_EQ(undo_count(), steps);
    EXPECT_EQ(container->size(), shapes);

    d->dropped(
        mime({first->uuid.get(), named->uuid.get(), second->uuid.get(), inner->uuid.get()}).get());
    ASSERT_EQ(undo_count(), steps + 1);
    EXPECT_EQ(document()->undo_stack().text(steps), "Drop");
    ASSERT_EQ(container->size(), shapes + 3);

    // Every layer went in at the same place, so the last one dropped comes first.
    auto precomp = qobject_cast<model::PreCompLayer*>((*container)[shapes]);
    ASSERT_NE(precomp, nullptr);
    EXPECT_EQ(precomp->composition.get(), inner);
    EXPECT_EQ(precomp->size.get(), QSizeF(300, 200));
    EXPECT_EQ(precomp->name.get(), "inner");
    // Inserting first, second and inner at the same index pushes the earlier ones back: inner ends
    // at shapes, second at shapes + 1 and first at shapes + 2. The colour between them takes no
    // place.
    auto image = qobject_cast<model::Image*>((*container)[shapes + 2]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image.get(), first);
    EXPECT_EQ(d->scene.selection().size(), 3u);

    document()->undo_stack().undo();
    EXPECT_EQ(container->size(), shapes);
}

TEST_F(WindowImport, ImportDialogStartsInTheRememberedFolder)
{
    QDir remembered(path("remembered"));
    QDir saved_in(path("saved"));
    // Both folders have to exist for the dialog to start in them, and they differ so that each
    // round shows which one was used.
    ASSERT_TRUE(remembered.mkpath(".") && saved_in.mkpath("."));
    io::Options options = document()->io_options();
    options.path = saved_in;
    document()->set_io_options(options);

    // The first round has a remembered folder, which wins over the document's own path. The second
    // clears the setting, and the dialog falls back to the folder in the document's options.
    for ( const QString& import_path : {remembered.absolutePath(), QString()} )
    {
        app::settings::set("open_save", "import_path", import_path);
        QString started;
        ModalScript script;
        script.on<QFileDialog>([&started](QFileDialog* dialog) {
            started = dialog->directory().absolutePath();
            dialog->reject();
        });
        d->import_file();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(started, import_path.isEmpty() ? saved_in.absolutePath() : import_path);
    }
}
