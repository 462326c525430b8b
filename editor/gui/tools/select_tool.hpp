#pragma once

#include <variant>
#include <vector>

#include <QPainterPath>
#include <QPointer>
#include <QTransform>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/gui/graphics/tool.hpp"

namespace kelvane::model {
class AnimatableBase;
} // namespace kelvane::model

namespace kelvane::gui::tools {

/**
 * Chooses and moves things: a click selects the node under the mouse, a drag on empty space
 * frames a selection (with Alt a lasso), a drag on a node moves it or the selection it
 * belongs to as one undo step, a press on a handle hands the gesture to the handle.
 */
class SelectTool : public Tool
{
    Q_OBJECT

public:
    /// One property that a drag moves.
    struct DragObjectData
    {
        /// From scene coordinates into those of the node's parent.
        QTransform transform;
        QPointer<model::AnimatableBase> property;
        std::variant<QPointF, math::bezier::Bezier> start_value;
        QPointF start_point;

        /// Appends what dragging node moves: its position, its transform's position or,
        /// for a path, every point of its shape.
        static void push(model::VisualNode* node, const QPointF& scene_point,
                         std::vector<DragObjectData>& out);
    };

    QString id() const override;
    QIcon icon() const override;
    QString name() const override;
    QKeySequence key_sequence() const override;
    int group() const override;

    void mouse_press(const MouseEvent& event) override;
    void mouse_move(const MouseEvent& event) override;
    void mouse_release(const MouseEvent& event) override;
    void mouse_double_click(const MouseEvent& event) override;
    bool repaints_own_moves() const override { return true; }
    void paint(const PaintEvent& event) override;
    void key_press(const KeyEvent& event) override;
    void key_release(const KeyEvent& event) override;
    QCursor cursor() override;
    void enable_event(const Event& event) override;
    void disable_event(const Event& event) override;
    void close_document_event(const Event& event) override;
    void on_selected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    void on_deselected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    QWidget* on_create_widget() override;

private:
    enum DragMode
    {
        Idle = 0,
        Pressed = 1,
        RubberBand = 2,
        ForwardToScene = 3,
        Lasso = 4,
        Moving = 5,
    };

    void do_drag(QPointF scene_point, Qt::KeyboardModifiers modifiers, bool commit);
    void context_menu(const MouseEvent& event);
    void select_framed(const MouseEvent& event,
                       const std::vector<graphics::DocumentNodeGraphicsItem*>& items);
    void finish_gesture();
    /// The view's pixels the rubber band from p1 to p2 paints.
    QRect band_pixels() const;

    DragMode drag_mode = Idle;
    QPainterPath lasso_path;
    QPointF p1;
    QPointF p2;
    std::vector<DragObjectData> drag_data;
    // Guarded: a node deleted behind the tool's back (its undo command gone) must not be
    // dereferenced by the next drag or paint.
    QPointer<model::VisualNode> replace_selection;
    std::vector<QPointer<model::VisualNode>> selected_shapes;
};

} // namespace kelvane::gui::tools
