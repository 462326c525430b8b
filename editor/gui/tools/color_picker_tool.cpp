/*
 * Turns mouse events into screen colour reads. A move reads the pixel and passes it to the option
 * panel's preview; a release reads once more and also hands the colour to the window, as current
 * or secondary colour depending on the panel's radio buttons. Shift flips that choice through the
 * panel, so the choice is kept there and not in the tool.
 */
#include "editor/gui/tools/color_picker_tool.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include "compat/color_widgets/color_utils.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/tools/color_picker_widget.hpp"

namespace kelvane::gui::tools {

namespace {
// A static object, so its constructor runs during start-up without a call from elsewhere. The 3 is
// the number group() returns too.
AutoRegister<ColorPickerTool> registration(3, -2147483648.0);
} // namespace

QString ColorPickerTool::id() const
{
    return QStringLiteral("color-picker");
}

QIcon ColorPickerTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("color-picker"));
}

QString ColorPickerTool::name() const
{
    return QObject::tr("Color Picker");
}

QKeySequence ColorPickerTool::key_sequence() const
{
    // The key text is translatable but parsed as portable text, so a translation has to keep to
    // portable key names.
    return QKeySequence(QObject::tr("F7"), QKeySequence::PortableText);
}

int ColorPickerTool::group() const
{
    return 3;
}

QWidget* ColorPickerTool::on_create_widget()
{
    return new ColorPickerWidget();
}

ColorPickerWidget* ColorPickerTool::widget()
{
    // The cast is unchecked and relies on on_create_widget making a ColorPickerWidget; change both
    // together.
    return static_cast<ColorPickerWidget*>(get_settings_widget());
}

QColor ColorPickerTool::show_color_under(const MouseEvent& event)
{
    const QColor color =
        color_widgets::utils::get_screen_color(event.event->globalPosition().toPoint());
    widget()->set_color(color);
    return color;
}

void ColorPickerTool::mouse_press(const MouseEvent&) {}

void ColorPickerTool::mouse_move(const MouseEvent& event)
{
    show_color_under(event);
}

void ColorPickerTool::mouse_release(const MouseEvent& event)
{
    // Read again at the release position, so the result does not depend on an earlier move.
    const QColor color = show_color_under(event);
    // Nothing could be read (no screen access): the window's colours stay as they are.
    if ( !color.isValid() || !event.window )
        return;
    if ( widget()->set_fill() )
        event.window->set_current_color(color);
    else
        event.window->set_secondary_color(color);
}

void ColorPickerTool::mouse_double_click(const MouseEvent&) {}

void ColorPickerTool::paint(const PaintEvent&) {}

// Called for press and for release alike: the first swap selects the other target, the second
// restores it, so Shift works as a temporary switch while held.
void ColorPickerTool::swap_on_shift(const KeyEvent& event)
{
    if ( event.event->key() == Qt::Key_Shift )
        widget()->swap_fill_color();
}

void ColorPickerTool::key_press(const KeyEvent& event)
{
    swap_on_shift(event);
}

void ColorPickerTool::key_release(const KeyEvent& event)
{
    swap_on_shift(event);
}

QCursor ColorPickerTool::cursor()
{
    return Qt::CrossCursor;
}

void ColorPickerTool::enable_event(const Event&) {}

void ColorPickerTool::disable_event(const Event&) {}

} // namespace kelvane::gui::tools
