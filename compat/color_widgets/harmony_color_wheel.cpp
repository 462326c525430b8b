/*
 * Adds markers for related hues to the ring of a ColorWheel. Each harmony is stored as a distance
 * from the wheel's own hue, so the markers and harmonyColors follow when that hue turns. Editable
 * markers can be dragged; mouse events that do not concern one go on to ColorWheel.
 */
#include "compat/color_widgets/harmony_color_wheel.hpp"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace color_widgets {

namespace {
// Brings a hue in turns into the range from 0 to 1: 1.25 becomes 0.25 and -0.25 becomes 0.75.
qreal wrap(qreal turns)
{
    return turns - std::floor(turns);
}
} // namespace

class HarmonyColorWheel::Private
{
public:
    struct Harmony
    {
        qreal hue_diff;
        bool editable;
    };

    std::vector<Harmony> harmonies;
    // Index of the harmony being dragged, -1 when none.
    int dragging = -1;
};

HarmonyColorWheel::HarmonyColorWheel(QWidget* parent)
    : ColorWheel(parent), d(std::make_unique<Private>())
{
    // The harmony colours derive from the wheel's colour, so they change whenever it does.
    connect(this, &ColorWheel::colorChanged, this, &HarmonyColorWheel::harmonyChanged);
}

HarmonyColorWheel::~HarmonyColorWheel() = default;

int HarmonyColorWheel::addHarmony(qreal hue_diff, bool editable)
{
    d->harmonies.push_back({wrap(hue_diff), editable});
    update();
    Q_EMIT harmonyChanged();
    return int(d->harmonies.size()) - 1;
}

void HarmonyColorWheel::clearHarmonies()
{
    d->harmonies.clear();
    // A drag still in progress would otherwise index the emptied list at the next move.
    d->dragging = -1;
    update();
    Q_EMIT harmonyChanged();
}

int HarmonyColorWheel::harmonyCount() const
{
    return int(d->harmonies.size());
}

qreal HarmonyColorWheel::harmonyHueDiff(int index) const
{
    return index >= 0 && index < harmonyCount() ? d->harmonies[index].hue_diff : 0;
}

// The wheel's own colour comes first, then the harmonies in the order they were added, with the
// same saturation, value and alpha. Hue 0.9 with a difference of 0.25 wraps to 0.15.
QList<QColor> HarmonyColorWheel::harmonyColors() const
{
    QList<QColor> colors{color()};
    for ( const auto& harmony : d->harmonies )
    {
        QColor shifted = color().toHsv();
        shifted.setHsvF(wrap(hue() + harmony.hue_diff), shifted.hsvSaturationF(), shifted.valueF(),
                        shifted.alphaF());
        colors.push_back(shifted.toRgb());
    }
    return colors;
}

void HarmonyColorWheel::paintEvent(QPaintEvent* event)
{
    // The wheel is painted first so the markers lie on top.
    ColorWheel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal radius = qMax(3.0, (outerRadius() - innerRadius()) / 2 - 3);
    for ( const auto& harmony : d->harmonies )
    {
        QPointF at = ringPoint(wrap(hue() + harmony.hue_diff));
        painter.setPen(QPen(Qt::black, harmony.editable ? 2 : 1));
        painter.setBrush(harmony.editable ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        painter.drawEllipse(at, radius, radius);
    }
}

void HarmonyColorWheel::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() == Qt::LeftButton )
    {
        qreal reach = (outerRadius() - innerRadius()) / 2;
        for ( int i = 0; i < harmonyCount(); i++ )
        {
            const auto& harmony = d->harmonies[i];
            QPointF at = ringPoint(wrap(hue() + harmony.hue_diff));
            // Where markers overlap, the editable one added first is taken.
            if ( harmony.editable && QLineF(at, event->position()).length() <= reach )
            {
                d->dragging = i;
                event->accept();
                return;
            }
        }
    }
    ColorWheel::mousePressEvent(event);
}

void HarmonyColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    if ( d->dragging < 0 )
    {
        ColorWheel::mouseMoveEvent(event);
        return;
    }
    // The base hue stays put. With it at 0.9 and the pointer at 0.1, -0.8 wraps to 0.2.
    d->harmonies[d->dragging].hue_diff = wrap(hueAt(event->position()) - hue());
    update();
    Q_EMIT harmonyChanged();
    event->accept();
}

void HarmonyColorWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if ( d->dragging < 0 )
    {
        ColorWheel::mouseReleaseEvent(event);
        return;
    }
    // Applies the release point while the drag is still active; with dragging already -1 the event
    // would go to ColorWheel.
    mouseMoveEvent(event);
    d->dragging = -1;
    Q_EMIT editingFinished();
}

} // namespace color_widgets
