/*
 * Checks that a DocumentScene keeps its graphics items, selection and editors in step with a
 * document's tree of nodes. The fixture builds a small composition, hands it to the scene and
 * attaches a tool that records its calls. A test then edits the model directly or through undo
 * commands, and asks the scene which items exist, how they stack, what a point or polygon hits and
 * what is selected. Large edits run inside an UpdateBatch, and their results are read after the
 * batch has ended. Several tests compare the scene with a reference: a second scene built afresh,
 * or Qt's own search of the items.
 */
#include <functional>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "editor/app/update_batch.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/structure_commands.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/document_node_graphics_item.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/graphics_item_factory.hpp"
#include "support/model_builders.hpp"
#include "support/recording_tool.hpp"

using namespace kelvane;
using namespace kelvane::gui::graphics;
using kelvane::gui::graphics::test::RecordingTool;
using NodeList = std::vector<model::VisualNode*>;

using kelvane::gui::graphics::test::add_named;

namespace {

// The shape's position is its centre, so the rectangle is split into centre and size: (10, 10, 40,
// 40) becomes position (30, 30) and size 40 by 40.
model::Rect* add_rect(model::Document* document,
                      model::ObjectListProperty<model::ShapeElement>& list, const char* name,
                      QRectF rect)
{
    auto shape = add_named<model::Rect>(document, list, name);
    shape->position.set(rect.center());
    shape->size.set(rect.size());
    return shape;
}

/// A fill that counts the outlines built of it.
class CountingFill : public model::Fill
{
public:
    using model::Fill::Fill;
    // Mutable because the outline is built in a const method, which has to raise the count.
    mutable int outlines = 0;

protected:
    // Counts and then hands over to the ordinary fill, so the outline is the one a plain fill
    // would give and hit tests come out the same.
    QPainterPath to_painter_path_impl(model::FrameTime t) const override
    {
        outlines++;
        return model::Fill::to_painter_path_impl(t);
    }
};

/// Layers L1 (holding group G with rectangle A, and rectangle B) and L2 (rectangle C).
class DocumentSceneTest : public testing::Test
{
protected:
    // A spans 10 to 50 and B 30 to 70 on both axes, so they overlap from 30 to 50, while C stands
    // apart at 100 to 150. Tests pick their hit points by these numbers.
    DocumentSceneTest()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->name.set("Comp");
        comp->width.set(200);
        comp->height.set(200);
        l1 = add_named<model::Layer>(&document, comp->shapes, "L1");
        group = add_named<model::Group>(&document, l1->shapes, "G");
        a = add_rect(&document, group->shapes, "A", QRectF(10, 10, 40, 40));
        b = add_rect(&document, l1->shapes, "B", QRectF(30, 30, 40, 40));
        l2 = add_named<model::Layer>(&document, comp->shapes, "L2");
        c = add_rect(&document, l2->shapes, "C", QRectF(100, 100, 50, 50));
        // A layer shows only within its frame range, so both get a range that holds the frames the
        // tests use.
        l1->animation->last_frame.set(60);
        l2->animation->last_frame.set(60);
        // The tree is complete before the scene sees it, so these items come from building a whole
        // composition. Nodes that a test adds later reach the scene as changes instead.
        scene.set_document(&document);
        scene.set_composition(comp);
        scene.set_active_tool(&tool);
        // Drops whatever the tool was told during the set-up, so a test finds only the calls it
        // caused itself.
        tool.calls.clear();
    }

    /// The scene's items that show: those of removed nodes wait hidden for an undo.
    int shown_items() const
    {
        // The scene's list includes hidden items, so they are filtered out here. Comparing this
        // count with scene.items().size() tells items that wait hidden from items that are gone.
        const QList<QGraphicsItem*> items = scene.items();
        return int(std::count_if(items.begin(), items.end(),
                                 [](const QGraphicsItem* item) { return item->isVisible(); }));
    }

    // Keeps the order of the list it gets, since the tests compare stacking order as well as
    // names.
    QStringList node_names(const std::vector<DocumentNodeGraphicsItem*>& items) const
    {
        QStringList names;
        for ( auto item : items )
            names << item->node()->name.get();
        return names;
    }

    // Members are destroyed in reverse order, so the scene goes first, while the document and the
    // tool it points to still exist. Moving the scene above either of them would break that.
    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* l1 = nullptr;
    model::Group* group = nullptr;
    model::Rect* a = nullptr;
    model::Rect* b = nullptr;
    model::Layer* l2 = nullptr;
    model::Rect* c = nullptr;
    RecordingTool tool;
    DocumentScene scene;
};

TEST_F(DocumentSceneTest, ItemsMirrorTheTreeAndStackInChildOrder)
{
    // Checks the lookup both ways, from node to item and back, for the composition, layers, group
    // and shapes alike.
    for ( model::VisualNode* node : NodeList{comp, l1, group, a, b, l2, c} )
    {
        ASSERT_TRUE(scene.item_from_node(node)) << node->name.get().toStdString();
        EXPECT_EQ(scene.item_to_node(scene.item_from_node(node)), node);
    }
    EXPECT_EQ(scene.item_from_node(a)->parentItem(), scene.item_from_node(group));
    EXPECT_EQ(scene.item_from_node(l2)->parentItem(), scene.item_from_node(comp));

    // Where B covers A, B (the later child) is above A; children stack behind their parent
    // and hit tests list topmost first. A group without a style has no outline to hit.
    QStringList hit = node_names(scene.nodes(QPointF(40, 40), QTransform()));
    // The point (40, 40) lies in A (10 to 50) and in B (30 to 70). Parents are listed ahead of
    // their children because they stack in front of them.
    EXPECT_EQ(hit, (QStringList{"Comp", "L1", "B", "A"}));

    // Moving L2 below L1 restacks the siblings.
    comp->shapes.move(1, 0);
    EXPECT_EQ(node_names(scene.nodes(QPointF(120, 120), QTransform())),
              (QStringList{"Comp", "L2", "C"}));
    // The list of child items is in stacking order, lowest first, so it must match the order of
    // the node list after the move.
    auto children = scene.item_from_node(comp)->childItems();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(scene.item_to_node(children[0]), l2);
    EXPECT_EQ(scene.item_to_node(children[1]), l1);
}

// Only nodes that hold children are followed for children coming and going: a group that
// arrives empty, and one in it, still give their children items as they come, and take them
// away as they go.
TEST_F(DocumentSceneTest, GroupsThatArriveEmptyFollowTheirChildren)
{
    auto outer = add_named<model::Group>(&document, l2->shapes, "Outer");
    auto inner = add_named<model::Group>(&document, outer->shapes, "Inner");
    // Inner had no children when the scene first met it, so D gets an item only if the scene went
    // on to follow Inner's list.
    model::Rect* d = add_rect(&document, inner->shapes, "D", QRectF(5, 5, 10, 10));
    ASSERT_TRUE(scene.item_from_node(d));
    EXPECT_EQ(scene.item_from_node(d)->parentItem(), scene.item_from_node(inner));
    EXPECT_EQ(scene.item_from_node(inner)->parentItem(), scene.item_from_node(outer));
    model::Rect* e = add_rect(&document, inner->shapes, "E", QRectF(5, 5, 10, 10));
    // E was added second, at index 1; moving it to 0 puts its item beneath D's.
    inner->shapes.move(1, 0);
    auto children = scene.item_from_node(inner)->childItems();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(scene.item_to_node(children[0]), e);
    // The result is kept in a variable because it owns the removed node: D must stay alive while
    // the scene is asked about it.
    auto taken = inner->shapes.remove(inner->shapes.find_index(d));
    EXPECT_FALSE(scene.item_from_node(d));
    EXPECT_TRUE(scene.item_from_node(e));
}

// A batch that takes many siblings out and puts them back (a deletion and its undo) leaves
// the items of the removed ones gone once it ends, and those that came back stacked in child
// order among the ones that stayed, before, between and after them.
TEST_F(DocumentSceneTest, ItemsOfManySiblingsGoAndComeBackInChildOrderWithinABatch)
{
    struct Case
    {
        const char* name;
        // Indexes in ascending order; the loop below depends on that when it walks them backwards.
        std::vector<int> removed;
    };
    const Case cases[] = {
        {"kept before, between and after", {1, 2, 4, 5, 6}},
        {"all but the last", {0, 1, 2, 3, 4, 5, 6}},
        {"all", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    model::Group* holder = add_named<model::Group>(&document, l2->shapes, "Holder");
    // Rectangle i spans i to i + 5 on both axes, so those numbered 0 to 3 hold the point (3, 3)
    // and the later ones start beyond it.
    for ( int i = 0; i < 8; i++ )
        add_rect(&document, holder->shapes, QByteArray::number(i).constData(), QRectF(i, i, 5, 5));
    // Items of removed nodes may remain among the children, hidden, so only the visible ones are
    // listed.
    auto stacked = [this, holder] {
        QStringList names;
        for ( QGraphicsItem* child : scene.item_from_node(holder)->childItems() )
            if ( child->isVisible() )
                names << scene.item_to_node(child)->name.get();
        return names;
    };
    const QStringList order = stacked();
    ASSERT_EQ(order, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        QStringList kept = order;
        std::vector<model::ShapeElement*> gone;
        auto step = std::make_unique<command::ShapeListBatchCommand>("Delete");
        // Goes from the highest index down, so that taking a name out of kept does not shift those
        // still to go. For {1, 2, 4, 5, 6} the names 0, 3 and 7 remain.
        for ( auto it = test.removed.rbegin(); it != test.removed.rend(); ++it )
        {
            gone.push_back(holder->shapes[*it]);
            kept.removeAt(*it);
            // The command is given to step, its parent, which owns it from then on; nothing is
            // removed until step is pushed.
            new command::RemoveObject<model::ShapeElement>(gone.back(), &holder->shapes,
                                                           step.get());
        }
        const int items_before = int(scene.items().size());
        {
            // The batch ends with this block. The checks stand after it because the items are
            // settled only once it has ended.
            app::UpdateBatch batch;
            document.push_command(step.release());
        }
        EXPECT_EQ(stacked(), kept);
        EXPECT_EQ(shown_items(), items_before - int(gone.size()));
        for ( model::ShapeElement* shape : gone )
            EXPECT_FALSE(scene.item_from_node(shape));
        {
            app::UpdateBatch batch;
            document.undo();
        }
        // The stacking must equal the first order exactly, and the total count, hidden items
        // included, must equal that before the deletion: an item made anew beside a waiting one
        // would raise it.
        EXPECT_EQ(stacked(), order);
        EXPECT_EQ(int(scene.items().size()), items_before);
        // Rectangles 1 and 0 lie under the point too, so the list is cut after the four topmost
        // entries.
        EXPECT_EQ(node_names(scene.nodes(QPointF(3, 3), QTransform())).mid(0, 4),
                  (QStringList{"Comp", "L2", "3", "2"}));
    }
}

// Thousands of items going at once leave the scene as few do: the rest still hit, in order,
// and the scene keeps no index of places afterwards.
TEST_F(DocumentSceneTest, ThousandsOfItemsGoingAtOnceLeaveTheRestAsBefore)
{
    model::Group* holder = add_named<model::Group>(&document, l2->shapes, "Holder");
    std::vector<model::ShapeElement*> rects;
    // The rectangles share one place, so a hit test at (2, 2) lists the ones present in stacking
    // order, and a missing or misplaced item shows up at once.
    for ( int i = 0; i < 1500; i++ )
        rects.push_back(add_rect(&document, holder->shapes, QByteArray::number(i).constData(),
                                 QRectF(0, 0, 5, 5)));
    const int items_before = int(scene.items().size());
    auto step = std::make_unique<command::ShapeListBatchCommand>("Delete");
    // Takes out 1498 down to 1, which is 1498 rectangles, and leaves the first and the last, named
    // 0 and 1499.
    for ( int i = 1498; i >= 1; i-- )
        new command::RemoveObject<model::ShapeElement>(rects[i], &holder->shapes, step.get());
    {
        app::UpdateBatch batch;
        document.push_command(step.release());
    }
    EXPECT_EQ(shown_items(), items_before - 1498);
    // Whatever index the scene may use while the items go, it must be back to none when the batch
    // has ended.
    EXPECT_EQ(scene.itemIndexMethod(), QGraphicsScene::NoIndex);
    EXPECT_EQ(node_names(scene.nodes(QPointF(2, 2), QTransform())),
              (QStringList{"Comp", "L2", "1499", "0"}));
    {
        app::UpdateBatch batch;
        document.undo();
    }
    EXPECT_EQ(int(scene.items().size()), items_before);
    EXPECT_EQ(node_names(scene.nodes(QPointF(2, 2), QTransform())).mid(0, 4),
              (QStringList{"Comp", "L2", "1499", "1498"}));

    // Redone, then dropped with the undo steps: the nodes and their items go, all at once.
    {
        app::UpdateBatch batch;
        document.redo();
    }
    // Dropping the undo steps destroys the nodes they hold. The count that follows takes in hidden
    // items as well, so it proves that the items are gone and not just out of sight.
    document.undo_stack().clear();
    EXPECT_EQ(int(scene.items().size()), items_before - 1498);
    EXPECT_EQ(scene.itemIndexMethod(), QGraphicsScene::NoIndex);
    EXPECT_EQ(node_names(scene.nodes(QPointF(2, 2), QTransform())),
              (QStringList{"Comp", "L2", "1499", "0"}));
}

/// The tree of items that show or wait to (parked ones left out) under the composition's item:
/// each node's name, whether its item shows and its bounds.
QString item_tree(const DocumentScene& scene, const QGraphicsItem* item)
{
    // An item that is no QGraphicsObject gives null here, and the cast passes null on, so items
    // that stand for no node add nothing to the text.
    auto node_item = qobject_cast<const DocumentNodeGraphicsItem*>(item->toGraphicsObject());
    if ( !node_item || node_item->is_parked() )
        return {};
    const QRectF bounds = node_item->boundingRect();
    // C of the fixture reads "C(100 100 50 50)[]", with a "-" after the name if its item is
    // hidden. Children go inside the brackets in stacking order, so two texts are equal only if
    // the order is too.
    QString text = QStringLiteral("%1%2(%3 %4 %5 %6)[")
                       .arg(scene.item_to_node(item)->name.get(), item->isVisible() ? "" : "-")
                       .arg(bounds.x())
                       .arg(bounds.y())
                       .arg(bounds.width())
                       .arg(bounds.height());
    for ( const QGraphicsItem* child : item->childItems() )
        text += item_tree(scene, child);
    return text + "]";
}

// A deletion of many shapes keeps their items hidden while the undo step holds the nodes: the
// undo brings them back as a scene made afresh has them, whatever befell the nodes meanwhile,
// and the items go with the nodes once these are destroyed.
TEST_F(DocumentSceneTest, ItemsOfRemovedNodesComeBackAsTheNodesAreNowAndGoWithThem)
{
    // The cases run in turn on the same document and build on one another: A, moved to (90, 90) by
    // the second, is still there when the last one takes it away.
    struct Case
    {
        const char* name;
        std::vector<model::ShapeElement*> removed;
        // Runs after the deletion and before the undo, while the undo step alone holds the nodes
        // and their items wait hidden.
        std::function<void()> meanwhile;
        QPointF point;
        /// The shape hit there after the undo, if any.
        QString hit;
    };
    // Declared ahead of the cases because one of them fills it in, through a reference, and the
    // deletions after the loop need it.
    model::Rect* d = nullptr;
    // A is 40 wide, so centred at (90, 90) it spans 70 to 110 and holds (85, 85). When the last
    // case has removed it, that point must be bare. That case also destroys A as its lambda ends,
    // so the pointer a must not be used from there on.
    const Case cases[] = {
        {"untouched", {group, b}, [] {}, {20, 20}, "A"},
        {"a member moved", {group}, [this] { a->position.set(QPointF(90, 90)); }, {85, 85}, "A"},
        {"hidden", {b}, [this] { b->visible.set(false); }, {40, 60}, {}},
        {"given a member",
         {group},
         [this, &d] { d = add_rect(&document, group->shapes, "D", QRectF(0, 150, 20, 20)); },
         {10, 160},
         "D"},
        {"lost a member",
         {group},
         [this] { auto gone = group->shapes.remove(group->shapes.find_index(a)); },
         {85, 85},
         {}},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        auto step = std::make_unique<command::ShapeListBatchCommand>("Delete");
        QStringList removed;
        for ( model::ShapeElement* shape : test.removed )
        {
            // The names are noted before the push, to check that hit tests no longer find these
            // shapes while they are deleted.
            removed << shape->name.get();
            new command::RemoveObject<model::ShapeElement>(shape, shape->owner(), step.get());
        }
        {
            app::UpdateBatch batch;
            document.push_command(step.release());
        }
        for ( const QString& name : node_names(scene.nodes(test.point, QTransform())) )
            EXPECT_FALSE(removed.contains(name)) << name.toStdString();
        test.meanwhile();
        {
            app::UpdateBatch batch;
            document.undo();
        }
        // A scene built now from the same nodes is the yardstick: it has no past, so a difference
        // means the old scene kept something stale.
        DocumentScene fresh;
        fresh.set_document(&document);
        fresh.set_composition(comp);
        EXPECT_EQ(item_tree(scene, scene.item_from_node(comp)),
                  item_tree(fresh, fresh.item_from_node(comp)));
        // The text leaves parked items out, so the counts are compared too. They differ if an item
        // stays parked when its node is back or gone.
        EXPECT_EQ(scene.items().size(), fresh.items().size());
        const QStringList hit = node_names(scene.nodes(test.point, QTransform()));
        EXPECT_EQ(hit, node_names(fresh.nodes(test.point, QTransform())));
        // An empty name means that no particular shape is expected; the comparison with the fresh
        // scene is then the whole check.
        if ( !test.hit.isEmpty() )
        {
            // Parents come first in the list, so the last entry is the lowest shape under the
            // point.
            EXPECT_EQ(hit.isEmpty() ? QString() : hit.back(), test.hit);
        }
    }

    // A member deleted on its own, then its group: the undo steps that hold them destroy them
    // when dropped, and their items go too.
    for ( model::ShapeElement* shape : std::vector<model::ShapeElement*>{d, group} )
    {
        auto step = std::make_unique<command::ShapeListBatchCommand>("Delete");
        new command::RemoveObject<model::ShapeElement>(shape, shape->owner(), step.get());
        // The batch lasts to the end of the loop body, so the member and its group go in two
        // batches, and the group is removed when its member is already waiting in an earlier undo
        // step.
        app::UpdateBatch batch;
        document.push_command(step.release());
    }
    // This pointer turns null when the item is destroyed, which the test could not learn from a
    // plain one.
    QPointer<DocumentNodeGraphicsItem> parked = scene.item_from_node(b);
    {
        // Taken out and dropped at once, with no undo step to hold it.
        app::UpdateBatch batch;
        // The returned owner is not kept, so the node is destroyed within the batch, before the
        // scene gets to settle the removal.
        l1->shapes.remove(l1->shapes.find_index(b));
    }
    // Gives posted events their turn before the pointer is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(parked);
    // Frees the nodes that the undo steps still hold. The old scene must then have as many items
    // as a new one.
    document.undo_stack().clear();
    DocumentScene fresh;
    fresh.set_document(&document);
    fresh.set_composition(comp);
    EXPECT_EQ(scene.items().size(), fresh.items().size());
    EXPECT_EQ(item_tree(scene, scene.item_from_node(comp)),
              item_tree(fresh, fresh.item_from_node(comp)));
}

// Fills and strokes take no part in hit tests: their items are made when something asks for
// them, selecting one included, in their place among their siblings' items.
TEST_F(DocumentSceneTest, StylesGetTheirItemsWhenAskedForInTheirPlace)
{
    auto fill = add_named<model::Fill>(&document, group->shapes, "F");
    model::Rect* top = add_rect(&document, group->shapes, "Top", QRectF(10, 10, 40, 40));
    // Goes in at index 0, below A, so that its item, made last, has to be put beneath items that
    // already exist.
    auto stroke = add_named<model::Fill>(&document, group->shapes, "S", 0);
    // Hit tests find the shapes and their parents; tools never take styles from them.
    EXPECT_EQ(node_names(scene.nodes(QPointF(20, 20), QTransform())),
              (QStringList{"Comp", "L1", "G", "Top", "A"}));

    // Selecting is the first thing that asks for the fill's item, and it has to work for a node
    // that has none yet.
    scene.user_select({fill}, DocumentScene::Replace);
    EXPECT_EQ(scene.selection(), NodeList{fill});
    DocumentNodeGraphicsItem* item = scene.item_from_node(fill);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_EQ(item->parentItem(), scene.item_from_node(group));
    auto order = [&] {
        QStringList names;
        for ( QGraphicsItem* child : scene.item_from_node(group)->childItems() )
            names << scene.item_to_node(child)->name.get();
        return names;
    };
    // S is absent because nothing has asked for its item so far. The lookup on the next line makes
    // it, and it lands below A, as its index 0 demands.
    EXPECT_EQ(order(), (QStringList{"A", "F", "Top"}));
    ASSERT_TRUE(scene.item_from_node(stroke));
    EXPECT_EQ(order(), (QStringList{"S", "A", "F", "Top"}));
    // Top moves from index 3 to 0. The items of the styles must follow the restacking just as
    // those of the shapes do.
    group->shapes.move(group->shapes.find_index(top), 0);
    EXPECT_EQ(order(), (QStringList{"Top", "S", "A", "F"}));

    // Locking a style whose item was made drops it from the selection, as for any node.
    fill->locked.set(true);
    EXPECT_TRUE(scene.selection().empty());
    // A group taken away with styles that never had items leaves nothing behind.
    add_named<model::Fill>(&document, group->shapes, "Unseen");
    auto taken = l1->shapes.remove(l1->shapes.find_index(group));
    EXPECT_FALSE(scene.item_from_node(fill));
    EXPECT_FALSE(scene.item_from_node(group));
    // Just the composition is hit: B, which is still in L1, begins at 30.
    EXPECT_EQ(node_names(scene.nodes(QPointF(20, 20), QTransform())), (QStringList{"Comp"}));
}

TEST_F(DocumentSceneTest, ItemKindsFollowTheFactory)
{
    auto fill = add_named<model::Fill>(&document, l2->shapes, "F");
    auto trim = add_named<model::Trim>(&document, l2->shapes, "T");
    // The composition's item cannot be selected, but it paints, as the missing ItemHasNoContents
    // flag tells. A shape's item has that flag, so Qt never calls its paint method.
    auto comp_item = scene.item_from_node(comp);
    EXPECT_FALSE(comp_item->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_FALSE(comp_item->flags() & QGraphicsItem::ItemHasNoContents);
    EXPECT_EQ(comp_item->selection_mode(), DocumentNodeGraphicsItem::None);
    EXPECT_EQ(scene.item_from_node(l1)->selection_mode(), DocumentNodeGraphicsItem::None);
    EXPECT_EQ(scene.item_from_node(group)->selection_mode(), DocumentNodeGraphicsItem::Group);
    EXPECT_EQ(scene.item_from_node(a)->selection_mode(), DocumentNodeGraphicsItem::Shape);
    EXPECT_TRUE(scene.item_from_node(a)->flags() & QGraphicsItem::ItemHasNoContents);
    ASSERT_TRUE(scene.item_from_node(fill));
    EXPECT_FALSE(scene.item_from_node(fill)->flags() & QGraphicsItem::ItemIsSelectable);
    // A fill has a builder of its own and a trim has none; asking for a trim's editor must then
    // give null rather than fail.
    EXPECT_TRUE(GraphicsItemFactory::instance().builder_for(fill));
    EXPECT_FALSE(GraphicsItemFactory::instance().builder_for(trim));
    EXPECT_FALSE(GraphicsItemFactory::instance().make_graphics_editor(trim));
}

TEST_F(DocumentSceneTest, VisibilityBoundsAndLayerTimeRange)
{
    DocumentNodeGraphicsItem* item = scene.item_from_node(c);
    EXPECT_EQ(item->boundingRect(), QRectF(100, 100, 50, 50));
    // The centre stays at (125, 125), so a size of 10 gives bounds from 120 to 130. The item was
    // fetched before the change and must show the new bounds itself.
    c->size.set(QSizeF(10, 10));
    EXPECT_EQ(item->boundingRect(), QRectF(120, 120, 10, 10));

    // Only the layer is hidden. Qt counts a child of a hidden item as not visible, so C's item
    // follows without a change of its own.
    l2->visible.set(false);
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(node_names(scene.nodes(QPointF(125, 125), QTransform())).indexOf("C") == -1);
    l2->visible.set(true);
    EXPECT_TRUE(item->isVisible());

    // Frame 0 lies before the range 10 to 20 and hides the layer; frame 15 lies inside it.
    l2->animation->first_frame.set(10);
    l2->animation->last_frame.set(20);
    document.set_current_time(0);
    comp->set_time(0);
    EXPECT_FALSE(scene.item_from_node(l2)->isVisible());
    comp->set_time(15);
    EXPECT_TRUE(scene.item_from_node(l2)->isVisible());
}

// The items of shapes and groups hold no connection to their nodes: the document tells the
// scene of every node's change, and the scene takes it to the item the node has now. Whatever
// happened to the shape before, a change of its bounds or visibility, or of its group's matrix
// or opacity, must reach the right item.
TEST_F(DocumentSceneTest, NodeChangesReachTheirItemsThroughTheDocument)
{
    // Asked anew at each use, because the steps move A between G and L2.
    auto parent_of = [](model::VisualNode* node) {
        return static_cast<model::Group*>(node->docnode_visual_parent());
    };
    struct Case
    {
        const char* what;
        std::function<void()> before;
    };
    // The steps run in order on one tree and rely on the undo stack that the earlier ones leave
    // behind.
    const Case cases[] = {
        {"in place", [] {}},
        {"after an undone change of its own",
         [&] {
             // The undo gives the size back, so the item is told of two changes and has to end
             // with the old bounds.
             a->size.set_undoable(QSizeF(90, 90));
             document.undo();
         }},
        {"moved to another group",
         [&] {
             document.push_command(
                 new command::MoveObject<model::ShapeElement>(a, &group->shapes, &l2->shapes, 0));
         }},
        {"removed and put back",
         [&] {
             document.push_command(
                 new command::RemoveObject<model::ShapeElement>(a, &parent_of(a)->shapes));
             // Changed while A is out of the tree, so the item has to take up the new size when
             // the node comes back.
             a->size.set(QSizeF(70, 70));
             document.undo();
         }},
        {"its group moved to another layer, with the shape in it",
         [&] {
             // The steps before have undone what they pushed after the move into L2, so this undo
             // reaches that move and returns A to G. The group then goes to L2 with A inside it.
             document.undo(); // back into G
             document.push_command(
                 new command::MoveObject<model::ShapeElement>(group, &l1->shapes, &l2->shapes, 1));
         }},
        {"the composition shown again", [&] { scene.set_composition(comp); }},
        {"taken to another document and brought back",
         [&] {
             // The holder is noted before A leaves, since the same list must get it back.
             model::Group* holder = parent_of(a);
             auto taken = holder->shapes.remove(holder->shapes.find_index(a));
             model::Document elsewhere;
             taken->transfer(&elsewhere);
             // At this moment A belongs to the other document, so the change is not made under the
             // one the scene shows. A returns before the other document is destroyed at the end of
             // the block.
             a->size.set(QSizeF(50, 50));
             taken->transfer(&document);
             holder->shapes.insert(std::move(taken), 0);
         }},
    };

    for ( const Case& step : cases )
    {
        SCOPED_TRACE(step.what);
        step.before();
        // Looked up again for each step, because a step may have replaced the item, as showing the
        // composition again does.
        DocumentNodeGraphicsItem* item = scene.item_from_node(a);
        ASSERT_TRUE(item);
        model::Group* parent = parent_of(a);
        DocumentNodeGraphicsItem* parent_item = scene.item_from_node(parent);
        ASSERT_EQ(item->parentItem(), parent_item);

        a->position.set(QPointF(20, 20));
        a->size.set(QSizeF(6, 6));
        // A centre of 20 and a size of 6 give 20 - 3 = 17 as the left and top edge.
        EXPECT_EQ(item->boundingRect(), QRectF(17, 17, 6, 6));

        a->visible.set(false);
        EXPECT_FALSE(item->isVisible());
        a->visible.set(true);
        EXPECT_TRUE(item->isVisible());
        parent->visible.set(false);
        EXPECT_FALSE(item->isVisible());
        parent->visible.set(true);
        EXPECT_TRUE(item->isVisible());

        // Made undoable so that the group's item is checked both when the matrix changes and when
        // it returns to none. The undo also takes this command off the done part of the stack,
        // which the step that moves the group depends on.
        parent->transform->position.set_undoable(QPointF(7, 3));
        EXPECT_EQ(parent_item->transform(), QTransform::fromTranslate(7, 3));
        document.undo();
        EXPECT_EQ(parent_item->transform(), QTransform());
        parent->opacity.set(0.25f);
        EXPECT_DOUBLE_EQ(parent_item->opacity(), 0.25);
        parent->opacity.set(1.f);
        EXPECT_DOUBLE_EQ(parent_item->opacity(), 1.0);

        // Locking the shape or what holds it drops it from the selection.
        for ( model::VisualNode* locked :
              {static_cast<model::VisualNode*>(a), static_cast<model::VisualNode*>(parent)} )
        {
            // Selected again for each lock, because the lock before has emptied the selection.
            // Each is unlocked at the end so that the next round starts from the same state.
            scene.user_select({a}, DocumentScene::Replace);
            locked->locked.set(true);
            EXPECT_TRUE(scene.selection().empty()) << locked->name.get().toStdString();
            locked->locked.set(false);
        }
    }

    // Changes that come through time, and through a parent layer, which moves its children
    // without telling them of new bounds.
    group->opacity.set_keyframe(0, 1.f);
    group->opacity.set_keyframe(10, 0.5f);
    comp->set_time(10);
    EXPECT_DOUBLE_EQ(scene.item_from_node(group)->opacity(), 0.5);
    // L1 is moved, yet the item of L2 is the one checked: its matrix has to take in that of its
    // parent layer.
    l2->parent.set(l1);
    l1->transform->position.set(QPointF(5, 8));
    EXPECT_EQ(scene.item_from_node(l2)->transform(), QTransform::fromTranslate(5, 8));

    // A shape taken away has no item left to reach, and a new shape in its place gets its own.
    auto taken = parent_of(a)->shapes.remove(parent_of(a)->shapes.find_index(a));
    a->size.set(QSizeF(30, 30));
    EXPECT_FALSE(scene.item_from_node(a));
    model::Rect* late = add_rect(&document, l2->shapes, "Late", QRectF(0, 0, 4, 4));
    late->size.set(QSizeF(2, 2));
    // The centre is (2, 2) and the size 2, so the bounds start at 1. This shows that the new
    // shape's item follows its own node.
    EXPECT_EQ(scene.item_from_node(late)->boundingRect(), QRectF(1, 1, 2, 2));
    // The children of a composition the scene does not show are none of its own.
    model::Composition* other = document.assets()->add_comp_no_undo();
    // The node belongs to the same document, whose change signals reach the scene too, so the
    // scene has to tell by the tree that it is not its own.
    model::Rect* stranger = add_rect(&document, other->shapes, "Stranger", QRectF(0, 0, 4, 4));
    EXPECT_FALSE(scene.item_from_node(stranger));
}

TEST_F(DocumentSceneTest, UserSelectModes)
{
    // The signal's first argument lists the nodes that were selected, its second those that were
    // deselected.
    QSignalSpy spy(&scene, &DocumentScene::node_user_selected);

    scene.user_select({}, DocumentScene::Append);
    EXPECT_EQ(spy.count(), 0);

    scene.user_select({a, b}, DocumentScene::Replace);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(scene.selection().size(), 2u);
    // Replacing a selection with the same nodes changes nothing, so no second signal may come.
    scene.user_select({a, b}, DocumentScene::Replace);
    EXPECT_EQ(spy.count(), 1);

    // A is selected and so goes out, C is not and so comes in, and B, which is not named, stays:
    // {b, c} remain.
    scene.user_select({a, c}, DocumentScene::Toggle);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].value<NodeList>(), NodeList{c});
    EXPECT_EQ(spy[1][1].value<NodeList>(), NodeList{a});
    EXPECT_EQ(scene.selection(), (NodeList{b, c}));

    scene.user_select({c}, DocumentScene::Remove);
    EXPECT_EQ(scene.selection(), NodeList{b});

    // A node outside the shown composition is reported but never enters the selection.
    model::Composition* other = document.assets()->add_comp_no_undo();
    auto stranger = add_named<model::Rect>(&document, other->shapes, "S");
    scene.user_select({stranger}, DocumentScene::Append);
    EXPECT_EQ(spy.last()[0].value<NodeList>(), NodeList{stranger});
    EXPECT_EQ(scene.selection(), NodeList{b});

    // Replacing with an empty list is the way to clear, and it reports B as deselected. Appending
    // an empty list above did nothing.
    scene.user_select({}, DocumentScene::Replace);
    EXPECT_TRUE(scene.selection().empty());
    EXPECT_TRUE(spy.last()[0].value<NodeList>().empty());
    EXPECT_EQ(spy.last()[1].value<NodeList>(), NodeList{b});

    // The active tool is told of the changes as well, node by node, beside the signal for the
    // views.
    EXPECT_TRUE(tool.calls.contains("selected A"));
    EXPECT_TRUE(tool.calls.contains("deselected A"));
}

// Membership answers (is_selected, is_descendant_of_selection) are kept apart from the
// ordered selection: after every kind of change both must tell the same.
TEST_F(DocumentSceneTest, MembershipFollowsTheSelectionThroughEveryChange)
{
    // A step changes the selection and names the members expected afterwards. It starts from what
    // the step before left, so the order of the list matters.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        NodeList expected;
    };
    const std::vector<Step> steps = {
        {"replace",
         [&] {
             scene.user_select({c, a, b}, DocumentScene::Replace);
         },
         {a, b, c}},
        {"toggle",
         [&] {
             // From {a, b, c}, A goes out and G comes in. A is now unselected but lies below a
             // selected node, so the two membership answers differ for it.
             scene.user_select({a, group}, DocumentScene::Toggle);
         },
         {b, c, group}},
        {"remove", [&] { scene.user_select({c}, DocumentScene::Remove); }, {b, group}},
        {"append",
         [&] {
             // B is in the selection already and must not be added twice: {b, group} becomes {b,
             // group, a}.
             scene.user_select({a, b}, DocumentScene::Append);
         },
         {b, group, a}},
        {"single calls",
         [&] {
             scene.toggle_selection(b);
             scene.add_selection(c);
             scene.remove_selection(a);
         },
         {group, c}},
        {"lock",
         [&] {
             // Locks and unlocks in one step: the lock drops the group, and the unlock must not
             // bring it back.
             group->locked.set(true);
             group->locked.set(false);
         },
         {c}},
        {"reselect",
         [&] {
             scene.user_select({a, c}, DocumentScene::Replace);
         },
         {c, a}},
        {"shape removed",
         [&] {
             document.push_command(new command::RemoveObject<model::ShapeElement>(c, &l2->shapes));
         },
         {a}},
        {"shape back",
         [&] {
             // The undo restores the shape but not its place in the selection, so it is added by
             // hand.
             document.undo();
             scene.add_selection(c);
         },
         {a, c}},
        // Shapes are followed for their lock while selected: each way in and out again.
        {"shape locked",
         [&] {
             a->locked.set(true);
             a->locked.set(false);
         },
         {c}},
        {"unselected shape locked",
         [&] {
             // A lock on a shape that left the selection must change nothing, and the shape must
             // still be open to selection afterwards.
             a->locked.set(true);
             a->locked.set(false);
             scene.add_selection(a);
         },
         {a, c}},
        {"cleared", [&] { scene.clear_selection(); }, {}},
        {"again", [&] { scene.user_select({b}, DocumentScene::Replace); }, {b}},
        {"locked after a clear",
         [&] {
             b->locked.set(true);
             b->locked.set(false);
             scene.user_select({a, b}, DocumentScene::Replace);
         },
         {a, b}},
        {"locked after a replace",
         [&] {
             // The replacement leaves A out, so its lock must have no effect, while B, kept
             // through the replacement, must still be dropped by its own.
             scene.user_select({b}, DocumentScene::Replace);
             a->locked.set(true);
             a->locked.set(false);
             b->locked.set(true);
             b->locked.set(false);
         },
         {}},
        {"again", [&] { scene.user_select({b}, DocumentScene::Replace); }, {b}},
        {"composition shown anew", [&] { scene.set_composition(comp); }, {}},
    };
    const NodeList everyone{comp, l1, group, a, b, l2, c};
    for ( const Step& step : steps )
    {
        step.change();
        // user_select adds in address order, so only the members are compared.
        NodeList selection = scene.selection(), expected = step.expected;
        std::sort(selection.begin(), selection.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selection, expected) << step.what;
        for ( model::VisualNode* node : everyone )
        {
            // The reference is the hand-written list, not the scene's selection, so that a fault
            // shared by both answers of the scene would still show.
            const bool listed = std::count(step.expected.begin(), step.expected.end(), node) == 1;
            EXPECT_EQ(scene.is_selected(node), listed)
                << step.what << " " << node->name.get().toStdString();
            bool below = false;
            // Walks from the node up to the root. The node itself is the first one tried, so a
            // selected node counts as below the selection too: with G selected, both G and A do.
            for ( model::VisualNode* up = node; up; up = up->docnode_visual_parent() )
                below =
                    below || listed || std::count(step.expected.begin(), step.expected.end(), up);
            EXPECT_EQ(scene.is_descendant_of_selection(node), below) << step.what;
        }
    }
}

// The rubber band asks for the shapes wholly inside a polygon: whatever shortcut the scene
// takes, it finds what testing every outline finds, in the same order.
TEST_F(DocumentSceneTest, ShapesInsideAPolygonAreThoseWhoseOutlinesAre)
{
    auto ellipse = add_named<model::Ellipse>(&document, l2->shapes, "E");
    ellipse->position.set(QPointF(60, 150));
    ellipse->size.set(QSizeF(40, 20));
    // An outer radius of 30 round (160, 50) keeps the star within 130 to 190 across and 20 to 80
    // down. The polygon from 125 to 195 holds that, and the one from 131 to 189 is one unit
    // tighter on the sides.
    auto star = add_named<model::PolyStar>(&document, l2->shapes, "S");
    star->position.set(QPointF(160, 50));
    star->outer_radius.set(30);
    star->inner_radius.set(10);
    // A turned rectangle fills less than its upright bounds, so testing bounds in place of
    // outlines could give a different answer.
    auto turned = add_named<model::Group>(&document, l2->shapes, "Turned");
    turned->transform->rotation.set(35);
    turned->transform->position.set(QPointF(150, 160));
    add_rect(&document, turned->shapes, "D", QRectF(-20, -10, 40, 20));
    // Filled, so the group has an outline of its own.
    add_named<model::Fill>(&document, turned->shapes, "TF");

    // A row of groups below, whose outlines may be empty or reach past their bounds.
    auto row = add_named<model::Layer>(&document, comp->shapes, "Row");
    row->animation->last_frame.set(60);
    // Lies round the group's own origin, so a group placed at height 230 has its square from 220
    // to 240.
    const QRectF square(-10, -10, 20, 20);
    const auto fill = [this](model::Group* g) {
        add_named<model::Fill>(&document, g->shapes, "F");
    };
    const auto rect = [this](model::Group* g, QRectF r) {
        return add_rect(&document, g->shapes, "R", r);
    };
    // The stroke reaches half its width past the shape: a width of 6 takes a square from 220 to
    // 240 out to 217 and 243.
    const auto stroke = [this](model::Group* g, float width) {
        auto added = add_named<model::Stroke>(&document, g->shapes, "K");
        added->width.set(width);
        added->join.set(model::Stroke::MiterJoin);
        added->miter_limit.set(4);
        return added;
    };
    // Pairs a name with the function that fills the group. The group is in the scene before it is
    // filled, so these contents arrive as changes.
    const std::vector<std::pair<const char*, std::function<void(model::Group*)>>> groups = {
        {"Filled",
         [&](model::Group* g) {
             fill(g);
             rect(g, square);
         }},
        {"Empty", [](model::Group*) {}},
        {"Style only", [&](model::Group* g) { fill(g); }},
        {"Unfilled", [&](model::Group* g) { rect(g, square); }},
        {"Fill after",
         [&](model::Group* g) {
             // The same two nodes as in the first group but the other way round, so whether the
             // child order affects the outline shows here.
             rect(g, square);
             fill(g);
         }},
        {"Hidden shape",
         [&](model::Group* g) {
             fill(g);
             rect(g, square)->visible.set(false);
         }},
        {"Flat",
         [&](model::Group* g) {
             fill(g);
             // No height means no area to fill, though the width is 20.
             rect(g, QRectF(-10, 0, 20, 0));
         }},
        {"Flat beside",
         [&](model::Group* g) {
             fill(g);
             rect(g, square);
             rect(g, QRectF(-10, 5, 20, 0));
         }},
        {"Point away",
         [&](model::Group* g) {
             fill(g);
             rect(g, square);
             // A rectangle of no size, far from the square: it can stretch the bounds of the group
             // without adding any area.
             rect(g, QRectF(60, 60, 0, 0));
         }},
        {"Stroked star",
         [&](model::Group* g) {
             auto stroke = add_named<model::Stroke>(&document, g->shapes, "K");
             stroke->width.set(8);
             // A miter join carries sharp corners out past half the stroke's width, so the outline
             // can reach well beyond the star's radius plus 4.
             stroke->join.set(model::Stroke::MiterJoin);
             stroke->miter_limit.set(10);
             auto star = add_named<model::PolyStar>(&document, g->shapes, "P");
             star->outer_radius.set(12);
             star->inner_radius.set(3);
         }},
        {"Filled and stroked",
         [&](model::Group* g) {
             fill(g);
             stroke(g, 4);
             rect(g, square);
         }},
        {"Stroked",
         [&](model::Group* g) {
             stroke(g, 6);
             rect(g, square);
         }},
        {"Hidden stroke",
         [&](model::Group* g) {
             fill(g);
             stroke(g, 6)->visible.set(false);
             rect(g, square);
         }},
        {"Stroke of no width",
         [&](model::Group* g) {
             fill(g);
             // A stroke of width 0 beside a fill: the outline should reach no further than the
             // fill does.
             stroke(g, 0);
             rect(g, square);
         }},
        {"Stroked rounded",
         [&](model::Group* g) {
             fill(g);
             stroke(g, 6);
             rect(g, square)->rounded.set(4);
         }},
        {"Even-odd twice",
         [&](model::Group* g) {
             // By the even-odd rule two equal squares cancel out, so there is a shape and a fill
             // but nothing painted.
             add_named<model::Fill>(&document, g->shapes, "F")->fill_rule.set(model::Fill::EvenOdd);
             rect(g, square);
             rect(g, square);
         }},
        {"Nested",
         [&](model::Group* g) {
             fill(g);
             // The outer group's own rectangle covers the upper quarter and the inner group the
             // lower half, so what the outer one holds depends on its child group as well.
             rect(g, QRectF(-10, -10, 20, 5));
             auto inner = add_named<model::Group>(&document, g->shapes, "Inner");
             fill(inner);
             rect(inner, QRectF(-10, 0, 20, 10));
         }},
        {"Turned",
         [&](model::Group* g) {
             g->transform->rotation.set(30);
             fill(g);
             rect(g, square);
         }},
        {"Reaching down",
         [&](model::Group* g) {
             fill(g);
             rect(g, square);
             // In the row this part spans 260 to 290, below the plain band that ends at 255, so
             // the group is inside just the taller bands.
             rect(g, QRectF(-5, 30, 10, 30));
         }},
        {"Hidden",
         [&](model::Group* g) {
             g->visible.set(false);
             fill(g);
             rect(g, square);
         }},
        {"Locked",
         [&](model::Group* g) {
             g->locked.set(true);
             fill(g);
             rect(g, square);
         }},
    };
    for ( int column = 0; column < int(groups.size()); column++ )
    {
        auto g = add_named<model::Group>(&document, row->shapes, groups[column].first);
        // Centres stand 30 apart and squares are 20 wide, which leaves gaps of 10: the first
        // square runs from 10 to 30, the second from 40 to 60. The position is set before the
        // group is filled.
        g->transform->position.set(QPointF(20 + 30 * column, 230));
        groups[column].second(g);
    }

    // Qt's own search, which tests the shape of the items themselves, serves as the reference.
    // Items that stand for no node are left out, as the scene's answer holds nodes alone.
    const auto outlines_inside = [this](const QPolygonF& polygon, const QTransform& device) {
        QStringList names;
        for ( QGraphicsItem* item :
              scene.items(polygon, Qt::ContainsItemShape, Qt::DescendingOrder, device) )
            if ( model::VisualNode* node = scene.item_to_node(item) )
                names << node->name.get();
        return names;
    };
    // A view that is both scaled and turned, so that a shortcut which holds just for an upright
    // view would be caught.
    QTransform turned_view;
    turned_view.scale(1.5, 1.5);
    turned_view.rotate(20);
    // The narrow bands separate cases by small margins. Heights 219 to 241 hold a bare square (220
    // to 240) but not one with a stroke of 6 (217 to 243), while 216.5 to 243.5 holds both. The
    // polygons that are not convex can hold an outline's corners and still cut through it.
    const std::vector<std::pair<const char*, QPolygonF>> polygons = {
        {"everything", QPolygonF(QRectF(-10, -10, 220, 220))},
        {"a corner", QPolygonF(QRectF(0, 0, 75, 75))},
        {"around the star only", QPolygonF(QRectF(125, 15, 70, 70))},
        {"a turned band", QTransform().rotate(10).map(QPolygonF(QRectF(20, -20, 200, 200)))},
        {"just short of a star tip", QPolygonF(QRectF(131, 21, 58, 58))},
        {"an L, not convex",
         QPolygonF({{0, 0}, {200, 0}, {200, 80}, {80, 80}, {80, 200}, {0, 200}})},
        {"the row", QPolygonF(QRectF(-10, 205, 720, 50))},
        {"the row and what reaches down", QPolygonF(QRectF(-10, 205, 720, 100))},
        {"the row, turned", QTransform().rotate(-2).map(QPolygonF(QRectF(-20, 210, 720, 60)))},
        {"the row's upper half", QPolygonF(QRectF(-10, 205, 720, 25))},
        {"just around the row's squares", QPolygonF(QRectF(-10, 219, 720, 22))},
        {"around the row's squares and half a stroke", QPolygonF(QRectF(-10, 216.5, 720, 27))},
        {"the row, not convex",
         QPolygonF({{-10, 205}, {710, 205}, {710, 300}, {250, 300}, {250, 255}, {-10, 255}})},
        {"everything with the row", QPolygonF(QRectF(-10, -10, 720, 320))},
    };
    for ( const QTransform& device : {QTransform(), turned_view} )
        for ( const auto& [what, polygon] : polygons )
            EXPECT_EQ(node_names(scene.nodes(polygon, device, Qt::ContainsItemShape)),
                      outlines_inside(polygon, device))
                << what;
    // The comparison above would also pass if both searches missed the same groups, so some that
    // must be found are named here. A locked group is among them: the lock bars selecting, not
    // finding.
    const QStringList row_found = node_names(
        scene.nodes(QPolygonF(QRectF(-10, 205, 720, 50)), QTransform(), Qt::ContainsItemShape));
    for ( const char* name :
          {"Filled", "Filled and stroked", "Stroked", "Nested", "Inner", "Turned", "Locked"} )
        EXPECT_TRUE(row_found.contains(name)) << name;
    EXPECT_TRUE(node_names(scene.nodes(QPolygonF(QRectF(125, 15, 70, 70)), QTransform(),
                                       Qt::ContainsItemShape))
                    .contains("S"));
}

// As a file's rectangles come in, each in a filled and stroked group: a band over them all builds no
// outline of theirs.
TEST_F(DocumentSceneTest, ABandOverImportedGroupsBuildsNoOutlines)
{
    auto layer = add_named<model::Layer>(&document, comp->shapes, "Imported");
    layer->animation->last_frame.set(60);
    std::vector<CountingFill*> fills;
    // The rectangles form a grid of 40 columns and 25 rows, 5 apart. The last, i = 999, starts at
    // (195, 120) and ends at (199, 124), inside the band that runs from -1 to 201.
    for ( int i = 0; i < 1000; i++ )
    {
        auto g = add_named<model::Group>(&document, layer->shapes, "G");
        // The counter starts with the fill, so an outline built while the group is still being put
        // together would count as well.
        fills.push_back(add_named<CountingFill>(&document, g->shapes, "F"));
        // As a file's shapes have, paint or not.
        add_named<model::Stroke>(&document, g->shapes, "K")->color.set(Qt::transparent);
        add_rect(&document, g->shapes, "R", QRectF(i % 40 * 5, i / 40 * 5, 4, 4));
    }

    const auto found =
        scene.nodes(QPolygonF(QRectF(-1, -1, 202, 202)), QTransform(), Qt::ContainsItemShape);

    // The fixture's own group is called G too, but it has no style and so no outline to be found,
    // which leaves just the 1000 made here.
    EXPECT_EQ(node_names(found).count("G"), 1000);
    int outlines = 0;
    for ( CountingFill* fill : fills )
        outlines += fill->outlines;
    EXPECT_EQ(outlines, 0);
}

TEST_F(DocumentSceneTest, CleanedSelectionAndAncestors)
{
    scene.user_select({a, group, c}, DocumentScene::Replace);
    EXPECT_EQ(scene.selection().size(), 3u);
    // A is selected itself, but its parent G is too, so the cleaned list keeps G alone of the two.
    // With the composition added, everything else falls away.
    EXPECT_EQ(scene.cleaned_selection(), (NodeList{group, c}));
    EXPECT_TRUE(scene.is_descendant_of_selection(a));
    // B sits in L1 beside G, and neither B nor L1 is selected.
    EXPECT_FALSE(scene.is_descendant_of_selection(b));
    scene.user_select({comp}, DocumentScene::Append);
    EXPECT_EQ(scene.cleaned_selection(), NodeList{comp});
}

TEST_F(DocumentSceneTest, LockingAndRemovalDropSelectionAndEditorsAndTellTheViews)
{
    QSignalSpy spy(&scene, &DocumentScene::node_user_selected);
    scene.user_select({group, a, c}, DocumentScene::Replace);
    EXPECT_TRUE(scene.has_editors(group));
    EXPECT_TRUE(scene.has_editors(a));
    // The tests below count from here, so they do not depend on how many signals the selecting
    // itself sent.
    const int signals_before = spy.count();
    // Sorted because the order of the nodes in the signal is not fixed.
    auto last_deselected = [&spy] {
        NodeList nodes = spy.last().at(1).value<NodeList>();
        std::sort(nodes.begin(), nodes.end());
        return nodes;
    };

    // The layer view and the timeline keep their selection in step through the signal.
    group->locked.set(true);
    // Locking the group drops A with it, as A lies inside, and both are reported in one signal. C,
    // in another layer, stays.
    EXPECT_EQ(scene.selection(), NodeList{c});
    EXPECT_FALSE(scene.has_editors(group));
    EXPECT_FALSE(scene.has_editors(a));
    // A locked node loses its editors but keeps its item, since it is still shown.
    EXPECT_TRUE(scene.item_from_node(group));
    ASSERT_EQ(spy.count(), signals_before + 1);
    NodeList expected{group, a};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(last_deselected(), expected);
    EXPECT_TRUE(spy.last().at(0).value<NodeList>().empty());
    group->locked.set(false);
    EXPECT_EQ(scene.selection(), NodeList{c});
    EXPECT_EQ(spy.count(), signals_before + 1) << "unlocking selects nothing";

    // The undo stack keeps the node alive, so the pointer c can still be used for the lookups that
    // follow.
    document.push_command(new command::RemoveObject<model::ShapeElement>(c, &l2->shapes));
    EXPECT_TRUE(scene.selection().empty());
    EXPECT_FALSE(scene.item_from_node(c));
    EXPECT_FALSE(scene.has_editors(c));
    ASSERT_EQ(spy.count(), signals_before + 2);
    EXPECT_EQ(last_deselected(), NodeList{c});

    document.undo();
    ASSERT_TRUE(scene.item_from_node(c));
    EXPECT_EQ(scene.item_from_node(c)->parentItem(), scene.item_from_node(l2));
}

TEST_F(DocumentSceneTest, EditorsAndToolChanges)
{
    scene.user_select({b, a}, DocumentScene::Replace);
    QGraphicsItem* editor = scene.get_editor(a);
    ASSERT_TRUE(editor);
    // The high z value keeps the editor above the items of the nodes.
    EXPECT_EQ(editor->zValue(), 1000);
    // A second request must leave the editor in place, not make another one.
    scene.show_editors(a);
    EXPECT_EQ(scene.get_editor(a), editor);

    auto custom = std::make_unique<QGraphicsRectItem>(0, 0, 5, 5);
    // The scene takes ownership in the next call, so a plain pointer is kept to recognise the
    // editor by.
    QGraphicsItem* custom_raw = custom.get();
    scene.show_custom_editor(a, std::move(custom));
    EXPECT_EQ(scene.get_editor(a), custom_raw);

    // Hiding a layer's editors recursively spares its selected descendants when asked.
    scene.show_editors(l1);
    scene.hide_editors(l1, true, true);
    EXPECT_FALSE(scene.has_editors(l1));
    EXPECT_TRUE(scene.has_editors(b));
    scene.hide_editors(l1, true, false);
    EXPECT_FALSE(scene.has_editors(b));
    EXPECT_FALSE(scene.has_editors(a));

    RecordingTool other;
    // The editors were hidden just above, and a tool that wants none must not make the scene show
    // them again when it takes over.
    other.show_editors = false;
    scene.set_active_tool(&other);
    // The names come from the selection in its present order, because the new tool is told of the
    // selected nodes in that order.
    const QStringList expected{"selected " + scene.selection()[0]->name.get(),
                               "selected " + scene.selection()[1]->name.get()};
    EXPECT_EQ(other.calls, expected);
    EXPECT_FALSE(scene.has_editors(a));
    EXPECT_FALSE(scene.has_editors(b));
}

/// How many connections a signal of an object has.
struct Receivers : QObject
{
    template <class Signal>
    static int of(const QObject* sender, Signal signal)
    {
        // QObject::receivers is protected, but naming it through a derived class is allowed and
        // gives a pointer to a member of QObject, which can then be called on an object of another
        // class.
        int (QObject::*count)(const char*) const = &Receivers::receivers;
        // Qt's SIGNAL macro puts a "2" in front of the signature, and receivers expects a signal
        // in that form.
        return (sender->*count)(QByteArray("2") + QMetaMethod::fromSignal(signal).methodSignature());
    }
};

/// The connections the document, its undo stack and the composition have.
std::vector<int> document_receivers(model::Document& document, model::Composition* comp)
{
    // The numbers keep a fixed order, so two results can be compared as a whole, and a connection
    // left on one signal cannot be hidden by one missing on another.
    return {Receivers::of(&document, &model::Document::visual_node_changed),
            Receivers::of(&document, &model::Document::child_list_changed),
            Receivers::of(&document, &model::Document::graphics_invalidated),
            Receivers::of(&document, &model::Document::record_to_keyframe_changed),
            Receivers::of(&document, &model::Document::current_time_changed),
            Receivers::of(&document.undo_stack(), &QUndoStack::indexChanged),
            Receivers::of(comp, &model::Composition::width_changed)};
}

// Letting go of the document or of the composition takes every item with it at once: those
// shown and those hidden while an undo step holds their nodes. None is left, in the scene or
// out of it, nor a connection to the document, and the views hear of the selection dropped.
TEST_F(DocumentSceneTest, LettingGoOfTheCompositionLeavesNoItemNorConnection)
{
    // The fixture's own scene lets go first, so this is the count with no scene attached, and the
    // one every case has to come back to.
    const std::vector<int> unseen = [this] {
        scene.set_document(nullptr);
        return document_receivers(document, comp);
    }();
    std::vector<model::ShapeElement*> groups;
    for ( int i = 0; i < 300; i++ )
    {
        auto held = add_named<model::Group>(&document, l2->shapes, "Held");
        add_rect(&document, held->shapes, "R", QRectF(i % 20 * 10, i / 20 * 10, 8, 8));
        add_named<model::Fill>(&document, held->shapes, "F");
        groups.push_back(held);
    }
    struct Case
    {
        const char* name;
        bool deleted;
        std::function<void(DocumentScene&)> let_go;
    };
    // The last case lets go in two steps. The change of composition has to drop the selection, and
    // closing the document afterwards must not report it again.
    const Case cases[] = {
        {"document closed", false, [](DocumentScene& shown) { shown.set_document(nullptr); }},
        {"document closed after a deletion", true,
         [](DocumentScene& shown) { shown.set_document(nullptr); }},
        {"another composition", true,
         [this](DocumentScene& shown) {
             shown.set_composition(document.assets()->add_comp_no_undo());
             shown.set_document(nullptr);
         }},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        DocumentScene shown;
        shown.set_document(&document);
        shown.set_composition(comp);
        shown.user_select({b, c}, DocumentScene::Replace);
        // These turn null as the items are destroyed, so they also catch an item that was taken
        // out of the scene but not freed.
        std::vector<QPointer<DocumentNodeGraphicsItem>> items;
        for ( QGraphicsItem* item : shown.items() )
            if ( auto node_item = qobject_cast<DocumentNodeGraphicsItem*>(item->toGraphicsObject()) )
                items.emplace_back(node_item);
        // A group and its rectangle have an item each, 600 in all, and the fixture's nodes come on
        // top. The fills are left out of the reckoning, since theirs are made only on request.
        ASSERT_GT(items.size(), groups.size() * 2);
        if ( test.deleted )
        {
            auto step = std::make_unique<command::ShapeListBatchCommand>("Delete");
            for ( model::ShapeElement* held : groups )
                new command::RemoveObject<model::ShapeElement>(held, &l2->shapes, step.get());
            // Ends with this block, so the deletion is settled and the items are waiting hidden
            // before the scene lets go.
            app::UpdateBatch batch;
            document.push_command(step.release());
        }
        // Made after the selecting and the deletion, so that it hears just what letting go sends.
        QSignalSpy told(&shown, &DocumentScene::node_user_selected);
        test.let_go(shown);
        EXPECT_TRUE(shown.items().isEmpty());
        EXPECT_EQ(std::count(items.begin(), items.end(), nullptr), qsizetype(items.size()));
        EXPECT_EQ(document_receivers(document, comp), unseen);
        ASSERT_EQ(told.count(), 1);
        NodeList dropped = told[0][1].value<NodeList>();
        NodeList selected{b, c};
        std::sort(dropped.begin(), dropped.end());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(dropped, selected);
        // Brings the groups back for the next case, and does so when the scene has let go, so its
        // connections must be gone by then.
        if ( test.deleted )
            document.undo();
    }
    // The 300 groups and C: the scenes have come and gone without changing the document.
    EXPECT_EQ(l2->shapes.size(), 301);
}

TEST_F(DocumentSceneTest, CompositionChangesRebuildEverything)
{
    scene.user_select({a}, DocumentScene::Replace);
    model::Composition* other = document.assets()->add_comp_no_undo();
    add_named<model::Rect>(&document, other->shapes, "S");
    scene.set_composition(other);
    EXPECT_TRUE(scene.selection().empty());
    EXPECT_FALSE(scene.item_from_node(a));
    // One item for the new composition and one for its rectangle, with nothing left from the old
    // one.
    EXPECT_EQ(scene.items().size(), 2);

    QSignalSpy changed(&scene, &DocumentScene::document_changed);
    // Letting go of the document takes the composition with it, and the signal's second argument
    // names the document that was shown before.
    scene.set_document(nullptr);
    EXPECT_EQ(scene.items().size(), 0);
    EXPECT_EQ(scene.composition(), nullptr);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].value<model::Document*>(), &document);
}

} // namespace
