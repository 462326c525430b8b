/*
 * Maps a snippet name to a .py file in the writable snippets folder and creates that file with a
 * commented header. Names pass through a character filter before they are stored, and the path is
 * computed from the current name on each use. The application object must exist before a path is
 * requested.
 */
#include "editor/core/plugin/snippet.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "editor/app/application_core.hpp"
#include "editor/app/info/app_info.hpp"

namespace kelvane::plugin {

namespace {

// Path separators and colons are dropped: "a/b:c" becomes "abc". Beyond ASCII, letters and numbers
// pass, but characters stored as surrogate pairs do not, as each half is tested alone.
bool allowed(QChar c)
{
    if ( c.unicode() < 0x80 )
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               QStringLiteral(" \"'-._").contains(c);
    return c.isLetterOrNumber();
}

QString clean(const QString& name)
{
    QString result;
    for ( QChar c : name )
        if ( allowed(c) )
            result.push_back(c);
    return result;
}

QString folder()
{
    return app::ApplicationCore::instance()->writable_data_path("snippets");
}

} // namespace

Snippet::Snippet(const QString& name)
{
    set_name(name);
}

QString Snippet::filename_for(const QString& name) const
{
    return folder() + "/" + name + ".py";
}

QString Snippet::filename() const
{
    return filename_for(name_);
}

void Snippet::set_name(const QString& name)
{
    QString cleaned = clean(name);
    if ( cleaned.isEmpty() || cleaned == name_ )
        return;
    // The first name touches no file; it may refer to one that already exists.
    if ( name_.isEmpty() )
    {
        name_ = cleaned;
        return;
    }
    // QFile::rename() does not overwrite, so a name already in use leaves both files and name_
    // unchanged.
    if ( QFile::exists(filename()) && QFile::rename(filename(), filename_for(cleaned)) )
        name_ = cleaned;
}

bool Snippet::ensure_file_exists() const
{
    if ( QFile::exists(filename()) )
        return true;
    QDir dir(folder());
    if ( !dir.exists() )
    {
        dir.cdUp();
        if ( !dir.mkpath("snippets") )
            return false;
    }
    QFile file(filename());
    // Opening for writing truncates, which is why an existing file returns earlier.
    if ( !file.open(QIODevice::WriteOnly | QIODevice::Text) )
        return false;
    QUrl docs = AppInfo::instance().url_docs();
    docs.setScheme("https");
    docs.setPath("/contributing/scripting/");
    const QString lines[] = {
        QCoreApplication::translate("QApplication", "# Kelvane snippet"),
        QCoreApplication::translate("QApplication",
                                    "# You have access to the `window` and `document` global "
                                    "variables and the `kelvane` module"),
        QCoreApplication::translate("QApplication", "# For documentation see %1")
            .arg(docs.toString()),
    };
    for ( const QString& line : lines )
        file.write(line.toUtf8() + "\n");
    file.write("\n");
    return true;
}

} // namespace kelvane::plugin
