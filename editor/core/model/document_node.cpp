/*
 * Keeps a node's links in step with the rest of the document: its parent pointer, its name in the
 * document's name index and the reference properties that point at it. A name is counted when the
 * node joins a parent and again on a rename, and is given back on removal or when it is replaced.
 * Reference properties join and leave through add_user and remove_user, while attach and detach
 * repoint them with a busy flag holding the set still. The destructor clears whatever references
 * are left.
 */
#include "editor/core/model/document_node.hpp"

#include <QScopedValueRollback>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/document_node_private.hpp"
#include "editor/core/model/random_id.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::model {

namespace {

/// Points every user of a node at `node`; meanwhile the node is busy, and users neither join
/// nor leave it. Nothing happens when it is busy already.
void set_users_ref(bool& busy, std::unique_ptr<std::unordered_set<ReferencePropertyBase*>>& users,
                   DocumentNode* node)
{
    if ( busy || !users )
        return;
    // While the flag is up, add_user and remove_user return at once, so set_ref cannot shrink the
    // set: after detach the users are still listed, and attach can point them back here.
    const QScopedValueRollback<bool> guard(busy, true);
    // A copy: a user destroyed by a change callback leaves the set while we walk it.
    const auto walked = *users;
    // Membership is checked again before each call because forget_user ignores the busy flag: a
    // property destroyed earlier in this walk is still in the copy, but its pointer is dead.
    for ( ReferencePropertyBase* user : walked )
        if ( users && users->count(user) )
            user->set_ref(node);
}

} // namespace

DocumentNode::DocumentNode(Document* document) : DocumentNode(document, std::make_unique<Private>())
{}

// The name starts empty and the index skips empty names, so a new node is not counted until it is
// named.
DocumentNode::DocumentNode(Document* document, std::unique_ptr<Private> dd)
    : Object(document), d(std::move(dd)),
      uuid(this, QStringLiteral("uuid"), random_uuid(), {}, {}, PropertyTraits::ReadOnly),
      name(this, QStringLiteral("name"), QString(), &DocumentNode::on_name_changed)
{}

DocumentNode::~DocumentNode()
{
    // References to this node must not outlive it: clear them without notifications,
    // since the tree around them may be going away as well.
    if ( !d->users )
        return;
    // The set is moved out and the pointer reset before the walk, so a call back into remove_user
    // or forget_user finds no set and cannot disturb the iteration.
    auto users = std::move(*d->users);
    d->users.reset();
    for ( ReferencePropertyBase* user : users )
        user->node_destroyed(this);
}

QString DocumentNode::object_name() const
{
    if ( !name.get().isEmpty() )
        return name.get();
    return type_name_human();
}

DocumentNode* DocumentNode::docnode_parent() const
{
    return d->parent;
}

void DocumentNode::added_to_list(DocumentNode* new_parent)
{
    DocumentNode* old_parent = d->parent;
    d->parent = new_parent;
    // The index keeps the highest number for each base name, so counting a name that
    // on_name_changed has already counted changes nothing.
    if ( document() )
        document()->increase_node_name(name.get());
    on_parent_changed(old_parent, new_parent);
}

void DocumentNode::removed_from_list()
{
    DocumentNode* old_parent = d->parent;
    d->parent = nullptr;
    // Lowers the entry only if this node held the highest number: with "Rect" at 5, removing "Rect
    // 5" leaves 4, while removing "Rect 3" leaves 5.
    if ( document() )
        document()->decrease_node_name(name.get());
    on_parent_changed(old_parent, nullptr);
    emit removed();
}

void DocumentNode::on_name_changed(const QString& new_name, const QString& old_name)
{
    if ( new_name == old_name )
        return;
    if ( document() )
    {
        // The old name is given back first: renaming "Rect 5" to "Rect 6" takes the entry from 5
        // to 4, then to 6.
        document()->decrease_node_name(old_name);
        document()->increase_node_name(new_name);
    }
    emit name_changed(new_name);
}

// Each node offers its own name as the suggestion and gets the next free number: with "Rect" at 5,
// "Rect 2" becomes "Rect 6". A name whose base is not in the index stays as it is, and an empty
// one is replaced from the type name.
void DocumentNode::recursive_rename()
{
    if ( document() )
        document()->set_best_name(this, name.get());
    for ( DocumentNode* child : docnode_children() )
        child->recursive_rename();
}

void DocumentNode::refresh_uuid()
{
    uuid.set(random_uuid());

    // The walk goes through properties rather than docnode_children, so it reaches nodes held
    // singly by a sub-object property as well as those in lists.
    for ( BaseProperty* prop : properties() )
    {
        if ( prop->traits().type != PropertyTraits::Object )
            continue;

        if ( prop->traits().has(PropertyTraits::List) )
        {
            for ( const QVariant& item : prop->value().toList() )
                if ( auto node = qobject_cast<DocumentNode*>(item.value<QObject*>()) )
                    node->refresh_uuid();
        }
        else if ( auto sub = dynamic_cast<SubObjectPropertyBase*>(prop) )
        {
            if ( auto node = qobject_cast<DocumentNode*>(sub->sub_object()) )
                node->refresh_uuid();
        }
    }
}

void DocumentNode::add_user(ReferencePropertyBase* user)
{
    if ( d->users_busy )
        return;
    if ( !d->users )
        d->users = std::make_unique<std::unordered_set<ReferencePropertyBase*>>();
    d->users->insert(user);
    emit users_changed();
}

void DocumentNode::remove_user(ReferencePropertyBase* user)
{
    if ( d->users_busy )
        return;
    if ( d->users )
        d->users->erase(user);
    emit users_changed();
}

// Works even while the node is busy, unlike remove_user, since a destroyed property must not stay
// in the set.
void DocumentNode::forget_user(ReferencePropertyBase* user)
{
    if ( d->users )
        d->users->erase(user);
}

// The result is the live set, not a copy: copy it before a loop whose body may add or remove
// users.
const std::unordered_set<ReferencePropertyBase*>& DocumentNode::users() const
{
    static const std::unordered_set<ReferencePropertyBase*> none;
    return d->users ? *d->users : none;
}

void DocumentNode::attach()
{
    set_users_ref(d->users_busy, d->users, this);
}

void DocumentNode::detach()
{
    set_users_ref(d->users_busy, d->users, nullptr);
}

// A node counts as its own descendant; null has none.
bool DocumentNode::is_descendant_of(const DocumentNode* other) const
{
    if ( !other )
        return false;
    for ( const DocumentNode* node = this; node; node = node->docnode_parent() )
        if ( node == other )
            return true;
    return false;
}

// Superclasses match too, so asking for a base class name accepts its subclasses, and an empty
// name accepts any node.
bool DocumentNode::docnode_is_instance(const QString& type_name) const
{
    if ( type_name.isEmpty() )
        return true;
    for ( const QMetaObject* meta = metaObject(); meta; meta = meta->superClass() )
        if ( detail::naked_type_name(meta) == type_name )
            return true;
    return false;
}

DocumentNode* DocumentNode::find_by_name(const QString& name_to_find) const
{
    return docnode_find_by_name<DocumentNode>(name_to_find);
}

DocumentNode* DocumentNode::find_by_uuid(const QUuid& uuid_to_find) const
{
    return docnode_find_by_uuid<DocumentNode>(uuid_to_find);
}

QVariantList DocumentNode::find_by_type_name(const QString& type_name) const
{
    std::vector<DocumentNode*> found;
    docnode_find_impl<DocumentNode>(type_name, found);
    QVariantList result;
    for ( DocumentNode* node : found )
        result.push_back(QVariant::fromValue(node));
    return result;
}

void DocumentNode::on_parent_changed(DocumentNode*, DocumentNode*) {}

void DocumentNode::on_graphics_changed() {}

} // namespace kelvane::model
