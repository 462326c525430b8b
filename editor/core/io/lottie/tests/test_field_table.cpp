/*
 * Checks the tables that pair Lottie keys with model properties and the conversions hung on their
 * rows. row() finds a row by class and key, and the parameterised suite runs that row's transform
 * both ways on a model value and its Lottie value. The gradient and float conversions are built
 * directly instead of being looked up. The totals of the tables are fixed numbers, so a class or
 * row added to a table needs a change here too.
 */
#include <gtest/gtest.h>

#include <QGradientStops>

#include "editor/core/io/lottie/field_table.hpp"
#include "tests/support/case_name.hpp"

using namespace kelvane::io::lottie::detail;

namespace {

/// A copy: the table's rows come out of the map as a list of their own, gone after the loop.
FieldInfo row(const char* class_name, const char* key)
{
    for ( const FieldInfo& info : fields[QString::fromLatin1(class_name)] )
        if ( info.lottie == QLatin1String(key) )
            return info;
    // A missing row is a failure that does not stop the test: the caller goes on with an ignored
    // row.
    ADD_FAILURE() << class_name << " " << key;
    return FieldInfo(QString(), Ignored);
}

TEST(LottieFieldTable, HasEveryClassAndRow)
{
    EXPECT_EQ(fields.size(), 23);
    int rows = 0;
    for ( const auto& list : fields )
        rows += list.size();
    EXPECT_EQ(rows, 123);
    EXPECT_EQ(shape_types.size(), 14);
    EXPECT_EQ(fields["Transform"][0].lottie, "a");
    EXPECT_EQ(fields["Composition"][5].name, "fps");
    EXPECT_TRUE(fields["Composition"][5].essential);
    EXPECT_FALSE(fields["DocumentNode"][0].essential);
    EXPECT_EQ(row("ZigZag", "pt").mode, AnimatedToStatic);
}

struct TransformCase
{
    const char* class_name;
    const char* key;
    QVariant model;
    QVariant lottie;
    // A second file value that reads as the same model value but is not what export writes, such
    // as 7 for a cap of 0, which goes out as 1. Left invalid, it is not checked.
    QVariant imported;
};

class LottieValueTransform : public ::testing::TestWithParam<TransformCase>
{};

TEST_P(LottieValueTransform, ConvertsBothWays)
{
    const TransformCase& c = GetParam();
    const TransformFunc transform = row(c.class_name, c.key).transform;
    ASSERT_FALSE(transform.empty());
    // Compared as doubles, so that bools, whole numbers and floats share one check: 0.25 for
    // Trim's "o" must give 90, and 90 must give 0.25 back.
    EXPECT_EQ(transform.to_lottie(c.model, 0).toDouble(), c.lottie.toDouble());
    EXPECT_EQ(transform.from_lottie(c.lottie, 0).toDouble(), c.model.toDouble());
    if ( c.imported.isValid() )
    {
        EXPECT_EQ(transform.from_lottie(c.imported, 0).toDouble(), c.model.toDouble());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LottieValueTransform,
    ::testing::Values(
        TransformCase{"Shape", "d", 1, 3, {}}, TransformCase{"Shape", "d", 0, 1, 2},
        TransformCase{"Stroke", "lc", 32, 2, {}}, TransformCase{"Stroke", "lc", 0, 1, 7},
        TransformCase{"Stroke", "lc", 16, 3, {}}, TransformCase{"Stroke", "lj", 64, 3, {}},
        TransformCase{"OffsetPath", "lj", 128, 2, {}}, TransformCase{"Fill", "r", 0, 2, 5},
        TransformCase{"Fill", "r", 1, 1, {}}, TransformCase{"__Layer__", "ao", true, 1, 2},
        TransformCase{"Styler", "o", 0.5f, 50.f, {}}, TransformCase{"Trim", "o", 0.25f, 90.f, {}},
        TransformCase{"PolyStar", "is", 0.25f, 25.f, {}},
        TransformCase{"PolyStar", "pt", 7, 7, 7.9}),
    [](const auto& info) {
        // The index is part of the name because class and key repeat, as in the three "Stroke lc"
        // cases, and test names must differ.
        return kelvane::test::case_name(info.index,
                                        std::string(info.param.class_name) + " " + info.param.key);
    });

TEST(LottieFieldTable, FloatMultIsSinglePrecision)
{
    QVariant value = FloatMult(100).to_lottie(0.5, 0);
    EXPECT_EQ(value.metaType(), QMetaType::fromType<float>());
}

TEST(LottieFieldTable, GradientLoadReadsColourAndOpacityStops)
{
    // Four numbers a colour, the offset and then red, green and blue: red at 0 and blue at 1.
    const QVariantList eight{0, 1, 0, 0, 1, 0, 0, 1};
    auto stops = GradientLoad(2).from_lottie(eight, 0).value<QGradientStops>();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops[0].second, QColor(255, 0, 0));
    EXPECT_EQ(stops[1].first, 1);
    EXPECT_EQ(stops[1].second, QColor(0, 0, 255));

    QVariantList twelve = eight;
    // Opacities follow the colours as pairs of offset and alpha. These sit on the colour offsets,
    // so there are still two stops.
    twelve << 0 << 0.5 << 1 << 0.25;
    stops = GradientLoad(2).from_lottie(twelve, 0).value<QGradientStops>();
    EXPECT_NEAR(stops[0].second.alphaF(), 0.5, 1e-3);
    EXPECT_NEAR(stops[1].second.alphaF(), 0.25, 1e-3);

    // Opacity stops off the colour stops are kept beside them, each stop taking the other
    // list's value where it sits; one opacity stop holds over the whole gradient.
    QVariantList ten = eight;
    ten << 0 << 0.5;
    stops = GradientLoad(2).from_lottie(ten, 0).value<QGradientStops>();
    ASSERT_EQ(stops.size(), 3);
    for ( const auto& stop : stops )
        EXPECT_NEAR(stop.second.alphaF(), 0.5, 1e-3);

    QVariantList faded = eight;
    faded << 0 << 1 << 0.3 << 0.2 << 1 << 1;
    stops = GradientLoad(2).from_lottie(faded, 0).value<QGradientStops>();
    // Two colours and three opacities stay apart and sort by offset; at 0.3 the colour is 0.7 red
    // and 0.3 blue.
    ASSERT_EQ(stops.size(), 5);
    const double offsets[] = {0, 0, 0.3, 1, 1};
    const double alphas[] = {1, 1, 0.2, 1, 1};
    for ( int i = 0; i < 5; i++ )
    {
        EXPECT_NEAR(stops[i].first, offsets[i], 1e-6) << i;
        EXPECT_NEAR(stops[i].second.alphaF(), alphas[i], 1e-3) << i;
    }
    EXPECT_NEAR(stops[2].second.redF(), 0.7, 1e-3);
    EXPECT_NEAR(stops[2].second.blueF(), 0.3, 1e-3);

    // Three colours fading out over two opacity stops at the ends: the middle colour takes
    // the opacity halfway.
    const QVariantList three{0, 1, 0, 0, 0.5, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
    stops = GradientLoad(3).from_lottie(three, 0).value<QGradientStops>();
    ASSERT_EQ(stops.size(), 5);
    EXPECT_NEAR(stops[2].first, 0.5, 1e-6);
    EXPECT_EQ(stops[2].second.green(), 255);
    EXPECT_NEAR(stops[2].second.alphaF(), 0.5, 1e-2);
    EXPECT_NEAR(stops[4].second.alphaF(), 0, 1e-3);

    // Opacities outside 0 to 1 are held at the ends, quietly, paired with the colours or not.
    static QStringList warnings;
    // Static, because a message handler is a plain function pointer and its lambda can capture
    // nothing; cleared in case the test runs again in this process.
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            warnings.push_back(text);
        });
    QVariantList beyond = eight;
    beyond << 0 << 1.5 << 1 << -0.2;
    const QGradientStops paired = GradientLoad(2).from_lottie(beyond, 0).value<QGradientStops>();
    // A third opacity breaks the pairing: 2 + 3 gives five stops.
    beyond << 0.5 << 2;
    const QGradientStops apart = GradientLoad(2).from_lottie(beyond, 0).value<QGradientStops>();
    // Put back before the first assertion, so that an early return cannot leave the handler
    // installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    ASSERT_EQ(paired.size(), 2);
    EXPECT_EQ(paired[0].second.alphaF(), 1);
    EXPECT_EQ(paired[1].second.alphaF(), 0);
    ASSERT_EQ(apart.size(), 5);
    for ( const auto& stop : apart )
        EXPECT_TRUE(stop.second.alphaF() >= 0 && stop.second.alphaF() <= 1) << stop.first;

    // Two colours need eight numbers; seven are refused.
    EXPECT_FALSE(GradientLoad(2).from_lottie(QVariantList{0, 1, 0, 0, 1, 0, 0}, 0).isValid());
    EXPECT_TRUE(GradientLoad(0).from_lottie(QVariantList{}, 0).isValid());
}

TEST(LottieFieldTable, ShapeTypeLookups)
{
    EXPECT_EQ(shape_class("gr"), "Group");
    EXPECT_EQ(shape_class("gf"), "Fill");
    EXPECT_EQ(shape_class("gs"), "Stroke");
    EXPECT_EQ(shape_class("fl"), "Fill");
    EXPECT_EQ(shape_class("mm"), "");
    // "gf" resolves to Fill above without being a value of shape_types, so shape_class draws on
    // more than that table.
    EXPECT_FALSE(shape_types.values().contains("gf"));
    EXPECT_EQ(unsupported_layers.value(6), "Audio");
}

} // namespace
