// Gradient merging, value conversion, eases and Bezier data with the numbers that pin
// them down.
#include <limits>

#include <gtest/gtest.h>

#include "aep_fixture.hpp"
#include "editor/core/io/aep/gradient_data.hpp"
#include "editor/core/io/aep/property_conversion.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane::io::aep;
using namespace kelvane::io::aep::detail;
namespace fx = aep_fixture;

namespace {

// A colour row is offset, midpoint, red, green, blue, and an opacity row is offset, midpoint,
// opacity, all from 0 to 1. The rows go through the real XML parser, so parsing and merging are
// tested together.
QGradientStops merged(const std::vector<std::vector<double>>& colors,
                      const std::vector<std::vector<double>>& alphas)
{
    return parse_gradient_xml(fx::gradient_xml(colors, alphas)).to_qt();
}

} // namespace

TEST(AepGradient, MergesColourAndOpacityStops)
{
    const std::vector<double> black{0, 0.5, 0, 0, 0};
    const std::vector<double> white{1, 0.5, 1, 1, 1};
    struct Case
    {
        const char* what;
        std::vector<std::vector<double>> colors;
        std::vector<std::vector<double>> alphas;
        std::vector<std::pair<double, double>> offset_alpha;
        std::vector<int> grey;
    };
    // Without opacity stops everything is opaque. A midpoint of 0.25 between offsets 0 and 1 adds
    // a stop at 0.25 with grey 0.25 * 255, about 64. In the extrapolated case opacity climbs 0.5
    // over 0.6 of the length, so at offset 0 it is 0.5 - 0.2 * 0.5 / 0.6 = 1/3, and at 0.9 it
    // stops at 1 instead of passing it. Opacity stops alone, with no colours, give an empty
    // gradient.
    std::vector<Case> cases{
        {"two opaque stops", {black, white}, {}, {{0, 1}, {1, 1}}, {0, 255}},
        {"off-centre midpoint adds a stop",
         {{0, 0.25, 0, 0, 0}, white},
         {},
         {{0, 1}, {0.25, 1}, {1, 1}},
         {0, 64, 255}},
        {"opacity ramp",
         {black, {0.5, 0.5, 1, 1, 1}, white},
         {{0, 0.5, 1}, {1, 0.5, 0}},
         {{0, 1}, {0.5, 0.5}, {1, 0}},
         {0, 255, 255}},
        {"extrapolated before the first opacity stop",
         {black, {0.9, 0.5, 1, 1, 1}},
         {{0.2, 0.5, 0.5}, {0.8, 0.5, 1}},
         {{0, 1 / 3.0}, {0.9, 1}},
         {0, 255}},
        {"single opacity stop",
         {black, white},
         {{0.3, 0.5, 0.25}},
         {{0, 0.25}, {1, 0.25}},
         {0, 255}},
        {"descending order in the file", {white, black}, {}, {{0, 1}, {1, 1}}, {0, 255}},
        {"no colour stops", {}, {{0, 0.5, 1}}, {}, {}},
    };
    for ( const Case& c : cases )
    {
        QGradientStops stops = merged(c.colors, c.alphas);
        // Must stop the test on a mismatch, because the loop below indexes the expected lists by
        // the same count.
        ASSERT_EQ(stops.size(), qsizetype(c.offset_alpha.size())) << c.what;
        for ( int i = 0; i < stops.size(); i++ )
        {
            EXPECT_NEAR(stops[i].first, c.offset_alpha[i].first, 1e-9) << c.what;
            EXPECT_NEAR(stops[i].second.alphaF(), c.offset_alpha[i].second, 0.01) << c.what;
            EXPECT_NEAR(stops[i].second.red(), c.grey[i], 1) << c.what;
        }
    }
}

TEST(AepGradient, BadDataIsAnError)
{
    EXPECT_THROW(parse_gradient_xml(QStringLiteral("<prop.map><prop.list/></prop.map>")), CosError);
    EXPECT_THROW(parse_gradient_xml(QStringLiteral("not xml")), CosError);
    // Every zero float turns into a string, the offset among them. A value of the wrong type has
    // to raise an error and not be read as zero.
    QString text_offset =
        fx::gradient_xml({{0, 0.5, 0, 0, 0}}, {})
            .replace(QStringLiteral("<float>0</float>"), QStringLiteral("<string>0</string>"));
    EXPECT_THROW(parse_gradient_xml(text_offset), CosError);
    // Comments and white space between elements change nothing.
    QString spaced =
        fx::gradient_xml({{0, 0.5, 1, 0, 0}}, {})
            .replace(QStringLiteral("<prop.pair>"), QStringLiteral("<!-- c --> <prop.pair>"));
    EXPECT_EQ(parse_gradient_xml(spaced).color_stops.size(), 1u);
}

TEST(AepConversion, Converters)
{
    // The extra parentheses keep the comma between template arguments from being taken as a
    // separator of macro arguments.
    EXPECT_DOUBLE_EQ((convert_divide<100, double>(50.0)), 0.5);
    EXPECT_DOUBLE_EQ((convert_divide<360, double>(90.0)), 0.25);
    EXPECT_EQ((convert_divide<100, QVector2D>(QPointF(100, 100))), QVector2D(1, 1));
    // A two-dimensional target takes x and y and drops the third component.
    EXPECT_EQ((convert_divide<100, QVector2D>(QVector3D(50, 200, 9))), QVector2D(0.5, 2));
    EXPECT_EQ(convert_value<QPointF>(QVector3D(1, 2, 3)), QPointF(1, 2));
    // A lone number is not spread over both coordinates; a value of the wrong shape is refused.
    EXPECT_THROW(convert_value<QPointF>(PropertyValue(2.0)), ConversionError);
    EXPECT_THROW((convert_divide<100, double>(PropertyValue(QColor()))), ConversionError);
    EXPECT_TRUE(convert_shape_reverse(3.0));
    EXPECT_FALSE(convert_shape_reverse(2.0));
    using kelvane::model::Fill;
    using kelvane::model::Stroke;
    // A join number without a meaning of its own, here 7, falls back to the miter join, unlike the
    // star types further down, which are refused.
    std::vector<std::pair<double, Stroke::Join>> joins{{1, Stroke::MiterJoin},
                                                       {2, Stroke::RoundJoin},
                                                       {3, Stroke::BevelJoin},
                                                       {7, Stroke::MiterJoin}};
    for ( auto [n, join] : joins )
        EXPECT_EQ(convert_enum<Stroke::Join>(n), join) << n;
    EXPECT_EQ(convert_enum<Stroke::Cap>(1.0), Stroke::ButtCap);
    EXPECT_EQ(convert_enum<Stroke::Cap>(2.0), Stroke::RoundCap);
    EXPECT_EQ(convert_enum<Fill::Rule>(2.0), Fill::EvenOdd);
    EXPECT_EQ(convert_enum<Fill::Rule>(1.0), Fill::NonZero);
    using kelvane::model::PolyStar;
    EXPECT_EQ(convert_enum<PolyStar::StarType>(2.0), PolyStar::Polygon);
    // Rounds toward zero; rounding down would give -8.
    EXPECT_EQ(convert_value<int>(PropertyValue(-7.9)), -7);
    // Numbers no int holds, and enumeration values nothing declares, are refused (the loader
    // reports the property) instead of becoming undefined values.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Casting a double that does not fit an int, or is not a number, is undefined in C++, so the
    // check has to come before the cast. An int ends at 2147483647 and -2147483648, which the
    // first two values exceed. Join numbers are refused here too, since the fallback to miter
    // covers only numbers an int can hold.
    for ( double n : {2.57698e10, -3e9, nan, std::numeric_limits<double>::infinity()} )
    {
        EXPECT_THROW(convert_value<int>(PropertyValue(n)), ConversionError) << n;
        EXPECT_THROW(convert_shape_reverse(n), ConversionError) << n;
        EXPECT_THROW(convert_enum<Stroke::Join>(n), ConversionError) << n;
    }
    for ( double n : {0.0, 3.0, 6.0, -1.0} )
        EXPECT_THROW(convert_enum<PolyStar::StarType>(n), ConversionError) << n;
    // A plain number keeps its sign. A colour is measured as a vector of four channels on the 0 to
    // 255 scale, alpha included: the root of 4 * 255 * 255 is 510.
    EXPECT_EQ(PropertyValue(-2.0).magnitude(), -2);
    EXPECT_EQ(PropertyValue(QColor(255, 255, 255, 255)).magnitude(), 510);
}

TEST(AepConversion, EaseBecomesCubicHandles)
{
    Property numeric;
    Keyframe a;
    a.time = 0;
    a.value = 0.0;
    a.out_influence = {1 / 3.0};
    a.out_speed = {0};
    // The in values of a keyframe describe the arrival at the one after it, so a alone holds both
    // ends of the curve and b needs only a time and a value.
    a.in_influence = {1 / 3.0};
    a.in_speed = {0};
    Keyframe b;
    b.time = 10;
    b.value = 100.0;
    auto t = keyframe_transition(numeric, a, b);
    // Influence gives the horizontal distance of each handle from its own end: 1/3 from the start,
    // and 1 - 1/3 = 2/3 for the arrival. Speed 0 keeps the heights at 0 and 1, an ease at both
    // ends.
    EXPECT_NEAR(t.before().x(), 1 / 3.0, 1e-9);
    EXPECT_NEAR(t.before().y(), 0, 1e-9);
    EXPECT_NEAR(t.after().x(), 2 / 3.0, 1e-9);
    EXPECT_NEAR(t.after().y(), 1, 1e-9);

    // Speed 10 per frame, the average: a straight line through the influence points.
    a.out_speed = {10};
    a.in_speed = {10};
    t = keyframe_transition(numeric, a, b);
    // Height is speed * influence * duration / change: 10 * 1/3 * 10 / 100 = 1/3, and the arrival
    // mirrors it as 1 - 1/3.
    EXPECT_NEAR(t.before().y(), 1 / 3.0, 1e-9);
    EXPECT_NEAR(t.after().y(), 2 / 3.0, 1e-9);

    // With no change in value the division above has nothing to divide by, so the handles are
    // expected on the diagonal, height equal to influence.
    b.value = 0.0;
    t = keyframe_transition(numeric, a, b);
    EXPECT_NEAR(t.before().y(), 1 / 3.0, 1e-9);
    EXPECT_NEAR(t.after().y(), 2 / 3.0, 1e-9);

    // Two keyframes at the same time leave no duration to scale by, and the result is a linear
    // transition.
    b.time = 0;
    EXPECT_EQ(keyframe_transition(numeric, a, b).before_descriptive(),
              kelvane::model::KeyframeTransition::Linear);

    Property position;
    position.kind = ValueKind::Position;
    a.value = QPointF(0, 0);
    b.value = 1.0;
    // The time is set apart again so that the zero duration case does not answer first. What fails
    // is the pair of values: there is no distance between a point and a plain number.
    b.time = 10;
    EXPECT_THROW(keyframe_transition(position, a, b), ConversionError);
}

TEST(AepConversion, BezierData)
{
    BezierData box;
    box.closed = true;
    box.minimum = QPointF(10, 20);
    box.maximum = QPointF(110, 220);
    // Vertex, its out handle, the next vertex's in handle: two vertices.
    box.points = {{0, 0}, {0.5, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 0.5}};
    auto bezier = convert_bezier(box);
    ASSERT_EQ(bezier.size(), 2);
    EXPECT_TRUE(bezier.closed());
    // Fractions are scaled to the box, 100 wide and 200 high from (10, 20), so the out handle
    // (0.5, 0) becomes (60, 20). The last point, (0, 0.5), wraps round to be the in handle of the
    // first vertex, at (10, 120).
    EXPECT_EQ(bezier[0].pos, QPointF(10, 20));
    EXPECT_EQ(bezier[0].tan_out, QPointF(60, 20));
    EXPECT_EQ(bezier[0].tan_in, QPointF(10, 120));
    EXPECT_EQ(bezier[1].pos, QPointF(110, 220));
    EXPECT_EQ(bezier[1].tan_in, QPointF(110, 120));

    // Some closed paths repeat the first vertex at the end, seven points here. It must not count
    // as a third vertex, and the first one still takes its in handle from the point before the
    // repeat: (0.25, 0.5) gives (35, 120).
    BezierData repeated = box;
    repeated.points.push_back({0, 0});
    repeated.points[5] = {0.25, 0.5};
    auto closed = convert_bezier(repeated);
    ASSERT_EQ(closed.size(), 2);
    EXPECT_EQ(closed[0].tan_in, QPointF(35, 120));

    BezierData open = box;
    open.closed = false;
    // Four points are vertex, out handle, in handle, vertex. The last vertex of an open path has
    // no out handle in the data, so its handle must rest on the vertex itself.
    open.points.resize(4);
    auto path = convert_bezier(open);
    ASSERT_EQ(path.size(), 2);
    EXPECT_FALSE(path.closed());
    EXPECT_EQ(path[1].tan_out, path[1].pos);
}
