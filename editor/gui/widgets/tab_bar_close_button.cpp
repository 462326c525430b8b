/*
 * Draws a tab's close button through the current style and turns a click on it into the tab bar's
 * own tabCloseRequested signal. The button removes nothing itself; whoever listens to the bar
 * decides what closing means. Placing and painting both take the side from the same style hint,
 * which is how a button recognises itself as the one on the current tab.
 */
#include "tab_bar_close_button.hpp"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

using namespace kelvane::gui;

namespace {

QTabBar::ButtonPosition close_side(const QTabBar* bar)
{
    return QTabBar::ButtonPosition(
        bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
}

} // namespace

TabBarCloseButton::TabBarCloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Delete Composition"));
    resize(sizeHint());
}

QSize TabBarCloseButton::sizeHint() const
{
    ensurePolished();
    int width = style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this);
    int height = style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this);
    return QSize(width, height);
}

QSize TabBarCloseButton::minimumSizeHint() const
{
    return sizeHint();
}

void TabBarCloseButton::enterEvent(QEnterEvent* event)
{
    // The hover look is worked out from underMouse() while painting, so crossing the edge needs a
    // repaint; a disabled button has no such look.
    if ( isEnabled() )
        update();
    QAbstractButton::enterEvent(event);
}

void TabBarCloseButton::leaveEvent(QEvent* event)
{
    if ( isEnabled() )
        update();
    QAbstractButton::leaveEvent(event);
}

void TabBarCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_AutoRaise;
    if ( isEnabled() && underMouse() && !isChecked() && !isDown() )
        option.state |= QStyle::State_Raised;
    if ( isChecked() )
        option.state |= QStyle::State_On;
    if ( isDown() )
        option.state |= QStyle::State_Sunken;
    if ( auto bar = qobject_cast<QTabBar*>(parentWidget()) )
    {
        // With no current tab the index is -1, tabButton() gives null and the state stays unset.
        if ( bar->tabButton(bar->currentIndex(), close_side(bar)) == this )
            option.state |= QStyle::State_Selected;
    }
    style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
}

void TabBarCloseButton::add_button(QTabBar* bar, int index)
{
    auto side = close_side(bar);
    auto button = new TabBarCloseButton(bar);
    bar->setTabButton(index, side, button);
    // The tab is looked up at click time, as tabs may have moved since the button was made.
    connect(button, &QAbstractButton::clicked, bar, [bar, button, side] {
        for ( int i = 0; i < bar->count(); i++ )
        {
            if ( bar->tabButton(i, side) == button )
            {
                emit bar->tabCloseRequested(i);
                // A slot may have removed the tab by now, so the search must not go on over a
                // changed bar.
                return;
            }
        }
    });
}
