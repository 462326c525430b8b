/*
 * Lists the Python files of the snippets folder as a flat, editable list. reload reads the folder
 * into snippet_list, and from then on the model answers from that list without looking at the
 * disk. Editing a row goes through setData to Snippet::rename, which moves the file. Names typed
 * by the user or passed to add_snippet are filtered by clean_name before they become part of a
 * path.
 */
#include "python_snippet_model.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include "editor/app/application.hpp"

namespace kelvane::gui::item_models {

namespace {

bool kept_in_name(QChar c)
{
    // ASCII is checked against a fixed list; beyond it, letters and digits of any script are kept,
    // so accented names survive.
    if ( c.unicode() < 128 )
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u' ' || c == u'"' || c == u'\'' || c == u'-' || c == u'.' || c == u'_';
    return c.isLetterOrNumber();
}

} // namespace

PythonSnippetModel::Snippet::Snippet(const QString& requested_name)
    : snippet_name(clean_name(requested_name))
{}

QString PythonSnippetModel::Snippet::clean_name(const QString& text)
{
    // Only characters that are safe in a file name: no path separators, no wildcards.
    QString cleaned;
    // Unwanted characters are dropped, not replaced: "my/script*1" becomes "myscript1". The result
    // can be empty.
    for ( QChar c : text )
        if ( kept_in_name(c) )
            cleaned += c;
    return cleaned;
}

QString PythonSnippetModel::Snippet::folder()
{
    auto application = app::ApplicationCore::instance();
    return application ? application->writable_data_path(QStringLiteral("snippets")) : QString();
}

QString PythonSnippetModel::Snippet::filename() const
{
    return folder() + QLatin1Char('/') + snippet_name + QStringLiteral(".py");
}

void PythonSnippetModel::Snippet::rename(const QString& requested_name)
{
    QString cleaned = clean_name(requested_name);
    if ( cleaned.isEmpty() )
        return;
    // A snippet without a name has no file to move, so it simply takes the new one.
    if ( snippet_name.isEmpty() )
    {
        snippet_name = cleaned;
        return;
    }
    if ( cleaned == snippet_name )
        return;
    // The old path must be built before snippet_name changes, since filename() derives it from
    // that name.
    QString old_file = filename();
    if ( !QFile::exists(old_file) )
        return;
    // QFile::rename does not overwrite: if another snippet's file already has the new name, it
    // fails and this snippet keeps its old name.
    if ( QFile::rename(old_file, folder() + QLatin1Char('/') + cleaned + QStringLiteral(".py")) )
        snippet_name = cleaned;
}

void PythonSnippetModel::reload()
{
    beginResetModel();
    snippet_list.clear();
    QString path = Snippet::folder();
    // The folder is empty when there is no application instance. QDir would read an empty path as
    // the current directory and list unrelated scripts.
    if ( !path.isEmpty() )
    {
        const QFileInfoList entries = QDir(path).entryInfoList(
            {QStringLiteral("*.py")}, QDir::Files | QDir::Readable | QDir::Writable, QDir::Name);
        for ( const QFileInfo& entry : entries )
            snippet_list.emplace_back(entry.baseName());
    }
    endResetModel();
}

// Appends a row and returns its index, so a caller can select or edit it. No file is created here,
// and the stored name may be shorter than the one passed in.
QModelIndex PythonSnippetModel::add_snippet(const QString& name)
{
    int row = int(snippet_list.size());
    beginInsertRows({}, row, row);
    snippet_list.emplace_back(name);
    endInsertRows();
    return index(row);
}

bool PythonSnippetModel::has_row(const QModelIndex& index) const
{
    return index.isValid() && index.row() >= 0 && index.row() < int(snippet_list.size());
}

// Snippets have no children, so a valid parent has zero rows.
int PythonSnippetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(snippet_list.size());
}

QVariant PythonSnippetModel::data(const QModelIndex& index, int role) const
{
    if ( !has_row(index) )
        return {};
    const Snippet& snippet = snippet_list[index.row()];
    switch ( role )
    {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return snippet.name();
        case Qt::DecorationRole:
            return QIcon::fromTheme(QStringLiteral("text-x-python"));
        case Qt::ToolTipRole:
            return snippet.filename();
    }
    return {};
}

bool PythonSnippetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if ( role != Qt::EditRole || !has_row(index) )
        return false;
    snippet_list[index.row()].rename(value.toString());
    // rename may keep the old name, so views are told to read the row again whatever the outcome.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags PythonSnippetModel::flags(const QModelIndex& index) const
{
    // The invisible root is no snippet.
    if ( !index.isValid() )
        return {};
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool PythonSnippetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // With 5 snippets, row 3 and count 2 pass because 3 + 2 is not above 5; count 3 is refused and
    // nothing changes.
    if ( row < 0 || count <= 0 || row + count > int(snippet_list.size()) )
        return false;
    // beginRemoveRows takes an inclusive last row, hence the minus one, while erase takes an end
    // past the last. Only the list shrinks; the files are not touched.
    beginRemoveRows(parent, row, row + count - 1);
    snippet_list.erase(snippet_list.begin() + row, snippet_list.begin() + row + count);
    endRemoveRows();
    return true;
}

} // namespace kelvane::gui::item_models
