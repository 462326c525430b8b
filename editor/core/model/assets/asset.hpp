#pragma once

#include "editor/core/model/assets/asset_base.hpp"
#include "editor/core/model/document_node.hpp"

namespace kelvane::model {

/**
 * The base of the document assets that live in the lists of the assets root.
 */
class Asset : public DocumentNode, public AssetBase
{
    Q_OBJECT

public:
    using DocumentNode::DocumentNode;

    QIcon tree_icon() const override { return instance_icon(); }
    int docnode_child_count() const override { return 0; }
    DocumentNode* docnode_child(int) const override { return nullptr; }
    int docnode_child_index(DocumentNode*) const override { return -1; }
};

} // namespace kelvane::model
