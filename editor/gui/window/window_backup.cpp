// Backups of the open document: where they go, the autosave timer that writes them, the notice
// when a file with a backup is opened, and loading one back.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include "editor/app/settings/settings.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/window/window_message_widget.hpp"

namespace kelvane::gui {

namespace {

const QString backup_suffix = QStringLiteral(".bak.deru");

int backup_frequency_setting()
{
    return app::settings::get<int>(QStringLiteral("open_save"), QStringLiteral("backup_frequency"),
                                   5);
}

QString backup_folder()
{
    if ( auto app = KelvaneApp::instance() )
        return app->backup_path();
    return QDir::temp().filePath(QStringLiteral("kelvane-backup"));
}

} // namespace

QString KelvaneWindow::Private::backup_name()
{
    if ( !current_document )
        return {};

    const io::Options& options = current_document->io_options();
    if ( !options.filename.isEmpty() && options.path.exists(options.filename) )
    {
        // A hidden file beside the document's file, named after it, so that a later run opening
        // that file finds it again (the document's uuid is new in every run). Only looked at,
        // never created here: a probe that made an empty file would announce a backup that is
        // not there.
        QFileInfo file(options.path.filePath(options.filename));
        QFileInfo info(file.dir().filePath(QStringLiteral(".") + file.fileName() + backup_suffix));
        QFileInfo folder(file.absolutePath());
        if ( info.exists() ? info.isWritable() : folder.isDir() && folder.isWritable() )
            return info.filePath();
    }

    return QDir(backup_folder())
        .filePath(current_document->uuid().toString(QUuid::Id128) + backup_suffix);
}

void KelvaneWindow::Private::offer_backup()
{
    QFileInfo backup(backup_name());
    // An empty file is no backup: loading it would leave an empty document that a later save
    // writes over the real file.
    if ( !backup.exists() || backup.size() == 0 )
        return;

    WindowMessageWidget::Message message;
    message.message = KelvaneWindow::tr("Looks like this file is being edited by another Kelvane "
                                        "instance or it was being edited when Kelvane crashed.");
    message.severity = app::log::Info;

    auto close = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("document-close")),
                                           KelvaneWindow::tr("Close Document"));
    QObject::connect(close.get(), &QAction::triggered, parent, &KelvaneWindow::document_new);
    message.actions.push_back(std::move(close));

    auto load = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("document-revert")),
                                          KelvaneWindow::tr("Load Backup"));
    QPointer<model::Document> opened = current_document.get();
    QObject::connect(load.get(), &QAction::triggered, parent,
                     [this, opened] { load_backup(opened.data()); });
    message.actions.push_back(std::move(load));

    message_widget->queue_message(std::move(message));
}

void KelvaneWindow::Private::load_backup(model::Document* document)
{
    if ( !document || document != current_document.get() )
    {
        show_warning(KelvaneWindow::tr("Backup"),
                     KelvaneWindow::tr("Cannot load backup of a closed file"), app::log::Warning);
        return;
    }

    io::Options original = document->io_options();

    io::Options backup;
    backup.format = io::IoRegistry::instance().from_slug(QStringLiteral("kelvane"));
    backup.path = QDir(backup_folder());
    backup.filename = backup_name();

    autosave_load = true;
    QFile file(backup.filename);
    if ( setup_document_open(&file, backup, true) )
        current_document->set_io_options(original);
    else if ( current_document.get() == document )
        // A backup that does not read replaces nothing: the file as opened stays.
        show_warning(KelvaneWindow::tr("Backup"), KelvaneWindow::tr("Could not load the backup"),
                     app::log::Warning);
    refresh_title();
    autosave_load = false;
}

void KelvaneWindow::Private::autosave_timer_start(int minutes)
{
    if ( minutes == -1 )
        minutes = backup_frequency_setting();
    autosave_timer_mins = minutes;
    if ( minutes != 0 )
        autosave_timer = parent->startTimer(minutes * 60000, Qt::CoarseTimer);
}

void KelvaneWindow::Private::autosave_timer_load_settings()
{
    int minutes = backup_frequency_setting();
    if ( minutes == autosave_timer_mins )
        return;
    if ( autosave_timer != 0 )
        parent->killTimer(autosave_timer);
    autosave_timer = 0;
    autosave_timer_start(minutes);
}

void KelvaneWindow::Private::autosave_timer_tick()
{
    // Skipped while the save worker writes the document; the next tick catches up.
    if ( !current_document || !comp || current_document->undo_stack().isClean() || autosave_load ||
         save_in_progress() )
        return;

    QString name = backup_name();
    QDir().mkpath(QFileInfo(name).absolutePath());
    // Written whole or not at all: a backup cut short by a crash would be worse than none.
    QSaveFile file(name);
    if ( !file.open(QIODevice::WriteOnly) )
        return;
    io::kelvane::KelvaneFormat exporter;
    if ( exporter.save(file, file.fileName(), comp, {}) )
        file.commit();
    else
        file.cancelWriting();
}

} // namespace kelvane::gui
