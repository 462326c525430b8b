#include "editor/core/io/base.hpp"

#include <exception>
#include <new>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "compat/winapi/winapi.h"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/comp_graph.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/random_id.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::io {

model::ObjectListPropertyBase* asset_list(model::Document* document, const QString& asset_key)
{
    if ( !document )
        return nullptr;
    auto sub =
        dynamic_cast<model::SubObjectPropertyBase*>(document->assets()->get_property(asset_key));
    if ( !sub )
        return nullptr;
    return dynamic_cast<model::ObjectListPropertyBase*>(
        sub->sub_object()->get_property(QStringLiteral("values")));
}

model::ObjectListPropertyBase* composition_list(model::Document* document)
{
    return asset_list(document, QStringLiteral("compositions"));
}

model::Composition* first_composition(model::Document* document)
{
    auto list = composition_list(document);
    if ( !list )
        return nullptr;
    for ( const QVariant& item : list->value().toList() )
        if ( auto comp = qobject_cast<model::Composition*>(item.value<model::Object*>()) )
            return comp;
    return nullptr;
}

/// The names of the document's compositions that composition shows neither itself nor
/// through the pre-compositions it shows, in the document's order.
static QStringList compositions_not_shown(model::Composition* composition)
{
    model::Document* document = composition ? composition->document() : nullptr;
    if ( !document )
        return {};
    const model::CompGraph& graph = document->assets()->comp_graph();
    QStringList names;
    for ( model::Composition* comp : document->assets()->compositions()->values )
        if ( !graph.is_ancestor_of(composition, comp) )
            names.push_back(comp->name.get());
    return names;
}

bool write_all(QIODevice& device, const QByteArray& data)
{
    qint64 done = 0;
    while ( done < data.size() )
    {
        qint64 written = device.write(data.constData() + done, data.size() - done);
        if ( written <= 0 )
            return false;
        done += written;
    }
    return true;
}

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ImportExport", text);
}

/**
 * Stands between a writer and its device and notes every write the device did not take
 * whole. A full disk takes part of a block and then nothing: a writer that ignores the count
 * would otherwise report success over a truncated file. Seeks go through to the device, so
 * writers that go back to fill in a header keep working.
 */
class CheckedDevice : public QIODevice
{
public:
    explicit CheckedDevice(QIODevice& target) : target_(target)
    {
        if ( target_.isOpen() )
            attach();
    }

    ~CheckedDevice() override { QIODevice::close(); }

    /// A format that opens its device itself opens the real one through this.
    bool open(OpenMode mode) override
    {
        if ( !target_.isOpen() && !target_.open(mode) )
        {
            setErrorString(target_.errorString());
            return false;
        }
        attach();
        return true;
    }

    /// The target belongs to the caller, who commits or drops it.
    void close() override { QIODevice::close(); }

    bool isSequential() const override { return target_.isSequential(); }
    qint64 size() const override { return target_.size() - origin_; }

    bool seek(qint64 pos) override
    {
        if ( !QIODevice::seek(pos) )
            return false;
        if ( target_.seek(origin_ + pos) )
            return true;
        failed_ = true;
        return false;
    }

    /// Whether everything written reached the device without an error.
    bool complete()
    {
        if ( failed_ )
            return false;
        if ( auto file = qobject_cast<QFileDevice*>(&target_); file && file->isOpen() )
            return file->flush() && file->error() == QFileDevice::NoError;
        return true;
    }

    QString failure() const
    {
        if ( auto file = qobject_cast<const QFileDevice*>(&target_);
             file && file->error() != QFileDevice::NoError )
            return file->errorString();
        return tr("the device took only part of the data");
    }

protected:
    qint64 readData(char* data, qint64 max_size) override { return target_.read(data, max_size); }

    qint64 writeData(const char* data, qint64 size) override
    {
        qint64 written = target_.write(data, size);
        if ( written != size )
            failed_ = true;
        return written;
    }

private:
    void attach()
    {
        origin_ = target_.isSequential() ? 0 : target_.pos();
        QIODevice::open((target_.openMode() & ~QIODevice::Text) | QIODevice::Unbuffered);
    }

    QIODevice& target_;
    qint64 origin_ = 0;
    bool failed_ = false;
};

/// Runs a reader or writer, turning what it throws into an error message: a hostile input
/// that exhausts memory or trips a library ends as a failed open, not as an abort.
template <class Func>
bool guarded(ImportExport* format, const char* failed_text, Func&& func)
{
    try
    {
        return func();
    }
    catch ( const std::bad_alloc& )
    {
        format->error(tr("Not enough memory for this file"));
    }
    catch ( const std::exception& error )
    {
        format->error(tr(failed_text).arg(QString::fromLocal8Bit(error.what())));
    }
    return false;
}

} // namespace

#ifdef Q_OS_UNIX
/**
 * A file not there yet, made with the permissions of any new file and given its name only once
 * complete. Where the file system allows, it is written nameless and linked in under its name
 * at the end, so that nothing is left behind however the run ends; elsewhere it is written under
 * a hidden temporary name beside it, which ends in the target's name so that a writer that takes
 * its format from the file's suffix finds it, and renamed.
 */
class OutputFile::NewFile : public QFile
{
public:
    explicit NewFile(const QString& target) : target_(target) {}
    ~NewFile() override { discard(); }

    bool open(OpenMode mode) override
    {
        if ( open_nameless(mode) )
            return true;
        return open_named(mode);
    }

    /// The target's name while nameless: writers read the format from the suffix.
    QString fileName() const override { return nameless_ ? target_ : QFile::fileName(); }

    bool commit()
    {
        bool ok = flush() && error() == QFileDevice::NoError;
        // Linked while the descriptor is open; closing clears the device's error text.
        const int link_error = ok && nameless_ ? link_nameless() : 0;
        close();
        if ( link_error )
        {
            setErrorString(qt_error_string(link_error));
            ok = false;
        }
        ok = ok && error() == QFileDevice::NoError;
        if ( ok && !temp_.isEmpty() && !rename_temp() )
            ok = false;
        discard();
        return ok;
    }

    void discard()
    {
        if ( isOpen() )
            close();
        if ( !temp_.isEmpty() )
            ::unlink(temp_.constData());
        temp_.clear();
        nameless_ = false;
    }

private:
    bool open_nameless(OpenMode mode)
    {
#ifdef O_TMPFILE
        // The nameless file gets its name through its descriptor's entry under /proc.
        static const bool descriptors_named = ::access("/proc/self/fd", X_OK) == 0;
        if ( !descriptors_named )
            return false;
        const QByteArray folder = QFile::encodeName(QFileInfo(target_).absolutePath());
        const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if ( fd < 0 )
            return false;
        if ( !QFile::open(fd, mode, QFileDevice::AutoCloseHandle) )
        {
            ::close(fd);
            return false;
        }
        nameless_ = true;
        return true;
#else
        Q_UNUSED(mode);
        return false;
#endif
    }

    bool open_named(OpenMode mode)
    {
        for ( int attempt = 0; attempt < 100; ++attempt )
        {
            const QString temp = temp_path();
            setFileName(temp);
            if ( QFile::open(mode | QIODevice::NewOnly) )
            {
                temp_ = QFile::encodeName(temp);
                return true;
            }
            if ( !QFileInfo::exists(temp) )
                return false;
        }
        return false;
    }

    /// A fresh hidden name beside the target, ending in the target's name.
    QString temp_path() const
    {
        const QFileInfo info(target_);
        return info.dir().filePath(
            QStringLiteral(".%1.").arg(model::random_word() % (quint64(1) << 32), 0, 36) +
            info.fileName());
    }

    /// Gives the nameless file its name; 0, or why not. A file that took the name meanwhile
    /// is replaced, as a rename would: the file is linked under a temporary name, renamed
    /// once closed.
    int link_nameless()
    {
        const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(handle());
        auto link_to = [&descriptor](const QByteArray& name) {
            return ::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, name.constData(),
                            AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        };
        int failure = link_to(QFile::encodeName(target_));
        for ( int attempt = 0; failure == EEXIST && attempt < 100; ++attempt )
        {
            const QByteArray temp = QFile::encodeName(temp_path());
            failure = link_to(temp);
            if ( !failure )
                temp_ = temp;
        }
        return failure;
    }

    bool rename_temp()
    {
        if ( ::rename(temp_.constData(), QFile::encodeName(target_).constData()) != 0 )
        {
            setErrorString(qt_error_string(errno));
            return false;
        }
        temp_.clear();
        return true;
    }

    QString target_;
    QByteArray temp_;
    bool nameless_ = false;
};
#endif

OutputFile::OutputFile(const QString& filename)
{
#ifdef Q_OS_UNIX
    // One look at the name: frame renders make thousands of these.
    const QByteArray name = QFile::encodeName(filename);
    struct stat link;
    struct stat target;
    const bool named = ::lstat(name.constData(), &link) == 0;
    const bool is_link = named && S_ISLNK(link.st_mode);
    const bool exists = is_link ? ::stat(name.constData(), &target) == 0 : named;
    const bool is_file = exists && S_ISREG(is_link ? target.st_mode : link.st_mode);
    if ( is_link && winapi::is_foreign_link_in_shared_folder(name.toStdString()) )
    {
        // Someone else's link in a shared folder may point at any of the user's files.
        refusal_ = tr("%1 is a symbolic link in a shared folder, owned by someone else: not "
                      "written through it")
                       .arg(filename);
        file_ = std::make_unique<QFile>(filename);
        return;
    }
#else
    QFileInfo info(filename);
    const bool exists = info.exists();
    const bool is_file = info.isFile();
#endif
    in_place_ = exists && !is_file;
    if ( in_place_ )
    {
        file_ = std::make_unique<QFile>(filename);
        return;
    }
#ifdef Q_OS_UNIX
    // A dangling symbolic link is no new file: writing through it is the replacing save's job.
    if ( !named )
    {
        auto fresh = std::make_unique<NewFile>(filename);
        new_file_ = fresh.get();
        file_ = std::move(fresh);
        return;
    }
#endif
    file_ = std::make_unique<QSaveFile>(filename);
}

OutputFile::~OutputFile() = default;

bool OutputFile::open()
{
    if ( refused() )
        return false;
    return file_->open(QIODevice::WriteOnly);
}

QString OutputFile::error_string() const
{
    return refused() ? refusal_ : file_->errorString();
}

bool OutputFile::commit()
{
    // A format that writes the file by its own means never opened ours: nothing to commit.
    if ( !file_->isOpen() )
        return true;
#ifdef Q_OS_UNIX
    if ( new_file_ )
        return new_file_->commit();
#endif
    if ( !in_place_ )
    {
        // A write the buffer took is refused by a full disk only at the flush, which the
        // commit does not check: it would put the cut file in the old one's place. Left
        // uncommitted, the temporary file goes with the device.
        if ( !file_->flush() || file_->error() != QFileDevice::NoError )
            return false;
        return static_cast<QSaveFile&>(*file_).commit();
    }
    bool ok = file_->flush() && file_->error() == QFileDevice::NoError;
    file_->close();
    return ok && file_->error() == QFileDevice::NoError;
}

void OutputFile::cancel()
{
    if ( !file_->isOpen() )
        return;
#ifdef Q_OS_UNIX
    if ( new_file_ )
    {
        new_file_->discard();
        return;
    }
#endif
    if ( in_place_ )
        file_->close();
    else
        static_cast<QSaveFile&>(*file_).cancelWriting();
}

QStringList linked_image_files(const model::Document* document)
{
    QStringList files;
    if ( !document )
        return files;
    for ( const model::Bitmap* bitmap : document->assets()->images()->values )
        if ( !bitmap->embedded() && !bitmap->filename.get().isEmpty() )
            files.push_back(bitmap->file_info().absoluteFilePath());
    return files;
}

QString linked_image_named(const model::Document* document, const QString& filename)
{
    struct stat target;
    if ( !document || ::stat(QFile::encodeName(filename).constData(), &target) != 0 )
        return {};
    // A linked drawing is drawn into the document as pixels: its file is a linked image too.
    for ( const QString& image : linked_image_files(document) + document->drawn_files() )
    {
        struct stat linked;
        if ( ::stat(QFile::encodeName(image).constData(), &linked) == 0 &&
             linked.st_dev == target.st_dev && linked.st_ino == target.st_ino )
            return image;
    }
    return {};
}

bool save_file(ImportExport* format, const QString& filename, model::Composition* composition,
               const QVariantMap& settings)
{
    if ( !format || !composition )
        return false;
    if ( const QString image = linked_image_named(composition->document(), filename);
         !image.isEmpty() )
    {
        format->error(tr("Could not write %1: it is the image %2 that the animation links to")
                          .arg(filename, image));
        return false;
    }
    OutputFile output(filename);
    if ( output.refused() )
    {
        format->error(tr("Could not write %1: %2").arg(filename, output.error_string()));
        return false;
    }
    if ( !format->save(output.device(), filename, composition, settings) )
    {
        output.cancel();
        return false;
    }
    if ( !output.commit() )
    {
        format->error(tr("Could not write %1: %2").arg(filename, output.error_string()));
        return false;
    }
    return true;
}

QString ImportExport::complete_suffix(const QString& filename)
{
    return QFileInfo(filename).completeSuffix();
}

QStringList ImportExport::suffixes(const QString& filename)
{
    QStringList result;
    QString suffix = complete_suffix(filename);
    while ( !suffix.isEmpty() )
    {
        result.push_back(suffix);
        int dot = suffix.indexOf('.');
        if ( dot == -1 )
            break;
        suffix = suffix.mid(dot + 1);
    }
    return result;
}

bool ImportExport::on_open(QIODevice&, const QString&, model::Document*, const QVariantMap&)
{
    return false;
}

bool ImportExport::on_save(QIODevice&, const QString&, model::Composition*, const QVariantMap&)
{
    return false;
}

bool ImportExport::open(QIODevice& file, const QString& filename, model::Document* document,
                        const QVariantMap& settings)
{
    if ( !file.isOpen() && auto_open() && !file.open(QIODevice::ReadOnly) )
        return false;
    bool result = guarded(this, QT_TRANSLATE_NOOP("ImportExport", "Could not read the file: %1"),
                          [&] { return on_open(file, filename, document, settings); });
    emit completed(result);
    return result;
}

bool ImportExport::save(QIODevice& file, const QString& filename, model::Composition* composition,
                        const QVariantMap& settings)
{
    if ( !file.isOpen() && auto_open() && !file.open(QIODevice::WriteOnly) )
    {
        error(file.errorString());
        return false;
    }
    // Every writer goes through the check, whatever it does with the counts it gets back.
    CheckedDevice checked(file);
    bool result = guarded(this, QT_TRANSLATE_NOOP("ImportExport", "Could not write the file: %1"),
                          [&] { return on_save(checked, filename, composition, settings); });
    // A writer that noticed the short write itself fails too, but says no more than that.
    if ( !checked.complete() )
    {
        error(tr("Could not write the whole file: %1").arg(checked.failure()));
        result = false;
    }
    if ( result && holds_one_composition() )
        tell_compositions_left_out(composition);
    emit completed(result);
    return result;
}

void ImportExport::tell_compositions_left_out(model::Composition* composition)
{
    const QStringList names = compositions_not_shown(composition);
    if ( !names.isEmpty() )
        warning(tr("Compositions not written (a %1 file holds one composition and those it "
                   "shows): %2")
                    .arg(name(), names.join(QStringLiteral(", "))));
}

bool ImportExport::save(QIODevice& file, const QString& filename, model::Document* document,
                        const QVariantMap& settings)
{
    model::Composition* comp = first_composition(document);
    if ( !comp )
        return false;
    return save(file, filename, comp, settings);
}

QVariantMap ImportExport::complete_settings(const QVariantMap& values,
                                            const app::settings::SettingsGroup* group)
{
    QVariantMap completed = values;
    if ( group )
        for ( const auto& setting : group->settings() )
            completed[setting.slug] = setting.get_variant(completed);
    return completed;
}

QByteArray ImportExport::save(model::Composition* comp, const QVariantMap& setting_values,
                              const QString& filename)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QVariantMap values = complete_settings(setting_values, save_settings(comp).get());
    if ( !save(buffer, filename, comp, values) )
        return {};
    return data;
}

bool ImportExport::load(model::Document* document, const QByteArray& data,
                        const QVariantMap& setting_values, const QString& filename)
{
    if ( !document )
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QVariantMap values = complete_settings(setting_values, open_settings().get());
    return open(buffer, filename, document, values);
}

bool ImportExport::can_handle(Direction direction) const
{
    if ( direction == Import )
        return can_open();
    if ( direction == Export )
        return can_save();
    return false;
}

bool ImportExport::lists_extension(const QString& extension) const
{
    return extensions().contains(extension, Qt::CaseSensitive);
}

bool ImportExport::can_handle_extension(const QString& extension, Direction direction) const
{
    return can_handle(direction) && lists_extension(extension);
}

bool ImportExport::can_handle_filename(const QString& filename, Direction direction) const
{
    for ( const QString& suffix : suffixes(filename) )
        if ( can_handle_extension(suffix, direction) )
            return true;
    return false;
}

QString ImportExport::name_filter() const
{
    QString patterns;
    for ( const QString& ext : extensions() )
        patterns += QStringLiteral("*.") + ext + QLatin1Char(' ');
    patterns.chop(1);
    if ( patterns.isEmpty() )
        return {};
    return tr("%1 (%2)").arg(name(), patterns);
}

} // namespace kelvane::io
