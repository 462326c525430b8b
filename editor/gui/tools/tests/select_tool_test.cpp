#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QKeySequence>
#include <QPainter>

#include "editor/app/update_batch.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "editor/gui/graphics/tests/support/paint_log.hpp"
#include "tool_canvas_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using graphics::test::add_named;
using Nodes = std::vector<model::VisualNode*>;

namespace {

Nodes sorted(Nodes nodes)
{
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

TEST(ToolTableTest, RegisteredToolsFollowTheTableInOrderWithTheirNamesAndKeys)
{
    struct Row
    {
        const char* id;
        const char* name;
        const char* key;
        int group;
    };
    // Every tool of the editor, in the order of the tool bar.
    const std::vector<Row> table = {
        {"select", "Select", "F1", 0},
        {"edit", "Edit", "F2", 0},
        {"draw-bezier", "Draw Bezier", "F3", 1},
        {"draw-freehand", "Draw Freehand", "F6", 1},
        {"draw-rect", "Rectangle", "F4", 2},
        {"draw-ellipse", "Ellipse", "F5", 2},
        {"draw-star", "Star", "*", 2},
        {"text", "Draw Text", nullptr, 2},
        {"color-picker", "Color Picker", "F7", 3},
        {"fill", "Fill", nullptr, 3},
    };

    std::size_t row = 0;
    std::vector<QKeySequence> keys;
    for ( const auto& [group, tools] : tools::Registry::instance() )
    {
        for ( const auto& [priority, tool] : tools )
        {
            while ( row < table.size() && tool->id() != table[row].id )
                row++;
            ASSERT_LT(row, table.size())
                << "unexpected or out of order: " << tool->id().toStdString();
            EXPECT_EQ(group, table[row].group);
            EXPECT_EQ(tool->group(), table[row].group);
            EXPECT_EQ(tool->name(), table[row].name);
            if ( table[row].key )
            {
                EXPECT_EQ(tool->key_sequence().toString(QKeySequence::PortableText),
                          table[row].key);
            }
            EXPECT_FALSE(tool->key_sequence().isEmpty());
            keys.push_back(tool->key_sequence());
            EXPECT_EQ(tools::Registry::instance().tool(table[row].id), tool.get());
        }
    }
    // No two tools share a shortcut: the window's actions would trigger neither.
    for ( std::size_t i = 0; i < keys.size(); i++ )
        for ( std::size_t j = i + 1; j < keys.size(); j++ )
            EXPECT_NE(keys[i], keys[j]);

    tools::Tool* select = tools::Registry::instance().tool("select");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(tools::Registry::instance().begin()->second.begin()->second.get(), select);
    std::unique_ptr<QAction> action(select->get_action());
    std::unique_ptr<QWidget> button(select->get_button());
    select->retranslate();
    EXPECT_EQ(button->toolTip(), "Select (F1)");
    EXPECT_EQ(action->toolTip(), "Select");
}

/**
 * The select tool over "a" (20,20)-(80,80), a group "g" holding "b" (120,20)-(180,80) and
 * a fill, a path "p" (a triangle around (250,50)), a locked "locked" and a hidden "hidden"
 * rectangle, and a layer "layer" holding "c" (20,220)-(80,280).
 */
class SelectToolTest : public tools::test::ToolCanvasFixture
{
protected:
    SelectToolTest()
    {
        a = rect(comp->shapes, "a", {20, 20, 60, 60});
        g = add_named<model::Group>(doc, comp->shapes, "g");
        add_named<model::Fill>(doc, g->shapes, "g fill");
        b = rect(g->shapes, "b", {120, 20, 60, 60});
        p = add_named<model::Path>(doc, comp->shapes, "p");
        math::bezier::Bezier triangle;
        triangle.add_point({220, 80}).add_point({250, 20}).add_point({280, 80});
        triangle.close();
        p->shape.set(triangle);
        locked = rect(comp->shapes, "locked", {20, 120, 60, 60});
        locked->locked.set(true);
        hidden = rect(comp->shapes, "hidden", {120, 120, 60, 60});
        hidden->visible.set(false);
        comp->animation->last_frame.set(60);
        layer = add_named<model::Layer>(doc, comp->shapes, "layer");
        layer->animation->last_frame.set(60);
        c = rect(layer->shapes, "c", {20, 220, 60, 60});
        tool = use_tool("select");
    }

    void click(const QPointF& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        drag({point}, modifiers);
    }

    /// The scene's selection in a fixed order, to compare with the nodes expected.
    Nodes selection() const
    {
        Nodes nodes = scene.selection();
        std::sort(nodes.begin(), nodes.end());
        return nodes;
    }

    tools::Tool* tool = nullptr;
    model::Rect* a = nullptr;
    model::Group* g = nullptr;
    model::Rect* b = nullptr;
    model::Path* p = nullptr;
    model::Rect* locked = nullptr;
    model::Rect* hidden = nullptr;
    model::Layer* layer = nullptr;
    model::Rect* c = nullptr;
};

TEST_F(SelectToolTest, ClicksReplaceOrToggleTheSelection)
{
    click({40, 60});
    EXPECT_EQ(selection(), Nodes{a});
    click({135, 65}, Qt::ShiftModifier);
    EXPECT_EQ(selection(), sorted({a, g}));
    click({40, 60}, Qt::ShiftModifier);
    EXPECT_EQ(selection(), Nodes{g});
    // Ctrl reaches through the group to its member.
    click({135, 65}, Qt::ControlModifier);
    EXPECT_EQ(selection(), Nodes{b});
    // Locked and hidden shapes are never picked; a layer's member is, the layer is not.
    click({50, 150});
    EXPECT_EQ(selection(), Nodes{});
    click({40, 260});
    EXPECT_EQ(selection(), Nodes{c});
    click({150, 150}, Qt::ShiftModifier);
    EXPECT_EQ(selection(), Nodes{c});
    click({390, 390}, Qt::ShiftModifier);
    EXPECT_EQ(selection(), Nodes{c});
    click({390, 390});
    EXPECT_EQ(selection(), Nodes{});
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(SelectToolTest, DraggingAnUnselectedShapeSelectsAndMovesItAloneAsOneStep)
{
    click({135, 65});
    drag({{40, 60}, {50, 65}, {60, 70}, {70, 80}});
    EXPECT_EQ(selection(), Nodes{a});
    EXPECT_EQ(a->position.get(), QPointF(80, 70));
    EXPECT_EQ(g->transform->position.get(), QPointF(0, 0));
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(last_undo_text(), "Drag");
    undo().undo();
    EXPECT_EQ(a->position.get(), QPointF(50, 50));
}

TEST_F(SelectToolTest, DraggingAMemberOfTheSelectionMovesEveryNodeInItsParentsCoordinates)
{
    g->transform->scale.set(QVector2D(2, 2));
    g->transform->anchor_point.set(QPointF(0, 0));
    scene.user_select({a, g, p}, graphics::DocumentScene::Replace);
    const math::bezier::Bezier before = p->shape.get();
    const QPointF b_on_screen = g->transform_matrix(0).map(QPointF(135, 65));

    // Press on the group's member: it lies below a selected node.
    drag({b_on_screen, b_on_screen + QPointF(10, 0), b_on_screen + QPointF(20, 10)});
    EXPECT_EQ(selection(), sorted({a, g, p}));
    EXPECT_EQ(a->position.get(), QPointF(70, 60));
    EXPECT_EQ(g->transform->position.get(), QPointF(20, 10));
    EXPECT_EQ(b->position.get(), QPointF(150, 50));
    const math::bezier::Bezier after = p->shape.get();
    ASSERT_EQ(after.size(), before.size());
    for ( int i = 0; i < after.size(); i++ )
    {
        EXPECT_EQ(after[i].pos, before[i].pos + QPointF(20, 10));
        EXPECT_EQ(after[i].tan_in, before[i].tan_in + QPointF(20, 10));
        EXPECT_EQ(after[i].tan_out, before[i].tan_out + QPointF(20, 10));
    }
    EXPECT_TRUE(after.closed());
    EXPECT_EQ(undo().count(), 1);
    undo().undo();
    EXPECT_EQ(p->shape.get().points(), before.points());
    EXPECT_EQ(g->transform->position.get(), QPointF(0, 0));
}

TEST_F(SelectToolTest, CtrlHoldsADragToTheNearerAxisAndTogglingItReappliesAtOnce)
{
    // Pressed 10 px left of a's centre, where no handle is.
    drag({{40, 50}, {50, 55}, {70, 60}}, Qt::ControlModifier);
    EXPECT_EQ(a->position.get(), QPointF(80, 50));
    drag({{70, 50}, {75, 70}, {80, 90}}, Qt::ControlModifier);
    EXPECT_EQ(a->position.get(), QPointF(80, 90));

    graphics::test::mouse_press(&canvas, at({70, 90}));
    graphics::test::mouse_move(&canvas, at({90, 95}));
    EXPECT_EQ(a->position.get(), QPointF(100, 95));
    // As the window system sends them: the modifier state from before the key.
    key(QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(a->position.get(), QPointF(100, 90));
    key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(a->position.get(), QPointF(100, 95));
    // Backspace during a drag deletes nothing.
    key(QEvent::KeyRelease, Qt::Key_Backspace);
    graphics::test::mouse_release(&canvas, at({90, 95}));
    EXPECT_EQ(comp->shapes.size(), 6);
    EXPECT_EQ(undo().count(), 3);
}

TEST_F(SelectToolTest, RubberBandTakesWhatIsInsideAndLassoWhatItTouches)
{
    // Wholly inside: a, the group and its member; the path is only partly inside.
    drag({{10, 10}, {100, 60}, {230, 90}});
    EXPECT_EQ(selection(), sorted({a, g, b}));
    drag({{200, 10}, {300, 100}}, Qt::ShiftModifier);
    EXPECT_EQ(selection(), sorted({a, g, b, p}));
    // Ctrl skips groups and takes their members; locked, hidden and layers never come.
    // (Framed from the bottom left: the group's anchor handle sits at the origin.)
    drag({{10, 300}, {300, 5}}, Qt::ControlModifier);
    EXPECT_EQ(selection(), sorted({a, b, p, c}));

    // The lasso through a and around nothing else.
    drag({{40, 5}, {45, 40}, {60, 45}, {60, 5}}, Qt::AltModifier);
    EXPECT_EQ(selection(), Nodes{a});
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(SelectToolTest, TheBandRepaintsOnlyWhereItWasAndIsAndNeitherItNorTheLassoLeavesATrail)
{
    struct Gesture
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        /// Whether each move repaints only part of the view. A lasso's antialiased outline
        /// comes out a shade apart where drawn in pieces, so the lasso repaints all of it.
        bool in_parts;
        std::vector<QPointF> path;
    };
    // Each grows, then shrinks back and turns over its start: the parts it left must be clean.
    const std::vector<QPointF> inside = {{95, 95}, {330, 290}, {140, 120}, {100, 300}, {30, 30}};
    const Gesture gestures[] = {
        {"band", Qt::NoModifier, true, inside},
        {"lasso", Qt::AltModifier, false, inside},
        {"band past the composition", Qt::NoModifier, true, {{420, 290}, {530, 170}, {450, 250}}},
    };
    // Painted past the composition's right edge, where the last band goes.
    auto* beyond = add_named<model::Group>(doc, comp->shapes, "beyond");
    add_named<model::Fill>(doc, beyond->shapes, "beyond fill");
    rect(beyond->shapes, "beyond rect", {380, 60, 160, 140});
    graphics::test::PaintLog log;
    canvas.viewport()->installEventFilter(&log);
    auto buffer = [this] { return static_cast<QImage*>(canvas.backingStore()->paintDevice()); };
    const QRect whole = canvas.viewport()->rect();
    for ( const Gesture& gesture : gestures )
    {
        canvas.viewport()->repaint();
        QApplication::processEvents();
        ASSERT_NE(buffer(), nullptr);
        const std::vector<QPointF>& path = gesture.path;
        graphics::test::mouse_press(&canvas, at(path[0]), Qt::LeftButton, gesture.modifiers);
        for ( std::size_t i = 1; i < path.size(); i++ )
        {
            const QRegion region = log.painted_after([&] {
                graphics::test::mouse_move(&canvas, at(path[i]), Qt::LeftButton,
                                           gesture.modifiers);
            });
            EXPECT_FALSE(region.isEmpty()) << gesture.name << " " << i;
            if ( gesture.in_parts )
            {
                EXPECT_NE(region.boundingRect(), whole) << gesture.name << " " << i;
            }
        }
        // What the moves left, drawn over bit by bit, against all of it drawn at once.
        const QImage partly = buffer()->copy();
        canvas.viewport()->repaint();
        EXPECT_EQ(graphics::test::differing_pixels(partly, *buffer()), 0) << gesture.name;

        log.painted_after([&] {
            graphics::test::mouse_release(&canvas, at(path.back()), Qt::LeftButton,
                                          gesture.modifiers);
        });
        QApplication::processEvents();
        const QImage released = buffer()->copy();
        canvas.viewport()->repaint();
        EXPECT_EQ(graphics::test::differing_pixels(released, *buffer()), 0) << gesture.name;
    }
}

TEST_F(SelectToolTest, BackspaceDeletesTheSelectionWhenIdle)
{
    click({40, 60});
    key(QEvent::KeyRelease, Qt::Key_Backspace);
    EXPECT_EQ(comp->shapes.size(), 5);
    EXPECT_EQ(undo().count(), 1);
}

TEST_F(SelectToolTest, APressOnAHandleHandsTheGestureToTheHandle)
{
    click({40, 60});
    QGraphicsItem* editor = scene.get_editor(a);
    ASSERT_NE(editor, nullptr);
    // Any handle but the one at the centre, which moves the whole shape.
    graphics::MoveHandle* handle = find_handle(editor, QPointF(50, 50));
    ASSERT_NE(handle, nullptr);
    const QPointF from = handle->scenePos();
    const QSizeF size = a->size.get();
    drag({from, from + QPointF(5, 5), from + QPointF(10, 10)});
    EXPECT_EQ(selection(), Nodes{a});
    EXPECT_NE(a->size.get(), size);
    EXPECT_EQ(undo().count(), 1);
    EXPECT_NE(last_undo_text(), "Drag");
}

TEST_F(SelectToolTest, SelectedShapesWithoutEditorsAreOutlinedUntilTheyGo)
{
    click({250, 60});
    EXPECT_EQ(selection(), Nodes{p});
    QImage image(600, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        tools::PaintEvent event;
        static_cast<tools::Event&>(event) = tools::Event{&canvas, &scene, &manager};
        event.painter = &painter;
        event.palette = palette;
        tool->paint(event);
    };
    paint();
    const QPoint apex = canvas.viewportTransform().map(QPointF(250, 20)).toPoint();
    EXPECT_EQ(image.pixelColor(apex.x(), apex.y() + 1).red(), 255);
    EXPECT_LT(image.pixelColor(apex.x(), apex.y() + 1).green(), 128);

    // The path removed and its undo command discarded: nothing is left to outline.
    manager.delete_selected();
    undo().clear();
    paint();
    EXPECT_EQ(image.pixelColor(apex.x(), apex.y() + 1), QColor(Qt::white));
}

// Shapes deleted together and put back by the undo are picked as before: by a click, through
// their group, and by a rubber band.
TEST_F(SelectToolTest, ShapesDeletedAndPutBackArePickedAsBefore)
{
    drag({{10, 10}, {100, 60}, {230, 90}});
    ASSERT_EQ(selection(), sorted({a, g, b}));
    manager.delete_selected();
    ASSERT_EQ(comp->shapes.size(), 4);
    {
        // As the window's Undo runs it.
        app::UpdateBatch batch;
        undo().undo();
    }
    ASSERT_EQ(comp->shapes.size(), 6);

    struct Case
    {
        const char* name;
        std::vector<QPointF> points;
        Qt::KeyboardModifiers modifiers;
        Nodes picked;
    };
    const Case cases[] = {
        {"a click", {{40, 60}}, Qt::NoModifier, {a}},
        {"a click on a member", {{135, 65}}, Qt::NoModifier, {g}},
        {"a click through the group", {{135, 65}}, Qt::ControlModifier, {b}},
        {"a rubber band", {{10, 10}, {100, 60}, {230, 90}}, Qt::NoModifier, sorted({a, g, b})},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        click({390, 390});
        drag(test.points, test.modifiers);
        EXPECT_EQ(selection(), test.picked);
    }
}

} // namespace

namespace {

/// Reads the texts of the next pop-up menu from inside its own event loop, then closes it.
QStringList texts_of_next_menu(std::function<void()> open)
{
    QStringList texts;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if ( !menu )
            return;
        timer.stop();
        for ( QAction* action : menu->actions() )
        {
            if ( action->isSeparator() && action->text().isEmpty() )
                texts << "-";
            else
                texts << action->text() + (action->isEnabled() ? "" : " (off)");
        }
        menu->close();
    });
    timer.start();
    open();
    return texts;
}

TEST_F(SelectToolTest, TheContextMenuListsTheEditActionsWithTheUndoTexts)
{
    // The window's undo group acts on the open document's stack.
    manager.undo_group->addStack(&undo());
    manager.undo_group->setActiveStack(&undo());
    drag({{40, 60}, {50, 70}});
    const QStringList texts = texts_of_next_menu([&] {
        drag({{40, 60}}, Qt::NoModifier, Qt::RightButton);
    });
    EXPECT_EQ(texts, (QStringList{"Undo Drag", "Redo  (off)", "-", "Cut", "Copy", "Paste", "-",
                                  "Delete", "-", "Group Shapes (off)", "Ungroup Shapes (off)", "-",
                                  "Move to... (off)", "-"}));
    // A right click neither selects nor moves.
    EXPECT_EQ(selection(), Nodes{a});
    EXPECT_EQ(undo().count(), 1);
}

TEST_F(SelectToolTest, ADoubleClickHandsTheNodeToTheEditingTool)
{
    QTest::mouseDClick(canvas.viewport(), Qt::LeftButton, Qt::NoModifier, at({40, 60}));
    EXPECT_EQ(selection(), Nodes{a});
    EXPECT_EQ(manager.active_tool(), tools::Registry::instance().tool("edit"));
    EXPECT_EQ(undo().count(), 0);
}

} // namespace

namespace {

TEST_F(SelectToolTest, InRecordModeADragKeysThePositionAtTheCurrentTime)
{
    doc->set_record_to_keyframe(true);
    doc->set_current_time(10);
    drag({{40, 60}, {50, 65}, {60, 70}});
    EXPECT_TRUE(a->position.animated());
    EXPECT_EQ(a->position.get(), QPointF(70, 60));
    EXPECT_EQ(undo().count(), 1);
    undo().undo();
    EXPECT_EQ(a->position.keyframe_count(), 0);
    EXPECT_EQ(a->position.get(), QPointF(50, 50));
}

} // namespace
