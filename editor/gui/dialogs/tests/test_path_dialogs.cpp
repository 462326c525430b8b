/*
 * Tests the dialogs that pick a node from the document tree and the one that turns a path into
 * position keyframes. One fixture builds a small document and the item model over it; each picker
 * shows that model through its own filtering proxy, so nodes are translated to proxy rows before
 * they are selected. Modal calls are answered by handlers registered in advance. The keyframe
 * tests choose a path through the nested picker, apply it, and then compare times, points and the
 * undo stack.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/dialogs/follow_path_dialog.hpp"
#include "editor/gui/dialogs/select_shape_dialog.hpp"
#include "editor/gui/dialogs/shape_parent_dialog.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "modal_script.hpp"

using namespace kelvane;
using kelvane::gui::FollowPathDialog;
using kelvane::gui::SelectShapeDialog;
using kelvane::gui::ShapeParentDialog;
using kelvane::gui::test::ModalScript;

namespace {

// The composition holds a layer with a box in it, and next to the layer a path. It is 200 by 200
// and runs from frame 0 to 60 at 30 fps, so its full length is 2 seconds. The raw pointers only
// refer to nodes; the document's shape lists own them and must stay alive as long as the pointers
// are used.
struct PathDialogTest : ::testing::Test
{
    void SetUp() override
    {
        layer = static_cast<model::Layer*>(
            comp()->shapes.insert(std::make_unique<model::Layer>(document.get())));
        layer->name.set("Layer");
        rect = static_cast<model::Rect*>(
            layer->shapes.insert(std::make_unique<model::Rect>(document.get())));
        rect->name.set("Box");
        path = static_cast<model::Path*>(
            comp()->shapes.insert(std::make_unique<model::Path>(document.get())));
        path->name.set("Route");
        model.set_document(document.get());
    }

    model::Composition* comp() { return document->assets()->compositions()->values[0]; }

    // Gives an invalid index when the proxy filters the node out, which the tests use to check
    // what is listed. It works only for a view whose proxy sits directly on the fixture's model,
    // because mapFromSource() expects an index of the proxy's own source.
    QModelIndex proxy_index(QTreeView* view, model::DocumentNode* node)
    {
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model());
        return proxy->mapFromSource(model.node_index(node));
    }

    // Comes before the model, so the model is destroyed first and never refers to a dead document.
    std::unique_ptr<model::Document> document =
        gui::test::make_document("Comp", 200, 200, 30, 0, 60);
    gui::item_models::DocumentNodeModel model;
    model::Layer* layer = nullptr;
    model::Rect* rect = nullptr;
    model::Path* path = nullptr;
};

TEST_F(PathDialogTest, ShapeParentPicksGroupsLayersAndCompositions)
{
    ShapeParentDialog dialog(&model);
    auto* view = dialog.findChild<QTreeView*>("view_document_node");
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_TRUE(view->isColumnHidden(4));
    // Shapes are not listed at all.
    EXPECT_FALSE(proxy_index(view, rect).isValid());

    // The result is the address of the node's own shape list, so the test compares pointers, not
    // contents.
    dialog.select(proxy_index(view, comp()));
    EXPECT_EQ(dialog.shape_parent(), &comp()->shapes);
    // An invalid index clears the earlier choice instead of leaving it in place.
    dialog.select(QModelIndex());
    EXPECT_EQ(dialog.shape_parent(), nullptr);

    ModalScript script;
    // The handler has to be registered before get_shape_parent() is called: that call returns only
    // when the dialog has finished, and the handler is what finishes it.
    script.on<ShapeParentDialog>([&](ShapeParentDialog* shown) {
        auto* tree = shown->findChild<QTreeView*>("view_document_node");
        shown->select_and_accept(proxy_index(tree, layer));
    });
    EXPECT_EQ(dialog.get_shape_parent(), &layer->shapes);

    // Leaving through this button gives null, although the same dialog object returned the layer a
    // moment ago: an earlier accepted choice is not handed out again.
    script.on<ShapeParentDialog>(
        [&](ShapeParentDialog* shown) { shown->findChild<QPushButton*>("pushButton")->click(); });
    EXPECT_EQ(dialog.get_shape_parent(), nullptr);
}

TEST_F(PathDialogTest, SelectShapeAllowsOnlyShapes)
{
    SelectShapeDialog dialog(&model);
    auto* view = dialog.findChild<QTreeView*>("view_document_node");
    QModelIndex layer_row = proxy_index(view, layer);
    ASSERT_TRUE(layer_row.isValid());
    // The layer must stay listed, since a proxy shows a child only under an accepted parent and
    // the box would vanish with it. Taking away the selectable flag keeps it from being chosen.
    EXPECT_FALSE(layer_row.flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(proxy_index(view, rect).flags() & Qt::ItemIsSelectable);

    dialog.select(proxy_index(view, rect));
    EXPECT_EQ(dialog.shape(), rect);
    // Even when passed in directly, a row that is not selectable counts as no shape and replaces
    // the box chosen before.
    dialog.select(layer_row);
    EXPECT_EQ(dialog.shape(), nullptr);

    dialog.set_shape(path);
    EXPECT_EQ(dialog.shape(), path);
    // A shape from another document has no row in this model, so set_shape() ignores it and the
    // path stays chosen. Null is different: it is an explicit request to clear.
    auto other = gui::test::make_document("Other");
    model::Rect stranger(other.get());
    dialog.set_shape(&stranger);
    EXPECT_EQ(dialog.shape(), path);
    dialog.set_shape(nullptr);
    EXPECT_EQ(dialog.shape(), nullptr);
}

struct FollowPathTest : PathDialogTest
{
    // Points are given a position only, so segments between them are straight and their lengths
    // can be worked out by hand.
    void set_points(std::vector<QPointF> points, bool closed)
    {
        math::bezier::Bezier bezier;
        for ( auto p : points )
            bezier.points().push_back(math::bezier::Point(p));
        bezier.set_closed(closed);
        path->shape.set(bezier);
    }

    /// Chooses the path through the dialog's own picker.
    void choose_path(FollowPathDialog& dialog)
    {
        ModalScript script;
        script.on<SelectShapeDialog>([&](SelectShapeDialog* picker) {
            auto* view = picker->findChild<QTreeView*>("view_document_node");
            picker->select(proxy_index(view, path));
            picker->accept();
        });
        dialog.findChild<QPushButton*>("pushButton")->click();
        ASSERT_TRUE(script.done());
        EXPECT_EQ(dialog.findChild<QLineEdit*>("line_shape_name")->text(), "Route");
    }

    // Meant for properties that hold points: toPointF() gives (0, 0) for a value that cannot be
    // converted, which would look like a real keyframe at the origin.
    std::vector<std::pair<double, QPointF>> keyframes(model::AnimatableBase& property)
    {
        std::vector<std::pair<double, QPointF>> result;
        for ( int i = 0; i < property.keyframe_count(); i++ )
            result.emplace_back(property.keyframe(i)->time(),
                                property.keyframe(i)->value().toPointF());
        return result;
    }
};

TEST_F(FollowPathTest, UnitsAndLinkedTimes)
{
    FollowPathDialog dialog(&layer->transform->position, comp(), &model);
    auto* start = dialog.findChild<QDoubleSpinBox*>("spin_start");
    auto* end = dialog.findChild<QDoubleSpinBox*>("spin_end");
    auto* duration = dialog.findChild<QDoubleSpinBox*>("spin_duration");
    EXPECT_EQ(start->value(), 0);
    EXPECT_EQ(end->value(), 60);
    EXPECT_EQ(duration->value(), 60);
    EXPECT_EQ(end->suffix(), "f");

    // With the start at 0 the end and the duration are the same number, so an edit of one shows up
    // unchanged in the other.
    end->setValue(40);
    EXPECT_EQ(duration->value(), 40);
    start->setValue(10);
    EXPECT_EQ(end->value(), 40);
    EXPECT_EQ(duration->value(), 40);

    // Back to the full range so that the conversion is easy to follow: 60 frames at 30 fps are 2
    // seconds, and 1.5 seconds typed below become 45 frames after switching back.
    start->setValue(0);
    end->setValue(60);
    dialog.findChild<QComboBox*>("combo_units")->setCurrentIndex(1);
    EXPECT_EQ(end->value(), 2);
    EXPECT_EQ(duration->value(), 2);
    EXPECT_EQ(end->suffix(), "\"");
    end->setValue(1.5);
    EXPECT_EQ(duration->value(), 1.5);
    dialog.findChild<QComboBox*>("combo_units")->setCurrentIndex(0);
    EXPECT_EQ(end->value(), 45);
}

TEST_F(FollowPathTest, KeyframesSpreadByArcLengthInOneUndoStep)
{
    auto& position = layer->transform->position;
    position.set(QPointF(5, 5));
    // The segments are 30 and 70 long, 100 in total, and the run lasts 100 frames. The middle
    // point is due at 100 * 30 / 100 = frame 30; spacing by point count would put it at frame 50.
    set_points({{0, 0}, {30, 0}, {100, 0}}, false);
    comp()->animation->last_frame.set(100);

    FollowPathDialog dialog(&position, comp(), &model);
    choose_path(dialog);
    // Taken just before apply(), this is also the index of the command that apply() pushes, hence
    // text(steps) below.
    int steps = document->undo_stack().count();
    dialog.apply();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    auto frames = keyframes(position);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[0].first, 0, 1e-6);
    EXPECT_NEAR(frames[1].first, 30, 1e-6);
    EXPECT_EQ(frames[1].second, QPointF(30, 0));
    EXPECT_NEAR(frames[2].first, 100, 1e-6);
    EXPECT_EQ(frames[2].second, QPointF(100, 0));
    EXPECT_EQ(position.bezier().size(), 3);
    EXPECT_EQ(document->undo_stack().count(), steps + 1);
    EXPECT_EQ(document->undo_stack().text(steps), "Follow Path");

    // One undo has to remove all keyframes and also bring back the fixed value the layer had
    // before it was animated.
    document->undo_stack().undo();
    EXPECT_EQ(position.keyframe_count(), 0);
    EXPECT_EQ(position.get(), QPointF(5, 5));
}

TEST_F(FollowPathTest, ClosedPathReturnsToItsStartAndDegeneratePathsChangeNothing)
{
    auto& position = layer->transform->position;
    // The sides are 40, 30 and 50 long, the last one closing the triangle. Over 60 frames the
    // corners fall at 20 and 35, and a fourth keyframe at 60 repeats the first point, without
    // which the motion would stop at the third corner.
    set_points({{0, 0}, {40, 0}, {40, 30}}, true);
    FollowPathDialog dialog(&position, comp(), &model);
    choose_path(dialog);
    dialog.apply();
    auto frames = keyframes(position);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_NEAR(frames.back().first, 60, 1e-6);
    EXPECT_EQ(frames.back().second, QPointF(0, 0));
    document->undo_stack().undo();

    struct Case
    {
        std::vector<QPointF> points;
        bool closed;
    };
    // Two points in the same place, a single closed point and a single open point all have no
    // length to spread the time over. Such paths must not push even an empty undo step.
    for ( const auto& c :
          std::vector<Case>{{{{10, 10}, {10, 10}}, false}, {{{3, 3}}, true}, {{{3, 3}}, false}} )
    {
        set_points(c.points, c.closed);
        int steps = document->undo_stack().count();
        FollowPathDialog degenerate(&position, comp(), &model);
        choose_path(degenerate);
        degenerate.apply();
        EXPECT_EQ(document->undo_stack().count(), steps);
        EXPECT_EQ(position.keyframe_count(), 0);
    }

    // A one-point loop has a length but no second point to end the motion on.
    math::bezier::Bezier loop;
    // The two handles point in different directions, so the curve leaves the point and comes back
    // to it. A check for zero length alone would let this path through; the assertion on the
    // length makes sure the case really tests that.
    loop.points().push_back(math::bezier::Point({0, 0}, {-20, 20}, {20, 20}));
    loop.set_closed(true);
    path->shape.set(loop);
    ASSERT_GT(math::bezier::LengthData(path->shape.get(), 20).length(), 0);
    FollowPathDialog looped(&position, comp(), &model);
    choose_path(looped);
    looped.apply();
    EXPECT_EQ(position.keyframe_count(), 0);

    // No shape, or equal start and end: nothing happens.
    FollowPathDialog empty(&position, comp(), &model);
    empty.apply();
    EXPECT_EQ(position.keyframe_count(), 0);
}

} // namespace
