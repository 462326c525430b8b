/*
 * Keeps named gradients in a vector, one per row, and serves them to Qt views. The name acts as
 * the key: setGradient, removeGradient and the name lookups go through indexFromName, a linear
 * search. The edit mode decides what EditRole returns and what setData accepts, so an editor gets
 * and returns the same kind of value. Changes to the rows are wrapped in the begin and end calls
 * or followed by dataChanged, which attached views need to stay in step.
 */
#include "compat/color_widgets/gradient_list_model.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QBrush>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <optional>

namespace color_widgets {

namespace {

// ObjectMode scales the 0 to 1 line to the bounding box of whatever is painted, so the same brush
// fits a cell of any width.
QLinearGradient unit_gradient(const QGradientStops& stops)
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setStops(stops);
    return gradient;
}

// The stops a variant carries: a gradient brush or a list of stops.
std::optional<QGradientStops> stops_from(const QVariant& value)
{
    if ( value.metaType() == QMetaType::fromType<QGradientStops>() )
        return value.value<QGradientStops>();
    // A variant that cannot become a brush yields a default QBrush, whose gradient() is null, as
    // it is for a plain colour brush. From a gradient brush of any shape only the stops are taken;
    // its geometry is dropped.
    QBrush brush = value.value<QBrush>();
    if ( brush.gradient() )
        return brush.gradient()->stops();
    return std::nullopt;
}

} // namespace

class GradientListModel::Private
{
public:
    struct Item
    {
        QString name;
        QGradientStops stops;
    };

    std::vector<Item> items;
    QSize icon_size{64, 16};
    ItemEditMode mode = EditNone;

    // Guards the row-based accessors, so the -1 that indexFromName returns for an unknown name can
    // be passed straight on.
    bool valid(int row) const { return row >= 0 && row < int(items.size()); }
};

GradientListModel::GradientListModel(QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<Private>())
{}

GradientListModel::~GradientListModel() = default;

QSize GradientListModel::iconSize() const
{
    return d->icon_size;
}

void GradientListModel::setIconSize(const QSize& size)
{
    d->icon_size = size;
    // With no rows, index(count() - 1) would be an invalid index, so nothing is emitted.
    if ( count() )
        Q_EMIT dataChanged(index(0), index(count() - 1), {Qt::DecorationRole});
}

GradientListModel::ItemEditMode GradientListModel::editMode() const
{
    return d->mode;
}

void GradientListModel::setEditMode(ItemEditMode mode)
{
    d->mode = mode;
    // No roles are named because the edit data changes with the mode, and views should refresh
    // whole rows.
    if ( count() )
        Q_EMIT dataChanged(index(0), index(count() - 1));
}

int GradientListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant GradientListModel::data(const QModelIndex& index, int role) const
{
    if ( !index.isValid() || !d->valid(index.row()) )
        return {};
    const auto& item = d->items[index.row()];
    switch ( role )
    {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return item.name;
        case Qt::EditRole:
            if ( d->mode == EditGradient )
                return QBrush(unit_gradient(item.stops));
            return item.name;
        case Qt::DecorationRole:
        {
            QPixmap pixmap(d->icon_size);
            // A new pixmap has undefined contents, so it is cleared before painting. The icon is
            // drawn anew at each request, which is why setIconSize has no cache to drop.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            QLinearGradient gradient(0, 0, d->icon_size.width(), 0);
            gradient.setStops(item.stops);
            utils::paint_over_checkerboard(painter, pixmap.rect(), gradient);
            return QIcon(pixmap);
        }
        default:
            return {};
    }
}

bool GradientListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if ( !index.isValid() || !d->valid(index.row()) || role != Qt::EditRole )
        return false;
    // renameGradient checks the name and emits dataChanged itself.
    if ( d->mode == EditName )
        return renameGradient(index.row(), value.toString());
    if ( d->mode == EditGradient )
    {
        auto stops = stops_from(value);
        // Values without a gradient, and empty stop lists, are refused and leave the row as it
        // was.
        if ( !stops || stops->isEmpty() )
            return false;
        d->items[index.row()].stops = *stops;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags GradientListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if ( index.isValid() && d->mode != EditNone )
        flags |= Qt::ItemIsEditable;
    return flags;
}

int GradientListModel::count() const
{
    return int(d->items.size());
}

// An existing name keeps its row and just gets new stops; an unknown one is appended. Setting A,
// B, then A again returns 0, 1, 0.
int GradientListModel::setGradient(const QString& name, const QGradientStops& stops)
{
    int row = indexFromName(name);
    if ( row >= 0 )
    {
        d->items[row].stops = stops;
        Q_EMIT dataChanged(index(row), index(row));
        return row;
    }
    row = count();
    beginInsertRows({}, row, row);
    d->items.push_back({name, stops});
    endInsertRows();
    return row;
}

// The gradient's type and geometry are lost. One without stops of its own is stored as black to
// white, the default that QGradient::stops() reports.
int GradientListModel::setGradient(const QString& name, const QGradient& gradient)
{
    return setGradient(name, gradient.stops());
}

bool GradientListModel::hasGradient(const QString& name) const
{
    return indexFromName(name) >= 0;
}

bool GradientListModel::removeGradient(const QString& name)
{
    int row = indexFromName(name);
    if ( row < 0 )
        return false;
    beginRemoveRows({}, row, row);
    d->items.erase(d->items.begin() + row);
    endRemoveRows();
    return true;
}

bool GradientListModel::renameGradient(int row, const QString& new_name)
{
    // Names are the keys of the list: they stay unique and non-empty.
    if ( !d->valid(row) || new_name.isEmpty() ||
         (hasGradient(new_name) && indexFromName(new_name) != row) )
        return false;
    d->items[row].name = new_name;
    Q_EMIT dataChanged(index(row), index(row));
    return true;
}

void GradientListModel::clear()
{
    beginResetModel();
    d->items.clear();
    endResetModel();
}

QGradientStops GradientListModel::gradientStops(int row) const
{
    return d->valid(row) ? d->items[row].stops : QGradientStops();
}

QGradientStops GradientListModel::gradientStops(const QString& name) const
{
    // An unknown name becomes row -1 and so gives an empty list.
    return gradientStops(indexFromName(name));
}

QString GradientListModel::nameFromIndex(int row) const
{
    return d->valid(row) ? d->items[row].name : QString();
}

int GradientListModel::indexFromName(const QString& name) const
{
    for ( int i = 0; i < count(); i++ )
        if ( d->items[i].name == name )
            return i;
    return -1;
}

// For a row that does not exist the stops are empty, and Qt then paints its default black to
// white.
QLinearGradient GradientListModel::gradientBrush(int row) const
{
    return unit_gradient(gradientStops(row));
}

} // namespace color_widgets
