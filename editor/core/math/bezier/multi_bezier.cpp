/*
 * Collects drawing commands into a list of paths and converts painter paths into the same form.
 * The drawing commands work on the last path, and at_end_ records whether that path is finished.
 * Each of them except move_to first calls handle_end, which opens a new path when needed. append
 * replays a painter path through these same commands, so it changes the same state.
 */
#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::math::bezier {

MultiBezier& MultiBezier::move_to(const QPointF& p)
{
    Bezier bezier;
    bezier.points().push_back(Point(p));
    beziers_.push_back(bezier);
    at_end_ = false;
    return *this;
}

MultiBezier& MultiBezier::line_to(const QPointF& p)
{
    // Ensures that a path exists and is still open to drawing; on an empty list back() would be
    // invalid.
    handle_end();
    beziers_.back().line_to(p);
    return *this;
}

MultiBezier& MultiBezier::quadratic_to(const QPointF& control, const QPointF& p)
{
    handle_end();
    beziers_.back().quadratic_to(control, p);
    return *this;
}

MultiBezier& MultiBezier::cubic_to(const QPointF& handle1, const QPointF& handle2, const QPointF& p)
{
    handle_end();
    beziers_.back().cubic_to(handle1, handle2, p);
    return *this;
}

MultiBezier& MultiBezier::close()
{
    if ( !beziers_.empty() )
        beziers_.back().close();
    // Set even when there is no path to close; the next command then opens one through handle_end.
    at_end_ = true;
    return *this;
}

void MultiBezier::handle_end()
{
    if ( !at_end_ )
        return;

    beziers_.push_back(Bezier());
    if ( beziers_.size() >= 2 )
    {
        // The reference is taken after the push, which may move the list's storage. With no
        // earlier point to continue from, the new path stays empty and the next command's end
        // point becomes its first.
        const Bezier& previous = beziers_[beziers_.size() - 2];
        if ( !previous.empty() )
            beziers_.back().points().push_back(Point(previous.back().pos));
    }
    at_end_ = false;
}

void MultiBezier::append(const QPainterPath& path)
{
    QPointF control1, control2;
    int data_count = 0;

    for ( int i = 0; i < path.elementCount(); i++ )
    {
        QPainterPath::Element element = path.elementAt(i);
        QPointF p(element.x, element.y);
        switch ( element.type )
        {
            case QPainterPath::MoveToElement:
                // A painter path has no closed flag, so a path that ends where it began is taken
                // as closed when the next one starts. This also applies to a path that was in the
                // list before the call. The repeated end point is kept.
                if ( !beziers_.empty() )
                {
                    Bezier& last = beziers_.back();
                    if ( !last.empty() && last[0].pos == last.back().pos )
                        last.close();
                }
                move_to(p);
                break;
            case QPainterPath::LineToElement:
                line_to(p);
                break;
            case QPainterPath::CurveToElement:
                // A cubic arrives as three elements: the first handle here, then the second handle
                // and the end point as data. data_count tells those two apart, and the curve is
                // added only once the end point is known.
                control1 = p;
                data_count = 0;
                break;
            case QPainterPath::CurveToDataElement:
                if ( data_count == 0 )
                {
                    control2 = p;
                    data_count = 1;
                }
                else
                {
                    cubic_to(control1, control2, p);
                    data_count = 0;
                }
                break;
        }
    }
}

MultiBezier MultiBezier::from_painter_path(const QPainterPath& path)
{
    MultiBezier result;
    result.append(path);
    return result;
}

void MultiBezier::transform(const QTransform& t)
{
    for ( Bezier& bezier : beziers_ )
        bezier.transform(t);
}

QRectF MultiBezier::bounding_box() const
{
    QRectF box;
    // Paths with fewer than two points return a null rectangle, which the union ignores.
    for ( const Bezier& bezier : beziers_ )
        box |= bezier.bounding_box();
    return box;
}

} // namespace kelvane::math::bezier
