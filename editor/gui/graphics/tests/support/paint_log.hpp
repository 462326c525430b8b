#pragma once

#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

namespace kelvane::gui::graphics::test {

/// Notes the regions a widget paints, once installed as its event filter.
class PaintLog : public QObject
{
public:
    std::vector<QRegion> painted;

    /// Runs step, then the event loop until the widget paints; the region it painted, or an
    /// empty one when it did not within ten seconds.
    template <class Step>
    QRegion painted_after(Step step)
    {
        const std::size_t before = painted.size();
        step();
        QDeadlineTimer deadline(10000);
        while ( painted.size() == before && !deadline.hasExpired() )
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return painted.size() > before ? painted.back() : QRegion();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ( event->type() == QEvent::Paint )
            painted.push_back(static_cast<QPaintEvent*>(event)->region());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace kelvane::gui::graphics::test
