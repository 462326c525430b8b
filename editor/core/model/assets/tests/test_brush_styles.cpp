/*
 * Checks the brush assets of a document: a plain colour, a list of gradient stops and a gradient
 * that refers to such a list. Each test builds its own Document, makes the asset through
 * document.assets() and reads results back as Qt brushes, stops or signal counts. Edits go onto
 * the document's undo stack, so undoing them must restore the earlier stops or the removed asset.
 * The last test ties the types together: a change in the stops has to reach the gradient's own
 * listeners while it uses them, and no longer once it lets go.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/core/model/assets/asset_lists.hpp"

using namespace kelvane::model;

TEST(NamedColor, BrushIconAndKeyframes)
{
    Document document;
    NamedColor* color = document.assets()->add_color(Qt::black);
    EXPECT_EQ(color->brush_style(0), QBrush(QColor(0, 0, 0)));
    EXPECT_EQ(color->brush_style(100).style(), Qt::SolidPattern);
    EXPECT_EQ(color->object_name(), "Unnamed Color");

    color->color.set_keyframe(0, QColor(Qt::red));
    color->color.set_keyframe(10, QColor(Qt::blue));
    // The current time differs from the time asked for below, so a brush that ignored its argument
    // would show up. Red at 0 and blue at 10 give half of each at 5.
    document.set_current_time(7);
    const QColor half = color->brush_style(5).color();
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
    EXPECT_NEAR(half.blueF(), 0.5, 0.01);
    // A plain colour has nothing to fit into a rectangle, so the constrained brush equals the
    // ordinary one.
    EXPECT_EQ(color->constrained_brush_style(5, QRectF(0, 0, 3, 3)), color->brush_style(5));

    int changes = 0;
    QObject::connect(color, &BrushStyle::style_changed, [&] { changes++; });
    // The icon's centre is the red of time 0, although the document stands at 7.
    const QImage icon = color->instance_icon().pixmap(32, 32).toImage();
    EXPECT_EQ(icon.pixelColor(16, 16), QColor(Qt::red));
    const qint64 key = color->instance_icon().cacheKey();
    EXPECT_EQ(color->instance_icon().pixmap(32, 32).cacheKey(),
              QIcon(color->instance_icon()).pixmap(32, 32).cacheKey());
    // QIcon gives a null icon the cache key 0, so this shows that a real icon was made.
    EXPECT_NE(key, 0);
    color->color.set(Qt::green);
    EXPECT_EQ(changes, 1);

    // Nothing uses the colour, yet passing false leaves it in place; passing true removes it. Undo
    // then has to bring back the very same object, because the check compares pointers.
    EXPECT_FALSE(color->remove_if_unused(false));
    EXPECT_TRUE(color->remove_if_unused(true));
    document.undo();
    EXPECT_EQ(document.assets()->colors()->values[0], color);
}

TEST(GradientColors, SplitAndRemoveStopsInEveryKeyframe)
{
    Document document;
    GradientColors* stops = document.assets()->add_gradient_colors();
    stops->colors.set(QGradientStops{{0, Qt::red}, {1, Qt::blue}});
    // Taken after the stops are set, so the undo loop further down takes back the splits and the
    // removal but keeps the red and blue start.
    const int start = document.undo_stack().index();

    // The factor places the new stop within the segment, here at 0.25. It does not weight the
    // colour: with none given, the new stop is an even mix of its two neighbours.
    stops->split_segment(0, 0.25);
    QGradientStops split = stops->colors.get();
    ASSERT_EQ(split.size(), 3);
    EXPECT_DOUBLE_EQ(split[1].first, 0.25);
    EXPECT_NEAR(split[1].second.redF(), 0.5, 0.01);
    EXPECT_NEAR(split[1].second.blueF(), 0.5, 0.01);
    EXPECT_EQ(document.undo_stack().text(document.undo_stack().count() - 1),
              "Add color to Gradient");

    // Past the end splits the last segment, a negative index the first one.
    stops->split_segment(10, 0.5, Qt::white);
    // The last segment runs from 0.25 to 1, so its middle is 0.25 + 0.75 / 2 = 0.625.
    EXPECT_DOUBLE_EQ(stops->colors.get()[2].first, 0.625);
    EXPECT_EQ(stops->colors.get()[2].second, QColor(Qt::white));
    stops->split_segment(-3, 0.5, Qt::black);
    EXPECT_DOUBLE_EQ(stops->colors.get()[1].first, 0.125);
    // Out-of-range indices are treated differently here: -1 removes the first stop, leaving 0.125
    // in front, while 99 removes nothing.
    stops->remove_stop(-1);
    EXPECT_EQ(stops->colors.get().size(), 4);
    EXPECT_DOUBLE_EQ(stops->colors.get()[0].first, 0.125);
    stops->remove_stop(99);
    EXPECT_EQ(stops->colors.get().size(), 4);
    while ( document.undo_stack().index() > start )
        document.undo();
    EXPECT_EQ(stops->colors.get(), (QGradientStops{{0, Qt::red}, {1, Qt::blue}}));

    GradientColors* animated = document.assets()->add_gradient_colors();
    for ( int frame : {0, 10, 20} )
        animated->colors.set_keyframe(
            frame, QGradientStops{{0, Qt::black}, {1, QColor(frame, frame, frame)}});
    // Splitting changes three keyframes but may add only one command, so that a single undo
    // restores them all.
    const int before = document.undo_stack().count();
    animated->split_segment(0, 0.5, Qt::green);
    EXPECT_EQ(document.undo_stack().count(), before + 1);
    for ( int i = 0; i < 3; i++ )
    {
        const QGradientStops value = animated->colors.keyframe(i)->value().value<QGradientStops>();
        ASSERT_EQ(value.size(), 3) << i;
        EXPECT_EQ(value[1].second, QColor(Qt::green));
    }
    document.undo();
    for ( int i = 0; i < 3; i++ )
        EXPECT_EQ(animated->colors.keyframe(i)->value().value<QGradientStops>().size(), 2);
    EXPECT_FALSE(animated->remove_if_unused(false));
}

TEST(Gradient, BrushesForEachType)
{
    Document document;
    Gradient* gradient = document.assets()->add_gradient();
    EXPECT_EQ(gradient->type_name_human(), "Linear Gradient");
    EXPECT_EQ(gradient->brush_style(0).gradient()->type(), QGradient::LinearGradient);
    // A value outside the enumeration gives an empty name.
    EXPECT_EQ(Gradient::gradient_type_name(Gradient::GradientType(7)), "");

    gradient->start_point.set(QPointF(10, 10));
    gradient->end_point.set(QPointF(10, 30));
    EXPECT_DOUBLE_EQ(gradient->radius(0), 20);

    gradient->type.set(Gradient::Conical);
    EXPECT_EQ(gradient->type_name_human(), "Conical Gradient");
    auto conical = static_cast<const QConicalGradient*>(gradient->brush_style(0).gradient());
    // Qt measures conical angles counter-clockwise while y grows downwards, so an end point
    // straight below the start gives -90, and one to its right gives 0.
    EXPECT_DOUBLE_EQ(conical->angle(), -90);
    gradient->end_point.set(QPointF(30, 10));
    conical = static_cast<const QConicalGradient*>(gradient->brush_style(0).gradient());
    EXPECT_DOUBLE_EQ(conical->angle(), 0);

    gradient->type.set(Gradient::Radial);
    gradient->highlight.set(QPointF(12, 11));
    GradientColors* stops = document.assets()->add_gradient_colors();
    stops->colors.set(QGradientStops{{0, Qt::yellow}, {1, Qt::cyan}});
    gradient->set_colors(stops);
    auto radial = static_cast<const QRadialGradient*>(gradient->brush_style(0).gradient());
    EXPECT_EQ(radial->center(), QPointF(10, 10));
    // The radius is the distance from start to end, (10, 10) to (30, 10), hence 20. The highlight
    // becomes the focal point.
    EXPECT_DOUBLE_EQ(radial->radius(), 20);
    EXPECT_EQ(radial->focalPoint(), QPointF(12, 11));
    EXPECT_EQ(radial->stops(), stops->colors.get());

    auto fitted = static_cast<const QRadialGradient*>(
        gradient->constrained_brush_style(0, QRectF(0, 0, 32, 32)).gradient());
    // Fitting ignores the gradient's own points: the centre is the middle of the rectangle and the
    // radius half its side.
    EXPECT_EQ(fitted->center(), QPointF(16, 16));
    EXPECT_DOUBLE_EQ(fitted->radius(), 16);

    // No colours at all is a valid choice. A node of another type is refused, and so is a stop
    // list belonging to another document.
    EXPECT_TRUE(gradient->is_valid_ref(nullptr));
    EXPECT_TRUE(gradient->is_valid_ref(stops));
    EXPECT_FALSE(gradient->is_valid_ref(gradient));
    Document other;
    EXPECT_FALSE(gradient->is_valid_ref(other.assets()->add_gradient_colors()));
    EXPECT_EQ(gradient->valid_refs(), std::vector<DocumentNode*>{stops});

    int style_changes = 0;
    QObject::connect(gradient, &BrushStyle::style_changed, [&] { style_changes++; });
    stops->colors.set(QGradientStops{{0, Qt::black}, {1, Qt::white}});
    EXPECT_EQ(style_changes, 1);
    gradient->set_colors(nullptr);
    // Reset after the colours are detached, so that any signal from detaching itself is not
    // counted. What follows must come from the stops alone.
    style_changes = 0;
    stops->colors.set(QGradientStops{{0, Qt::red}, {1, Qt::white}});
    EXPECT_EQ(style_changes, 0);

    // The colour list is no longer used: it can be swept.
    EXPECT_TRUE(stops->remove_if_unused(true));
}
