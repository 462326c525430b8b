#include <mutex>

#include <QMetaType>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::math::bezier {

void register_meta()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Stream operators are declared with the types, so Qt picks them up here and
        // QVariant values of either type can be written to and read from a QDataStream.
        qRegisterMetaType<Bezier>("kelvane::math::bezier::Bezier");
        qRegisterMetaType<Point>("kelvane::math::bezier::Point");
        qRegisterMetaType<MultiBezier>("kelvane::math::bezier::MultiBezier");
        QMetaType::registerConverter<Point, QPointF>(&Point::position);
        QMetaType::registerConverter<QPointF, Point>([](const QPointF& p) { return Point(p); });
    });
}

namespace {

[[maybe_unused]] const bool registered = (register_meta(), true);

} // namespace

} // namespace kelvane::math::bezier
