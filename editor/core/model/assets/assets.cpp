#include "editor/core/model/assets/assets.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Assets)

Assets::Assets(Document* document)
    : DocumentNode(document)
{
}

QIcon Assets::tree_icon() const
{
    return QIcon::fromTheme(QStringLiteral("folder-stash"));
}

QIcon Assets::instance_icon() const
{
    return tree_icon();
}

DocumentNode* Assets::docnode_parent() const
{
    return nullptr;
}

int Assets::docnode_child_count() const
{
    return 0;
}

DocumentNode* Assets::docnode_child(int) const
{
    return nullptr;
}

int Assets::docnode_child_index(DocumentNode*) const
{
    return -1;
}

QString Assets::type_name_human() const
{
    return tr("Assets");
}

} // namespace kelvane::model
