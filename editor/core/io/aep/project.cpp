/*
 * Reduces property values to one number and looks up child properties by match name.
 */
#include "editor/core/io/aep/project.hpp"

#include <cmath>

namespace kelvane::io::aep {

double PropertyValue::magnitude() const
{
    switch ( index() )
    {
        case Vector2D:
        {
            QPointF p = std::get<QPointF>(*this);
            return std::sqrt(p.x() * p.x() + p.y() * p.y());
        }
        case Vector3D:
            return std::get<QVector3D>(*this).length();
        // Alpha counts too, and channels run from 0 to 255, so opaque black gives 255, not 0.
        case Color:
        {
            QColor c = std::get<QColor>(*this);
            return std::sqrt(double(c.alpha() * c.alpha() + c.blue() * c.blue() +
                                    c.green() * c.green() + c.red() * c.red()));
        }
        // The sign is kept: -2 stays -2.
        case Number:
            return std::get<double>(*this);
        default:
            return 0;
    }
}

const PropertyBase& PropertyBase::operator[](const QString& match_name) const
{
    // One shared instance stands for every absent child, or one without a value. It has no
    // children, so a chained lookup on it returns it again.
    static const PropertyBase null_property;
    const PropertyPair* pair = get_pair(match_name);
    if ( pair && pair->value )
        return *pair->value;
    return null_property;
}

const PropertyPair* PropertyGroup::get_pair(const QString& match_name) const
{
    // The first match wins when names repeat.
    for ( const auto& pair : properties )
        if ( pair.match_name == match_name )
            return &pair;
    return nullptr;
}

} // namespace kelvane::io::aep
