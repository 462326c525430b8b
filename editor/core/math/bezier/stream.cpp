/*
 * Writes vertices and whole paths to a QDataStream and reads them back. Reading mirrors writing
 * field by field, so the order and integer widths on both sides must change together. Failure is
 * reported through the stream status, and the target is then left as a default point or a cleared
 * path, never half filled.
 */
#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::math::bezier {

QDataStream& operator<<(QDataStream& stream, const Point& point)
{
    stream << point.pos.x() << point.pos.y() << point.tan_in.x() << point.tan_in.y()
           << point.tan_out.x() << point.tan_out.y() << qint16(point.type);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Point& point)
{
    double coords[6] = {};
    qint16 type = 0;
    for ( double& coord : coords )
        stream >> coord;
    // The stream keeps its first error, so a single status check covers all seven reads.
    stream >> type;

    if ( stream.status() != QDataStream::Ok )
    {
        point = Point();
        return stream;
    }

    point.pos = {coords[0], coords[1]};
    point.tan_in = {coords[2], coords[3]};
    point.tan_out = {coords[4], coords[5]};
    point.type = PointType(type);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const Bezier& bezier)
{
    stream << qint32(bezier.size()) << bezier.closed();
    for ( const Point& point : bezier )
        stream << point;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, Bezier& bezier)
{
    // Cleared up front, so every early return below leaves no old points behind.
    bezier.clear();

    qint32 count = 0;
    bool closed = false;
    stream >> count >> closed;
    if ( stream.status() != QDataStream::Ok )
        return stream;
    if ( count < 0 )
    {
        // A negative count reads without error, so the status has to be set by hand for the caller
        // to notice.
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }

    // The count is only a claim: points are appended as they arrive, so a stream that ends
    // early costs no more memory than the bytes it actually holds.
    Bezier result;
    result.set_closed(closed);
    for ( qint32 i = 0; i < count; i++ )
    {
        Point point;
        stream >> point;
        if ( stream.status() != QDataStream::Ok )
            return stream;
        result.points().push_back(point);
    }

    // Reached only when every announced point was read; until then the points exist only in
    // result.
    bezier = std::move(result);
    return stream;
}

} // namespace kelvane::math::bezier
