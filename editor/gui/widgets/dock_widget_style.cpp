/*
 * Shifts the title of a dock to the right and draws the window icon in the strip this frees.
 */
#include "dock_widget_style.hpp"

#include <QPainter>
#include <QStyleOptionDockWidget>
#include <QWidget>

#include <algorithm>

using namespace kelvane::gui::style;

void DockWidgetStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    auto dock_option = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
    // Anything other than a dock title with an icon is drawn as the underlying style does.
    if ( !widget || element != CE_DockWidgetTitle || widget->windowIcon().isNull() || !dock_option )
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }

    QStyleOptionDockWidget copy(*dock_option);
    int margin = baseStyle()->pixelMetric(PM_DockWidgetTitleMargin);
    QRect title = subElementRect(SE_DockWidgetTitleBarText, option, widget);
    // The icon fits the title height and is centred in it: a height of 30 and a metric of 24 give
    // a 24 pixel icon with a pad of 3.
    int icon_size = std::min(pixelMetric(PM_ToolBarIconSize), title.height());
    int pad = (title.height() - icon_size) / 2;

    // Only the copy is shifted; title still comes from the original option, so the icon lands to
    // the left of the text.
    copy.rect.setLeft(copy.rect.left() + icon_size + 2 * margin);
    QProxyStyle::drawControl(CE_DockWidgetTitle, &copy, painter, widget);

    QPixmap icon =
        widget->windowIcon().pixmap(QSize(icon_size, icon_size), QIcon::Normal, QIcon::Off);
    painter->drawPixmap(QPoint(title.left() + margin + pad, title.top() + pad), icon);
}
