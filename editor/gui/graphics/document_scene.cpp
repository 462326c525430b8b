// The canvas's scene graph: one QGraphicsItem per visual node of the shown composition, kept
// in step with the document through its signals (children added, removed, moved), plus the
// editors (handles and boxes) of the selected nodes. Up to 64 selected nodes (full_editors)
// each get their own editor item tree; beyond that, nodes that can be are drawn by the
// batched overlay of editor_stand_ins.cpp. Large changes arrive inside an update batch
// (app/update_batch.hpp): items are restacked once per batch rather than once per node, and
// the items of subtrees taken out wait hidden in their places for their nodes to come back
// (an undo) until the nodes are destroyed, which keeps a deletion or an undo of thousands of
// shapes linear and cheap.
#include "document_scene.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QGraphicsRectItem>
#include <QPainter>
#include <QPointer>
#include <QPalette>
#include <QUndoStack>

#include "document_node_graphics_item.hpp"
#include "editor_stand_ins.hpp"
#include "editor/app/application.hpp"
#include "editor/app/log/log.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "graphics_item_factory.hpp"
#include "tool.hpp"

namespace kelvane::gui::graphics {

using NodeList = std::vector<model::VisualNode*>;

namespace {

// Editors beyond this many are drawn by the stand-ins where they can be: a user who selects a
// handful of shapes gets their editor items at once, and one who selects thousands does not
// wait for thousands of item trees.
constexpr std::size_t full_editors = 64;

// Above this many items of removed subtrees at once, the scene deletes them out of a tree of
// places rather than its plain list of items.
constexpr std::size_t many_released = 1000;
constexpr int released_tree_depth = 6;

} // namespace

class DocumentScene::Private
{
public:
    explicit Private(DocumentScene* scene) : scene(scene) {}

    /// What the scene leaves to the end of a running app::UpdateBatch, one of each.
    enum BatchKey
    {
        DropsKey,
        RestackKey,
        ReleaseKey,
    };

    /// Editors are top-level items, and the scene renumbers the top-level items after one it
    /// takes away: taken newest first, many of them cost no renumbering at all.
    static void destroy_newest_first(std::vector<std::unique_ptr<QGraphicsItem>> taken)
    {
        std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
            return a->data(editor_sequence_key).toULongLong() >
                   b->data(editor_sequence_key).toULongLong();
        });
        for ( auto& editor : taken )
            editor.reset();
    }

    /// The item that draws the editors too many to make, made when first needed.
    EditorStandIns* stand_ins_item()
    {
        if ( !stand_ins )
        {
            stand_ins = new EditorStandIns();
            scene->addItem(stand_ins);
        }
        return stand_ins;
    }

    void stand_ins_changed()
    {
        if ( stand_ins && !holding_stand_ins )
            stand_ins->geometry_changed();
    }

    /// Takes a node's editor away, whether it is an item of its own or a stand-in.
    void erase_editor(model::VisualNode* node)
    {
        editors.erase(node);
        if ( stand_ins && stand_ins->remove(node) )
            stand_ins_changed();
    }

    bool has_editor(model::VisualNode* node) const
    {
        return editors.count(node) || (stand_ins && stand_ins->contains(node));
    }

    /// The factory's editor for the node, in the scene above the nodes.
    void make_editor(model::VisualNode* node)
    {
        std::unique_ptr<GraphicsEditor> editor =
            GraphicsItemFactory::instance().make_graphics_editor(node);
        if ( !editor )
            return;
        editor->setZValue(1000);
        add_editor(node, std::move(editor));
    }

    /// Replaces a stand-in by the node's own editor.
    void make_real(model::VisualNode* node)
    {
        if ( !stand_ins || !stand_ins->remove(node) )
            return;
        stand_ins_changed();
        make_editor(node);
    }

    void clear_editors()
    {
        if ( stand_ins )
        {
            stand_ins->clear();
            stand_ins_changed();
        }
        std::vector<std::unique_ptr<QGraphicsItem>> taken;
        taken.reserve(editors.size());
        for ( auto& entry : editors )
            taken.push_back(std::move(entry.second));
        editors.clear();
        destroy_newest_first(std::move(taken));
    }

    void add_editor(model::VisualNode* node, std::unique_ptr<QGraphicsItem> editor)
    {
        editor->setData(editor_sequence_key, QVariant::fromValue(++editor_sequence));
        scene->addItem(editor.get());
        editors[node] = std::move(editor);
    }

    // Keys 0 to 3 mark nodes and handles for the tools.
    static constexpr int editor_sequence_key = 100;
    quint64 editor_sequence = 0;

    void remove_editors(model::VisualNode* node, bool if_not_selected)
    {
        erase_editor(node);
        for ( int i = 0, count = node->docnode_child_count(); i < count; i++ )
        {
            model::VisualNode* child = node->docnode_visual_child(i);
            if ( !child || (if_not_selected && is_selected(child)) )
                continue;
            remove_editors(child, if_not_selected);
        }
    }

    /// Drops the descendants of node from the selection, adding those that were selected to dropped.
    void remove_selection_recursive(model::VisualNode* node,
                                    std::vector<model::VisualNode*>& dropped)
    {
        for ( int i = 0, count = node->docnode_child_count(); i < count; i++ )
        {
            model::VisualNode* child = node->docnode_visual_child(i);
            if ( !child )
                continue;
            erase_editor(child);
            if ( erase_selected(child) )
                dropped.push_back(child);
            remove_selection_recursive(child, dropped);
        }
    }

    /// Drops node and its descendants from the selection; the nodes that were selected.
    std::vector<model::VisualNode*> drop_from_selection(model::VisualNode* node)
    {
        std::vector<model::VisualNode*> dropped;
        erase_editor(node);
        if ( erase_selected(node) )
            dropped.push_back(node);
        remove_selection_recursive(node, dropped);
        return dropped;
    }

    bool is_selected(model::VisualNode* node) const { return selected.count(node); }

    void append_selected(model::VisualNode* node)
    {
        selection_list().push_back(node);
        selected.insert(node);
    }

    /// Whether node was selected. Removing a shape from the document lets it go here whether
    /// it was selected or not: only the first costs a pass over the selection.
    bool erase_selected(model::VisualNode* node)
    {
        if ( !selected.erase(node) )
            return false;
        NodeList& list = selection_list();
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
        return true;
    }

    /// Releases the items of node and its subtree, children first, and takes them out of the
    /// set of selected nodes, adding those that were selected to dropped; the selection list
    /// keeps them until forget_unselected. The items below going_with go with it.
    void disconnect_tree(model::DocumentNode* doc_node, std::vector<model::VisualNode*>& dropped,
                         QGraphicsItem* going_with = nullptr)
    {
        auto node = qobject_cast<model::VisualNode*>(doc_node);
        if ( !node )
            return;
        // A style whose item was never made has nothing else here: selecting it makes the item.
        if ( waits(node) )
            return;

        DocumentNodeGraphicsItem* item = nullptr;
        if ( auto found = node_items.find(node); found != node_items.end() )
        {
            item = found->second;
            node_items.erase(found);
        }
        const bool goes_with_parent = item && going_with && item->parentItem() == going_with;
        const bool parks =
            item && !goes_with_parent && item->parentItem() && app::UpdateBatch::active();
        QGraphicsItem* children_go_with = goes_with_parent || parks ? item : nullptr;
        for ( int i = 0, count = node->docnode_child_count(); i < count; i++ )
            disconnect_tree(node->docnode_child(i), dropped, children_go_with);

        erase_editor(node);
        if ( selected.erase(node) )
            dropped.push_back(node);

        if ( parks )
            park(node, item);
        else if ( !goes_with_parent )
            // Children were released first, so the item has no node items left below it.
            delete item;
    }

    /// Qt takes each item out of the scene, and puts each back, at a cost many times that of
    /// hiding it: inside a batch (a deletion of thousands of shapes) the item of a removed
    /// subtree, with those below it, stays hidden in its place, to come back with its node (an
    /// undo) or to go once the node is destroyed (with the undo step that held it).
    void park(model::VisualNode* node, DocumentNodeGraphicsItem* item)
    {
        item->set_parked(true);
        QPointer<DocumentNodeGraphicsItem>& place = parked[node];
        // One left by a destroyed node whose address the new one took, not swept yet.
        if ( place && place != item )
            release_later(place);
        place = item;
        sweep_soon();
    }

    /// A node taken out and dropped at once is destroyed before the event loop turns again;
    /// one held by an undo step goes with the step, when the undo stack changes.
    void sweep_soon()
    {
        if ( sweep_posted )
            return;
        sweep_posted = true;
        QMetaObject::invokeMethod(
            scene,
            [this] {
                sweep_posted = false;
                sweep_parked();
            },
            Qt::QueuedConnection);
    }

    /// Lets go of the parked items whose nodes are destroyed.
    void sweep_parked()
    {
        for ( auto it = parked.begin(); it != parked.end(); )
        {
            DocumentNodeGraphicsItem* item = it->second;
            if ( item && item->node() == it->first )
            {
                ++it;
                continue;
            }
            if ( item )
                release_later(item);
            it = parked.erase(it);
        }
    }

    /// Puts back the parked item of node, with the items below it, where they still stand for
    /// the node's tree under the item of its parent; one that does not goes. Whether one came
    /// back.
    bool unpark(model::VisualNode* node)
    {
        auto found = parked.find(node);
        if ( found == parked.end() )
            return false;
        QPointer<DocumentNodeGraphicsItem> item = found->second;
        parked.erase(found);
        if ( !item )
            return false;
        model::VisualNode* parent = node->docnode_visual_parent();
        DocumentNodeGraphicsItem* parent_item = item_of(parent);
        if ( item->node() != node || !parent_item || item->parentItem() != parent_item ||
             !fits(node, item) )
        {
            release_later(item);
            return false;
        }
        adopt(node, item);
        item->set_parked(false);
        if ( app::UpdateBatch::active() )
            restack_later(parent);
        else
            restack_children(parent);
        return true;
    }

    static DocumentNodeGraphicsItem* node_item(QGraphicsItem* item)
    {
        return qobject_cast<DocumentNodeGraphicsItem*>(item->toGraphicsObject());
    }

    /// Whether the items below item are those connect_node would make for the children of
    /// node: one for each child but the styles, which have one only if it was asked for, and
    /// none for another node. Items parked on their own stay parked.
    bool fits(model::VisualNode* node, DocumentNodeGraphicsItem* item) const
    {
        int needed = 0;
        for ( int i = 0, count = node->docnode_child_count(); i < count; i++ )
        {
            model::VisualNode* child = node->docnode_visual_child(i);
            if ( child && !qobject_cast<model::Styler*>(child) )
                needed++;
        }
        int found = 0;
        // Kept const: a loop over the list that is not would copy it first.
        const QList<QGraphicsItem*> children = item->childItems();
        for ( QGraphicsItem* child : children )
        {
            DocumentNodeGraphicsItem* child_item = node_item(child);
            if ( !child_item )
                return false;
            if ( child_item->is_parked() )
                continue;
            model::VisualNode* child_node = child_item->node();
            if ( !child_node || child_node->docnode_visual_parent() != node ||
                 !fits(child_node, child_item) )
                return false;
            if ( !qobject_cast<model::Styler*>(child_node) )
                found++;
        }
        return found == needed;
    }

    /// Takes back the items of node's tree, each brought up to date with its node.
    void adopt(model::VisualNode* node, DocumentNodeGraphicsItem* item)
    {
        node_items[node] = item;
        item->refresh_from_node();
        const QList<QGraphicsItem*> children = item->childItems();
        for ( QGraphicsItem* child : children )
        {
            DocumentNodeGraphicsItem* child_item = node_item(child);
            if ( !child_item->is_parked() )
                adopt(child_item->node(), child_item);
        }
    }

    /// Qt finds a child item it takes away, and every item the scene loses, by a walk from the
    /// first one once any has gone from the middle: the parked items let go of (thousands, when
    /// an undo step that deleted thousands of shapes goes), with the items below them, wait for
    /// the end of a running batch and go in their stacking order, each found first among those
    /// left.
    void release_later(DocumentNodeGraphicsItem* item)
    {
        released.emplace_back(item);
        app::UpdateBatch::run(scene, ReleaseKey, [this] { delete_released(); });
    }

    void delete_released()
    {
        std::unordered_set<QGraphicsItem*> doomed;
        for ( const QPointer<DocumentNodeGraphicsItem>& item : released )
            if ( item )
                doomed.insert(item);
        released.clear();
        // An item below another waiting one goes with it.
        auto below_doomed = [&doomed](QGraphicsItem* item) {
            for ( QGraphicsItem* up = item->parentItem(); up; up = up->parentItem() )
                if ( doomed.count(up) )
                    return true;
            return false;
        };
        std::unordered_set<QGraphicsItem*> parents;
        for ( QGraphicsItem* item : doomed )
            if ( !below_doomed(item) )
                parents.insert(item->parentItem());
        // The scene keeps no index of places, and its plain list of items loses each item by
        // a search and a shift of all the others. Many go out of a tree of places instead,
        // which only marks them and sweeps once; the list is then made again from the tree.
        const bool many = doomed.size() > many_released;
        if ( many )
        {
            scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
            // The tree lives only for this sweep and answers no search: a shallow one takes in
            // and lets go of each item in a few steps, where the depth Qt picks for so many
            // items has hundreds of thousands of places.
            scene->setBspTreeDepth(released_tree_depth);
            // The tree takes in the items when first asked.
            scene->items(QRectF(0, 0, 1, 1));
        }
        for ( QGraphicsItem* parent : parents )
            for ( QGraphicsItem* child : parent->childItems() )
                if ( doomed.erase(child) )
                    delete child;
        if ( many )
            scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }

    /// The selection in its order. Nodes that left the set of selected nodes with their removal
    /// leave the list when it is next read: a deletion of thousands of shapes, each with a
    /// selected child, would otherwise pass over the whole list for each.
    NodeList& selection_list()
    {
        if ( selection_stale )
        {
            std::erase_if(selection,
                          [this](model::VisualNode* node) { return !selected.count(node); });
            selection_stale = false;
        }
        return selection;
    }

    /// The layer view and the timeline follow the canvas selection: they hear of nodes that
    /// left it with their removal. Inside a batch (a deletion of thousands of shapes) they hear
    /// once, at its end, of every node dropped meanwhile and not selected again since.
    void announce_dropped(const std::vector<model::VisualNode*>& dropped)
    {
        if ( !app::UpdateBatch::active() )
        {
            emit scene->node_user_selected({}, dropped);
            return;
        }
        pending_drops.insert(pending_drops.end(), dropped.begin(), dropped.end());
        app::UpdateBatch::run(scene, DropsKey, [this] {
            std::vector<model::VisualNode*> due;
            for ( const QPointer<model::VisualNode>& node : pending_drops )
                if ( node && !is_selected(node) )
                    due.push_back(node);
            pending_drops.clear();
            if ( !due.empty() )
                emit scene->node_user_selected({}, due);
        });
    }

    void clear_selected()
    {
        selection.clear();
        selection_stale = false;
        selected.clear();
    }

    /// Stacks every child item of parent in child order, the last on top. Qt renumbers all
    /// siblings for each item it stacks before another: the items that already keep the order
    /// from the bottom stay, and the others are put on top one after the other.
    void restack_children(model::VisualNode* parent)
    {
        DocumentNodeGraphicsItem* parent_item = parent ? item_of(parent) : nullptr;
        if ( !parent_item )
            return;
        std::vector<QGraphicsItem*> wanted;
        for ( int i = 0, count = parent->docnode_child_count(); i < count; i++ )
        {
            DocumentNodeGraphicsItem* item = item_of(parent->docnode_visual_child(i));
            if ( item && item->parentItem() == parent_item )
                wanted.push_back(item);
        }
        const QList<QGraphicsItem*> stacked = parent_item->childItems();
        std::size_t in_order = 0;
        for ( QGraphicsItem* child : stacked )
            if ( in_order < wanted.size() && child == wanted[in_order] )
                ++in_order;
        if ( in_order == wanted.size() )
            return;
        std::unordered_set<QGraphicsItem*> moving(wanted.begin() + in_order, wanted.end());
        put_on_top(parent_item, stacked, moving, {wanted.begin() + in_order, wanted.end()});
    }

    /// Puts the moving children of parent_item on top, in the order of on_top. Qt takes a
    /// child out of the middle of its siblings by a search and a shift of those after it, and
    /// only the first and the last cheaply: the ones on top go from the top down, the others
    /// from the bottom up. They wait under a holder of their own, out of which each one comes
    /// back first.
    void put_on_top(QGraphicsItem* parent_item, const QList<QGraphicsItem*>& stacked,
                    const std::unordered_set<QGraphicsItem*>& moving,
                    std::span<QGraphicsItem* const> on_top)
    {
        QGraphicsRectItem holder;
        scene->addItem(&holder);
        qsizetype top = stacked.size();
        while ( top > 0 && moving.count(stacked[top - 1]) )
            --top;
        for ( qsizetype i = stacked.size() - 1; i >= top; i-- )
            stacked[i]->setParentItem(&holder);
        for ( qsizetype i = 0; i < top; i++ )
            if ( moving.count(stacked[i]) )
                stacked[i]->setParentItem(&holder);
        for ( QGraphicsItem* item : on_top )
            item->setParentItem(parent_item);
        scene->removeItem(&holder);
    }

    /// Inside a batch (an undo putting back thousands of shapes) the items of parent's
    /// children are put in order once, at its end, not once per item that came back.
    void restack_later(model::VisualNode* parent)
    {
        if ( restacking.insert(parent).second )
            restack_queue.emplace_back(parent);
        app::UpdateBatch::run(scene, RestackKey, [this] {
            std::vector<QPointer<model::VisualNode>> due;
            due.swap(restack_queue);
            restacking.clear();
            for ( const QPointer<model::VisualNode>& parent : due )
                if ( parent )
                    restack_children(parent);
        });
    }

    /// The item of node, making it if it waits to be made.
    DocumentNodeGraphicsItem* item_or_made(model::VisualNode* node)
    {
        if ( DocumentNodeGraphicsItem* item = item_of(node) )
            return item;
        if ( !waits(node) )
            return nullptr;
        return make_item(node);
    }

    /// Fills and strokes of the composition have no item until something asks for it
    /// (selecting one, or its editor): they take no part in hit tests, and a document of
    /// thousands of shapes would otherwise hold two such items, and their connections, for
    /// every shape. One waits while its parent has an item and it has none; the parent of a
    /// removed node is none.
    bool waits(model::VisualNode* node) const
    {
        return node && qobject_cast<model::Styler*>(node) && !node_items.count(node) &&
               item_of(node->docnode_visual_parent());
    }

    /// Makes the item of node under its parent's, in its place among the items of its
    /// siblings.
    DocumentNodeGraphicsItem* make_item(model::VisualNode* node)
    {
        DocumentNodeGraphicsItem* item = GraphicsItemFactory::instance().make_graphics_item(node);
        if ( !item )
            return nullptr;
        node_items[node] = item;

        model::VisualNode* parent = node->docnode_visual_parent();
        DocumentNodeGraphicsItem* parent_item = item_of(parent);
        if ( !parent_item )
        {
            scene->addItem(item);
            return item;
        }
        item->setParentItem(parent_item);
        // Below the next sibling that has an item, past styles that have none. Other siblings
        // not followed yet (the children of a node are followed first to last) end the search,
        // so that following a long list costs no walk over the rest of it each time.
        const int count = parent->docnode_child_count();
        for ( int i = parent->docnode_child_index(node) + 1; i > 0 && i < count; i++ )
        {
            model::VisualNode* sibling = parent->docnode_visual_child(i);
            if ( DocumentNodeGraphicsItem* above = item_of(sibling) )
            {
                if ( app::UpdateBatch::active() )
                    restack_later(parent);
                else
                    item->stackBefore(above);
                break;
            }
            if ( !waits(sibling) )
                break;
        }
        return item;
    }

    /// The nodes of the tree under node, node included, each of which may get an item.
    static std::size_t tree_size(model::DocumentNode* node)
    {
        std::size_t count = 0;
        std::vector<model::DocumentNode*> pending{node};
        while ( !pending.empty() )
        {
            model::DocumentNode* next = pending.back();
            pending.pop_back();
            count++;
            for ( int i = 0, children = next->docnode_child_count(); i < children; i++ )
                pending.push_back(next->docnode_child(i));
        }
        return count;
    }

    DocumentNodeGraphicsItem* item_of(model::VisualNode* node) const
    {
        auto found = node_items.find(node);
        return found == node_items.end() ? nullptr : found->second;
    }

    /// Every change of every node of the document comes here: a lookup, no more. The item's
    /// own pointer rules out a node gone since, whose address a new one took.
    void route_change(model::DocumentNode* changed, model::Document::VisualChange change)
    {
        // Only visual nodes raise the change.
        auto node = static_cast<model::VisualNode*>(changed);
        DocumentNodeGraphicsItem* item = item_of(node);
        if ( !item || item->node() != node )
            return;
        if ( change != model::Document::VisualChange::Lock )
            return item->node_changed(change);
        // A locked node and what it holds leave the selection; the layer view and the
        // timeline follow the canvas selection, so they hear of the drop.
        if ( !node->locked.get() )
            return;
        auto dropped = drop_from_selection(node);
        if ( !dropped.empty() )
            emit scene->node_user_selected({}, dropped);
    }

    /// Children coming, going and moving in the lists of every node of the document come
    /// here: only those of a node with an item are the scene's.
    void route_child_change(model::DocumentNode* parent, model::DocumentNode* child,
                            model::Document::ChildChange change)
    {
        if ( !parent->docnode_is_visual() )
            return;
        auto node = static_cast<model::VisualNode*>(parent);
        DocumentNodeGraphicsItem* item = item_of(node);
        if ( !item || item->node() != node )
            return;
        switch ( change )
        {
            case model::Document::ChildChange::Added:
                scene->connect_node(child);
                break;
            case model::Document::ChildChange::Removed:
                scene->disconnect_node(child);
                break;
            case model::Document::ChildChange::Moved:
                restack_children(node);
                break;
        }
    }

    /// Lets go of the items of the whole composition at once. Taken out one at a time, each
    /// item costs Qt a search and a shift of the scene's list of all items; clearing the scene
    /// forgets the list first, and each item goes with its parent. The views hear of the nodes
    /// that left the selection, as they do of those of a removed subtree.
    void let_go_of_composition()
    {
        const NodeList dropped = selection_list();
        reset_contents();
        if ( !dropped.empty() )
            announce_dropped(dropped);
    }

    void reset_contents()
    {
        QObject::disconnect(node_changes);
        QObject::disconnect(child_changes);
        QObject::disconnect(undo_index);
        clear_editors();
        clear_selected();
        node_items.clear();
        // Cleared with every other item.
        parked.clear();
        // Cleared with every other item.
        stand_ins = nullptr;
        scene->clear();
    }

    DocumentScene* scene;
    QPointer<model::Document> document;
    QPointer<model::Composition> composition;
    std::unordered_map<model::VisualNode*, DocumentNodeGraphicsItem*> node_items;
    std::unordered_map<model::VisualNode*, std::unique_ptr<QGraphicsItem>> editors;
    /// Read through selection_list.
    NodeList selection;
    bool selection_stale = false;
    /// The same nodes as selection, for membership tests that stay quick with thousands.
    std::unordered_set<model::VisualNode*> selected;
    tools::Tool* tool = nullptr;
    QBrush background;
    EditorStandIns* stand_ins = nullptr;
    /// Nodes that left the selection with their removal inside the running batch.
    std::vector<QPointer<model::VisualNode>> pending_drops;
    /// Items of subtrees removed inside the running batch, deleted at its end.
    std::vector<QPointer<DocumentNodeGraphicsItem>> released;
    /// The hidden items of removed subtrees, by the top node of each, while it lives.
    std::unordered_map<model::VisualNode*, QPointer<DocumentNodeGraphicsItem>> parked;
    bool sweep_posted = false;
    /// Parents whose child items the running batch restacks at its end, each once.
    std::vector<QPointer<model::VisualNode>> restack_queue;
    std::unordered_set<model::VisualNode*> restacking;
    /// Set while a selection change of many nodes goes on: the stand-ins measure once after it.
    bool holding_stand_ins = false;
    /// A change in the document may have moved the shapes the stand-ins draw.
    bool stand_ins_moved = false;
    QMetaObject::Connection invalidated;
    QMetaObject::Connection recording;
    /// To the composition's document, which tells of every node's changes and children.
    QMetaObject::Connection node_changes;
    QMetaObject::Connection child_changes;
    /// The undo steps dropped from the document's undo stack destroy the nodes they hold.
    QMetaObject::Connection undo_index;
};

DocumentScene::DocumentScene() : d(std::make_unique<Private>(this))
{
    setItemIndexMethod(NoIndex);
    QString file;
    if ( auto app = app::ApplicationCore::instance() )
        file = app->data_file(QStringLiteral("images/widgets/background.png"));
    QImage texture;
    if ( !file.isEmpty() )
        texture.load(file);
    if ( texture.isNull() )
    {
        // Without the data file the transparent parts still read as a checkerboard.
        texture = QImage(16, 16, QImage::Format_RGB32);
        texture.fill(QColor(255, 255, 255));
        QPainter painter(&texture);
        painter.fillRect(0, 0, 8, 8, QColor(204, 204, 204));
        painter.fillRect(8, 8, 8, 8, QColor(204, 204, 204));
    }
    d->background = QBrush(texture);
}

DocumentScene::~DocumentScene()
{
    d->let_go_of_composition();
}

model::Document* DocumentScene::document() const
{
    return d->document;
}

void DocumentScene::set_document(model::Document* doc)
{
    model::Document* previous = d->document;
    QObject::disconnect(d->invalidated);
    QObject::disconnect(d->recording);
    d->document = doc;
    d->let_go_of_composition();
    d->composition = nullptr;
    if ( doc )
    {
        d->invalidated = connect(doc, &model::Document::graphics_invalidated, this, [this] {
            update();
            // Measured once the change is complete, not once per property it sets.
            if ( d->stand_ins && !d->stand_ins_moved )
            {
                d->stand_ins_moved = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        d->stand_ins_moved = false;
                        d->stand_ins_changed();
                    },
                    Qt::QueuedConnection);
            }
        });
        d->recording =
            connect(doc, &model::Document::record_to_keyframe_changed, this, [this] { update(); });
    }
    emit document_changed(doc, previous);
}

model::Composition* DocumentScene::composition() const
{
    return d->composition;
}

void DocumentScene::set_composition(model::Composition* comp)
{
    d->let_go_of_composition();
    d->composition = comp;
    if ( !comp )
        return;
    // The composition's document tells of every node's changes and children: the items of
    // shapes and groups need no connection each.
    if ( model::Document* doc = comp->document() )
    {
        d->node_changes =
            connect(doc, &model::Document::visual_node_changed, this,
                    [this](model::DocumentNode* node, model::Document::VisualChange change) {
                        d->route_change(node, change);
                    });
        d->child_changes = connect(doc, &model::Document::child_list_changed, this,
                                   [this](model::DocumentNode* parent, model::DocumentNode* child,
                                          model::Document::ChildChange change) {
                                       d->route_child_change(parent, child, change);
                                   });
        d->undo_index = connect(&doc->undo_stack(), &QUndoStack::indexChanged, this,
                                [this] { d->sweep_parked(); });
    }
    // Sized once for the whole tree: growing step by step rehashes every item made so far.
    d->node_items.reserve(Private::tree_size(comp));
    connect_node(comp);
}

void DocumentScene::set_active_tool(tools::Tool* tool)
{
    d->tool = tool;
    d->clear_editors();
    if ( tool )
        for ( model::VisualNode* node : NodeList(d->selection_list()) )
            tool->on_selected(this, node);
}

tools::Tool* DocumentScene::active_tool() const
{
    return d->tool;
}

void DocumentScene::connect_node(model::DocumentNode* doc_node)
{
    auto node = qobject_cast<model::VisualNode*>(doc_node);
    if ( !node || d->node_items.count(node) || d->unpark(node) || d->waits(node) )
        return;
    if ( !d->make_item(node) )
        return;

    // First to last: each child's item then goes on top of those before it with no
    // restacking, which costs a pass over all the siblings each time.
    for ( int i = 0, count = node->docnode_child_count(); i < count; i++ )
        connect_node(node->docnode_child(i));
}

void DocumentScene::disconnect_node(model::DocumentNode* doc_node)
{
    std::vector<model::VisualNode*> dropped;
    d->disconnect_tree(doc_node, dropped);
    if ( dropped.empty() )
        return;
    d->selection_stale = true;
    d->announce_dropped(dropped);
}

void DocumentScene::user_select(const NodeList& nodes, SelectMode mode)
{
    if ( nodes.empty() && mode != Replace )
        return;
    if ( mode < Replace || mode > Remove )
        return;

    NodeList old_sorted = d->selection_list();
    NodeList new_sorted = nodes;
    std::sort(old_sorted.begin(), old_sorted.end());
    std::sort(new_sorted.begin(), new_sorted.end());
    new_sorted.erase(std::unique(new_sorted.begin(), new_sorted.end()), new_sorted.end());

    NodeList old_only, new_only, both;
    std::set_difference(old_sorted.begin(), old_sorted.end(), new_sorted.begin(), new_sorted.end(),
                        std::back_inserter(old_only));
    std::set_difference(new_sorted.begin(), new_sorted.end(), old_sorted.begin(), old_sorted.end(),
                        std::back_inserter(new_only));
    std::set_intersection(old_sorted.begin(), old_sorted.end(), new_sorted.begin(),
                          new_sorted.end(), std::back_inserter(both));

    NodeList select, deselect;
    switch ( mode )
    {
        case Replace:
            deselect = old_only;
            select = new_only;
            break;
        case Append:
            select = new_only;
            break;
        case Toggle:
            deselect = both;
            select = new_only;
            break;
        case Remove:
            deselect = both;
            break;
    }

    NodeList& kept = d->selection_list();
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&deselect](model::VisualNode* node) {
                                  return std::binary_search(deselect.begin(), deselect.end(), node);
                              }),
               kept.end());
    for ( model::VisualNode* node : deselect )
        d->selected.erase(node);

    const bool held = d->holding_stand_ins;
    d->holding_stand_ins = true;
    std::vector<std::unique_ptr<QGraphicsItem>> taken;
    for ( model::VisualNode* node : deselect )
    {
        if ( d->stand_ins )
            d->stand_ins->remove(node);
        auto found = d->editors.find(node);
        if ( found == d->editors.end() )
            continue;
        taken.push_back(std::move(found->second));
        d->editors.erase(found);
    }
    Private::destroy_newest_first(std::move(taken));
    if ( d->tool )
        for ( model::VisualNode* node : deselect )
            d->tool->on_deselected(this, node);
    for ( model::VisualNode* node : select )
        add_selection(node);
    d->holding_stand_ins = held;
    d->stand_ins_changed();

    if ( !select.empty() || !deselect.empty() )
        emit node_user_selected(select, deselect);
}

void DocumentScene::add_selection(model::VisualNode* node)
{
    if ( !d->item_or_made(node) || d->is_selected(node) )
        return;
    d->append_selected(node);
    if ( d->tool )
        d->tool->on_selected(this, node);
}

void DocumentScene::remove_selection(model::VisualNode* node)
{
    d->erase_editor(node);
    d->erase_selected(node);
    if ( d->tool )
        d->tool->on_deselected(this, node);
}

void DocumentScene::toggle_selection(model::VisualNode* node)
{
    if ( d->is_selected(node) )
        remove_selection(node);
    else
        add_selection(node);
}

void DocumentScene::clear_selection()
{
    d->clear_editors();
    d->clear_selected();
}

const NodeList& DocumentScene::selection() const
{
    return d->selection_list();
}

bool DocumentScene::is_selected(model::VisualNode* node) const
{
    return d->is_selected(node);
}

bool DocumentScene::is_descendant_of_selection(model::VisualNode* node) const
{
    for ( ; node; node = node->docnode_visual_parent() )
        if ( d->is_selected(node) )
            return true;
    return false;
}

NodeList DocumentScene::cleaned_selection() const
{
    NodeList result;
    if ( !d->composition )
        return result;
    // The set of selected nodes holds the same nodes as the list, without its stale entries.
    const std::unordered_set<model::VisualNode*>& selected = d->selected;
    if ( selected.count(d->composition) )
        return {d->composition};

    std::vector<model::VisualNode*> stack;
    auto push_children = [&stack](model::VisualNode* node) {
        for ( int i = node->docnode_child_count() - 1; i >= 0; i-- )
            if ( model::VisualNode* child = node->docnode_visual_child(i) )
                stack.push_back(child);
    };
    push_children(d->composition);
    while ( !stack.empty() )
    {
        model::VisualNode* node = stack.back();
        stack.pop_back();
        if ( selected.count(node) )
            result.push_back(node);
        else
            push_children(node);
    }
    return result;
}

void DocumentScene::show_editors(model::VisualNode* node)
{
    if ( !node || d->has_editor(node) )
        return;
    if ( d->editors.size() >= full_editors && EditorStandIns::can_stand_for(node) )
    {
        d->stand_ins_item()->add(node);
        d->stand_ins_changed();
        return;
    }
    d->make_editor(node);
}

void DocumentScene::show_custom_editor(model::VisualNode* node,
                                       std::unique_ptr<QGraphicsItem> editor)
{
    if ( !node || !editor )
        return;
    if ( d->stand_ins && d->stand_ins->remove(node) )
        d->stand_ins_changed();
    d->add_editor(node, std::move(editor));
}

void DocumentScene::make_editors_at(const QPointF& scene_point, const QTransform& view)
{
    if ( !d->stand_ins )
        return;
    for ( model::VisualNode* node : d->stand_ins->under(scene_point, view) )
        d->make_real(node);
}

void DocumentScene::hide_editors(model::VisualNode* node, bool recursive, bool if_not_selected)
{
    if ( !node )
        return;
    if ( recursive )
        d->remove_editors(node, if_not_selected);
    else
        d->erase_editor(node);
}

bool DocumentScene::has_editors(model::VisualNode* node) const
{
    return d->has_editor(node);
}

QGraphicsItem* DocumentScene::get_editor(model::VisualNode* node) const
{
    // Whoever asks for the editor item is about to use it: a stand-in will not do.
    d->make_real(node);
    auto found = d->editors.find(node);
    return found == d->editors.end() ? nullptr : found->second.get();
}

DocumentNodeGraphicsItem* DocumentScene::item_from_node(model::VisualNode* node) const
{
    return d->item_or_made(node);
}

model::VisualNode* DocumentScene::item_to_node(const QGraphicsItem* item) const
{
    if ( !item )
        return nullptr;
    // The item knows its node: no data entry of its own, one for every item of the scene.
    auto node_item = qobject_cast<const DocumentNodeGraphicsItem*>(item->toGraphicsObject());
    return node_item ? node_item->node() : nullptr;
}

namespace {

template <class Items>
std::vector<DocumentNodeGraphicsItem*> node_items(const DocumentScene* scene, const Items& items)
{
    std::vector<DocumentNodeGraphicsItem*> result;
    std::unordered_set<QGraphicsItem*> seen;
    for ( QGraphicsItem* item : items )
    {
        if ( !scene->item_to_node(item) || !seen.insert(item).second )
            continue;
        if ( auto node_item = qobject_cast<DocumentNodeGraphicsItem*>(item->toGraphicsObject()) )
            result.push_back(node_item);
    }
    return result;
}

} // namespace

std::vector<DocumentNodeGraphicsItem*>
DocumentScene::nodes(const QPointF& point, const QTransform& device_transform) const
{
    return node_items(this,
                      items(point, Qt::IntersectsItemShape, Qt::DescendingOrder, device_transform));
}

std::vector<DocumentNodeGraphicsItem*> DocumentScene::nodes(const QPainterPath& path,
                                                            const QTransform& device_transform,
                                                            Qt::ItemSelectionMode mode) const
{
    return node_items(this, items(path, mode, Qt::DescendingOrder, device_transform));
}

namespace {

/// Whether the polygon turns one way only, as a rectangle seen through any view does.
bool is_convex(const QPolygonF& polygon)
{
    const qsizetype count = polygon.size();
    if ( count < 3 )
        return false;
    int turn = 0;
    for ( qsizetype i = 0; i < count; i++ )
    {
        const QPointF a = polygon[i], b = polygon[(i + 1) % count], c = polygon[(i + 2) % count];
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        if ( cross == 0 )
            continue;
        const int sign = cross > 0 ? 1 : -1;
        if ( turn && sign != turn )
            return false;
        turn = sign;
    }
    return turn != 0;
}

bool has_area(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

/// Whether a shape is a rectangle of square corners, whose stroke keeps within its bounds
/// widened by half the stroke's width whatever the join.
bool square_cornered(const model::ShapeElement* shape, model::FrameTime time)
{
    auto rect = qobject_cast<const model::Rect*>(shape);
    return rect && rect->rounded.get_at(time) == 0;
}

/// Whether a stroke's outline is counted in its group's bounds: drawn (a stroke of no width
/// draws one of width 1) and visible (a hidden one has no bounds, though it has an outline).
bool stroke_within_own_bounds(const model::Stroke* stroke, model::FrameTime time)
{
    return stroke->width.get_at(time) > 0 && has_area(stroke->local_bounding_rect(time));
}

/**
 * Whether a group's outline is known from its children to be drawn and to lie within its
 * bounds: it holds plain shapes, none of them flat, fills of the non-zero rule and visible
 * strokes of square-cornered rectangles alone, one of them before a visible shape. A group's
 * outline is what its fills and strokes paint; a fill paints the outlines of the shapes after
 * it, each within its own bounds, and a stroke of rectangles keeps within the rectangles'
 * bounds widened by half its width, which are its own; those bounds make up the group's.
 * Anything else (strokes of other shapes, whose joins reach further, nested groups,
 * modifiers, even-odd fills whose areas may cancel out) is left to the outline itself.
 */
bool group_outline_within_bounds(const model::Group* group)
{
    const model::FrameTime time = group->time();
    bool filled = false;
    bool drawn = false;
    bool stroked = false;
    bool square_cornered_only = true;
    for ( const model::ShapeElement* child : group->shapes )
    {
        if ( qobject_cast<const model::Shape*>(child) )
        {
            if ( !has_area(child->local_bounding_rect(time)) )
                return false;
            drawn = drawn || ((filled || stroked) && child->visible.get());
            square_cornered_only = square_cornered_only && square_cornered(child, time);
        }
        else if ( auto fill = qobject_cast<const model::Fill*>(child);
                  fill && fill->fill_rule.get() == model::Fill::NonZero )
        {
            filled = true;
        }
        else if ( auto stroke = qobject_cast<const model::Stroke*>(child);
                  stroke && stroke_within_own_bounds(stroke, time) )
        {
            stroked = true;
        }
        else
        {
            return false;
        }
    }
    return drawn && (!stroked || square_cornered_only);
}

/// Whether an item's outline is known, without building it, to be drawn and to lie within its
/// item's bounding rectangle.
bool outline_within_bounds(const DocumentNodeGraphicsItem* item)
{
    if ( !has_area(item->boundingRect()) )
        return false;
    // Items other than shape items are hit along their bounding rectangle.
    if ( !qobject_cast<const ShapeGraphicsItem*>(item) )
        return true;
    if ( qobject_cast<model::Shape*>(item->node()) )
        return true;
    if ( auto group = qobject_cast<const model::Group*>(item->node()) )
        return group_outline_within_bounds(group);
    return false;
}

} // namespace

std::vector<DocumentNodeGraphicsItem*> DocumentScene::nodes(const QPolygonF& polygon,
                                                            const QTransform& device_transform,
                                                            Qt::ItemSelectionMode mode) const
{
    if ( mode != Qt::ContainsItemShape || !is_convex(polygon) )
        return node_items(this, items(polygon, mode, Qt::DescendingOrder, device_transform));

    // A convex polygon holding a rectangle's corners holds the rectangle, and so any outline
    // within it: a rubber band over thousands of shapes and groups builds no outline for them.
    // Outlines that may be empty or reach past the rectangle are tested as they are.
    QPainterPath band;
    band.addPolygon(polygon);
    std::vector<DocumentNodeGraphicsItem*> inside;
    for ( DocumentNodeGraphicsItem* item :
          node_items(this, items(polygon, Qt::ContainsItemBoundingRect, Qt::DescendingOrder,
                                 device_transform)) )
    {
        if ( outline_within_bounds(item) ||
             item->collidesWithPath(item->mapFromScene(band), Qt::ContainsItemShape) )
            inside.push_back(item);
    }
    return inside;
}

void DocumentScene::debug() const
{
    app::log::Log log("DocumentScene");
    auto line = [&log](const QString& text) { log.log(text, app::log::Info); };
    auto address = [](const void* pointer) {
        return QStringLiteral("0x%1").arg(quintptr(pointer), 0, 16);
    };
    line("== Scene ==");
    line("Selection");
    for ( model::VisualNode* node : d->selection_list() )
        line(address(node) + " " + node->object_name());
    line("Node Items");
    for ( const auto& entry : d->node_items )
        line(address(entry.first) + " " + entry.first->object_name() + " " + address(entry.second));
    line("Editors");
    for ( const auto& entry : d->editors )
        line(address(entry.first) + " " + entry.first->object_name() + " " +
             address(entry.second.get()));
    if ( d->stand_ins )
        for ( model::VisualNode* node : d->stand_ins->nodes() )
            line(address(node) + " " + node->object_name() + " " + address(d->stand_ins) +
                 " (drawn with others)");
    line("Items");
    for ( QGraphicsItem* item : items(Qt::DescendingOrder) )
        line(address(item) + " " + address(item->parentItem()));
    line("==");
}

void DocumentScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, palette().brush(QPalette::Current, QPalette::Base));
    if ( d->composition )
        painter->fillRect(rect.intersected(d->composition->rect()), d->background);
    emit drawing_background(painter, rect);
}

void DocumentScene::drawForeground(QPainter* painter, const QRectF&)
{
    if ( !d->composition )
        return;
    QPen pen(palette().color(QPalette::Current, QPalette::Mid), 1, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(d->composition->rect());
}

} // namespace kelvane::gui::graphics
