/*
 * Draws a hue ring around a triangle or square and turns mouse and key input into a colour. The
 * state is kept as hue, saturation, value (or lightness) and alpha, not as a QColor, so the hue
 * survives while the colour is grey. Painting maps components to a point in the inner shape, and
 * dragging maps a point back to components, both through the same local coordinates and transform,
 * so the two directions must stay inverse to each other. Colour edits run through change_color,
 * which repaints and emits colorChanged only if the resulting colour differs; user input also
 * emits colorSelected.
 */
#include "compat/color_widgets/color_wheel.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <array>
#include <cmath>

namespace color_widgets {

namespace {

// Twice the signed area of the triangle spanned by the two vectors; the sign tells on which side
// of a the vector b lies.
qreal cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Projects p onto the line and clamps the position to the segment's ends. If both ends coincide,
// the result is a, without a division by zero.
QPointF closest_on_segment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    QPointF ab = b - a;
    qreal len2 = QPointF::dotProduct(ab, ab);
    qreal t = len2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / len2, 1.0) : 0;
    return a + ab * t;
}

// Weights of a point relative to the triangle's hue, white and black corners. They add up to 1,
// and a negative weight means the point lies beyond the edge opposite that corner.
struct Barycentric
{
    qreal a, b, c;
};

} // namespace

class ColorWheel::Private
{
public:
    // The part that took the press. It stays fixed until the release, so a drag begun on the ring
    // keeps changing the hue even when the pointer crosses the inner shape.
    enum class Drag
    {
        None,
        Ring,
        Inner
    };

    explicit Private(ColorWheel* wheel) : wheel(wheel) {}

    QColor color() const
    {
        // Callers compare colours with ==, which also compares the colour model: hand out RGB.
        if ( space == ColorHSL )
            return QColor::fromHslF(hue, sat, val, alpha).toRgb();
        return QColor::fromHsvF(hue, sat, val, alpha).toRgb();
    }

    // Splits a colour into components of the current colour space, so space must be set before the
    // call. A grey has no hue of its own and leaves the stored one alone.
    void read_color(const QColor& color)
    {
        hue = utils::hue_or(color, hue);
        if ( space == ColorHSL )
        {
            sat = qMax(0.0, color.hslSaturationF());
            val = color.lightnessF();
        }
        else
        {
            sat = qMax(0.0, color.hsvSaturationF());
            val = color.valueF();
        }
        alpha = color.alphaF();
    }

    // Leaves a gap of 5% of the inner radius between the shape and the ring.
    qreal inner_extent() const { return wheel->innerRadius() * 0.95; }

    QTransform inner_transform() const
    {
        QTransform transform;
        QPointF center = wheel->wheelCenter();
        transform.translate(center.x(), center.y());
        // Qt turns clockwise for positive angles while hue runs counterclockwise on the ring,
        // hence the minus sign. At hue 0.25 the hue corner turns from the right to the top, next
        // to its colour on the ring.
        if ( rotating )
            transform.rotate(-hue * 360);
        return transform;
    }

    // The triangle's corners in local coordinates: hue, white, black.
    std::array<QPointF, 3> triangle() const
    {
        qreal r = inner_extent();
        auto corner = [r](qreal degrees) {
            qreal rad = qDegreesToRadians(degrees);
            // The y axis points down, so sine is negated: before rotation the hue corner is at the
            // right, white at the upper left and black at the lower left.
            return QPointF(r * qCos(rad), -r * qSin(rad));
        };
        return {corner(0), corner(120), corner(240)};
    }

    // Half the side of the square whose corners touch the circle of radius inner_extent: 100 gives
    // about 70.7.
    qreal square_half() const { return inner_extent() / M_SQRT2; }

    // Each weight is the area of the triangle formed by p and the two other corners, divided by
    // the whole area; the centre gives a third each. The corner order must match in all the
    // products, or the signs no longer tell inside from outside.
    Barycentric barycentric(const QPointF& p) const
    {
        auto [A, B, C] = triangle();
        qreal area = cross(B - A, C - A);
        qreal a = cross(B - p, C - p) / area;
        qreal b = cross(C - p, A - p) / area;
        qreal c = 1 - a - b;
        return {a, b, c};
    }

    // Saturation and value (or lightness) at a local point, the point pulled into the shape.
    std::pair<qreal, qreal> components_at(QPointF p) const
    {
        if ( shape == ShapeSquare )
        {
            qreal half = square_half();
            // Saturation grows to the right and value upwards: with half = 70, the point (0, -35)
            // gives 0.5 and 105 / 140 = 0.75.
            qreal s = qBound(0.0, (p.x() + half) / (2 * half), 1.0);
            qreal v = qBound(0.0, (half - p.y()) / (2 * half), 1.0);
            return {s, v};
        }
        Barycentric w = barycentric(p);
        if ( w.a < 0 || w.b < 0 || w.c < 0 )
        {
            // Outside the triangle the nearest point on its three edges is used, so a drag beyond
            // it slides along the border. The clamp afterwards removes tiny negative weights left
            // by rounding.
            auto [A, B, C] = triangle();
            QPointF best = closest_on_segment(p, A, B);
            for ( QPointF q : {closest_on_segment(p, B, C), closest_on_segment(p, C, A)} )
                if ( QLineF(p, q).length() < QLineF(p, best).length() )
                    best = q;
            w = barycentric(best);
            w = {qMax(0.0, w.a), qMax(0.0, w.b), qMax(0.0, w.c)};
        }
        if ( space == ColorHSL )
        {
            // White adds full lightness and the hue corner half. Weights 0.5, 0.25, 0.25 give
            // lightness 0.5 and saturation 0.5 / 1 = 0.5. At pure white or black the denominator
            // is 0 and saturation is set to 0.
            qreal l = qBound(0.0, w.b + w.a / 2, 1.0);
            qreal denom = 1 - qAbs(2 * l - 1);
            return {denom > 0 ? qBound(0.0, w.a / denom, 1.0) : 0.0, l};
        }
        // In HSV the hue and white corners both have full value, so the same weights 0.5, 0.25,
        // 0.25 give value 0.75 and saturation 0.5 / 0.75, about 0.67. Black has value 0 and takes
        // saturation 0.
        qreal v = qBound(0.0, w.a + w.b, 1.0);
        return {v > 0 ? qBound(0.0, w.a / v, 1.0) : 0.0, v};
    }

    // The local point showing a saturation and value (or lightness).
    QPointF point_for(qreal s, qreal v) const
    {
        if ( shape == ShapeSquare )
        {
            qreal half = square_half();
            return {-half + s * 2 * half, half - v * 2 * half};
        }
        // Inverts the formulas in components_at: HSL saturation 0.5 and lightness 0.5 give a =
        // 0.5, b = 0.25 and c = 0.25 again. A change to one side needs the matching change to the
        // other, or the selector circle drifts from the pointer.
        qreal a, b;
        if ( space == ColorHSL )
        {
            a = s * (1 - qAbs(2 * v - 1));
            b = v - a / 2;
        }
        else
        {
            a = s * v;
            b = v - a;
        }
        qreal c = 1 - a - b;
        auto [A, B, C] = triangle();
        return A * a + B * b + C * c;
    }

    QColor color_for(qreal s, qreal v) const
    {
        if ( space == ColorHSL )
            return QColor::fromHslF(hue, s, v);
        return QColor::fromHsvF(hue, s, v);
    }

    // Returns the cached picture of the inner shape and redraws it only when size, hue, shape or
    // colour space differ. Saturation and value are not part of the key, so dragging inside the
    // shape reuses the image.
    const QImage& inner_image()
    {
        qreal bound = shape == ShapeSquare ? square_half() : inner_extent();
        int size = qMax(1, qCeil(2 * bound));
        if ( image.width() == size && image_hue == hue && image_shape == shape &&
             image_space == space )
            return image;
        image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for ( int y = 0; y < size; y++ )
        {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for ( int x = 0; x < size; x++ )
            {
                // Samples the pixel's centre and moves the origin to the image's middle: with
                // bound 50, columns 0 and 99 become -49.5 and 49.5.
                QPointF p(x + 0.5 - bound, y + 0.5 - bound);
                if ( shape == ShapeTriangle )
                {
                    Barycentric w = barycentric(p);
                    // The small tolerance keeps a thin rim just outside the edges, whose colours
                    // components_at pulls back onto the border. The other pixels outside stay
                    // transparent.
                    if ( w.a < -0.01 || w.b < -0.01 || w.c < -0.01 )
                        continue;
                }
                auto [s, v] = components_at(p);
                line[x] = color_for(s, v).rgba();
            }
        }
        image_hue = hue;
        image_shape = shape;
        image_space = space;
        return image;
    }

    ColorWheel* wheel;
    qreal hue = 0;
    qreal sat = 0;
    // Value in HSV, lightness in HSL.
    qreal val = 0;
    qreal alpha = 1;
    unsigned wheel_width = 20;
    ShapeEnum shape = ShapeTriangle;
    bool rotating = true;
    ColorSpaceEnum space = ColorHSV;
    Drag drag = Drag::None;

    // The cache and the key it was drawn for. A null image has width 0, which never equals the
    // requested size of at least 1, so it forces a redraw.
    QImage image;
    qreal image_hue = -1;
    ShapeEnum image_shape = ShapeTriangle;
    ColorSpaceEnum image_space = ColorHSV;
};

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    // Accepts focus by click and by Tab, which the arrow keys in keyPressEvent depend on.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ColorWheel::~ColorWheel() = default;

QColor ColorWheel::color() const
{
    return d->color();
}
qreal ColorWheel::hue() const
{
    return d->hue;
}
qreal ColorWheel::saturation() const
{
    return d->sat;
}
qreal ColorWheel::value() const
{
    return d->val;
}
unsigned ColorWheel::wheelWidth() const
{
    return d->wheel_width;
}
ColorWheel::ShapeEnum ColorWheel::selectorShape() const
{
    return d->shape;
}
bool ColorWheel::rotatingSelector() const
{
    return d->rotating;
}
ColorWheel::ColorSpaceEnum ColorWheel::colorSpace() const
{
    return d->space;
}

QSize ColorWheel::sizeHint() const
{
    return {192, 192};
}

void ColorWheel::setColor(const QColor& color)
{
    if ( !color.isValid() )
        return;
    utils::change_color(this, [&] { d->read_color(color); });
}

// On a grey the stored hue moves and the wheel repaints, but the colour stays equal, so
// colorChanged is not emitted.
void ColorWheel::setHue(qreal hue)
{
    utils::change_color(this, [&] { d->hue = qBound(0.0, hue, 1.0); });
}

void ColorWheel::setSaturation(qreal saturation)
{
    utils::change_color(this, [&] { d->sat = qBound(0.0, saturation, 1.0); });
}

void ColorWheel::setValue(qreal value)
{
    utils::change_color(this, [&] { d->val = qBound(0.0, value, 1.0); });
}

void ColorWheel::setWheelWidth(unsigned width)
{
    d->wheel_width = width;
    update();
    Q_EMIT wheelWidthChanged(width);
}

void ColorWheel::setSelectorShape(ShapeEnum shape)
{
    d->shape = shape;
    update();
    Q_EMIT selectorShapeChanged(shape);
}

void ColorWheel::setRotatingSelector(bool rotating)
{
    d->rotating = rotating;
    update();
    Q_EMIT rotatingSelectorChanged(rotating);
}

void ColorWheel::setColorSpace(ColorSpaceEnum space)
{
    if ( space == d->space )
        return;
    // Read before the switch, because the stored numbers mean something else in the other space:
    // pure red is saturation 1, value 1 in HSV but saturation 1, lightness 0.5 in HSL.
    QColor current = d->color();
    d->space = space;
    d->read_color(current);
    update();
    Q_EMIT colorSpaceChanged(space);
}

QPointF ColorWheel::wheelCenter() const
{
    return QRectF(rect()).center();
}

qreal ColorWheel::outerRadius() const
{
    return qMax(1, qMin(width(), height())) / 2.0 - 1;
}

qreal ColorWheel::innerRadius() const
{
    qreal outer = outerRadius();
    // The ring takes at most half the outer radius, so the inner shape keeps room. A 192 pixel
    // widget has outer radius 95: width 20 gives 75, width 80 gives 47.5.
    return outer - qMin<qreal>(d->wheel_width, outer / 2);
}

qreal ColorWheel::hueAt(const QPointF& pos) const
{
    QPointF delta = pos - wheelCenter();
    // Negating y makes angles run counterclockwise from the right. Straight up gives 0.25;
    // straight down gives a negative angle, which the full turn added below brings to 0.75.
    qreal angle = qAtan2(-delta.y(), delta.x());
    if ( angle < 0 )
        angle += 2 * M_PI;
    return angle / (2 * M_PI);
}

QPointF ColorWheel::ringPoint(qreal hue) const
{
    qreal radius = (outerRadius() + innerRadius()) / 2;
    qreal angle = hue * 2 * M_PI;
    return wheelCenter() + QPointF(radius * qCos(angle), -radius * qSin(angle));
}

// colorSelected follows even if the colour did not change, and comes after any colorChanged.
void ColorWheel::selectHue(qreal hue)
{
    setHue(hue);
    Q_EMIT colorSelected(color());
}

void ColorWheel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPointF center = wheelCenter();

    QConicalGradient ring(center, 0);
    // Seven stops for six colour steps: the last one returns to hue 0, so the ring closes on red
    // without a seam.
    for ( int i = 0; i <= 6; i++ )
        ring.setColorAt(i / 6.0, QColor::fromHsvF(i == 6 ? 0.0 : i / 6.0, 1, 1));
    QPainterPath path;
    path.addEllipse(center, outerRadius(), outerRadius());
    // With the path's default odd-even filling, the second circle cuts a hole in the first and
    // leaves the ring.
    path.addEllipse(center, innerRadius(), innerRadius());
    painter.fillPath(path, ring);

    painter.save();
    painter.setTransform(d->inner_transform());
    qreal bound = d->shape == ShapeSquare ? d->square_half() : d->inner_extent();
    painter.drawImage(QPointF(-bound, -bound), d->inner_image());
    QPointF selector = d->point_for(d->sat, d->val);
    QColor opaque = d->color();
    // contrast_color answers black for low alpha, so alpha is removed to let lightness decide.
    opaque.setAlpha(255);
    painter.setPen(QPen(utils::contrast_color(opaque), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(selector, 5, 5);
    painter.restore();

    // Fits the marker inside the ring, with a minimum of 3: radii 95 and 75 give 20 / 2 - 1 = 9.
    qreal marker = qMax(3.0, (outerRadius() - innerRadius()) / 2 - 1);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(ringPoint(d->hue), marker, marker);
}

void ColorWheel::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
    {
        QWidget::mousePressEvent(event);
        return;
    }
    QPointF pos = event->position();
    qreal distance = QLineF(pos, wheelCenter()).length();
    if ( distance > outerRadius() )
    {
        event->ignore();
        return;
    }
    // Anything within the inner radius counts as the inner shape, including the space around it,
    // since components_at pulls such points in. The move handler then runs at once, so a plain
    // click already picks a colour.
    d->drag = distance >= innerRadius() ? Private::Drag::Ring : Private::Drag::Inner;
    mouseMoveEvent(event);
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    QPointF pos = event->position();
    switch ( d->drag )
    {
        case Private::Drag::None:
            QWidget::mouseMoveEvent(event);
            return;
        case Private::Drag::Ring:
            selectHue(hueAt(pos));
            break;
        case Private::Drag::Inner:
        {
            // Named copies: clang 14 cannot capture structured bindings in a lambda.
            const auto components = d->components_at(d->inner_transform().inverted().map(pos));
            // Both components change in one step, so listeners get at most one colorChanged and no
            // half-updated colour.
            utils::change_color(this, [&] {
                d->sat = components.first;
                d->val = components.second;
            });
            Q_EMIT colorSelected(color());
            break;
        }
    }
    event->accept();
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton || d->drag == Private::Drag::None )
    {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Handles the final position while the drag is still set; resetting it first would make the
    // move handler ignore the point.
    mouseMoveEvent(event);
    d->drag = Private::Drag::None;
    event->accept();
    Q_EMIT editingFinished();
}

void ColorWheel::keyPressEvent(QKeyEvent* event)
{
    qreal hue_step = 0, value_step = 0;
    switch ( event->key() )
    {
        case Qt::Key_Left:
            hue_step = -1.0 / 360;
            break;
        case Qt::Key_Right:
            hue_step = 1.0 / 360;
            break;
        case Qt::Key_Up:
            value_step = 0.01;
            break;
        case Qt::Key_Down:
            value_step = -0.01;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    utils::change_color(this, [&] {
        // Adding 1 keeps fmod's argument positive, so a step left from hue 0 wraps to 359/360.
        // Value stops at its limits instead of wrapping.
        d->hue = std::fmod(d->hue + hue_step + 1, 1.0);
        d->val = qBound(0.0, d->val + value_step, 1.0);
    });
    Q_EMIT colorSelected(color());
    Q_EMIT editingFinished();
}

void ColorWheel::resizeEvent(QResizeEvent* event)
{
    d->image = QImage();
    QWidget::resizeEvent(event);
}

} // namespace color_widgets
