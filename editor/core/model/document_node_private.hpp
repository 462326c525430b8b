#pragma once

#include <unordered_set>

#include "editor/core/model/document_node.hpp"

namespace kelvane::model {

/// Private state of a document node; subclasses may extend it.
class DocumentNode::Private
{
public:
    virtual ~Private() = default;

    std::unordered_set<ReferencePropertyBase*> users;
    bool users_busy = false;
    DocumentNode* parent = nullptr;
};

} // namespace kelvane::model
