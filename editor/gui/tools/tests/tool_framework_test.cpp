/*
 * Checks what all tools share: the registry's order and lookup, the action, button and panel a
 * tool makes on demand, the search for nodes and handles under the mouse, and the replay of mouse
 * events into a scene. A fake tool takes the place of real ones, and its mouse callback lets a
 * case call the helpers from inside a press delivered through the canvas. The hit-test fixture
 * lays out fixed rectangles and swaps the process-wide tool lookup for its own, putting the
 * registry's back afterwards. Results are read from the selection manager as selection, active
 * tool and current composition.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/tests/support/model_builders.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/tools/registry.hpp"
#include "tool_canvas_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::tools;
using graphics::DocumentNodeGraphicsItem;
using graphics::test::add_named;

namespace {

/// A tool with a given identity that shows the editors of selected nodes and keeps the
/// helpers' answers for the test to read.
class FakeTool : public Tool
{
public:
    // Inside the parentheses the names mean the parameters, not the members they shadow. The key
    // is a shortcut in portable text such as "F1"; left out, it gives an empty sequence.
    explicit FakeTool(QString tool_id, QString tool_name = QStringLiteral("Fake"), QString key = {})
        : tool_id(std::move(tool_id)), tool_name(std::move(tool_name)), key(std::move(key))
    {}

    QString id() const override { return tool_id; }
    QIcon icon() const override { return {}; }
    QString name() const override { return tool_name; }
    QKeySequence key_sequence() const override
    {
        return QKeySequence(key, QKeySequence::PortableText);
    }
    // The four mouse handlers share one callback, so a callback that cares about the kind of event
    // has to check its type.
    void mouse_press(const MouseEvent& event) override { on_mouse(event); }
    void mouse_move(const MouseEvent& event) override { on_mouse(event); }
    void mouse_release(const MouseEvent& event) override { on_mouse(event); }
    void mouse_double_click(const MouseEvent& event) override { on_mouse(event); }
    void paint(const PaintEvent&) override {}
    void key_press(const KeyEvent&) override {}
    QCursor cursor() override { return {}; }
    void enable_event(const Event&) override {}
    void disable_event(const Event&) override {}
    // Shows the editors of whatever gets selected; without this the handle test would have no
    // handles to find.
    void on_selected(graphics::DocumentScene* scene, model::VisualNode* node) override
    {
        scene->show_editors(node);
    }
    int group() const override { return 0; }
    QWidget* on_create_widget() override
    {
        // Counts every request, including those answered with null, so a test can tell a cached
        // panel from one asked for again.
        widgets_made++;
        return make_null_widget ? nullptr : new QWidget();
    }

    // Starts as a function that does nothing rather than an empty one, because calling an empty
    // std::function throws.
    std::function<void(const MouseEvent&)> on_mouse = [](const MouseEvent&) {};
    bool make_null_widget = false;
    int widgets_made = 0;

private:
    QString tool_id;
    QString tool_name;
    QString key;
};

// Flattens the registry into "group:id" strings in iteration order, such as "0:a", so one
// comparison covers both grouping and order.
std::vector<QString> walk(const Registry& registry)
{
    std::vector<QString> ids;
    for ( const auto& [group, tools] : registry )
        for ( const auto& [priority, tool] : tools )
            ids.push_back(QStringLiteral("%1:%2").arg(group).arg(tool->id()));
    return ids;
}

// Tools are registered out of order on purpose, so the expected list can come only from sorting by
// group, then by priority, then by time of registration.
TEST(ToolRegistryTest, WalksGroupsThenPrioritiesAndKeepsTheOrderOfEqualOnes)
{
    Registry registry;
    registry.register_tool(1, 5, std::make_unique<FakeTool>("c"));
    // The priority counts as a whole number, so 2.7 becomes 2 and ties with "b" on the next line.
    // "a" was registered first and stays in front; compared as fractions, "b" would come first.
    registry.register_tool(0, 2.7, std::make_unique<FakeTool>("a"));
    registry.register_tool(0, 2, std::make_unique<FakeTool>("b"));
    registry.register_tool(0, -3, std::make_unique<FakeTool>("d"));
    registry.register_tool(1, 5, std::make_unique<FakeTool>("e"));
    // The smallest int must still sort in front of -3, which would fail if the order were worked
    // out by a subtraction that overflows.
    registry.register_tool(0, std::numeric_limits<int>::min(), std::make_unique<FakeTool>("first"));
    EXPECT_EQ(walk(registry), (std::vector<QString>{"0:first", "0:d", "0:a", "0:b", "1:c", "1:e"}));

    Tool* old_a = registry.tool("a");
    ASSERT_NE(old_a, nullptr);
    // Ids are matched with case, and an unknown id gives null.
    EXPECT_EQ(registry.tool("A"), nullptr);
    EXPECT_EQ(registry.tool("missing"), nullptr);

    // A second tool of the same id takes over the id; the first keeps its place in its group.
    auto second = std::make_unique<FakeTool>("a");
    // Taken before the move, since the unique_ptr is empty once the registry owns the tool.
    Tool* new_a = second.get();
    registry.register_tool(3, 0, std::move(second));
    EXPECT_EQ(registry.tool("a"), new_a);
    EXPECT_EQ(walk(registry),
              (std::vector<QString>{"0:first", "0:d", "0:a", "0:b", "1:c", "1:e", "3:a"}));
}

// Repeated calls must return the same objects, because a second action or button would not follow
// the state of the first.
TEST(ToolTest, ActionButtonAndPanelAreMadeOnceAndKeptInStep)
{
    FakeTool tool("select", "Select", "F1");
    QAction* action = tool.get_action();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(tool.get_action(), action);
    // The action has no parent, and neither does the button, so nothing else deletes them and the
    // test does so at the end.
    EXPECT_EQ(action->parent(), nullptr);
    EXPECT_TRUE(action->isCheckable());
    // The action carries its tool in its data, which lets a handler get from a triggered action
    // back to the tool.
    EXPECT_EQ(action->data().value<Tool*>(), &tool);

    QWidget* button = tool.get_button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(tool.get_button(), button);
    EXPECT_EQ(button->parent(), nullptr);
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // Fills in the texts from the tool's name and key, so they are checked only after this call.
    tool.retranslate();
    EXPECT_EQ(action->text(), "Select");
    EXPECT_EQ(action->toolTip(), "Select");
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F1));
    auto tool_button = qobject_cast<QAbstractButton*>(button);
    ASSERT_NE(tool_button, nullptr);
    EXPECT_EQ(tool_button->text(), "Select");
    // The button's tooltip adds the shortcut in brackets, while the action's tooltip is the bare
    // name.
    EXPECT_EQ(tool_button->toolTip(), "Select (F1)");

    // The action drives the button's state and a click on the button triggers the action.
    action->setChecked(true);
    EXPECT_TRUE(tool_button->isChecked());
    action->setChecked(false);
    EXPECT_FALSE(tool_button->isChecked());
    // setChecked does not emit triggered, so the count of 1 comes from the click alone. The action
    // was unchecked just before, so the click leaves both checked.
    QSignalSpy triggered(action, &QAction::triggered);
    tool_button->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(tool_button->isChecked());

    QWidget* panel = tool.get_settings_widget();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tool.get_settings_widget(), panel);
    EXPECT_EQ(tool.widgets_made, 1);
    // A window that deletes the panel gets a new one rather than a dangling pointer.
    delete panel;
    QWidget* again = tool.get_settings_widget();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(tool.widgets_made, 2);

    delete again;
    delete button;
    delete action;
}

// A null answer is not remembered: two calls make two requests, and a third returns the real
// panel. From then on it is cached, so the last call leaves the count at 3.
TEST(ToolTest, ANullPanelIsAskedForAgain)
{
    FakeTool tool("t");
    tool.make_null_widget = true;
    EXPECT_EQ(tool.get_settings_widget(), nullptr);
    EXPECT_EQ(tool.get_settings_widget(), nullptr);
    EXPECT_EQ(tool.widgets_made, 2);
    tool.make_null_widget = false;
    // The panel has no parent, so the test takes ownership to have it deleted.
    std::unique_ptr<QWidget> panel(tool.get_settings_widget());
    EXPECT_NE(panel, nullptr);
    EXPECT_EQ(tool.get_settings_widget(), panel.get());
    EXPECT_EQ(tool.widgets_made, 3);
}

// Declared ahead because the fixture's constructor needs its address, while the tools it returns
// are defined further down.
Tool* lookup_edit_and_text(const QString& id);

/**
 * A real canvas at zoom 1 over the test document, with the fake tool active:
 * "back" (0,0)-(200,200) at the bottom, a group holding "inner" (50,50)-(150,150) above it, a
 * locked "locked" and a hidden "hidden" rectangle, and "top" (100,100)-(180,180) on top.
 */
class ToolHitTest : public test::ToolCanvasFixture
{
protected:
    ToolHitTest()
    {
        // Shapes added later lie above earlier ones, so the order of these calls is the stacking
        // order the tests expect.
        back = rect(comp->shapes, "back", QRectF(0, 0, 200, 200));
        group = add_named<model::Group>(doc, comp->shapes, "group");
        add_named<model::Fill>(doc, group->shapes, "group fill");
        inner = rect(group->shapes, "inner", QRectF(50, 50, 100, 100));
        locked = rect(comp->shapes, "locked", QRectF(250, 250, 50, 50));
        // Locked shapes are still drawn and can be hit, but are not selectable, which separates
        // the two modes of under_mouse.
        locked->locked.set(true);
        hidden = rect(comp->shapes, "hidden", QRectF(320, 320, 50, 50));
        hidden->visible.set(false);
        top = rect(comp->shapes, "top", QRectF(100, 100, 80, 80));
        activate(&tool);
        // The lookup is static and shared by the whole process, so this replaces it for every tool
        // until the destructor runs.
        Tool::set_tool_lookup(&lookup_edit_and_text);
    }

    // Puts the registry lookup back; otherwise later tests in the same process would be handed the
    // fake tools.
    ~ToolHitTest() override
    {
        Tool::set_tool_lookup([](const QString& id) { return Registry::instance().tool(id); });
    }

    /// What the helpers see for one press at a scene point with the given modifiers.
    template <class Callback>
    void press_at(const QPointF& scene_point, Qt::KeyboardModifiers modifiers, Callback callback)
    {
        // Set inside the callback and checked at the end, so a press that never reaches the tool
        // fails instead of silently skipping the caller's expectations.
        bool called = false;
        // Acts on the press alone, because the same handler also receives the other mouse events
        // of the gesture. The lambda refers to locals of this function and must not outlive it.
        tool.on_mouse = [&](const MouseEvent& event) {
            if ( event.event->type() == QEvent::MouseButtonPress )
            {
                called = true;
                callback(event);
            }
        };
        drag({scene_point}, modifiers);
        // Drops the lambda before its captured references go out of scope; later mouse events then
        // do nothing.
        tool.on_mouse = [](const MouseEvent&) {};
        EXPECT_TRUE(called);
    }

    // Keeps the order of the hit list, so tests can compare stacking by name.
    QStringList names(const UnderMouse& under) const
    {
        QStringList result;
        for ( auto item : under.nodes )
            result << item->node()->name.get();
        return result;
    }

    model::Rect* back = nullptr;
    model::Group* group = nullptr;
    model::Rect* inner = nullptr;
    model::Rect* locked = nullptr;
    model::Rect* hidden = nullptr;
    model::Rect* top = nullptr;
    FakeTool tool{"fake"};
};

// These are globals because the lookup gives out their addresses and the tests compare the active
// tool with them by pointer.
FakeTool edit_tool("edit");
FakeTool text_tool("text");

Tool* lookup_edit_and_text(const QString& id)
{
    if ( id == "edit" )
        return &edit_tool;
    if ( id == "text" )
        return &text_tool;
    // Any other id gives null, so a request for a different tool cannot pass for one of these two.
    return nullptr;
}

TEST_F(ToolHitTest, UnderMouseListsNodesTopmostFirstAndFiltersBySelectability)
{
    // The point (120, 120) lies in "top" (100 to 180), in "inner" (50 to 150) and in "back" (0 to
    // 200). The group is listed directly above its member.
    press_at(QPointF(120, 120), Qt::NoModifier, [&](const MouseEvent& event) {
        EXPECT_EQ(names(tool.under_mouse(event, true, DocumentNodeGraphicsItem::Group)),
                  (QStringList{"top", "group", "inner", "back"}));
        // Groups have a lower selection mode than shapes.
        EXPECT_EQ(names(tool.under_mouse(event, true, DocumentNodeGraphicsItem::Shape)),
                  (QStringList{"top", "inner", "back"}));
        EXPECT_EQ(tool.under_mouse(event, true, DocumentNodeGraphicsItem::Group).handle, nullptr);
    });
    // Only "locked" covers (275, 275), so the list is empty when selectable nodes are asked for
    // and holds one name when they are not.
    press_at(QPointF(275, 275), Qt::NoModifier, [&](const MouseEvent& event) {
        EXPECT_TRUE(tool.under_mouse(event, true, DocumentNodeGraphicsItem::Group).nodes.empty());
        EXPECT_EQ(names(tool.under_mouse(event, false, DocumentNodeGraphicsItem::Group)),
                  QStringList{"locked"});
    });
    // Inside the 400 x 400 composition but over none of its rectangles. Even the widest filter
    // finds nothing, so the composition itself is not reported.
    press_at(QPointF(390, 10), Qt::NoModifier, [&](const MouseEvent& event) {
        EXPECT_TRUE(tool.under_mouse(event, false, DocumentNodeGraphicsItem::None).nodes.empty());
    });
}

TEST_F(ToolHitTest, HandlesUnderTheMouseAreFoundAboveTheNodes)
{
    // The selection reaches the fake tool, which shows the shape's editor; get_editor would
    // otherwise have nothing to return.
    scene.user_select({top}, graphics::DocumentScene::Replace);
    QGraphicsItem* editor = scene.get_editor(top);
    ASSERT_NE(editor, nullptr);
    graphics::MoveHandle* handle = find_handle(editor);
    ASSERT_NE(handle, nullptr);

    press_at(handle->scenePos(), Qt::NoModifier, [&](const MouseEvent& event) {
        UnderMouse under = tool.under_mouse(event, true, DocumentNodeGraphicsItem::Group);
        EXPECT_NE(under.handle, nullptr);
        // Both helpers must agree on the handle, as a tool may use either for the same press.
        EXPECT_EQ(tool.handle_under_mouse(event), under.handle);
    });
    // This point is on "back" but away from the handles around "top", so a node under the mouse
    // does not count as a handle.
    press_at(QPointF(10, 10), Qt::NoModifier,
             [&](const MouseEvent& event) { EXPECT_EQ(tool.handle_under_mouse(event), nullptr); });
}

TEST_F(ToolHitTest, EditClickedHandsTheClickedNodeToTheToolThatEditsIt)
{
    auto text = add_named<model::TextShape>(doc, comp->shapes, "text");
    text->text.set("Hello");
    text->position.set(QPointF(300, 100));
    model::Composition* inside = doc->assets()->add_comp_no_undo();
    // A pre-composition layer is hit where it draws.
    add_named<model::Fill>(doc, inside->shapes, "inside fill");
    rect(inside->shapes, "inside box", {0, 0, 60, 60});
    auto precomp = add_named<model::PreCompLayer>(doc, comp->shapes, "precomp");
    // The layer covers (20, 300) to (80, 360), so the later press at (40, 320) falls on the box it
    // draws. The second layer has a size but no composition, so there is nothing to open.
    precomp->composition.set(inside);
    precomp->size.set(QSizeF(60, 60));
    precomp->transform->position.set(QPointF(20, 300));
    auto empty_precomp = add_named<model::PreCompLayer>(doc, comp->shapes, "empty precomp");
    empty_precomp->size.set(QSizeF(40, 40));
    empty_precomp->transform->position.set(QPointF(200, 340));

    // Without Ctrl the group is hit above its member; with Ctrl its member is.
    press_at(QPointF(60, 60), Qt::NoModifier,
             [&](const MouseEvent& event) { tool.edit_clicked(event); });
    // The fixture's group is neither text nor a pre-composition, so it is selected and handed to
    // the "edit" tool.
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{group}));
    EXPECT_EQ(manager.active_tool(), &edit_tool);
    press_at(QPointF(60, 60), Qt::ControlModifier,
             [&](const MouseEvent& event) { tool.edit_clicked(event); });
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{inner}));

    // A whole pixel inside a glyph of the text.
    const QPainterPath glyphs = text->shape_data(0);
    const QRectF text_box = glyphs.boundingRect();
    ASSERT_FALSE(text_box.isEmpty());
    QPointF on_glyph;
    // A null point means "not found yet", which works because the text sits near (300, 100) and a
    // real hit cannot be (0, 0). The whole square of half a unit around the point must be ink, so
    // for (310, 90) it spans 309.5 to 310.5 across.
    for ( int y = int(text_box.top()); y < text_box.bottom() && on_glyph.isNull(); y++ )
        for ( int x = int(text_box.left()); x < text_box.right() && on_glyph.isNull(); x++ )
            if ( glyphs.contains(QRectF(x - 0.5, y - 0.5, 1, 1)) )
                on_glyph = QPointF(x, y);
    ASSERT_FALSE(on_glyph.isNull());
    press_at(on_glyph, Qt::NoModifier, [&](const MouseEvent& event) { tool.edit_clicked(event); });
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{text}));
    // The same kind of click now leads to the "text" tool, because the topmost node is a text
    // shape.
    EXPECT_EQ(manager.active_tool(), &text_tool);

    // A pre-composition layer opens its composition and changes neither selection nor tool.
    press_at(QPointF(40, 320), Qt::NoModifier,
             [&](const MouseEvent& event) { tool.edit_clicked(event); });
    EXPECT_EQ(manager.current_composition(), inside);
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{text}));
    EXPECT_EQ(manager.active_tool(), &text_tool);
    // Returns to the outer composition, so the next check can tell whether the layer without a
    // composition opened anything.
    manager.set_current_composition(comp);
    press_at(QPointF(210, 350), Qt::NoModifier,
             [&](const MouseEvent& event) { tool.edit_clicked(event); });
    EXPECT_EQ(manager.current_composition(), comp);
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{text}));

    // Nothing selectable under the mouse: nothing happens.
    press_at(QPointF(275, 275), Qt::NoModifier,
             [&](const MouseEvent& event) { tool.edit_clicked(event); });
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{text}));
    EXPECT_EQ(manager.active_tool(), &text_tool);
}

/// Writes down the graphics-scene mouse events that reach a scene.
class SceneMouseSpy : public QObject
{
public:
    // Each mouse event overwrites the stored positions, so they describe the latest one, while
    // types keeps growing. Returning false lets the event go on to the scene.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ( auto mouse = dynamic_cast<QGraphicsSceneMouseEvent*>(event) )
        {
            types.push_back(event->type());
            down_scene = mouse->buttonDownScenePos(Qt::LeftButton);
            down_screen = mouse->buttonDownScreenPos(Qt::LeftButton);
            scene_pos = mouse->scenePos();
            last_scene = mouse->lastScenePos();
            last_screen = mouse->lastScreenPos();
            modifiers = mouse->modifiers();
        }
        return false;
    }

    std::vector<QEvent::Type> types;
    QPointF down_scene, scene_pos, last_scene;
    QPoint down_screen, last_screen;
    Qt::KeyboardModifiers modifiers;
};

TEST_F(ToolHitTest, ForwardToSceneReplaysMouseEventsAndLeavesOthersAlone)
{
    SceneMouseSpy spy;
    scene.installEventFilter(&spy);

    MouseEvent event;
    // The event is built by hand, without the canvas, so the values that would come from earlier
    // mouse input can be chosen freely.
    static_cast<Event&>(event) = Event{&canvas, &scene, &manager};
    // Every position gets different numbers, so a field copied from the wrong source shows up in
    // the checks below.
    event.pos = QPointF(30, 40);
    event.press_button = Qt::LeftButton;
    event.press_scene_pos = QPointF(10, 20);
    event.press_screen_pos = QPoint(110, 120);
    event.last_pos = QPointF(25, 35);
    event.last_screen_pos = QPoint(125, 135);

    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), QPointF(30, 40), QPointF(130.4, 140.6),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    event.event = &move;
    event.forward_to_scene();
    ASSERT_EQ(spy.types, std::vector<QEvent::Type>{QEvent::GraphicsSceneMouseMove});
    // The press and last positions come from the MouseEvent, since a QMouseEvent knows only where
    // the mouse is now; the modifiers come from the QMouseEvent.
    EXPECT_EQ(spy.down_scene, QPointF(10, 20));
    EXPECT_EQ(spy.down_screen, QPoint(110, 120));
    EXPECT_EQ(spy.scene_pos, QPointF(30, 40));
    EXPECT_EQ(spy.last_scene, QPointF(25, 35));
    EXPECT_EQ(spy.last_screen, QPoint(125, 135));
    EXPECT_EQ(spy.modifiers, Qt::ShiftModifier);

    // These are QMouseEvents too, but have no counterpart among the graphics-scene events, so
    // nothing may be sent for them.
    for ( QEvent::Type other :
          {QEvent::NonClientAreaMouseMove, QEvent::NonClientAreaMouseButtonPress} )
    {
        QMouseEvent ignored(other, QPointF(30, 40), QPointF(30, 40), QPointF(130, 140),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Accepted is set beforehand, so that a forward which cleared the flag would be noticed.
        ignored.setAccepted(true);
        event.event = &ignored;
        event.forward_to_scene();
        EXPECT_TRUE(ignored.isAccepted());
    }
    // Still only the move from before; neither of the ignored events reached the scene.
    EXPECT_EQ(spy.types.size(), 1u);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), QPointF(30, 40), QPointF(130, 140),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 40), QPointF(30, 40),
                        QPointF(130, 140), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(30, 40), QPointF(30, 40),
                    QPointF(130, 140), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The remaining three kinds each map to one scene event, sent in this order.
    for ( QMouseEvent* e : {&press, &release, &dbl} )
    {
        event.event = e;
        event.forward_to_scene();
    }
    // The list begins with the move because the spy has been collecting since it was installed.
    EXPECT_EQ(spy.types, (std::vector<QEvent::Type>{QEvent::GraphicsSceneMouseMove,
                                                    QEvent::GraphicsSceneMousePress,
                                                    QEvent::GraphicsSceneMouseRelease,
                                                    QEvent::GraphicsSceneMouseDoubleClick}));
}

} // namespace
