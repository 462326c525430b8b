/*
 * Walks a node tree depth first, with on_visit before a node's children and on_visit_end after
 * them.
 */
#include "editor/core/model/visitor.hpp"

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::model {

void Visitor::visit(DocumentNode* node, bool skip_locked)
{
    if ( !node )
        return;

    // A locked node gets neither hook, and returning here leaves out its whole subtree.
    if ( skip_locked )
        if ( auto visual = qobject_cast<VisualNode*>(node); visual && visual->locked.get() )
            return;

    on_visit(node);
    // Counted after on_visit, so children added or removed by that hook are allowed for, but not
    // changes made during the loop.
    for ( int i = 0, count = node->docnode_child_count(); i < count; i++ )
        visit(node->docnode_child(i), skip_locked);
    on_visit_end(node);
}

// Both document hooks run even when the document is null; only the walk is left out.
void Visitor::visit(Document* document, Composition* main, bool skip_locked)
{
    on_visit(document, main);
    if ( document )
        visit(document->assets(), skip_locked);
    on_visit_end(document, main);
}

} // namespace kelvane::model
