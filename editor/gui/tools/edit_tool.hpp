#pragma once

#include <memory>

#include "editor/core/math/bezier/point.hpp"
#include "editor/gui/graphics/tool.hpp"

namespace kelvane::model {
class Styler;
} // namespace kelvane::model

namespace kelvane::gui::tools {

/**
 * Edits the geometry of the selected shapes through their node editors: selects nodes by
 * click and rubber band, drags the selected nodes of several paths at once, reshapes a
 * segment dragged by its middle, inserts nodes in add-point mode, and offers the node
 * operations and right-click menus. Other handles are left to the document scene.
 */
class EditTool : public Tool
{
    Q_OBJECT

public:
    EditTool();
    ~EditTool() override;

    QString id() const override;
    QIcon icon() const override;
    QString name() const override;
    QKeySequence key_sequence() const override;

    void mouse_press(const MouseEvent& event) override;
    void mouse_move(const MouseEvent& event) override;
    void mouse_release(const MouseEvent& event) override;
    void mouse_double_click(const MouseEvent& event) override;
    void paint(const PaintEvent& event) override;
    void key_press(const KeyEvent& event) override;
    void key_release(const KeyEvent& event) override;
    QCursor cursor() override;
    void enable_event(const Event& event) override;
    void disable_event(const Event& event) override;
    void on_selected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    int group() const override;
    QWidget* on_create_widget() override;

    /// The next left release inserts a node on the segment nearest to the mouse.
    void add_point_mode();
    void exit_add_point_mode();

    void selection_curve();
    void selection_set_vertex_type(math::bezier::PointType type);
    void selection_straighten();
    void selection_delete();
    void selection_dissolve();

signals:
    void gradient_stop_changed(kelvane::model::Styler* styler, int stop_index);

private:
    void set_cursor(Qt::CursorShape shape);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::tools
