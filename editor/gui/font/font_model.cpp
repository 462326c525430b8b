/*
 * Presents font families as a flat list of two blocks: favourites first, then every listed family
 * in sorted order, so a favourite normally has two rows. Column 0 holds the name and column 1 a
 * star. Changes to the writing system or the filters rebuild both blocks inside a model reset,
 * while changes to favourites and document fonts insert or remove single rows or one block. A
 * family's row is its position plus the number of visible favourites, and both lists must stay
 * sorted for the insertions to work.
 */
#include "editor/gui/font/font_model.hpp"

#include <algorithm>
#include <set>

#include <QIcon>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::gui::font {

class FontModel::Private
{
public:
    explicit Private(FontModel* model) : model(model) {}

    // Each pair of flags restricts only when exactly one of the two is set; both or neither lets
    // either kind through. Scalable with monospaced, for example, keeps only families that are
    // smoothly scalable and fixed pitch.
    bool passes(const QString& family) const
    {
        bool scalable = font_filters & ScalableFonts;
        bool non_scalable = font_filters & NonScalableFonts;
        if ( scalable != non_scalable && QFontDatabase::isSmoothlyScalable(family) != scalable )
            return false;
        bool mono = font_filters & MonospacedFonts;
        bool proportional = font_filters & ProportionalFonts;
        if ( mono != proportional && QFontDatabase::isFixedPitch(family) != mono )
            return false;
        return true;
    }

    QStringList passing_favourites() const
    {
        QStringList result;
        for ( const QString& family : favourites )
            if ( passes(family) )
                result.push_back(family);
        return result;
    }

    // Sends no signals itself, so once views are attached it must run inside a model reset.
    // Collecting into a set gives the sorted list without duplicates that maybe_add_family()
    // searches.
    void rebuild()
    {
        favourite_list = passing_favourites();
        family_list.clear();
        std::set<QString> collected;
        for ( const QString& family : QFontDatabase::families(writing_system) )
            if ( passes(family) )
                collected.insert(family);
        // The document's families are listed whatever the filters and the writing system say.
        if ( document )
            for ( const auto& font : document->assets()->fonts()->values )
                collected.insert(font->custom_font.family());
        family_list = QStringList(collected.begin(), collected.end());
    }

    QString name(int row) const
    {
        if ( row < 0 )
            return {};
        if ( row < favourite_list.size() )
            return favourite_list[row];
        // Shifts the row into the second block: with 2 favourites, row 3 is the family at position
        // 1. A row past both blocks gives an empty name, for which data() returns nothing.
        row -= favourite_list.size();
        if ( row < family_list.size() )
            return family_list[row];
        return {};
    }

    void maybe_add_family(const QString& family)
    {
        // upper_bound() points just past an equal entry, so a duplicate can only be the one before
        // it. Adding D to A, C, E gives position 2, which is row 5 when there are 3 favourites.
        auto it = std::upper_bound(family_list.begin(), family_list.end(), family);
        if ( it != family_list.begin() && *(it - 1) == family )
            return;
        int position = int(it - family_list.begin());
        int row = favourite_list.size() + position;
        model->beginInsertRows({}, row, row);
        family_list.insert(position, family);
        model->endInsertRows();
    }

    void remove_family(const QString& family)
    {
        // A family that the database still offers for this writing system keeps its rows.
        if ( QFontDatabase::families(writing_system).contains(family) )
            return;
        int position = family_list.indexOf(family);
        if ( position != -1 )
        {
            // Worked out while the favourites block still has its full size; its own row goes
            // afterwards.
            int row = favourite_list.size() + position;
            model->beginRemoveRows({}, row, row);
            family_list.removeAt(position);
            model->endRemoveRows();
        }
        // Only the visible row goes. The name stays in favourites and can return with a later
        // rebuild.
        int favourite = favourite_list.indexOf(family);
        if ( favourite != -1 )
        {
            model->beginRemoveRows({}, favourite, favourite);
            favourite_list.removeAt(favourite);
            model->endRemoveRows();
        }
    }

    FontModel* model;
    QFontDatabase::WritingSystem writing_system = QFontDatabase::Any;
    FontFilters font_filters = AllFonts;
    bool preview_font = true;
    // All the favourites, including those the filters hide; favourite_list holds only the ones
    // shown.
    std::set<QString> favourites;
    QStringList favourite_list;
    QStringList family_list;
    model::Document* document = nullptr;
};

FontModel::FontModel(QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<Private>(this))
{
    d->rebuild();
}

FontModel::~FontModel() = default;

int FontModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : int(d->favourite_list.size() + d->family_list.size());
}

int FontModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FontModel::data(const QModelIndex& index, int role) const
{
    QString name = d->name(index.row());
    if ( name.isEmpty() )
        return {};

    if ( index.column() == 1 )
    {
        // Goes by membership, so a favourite is starred in both of its rows.
        if ( role == Qt::DecorationRole )
            return QIcon::fromTheme(d->favourites.count(name) ? "starred-symbolic"
                                                              : "non-starred-symbolic");
        return {};
    }
    if ( index.column() != 0 )
        return {};

    switch ( role )
    {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
        case Qt::WhatsThisRole:
            return name;
        case Qt::DecorationRole:
            // Marks only the rows of the favourites block, not the same family further down.
            if ( index.row() < d->favourite_list.size() )
                return QIcon::fromTheme("favorite");
            return {};
    }
    return {};
}

void FontModel::set_writing_system(QFontDatabase::WritingSystem system)
{
    d->writing_system = system;
    reset();
}

QFontDatabase::WritingSystem FontModel::writing_system() const
{
    return d->writing_system;
}

void FontModel::set_font_filters(FontFilters filters)
{
    d->font_filters = filters;
    reset();
}

FontModel::FontFilters FontModel::font_filters() const
{
    return d->font_filters;
}

void FontModel::reset()
{
    // New filters can change rows anywhere in both blocks, so views are told to reread everything.
    beginResetModel();
    d->rebuild();
    endResetModel();
}

void FontModel::set_preview_font(bool preview)
{
    d->preview_font = preview;
    int rows = rowCount();
    // An empty list has no last row to build an index from.
    if ( rows > 0 )
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0), {Qt::FontRole});
}

bool FontModel::preview_font() const
{
    return d->preview_font;
}

void FontModel::set_favourites(const QStringList& favourites)
{
    // The old block is removed and the new one inserted as two separate changes: going from 3
    // shown favourites to 1 removes rows 0 to 2, then inserts row 0. Empty blocks are skipped,
    // since Qt does not accept a range that ends before it starts.
    int old_count = d->favourite_list.size();
    if ( old_count > 0 )
        beginRemoveRows({}, 0, old_count - 1);
    d->favourites = std::set<QString>(favourites.begin(), favourites.end());
    d->favourite_list.clear();
    if ( old_count > 0 )
        endRemoveRows();

    QStringList passing = d->passing_favourites();
    if ( !passing.isEmpty() )
        beginInsertRows({}, 0, passing.size() - 1);
    d->favourite_list = passing;
    if ( !passing.isEmpty() )
        endInsertRows();
}

QStringList FontModel::favourites() const
{
    return QStringList(d->favourites.begin(), d->favourites.end());
}

void FontModel::set_favourite(const QString& family, bool favourite)
{
    bool present = d->favourites.count(family);
    if ( favourite && !present )
    {
        // Remembered even when the filters hide it, so that it appears once they let it pass.
        d->favourites.insert(family);
        if ( !d->passes(family) )
            return;
        // Position and row are the same here, because favourites start at row 0.
        int row = int(std::upper_bound(d->favourite_list.begin(), d->favourite_list.end(), family) -
                      d->favourite_list.begin());
        beginInsertRows({}, row, row);
        d->favourite_list.insert(row, family);
        endInsertRows();
    }
    else if ( !favourite && present )
    {
        d->favourites.erase(family);
        // A favourite that is not shown has no row to remove, so forgetting the name is enough.
        int row = d->favourite_list.indexOf(family);
        if ( !d->passes(family) || row == -1 )
            return;
        beginRemoveRows({}, row, row);
        d->favourite_list.removeAt(row);
        endRemoveRows();
    }
}

void FontModel::toggle_favourite(const QString& family)
{
    set_favourite(family, !d->favourites.count(family));
}

QModelIndex FontModel::index_for_font(const QString& family)
{
    // Looks only in the second block, so a favourite is found at its sorted place and not at the
    // top. An unlisted family gives an invalid index.
    int position = d->family_list.indexOf(family);
    if ( position == -1 )
        return {};
    return index(d->favourite_list.size() + position, 0);
}

void FontModel::set_document(model::Document* document)
{
    if ( document == d->document )
        return;
    if ( !document )
    {
        d->document = nullptr;
        return;
    }
    if ( d->document )
    {
        // Only the document handed over is read: the previous one may be gone already.
        auto fonts = document->assets()->fonts();
        disconnect(fonts, nullptr, this, nullptr);
        for ( const auto& font : fonts->values )
            d->remove_family(font->custom_font.family());
    }
    d->document = document;
    auto fonts = document->assets()->fonts();
    for ( const auto& font : fonts->values )
        d->maybe_add_family(font->custom_font.family());
    connect(fonts, &model::FontList::font_added, this, [this](model::EmbeddedFont* font) {
        // A font with no entry in the font database gets no row.
        if ( font->custom_font.database_index() != -1 )
            d->maybe_add_family(font->custom_font.family());
    });
    connect(fonts, &model::FontList::docnode_child_remove_end, this,
            [this](model::DocumentNode* node, int) {
                // The signal carries a general document node; the cast skips whatever is not an
                // embedded font.
                if ( auto font = qobject_cast<model::EmbeddedFont*>(node) )
                    d->remove_family(font->custom_font.family());
            });
}

} // namespace kelvane::gui::font
