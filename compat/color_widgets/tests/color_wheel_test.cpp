/*
 * Checks the colour wheel by pressing and dragging at computed points: on the outer ring for the
 * hue, and in the middle for saturation and value. The points hold for a wheel of 200 x 200
 * pixels, so tests that use the mouse show it at that size first. User edits report colorSelected
 * and end with editingFinished, while setColor reports a plain change.
 */
#include "compat/color_widgets/color_wheel.hpp"

#include "widget_test_support.hpp"

#include <QtMath>

using namespace color_widgets;

namespace {

// At 200 x 200 the ring runs from radius 79 to 99 around (100, 100).
constexpr int wheel_size = 200;

// Gives the pixel for a hue from 0 to 1, on radius 89, midway between the ring's edges. Hue 0 is
// at (189, 100) and 0.25 at (100, 11); the sine is subtracted because y grows downwards on screen.
QPoint ring_point(qreal hue)
{
    qreal angle = hue * 2 * M_PI;
    return QPointF(100 + 89 * qCos(angle), 100 - 89 * qSin(angle)).toPoint();
}

} // namespace

TEST(ColorWheel, DragSelectsThenFinishesAndSetColorDoesNeither)
{
    ColorWheel wheel;
    show_at(wheel, {wheel_size, wheel_size});
    SignalLog log;
    log.watch(&wheel, &ColorWheel::colorSelected, "selected");
    log.watch(&wheel, &ColorWheel::editingFinished, "finished");
    QSignalSpy changed(&wheel, &ColorWheel::colorChanged);

    wheel.setColor(QColor(10, 200, 30));
    EXPECT_TRUE(log.names.isEmpty());
    EXPECT_EQ(changed.size(), 1);

    drag(&wheel, {ring_point(0.0), ring_point(0.1), ring_point(0.2)});
    ASSERT_GE(log.names.size(), 2);
    EXPECT_EQ(log.names.back(), "finished");
    EXPECT_EQ(log.names.count("finished"), 1);
    EXPECT_EQ(log.names.front(), "selected");
    // The tolerance covers rounding to whole pixels: one pixel at radius 89 is about 0.002 of a
    // turn.
    EXPECT_NEAR(wheel.hue(), 0.2, 0.01);
    EXPECT_GT(changed.size(), 1);

    // The arrow keys are a user edit too: one step of hue, then finished.
    log.names.clear();
    qreal hue = wheel.hue();
    QTest::keyClick(&wheel, Qt::Key_Right);
    EXPECT_EQ(log.names, (QStringList{"selected", "finished"}));
    EXPECT_NEAR(wheel.hue(), hue + 1.0 / 360, 1e-6);
}

// The centre of the triangle is the mean of the pure hue, white and black. Its largest channel is
// 2/3 and its smallest 1/3, so HSV gives saturation (2/3 - 1/3) / (2/3) = 0.5 and value 2/3, while
// HSL gives lightness 0.5 and saturation 1/3. The centre of the square is half of both axes.
TEST(ColorWheel, InnerShapePicksByColorSpace)
{
    struct Case
    {
        ColorWheel::ShapeEnum shape;
        ColorWheel::ColorSpaceEnum space;
        qreal saturation, value; // at the centre of the wheel
    };
    const std::vector<Case> cases = {
        {ColorWheel::ShapeSquare, ColorWheel::ColorHSV, 0.5, 0.5},
        {ColorWheel::ShapeSquare, ColorWheel::ColorHSL, 0.5, 0.5},
        {ColorWheel::ShapeTriangle, ColorWheel::ColorHSV, 0.5, 2.0 / 3},
        {ColorWheel::ShapeTriangle, ColorWheel::ColorHSL, 1.0 / 3, 0.5},
    };
    for ( const auto& c : cases )
    {
        ColorWheel wheel;
        wheel.setSelectorShape(c.shape);
        wheel.setRotatingSelector(false);
        wheel.setColorSpace(c.space);
        show_at(wheel, {wheel_size, wheel_size});
        // A path of one point is a press and a release on the ring. It sets the hue before the spy
        // exists, so the count below covers the inner click alone.
        drag(&wheel, {ring_point(1.0 / 3)});
        EXPECT_NEAR(wheel.hue(), 1.0 / 3, 0.01);
        QSignalSpy selected(&wheel, &ColorWheel::colorSelected);
        QTest::mouseClick(&wheel, Qt::LeftButton, {}, {100, 100});
        EXPECT_EQ(selected.size(), 2) << "press and release each pick";
        EXPECT_NEAR(wheel.saturation(), c.saturation, 0.02) << c.shape << c.space;
        EXPECT_NEAR(wheel.value(), c.value, 0.02) << c.shape << c.space;

        // In HSL mode value() holds the lightness, so it must go into the matching constructor.
        QColor expected = c.space == ColorWheel::ColorHSV
                              ? QColor::fromHsvF(1.0 / 3, wheel.saturation(), wheel.value())
                              : QColor::fromHslF(1.0 / 3, wheel.saturation(), wheel.value());
        EXPECT_TRUE(near_color(wheel.color(), expected, 3));

        // The wheel shows what it picked: ring red on the right, the picked colour in the middle
        // (a few pixels off the selector's ring).
        QImage image = wheel.grab().toImage();
        EXPECT_TRUE(near_color(image.pixelColor(ring_point(0.0)), Qt::red, 30));
        EXPECT_TRUE(near_color(image.pixelColor(ring_point(0.5)), Qt::cyan, 30));
        EXPECT_TRUE(near_color(image.pixelColor(110, 100), expected, 30))
            << image.pixelColor(110, 100).name().toStdString() << " "
            << expected.name().toStdString();
    }
}

TEST(ColorWheel, GreysKeepTheirHueAndAlphaIsKept)
{
    ColorWheel wheel;
    wheel.setColor(QColor::fromHsv(200, 255, 255, 100));
    wheel.setColor(QColor(128, 128, 128, 100));
    EXPECT_NEAR(wheel.hue(), 200 / 360.0, 0.01);
    EXPECT_EQ(wheel.color().alpha(), 100);
    // rgb() drops the alpha, which is why alpha has its own check above.
    EXPECT_EQ(wheel.color().rgb(), QColor(128, 128, 128).rgb());
}
