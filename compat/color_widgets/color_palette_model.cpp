/*
 * Keeps one palette object per row and ties the rows to files on disk. load fills the rows from
 * the folders; later changes are made to the rows in memory and, when asked, carried to the save
 * folder. Files outside the save folder are read but never written or removed. Setting a path does
 * not touch the rows, so new search paths show up only after the next load.
 */
#include "compat/color_widgets/color_palette_model.hpp"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <set>

namespace color_widgets {

class ColorPaletteModel::Private
{
public:
    // Only files directly in the folder count, not those in its subfolders. The empty check
    // matters because QDir takes an empty path as the current directory.
    bool in_save_folder(const QString& file) const
    {
        if ( save_path.isEmpty() || file.isEmpty() )
            return false;
        return QFileInfo(file).absoluteDir() == QDir(save_path);
    }

    // Rows are checked too, since a row may hold the name of a file that has gone from the disk,
    // and a new palette must not claim it as well.
    bool file_taken(const QString& file) const
    {
        if ( QFileInfo::exists(file) )
            return true;
        for ( const auto& palette : palettes )
            if ( QFileInfo(palette->fileName()).absoluteFilePath() ==
                 QFileInfo(file).absoluteFilePath() )
                return true;
        return false;
    }

    // A new file in the save folder for a palette name, never one that exists already.
    QString new_file(const QString& name) const
    {
        QDir dir(save_path);
        QString base = ColorPaletteModel::sanitizedFileName(name);
        QString file = dir.filePath(base + ".gpl");
        // For "Sky" this tries Sky.gpl, Sky_2.gpl, Sky_3.gpl and so on. Sanitizing leaves no '%'
        // in the base, so the second arg fills just the number.
        for ( int i = 2; file_taken(file); i++ )
            file = dir.filePath(QStringLiteral("%1_%2.gpl").arg(base).arg(i));
        return file;
    }

    // A palette whose file lies outside the save folder gets a new file there, and save then
    // points the palette at it; the file it was read from stays as it was.
    bool write(ColorPalette& palette, bool keep_file)
    {
        if ( save_path.isEmpty() || !QDir().mkpath(save_path) )
            return false;
        QString file = keep_file && in_save_folder(palette.fileName()) ? palette.fileName()
                                                                       : new_file(palette.name());
        return palette.save(file);
    }

    // Held by pointer so that a palette keeps its address when the vector grows; addPalette relies
    // on it.
    std::vector<std::unique_ptr<ColorPalette>> palettes;
    QStringList search_paths;
    QString save_path;
    QSize icon_size{32, 32};
};

ColorPaletteModel::ColorPaletteModel(QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<Private>())
{}

ColorPaletteModel::~ColorPaletteModel() = default;

QString ColorPaletteModel::savePath() const
{
    return d->save_path;
}
void ColorPaletteModel::setSavePath(const QString& path)
{
    d->save_path = path;
}
QStringList ColorPaletteModel::searchPaths() const
{
    return d->search_paths;
}
void ColorPaletteModel::setSearchPaths(const QStringList& paths)
{
    d->search_paths = paths;
}
void ColorPaletteModel::addSearchPath(const QString& path)
{
    d->search_paths.push_back(path);
}
QSize ColorPaletteModel::iconSize() const
{
    return d->icon_size;
}
void ColorPaletteModel::setIconSize(const QSize& size)
{
    d->icon_size = size;
}

// Ends the references handed out by palette(), as the old rows are destroyed.
void ColorPaletteModel::load()
{
    beginResetModel();
    d->palettes.clear();
    std::set<QString> seen;
    QStringList folders = d->search_paths;
    if ( !d->save_path.isEmpty() && !folders.contains(d->save_path) )
        folders.push_back(d->save_path);
    for ( const QString& folder : folders )
    {
        QDir dir(folder);
        for ( const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.gpl")},
                                                        QDir::Files | QDir::Readable, QDir::Name) )
        {
            // The canonical path resolves links, so a file reached through two folders gets one
            // row, at its first place.
            if ( !seen.insert(info.canonicalFilePath()).second )
                continue;
            auto palette = std::make_unique<ColorPalette>();
            // A broken file is left out; the others still load.
            if ( palette->load(info.absoluteFilePath()) )
                d->palettes.push_back(std::move(palette));
        }
    }
    endResetModel();
}

int ColorPaletteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ColorPaletteModel::data(const QModelIndex& index, int role) const
{
    if ( !index.isValid() || index.row() >= count() )
        return {};
    const ColorPalette& palette = *d->palettes[index.row()];
    switch ( role )
    {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return palette.name();
        case Qt::DecorationRole:
            return QIcon(palette.preview(d->icon_size));
        case Qt::ToolTipRole:
            return palette.fileName();
        default:
            return {};
    }
}

// Renames the row in memory only; its file is written by a later updatePalette with save.
bool ColorPaletteModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if ( !index.isValid() || index.row() >= count() || role != Qt::EditRole )
        return false;
    d->palettes[index.row()]->setName(value.toString());
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ColorPaletteModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) |
           (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

int ColorPaletteModel::count() const
{
    return int(d->palettes.size());
}

const ColorPalette& ColorPaletteModel::palette(int index) const
{
    // The result is a reference, so a missing row needs an object that outlives the call.
    static const ColorPalette empty;
    if ( index < 0 || index >= count() )
        return empty;
    return *d->palettes[index];
}

int ColorPaletteModel::indexFromFile(const QString& file_name) const
{
    QString wanted = QFileInfo(file_name).absoluteFilePath();
    for ( int i = 0; i < count(); i++ )
        if ( QFileInfo(d->palettes[i]->fileName()).absoluteFilePath() == wanted )
            return i;
    return -1;
}

bool ColorPaletteModel::updatePalette(int index, const ColorPalette& palette, bool save)
{
    if ( index < 0 || index >= count() )
        return false;
    ColorPalette& row = *d->palettes[index];
    // Taken first because the assignment below overwrites it with the file name of the given
    // palette.
    QString file = row.fileName();
    row = palette;
    // The row keeps its own file: the palette given may have come from anywhere.
    row.setFileName(file);
    bool ok = !save || d->write(row, true);
    // Sent after the write so that views read the final file name, and also when writing failed,
    // since the row has changed in memory.
    Q_EMIT dataChanged(this->index(index), this->index(index));
    return ok;
}

bool ColorPaletteModel::addPalette(const ColorPalette& palette, bool save)
{
    beginInsertRows({}, count(), count());
    auto row = std::make_unique<ColorPalette>(palette);
    // Without its file name the copy does not claim the file of the palette it was made from.
    row->setFileName({});
    ColorPalette& added = *row;
    d->palettes.push_back(std::move(row));
    endInsertRows();
    return !save || d->write(added, false);
}

bool ColorPaletteModel::removePalette(int index, bool remove_file)
{
    if ( index < 0 || index >= count() )
        return false;
    QString file = d->palettes[index]->fileName();
    beginRemoveRows({}, index, index);
    d->palettes.erase(d->palettes.begin() + index);
    endRemoveRows();
    // A file elsewhere stays on disk and that still counts as success; false from here means the
    // row is gone but its file could not be deleted.
    if ( remove_file && d->in_save_folder(file) )
        return QFile::remove(file);
    return true;
}

QString ColorPaletteModel::sanitizedFileName(const QString& palette_name)
{
    QString name;
    // Dots and separators are replaced as well: "../Sky" becomes "___Sky".
    for ( QChar c : palette_name )
        name += c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_' ? c : QChar('_');
    name = name.trimmed();
    if ( name.isEmpty() || name.count('_') == name.size() )
        name = QStringLiteral("palette") + name;
    return name;
}

} // namespace color_widgets
