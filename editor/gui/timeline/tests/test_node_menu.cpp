// The node menu over a real document: each action does what it says as one undo step.
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "support/selection_manager_double.hpp"
#include "tests/support/menu_search.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

// Opens node menus over a small document, triggers their entries by text and checks the model, the
// undo stack and the requests that reach the window. The window double stands where the dialogs
// would be: it notes most requests by name in calls and answers the question for a new parent with
// chosen_parent. The fixture's nodes are inserted without undo steps, so the step count covers the
// menu's work alone. The trigger and enabled helpers build a fresh menu each time, which lets its
// entries reflect what earlier actions changed.
class WindowDouble : public NodeMenuWindow
{
public:
    explicit WindowDouble(model::Document* document) : controller(document) {}

    SelectionManager* selection_manager() override { return &controller; }
    model::ShapeListProperty* choose_shape_parent(model::ShapeElement*) override
    {
        return chosen_parent;
    }
    void shape_to_composition(model::ShapeElement*) override { calls << "precompose"; }
    void convert_to_path(model::ShapeElement*) override { calls << "convert_to_path"; }
    void trace_dialog(model::Image*) override { calls << "trace"; }
    void rename_from_composition(model::PreCompLayer*) override { calls << "rename"; }
    void decompose(model::PreCompLayer*) override { calls << "decompose"; }
    void add_bitmap_actions(QMenu* menu, model::Bitmap*, model::Image*) override
    {
        menu->addAction("Bitmap action");
    }
    QMenu* create_layer_menu() override { return nullptr; }

    test::SelectionManagerDouble controller;
    // Null until a test picks a list, so it has to be set before "Move to..." is triggered.
    model::ShapeListProperty* chosen_parent = nullptr;
    QStringList calls;
};

using kelvane::test_support::find_action;

// The nodes nest as composition, layer, group and three rects, with a second, empty layer beside
// the first as a target for moves and parenting.
class NodeMenuTest : public testing::Test
{
protected:
    NodeMenuTest() : window(&document)
    {
        comp = document.assets()->add_comp_no_undo();
        // A range that starts at 5 instead of 0 lets the conversion test see that a new layer
        // takes its frames from the composition.
        comp->animation->first_frame.set(5);
        comp->animation->last_frame.set(90);
        layer = add<model::Layer>(comp->shapes, "layer");
        other = add<model::Layer>(comp->shapes, "other");
        group = add<model::Group>(layer->shapes, "group");
        for ( const char* name : {"a", "b", "c"} )
            children.push_back(add<model::Rect>(group->shapes, name));
    }

    template <class T>
    T* add(model::ShapeListProperty& list, const char* name)
    {
        auto node = std::make_unique<T>(&document);
        node->name.set(QString::fromLatin1(name));
        // The name is set before ownership passes to the list; afterwards the fixture keeps a
        // plain pointer to a node it does not own.
        return static_cast<T*>(list.insert(std::move(node)));
    }

    /// Triggers the action of a fresh menu for the node; false when there is none or it is disabled.
    bool trigger(model::DocumentNode* node, const QString& text)
    {
        // The action belongs to this menu, so the menu has to stay alive until the action has run.
        NodeMenu menu(node, &window, nullptr);
        QAction* action = find_action(&menu, text);
        if ( !action || !action->isEnabled() )
            return false;
        action->trigger();
        return true;
    }

    bool enabled(model::DocumentNode* node, const QString& text)
    {
        NodeMenu menu(node, &window, nullptr);
        QAction* action = find_action(&menu, text);
        // A missing entry and a disabled one both give false; where the difference matters, a test
        // searches the menu itself.
        return action && action->isEnabled();
    }

    int steps() { return document.undo_stack().count(); }

    // Declared before window, whose controller takes its address in the constructor.
    model::Document document;
    WindowDouble window;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Layer* other = nullptr;
    model::Group* group = nullptr;
    std::vector<model::Rect*> children;
};

TEST_F(NodeMenuTest, EveryMenuEndsWithChangeSpeed)
{
    // Never added to the document's assets; it belongs to the test and must outlive the menus
    // built for it.
    auto bitmap = std::make_unique<model::Bitmap>(&document);
    for ( model::DocumentNode* node :
          std::initializer_list<model::DocumentNode*>{layer, children[0], comp, bitmap.get()} )
    {
        NodeMenu menu(node, &window, nullptr);
        QList<QAction*> actions = menu.actions();
        // Title, closing separator and last entry make three, which also keeps the index size() -
        // 2 in range.
        ASSERT_GE(actions.size(), 3);
        EXPECT_EQ(actions.last()->text(), "Change speed");
        EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
        EXPECT_TRUE(actions.first()->isSeparator());
        // The title is a separator that carries the node's name as its text.
        EXPECT_EQ(actions.first()->text(), node->object_name());
    }

    NodeMenu bitmap_menu(bitmap.get(), &window, nullptr);
    QStringList texts;
    for ( QAction* action : bitmap_menu.actions() )
        if ( !action->isSeparator() )
            texts << action->text();
    // Apart from the separators, what the window adds and the speed entry are all that a bitmap
    // gets.
    EXPECT_EQ(texts, (QStringList{"Bitmap action", "Change speed"}));
}

TEST_F(NodeMenuTest, ReorderActionsFollowThePosition)
{
    // List order a, b, c: a is the bottom, c the top.
    EXPECT_FALSE(enabled(children[0], "Lower"));
    EXPECT_FALSE(enabled(children[0], "Move to Bottom"));
    EXPECT_TRUE(enabled(children[0], "Raise"));
    EXPECT_FALSE(enabled(children[2], "Raise"));
    EXPECT_FALSE(enabled(children[2], "Move to Top"));
    // The group is the single shape of its layer, bottom and top at once, so no direction is open
    // to it.
    for ( const char* text : {"Raise", "Lower", "Move to Top", "Move to Bottom"} )
        EXPECT_FALSE(enabled(group, text)) << text;

    ASSERT_TRUE(trigger(children[0], "Move to Top"));
    EXPECT_EQ(group->shapes.find_index(children[0]), 2);
    EXPECT_EQ(steps(), 1);
}

TEST_F(NodeMenuTest, AddedModifierGoesToTheBottom)
{
    ASSERT_TRUE(trigger(group, model::RoundCorners::static_type_name_human()));
    ASSERT_EQ(group->shapes.size(), 4);
    // The bottom is index 0, so a, b and c each move up by one.
    EXPECT_TRUE(qobject_cast<model::RoundCorners*>(group->shapes[0]));
    EXPECT_EQ(steps(), 1);
    ASSERT_TRUE(trigger(group, "Fill"));
    EXPECT_EQ(group->shapes.size(), 5);
    EXPECT_EQ(steps(), 2);
}

TEST_F(NodeMenuTest, GroupToLayerIsOneStep)
{
    // Kept for the comparisons below: the new layer must have an id of its own, and undo must
    // bring the old one back.
    QUuid uuid = group->uuid.get();
    ASSERT_TRUE(trigger(group, "Convert to Layer"));
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(document.undo_stack().text(0), "Convert group to Layer");
    auto converted = qobject_cast<model::Layer*>(layer->shapes[0]);
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted->uuid.get(), uuid);
    EXPECT_EQ(converted->name.get(), "group");
    ASSERT_EQ(converted->shapes.size(), 3);
    // The very same rect objects move into the layer, not copies, and keep their order.
    EXPECT_EQ(converted->shapes[0], children[0]);
    EXPECT_EQ(converted->shapes[2], children[2]);
    EXPECT_EQ(converted->animation->first_frame.get(), 5);
    EXPECT_EQ(converted->animation->last_frame.get(), 90);
    EXPECT_EQ(converted->mask->mask.get(), model::MaskSettings::NoMask);

    document.undo_stack().undo();
    ASSERT_EQ(layer->shapes.size(), 1);
    // Undo puts back the original group object, so pointers to it stay good across the conversion
    // and its undo.
    EXPECT_EQ(layer->shapes[0], group);
    EXPECT_EQ(group->uuid.get(), uuid);
    EXPECT_EQ(group->shapes[1], children[1]);
}

TEST_F(NodeMenuTest, MaskConversionAndToggle)
{
    ASSERT_TRUE(trigger(group, "Convert to Mask"));
    EXPECT_EQ(steps(), 1);
    auto masked = qobject_cast<model::Layer*>(layer->shapes[0]);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->mask->mask.get(), model::MaskSettings::Alpha);

    NodeMenu menu(masked, &window, nullptr);
    // The two mask entries replace each other according to the layer's current mask mode.
    EXPECT_NE(find_action(&menu, "Remove Mask"), nullptr);
    EXPECT_EQ(find_action(&menu, "Convert to Mask"), nullptr);
    ASSERT_TRUE(trigger(masked, "Remove Mask"));
    EXPECT_EQ(masked->mask->mask.get(), model::MaskSettings::NoMask);
    EXPECT_TRUE(enabled(masked, "Convert to Mask"));
}

TEST_F(NodeMenuTest, ParentSubmenuListsNoneThenLayers)
{
    NodeMenu menu(layer, &window, nullptr);
    QAction* parent = find_action(&menu, "Parent");
    ASSERT_TRUE(parent && parent->menu());
    QList<QAction*> options = parent->menu()->actions();
    ASSERT_GE(options.size(), 2);
    EXPECT_EQ(options[0]->text(), "None");
    // The layer has no parent yet, so None carries the check mark.
    EXPECT_TRUE(options[0]->isChecked());
    QAction* pick = find_action(parent->menu(), "other");
    ASSERT_NE(pick, nullptr);
    // Emits the submenu's signal by hand: the choice is handled there, so the picked action is
    // passed as its argument.
    parent->menu()->triggered(pick);
    EXPECT_EQ(layer->parent.get(), other);
    EXPECT_EQ(steps(), 1);
}

TEST_F(NodeMenuTest, ShapeEditsAreOneStepEach)
{
    ASSERT_TRUE(trigger(children[1], "Duplicate"));
    EXPECT_EQ(group->shapes.size(), 4);
    // The copy lands directly above its original, index 1 + 1 = 2, and becomes the current node.
    EXPECT_EQ(window.controller.current, group->shapes[2]);
    ASSERT_TRUE(trigger(children[1], "Delete"));
    EXPECT_EQ(group->shapes.find_index(children[1]), -1);

    window.chosen_parent = &other->shapes;
    ASSERT_TRUE(trigger(children[0], "Move to..."));
    EXPECT_EQ(other->shapes.find_index(children[0]), 0);
    // The same owner does nothing.
    ASSERT_TRUE(trigger(children[0], "Move to..."));

    ASSERT_TRUE(trigger(children[2], "Visible"));
    EXPECT_FALSE(children[2]->visible.get());

    // Set directly on the model, which leaves no undo step of its own.
    group->transform->rotation.set(30);
    group->transform->anchor_point.set(QPointF(4, 5));
    ASSERT_TRUE(trigger(group, "Reset Transform"));
    EXPECT_EQ(group->transform->rotation.get(), 0);
    // Reset moves the position onto the anchor point, here (4, 5), and not to the origin.
    EXPECT_EQ(group->transform->position.get(), QPointF(4, 5));
    // Duplicate, delete, the first move, the visibility change and the reset: five steps.
    EXPECT_EQ(steps(), 5);

    ASSERT_TRUE(trigger(children[2], "Convert to Path"));
    // The menu hands this conversion to the window, so all there is to see is the recorded call.
    EXPECT_EQ(window.calls, QStringList{"convert_to_path"});
}

TEST_F(NodeMenuTest, ChangeSpeedStretchesTime)
{
    layer->opacity.set_keyframe(10, 0.f);
    // The input dialog blocks inside trigger(), so the answer is queued beforehand and runs from
    // the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), "Speed Multiplier");
        dialog->setDoubleValue(2);
        dialog->accept();
    });
    ASSERT_TRUE(trigger(layer, "Change speed"));
    // Twice the speed halves the times: 10 / 2 = 5.
    EXPECT_EQ(layer->opacity.keyframe(0)->time(), 5);
    EXPECT_EQ(steps(), 1);
}

} // namespace
