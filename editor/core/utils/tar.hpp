#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>

#include <memory>

#include "editor/app/log/log_line.hpp"

namespace kelvane::utils::tar {

/// One entry of a TapeArchive: valid until the archive moves to the next entry.
class ArchiveEntry
{
public:
    class Private;

    ArchiveEntry();
    explicit ArchiveEntry(std::unique_ptr<Private> d);
    ArchiveEntry(const ArchiveEntry& other);
    ArchiveEntry& operator=(const ArchiveEntry& other);
    ArchiveEntry(ArchiveEntry&& other) noexcept;
    ArchiveEntry& operator=(ArchiveEntry&& other) noexcept;
    ~ArchiveEntry();

    /// The entry's path inside the archive.
    QString path() const;
    bool valid() const;

    /// Both empty, or both holding the same libarchive entry handle.
    bool operator==(const ArchiveEntry& other) const;
    bool operator!=(const ArchiveEntry& other) const { return !(*this == other); }

private:
    friend class TapeArchive;
    std::unique_ptr<Private> d;
};

/**
 * Reads a tar (or any other format libarchive knows, compressed or not) from a file or
 * from memory, entry by entry in archive order, and extracts chosen entries below a
 * destination folder.
 *
 * Extraction writes nothing outside the destination: absolute paths, ".." components,
 * links that could lead outside and device or other special entries are refused, as is
 * anything past the size limit. Permissions, ACLs, file flags and owners are not taken
 * from the archive. Problems are logged with the source "tar" and sent through `message`.
 */
class TapeArchive : public QObject
{
    Q_OBJECT

public:
    class iterator
    {
    public:
        iterator(TapeArchive* archive, ArchiveEntry entry)
            : archive(archive), entry(std::move(entry))
        {}

        const ArchiveEntry& operator*() const { return entry; }
        const ArchiveEntry* operator->() const { return &entry; }
        iterator& operator++()
        {
            entry = archive->next();
            return *this;
        }
        bool operator!=(const iterator& other) const
        {
            return archive != other.archive || entry != other.entry;
        }
        bool operator==(const iterator& other) const { return !(*this != other); }

    private:
        TapeArchive* archive;
        ArchiveEntry entry;
    };

    /// Default bound on the bytes extracted from one archive (1 GiB).
    static constexpr qint64 default_size_limit = qint64(1) << 30;
    /// Default bound on the entries read from one archive; past it the iteration ends.
    static constexpr quint64 default_entry_limit = 100000;

    explicit TapeArchive(const QString& file_name);
    /// Reads the bytes in memory (the array is shared, so the caller may drop it).
    explicit TapeArchive(const QByteArray& data);
    ~TapeArchive() override;

    iterator begin();
    iterator end();

    /// The next entry, or an empty entry at the end or after a fatal problem.
    ArchiveEntry next();

    /// Extracts the entry last returned by next() below destination.
    bool extract(const ArchiveEntry& entry, const QDir& destination);

    /// Text of the last fatal problem; empty when there was none.
    QString error() const;
    bool finished() const;

    /// Bound on the total bytes extracted from this archive.
    void set_size_limit(qint64 bytes);
    qint64 size_limit() const;
    void set_entry_limit(quint64 entries);
    quint64 entry_limit() const;

Q_SIGNALS:
    void message(const QString& message, kelvane::app::log::Severity severity);

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Version of the libarchive the program is built against, as "major.minor.release".
QString libarchive_version();

} // namespace kelvane::utils::tar
