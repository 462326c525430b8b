#pragma once

#include "editor/core/model/document_node.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/**
 * The root of a document's tree, under which its asset lists live.
 */
class Assets : public DocumentNode
{
    Q_OBJECT
    KELVANE_OBJECT(Assets)

public:
    explicit Assets(Document* document);

    QIcon tree_icon() const override;
    QIcon instance_icon() const override;
    DocumentNode* docnode_parent() const override;
    int docnode_child_count() const override;
    DocumentNode* docnode_child(int index) const override;
    int docnode_child_index(DocumentNode* child) const override;
    QString type_name_human() const override;
};

} // namespace kelvane::model
