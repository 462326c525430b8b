#pragma once

#include <memory>

#include <QPainterPath>

#include "editor/gui/graphics/tool.hpp"

namespace kelvane::model {
class ShapeElement;
} // namespace kelvane::model

namespace kelvane::gui {
class ShapeToolWidget;
} // namespace kelvane::gui

namespace kelvane::gui::tools {

/**
 * The base of every tool that makes shapes: one way to insert a finished shape as a single
 * undo step (optionally wrapped in a new layer or group carrying a fill and a stroke), one
 * way to preview a shape being drawn, the cross cursor and the shape option panel.
 */
class DrawToolBase : public Tool
{
    Q_OBJECT

public:
    QCursor cursor() override;
    /// Repaints, so that a preview follows a change of colour or pen.
    void shape_style_change_event(const Event& event) override;
    QWidget* on_create_widget() override;

protected:
    /**
     * Inserts shape where the user works, as one undo step named text: bare, or inside a new
     * group (with a fill at 0 and a stroke at 1) that cancels the container's transform,
     * itself inside a new layer at the end of the composition when the panel asks for one.
     * The outermost new node becomes current.
     */
    void create_shape(const QString& text, const Event& event,
                      std::unique_ptr<model::ShapeElement> shape);
    /// Paints path, in view coordinates, as the preview of the shape being made.
    void draw_shape(const PaintEvent& event, const QPainterPath& path);
    /// The option panel, made on first use; null only if a subclass made another kind.
    ShapeToolWidget* shape_widget();
};

} // namespace kelvane::gui::tools
