#pragma once

#include <QProxyStyle>

namespace kelvane::gui::style {

/// Draws a dock's window icon in front of its title.
class DockWidgetStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace kelvane::gui::style
