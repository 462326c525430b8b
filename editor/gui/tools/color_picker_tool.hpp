#pragma once

#include "editor/gui/graphics/tool.hpp"

namespace kelvane::gui {
class ColorPickerWidget;
} // namespace kelvane::gui

namespace kelvane::gui::tools {

/**
 * Reads the colour of the screen pixel under the mouse, anywhere on the screen: moves show
 * it in the option panel, a release makes it the window's current or secondary colour.
 */
class ColorPickerTool : public Tool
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

private:
    ColorPickerWidget* widget();
    /// Shows the screen colour under the event's global position and returns it.
    QColor show_color_under(const MouseEvent& event);
    void swap_on_shift(const KeyEvent& event);
};

} // namespace kelvane::gui::tools
