/*
 * Builds layers in a 100 by 100 composition and checks which parents they accept, when they are
 * painted and how a mask cuts their content. Painting is judged through two paths, a render of
 * frame 0 and a paint in canvas mode, which treat the render switch differently. Several tests
 * depend on list order: with a mask set, the child at index 0 is the mask and those after it are
 * the content. Paths are cached by frame, so a check after a change often asks for a frame not
 * used before.
 */
#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class LayerTest : public ShapeFixture
{
protected:
    /// A layer whose content is a red fill over the whole composition, after a mask slot.
    Layer* masked_layer(ShapeElement* mask_child)
    {
        // Takes ownership of the raw mask_child. It is inserted first because index 0 is the mask
        // slot, and the fill goes in ahead of the rectangle because an operator works on what
        // follows it in the list.
        Layer* layer = add_layer(comp.shapes);
        layer->shapes.insert(std::unique_ptr<ShapeElement>(mask_child), -1);
        add<TestFill>(layer->shapes, QColor(Qt::red));
        add_rect(layer->shapes, {0, 0, 100, 100});
        layer->mask->mask.set(MaskSettings::Alpha);
        return layer;
    }

    // The position is the centre of the rectangle, so 50 by 100 around (25, 50) covers x from 0 to
    // 50. The caller has to hand the result to an owner.
    Rect* left_half()
    {
        auto rect = new Rect(&document);
        rect->position.set(QPointF(25, 50));
        rect->size.set(QSizeF(50, 100));
        return rect;
    }

    QImage render() { return comp.render_image(0, QSize(100, 100)); }

    // Paints in canvas mode, where a layer with its render switch off still shows, unlike in
    // render().
    QImage canvas()
    {
        QImage image(100, 100, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        comp.paint(&painter, 0, VisualNode::Canvas);
        return image;
    }

    /// Whether the left and the right half of an image are painted.
    static std::pair<bool, bool> halves(const QImage& image)
    {
        // Samples one pixel in the middle of each half, the left one first.
        return {image.pixelColor(25, 50).alpha() > 0, image.pixelColor(75, 50).alpha() > 0};
    }
};

TEST_F(LayerTest, ParentCyclesRefused)
{
    Layer* a = add_layer(comp.shapes);
    Layer* b = add_layer(comp.shapes);
    ASSERT_TRUE(a->parent.set(b));
    EXPECT_FALSE(b->is_valid_parent(a));
    EXPECT_FALSE(b->parent.set(a));
    EXPECT_EQ(b->parent.get(), nullptr);
    EXPECT_FALSE(a->is_valid_parent(a));
    EXPECT_TRUE(a->is_valid_parent(nullptr));
    // A group is refused because a parent has to be a layer.
    EXPECT_FALSE(a->is_valid_parent(add<Group>(comp.shapes)));

    Group* group = add<Group>(comp.shapes);
    Layer* nested = add_layer(group->shapes);
    // No loop would arise here: a is refused because it sits in another shape list than nested.
    EXPECT_FALSE(nested->is_valid_parent(a));
    EXPECT_TRUE(nested->is_valid_parent(nullptr));
}

TEST_F(LayerTest, ParentInsideTheLayerRefused)
{
    // Transforms and group colours walk up both tree parents and parent layers, so a
    // parent inside the layer would loop them for ever; every way of setting it refuses.
    Layer* outer = add_layer(comp.shapes);
    Layer* child = add_layer(outer->shapes);
    Group* group = add<Group>(outer->shapes);
    Layer* grandchild = add_layer(group->shapes);
    Layer* sibling = add_layer(comp.shapes);
    // The layer itself, a direct child and a layer nested through a group are tried through the
    // typed setter, the QVariant setter and the undoable one. A refusal returns false and leaves
    // the parent null.
    for ( Layer* inside : {outer, child, grandchild} )
    {
        EXPECT_FALSE(outer->is_valid_parent(inside));
        EXPECT_FALSE(outer->parent.set(inside));
        EXPECT_FALSE(outer->parent.set_value(QVariant::fromValue(inside)));
        EXPECT_FALSE(outer->parent.set_undoable(QVariant::fromValue(inside)));
        EXPECT_EQ(outer->parent.get(), nullptr);
    }
    // Nor a layer whose own parent sits inside.
    Layer* follower = add_layer(comp.shapes);
    ASSERT_TRUE(follower->parent.set(sibling));
    // The follower lies outside outer, so it is accepted, which makes the chain outer, follower,
    // sibling. Giving sibling the parent outer would close that chain, so the next call is
    // refused.
    EXPECT_TRUE(outer->parent.set(follower));
    EXPECT_FALSE(sibling->parent.set(outer));
    EXPECT_EQ(outer->valid_parents(), (std::vector<DocumentNode*>{nullptr, sibling, follower}));
}

TEST_F(LayerTest, LoopMadeByAMoveStaysBounded)
{
    // A parent taken into the layer it parents closes a loop no setter saw; every walk up
    // still ends, and the layer draws.
    Layer* layer = add_layer(comp.shapes);
    Layer* parent = add_layer(comp.shapes);
    add<TestFill>(layer->shapes, QColor(Qt::red));
    add_rect(layer->shapes, {0, 0, 50, 50});
    ASSERT_TRUE(layer->parent.set(parent));
    // Index 1 is parent, as layer was added first. After the insertion layer names parent as its
    // parent layer while parent has layer as its tree parent.
    std::unique_ptr<ShapeElement> taken = comp.shapes.remove(1);
    layer->shapes.insert(std::move(taken), 0);
    ASSERT_EQ(parent->docnode_parent(), layer);

    EXPECT_EQ(parent->docnode_group_color(), QColor(Qt::transparent));
    parent->group_color.set(QColor(Qt::blue));
    // With no colour of its own, layer takes the blue from its parent layer, even though that
    // layer now sits inside it.
    EXPECT_EQ(layer->docnode_group_color(), QColor(Qt::blue));
    EXPECT_FALSE(layer->instance_icon().isNull());
    EXPECT_TRUE(parent->transform_matrix(0).isIdentity());
    layer->transform->position.set(QPointF(0, 0));
    EXPECT_GT(render().pixelColor(25, 25).alpha(), 0);
}

TEST_F(LayerTest, ValidParentsAndGroupChildren)
{
    Layer* l1 = add_layer(comp.shapes);
    Layer* l2 = add_layer(comp.shapes);
    Layer* l3 = add_layer(comp.shapes);
    ASSERT_TRUE(l3->parent.set(l2));
    // l3 is missing because it already follows l2; the null entry stands for having no parent.
    EXPECT_EQ(l2->valid_parents(), (std::vector<DocumentNode*>{nullptr, l1}));

    // Group children are the layers that name l2 as their parent, not the contents of its shape
    // list, which is empty here. An index past the end gives null.
    EXPECT_EQ(l2->docnode_group_child_count(), 1);
    EXPECT_EQ(l2->docnode_group_child(0), l3);
    EXPECT_EQ(l1->docnode_group_child_count(), 0);
    EXPECT_EQ(l2->docnode_group_child(1), nullptr);
    EXPECT_EQ(l3->docnode_group_parent(), l2);
}

TEST_F(LayerTest, RenderSwitchAndFrameRange)
{
    Layer* layer = add_layer(comp.shapes);
    add<TestFill>(layer->shapes, QColor(Qt::red));
    add_rect(layer->shapes, {0, 0, 100, 100});
    EXPECT_FALSE(layer->to_painter_path(0).isEmpty());

    // With the switch off the canvas still shows the layer but the render doesn't. The clip and
    // the path are asked for at frame 1, since the path of frame 0 was already computed above.
    layer->render.set(false);
    EXPECT_EQ(halves(canvas()), std::make_pair(true, true));
    EXPECT_EQ(halves(render()), std::make_pair(false, false));
    EXPECT_TRUE(layer->to_clip(1).isEmpty());
    EXPECT_TRUE(layer->to_painter_path(1).isEmpty());

    layer->render.set(true);
    layer->animation->first_frame.set(10);
    EXPECT_EQ(halves(render()), std::make_pair(false, false));
    EXPECT_TRUE(layer->to_clip(2).isEmpty());

    // A layer made without add_layer isn't visible even at frame 0.
    Layer fresh(&document);
    EXPECT_FALSE(fresh.animation->time_visible(0));
}

TEST_F(LayerTest, PainterPathCacheIgnoresRenderSwitchUntilNextFrame)
{
    Layer* layer = add_layer(comp.shapes);
    add<TestFill>(layer->shapes);
    add_rect(layer->shapes, {0, 0, 10, 10});
    // The path computed for frame 3 is kept and answers the second call too, although the switch
    // is off by then. Frame 4 has no kept path, so it is computed anew and comes out empty.
    EXPECT_FALSE(layer->to_painter_path(3).isEmpty());
    layer->render.set(false);
    EXPECT_FALSE(layer->to_painter_path(3).isEmpty());
    EXPECT_TRUE(layer->to_painter_path(4).isEmpty());
}

TEST_F(LayerTest, MaskTable)
{
    struct Row
    {
        const char* what;
        bool inverted;
        bool hide_mask;
        std::pair<bool, bool> painted;
    };
    const Row rows[] = {
        {"mask", false, false, {true, false}},
        {"inverted", true, false, {false, true}},
        {"hidden mask", false, true, {true, true}},
    };
    for ( const Row& row : rows )
    {
        SCOPED_TRACE(row.what);
        Layer* layer = masked_layer(left_half());
        layer->mask->inverted.set(row.inverted);
        layer->shapes[0]->visible.set(!row.hide_mask);
        EXPECT_EQ(halves(render()), row.painted);
        EXPECT_EQ(layer->tree_icon().name(), QIcon::fromTheme("path-clip-edit").name());
        // Drops the layer of this row, which would otherwise be painted along with the next one.
        comp.shapes.remove(0);
    }
}

TEST_F(LayerTest, MaskEdgeCases)
{
    // A group holding a bare path paints no area, so it clips everything away.
    auto mask_group = new Group(&document);
    mask_group->shapes.insert(std::unique_ptr<ShapeElement>(left_half()), -1);
    masked_layer(mask_group);
    // In MaskTable the same rectangle masks when it is the mask child itself; wrapped in a group
    // it needs a styler beside it to cover anything.
    EXPECT_EQ(halves(render()), std::make_pair(false, false));
    comp.shapes.remove(0);

    // A single child is only the mask: nothing is painted.
    Layer* alone = add_layer(comp.shapes);
    add<TestFill>(alone->shapes);
    alone->mask->mask.set(MaskSettings::Alpha);
    EXPECT_EQ(halves(render()), std::make_pair(false, false));
}

TEST_F(LayerTest, MaskFollowsLayerTransform)
{
    Layer* layer = masked_layer(left_half());
    // The mask moves as well: it now covers x from 50 to 100, and the content starts at 50.
    layer->transform->position.set(QPointF(50, 0));
    // Inverted, the mask lets through x from 0 to 50, where the moved content doesn't reach, so
    // both samples are empty.
    layer->mask->inverted.set(true);
    // The content moves with the layer; the inverted mask still covers the composition.
    QImage image = render();
    EXPECT_EQ(image.pixelColor(75, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(25, 50).alpha(), 0);
    layer->mask->inverted.set(false);
    EXPECT_GT(render().pixelColor(75, 50).alpha(), 0);
}

TEST_F(LayerTest, ToPathDropsParent)
{
    Layer* parent_layer = add_layer(comp.shapes);
    Layer* layer = add_layer(comp.shapes);
    ASSERT_TRUE(layer->parent.set(parent_layer));
    layer->render.set(false);
    add_rect(layer->shapes, {0, 0, 10, 10});

    // The copy keeps the render switch and the frame range but not the reference to the parent
    // layer, and its rectangle has become a Path.
    std::unique_ptr<ShapeElement> converted = layer->to_path();
    auto copy = qobject_cast<Layer*>(converted.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent.get(), nullptr);
    EXPECT_FALSE(copy->render.get());
    EXPECT_FLOAT_EQ(copy->animation->last_frame.get(), 100);
    ASSERT_EQ(copy->shapes.size(), 1);
    EXPECT_TRUE(qobject_cast<Path*>(copy->shapes[0]));
}

} // namespace
