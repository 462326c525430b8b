#pragma once

namespace kelvane::model {

class Composition;
class Document;
class DocumentNode;

/**
 * Depth-first walk over a document's node tree with hooks before and after each subtree.
 */
class Visitor
{
public:
    virtual ~Visitor() = default;

    /// Visits the node and its subtree; with skip_locked, locked visual nodes and all below them are left out.
    void visit(DocumentNode* node, bool skip_locked = false);
    /// Visits the whole assets tree of a document; main only reaches the document hooks.
    void visit(Document* document, Composition* main, bool skip_locked = false);

protected:
    virtual void on_visit(DocumentNode* node) = 0;
    virtual void on_visit_end(DocumentNode* node) { (void)node; }
    virtual void on_visit(Document* document, Composition* main)
    {
        (void)document;
        (void)main;
    }
    virtual void on_visit_end(Document* document, Composition* main)
    {
        (void)document;
        (void)main;
    }
};

} // namespace kelvane::model
