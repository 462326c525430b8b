// The window's core through a real window: the first document, the selection hub between the
// layers view, the scene and the timeline, the style docks, compositions, title and warnings.
#include <set>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "editor/app/log/logger.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/widgets/style/document_swatch_widget.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "editor/gui/widgets/style/shape_style_preview_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_message_widget.hpp"

using namespace kelvane;
using kelvane::gui::KelvaneWindow;

namespace {

gui::graphics::DocumentScene* scene_of(KelvaneWindow& window)
{
    return static_cast<gui::graphics::DocumentScene*>(
        window.findChild<gui::Canvas*>("canvas")->scene());
}

gui::LayerView* layers_view(KelvaneWindow& window)
{
    return window.findChild<gui::LayerView*>("view_document_node");
}

model::Layer* add_layer(model::Composition* comp, const QString& name, int index = -1)
{
    auto layer = std::make_unique<model::Layer>(comp->document());
    layer->name.set(name);
    return static_cast<model::Layer*>(comp->shapes.insert(std::move(layer), index));
}

template <class T>
T* add_shape(model::Group* group)
{
    return static_cast<T*>(group->shapes.insert(std::make_unique<T>(group->document())));
}

class WindowCore : public testing::Test
{
protected:
    WindowCore() : window(false, false) {}

    model::Composition* comp() { return window.current_composition(); }

    KelvaneWindow window;
};

} // namespace

TEST_F(WindowCore, FreshWindowHoldsOneCompositionWithOneLayer)
{
    model::Document* document = window.document();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->assets()->compositions()->values.size(), 1);
    ASSERT_NE(comp(), nullptr);
    EXPECT_EQ(comp(), document->assets()->compositions()->values[0]);
    ASSERT_EQ(comp()->shapes.size(), 1);

    auto layer = qobject_cast<model::Layer*>(comp()->shapes[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name.get(), "Layer");
    EXPECT_EQ(comp()->name.get(), "Composition");
    EXPECT_EQ(layers_view(window)->current_node(), layer);
    EXPECT_EQ(window.current_document_node(), layer);
    EXPECT_EQ(scene_of(window)->composition(), comp());
    EXPECT_EQ(window.windowTitle(), "New Animation");
    EXPECT_TRUE(document->undo_stack().isClean());
    EXPECT_EQ(window.undo_group->activeStack(), &document->undo_stack());
    EXPECT_EQ(window.model()->document(), document);

    // Every view shows the composition: the layers view lists the layer, the timeline has it.
    EXPECT_NE(scene_of(window)->item_from_node(layer), nullptr);
    auto timeline = window.findChild<gui::CompoundTimelineWidget*>("timeline_widget");
    timeline->set_current_node(layer);
    EXPECT_EQ(timeline->current_node(), layer);

    // An edit marks the title; undoing it clears the mark.
    layer->name.set_undoable(QStringLiteral("Renamed"), true);
    EXPECT_EQ(window.windowTitle(), "New Animation *");
    document->undo_stack().undo();
    EXPECT_EQ(window.windowTitle(), "New Animation");
}

TEST_F(WindowCore, NewDocumentTakesTheDefaults)
{
    struct Case
    {
        int width, height;
        float fps, duration;
        int last_frame;
        QPointF centre;
    };
    const Case cases[] = {
        {512, 512, 60, 3, 180, {256, 256}},
        {513, 301, 29.97f, 2.5f, 74, {256.5, 150.5}},
    };
    const QString group = QStringLiteral("defaults");
    QVariantMap saved;
    for ( const char* key : {"width", "height", "fps", "duration"} )
        saved[key] = app::settings::Settings::instance().get_value(group, key);

    for ( const Case& test : cases )
    {
        app::settings::set(group, "width", test.width);
        app::settings::set(group, "height", test.height);
        app::settings::set(group, "fps", test.fps);
        app::settings::set(group, "duration", test.duration);
        window.document_new();

        ASSERT_NE(comp(), nullptr);
        EXPECT_EQ(comp()->width.get(), test.width);
        EXPECT_EQ(comp()->height.get(), test.height);
        EXPECT_FLOAT_EQ(comp()->fps.get(), test.fps);
        EXPECT_EQ(comp()->animation->last_frame.get(), test.last_frame);
        auto layer = qobject_cast<model::Layer*>(comp()->shapes[0]);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->animation->last_frame.get(), test.last_frame);
        EXPECT_EQ(layer->transform->anchor_point.get(), test.centre);
        EXPECT_EQ(layer->transform->position.get(), test.centre);
        EXPECT_TRUE(window.document()->undo_stack().isClean());
    }

    for ( auto it = saved.begin(); it != saved.end(); ++it )
        app::settings::Settings::instance().set_value(group, it.key(), it.value());
}

TEST_F(WindowCore, SelectionHubKeepsTheViewsInStep)
{
    model::Layer* first = static_cast<model::Layer*>(comp()->shapes[0]);
    model::Layer* second = add_layer(comp(), "second");
    model::Layer* third = add_layer(comp(), "third");
    gui::graphics::DocumentScene* scene = scene_of(window);
    gui::LayerView* view = layers_view(window);

    // The scene keeps its selection in an order of its own: compare as sets.
    auto selected = [scene] {
        auto nodes = scene->selection();
        return std::set<model::VisualNode*>(nodes.begin(), nodes.end());
    };
    const std::set<model::VisualNode*> second_and_third{second, third};

    // The scene selects: the layers view and the current object follow.
    window.set_selection({second, third});
    EXPECT_EQ(selected(), second_and_third);
    EXPECT_TRUE(second_and_third.count(view->current_node()));
    EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));

    // The layers view makes a node current: the hub does the rest, without echoing.
    window.set_current_document_node(first);
    EXPECT_EQ(view->current_node(), first);
    EXPECT_EQ(window.current_document_node(), first);
    EXPECT_EQ(scene->selection(), (std::vector<model::VisualNode*>{first}));

    // Deselecting the current node makes the first node still selected current.
    window.update_selection({second, third}, {});
    window.update_selection({}, {first});
    EXPECT_EQ(selected(), second_and_third);
    EXPECT_EQ(view->current_node(), scene->selection().front());

    // ... and nothing when nothing remains.
    window.update_selection({}, {second, third});
    EXPECT_TRUE(scene->selection().empty());
    EXPECT_EQ(window.cleaned_selection().size(), 0u);
}

TEST_F(WindowCore, LockingASelectedNodeDeselectsItInTheLayersView)
{
    model::Layer* second = add_layer(comp(), "second");
    model::Layer* third = add_layer(comp(), "third");
    gui::graphics::DocumentScene* scene = scene_of(window);
    gui::LayerView* view = layers_view(window);
    auto view_selection = [view] {
        std::set<model::VisualNode*> nodes;
        for ( const QModelIndex& index : view->selectionModel()->selectedRows() )
            nodes.insert(view->node(index));
        return nodes;
    };

    window.set_selection({second, third});
    ASSERT_EQ(view_selection(), (std::set<model::VisualNode*>{second, third}));

    // The canvas lets go of a locked node, and the layers view follows it.
    second->locked.set(true);
    EXPECT_EQ(scene->selection(), std::vector<model::VisualNode*>{third});
    EXPECT_EQ(view_selection(), std::set<model::VisualNode*>{third});
    EXPECT_NE(window.current_document_node(), second);
}

TEST_F(WindowCore, StyleDocksEditTheStylersOfTheCurrentObject)
{
    auto group = static_cast<model::Layer*>(comp()->shapes[0]);
    auto fill = add_shape<model::Fill>(group);
    auto stroke = add_shape<model::Stroke>(group);
    add_shape<model::Stroke>(group);
    auto fills = window.findChild<gui::FillStyleWidget*>("fill_style_widget");
    auto strokes = window.findChild<gui::StrokeStyleWidget*>("stroke_style_widget");

    // One fill and two strokes: the fill is edited, the strokes are ambiguous.
    window.set_current_document_node(group);
    EXPECT_EQ(fills->current(), fill);
    EXPECT_EQ(strokes->current(), nullptr);

    window.set_current_document_node(stroke);
    EXPECT_EQ(strokes->current(), stroke);
    EXPECT_EQ(fills->current(), nullptr);

    // A child of a group with one fill finds that fill through its parent.
    window.set_current_document_node(fill);
    EXPECT_EQ(fills->current(), fill);
}

TEST_F(WindowCore, SwatchesAndGradientsLinkTheCurrentFill)
{
    model::Document* document = window.document();
    auto layer = static_cast<model::Layer*>(comp()->shapes[0]);
    auto fill = add_shape<model::Fill>(layer);
    fill->color.set(QColor(Qt::blue));
    model::NamedColor* named = document->assets()->add_color(QColor(Qt::red));
    model::Gradient* gradient = document->assets()->add_gradient();
    window.set_current_document_node(fill);
    document->undo_stack().clear();

    auto swatches = window.findChild<gui::DocumentSwatchWidget*>("document_swatch_widget");
    auto gradients = window.findChild<gui::GradientListWidget*>("widget_gradients");
    // The preview has no meta-object of its own: found by its C++ type.
    gui::ShapeStylePreviewWidget* preview = nullptr;
    for ( QWidget* widget : window.findChild<QStatusBar*>("status_bar")->findChildren<QWidget*>() )
        if ( auto found = dynamic_cast<gui::ShapeStylePreviewWidget*>(widget) )
            preview = found;
    ASSERT_NE(preview, nullptr);

    // A gradient is shown but never linked; a swatch colour is.
    emit gradients->selected(gradient, false);
    EXPECT_EQ(window.linked_brush_style(false), nullptr);
    EXPECT_EQ(preview->fill_style.data(), gradient);

    // Linking a swatch while the fill uses a gradient nobody else uses drops the gradient,
    // all in one undo step.
    fill->use.set(gradient);
    emit swatches->current_color_def(named);
    EXPECT_EQ(fill->use.get(), named);
    EXPECT_TRUE(fill->visible.get());
    EXPECT_EQ(window.linked_brush_style(false), named);
    EXPECT_EQ(document->assets()->gradients()->values.size(), 0);
    ASSERT_EQ(document->undo_stack().count(), 1);
    EXPECT_EQ(document->undo_stack().text(0), "Link Fill Color");
    document->undo_stack().undo();
    EXPECT_EQ(fill->use.get(), gradient);
    EXPECT_EQ(document->assets()->gradients()->values.size(), 1);
    document->undo_stack().redo();

    // No swatch: the colour is copied into the fill, which is hidden; the colour stays.
    emit swatches->current_color_def(nullptr);
    EXPECT_EQ(fill->use.get(), nullptr);
    EXPECT_EQ(fill->color.get(), QColor(Qt::red));
    EXPECT_FALSE(fill->visible.get());
    EXPECT_EQ(document->assets()->colors()->values.size(), 1);
    EXPECT_EQ(document->undo_stack().text(1), "Unlink Fill Color");
    document->undo_stack().undo();
    EXPECT_EQ(fill->use.get(), named);
    EXPECT_TRUE(fill->visible.get());

    // A link to a colour that is deleted reads as none.
    document->undo_stack().setClean();
    window.document_new();
    EXPECT_EQ(window.linked_brush_style(false), nullptr);
}

TEST_F(WindowCore, SwitchingCompositionsRestoresTheirSelection)
{
    model::Composition* first_comp = comp();
    model::Layer* a1 = static_cast<model::Layer*>(first_comp->shapes[0]);
    model::Layer* a2 = add_layer(first_comp, "a2");
    auto owned = std::make_unique<model::Composition>(window.document());
    model::Layer* b1 = add_layer(owned.get(), "b1");
    model::Composition* other =
        window.document()->assets()->compositions()->values.insert(std::move(owned));
    (void)a1;

    QMenu* menu = window.findChild<QMenu*>("menu_new_comp_layer");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->data().value<model::Composition*>(), other);
    // Showing the first composition: it cannot hold itself, it can hold the other one.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());

    window.set_current_document_node(a2);
    window.switch_composition(other, 1);
    EXPECT_EQ(comp(), other);
    EXPECT_EQ(scene_of(window)->composition(), other);
    // The new composition starts at its first shape.
    EXPECT_EQ(scene_of(window)->selection(), (std::vector<model::VisualNode*>{b1}));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());

    window.switch_composition(first_comp, 0);
    EXPECT_EQ(comp(), first_comp);
    EXPECT_EQ(scene_of(window)->selection(), (std::vector<model::VisualNode*>{a2}));
    EXPECT_EQ(layers_view(window)->current_node(), a2);

    // A saved selection naming a node removed since is not handed back.
    window.switch_composition(other, 1);
    auto removed = first_comp->shapes.remove(1);
    window.switch_composition(first_comp, 0);
    EXPECT_TRUE(scene_of(window)->selection().empty());

    // A composition added at the front gets the first menu entry.
    auto front = std::make_unique<model::Composition>(window.document());
    model::Composition* front_comp =
        window.document()->assets()->compositions()->values.insert(std::move(front), 0);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->data().value<model::Composition*>(), front_comp);
}

TEST_F(WindowCore, RemovingTheShownCompositionLeavesOneShown)
{
    model::Document* document = window.document();
    auto list = document->assets()->compositions();
    model::Composition* first_comp = comp();
    model::Composition* other = document->assets()->add_comp_no_undo();

    // Of two, the other one is shown.
    document->push_command(
        new command::RemoveObject<model::Composition>(first_comp, &list->values));
    EXPECT_EQ(comp(), other);
    EXPECT_EQ(window.findChild<QMenu*>("menu_new_comp_layer")->actions().size(), 1);
    document->undo_stack().undo();
    EXPECT_EQ(list->values.size(), 2);

    // Removing one before the shown one keeps the shown one, whatever the tabs do.
    auto third = document->assets()->add_comp_no_undo();
    window.switch_composition(third, 2);
    document->push_command(
        new command::RemoveObject<model::Composition>(first_comp, &list->values));
    EXPECT_EQ(comp(), third);
    EXPECT_EQ(window.findChild<QTabBar*>("tab_bar")->currentIndex(), 1);
    document->undo_stack().undo();
    document->push_command(new command::RemoveObject<model::Composition>(third, &list->values));
    EXPECT_EQ(comp(), other);

    // The last one: a new composition is shown once the removing command is over, and the
    // removal stays the one undo step.
    window.switch_composition(other, 1);
    document->push_command(new command::RemoveObject<model::Composition>(other, &list->values));
    document->push_command(
        new command::RemoveObject<model::Composition>(first_comp, &list->values));
    QTRY_VERIFY(comp() != nullptr);
    EXPECT_EQ(list->values.size(), 1);
    EXPECT_EQ(comp(), list->values[0]);
    EXPECT_EQ(scene_of(window)->composition(), comp());
    // The removals of the third, the other and the first composition, nothing else.
    EXPECT_EQ(document->undo_stack().count(), 3);
    for ( int i = 0; i < 3; i++ )
        EXPECT_TRUE(document->undo_stack().text(i).startsWith("Remove"));
}

TEST_F(WindowCore, WarningsReachTheMessageBarAndTheLog)
{
    std::vector<app::log::LogLine> lines;
    auto connection =
        QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                         [&lines](const app::log::LogLine& line) { lines.push_back(line); });

    window.warning("Something broke", "Saving");
    window.warning("No title");
    QObject::disconnect(connection);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].severity, app::log::Warning);
    EXPECT_EQ(lines[0].source, "Saving");
    EXPECT_EQ(lines[0].source_detail, "");
    EXPECT_EQ(lines[0].message, "Something broke");
    EXPECT_EQ(lines[1].source, "Warning");

    auto bar = window.findChild<gui::WindowMessageWidget*>("message_widget");
    EXPECT_FALSE(bar->isHidden());
    auto text = bar->findChild<QLabel*>("label_message");
    EXPECT_EQ(text->text(), "Something broke");

    window.status("Done");
    EXPECT_EQ(window.findChild<QStatusBar*>("status_bar")->currentMessage(), "Done");
}

TEST_F(WindowCore, StatusBarShowsTheMousePosition)
{
    auto canvas = window.findChild<gui::Canvas*>("canvas");
    emit canvas->mouse_moved(QPointF(1.5, -20));
    QLabel* position = nullptr;
    for ( QLabel* label : window.findChild<QStatusBar*>("status_bar")->findChildren<QLabel*>() )
        if ( label->text().startsWith("X:") )
            position = label;
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), "X:    1.500 Y:  -20.000");
    emit canvas->mouse_moved(QPointF(123456.25, 0));
    EXPECT_EQ(position->text(), "X: 123456.250 Y:    0.000");
}

namespace {

/// The class and the texts of the popup menu that `request` opens, closing it; empty when
/// nothing opens.
QStringList popup_after(const std::function<void()>& request)
{
    QStringList seen;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        if ( auto menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()) )
        {
            seen << menu->metaObject()->className();
            for ( QAction* action : menu->actions() )
                if ( !action->text().isEmpty() )
                    seen << action->text();
            close.stop();
            menu->close();
        }
    });
    close.start(10);
    request();
    close.stop();
    return seen;
}

} // namespace

TEST_F(WindowCore, ContextMenusOfTheLayersAndAssetsViews)
{
    auto layer = static_cast<model::Layer*>(comp()->shapes[0]);
    gui::LayerView* layers = layers_view(window);
    auto assets = window.findChild<QTreeView*>("view_assets");
    for ( QTreeView* view : {static_cast<QTreeView*>(layers), assets} )
    {
        view->resize(300, 300);
        view->doItemsLayout();
    }

    // The row of the layer, wherever the view puts it.
    QModelIndex layer_row;
    std::function<void(const QModelIndex&)> find = [&](const QModelIndex& parent) {
        for ( int row = 0; row < layers->model()->rowCount(parent) && !layer_row.isValid(); row++ )
        {
            QModelIndex index = layers->model()->index(row, 1, parent);
            if ( layers->node(index) == layer )
                layer_row = index;
            else
                find(layers->model()->index(row, 0, parent));
        }
    };
    find({});
    ASSERT_TRUE(layer_row.isValid());
    layers->scrollTo(layer_row);
    QStringList from_layers = popup_after(
        [&] { emit layers->customContextMenuRequested(layers->visualRect(layer_row).center()); });
    ASSERT_FALSE(from_layers.isEmpty());
    EXPECT_EQ(from_layers[0], "kelvane::gui::NodeMenu");
    EXPECT_TRUE(from_layers.contains("Layer"));

    // Over no row, nothing opens.
    EXPECT_TRUE(
        popup_after([&] { emit layers->customContextMenuRequested(QPoint(150, 290)); }).isEmpty());

    // The assets view opens the node menu of the asset under the pointer.
    QModelIndex asset_row = assets->model()->index(0, 0, assets->rootIndex());
    ASSERT_TRUE(asset_row.isValid());
    QStringList from_assets = popup_after(
        [&] { emit assets->customContextMenuRequested(assets->visualRect(asset_row).center()); });
    ASSERT_FALSE(from_assets.isEmpty());
    EXPECT_EQ(from_assets[0], "kelvane::gui::NodeMenu");
    EXPECT_TRUE(
        popup_after([&] { emit assets->customContextMenuRequested(QPoint(150, 290)); }).isEmpty());
}

TEST_F(WindowCore, ColoursAndZoomComeFromTheDocks)
{
    window.set_current_color(QColor(10, 20, 30));
    EXPECT_EQ(window.current_color(), QColor(10, 20, 30));
    // The stroke dock takes the secondary colour and hands it on to the colour selector.
    window.set_secondary_color(QColor(40, 50, 60));
    EXPECT_EQ(window.secondary_color(), QColor(40, 50, 60));
    EXPECT_EQ(window.current_pen_style().color(), QColor(40, 50, 60));

    // The first show fits the view; a later one leaves the zoom alone.
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto canvas = window.findChild<gui::Canvas*>("canvas");
    canvas->set_zoom(3);
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_DOUBLE_EQ(window.current_zoom(), 3);
}

TEST_F(WindowCore, FillDockColoursTheShapeMadeCurrent)
{
    // What a drawing tool leaves: a new group with its fill, made current through the window.
    model::Layer* layer = add_layer(comp(), "drawn");
    auto fill = add_shape<model::Fill>(layer);
    fill->color.set(Qt::white);
    window.set_current_document_node(layer);

    auto fills = window.findChild<gui::FillStyleWidget*>("fill_style_widget");
    fills->set_current_color(Qt::red);
    EXPECT_EQ(fill->color.get(), QColor(Qt::red));
    window.document()->undo_stack().undo();
    EXPECT_EQ(fill->color.get(), QColor(Qt::white));
}

// Ctrl+A selects a layer and every group in it: the fill dock edits each fill once, whichever
// comes first in the selection, in one step that undo takes back whole.
TEST_F(WindowCore, FillDockColoursEveryFillOfALayerSelectedWithItsGroups)
{
    model::Layer* layer = add_layer(comp(), "imported");
    std::vector<model::VisualNode*> groups;
    std::vector<model::Fill*> fills;
    for ( int i = 0; i < 3; i++ )
    {
        auto group = add_shape<model::Group>(layer);
        fills.push_back(add_shape<model::Fill>(group));
        fills.back()->color.set(Qt::white);
        add_shape<model::Rect>(group);
        groups.push_back(group);
    }
    auto dock = window.findChild<gui::FillStyleWidget*>("fill_style_widget");
    std::vector<model::VisualNode*> layer_first{layer};
    layer_first.insert(layer_first.end(), groups.begin(), groups.end());
    std::vector<model::VisualNode*> groups_first = groups;
    groups_first.push_back(layer);
    groups_first.push_back(fills[1]);
    for ( const auto& selection : {layer_first, groups_first} )
    {
        window.set_selection(selection);
        const int steps = window.document()->undo_stack().index();
        dock->set_current_color(Qt::red);
        for ( model::Fill* fill : fills )
            EXPECT_EQ(fill->color.get(), QColor(Qt::red));
        EXPECT_EQ(window.document()->undo_stack().index(), steps + 1);
        window.document()->undo_stack().undo();
        for ( model::Fill* fill : fills )
            EXPECT_EQ(fill->color.get(), QColor(Qt::white));
    }
}
