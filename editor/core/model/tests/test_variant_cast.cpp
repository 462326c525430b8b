/*
 * Checks variant_cast, which turns a QVariant into an optional of the wanted type. An empty
 * optional means the conversion failed, and the tests keep that apart from a successful result
 * that is itself null or empty, such as a null node pointer or a list without stops. Enumerations,
 * object pointers and gradient stops have rules of their own beyond Qt's conversion; the last test
 * also passes a path through a Property.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <QColor>
#include <QGradientStops>
#include <QSizeF>
#include <QUuid>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/property.hpp"
#include "editor/core/model/variant_cast.hpp"
#include "test_nodes.hpp"

using namespace kelvane::model;
using detail::variant_cast;

// An invalid variant gives no result even for pointers, where it could be mistaken for null.
TEST(VariantCast, InvalidVariantConvertsToNothing)
{
    QVariant invalid;
    EXPECT_FALSE(variant_cast<int>(invalid));
    EXPECT_FALSE(variant_cast<float>(invalid));
    EXPECT_FALSE(variant_cast<QString>(invalid));
    EXPECT_FALSE(variant_cast<QColor>(invalid));
    EXPECT_FALSE(variant_cast<QUuid>(invalid));
    EXPECT_FALSE(variant_cast<test::Node*>(invalid));
    EXPECT_FALSE(variant_cast<QGradientStops>(invalid));
}

TEST(VariantCast, NumbersFromText)
{
    EXPECT_EQ(variant_cast<float>(QVariant("12.5")), 12.5f);
    // Text with a fraction is refused as an int, not cut down to 12.
    EXPECT_FALSE(variant_cast<int>(QVariant("12.5")));
    EXPECT_EQ(variant_cast<int>(QVariant("7")), 7);
    EXPECT_FALSE(variant_cast<float>(QVariant("abc")));
    EXPECT_FALSE(variant_cast<int>(QVariant("abc")));
    EXPECT_EQ(variant_cast<QColor>(QVariant("#ff0000")), QColor(255, 0, 0));
}

// A value of the type itself, and the numbers a float is most often given, come out as the
// meta-type system's own conversion gives them, to the bit: large integers round once.
TEST(VariantCast, ValuesConvertAsTheMetaTypeSystemConverts)
{
    // The ASSERT macros return from this lambda only, so one failing number does not keep the
    // others from being tried.
    const auto expect_as_meta_type = [](auto number) {
        QVariant converted(number);
        ASSERT_TRUE(converted.convert(QMetaType::fromType<float>())) << number;
        const float expected = converted.value<float>();
        const std::optional<float> cast = variant_cast<float>(QVariant(number));
        ASSERT_TRUE(cast) << number;
        // Compares bytes because == would call -0.0 and 0.0 equal and a NaN different from itself.
        EXPECT_EQ(std::memcmp(&*cast, &expected, sizeof(float)), 0) << number;
    };
    // 16777217 is 2^24 + 1, the first integer a float cannot hold, and 9007199254740993 is 2^53 +
    // 1, the first a double cannot. Near 2^60 floats lie 2^37 apart, so 2^60 + 2^36 + 1 is just
    // over half way and rounds up. Going through double would drop the 1, leave a tie and round
    // down to 2^60.
    for ( qlonglong integer :
          {0LL, -1LL, 16777217LL, 9007199254740993LL, (1LL << 60) + (1LL << 36) + 1,
           -((1LL << 60) + (1LL << 36) + 1), (1LL << 62) + (1LL << 38) + 1} )
        expect_as_meta_type(integer);
    // 1e39 lies beyond the largest float, about 3.4e38, and 1e-46 is less than half the smallest
    // one above zero, about 1.4e-45, so both ends of the range are covered.
    for ( double number : {0.1, -0.0, 1e39, -1e39, 3.4028235677973366e38, 1e-46,
                           std::numeric_limits<double>::quiet_NaN()} )
        expect_as_meta_type(number);
    EXPECT_EQ(variant_cast<float>(QVariant(2.5f)), 2.5f);
    EXPECT_EQ(variant_cast<QSizeF>(QVariant(QSizeF(3, 4))), QSizeF(3, 4));
    EXPECT_EQ(variant_cast<QString>(QVariant(QString())), QString());
}

TEST(VariantCast, EnumerationsFromNumbersAndKeyNames)
{
    using Mode = test::Node::Mode;
    EXPECT_EQ(variant_cast<Mode>(QVariant(2)), test::Node::Second);
    EXPECT_EQ(variant_cast<Mode>(QVariant("Third")), test::Node::Third);
    EXPECT_FALSE(variant_cast<Mode>(QVariant("Fourth")));
    EXPECT_EQ(variant_cast<Mode>(QVariant::fromValue(test::Node::First)), test::Node::First);
}

TEST(VariantCast, EnumerationsRefuseNumbersNoNameStandsFor)
{
    using Mode = test::Node::Mode;
    // 4294967295u has the same 32 bits as -1. The last value already is a Mode, so it passes
    // through without conversion and only the look-up of its key can refuse it.
    for ( const QVariant& value : {QVariant(3), QVariant(1000), QVariant(-1), QVariant(4294967295u),
                                   QVariant::fromValue(Mode(1000))} )
        EXPECT_FALSE(variant_cast<Mode>(value)) << value.toString().toStdString();
}

TEST(VariantCast, ObjectPointersCheckTheClass)
{
    test::Node node(nullptr);
    test::Other other(nullptr);

    auto same = variant_cast<test::Node*>(QVariant::fromValue(&node));
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, &node);

    // Through a base-class pointer as well
    auto via_base =
        variant_cast<test::Node*>(QVariant::fromValue(static_cast<DocumentNode*>(&node)));
    ASSERT_TRUE(via_base);
    EXPECT_EQ(*via_base, &node);

    // Refused whether the variant is typed as the other class or, as below, as the common base:
    // the object's class counts.
    EXPECT_FALSE(variant_cast<test::Node*>(QVariant::fromValue(&other)));
    EXPECT_FALSE(
        variant_cast<test::Node*>(QVariant::fromValue(static_cast<DocumentNode*>(&other))));

    // A null pointer of the right type is a successful cast to null, so the optional is filled.
    auto null = variant_cast<test::Node*>(QVariant::fromValue(static_cast<test::Node*>(nullptr)));
    ASSERT_TRUE(null);
    EXPECT_EQ(*null, nullptr);
}

TEST(VariantCast, GradientStopsFromNestedLists)
{
    QColor red(Qt::red), blue(Qt::blue);

    // Only elements that make an offset and a colour are kept: the list of three and the plain
    // text are dropped without failing the whole cast, and the integer offsets become doubles.
    auto stops = variant_cast<QGradientStops>(QVariantList{
        QVariantList{0, red},
        QVariantList{0.5, red, blue},
        QVariantList{1, blue},
        QVariant("skip"),
    });
    ASSERT_TRUE(stops);
    EXPECT_EQ(*stops, (QGradientStops{{0, red}, {1, blue}}));

    // The outer value is a list, so the cast succeeds, but none of its numbers is a stop; compare
    // the plain 5 at the end, which is no list and fails.
    auto numbers = variant_cast<QGradientStops>(QVariantList{1, 2, 3});
    ASSERT_TRUE(numbers);
    EXPECT_TRUE(numbers->isEmpty());

    // Elements are chosen by whether their types can convert, and text can become both a number
    // and a colour. The stop is therefore kept, with offset 0 and an invalid colour from the
    // failed conversions.
    auto loose = variant_cast<QGradientStops>(QVariantList{QVariantList{"abc", "not a colour"}});
    ASSERT_TRUE(loose);
    ASSERT_EQ(loose->size(), 1);
    EXPECT_EQ((*loose)[0].first, 0);
    EXPECT_FALSE((*loose)[0].second.isValid());

    QGradientStops direct{{0.25, red}};
    EXPECT_EQ(variant_cast<QGradientStops>(QVariant::fromValue(direct)), direct);

    EXPECT_FALSE(variant_cast<QGradientStops>(QVariant(5)));
}

TEST(VariantCast, BezierTypes)
{
    using kelvane::math::bezier::Bezier;
    using kelvane::math::bezier::Point;

    // A plain point becomes a corner point on that position.
    auto point = variant_cast<Point>(QVariant(QPointF(3, 4)));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->pos, QPointF(3, 4));
    // Tangents are positions in the same coordinates as the point, not offsets from it: a corner
    // at (3, 4) has its tangent at (3, 4) and not at (0, 0).
    EXPECT_EQ(point->tan_in, QPointF(3, 4));
    EXPECT_EQ(variant_cast<QPointF>(QVariant::fromValue(Point(QPointF(1, 2)))), QPointF(1, 2));

    Bezier path;
    path.add_point(QPointF(0, 0));
    path.add_point(QPointF(10, 0));
    auto copy = variant_cast<Bezier>(QVariant::fromValue(path));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), 2);
    EXPECT_FALSE(variant_cast<Bezier>(QVariant(5)));

    Object owner(nullptr);
    Property<Bezier> shape(&owner, "shape");
    EXPECT_EQ(shape.traits().type, PropertyTraits::Bezier);
    // The property takes the path through set_value and hands it back under the exact Bezier type.
    EXPECT_TRUE(shape.set_value(QVariant::fromValue(path)));
    EXPECT_EQ(shape.get().size(), 2);
    EXPECT_EQ(shape.value().metaType(), QMetaType::fromType<Bezier>());
}
