/*
 * Builds and serves the rows of a five-column tree that starts at the document's assets. A
 * document reset subscribes to group colour changes and adds the assets root. Rows below an object
 * are made lazily through on_connect(), which sorts each property by its traits into a row, a
 * nested object or the followed child list. From then on the child signals of each list holder
 * insert, drop and move rows, while property changes refresh single cells. The item functions turn
 * an index back into its row and choose by column, and a top-level layer's value cell stands for
 * its parent reference throughout.
 */
#include "property_model_full.hpp"

#include <QApplication>
#include <QIcon>
#include <QPalette>

#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/asset.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/visual_node.hpp"
#include "property_model_private.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::gui::item_models {

using model::PropertyTraits;

namespace {

// Gives the object a property's value points to, or null when the value is no QObject pointer, is
// a null pointer, or points to something other than a model::Object.
model::Object* held_object(const model::BaseProperty* prop)
{
    QVariant value = prop->value();
    // The metatype flag tells pointers to QObject classes from plain values such as numbers, so
    // only the former are unpacked as an object.
    if ( !value.metaType().flags().testFlag(QMetaType::PointerToQObject) )
        return nullptr;
    return qobject_cast<model::Object*>(value.value<QObject*>());
}

bool is_object_list(const PropertyTraits& traits)
{
    return traits.type == PropertyTraits::Object && traits.has(PropertyTraits::List);
}

/// The layer whose value cell shows its parent layer instead of a property of its own.
model::Layer* top_level_layer(model::VisualNode* node)
{
    // qobject_cast passes null through, so rows without a visual node can be handed in unchecked.
    auto layer = qobject_cast<model::Layer*>(node);
    return layer && layer->is_top_level() ? layer : nullptr;
}

} // namespace

// Decides which properties become rows and keeps the child lists in step with the document.
// Because rows are filled lazily, on_connect() may run long after the object's own row exists;
// what that row needs earlier belongs in on_row_made().
class PropertyModelFull::Private : public PropertyModelBase::Private
{
public:
    Private() { fill_lazily = true; }

    /// One cell of a node's own row changed.
    void refresh_cell(model::Object* object, int column, const QList<int>& roles)
    {
        // Only a row that exists: one not made yet is shown as it stands when it is.
        auto row = objects.find(object);
        if ( row == objects.end() )
            return;
        // The table holds ids rather than indexes, so the index is worked out afresh from where
        // the row stands now.
        QModelIndex index = model->index_by_id(row->second, 0);
        if ( !index.isValid() )
            return;
        index = index.siblingAtColumn(column);
        emit model->dataChanged(index, index, roles);
    }

    // With several object lists the last one wins, as it does in on_connect(); the two must agree,
    // or the row would change its property once it is filled.
    void on_row_made(Subtree* row) override
    {
        // A node's own row is the row of its list of children, shown at once: its line in
        // the timeline is made from it before its rows are.
        if ( qobject_cast<model::DocumentNode*>(row->object) && !row->prop )
            for ( model::BaseProperty* prop : row->object->properties() )
                if ( is_object_list(prop->traits()) )
                    row->prop = prop;
    }

    /// The group colour follows the node's parents, so it has a signal of its own, heard of
    /// for every node at once through the document; the name, visibility and lock are the
    /// node's own properties, heard of through the connection every object row has for its
    /// properties.
    void follow_group_colors()
    {
        // This runs at every document reset, so the former connection is cut first; otherwise the
        // previous document would go on refreshing cells here. Disconnecting a connection that was
        // never made does nothing.
        QObject::disconnect(group_colors);
        if ( !document )
            return;
        group_colors = QObject::connect(
            document, &model::Document::visual_node_changed, model,
            [this](model::DocumentNode* node, model::Document::VisualChange change) {
                if ( change == model::Document::VisualChange::GroupColor )
                    refresh_cell(node, ColumnColor,
                                 {Qt::BackgroundRole, Qt::EditRole, Qt::DisplayRole});
            });
    }

    QMetaObject::Connection group_colors;

    // Properties are recognised by address, as members of the object itself, so a property of the
    // same name on another object cannot match. The name is checked for every document node,
    // visibility and lock only for visual nodes, as only these have them.
    void on_object_property_changed(const model::BaseProperty* prop) override
    {
        model::Object* object = prop->object();
        // Changes are also reported for followed objects without a row, which have no cell to
        // refresh.
        if ( !objects.count(object) )
            return;
        auto node = qobject_cast<model::DocumentNode*>(object);
        if ( !node )
            return;
        if ( prop == &node->name )
            return refresh_cell(node, ColumnName, {Qt::EditRole, Qt::DisplayRole});
        auto visual = qobject_cast<model::VisualNode*>(node);
        if ( visual && prop == &visual->visible )
            refresh_cell(visual, ColumnVisible, {Qt::DecorationRole});
        else if ( visual && prop == &visual->locked )
            refresh_cell(visual, ColumnLocked, {Qt::DecorationRole});
    }

    // Makes the rows below an object in two steps: the loop adds the property rows, and only then
    // are the items of its child list added. The list's offset is taken from the number of
    // children present at that moment, so the steps cannot be swapped.
    void on_connect(model::Object* object, Subtree* row, bool insert_rows,
                    ReferenceRegistry* registry) override
    {
        auto node = qobject_cast<model::DocumentNode*>(object);
        bool is_assets = document && object == document->assets();
        model::BaseProperty* object_list = nullptr;

        for ( model::BaseProperty* prop : object->properties() )
        {
            PropertyTraits traits = prop->traits();
            if ( is_object_list(traits) )
            {
                // Only noted here, since later properties may still add rows. An object list on
                // something that is not a document node is passed over without a row.
                if ( node )
                    object_list = prop;
            }
            else if ( traits.type == PropertyTraits::Object )
            {
                connect_held_object(prop, row, insert_rows, registry, is_assets);
            }
            else if ( traits.type == PropertyTraits::Reference )
            {
                // The parent reference gets no row: a top-level layer shows it in its own value
                // cell.
                if ( prop->name() == QLatin1String("parent") )
                    continue;
                Subtree* prop_row = add_property(prop, row->id, insert_rows, registry);
                model::Object* held = held_object(prop);
                // The reference's row exists even while it points to nothing. A referenced asset
                // shows its properties below that row, except for a composition reference, which
                // stays a single row. The class test goes by the full name as a string, so
                // renaming or moving the class would make it fail silently.
                if ( prop->name() != QLatin1String("composition") && held &&
                     held->inherits("kelvane::model::Asset") )
                    connect_subobject(held, prop_row, insert_rows);
            }
            else if ( traits.has(PropertyTraits::Visual) && !traits.has(PropertyTraits::Hidden) )
            {
                add_property(prop, row->id, insert_rows, registry);
            }
        }

        if ( node && object_list )
        {
            // The object's row now answers for the list, so its value cell and flags are those of
            // the list property.
            row->prop = object_list;
            on_connect_object_list(row, node, object_list);
        }
    }

    // Places the object owned by a property in one of three ways: each list of the assets gets a
    // row with its items below, a transform gets a row with its properties below, and other
    // objects put their properties straight into the owner's row. Three classes are left out and
    // show nothing.
    void connect_held_object(model::BaseProperty* prop, Subtree* row, bool insert_rows,
                             ReferenceRegistry* registry, bool is_assets)
    {
        model::Object* held = held_object(prop);
        if ( !held )
            return;
        if ( is_assets )
        {
            Subtree* list_row = add_property(prop, row->id, insert_rows, registry);
            auto list_node = qobject_cast<model::DocumentNode*>(held);
            model::BaseProperty* values = held->get_property(QStringLiteral("values"));
            if ( list_node && values )
                on_connect_object_list(list_row, list_node, values);
        }
        else if ( prop->name() == QLatin1String("transform") )
        {
            Subtree* prop_row = add_property(prop, row->id, insert_rows, registry);
            connect_subobject(held, prop_row, insert_rows);
        }
        else if ( !held->inherits("kelvane::model::AnimationContainer") &&
                  !held->inherits("kelvane::model::StretchableTime") &&
                  !held->inherits("kelvane::model::MaskSettings") )
        {
            connect_subobject(held, row, insert_rows);
        }
    }

    // Looks the row up by id each time, as the signal connections can outlive the row; null means
    // the holder's list is not shown now.
    Subtree* list_row(const QObject* holder) const
    {
        auto it = list_rows.find(holder);
        return it == list_rows.end() ? nullptr : node(it->second);
    }

    // Adds the current items of the list below the row and follows the holder for later changes.
    // The row must already have all its property rows.
    void on_connect_object_list(Subtree* row, model::DocumentNode* holder,
                                model::BaseProperty* list)
    {
        // Both fields must be set before the first item is added, since they define how view rows
        // map to places in children. With two property rows and a list A, B, C, the offset is 2,
        // children ends in A, B, C, and the view shows C, B, A at rows 2, 3 and 4.
        row->list_offset = int(row->children.size());
        row->items_reversed = true;
        const QVariantList items = list->value().toList();
        for ( const QVariant& value : items )
        {
            auto item = qobject_cast<model::Object*>(value.value<QObject*>());
            if ( !item )
                continue;
            // Each item goes above the ones before it, at the end of the kept order.
            connect_recursive(add_node(object_record(item, row->id), row->list_offset), false,
                              true);
        }

        list_rows[holder] = row->id;
        // The key is a bare address, so it has to go with the holder; a new object at the same
        // address would otherwise find this row.
        QObject::connect(holder, &QObject::destroyed, model,
                         [this, holder] { list_rows.erase(holder); });
        QObject::connect(holder, &model::DocumentNode::docnode_child_add_end, model,
                         [this, holder](model::DocumentNode* child, int index) {
                             if ( Subtree* row = list_row(holder) )
                                 item_arrived(row, child, index);
                         });
        // The child is found through its own row rather than by its index, and nothing happens if
        // it has none.
        QObject::connect(holder, &model::DocumentNode::docnode_child_remove_end, model,
                         [this](model::DocumentNode* child, int) {
                             auto it = objects.find(child);
                             if ( it != objects.end() )
                                 if ( Subtree* child_row = node(it->second) )
                                     row_left(child_row);
                         });
        QObject::connect(holder, &model::DocumentNode::docnode_child_move_begin, model,
                         [this, holder](int from, int to) { move_child(holder, from, to); });
    }

    // Turns a move within the list into a move of view rows. As the last item is shown first, item
    // i of n stands at view row n + list_offset - i - 1.
    void move_child(model::DocumentNode* holder, int from, int to)
    {
        Subtree* row = list_row(holder);
        if ( !row )
            return;
        int n = holder->docnode_child_count();
        // With 4 children and 2 property rows, moving item 0 to 3 gives source 4 + 2 - 0 - 1 = 5
        // and dest 4 + 2 - 3 - 1 = 2: from the bottom of the list to its top.
        int source = n + row->list_offset - from - 1;
        int dest = n + row->list_offset - to - 1;
        // An index beyond the last child would come out among the property rows, which must not
        // move.
        if ( source < row->list_offset || dest < row->list_offset )
            return;
        move_child_row(row, source, dest);
    }
};

PropertyModelFull::PropertyModelFull(QObject* parent)
    : PropertyModelBase(std::make_unique<Private>(), parent)
{}

PropertyModelBase::Private* PropertyModelFull::dd() const
{
    return d.get();
}

void PropertyModelFull::on_document_reset()
{
    // The cast holds because the constructor always passes this class's own Private. It is called
    // without a document too, to drop the old connection.
    static_cast<Private*>(d.get())->follow_group_colors();
    if ( d->document )
        d->add_object(d->document->assets(), nullptr, false);
}

int PropertyModelFull::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

Qt::ItemFlags PropertyModelFull::flags(const QModelIndex& index) const
{
    auto row = d->node_from_index(index);
    if ( !row )
        return {};

    Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A lock on the node or above it takes away only dragging and dropping; whether a cell can be
    // edited is decided by column below.
    if ( row->visual_node && !row->visual_node->docnode_locked_recursive() )
    {
        base |= Qt::ItemIsDragEnabled;
        if ( row->visual_node->has(QStringLiteral("shapes")) )
            base |= Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags editable = base | Qt::ItemIsEditable;

    switch ( index.column() )
    {
        case ColumnName:
        case ColumnColor:
            return row->visual_node ? editable : base;
        case ColumnVisible:
        case ColumnLocked:
            return base;
        case ColumnValue:
            if ( top_level_layer(row->visual_node) )
                return editable;
            if ( row->prop )
            {
                PropertyTraits traits = row->prop->traits();
                // The comparison relies on the order of the type enumerators: types declared
                // before Reference are not editable here. A Bool gets a check box in place of an
                // editor, and lists and read-only properties keep the base flags.
                if ( !traits.has(PropertyTraits::List) && !traits.has(PropertyTraits::ReadOnly) &&
                     traits.type >= PropertyTraits::Reference )
                    return traits.type == PropertyTraits::Bool ? base | Qt::ItemIsUserCheckable
                                                               : editable;
            }
            return base;
        default:
            return {};
    }
}

QVariant PropertyModelFull::data(const QModelIndex& index, int role) const
{
    auto row = d->node_from_index(index);
    if ( !row )
        return {};

    switch ( index.column() )
    {
        case ColumnName:
            return d->data_name(row, role);
        case ColumnValue:
            if ( model::Layer* layer = top_level_layer(row->visual_node) )
            {
                if ( role == Qt::ToolTipRole )
                    return tr("Parent Layer");
                // Without a parent only the text and its colour are replaced; other roles, such as
                // the edit role, still go to the parent property below.
                if ( !layer->parent.get() )
                {
                    if ( role == Qt::DisplayRole )
                        return tr("(No Parent)");
                    if ( role == Qt::ForegroundRole )
                        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
                }
                return d->data_value(&layer->parent, nullptr, role);
            }
            return d->data_value(row, role);
        case ColumnColor:
            // This reads the node's effective colour, while setData() writes its own group_color
            // property.
            if ( row->visual_node && (role == Qt::DisplayRole || role == Qt::EditRole) )
                return row->visual_node->docnode_group_color();
            return {};
        case ColumnVisible:
            if ( row->visual_node && role == Qt::DecorationRole )
                return model::theme_icon(row->visual_node->visible.get()
                                             ? QStringLiteral("view-visible")
                                             : QStringLiteral("view-hidden"));
            return {};
        case ColumnLocked:
            if ( row->visual_node && role == Qt::DecorationRole )
                return model::theme_icon(row->visual_node->locked.get()
                                             ? QStringLiteral("object-locked")
                                             : QStringLiteral("object-unlocked"));
            return {};
        default:
            return {};
    }
}

// Edits go through the undoable setters, and their result is returned to the view. No dataChanged
// is sent from here: the name and colour cells are refreshed by the change notifications that
// Private follows.
bool PropertyModelFull::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto row = d->node_from_index(index);
    if ( !row )
        return false;

    switch ( index.column() )
    {
        case ColumnName:
            if ( row->visual_node && role == Qt::EditRole )
                return row->visual_node->name.set_undoable(value, true);
            return false;
        case ColumnColor:
            if ( row->visual_node && role == Qt::EditRole )
                return row->visual_node->group_color.set_undoable(value, true);
            return false;
        case ColumnValue:
            // Has to make the same choice as data() and flags(), so that an edit lands on the
            // parent reference the cell shows.
            if ( model::Layer* layer = top_level_layer(row->visual_node) )
                return d->set_prop_data(&layer->parent, value, role);
            return d->set_prop_data(row, value, role);
        default:
            return false;
    }
}

// The first two columns have a text title; the other three give their names only as tooltips.
QVariant PropertyModelFull::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( orientation != Qt::Horizontal )
        return {};
    if ( role == Qt::DisplayRole )
    {
        if ( section == ColumnName )
            return tr("Name");
        if ( section == ColumnValue )
            return tr("Value");
    }
    else if ( role == Qt::ToolTipRole )
    {
        if ( section == ColumnColor )
            return tr("Group Color");
        if ( section == ColumnVisible )
            return tr("Visible");
        if ( section == ColumnLocked )
            return tr("Locked");
    }
    return {};
}

// Gives the node that takes the drop and the place among its list items, counted in view order
// from the top. A null node means nothing can be dropped there.
std::pair<model::VisualNode*, int> PropertyModelFull::drop_position(const QModelIndex& parent,
                                                                    int row, int) const
{
    auto parent_row = d->node_from_index(parent);
    if ( !parent_row || !parent_row->visual_node )
        return {nullptr, 0};
    // The place among the children counts the property rows, made with the rows below.
    d->fill(parent_row);
    if ( row == -1 )
        return {parent_row->visual_node, parent_row->list_offset};
    // With 3 property rows, view row 5 is place 2 of the list, while row 1 gives -2, lies among
    // the properties and is refused.
    int position = row - parent_row->list_offset;
    if ( position < 0 )
        return {nullptr, 0};
    return {parent_row->visual_node, position};
}

} // namespace kelvane::gui::item_models
