/*
 * Records, for each added composition, the layers in it that show another composition, and answers
 * questions of nesting by walking those links. The map stores layers and not the compositions they
 * show: the target is read from the layer at query time, so pointing a layer elsewhere needs no
 * update here. A composition has to be added before its connections, because add_connection()
 * ignores one it does not know.
 */
#include "editor/core/model/assets/comp_graph.hpp"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "editor/core/model/assets/asset_lists.hpp"

namespace kelvane::model {

// Layers are recognised by having a property called composition, so no layer class has to be known
// here. Compositions themselves are ruled out first.
bool CompGraph::is_precomp_layer(const DocumentNode* node)
{
    return node && !qobject_cast<const Composition*>(node) &&
           node->metaObject()->indexOfProperty("composition") != -1;
}

Composition* CompGraph::shown_composition(const DocumentNode* layer)
{
    return qobject_cast<Composition*>(layer->property("composition").value<QObject*>());
}

void CompGraph::add_composition(Composition* comp)
{
    // Layers are appended to what the map already holds, so adding a composition twice without
    // removing it would list them twice.
    std::vector<DocumentNode*>& found = layers_[comp];
    std::deque<DocumentNode*> queue;
    for ( int i = 0; i < comp->docnode_child_count(); i++ )
        queue.push_back(comp->docnode_child(i));

    while ( !queue.empty() )
    {
        DocumentNode* node = queue.front();
        queue.pop_front();
        if ( !node )
            continue;
        // The search stops at such a layer and does not visit its children, while other nodes are
        // searched to any depth.
        if ( is_precomp_layer(node) )
        {
            found.push_back(node);
            continue;
        }
        for ( int i = 0; i < node->docnode_child_count(); i++ )
            queue.push_back(node->docnode_child(i));
    }
}

void CompGraph::remove_composition(Composition* comp)
{
    layers_.erase(comp);
}

void CompGraph::add_connection(Composition* comp, DocumentNode* layer)
{
    auto it = layers_.find(comp);
    if ( it != layers_.end() )
        it->second.push_back(layer);
}

void CompGraph::remove_connection(Composition* comp, DocumentNode* layer)
{
    auto it = layers_.find(comp);
    if ( it == layers_.end() )
        return;
    auto& list = it->second;
    auto found = std::find(list.begin(), list.end(), layer);
    // The last entry fills the gap, which avoids shifting the rest but does not keep the order:
    // removing A from A, B, C leaves C, B.
    if ( found == list.end() )
        return;
    *found = list.back();
    list.pop_back();
}

// Null means the composition was never added or has been removed; one without such layers gives an
// empty vector.
const std::vector<DocumentNode*>* CompGraph::layers(Composition* comp) const
{
    auto it = layers_.find(comp);
    return it == layers_.end() ? nullptr : &it->second;
}

std::vector<Composition*> CompGraph::children(Composition* comp) const
{
    std::vector<Composition*> result;
    if ( const auto* list = layers(comp) )
    {
        for ( DocumentNode* layer : *list )
        {
            Composition* shown = shown_composition(layer);
            // Two layers may show the same composition, which is listed once, at its first place.
            if ( shown && std::find(result.begin(), result.end(), shown) == result.end() )
                result.push_back(shown);
        }
    }
    return result;
}

// Searches level by level from the ancestor. A composition counts as its own ancestor, since the
// first comparison is made before following a link. The visited set ends the walk when
// compositions contain each other.
bool CompGraph::is_ancestor_of(Composition* ancestor, Composition* descendant) const
{
    std::unordered_set<Composition*> visited;
    std::vector<Composition*> frontier{ancestor};
    while ( !frontier.empty() )
    {
        std::vector<Composition*> next;
        for ( Composition* comp : frontier )
        {
            if ( comp == descendant )
                return true;
            visited.insert(comp);
            if ( const auto* list = layers(comp) )
                for ( DocumentNode* layer : *list )
                    if ( Composition* shown = shown_composition(layer);
                         shown && !visited.count(shown) )
                        next.push_back(shown);
        }
        frontier = std::move(next);
    }
    return false;
}

bool CompGraph::reaches(Composition* from, Composition* target,
                        std::unordered_map<Composition*, bool>& memo) const
{
    if ( from == target )
    {
        memo[from] = true;
        return true;
    }
    if ( auto it = memo.find(from); it != memo.end() )
        return it->second;

    // Noted before descending, so a cycle a file brought in ends here.
    memo[from] = false;
    bool result = false;
    if ( const auto* list = layers(from) )
        for ( DocumentNode* layer : *list )
            if ( Composition* shown = shown_composition(layer) )
                result = reaches(shown, target, memo) || result;
    memo[from] = result;
    return result;
}

// Lists the compositions that comp could show without ending up inside itself, which leaves out
// comp and whatever already reaches it. If A shows B and B shows C, asking for B drops A, because
// reaches() finds B below it, and returns C. The result keeps the order of the document's list.
std::vector<Composition*> CompGraph::possible_descendants(Composition* comp,
                                                          Document* document) const
{
    std::vector<Composition*> result;
    Assets* assets = detail::defs(document);
    if ( !assets || !assets->compositions() )
        return result;

    std::unordered_map<Composition*, bool> memo;
    memo[comp] = true;
    for ( Composition* other : assets->compositions()->values )
    {
        if ( other == comp )
            continue;
        // An earlier descent may have settled this composition already, so the shared memo spares
        // walking it again.
        if ( auto it = memo.find(other); it != memo.end() )
        {
            if ( !it->second )
                result.push_back(other);
            continue;
        }
        bool contains = false;
        memo[other] = false;
        if ( const auto* list = layers(other) )
            for ( DocumentNode* layer : *list )
                if ( Composition* shown = shown_composition(layer) )
                    contains = reaches(shown, comp, memo) || contains;
        memo[other] = contains;
        if ( !contains )
            result.push_back(other);
    }
    return result;
}

} // namespace kelvane::model
