/*
 * Reads archives with libarchive and unpacks chosen entries below a destination folder, with the
 * library opened at run time rather than linked. Constructing a TapeArchive opens the reader;
 * next() steps from header to header, and extract() checks the current entry and then writes it
 * through a disk writer that next() created. Extraction therefore has to come between the next()
 * that returned an entry and the following one. Private holds what these steps share: the reader
 * and writer, the serial of the current header, the bytes extracted so far and whether reading is
 * over. Problems go to the log and out through the message signal, and those of Error severity are
 * also kept for error().
 */
#include "editor/core/utils/tar.hpp"

#include <cstdio>

#include <dlfcn.h>

#include "editor/app/log/log.hpp"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <optional>

namespace kelvane::utils::tar {

using app::log::Severity;

namespace {

// The functions of libarchive this file calls. The library is opened when the first archive
// is: it and the libraries it brings (acl, nettle, lz4, xml2, ...) would otherwise be loaded
// and bound at the start of every run, most of which never open an archive.
#define KV_LIBARCHIVE_FUNCTIONS(F)                                                                 \
    F(archive_entry_copy_hardlink)                                                                 \
    F(archive_entry_copy_pathname)                                                                 \
    F(archive_entry_filetype)                                                                      \
    F(archive_entry_hardlink)                                                                      \
    F(archive_entry_pathname)                                                                      \
    F(archive_entry_pathname_utf8)                                                                 \
    F(archive_entry_set_perm)                                                                      \
    F(archive_entry_size)                                                                          \
    F(archive_entry_symlink)                                                                       \
    F(archive_error_string)                                                                        \
    F(archive_read_close)                                                                          \
    F(archive_read_data_block)                                                                     \
    F(archive_read_data_skip)                                                                      \
    F(archive_read_free)                                                                           \
    F(archive_read_new)                                                                            \
    F(archive_read_next_header)                                                                    \
    F(archive_read_open_filename)                                                                  \
    F(archive_read_open_memory)                                                                    \
    F(archive_read_support_filter_all)                                                             \
    F(archive_read_support_format_all)                                                             \
    F(archive_write_close)                                                                         \
    F(archive_write_data_block)                                                                    \
    F(archive_write_disk_new)                                                                      \
    F(archive_write_disk_set_options)                                                              \
    F(archive_write_disk_set_standard_lookup)                                                      \
    F(archive_write_finish_entry)                                                                  \
    F(archive_write_free)                                                                          \
    F(archive_write_header)

// One pointer for each function listed above, under the function's own name, so that a call reads
// lib->archive_read_new(). A function has to be in the list before it can be called this way.
struct LibArchive
{
// The type comes from the declaration in libarchive's header; decltype doesn't evaluate its
// operand, so this makes no reference for the linker to resolve.
#define KV_LIBARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    KV_LIBARCHIVE_FUNCTIONS(KV_LIBARCHIVE_POINTER)
#undef KV_LIBARCHIVE_POINTER
};

// The result of the one attempt to load: either functions is set, or it is empty and error tells
// why.
struct LoadedLibArchive
{
    std::optional<LibArchive> functions;
    QString error;
};

// Opens the library and looks up the listed functions by name. The table is handed out only when
// it is complete, so callers needn't test single pointers.
LoadedLibArchive load_libarchive()
{
    LoadedLibArchive loaded;
    const QString name = QStringLiteral(KV_LIBARCHIVE_SONAME);
    // Bound now, so that a library that does not fit fails here rather than in mid-extraction.
    void* handle = dlopen(KV_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if ( !handle )
    {
        loaded.error =
            TapeArchive::tr("Cannot load %1: %2").arg(name, QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    LibArchive functions;
    // The first name not found, for the message; the lookups after it still run but don't replace
    // it.
    const char* missing = nullptr;
#define KV_LIBARCHIVE_RESOLVE(function)                                                            \
    functions.function = reinterpret_cast<decltype(functions.function)>(dlsym(handle, #function)); \
    if ( !functions.function && !missing )                                                         \
        missing = #function;
    KV_LIBARCHIVE_FUNCTIONS(KV_LIBARCHIVE_RESOLVE)
#undef KV_LIBARCHIVE_RESOLVE
    if ( missing )
    {
        loaded.error = TapeArchive::tr("%1 has no function %2").arg(name, QLatin1String(missing));
        // The pointers found so far would dangle after this, so loaded.functions stays empty.
        dlclose(handle);
        return loaded;
    }
    // The library stays loaded for the rest of the run.
    loaded.functions = functions;
    return loaded;
}

/// The library's functions, loaded by the first caller from any thread; null, with the
/// reason in `error`, when the library cannot be loaded.
const LibArchive* libarchive(QString& error)
{
    // Initialised once, with other threads waiting meanwhile. A failure is kept as well: later
    // calls give the same error without trying to load again.
    static const LoadedLibArchive loaded = load_libarchive();
    if ( !loaded.functions )
        error = loaded.error;
    return loaded.functions ? &*loaded.functions : nullptr;
}

} // namespace

// What an entry handed to the caller carries. The path is a copy and stays readable after the
// archive moves on, while the libarchive entry behind it belongs to the reader.
class ArchiveEntry::Private
{
public:
    // Borrowed from the reader, which may fill it anew at the next header; not freed here.
    archive_entry* entry = nullptr;
    QString path;
    /// Which header of its archive this is: the data can only be read for the current one.
    quint64 serial = 0;
};

ArchiveEntry::ArchiveEntry() = default;
ArchiveEntry::ArchiveEntry(std::unique_ptr<Private> d) : d(std::move(d)) {}
// The copy has its own Private but points to the same libarchive entry, with the same serial, so
// it goes out of date together with the original.
ArchiveEntry::ArchiveEntry(const ArchiveEntry& other)
    : d(other.d ? std::make_unique<Private>(*other.d) : nullptr)
{}
ArchiveEntry& ArchiveEntry::operator=(const ArchiveEntry& other)
{
    if ( this == &other )
        return *this;
    if ( !other.d )
    {
        d.reset();
    }
    else
    {
        if ( !d )
            d = std::make_unique<Private>();
        *d = *other.d;
    }
    return *this;
}
ArchiveEntry::ArchiveEntry(ArchiveEntry&& other) noexcept = default;
ArchiveEntry& ArchiveEntry::operator=(ArchiveEntry&& other) noexcept = default;
ArchiveEntry::~ArchiveEntry() = default;

QString ArchiveEntry::path() const
{
    return d ? d->path : QString();
}

// Tells that an entry is there, not that it is still the current one; extract() finds that out by
// the serial.
bool ArchiveEntry::valid() const
{
    return d && d->entry;
}

// Two entries without data are equal. next() returns such an entry when nothing is left, and end()
// is built around one.
bool ArchiveEntry::operator==(const ArchiveEntry& other) const
{
    if ( !d || !other.d )
        return !d && !other.d;
    return d->entry == other.d->entry;
}

namespace {

// How many damaged headers one read_next() puts up with: 999 are passed over and the 1000th ends
// the reading. The count starts again with the next call.
constexpr int max_failed_headers = 1000;

// Takes the name as UTF-8 where libarchive can give it, else its bytes in the local file name
// encoding. With neither the path is empty, which check_entry() refuses.
QString entry_path(const LibArchive* lib, archive_entry* entry)
{
    if ( const char* utf8 = lib->archive_entry_pathname_utf8(entry) )
        return QString::fromUtf8(utf8);
    if ( const char* local = lib->archive_entry_pathname(entry) )
        return QFile::decodeName(local);
    return {};
}

// Compares whole parts between slashes: "a/../b" has one, "a..b" has none.
bool has_dot_dot(const QString& path)
{
    const auto parts = QStringView(path).split(u'/');
    for ( QStringView part : parts )
        if ( part == u".." )
            return true;
    return false;
}

// A leading backslash counts as absolute too, whatever the platform makes of it.
bool is_absolute(const QString& path)
{
    return path.startsWith(u'/') || path.startsWith(u'\\') || QDir::isAbsolutePath(path);
}

/// Whether target is the root folder or lies below it (both clean and absolute).
bool inside(const QString& root, const QString& target)
{
    // The slash keeps a sibling with the same beginning out: for the root "/out", "/output/x"
    // doesn't match "/out/". The root "/" ends in a slash already and gets no second one.
    return target == root || target.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

class TapeArchive::Private
{
public:
    // Null until open_input() has loaded the library. input and output are made through it, so
    // where either is set, lib is too.
    const LibArchive* lib = nullptr;
    archive* input = nullptr;
    archive* output = nullptr;
    TapeArchive* parent = nullptr;
    QString error;
    // True until an archive has been opened, so that after a failed constructor next() returns an
    // empty entry without touching the reader.
    bool finished = true;

    // libarchive reads an archive in memory from the caller's buffer, so the bytes have to stay
    // here as long as input is open.
    QByteArray data;
    qint64 size_limit = default_size_limit;
    quint64 entry_limit = TapeArchive::default_entry_limit;
    // Bytes of data read for extraction, summed over the entries of this archive and compared with
    // size_limit.
    qint64 extracted = 0;
    /// Serial of the current header, and whether its data was used up.
    quint64 serial = 0;
    // Set by extract() once it begins to write, cleared by read_next() for the new header.
    bool consumed = false;

    /// Creates the reader of any format and compression; false, with the problem reported,
    /// when the library cannot be loaded.
    bool open_input()
    {
        QString problem;
        lib = libarchive(problem);
        if ( !lib )
        {
            report(problem, app::log::Error);
            return false;
        }
        input = lib->archive_read_new();
        lib->archive_read_support_format_all(input);
        lib->archive_read_support_filter_all(input);
        return true;
    }

    // Takes the result of opening the reader. libarchive's codes for problems are negative and
    // lower as they get worse, so below ARCHIVE_WARN the opening has failed, while a mere warning
    // is reported and the archive is used.
    void open_result(int result)
    {
        if ( result < ARCHIVE_WARN )
        {
            // The message text belongs to the reader, so it is reported before the reader is
            // freed.
            handle_message(result, input);
            lib->archive_read_free(input);
            input = nullptr;
            return;
        }
        if ( result < ARCHIVE_OK )
            handle_message(result, input);
        finished = false;
    }

    void handle_message(int code, archive* handle)
    {
        if ( code >= 0 )
            return;
        const char* text = handle ? lib->archive_error_string(handle) : nullptr;
        report(text ? QString::fromUtf8(text) : QString(), severity_of(code));
    }

    // ARCHIVE_FATAL becomes an Error, ARCHIVE_FAILED a Warning, and the milder ARCHIVE_WARN and
    // ARCHIVE_RETRY become Info.
    static Severity severity_of(int code)
    {
        if ( code <= ARCHIVE_FATAL )
            return app::log::Error;
        if ( code < ARCHIVE_WARN )
            return app::log::Warning;
        return app::log::Info;
    }

    // Needs parent, which the constructors therefore set before anything that can fail.
    void report(const QString& text, Severity severity)
    {
        if ( severity == app::log::Error )
            error = text;
        app::log::Log("tar").log(text, severity);
        Q_EMIT parent->message(text, severity);
    }

    // Reports at Warning severity, so a refused entry leaves error() as it was.
    void refuse(const QString& path, const QString& reason)
    {
        report(TapeArchive::tr("Not extracting \"%1\": %2").arg(path, reason), app::log::Warning);
    }

    // May be called again, since output is null afterwards. libarchive puts off setting the times
    // of folders until the writer closes, as files written into a folder would change them.
    void close_output()
    {
        if ( output )
        {
            lib->archive_write_close(output);
            lib->archive_write_free(output);
            output = nullptr;
        }
    }

    // Adding ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS here would make the writer refuse the entries,
    // as extract() gives it absolute paths built from the destination.
    bool open_output()
    {
        output = lib->archive_write_disk_new();
        // Only modification times come from the archive: permissions, ACLs, flags and
        // owners of downloaded content are not trusted
        lib->archive_write_disk_set_options(output, ARCHIVE_EXTRACT_TIME |
                                                        ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                        ARCHIVE_EXTRACT_SECURE_NODOTDOT);
        lib->archive_write_disk_set_standard_lookup(output);
        return true;
    }

    // Passes over entries it can't use until it finds one to hand out. Where nothing more can come
    // it sets finished and closes the writer, and extract() then returns false.
    ArchiveEntry read_next()
    {
        archive_entry* entry = nullptr;
        int failures = 0;
        for ( ;; )
        {
            int result = lib->archive_read_next_header(input, &entry);
            if ( result == ARCHIVE_EOF )
            {
                finished = true;
                break;
            }
            if ( result < ARCHIVE_OK )
            {
                handle_message(result, input);
                // A failed header costs just that entry and the next is tried; a fatal one ends
                // the loop below.
                if ( result == ARCHIVE_FAILED && ++failures < max_failed_headers )
                    continue;
                if ( result <= ARCHIVE_FAILED )
                {
                    // ARCHIVE_FAILED gets here only when the count of failures has run out. A
                    // fatal error has been reported above with libarchive's own text.
                    if ( result == ARCHIVE_FAILED )
                        report(TapeArchive::tr("Too many damaged entries"), app::log::Error);
                    finished = true;
                    break;
                }
            }
            // A negative size would pass the comparison with the size limit in check_entry().
            if ( lib->archive_entry_size(entry) < 0 )
                continue;
            // serial is the number of entries handed out so far: with a limit of 2 the third is
            // refused, and with 0 the first.
            if ( serial >= entry_limit )
            {
                report(TapeArchive::tr("The archive holds more than %1 entries").arg(entry_limit),
                       app::log::Error);
                finished = true;
                break;
            }

            auto entry_d = std::make_unique<ArchiveEntry::Private>();
            entry_d->entry = entry;
            entry_d->path = entry_path(lib, entry);
            // The new serial puts the entries returned earlier out of date, as extract() compares
            // theirs with it.
            entry_d->serial = ++serial;
            consumed = false;
            return ArchiveEntry(std::move(entry_d));
        }
        close_output();
        return {};
    }

    /// The reason an entry may not be written below root, or an empty text.
    QString check_entry(const ArchiveEntry::Private& entry, const QString& root, QString& target)
    {
        const QString& path = entry.path;
        if ( path.isEmpty() )
            return TapeArchive::tr("empty path");
        if ( is_absolute(path) )
            return TapeArchive::tr("absolute path");
        if ( has_dot_dot(path) )
            return TapeArchive::tr("path contains \"..\"");
        // With the root "/out", "./a//b" becomes "/out/a/b" and "./" becomes "/out" itself, which
        // extract() handles apart.
        target = QDir::cleanPath(root + u'/' + path);
        if ( !inside(root, target) )
            return TapeArchive::tr("path leads outside the destination");

        // A hard link names another entry by its path from the archive's root, not from the link's
        // own folder. It is rewritten as an absolute path below the destination; left relative,
        // the writer would look for it from the working directory.
        if ( const char* link = lib->archive_entry_hardlink(entry.entry) )
        {
            QString link_path = QString::fromUtf8(link);
            QString link_target = QDir::cleanPath(root + u'/' + link_path);
            if ( is_absolute(link_path) || has_dot_dot(link_path) || !inside(root, link_target) ||
                 link_target == root )
                return TapeArchive::tr("hard link leads outside the destination");
            lib->archive_entry_copy_hardlink(entry.entry,
                                             QFile::encodeName(link_target).constData());
            return {};
        }

        switch ( lib->archive_entry_filetype(entry.entry) )
        {
            case AE_IFREG:
                // Replaces the mode from the archive, so an executable bit isn't carried over.
                lib->archive_entry_set_perm(entry.entry, 0644);
                break;
            case AE_IFDIR:
                lib->archive_entry_set_perm(entry.entry, 0755);
                break;
            case AE_IFLNK:
            {
                const char* link = lib->archive_entry_symlink(entry.entry);
                QString link_path = link ? QString::fromUtf8(link) : QString();
                // A symbolic link counts from the folder it lies in: with the root "/out", a link
                // "a/l" to "b" resolves to "/out/a/b". The result serves the check alone, and the
                // link's text is written as it is.
                QString resolved = QDir::cleanPath(QFileInfo(target).path() + u'/' + link_path);
                // A ".." could climb through another link, so only plain paths below are kept
                if ( link_path.isEmpty() || is_absolute(link_path) || has_dot_dot(link_path) ||
                     !inside(root, resolved) )
                    return TapeArchive::tr("symbolic link leads outside the destination");
                break;
            }
            default:
                return TapeArchive::tr("device or special file");
        }

        // Refuses by the declared size before anything is written; copy_data() counts the real
        // bytes. With a limit of 100 and 70 extracted, a size of 30 passes and 31 doesn't.
        // Subtracting avoids the overflow that adding a huge size to extracted could cause.
        qint64 size = lib->archive_entry_size(entry.entry);
        if ( size > size_limit - extracted )
            return TapeArchive::tr("the archive holds more than %1 bytes").arg(size_limit);
        return {};
    }

    /// Copies the entry's data; ARCHIVE_OK at its end, else the first problem's code.
    int copy_data(const QString& path)
    {
        for ( ;; )
        {
            const void* buffer = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            // The block stays the reader's and lasts until the next read. offset is its place in
            // the file, which can leave gaps in a sparse one.
            int result = lib->archive_read_data_block(input, &buffer, &size, &offset);
            if ( result == ARCHIVE_EOF )
                return ARCHIVE_OK;
            if ( result < ARCHIVE_OK )
            {
                handle_message(result, input);
                return result;
            }
            if ( qint64(size) > size_limit - extracted )
            {
                refuse(path,
                       TapeArchive::tr("the archive holds more than %1 bytes").arg(size_limit));
                // Makes extract() remove the partial file, while the entries after this one can
                // still be read.
                return ARCHIVE_FAILED;
            }
            extracted += qint64(size);
            la_ssize_t written = lib->archive_write_data_block(output, buffer, size, offset);
            if ( written < ARCHIVE_OK )
            {
                handle_message(int(written), output);
                return int(written);
            }
        }
    }
};

TapeArchive::TapeArchive(const QString& file_name) : d(std::make_unique<Private>())
{
    d->parent = this;
    if ( d->open_input() )
        d->open_result(d->lib->archive_read_open_filename(
            d->input, QFile::encodeName(file_name).constData(), 10240));
}

TapeArchive::TapeArchive(const QByteArray& data) : d(std::make_unique<Private>())
{
    d->parent = this;
    d->data = data;
    // libarchive takes no bytes at all for a valid empty archive; here they mean a failed download
    if ( data.isEmpty() )
    {
        d->report(tr("No archive data"), app::log::Error);
        return;
    }
    if ( d->open_input() )
        d->open_result(d->lib->archive_read_open_memory(d->input, d->data.constData(),
                                                        size_t(d->data.size())));
}

// The writer is closed first, then the reader; d, with the bytes an archive in memory is read
// from, goes after both.
TapeArchive::~TapeArchive()
{
    d->close_output();
    if ( d->input )
    {
        d->lib->archive_read_close(d->input);
        d->lib->archive_read_free(d->input);
    }
}

// Reads a header, so a second call goes on from the current place rather than from the start of
// the archive.
TapeArchive::iterator TapeArchive::begin()
{
    return iterator(this, next());
}

TapeArchive::iterator TapeArchive::end()
{
    return iterator(this, ArchiveEntry());
}

// The writer is made at the first call and serves the entries that follow, so extract() has
// nothing to write with before next() has been called.
ArchiveEntry TapeArchive::next()
{
    if ( d->finished )
        return {};
    if ( !d->output )
    {
        d->open_output();
        if ( !d->input )
        {
            d->close_output();
            return {};
        }
    }
    return d->read_next();
}

bool TapeArchive::extract(const ArchiveEntry& entry, const QDir& destination)
{
    // Fails without a message: there is no entry, or the archive hasn't been begun or is at its
    // end.
    if ( !entry.valid() || d->finished || !d->output )
        return false;
    // The data can be read once, and only while its header is the current one. An older entry may
    // point to what the reader has since filled with another header.
    if ( entry.d->serial != d->serial || d->consumed )
    {
        d->refuse(entry.path(), tr("it is not the current entry of the archive"));
        return false;
    }

    // Links in the destination's own path are resolved first, as the writer refuses to
    // write through links
    QString root = destination.absolutePath();
    if ( !QDir().mkpath(root) )
    {
        d->refuse(entry.path(), tr("cannot create %1").arg(root));
        return false;
    }
    // Has to follow mkpath(): canonicalFilePath() gives an empty text for a path that doesn't
    // exist.
    root = QFileInfo(root).canonicalFilePath();

    QString target;
    QString reason = d->check_entry(*entry.d, root, target);
    if ( !reason.isEmpty() )
    {
        d->refuse(entry.path(), reason);
        return false;
    }
    // The destination itself ("./" in many archives) already exists
    if ( target == root )
        return d->lib->archive_entry_filetype(entry.d->entry) == AE_IFDIR;

    // From here the entry's name is changed and its data gets used up, so it can't be extracted
    // again. The refusals above come before this and leave another try open, for instance with a
    // different destination.
    d->consumed = true;
    // A regular file is written under a temporary name beside its target and takes the
    // target's name only once complete, so a read error never leaves a damaged file that
    // looks whole (nor destroys an earlier good copy).
    bool regular = d->lib->archive_entry_filetype(entry.d->entry) == AE_IFREG &&
                   !d->lib->archive_entry_hardlink(entry.d->entry);
    // The third entry, "a.txt", is written as "a.txt.part-3". Being in the same folder keeps the
    // rename within one file system, and the serial keeps the names within an archive apart.
    QString written_path = regular ? target + QStringLiteral(".part-%1").arg(d->serial) : target;
    d->lib->archive_entry_copy_pathname(entry.d->entry,
                                        QFile::encodeName(written_path).constData());
    // Does nothing for folders and links: their written_path is the target itself, which may have
    // been there before.
    auto discard = [&] {
        if ( regular )
            QFile::remove(written_path);
    };

    int result = d->lib->archive_write_header(d->output, entry.d->entry);
    bool header_written = result >= ARCHIVE_WARN;
    if ( result < ARCHIVE_OK )
    {
        d->handle_message(result, d->output);
        d->lib->archive_read_data_skip(d->input);
    }
    else
    {
        result = d->copy_data(entry.path());
        if ( result == ARCHIVE_FATAL || result == ARCHIVE_FAILED )
        {
            // Closes the partial file before it is removed.
            d->lib->archive_write_finish_entry(d->output);
            discard();
            // After a fatal error the archive can't be read or written further, so next() has to
            // return nothing more; after ARCHIVE_FAILED it goes on with the next entry.
            if ( result == ARCHIVE_FATAL )
                d->finished = true;
            return false;
        }
    }

    // Closes the file and sets its modification time, so it has to come before the rename.
    result = d->lib->archive_write_finish_entry(d->output);
    if ( result < ARCHIVE_OK )
    {
        d->handle_message(result, d->output);
        if ( result == ARCHIVE_FATAL )
            d->finished = true;
    }
    bool complete = header_written && result >= ARCHIVE_WARN;
    if ( !regular )
        return complete;
    // The rename is tried only for a complete file, and replaces an earlier file at the target in
    // one step. It fails where the target is a folder, for example.
    if ( !complete || std::rename(QFile::encodeName(written_path).constData(),
                                  QFile::encodeName(target).constData()) != 0 )
    {
        // An incomplete file has had its problem reported above; a failed rename hasn't yet.
        if ( complete )
            d->refuse(entry.path(), tr("cannot replace %1").arg(target));
        discard();
        return false;
    }
    return true;
}

// The latest problem of Error severity. Later successes don't clear it, and refused entries don't
// show here.
QString TapeArchive::error() const
{
    return d->error;
}

// True at the end of the archive, but also after a failed opening or a fatal error; error() helps
// to tell these apart.
bool TapeArchive::finished() const
{
    return d->finished;
}

// May be changed between entries; the bytes extracted before count towards the new limit as well.
void TapeArchive::set_size_limit(qint64 bytes)
{
    d->size_limit = bytes;
}

qint64 TapeArchive::size_limit() const
{
    return d->size_limit;
}

// Compared with the entries handed out since the opening, so a limit at or below that number makes
// the next header found end the reading with an error.
void TapeArchive::set_entry_limit(quint64 entries)
{
    d->entry_limit = entries;
}

quint64 TapeArchive::entry_limit() const
{
    return d->entry_limit;
}

// The version of the header this was built with, not of the library loaded at run time, so it
// works without loading one. The number holds three digits each for the last two parts: 1002003
// gives "1.2.3".
QString libarchive_version()
{
    return QStringLiteral("%1.%2.%3")
        .arg(ARCHIVE_VERSION_NUMBER / 1000000)
        .arg(ARCHIVE_VERSION_NUMBER / 1000 % 1000)
        .arg(ARCHIVE_VERSION_NUMBER % 1000);
}

} // namespace kelvane::utils::tar
