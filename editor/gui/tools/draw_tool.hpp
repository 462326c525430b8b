#pragma once

#include <memory>

#include "editor/gui/tools/draw_tool_base.hpp"

namespace kelvane::gui::tools {

/**
 * The Bezier pen: clicks place points, drags pull out their tangents, and Enter, a double
 * click, a click on the first point or a tool switch finish the path. While drawing, each
 * point is a step of a private undo stack that the window's undo group makes active; the
 * document's own history only receives the finished path. A press near an end of a selected
 * open path continues that path instead.
 */
class DrawTool : public DrawToolBase
{
    Q_OBJECT

public:
    DrawTool();
    ~DrawTool() override;

    QString id() const override { return QStringLiteral("draw-bezier"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("draw-bezier-curves")); }
    QString name() const override { return QObject::tr("Draw Bezier"); }
    QKeySequence key_sequence() const override
    {
        return QKeySequence(QObject::tr("F3"), QKeySequence::PortableText);
    }
    int group() const override { return 1; }

    /// Drops the last placed point; with fewer than two placed points the whole drawing.
    void remove_last(SelectionManager* window);

    void mouse_press(const MouseEvent& event) override;
    void mouse_move(const MouseEvent& event) override;
    void mouse_release(const MouseEvent& event) override;
    void mouse_double_click(const MouseEvent& event) override;
    void paint(const PaintEvent& event) override;
    void key_press(const KeyEvent& event) override;
    void enable_event(const Event& event) override;
    void disable_event(const Event& event) override;
    /// The document goes away: the drawing and the offered path ends with it.
    void close_document_event(const Event& event) override;
    void on_selected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    void on_deselected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    void initialize(const Event& event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::tools
