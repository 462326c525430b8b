/*
 * Joins the names in registration order; an empty registry gives "".
 */
#include "probe_registry.hpp"

std::string probe::joined_names()
{
    std::string out;
    for ( const auto& name : registered_names() )
    {
        if ( !out.empty() )
            out += ',';
        out += name;
    }
    return out;
}
