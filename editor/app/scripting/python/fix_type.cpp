/*
 * Turns a C++ type name into the name shown in Python annotations, passing unlisted names through
 * stripped.
 */
#include "editor/app/scripting/python/register_method.hpp"

namespace kelvane::app::scripting::python {

std::string fix_type(QByteArray type_name)
{
    // Qualifiers go first because the table is matched on exact names: "const QString&" becomes
    // "QString", then "str".
    if ( type_name.endsWith('&') || type_name.endsWith('*') )
        type_name.chop(1);
    if ( type_name.startsWith("const ") )
        type_name.remove(0, 6);

    static const std::pair<const char*, const char*> annotations[] = {
        {"void", "None"},   {"double", "float"},          {"QImage", "PIL.Image.Image"},
        {"QString", "str"}, {"QStringList", "List[str]"}, {"QVariantList", "list"},
    };
    for ( const auto& [name, annotation] : annotations )
        if ( type_name == name )
            return annotation;
    return type_name.toStdString();
}

} // namespace kelvane::app::scripting::python
