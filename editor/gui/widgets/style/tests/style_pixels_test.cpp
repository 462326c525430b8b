// What the style widgets paint, read back from grab() on a real X display.
#include "editor/gui/widgets/scalable_button.hpp"
#include "editor/gui/widgets/style/shape_style_preview_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/widgets/tests/red_pixels.hpp"
#include "style_fixture.hpp"
#include "xvfb_display.hpp"

#include <QImage>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace kelvane;

TEST(StylePixelsTest, StrokeCaretKeepsItsMargin)
{
    REQUIRE_XVFB();
    style_test::register_tool_settings();
    gui::StrokeStyleWidget widget;
    widget.set_color(Qt::red);
    widget.set_stroke_width(10);
    widget.resize(300, 500);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    QRect frame = widget.findChild<QWidget*>("frame")->geometry();
    ASSERT_GE(frame.height(), 64);
    QImage image = widget.grab().toImage().copy(frame);
    QRect red = red_extent(image);
    ASSERT_FALSE(red.isEmpty());

    // Round caps and join reach half the width past the caret's corners, which sit
    // 10 * sqrt(2) / 2 + 6 = 13.07 pixels inside the frame.
    const double margin = 10 * std::sqrt(2) * 0.5 + 6;
    const double reach = margin - 5;
    EXPECT_NEAR(red.left(), reach, 1.5);
    EXPECT_NEAR(frame.width() - 1 - red.right(), reach, 1.5);
    EXPECT_NEAR(red.top(), reach, 1.5);
    EXPECT_NEAR(frame.height() - 1 - red.bottom(), reach, 1.5);

    // Ends and apex are on the line; the middle of the base is not.
    auto at = [&](double x, double y) { return image.pixelColor(int(x), int(y)); };
    EXPECT_EQ(at(margin, frame.height() - margin), QColor(Qt::red));
    EXPECT_EQ(at(frame.width() - margin, frame.height() - margin), QColor(Qt::red));
    EXPECT_EQ(at(frame.width() / 2.0, margin), QColor(Qt::red));
    EXPECT_NE(at(frame.width() / 2.0, frame.height() - margin), QColor(Qt::red));
}

TEST(StylePixelsTest, StylePreviewInsetFollowsTheWidth)
{
    REQUIRE_XVFB();
    struct Case
    {
        QSize size;
        int inset;
    };
    for ( Case c : {Case{{25, 25}, 5}, Case{{24, 30}, 4}} )
    {
        gui::ShapeStylePreviewWidget preview;
        preview.set_stroke_color(Qt::red);
        preview.set_fill_color(Qt::blue);
        preview.setFixedSize(c.size);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QImage image = preview.grab().toImage();
        ASSERT_EQ(image.size(), c.size);
        int w = c.size.width(), h = c.size.height(), g = c.inset;
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(g - 1, g - 1), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(g, g), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(w - g - 1, h - g - 1), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(w - g, h - g), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(w - 1, h - 1), QColor(Qt::red));
        EXPECT_EQ(red_extent(image), QRect(0, 0, w, h)) << w;
    }
}

TEST(StylePixelsTest, StylePreviewBrushesAndTransparency)
{
    REQUIRE_XVFB();
    style_test::StyledDocument doc;
    gui::ShapeStylePreviewWidget preview;
    preview.setFixedSize(50, 50);
    preview.set_stroke_color(Qt::red);
    preview.set_fill_color(QColor(0, 0, 255, 128));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

    auto inner_colours = [&] {
        QImage image = preview.grab().toImage();
        QSet<QRgb> colours;
        for ( int y = 10; y < 40; y++ )
            for ( int x = 10; x < 40; x++ )
                colours.insert(image.pixel(x, y));
        return colours;
    };
    // The checkerboard shows through a half-transparent fill: two shades of blue.
    EXPECT_EQ(inner_colours().size(), 2);

    // A gradient asset is laid out on the inner square: red on its left, blue on its right.
    auto gradient = std::make_unique<model::Gradient>(&doc.document);
    gradient->colors.set(doc.colors);
    gradient->start_point.set(QPointF(0, 0));
    gradient->end_point.set(QPointF(1, 0));
    preview.fill_style = gradient.get();
    preview.update();
    QImage image = preview.grab().toImage();
    EXPECT_GT(image.pixelColor(11, 25).red(), 200);
    EXPECT_GT(image.pixelColor(38, 25).blue(), 200);

    // Once the asset is gone the plain colour is back.
    gradient.reset();
    EXPECT_EQ(preview.fill_style, nullptr);
    preview.set_fill_color(Qt::green);
    image = preview.grab().toImage();
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::green));
}

TEST(StylePixelsTest, ScalableButtonIcon)
{
    REQUIRE_XVFB();
    gui::ScalableButton button;
    button.setIcon(red_icon());
    button.resize(48, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EXPECT_EQ(red_extent(button.grab().toImage()).size(), QSize(24, 24));
}
