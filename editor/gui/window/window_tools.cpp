// The tool panel: the tool actions, buttons and option pages, and switching between tools.
#include <QActionGroup>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/tools/edit_tool.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/widgets/flow_layout.hpp"
#include "editor/gui/widgets/scalable_button.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/shape_style_preview_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

namespace {

// Registered with tools::Tool during this file's static initialization, through the comma
// expression below, so the maker is set before init_tools_ui asks any tool for its button.
QToolButton* make_tool_button()
{
    return new ScalableButton();
}

// The tool box shows the square buttons that scale their icons, as the docks do; the tools
// themselves make their buttons, in the graphics library below this one.
const bool tool_buttons_scale = (tools::Tool::set_button_maker(&make_tool_button), true);

/// Drawing and shape tools ignore a gradient in the style preview.
bool draws_shapes(const tools::Tool* tool)
{
    return tool->group() == 1 || tool->group() == 2;
}

// Takes the pointer by reference so that the caller's own member is cleared. The gradient object
// is not deleted, and a null or non-gradient style is left as it is because the cast yields null.
void forget_gradient(QPointer<model::BrushStyle>& style)
{
    if ( qobject_cast<model::Gradient*>(style.data()) )
        style = nullptr;
}

} // namespace

// Runs as a slot, so sender() is the action that was triggered. An action that reports being
// unchecked is ignored, since a tool is only ever left by choosing another one.
void KelvaneWindow::tool_triggered(bool checked)
{
    if ( checked )
        d->switch_tool_action(qobject_cast<QAction*>(sender()));
}

// Fills the menu, toolbar, button panel and option pages from the registry, and returns the first
// tool in registry order, or null when there is none. No tool becomes active here: init_tools does
// that later with the returned pointer.
tools::Tool* KelvaneWindow::Private::init_tools_ui()
{
    auto group = new QActionGroup(parent);
    group->setExclusive(true);

    tool_layout = new FlowLayout(3, 32, 80);
    dock_tools_layout_parent->insertLayout(0, tool_layout);

    tools::Tool* first = nullptr;
    for ( const auto& [group_index, tools_in_group] : tools::Registry::instance() )
    {
        for ( const auto& [priority, tool] : tools_in_group )
        {
            QAction* action = tool->get_action();
            // The window becomes the action's QObject parent and will delete it.
            action->setParent(parent);
            menu_tools->addAction(action);
            group->addAction(action);
            QObject::connect(action, &QAction::triggered, parent, &KelvaneWindow::tool_triggered);
            toolbar_tools->addAction(action);

            QWidget* button = tool->get_button();
            button->resize(16, 16);
            tool_layout->addWidget(button);

            QWidget* options = tool->get_settings_widget();
            // A stacked widget sizes itself for its largest page, but counts a page with the
            // Ignored policy as zero. Each page starts that way, and switch_tool gives Preferred
            // to the one it shows, so hidden pages don't stretch the panel.
            options->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            tool_settings_widget->addWidget(options);

            if ( !first )
            {
                // setChecked emits toggled, not triggered, so this marks the action without
                // calling tool_triggered before the tools are initialized.
                action->setChecked(true);
                first = tool.get();
            }
        }
        menu_tools->addSeparator();
        toolbar_tools->addSeparator();
    }

    toolbar_node->setVisible(false);
    toolbar_node->setEnabled(false);

    // Both maps are keyed by tool id. switch_tool turns these entries off when the tool is left
    // and on when it is entered; a tool without an entry gets an empty list there.
    tool_widgets["edit"] = {toolbar_node};
    tool_actions["select"] = {action_delete};
    tool_actions["edit"] = {
        action_node_remove,      action_node_type_corner,
        action_node_type_smooth, action_node_type_symmetric,
        action_segment_lines,    action_segment_curve,
        action_node_add,         action_node_dissolve,
    };

    // The cast gives null if the registry has no such tool or it is of another class, and the node
    // actions then stay unconnected.
    if ( auto edit = qobject_cast<tools::EditTool*>(tools::Registry::instance().tool("edit")) )
        connect_edit_tool(edit);

    return first;
}

// The tool is the context object of these connections, so Qt drops them when it is destroyed and
// the lambdas can't run with a dangling edit pointer.
void KelvaneWindow::Private::connect_edit_tool(tools::EditTool* edit)
{
    using math::bezier::PointType;
    QObject::connect(action_node_type_corner, &QAction::triggered, edit,
                     [edit] { edit->selection_set_vertex_type(PointType::Corner); });
    QObject::connect(action_node_type_smooth, &QAction::triggered, edit,
                     [edit] { edit->selection_set_vertex_type(PointType::Smooth); });
    QObject::connect(action_node_type_symmetric, &QAction::triggered, edit,
                     [edit] { edit->selection_set_vertex_type(PointType::Symmetrical); });
    QObject::connect(action_node_remove, &QAction::triggered, edit,
                     &tools::EditTool::selection_delete);
    QObject::connect(action_segment_lines, &QAction::triggered, edit,
                     &tools::EditTool::selection_straighten);
    QObject::connect(action_segment_curve, &QAction::triggered, edit,
                     &tools::EditTool::selection_curve);
    QObject::connect(action_node_add, &QAction::triggered, edit, &tools::EditTool::add_point_mode);
    QObject::connect(action_node_dissolve, &QAction::triggered, edit,
                     &tools::EditTool::selection_dissolve);
    // A change of gradient stop goes to both style widgets, fill and stroke alike.
    QObject::connect(edit, &tools::EditTool::gradient_stop_changed, fill_style_widget,
                     &FillStyleWidget::set_gradient_stop);
    QObject::connect(edit, &tools::EditTool::gradient_stop_changed, stroke_style_widget,
                     &StrokeStyleWidget::set_gradient_stop);
}

// Second half of the tool setup. It walks the registry in the same order as init_tools_ui, so the
// tool returned there comes up first here; with a null argument no tool is activated.
void KelvaneWindow::Private::init_tools(tools::Tool* first)
{
    tools::Event event{canvas, &scene, parent};
    for ( const auto& [group_index, tools_in_group] : tools::Registry::instance() )
    {
        for ( const auto& [priority, tool] : tools_in_group )
        {
            tool->retranslate();
            tool->initialize(event);
            // The switch waits until this tool's initialize has run. The tools after it are
            // initialized while it is already active.
            if ( tool.get() == first )
                switch_tool(first);
        }
    }
}

// Moves the window, scene and canvas from the active tool to the given one. Null and the tool
// already active return early, so triggering the same action again does nothing.
void KelvaneWindow::Private::switch_tool(tools::Tool* tool)
{
    if ( !tool || tool == active_tool )
        return;

    QAction* action = tool->get_action();
    // Needed when the switch doesn't come from a click. The exclusive group unchecks the previous
    // action, and as triggered isn't emitted, this doesn't call back into switch_tool.
    if ( !action->isChecked() )
        action->setChecked(true);

    // The old tool's items are turned off before the new tool's are turned on, so one listed for
    // both would end up enabled. Going from "select" to "edit" disables action_delete, then shows
    // toolbar_node and enables the eight node and segment actions.
    if ( active_tool )
    {
        for ( QWidget* widget : tool_widgets[active_tool->id()] )
        {
            widget->setVisible(false);
            widget->setEnabled(false);
        }
        for ( QAction* old_action : tool_actions[active_tool->id()] )
            old_action->setEnabled(false);
    }

    for ( QWidget* widget : tool_widgets[tool->id()] )
    {
        widget->setVisible(true);
        widget->setEnabled(true);
    }
    for ( QAction* new_action : tool_actions[tool->id()] )
        new_action->setEnabled(true);

    active_tool = tool;
    scene.set_active_tool(tool);
    canvas->set_active_tool(tool);

    // The outgoing page goes back to Ignored before the new one gets Preferred, so only the
    // visible page counts towards the panel's size.
    if ( QWidget* shown = tool_settings_widget->currentWidget() )
        shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QWidget* options = tool->get_settings_widget();
    options->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tool_settings_widget->setCurrentWidget(options);

    if ( draws_shapes(tool) && widget_current_style )
    {
        forget_gradient(widget_current_style->fill_style);
        forget_gradient(widget_current_style->stroke_style);
        widget_current_style->update();
    }
}

// A null action, or one whose data holds no tool pointer, ends in no switch: value() then gives
// null, which switch_tool ignores.
void KelvaneWindow::Private::switch_tool_action(QAction* action)
{
    if ( action )
        switch_tool(action->data().value<tools::Tool*>());
}

} // namespace kelvane::gui
