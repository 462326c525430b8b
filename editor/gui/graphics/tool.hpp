#pragma once

#include <vector>

#include <QCursor>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "editor/gui/graphics/document_node_graphics_item.hpp"

class QAction;
class QGraphicsView;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QToolButton;
class QWidget;

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui {

class SelectionManager;

namespace graphics {
class DocumentScene;
class MoveHandle;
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
    /// its handles and editors react. Events other than press, move, release and double
    /// click are left alone.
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

/// What lies under the mouse: the topmost editor handle, and the node items, topmost first.
struct UnderMouse
{
    graphics::MoveHandle* handle = nullptr;
    std::vector<graphics::DocumentNodeGraphicsItem*> nodes;
};

/**
 * A way of editing the document on the canvas. The canvas hands it input and a painting pass
 * over the scene, the document scene tells it about nodes entering and leaving the selection,
 * and the main window shows its action, its tool button and its option panel.
 *
 * Tools are built during static initialisation, before any application object exists, so a
 * constructor must not need one; the action, the button and the panel are made on first use.
 */
class Tool : public QObject
{
    Q_OBJECT

public:
    Tool();
    ~Tool() override;

    virtual QString id() const = 0;
    virtual QIcon icon() const = 0;
    virtual QString name() const = 0;
    virtual QString tooltip() const;
    virtual QKeySequence key_sequence() const = 0;

    virtual void mouse_press(const MouseEvent& event) = 0;
    virtual void mouse_move(const MouseEvent& event) = 0;
    virtual void mouse_release(const MouseEvent& event) = 0;
    virtual void mouse_double_click(const MouseEvent& event) = 0;
    /// Whether mouse_move repaints what it changes on the canvas itself; the canvas repaints
    /// all of its view after each move for a tool that does not.
    virtual bool repaints_own_moves() const { return false; }
    virtual void paint(const PaintEvent& event) = 0;
    virtual void key_press(const KeyEvent& event) = 0;
    virtual void key_release(const KeyEvent& event);
    virtual QCursor cursor() = 0;
    virtual void enable_event(const Event& event) = 0;
    virtual void disable_event(const Event& event) = 0;
    /// The open document is about to close.
    virtual void close_document_event(const Event& event);
    /// The current colours, pen or linked brush changed.
    virtual void shape_style_change_event(const Event& event);
    virtual void on_selected(graphics::DocumentScene* scene, model::VisualNode* node);
    /// Hides the node's editors and those of its descendants that are not selected.
    virtual void on_deselected(graphics::DocumentScene* scene, model::VisualNode* node);
    /// Called once when the main window sets the tools up.
    virtual void initialize(const Event& event);
    virtual int group() const = 0;

    /// The checkable action of the tool, made on first use without a parent; its data holds
    /// the tool, so the window finds the tool of a triggered action.
    QAction* get_action();
    /// The tool-bar button, made on first use without a parent and kept in step with the action.
    QWidget* get_button();
    /// The option panel, made by on_create_widget on first use.
    QWidget* get_settings_widget();
    /// Refreshes the texts, tooltips and shortcut of the action and the button.
    void retranslate();

    /// A registered tool by id, or null; the tool registry answers for the whole editor.
    static Tool* find_tool(const QString& id);
    /// How find_tool reaches the registry, which lives in a library above this one.
    static void set_tool_lookup(Tool* (*lookup)(const QString& id));
    /// How get_button makes a button of the kind the window's tool box shows, which this
    /// library cannot see; a plain tool button while none is set.
    static void set_button_maker(QToolButton* (*make)());

    virtual QWidget* on_create_widget() = 0;
    /// Run at the end of retranslate, for texts of the tool's own.
    virtual void on_translate();

    /**
     * Items at the mouse, topmost first. With only_selectable, node items are kept only when
     * their node can be selected and their selection mode is at least mode.
     */
    UnderMouse under_mouse(const MouseEvent& event, bool only_selectable,
                           graphics::DocumentNodeGraphicsItem::SelectionMode mode) const;
    graphics::MoveHandle* handle_under_mouse(const MouseEvent& event) const;
    /**
     * Selects the node under the mouse and hands it to the tool that edits it (the text tool
     * for texts, the edit tool for anything else); a pre-composition layer opens its
     * composition instead.
     */
    void edit_clicked(const MouseEvent& event);

signals:
    void cursor_changed(const QCursor& cursor);

private:
    QPointer<QAction> action;
    QPointer<QToolButton> button;
    QPointer<QWidget> settings_widget;
};

} // namespace tools
} // namespace kelvane::gui

Q_DECLARE_METATYPE(kelvane::gui::tools::Tool*)
