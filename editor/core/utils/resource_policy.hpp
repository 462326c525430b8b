#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "editor/core/utils/resource_limits.hpp"

/**
 * What a document may reach of the files and addresses it names.
 *
 * A file from elsewhere draws itself and nothing more: what it names is read from its own
 * folder (symbolic links resolved before the check), only as regular files of a bounded size,
 * and nothing is fetched from the network unless the user asked for it. The user's own native
 * documents may name regular files anywhere on the machine. Every reader of named resources
 * (the importers, bitmaps, the font loader) decides through this one class.
 */
namespace kelvane::utils {

class ResourcePolicy
{
public:
    /// Files inside root only: for anything that came from elsewhere.
    static ResourcePolicy inside(const QString& root);
    /// Regular files anywhere (relative names against root): the user's own documents.
    static ResourcePolicy anywhere(const QString& root = {});

    /// A named file resolved to its canonical path, or the reason it is refused.
    struct Resolved
    {
        QString path;
        QString refusal;
        bool ok() const { return refusal.isEmpty(); }
    };

    /// Resolves named (relative names against the root), checks it is a regular file and,
    /// where the policy keeps to its root, that it lies inside.
    Resolved resolve(const QString& named) const;
    /// The bytes of named, read without ever waiting on a pipe or a device.
    std::optional<QByteArray> read(const QString& named, QString* refusal = nullptr) const;

    /// The local path a reference names: a file URL or a plain path; empty for anything else.
    static QString local_path(const QUrl& url);
    /// Addresses on another host: only these schemes are ever fetched, and only on request.
    static bool is_remote(const QUrl& url);

    const QString& root() const { return root_; }
    qint64 max_bytes() const { return max_bytes_; }
    void set_max_bytes(qint64 bytes) { max_bytes_ = bytes; }

private:
    QString root_;
    bool keeps_to_root_ = true;
    qint64 max_bytes_ = limits::max_resource_bytes;
};

/// Reads a regular file of at most max_bytes, refusing pipes, devices and folders without
/// blocking on them (the file is opened non-blocking and checked through its descriptor).
std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes,
                                            QString* refusal = nullptr);

} // namespace kelvane::utils
