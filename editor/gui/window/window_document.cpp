// The open document's life cycle: closing with a prompt to save, the set-up of a new, built,
// opened or downloaded document in every view, web fonts after opening, cleanup, shutdown and
// the start-up dialog. Backups and autosave are in window_backup.cpp.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "editor/app/log/log.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/dialogs/startup_dialog.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/tool.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"
#include "editor/gui/widgets/style/document_swatch_widget.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"

namespace kelvane::gui {

namespace {

const QString open_save = QStringLiteral("open_save");

/// Removes every asset of `list` that nothing uses; the count of those removed.
template <class List>
int remove_unused(List* list)
{
    int removed = 0;
    for ( int i = 0; i < list->values.size(); )
    {
        if ( list->values[i]->remove_if_unused(true) )
            removed++;
        else
            i++;
    }
    return removed;
}

/// Whether both names lead to one existing file.
bool same_file(const QString& name, const QString& other)
{
    const QString canonical = QFileInfo(name).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

/// Keeps a status dialog off the screen while a read holds the event loop: shown then, it could
/// show nothing of the read, and a window shown and hidden again takes the focus from the one it
/// leaves behind. A dialog the read leaves something to tell goes on the screen after it.
class OffScreenWhileReading
{
public:
    explicit OffScreenWhileReading(QWidget* dialog)
    {
        if ( !dialog || dialog->isVisible() || dialog->testAttribute(Qt::WA_DontShowOnScreen) )
            return;
        held = dialog;
        dialog->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    OffScreenWhileReading(const OffScreenWhileReading&) = delete;
    OffScreenWhileReading& operator=(const OffScreenWhileReading&) = delete;

    ~OffScreenWhileReading()
    {
        if ( !held )
            return;
        const bool shown = held->isVisible();
        if ( shown )
            held->hide();
        held->setAttribute(Qt::WA_DontShowOnScreen, false);
        if ( shown )
            held->show();
    }

private:
    QPointer<QWidget> held;
};

} // namespace

void KelvaneWindow::document_new()
{
    d->setup_document_new(tr("New Animation"));
}
void KelvaneWindow::document_open_dialog()
{
    d->document_open();
}
void KelvaneWindow::document_open(const QString& filename)
{
    d->document_open_from_filename(filename, {});
}
void KelvaneWindow::document_open_settings(const QString& filename, const QVariantMap& settings)
{
    d->document_open_from_filename(filename, settings);
}
void KelvaneWindow::document_reload()
{
    d->document_reload();
}

void KelvaneWindow::document_save()
{
    d->show_save_result(d->save_document(false, false), false);
}

void KelvaneWindow::document_save_as()
{
    d->show_save_result(d->save_document(true, false), false);
}

void KelvaneWindow::show_startup_dialog()
{
    d->show_startup_dialog();
}

bool KelvaneWindow::Private::close_document()
{
    // The worker is still writing this document: it may be neither replaced nor dropped.
    if ( save_in_progress() )
        return false;

    if ( current_document )
    {
        // The backup goes only with the work it holds: once saved, discarded, or undone by
        // the user back to the file's state. A backup this window did not write (another
        // window's, or a crashed run's the user did not load) is left for its owner.
        if ( current_document->undo_stack().isClean() )
        {
            if ( backup_written && !autosave_load )
                remove_backup(backup_name());
        }
        else if ( !settle_unsaved_changes() )
        {
            return false;
        }
    }

    if ( active_tool )
    {
        tools::Event event{canvas, &scene, parent};
        active_tool->close_document_event(event);
    }

    release_document_views();
    comp_selections.clear();
    menu_new_comp_layer->clear();
    return true;
}

bool KelvaneWindow::Private::settle_unsaved_changes()
{
    QMessageBox box(parent);
    box.setWindowTitle(KelvaneWindow::tr("Closing Animation"));
    box.setText(
        KelvaneWindow::tr("The animation has unsaved changes.\nDo you want to save your changes?"));
    box.setInformativeText(unsaved_changes_detail());
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setIcon(QMessageBox::Warning);
    int answer = box.exec();
    if ( answer == QMessageBox::Save )
    {
        if ( !save_from_prompt() )
            return false;
    }
    else if ( answer != QMessageBox::Discard )
    {
        return false;
    }
    else if ( !autosave_load )
    {
        remove_backup(backup_name());
    }
    // The prompt ran an event loop; a save may have started meanwhile.
    if ( save_in_progress() )
        return false;
    current_document->undo_stack().clear();
    return true;
}

bool KelvaneWindow::Private::save_from_prompt()
{
    const QStringList told = file_left_out;
    if ( !save_document(false, false) )
        return false;
    // A file that turned out to lack what the prompt did not name keeps the window open, so
    // that the user learns what it lacks before the rest is gone.
    for ( const QString& lack : file_left_out )
    {
        if ( !told.contains(lack) )
        {
            show_save_result(true, false);
            return false;
        }
    }
    // Told that the file lacks part of the work, the user let that part go.
    if ( !file_left_out.isEmpty() && !autosave_load )
        remove_backup(backup_name());
    return true;
}

QString KelvaneWindow::Private::unsaved_changes_detail() const
{
    QString detail = current_document->filename();
    if ( file_left_out.isEmpty() )
        return detail;
    return detail + QStringLiteral("\n\n") +
           KelvaneWindow::tr("%1 does not hold all of the animation:")
               .arg(QFileInfo(current_document->io_options().filename).fileName()) +
           QStringLiteral("\n") + file_left_out.join(QLatin1Char('\n'));
}

void KelvaneWindow::Private::release_document_views()
{
    if ( comp )
    {
        QObject::disconnect(comp->animation.get(), nullptr, play_controls, nullptr);
        QObject::disconnect(comp, nullptr, play_controls, nullptr);
    }
    comp = nullptr;
    current_node = nullptr;
    stroke_style_widget->set_targets({});
    stroke_style_widget->set_current(nullptr);
    fill_style_widget->set_targets({});
    fill_style_widget->set_current(nullptr);
    widget_gradients->set_targets({}, {});
    widget_gradients->set_current(nullptr, nullptr);
    property_model.set_object(nullptr);
    document_node_model.clear_document();
    property_model.clear_document();
    scene.clear_selection();
    scene.set_document(nullptr);
    timeline_widget->clear_document();
    document_swatch_widget->set_document(nullptr);
    widget_gradients->set_document(nullptr);
    view_document_node->set_composition(nullptr);
    tab_bar->set_document(nullptr);
    for ( QUndoStack* stack : parent->undo_group->stacks() )
        parent->undo_group->removeStack(stack);
    console->clear_contexts();
    console->clear_output();
    console->set_global(QStringLiteral("document"), QVariant());

    if ( current_document )
    {
        model::Document* document = current_document.get();
        QObject::disconnect(document, nullptr, parent, nullptr);
        QObject::disconnect(&document->undo_stack(), nullptr, parent, nullptr);
        for ( QObject* controls :
              {static_cast<QObject*>(play_controls), static_cast<QObject*>(play_controls_2)} )
        {
            QObject::disconnect(document, nullptr, controls, nullptr);
            QObject::disconnect(controls, nullptr, document, nullptr);
        }
        QObject::disconnect(document, nullptr, widget_recording, nullptr);
        if ( auto list = document->assets()->compositions() )
            QObject::disconnect(list, nullptr, parent, nullptr);
    }
}

void KelvaneWindow::Private::apply_open_save_path(model::Document* document)
{
    io::Options options = document->io_options();
    options.path = QDir(app::settings::get<QString>(open_save, QStringLiteral("path")));
    document->set_io_options(options);
}

void KelvaneWindow::Private::setup_document_new(const QString& filename)
{
    if ( !close_document() )
        return;

    current_document = std::make_unique<model::Document>(filename);
    model::Composition* composition = current_document->assets()->add_comp_no_undo();
    do_setup_document();

    int last_frame = configure_new_composition(composition);
    auto layer = std::make_unique<model::Layer>(current_document.get());
    layer->animation->last_frame.set(last_frame);
    layer->name.set(layer->type_name_human());
    QPointF center(composition->width.get() / 2.0, composition->height.get() / 2.0);
    layer->transform->anchor_point.set(center);
    layer->transform->position.set(center);
    model::ShapeElement* shown = composition->shapes.insert(std::move(layer), 0);

    apply_open_save_path(current_document.get());

    view_document_node->set_current_node(shown);
    play_controls->set_range(0, last_frame);
    view_fit();
    timeline_widget->reset_view();
}

void KelvaneWindow::Private::setup_document_ptr(std::unique_ptr<model::Document> document)
{
    if ( !document || !close_document() )
        return;

    current_document = std::move(document);
    do_setup_document();
    apply_open_save_path(current_document.get());

    view_fit();
    if ( comp && comp->shapes.size() > 0 )
        view_document_node->set_current_node(comp->shapes[0]);
    timeline_widget->reset_view();
}

bool KelvaneWindow::Private::setup_document_open(QIODevice* device, const io::Options& options_in,
                                                 bool is_file)
{
    // The caller may pass the options of the document about to be replaced.
    io::Options options = options_in;

    // The worker is still writing the current document: nothing may replace it yet.
    if ( save_in_progress() )
        return false;

    // Read before the current document is let go: what could not be read replaces nothing,
    // and the document open before stays with its file and its changes.
    if ( dialog_import_status )
        dialog_import_status->reset(options.format, QFileInfo(options.filename).fileName());
    QStringList losses;
    std::unique_ptr<model::Document> opened;
    {
        OffScreenWhileReading off_screen(dialog_import_status);
        opened = read_new_document(device, options, &losses);
    }
    last_saved_file.clear();
    open_kept_document = false;
    if ( !opened )
        return false;
    if ( !close_document() )
    {
        open_kept_document = true;
        return false;
    }
    // Saved from the prompt into the very file being opened (a reload with unsaved changes):
    // what was read before is older than the file now, and would be saved back over it.
    if ( is_file && same_file(last_saved_file, options.filename) )
    {
        QFile saved(options.filename);
        QStringList saved_losses;
        // Should the file not read back, what was read before still stands in for it.
        if ( auto again = read_new_document(&saved, options, &saved_losses) )
        {
            opened = std::move(again);
            losses = saved_losses;
        }
    }

    current_document = std::move(opened);
    do_setup_document();
    if ( is_file )
    {
        import_losses = losses;
        imported_file = options.filename;
    }

    if ( is_file )
    {
        current_document_has_file = true;
        app::settings::set(open_save, QStringLiteral("path"), options.path.absolutePath());
        if ( !autosave_load )
            most_recent_file(options.filename);
    }

    view_fit();

    if ( !autosave_load )
        offer_backup();

    export_options = options;
    export_options.filename.clear();

    timeline_widget->reset_view();
    load_pending();
    return true;
}

std::unique_ptr<model::Document>
KelvaneWindow::Private::read_new_document(QIODevice* device, const io::Options& options,
                                          QStringList* losses)
{
    auto document = std::make_unique<model::Document>(options.filename);
    document->set_io_options(options);
    if ( !options.format || !device || !read_document(*device, options, document.get(), losses) )
        return nullptr;
    return document;
}

bool KelvaneWindow::Private::read_document(QIODevice& device, const io::Options& options,
                                           model::Document* document, QStringList* losses)
{
    // What a foreign format warns it could not bring in, a save in that format cannot write.
    auto connection = QObject::connect(
        options.format, &io::ImportExport::message, parent,
        [losses, native = options.format->slug() == QStringLiteral("kelvane")](
            const QString& message, app::log::Severity severity) {
            if ( !native && severity >= app::log::Warning )
                losses->push_back(message);
        },
        Qt::DirectConnection);
    bool ok = options.format->open(device, options.filename, document, options.settings);
    QObject::disconnect(connection);
    return ok;
}

void KelvaneWindow::Private::do_setup_document()
{
    model::Document* document = current_document.get();
    current_document_has_file = false;
    comp = nullptr;
    recovered_backup.clear();
    found_backup.clear();
    backup_written = false;
    backup_lock.reset();
    import_losses.clear();
    imported_file.clear();
    file_left_out.clear();

    model::CompositionList* list = document->assets()->compositions();
    QObject::connect(list, &model::DocumentNode::docnode_child_remove_begin, parent,
                     [this](int index) { on_remove_precomp(index); });
    QObject::connect(list, &model::DocumentNode::docnode_child_remove_end, parent,
                     [this] { composition_being_removed = nullptr; });
    QObject::connect(list, &model::CompositionList::precomp_added, parent,
                     [this](model::Composition* composition, int index) {
                         setup_composition(composition, index);
                     });

    menu_new_comp_layer->setEnabled(false);
    for ( model::Composition* composition : list->values )
        setup_composition(composition, -1);

    parent->undo_group->addStack(&document->undo_stack());
    parent->undo_group->setActiveStack(&document->undo_stack());

    document_node_model.set_document(document);
    view_document_node->set_composition(nullptr);
    timeline_widget->set_document(document);
    timeline_widget->set_composition(nullptr);
    view_assets->setRootIndex(
        asset_model.mapFromSource(document_node_model.node_index(document->assets())));

    property_model.set_document(document);
    property_model.set_object(nullptr);
    tab_bar->set_document(document);
    scene.set_document(document);

    if ( list->values.size() > 0 )
        switch_composition(list->values[0], 0);
    else
        // A document without compositions (a failed open, say) still gets one to show, so
        // that everything working on the current composition has one.
        ensure_current_composition();

    document_swatch_widget->set_document(document);
    widget_gradients->set_document(document);

    console->clear_contexts();
    console->set_global(QStringLiteral("document"), QVariant::fromValue(document));

    QObject::connect(document, &model::Document::filename_changed, parent,
                     &KelvaneWindow::refresh_title);
    QObject::connect(&document->undo_stack(), &QUndoStack::cleanChanged, parent,
                     &KelvaneWindow::refresh_title);
    refresh_title();

    play_controls->set_record_enabled(false);
    play_controls_2->set_record_enabled(false);
    QObject::connect(play_controls, &FrameControlsWidget::frame_selected, document,
                     [document](int frame) { document->set_current_time(frame); });
    QObject::connect(document, &model::Document::current_time_changed, play_controls,
                     [controls = play_controls](double time) { controls->set_frame(int(time)); });
    for ( FrameControlsWidget* controls : {play_controls, play_controls_2} )
    {
        QObject::connect(document, &model::Document::record_to_keyframe_changed, controls,
                         &FrameControlsWidget::set_record_enabled);
        QObject::connect(controls, &FrameControlsWidget::record_toggled, document,
                         &model::Document::set_record_to_keyframe);
    }

    if ( widget_recording )
    {
        widget_recording->hide();
        QObject::connect(document, &model::Document::record_to_keyframe_changed, widget_recording,
                         &QWidget::setVisible);
    }

    export_options = {};
    action_export->setText(KelvaneWindow::tr("Export..."));
}

void KelvaneWindow::Private::document_open_from_filename(const QString& filename,
                                                         const QVariantMap& settings)
{
    io::Options options = options_from_filename(filename, settings);
    if ( !options.format )
        return;
    QFile file(options.filename);
    setup_document_open(&file, options, true);
    most_recent_file(filename);
}

void KelvaneWindow::Private::document_open()
{
    ImportExportDialog dialog(current_document->io_options(), parent);
    if ( dialog.import_dialog() )
    {
        io::Options options = dialog.io_options();
        QFile file(options.filename);
        setup_document_open(&file, options, true);
    }
}

void KelvaneWindow::Private::document_reload()
{
    io::Options options = current_document->io_options();
    // A file saved in a format that does not open as an animation is no file to reload from.
    if ( !current_document_has_file || !options.format || !options.format->can_open() )
    {
        status_message(KelvaneWindow::tr("No file to reload from"), 5000);
        return;
    }
    QFile file(options.filename);
    setup_document_open(&file, options, true);
}

void KelvaneWindow::Private::load_remote_document(const QUrl& url, io::Options options, bool open)
{
    network::Reply* reply = net_access.get({url});
    QObject::connect(reply, &network::Reply::finished, parent, [this, reply, options, open] {
        remote_document_finished(reply, options, open);
    });
}

void KelvaneWindow::Private::remote_document_finished(network::Reply* reply,
                                                      const io::Options& options, bool open)
{
    // The document is being written by the save worker: the download waits until it is done.
    if ( deferred_while_saving(
             [this, reply, options, open] { remote_document_finished(reply, options, open); }) )
        return;

    reply->deleteLater();
    if ( !reply->failed() )
    {
        if ( open )
            setup_document_open(reply->device(), options, false);
        else
            import_file(reply->device(), options);
        return;
    }

    QVariant status = reply->http_status();
    QString reason;
    if ( status.isValid() )
        reason =
            KelvaneWindow::tr("HTTP Error %1 %2").arg(status.toInt()).arg(reply->http_reason());
    else
        reason = KelvaneWindow::tr("Network Error");
    show_warning(
        KelvaneWindow::tr("Load URL"),
        KelvaneWindow::tr("Could not load %1: %2").arg(reply->url().toString()).arg(reason),
        app::log::Warning);
}

void KelvaneWindow::Private::add_downloaded_fonts(font::FontLoader* loader,
                                                  model::Document* document)
{
    // The document is being written by the save worker: the fonts wait until it is done.
    if ( save_in_progress() )
    {
        QTimer::singleShot(50, loader,
                           [this, loader, document] { add_downloaded_fonts(loader, document); });
        return;
    }

    if ( !loader->fonts().empty() )
    {
        QUndoStack& stack = document->undo_stack();
        const bool no_steps = stack.count() == 0;
        const bool clean = stack.isClean();
        {
            command::UndoMacroGuard macro(KelvaneWindow::tr("Download fonts"), document);
            for ( const model::CustomFont& font : loader->fonts() )
                document->assets()->add_font(font);
        }
        // A document with no steps gets no step for its fonts; one whose work is in no file
        // yet (read from a backup, saved into a file that lacks part of it) stays unsaved.
        if ( no_steps )
        {
            stack.clear();
            if ( !clean )
                stack.resetClean();
        }
    }
    loader->deleteLater();
}

void KelvaneWindow::Private::cleanup_document()
{
    model::Document* document = current_document.get();
    model::Assets* assets = document->assets();
    int removed = 0;
    {
        command::UndoMacroGuard macro(KelvaneWindow::tr("Cleanup Document"), document);
        removed += remove_unused(assets->gradients());
        removed += remove_unused(assets->gradient_colors());
        removed += remove_unused(assets->colors());
        removed += remove_unused(assets->images());
    }
    status_message(KelvaneWindow::tr("Removed %1 assets").arg(removed), 0);
}

void KelvaneWindow::Private::shutdown()
{
    const QString ui = QStringLiteral("ui");
    app::settings::set(ui, QStringLiteral("window_geometry"), parent->saveGeometry());
    app::settings::set(ui, QStringLiteral("window_state"), parent->saveState(0));
    app::settings::set(ui, QStringLiteral("timeline_splitter"), timeline_widget->save_state());
    app::settings::set(open_save, QStringLiteral("recent_files"), recent_files);
    fill_style_widget->save_settings();
    stroke_style_widget->save_settings();
    console->save_settings();
    console->clear_contexts();
}

void KelvaneWindow::Private::show_startup_dialog()
{
    if ( !app::settings::get<bool>(QStringLiteral("ui"), QStringLiteral("startup_dialog")) )
        return;

    StartupDialog dialog(parent);
    QObject::connect(&dialog, &StartupDialog::open_recent, parent, &KelvaneWindow::document_open);
    QObject::connect(&dialog, &StartupDialog::open_browse, parent,
                     &KelvaneWindow::document_open_dialog);
    if ( dialog.exec() != QDialog::Accepted )
        return;
    std::unique_ptr<model::Document> document = dialog.create();
    // Not saved anywhere yet: the name every new document starts with.
    if ( document && document->filename().isEmpty() )
    {
        io::Options options = document->io_options();
        options.filename = KelvaneWindow::tr("New Animation");
        document->set_io_options(options);
    }
    setup_document_ptr(std::move(document));
}

} // namespace kelvane::gui
