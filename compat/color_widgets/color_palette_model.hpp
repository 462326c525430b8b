#pragma once

#include "compat/color_widgets/color_palette.hpp"

#include <QAbstractListModel>
#include <QSize>
#include <QStringList>

#include <memory>

namespace color_widgets {

// The palettes installed in a set of folders, one row each: name (display and edit), preview
// (decoration), file (tool tip). New and changed palettes are written to the save folder.
class ColorPaletteModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString savePath READ savePath WRITE setSavePath)
    Q_PROPERTY(QStringList searchPaths READ searchPaths WRITE setSearchPaths)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)

public:
    explicit ColorPaletteModel(QObject* parent = nullptr);
    ~ColorPaletteModel() override;

    QString savePath() const;
    void setSavePath(const QString& path);
    QStringList searchPaths() const;
    void setSearchPaths(const QStringList& paths);
    void addSearchPath(const QString& path);
    QSize iconSize() const;
    void setIconSize(const QSize& size);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const;
    // The palette of a row; an empty palette for a row that does not exist.
    const ColorPalette& palette(int index) const;
    // The row of the palette read from a file, or -1.
    int indexFromFile(const QString& file_name) const;

    // Replaces a row's palette and, with save, writes it: to its own file when that is in the
    // save folder, else to a new file there. False when the row is missing or writing failed.
    bool updatePalette(int index, const ColorPalette& palette, bool save = true);
    // Appends a palette and, with save, writes it to a new file in the save folder named after
    // it. False when writing failed (the row is added all the same).
    bool addPalette(const ColorPalette& palette, bool save = true);
    // Removes a row and, with remove_file, its file when that is in the save folder.
    bool removePalette(int index, bool remove_file = true);

    // The file name a palette name becomes: no folder separators, no "..", never empty.
    static QString sanitizedFileName(const QString& palette_name);

public Q_SLOTS:
    // Reads every ".gpl" file of the search folders and the save folder.
    void load();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
