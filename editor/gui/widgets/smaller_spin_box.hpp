#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace kelvane::gui {

/// A double spin box just wide enough for "999.99", so property editors and docks stay narrow.
class SmallerSpinBox : public QDoubleSpinBox
{
public:
    explicit SmallerSpinBox(QWidget* parent = nullptr);

    /// The compact width, measured once per run by the first box that asks and then cached.
    static int get_spin_size(const QAbstractSpinBox* box);

    QSize sizeHint() const override;
};

/// The integer counterpart of SmallerSpinBox, sharing its compact width.
class SmallerSpinBoxInt : public QSpinBox
{
public:
    explicit SmallerSpinBoxInt(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace kelvane::gui
