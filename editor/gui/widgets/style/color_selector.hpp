#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QWidget>

namespace color_widgets {
class ColorPaletteModel;
} // namespace color_widgets

namespace kelvane::model {
class Styler;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * The colour panel of the style docks: wheels, component sliders, palettes, alpha, a primary
 * and a secondary swatch and a hexadecimal edit, all showing the same primary colour.
 *
 * It reads a colour out of a styler and writes the primary colour back into stylers (or into
 * one stop of the gradient they use) as one undo command.
 */
class ColorSelector : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSelector(QWidget* parent = nullptr);
    ~ColorSelector() override;

    QColor current_color() const;
    QColor secondary_color() const;

    /// For docks with one colour only.
    void hide_secondary();
    void set_palette_model(color_widgets::ColorPaletteModel* model);
    void save_settings();

    void from_styler(model::Styler* styler, int gradient_stop);
    void apply_to_targets(const QString& undo_text, const std::vector<model::Styler*>& targets,
                          int gradient_stop, bool commit);
    void clear_targets(const QString& undo_text, const std::vector<model::Styler*>& targets);

signals:
    /// The primary colour changed, for any reason (also while it is dragged or set by code).
    void current_color_changed(const QColor& color);
    /// The user chose a secondary colour, or swapped the colours.
    void secondary_color_changed(const QColor& color);
    /// The user finished an edit of the primary colour.
    void current_color_committed(const QColor& color);
    /// The user asked for no colour at all.
    void current_color_cleared();

public slots:
    void set_current_color(const QColor& color);
    void set_secondary_color(const QColor& color);
    void color_update_noalpha(const QColor& color);
    void color_update_alpha(const QColor& color);
    void color_update_component(int value);
    void color_swap();
    void commit_current_color();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
