#include <atomic>
#include <system_error>
#include <thread>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include "editor/app/log/log.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/lottie/tgs_format.hpp"
#include "editor/core/network/arrival_hold.hpp"
#include "editor/core/plugin/io_service.hpp"
#include "editor/gui/dialogs/export_image_sequence_dialog.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::Private::show_save_result(bool saved, bool exported)
{
    if ( saved )
    {
        if ( !exported && !file_left_out.isEmpty() )
            status_message(tr("File saved without all of the animation: %1")
                               .arg(file_left_out.join(QStringLiteral("; "))),
                           0);
        else
            status_message(exported ? tr("File exported") : tr("File saved"), 5000);
        return;
    }
    QString failure = exported ? tr("Could not export file") : tr("Could not save file");
    if ( !last_save_error.isEmpty() )
    {
        failure = tr("%1: %2").arg(failure, last_save_error);
        app::log::Log("Save").log(failure, app::log::Error);
    }
    status_message(failure, 0);
}

void KelvaneWindow::document_export()
{
    d->show_save_result(d->save_document(false, true), true);
}
void KelvaneWindow::document_export_as()
{
    d->show_save_result(d->save_document(true, true), true);
}

void KelvaneWindow::document_export_sequence()
{
    if ( !d->comp )
        return;
    ExportImageSequenceDialog dialog(d->comp, d->export_options.path, this);
    dialog.exec();
}

void KelvaneWindow::validate_tgs()
{
    io::lottie::TgsFormat format;
    d->validate_sticker(format, QStringLiteral("telegram"), tr("Validate Telegram Sticker"),
                        [&format](model::Document* document, model::Composition* comp) {
                            format.validate(document, comp);
                        });
}

void KelvaneWindow::Private::validate_discord()
{
    io::lottie::LottieFormat format;
    validate_sticker(format, QStringLiteral("discord"), tr("Validate Discord Sticker"),
                     [&format](model::Document* document, model::Composition* composition) {
                         io::lottie::validate_discord(document, composition, &format);
                     });
}

void KelvaneWindow::Private::validate_sticker(
    io::ImportExport& format, const QString& icon, const QString& text,
    const std::function<void(model::Document*, model::Composition*)>& check)
{
    if ( !current_document || !comp )
        return;
    IoStatusDialog dialog(QIcon::fromTheme(icon), QString(), false, parent);
    dialog.reset(&format, text);
    check(current_document.get(), comp);
    dialog.show_errors(tr("No issues found"), tr("Some issues detected"));
    // The first problem already showed the dialog; shown again it runs window-modal.
    dialog.hide();
    dialog.exec();
}

QVariant KelvaneWindow::choose_option(const QString& label, const QVariantMap& options,
                                      const QString& title) const
{
    QDialog dialog(const_cast<KelvaneWindow*>(this));
    if ( !title.isEmpty() )
        dialog.setWindowTitle(title);

    auto layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto combo = new QComboBox(&dialog);
    for ( auto it = options.begin(); it != options.end(); ++it )
        combo->addItem(it.key(), it.value());
    layout->addWidget(combo);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if ( dialog.exec() != QDialog::Accepted )
        return {};
    return combo->currentData(Qt::UserRole);
}

IoStatusDialog* KelvaneWindow::Private::export_status()
{
    if ( !dialog_export_status )
        dialog_export_status =
            new IoStatusDialog(QIcon::fromTheme("document-save"), tr("Save File"), false, parent);
    return dialog_export_status;
}

void KelvaneWindow::Private::run_on_worker(const std::function<void()>& job)
{
    // Playback would change the current time, and so the document, under the worker.
    for ( FrameControlsWidget* controls : {play_controls, play_controls_2} )
        if ( controls )
            controls->pause();

    // A thread of its own rather than Qt's pool: starting and joining it are hand-overs a race
    // detector sees, so the document this thread wrote before and reads after is ordered.
    std::atomic<bool> finished = false;
    std::thread worker;
    try
    {
        worker = std::thread([&job, &finished] {
            job();
            finished.store(true);
        });
    }
    catch ( const std::system_error& )
    {
        // No thread to be had: the write still happens, on this thread.
        job();
        return;
    }
    save_running = true;
    // Fonts and pictures that downloads bring would change the document under the worker:
    // they wait for it.
    network::ArrivalHold downloads;

    // Input stays queued until the write is over, so the user cannot edit the document the
    // worker reads; timers, paints and the format's queued reports keep running.
    while ( !finished.load() )
    {
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 10);
        if ( !finished.load() )
            QThread::msleep(1);
    }
    worker.join();
    save_running = false;
}

bool KelvaneWindow::Private::write_file(const io::Options& options)
{
    model::Composition* composition = comp;
    // The target is replaced only once the whole file was written (a temporary file renamed
    // over it), so a failed save keeps the previous file. A plugin format that opens the
    // device itself gets it unopened, and its script runs on this thread.
    if ( qobject_cast<plugin::IoFormat*>(options.format) )
    {
        // The script may run an event loop of its own (a dialog of the plugin): what arrives
        // meanwhile may neither replace nor edit the document it writes.
        save_running = true;
        const auto done = qScopeGuard([this] { save_running = false; });
        network::ArrivalHold downloads;
        return io::save_file(options.format, options.filename, composition, options.settings);
    }

    bool result = false;
    run_on_worker([&result, options, composition] {
        result = io::save_file(options.format, options.filename, composition, options.settings);
    });
    return result;
}

bool KelvaneWindow::Private::save_document(bool force_dialog, bool export_)
{
    // A reason left from an earlier failure is not the reason of this one.
    last_save_error.clear();
    if ( !current_document || !comp || save_running )
        return false;

    io::Options options = export_ ? export_options : current_document->io_options();
    // A document from no file is saved in the editor's own format unless the user picks
    // another: the first format of the list is a foreign one that keeps far less.
    if ( !export_ && !options.format )
        options.format = io::IoRegistry::instance().from_slug(QStringLiteral("kelvane"));

    bool silent = options.format && options.format->can_save() && current_document_has_file &&
                  !options.filename.isEmpty() && !force_dialog;
    if ( !silent && !ask_save_file(options) )
        return false;

    if ( !export_ && overwrites_lossy_import(options) )
    {
        switch ( ask_lossy_overwrite() )
        {
            case LossyOverwrite::Cancel:
                return false;
            case LossyOverwrite::SaveAsNative:
                options = native_copy(options);
                if ( !ask_save_file(options) )
                    return false;
                break;
            case LossyOverwrite::Overwrite:
                break;
        }
    }

    if ( !options.format )
        return false;

    // The document's own file holds it whole; an export in its place would leave the
    // document taken for saved in a file that no longer holds it.
    if ( export_ && is_document_file(options) )
    {
        last_save_error = tr("%1 is the animation's own file: save it rather than export over it")
                              .arg(options.filename);
        return false;
    }

    // Named before the save: a save to another file changes where later backups go.
    const QString backup = backup_name();

    export_status()->reset(options.format, options.filename);
    // The last error the format reports is the reason the failure names; what it warns it
    // leaves out of the file is what a save in it loses.
    QStringList left_out;
    auto connection = QObject::connect(
        options.format, &io::ImportExport::message, parent,
        [this, &left_out](const QString& message, app::log::Severity severity) {
            if ( severity == app::log::Error )
                last_save_error = message;
            else if ( severity == app::log::Warning )
                left_out.push_back(message);
        },
        Qt::DirectConnection);
    bool written = write_file(options);
    QObject::disconnect(connection);
    if ( !written )
    {
        // A save can stop before the format says it is done (a target that does not open, a
        // finished file that cannot take the place of the old one): the dialog would keep
        // its busy bar and its Close button disabled.
        export_status()->finish_failed();
        return false;
    }

    if ( export_ )
    {
        export_options = options;
        if ( action_export )
            action_export->setText(tr("Export to %1").arg(QFileInfo(options.filename).fileName()));
        return true;
    }

    if ( !options.format->can_open() )
        left_out.prepend(
            tr("A %1 file cannot be opened as an animation again").arg(options.format->name()));
    saved_to(options, left_out, backup);
    return true;
}

void KelvaneWindow::Private::saved_to(const io::Options& options, const QStringList& left_out,
                                      const QString& backup)
{
    if ( options.format->can_open() )
        most_recent_file(options.filename);
    last_saved_file = options.filename;
    current_document_has_file = true;
    app::settings::set("open_save", "path", options.path.absolutePath());
    current_document->set_io_options(options);
    if ( !export_options.format )
        export_options.path = options.path;

    file_left_out = left_out;
    if ( !left_out.isEmpty() )
    {
        // The file lacks part of the work: the window does not pass for saved, and the
        // backup, now the only whole copy, stays and follows the file.
        current_document->undo_stack().resetClean();
        move_backup(backup);
        return;
    }

    current_document->undo_stack().setClean();
    // A backup being read back holds work not in the document yet: it stays.
    if ( !autosave_load )
        remove_backup(backup);
    // The file now holds what the document holds; the next save loses nothing more.
    import_losses.clear();
    imported_file.clear();
}

bool KelvaneWindow::Private::ask_save_file(io::Options& options)
{
    ImportExportDialog dialog(options, parent);
    if ( !dialog.export_dialog(comp) )
        return false;
    options = dialog.io_options();
    return true;
}

bool KelvaneWindow::Private::overwrites_lossy_import(const io::Options& options) const
{
    return !import_losses.isEmpty() && !imported_file.isEmpty() &&
           QFileInfo(options.filename).absoluteFilePath() ==
               QFileInfo(imported_file).absoluteFilePath();
}

bool KelvaneWindow::Private::is_document_file(const io::Options& options) const
{
    if ( !current_document_has_file )
        return false;
    QString own = QFileInfo(current_document->io_options().filename).canonicalFilePath();
    return !own.isEmpty() && QFileInfo(options.filename).canonicalFilePath() == own;
}

KelvaneWindow::Private::LossyOverwrite KelvaneWindow::Private::ask_lossy_overwrite()
{
    QMessageBox box(parent);
    box.setWindowTitle(tr("Saving Animation"));
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("%1 was imported with losses: saving over it writes a copy without what "
                   "was not imported.\nSave it as a Kelvane animation instead?")
                    .arg(QFileInfo(imported_file).fileName()));
    box.setInformativeText(import_losses.join(QLatin1Char('\n')));
    QPushButton* save_as = box.addButton(tr("Save As..."), QMessageBox::AcceptRole);
    QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save_as);
    box.exec();
    if ( box.clickedButton() == save_as )
        return LossyOverwrite::SaveAsNative;
    if ( box.clickedButton() == overwrite )
        return LossyOverwrite::Overwrite;
    return LossyOverwrite::Cancel;
}

io::Options KelvaneWindow::Private::native_copy(const io::Options& options)
{
    io::Options native;
    native.format = io::IoRegistry::instance().from_slug(QStringLiteral("kelvane"));
    native.path = options.path;
    QFileInfo file(options.filename);
    native.filename = file.dir().filePath(file.completeBaseName() + QStringLiteral(".") +
                                          native.format->extensions().value(0));
    return native;
}

bool KelvaneWindow::Private::save_in_progress() const
{
    return save_running;
}

io::ImportExport* KelvaneWindow::Private::importer_for_suffix(const QString& suffix)
{
    return io::IoRegistry::instance().from_extension(suffix, io::ImportExport::Import);
}

io::Options KelvaneWindow::Private::options_from_filename(const QString& filename,
                                                          const QVariantMap& settings)
{
    QFileInfo info(filename);
    if ( !info.isFile() )
    {
        show_warning(tr("Open File"),
                     tr("The file might have been moved or deleted\n%1").arg(filename),
                     app::log::Warning);
        return {};
    }

    io::ImportExport* format =
        io::IoRegistry::instance().from_filename(filename, io::ImportExport::Import);
    if ( !format )
    {
        show_warning(tr("Open File"), tr("No importer found for %1").arg(filename),
                     app::log::Warning);
        return {};
    }

    io::Options options;
    options.format = format;
    options.path = info.dir();
    options.filename = filename;
    options.settings = settings;

    ImportExportDialog dialog(options, parent);
    if ( !dialog.options_dialog(format->open_settings()) )
        return {};
    return dialog.io_options();
}

} // namespace kelvane::gui
