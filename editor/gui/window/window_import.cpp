/*
 * Brings outside content into the open document: files dropped on the window, assets dragged from
 * within it, animations, images, emoji and downloads. Animation files are read into a temporary
 * document by read_and_paste and pasted from there, so a failed read leaves the open document as
 * it was. Dropped assets and single images skip that route and are added by undo commands grouped
 * in a macro. File imports that arrive during a save are put off by deferred_while_saving and
 * start again from the top once it is done.
 */
#include <QBuffer>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include "editor/app/settings/settings.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/dialogs/trace_dialog.hpp"
#include "editor/gui/font/emoji/emoji_set_dialog.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/settings/lottie_files_search_dialog.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

namespace {

// The payload is a plain run of QUuid values written by QDataStream, with no count in front;
// dropped() reads until the stream ends.
const QString asset_mime = QStringLiteral("application/x.kelvane-asset-uuid");

} // namespace

// True means the work was put off and the caller must return at once. The retry normally calls
// that same caller again, which asks here again, so a long save is polled every 50 ms until it
// ends. By then the first call has long returned, so the retry must own copies of what it needs
// and hold no references to locals.
bool KelvaneWindow::Private::deferred_while_saving(std::function<void()> retry)
{
    if ( !save_running )
        return false;
    // With the window as context object, a retry still waiting when the window is destroyed is
    // dropped instead of running on a dead object.
    QTimer::singleShot(50, parent, std::move(retry));
    return true;
}

void KelvaneWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if ( !d->drop_event_data(event).isEmpty() )
        event->acceptProposedAction();
}

void KelvaneWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if ( !d->drop_event_data(event).isEmpty() )
        event->acceptProposedAction();
}

void KelvaneWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

// The modal question of drop_file runs inside this handler, which returns only after the user has
// chosen and the choice has run.
void KelvaneWindow::dropEvent(QDropEvent* event)
{
    QString path = d->drop_event_data(event);
    if ( !path.isEmpty() )
        d->drop_file(path);
}

QString KelvaneWindow::get_open_image_file(const QString& title, const QString& dir) const
{
    return d->get_open_image_file(title, dir);
}

void KelvaneWindow::trace_dialog(model::DocumentNode* object)
{
    d->trace_dialog(object);
}

// Gives the first local file whose name has an importer, or an empty string if there is none. Of
// three dropped files where only the second and third can be imported, the second is taken and the
// third ignored. Enter, move and drop events all derive from QDropEvent, so one test serves all
// three and the cursor never promises a drop that is then refused.
QString KelvaneWindow::Private::drop_event_data(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if ( !data || !data->hasUrls() )
        return {};

    for ( const QUrl& url : data->urls() )
    {
        if ( !url.isLocalFile() )
            continue;
        QString path = url.toLocalFile();
        if ( io::IoRegistry::instance().from_filename(path, io::ImportExport::Import) )
            return path;
    }
    return {};
}

void KelvaneWindow::Private::drop_file(const QString& path)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Drop File"));
    QIcon icon = QIcon::fromTheme("dialog-question");
    dialog.setWindowIcon(icon);

    auto layout = new QVBoxLayout(&dialog);
    auto top = new QHBoxLayout();
    auto icon_label = new QLabel(&dialog);
    icon_label->setPixmap(icon.pixmap(64, 64));
    top->addWidget(icon_label);
    auto question = new QLabel(tr("Add to current file?"), &dialog);
    question->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(question);
    layout->addLayout(top);

    auto buttons = new QHBoxLayout();
    // `choice` is captured by copy because the parameter refers to a temporary that is gone once
    // the button is made. accept() only asks the dialog's loop to end: exec() returns after this
    // handler, so `chosen` is already set when it is tested below.
    auto add_button = [&](const QString& text, const std::function<void()>& choice) {
        auto button = new QPushButton(text, &dialog);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, choice] {
            dialog.accept();
            choice();
        });
    };
    // The choice runs after the dialog has closed, so "Open" replaces the document with no
    // dialog of the old one still on screen.
    std::function<void()> chosen;
    // The outer lambda may refer to locals, as it runs only during exec(). The inner one copies
    // `path`, since the work may be put off until after this function has returned.
    add_button(tr("Add as Object"), [&] { chosen = [this, path] { drop_document(path, false); }; });
    add_button(tr("Add as Composition"),
               [&] { chosen = [this, path] { drop_document(path, true); }; });
    add_button(tr("Open"),
               [&] { chosen = [this, path] { document_open_from_filename(path, {}); }; });
    layout->addLayout(buttons);

    if ( dialog.exec() == QDialog::Accepted && chosen )
        chosen();
}

// Callers must have checked options.format. The settings come separately because import_file adds
// to those in the options. The imported document lives on the stack, so nothing pasted may keep a
// pointer to it after the return.
bool KelvaneWindow::Private::read_and_paste(QIODevice& device, const io::Options& options,
                                            const QVariantMap& settings, bool as_composition)
{
    model::Document imported(options.filename);
    if ( !options.format->open(device, options.filename, &imported, settings) )
    {
        show_warning(tr("Import File"), tr("Could not import %1").arg(options.filename),
                     app::log::Warning);
        return false;
    }
    parent->paste_document(&imported, tr("Import File"), as_composition);
    return true;
}

void KelvaneWindow::Private::drop_document(const QString& path, bool as_composition)
{
    if ( deferred_while_saving(
             [this, path, as_composition] { drop_document(path, as_composition); }) )
        return;

    io::Options options = options_from_filename(path, {});
    if ( !options.format )
        return;

    QFile file(options.filename);
    read_and_paste(file, options, options.settings, as_composition);
}

// Turns each dragged composition into a precomp layer and each bitmap into an image layer, in the
// container now current. An id that is not found in this document, or belongs to another kind of
// node, is skipped without ending the drop.
void KelvaneWindow::Private::dropped(const QMimeData* data)
{
    if ( !data || !data->hasFormat(asset_mime) || !current_document )
        return;

    auto container = parent->current_shape_container();
    if ( !container )
        return;

    // The false leaves the macro unstarted; start() is reached only once a layer has been built,
    // so a drop with nothing usable in it opens no macro.
    command::UndoMacroGuard macro(tr("Drop"), current_document.get(), false);
    // Taken once, before anything is added: with 3 shapes in the container, every layer of the
    // drop is given index 3.
    int position = container->size();
    std::vector<model::VisualNode*> created;

    QByteArray bytes = data->data(asset_mime);
    QDataStream stream(bytes);
    while ( !stream.atEnd() )
    {
        QUuid uuid;
        stream >> uuid;
        // A QUuid takes 16 bytes in the stream. A payload of 40 bytes yields two ids, then the 8
        // left over fail to read and end the loop; the layers already made stay.
        if ( stream.status() != QDataStream::Ok )
            break;

        model::DocumentNode* node = current_document->find_by_uuid(uuid);
        std::unique_ptr<model::ShapeElement> layer;
        if ( auto composition = qobject_cast<model::Composition*>(node) )
        {
            auto precomp = std::make_unique<model::PreCompLayer>(current_document.get());
            precomp->composition.set(composition);
            // A precomp layer has a size of its own, so it is given that of the composition it
            // shows.
            precomp->size.set(QSizeF(composition->width.get(), composition->height.get()));
            layer = std::move(precomp);
        }
        else if ( auto bitmap = qobject_cast<model::Bitmap*>(node) )
        {
            auto image = std::make_unique<model::Image>(current_document.get());
            image->image.set(bitmap);
            layer = std::move(image);
        }
        else
        {
            continue;
        }

        layer->name.set(node->name.get());
        // The plain pointer is noted for the selection before ownership moves into the command.
        created.push_back(layer.get());
        macro.start();
        current_document->push_command(new command::AddObject<model::ShapeElement>(
            container, std::move(layer), position, nullptr, tr("Create %1").arg(node->name.get())));
    }
    macro.finish();

    if ( !created.empty() )
        scene.user_select(created, graphics::DocumentScene::Replace);
}

void KelvaneWindow::Private::import_file()
{
    if ( !current_document )
        return;

    io::Options options = current_document->io_options();
    // Imports remember their own folder, apart from the "path" setting used for opening documents;
    // the document's folder serves until there is one.
    QString import_path = app::settings::get<QString>("open_save", "import_path");
    if ( !import_path.isEmpty() )
        options.path = QDir(import_path);

    ImportExportDialog dialog(options, parent);
    if ( !dialog.import_dialog() )
        return;

    options = dialog.io_options();
    // Stored before the read, so the folder is remembered even if the file then fails to import.
    app::settings::set("open_save", "import_path", options.path.path());
    QFile file(options.filename);
    import_file(&file, options);
}

// The other import_file overloads and finished downloads end up here. The content is pasted as a
// composition, and a current composition is required because its last frame goes into the
// settings.
void KelvaneWindow::Private::import_file(QIODevice* device, const io::Options& options)
{
    if ( !device || !comp )
        return;
    if ( !options.format )
    {
        show_warning(tr("Import File"), tr("Could not import %1").arg(options.filename),
                     app::log::Warning);
        return;
    }

    if ( save_running )
    {
        // The device may not outlive this call (a network reply): keep its bytes.
        if ( !device->isOpen() && !device->open(QIODevice::ReadOnly) )
            return;
        // The shared pointer keeps the bytes alive as long as the queued call does. If a save is
        // still running at the retry, the same path copies them out of the buffer and waits again.
        auto bytes = std::make_shared<QByteArray>(device->readAll());
        deferred_while_saving([this, bytes, options] {
            QBuffer buffer(bytes.get());
            import_file(&buffer, options);
        });
        return;
    }

    export_status()->reset(options.format, options.filename);
    QVariantMap settings = options.settings;
    // Set after the caller's settings are copied, so it replaces any default_time among them. With
    // a current composition ending at frame 180, the format receives 180.0.
    settings["default_time"] = QVariant::fromValue(float(comp->animation->last_frame.get()));
    if ( read_and_paste(*device, options, settings, true) )
        load_pending();
}

// The format is chosen by the last suffix alone: "walk.final.svg" is looked up as "svg".
void KelvaneWindow::Private::import_file(const QString& filename, const QVariantMap& settings)
{
    io::ImportExport* format = importer_for_suffix(QFileInfo(filename).suffix());
    if ( !format )
    {
        show_warning(tr("Import File"), tr("Could not import %1").arg(filename), app::log::Warning);
        return;
    }

    io::Options options;
    options.format = format;
    options.path = QFileInfo(filename).dir();
    options.filename = filename;
    options.settings = settings;
    QFile file(filename);
    import_file(&file, options);
}

// Returns an empty string on cancel and then leaves out_dir untouched. import_image passes one
// string as both `dir` and `out_dir`; that works because `dir` is read only when the dialog is
// built, before out_dir is written.
QString KelvaneWindow::Private::get_open_image_file(const QString& title, const QString& dir,
                                                    QString* out_dir)
{
    QFileDialog dialog(parent, title, dir);

    QStringList filters;
    QStringList all_patterns;
    QMimeDatabase mime_db;
    for ( const QByteArray& name : QImageReader::supportedMimeTypes() )
    {
        QMimeType type = mime_db.mimeTypeForName(QString::fromLatin1(name));
        if ( !type.isValid() )
            continue;
        // The patterns of a type are joined by spaces, the form a Qt name filter expects inside
        // its brackets, such as "(*.jpg *.jpeg)".
        QString patterns = type.globPatterns().join(' ');
        all_patterns.push_back(patterns);
        filters.push_back(type.comment() + " (" + patterns + ")");
    }
    // Put in front because the dialog starts with the first filter selected.
    filters.push_front(tr("All Supported files (%1)").arg(all_patterns.join(' ')));
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The option is the negative of the setting: native_dialog on means DontUseNativeDialog off.
    dialog.setOption(QFileDialog::DontUseNativeDialog,
                     !app::settings::get<bool>("open_save", "native_dialog"));

    if ( dialog.exec() == QDialog::Rejected || dialog.selectedFiles().isEmpty() )
        return {};
    if ( out_dir )
        *out_dir = dialog.directory().path();
    return dialog.selectedFiles().front();
}

void KelvaneWindow::Private::import_image()
{
    if ( !current_document || !comp )
        return;

    QString folder = app::settings::get<QString>("open_save", "import_path");
    if ( folder.isEmpty() )
        folder = current_document->io_options().path.absolutePath();

    QString filename = get_open_image_file(tr("Import Image"), folder, &folder);
    if ( filename.isEmpty() )
        return;
    app::settings::set("open_save", "import_path", folder);
    add_image_layer(filename);
}

// Adds the bitmap to the assets, then a layer showing it, as one undo step. The image is loaded
// before the macro begins, so an unreadable file leaves no trace in the undo history.
void KelvaneWindow::Private::add_image_layer(const QString& filename)
{
    auto bitmap = std::make_unique<model::Bitmap>(current_document.get());
    bitmap->filename.set(filename);
    if ( bitmap->pixmap().isNull() )
    {
        show_warning(tr("Import Image"), tr("Could not import image"), app::log::Warning);
        return;
    }

    command::UndoMacroGuard macro(tr("Import Image"), current_document.get());
    model::Bitmap* asset = bitmap.get();
    // Read ahead of the command because the call below moves `bitmap` away, and C++ does not fix
    // the order in which arguments are evaluated.
    QString asset_name = bitmap->object_name();
    current_document->push_command(new command::AddObject<model::Bitmap>(
        &current_document->assets()->images()->values, std::move(bitmap), -1, nullptr,
        tr("Create %1").arg(asset_name)));

    auto image = std::make_unique<model::Image>(current_document.get());
    image->image.set(asset);
    // Anchor and position share the centre, so the image's top left corner lands on the origin
    // while it turns and scales about its middle. A 301 by 200 image gives (150.5, 100); dividing
    // by 2.0 keeps the half pixel.
    QPointF centre(asset->pixmap().width() / 2.0, asset->pixmap().height() / 2.0);
    image->transform->anchor_point.set(centre);
    image->transform->position.set(centre);
    QString name = QFileInfo(filename).baseName();
    image->name.set(name);
    model::Image* layer = image.get();
    current_document->push_command(new command::AddObject<model::ShapeElement>(
        &comp->shapes, std::move(image), -1, nullptr, tr("Create %1").arg(name)));
    set_current_document_node(layer);
}

void KelvaneWindow::Private::insert_emoji()
{
    if ( !comp )
        return;
    emoji::EmojiSetDialog dialog;
    if ( dialog.exec() != QDialog::Accepted || dialog.selected_svg().isEmpty() )
        return;
    // The emoji goes through the ordinary file import, with the current composition's size as
    // forced_size.
    import_file(dialog.selected_svg(),
                {{"forced_size", QSize(comp->width.get(), comp->height.get())}});
}

void KelvaneWindow::Private::import_from_lottiefiles()
{
    LottieFilesSearchDialog dialog;
    int result = dialog.exec();
    if ( result == 0 )
        return;

    io::Options options;
    options.format = io::IoRegistry::instance().from_slug("lottie");
    options.filename = dialog.selected_name() + ".json";
    // Result 3 opens the download as a document in place of the current one; any other non-zero
    // result imports it into the current one. The options are copied into the reply's handler, so
    // the dialog may be gone when the download finishes.
    load_remote_document(dialog.selected_url(), options, result == 3);
}

// An image passed in wins over the selection. Otherwise the selection must hold exactly one image,
// while other nodes in it are ignored: two groups and an image will do, two images will not.
void KelvaneWindow::Private::trace_dialog(model::DocumentNode* object)
{
    auto image = qobject_cast<model::Image*>(object);
    if ( !image )
    {
        for ( model::VisualNode* node : scene.selection() )
        {
            auto selected = qobject_cast<model::Image*>(node);
            if ( !selected )
                continue;
            if ( image )
            {
                show_warning(tr("Trace Bitmap"), tr("Only select one image"), app::log::Info);
                return;
            }
            image = selected;
        }
        if ( !image )
        {
            show_warning(tr("Trace Bitmap"), tr("You need to select an image to trace"),
                         app::log::Info);
            return;
        }
    }

    // An image layer can exist without a bitmap set, which would leave nothing to trace.
    if ( !image->image.get() )
    {
        show_warning(tr("Trace Bitmap"), tr("You selected an image with no data"), app::log::Info);
        return;
    }

    TraceDialog dialog(image, parent);
    dialog.exec();
    if ( model::Group* created = dialog.created(); created && view_document_node )
        view_document_node->set_current_node(created);
}

} // namespace kelvane::gui
