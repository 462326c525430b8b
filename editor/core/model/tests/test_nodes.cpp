/*
 * Registers the four test classes and lets a node record what reaches it. The property, transfer,
 * parent and change callbacks each append one line to the node's shared events list, so the order
 * of that list is the order of the calls. Child lookups compare pointers and give -1 for a node
 * that is not a direct child.
 */
#include "test_nodes.hpp"

namespace kelvane::model::test {

KELVANE_OBJECT_REGISTER(Settings)
KELVANE_OBJECT_REGISTER(Node)
KELVANE_OBJECT_REGISTER(Other)
KELVANE_OBJECT_REGISTER(Root)

int Node::docnode_child_index(DocumentNode* child) const
{
    for ( int i = 0; i < children.size(); i++ )
        if ( children[i] == child )
            return i;
    return -1;
}

void Node::on_property_changed(const BaseProperty* prop, const QVariant&)
{
    events << QStringLiteral("hook %1").arg(prop->name());
}

void Node::on_transfer(Document* new_document)
{
    // Read inside the hook because document() still returns the old document at this point;
    // afterwards the node could no longer tell.
    document_during_transfer = document();
    events << QStringLiteral("on_transfer");
    (void)new_document;
}

void Node::on_parent_changed(DocumentNode* old_parent, DocumentNode* new_parent)
{
    events << QStringLiteral("parent %1 -> %2")
                  .arg(old_parent ? old_parent->object_name() : QStringLiteral("null"))
                  .arg(new_parent ? new_parent->object_name() : QStringLiteral("null"));
}

void Node::on_number_changed(int new_value, int old_value)
{
    events << QStringLiteral("emitter number %1 %2").arg(new_value).arg(old_value);
}

std::vector<DocumentNode*> Node::ref_options() const
{
    return {nullptr};
}

bool Node::is_valid_ref(DocumentNode* node) const
{
    // The flags are read on each call, so a test can change the verdict between two operations.
    return node ? ref_accepts_nodes : ref_accepts_null;
}

void Node::on_ref_changed(Node* new_ref, Node* old_ref)
{
    events << QStringLiteral("emitter ref %1 %2")
                  .arg(new_ref ? new_ref->object_name() : QStringLiteral("null"))
                  .arg(old_ref ? old_ref->object_name() : QStringLiteral("null"));
}

int Root::docnode_child_index(DocumentNode* child) const
{
    for ( int i = 0; i < nodes.size(); i++ )
        if ( nodes[i] == child )
            return i;
    return -1;
}

} // namespace kelvane::model::test
