/*
 * Builds and runs the edit tool's context menu for the handle under the mouse. The handle's role
 * picks the first part, node actions for vertices and tangents or gradient actions for stops, and
 * a submenu follows for each animatable property the handle carries. The actions fire from the
 * menu's own event loop, after the methods that built them have returned, so they capture guarded
 * pointers and copied indices and test the pointers before use.
 */
#include <QActionGroup>
#include <QCursor>
#include <QMenu>

#include "compat/color_widgets/color_dialog.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/graphics/gradient_editor.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/timeline/animated_property_menu.hpp"
#include "editor/gui/tools/edit_tool_private.hpp"

namespace kelvane::gui::tools {

using graphics::MoveHandle;
using graphics::PointItem;

void EditTool::Private::context_menu(const MouseEvent& event)
{
    QMenu menu;
    if ( !fill_context_menu(menu, event) || menu.actions().isEmpty() )
        return;
    // Blocks until the menu closes. The menu lives on the stack, so the submenus, actions and
    // action group parented to it go with it on return.
    menu.exec(QCursor::pos());
}

bool EditTool::Private::fill_context_menu(QMenu& menu, const MouseEvent& event)
{
    MoveHandle* handle =
        tool->under_mouse(event, true, graphics::DocumentNodeGraphicsItem::Shape).handle;
    if ( !handle )
        return false;

    const int role = handle->role();
    if ( role == MoveHandle::Vertex || role == MoveHandle::Tangent )
    {
        // The point item is the handle's parent in the scene; a handle with another parent gets no
        // node section but can still list its properties.
        if ( auto point = dynamic_cast<PointItem*>(handle->parentItem()) )
            vertex_menu(menu, point, role, handle);
    }
    else if ( role == MoveHandle::GradientStop )
    {
        gradient_menu(menu, handle, event.window ? event.window->as_widget() : nullptr);
    }

    bool first = true;
    // The handle carries its animatable properties as a list under data key 3; entries that do not
    // convert to a property are skipped.
    for ( const QVariant& item : handle->data(3).toList() )
    {
        auto property = item.value<model::AnimatableBase*>();
        if ( !property )
            continue;
        // The heading waits for the first usable property, so a handle without one gets no empty
        // section.
        if ( first )
        {
            menu.addSection(QObject::tr("Properties"));
            first = false;
        }
        auto submenu = new AnimatedPropertyMenu(&menu);
        submenu->set_controller(event.window);
        submenu->set_property(property);
        menu.addAction(submenu->menuAction());
    }
    // True means a handle was found, not that anything was added; context_menu tests for an empty
    // menu itself.
    return true;
}

void EditTool::Private::vertex_menu(QMenu& menu, PointItem* point, int role, MoveHandle* handle)
{
    // An action group is exclusive by default, so the three node types behave as radio buttons
    // with one checked at a time.
    auto group = new QActionGroup(&menu);
    menu.addSection(QObject::tr("Node"));
    node_type_action(&menu, group, point, math::bezier::Corner);
    node_type_action(&menu, group, point, math::bezier::Smooth);
    node_type_action(&menu, group, point, math::bezier::Symmetrical);
    menu.addSeparator();

    // The point may be destroyed while the menu is open; the guard then turns null and the action
    // does nothing.
    QPointer<PointItem> guard(point);
    if ( role == MoveHandle::Vertex )
    {
        QPointer<graphics::BezierItem> editor(point->parent_editor());
        // Copied when the menu is built, so the actions work on the position the node had at that
        // moment.
        const int index = point->index();
        menu.addAction(QIcon::fromTheme("format-remove-node"), QObject::tr("Remove Node"),
                       [editor, index] {
                           if ( editor )
                               editor->remove_point(index);
                       });
        menu.addAction(QIcon::fromTheme("show-node-handles"), QObject::tr("Show Tangents"),
                       [guard] {
                           if ( guard )
                           {
                               guard->show_tan_in(true);
                               guard->show_tan_out(true);
                           }
                       });
        // Offered only where it can change something: node 0 is already first, and an open path
        // has a fixed start. On a closed path of four nodes, nodes 1 to 3 get the entry.
        if ( index > 0 && editor && editor->bezier().closed() )
        {
            menu.addAction(QIcon::fromTheme("edit-node"), QObject::tr("Make First Node"),
                           [editor, index] {
                               if ( editor )
                                   editor->make_first(index);
                           });
        }
    }
    else
    {
        // The tangent handle is a separate item from its point, so it needs a guard of its own;
        // both must still exist.
        QPointer<MoveHandle> handle_guard(handle);
        menu.addAction(QIcon::fromTheme("show-node-handles"), QObject::tr("Remove Tangent"),
                       [guard, handle_guard] {
                           if ( guard && handle_guard )
                               guard->remove_tangent(handle_guard.data());
                       });
    }
}

void EditTool::Private::node_type_action(QMenu* menu, QActionGroup* group, PointItem* point,
                                         math::bezier::PointType type)
{
    QString icon;
    QString label;
    switch ( type )
    {
        case math::bezier::Corner:
            icon = "node-type-cusp";
            label = QObject::tr("Cusp");
            break;
        case math::bezier::Smooth:
            icon = "node-type-smooth";
            label = QObject::tr("Smooth");
            break;
        case math::bezier::Symmetrical:
            icon = "node-type-auto-smooth";
            label = QObject::tr("Symmetrical");
            break;
    }

    QAction* action = menu->addAction(QIcon::fromTheme(icon), label);
    action->setCheckable(true);
    action->setActionGroup(group);
    // Checking an action from code emits toggled but not triggered, so marking the current type
    // here does not edit the node.
    action->setChecked(point->point().type == type);
    QPointer<PointItem> guard(point);
    QObject::connect(action, &QAction::triggered, action, [guard, type, label] {
        if ( !guard )
            return;
        // The type and the handles it implies are changed on a copy and handed over together, so
        // modify receives one finished point rather than two partial edits.
        math::bezier::Point changed = guard->point();
        changed.type = type;
        changed.adjust_handles_from_type();
        guard->modify(changed, QObject::tr("Set %1 Node").arg(label));
    });
}

void EditTool::Private::gradient_menu(QMenu& menu, MoveHandle* handle, QWidget* parent)
{
    auto editor = dynamic_cast<graphics::GradientEditor*>(handle->parentItem());
    // The stop actions need the gradient, so without an editor, styler or gradient no entries are
    // added.
    if ( !editor || !editor->styler() || !editor->gradient() )
        return;
    QPointer<model::Gradient> gradient(editor->gradient());
    // The handle keeps its stop number under data key 2.
    const int index = handle->data(2).toInt();

    QMenu* colors_menu =
        menu.addMenu(QIcon::fromTheme("color-gradient"), QObject::tr("Gradient Colors"));
    // The palettes come from the document's assets; a gradient outside a document leaves this
    // submenu empty.
    if ( gradient->document() )
    {
        for ( const auto& colors : gradient->document()->assets()->gradient_colors()->values )
        {
            // Both the gradient and the palette are guarded, because either could be deleted
            // before the entry is chosen.
            QPointer<model::GradientColors> asset(colors);
            QAction* action = colors_menu->addAction(colors->instance_icon(), colors->name.get());
            action->setData(QVariant::fromValue(colors));
            QObject::connect(action, &QAction::triggered, action, [gradient, asset] {
                if ( gradient && asset )
                    gradient->colors.set_undoable(QVariant::fromValue(asset.data()), true);
            });
        }
    }

    menu.addAction(
        QIcon::fromTheme("color-management"), QObject::tr("Stop Color..."),
        [gradient, index, parent] {
            if ( !gradient || !gradient->colors.get() )
                return;
            QGradientStops stops = gradient->colors.get()->colors.get();
            // The index dates from when the menu was built, so it is checked against the present
            // stops before one is read.
            if ( index < 0 || index >= stops.size() )
                return;
            color_widgets::ColorDialog dialog(parent);
            dialog.setColor(stops[index].second);
            // The dialog runs its own loop: the gradient may be gone when it returns.
            if ( dialog.exec() != QDialog::Accepted || !gradient || !gradient->colors.get() )
                return;
            // Read again because the stops may have changed while the dialog was open, and writing
            // back the older list would undo that change. The upper bound is tested again too:
            // index 3 fits four stops but not the three left after a removal.
            stops = gradient->colors.get()->colors.get();
            if ( index >= stops.size() )
                return;
            stops[index].second = dialog.color();
            gradient->colors.get()->colors.set_undoable(QVariant::fromValue(stops), true);
        });
    // Uses the clicked stop's index as the segment to split, with a factor of 0.5 and an invalid
    // QColor, so no particular colour is asked for.
    menu.addAction(QIcon::fromTheme("list-add"), QObject::tr("Add Stop"), [gradient, index] {
        if ( gradient && gradient->colors.get() )
            gradient->colors.get()->split_segment(index, 0.5, QColor());
    });
    menu.addAction(QIcon::fromTheme("list-remove"), QObject::tr("Remove Stop"), [gradient, index] {
        if ( gradient && gradient->colors.get() )
            gradient->colors.get()->remove_stop(index);
    });
}

} // namespace kelvane::gui::tools
