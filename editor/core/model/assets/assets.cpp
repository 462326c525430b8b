#include "editor/core/model/assets/assets.hpp"

#include <vector>

#include <QIcon>

#include "editor/core/model/document/document.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Assets)

namespace {

Assets::ContentsBuilder& contents_builder()
{
    static Assets::ContentsBuilder builder = nullptr;
    return builder;
}

} // namespace

class Assets::Private
{
public:
    std::vector<std::unique_ptr<BaseProperty>> list_properties;
    std::vector<DocumentNode*> lists;
    std::unique_ptr<QObject> downloader;
};

bool Assets::set_contents_builder(ContentsBuilder builder)
{
    if ( !contents_builder() )
        contents_builder() = builder;
    return true;
}

Assets::Assets(Document* document)
    : DocumentNode(document), d_assets(std::make_unique<Private>())
{
    if ( contents_builder() )
        contents_builder()(this);
}

Assets::~Assets()
{
    // Running downloads go first, then the lists from the last to the first.
    d_assets->downloader.reset();
    while ( !d_assets->list_properties.empty() )
    {
        d_assets->lists.pop_back();
        d_assets->list_properties.pop_back();
    }
}

void Assets::add_list(std::unique_ptr<BaseProperty> property, DocumentNode* list)
{
    d_assets->list_properties.push_back(std::move(property));
    d_assets->lists.push_back(list);
}

void Assets::set_network_downloader(std::unique_ptr<QObject> downloader)
{
    d_assets->downloader = std::move(downloader);
}

QObject* Assets::network_downloader_object() const
{
    return d_assets->downloader.get();
}

DocumentNode* Assets::list(int index) const
{
    if ( index < 0 || index >= int(d_assets->lists.size()) )
        return nullptr;
    return d_assets->lists[index];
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
    return int(d_assets->lists.size());
}

DocumentNode* Assets::docnode_child(int index) const
{
    return list(index);
}

int Assets::docnode_child_index(DocumentNode* child) const
{
    for ( int i = 0; i < int(d_assets->lists.size()); i++ )
        if ( d_assets->lists[i] == child )
            return i;
    return -1;
}

QString Assets::type_name_human() const
{
    return tr("Assets");
}

Assets* detail::defs(Document* document)
{
    return document ? document->assets() : nullptr;
}

} // namespace kelvane::model
