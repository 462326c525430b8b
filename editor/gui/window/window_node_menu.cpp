/*
 * Carries out what the node context menus offer on bitmaps and precomposition layers, behind the
 * NodeMenuWindow interface. The adapter at the end either forwards a request to the window or
 * calls one of the free functions above it. Edits that take several steps run inside an undo macro
 * on the document of the object concerned, so the user undoes them as one.
 */
#include "editor/gui/window/window_node_menu.hpp"

#include <QDesktopServices>
#include <QFileInfo>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/gui/dialogs/shape_parent_dialog.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "editor/gui/window/kelvane_window.hpp"

namespace kelvane::gui {

namespace {

using ShapeList = model::ShapeListProperty;

// The type is checked before release(), so a clone of another kind is still owned by its
// unique_ptr and is destroyed on the empty return.
std::unique_ptr<model::ShapeElement> clone_shape(const model::ShapeElement* shape)
{
    std::unique_ptr<model::Object> clone = shape->clone_impl();
    if ( !qobject_cast<model::ShapeElement*>(clone.get()) )
        return {};
    return std::unique_ptr<model::ShapeElement>(static_cast<model::ShapeElement*>(clone.release()));
}

/**
 * The desktop opens what a bitmap points at. The address comes from the document, so only
 * the kinds a bitmap really has (a file, embedded data, a web address) are handed over.
 */
bool open_bitmap_url(const QUrl& url)
{
    static const QStringList schemes = {QStringLiteral("file"), QStringLiteral("data"),
                                        QStringLiteral("http"), QStringLiteral("https")};
    // The scheme is compared in lower case. A refused address, such as one with the scheme ftp,
    // returns false just like a failed open, so the caller shows the same warning for both.
    if ( !url.isValid() || !schemes.contains(url.scheme().toLower()) )
        return false;
    return QDesktopServices::openUrl(url);
}

// Works with either pointer null: with a bitmap, that bitmap is pointed at the new file and
// whatever uses it follows; with only an image, a new asset is added and assigned to it.
void update_image_from_file(KelvaneWindow* window, model::Bitmap* bitmap, model::Image* image)
{
    QString dir = bitmap ? bitmap->file_info().absolutePath() : QString();
    QString path = window->get_open_image_file(NodeMenu::tr("Update Image"), dir);
    if ( path.isEmpty() )
        return;

    // The bitmap's document wins, then the image's. With neither there is nothing to change and
    // the chosen path is dropped.
    model::Document* document = bitmap ? bitmap->document() : image ? image->document() : nullptr;
    if ( !document )
        return;

    command::UndoMacroGuard macro(NodeMenu::tr("Update Image"), document);
    if ( bitmap )
    {
        // Embedded data is emptied along with the change of filename, so the old pixels do not
        // stay beside the new path; one undo brings both back.
        bitmap->data.set_undoable(QVariant::fromValue(QByteArray()), true);
        bitmap->filename.set_undoable(path, true);
    }
    else if ( image )
    {
        // When the file yields no asset, the image keeps the bitmap it had.
        if ( model::Bitmap* asset = document->assets()->add_image_file(path, false) )
            image->image.set_undoable(QVariant::fromValue(asset), true);
    }
}

/// The entries on a bitmap: embed it, open it elsewhere, or load it from another file.
void actions_bitmap(QMenu* menu, KelvaneWindow* window, model::Bitmap* bitmap, model::Image* image)
{
    QAction* embed = menu->addAction(QIcon::fromTheme(QStringLiteral("mail-attachment-symbolic")),
                                     NodeMenu::tr("Embed"));
    embed->setEnabled(bitmap && !bitmap->embedded());
    // The menu is the context of these connections, so they end with it. The lambdas hold plain
    // pointers: bitmap, image and window must outlive the menu.
    QObject::connect(embed, &QAction::triggered, menu, [bitmap] {
        if ( bitmap )
            bitmap->embed(true);
    });

    QAction* open = menu->addAction(QIcon::fromTheme(QStringLiteral("editimage")),
                                    NodeMenu::tr("Open with External Application"));
    open->setEnabled(bitmap);
    QObject::connect(open, &QAction::triggered, menu, [bitmap, window] {
        if ( bitmap && !open_bitmap_url(bitmap->to_url()) )
            window->warning(
                NodeMenu::tr("Could not find suitable application, check your system settings."));
    });

    // Stays enabled without a bitmap, since an image that has none can get its first one this way.
    QAction* from_file = menu->addAction(QIcon::fromTheme(QStringLiteral("document-open")),
                                         NodeMenu::tr("From File..."));
    QObject::connect(from_file, &QAction::triggered, menu,
                     [window, bitmap, image] { update_image_from_file(window, bitmap, image); });
}

void rename_from_composition(model::PreCompLayer* layer)
{
    if ( model::Composition* composition = layer->composition.get() )
        layer->name.set_undoable(composition->object_name(), true);
}

/// Replaces a precomposition layer by copies of its composition's shapes.
void decompose(model::PreCompLayer* layer)
{
    // A layer outside a document or a shape list cannot be replaced through commands, so it is
    // left alone.
    model::Document* document = layer->document();
    ShapeList* owner = layer->owner();
    if ( !document || !owner )
        return;

    command::UndoMacroGuard macro(NodeMenu::tr("Decompose"), document);
    model::Composition* composition = layer->composition.get();
    if ( composition )
    {
        // The copies go right after the layer, in their old order. With the layer at 2 and three
        // shapes they land at 3, 4 and 5, and move to 2, 3 and 4 once the layer is removed. A
        // shape that cannot be cloned uses up no index.
        int index = owner->find_index(layer);
        for ( model::ShapeElement* shape : composition->shapes )
        {
            std::unique_ptr<model::ShapeElement> clone = clone_shape(shape);
            if ( !clone )
                continue;
            // The originals may live on in the composition, so the copy needs an identity of its
            // own.
            clone->refresh_uuid();
            document->push_command(
                new command::AddObject<model::ShapeElement>(owner, std::move(clone), ++index));
        }
    }
    // Runs without a composition too: such a layer is simply removed.
    document->push_command(new command::RemoveObject<model::ShapeElement>(layer, owner));
    // Nothing shows the composition any more: it goes too.
    if ( composition )
        composition->remove_if_unused(true);
}

/// What the node menus of the layers view and the timeline ask of the window.
class WindowNodeMenu : public NodeMenuWindow
{
public:
    // Keeps a plain pointer, so the window must outlive the adapter.
    explicit WindowNodeMenu(KelvaneWindow* window) : window(window) {}

    SelectionManager* selection_manager() override { return window; }

    ShapeList* choose_shape_parent(model::ShapeElement*) override
    {
        ShapeParentDialog dialog(window->model(), window);
        return dialog.get_shape_parent();
    }

    void shape_to_composition(model::ShapeElement* shape) override
    {
        window->shape_to_composition(shape);
    }
    void convert_to_path(model::ShapeElement* shape) override { window->convert_to_path(shape); }
    void trace_dialog(model::Image* image) override { window->trace_dialog(image); }
    void rename_from_composition(model::PreCompLayer* layer) override
    {
        // The gui:: prefix is needed: the bare name would find this member function first and not
        // the free one. The same goes for decompose() below.
        gui::rename_from_composition(layer);
    }
    void decompose(model::PreCompLayer* layer) override { gui::decompose(layer); }

    void add_bitmap_actions(QMenu* menu, model::Bitmap* bitmap, model::Image* image) override
    {
        actions_bitmap(menu, window, bitmap, image);
    }

    QMenu* create_layer_menu() override { return window->create_layer_menu(); }

private:
    KelvaneWindow* window;
};

} // namespace

std::unique_ptr<NodeMenuWindow> make_node_menu_window(KelvaneWindow* window)
{
    return std::make_unique<WindowNodeMenu>(window);
}

} // namespace kelvane::gui
