// Alignment, conversion to paths, compositions made from shapes and text on paths, through
// a real window: one undo step each, undone back to the start.
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "editor/gui/window/window_node_menu.hpp"
#include "window_edit_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

using test::names;

using test::Nodes;

class WindowAlign : public test::WindowEditFixture
{
protected:
    // The base runs first, because it provides the composition that the shapes go into. The points
    // passed to rect() are centres: (100, 100) with size 20x40 gives the corner (90, 80).
    void SetUp() override
    {
        WindowEditFixture::SetUp();
        // Boxes (90, 80, 20, 40) and (270, 190, 60, 20).
        a = rect(comp->shapes, "a", {100, 100}, {20, 40});
        b = rect(comp->shapes, "b", {300, 200}, {60, 20});
    }

    // Checks the reference before triggering, since the align action works from whichever
    // reference is checked at that moment. An empty node list is allowed and clears the selection.
    void align(const char* reference, const char* action_name, const Nodes& nodes)
    {
        action(reference)->setChecked(true);
        window->set_selection(nodes);
        trigger(action_name);
    }

    model::Rect* a = nullptr;
    model::Rect* b = nullptr;
};

// One row of the table: what to align to, which action to run, and the top left corner expected
// for each box afterwards.
struct AlignCase
{
    const char* reference;
    const char* action;
    QPointF a_corner;
    QPointF b_corner;
};

TEST_F(WindowAlign, ReferencesAndEdges)
{
    // Read from the composition, so the vertical centre row holds for whatever height the fixture
    // gives it.
    const qreal h = comp->height.get();
    // Together the boxes span x 90..330 and y 80..210. Aligned right, their corners land at 330 -
    // 20 = 310 and 330 - 60 = 270; centred on x = 210, at 200 and 180. The "out" actions put a box
    // beyond the edge, so against the canvas the left corners become -20 and -60. With the canvas
    // group reference both boxes shift by the same -90, which keeps their distance and takes b
    // from 270 to 180.
    const AlignCase cases[] = {
        {"action_align_to_selection", "action_align_hor_left", {90, 80}, {90, 190}},
        {"action_align_to_canvas", "action_align_hor_left", {0, 80}, {0, 190}},
        {"action_align_to_canvas_group", "action_align_hor_left", {0, 80}, {180, 190}},
        {"action_align_to_canvas", "action_align_hor_left_out", {-20, 80}, {-60, 190}},
        {"action_align_to_selection", "action_align_hor_right", {310, 80}, {270, 190}},
        {"action_align_to_selection", "action_align_hor_center", {200, 80}, {180, 190}},
        {"action_align_to_selection", "action_align_vert_top", {90, 80}, {270, 80}},
        {"action_align_to_selection", "action_align_vert_bottom_out", {90, 210}, {270, 210}},
        {"action_align_to_canvas", "action_align_vert_center", {90, h / 2 - 20}, {270, h / 2 - 10}},
    };
    start();
    for ( const AlignCase& row : cases )
    {
        SCOPED_TRACE(std::string(row.reference) + " " + row.action);
        align(row.reference, row.action, {a, b});
        EXPECT_EQ(box(a).topLeft(), row.a_corner);
        EXPECT_EQ(box(b).topLeft(), row.b_corner);
        // Both shapes move in a single step.
        EXPECT_EQ(titles(), QStringList{"Align Selection"});
        // Undoing puts the boxes back and clearing drops the undone step, so each row starts from
        // the same corners and an empty stack.
        expect_undo_restores();
        document->undo_stack().clear();
    }

    align("action_align_to_selection", "action_align_hor_left", {});
    expect_no_step();
}

TEST_F(WindowAlign, PathsMoveTheirPointsAndLinesDoNotCount)
{
    // A vertical line at x = 50, which has a height but no width.
    auto line = add<model::Path>(comp->shapes, "line");
    line->shape.set(
        math::bezier::Bezier({math::bezier::Point({50, 0}), math::bezier::Point({50, 100})}));
    auto square = add<model::Path>(comp->shapes, "square");
    square->shape.set(math::bezier::Bezier(
        {math::bezier::Point({400, 10}, {395, 10}, {405, 10}), math::bezier::Point({420, 10}),
         math::bezier::Point({420, 30}), math::bezier::Point({400, 30})},
        true));
    start();

    align("action_align_to_selection", "action_align_vert_top", {line});
    expect_no_step();

    // Were the line counted, the left edge would be its 50. Both boxes landing on 90, the edge of
    // a, shows that it neither sets the reference nor moves.
    align("action_align_to_selection", "action_align_hor_left", {a, line, square});
    EXPECT_EQ(box(a).left(), 90);
    EXPECT_EQ(box(square).left(), 90);
    EXPECT_EQ(line->shape.get()[0].pos, QPointF(50, 0));
    // Points and tangents move together, along x only.
    const math::bezier::Point& moved = square->shape.get()[0];
    // The shift is measured and not assumed to be 90 - 400 = -310: the incoming tangent at 395
    // bends the closing edge a little to the left of 400, so the box starts before the corner
    // point.
    qreal dx = moved.pos.x() - 400;
    EXPECT_LT(dx, -300);
    EXPECT_EQ(moved.pos.y(), 10);
    EXPECT_DOUBLE_EQ(moved.tan_in.x(), 395 + dx);
    EXPECT_DOUBLE_EQ(moved.tan_out.x(), 405 + dx);
    EXPECT_DOUBLE_EQ(square->shape.get()[2].pos.x(), 420 + dx);
    expect_undo_restores();
}

TEST_F(WindowAlign, GroupsMoveTheirTransformAlongTheAlignedAxisOnly)
{
    auto group = add<model::Group>(comp->shapes, "group");
    // Anchor and position are equal, so the group turns and stretches around (200, 200) without
    // being moved. After the quarter turn, a vertical move in the composition is no longer a plain
    // y move inside the group, so the alignment has to be carried through the group's transform.
    group->transform->anchor_point.set({200, 200});
    group->transform->position.set({200, 200});
    group->transform->rotation.set(90);
    group->transform->scale.set({2, 1});
    auto inner = rect(group->shapes, "inner", {250, 200}, {40, 10});
    start();

    QRectF inner_before = box(inner);
    align("action_align_to_selection", "action_align_vert_top", {a, inner});
    // The top edge comes from whichever box is higher, a at 80 or the inner shape where the turned
    // group puts it. The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(box(inner).top(), std::min(80.0, inner_before.top()), 1e-6);
    EXPECT_NEAR(box(inner).left(), inner_before.left(), 1e-6);
    EXPECT_NEAR(box(a).left(), 90, 1e-6);
    expect_undo_restores();

    document->undo_stack().clear();
    QRectF group_before = box(group);
    align("action_align_to_canvas", "action_align_hor_left", {group});
    EXPECT_NEAR(box(group).left(), 0, 1e-6);
    EXPECT_NEAR(box(group).top(), group_before.top(), 1e-6);
    EXPECT_EQ(group->transform->rotation.get(), 90);
    // Aligning the group itself works through its position; the rotation stays as it was.
    EXPECT_NE(group->transform->position.get(), QPointF(200, 200));
    expect_undo_restores();
}

using WindowPaths = test::WindowEditFixture;

TEST_F(WindowPaths, ObjectToPathReplacesTheShapeInPlace)
{
    auto shape = rect(comp->shapes, "r", {50, 50}, {10, 10});
    rect(comp->shapes, "above", {0, 0}, {1, 1});
    auto fill = add<model::Fill>(comp->shapes, "fill");
    auto locked = rect(comp->shapes, "locked", {0, 0}, {5, 5});
    locked->locked.set(true);
    start();

    // Stylers and locked shapes are left alone: no step.
    window->set_selection({fill, locked});
    trigger("action_object_to_path");
    expect_no_step();
    // A shape in no list has no place to be replaced in.
    model::Rect loose(document);
    // This shape sits on the stack and was never inserted, so the single-shape overload answers
    // with null.
    EXPECT_EQ(window->convert_to_path(&loose), nullptr);
    expect_no_step();

    window->set_selection({shape});
    trigger("action_object_to_path");
    EXPECT_EQ(titles(), QStringList{"Convert r to path"});
    EXPECT_EQ(comp->shapes.find_index(shape), -1);
    // The fixture already has something at index 0, so the first shape added by a test is at index
    // 1.
    EXPECT_EQ(comp->shapes[1]->name.get(), "r");
    // Either kind of result is accepted here; what matters is the name and the place in the list.
    EXPECT_TRUE(qobject_cast<model::Path*>(comp->shapes[1]) ||
                qobject_cast<model::Group*>(comp->shapes[1]));
    EXPECT_EQ(comp->shapes[2]->name.get(), "above");
    expect_undo_restores();
}

TEST_F(WindowPaths, ConvertingALayerHierarchyKeepsItsLinks)
{
    auto parent_layer = add<model::Layer>(comp->shapes, "parent");
    auto child_layer = add<model::Layer>(comp->shapes, "child");
    ASSERT_TRUE(child_layer->parent.set(parent_layer));
    rect(child_layer->shapes, "r", {0, 0}, {4, 4});
    start();

    // The child is passed before its parent, so at its turn no converted parent exists yet, and
    // the link still has to end at the new one. The results follow the order of the argument,
    // while the list keeps its own order with the parent at 1 and the child at 2.
    std::vector<model::ShapeElement*> converted =
        window->convert_to_path({child_layer, parent_layer});
    ASSERT_EQ(converted.size(), 2u);
    auto new_child = qobject_cast<model::Layer*>(converted[0]);
    auto new_parent = qobject_cast<model::Layer*>(converted[1]);
    ASSERT_TRUE(new_child && new_parent);
    EXPECT_EQ(new_child->parent.get(), new_parent);
    EXPECT_EQ(comp->shapes[1], new_parent);
    EXPECT_EQ(comp->shapes[2], new_child);
    EXPECT_EQ(titles(), QStringList{"Convert to path"});
    expect_undo_restores();

    // The vector type is spelled out because bare braces could also stand for a null pointer to
    // the single-shape overload.
    EXPECT_TRUE(window->convert_to_path(std::vector<model::ShapeElement*>{}).empty());
}

TEST_F(WindowPaths, SelectionToANewComposition)
{
    // A reference to the live list, so its size and entries below reflect the composition that the
    // action adds.
    auto& comps = document->assets()->compositions()->values;
    auto solo = rect(comp->shapes, "solo", {10, 10}, {5, 5});
    rect(comp->shapes, "top", {0, 0}, {5, 5});
    comps[0]->name.set("solo");
    start();

    window->set_selection({solo});
    trigger("action_new_precomp_selection");
    ASSERT_EQ(comps.size(), 2);
    model::Composition* made = comps[1];
    EXPECT_EQ(made->name.get(), "solo") << "one named shape names the composition, even twice";
    EXPECT_EQ(names(made->shapes), QStringList{"solo"});
    EXPECT_EQ(window->current_composition(), made);
    // The selection holds the same pointer as before, so the shape was moved into the new
    // composition and not copied.
    EXPECT_EQ(window->cleaned_selection(), Nodes{solo});
    ASSERT_EQ(comp->shapes.size(), 3);
    // The layer goes to the end of the list, above "top", and not to index 1 where solo was.
    auto precomp = qobject_cast<model::PreCompLayer*>(comp->shapes[2]);
    ASSERT_TRUE(precomp);
    EXPECT_EQ(precomp->composition.get(), made);
    EXPECT_EQ(precomp->size.get(), QSizeF(made->width.get(), made->height.get()));
    EXPECT_EQ(titles(), QStringList{"New Composition from Selection"});

    // Back in the first composition, the new layer is what is selected.
    window->set_current_composition(comp);
    EXPECT_EQ(window->cleaned_selection(), Nodes{precomp});

    expect_undo_restores();
    EXPECT_EQ(window->current_composition(), comp);

    // Without a selection the action must do nothing, not even create an empty composition.
    window->set_selection({});
    document->undo_stack().clear();
    trigger("action_new_precomp_selection");
    expect_no_step();
}

TEST_F(WindowPaths, TwoShapesGiveAFreshCompositionName)
{
    auto x = rect(comp->shapes, "x", {10, 10}, {5, 5});
    auto y = rect(comp->shapes, "y", {20, 10}, {5, 5});
    start();
    window->set_selection({x, y});
    trigger("action_new_precomp_selection");
    auto& comps = document->assets()->compositions()->values;
    ASSERT_EQ(comps.size(), 2);
    // With two shapes neither name is the obvious one, so the composition gets a generated name,
    // while the shapes keep their order.
    EXPECT_NE(comps[1]->name.get(), "x");
    EXPECT_FALSE(comps[1]->name.get().isEmpty());
    EXPECT_EQ(names(comps[1]->shapes), (QStringList{"x", "y"}));
    expect_undo_restores();
}

TEST_F(WindowPaths, ShapeToCompositionTakesTheShapesPlace)
{
    auto group = add<model::Group>(comp->shapes, "group");
    for ( const char* name : {"g0", "g1", "g2", "g3"} )
        rect(group->shapes, name, {0, 0}, {3, 3});
    start();

    // Null is accepted and ignored.
    window->shape_to_composition(nullptr);
    expect_no_step();

    // The layer replaces g2 at index 2 inside the group, so the group still has four entries. The
    // selection action above appends its layer instead.
    window->shape_to_composition(group->shapes[2]);
    ASSERT_EQ(group->shapes.size(), 4);
    auto precomp = qobject_cast<model::PreCompLayer*>(group->shapes[2]);
    ASSERT_TRUE(precomp);
    EXPECT_EQ(names(precomp->composition.get()->shapes), QStringList{"g2"});
    EXPECT_EQ(precomp->composition.get()->name.get(), "g2");
    EXPECT_EQ(document->undo_stack().count(), 1);
    expect_undo_restores();
}

TEST_F(WindowPaths, TextOnAndOffAPath)
{
    auto text = add<model::TextShape>(comp->shapes, "text");
    auto box_shape = rect(comp->shapes, "box", {0, 0}, {50, 50});
    auto ellipse = add<model::Ellipse>(comp->shapes, "ellipse");
    auto outer = add<model::Group>(comp->shapes, "outer");
    auto nested = add<model::Group>(outer->shapes, "nested");
    auto deep = add<model::TextShape>(nested->shapes, "deep");
    start();

    // Two texts and nothing to serve as a path: no step.
    window->set_selection({text, deep});
    trigger("action_text_put_on_path");
    expect_no_step();

    // The scene keeps no order of its own for one replacing selection: one path candidate.
    window->set_selection({text, ellipse});
    trigger("action_text_put_on_path");
    EXPECT_EQ(text->path.get(), ellipse);
    EXPECT_EQ(titles(), QStringList{"Put text on path"});

    // A group holding a text, however deep, gives its texts and is no path.
    window->set_selection({box_shape, outer});
    trigger("action_text_put_on_path");
    EXPECT_EQ(deep->path.get(), box_shape);

    // The first text is selected itself and the second is reached through two levels of groups;
    // one step clears both.
    window->set_selection({text, outer});
    trigger("action_text_remove_from_path");
    EXPECT_EQ(text->path.get(), nullptr);
    EXPECT_EQ(deep->path.get(), nullptr);
    EXPECT_EQ(titles().back(), "Remove text from path");
    EXPECT_EQ(document->undo_stack().count(), 3);

    // A selection without any text adds nothing, so the count stays at three: two puts and one
    // removal.
    window->set_selection({box_shape});
    trigger("action_text_remove_from_path");
    EXPECT_EQ(document->undo_stack().count(), 3);
    expect_undo_restores();
}

TEST_F(WindowPaths, NodeMenuPrecomposesAndConvertsThroughTheWindow)
{
    auto shown = add<model::Layer>(comp->shapes, "shown");
    rect(shown->shapes, "r", {0, 0}, {4, 4});
    auto group = add<model::Group>(comp->shapes, "group");
    rect(group->shapes, "g", {0, 0}, {4, 4});
    start();
    std::unique_ptr<NodeMenuWindow> adapter = make_node_menu_window(window);
    // ASSERT_TRUE needs a function returning void, which this lambda is. A failure there leaves
    // the lambda and not the test, which then carries on.
    auto trigger_entry = [&](model::DocumentNode* node, const char* text) {
        NodeMenu menu(node, adapter.get(), nullptr);
        QAction* found = test::find_action(&menu, text);
        ASSERT_TRUE(found) << text;
        found->trigger();
    };

    trigger_entry(group, "Convert to Path");
    EXPECT_EQ(titles(), QStringList{"Convert group to path"});
    EXPECT_EQ(comp->shapes.find_index(group), -1);
    EXPECT_EQ(comp->shapes[2]->name.get(), "group");

    trigger_entry(shown, "Precompose");
    EXPECT_EQ(titles().back(), "New Composition from Selection");
    // Precomposing from the node menu puts the layer at index 1, where the shape was, although the
    // step has the same title as the selection action.
    auto precomp = qobject_cast<model::PreCompLayer*>(comp->shapes[1]);
    ASSERT_TRUE(precomp);
    EXPECT_EQ(names(precomp->composition.get()->shapes), QStringList{"shown"});
    // Goes back to the first composition before undoing, since undo takes the new one away.
    window->set_current_composition(comp);
    expect_undo_restores();
}

} // namespace
