#pragma once

#include <QPointer>

#include "editor/gui/graphics/tool.hpp"

namespace kelvane::model {
class Shape;
} // namespace kelvane::model

namespace kelvane::gui {
class FillToolWidget;
} // namespace kelvane::gui

namespace kelvane::gui::tools {

/**
 * Paints the shape under the mouse with the window's current colour and pen: hovering
 * previews the result, releasing applies it to the fill, the stroke or both beside the
 * shape, reusing the stylers already there.
 */
class FillTool : public Tool
{
    Q_OBJECT

public:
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
    int group() const override;
    QWidget* on_create_widget() override;

    /// The shape a release would paint; null when there is none.
    model::Shape* highlighted() const;

private:
    FillToolWidget* widget();
    void apply_style(const MouseEvent& event);
    void swap_on_shift(const KeyEvent& event);

    /// Cleared by itself when the shape is destroyed under the tool.
    QPointer<model::Shape> highlight;
};

} // namespace kelvane::gui::tools
