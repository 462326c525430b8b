/*
 * Keeps the class-independent half of a node link: the owner's callbacks decide what may be
 * linked, and registration keeps the node's users and registered_with_ in step. ReferenceProperty
 * stores the pointer and calls change_registration() once it has changed; a dying node calls
 * node_destroyed() instead.
 */
#include "editor/core/model/reference_property.hpp"

#include <algorithm>

#include "editor/core/model/document/document.hpp"

namespace kelvane::model {

bool detail::variant_is_null_pointer(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if ( type == QMetaType::fromType<std::nullptr_t>() )
        return true;
    // The flag is set for a pointer to any QObject subclass, so a null Bitmap* counts without
    // being named here.
    if ( type.flags().testFlag(QMetaType::PointerToQObject) )
        return value.value<QObject*>() == nullptr;
    return false;
}

ReferencePropertyBase::ReferencePropertyBase(Object* object, const QString& name,
                                             ValidOptions valid_options,
                                             IsValidOption is_valid_option)
    : BaseProperty(object, name, PropertyTraits{PropertyTraits::Reference, PropertyTraits::Visual}),
      valid_options_(std::move(valid_options)), is_valid_option_(std::move(is_valid_option))
{}

ReferencePropertyBase::~ReferencePropertyBase()
{
    // The derived part is already gone, so get_ref() cannot be used; the list also covers detached
    // nodes that are no longer the target.
    for ( DocumentNode* node : registered_with_ )
        node->forget_user(this);
}

std::vector<DocumentNode*> ReferencePropertyBase::valid_options() const
{
    return valid_options_(object());
}

bool ReferencePropertyBase::is_valid_option(DocumentNode* node) const
{
    return is_valid_option_(object(), node);
}

DocumentNode* ReferencePropertyBase::node_from_variant(const QVariant& value)
{
    if ( value.metaType() == QMetaType::fromType<DocumentNode*>() )
        return value.value<DocumentNode*>();
    if ( auto node = detail::variant_cast<DocumentNode*>(value) )
        return *node;
    return nullptr;
}

bool ReferencePropertyBase::valid_value(const QVariant& value) const
{
    return is_valid_option(node_from_variant(value));
}

void ReferencePropertyBase::transfer(Document* document)
{
    DocumentNode* node = get_ref();
    if ( !node || is_valid_option(node) )
        return;

    // The uuid finds the counterpart in the new document; set_ref() can still refuse it for its
    // class or by the owner's rule.
    DocumentNode* found = document ? document->find_by_uuid(node->uuid.get()) : nullptr;
    if ( found && set_ref(found) )
        return;
    // Never keep pointing into the previous document.
    set_ref(nullptr);
}

void ReferencePropertyBase::change_registration(DocumentNode* old_node, DocumentNode* new_node)
{
    // Removal comes first so that setting the same node again leaves it registered.
    if ( old_node )
    {
        old_node->remove_user(this);
        // A detaching node keeps its users; remember it so it can be told when we go away.
        if ( !old_node->users().count(this) )
            registered_with_.erase(
                std::remove(registered_with_.begin(), registered_with_.end(), old_node),
                registered_with_.end());
    }

    if ( new_node )
    {
        new_node->add_user(this);
        // A detached node may still be listed; a second entry would make the destructor call
        // forget_user() on it twice.
        if ( new_node->users().count(this) &&
             std::find(registered_with_.begin(), registered_with_.end(), new_node) ==
                 registered_with_.end() )
            registered_with_.push_back(new_node);
    }
}

void ReferencePropertyBase::node_destroyed(DocumentNode* node)
{
    registered_with_.erase(std::remove(registered_with_.begin(), registered_with_.end(), node),
                           registered_with_.end());
    // The target may already be null or another node. clear_target() resets the pointer alone,
    // without running the emitter.
    if ( get_ref() == node )
        clear_target();
}

} // namespace kelvane::model
