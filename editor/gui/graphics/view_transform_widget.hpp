#pragma once

#include <memory>

#include <QWidget>

namespace kelvane::gui {

/**
 * The status-bar strip that reads and sets the canvas's zoom and rotation, resets them,
 * fits and flips the view. It knows nothing of the canvas: the window connects both sides.
 */
class ViewTransformWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ViewTransformWidget(QWidget* parent = nullptr);
    ~ViewTransformWidget() override;

public slots:
    void set_zoom(double factor);
    void set_angle(double radians);
    void set_flip(bool flipped);

signals:
    void zoom_in();
    void zoom_out();
    void zoom_changed(double factor);
    void angle_changed(double radians);
    void view_fit();
    void flip_view();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void forward_zoom_edit(double percent);
    void forward_angle_edit(double degrees);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
