/*
 * Sets up touch scrolling on a scroll area's viewport and watches the same viewport for mouse
 * presses and releases. A press is remembered, and a release close enough to it emits clicked.
 * Until set_target has been given an area there is no scroller, and scroll_to does nothing.
 */
#include "scroll_area_event_filter.hpp"

#include <cmath>

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QScroller>
#include <QScrollerProperties>

namespace kelvane::gui {

class ScrollAreaEventFilter::Private
{
public:
    QAbstractScrollArea* target = nullptr;
    Qt::Orientations orientations;
    QPointF press_pos;
    // Belongs to Qt, which keeps one scroller for each viewport, so it is not deleted here.
    QScroller* scroller = nullptr;
};

namespace {

// Press and release both pass through this, so the click distance is measured between whole
// pixels.
QPoint rounded(const QPointF& p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

} // namespace

ScrollAreaEventFilter::ScrollAreaEventFilter(QAbstractScrollArea* target,
                                             Qt::Orientations orientations)
    : d(std::make_unique<Private>())
{
    d->orientations = orientations;
    if ( target )
        set_target(target);
}

ScrollAreaEventFilter::~ScrollAreaEventFilter() = default;

void ScrollAreaEventFilter::set_target(QAbstractScrollArea* target)
{
    d->target = target;
    if ( !target )
        return;
    // Mouse events of a scroll area arrive at its viewport, so the filter goes there and not on
    // the area itself.
    target->viewport()->installEventFilter(this);
    d->scroller = setup_scroller(target);
    // An axis that is not allowed gets 0 as its only snap position, which brings it back there
    // after a scroll. By default this holds the horizontal axis.
    if ( !(d->orientations & Qt::Horizontal) )
        d->scroller->setSnapPositionsX({0});
    if ( !(d->orientations & Qt::Vertical) )
        d->scroller->setSnapPositionsY({0});
}

void ScrollAreaEventFilter::scroll_to(const QPointF& pos)
{
    if ( d->scroller )
        d->scroller->scrollTo(pos);
}

QScroller* ScrollAreaEventFilter::setup_scroller(QAbstractScrollArea* area)
{
    area->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    QScroller* scroller = QScroller::scroller(area->viewport());
    // This is a copy: the changes below take effect only through setScrollerProperties at the end.
    QScrollerProperties properties = scroller->scrollerProperties();
    // Distances are in metres, so a drag starts after one millimetre.
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.001);
    properties.setScrollMetric(QScrollerProperties::AxisLockThreshold, 0.66);
    properties.setScrollMetric(QScrollerProperties::ScrollingCurve,
                               QEasingCurve(QEasingCurve::OutExpo));
    properties.setScrollMetric(QScrollerProperties::DecelerationFactor, 0.05);
    properties.setScrollMetric(QScrollerProperties::MaximumVelocity, 0.635);
    properties.setScrollMetric(QScrollerProperties::SnapPositionRatio, 0.93);
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.33);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.33);
    scroller->setScrollerProperties(properties);
    return scroller;
}

bool ScrollAreaEventFilter::eventFilter(QObject* object, QEvent* event)
{
    if ( event->type() == QEvent::MouseButtonPress )
    {
        d->press_pos = rounded(static_cast<QMouseEvent*>(event)->position());
        return true;
    }
    if ( event->type() == QEvent::MouseButtonRelease )
    {
        QPoint pos = rounded(static_cast<QMouseEvent*>(event)->position());
        // The limit is exclusive: a release 3 right and 3 down of the press, about 4.2 away, is a
        // click, while 3 and 4, exactly 5 away, is not.
        if ( std::hypot(pos.x() - d->press_pos.x(), pos.y() - d->press_pos.y()) < 5 )
            emit clicked(pos);
        // The release is consumed whether or not it counted as a click, as its press was.
        return true;
    }
    return QObject::eventFilter(object, event);
}

} // namespace kelvane::gui
