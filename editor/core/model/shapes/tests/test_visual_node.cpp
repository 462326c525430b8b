/*
 * Exercises what a node works out from its place in the tree and from a layer's parent link: group
 * colour, visibility, lock, matrices, icon and painting, plus the order in which a Visitor walks
 * the nodes. Tests build a small tree under the fixture's composition, change a property high up
 * and read the effect on the nodes below. Signal spies are attached after the setup, so their
 * counts cover just the changes under test.
 */
#include <QSignalSpy>

#include "editor/core/model/visitor.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class VisualNodeTest : public ShapeFixture
{};

TEST_F(VisualNodeTest, GroupColourFallsBackToParents)
{
    Layer* parent_layer = add_layer(comp.shapes);
    Layer* child_layer = add_layer(comp.shapes);
    Rect* rect = add_rect(child_layer->shapes, {0, 0, 10, 10});

    // With no colour set the result is transparent. Once comp is blue, rect gets it through
    // child_layer, which has none of its own.
    EXPECT_EQ(comp.docnode_group_color(), QColor(Qt::transparent));
    comp.group_color.set(QColor(0, 0, 255));
    EXPECT_EQ(rect->docnode_group_color(), QColor(0, 0, 255));

    // The parent layer comes before the tree parent.
    parent_layer->group_color.set(QColor(255, 0, 0));
    ASSERT_TRUE(child_layer->parent.set(parent_layer));
    EXPECT_EQ(rect->docnode_group_color(), QColor(255, 0, 0));

    QSignalSpy spy(rect, &VisualNode::docnode_group_color_changed);
    // The change travels from parent_layer to child_layer to rect, although parent_layer isn't an
    // ancestor of rect in the tree. The signal carries the resolved colour.
    parent_layer->group_color.set(QColor(0, 255, 0));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<QColor>(), QColor(0, 255, 0));
}

TEST_F(VisualNodeTest, HidingTellsOnlyVisibleDescendants)
{
    Group* group = add<Group>(comp.shapes);
    Rect* shown = add_rect(group->shapes, {0, 0, 10, 10});
    Group* hidden = add<Group>(group->shapes);
    Rect* below_hidden = add_rect(hidden->shapes, {0, 0, 10, 10});
    // Hidden before the spies exist: its recursive visibility is already false, so hiding group
    // changes nothing for it or below_hidden.
    hidden->visible.set(false);

    QSignalSpy group_spy(group, &VisualNode::docnode_visible_recursive_changed);
    QSignalSpy shown_spy(shown, &VisualNode::docnode_visible_recursive_changed);
    QSignalSpy hidden_spy(hidden, &VisualNode::docnode_visible_recursive_changed);
    QSignalSpy below_spy(below_hidden, &VisualNode::docnode_visible_recursive_changed);
    group->visible.set(false);
    EXPECT_EQ(group_spy.count(), 1);
    EXPECT_EQ(shown_spy.count(), 1);
    EXPECT_EQ(hidden_spy.count(), 0);
    EXPECT_EQ(below_spy.count(), 0);
    EXPECT_FALSE(shown->docnode_visible_recursive());
}

TEST_F(VisualNodeTest, SelectableThroughLockAndVisibility)
{
    Group* locked = add<Group>(comp.shapes);
    Rect* in_locked = add_rect(locked->shapes, {0, 0, 10, 10});
    Layer* hidden = add_layer(comp.shapes);
    Rect* in_hidden = add_rect(hidden->shapes, {0, 0, 10, 10});

    QSignalSpy lock_spy(locked, &VisualNode::docnode_locked_changed);
    locked->locked.set(true);
    hidden->visible.set(false);
    EXPECT_EQ(lock_spy.count(), 1);

    // Lock and visibility are inherited separately, and either one alone makes a node
    // unselectable. Neither rect has a flag set on itself.
    EXPECT_FALSE(in_locked->docnode_selectable());
    EXPECT_TRUE(in_locked->docnode_locked_recursive());
    EXPECT_TRUE(in_locked->docnode_visible_recursive());
    EXPECT_FALSE(in_hidden->docnode_selectable());
    EXPECT_FALSE(in_hidden->docnode_locked_recursive());
    EXPECT_TRUE(comp.docnode_selectable());
}

TEST_F(VisualNodeTest, PaintSkipsHiddenNodesAndStopsAfterModifier)
{
    Group* group = add<Group>(comp.shapes);
    add<TestFill>(group->shapes, Qt::red);
    add_rect(group->shapes, {10, 10, 20, 20});

    QImage image = comp.render_image(0, QSize(100, 100));
    EXPECT_EQ(pixel(image, 20, 20), QColor(Qt::red));

    group->visible.set(false);
    QImage blank(100, 100, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    QPainter painter(&blank);
    // Painting a hidden group must leave the caller's painter as it was; a leftover transform
    // would shift whatever is drawn next.
    QTransform before = painter.transform();
    group->paint(&painter, 0, VisualNode::Canvas);
    EXPECT_EQ(painter.transform(), before);
    painter.end();
    EXPECT_EQ(pixel(blank, 20, 20).alpha(), 0);

    // A modifier at the top paints what follows it itself; the list's own loop stops there.
    group->visible.set(true);
    // Index 0 puts the modifier ahead of the fill and the rect, so the render that gave red
    // earlier now gives alpha 0.
    group->shapes.insert(std::make_unique<TestModifier>(&document), 0);
    EXPECT_EQ(pixel(comp.render_image(0, QSize(100, 100)), 20, 20).alpha(), 0);
}

TEST_F(VisualNodeTest, LayerParentMatrixChain)
{
    Layer* parent_layer = add_layer(comp.shapes);
    parent_layer->transform->position.set(QPointF(0, 5));
    parent_layer->transform->scale.set(QVector2D(2, 2));
    Group* holder = add<Group>(comp.shapes);
    holder->transform->position.set(QPointF(100, 0));
    Layer* layer = add_layer(holder->shapes);
    layer->transform->position.set(QPointF(10, 0));

    // Layers inside a group take no parent layer.
    EXPECT_FALSE(layer->is_valid_parent(parent_layer));

    Layer* top = add_layer(comp.shapes);
    top->transform->position.set(QPointF(10, 0));
    ASSERT_TRUE(top->parent.set(parent_layer));
    QTransform local = QTransform::fromTranslate(10, 0);
    // Qt applies the left matrix first: (1, 1) moves to (11, 1) by the local offset, doubles to
    // (22, 2), then shifts to (22, 7). With local and parent swapped it would end at (12, 7).
    QTransform parent_full = QTransform::fromScale(2, 2) * QTransform::fromTranslate(0, 5);
    EXPECT_EQ(top->transform_matrix(0), local * parent_full);
    EXPECT_EQ(top->group_transform_matrix(0), local * parent_full);
    EXPECT_EQ(top->transform_matrix(0).map(QPointF(1, 1)), QPointF(22, 7));

    // The full matrix adds holder's offset, 10 + 100 = 110; the group one stops at holder and
    // keeps 10.
    EXPECT_EQ(layer->transform_matrix(0).map(QPointF(0, 0)), QPointF(110, 0));
    EXPECT_EQ(layer->group_transform_matrix(0).map(QPointF(0, 0)), QPointF(10, 0));
}

TEST_F(VisualNodeTest, TransformChangeReachesDescendantsAndGroupChildren)
{
    Layer* parent_layer = add_layer(comp.shapes);
    Layer* follower = add_layer(comp.shapes);
    ASSERT_TRUE(follower->parent.set(parent_layer));
    Rect* rect = add_rect(parent_layer->shapes, {0, 0, 10, 10});

    QSignalSpy follower_spy(follower, &VisualNode::transform_matrix_changed);
    QSignalSpy rect_spy(rect, &VisualNode::transform_matrix_changed);
    QSignalSpy local_spy(parent_layer, &VisualNode::local_transform_matrix_changed);
    // One move reaches follower over the parent link and rect over the tree. follower has no
    // offset of its own, so its origin lands on (7, 0).
    parent_layer->transform->position.set(QPointF(7, 0));
    ASSERT_EQ(follower_spy.count(), 1);
    EXPECT_EQ(follower_spy[0][0].value<QTransform>().map(QPointF(0, 0)), QPointF(7, 0));
    ASSERT_EQ(rect_spy.count(), 1);
    EXPECT_EQ(local_spy.count(), 1);

    // Switching auto-orient announces the matrices like a transform change.
    parent_layer->auto_orient.set(true);
    // Spy counts accumulate: 2 means one more signal since the move.
    EXPECT_EQ(follower_spy.count(), 2);
    EXPECT_EQ(local_spy.count(), 2);
}

TEST_F(VisualNodeTest, InstanceIconFromOwnColourOrParent)
{
    Group* group = add<Group>(comp.shapes);
    comp.group_color.set(QColor(0, 0, 255));
    group->group_color.set(QColor(255, 0, 0));

    QImage own = group->instance_icon().pixmap(33, 33).toImage();
    EXPECT_EQ(own.size(), QSize(33, 33));
    EXPECT_EQ(own.pixelColor(16, 16), QColor(255, 0, 0));

    // Alpha 0 counts as no colour even with red at 255, so the icon falls back to comp's blue.
    group->group_color.set(QColor(255, 0, 0, 0));
    QImage inherited = group->instance_icon().pixmap(33, 33).toImage();
    EXPECT_EQ(inherited.pixelColor(16, 16), QColor(0, 0, 255));
}

/// Records the walk as "name" and "/name" entries.
class RecordingVisitor : public Visitor
{
public:
    QStringList log;

protected:
    void on_visit(DocumentNode* node) override { log << node->object_name(); }
    void on_visit_end(DocumentNode* node) override { log << "/" + node->object_name(); }
    // These overloads run when visit is given a document; the walks from &comp alone log neither
    // mark.
    void on_visit(Document*, Composition*) override { log << "begin"; }
    void on_visit_end(Document*, Composition*) override { log << "end"; }
};

TEST_F(VisualNodeTest, VisitorWalksDepthFirstAndSkipsLocked)
{
    comp.name.set("comp");
    Group* group = add<Group>(comp.shapes);
    group->name.set("group");
    add_rect(group->shapes, {0, 0, 1, 1})->name.set("inner");
    add_rect(comp.shapes, {0, 0, 1, 1})->name.set("outer");

    RecordingVisitor all;
    all.visit(&comp);
    EXPECT_EQ(all.log, QStringList({"comp", "group", "inner", "/inner", "/group", "outer", "/outer",
                                    "/comp"}));

    // Skipping a locked group drops its whole subtree: inner isn't locked itself, yet it is left
    // out too.
    group->locked.set(true);
    RecordingVisitor unlocked;
    unlocked.visit(&comp, true);
    EXPECT_EQ(unlocked.log, QStringList({"comp", "outer", "/outer", "/comp"}));

    RecordingVisitor locked_too;
    // Passing false gives the same log as leaving the flag out, so locked nodes are walked by
    // default.
    locked_too.visit(&comp, false);
    EXPECT_EQ(locked_too.log, all.log);

    RecordingVisitor whole;
    whole.visit(&document, &comp, false);
    // Stops the test before the reads by position if the log is too short. The assets come right
    // after the opening mark.
    ASSERT_GE(whole.log.size(), 4);
    EXPECT_EQ(whole.log.front(), "begin");
    EXPECT_EQ(whole.log[1], document.assets()->object_name());
    EXPECT_EQ(whole.log.back(), "end");
}

} // namespace
