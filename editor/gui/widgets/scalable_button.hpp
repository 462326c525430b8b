#pragma once

#include <QToolButton>

namespace kelvane::gui {

/// A tool button that asks to be square and draws its icon 16 pixels smaller than its shorter side.
class ScalableButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace kelvane::gui
