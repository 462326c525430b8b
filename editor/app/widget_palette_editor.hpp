#pragma once

#include <memory>

#include <QWidget>

namespace kelvane::app::settings {

class PaletteSettings;

/**
 * The widget theme page: style and theme choice, the theme's colours role by role for the
 * active and disabled states, the user's own themes, and a preview panel.
 *
 * Themes added or removed here change the theme set at once; the application takes the
 * theme and the style on Apply. Editing a built-in theme (or the system default) makes a
 * new theme of the user's.
 */
class WidgetPaletteEditor : public QWidget
{
    Q_OBJECT

public:
    /// `settings` must outlive the page.
    WidgetPaletteEditor(PaletteSettings* settings, QWidget* parent = nullptr);
    ~WidgetPaletteEditor() override;

public Q_SLOTS:
    void add_palette();
    void remove_palette();
    void update_color(int row, int column);
    void select_palette(const QString& name);
    void apply_palette();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::settings
