#pragma once

#include <memory>

#include <QAbstractListModel>
#include <QFontDatabase>

namespace kelvane::model {
class Document;
}

namespace kelvane::gui::font {

/**
 * Font family names to pick from: the favourites first, then the families of the font
 * database for a writing system that pass the filters, merged with the families of the
 * fonts embedded in a followed document. Column 1 shows whether a family is a favourite.
 */
class FontModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum FontFilter
    {
        AllFonts = 0,
        ScalableFonts = 1,
        NonScalableFonts = 2,
        MonospacedFonts = 4,
        ProportionalFonts = 8,
    };
    Q_DECLARE_FLAGS(FontFilters, FontFilter)
    Q_FLAG(FontFilters)

    explicit FontModel(QObject* parent = nullptr);
    ~FontModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void set_writing_system(QFontDatabase::WritingSystem system);
    QFontDatabase::WritingSystem writing_system() const;
    void set_font_filters(FontFilters filters);
    FontFilters font_filters() const;
    void reset();

    void set_preview_font(bool preview);
    bool preview_font() const;

    void set_favourites(const QStringList& favourites);
    QStringList favourites() const;
    void set_favourite(const QString& family, bool favourite);
    void toggle_favourite(const QString& family);

    QModelIndex index_for_font(const QString& family);
    void set_document(model::Document* document);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font

Q_DECLARE_OPERATORS_FOR_FLAGS(kelvane::gui::font::FontModel::FontFilters)
