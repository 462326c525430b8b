#pragma once

#include <unordered_map>
#include <vector>

namespace kelvane::model {

class Composition;
class Document;
class DocumentNode;

/**
 * For every composition of a document, the pre-composition layers found inside it. With
 * the composition each layer shows, this is the graph of which composition contains which,
 * used to refuse cycles.
 *
 * A pre-composition layer is a node inside a composition that has a "composition"
 * reference; the graph reads that reference whenever it is asked, so changing what a
 * layer shows needs no update here.
 */
class CompGraph
{
public:
    void add_composition(Composition* comp);
    void remove_composition(Composition* comp);
    void add_connection(Composition* comp, DocumentNode* layer);
    void remove_connection(Composition* comp, DocumentNode* layer);

    std::vector<Composition*> children(Composition* comp) const;
    bool is_ancestor_of(Composition* ancestor, Composition* descendant) const;
    std::vector<Composition*> possible_descendants(Composition* comp, Document* document) const;

    static bool is_precomp_layer(const DocumentNode* node);
    static Composition* shown_composition(const DocumentNode* layer);

private:
    const std::vector<DocumentNode*>* layers(Composition* comp) const;
    bool reaches(Composition* from, Composition* target,
                 std::unordered_map<Composition*, bool>& memo) const;

    std::unordered_map<Composition*, std::vector<DocumentNode*>> layers_;
};

} // namespace kelvane::model
