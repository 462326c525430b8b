// The dialogs the timeline's menus open, and the icon files its keyframe marks draw, over a
// real document and the editor's application object.
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyleOptionGraphicsItem>
#include <QTreeView>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/app/application.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/gui/dialogs/follow_path_dialog.hpp"
#include "editor/gui/dialogs/select_shape_dialog.hpp"
#include "editor/gui/dialogs/shape_parent_dialog.hpp"
#include "editor/gui/dialogs/tests/modal_script.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/timeline/animatable_item.hpp"
#include "editor/gui/timeline/animated_property_menu.hpp"
#include "editor/gui/timeline/menu_dialogs.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "support/selection_manager_double.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using Descriptive = model::KeyframeTransition::Descriptive;

namespace {

// Triggers entries of the timeline's menus over a live document while scripts answer the modal
// dialogs they open, then checks the undo stack and the model. Controller hands the fixture's node
// model to the dialogs, and Window answers the menu's question for a new parent by opening the
// parent dialog. A script has to be in place before its action is triggered, because control comes
// back to the test after the dialog has closed. The last test works without the fixture: it looks
// up icon files through the application object and paints one keyframe mark into an image.
class Controller : public test::SelectionManagerDouble
{
public:
    using SelectionManagerDouble::SelectionManagerDouble;
    item_models::DocumentNodeModel* model() const override { return nodes; }
    item_models::DocumentNodeModel* nodes = nullptr;
};

/// The window's side of the node menu, as the main window fills it: dialogs for real.
class Window : public NodeMenuWindow
{
public:
    explicit Window(Controller* controller) : controller(controller) {}
    SelectionManager* selection_manager() override { return controller; }
    // The dialog is built on the controller's node model, so nodes must be set before a menu asks
    // for a parent.
    model::ShapeListProperty* choose_shape_parent(model::ShapeElement*) override
    {
        return menu_dialogs::choose_shape_parent(controller->model(), nullptr);
    }
    // The remaining requests do nothing, as no test with this window triggers the entries behind
    // them.
    void shape_to_composition(model::ShapeElement*) override {}
    void convert_to_path(model::ShapeElement*) override {}
    void trace_dialog(model::Image*) override {}
    void rename_from_composition(model::PreCompLayer*) override {}
    void decompose(model::PreCompLayer*) override {}
    void add_bitmap_actions(QMenu*, model::Bitmap*, model::Image*) override {}
    QMenu* create_layer_menu() override { return nullptr; }

    // Not owned; the fixture's controller has to outlive the window.
    Controller* controller;
};

class MenuDialogs : public testing::Test
{
protected:
    MenuDialogs() : controller(&document)
    {
        // Made without an undo step, and the inserts below leave none either, so the tests can
        // expect the menu's own step to be the first on the stack.
        comp = document.assets()->add_comp_no_undo();
        comp->animation->last_frame.set(60);
        controller.comp = comp;
        layer = insert<model::Layer>(comp->shapes);
        other = insert<model::Layer>(comp->shapes);
        path = insert<model::Path>(comp->shapes);
        path->name.set("Route");
        math::bezier::Bezier bezier;
        // Three points, which become three position keyframes when the path is followed.
        for ( QPointF p : {QPointF(0, 0), QPointF(100, 0), QPointF(100, 50)} )
            bezier.points().push_back(math::bezier::Point(p));
        path->shape.set(bezier);
        nodes.set_document(&document);
        controller.nodes = &nodes;
    }

    template <class T>
    T* insert(model::ShapeListProperty& list)
    {
        // The list takes ownership and gives back the node just made, so the cast to T holds and
        // the pointer stays good while the node lives.
        return static_cast<T*>(list.insert(std::make_unique<T>(&document)));
    }

    QModelIndex proxy_index(QDialog* dialog, model::DocumentNode* node)
    {
        auto view = dialog->findChild<QTreeView*>("view_document_node");
        auto proxy = qobject_cast<QSortFilterProxyModel*>(view->model());
        // The dialog's tree shows a filter over nodes, so an index of the source model must be
        // mapped before the view or the dialog can use it.
        return proxy->mapFromSource(nodes.node_index(node));
    }

    QAction* find_action(QMenu* menu, const QString& text)
    {
        // Looks at the menu's own entries, not into submenus, and gives null when no text matches
        // exactly.
        for ( QAction* action : menu->actions() )
            if ( action->text() == text )
                return action;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse: document exists before controller
    // takes its address, and it outlives the models that refer to it.
    model::Document document;
    Controller controller;
    item_models::DocumentNodeModel nodes;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Layer* other = nullptr;
    model::Path* path = nullptr;
};

TEST_F(MenuDialogs, FollowPathEntryRunsTheDialogAsOneStep)
{
    AnimatedPropertyMenu menu;
    menu.set_controller(&controller);
    menu.set_property(&layer->transform->position);

    test::ModalScript script;
    bool picked = false;
    script.on<FollowPathDialog>([&](FollowPathDialog* dialog) {
        // The shape picker opens while the first dialog is still running, so it needs a script of
        // its own, set before the button is clicked. That script ends with this handler, which is
        // why its result is carried out in picked.
        test::ModalScript picker;
        picker.on<SelectShapeDialog>([&](SelectShapeDialog* shapes) {
            shapes->select(proxy_index(shapes, path));
            shapes->accept();
        });
        dialog->findChild<QPushButton*>("pushButton")->click();
        picked = picker.done();
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    menu.action_follow_path()->trigger();
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(picked);

    QUndoStack& stack = document.undo_stack();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Follow Path");
    // One keyframe for each point of the path, spread from the first frame of the composition to
    // its last, 0 to 60.
    ASSERT_EQ(layer->transform->position.keyframe_count(), 3);
    EXPECT_EQ(layer->transform->position.keyframe(0)->time(), 0);
    EXPECT_EQ(layer->transform->position.keyframe(2)->time(), 60);
}

TEST_F(MenuDialogs, MoveToRunsTheShapeParentDialog)
{
    Window window(&controller);
    QUndoStack& stack = document.undo_stack();
    {
        // The inner scope ends this menu and its script before the second pair is made, so the
        // next menu is built for the path under its new owner.
        NodeMenu menu(path, &window, nullptr);
        test::ModalScript script;
        script.on<ShapeParentDialog>([&](ShapeParentDialog* dialog) {
            dialog->select_and_accept(proxy_index(dialog, other));
        });
        find_action(&menu, "Move to...")->trigger();
        ASSERT_TRUE(script.done());
    }
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Move Object");
    // owner() is the list property that holds the shape, hence the comparison with the address of
    // the layer's list.
    EXPECT_EQ(path->owner(), &other->shapes);

    // A cancelled dialog moves nothing.
    NodeMenu menu(path, &window, nullptr);
    test::ModalScript script;
    script.on<ShapeParentDialog>([](ShapeParentDialog* dialog) { dialog->reject(); });
    find_action(&menu, "Move to...")->trigger();
    ASSERT_TRUE(script.done());
    // The one step is still the move from before, so the cancelled run pushed nothing.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(path->owner(), &other->shapes);
}

TEST(KeyframeIcons, EveryKindHasItsFilesAndMarksPaintThem)
{
    auto app = app::Application::instance();
    ASSERT_NE(app, nullptr);
    for ( const char* name : {"hold", "linear", "ease", "fast", "overshoot", "custom"} )
        for ( const char* side : {"", "/start", "/finish"} )
            EXPECT_FALSE(app->data_file(QStringLiteral("images/keyframe%1/%2.svg").arg(side, name))
                             .isEmpty())
                << side << " " << name;
    for ( const char* name :
          {"images/keyframe/status/key.svg", "images/keyframe/status/tween.svg",
           "images/keyframe/status/mismatch.svg", "images/keyframe/status/not-animated.svg",
           "images/icons/keyframe-add.svg", "images/icons/keyframe-remove.svg"} )
        EXPECT_FALSE(QIcon(app->data_file(name)).pixmap(16, 16).isNull()) << name;

    model::Document document;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    auto layer =
        static_cast<model::Layer*>(comp->shapes.insert(std::make_unique<model::Layer>(&document)));
    layer->opacity.set_keyframe(10, 0.f);
    timeline::AnimatableItem row(1, layer, &layer->opacity, 0, 60, 20);
    ASSERT_EQ(row.keyframe_items().size(), 1u);
    timeline::KeyframeSplitItem* mark = row.keyframe_items()[0];

    // Both halves of the mark show their icon: pixels on the left and on the right of its centre.
    QImage image(20, 20, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without the fill the alpha count below would mean
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The mark draws around its own origin, which is moved here to the middle of the 20 by 20
    // image.
    painter.translate(10, 10);
    QStyleOptionGraphicsItem option;
    mark->paint(&painter, &option, nullptr);
    // The painter lets go of the image before its pixels are read.
    painter.end();
    int left = 0;
    int right = 0;
    for ( int y = 0; y < 20; y++ )
        for ( int x = 0; x < 20; x++ )
            if ( qAlpha(image.pixel(x, y)) > 0 )
                (x < 10 ? left : right)++;
    // Each half has 10 * 20 = 200 pixels; asking for more than 20 keeps a few stray edge pixels
    // from passing as an icon.
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
}

} // namespace
