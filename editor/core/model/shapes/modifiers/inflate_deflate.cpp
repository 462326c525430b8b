/*
 * Blends each vertex with the mean position of all input vertices and moves its handles by the
 * opposite blend, keeping curve order, point count and closedness.
 */
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::MultiBezier;
using math::bezier::Point;

InflateDeflate::InflateDeflate(Document* document) : StaticOverrides(document) {}

MultiBezier InflateDeflate::process(FrameTime t, const MultiBezier& in) const
{
    if ( in.empty() )
        return {};

    const double f = amount.get_at(t);
    if ( f == 0 )
        return in;

    QPointF sum;
    qint64 count = 0;
    for ( const Bezier& curve : in )
    {
        for ( const Point& point : curve )
            sum += point.pos;
        count += curve.size();
    }
    // Curves without points leave the count at zero, and the mean below would divide by it.
    if ( count == 0 )
        return in;
    const QPointF center = sum / double(count);

    MultiBezier out;
    for ( const Bezier& curve : in )
    {
        Bezier bent;
        bent.set_closed(curve.closed());
        bent.points().reserve(curve.size());
        for ( const Point& point : curve )
        {
            // With an amount of 0.5 and the centre at 0, a vertex at 10 moves to 5 and a handle at
            // 10 to 15.
            bent.points().push_back(
                Point(point.pos * (1 - f) + center * f, point.tan_in * (1 + f) - center * f,
                      point.tan_out * (1 + f) - center * f, math::bezier::Corner));
        }
        out.beziers().push_back(std::move(bent));
    }
    return out;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::InflateDeflate)
