/*
 * Holds the root node of the tree, which knows its lists as plain nodes addressed by position, and
 * forwards creation calls through a table of function pointers. The table and the builder that
 * fills a new root sit in process-wide slots. The builder has to be installed before a root is
 * constructed, because the constructor is where it runs. It calls add_list(), and the tree methods
 * and named getters then read the same vector of lists.
 */
#include "editor/core/model/assets/assets.hpp"

#include <vector>

#include <QIcon>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Assets)

namespace {

// A function-local static is initialised on first use, so a setter that runs during the static
// initialisation of another translation unit finds the slot ready.
Assets::ContentsBuilder& contents_builder()
{
    static Assets::ContentsBuilder builder = nullptr;
    return builder;
}

const Assets::Operations*& operations()
{
    static const Assets::Operations* installed = nullptr;
    return installed;
}

} // namespace

class Assets::Private
{
public:
    std::vector<std::unique_ptr<BaseProperty>> list_properties;
    std::vector<DocumentNode*> lists;
    std::unique_ptr<QObject> downloader;
};

// The first builder stays and later ones are ignored. The result is true either way, so it does
// not tell whether this one was taken.
bool Assets::set_contents_builder(ContentsBuilder builder)
{
    if ( !contents_builder() )
        contents_builder() = builder;
    return true;
}

bool Assets::set_operations(const Operations& installed)
{
    // Just the address is stored, so the installed struct must outlive the calls that go through
    // it.
    if ( !operations() )
        operations() = &installed;
    return true;
}

NamedColor* Assets::add_color(const QColor& color, const QString& name)
{
    return operations() ? operations()->add_color(this, color, name) : nullptr;
}

Bitmap* Assets::add_image_file(const QString& filename, bool embed)
{
    return operations() ? operations()->add_image_file(this, filename, embed) : nullptr;
}

Bitmap* Assets::add_image(const QImage& image, const QString& store_as)
{
    return operations() ? operations()->add_image(this, image, store_as) : nullptr;
}

GradientColors* Assets::add_gradient_colors(int index)
{
    return operations() ? operations()->add_gradient_colors(this, index) : nullptr;
}

Gradient* Assets::add_gradient(int index)
{
    return operations() ? operations()->add_gradient(this, index) : nullptr;
}

EmbeddedFont* Assets::add_font(const QByteArray& ttf_data)
{
    return operations() ? operations()->add_font(this, ttf_data) : nullptr;
}

EmbeddedFont* Assets::font_by_index(int database_index) const
{
    return operations() ? operations()->font_by_index(this, database_index) : nullptr;
}

Assets::Assets(Document* document) : DocumentNode(document), d_assets(std::make_unique<Private>())
{
    // d_assets already exists at this point, which add_list() needs when the builder calls it.
    if ( contents_builder() )
        contents_builder()(this);
}

Assets::~Assets()
{
    // Running downloads go first, then the lists from the last to the first.
    d_assets->downloader.reset();
    // add_list() grows both vectors together, so testing one is enough. The bare pointer goes
    // before the property that owns the list, so list() cannot hand out a destroyed node.
    while ( !d_assets->list_properties.empty() )
    {
        d_assets->lists.pop_back();
        d_assets->list_properties.pop_back();
    }
}

// The order of calls fixes the index: the third list added is the one gradient_colors_node() reads
// with list(2).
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
    // The named getters pass fixed indexes, so this check gives them null on a root with fewer
    // lists.
    if ( index < 0 || index >= int(d_assets->lists.size()) )
        return nullptr;
    return d_assets->lists[index];
}

QIcon Assets::tree_icon() const
{
    return theme_icon(QStringLiteral("folder-stash"));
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
