#pragma once

#include <QTabBar>

namespace kelvane::gui {

/// A tab bar that reports right clicks on a tab and closes tabs on a middle click.
class ClickableTabBar : public QTabBar
{
    Q_OBJECT

public:
    using QTabBar::QTabBar;

signals:
    void context_menu_requested(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace kelvane::gui
