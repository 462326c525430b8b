// Backups of the open document: where they go, the autosave timer that writes them, the notice
// when a file with a backup is opened, the backups of animations never saved that a run left
// behind, and loading one back. A backup goes only once its work was saved or the user
// discarded it.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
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

io::ImportExport* native_format()
{
    return io::IoRegistry::instance().from_slug(QStringLiteral("kelvane"));
}

/// The lock of a backup lives in the backup folder: nothing but the backup goes beside a file.
std::unique_ptr<QLockFile> backup_lock_on(const QString& backup)
{
    const QByteArray digest = QCryptographicHash::hash(
        QFileInfo(backup).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    QDir().mkpath(backup_folder());
    auto lock = std::make_unique<QLockFile>(
        QDir(backup_folder()).filePath(QString::fromLatin1(digest.toHex()) + ".lock"));
    // A window may keep its document open for days: only a run that ended lets its lock go.
    lock->setStaleLockTime(0);
    return lock;
}

QString file_of(const model::Document& document)
{
    const io::Options& options = document.io_options();
    return options.filename.isEmpty() ? QString() : options.path.filePath(options.filename);
}

/// The hidden backup beside the document's file, when its folder takes one; else empty.
QString backup_beside_file(const model::Document& document)
{
    // Beside a file that does not open as an animation, nothing would ever find it again: it
    // stays in the backup folder, offered at start like that of an animation never saved.
    const io::ImportExport* format = document.io_options().format;
    const QString name = file_of(document);
    if ( !format || !format->can_open() || name.isEmpty() || !QFileInfo::exists(name) )
        return {};
    // A hidden file beside the document's file, named after it, so that a later run opening
    // that file finds it again (the document's uuid is new in every run). Only looked at,
    // never created here: a probe that made an empty file would announce a backup that is
    // not there.
    QFileInfo file(name);
    QFileInfo info(file.dir().filePath(QStringLiteral(".") + file.fileName() + backup_suffix));
    QFileInfo folder(file.absolutePath());
    if ( info.exists() ? info.isWritable() : folder.isDir() && folder.isWritable() )
        return info.filePath();
    return {};
}

} // namespace

bool KelvaneWindow::Private::hold_backup_lock(const QString& backup)
{
    auto lock = backup_lock_on(backup);
    if ( backup_lock && backup_lock->fileName() == lock->fileName() )
        return true;
    if ( lock->tryLock(0) )
    {
        backup_lock = std::move(lock);
        return true;
    }
    // A folder that takes no lock leaves the backup written as it always was.
    return lock->error() != QLockFile::LockFailedError;
}

bool KelvaneWindow::Private::backup_held_elsewhere(const QString& backup) const
{
    auto probe = backup_lock_on(backup);
    if ( backup_lock && backup_lock->fileName() == probe->fileName() )
        return false;
    // A lock left by a run that ended is taken over here, and let go with the probe.
    return !probe->tryLock(0) && probe->error() == QLockFile::LockFailedError;
}

void KelvaneWindow::offer_unsaved_backups()
{
    d->offer_unsaved_backups();
}

QString KelvaneWindow::Private::backup_name()
{
    if ( !current_document )
        return {};
    // Work read back from a backup stays in that file until it is saved or discarded.
    if ( !recovered_backup.isEmpty() )
        return recovered_backup;

    // A backup found there when the file was opened holds a crashed run's work, and one that
    // a window still running writes is that window's: this window's backups then go by uuid
    // instead of writing over it.
    const QString beside = backup_beside_file(*current_document);
    if ( !beside.isEmpty() && beside != found_backup && !backup_held_elsewhere(beside) )
        return beside;

    return QDir(backup_folder())
        .filePath(current_document->uuid().toString(QUuid::Id128) + backup_suffix);
}

void KelvaneWindow::Private::offer_backup()
{
    // The backup beside the file is looked at even while another window holds it.
    const QString beside = backup_beside_file(*current_document);
    QFileInfo backup(!beside.isEmpty() && QFileInfo::exists(beside) ? beside : backup_name());
    // An empty file is no backup: loading it would leave an empty document that a later save
    // writes over the real file.
    if ( !backup.exists() || backup.size() == 0 )
        return;
    found_backup = backup.filePath();

    WindowMessageWidget::Message message;
    message.severity = app::log::Info;
    auto close = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("document-close")),
                                           KelvaneWindow::tr("Close Document"));
    QObject::connect(close.get(), &QAction::triggered, parent, &KelvaneWindow::document_new);
    message.actions.push_back(std::move(close));

    // The other window is still writing it: its work is there, not to be loaded or taken here.
    if ( backup_held_elsewhere(found_backup) )
    {
        message.message = KelvaneWindow::tr("This file is being edited by another Kelvane "
                                            "instance, which keeps its own backup of it.");
        message_widget->queue_message(std::move(message));
        return;
    }

    message.message = KelvaneWindow::tr("Looks like this file is being edited by another Kelvane "
                                        "instance or it was being edited when Kelvane crashed.");
    // Loading older work over a file saved since would lose the newer work at the next save.
    QFileInfo file(file_of(*current_document));
    if ( file.exists() && backup.lastModified() < file.lastModified() )
    {
        message.message += QLatin1Char(' ') +
                           KelvaneWindow::tr("The backup is older than the file: it was written "
                                             "%1, the file was saved %2.")
                               .arg(QLocale().toString(backup.lastModified(), QLocale::ShortFormat),
                                    QLocale().toString(file.lastModified(), QLocale::ShortFormat));
        message.severity = app::log::Warning;
    }

    auto load = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("document-revert")),
                                          KelvaneWindow::tr("Load Backup"));
    QPointer<model::Document> opened = current_document.get();
    QObject::connect(load.get(), &QAction::triggered, parent,
                     [this, opened] { load_backup(opened.data()); });
    message.actions.push_back(std::move(load));

    message_widget->queue_message(std::move(message));
}

void KelvaneWindow::Private::offer_unsaved_backups()
{
    // Named by the uuid of a document that had no file: nothing opened later finds them.
    static const QRegularExpression unsaved(QStringLiteral("^[0-9a-f]{32}\\.bak\\.deru$"));
    const QFileInfoList backups =
        QDir(backup_folder())
            .entryInfoList({QStringLiteral("*") + backup_suffix}, QDir::Files, QDir::Name);
    for ( const QFileInfo& backup : backups )
        if ( unsaved.match(backup.fileName()).hasMatch() )
            offer_unsaved_backup(backup);
}

void KelvaneWindow::Private::offer_unsaved_backup(const QFileInfo& backup)
{
    const QString name = backup.absoluteFilePath();
    // The open document's own backup is no one else's lost work, nor is the backup of a
    // window still running.
    if ( backup.size() == 0 || name == QFileInfo(backup_name()).absoluteFilePath() ||
         backup_held_elsewhere(name) )
        return;

    WindowMessageWidget::Message message;
    message.message =
        KelvaneWindow::tr("Found the backup of an animation that was never saved, written %1: "
                          "it is being edited by another Kelvane instance or it was being "
                          "edited when Kelvane crashed.")
            .arg(QLocale().toString(backup.lastModified(), QLocale::ShortFormat));
    message.severity = app::log::Info;

    auto load = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("document-revert")),
                                          KelvaneWindow::tr("Load Backup"));
    QObject::connect(load.get(), &QAction::triggered, parent,
                     [this, name] { load_unsaved_backup(name); });
    message.actions.push_back(std::move(load));

    auto discard = std::make_unique<QAction>(QIcon::fromTheme(QStringLiteral("edit-delete")),
                                             KelvaneWindow::tr("Discard Backup"));
    QObject::connect(discard.get(), &QAction::triggered, parent, [name] { QFile::remove(name); });
    message.actions.push_back(std::move(discard));

    message_widget->queue_message(std::move(message));
}

bool KelvaneWindow::Private::open_backup(const QString& name, bool is_file)
{
    io::Options backup;
    backup.format = native_format();
    backup.path = QDir(backup_folder());
    backup.filename = name;

    autosave_load = true;
    QFile file(name);
    bool ok = setup_document_open(&file, backup, is_file);
    if ( ok )
    {
        recovered_backup = name;
        hold_backup_lock(name);
        // No file holds this work yet: it counts as unsaved until it is saved or discarded.
        current_document->undo_stack().resetClean();
    }
    autosave_load = false;
    return ok;
}

void KelvaneWindow::Private::adopt_recovered_options(const io::Options& options)
{
    current_document->set_io_options(options);
    export_options = options;
    export_options.filename.clear();
    refresh_title();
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
    // The backup holds what the import of the file kept, no more.
    QStringList losses = import_losses;
    QString imported = imported_file;

    // The backup offered, which is no longer where this window's own backups go.
    const QString backup = found_backup.isEmpty() ? backup_name() : found_backup;
    if ( open_backup(backup, true) )
    {
        adopt_recovered_options(original);
        import_losses = losses;
        imported_file = imported;
    }
    else if ( current_document.get() == document )
    {
        // A backup that does not read replaces nothing: the file as opened stays.
        backup_not_loaded([this] { offer_backup(); });
    }
}

void KelvaneWindow::Private::backup_not_loaded(const std::function<void()>& offer_again)
{
    // Kept at the question about the open document's changes: the backup is still there to
    // be loaded later.
    if ( open_kept_document )
    {
        offer_again();
        return;
    }
    show_warning(KelvaneWindow::tr("Backup"), KelvaneWindow::tr("Could not load the backup"),
                 app::log::Warning);
}

void KelvaneWindow::Private::load_unsaved_backup(const QString& name)
{
    if ( !open_backup(name, false) )
    {
        backup_not_loaded([this, name] { offer_unsaved_backup(QFileInfo(name)); });
        return;
    }
    // Saved like any new document: the file dialog asks where, in the editor's own format.
    io::Options options;
    options.format = native_format();
    options.path =
        QDir(app::settings::get<QString>(QStringLiteral("open_save"), QStringLiteral("path")));
    options.filename = KelvaneWindow::tr("New Animation");
    adopt_recovered_options(options);
}

void KelvaneWindow::Private::remove_backup(const QString& name)
{
    delete_backup_file(name);
    backup_lock.reset();
    recovered_backup.clear();
    backup_written = false;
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

    write_backup();
}

bool KelvaneWindow::Private::write_backup()
{
    QString name = backup_name();
    QDir().mkpath(QFileInfo(name).absolutePath());
    if ( !hold_backup_lock(name) )
        return false;
    // Written whole or not at all: a backup cut short by a crash would be worse than none.
    QSaveFile file(name);
    if ( !file.open(QIODevice::WriteOnly) )
        return false;
    io::kelvane::KelvaneFormat exporter;
    if ( !exporter.save(file, file.fileName(), comp, {}) )
    {
        file.cancelWriting();
        return false;
    }
    if ( !file.commit() )
        return false;
    backup_written = true;
    return true;
}

void KelvaneWindow::Private::move_backup(const QString& old)
{
    // Nothing written yet: the next tick writes the backup where the new file has it. While
    // a backup is being loaded, the document saved is the one about to go.
    if ( !backup_written || autosave_load )
        return;
    const QString name = backup_name();
    if ( write_backup() && QFileInfo(name).absoluteFilePath() != QFileInfo(old).absoluteFilePath() )
        delete_backup_file(old);
}

void KelvaneWindow::Private::delete_backup_file(const QString& name)
{
    if ( name.isEmpty() || !current_document )
        return;
    // Saved over its own backup, the work's file is no backup to remove.
    const QString own = QFileInfo(current_document->io_options().filename).canonicalFilePath();
    if ( !own.isEmpty() && QFileInfo(name).canonicalFilePath() == own )
        return;
    QFile::remove(name);
}

} // namespace kelvane::gui
