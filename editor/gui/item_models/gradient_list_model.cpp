/*
 * Presents a flat list of gradients as a Qt table that follows its source through signals.
 * set_defs() binds the model to the list of one assets object, and from then on the begin and end
 * signals of that list are turned into the matching Qt row calls. Each gradient is also watched on
 * its own, so a change to it refreshes a single cell. No gradient is cached: reads and edits go
 * through gradient(), which looks the row up in the list as it stands.
 */
#include "gradient_list_model.hpp"

#include <QBrush>
#include <QLinearGradient>
#include <QSize>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"

namespace kelvane::gui::item_models {

namespace {

// Null assets give a null list, which the callers treat as an empty table. A guarded pointer whose
// object is gone arrives here as null too.
model::GradientColorsList* list_of(const model::Assets* assets)
{
    return assets ? assets->gradient_colors() : nullptr;
}

} // namespace

void GradientListModel::set_defs(model::Assets* assets)
{
    beginResetModel();
    // Has to run before defs is replaced, as it finds the old list and its gradients through defs.
    unfollow_all();
    defs = assets;
    if ( auto list = list_of(assets) )
    {
        connect(list, &model::DocumentNode::docnode_child_add_begin, this,
                &GradientListModel::on_add_begin);
        connect(list, &model::DocumentNode::docnode_child_add_end, this,
                &GradientListModel::on_add_end);
        connect(list, &model::DocumentNode::docnode_child_remove_begin, this,
                &GradientListModel::on_remove_begin);
        connect(list, &model::DocumentNode::docnode_child_remove_end, this,
                &GradientListModel::on_remove_end);
        connect(list, &model::DocumentNode::docnode_child_move_begin, this,
                &GradientListModel::on_move_begin);
        connect(list, &model::DocumentNode::docnode_child_move_end, this,
                &GradientListModel::on_move_end);
        // Gradients already in the list announce no addition, so they are followed here; later
        // ones are followed by on_add_end().
        for ( int i = 0; i < list->values.size(); i++ )
            follow(list->values[i]);
    }
    endResetModel();
}

void GradientListModel::unfollow_all()
{
    auto list = list_of(defs);
    if ( !list )
        return;
    // With null for signal and slot, this drops every connection from the list to this model, and
    // leaves those to other receivers alone.
    disconnect(list, nullptr, this, nullptr);
    for ( int i = 0; i < list->values.size(); i++ )
        disconnect(list->values[i], nullptr, this, nullptr);
}

// The lambdas hold the gradient, not its row: rows shift as others are added, removed or moved, so
// the row is looked up when a signal comes. Having this as context lets the disconnect calls find
// them.
void GradientListModel::follow(model::GradientColors* gradient)
{
    connect(gradient, &model::DocumentNode::name_changed, this, [this, gradient] {
        cell_changed(gradient, ColumnName, {Qt::DisplayRole, Qt::EditRole});
    });
    connect(gradient, &model::GradientColors::colors_changed, this, [this, gradient] {
        cell_changed(gradient, ColumnGradient, {Qt::DisplayRole, Qt::EditRole});
    });
    connect(gradient, &model::DocumentNode::users_changed, this,
            [this, gradient] { cell_changed(gradient, ColumnUsers, {Qt::DisplayRole}); });
}

void GradientListModel::cell_changed(model::GradientColors* gradient, int column,
                                     const QList<int>& roles)
{
    QModelIndex row = gradient_to_index(gradient);
    // A gradient that is not in the list has no cell to refresh.
    if ( !row.isValid() )
        return;
    QModelIndex cell = row.siblingAtColumn(column);
    emit dataChanged(cell, cell, roles);
}

model::GradientColors* GradientListModel::gradient(const QModelIndex& index) const
{
    auto list = list_of(defs);
    if ( !list || !index.isValid() || index.row() < 0 || index.row() >= list->values.size() )
        return nullptr;
    // The row counts in the list as it is now, so an index kept across a removal may give another
    // gradient, or null past the end.
    return list->values[index.row()];
}

QModelIndex GradientListModel::gradient_to_index(model::GradientColors* gradient) const
{
    auto list = list_of(defs);
    if ( !list || !gradient )
        return {};
    int row = list->values.find_index(gradient);
    return row < 0 ? QModelIndex() : index(row, 0);
}

int GradientListModel::rowCount(const QModelIndex& parent) const
{
    auto list = list_of(defs);
    // A valid parent is a cell, and cells of a table have no children.
    return list && !parent.isValid() ? list->values.size() : 0;
}

int GradientListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GradientListModel::data(const QModelIndex& index, int role) const
{
    model::GradientColors* colors = gradient(index);
    if ( !colors )
        return {};
    switch ( index.column() )
    {
        case ColumnGradient:
            if ( role == Qt::DisplayRole || role == Qt::EditRole )
            {
                QLinearGradient preview(0, 0, 1, 0);
                preview.setStops(colors->colors.get());
                return QBrush(preview);
            }
            if ( role == Qt::SizeHintRole )
                return QSize(128, 32);
            break;
        case ColumnName:
            if ( role == Qt::DisplayRole )
                return colors->object_name();
            // An editor starts from the stored name, while the display takes object_name().
            if ( role == Qt::EditRole )
                return colors->name.get();
            break;
        case ColumnUsers:
            if ( role == Qt::DisplayRole )
                return int(colors->users().size());
            break;
    }
    return {};
}

bool GradientListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Any role but EditRole leaves this null and is refused like an invalid index.
    model::GradientColors* colors = role == Qt::EditRole ? gradient(index) : nullptr;
    if ( !colors )
        return false;
    if ( index.column() == ColumnGradient )
    {
        QBrush brush = value.value<QBrush>();
        // A plain colour brush has no gradient, so it is refused and the stops stay as they were.
        if ( !brush.gradient() )
            return false;
        // Only the stops are kept; the brush's gradient type and geometry are dropped. No
        // dataChanged is sent from here: it comes through the signals connected in follow().
        return colors->colors.set_undoable(QVariant::fromValue(brush.gradient()->stops()), true);
    }
    if ( index.column() == ColumnName )
        return colors->name.set_undoable(value, true);
    return false;
}

Qt::ItemFlags GradientListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if ( index.column() == ColumnGradient || index.column() == ColumnName )
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant GradientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole) )
        return {};
    switch ( section )
    {
        case ColumnGradient:
            return tr("Gradient");
        case ColumnName:
            return tr("Name");
        case ColumnUsers:
            return role == Qt::DisplayRole ? tr("#") : tr("Number of users");
    }
    return {};
}

void GradientListModel::on_add_begin(int row)
{
    beginInsertRows({}, row, row);
}

void GradientListModel::on_add_end(model::DocumentNode* node)
{
    if ( auto colors = qobject_cast<model::GradientColors*>(node) )
        follow(colors);
    endInsertRows();
}

void GradientListModel::on_remove_begin(int row)
{
    beginRemoveRows({}, row, row);
}

void GradientListModel::on_remove_end(model::DocumentNode* node)
{
    // Without this, a gradient put back later would be followed twice and refresh its cells twice
    // for each change.
    if ( node )
        disconnect(node, nullptr, this, nullptr);
    endRemoveRows();
}

void GradientListModel::on_move_begin(int from, int to)
{
    // Qt wants the row to insert before, counted while the moved row is still in place. Moving 1
    // to 3 therefore passes 4, while moving 3 to 1 passes 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
}

void GradientListModel::on_move_end(model::DocumentNode*, int, int)
{
    endMoveRows();
}

} // namespace kelvane::gui::item_models
