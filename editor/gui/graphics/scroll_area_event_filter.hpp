#pragma once

#include <memory>

#include <QObject>
#include <QPoint>

class QAbstractScrollArea;
class QScroller;

namespace kelvane::gui {

/**
 * Kinetic touch scrolling of a scroll area along the allowed axes, and short clicks on its
 * viewport reported as clicked(QPoint). The viewport's widgets see no mouse clicks.
 */
class ScrollAreaEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit ScrollAreaEventFilter(QAbstractScrollArea* target = nullptr,
                                   Qt::Orientations orientations = Qt::Vertical);
    ~ScrollAreaEventFilter() override;

    void set_target(QAbstractScrollArea* target);
    void scroll_to(const QPointF& pos);
    static QScroller* setup_scroller(QAbstractScrollArea* area);

signals:
    void clicked(QPoint pos);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
