#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them besides
// the tests that compare the outlines it builds in two ways.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <QPainterPath>
#include <QRect>
#include <QTransform>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/rasterizer/still_outline.hpp"

namespace kelvane::model::raster {

inline constexpr int pixel_bits = 8;
inline constexpr long one_pixel = 1L << pixel_bits;
/// Device coordinates beyond this are left to the painter, which clips them first.
inline constexpr double coordinate_limit = 65536;

struct Point
{
    double x, y;
};

/// A device point in 1/256 of a pixel. Points lie within coordinate_limit of the origin, well
/// within 32 bits: a fill's points then take half the memory, and half the cache, of longs.
/// Whatever is worked out from them is worked out in longs.
struct FixedPoint
{
    std::int32_t x, y;
    bool operator==(const FixedPoint&) const = default;
};
static_assert(coordinate_limit * one_pixel * 2 <= double(std::numeric_limits<std::int32_t>::max()));

/// How much the transform enlarges, as the painter measures it to flatten curves: the larger
/// axis scale, read along columns or rows, whichever tells the scales further apart.
inline double transform_scale(const QTransform& transform)
{
    if ( transform.type() <= QTransform::TxTranslate )
        return 1;
    if ( transform.type() == QTransform::TxScale )
        return std::max(std::abs(transform.m11()), std::abs(transform.m22()));
    const double m11 = transform.m11(), m12 = transform.m12(), m21 = transform.m21(),
                 m22 = transform.m22();
    const double x_columns = m11 * m11 + m21 * m21, y_columns = m12 * m12 + m22 * m22;
    const double x_rows = m11 * m11 + m12 * m12, y_rows = m21 * m21 + m22 * m22;
    if ( std::abs(x_columns - y_columns) > std::abs(x_rows - y_rows) )
        return std::sqrt(std::max(x_columns, y_columns));
    return std::sqrt(std::max(x_rows, y_rows));
}

struct Cubic
{
    double x1, y1, x2, y2, x3, y3, x4, y4;

    std::pair<Cubic, Cubic> halves() const
    {
        Cubic first, second;
        double c = (x2 + x3) * .5;
        first.x2 = (x1 + x2) * .5;
        second.x3 = (x3 + x4) * .5;
        first.x1 = x1;
        second.x4 = x4;
        first.x3 = (first.x2 + c) * .5;
        second.x2 = (second.x3 + c) * .5;
        first.x4 = second.x1 = (first.x3 + second.x2) * .5;
        c = (y2 + y3) * .5;
        first.y2 = (y1 + y2) * .5;
        second.y3 = (y3 + y4) * .5;
        first.y1 = y1;
        second.y4 = y4;
        first.y3 = (first.y2 + c) * .5;
        second.y2 = (second.y3 + c) * .5;
        first.y4 = second.y1 = (first.y3 + second.y2) * .5;
        return {first, second};
    }

    /// How far the handles stray from the chord, against the threshold scaled to its length.
    bool flat_enough(double threshold) const
    {
        const double dy = y4 - y1, dx = x4 - x1;
        double length = std::abs(dx) + std::abs(dy);
        double distance;
        if ( length > 1. )
        {
            distance = std::abs(dx * (y1 - y2) - dy * (x1 - x2)) +
                       std::abs(dx * (y1 - y3) - dy * (x1 - x3));
        }
        else
        {
            distance =
                std::abs(x1 - x2) + std::abs(y1 - y2) + std::abs(x1 - x3) + std::abs(y1 - y3);
            length = 1.;
        }
        return distance < threshold * length;
    }
};

/// Appends the end points of the lines a cubic flattens to.
inline void flatten(const Cubic& curve, double threshold, std::vector<Point>& out)
{
    std::array<Cubic, 10> stack;
    std::array<int, 10> levels;
    stack[0] = curve;
    levels[0] = 9;
    int top = 0;
    while ( top >= 0 )
    {
        const Cubic& current = stack[std::size_t(top)];
        if ( levels[std::size_t(top)] == 0 || current.flat_enough(threshold) )
        {
            out.push_back({current.x4, current.y4});
            --top;
        }
        else
        {
            auto [first, second] = current.halves();
            stack[std::size_t(top)] = second;
            stack[std::size_t(top) + 1] = first;
            levels[std::size_t(top) + 1] = --levels[std::size_t(top)];
            ++top;
        }
    }
}

/// The painter's mapping of points to the device, computed the same way for each kind of
/// transform so that every point comes out bit for bit as the painter's.
class DeviceMap
{
public:
    DeviceMap() = default;
    explicit DeviceMap(const QTransform& t)
        : type_(t.type()), m11_(t.m11()), m12_(t.m12()), m21_(t.m21()), m22_(t.m22()), dx_(t.dx()),
          dy_(t.dy())
    {}

    /// act(map) with the mapping written for this kind of transform alone: a loop over
    /// points inside act tells the kind once.
    template <class Act>
    [[gnu::always_inline]] auto specialised(const Act& act) const
    {
        switch ( type_ )
        {
            case QTransform::TxNone:
                return act([](double x, double y) { return Point{x, y}; });
            case QTransform::TxTranslate:
                return act([this](double x, double y) { return Point{x + dx_, y + dy_}; });
            case QTransform::TxScale:
                return act([this](double x, double y) {
                    return Point{m11_ * x + dx_, m22_ * y + dy_};
                });
            default:
                return act([this](double x, double y) {
                    return Point{m11_ * x + m21_ * y + dx_, m12_ * x + m22_ * y + dy_};
                });
        }
    }

    /// Whether x comes out of x alone and y of y alone.
    bool axes_apart() const { return type_ <= QTransform::TxScale; }

    [[gnu::always_inline]] Point operator()(double x, double y) const
    {
        return specialised([x, y](const auto& map) { return map(x, y); });
    }

private:
    QTransform::TransformationType type_ = QTransform::TxNone;
    double m11_ = 1, m12_ = 0, m21_ = 0, m22_ = 1, dx_ = 0, dy_ = 0;
};

/// A box on the device, in pixels.
struct DeviceBox
{
    double left, right, top, bottom;

    void add(Point point)
    {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }

    bool meets(const DeviceBox& other) const
    {
        return left <= other.right && right >= other.left && top <= other.bottom &&
               bottom >= other.top;
    }
};

/// A path's closed contours as device points in 1/256 of a pixel.
class Outline
{
public:
    /**
     * The device pixels the fills built after this paint (empty, as at first, for none
     * given): a contour that reaches beyond the coordinates handled here is left out where its
     * box misses them, and it adds nothing to their coverage, since a closed contour's cover
     * sums to zero along every row; where it meets them the fill declines.
     */
    void keep_within(const QRect& pixels)
    {
        // A pixel more each way, for the coverage of a cell on the edge.
        keeps_ = !pixels.isEmpty();
        kept_ = {double(pixels.left() - 1), double(pixels.right() + 2), double(pixels.top() - 1),
                 double(pixels.bottom() + 2)};
    }

    /// False when a point is not finite or lies beyond the coordinates handled here.
    bool build(const QPainterPath& path, const QTransform& transform)
    {
        reset(transform);
        add_path(path);
        return finish();
    }

    /// The same for the paths feed(take) hands to take one after another, as the path that
    /// joins them all would be built: each path's elements follow the last one's. False as
    /// well where feed does (it could not make them all).
    template <class Feed>
    bool build_fed_paths(const Feed& feed, const QTransform& transform)
    {
        reset(transform);
        const bool fed = feed([&](const QPainterPath& path) {
            add_path(path);
            return fits_;
        });
        const bool fitted = finish();
        return fed && fitted;
    }

    /// A painter path's elements, after those added before.
    void add_path(const QPainterPath& path)
    {
        const int count = path.elementCount();
        for ( int i = 0; i < count; i++ )
        {
            const QPainterPath::Element& element = path.elementAt(i);
            if ( element.isMoveTo() )
            {
                move_to({element.x, element.y});
            }
            else if ( element.isLineTo() )
            {
                add(element.x, element.y);
            }
            else if ( element.isCurveTo() && i + 2 < count )
            {
                const QPainterPath::Element& handle = path.elementAt(i + 1);
                const QPainterPath::Element& end = path.elementAt(i + 2);
                cubic_to({element.x, element.y}, {handle.x, handle.y}, {end.x, end.y});
                i += 2;
            }
        }
    }

    /**
     * The outline of the painter path the shapes give (a move to each shape's first point,
     * a cubic for each segment, the closing segment and a close for closed shapes), built
     * without the path. False as well where the path would drop, snap or refuse a point in
     * a way not followed here.
     *
     * Each shape starts a subpath of its own and nothing of one shape's points reaches the
     * next (a move resets the pen, the scale and transform stay), so shapes built in several
     * outlines give the same contours as built in one.
     */
    bool build(std::span<const math::bezier::Bezier> shapes, const QTransform& transform)
    {
        reset(transform);
        reserve(shapes.size());
        for ( const math::bezier::Bezier& bezier : shapes )
            if ( !add_shape(bezier) )
                return false;
        return finish();
    }

    /// The same for the shapes of items items, handed over one at a time.
    template <class Feed>
    bool build_fed(const Feed& feed, std::size_t items, const QTransform& transform)
    {
        reset(transform);
        reserve(items);
        bool taken = true;
        feed(
            [&](const math::bezier::Bezier& bezier) { return taken = taken && add_shape(bezier); });
        return taken && finish();
    }

    /**
     * The same for the outlines of items first up to last, which add_item(item, outline)
     * adds to this outline (through add_bezier, add_flattened or add_recorded; false where
     * the fill declines): a plain loop the compiler sees whole, with no call through a pointer
     * per shape.
     */
    template <class AddItem>
    bool build_each(std::size_t first, std::size_t last, const AddItem& add_item,
                    const QTransform& transform)
    {
        reset(transform);
        reserve(last - first);
        for ( std::size_t item = first; item < last; item++ )
            if ( !add_item(item, *this) )
                return false;
        return finish();
    }

    /// A bezier whose memory serves shape after shape and frame after frame.
    math::bezier::Bezier& scratch() { return scratch_; }
    /// How flat curves are made: flattenings made for another threshold do not serve.
    double threshold() const { return threshold_; }

    /// One shape's subpath, false where the fill has to decline.
    bool add_bezier(const math::bezier::Bezier& bezier) { return add_shape(bezier); }

    /**
     * A closed polygon's subpath, each corner joined to the next and the last to the first by
     * a straight side: what add_bezier adds for the closed bezier of these corners with no
     * handles. Sides the path takes as lines each add their end, mapped once; where a side is
     * not taken so (too close to tell from a point, or flattened for being short), the
     * corners go in as that bezier does.
     */
    [[gnu::always_inline]] bool add_polygon(std::span<const QPointF> corners)
    {
        if ( !sides_are_lines(corners) )
            return add_polygon_bezier(corners);
        end_contour();
        start_ = count_;
        const bool box = map_.axes_apart() && is_box(corners);
        // A corner beyond the coordinates handled here goes in as the bezier does, which
        // leaves out a contour far off the kept pixels.
        if ( !map_.specialised([&](const auto& map) {
                 return box ? add_box(corners, map) : add_closed(corners, map);
             }) )
            return add_polygon_bezier(corners);
        last_ = {corners[0].x(), corners[0].y()};
        return true;
    }

    /// The same, with the points it adds written down in made (for this threshold), so that
    /// add_flattened may add them again at another frame. faithful tells whether it may: not
    /// where points fell outside the device, which changes what is added after them.
    bool add_recorded(const math::bezier::Bezier& bezier, Flattening& made, bool& faithful)
    {
        made.threshold = threshold_;
        made.points.clear();
        const bool fitted_before = fits_;
        const std::size_t far_before = far_contours_;
        recording_ = &made.points;
        made.declined = !add_shape<true>(bezier);
        recording_ = nullptr;
        faithful = fitted_before && fits_ && far_contours_ == far_before;
        return !made.declined;
    }

    /// What add_recorded added for the same threshold, under this outline's transform.
    bool add_flattened(const Flattening& kept)
    {
        if ( kept.declined )
            return false;
        if ( kept.points.empty() )
            return true;
        move_to({kept.points[0].x(), kept.points[0].y()});
        for ( std::size_t i = 1; i < kept.points.size(); i++ )
            add(kept.points[i].x(), kept.points[i].y());
        return true;
    }

    struct Contour
    {
        std::size_t begin, end; // its points
        long top, bottom;       // the first and last pixel rows it reaches
    };

    /// The box around every point of the contours, in 1/256 of a pixel (empty without any).
    struct Bounds
    {
        long min_x = std::numeric_limits<long>::max(), max_x = std::numeric_limits<long>::min();
        long min_y = std::numeric_limits<long>::max(), max_y = std::numeric_limits<long>::min();

        [[gnu::always_inline]] void add(FixedPoint point)
        {
            min_x = std::min<long>(min_x, point.x);
            max_x = std::max<long>(max_x, point.x);
            min_y = std::min<long>(min_y, point.y);
            max_y = std::max<long>(max_y, point.y);
        }

        [[gnu::always_inline]] void add(const Bounds& other)
        {
            min_x = std::min(min_x, other.min_x);
            max_x = std::max(max_x, other.max_x);
            min_y = std::min(min_y, other.min_y);
            max_y = std::max(max_y, other.max_y);
        }
    };

    /// The points outlines may keep from one fill to the next, all of a fill's together.
    static constexpr std::size_t kept_points = 1 << 20;

    std::span<const FixedPoint> points() const { return {points_.get(), count_}; }
    const std::vector<Contour>& contours() const { return contours_; }
    const Bounds& bounds() const { return bounds_; }

    /// The points the memory kept holds.
    std::size_t point_capacity() const { return capacity_; }

    /// Gives back the memory kept.
    void release()
    {
        points_ = {};
        capacity_ = 0;
        count_ = 0;
        contours_ = {};
        flattened_ = {};
        scratch_ = {};
    }

private:
    /// One shape's subpath; false where the fill has to decline.
    template <bool record = false>
    bool add_shape(const math::bezier::Bezier& bezier)
    {
        const QList<math::bezier::Point>& points = bezier.points();
        if ( points.size() < 2 )
            return true;
        for ( const math::bezier::Point& point : points )
            if ( !valid_for_path(point.pos) || !valid_for_path(point.tan_in) ||
                 !valid_for_path(point.tan_out) )
                return false;
        move_to<record>({points[0].pos.x(), points[0].pos.y()});
        for ( qsizetype i = 1; i < points.size(); i++ )
            path_cubic_to<record>(points[i - 1].tan_out, points[i].tan_in, points[i].pos);
        if ( bezier.closed() )
        {
            const QPointF first = points.front().pos;
            path_cubic_to<record>(points.back().tan_out, points.front().tan_in, first);
            // A path snaps an end that nearly meets its start onto the start.
            if ( (last_.x != first.x() || last_.y != first.y()) &&
                 qFuzzyCompare(last_.x, first.x()) && qFuzzyCompare(last_.y, first.y()) )
                return false;
        }
        return true;
    }

    /// add_polygon through the polygon's bezier.
    [[gnu::noinline]] bool add_polygon_bezier(std::span<const QPointF> corners)
    {
        QList<math::bezier::Point>& points = scratch_.points();
        points.resize(qsizetype(corners.size()));
        for ( std::size_t i = 0; i < corners.size(); i++ )
            points[qsizetype(i)] = math::bezier::Point(corners[i]);
        scratch_.set_closed(true);
        return add_shape(scratch_);
    }

    /// Whether every side of the closed polygon goes in as a line from corner to corner, as
    /// path_cubic_to takes a straight cubic: two corners at least, all of them coordinates the
    /// path takes, each side's ends told apart and flattened to its end alone.
    bool sides_are_lines(std::span<const QPointF> corners) const
    {
        if ( corners.size() < 2 )
            return false;
        bool valid = true;
        double largest = 0;
        for ( const QPointF& corner : corners )
        {
            valid = valid & valid_for_path(corner);
            largest = std::max({largest, std::abs(corner.x()), std::abs(corner.y())});
        }
        if ( !valid )
            return false;
        // A side reaching further than this along either axis has its ends apart, whichever
        // coordinates they have: apart's tolerance grows with them, and rounds no higher.
        const double tolerance = 1e-9 * (1 + largest + largest);
        for ( std::size_t i = 0; i < corners.size(); i++ )
        {
            const QPointF& from = corners[i];
            const QPointF& to = corners[i + 1 < corners.size() ? i + 1 : 0];
            const bool far =
                std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) > tolerance;
            if ( !(far || apart(from.x(), from.y(), to)) ||
                 !flattens_to_end(from.x(), from.y(), to) )
                return false;
        }
        return true;
    }

    /// Far enough apart that the path's fuzzy comparison cannot find the points equal.
    [[gnu::always_inline]] static bool apart(double x1, double y1, const QPointF& end)
    {
        return std::abs(end.x() - x1) > 1e-9 * (1 + std::abs(x1) + std::abs(end.x())) ||
               std::abs(end.y() - y1) > 1e-9 * (1 + std::abs(y1) + std::abs(end.y()));
    }

    /// Whether a straight cubic from (x1, y1) to end flattens to its end alone: its handles
    /// stray nothing from the chord, so it does when it is longer than a unit, or shorter than
    /// the threshold (the flatness test then measures its length).
    [[gnu::always_inline]] bool flattens_to_end(double x1, double y1, const QPointF& end) const
    {
        const double length = std::abs(end.x() - x1) + std::abs(end.y() - y1);
        return length > 1. || length < threshold_;
    }

    /// The corners mapped by map as a closed contour, which ends on its first point again;
    /// false where a point does not fit.
    template <class Map>
    [[gnu::always_inline]] bool add_closed(std::span<const QPointF> corners, const Map& map)
    {
        room_for(corners.size() + 1);
        FixedPoint* out = points_.get() + count_;
        Bounds box;
        for ( const QPointF& corner : corners )
        {
            const Point device = map(corner.x(), corner.y());
            if ( !within_device(device) )
                return false;
            const FixedPoint point = fixed(device);
            *out++ = point;
            box.add(point);
        }
        *out = points_[start_];
        count_ += corners.size() + 1;
        end_added_contour(box);
        return true;
    }

    /// Four corners along the axes, each side turning from the one before (across first or
    /// down first).
    static bool is_box(std::span<const QPointF> c)
    {
        if ( c.size() != 4 )
            return false;
        return (c[0].x() == c[1].x() && c[1].y() == c[2].y() && c[2].x() == c[3].x() &&
                c[3].y() == c[0].y()) ||
               (c[0].y() == c[1].y() && c[1].x() == c[2].x() && c[2].y() == c[3].y() &&
                c[3].x() == c[0].x());
    }

    /// add_closed for a box under a map that moves x and y each on their own: a corner's x
    /// comes out as that of the corner beside it with the same x (a zero of either sign
    /// rounds to the same point), so two opposite corners, mapped, give all four.
    template <class Map>
    [[gnu::always_inline]] bool add_box(std::span<const QPointF> corners, const Map& map)
    {
        const Point near_device = map(corners[0].x(), corners[0].y());
        const Point far_device = map(corners[2].x(), corners[2].y());
        if ( !within_device(near_device) || !within_device(far_device) )
            return false;
        const FixedPoint near = fixed(near_device), far = fixed(far_device);
        const bool down_first = corners[0].x() == corners[1].x();
        room_for(5);
        FixedPoint* out = points_.get() + count_;
        out[0] = near;
        out[1] = down_first ? FixedPoint{near.x, far.y} : FixedPoint{far.x, near.y};
        out[2] = far;
        out[3] = down_first ? FixedPoint{far.x, near.y} : FixedPoint{near.x, far.y};
        out[4] = near;
        count_ += 5;
        end_added_contour({std::min<long>(near.x, far.x), std::max<long>(near.x, far.x),
                           std::min<long>(near.y, far.y), std::max<long>(near.y, far.y)});
        return true;
    }

    /// Ends the contour begun at start_, closed and reaching over box. One that misses the
    /// kept pixels adds nothing to their coverage, as one beyond the coordinates does not, and
    /// is let go: a long line of text keeps the points of the letters on the page alone.
    [[gnu::always_inline]] void end_added_contour(const Bounds& box)
    {
        if ( keeps_ && !meets_kept(box) ) [[unlikely]]
        {
            count_ = start_;
            return;
        }
        bounds_.add(box);
        contours_.push_back({start_, count_, box.min_y >> pixel_bits, box.max_y >> pixel_bits});
        start_ = count_;
    }

    bool meets_kept(const Bounds& box) const
    {
        const auto pixels = [](long fixed) { return double(fixed) / one_pixel; };
        return DeviceBox{pixels(box.min_x), pixels(box.max_x), pixels(box.min_y), pixels(box.max_y)}
            .meets(kept_);
    }

    /// Coordinates a painter path takes as they are.
    static bool valid_for_path(const QPointF& point)
    {
        // False for NaN and infinities too.
        return std::abs(point.x()) < 1e128 && std::abs(point.y()) < 1e128;
    }

    void reset(const QTransform& transform)
    {
        count_ = 0;
        contours_.clear();
        map_ = DeviceMap(transform);
        const double scale = transform_scale(transform);
        threshold_ = scale == 0 ? 0.25 : 0.25 / scale;
        last_ = {0, 0};
        start_ = 0;
        fits_ = true;
        far_ = false;
        far_contours_ = 0;
        bounds_ = {};
    }

    /// Room for shapes shapes of the fewest points a closed one gives (a rectangle's four
    /// corners and the return to the first), taken at once: one allocation in place of the
    /// doublings that would copy it over and over, each copy new pages. No more than the
    /// fill keeps from one frame to the next is taken ahead.
    void reserve(std::size_t shapes)
    {
        constexpr std::size_t points_per_shape = 5;
        shapes = std::min(shapes, kept_points / points_per_shape);
        if ( shapes > capacity_ / points_per_shape )
            reallocate(shapes * points_per_shape);
        if ( contours_.capacity() < shapes )
            contours_.reserve(shapes);
    }

    bool finish()
    {
        end_contour();
        return fits_;
    }

    template <bool record = false>
    void move_to(Point point)
    {
        end_contour();
        start_ = count_;
        add<record>(point.x, point.y);
    }

    template <bool record = false>
    void cubic_to(Point handle_out, Point handle_in, Point end)
    {
        if ( count_ <= start_ && !far_ )
            return;
        flattened_.clear();
        flatten(
            {last_.x, last_.y, handle_out.x, handle_out.y, handle_in.x, handle_in.y, end.x, end.y},
            threshold_, flattened_);
        for ( const Point& point : flattened_ )
            add<record>(point.x, point.y);
    }

    /// A cubic as a painter path takes it: one whose handles and end all sit on its start
    /// is dropped. A straight one (its handles on its ends, as every side of a rectangle is)
    /// goes in here as a line, in the loop over the shape's points; only curves take a call.
    template <bool record>
    [[gnu::always_inline]] void path_cubic_to(const QPointF& handle_out, const QPointF& handle_in,
                                              const QPointF& end)
    {
        const double x1 = last_.x, y1 = last_.y;
        const bool straight = handle_out.x() == x1 && handle_out.y() == y1 &&
                              handle_in.x() == end.x() && handle_in.y() == end.y();
        if ( !straight )
            return path_curve_to<record>(handle_out, handle_in, end);
        if ( !apart(x1, y1, end) && QPointF(x1, y1) == end )
            return;
        if ( flattens_to_end(x1, y1, end) )
        {
            if ( count_ > start_ || far_ )
                add<record>(end.x(), end.y());
            return;
        }
        cubic_to<record>({handle_out.x(), handle_out.y()}, {handle_in.x(), handle_in.y()},
                         {end.x(), end.y()});
    }

    /// path_cubic_to for a cubic that is not straight.
    template <bool record>
    [[gnu::noinline]] void path_curve_to(const QPointF& handle_out, const QPointF& handle_in,
                                         const QPointF& end)
    {
        if ( QPointF(last_.x, last_.y) == handle_out && handle_out == handle_in &&
             handle_in == end )
            return;
        cubic_to<record>({handle_out.x(), handle_out.y()}, {handle_in.x(), handle_in.y()},
                         {end.x(), end.y()});
    }

    template <bool record = false>
    [[gnu::always_inline]] void add(double x, double y)
    {
        if constexpr ( record )
            recording_->push_back({x, y});
        if ( !fits_ )
            return;
        const Point device = map_(x, y);
        if ( far_ || !within_device(device) ) [[unlikely]]
            return add_far(device, {x, y});
        push(fixed(device));
        last_ = {x, y};
    }

    /// A point of a contour that reaches beyond the coordinates handled here: only the box
    /// around the contour is kept, to tell at its end whether it meets the kept pixels.
    [[gnu::noinline]] void add_far(Point device, Point point)
    {
        if ( !std::isfinite(device.x) || !std::isfinite(device.y) )
        {
            fits_ = false;
            return;
        }
        if ( !far_ )
        {
            far_ = true;
            far_box_ = {device.x, device.x, device.y, device.y};
            for ( std::size_t i = start_; i < count_; i++ )
                far_box_.add({double(points_[i].x) / one_pixel, double(points_[i].y) / one_pixel});
            count_ = start_;
        }
        far_box_.add(device);
        last_ = point;
    }

    /// Ends a contour that reached beyond the coordinates handled here: left out where it
    /// misses the kept pixels, else the fill declines.
    [[gnu::noinline]] void end_far_contour()
    {
        far_ = false;
        far_contours_++;
        fits_ = fits_ && keeps_ && !far_box_.meets(kept_);
        count_ = start_;
    }

    [[gnu::always_inline]] static bool within_device(Point device)
    {
        return within_reach(device.x, coordinate_limit) && within_reach(device.y, coordinate_limit);
    }

    /// 1/64 of a pixel, rounded, then scaled up to the cells' 1/256.
    [[gnu::always_inline]] static FixedPoint fixed(Point device)
    {
        return {qRound(device.x * 64) << (pixel_bits - 6), qRound(device.y * 64)
                                                               << (pixel_bits - 6)};
    }

    /// Closes the contour begun last, by a line back to its first point where it does not
    /// end there; a lone point makes no contour. Most often there is none open (the contour
    /// before was closed as it was added), which costs a comparison here.
    [[gnu::always_inline]] void end_contour()
    {
        if ( far_ ) [[unlikely]]
            end_far_contour();
        else if ( count_ != start_ )
            end_open_contour();
    }

    [[gnu::noinline]] void end_open_contour()
    {
        if ( count_ < start_ + 2 )
        {
            count_ = std::min(count_, start_);
            return;
        }
        if ( const FixedPoint first = points_[start_]; !(points_[count_ - 1] == first) )
            push(first);
        Bounds box;
        for ( std::size_t i = start_; i < count_; i++ )
            box.add(points_[i]);
        end_added_contour(box);
    }

    /// Appends a point: a store and a count, the room grown only now and then, out of line.
    [[gnu::always_inline]] void push(FixedPoint point)
    {
        if ( count_ == capacity_ )
            grow();
        points_[count_++] = point;
    }

    [[gnu::noinline]] void grow() { reallocate(std::max<std::size_t>(256, capacity_ * 2)); }

    /// Room for more points past those in use.
    [[gnu::always_inline]] void room_for(std::size_t more)
    {
        while ( count_ + more > capacity_ )
            grow();
    }

    /// Room for capacity points, the points in use kept. The room is left unwritten: the
    /// system hands out its pages only as points land on them.
    void reallocate(std::size_t capacity)
    {
        std::unique_ptr<FixedPoint[]> room(new FixedPoint[capacity]);
        std::copy_n(points_.get(), count_, room.get());
        points_ = std::move(room);
        capacity_ = capacity;
    }

    DeviceMap map_;
    double threshold_ = 0.25;
    Point last_{0, 0};
    std::size_t start_ = 0;
    bool fits_ = true;
    /// Whether the contour begun last reaches beyond the coordinates handled here, and the
    /// box around its points on the device where it does.
    bool far_ = false;
    DeviceBox far_box_;
    /// The contours that reached beyond them since the outline was begun.
    std::size_t far_contours_ = 0;
    /// The device pixels the fill paints, grown by a pixel, where they were given.
    bool keeps_ = false;
    DeviceBox kept_;
    std::vector<Point> flattened_;
    math::bezier::Bezier scratch_;
    /// Where add_recorded writes down the points added.
    std::vector<QPointF>* recording_ = nullptr;
    /// The points, the first count_ of them in use; the rest, to capacity_, is room kept for
    /// later ones.
    std::unique_ptr<FixedPoint[]> points_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
    std::vector<Contour> contours_;
    Bounds bounds_;
};

} // namespace kelvane::model::raster
