#pragma once

#include <QCursor>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointF>

class QGraphicsView;
class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui {

class SelectionManager;

namespace graphics {
class DocumentScene;
} // namespace graphics

namespace tools {

/// What every tool event carries: the canvas, the scene it shows and the window.
struct Event
{
    QGraphicsView* view = nullptr;
    graphics::DocumentScene* scene = nullptr;
    SelectionManager* window = nullptr;
};

struct MouseEvent : Event
{
    QMouseEvent* event = nullptr;
    QPointF pos;
    Qt::MouseButton press_button = Qt::NoButton;
    QPointF press_scene_pos;
    QPoint press_screen_pos;
    QPointF last_pos;
    QPoint last_screen_pos;

    /// Hands the mouse event to the scene as if the scene had received it directly, so that
    /// its handles and editors react.
    void forward_to_scene() const;
};

struct KeyEvent : Event
{
    QKeyEvent* event = nullptr;
};

struct PaintEvent : Event
{
    QPainter* painter = nullptr;
    QPalette palette;
};

/**
 * The part of a drawing tool that the canvas and the document scene talk to: input,
 * painting over the scene, activation and the nodes entering and leaving the selection.
 * The tools themselves build on it.
 */
class Tool : public QObject
{
    Q_OBJECT

public:
    ~Tool() override = default;

    virtual void mouse_press(const MouseEvent& event) = 0;
    virtual void mouse_move(const MouseEvent& event) = 0;
    virtual void mouse_release(const MouseEvent& event) = 0;
    virtual void mouse_double_click(const MouseEvent& event) = 0;
    virtual void paint(const PaintEvent& event) = 0;
    virtual void key_press(const KeyEvent& event) = 0;
    virtual void key_release(const KeyEvent& event);
    virtual QCursor cursor() = 0;
    virtual void enable_event(const Event& event) = 0;
    virtual void disable_event(const Event& event) = 0;
    virtual void on_selected(graphics::DocumentScene* scene, model::VisualNode* node);
    /// Hides the node's editors and those of its descendants that are not selected.
    virtual void on_deselected(graphics::DocumentScene* scene, model::VisualNode* node);

signals:
    void cursor_changed(const QCursor& cursor);
};

} // namespace tools
} // namespace kelvane::gui
