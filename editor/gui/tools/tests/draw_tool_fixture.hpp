#pragma once

#include <vector>

#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "tool_canvas_fixture.hpp"

namespace kelvane::gui::tools::test {

/**
 * The canvas fixture with one of the path-drawing tools of the registry active, and ways to
 * reach the paths it makes.
 */
template <class T>
class DrawToolFixture : public ToolCanvasFixture
{
protected:
    explicit DrawToolFixture(const char* id)
        : tool(*qobject_cast<T*>(use_tool(QString::fromLatin1(id))))
    {}

    ~DrawToolFixture() override
    {
        // The registered tool outlives the test's window: it lets go of its undo group and
        // forgets the test's paths.
        tool.close_document_event(event());
    }

    Event event() { return Event{&canvas, &scene, &manager}; }

    /// A modifier key pressed as the window system reports it: once, carrying the state
    /// from before the press, which QKeyEvent::modifiers() turns into the state with the key
    /// held. (QTest sends extra events of its own for modifier keys.)
    void press_modifier(Qt::Key key) { this->key(QEvent::KeyPress, key); }

    /// The second press of a double click and its release, at a scene point.
    void double_click(const QPointF& scene_point)
    {
        const QPointF view = at(scene_point);
        QWidget* target = canvas.viewport();
        QMouseEvent event(QEvent::MouseButtonDblClick, view, view, target->mapToGlobal(view),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        graphics::test::mouse_release(&canvas, view.toPoint());
    }

    /// Every path in the composition, depth first.
    std::vector<model::Path*> all_paths() const
    {
        std::vector<model::Path*> found;
        collect_paths(comp->shapes, found);
        return found;
    }

    T& tool;

private:
    static void collect_paths(const model::ObjectListProperty<model::ShapeElement>& list,
                              std::vector<model::Path*>& found)
    {
        for ( model::ShapeElement* element : list )
        {
            if ( auto path = qobject_cast<model::Path*>(element) )
                found.push_back(path);
            else if ( auto group = qobject_cast<model::Group*>(element) )
                collect_paths(group->shapes, found);
        }
    }
};

} // namespace kelvane::gui::tools::test
