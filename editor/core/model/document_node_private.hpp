#pragma once

#include <memory>
#include <unordered_set>

#include "editor/core/model/document_node.hpp"

namespace kelvane::model {

/// Private state of a document node; subclasses may extend it.
class DocumentNode::Private
{
public:
    virtual ~Private() = default;

    /// Made at the first user: most nodes (every plain shape) never have one, and an empty
    /// set costs each 56 bytes.
    std::unique_ptr<std::unordered_set<ReferencePropertyBase*>> users;
    bool users_busy = false;
    DocumentNode* parent = nullptr;
};

} // namespace kelvane::model
