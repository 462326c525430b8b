/*
 * Fills the assets root with its lists and supplies the functions that create assets in them.
 * Static initializers hand Assets a builder and a table of operations; the builder adds one list
 * per kind of asset, and the accessors find each list again by its index. Creating functions set
 * up the new asset first and then push an AddObject command that takes ownership of it, while
 * add_comp_no_undo inserts straight into the list. The list hooks attach or detach an asset before
 * they emit their signals.
 */
#include "editor/core/model/assets/asset_lists.hpp"

#include "editor/core/model/assets/network_downloader.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(NamedColorList)
KELVANE_OBJECT_REGISTER(BitmapList)
KELVANE_OBJECT_REGISTER(GradientColorsList)
KELVANE_OBJECT_REGISTER(GradientList)
KELVANE_OBJECT_REGISTER(CompositionList)
KELVANE_OBJECT_REGISTER(FontList)

#define KELVANE_ASSET_LIST_NAMES(cls, icon, human)                                                 \
    QIcon cls::tree_icon() const                                                                   \
    {                                                                                              \
        return theme_icon(QStringLiteral(icon));                                                   \
    }                                                                                              \
    QString cls::type_name_human() const                                                           \
    {                                                                                              \
        return tr(human);                                                                          \
    }

KELVANE_ASSET_LIST_NAMES(NamedColorList, "paint-swatch", "Swatch")
KELVANE_ASSET_LIST_NAMES(BitmapList, "folder-images", "Images")
KELVANE_ASSET_LIST_NAMES(GradientColorsList, "paint-gradient-linear", "Gradient Colors")
KELVANE_ASSET_LIST_NAMES(GradientList, "gradient", "Gradients")
KELVANE_ASSET_LIST_NAMES(CompositionList, "folder-videos", "Compositions")
KELVANE_ASSET_LIST_NAMES(FontList, "font", "Fonts")

void NamedColorList::on_added(NamedColor* color, int position)
{
    // The index is looked up at each change, since the position given here goes stale once the
    // list is reordered. Passing this as the context lets on_removed find and cut the connection.
    connect(color, &Object::property_changed, this,
            [this, color]() { emit color_changed(values.find_index(color), color); });
    color->attach();
    emit docnode_child_add_end(color, position);
    emit color_added(position, color);
}

void NamedColorList::on_removed(NamedColor* color, int position)
{
    // Cuts every connection from the color to this list. A color taken out may live on and come
    // back, and without this it would go on reporting changes from outside the list and be
    // connected twice on its return.
    disconnect(color, nullptr, this, nullptr);
    color->detach();
    emit docnode_child_remove_end(color, position);
    emit color_removed(position, color);
}

void CompositionList::on_added(Composition* comp, int position)
{
    // The override replaces the base hook and does not call it, so attaching and
    // docnode_child_add_end are repeated here. The graph is updated before the signals, so their
    // receivers already find the composition in it.
    comp->attach();
    graph.add_composition(comp);
    emit docnode_child_add_end(comp, position);
    emit precomp_added(comp, position);
}

void CompositionList::on_removed(Composition* comp, int position)
{
    comp->detach();
    // Mirrors on_added, so that the graph holds just the compositions that are in the list.
    graph.remove_composition(comp);
    emit docnode_child_remove_end(comp, position);
}

void FontList::on_added(EmbeddedFont* font, int position)
{
    font->attach();
    emit docnode_child_add_end(font, position);
    emit font_added(font);
}

namespace {

/**
 * A list owned by the assets root, built for the root's document and copied, timed and
 * moved with it.
 */
template <class List>
class OwnedListProperty : public SubObjectPropertyBase
{
public:
    OwnedListProperty(Assets* assets, const QString& name)
        : SubObjectPropertyBase(assets, name), list(std::make_unique<List>(assets->document()))
    {}

    List* get() const { return list.get(); }
    const Object* sub_object() const override { return list.get(); }
    Object* sub_object() override { return list.get(); }
    QVariant value() const override { return QVariant::fromValue(list.get()); }
    bool set_value(const QVariant& value) override
    {
        List* other = value.value<List*>();
        // A variant without a matching list pointer is refused. Otherwise the contents go into the
        // existing list, which is never replaced, so pointers returned by get() stay valid.
        if ( !other )
            return false;
        list->assign_from(other);
        return true;
    }
    bool valid_value(const QVariant& value) const override
    {
        return value.value<List*>() != nullptr;
    }
    // The list keeps its own time and document, so these calls are passed on to it.
    void set_time(FrameTime time) override { list->set_time(time); }
    void stretch_time(double multiplier) override { list->stretch_time(multiplier); }
    void transfer(Document* document) override { list->transfer(document); }

private:
    std::unique_ptr<List> list;
};

template <class List>
void add_list(Assets* assets, const char* name)
{
    auto property = std::make_unique<OwnedListProperty<List>>(assets, QString::fromLatin1(name));
    // The pointer has to be fetched before the property is moved away on the next line.
    List* list = property->get();
    assets->add_list(std::move(property), list);
}

void build_contents(Assets* assets)
{
    // The order matters: the accessors below use fixed indexes, from 0 for colors to 5 for fonts.
    // A list added in between would shift all the later ones.
    add_list<NamedColorList>(assets, "colors");
    add_list<BitmapList>(assets, "images");
    add_list<GradientColorsList>(assets, "gradient_colors");
    add_list<GradientList>(assets, "gradients");
    add_list<CompositionList>(assets, "compositions");
    add_list<FontList>(assets, "fonts");
    assets->set_network_downloader(std::make_unique<NetworkDownloader>());
}

// The constant exists for the call in its initializer, which registers the builder during static
// initialization.
const bool contents_registered = Assets::set_contents_builder(&build_contents);

template <class List>
List* list_at(const Assets* assets, int index)
{
    // The cast has no runtime check; it is right only while the index matches the order in
    // build_contents.
    return static_cast<List*>(assets->docnode_child(index));
}

template <class T, class List>
T* push_creation(Assets* assets, std::unique_ptr<T> object, List& list, int position = -1)
{
    // Taken before the move, because the command owns the object afterwards. The returned pointer
    // does not own anything.
    T* raw = object.get();
    assets->document()->push_command(
        new command::AddObject<T>(&list.values, std::move(object), position));
    return raw;
}

} // namespace

NamedColorList* Assets::colors() const
{
    return list_at<NamedColorList>(this, 0);
}
BitmapList* Assets::images() const
{
    return list_at<BitmapList>(this, 1);
}
GradientColorsList* Assets::gradient_colors() const
{
    return list_at<GradientColorsList>(this, 2);
}
GradientList* Assets::gradients() const
{
    return list_at<GradientList>(this, 3);
}
CompositionList* Assets::compositions() const
{
    return list_at<CompositionList>(this, 4);
}
FontList* Assets::fonts() const
{
    return list_at<FontList>(this, 5);
}

CompGraph& Assets::comp_graph() const
{
    return compositions()->graph;
}

NetworkDownloader* Assets::network_downloader() const
{
    return static_cast<NetworkDownloader*>(network_downloader_object());
}

namespace {

NamedColor* add_color(Assets* assets, const QColor& color, const QString& color_name)
{
    auto object = std::make_unique<NamedColor>(assets->document());
    // Values are set before the color enters the list, so the creation is a single command and
    // color_changed is not emitted for them.
    object->color.set(color);
    object->name.set(color_name);
    return push_creation(assets, std::move(object), *assets->colors());
}

GradientColors* add_gradient_colors(Assets* assets, int index)
{
    auto object = std::make_unique<GradientColors>(assets->document());
    object->name.set(object->type_name_human());
    return push_creation(assets, std::move(object), *assets->gradient_colors(), index);
}

Gradient* add_gradient(Assets* assets, int index)
{
    auto object = std::make_unique<Gradient>(assets->document());
    object->name.set(object->type_name_human());
    return push_creation(assets, std::move(object), *assets->gradients(), index);
}

Bitmap* add_image_file(Assets* assets, const QString& filename, bool embed)
{
    auto object = std::make_unique<Bitmap>(assets->document());
    object->filename.set(filename);
    // A file that yields no picture leaves nothing behind: the bitmap is destroyed on return, no
    // command is pushed and the caller gets null.
    if ( object->pixmap().isNull() )
        return nullptr;
    // Embedding the new image belongs to its creation, not to a step of its own.
    if ( embed )
        object->data.set(object->build_embedded(object->image()));
    return push_creation(assets, std::move(object), *assets->images());
}

Bitmap* add_image(Assets* assets, const QImage& image, const QString& store_as)
{
    auto object = std::make_unique<Bitmap>(assets->document());
    object->set_pixmap(image, store_as);
    return push_creation(assets, std::move(object), *assets->images());
}

EmbeddedFont* add_font(Assets* assets, const QByteArray& ttf_data)
{
    // The font object is built first because it is what gives the database index for the bytes. If
    // a listed font matches, this one is dropped on return and nothing is pushed.
    auto object = std::make_unique<EmbeddedFont>(assets->document());
    object->data.set(ttf_data);
    if ( object->database_index() != -1 )
    {
        if ( EmbeddedFont* existing = assets->font_by_index(object->database_index()) )
            return existing;
    }
    else
    {
        // Bytes without an installed entry are only the same font when they are the same bytes.
        for ( EmbeddedFont* font : assets->fonts()->values )
            if ( font->database_index() == -1 && font->data.get() == ttf_data )
                return font;
    }
    return push_creation(assets, std::move(object), *assets->fonts());
}

EmbeddedFont* font_by_index(const Assets* assets, int database_index)
{
    // A linear search that returns the first match, or null when no font in the list has this
    // index.
    for ( EmbeddedFont* font : assets->fonts()->values )
        if ( font->database_index() == database_index )
            return font;
    return nullptr;
}

// Entries are matched to the members of Assets::Operations by position, so both must keep the same
// order.
const Assets::Operations operations = {
    &add_color,    &add_image_file, &add_image,     &add_gradient_colors,
    &add_gradient, &add_font,       &font_by_index,
};

const bool operations_registered = Assets::set_operations(operations);

} // namespace

EmbeddedFont* Assets::add_font(const CustomFont& font)
{
    if ( EmbeddedFont* existing = font_by_index(font.database_index()) )
        return existing;
    return push_creation(this, std::make_unique<EmbeddedFont>(document(), font), *fonts());
}

Composition* Assets::add_comp_no_undo()
{
    // Bypasses push_creation, so no undo step exists that could take this composition out again.
    return compositions()->values.insert(std::make_unique<Composition>(document()));
}

} // namespace kelvane::model
