#include "selection_manager.hpp"

#include <algorithm>

#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>

#include "editor/app/update_batch.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/structure_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/entry/kelvane_app.hpp"

namespace kelvane::gui {

namespace {

using ShapeList = model::ObjectListProperty<model::ShapeElement>;

/// The editor's application object hands data to the system clipboard; a bare Qt
/// application (a test, a tool run without the editor) uses the same clipboard directly.
void put_on_clipboard(QMimeData* data)
{
    if ( auto app = KelvaneApp::instance() )
        app->set_clipboard_data(data);
    else
        QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData* read_clipboard()
{
    if ( auto app = KelvaneApp::instance() )
        return app->get_clipboard_data();
    return QGuiApplication::clipboard()->mimeData();
}

ShapeList* shapes_of(model::DocumentNode* node)
{
    if ( auto comp = qobject_cast<model::Composition*>(node) )
        return &comp->shapes;
    if ( auto group = qobject_cast<model::Group*>(node) )
        return &group->shapes;
    return nullptr;
}

/**
 * Moves every asset of one list of the pasted document that the open document lacks into
 * the open document's list of the same kind, one "Create %1" command each.
 */
template <class T, class ListT>
void adopt_assets(ListT* from, ListT* into, model::Document* target, const T* skip)
{
    if ( !from || !into )
        return;
    model::Assets* target_assets = target->assets();
    for ( int i = 0; i < from->values.size(); )
    {
        T* asset = from->values[i];
        if ( asset == skip ||
             target_assets->docnode_find_by_uuid<model::DocumentNode>(asset->uuid.get()) )
        {
            ++i;
            continue;
        }
        std::unique_ptr<T> moved = from->values.remove(i);
        moved->transfer(target);
        target->push_command(new command::AddObject<T>(&into->values, std::move(moved)));
    }
}

/// Shapes grouped by the list that holds them, each list's from its last to its first. The
/// places are read once each, not in every comparison of a sort of a hundred thousand.
void sort_for_removal(std::vector<model::ShapeElement*>& shapes)
{
    struct Place
    {
        model::ShapeListProperty* owner;
        int position;
        model::ShapeElement* shape;
    };
    std::vector<Place> places;
    places.reserve(shapes.size());
    for ( model::ShapeElement* shape : shapes )
        places.push_back({shape->owner(), shape->position(), shape});
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.owner == b.owner ? a.position > b.position : a.owner < b.owner;
    });
    for ( std::size_t i = 0; i < places.size(); i++ )
        shapes[i] = places[i].shape;
}

} // namespace

SelectionManager::SelectionManager() : undo_group(new QUndoGroup()) {}

SelectionManager::~SelectionManager()
{
    delete undo_group;
}

model::ShapeElement* SelectionManager::current_shape() const
{
    return qobject_cast<model::ShapeElement*>(current_document_node());
}

model::ObjectListProperty<model::ShapeElement>* SelectionManager::current_shape_container() const
{
    model::Composition* comp = current_composition();
    ShapeList* fallback = comp ? &comp->shapes : nullptr;

    model::DocumentNode* node = current_document_node();
    if ( !node )
        return fallback;

    // A current layer or composition receives new shapes inside it; any other current node
    // puts them beside itself, in the nearest group or composition holding it.
    if ( qobject_cast<model::Composition*>(node) || qobject_cast<model::Layer*>(node) )
        return shapes_of(node);

    for ( node = node->docnode_parent(); node; node = node->docnode_parent() )
    {
        if ( ShapeList* list = shapes_of(node) )
            return list;
    }
    return fallback;
}

void SelectionManager::delete_selected()
{
    delete_shapes_impl(QObject::tr("Delete"), cleaned_selection());
}

void SelectionManager::delete_shapes_impl(const QString& undo_text,
                                          const std::vector<model::VisualNode*>& nodes)
{
    model::Document* doc = document();
    if ( nodes.empty() || !doc )
        return;

    std::vector<model::ShapeElement*> shapes;
    auto take = [&shapes](model::ShapeElement* shape) {
        if ( shape && !shape->docnode_locked_recursive() && shape->owner() )
            shapes.push_back(shape);
    };
    for ( model::VisualNode* node : nodes )
    {
        // Select All in the layers view takes the composition's row too, which stands for
        // everything in it: the composition itself stays, its layers and shapes go.
        if ( auto composition = qobject_cast<model::Composition*>(node) )
            for ( model::ShapeElement* shape : composition->shapes )
                take(shape);
        else
            take(qobject_cast<model::ShapeElement*>(node));
    }
    // Nothing that can go: no step, and the document stays unmodified.
    if ( shapes.empty() )
        return;
    // Each list is emptied from its end: a removal then moves no sibling after it, and the
    // undo puts each back at the end of what is there, so neither way is quadratic.
    sort_for_removal(shapes);
    model::VisualNode* current = current_document_node();
    // The views drop the whole selection at once rather than one node per removal.
    update_selection({}, std::vector<model::VisualNode*>(shapes.begin(), shapes.end()));

    // The views catch up once when the last shape is gone, not once per shape.
    app::UpdateBatch batch;
    // One step whose removals each list renumbers its elements for once, on redo and undo.
    auto removal = std::make_unique<command::ShapeListBatchCommand>(undo_text);
    auto taken = new command::RemoveObjects<model::ShapeElement>(removal.get());
    taken->reserve(shapes.size());

    for ( model::ShapeElement* shape : shapes )
    {
        if ( current && (current == shape || current->is_descendant_of(shape)) )
            current = shape->docnode_visual_parent();

        taken->add(shape, shape->owner());
    }
    doc->push_command(removal.release());

    if ( current )
        set_current_document_node(current);
}

void SelectionManager::layer_new_impl(std::unique_ptr<model::ShapeElement> layer)
{
    model::Document* doc = document();
    if ( !layer || !doc )
        return;

    if ( layer->name.get().isEmpty() )
        doc->set_best_name(layer.get(), {});

    model::VisualNode* current = current_document_node();
    layer->set_time(current ? current->time() : doc->current_time());

    ShapeList* container = current_shape_container();
    if ( !container )
        return;

    int position = container->size();
    if ( auto current_shape = qobject_cast<model::ShapeElement*>(current) )
    {
        int index = container->find_index(current_shape);
        if ( index != -1 )
            position = index + 1;
    }

    model::ShapeElement* raw = layer.get();
    doc->push_command(
        new command::AddObject<model::ShapeElement>(container, std::move(layer), position));
    set_current_document_node(raw);
}

model::PreCompLayer* SelectionManager::layer_new_comp(model::Composition* composition)
{
    model::Document* doc = document();
    if ( !doc )
        return nullptr;

    auto layer = std::make_unique<model::PreCompLayer>(doc);
    if ( composition )
    {
        layer->composition.set(composition);
        layer->name.set(composition->name.get());
        layer->size.set(QSizeF(composition->width.get(), composition->height.get()));
    }
    if ( model::Composition* shown = current_composition() )
    {
        QPointF centre(shown->width.get() / 2.0, shown->height.get() / 2.0);
        layer->transform->anchor_point.set(centre);
        layer->transform->position.set(centre);
    }

    model::PreCompLayer* raw = layer.get();
    layer_new_impl(std::move(layer));
    return raw;
}

std::vector<model::VisualNode*> SelectionManager::copy() const
{
    std::vector<model::VisualNode*> nodes = cleaned_selection();
    if ( nodes.empty() )
        return nodes;

    std::vector<model::DocumentNode*> doc_nodes(nodes.begin(), nodes.end());
    auto data = new QMimeData();
    for ( io::mime::MimeSerializer* serializer : supported_mimes() )
        serializer->to_mime_data(*data, doc_nodes);
    put_on_clipboard(data);
    return nodes;
}

void SelectionManager::cut()
{
    delete_shapes_impl(QObject::tr("Cut"), copy());
}

void SelectionManager::paste()
{
    paste_impl(false);
}

void SelectionManager::paste_as_composition()
{
    paste_impl(true);
}

void SelectionManager::paste_impl(bool as_composition)
{
    const QMimeData* data = read_clipboard();
    if ( !data )
        return;

    for ( io::mime::MimeSerializer* serializer : supported_mimes() )
    {
        io::mime::DeserializedData pasted = serializer->from_mime_data(*data);
        if ( pasted.empty() )
            continue;
        paste_document(pasted.document.get(), QObject::tr("Paste"), as_composition);
        return;
    }
}

void SelectionManager::paste_document(model::Document* source, const QString& undo_text,
                                      bool as_composition)
{
    model::Document* doc = document();
    if ( !source || !doc || source == doc )
        return;

    model::Assets* from = source->assets();
    model::Assets* into = doc->assets();
    model::CompositionList* source_comps = from->compositions();
    model::Composition* main =
        source_comps && !source_comps->values.empty() ? source_comps->values[0] : nullptr;
    as_composition = as_composition || (source_comps && source_comps->values.size() > 1);

    command::UndoMacroGuard macro(undo_text, doc);

    // A plain paste takes the shapes out of the receiving composition; that composition
    // itself would only pile up empty in the open document, so it stays behind.
    const model::Composition* keep_back = as_composition ? nullptr : main;
    adopt_assets<model::NamedColor>(from->colors(), into->colors(), doc, nullptr);
    adopt_assets<model::Bitmap>(from->images(), into->images(), doc, nullptr);
    adopt_assets<model::GradientColors>(from->gradient_colors(), into->gradient_colors(), doc,
                                        nullptr);
    adopt_assets<model::Gradient>(from->gradients(), into->gradients(), doc, nullptr);
    adopt_assets<model::Composition>(source_comps, into->compositions(), doc, keep_back);

    // Links the pasted data could not follow yet become the open document's to resolve;
    // recording them here fetches nothing.
    for ( const model::PendingAsset& pending : source->pending_assets() )
        if ( !pending.loaded )
            doc->add_pending_asset(pending);

    if ( !main )
        return;

    std::vector<model::VisualNode*> selection;
    if ( as_composition )
    {
        // Data pasted again finds its composition already here: the layer shows that one.
        if ( main->document() != doc )
            main = into->docnode_find_by_uuid<model::Composition>(main->uuid.get());
        if ( model::PreCompLayer* layer = main ? layer_new_comp(main) : nullptr )
            selection.push_back(layer);
    }
    else if ( ShapeList* container = current_shape_container() )
    {
        int position = container->size();
        while ( !main->shapes.empty() )
        {
            std::unique_ptr<model::ShapeElement> shape = main->shapes.remove(0);
            shape->clear_owner();
            shape->refresh_uuid();
            shape->transfer(doc);
            model::ShapeElement* raw = shape.get();
            selection.push_back(raw);
            doc->push_command(new command::AddObject<model::ShapeElement>(
                container, std::move(shape), position++));
            raw->recursive_rename();
        }
    }

    set_selection(selection);
}

} // namespace kelvane::gui
