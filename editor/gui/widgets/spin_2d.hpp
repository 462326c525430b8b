#pragma once

#include <QPointF>
#include <QSizeF>
#include <QVector2D>
#include <QWidget>

class QToolButton;

namespace kelvane::gui {

class SmallerSpinBox;

/// Two compact spin boxes editing a point, a size or a scale, with an optional ratio lock.
class Spin2D : public QWidget
{
    Q_OBJECT

public:
    explicit Spin2D(QWidget* parent = nullptr);
    explicit Spin2D(bool ratio_lock, QWidget* parent = nullptr);

    void enable_ratio_lock();
    bool ratio_lock() const;

    void set_value(double x, double y);
    void set_value(const QPointF& point);
    void set_value(const QSizeF& size);
    void set_value(const QVector2D& scale);

    double x() const;
    double y() const;
    QPointF value_point() const;
    QSizeF value_size() const;
    QVector2D value_vector() const;

    void set_decimals(int decimals);
    void retranslate();

    SmallerSpinBox* spin_box_x() const { return spin_x; }
    SmallerSpinBox* spin_box_y() const { return spin_y; }
    QToolButton* ratio_lock_button() const { return lock_button; }

signals:
    void value_changed();

private slots:
    void lock_toggled(bool checked);
    void x_changed(double v);
    void y_changed(double v);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool locked() const;

    double ratio = 1.0;
    SmallerSpinBox* spin_x;
    SmallerSpinBox* spin_y;
    QToolButton* lock_button = nullptr;
};

} // namespace kelvane::gui
