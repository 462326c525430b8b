/*
 * Keeps a tree of rows for a document's objects and properties and answers Qt's item model calls
 * from it, names in column 0 and values in column 1. rows_by_id owns the rows, child lists point
 * into it, and an index carries a row's id, so an index to a removed row resolves to null. Object
 * signals refresh values or add and drop rows; during an update batch, arrivals and removals wait
 * and are then announced as runs of neighbouring rows. Flushing those can free rows, so a method
 * that flushes should look its row up by id again. Rows below an object may also be made lazily,
 * when a view or a lookup needs them.
 */
#include "property_model_base.hpp"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>

#include "editor/app/application.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/property.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/gui/item_models/enum_labels.hpp"
#include "property_model_private.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::gui::item_models {

using Subtree = PropertyModelBase::Private::Subtree;
using model::PropertyTraits;

namespace {

QIcon data_icon(const QString& name)
{
    if ( auto app = app::ApplicationCore::instance() )
        return QIcon(app->data_file(name));
    return {};
}

QColor disabled_text_color()
{
    return QApplication::palette().brush(QPalette::Disabled, QPalette::Text).color();
}

// The type flag is tested before converting, so a variant holding anything but a QObject pointer
// gives null.
QObject* variant_object(const QVariant& value)
{
    if ( !value.isValid() || !value.metaType().flags().testFlag(QMetaType::PointerToQObject) )
        return nullptr;
    return value.value<QObject*>();
}

/// The keyframe status icon and colour of an animated property at its current time.
QVariant keyframe_status(const model::AnimatableBase* anim, int role)
{
    const char* icon;
    QColor color;
    if ( anim->keyframe_count() == 0 )
    {
        icon = "not-animated";
        color = QColor::fromHsv(0, 0, 120);
    }
    else if ( anim->value_mismatch() )
    {
        icon = "mismatch";
        color = QColor::fromHsv(29, 180, 149);
    }
    else
    {
        // A negative keyframe index is raised to 0, so the first keyframe is compared. The "key"
        // status needs its time to equal the current time exactly; anything else counts as between
        // keyframes.
        const model::KeyframeBase* kf =
            anim->keyframe(std::max(0, anim->keyframe_index(anim->time())));
        if ( kf->time() == anim->time() )
        {
            icon = "key";
            color = QColor::fromHsv(51, 171, 133);
        }
        else
        {
            icon = "tween";
            color = QColor::fromHsv(100, 167, 127);
        }
    }
    if ( role == Qt::DecorationRole )
        return data_icon(QStringLiteral("images/keyframe/status/%1.svg").arg(QLatin1String(icon)));
    return color;
}

// Gives an invalid variant for any property that is not an animated float, so the caller needs no
// check of its own.
QVariant float_bound(const model::BaseProperty* property, bool maximum)
{
    auto animated = dynamic_cast<const model::AnimatedProperty<float>*>(property);
    if ( !animated )
        return {};
    return maximum ? animated->max() : animated->min();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Row table

PropertyModelBase::Private::~Private() = default;

// A null parent stands for the top level, here and in the other methods that take a parent row.
// The list returned is the live one, open to change even through a const row.
std::vector<Subtree*>& PropertyModelBase::Private::siblings(const Subtree* parent)
{
    return parent ? const_cast<Subtree*>(parent)->children : roots;
}

// Rows are held by unique_ptr, so their addresses stay put when the table grows. The parent must
// already be stored, because its pointer is looked up here once and kept. Parent id 0 finds no
// row, which marks a top-level row.
Subtree* PropertyModelBase::Private::store_row(Subtree&& record)
{
    quint64 id = id_counter++;
    if ( rows_by_id.size() <= id )
        rows_by_id.resize(id + 1);
    rows_by_id[id] = std::make_unique<Subtree>(std::move(record));
    Subtree* stored = rows_by_id[id].get();
    stored->id = id;
    stored->parent_row = node(stored->parent);
    return stored;
}

// Only the slot is emptied; the id is not handed out again until clear() restarts the counter. The
// caller has to take the pointer out of the sibling list, since the row is freed here.
void PropertyModelBase::Private::erase_row(quint64 id)
{
    if ( id < rows_by_id.size() )
        rows_by_id[id].reset();
}

Subtree PropertyModelBase::Private::object_record(model::Object* object, quint64 parent_id)
{
    Subtree record;
    record.object = object;
    record.parent = parent_id;
    record.visual_node = qobject_cast<model::VisualNode*>(object);
    return record;
}

Subtree* PropertyModelBase::Private::do_add_node(Subtree&& record, Subtree* parent, int row)
{
    Subtree* stored = store_row(std::move(record));
    auto& list = siblings(parent);
    const int count = int(list.size());
    // A row that is negative or past the end means "append".
    if ( row < 0 || row > count )
        row = count;
    // The new row is to be at view row `row` once the list has grown by one.
    int slot = child_slot(parent, count + 1, row);
    list.insert(list.begin() + slot, stored);
    mark_stale(parent, slot);
    return stored;
}

// Converts between a place in the child list and a row in the view. In a reversed list the
// property rows before list_offset keep their places and the items are mirrored: with an offset of
// 2 and 5 children, rows 2, 3 and 4 are slots 4, 3 and 2. The mapping is its own inverse, so it
// serves both directions, but count must match the list as it stands at the moment meant.
int PropertyModelBase::Private::child_slot(const Subtree* parent, int count, int row)
{
    if ( !parent || !parent->items_reversed || row < parent->list_offset )
        return row;
    // Slots list_offset.. count - 1 hold view rows count - 1 .. list_offset.
    return parent->list_offset + count - 1 - row;
}

Subtree* PropertyModelBase::Private::child_at(const Subtree* parent, int row) const
{
    const auto& list = parent ? parent->children : roots;
    const int count = int(list.size());
    if ( row < 0 || row >= count )
        return nullptr;
    return list[child_slot(parent, count, row)];
}

// The first slot whose kept number may be wrong, or a negative value when all numbers hold.
// Renumbering is put off until a position is asked for, so many changes in a row cost one pass.
int& PropertyModelBase::Private::stale_from(const Subtree* parent) const
{
    return parent ? parent->children_stale_from : roots_stale_from;
}

void PropertyModelBase::Private::mark_stale(const Subtree* parent, int first) const
{
    int& from = stale_from(parent);
    from = from < 0 ? first : std::min(from, first);
    // A row came or moved: the numbers of the rows that went no longer tell the places.
    if ( !removed_since_numbered.empty() )
        removed_since_numbered.erase(parent ? parent->id : 0);
}

// Brings the kept numbers back in line with the list, after which the notes on removed rows mean
// nothing and are dropped.
void PropertyModelBase::Private::renumber_stale(const Subtree* parent) const
{
    int& from = stale_from(parent);
    if ( from < 0 )
        return;
    renumber(parent ? parent->children : roots, from);
    from = -1;
    if ( !removed_since_numbered.empty() )
        removed_since_numbered.erase(parent ? parent->id : 0);
}

// The notes on removals count from the last numbering. If the numbers went stale through an
// insertion or a move, there are no notes and the numbering must be redone before the first
// removal; if only removals made them stale, the notes still suffice and no pass is needed.
void PropertyModelBase::Private::prepare_removal(const Subtree* parent) const
{
    if ( stale_from(parent) >= 0 && !removed_since_numbered.count(parent ? parent->id : 0) )
        renumber_stale(parent);
}

// Records the numbers the removed rows had at the last numbering, sorted, so that row_position()
// can work out a survivor's slot without renumbering. With rows 0 to 5 and numbers 1 and 3
// removed, the row numbered 4 has two gone before it and sits at slot 2. The numbers must not be
// empty, as the first new one is read below.
void PropertyModelBase::Private::note_removed(const Subtree* parent, std::vector<int> numbers,
                                              int slot)
{
    int& from = stale_from(parent);
    from = from < 0 ? slot : std::min(from, slot);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int>& removed = removed_since_numbered[parent ? parent->id : 0];
    const auto middle = removed.insert(removed.end(), numbers.begin(), numbers.end());
    // A deletion's runs come in the order of their numbers: most often this only appends.
    if ( middle != removed.begin() && *(middle - 1) > *middle )
        std::inplace_merge(removed.begin(), middle, removed.end());
}

void PropertyModelBase::Private::renumber(const std::vector<Subtree*>& list, int first)
{
    for ( int i = std::max(first, 0), count = int(list.size()); i < count; i++ )
        list[i]->position = i;
}

// An unknown parent id turns the row into a top-level one. No insertion is announced to the views
// here, so that is left to the caller.
Subtree* PropertyModelBase::Private::add_node(Subtree&& record, int row)
{
    Subtree* parent = node(record.parent);
    if ( !parent )
        record.parent = 0;
    return do_add_node(std::move(record), parent, row);
}

// Appends a property row after the parent's other children. The parent comes as an id because the
// flush may free rows, so it is resolved only afterwards.
Subtree* PropertyModelBase::Private::add_property(model::BaseProperty* property, quint64 parent_id,
                                                  bool insert_rows, ReferenceRegistry* registry)
{
    if ( insert_rows )
        flush_waiting();
    Subtree* parent = node(parent_id);
    if ( insert_rows )
    {
        // Counted after the flush: beginInsertRows() must be given the row number that holds at
        // that very moment.
        int n = parent ? int(parent->children.size()) : int(roots.size());
        model->beginInsertRows(subtree_index(parent), n, n);
    }

    Subtree record;
    record.prop = property;
    record.parent = parent ? parent_id : 0;
    Subtree* added = do_add_node(std::move(record), parent, -1);

    // A referenced object can be expanded under several rows, so a registry keeps a list of row
    // ids for each property. Outside of references, a property maps to one row.
    if ( registry )
        (*registry)[property].push_back(added->id);
    else
        properties[property] = added->id;

    if ( insert_rows )
        model->endInsertRows();
    return added;
}

Subtree* PropertyModelBase::Private::add_object(model::Object* object, Subtree* parent,
                                                bool insert_rows, int row, bool in_list)
{
    // A row that waits to go may be the very one coming back: it goes first.
    flush_waiting();
    auto& list = siblings(parent);
    // An object has one row: the table of rows by object answers without a walk over the
    // siblings, which restoring thousands of them would repeat for each.
    auto known = objects.find(object);
    // Returns null when the object already has a row under this same parent. A row under another
    // parent does not stop the addition, and connect_recursive() then points the table at the new
    // row.
    if ( known != objects.end() )
        if ( Subtree* existing = node(known->second) )
            if ( existing->parent == (parent ? parent->id : 0) )
                return nullptr;

    int position = row < 0 || row > int(list.size()) ? int(list.size()) : row;
    if ( insert_rows )
        model->beginInsertRows(subtree_index(parent), position, position);

    // The row is linked into the list and its children are made before endInsertRows(), so views
    // that query it on that signal find it complete.
    Subtree* added = do_add_node(object_record(object, parent ? parent->id : 0), parent, position);
    connect_recursive(added, false, in_list);

    if ( insert_rows )
        model->endInsertRows();
    return added;
}

// Registers an object's row and follows the object's signals. in_list tells that a list holder
// reports the item's removal. Unless rows are filled lazily, the rows below are built here too.
void PropertyModelBase::Private::connect_recursive(Subtree* row, bool insert_rows, bool in_list)
{
    if ( !row->object )
        return;
    objects[row->object] = row->id;
    if ( !destroyed_objects.empty() )
        destroyed_objects.erase(row->object);
    // The object travels with the connection: QObject::sender() walks every connection the
    // model receives, one per followed object, so a removal of many rows asking for it each
    // time grew with the square of their number.
    if ( removal_followed.insert(row->object).second )
    {
        // Qt::UniqueConnection does not work with lambdas, so the removal_followed set is what
        // prevents a second pair of connections for the same object.
        model::Object* object = row->object;
        QObject::connect(object, &QObject::destroyed, model, [this, object] {
            // On destruction the pointer serves only as a key. It must leave the set, as a new
            // object may be given the same address and has to be followed afresh.
            removal_followed.erase(object);
            // Kept so that object_index() does not try to walk up the parents of an object that is
            // gone. The entry is lifted when a row is made for that address again.
            if ( fill_lazily )
                destroyed_objects.insert(object);
            object_left(object);
        });
        // The holder of a followed list announces its items' removal: a connection of the
        // item's own would only repeat it, for every shape of the document.
        if ( !in_list )
            QObject::connect(object, &model::Object::removed, model,
                             [this, object] { object_taken(object); });
    }
    QObject::connect(row->object, &model::Object::property_changed, model,
                     &PropertyModelBase::property_changed, Qt::UniqueConnection);
    on_row_made(row);
    // The row stays marked as unfilled, and fill() makes its children on the first request for
    // them.
    if ( fill_lazily )
        return;
    // Set before the children are made, so that a fill() reached from inside on_connect() returns
    // at once instead of building them twice.
    row->filled = true;
    on_connect(row->object, row, insert_rows, nullptr);
}

// Makes the waiting children of a lazy row, once. They are not announced as inserted, which is why
// rowCount() and index() call this before they answer: the views then never hold an older count
// for the row.
void PropertyModelBase::Private::fill(Subtree* row)
{
    if ( !row || row->filled || !row->object )
        return;
    row->filled = true;
    on_connect(row->object, row, false, nullptr);
}

// Makes the rows that lead down to an object when filling is lazy. If group G has a row and B
// inside A inside G is wanted, the path is B, A; filling G is to give A its row and filling A
// gives B its own. B itself is left unfilled.
void PropertyModelBase::Private::reveal(model::Object* object)
{
    // Up to the nearest node that has a row, or is the holder of a shown list.
    std::vector<model::Object*> path;
    model::Object* shown = object;
    while ( shown && !objects.count(shown) && !list_rows.count(shown) )
    {
        path.push_back(shown);
        auto node = qobject_cast<model::DocumentNode*>(shown);
        shown = node ? node->docnode_parent() : nullptr;
    }
    // Not in the document, as an object held by an undo command is.
    if ( !shown )
        return;
    // A holder known only through list_rows has no row of its own to fill, since its items are
    // shown under the list's row.
    if ( auto it = objects.find(shown); it != objects.end() )
        fill(node(it->second));
    for ( auto step = path.rbegin(); step != path.rend(); ++step )
    {
        auto it = objects.find(*step);
        // A list's holder shows its items under another row, made with it.
        if ( it == objects.end() && list_rows.count(*step) )
            continue;
        // Filling the level above made no row for this step, so nothing below it can be reached
        // either.
        if ( it == objects.end() )
            return;
        if ( step + 1 != path.rend() )
            fill(node(it->second));
    }
}

// Shows the properties of an object held or referenced by a property as children of that
// property's row, and follows the object for as long as it lives.
void PropertyModelBase::Private::connect_subobject(model::Object* object, Subtree* row,
                                                   bool insert_rows)
{
    // Set even when there is no object yet, because on_property_changed() reads it to decide
    // whether a target assigned later is to be expanded.
    row->expands_value = true;
    if ( !object )
        return;
    QObject::connect(object, &model::Object::property_changed, model,
                     &PropertyModelBase::property_changed, Qt::UniqueConnection);
    // The object travels with the connection, as for the object rows: asking QObject::sender()
    // for it walks every connection the model receives, which closing a document of thousands
    // of shapes did for each of them.
    if ( held_followed.insert(object).second )
        QObject::connect(object, &QObject::destroyed, model, [this, object] {
            held_followed.erase(object);
            held_object_destroyed(object);
        });
    // One object may be expanded under several rows, so all their ids are noted;
    // held_object_destroyed() empties each of them.
    expanded_by[object].push_back(row->id);

    // Rows below a reference are registered per referenced object, as the same property can then
    // appear in several places. For a plain sub-object the pointer stays null and the rows go into
    // the ordinary property table.
    ReferenceRegistry* registry = nullptr;
    if ( row->prop && row->prop->traits().type == PropertyTraits::Reference )
        registry = &references[object];
    on_connect(object, row, insert_rows, registry);
}

// Gives null for an erased row, an id out of range and 0, so a kept id can be tested at any time
// where a kept pointer could not.
Subtree* PropertyModelBase::Private::node(quint64 id) const
{
    return id < rows_by_id.size() ? rows_by_id[id].get() : nullptr;
}

// An index of another model, such as a proxy, is refused, because its internal id would be read as
// one of the row ids here.
Subtree* PropertyModelBase::Private::node_from_index(const QModelIndex& index) const
{
    if ( !index.isValid() || index.model() != model )
        return nullptr;
    return node(index.internalId());
}

// Returns the view row, not the slot, or -1 when the row is not in its parent's list. The cheapest
// answer is tried first: the kept number, then the number corrected by the removal notes, then one
// renumbering, and a search of the list at the end.
int PropertyModelBase::Private::row_position(const Subtree* row) const
{
    const Subtree* parent = row->parent_row;
    const auto& list = parent ? parent->children : roots;
    // Views ask for the index of every row they hold on each change: the kept number makes
    // that constant time however many siblings the row has.
    auto kept = [&list, row] {
        // The number is checked against the list itself, so a stale one is noticed without any
        // bookkeeping.
        return row->position >= 0 && row->position < int(list.size()) && list[row->position] == row;
    };
    const int count = int(list.size());
    if ( kept() )
        return child_slot(parent, count, row->position);
    if ( stale_from(parent) >= 0 )
    {
        auto removed = removed_since_numbered.find(parent ? parent->id : 0);
        if ( removed != removed_since_numbered.end() && row->position >= 0 )
        {
            // lower_bound counts the removed rows that were numbered before this one, and the row
            // has moved up by that many slots. The kept number is left alone on purpose, as the
            // notes count from it.
            const auto& numbers = removed->second;
            const int slot = row->position -
                             int(std::lower_bound(numbers.begin(), numbers.end(), row->position) -
                                 numbers.begin());
            if ( slot >= 0 && slot < count && list[slot] == row )
                return child_slot(parent, count, slot);
        }
        // The notes did not lead to the row, so the siblings are renumbered once, which also
        // serves the next queries.
        renumber_stale(parent);
        if ( kept() )
            return child_slot(parent, count, row->position);
    }
    auto it = std::find(list.begin(), list.end(), row);
    if ( it == list.end() )
        return -1;
    row->position = int(it - list.begin());
    return child_slot(parent, count, row->position);
}

// A null row gives the invalid index, which is what Qt expects as the parent of top-level rows. A
// row no longer in its list gives it too, so callers can test for removal with isValid().
QModelIndex PropertyModelBase::Private::subtree_index(const Subtree* row, int column) const
{
    if ( !row )
        return {};
    int position = row_position(row);
    if ( position < 0 )
        return {};
    return model->createIndex(position, column, quintptr(row->id));
}

// Drops all rows and bookkeeping without announcing removals, so it belongs between
// beginResetModel() and endResetModel(), as in set_document().
void PropertyModelBase::Private::clear()
{
    // The rows go with the reset; nothing of theirs may be announced after it.
    leaving.clear();
    arrivals.take();
    arriving_items.clear();
    removed_since_numbered.clear();
    roots_stale_from = -1;
    // Must come before rows_by_id is emptied: the roots and their children are pointers to rows
    // owned by that table.
    for ( Subtree* root : roots )
        disconnect_recursive(root);
    roots.clear();
    id_counter = 1;
    rows_by_id.clear();
    objects.clear();
    properties.clear();
    // Ids restart at 1, so ids recorded for the old tree must not survive into the new one.
    references.clear();
    expanded_by.clear();
    // Disconnecting the rows took out the holders that own their list row; what is left are
    // holders shown under some other row, and they are still connected.
    for ( auto& [holder, id] : list_rows )
        disconnect_object(holder);
    list_rows.clear();
}

// Cuts every connection from the object to the model, whichever method made it. Both sets must
// therefore forget the object, or a later row for it would be taken as already followed and miss
// its signals.
void PropertyModelBase::Private::disconnect_object(const QObject* object)
{
    QObject::disconnect(object, nullptr, model, nullptr);
    removal_followed.erase(object);
    held_followed.erase(object);
}

// Forgets a row and everything below it: connections, table entries and the child rows themselves.
// The row passed in is neither freed nor taken out of its sibling list; the caller does both
// afterwards.
void PropertyModelBase::Private::disconnect_recursive(Subtree* row)
{
    if ( !removed_since_numbered.empty() )
        removed_since_numbered.erase(row->id);
    if ( row->object )
    {
        disconnect_object(row->object);
        objects.erase(row->object);
        // The object may be deleted later (kept by an undo command): forget it now.
        auto list = list_rows.find(row->object);
        if ( list != list_rows.end() && list->second == row->id )
            list_rows.erase(list);
    }
    if ( row->prop )
    {
        // The entry is dropped only if it still names this row, since the property may have been
        // given another row in the meantime.
        auto it = properties.find(row->prop);
        if ( it != properties.end() && it->second == row->id )
            properties.erase(it);
    }
    for ( Subtree* child : row->children )
    {
        quint64 id = child->id;
        disconnect_recursive(child);
        erase_row(id);
    }
    row->children.clear();
}

// Frees the rows below a value that is no longer expanded. Unlike disconnect_recursive(), it
// leaves connections and the object table as they are and clears only the property entries.
void PropertyModelBase::Private::clean_subtree(Subtree* row)
{
    if ( !removed_since_numbered.empty() )
        removed_since_numbered.erase(row->id);
    for ( Subtree* child : row->children )
    {
        quint64 id = child->id;
        clean_subtree(child);
        // The rows are gone: a property shown again later must not resolve to them.
        auto it = child->prop ? properties.find(child->prop) : properties.end();
        if ( it != properties.end() && it->second == id )
            properties.erase(it);
        erase_row(id);
    }
    row->children.clear();
}

// Returns the row looked up again after the flush, or null if the flush removed it. Callers must
// go on with the returned pointer, as the one passed in may be dangling.
PropertyModelBase::Private::Subtree* PropertyModelBase::Private::remove_children(Subtree* row)
{
    // The rows waiting to leave go first, and the row itself may be one of them.
    const quint64 id = row->id;
    flush_waiting();
    row = node(id);
    if ( !row || row->children.empty() )
        return row;
    model->beginRemoveRows(subtree_index(row), 0, int(row->children.size()) - 1);
    clean_subtree(row);
    // The list is empty now, so there is nothing left to number.
    row->children_stale_from = -1;
    model->endRemoveRows();
    return row;
}

// Takes out one row with all below it and announces it at once. The index is computed and
// beginRemoveRows() sent while the tree is still whole, because views read the old rows on that
// signal.
void PropertyModelBase::Private::remove_row(Subtree* row)
{
    QModelIndex index = subtree_index(row);
    if ( !index.isValid() )
        return;
    Subtree* parent = node(row->parent);
    // Has to precede the removal, so that the row's number noted below belongs to the current
    // numbering.
    prepare_removal(parent);
    model->beginRemoveRows(model->parent(index), index.row(), index.row());
    disconnect_recursive(row);
    std::vector<Subtree*>& list = siblings(parent);
    // Uses the list's size before the erase, the same count from which the view row was worked
    // out.
    const int slot = child_slot(parent, int(list.size()), index.row());
    list.erase(list.begin() + slot);
    // Reads the row's kept number, so it must come before erase_row() frees the row.
    note_removed(parent, {row->position}, slot);
    erase_row(row->id);
    model->endRemoveRows();
}

// A held or referenced object is gone: the property rows that showed it stay, but lose the rows of
// its properties.
void PropertyModelBase::Private::held_object_destroyed(const QObject* object)
{
    auto it = expanded_by.find(object);
    if ( it == expanded_by.end() )
        return;
    // The ids are moved out and the entries dropped first, because removing rows sends signals and
    // may flush waiting changes, either of which can alter these tables.
    std::vector<quint64> ids = std::move(it->second);
    expanded_by.erase(it);
    references.erase(object);
    for ( quint64 id : ids )
        if ( Subtree* row = node(id) )
            remove_children(row);
}

// Moves a child between two view rows, dest being where it is to end up. Equal or out-of-range
// rows are ignored.
void PropertyModelBase::Private::move_child_row(Subtree* row, int source, int dest)
{
    const quint64 id = row->id;
    flush_waiting();
    row = node(id);
    if ( !row )
        return;
    int count = int(row->children.size());
    if ( source == dest || source < 0 || dest < 0 || source >= count || dest >= count )
        return;
    QModelIndex parent = subtree_index(row);
    // Qt counts the destination before the row is taken out, so a move downwards needs one more:
    // from row 1 to row 3 it is told 4, while from 3 to 1 it is told 1.
    if ( !model->beginMoveRows(parent, source, source, parent, dest > source ? dest + 1 : dest) )
        return;
    const int from = child_slot(row, count, source);
    // The count is the same before and after a move, so the target slot is right for the insertion
    // that follows the erase. In a reversed list of 4 with no offset, moving row 0 to row 2 goes
    // from slot 3 to slot 1.
    const int to = child_slot(row, count, dest);
    Subtree* moved = row->children[from];
    row->children.erase(row->children.begin() + from);
    row->children.insert(row->children.begin() + to, moved);
    mark_stale(row, std::min(from, to));
    model->endMoveRows();
}

// Refreshes the value cell of one row and, for a reference, rebuilds the rows expanded below it.
void PropertyModelBase::Private::on_property_changed(quint64 id, const model::BaseProperty* prop,
                                                     const QVariant& value)
{
    Subtree* row = node(id);
    // The row may have gone since its id was recorded; rows at the top level are passed over too.
    if ( !row || !node(row->parent) )
        return;
    QModelIndex index = subtree_index(row, 1);
    // List properties have no value text of their own, as data_value() shows, so there is nothing
    // to repaint.
    if ( !index.isValid() || prop->traits().has(PropertyTraits::List) )
        return;

    if ( prop->traits().type == PropertyTraits::Reference )
    {
        auto target = qobject_cast<model::Object*>(variant_object(value));
        // The old target's rows go before the new target's are added, even when the reference is
        // set to null.
        row = remove_children(row);
        if ( !row )
            return;
        if ( row->expands_value && target )
            connect_subobject(target, row, true);
        // Changing the children may have flushed other rows and shifted this one, so the index is
        // taken anew.
        index = subtree_index(row, 1);
    }
    // An empty role list tells the views that all roles may have changed, which covers text, icon
    // and colour together.
    emit model->dataChanged(index, index, {});
}

// ---------------------------------------------------------------------------------------------
// Display and editing

QVariant PropertyModelBase::Private::data_name(const Subtree* row, int role) const
{
    switch ( role )
    {
        case Qt::DisplayRole:
            if ( row->object )
                return row->object->object_name();
            if ( row->prop )
                return row->prop->name();
            return {};
        case Qt::DecorationRole:
            if ( row->visual_node )
                return row->visual_node->tree_icon();
            return {};
        case Qt::EditRole:
            // Only visual nodes offer a name to edit; for other rows the edit role stays empty.
            if ( row->visual_node )
                return row->visual_node->object_name();
            return {};
        case Qt::FontRole:
        {
            QFont font;
            font.setWeight(QFont::Bold);
            return font;
        }
        default:
            return {};
    }
}

QVariant PropertyModelBase::Private::data_value(const Subtree* row, int role) const
{
    return data_value(row->prop, row->object, role);
}

// Answers in stages: roles that do not depend on the type come first, then the extras of animated
// properties, and last the switch on the type. An animated property asked for its text falls
// through to that switch like any other.
QVariant PropertyModelBase::Private::data_value(model::BaseProperty* property,
                                                model::Object* object, int role) const
{
    if ( !property )
        return {};

    PropertyTraits traits = property->traits();
    if ( role == Qt::ForegroundRole )
    {
        // These are the same conditions under which set_prop_data() refuses a value, so what
        // cannot be edited is shown greyed. Keep the two in step.
        if ( traits.has(PropertyTraits::List) || traits.has(PropertyTraits::ReadOnly) ||
             traits.type == PropertyTraits::Untyped || traits.type == PropertyTraits::Object )
            return disabled_text_color();
        if ( traits.has(PropertyTraits::Animated) )
            return QColor(Qt::white);
        return {};
    }
    if ( role == FlagsRole )
        return int(traits.flags);
    if ( role == PropertyObjectRole && traits.has(PropertyTraits::OptionList) )
        return QVariant::fromValue(dynamic_cast<model::OptionListPropertyBase*>(property));

    if ( traits.has(PropertyTraits::Animated) )
    {
        auto anim = dynamic_cast<model::AnimatableBase*>(property);
        if ( anim && (role == Qt::DecorationRole || role == Qt::BackgroundRole) )
            return keyframe_status(anim, role);
        if ( traits.type == PropertyTraits::Float &&
             (role == MinValueRole || role == MaxValueRole) )
            return float_bound(property, role == MaxValueRole);
    }

    // Placed after the roles above so that a list property still gives its colour and flags, while
    // its contents are not shown as a value.
    if ( traits.has(PropertyTraits::List) )
        return {};

    switch ( traits.type )
    {
        case PropertyTraits::Untyped:
            return {};
        case PropertyTraits::Object:
            if ( role == Qt::DisplayRole && object )
                return object->object_name();
            return {};
        case PropertyTraits::Reference:
        {
            // The static cast relies on the Reference trait being set only on properties derived
            // from ReferencePropertyBase.
            auto ref = static_cast<model::ReferencePropertyBase*>(property);
            model::DocumentNode* target = ref->get_ref();
            if ( role == Qt::DisplayRole )
                return target ? target->object_name() : QString();
            if ( role == Qt::DecorationRole )
                return target ? QVariant(target->instance_icon()) : QVariant();
            // Hands out the property and not its target, so that an editor can assign a different
            // one.
            if ( role == PropertyObjectRole )
                return QVariant::fromValue(ref);
            return {};
        }
        case PropertyTraits::Bool:
            if ( role == Qt::CheckStateRole )
                return property->value().toBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case PropertyTraits::Enum:
            if ( role == Qt::DisplayRole )
                return enum_label_icon(property->value()).first;
            if ( role == Qt::EditRole )
                return property->value();
            if ( role == Qt::DecorationRole )
                return model::theme_icon(
                    QString::fromLatin1(enum_label_icon(property->value()).second));
            return {};
        default:
            if ( role == Qt::DisplayRole )
            {
                // Scaled for display only: a value of 0.25 reads "25%", while the edit role below
                // still gives 0.25 and expects the same scale back.
                if ( traits.has(PropertyTraits::Percent) )
                    return PropertyModelBase::tr("%1%").arg(property->value().toDouble() * 100);
                return property->value();
            }
            if ( role == Qt::EditRole )
                return property->value();
            return {};
    }
}

bool PropertyModelBase::Private::set_prop_data(const Subtree* row, const QVariant& value, int role)
{
    return set_prop_data(row->prop, value, role);
}

// Writes go through set_undoable(), whose result tells the view whether the edit was taken. Lists,
// read-only, untyped and object properties are refused beforehand.
bool PropertyModelBase::Private::set_prop_data(model::BaseProperty* property, const QVariant& value,
                                               int role)
{
    if ( !property )
        return false;
    PropertyTraits traits = property->traits();
    if ( traits.has(PropertyTraits::List) || traits.has(PropertyTraits::ReadOnly) ||
         traits.type == PropertyTraits::Untyped || traits.type == PropertyTraits::Object )
        return false;

    if ( traits.type == PropertyTraits::Bool )
    {
        // A bool is changed through its check box alone, so an edit under another role is turned
        // down. A partly checked state counts as false.
        if ( role != Qt::CheckStateRole )
            return false;
        return property->set_undoable(value.value<Qt::CheckState>() == Qt::Checked, true);
    }
    if ( role != Qt::EditRole )
        return false;
    return property->set_undoable(value, true);
}

// ---------------------------------------------------------------------------------------------
// Model

PropertyModelBase::PropertyModelBase(std::unique_ptr<Private> d, QObject* parent)
    : DocumentModelBase(parent), d(std::move(d))
{
    // The parameter hides the member of the same name and is empty after the move, hence the
    // explicit this. The rows need this pointer for every index they make and signal they send.
    this->d->model = this;
}

PropertyModelBase::~PropertyModelBase()
{
    // Objects may outlive the model; their signals must not reach a half-destroyed one.
    for ( auto& [object, id] : d->objects )
        QObject::disconnect(object, nullptr, this, nullptr);
    // The lambdas were connected with the model as their context object, so disconnecting by
    // receiver removes them along with the ordinary slots.
    for ( auto& [object, ids] : d->expanded_by )
        QObject::disconnect(object, nullptr, this, nullptr);
    for ( auto& [holder, id] : d->list_rows )
        QObject::disconnect(holder, nullptr, this, nullptr);
}

// The new document is stored before on_document_reset(), where a derived model can build its rows
// from it. All of it lies inside one reset, so views drop their old indexes together. Null leaves
// the model without a document.
void PropertyModelBase::set_document(model::Document* document)
{
    beginResetModel();
    d->document = document;
    d->clear();
    on_document_reset();
    endResetModel();
}

void PropertyModelBase::clear_document()
{
    set_document(nullptr);
}

model::Document* PropertyModelBase::document() const
{
    return d->document;
}

void PropertyModelBase::on_document_reset() {}

QModelIndex PropertyModelBase::index(int row, int column, const QModelIndex& parent) const
{
    if ( row < 0 || column < 0 )
        return {};
    Subtree* parent_row = nullptr;
    if ( parent.isValid() )
    {
        // Only the first column has children, as the views and the model tester expect.
        if ( parent.column() != 0 )
            return {};
        parent_row = d->node_from_index(parent);
    }
    // Children of a lazy row must exist before one of them can be looked up; for the top level
    // this does nothing.
    d->fill(parent_row);
    Subtree* child = d->child_at(parent_row, row);
    if ( !child )
        return {};
    return createIndex(row, column, quintptr(child->id));
}

QModelIndex PropertyModelBase::parent(const QModelIndex& child) const
{
    Subtree* row = d->node_from_index(child);
    if ( !row )
        return {};
    if ( !row->parent_row )
        return {};
    return d->subtree_index(row->parent_row);
}

int PropertyModelBase::rowCount(const QModelIndex& parent) const
{
    if ( d->roots.empty() )
        return 0;
    if ( parent.isValid() )
    {
        if ( parent.column() != 0 )
            return 0;
        if ( Subtree* row = d->node_from_index(parent) )
        {
            // Filled before counting, so the number given to the view already includes the lazily
            // made rows.
            d->fill(row);
            return int(row->children.size());
        }
        return 0;
    }
    return int(d->roots.size());
}

bool PropertyModelBase::hasChildren(const QModelIndex& parent) const
{
    // Views ask this of every row they show: a row whose rows wait is taken to have some, as
    // an object's row has its properties.
    if ( parent.isValid() && parent.column() == 0 )
        if ( Subtree* row = d->node_from_index(parent); row && row->object && !row->filled )
            return true;
    return rowCount(parent) > 0;
}

PropertyModelBase::Item PropertyModelBase::item(const QModelIndex& index) const
{
    Subtree* row = d->node_from_index(index);
    if ( !row )
        return {};
    return {row->object, row->prop};
}

QModelIndex PropertyModelBase::index_by_id(quint64 id, int column) const
{
    return d->subtree_index(d->node(id), column);
}

// Finds an object's row even if it has not been made yet: waiting arrivals are inserted first,
// then, with lazy filling, the path down to the object is built. Although const, it can therefore
// add rows.
QModelIndex PropertyModelBase::object_index(model::Object* object) const
{
    // Asked for, an item's row comes at once, with those that wait with it.
    if ( object && d->arriving(object) )
        d->flush_arriving();
    auto it = d->objects.find(object);
    if ( it == d->objects.end() && d->fill_lazily && object && !d->destroyed_objects.count(object) )
    {
        d->reveal(object);
        it = d->objects.find(object);
    }
    if ( it == d->objects.end() )
        return {};
    return index_by_id(it->second, 0);
}

// Gives the index of the value cell. If the property has no row yet, the object that holds it is
// revealed and filled first.
QModelIndex PropertyModelBase::property_index(model::BaseProperty* property) const
{
    auto it = d->properties.find(property);
    if ( it == d->properties.end() && d->fill_lazily && property )
    {
        // A sub-object's properties are made with the rows of the object holding it.
        model::Object* owner = property->object();
        // Climbs from a sub-object to the outermost object that owns it, as only that one has an
        // object row to fill.
        while ( owner && owner->sub_object_owner() )
            owner = owner->sub_object_owner();
        if ( owner )
        {
            d->reveal(owner);
            // reveal() stops at the owner's own row without filling it, yet the property rows are
            // made by that last fill.
            if ( auto row = d->objects.find(owner); row != d->objects.end() )
                d->fill(d->node(row->second));
        }
        it = d->properties.find(property);
    }
    if ( it == d->properties.end() )
        return {};
    return index_by_id(it->second, 1);
}

QModelIndex PropertyModelBase::node_index(model::DocumentNode* node) const
{
    return object_index(node);
}

// Looks without building anything, so a node whose row has not been filled in lazily yet gives
// false here, though object_index() could still produce its index.
bool PropertyModelBase::has_row(model::DocumentNode* node) const
{
    // A row waiting to arrive is made when asked for.
    return d->objects.count(node) || d->arriving(node);
}

model::DocumentNode* PropertyModelBase::node(const QModelIndex& index) const
{
    Subtree* row = d->node_from_index(index);
    if ( !row )
        return nullptr;
    if ( row->visual_node )
        return row->visual_node;
    return qobject_cast<model::DocumentNode*>(row->object);
}

model::VisualNode* PropertyModelBase::visual_node(const QModelIndex& index) const
{
    Subtree* row = d->node_from_index(index);
    return row ? row->visual_node : nullptr;
}

// One property can be shown twice over: in its own row and under any number of rows that reference
// its object. Both tables are consulted, and the value goes to each row found.
void PropertyModelBase::property_changed(const model::BaseProperty* prop, const QVariant& value)
{
    d->on_object_property_changed(prop);
    auto it = d->properties.find(prop);
    if ( it != d->properties.end() )
        d->on_property_changed(it->second, prop, value);

    auto owner = d->references.find(prop->object());
    if ( owner == d->references.end() )
        return;
    auto rows = owner->second.find(prop);
    if ( rows == owner->second.end() )
        return;
    // Refreshing may re-expand rows and so change the registry: walk a copy.
    std::vector<quint64> ids = rows->second;
    for ( quint64 id : ids )
        d->on_property_changed(id, prop, value);
}

void PropertyModelBase::on_delete_object()
{
    d->object_left(static_cast<model::Object*>(sender()));
}

void PropertyModelBase::Private::object_left(model::Object* object)
{
    // A destroyed object's row must not wait: the rows waiting go first, then this one.
    flush_waiting();
    // Looked up after the flush, as the row may have been among those waiting and be gone by now.
    // The object serves only as a key here, since it may be in the middle of its destruction.
    auto it = objects.find(object);
    if ( it == objects.end() )
        return;
    if ( Subtree* row = node(it->second) )
        remove_row(row);
}

// The object still exists, as with one kept by an undo command, so in contrast to object_left()
// its row may wait for the end of the batch.
void PropertyModelBase::Private::object_taken(model::Object* object)
{
    auto it = objects.find(object);
    if ( it == objects.end() )
        return;
    if ( Subtree* row = node(it->second) )
        row_left(row);
}

// Outside a batch the row goes at once. Inside one it is only marked and queued, and remains a
// valid row of the tree until the flush, so that neighbours can be removed together.
void PropertyModelBase::Private::row_left(Subtree* row)
{
    if ( !app::UpdateBatch::active() )
    {
        remove_row(row);
        return;
    }
    // A removal may be announced twice (the object's own signal, then its holder's).
    if ( row->leaving )
        return;
    // The rows that wait to come go in first, where the list had them before this change.
    const quint64 id = row->id;
    flush_arriving();
    // Inserting the arrivals sends signals that can lead to removals, so the row is looked up
    // again and may be gone or already queued.
    row = node(id);
    if ( !row || row->leaving )
        return;
    row->leaving = true;
    leaving.push_back(row->id);
    // If something else flushes earlier, this call finds empty queues and does nothing.
    app::UpdateBatch::run(model, 0, [this] { flush_waiting(); });
}

// Each queue is emptied before the other is added to: item_arrived() flushes removals and
// row_left() flushes arrivals. Changes thus reach the views in the order they happened.
void PropertyModelBase::Private::flush_waiting()
{
    flush_leaving();
    flush_arriving();
}

// Takes a new list item by its index in the list. An item that already waits or already has a row
// under this list is ignored, so a repeated announcement does no harm.
void PropertyModelBase::Private::item_arrived(Subtree* list_row, model::Object* item, int index)
{
    const int count = int(list_row->children.size()) - list_row->list_offset + 1;
    if ( !app::UpdateBatch::active() )
    {
        // Turns the list index into a view row, last item on top. With an offset of 2 and 3 items
        // held, count is 4: an item at index 3 goes to row 2, one at index 0 to row 5.
        add_object(item, list_row, true, list_row->list_offset + count - 1 - index, true);
        return;
    }
    const quint64 id = list_row->id;
    flush_leaving();
    // The flush may have removed the list's own row, so the pointer passed in is not used beyond
    // this point.
    list_row = node(id);
    if ( !list_row || arriving(item) )
        return;
    if ( auto known = objects.find(item); known != objects.end() )
        if ( Subtree* existing = node(known->second); existing && existing->parent == id )
            return;
    arrivals.add(id, index, item);
    arriving_items.insert(item);
    app::UpdateBatch::run(model, 0, [this] { flush_waiting(); });
}

void PropertyModelBase::Private::flush_arriving()
{
    // Inserting a run can bring in further arrivals, so this repeats until none are left. The
    // queue is taken and cleared before the inserts, so a nested flush cannot insert the same run
    // again.
    while ( !arrivals.empty() )
    {
        auto runs = arrivals.take();
        arriving_items.clear();
        for ( const auto& run : runs )
            insert_run(run);
    }
}

// Inserts neighbouring items with a single announcement, leaving out those that gained a row while
// they waited.
void PropertyModelBase::Private::insert_run(const ArrivalRuns<quint64, model::Object*>::Run& run)
{
    // A list row that went took the places of its items along.
    Subtree* row = node(run.parent);
    if ( !row )
        return;
    std::vector<model::Object*> items;
    items.reserve(run.children.size());
    for ( model::Object* item : run.children )
        if ( !objects.count(item) )
            items.push_back(item);
    if ( items.empty() )
        return;
    // The list's items sit after its property rows, in the list's order; the view shows them
    // last first.
    const int held = int(row->children.size()) - row->list_offset;
    // Kept within the items now held, as the list may have become shorter than the recorded place
    // implies.
    const int first = std::clamp(run.first, 0, held);
    const int length = int(items.size());
    // The first row of the block in the view. With an offset of 2, 3 items held, and 2 new ones
    // from item 1 on, a reversed list gives row 4: the block takes rows 4 and 5 and fills slots 3
    // and 4.
    const int top =
        row->items_reversed ? row->list_offset + held - first : row->list_offset + first;
    model->beginInsertRows(subtree_index(row), top, top + length - 1);
    std::vector<Subtree*> made;
    made.reserve(items.size());
    for ( model::Object* item : items )
        made.push_back(store_row(object_record(item, row->id)));
    const int slot = row->list_offset + first;
    row->children.insert(row->children.begin() + slot, made.begin(), made.end());
    mark_stale(row, slot);
    // Connecting starts only once all new rows are in the list, so that code run from here that
    // asks for a position sees the block whole.
    for ( Subtree* added : made )
        connect_recursive(added, false, true);
    model->endInsertRows();
}

// Groups the queued rows into runs of neighbours under the same parent, so that a large deletion
// sends few signals instead of one for each row.
void PropertyModelBase::Private::flush_leaving()
{
    if ( leaving.empty() )
        return;
    struct Leaving
    {
        quint64 parent;
        int row;
        quint64 id;
    };
    std::vector<Leaving> rows;
    rows.reserve(leaving.size());
    for ( quint64 id : leaving )
        if ( Subtree* row = node(id) )
            if ( int position = row_position(row); position >= 0 )
                rows.push_back({row->parent, position, id});
    // Emptied before any row goes, because the removals send signals that can lead back here.
    leaving.clear();
    // Each parent's rows from the bottom up, so that the rows above a run keep their
    // numbers while it goes.
    std::sort(rows.begin(), rows.end(), [](const Leaving& a, const Leaving& b) {
        return a.parent != b.parent ? a.parent < b.parent : a.row > b.row;
    });
    std::size_t start = 0;
    while ( start < rows.size() )
    {
        std::size_t end = start + 1;
        // Rows are in descending order, so a run continues while each is one less than the last:
        // 7, 6, 5, 2 makes one run of rows 5 to 7 and another of row 2 alone.
        while ( end < rows.size() && rows[end].parent == rows[start].parent &&
                rows[end].row == rows[end - 1].row - 1 )
            ++end;
        std::vector<quint64> ids;
        ids.reserve(end - start);
        for ( std::size_t i = start; i < end; i++ )
            ids.push_back(rows[i].id);
        remove_run(rows[start].parent, rows[end - 1].row, ids);
        start = end;
    }
}

// Removes the view rows from first on, with ids listed from the lowest row on screen upwards, so
// ids[0] belongs to the last row of the run.
void PropertyModelBase::Private::remove_run(quint64 parent_id, int first,
                                            const std::vector<quint64>& ids)
{
    Subtree* parent = node(parent_id);
    // A parent that went before its rows took them along.
    if ( parent_id && !parent )
        return;
    std::vector<Subtree*>& list = siblings(parent);
    const int count = int(list.size());
    const int last = first + int(ids.size()) - 1;
    // The run as numbered must still be the rows that wait (ids are bottom up): should a
    // listener have changed the list meanwhile, each goes on its own from where it is.
    bool in_place = first >= 0 && last < count;
    for ( std::size_t i = 0; in_place && i < ids.size(); i++ )
        in_place = list[child_slot(parent, count, last - int(i))]->id == ids[i];
    if ( !in_place )
    {
        for ( quint64 id : ids )
            if ( Subtree* row = node(id) )
                remove_row(row);
        return;
    }
    // The run's kept numbers are noted further down, so they must belong to a valid numbering
    // before the first row goes.
    prepare_removal(parent);
    model->beginRemoveRows(subtree_index(parent), first, last);
    std::vector<int> places;
    places.reserve(last - first + 1);
    // All slots are worked out while the count is still the old one. In a reversed list of 10 with
    // no offset, rows 0 to 2 are slots 9, 8 and 7.
    for ( int row = first; row <= last; row++ )
        places.push_back(child_slot(parent, count, row));
    // From the back of the list: the items a deletion takes sit at its end.
    std::sort(places.begin(), places.end(), std::greater<>());
    std::vector<int> numbers;
    numbers.reserve(places.size());
    for ( int slot : places )
    {
        Subtree* row = list[slot];
        const quint64 id = row->id;
        // Read before the row is freed. Erasing from the highest slot down leaves the slots still
        // to be visited where they were.
        numbers.push_back(row->position);
        disconnect_recursive(row);
        list.erase(list.begin() + slot);
        erase_row(id);
    }
    // The slots are in descending order, so the last is the lowest, from which the siblings'
    // numbers are now out of date.
    note_removed(parent, std::move(numbers), places.back());
    model->endRemoveRows();
}

} // namespace kelvane::gui::item_models
