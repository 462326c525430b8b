#pragma once

#include <QAbstractButton>

class QTabBar;

namespace kelvane::gui {

/// A small close button for a tab of any QTabBar.
class TabBarCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TabBarCloseButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Puts a close button on tab @p index of @p bar; a click asks the bar to close that tab.
    static void add_button(QTabBar* bar, int index);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelvane::gui
