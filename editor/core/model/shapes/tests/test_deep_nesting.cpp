#include "shape_fixture.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

/// Deeper than the 256 levels the native reader accepts, so that whatever a file can
/// build the shape tree walks without running out of stack or time.
constexpr int depth = 300;

class DeepNestingTest : public ShapeFixture
{
protected:
    QImage render() { return comp.render_image(0, QSize(100, 100)); }
};

TEST_F(DeepNestingTest, NestedGroupsWalkToTheBottom)
{
    Group* outer = add<Group>(comp.shapes);
    Group* inner = outer;
    for ( int i = 1; i < depth; i++ )
    {
        inner->transform->position.set(QPointF(0.1, 0));
        inner = add<Group>(inner->shapes);
    }
    add<TestFill>(inner->shapes, QColor(Qt::red));
    add_rect(inner->shapes, {0, 0, 10, 10});

    // 299 moves of 0.1 put the rectangle at x 29.9.
    EXPECT_NEAR(inner->transform_matrix(0).map(QPointF(0, 0)).x(), 29.9, 1e-6);
    EXPECT_NEAR(outer->to_clip(0).boundingRect().left(), 29.9, 1e-6);
    EXPECT_NEAR(comp.shapes.bounding_rect(0).left(), 29.9, 1e-6);
    EXPECT_EQ(outer->ShapeElement::shapes(0).size(), 1);
    EXPECT_EQ(inner->docnode_group_color(), QColor(Qt::transparent));
    EXPECT_TRUE(inner->docnode_visible_recursive());

    QImage image = render();
    EXPECT_GT(image.pixelColor(35, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(25, 5).alpha(), 0);

    // A change at the bottom reaches the top.
    outer->transform->position.set(QPointF(10.1, 0));
    EXPECT_NEAR(outer->to_clip(0).boundingRect().left(), 39.9, 1e-6);

    std::unique_ptr<ShapeElement> converted = outer->to_path();
    ASSERT_TRUE(converted);
    EXPECT_NEAR(converted->to_clip(0).boundingRect().left(), 39.9, 1e-6);
    std::unique_ptr<Object> copy = outer->clone_impl();
    ASSERT_TRUE(copy);

    // Taking the tree out of the composition and back walks every level.
    std::unique_ptr<ShapeElement> taken = comp.shapes.remove(0);
    EXPECT_EQ(inner->owner_composition(), nullptr);
    comp.shapes.insert(std::move(taken), -1);
    EXPECT_EQ(inner->owner_composition(), &comp);
}

TEST_F(DeepNestingTest, LongLayerParentChain)
{
    std::vector<Layer*> chain;
    for ( int i = 0; i < depth; i++ )
    {
        Layer* layer = add_layer(comp.shapes);
        layer->transform->position.set(QPointF(0.1, 0));
        if ( !chain.empty() )
        {
            ASSERT_TRUE(layer->parent.set(chain.back()));
        }
        chain.push_back(layer);
    }
    Layer* last = chain.back();
    add<TestFill>(last->shapes, QColor(Qt::red));
    add_rect(last->shapes, {0, 0, 10, 10});

    EXPECT_NEAR(last->transform_matrix(0).map(QPointF(0, 0)).x(), 30, 1e-6);
    EXPECT_GT(render().pixelColor(35, 5).alpha(), 0);

    // Moving the root moves the whole chain.
    chain.front()->transform->position.set(QPointF(10.1, 0));
    EXPECT_NEAR(last->transform_matrix(0).map(QPointF(0, 0)).x(), 40, 1e-6);
    EXPECT_GT(render().pixelColor(45, 5).alpha(), 0);

    // Every other layer descends from the root, so none can become its parent.
    EXPECT_FALSE(chain.front()->is_valid_parent(last));
    EXPECT_EQ(chain.front()->valid_parents(), (std::vector<DocumentNode*>{nullptr}));
    EXPECT_EQ(last->valid_parents().size(), std::size_t(depth));
    EXPECT_EQ(chain[depth / 2]->docnode_group_child_count(), 1);
    EXPECT_EQ(last->docnode_group_color(), QColor(Qt::transparent));
}

} // namespace
