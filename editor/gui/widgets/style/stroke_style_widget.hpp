#pragma once

#include <memory>
#include <vector>

#include <QPen>
#include <QWidget>

namespace color_widgets {
class ColorPaletteModel;
} // namespace color_widgets

namespace kelvane::model {
class BaseProperty;
class Stroke;
class Styler;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * The stroke dock: width, cap, join, miter limit and colour of the selected strokes, and the
 * pen new strokes are drawn with; below the tabs, a caret drawn with that pen.
 *
 * Edits go to every target that is not locked, as undo commands on the current stroke's
 * document. Strokes deleted while listed here are dropped, never touched.
 */
class StrokeStyleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StrokeStyleWidget(QWidget* parent = nullptr);
    ~StrokeStyleWidget() override;

    QPen pen_style() const;
    QColor current_color() const;

    void set_targets(std::vector<model::Stroke*> targets);
    void set_current(model::Stroke* stroke);
    model::Stroke* current() const;
    void set_gradient_stop(model::Styler* styler, int index);
    void set_stroke_width(double width);
    void set_palette_model(color_widgets::ColorPaletteModel* model);
    void save_settings() const;

    void before_set_target();
    void after_set_target();

signals:
    void color_changed(const QColor& color);
    void pen_style_changed();

public slots:
    void set_color(const QColor& color);
    void check_cap();
    void check_join();
    void check_color(const QColor& color);
    void color_committed(const QColor& color);
    void property_changed(const model::BaseProperty* property);
    void check_width(double width);
    void check_miter(double miter);
    void commit_width();
    void clear_color();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
