#include "document_node_model.hpp"

#include <unordered_set>

#include "editor/core/command/property_commands.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::gui::item_models {

class DocumentNodeModel::Private
{
public:
    model::Document* document = nullptr;
    // Index internal pointers not in this set stand for no node, so stale indexes are harmless.
    std::unordered_set<model::DocumentNode*> followed;

    model::DocumentNode* followed_node(const QModelIndex& index) const
    {
        if ( !document || !index.isValid() )
            return nullptr;
        auto node = static_cast<model::DocumentNode*>(index.internalPointer());
        return followed.count(node) ? node : nullptr;
    }
};

DocumentNodeModel::DocumentNodeModel(QObject* parent)
    : DocumentModelBase(parent), d(std::make_unique<Private>())
{}

DocumentNodeModel::~DocumentNodeModel() = default;

void DocumentNodeModel::set_document(model::Document* document)
{
    beginResetModel();
    if ( d->document )
        disconnect_node(d->document->assets());
    d->document = document;
    if ( document )
        connect_node(document->assets());
    endResetModel();
}

void DocumentNodeModel::clear_document()
{
    set_document(nullptr);
}

model::Document* DocumentNodeModel::document() const
{
    return d->document;
}

model::DocumentNode* DocumentNodeModel::node(const QModelIndex& index) const
{
    return d->followed_node(index);
}

model::VisualNode* DocumentNodeModel::visual_node(const QModelIndex& index) const
{
    return qobject_cast<model::VisualNode*>(node(index));
}

QModelIndex DocumentNodeModel::node_index(model::DocumentNode* node) const
{
    if ( !node || !d->document )
        return {};
    if ( model::DocumentNode* parent = node->docnode_parent() )
    {
        // The place the parent keeps for its child, not a search: views ask for the index of
        // every row they hold on each insertion and removal.
        int i = parent->docnode_child_index(node);
        if ( i < 0 )
            return {};
        return createIndex(parent->docnode_child_count() - 1 - i, 0, node);
    }
    if ( node == d->document->assets() )
        return createIndex(0, 0, node);
    return {};
}

QModelIndex DocumentNodeModel::index(int row, int column, const QModelIndex& parent) const
{
    if ( !d->document )
        return {};
    if ( parent.isValid() )
    {
        // Only the first column has children, as views and the model tester expect.
        model::DocumentNode* parent_node = parent.column() == 0 ? node(parent) : nullptr;
        if ( !parent_node )
            return {};
        int count = parent_node->docnode_child_count();
        if ( row < 0 || row >= count )
            return {};
        return createIndex(row, column, parent_node->docnode_child(count - 1 - row));
    }
    if ( row == 0 )
        return createIndex(0, column, d->document->assets());
    return {};
}

QModelIndex DocumentNodeModel::parent(const QModelIndex& child) const
{
    model::DocumentNode* child_node = node(child);
    if ( !child_node )
        return {};
    return node_index(child_node->docnode_parent());
}

int DocumentNodeModel::rowCount(const QModelIndex& parent) const
{
    if ( !d->document )
        return 0;
    if ( !parent.isValid() )
        return 1;
    model::DocumentNode* parent_node = parent.column() == 0 ? node(parent) : nullptr;
    return parent_node ? parent_node->docnode_child_count() : 0;
}

int DocumentNodeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant DocumentNodeModel::data(const QModelIndex& index, int role) const
{
    model::DocumentNode* n = node(index);
    if ( !n )
        return {};
    if ( role == Qt::UserRole )
        return QVariant::fromValue(n->uuid.get());

    auto visual = qobject_cast<model::VisualNode*>(n);
    switch ( index.column() )
    {
        case ColumnColor:
            if ( visual && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::BackgroundRole) )
                return visual->docnode_group_color();
            break;
        case ColumnName:
            if ( role == Qt::DisplayRole || role == Qt::EditRole )
                return n->object_name();
            if ( role == Qt::DecorationRole )
                return n->tree_icon();
            break;
        case ColumnVisible:
            if ( visual && role == Qt::DecorationRole )
                return QIcon::fromTheme(visual->visible.get() ? QStringLiteral("view-visible") : QStringLiteral("view-hidden"));
            break;
        case ColumnLocked:
            if ( visual && role == Qt::DecorationRole )
                return QIcon::fromTheme(visual->locked.get() ? QStringLiteral("object-locked") : QStringLiteral("object-unlocked"));
            break;
        case ColumnUsers:
            if ( role == Qt::DisplayRole )
                return int(n->users().size());
            break;
    }
    return {};
}

bool DocumentNodeModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    model::DocumentNode* n = node(index);
    if ( !n )
        return false;
    model::BaseProperty* property = nullptr;
    if ( index.column() == ColumnName )
        property = &n->name;
    else if ( index.column() == ColumnColor )
        if ( auto visual = qobject_cast<model::VisualNode*>(n) )
            property = &visual->group_color;
    if ( !property )
        return false;
    d->document->undo_stack().push(new command::SetPropertyValue(property, property->value(), value, true));
    return true;
}

Qt::ItemFlags DocumentNodeModel::flags(const QModelIndex& index) const
{
    if ( !d->document )
        return {};
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if ( index.column() == ColumnColor || index.column() == ColumnName )
        flags |= Qt::ItemIsEditable;
    model::VisualNode* visual = visual_node(index);
    if ( visual && !visual->docnode_locked_recursive() )
    {
        flags |= Qt::ItemIsDragEnabled;
        if ( visual->get_property(QStringLiteral("shapes")) )
            flags |= Qt::ItemIsDropEnabled;
    }
    return flags;
}

QVariant DocumentNodeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( orientation != Qt::Horizontal || role != Qt::DisplayRole )
        return {};
    switch ( section )
    {
        case ColumnColor: return QAbstractItemModel::tr("Color");
        case ColumnName: return QAbstractItemModel::tr("Name");
        case ColumnVisible: return QAbstractItemModel::tr("Visible");
        case ColumnLocked: return QAbstractItemModel::tr("Locked");
        case ColumnUsers: return QAbstractItemModel::tr("#");
    }
    return {};
}

bool DocumentNodeModel::removeRows(int, int, const QModelIndex&)
{
    return false;
}

bool DocumentNodeModel::moveRows(const QModelIndex&, int, int, const QModelIndex&, int)
{
    return false;
}

void DocumentNodeModel::connect_node(model::DocumentNode* node)
{
    if ( !node )
        return;
    d->followed.insert(node);

    auto cell_changed = [this, node](int column, const QList<int>& roles) {
        QModelIndex at = node_index(node);
        if ( !at.isValid() )
            return;
        QModelIndex cell = at.siblingAtColumn(column);
        emit dataChanged(cell, cell, roles);
    };

    connect(node, &model::DocumentNode::docnode_child_add_begin, this, [this, node](int row) {
        int count = node->docnode_child_count();
        beginInsertRows(node_index(node), count - row, count - row);
    });
    connect(node, &model::DocumentNode::docnode_child_add_end, this, [this](model::DocumentNode* child, int) {
        // Followed before views hear of the row, so they can already ask about it.
        connect_node(child);
        endInsertRows();
    });
    connect(node, &model::DocumentNode::docnode_child_remove_begin, this, [this, node](int row) {
        int count = node->docnode_child_count();
        beginRemoveRows(node_index(node), count - row - 1, count - row - 1);
    });
    connect(node, &model::DocumentNode::docnode_child_remove_end, this, [this](model::DocumentNode* child, int) {
        endRemoveRows();
        disconnect_node(child);
    });
    if ( auto visual = qobject_cast<model::VisualNode*>(node) )
    {
        connect(visual, &model::VisualNode::docnode_visible_changed, this, [cell_changed] {
            cell_changed(ColumnVisible, {Qt::DecorationRole});
        });
        connect(visual, &model::VisualNode::docnode_locked_changed, this, [cell_changed] {
            cell_changed(ColumnLocked, {Qt::DecorationRole});
        });
        connect(visual, &model::VisualNode::docnode_group_color_changed, this, [cell_changed] {
            cell_changed(ColumnColor, {Qt::BackgroundRole, Qt::EditRole, Qt::DisplayRole});
        });
    }
    connect(node, &model::DocumentNode::name_changed, this, [cell_changed] {
        cell_changed(ColumnName, {Qt::EditRole, Qt::DisplayRole});
    });
    connect(node, &model::DocumentNode::docnode_child_move_begin, this, [this, node](int from, int to) {
        int count = node->docnode_child_count();
        QModelIndex parent = node_index(node);
        beginMoveRows(parent, count - from - 1, count - from - 1, parent, count - to - (to >= from ? 1 : 0));
    });
    connect(node, &model::DocumentNode::docnode_child_move_end, this, [this] { endMoveRows(); });

    for ( int i = 0; i < node->docnode_child_count(); i++ )
        connect_node(node->docnode_child(i));

    connect(node, &QObject::destroyed, this, [this, node] { d->followed.erase(node); });
}

void DocumentNodeModel::disconnect_node(model::DocumentNode* node)
{
    if ( !node )
        return;
    d->followed.erase(node);
    disconnect(node, nullptr, this, nullptr);
    for ( int i = 0; i < node->docnode_child_count(); i++ )
        disconnect_node(node->docnode_child(i));
}

} // namespace kelvane::gui::item_models
