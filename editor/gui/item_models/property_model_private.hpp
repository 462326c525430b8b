#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QVariant>

#include "arrival_runs.hpp"
#include "property_model_base.hpp"

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::item_models {

/**
 * The row table of a property model. Rows live in `nodes` (a node-based table, so their
 * addresses stay put); `roots` and each row's `children` point into it.
 */
class PropertyModelBase::Private
{
public:
    struct Subtree
    {
        model::Object* object = nullptr;
        model::BaseProperty* prop = nullptr;
        quint64 parent = 0;
        /// The row of `parent`, null for a top-level row. A row goes before or with its
        /// parent, never after it, so the address holds as long as the row does; views and
        /// selections ask for parents so often that a table lookup each time showed.
        Subtree* parent_row = nullptr;
        std::vector<Subtree*> children;
        quint64 id = 0;
        model::VisualNode* visual_node = nullptr;
        bool expands_value = false;
        int list_offset = 0;
        /// Set on a row showing a list of objects: `children` holds its property rows, then
        /// the list's items in the list's own order, which the model shows last first. The
        /// list's changes come at its end (a deletion empties it from there, its undo fills
        /// it back), so in this order they move no other row and leave every number kept.
        bool items_reversed = false;
        /// The row's object left the document inside a batch: the row waits to go.
        bool leaving = false;
        /// Whether the rows below an object's row are made. In a model that makes them
        /// lazily they are made the first time anything asks for them.
        bool filled = false;
        /// The row's place in its parent's `children` as last numbered; checked before use,
        /// so a stale one costs a search and never a wrong index.
        mutable int position = -1;
        /// The first of the children whose numbers may be stale, -1 when none is.
        mutable int children_stale_from = -1;
    };

    /// Rows of properties reached through one reference target, by property.
    using ReferenceRegistry = std::unordered_map<const model::BaseProperty*, std::vector<quint64>>;

    virtual ~Private();

    model::Document* document = nullptr;
    std::vector<Subtree*> roots;
    quint64 id_counter = 1;
    /// The rows by id, empty for ids whose rows went. Ids are handed out one after another, so
    /// finding a row is one look into this table: views find a row for every index they ask
    /// anything of.
    std::vector<std::unique_ptr<Subtree>> rows_by_id;
    /// Drops the row of id from the tables; its children must have gone before.
    void erase_row(quint64 id);
    std::unordered_map<model::Object*, quint64> objects;
    std::unordered_map<const model::BaseProperty*, quint64> properties;
    /// Keyed by the object as a QObject: an entry goes when the object is destroyed, when it
    /// is no longer a model::Object.
    std::unordered_map<const QObject*, ReferenceRegistry> references;
    /// Rows whose children show the properties of a held object, so that they can be dropped
    /// when that object goes away (a reference does not announce its target's destruction).
    std::unordered_map<const QObject*, std::vector<quint64>> expanded_by;
    /// The row that shows the children of each followed list holder.
    std::unordered_map<const QObject*, quint64> list_rows;
    /// Objects whose removal and destruction the model hears of, each connected once.
    std::unordered_set<const QObject*> removal_followed;
    /// Objects shown below a row whose destruction the model hears of, each connected once.
    std::unordered_set<const QObject*> held_followed;
    /// Cuts every connection from object to the model, and forgets that it was followed.
    void disconnect_object(const QObject* object);
    PropertyModelBase* model = nullptr;
    /// Whether an object's rows wait until something asks for them: a document of thousands
    /// of shapes would otherwise hold a row, and its connections, for every property of every
    /// shape, all inside closed rows.
    bool fill_lazily = false;

    /// What every object row follows and shows of its object, its rows made or not: its own
    /// cells.
    virtual void on_row_made(Subtree*) {}
    /// A property of an object the model follows changed, whether it has a row or not.
    virtual void on_object_property_changed(const model::BaseProperty*) {}
    /// Objects destroyed while they had a row: asking for the row of one of them must not
    /// reach into it to find its place. An address leaves when a new object there gets a row.
    std::unordered_set<const QObject*> destroyed_objects;
    /// Makes the rows below an object's row if they wait. Adds rows views never counted, so
    /// it needs no announcement.
    void fill(Subtree* row);
    /// Makes the rows on the way to the row of object, which is shown under its document
    /// parent, when they wait.
    void reveal(model::Object* object);

    virtual void on_connect(model::Object* object, Subtree* row, bool insert_rows,
                            ReferenceRegistry* registry) = 0;

    /// in_list: the object is an item of a list whose holder the model follows, which
    /// announces the item's removal itself.
    Subtree* add_object(model::Object* object, Subtree* parent, bool insert_rows, int row = -1,
                        bool in_list = false);
    Subtree* add_property(model::BaseProperty* property, quint64 parent_id, bool insert_rows,
                          ReferenceRegistry* registry = nullptr);
    /// The row of an object below the row `parent_id`.
    static Subtree object_record(model::Object* object, quint64 parent_id);
    /// Adds a row under record.parent at view row `row`, at the end when -1.
    Subtree* add_node(Subtree&& record, int row = -1);
    void connect_recursive(Subtree* row, bool insert_rows, bool in_list = false);
    void connect_subobject(model::Object* object, Subtree* row, bool insert_rows);

    Subtree* node_from_index(const QModelIndex& index) const;
    Subtree* node(quint64 id) const;
    QModelIndex subtree_index(const Subtree* row, int column = 0) const;
    int row_position(const Subtree* row) const;
    /// The place in `children` of the child shown at view row `row` of parent (the roots
    /// when null) while it has `count` children; the same mapping takes a place back to its
    /// view row.
    static int child_slot(const Subtree* parent, int count, int row);
    /// The child of parent (the roots when null) shown at view row `row`, null when none is.
    Subtree* child_at(const Subtree* parent, int row) const;

    QVariant data_name(const Subtree* row, int role) const;
    QVariant data_value(const Subtree* row, int role) const;
    QVariant data_value(model::BaseProperty* property, model::Object* object, int role) const;
    bool set_prop_data(const Subtree* row, const QVariant& value, int role);
    bool set_prop_data(model::BaseProperty* property, const QVariant& value, int role);

    void clear();
    void on_property_changed(quint64 id, const model::BaseProperty* prop, const QVariant& value);
    /// Drops a row and its subtree, announcing the removal of that one row.
    void remove_row(Subtree* row);
    void disconnect_recursive(Subtree* row);
    void clean_subtree(Subtree* row);
    /// Drops the children of a row, announcing their removal; gives the row as it stands once
    /// the rows waiting to leave have gone, or null if it went with them.
    Subtree* remove_children(Subtree* row);
    void held_object_destroyed(const QObject* object);
    /// Drops the row of an object taken out of the document or destroyed.
    void object_left(model::Object* object);
    /// Drops the row of an object taken out of the document. Inside an app::UpdateBatch the row
    /// waits, still whole, for the batch's end or the model's next change of shape, so that
    /// the rows a batch takes go in one removal per run of neighbouring rows.
    void row_left(Subtree* row);
    /// row_left() for the row of object, if it has one.
    void object_taken(model::Object* object);
    /// Announces and drops the rows that wait to go.
    void flush_leaving();
    /// An item came into the list shown below list_row, at `index` of the list. Inside an
    /// app::UpdateBatch its row waits for the batch's end, or for the model's next change of shape
    /// or a question about the item, so that the items a batch brings (an undone deletion)
    /// come in one insertion per run of neighbours.
    void item_arrived(Subtree* list_row, model::Object* item, int index);
    /// Announces and makes the rows that wait to come.
    void flush_arriving();
    /// Announces the rows that wait, to come or to go: only one kind ever waits.
    void flush_waiting();
    /// Whether the row of object waits to come.
    bool arriving(const model::Object* object) const { return arriving_items.count(object); }
    /// Moves one child row of a row from view row source to dest, announcing the move.
    void move_child_row(Subtree* row, int source, int dest);

private:
    /// Numbers the rows of list from `first` on.
    static void renumber(const std::vector<Subtree*>& list, int first);
    /// Numbers the stale children of parent (the roots when null) again.
    void renumber_stale(const Subtree* parent) const;
    /// Before rows of parent go: what they leave stale must be only the removals noted.
    void prepare_removal(const Subtree* parent) const;
    /// Notes rows of parent that went, by their numbers as last numbered (`numbers`) and
    /// the lowest place one of them held (`slot`).
    void note_removed(const Subtree* parent, std::vector<int> numbers, int slot);
    /// For each list that has only lost rows since it was last numbered, the numbers the rows
    /// that went held, sorted: a row's place is its number less the rows that went before
    /// it, so a deletion in many runs numbers the list again not once per run but never.
    mutable std::unordered_map<quint64, std::vector<int>> removed_since_numbered;
    /// Notes that the children of parent (the roots when null) changed from `first` on: they
    /// are numbered again when one of them is next asked for, so a batch of insertions at
    /// the front of a long list numbers it once rather than once per insertion.
    void mark_stale(const Subtree* parent, int first) const;
    int& stale_from(const Subtree* parent) const;
    mutable int roots_stale_from = -1;
    /// Rows that wait to go, by id, in the order they left.
    std::vector<quint64> leaving;
    /// Items that wait for their rows, by the id of their list's row.
    ArrivalRuns<quint64, model::Object*> arrivals;
    std::unordered_set<const model::Object*> arriving_items;
    /// Makes and announces the rows of a run of items that came into a list.
    void insert_run(const ArrivalRuns<quint64, model::Object*>::Run& run);
    /// Keeps a row in the table under a new id, placed nowhere yet.
    Subtree* store_row(Subtree&& record);
    Subtree* do_add_node(Subtree&& record, Subtree* parent, int row);
    /// Announces and drops the children of parent (the roots when 0) at view rows from
    /// `first` on, one for each of ids (given bottom up).
    void remove_run(quint64 parent_id, int first, const std::vector<quint64>& ids);
    std::vector<Subtree*>& siblings(const Subtree* parent);
};

} // namespace kelvane::gui::item_models
