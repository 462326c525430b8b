/*
 * Provides spin boxes for real and whole numbers that ask for a fixed compact width instead of one
 * derived from their range. Both constructors and both size hints take the width from
 * get_spin_size, while the height still comes from the Qt base class.
 */
#include "smaller_spin_box.hpp"

#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <atomic>

using namespace kelvane::gui;

namespace {

// Zero means not measured yet.
std::atomic<int> cached_spin_size{0};

} // namespace

int SmallerSpinBox::get_spin_size(const QAbstractSpinBox* box)
{
    if ( int cached = cached_spin_size.load() )
        return cached;

    // Every compact box of the run shares one width, so it is measured only once.
    int content_width =
        std::max(0, box->fontMetrics().horizontalAdvance(QStringLiteral("999.99"))) + 2;
    QSize content(content_width, box->height());

    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                         QStyle::SC_SpinBoxEditField;
    option.frame = box->hasFrame();
    // The style adds the frame and the arrow buttons to the text width, so the result fits the
    // current platform style.
    int width = box->style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, box).width();
    cached_spin_size.store(width);
    return width;
}

SmallerSpinBox::SmallerSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    // Replaces Qt's default range of 0 to 99.99, which would clamp negative and larger values.
    setRange(-999999.99, 999999.99);
    setDecimals(2);
    setValue(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    resize(get_spin_size(this), QDoubleSpinBox::sizeHint().height());
}

QSize SmallerSpinBox::sizeHint() const
{
    return QSize(get_spin_size(this), QDoubleSpinBox::sizeHint().height());
}

SmallerSpinBoxInt::SmallerSpinBoxInt(QWidget* parent) : QSpinBox(parent)
{
    setRange(-999999, 999999);
    setValue(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    resize(SmallerSpinBox::get_spin_size(this), QSpinBox::sizeHint().height());
}

QSize SmallerSpinBoxInt::sizeHint() const
{
    return QSize(SmallerSpinBox::get_spin_size(this), QSpinBox::sizeHint().height());
}
