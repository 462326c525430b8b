/*
 * Carries the parts of the list property that need no element class: writing a generic value and
 * telling the document about child changes. A written value is taken item by item through
 * insert_clone, so the list gains copies and the caller keeps its own objects.
 */
#include "editor/core/model/object_list_property.hpp"

#include "editor/core/model/document/document.hpp"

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
        // Items that cannot become an Object pointer are skipped and the call still returns true:
        // from a list of one string and two matching objects, two clones are added.
        if ( !QMetaType::canConvert(item.metaType(), QMetaType::fromType<Object*>()) )
            continue;
        QVariant copy = item;
        if ( !copy.convert(QMetaType::fromType<Object*>()) )
            continue;
        insert_clone(copy.value<Object*>(), -1);
    }
    return true;
}

namespace detail {

namespace {

void tell_child_list_changed(Object* holder, Object* child, Document::ChildChange change)
{
    auto parent = qobject_cast<DocumentNode*>(holder);
    auto node = qobject_cast<DocumentNode*>(child);
    // A holder or child that is no document node is passed over silently.
    if ( !parent || !node )
        return;
    if ( Document* document = parent->document() )
        emit document->child_list_changed(parent, node, change);
}

} // namespace

void tell_child_added(Object* holder, Object* child)
{
    tell_child_list_changed(holder, child, Document::ChildChange::Added);
}

void tell_child_removed(Object* holder, Object* child)
{
    tell_child_list_changed(holder, child, Document::ChildChange::Removed);
}

void tell_child_moved(Object* holder, Object* child)
{
    tell_child_list_changed(holder, child, Document::ChildChange::Moved);
}

} // namespace detail

} // namespace kelvane::model
