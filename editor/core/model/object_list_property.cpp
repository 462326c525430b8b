#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {

bool ObjectListPropertyBase::valid_value(const QVariant& value) const
{
    return QMetaType::canConvert(value.metaType(), QMetaType::fromType<QVariantList>());
}

bool ObjectListPropertyBase::set_value(const QVariant& value)
{
    if ( !valid_value(value) )
        return false;

    for ( const QVariant& item : value.toList() )
    {
        if ( !QMetaType::canConvert(item.metaType(), QMetaType::fromType<Object*>()) )
            continue;
        QVariant copy = item;
        if ( !copy.convert(QMetaType::fromType<Object*>()) )
            continue;
        insert_clone(copy.value<Object*>(), -1);
    }
    return true;
}

} // namespace kelvane::model
