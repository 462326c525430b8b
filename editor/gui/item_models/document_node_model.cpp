#include "document_node_model.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "editor/app/update_batch.hpp"
#include "editor/core/command/property_commands.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/gui/item_models/arrival_runs.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::gui::item_models {

namespace {

bool has_child_list(const model::DocumentNode* node)
{
    for ( const model::BaseProperty* prop : node->properties() )
    {
        const model::PropertyTraits traits = prop->traits();
        if ( traits.type == model::PropertyTraits::Object &&
             traits.has(model::PropertyTraits::List) )
            return true;
    }
    return false;
}

} // namespace

/**
 * The model answers from its own row table, not from the document: inside an app::UpdateBatch the
 * rows that leave stay listed, and the rows that arrive stay unlisted, until the batch ends and
 * they are announced one begin/end per run of neighbouring rows. Only one kind waits at a time:
 * any other change first announces what waits, so the table and the document never differ by
 * more than the waiting rows.
 *
 * Rows are followed as they are first shown: a node's children join the table the first time
 * their count, one of them or one of their indexes is asked for, or the list changes.
 */
class DocumentNodeModel::Private
{
public:
    struct Entry
    {
        model::DocumentNode* parent = nullptr;
        /// Place in the parent's children (document order); checked on use, renumbered when stale.
        int position = -1;
        /// Document order: the view shows them last first. Empty until listed.
        std::vector<model::DocumentNode*> children;
        bool leaving = false;
        /// Whether the children are listed and followed. They are the first time anything
        /// asks about them or they change: a node nobody has opened costs its own row only,
        /// and until it is listed its children in the document are the ones it shows.
        bool listed = false;
    };

    model::Document* document = nullptr;
    /// The lock and group colour of every node, heard of through the document at once rather
    /// than through two connections to each of thousands of nodes.
    QMetaObject::Connection visual_changes;
    /// Changes to the children of rows whose children are not listed, which have no
    /// connections of their own for them.
    QMetaObject::Connection child_changes;
    // Index internal pointers that have no entry stand for no node, so stale indexes are harmless.
    std::unordered_map<model::DocumentNode*, Entry> entries;
    /// Rows that left inside a batch, still listed, in the order they left.
    std::vector<model::DocumentNode*> leaving;
    /// Rows that arrived inside a batch, not yet listed, by their parents.
    ArrivalRuns<model::DocumentNode*, model::DocumentNode*> arriving;
    /// Nodes connected to the model, and those of them whose list of children is. A row that
    /// goes keeps its connections, whose slots look for its row first: a deletion of thousands
    /// of rows would otherwise pass over every signal of each node to take them away, and its
    /// undo make them all again.
    std::unordered_set<model::DocumentNode*> connected;
    std::unordered_set<model::DocumentNode*> children_connected;

    Entry* entry(model::DocumentNode* node)
    {
        auto it = entries.find(node);
        return it == entries.end() ? nullptr : &it->second;
    }

    const Entry* entry(model::DocumentNode* node) const
    {
        auto it = entries.find(node);
        return it == entries.end() ? nullptr : &it->second;
    }

    model::DocumentNode* followed_node(const QModelIndex& index) const
    {
        if ( !document || !index.isValid() )
            return nullptr;
        auto node = static_cast<model::DocumentNode*>(index.internalPointer());
        return entries.count(node) ? node : nullptr;
    }

    /// The node's place among its parent's listed children, or -1.
    int position(model::DocumentNode* node) const
    {
        const Entry* own = entry(node);
        if ( !own )
            return -1;
        const Entry* parent = entry(own->parent);
        if ( !parent )
            return -1;
        const auto& list = parent->children;
        if ( own->position >= 0 && own->position < int(list.size()) && list[own->position] == node )
            return own->position;
        // One pass renumbers every sibling, so a burst of questions after a change costs one.
        int found = -1;
        for ( int i = 0; i < int(list.size()); i++ )
        {
            if ( Entry* sibling = const_cast<Private*>(this)->entry(list[i]) )
                sibling->position = i;
            if ( list[i] == node )
                found = i;
        }
        return found;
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
        forget(d->document->assets());
    for ( model::DocumentNode* node : d->connected )
        disconnect(node, nullptr, this, nullptr);
    d->connected.clear();
    d->children_connected.clear();
    d->entries.clear();
    d->leaving.clear();
    d->arriving.take();
    d->document = document;
    disconnect(d->visual_changes);
    disconnect(d->child_changes);
    if ( document )
    {
        follow(document->assets(), nullptr);
        d->visual_changes =
            connect(document, &model::Document::visual_node_changed, this,
                    [this](model::DocumentNode* node, model::Document::VisualChange change) {
                        if ( change == model::Document::VisualChange::Lock )
                            cell_changed(node, ColumnLocked, {Qt::DecorationRole});
                        else if ( change == model::Document::VisualChange::GroupColor )
                            cell_changed(node, ColumnColor,
                                         {Qt::BackgroundRole, Qt::EditRole, Qt::DisplayRole});
                    });
        d->child_changes =
            connect(document, &model::Document::child_list_changed, this,
                    [this](model::DocumentNode* parent, model::DocumentNode*,
                           model::Document::ChildChange change) {
                        // Nobody has asked for the rows of a node whose children are not listed: only
                        // whether it has any can have changed for the views, which read that again
                        // from its first cell.
                        const Private::Entry* own = d->entry(parent);
                        if ( own && !own->listed && !own->leaving &&
                             change != model::Document::ChildChange::Moved )
                            cell_changed(parent, 0, {});
                    });
    }
    endResetModel();
}

void DocumentNodeModel::cell_changed(model::DocumentNode* node, int column, const QList<int>& roles)
{
    // Only a row the model follows: asking for the index of another would list its ancestors.
    if ( !d->entry(node) )
        return;
    QModelIndex at = node_index(node);
    if ( !at.isValid() )
        return;
    QModelIndex cell = at.siblingAtColumn(column);
    emit dataChanged(cell, cell, roles);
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
    const Private::Entry* own = d->entry(node);
    if ( !own )
    {
        list_ancestors(node);
        own = d->entry(node);
        if ( !own )
            return {};
    }
    if ( own->parent )
    {
        // The kept place, not a search: views ask for the index of every row they hold on
        // each insertion and removal.
        int i = d->position(node);
        if ( i < 0 )
            return {};
        return createIndex(int(d->entry(own->parent)->children.size()) - 1 - i, 0, node);
    }
    if ( node == d->document->assets() )
        return createIndex(0, 0, node);
    return {};
}

bool DocumentNodeModel::has_row(model::DocumentNode* node) const
{
    return d->entry(node) != nullptr;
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
        const auto& list = list_children(parent_node);
        int count = int(list.size());
        if ( row < 0 || row >= count )
            return {};
        return createIndex(row, column, list[count - 1 - row]);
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
    return node_index(d->entry(child_node)->parent);
}

int DocumentNodeModel::rowCount(const QModelIndex& parent) const
{
    if ( !d->document )
        return 0;
    if ( !parent.isValid() )
        return 1;
    model::DocumentNode* parent_node = parent.column() == 0 ? node(parent) : nullptr;
    return parent_node ? int(list_children(parent_node).size()) : 0;
}

bool DocumentNodeModel::hasChildren(const QModelIndex& parent) const
{
    if ( !d->document )
        return false;
    if ( !parent.isValid() )
        return true;
    model::DocumentNode* parent_node = parent.column() == 0 ? node(parent) : nullptr;
    if ( !parent_node )
        return false;
    // Views ask this of every row they show: answered without listing the children.
    const Private::Entry* own = d->entry(parent_node);
    return own->listed || own->leaving ? !own->children.empty()
                                       : parent_node->docnode_child_count() > 0;
}

const std::vector<model::DocumentNode*>&
DocumentNodeModel::list_children(model::DocumentNode* node) const
{
    Private::Entry* own = d->entry(node);
    // A row waiting to leave may be a node being destroyed, which no longer answers for its
    // children: it shows only those it had listed.
    if ( !own->listed && !own->leaving )
    {
        own->listed = true;
        own->children.reserve(node->docnode_child_count());
        for ( int i = 0; i < node->docnode_child_count(); i++ )
            own->children.push_back(node->docnode_child(i));
        // Room for every child at once: a long list would otherwise rehash the table as
        // often as it doubles. Never asked for less than the table has, which would rehash
        // the whole table for each short list.
        const std::size_t needed = d->entries.size() + own->children.size();
        if ( double(needed) > double(d->entries.bucket_count()) * d->entries.max_load_factor() )
            d->entries.reserve(needed);
        // Listing adds no row the views did not already count: it needs no announcement.
        auto self = const_cast<DocumentNodeModel*>(this);
        self->follow_children(node);
        for ( model::DocumentNode* child : std::vector(own->children) )
            self->follow(child, node);
    }
    return d->entry(node)->children;
}

void DocumentNodeModel::list_ancestors(model::DocumentNode* node) const
{
    std::vector<model::DocumentNode*> path;
    model::DocumentNode* followed = node->docnode_parent();
    while ( followed && !d->entry(followed) )
    {
        path.push_back(followed);
        followed = followed->docnode_parent();
    }
    // Not under the document's root, as a node held by an undo command is.
    if ( !followed )
        return;
    list_children(followed);
    for ( auto it = path.rbegin(); it != path.rend() && d->entry(*it); ++it )
        list_children(*it);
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
            if ( visual &&
                 (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::BackgroundRole) )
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
                return model::theme_icon(visual->visible.get() ? QStringLiteral("view-visible")
                                                               : QStringLiteral("view-hidden"));
            break;
        case ColumnLocked:
            if ( visual && role == Qt::DecorationRole )
                return model::theme_icon(visual->locked.get() ? QStringLiteral("object-locked")
                                                              : QStringLiteral("object-unlocked"));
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
    d->document->undo_stack().push(
        new command::SetPropertyValue(property, property->value(), value, true));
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
        case ColumnColor:
            return QAbstractItemModel::tr("Color");
        case ColumnName:
            return QAbstractItemModel::tr("Name");
        case ColumnVisible:
            return QAbstractItemModel::tr("Visible");
        case ColumnLocked:
            return QAbstractItemModel::tr("Locked");
        case ColumnUsers:
            return QAbstractItemModel::tr("#");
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

void DocumentNodeModel::follow(model::DocumentNode* node, model::DocumentNode* parent)
{
    if ( !node )
        return;
    Private::Entry& own = d->entries[node];
    own.parent = parent;
    own.leaving = false;
    own.listed = false;
    own.children.clear();
    // Followed again, as a row that went and came back: its connections are still there.
    if ( !d->connected.insert(node).second )
        return;

    // The document tells of a node's visibility for its ancestors' changes too; the cell
    // shows only its own.
    if ( auto visual = qobject_cast<model::VisualNode*>(node) )
        connect(visual, &model::VisualNode::docnode_visible_changed, this,
                [this, node] { cell_changed(node, ColumnVisible, {Qt::DecorationRole}); });
    connect(node, &model::DocumentNode::name_changed, this, [this, node] {
        cell_changed(node, ColumnName, {Qt::EditRole, Qt::DisplayRole});
    });
    connect(node, &QObject::destroyed, this, [this, node] {
        d->connected.erase(node);
        d->children_connected.erase(node);
        // Waiting rows are numbered by the table, which still lists this one.
        if ( Private::Entry* own = d->entry(node); own && own->leaving )
            announce_leaving();
        d->entries.erase(node);
    });
}

void DocumentNodeModel::follow_children(model::DocumentNode* node)
{
    // A shape with no list of children never announces a change to one, and the rows of a
    // node nobody opened need no announcing: six connections fewer for each of the thousands
    // of rows a long list holds.
    if ( !has_child_list(node) || !d->children_connected.insert(node).second )
        return;
    // Each change lists the children first, as they stand before it. A node whose row went
    // keeps these connections: its changes are nobody's here until its row comes back.
    connect(node, &model::DocumentNode::docnode_child_add_begin, this, [this, node](int row) {
        if ( !d->entry(node) )
            return;
        list_children(node);
        if ( app::UpdateBatch::active() )
        {
            announce_leaving();
            return;
        }
        announce_waiting();
        int count = int(d->entry(node)->children.size());
        beginInsertRows(node_index(node), count - row, count - row);
    });
    connect(node, &model::DocumentNode::docnode_child_add_end, this,
            [this, node](model::DocumentNode* child, int row) {
                if ( !d->entry(node) )
                    return;
                if ( app::UpdateBatch::active() )
                {
                    d->arriving.add(node, row, child);
                    app::UpdateBatch::run(this, 0, [this] { announce_waiting(); });
                    return;
                }
                auto& list = d->entry(node)->children;
                list.insert(list.begin() + std::clamp(row, 0, int(list.size())), child);
                // Followed before views hear of the row, so they can already ask about it.
                follow(child, node);
                endInsertRows();
            });
    connect(node, &model::DocumentNode::docnode_child_remove_begin, this, [this, node](int row) {
        if ( !d->entry(node) )
            return;
        list_children(node);
        if ( app::UpdateBatch::active() )
        {
            announce_arriving();
            return;
        }
        announce_waiting();
        int count = int(d->entry(node)->children.size());
        beginRemoveRows(node_index(node), count - row - 1, count - row - 1);
    });
    connect(node, &model::DocumentNode::docnode_child_remove_end, this,
            [this, node](model::DocumentNode* child, int) {
                if ( !d->entry(node) )
                    return;
                Private::Entry* gone = d->entry(child);
                if ( app::UpdateBatch::active() )
                {
                    if ( gone && !gone->leaving )
                    {
                        gone->leaving = true;
                        d->leaving.push_back(child);
                        app::UpdateBatch::run(this, 0, [this] { announce_waiting(); });
                    }
                    return;
                }
                auto& list = d->entry(node)->children;
                int at = gone ? d->position(child) : -1;
                if ( at >= 0 )
                    list.erase(list.begin() + at);
                forget(child);
                endRemoveRows();
            });
    connect(node, &model::DocumentNode::docnode_child_move_begin, this,
            [this, node](int from, int to) {
                if ( !d->entry(node) )
                    return;
                list_children(node);
                announce_waiting();
                int count = int(d->entry(node)->children.size());
                QModelIndex parent = node_index(node);
                beginMoveRows(parent, count - from - 1, count - from - 1, parent,
                              count - to - (to >= from ? 1 : 0));
            });
    connect(node, &model::DocumentNode::docnode_child_move_end, this, [this, node] {
        if ( !d->entry(node) )
            return;
        // Positions are renumbered on their next use.
        auto& list = d->entry(node)->children;
        list.clear();
        for ( int i = 0; i < node->docnode_child_count(); i++ )
            list.push_back(node->docnode_child(i));
        endMoveRows();
    });
}

void DocumentNodeModel::forget(model::DocumentNode* node)
{
    // From the table, not the node: a node being destroyed no longer answers for its children.
    auto it = d->entries.find(node);
    if ( it == d->entries.end() )
        return;
    std::vector<model::DocumentNode*> children = std::move(it->second.children);
    d->entries.erase(it);
    for ( model::DocumentNode* child : children )
        forget(child);
}

void DocumentNodeModel::announce_waiting()
{
    announce_leaving();
    announce_arriving();
}

void DocumentNodeModel::announce_leaving()
{
    while ( !d->leaving.empty() )
    {
        struct Leaving
        {
            model::DocumentNode* parent;
            int position;
            model::DocumentNode* node;
        };
        std::vector<Leaving> rows;
        rows.reserve(d->leaving.size());
        for ( model::DocumentNode* node : d->leaving )
            if ( Private::Entry* own = d->entry(node); own && own->leaving )
                if ( int at = d->position(node); at >= 0 )
                    rows.push_back({own->parent, at, node});
        d->leaving.clear();
        // Each parent's rows from the end of its list down, so the places below a run hold
        // while it goes.
        std::sort(rows.begin(), rows.end(), [](const Leaving& a, const Leaving& b) {
            return a.parent != b.parent ? std::less<>()(a.parent, b.parent)
                                        : a.position > b.position;
        });
        std::size_t start = 0;
        while ( start < rows.size() )
        {
            std::size_t end = start + 1;
            while ( end < rows.size() && rows[end].parent == rows[start].parent &&
                    rows[end].position == rows[end - 1].position - 1 )
                ++end;
            Private::Entry* parent = d->entry(rows[start].parent);
            // A listener of an earlier run may have changed the table: then what is left is
            // numbered again.
            bool in_place = parent != nullptr;
            for ( std::size_t i = start; in_place && i < end; i++ )
                in_place = rows[i].position < int(parent->children.size()) &&
                           parent->children[rows[i].position] == rows[i].node;
            if ( !in_place )
            {
                for ( std::size_t i = start; i < rows.size(); i++ )
                    d->leaving.push_back(rows[i].node);
                break;
            }
            const int count = int(parent->children.size());
            const int low = rows[end - 1].position;
            const int high = rows[start].position;
            beginRemoveRows(node_index(rows[start].parent), count - 1 - high, count - 1 - low);
            parent->children.erase(parent->children.begin() + low,
                                   parent->children.begin() + high + 1);
            for ( std::size_t i = start; i < end; i++ )
                forget(rows[i].node);
            endRemoveRows();
            start = end;
        }
    }
}

void DocumentNodeModel::announce_arriving()
{
    while ( !d->arriving.empty() )
        for ( const auto& run : d->arriving.take() )
            insert_run(run.parent, run.first, run.children);
}

void DocumentNodeModel::insert_run(model::DocumentNode* parent_node, int first,
                                   const std::deque<model::DocumentNode*>& children)
{
    // A parent that is not listed, or arrived in the same batch, shows its rows from the
    // document when it is listed.
    Private::Entry* parent = d->entry(parent_node);
    if ( !parent || !parent->listed )
        return;
    std::vector<model::DocumentNode*> run;
    run.reserve(children.size());
    for ( model::DocumentNode* child : children )
        if ( !d->entry(child) )
            run.push_back(child);
    if ( run.empty() )
        return;
    auto& list = parent->children;
    const int count = int(list.size());
    const int at = std::clamp(first, 0, count);
    const int length = int(run.size());
    beginInsertRows(node_index(parent_node), count - at, count - at + length - 1);
    list.insert(list.begin() + at, run.begin(), run.end());
    // Followed before views hear of the rows, so they can already ask about them.
    for ( model::DocumentNode* row : run )
        follow(row, parent_node);
    endInsertRows();
}

} // namespace kelvane::gui::item_models
