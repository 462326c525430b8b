#include <gtest/gtest.h>

#include <QMetaType>
#include <QPointF>
#include <QVariant>

#include "editor/core/math/bezier/bezier.hpp"

using namespace kelvane::math::bezier;

// Nothing in this program calls register_meta(): the library's static initialiser has done it
// by the time main runs, so the names resolve before any use of the types.
TEST(MetaRegistration, HappensAtStartUp)
{
    QMetaType bezier = QMetaType::fromName("kelvane::math::bezier::Bezier");
    ASSERT_TRUE(bezier.isValid());
    EXPECT_TRUE(bezier.hasRegisteredDataStreamOperators());
    EXPECT_TRUE(
        QMetaType::fromName("kelvane::math::bezier::Point").hasRegisteredDataStreamOperators());
    EXPECT_TRUE(QMetaType::fromName("kelvane::math::bezier::MultiBezier").isValid());
    EXPECT_TRUE(QMetaType::hasRegisteredConverterFunction(QMetaType::fromType<Point>(),
                                                          QMetaType::fromType<QPointF>()));
    EXPECT_TRUE(QMetaType::hasRegisteredConverterFunction(QMetaType::fromType<QPointF>(),
                                                          QMetaType::fromType<Point>()));

    // Registering again changes nothing.
    register_meta();
    EXPECT_EQ(QMetaType::fromName("kelvane::math::bezier::Bezier"), bezier);
}
