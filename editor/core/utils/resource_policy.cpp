/*
 * Decides which files a document may name and reads them within a size cap. read() first passes
 * the name through resolve(), which makes it canonical and applies the root rule, and then hands
 * the resulting path to read_regular_file(), which checks the type again on the opened file.
 * Refusals come back as translated text rather than exceptions.
 */
#include "editor/core/utils/resource_policy.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::utils {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ResourcePolicy", text);
}

} // namespace

ResourcePolicy ResourcePolicy::inside(const QString& root)
{
    ResourcePolicy policy;
    policy.root_ = root;
    policy.keeps_to_root_ = true;
    return policy;
}

ResourcePolicy ResourcePolicy::anywhere(const QString& root)
{
    ResourcePolicy policy;
    policy.root_ = root;
    policy.keeps_to_root_ = false;
    return policy;
}

ResourcePolicy::Resolved ResourcePolicy::resolve(const QString& named) const
{
    if ( named.isEmpty() )
        return {{}, tr("No file named")};
    // An absolute name ignores the root here but still meets the folder check below. With an empty
    // root, a relative name is taken from the working directory.
    const QFileInfo given = QDir::isRelativePath(named) && !root_.isEmpty()
                                ? QFileInfo(QDir(root_), named)
                                : QFileInfo(named);
    // Links are resolved first: a link inside the folder may point anywhere.
    const QString path = given.canonicalFilePath();
    if ( path.isEmpty() )
        return {{}, tr("%1 does not exist").arg(given.filePath())};
    if ( keeps_to_root_ )
    {
        // The root is made canonical as well, since a root reached through a link would otherwise
        // never match. An empty or missing root refuses every name.
        const QString folder = root_.isEmpty() ? QString() : QFileInfo(root_).canonicalFilePath();
        // The added slash keeps /docs/a from admitting /docs/ab/x.png. The root folder already
        // ends in one, and a second would match nothing.
        if ( folder.isEmpty() || !path.startsWith(folder == u'/' ? folder : folder + u'/') )
            return {{}, tr("%1 lies outside the document's folder").arg(given.filePath())};
    }
    if ( !QFileInfo(path).isFile() )
        return {{}, tr("%1 is not a regular file").arg(given.filePath())};
    return {path, {}};
}

std::optional<QByteArray> ResourcePolicy::read(const QString& named, QString* refusal) const
{
    const Resolved resolved = resolve(named);
    if ( !resolved.ok() )
    {
        if ( refusal )
            *refusal = resolved.refusal;
        return std::nullopt;
    }
    return read_regular_file(resolved.path, max_bytes_, refusal);
}

QString ResourcePolicy::local_path(const QUrl& url)
{
    if ( url.isLocalFile() )
        return url.toLocalFile();
    // Percent escapes are decoded, so a reference to a%20b.png names the file "a b.png".
    if ( url.scheme().isEmpty() )
        return url.path(QUrl::FullyDecoded);
    return {};
}

bool ResourcePolicy::is_remote(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes, QString* refusal)
{
    auto refuse = [refusal](const QString& why) -> std::optional<QByteArray> {
        if ( refusal )
            *refusal = why;
        return std::nullopt;
    };
    // Non-blocking: opening a pipe for reading would otherwise wait for a writer forever.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if ( fd < 0 )
        return refuse(tr("Could not open %1: %2").arg(path, qt_error_string(errno)));
    struct stat info;
    // The check is on the descriptor, so it describes the file actually opened even if the path
    // has since been replaced.
    if ( ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) )
    {
        ::close(fd);
        return refuse(tr("%1 is not a regular file").arg(path));
    }
    if ( info.st_size > max_bytes )
    {
        ::close(fd);
        return refuse(tr("%1 is larger than %2 bytes").arg(path).arg(max_bytes));
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on every return; until then
    // each refusal must close it by hand.
    if ( !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) )
    {
        ::close(fd);
        return refuse(tr("Could not open %1").arg(path));
    }
    // A file that grows while it is read is cut at the cap.
    QByteArray bytes = file.read(max_bytes + 1);
    // One byte more than the cap was requested, so with a cap of 10 a file of 10 bytes passes and
    // an eleventh byte gets it refused.
    if ( bytes.size() > max_bytes )
        return refuse(tr("%1 is larger than %2 bytes").arg(path).arg(max_bytes));
    return bytes;
}

} // namespace kelvane::utils
