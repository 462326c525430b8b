/*
 * Checks the Bezier outlines that rectangles, ellipses, stars and paths produce at a given time,
 * and the bounds that go with them, against points worked out by hand. A test makes a shape on the
 * fixture's document, sets properties, then passes the result of to_bezier or a static draw call
 * to helpers that compare positions and handles. The path tests also mix edits, undo, keyframes
 * and threads with bounds queries, so there the order of asking and editing is itself under test.
 */
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QUndoStack>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"

using namespace kelvane::model;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::Point;

namespace {

// The default tolerance leaves room for table values rounded to four decimals, such as 95.1057.
// Being EXPECT checks, a mismatch in x still lets y be reported.
void expect_point(const QPointF& actual, const QPointF& expected, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "y";
}

// Handles are absolute positions, not offsets from pos. A handle equal to pos therefore means the
// outline leaves or enters that point without curving on that side.
struct PointRow
{
    QPointF pos, tan_in, tan_out;
};

// The size check is an ASSERT because the loop indexes rows by the bezier's size. It returns from
// this helper only, so the calling test carries on after a mismatch.
void expect_outline(const Bezier& bezier, const std::vector<PointRow>& rows,
                    double tolerance = 1e-4)
{
    ASSERT_EQ(bezier.size(), int(rows.size()));
    for ( int i = 0; i < bezier.size(); i++ )
    {
        SCOPED_TRACE(testing::Message() << "point " << i);
        expect_point(bezier[i].pos, rows[i].pos, tolerance);
        expect_point(bezier[i].tan_in, rows[i].tan_in, tolerance);
        expect_point(bezier[i].tan_out, rows[i].tan_out, tolerance);
    }
}

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

class Outlines : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so no undo history or shape carries over. As
    // a fixture member it also outlives the shapes that the test bodies create on the stack with
    // its address.
    Document document;
};

} // namespace

TEST_F(Outlines, RectangleCornersSharpAndRounded)
{
    // The position is left at its default, the origin, so a size of 100 by 50 puts the corners at
    // plus and minus 50 and 25.
    Rect rect(&document);
    rect.size.set(QSizeF(100, 50));

    // With y growing downwards, the outline starts at the top right corner and runs clockwise on
    // screen.
    Bezier sharp = rect.to_bezier(0);
    EXPECT_TRUE(sharp.closed());
    expect_outline(sharp, {
                              {{50, -25}, {50, -25}, {50, -25}},
                              {{50, 25}, {50, 25}, {50, 25}},
                              {{-50, 25}, {-50, 25}, {-50, 25}},
                              {{-50, -25}, {-50, -25}, {-50, -25}},
                          });

    // Each corner is a quarter circle: its handles reach 0.5523 of the radius.
    rect.rounded.set(10);
    // About 5.52. Rounding turns each corner into two points, and only the handle facing the
    // corner moves off its point: the first point (50, -15) gets its incoming handle at y = -15 -
    // 5.52 = -20.52, while its outgoing one stays put for the straight side.
    const double k = 10 * 0.5522847498;
    expect_outline(rect.to_bezier(0), {
                                          {{50, -15}, {50, -15 - k}, {50, -15}},
                                          {{50, 15}, {50, 15}, {50, 15 + k}},
                                          {{40, 25}, {40 + k, 25}, {40, 25}},
                                          {{-40, 25}, {-40, 25}, {-40 - k, 25}},
                                          {{-50, 15}, {-50, 15 + k}, {-50, 15}},
                                          {{-50, -15}, {-50, -15}, {-50, -15 - k}},
                                          {{-40, -25}, {-40 - k, -25}, {-40, -25}},
                                          {{40, -25}, {40, -25}, {40 + k, -25}},
                                      });

    // The radius stops at half the short side; the short sides become two corner segments.
    rect.rounded.set(40);
    // The radius of 40 is cut to 25, half of the height 50, so both points on the right side land
    // on (50, 0). They stay as two points, which keeps the count at 8.
    Bezier limited = rect.to_bezier(0);
    ASSERT_EQ(limited.size(), 8);
    expect_point(limited[0].pos, limited[1].pos);
    expect_point(limited[4].pos, limited[5].pos);
    EXPECT_NEAR(length(limited[0].tan_in - limited[0].pos), 25 * 0.5522847498, 1e-5);
}

TEST_F(Outlines, RectangleAnimatedRadiusKeepsEightPoints)
{
    Rect rect(&document);
    rect.size.set(QSizeF(100, 50));
    rect.rounded.set_keyframe(0, 0.f);
    rect.rounded.set_keyframe(10, 20.f);
    // The radius is 0 at this time, yet the outline has eight points, unlike the four of an
    // unanimated zero radius. The point count thus stays equal across the animation, and points 0
    // and 7 simply coincide at the top right corner.
    Bezier at_zero = rect.to_bezier(0);
    ASSERT_EQ(at_zero.size(), 8);
    expect_point(at_zero[0].pos, at_zero[7].pos);
    EXPECT_EQ(rect.to_bezier(10).size(), 8);
}

TEST_F(Outlines, RectangleReversedAndDefault)
{
    Rect rect(&document);
    rect.size.set(QSizeF(100, 50));
    // Reversing keeps the starting corner and walks the others backwards: forward corners 0, 1, 2,
    // 3 come out as 0, 3, 2, 1.
    rect.reversed.set(true);
    Bezier reversed = rect.to_bezier(0);
    ASSERT_EQ(reversed.size(), 4);
    expect_point(reversed[0].pos, {50, -25});
    expect_point(reversed[1].pos, {-50, -25});
    expect_point(reversed[2].pos, {-50, 25});
    expect_point(reversed[3].pos, {50, 25});

    Rect fresh(&document);
    // These bounds are what a size of -1 by -1, the value of a default QSizeF, gives when centred
    // on the origin: the left edge is 0 - (-1) / 2 = 0.5.
    EXPECT_EQ(fresh.local_bounding_rect(0), QRectF(0.5, 0.5, -1, -1));
}

TEST_F(Outlines, EllipseCircleTable)
{
    Ellipse ellipse(&document);
    ellipse.size.set(QSizeF(100, 100));
    // The ratio here is about 0.5486 of the radius, not the 0.5523 used for rounded rectangle
    // corners: 27.43 against 27.61 for a radius of 50. The two are not interchangeable within the
    // tolerance used below.
    const double h = 50 * (std::sqrt(7.0) - 1) / 3;
    Bezier bezier = ellipse.to_bezier(0);
    EXPECT_TRUE(bezier.closed());
    expect_outline(bezier,
                   {
                       {{0, -50}, {-h, -50}, {h, -50}},
                       {{50, 0}, {50, -h}, {50, h}},
                       {{0, 50}, {h, 50}, {-h, 50}},
                       {{-50, 0}, {-50, h}, {-50, -h}},
                   },
                   1e-9);
    EXPECT_NEAR(h, 27.43, 0.01);
    for ( const Point& point : bezier )
        EXPECT_EQ(point.type, kelvane::math::bezier::Symmetrical);

    ellipse.reversed.set(true);
    Bezier reversed = ellipse.to_bezier(0);
    ASSERT_EQ(reversed.size(), 4);
    // The top point stays first and its outgoing handle now points left, so the second point is
    // the left one.
    expect_point(reversed[0].pos, {0, -50});
    expect_point(reversed[1].pos, {-50, 0});
    expect_point(reversed[0].tan_out, {-h, -50});
}

TEST_F(Outlines, EllipseDegenerateSizes)
{
    Ellipse fresh(&document);
    // A size of -1 makes the half size -0.5, which flips the signs: the point that is normally at
    // the top sits at y = 0.5, and the second one is on the left.
    Bezier mirrored = fresh.to_bezier(0);
    ASSERT_EQ(mirrored.size(), 4);
    expect_point(mirrored[0].pos, {0, 0.5});
    expect_point(mirrored[1].pos, {-0.5, 0});
    expect_point(mirrored[2].pos, {0, -0.5});
    expect_point(mirrored[3].pos, {0.5, 0});
    EXPECT_EQ(fresh.local_bounding_rect(0), QRectF(0.5, 0.5, -1, -1));

    Ellipse flat(&document);
    flat.size.set(QSizeF(0, 40));
    for ( const Point& point : flat.to_bezier(0) )
        EXPECT_NEAR(point.pos.x(), 0, 1e-12);
}

TEST_F(Outlines, PolygonAndStarTable)
{
    // The first point is straight above the centre. The next is 360 / 5 = 72 degrees further
    // clockwise: x = 100 sin 72 = 95.1057, y = -100 cos 72 = -30.9017.
    Bezier polygon = PolyStar::draw(PolyStar::Polygon, {0, 0}, 0, 100, 0, 5, 0, 0, false);
    ASSERT_EQ(polygon.size(), 5);
    EXPECT_TRUE(polygon.closed());
    expect_point(polygon[0].pos, {0, -100});
    expect_point(polygon[1].pos, {95.1057, -30.9017});

    // draw takes its angle in radians, whereas the angle property is in degrees. A quarter turn
    // brings the first point to the right of the centre, at 10 + 50 = 60.
    Bezier quarter =
        PolyStar::draw(PolyStar::Polygon, {10, 10}, 0, 50, float(M_PI / 2), 4, 0, 0, false);
    expect_point(quarter[0].pos, {60, 10});

    Bezier round = PolyStar::draw(PolyStar::Star, {0, 0}, 50, 100, 0, 5, 0, 1, false);
    ASSERT_EQ(round.size(), 10);
    QPointF out_handle = round[0].tan_out - round[0].pos;
    // This equals the outer circle's circumference divided by 20, four parts for each of the five
    // tips: 628.3185 / 20.
    EXPECT_NEAR(length(out_handle), 31.4159, 1e-4);
    // Perpendicular to the radius, pointing the way the outline runs (clockwise on screen).
    EXPECT_NEAR(out_handle.y(), 0, 1e-9);
    EXPECT_GT(out_handle.x(), 0);
    expect_point(round[0].tan_in - round[0].pos, -out_handle);

    Bezier reversed = PolyStar::draw(PolyStar::Star, {0, 0}, 50, 100, 0, 5, 0, 0, true);
    Bezier forward = PolyStar::draw(PolyStar::Star, {0, 0}, 50, 100, 0, 5, 0, 0, false);
    expect_point(reversed[0].pos, forward[0].pos);
    expect_point(reversed[1].pos, forward[9].pos);
}

TEST_F(Outlines, StarCountsAndBounds)
{
    PolyStar star(&document);
    // An untouched star has radii of zero, so its ten points, five outer and five inner, all lie
    // on the origin instead of being left out.
    Bezier fresh = star.to_bezier(0);
    ASSERT_EQ(fresh.size(), 10);
    for ( const Point& point : fresh )
        expect_point(point.pos, {0, 0});
    EXPECT_EQ(star.local_bounding_rect(0), QRectF(0, 0, 0, 0));

    for ( int count : {0, -3} )
    {
        star.points.set(count);
        Bezier empty = star.to_bezier(0);
        EXPECT_TRUE(empty.empty());
        EXPECT_TRUE(empty.closed());
    }

    // A hostile count is drawn with the bounded number of points.
    star.points.set(std::numeric_limits<int>::max());
    // A star has an outer and an inner point per tip, hence the factor of two.
    EXPECT_EQ(star.to_bezier(0).size(), 2 * PolyStar::max_points);

    star.outer_radius.set(30);
    star.inner_radius.set(40);
    star.position.set(QPointF(5, 5));
    // The larger radius decides, even when it is the inner one: 5 - 40 = -35, and 2 * 40 = 80 on a
    // side. The rectangle encloses that whole circle and does not depend on where the tips fall.
    EXPECT_EQ(star.local_bounding_rect(0), QRectF(-35, -35, 80, 80));
}

TEST_F(Outlines, StarPropertyBounds)
{
    PolyStar star(&document);
    struct Row
    {
        float written;
        float stored;
    };
    // Angles wrap around a full turn, while the roundness and radius below are clamped to their
    // limits instead.
    for ( Row row : {Row{370, 10}, Row{-30, 330}, Row{90, 90}} )
    {
        star.angle.set(row.written);
        EXPECT_FLOAT_EQ(star.angle.get(), row.stored) << row.written;
    }
    star.outer_roundness.set(250);
    EXPECT_FLOAT_EQ(star.outer_roundness.get(), 100);
    star.outer_roundness.set(-250);
    EXPECT_FLOAT_EQ(star.outer_roundness.get(), -100);
    star.outer_radius.set(-5);
    EXPECT_FLOAT_EQ(star.outer_radius.get(), 0);

    star.outer_radius.set(100);
    star.angle.set(90);
    expect_point(star.to_bezier(0)[0].pos, {100, 0});
}

TEST_F(Outlines, PathReverseClosedAndBounds)
{
    Path path(&document);
    EXPECT_EQ(path.local_bounding_rect(0), QRectF(0, 0, 0, 0));

    Bezier open;
    open.add_point({0, 0}, {-1, 0}, {1, 0});
    open.add_point({10, 0}, {-1, 1}, {1, 1});
    open.add_point({10, 10}, {0, -1}, {0, 1});
    path.shape.set(open);
    path.reversed.set(true);
    // Reversing an open path starts from its old last point. Handles swap roles as well, since
    // what led out of a point now leads into it.
    Bezier reversed = path.to_bezier(0);
    ASSERT_EQ(reversed.size(), 3);
    expect_point(reversed[0].pos, {10, 10});
    expect_point(reversed[2].pos, {0, 0});
    expect_point(reversed[0].tan_in, open[2].tan_out);
    expect_point(reversed[0].tan_out, open[2].tan_in);

    Bezier closed = open;
    closed.set_closed(true);
    path.shape.set(closed);
    // Unlike the open case, a closed path keeps its first point when reversed, and only the
    // remaining points change order.
    Bezier closed_reversed = path.to_bezier(0);
    expect_point(closed_reversed[0].pos, {0, 0});
    expect_point(closed_reversed[1].pos, {10, 10});
    expect_point(closed_reversed[2].pos, {10, 0});
}

// A path's bounds, measured once while it has no keyframes, follow every edit made between
// two asks (also undone ones), and its keyframes while it has some; threads asking at once
// all get them.
TEST_F(Outlines, PathBoundsFollowEditsBetweenAsks)
{
    Path path(&document);
    Bezier start;
    start.add_point({0, 0}).add_point({10, 0}).add_point({10, 10}, {10, 10}, {30, 30});
    path.shape.set(start);
    // Gives back a changed copy of the current shape and leaves the path alone; the caller decides
    // how to write it. Both handles go along with the point, otherwise they would stay behind and
    // bend the segments.
    const auto moved = [](Path& p, QPointF to) {
        Bezier bezier = p.shape.get();
        bezier[1].pos = bezier[1].tan_in = bezier[1].tan_out = to;
        return bezier;
    };
    // Each edit changes the value after its bounds were asked (last holds those asked last).
    struct Case
    {
        const char* name;
        std::function<void(Path&, QRectF& last)> edit;
    };
    const Case cases[] = {
        {"point moved",
         [&](Path& p, QRectF&) {
             // The new place lies outside the starting box, as do the points used by the other
             // edits, because the box must really change for the final check to hold.
             p.shape.set(moved(p, {25, -5}));
         }},
        {"point added",
         [](Path& p, QRectF&) {
             Bezier bezier = p.shape.get();
             bezier.add_point({-7, 4});
             p.shape.set(bezier);
         }},
        // The closing segment takes the last point's outgoing handle.
        {"closed", [](Path& p, QRectF&) { p.closed.set(true); }},
        {"undone",
         [&](Path& p, QRectF& last) {
             p.shape.set_undoable(QVariant::fromValue(moved(p, {40, 3})));
             // Asks while the moved point is in place, so that these are the bounds the undo has
             // to replace. With the older value left in last, the undone shape would match it and
             // the final check would fail.
             last = p.local_bounding_rect(0);
             p.document()->undo_stack().undo();
         }},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        // The path is shared by all cases, so both properties are put back first; the closed flag
        // would otherwise leak into the next case.
        path.shape.set(start);
        path.closed.set(false);
        QRectF last = path.local_bounding_rect(0);
        ASSERT_EQ(last, start.bounding_box());
        c.edit(path, last);
        EXPECT_EQ(path.local_bounding_rect(0), path.shape.get().bounding_box());
        // Guards the check above: an edit that left the box as it was would let outdated bounds
        // pass unnoticed.
        EXPECT_NE(path.local_bounding_rect(0), last);
    }

    Bezier far = start;
    far[0].pos = far[0].tan_in = far[0].tan_out = QPointF(-50, -50);
    path.shape.set(start);
    // The result is dropped on purpose. Asking now means bounds were already measured when the
    // keyframes arrive.
    path.local_bounding_rect(0);
    path.shape.set_keyframe(0, start);
    path.shape.set_keyframe(10, far);
    EXPECT_EQ(path.local_bounding_rect(10), far.bounding_box());
    EXPECT_EQ(path.local_bounding_rect(0), start.bounding_box());
    // The higher index goes first, since removing keyframe 0 would shift the other one down to its
    // place.
    path.shape.remove_keyframe(1);
    path.shape.remove_keyframe(0);
    path.shape.set(far);
    EXPECT_EQ(path.local_bounding_rect(0), far.bounding_box());

    // Writing the shape makes the earlier bounds outdated, so the threads ask right after an edit.
    // The vector has its full size beforehand, which keeps the references handed to the threads
    // valid.
    path.shape.set(start);
    std::vector<QRectF> asked(4);
    std::vector<std::thread> threads;
    for ( QRectF& bounds : asked )
        threads.emplace_back([&path, &bounds] { bounds = path.local_bounding_rect(0); });
    for ( std::thread& thread : threads )
        thread.join();
    for ( const QRectF& bounds : asked )
        EXPECT_EQ(bounds, start.bounding_box());
}

TEST_F(Outlines, PathClosedMarksEveryKeyframeOnce)
{
    Path path(&document);
    Bezier line;
    line.add_point({0, 0});
    line.add_point({10, 0});
    for ( int t : {0, 10, 20} )
        path.shape.set_keyframe(t, line);

    int emitted = 0;
    // The connection is kept so it can be cut before the open line is set at the end, which would
    // otherwise trip the closed check in this lambda.
    auto connection = QObject::connect(&path, &Path::shape_changed, [&](const Bezier& bez) {
        emitted++;
        EXPECT_TRUE(bez.closed());
    });
    path.closed.set(true);
    QObject::disconnect(connection);
    // One signal for the whole change, although three keyframes were marked.
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(path.shape.get().closed());
    for ( int i = 0; i < 3; i++ )
        EXPECT_TRUE(path.shape.keyframe(i)->get().closed()) << i;

    // Setting a shape with another closed flag leaves the property alone.
    path.shape.set(line);
    EXPECT_TRUE(path.closed.get());
}
