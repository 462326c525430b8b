#pragma once

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/gui/tools/draw_tool_base.hpp"

namespace kelvane::gui::tools {

/**
 * Turns a mouse stroke into a smooth path: every position between press and release is
 * recorded, thinned out and given smooth tangents, and the result becomes a new path.
 */
class FreehandTool : public DrawToolBase
{
    Q_OBJECT

public:
    QString id() const override { return QStringLiteral("draw-freehand"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("draw-freehand")); }
    QString name() const override { return QObject::tr("Draw Freehand"); }
    QKeySequence key_sequence() const override
    {
        return QKeySequence(QObject::tr("F6"), QKeySequence::PortableText);
    }
    int group() const override { return 1; }

    void mouse_press(const MouseEvent& event) override;
    void mouse_move(const MouseEvent& event) override;
    void mouse_release(const MouseEvent& event) override;
    void mouse_double_click(const MouseEvent& event) override;
    void paint(const PaintEvent& event) override;
    void key_press(const KeyEvent& event) override;
    void key_release(const KeyEvent&) override {}
    void enable_event(const Event&) override {}
    void disable_event(const Event&) override {}

private:
    /// Recorded positions in scene coordinates, corner points with tangents on them.
    math::bezier::Bezier stroke_points;
};

} // namespace kelvane::gui::tools
