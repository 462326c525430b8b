/*
 * Edits two numbers side by side and can keep their ratio fixed. An edit in either box goes to
 * x_changed or y_changed, which adjusts the other box while the lock is on and then emits
 * value_changed once. Filling through the two-number set_value blocks the signals of both boxes
 * and renews the ratio.
 */
#include "spin_2d.hpp"

#include "smaller_spin_box.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

using namespace kelvane::gui;

Spin2D::Spin2D(QWidget* parent) : QWidget(parent)
{
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    spin_x = new SmallerSpinBox(this);
    spin_y = new SmallerSpinBox(this);
    for ( auto box : {spin_x, spin_y} )
    {
        box->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
        layout->addWidget(box);
    }
    connect(spin_x, &QDoubleSpinBox::valueChanged, this, &Spin2D::x_changed);
    connect(spin_y, &QDoubleSpinBox::valueChanged, this, &Spin2D::y_changed);
}

Spin2D::Spin2D(bool ratio_lock, QWidget* parent) : Spin2D(parent)
{
    if ( ratio_lock )
        enable_ratio_lock();
}

// Does nothing on a second call, so there is never more than one button. Until it is called,
// locked() is false.
void Spin2D::enable_ratio_lock()
{
    if ( lock_button )
        return;
    lock_button = new QToolButton(this);
    lock_button->setCheckable(true);
    // Sets the unlocked icon before the first click; it needs lock_button to be assigned already.
    lock_toggled(false);
    connect(lock_button, &QToolButton::clicked, this, &Spin2D::lock_toggled);
    layout()->addWidget(lock_button);
    retranslate();
}

bool Spin2D::ratio_lock() const
{
    return locked();
}

bool Spin2D::locked() const
{
    return lock_button && lock_button->isChecked();
}

void Spin2D::lock_toggled(bool checked)
{
    if ( checked )
    {
        // A zero second value has no ratio; the last one captured stays.
        if ( spin_y->value() != 0 )
            ratio = spin_x->value() / spin_y->value();
        lock_button->setIcon(QIcon::fromTheme(QStringLiteral("object-locked")));
    }
    else
    {
        lock_button->setIcon(QIcon::fromTheme(QStringLiteral("object-unlocked")));
    }
}

void Spin2D::x_changed(double v)
{
    if ( locked() && ratio != 0 )
    {
        // With a ratio of 2, entering 300 sets the other box to 150. Without the blocker that
        // change would run y_changed, which would write back to this box and emit a second signal.
        QSignalBlocker block(spin_y);
        spin_y->setValue(v / ratio);
    }
    emit value_changed();
}

void Spin2D::y_changed(double v)
{
    if ( locked() && ratio != 0 )
    {
        QSignalBlocker block(spin_x);
        spin_x->setValue(v * ratio);
    }
    emit value_changed();
}

void Spin2D::set_value(double x, double y)
{
    QSignalBlocker block_x(spin_x);
    QSignalBlocker block_y(spin_y);
    spin_x->setValue(x);
    spin_y->setValue(y);
    // Uses the arguments rather than the boxes, whose values may be rounded or clamped.
    if ( locked() && y != 0 )
        ratio = x / y;
}

void Spin2D::set_value(const QPointF& point)
{
    set_value(point.x(), point.y());
}

void Spin2D::set_value(const QSizeF& size)
{
    // The boxes keep this minimum afterwards, so a size cannot be edited below zero.
    spin_x->setMinimum(0);
    spin_y->setMinimum(0);
    set_value(size.width(), size.height());
}

// Shows a factor of 0.5 as 50%; value_vector divides by 100 again. Zero decimals round the display
// until set_decimals raises them and the value is set once more.
void Spin2D::set_value(const QVector2D& scale)
{
    for ( auto box : {spin_x, spin_y} )
    {
        box->setSuffix(tr("%"));
        box->setDecimals(0);
    }
    float x = 100 * scale.x();
    float y = 100 * scale.y();
    set_value(double(x), double(y));
}

double Spin2D::x() const
{
    return spin_x->value();
}

double Spin2D::y() const
{
    return spin_y->value();
}

QPointF Spin2D::value_point() const
{
    return QPointF(x(), y());
}

QSizeF Spin2D::value_size() const
{
    return QSizeF(x(), y());
}

QVector2D Spin2D::value_vector() const
{
    return QVector2D(float(x() / 100), float(y() / 100));
}

void Spin2D::set_decimals(int decimals)
{
    // Lowering the decimals rounds the current value, so set them before the value.
    spin_x->setDecimals(decimals);
    spin_y->setDecimals(decimals);
}

void Spin2D::retranslate()
{
    if ( lock_button )
        lock_button->setToolTip(tr("Lock Ratio"));
}

void Spin2D::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        retranslate();
}
