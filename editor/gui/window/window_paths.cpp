/*
 * Converts shapes to paths, creates compositions, moves shapes into new ones, and attaches texts
 * to paths or detaches them. The public window methods are thin wrappers over the private class,
 * which pushes commands on a document's undo stack and groups the longer edits in a macro. Objects
 * are built in full while a unique_ptr still owns them, then handed to an AddObject command; a
 * plain pointer is kept where later steps need the object. Making a composition from shapes also
 * updates the selection remembered for each composition.
 */
#include "editor/gui/window/kelvane_window_private.hpp"

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"

namespace kelvane::gui {

namespace {

using ShapeList = model::ShapeListProperty;

/// Appends every text of group, at any depth, to texts; true when there was one.
bool get_text(model::Group* group, std::vector<model::TextShape*>& texts)
{
    bool found = false;
    for ( model::ShapeElement* element : group->shapes )
    {
        if ( auto text = qobject_cast<model::TextShape*>(element) )
        {
            texts.push_back(text);
            found = true;
        }
        else if ( auto inner = qobject_cast<model::Group*>(element) )
        {
            // The recursive call stands first on purpose: with found on the left, || would skip it
            // after the first hit and miss the texts of later groups.
            found = get_text(inner, texts) || found;
        }
    }
    return found;
}

/// The texts of a selection, and the last selected shape that could carry them.
struct TextSelection
{
    // In the order found. A text selected both directly and through its group is listed twice, and
    // then just gets the same value twice.
    std::vector<model::TextShape*> texts;
    // Null when no selected shape qualifies.
    model::ShapeElement* path = nullptr;
};

TextSelection collect_texts(const std::vector<model::VisualNode*>& selection)
{
    TextSelection result;
    for ( model::VisualNode* node : selection )
    {
        if ( auto text = qobject_cast<model::TextShape*>(node) )
            result.texts.push_back(text);
        else if ( auto group = qobject_cast<model::Group*>(node) )
        {
            // A group holding texts only contributes those texts. One without any counts as a
            // shape to put text on.
            if ( !get_text(group, result.texts) )
                result.path = group;
        }
        else if ( auto shape = qobject_cast<model::ShapeElement*>(node) )
        {
            // Images, precomposition layers and stylers are passed over, so an earlier candidate
            // stays in place. With a rectangle and then an image selected, the rectangle is the
            // path.
            if ( !qobject_cast<model::Image*>(shape) &&
                 !qobject_cast<model::PreCompLayer*>(shape) &&
                 !qobject_cast<model::Styler*>(shape) )
                result.path = shape;
        }
    }
    return result;
}

void set_text_paths(const std::vector<model::TextShape*>& texts, model::ShapeElement* path,
                    const QString& title, model::Document* document)
{
    command::UndoMacroGuard macro(title, document);
    // Without a path the value is an empty QVariant, which is how the remove command clears the
    // link.
    QVariant value = path ? QVariant::fromValue(path) : QVariant();
    for ( model::TextShape* text : texts )
        text->path.set_undoable(value, true);
}

/// Copies the timing and size of source into target through their validating setters, in
/// the order the callers give.
void copy_comp_size(model::Composition* target, const model::Composition* source)
{
    target->width.set(source->width.get());
    target->height.set(source->height.get());
}

void copy_comp_timing(model::Composition* target, const model::Composition* source)
{
    target->animation->first_frame.set(source->animation->first_frame.get());
    target->animation->last_frame.set(source->animation->last_frame.get());
}

// Null when the document's assets have no composition list.
model::ObjectListProperty<model::Composition>* composition_list(model::Document* document)
{
    model::CompositionList* list = document->assets()->compositions();
    return list ? &list->values : nullptr;
}

} // namespace

model::ShapeElement* KelvaneWindow::convert_to_path(model::ShapeElement* shape)
{
    // The private method adds one entry per shape, null for a shape that did not convert, so
    // out[0] is either the new path or null.
    std::vector<model::ShapeElement*> out;
    d->convert_to_path({shape}, &out);
    return out.empty() ? nullptr : out[0];
}

// The result lines up with shapes: entry i is the path made from shapes[i], or null. The document
// owns the paths, not the caller.
std::vector<model::ShapeElement*>
KelvaneWindow::convert_to_path(const std::vector<model::ShapeElement*>& shapes)
{
    std::vector<model::ShapeElement*> out;
    d->convert_to_path(shapes, &out);
    return out;
}

void KelvaneWindow::shape_to_composition(model::ShapeElement* shape)
{
    d->shape_to_composition(shape);
}

// Replaces each shape that can be converted by its path, at the same place in its list. The
// pointer out may be null; otherwise it gets one entry per shape. All commands go to one document,
// so the shapes must belong to the same one.
void KelvaneWindow::Private::convert_to_path(const std::vector<model::ShapeElement*>& shapes,
                                             std::vector<model::ShapeElement*>* out)
{
    if ( shapes.empty() )
        return;

    // The shapes' own document: the node menus also reach shapes of documents not shown.
    model::Document* document = nullptr;
    // The first shape that is not null decides the document.
    for ( model::ShapeElement* shape : shapes )
        if ( shape && !document )
            document = shape->document();
    if ( !document )
    {
        // Keeps one entry per shape even when nothing could be done.
        if ( out )
            out->assign(shapes.size(), nullptr);
        return;
    }
    QString title = shapes.size() == 1 && shapes[0]
                        ? KelvaneWindow::tr("Convert %1 to path").arg(shapes[0]->name.get())
                        : KelvaneWindow::tr("Convert to path");
    // Opened by the first shape that converts: nothing converting leaves no undo step.
    command::UndoMacroGuard macro(title, document, false);

    std::map<model::Layer*, model::Layer*> replaced_layers;
    for ( model::ShapeElement* shape : shapes )
    {
        // A null shape, one without an owner, or one its owner does not list ends with index -1
        // and is not converted.
        ShapeList* owner = shape ? shape->owner() : nullptr;
        int index = owner ? owner->find_index(shape) : -1;
        std::unique_ptr<model::ShapeElement> converted = index != -1 ? shape->to_path() : nullptr;
        // Recorded before the command takes ownership, and before the skip below, so failures
        // leave a null in their slot.
        if ( out )
            out->push_back(converted.get());
        if ( !converted )
            continue;

        if ( auto layer = qobject_cast<model::Layer*>(shape) )
            if ( auto new_layer = qobject_cast<model::Layer*>(converted.get()) )
                replaced_layers[layer] = new_layer;

        macro.start();
        // Adding comes before removing, so the index is still right. A shape at 3 moves to 4 when
        // its path takes 3, and removing the shape leaves the path at 3.
        document->push_command(
            new command::AddObject<model::ShapeElement>(owner, std::move(converted), index));
        document->push_command(new command::RemoveObject<model::ShapeElement>(shape, owner));
    }

    // A layer hierarchy converted in one go keeps its parent links.
    for ( const auto& [old_layer, new_layer] : replaced_layers )
    {
        // Both ends of a link must have been converted. A layer without a parent, or with one
        // outside this conversion, finds no entry and keeps the parent to_path() gave it.
        auto found = replaced_layers.find(old_layer->parent.get());
        if ( found != replaced_layers.end() )
            new_layer->parent.set(found->second);
    }
}

// Locked nodes, including those locked through an ancestor, and stylers are left out. An empty
// result makes the conversion return at once.
void KelvaneWindow::Private::to_path()
{
    std::vector<model::ShapeElement*> shapes;
    for ( model::VisualNode* node : parent->cleaned_selection() )
    {
        if ( node->docnode_locked_recursive() )
            continue;
        auto shape = qobject_cast<model::ShapeElement*>(node);
        if ( shape && !qobject_cast<model::Styler*>(shape) )
            shapes.push_back(shape);
    }
    convert_to_path(shapes, nullptr);
}

void KelvaneWindow::Private::add_composition()
{
    if ( !current_document )
        return;
    model::Document* document = current_document.get();
    auto composition = std::make_unique<model::Composition>(document);
    auto layer = std::make_unique<model::Layer>(document);
    document->set_best_name(layer.get());

    // With a composition open, the new one takes over its timing, frame rate and size; otherwise
    // it keeps the defaults.
    if ( comp )
    {
        copy_comp_timing(composition.get(), comp);
        composition->fps.set(comp->fps.get());
        copy_comp_size(composition.get(), comp);
    }

    // Integer centre, unlike the new-layer command.
    QPointF centre(composition->width.get() / 2, composition->height.get() / 2);
    // Anchor and position get the same point, so the layer turns and scales about the centre
    // without shifting its content. A width of 513 gives 256 for both.
    layer->transform->anchor_point.set(centre);
    layer->transform->position.set(centre);
    composition->shapes.insert(std::move(layer), -1);
    document->set_best_name(composition.get());

    document->push_command(new command::AddObject<model::Composition>(composition_list(document),
                                                                      std::move(composition)));
    // The new composition's tab is expected to be the last one once the command has run.
    if ( tab_bar )
        tab_bar->setCurrentIndex(tab_bar->count() - 1);
}

// Moves objects out of comp into a new composition, puts a precomposition layer showing it into
// layer_parent at layer_index, and switches to the new composition. The whole change is one undo
// step.
void KelvaneWindow::Private::objects_to_new_composition(
    model::Composition* comp, const std::vector<model::VisualNode*>& objects,
    model::ObjectListProperty<model::ShapeElement>* layer_parent, int layer_index)
{
    if ( objects.empty() || !comp || !layer_parent || !current_document )
        return;

    model::Document* document = current_document.get();
    auto comps = composition_list(document);
    // Read before the new composition is added: with two in the list, the new one gets index 2.
    int new_index = comps->size();

    command::UndoMacroGuard macro(KelvaneWindow::tr("New Composition from Selection"), document);

    auto composition = std::make_unique<model::Composition>(document);
    copy_comp_size(composition.get(), comp);
    composition->fps.set(comp->fps.get());
    copy_comp_timing(composition.get(), comp);
    // Only a single object with a name lends it to the composition; several objects get a
    // generated name.
    if ( objects.size() == 1 && !objects[0]->name.get().isEmpty() )
        composition->name.set(objects[0]->name.get());
    else
        document->set_best_name(composition.get());

    model::Composition* created = composition.get();
    document->push_command(
        new command::AddObject<model::Composition>(comps, std::move(composition)));

    for ( model::VisualNode* node : objects )
    {
        // The target index is read again for each move, so the shapes arrive as 0, 1, 2 in the
        // order of objects. Nodes that are not shapes stay where they are.
        if ( auto shape = qobject_cast<model::ShapeElement*>(node) )
            document->push_command(new command::MoveObject<model::ShapeElement>(
                shape, shape->owner(), &created->shapes, created->shapes.size()));
    }

    // The last entry is taken as the new composition's: the moved objects are selected there, the
    // first of them being current.
    if ( !comp_selections.empty() )
        comp_selections.back() = CompState{objects, objects[0]};

    auto layer = std::make_unique<model::PreCompLayer>(document);
    layer->composition.set(created);
    layer->size.set(QSizeF(created->width.get(), created->height.get()));
    document->set_best_name(layer.get());
    model::PreCompLayer* layer_ptr = layer.get();
    // By now the shapes have left their old list. For a single shape, layer_index is the slot it
    // occupied, so the layer appears at the same depth.
    document->push_command(
        new command::AddObject<model::ShapeElement>(layer_parent, std::move(layer), layer_index));

    switch_composition(created, new_index);

    // Written after the switch, so this is the state that stands for the old composition: going
    // back to it finds the new layer selected.
    int old_index = comps->find_index(comp);
    if ( old_index >= 0 && old_index < int(comp_selections.size()) )
        comp_selections[old_index] = CompState{{layer_ptr}, layer_ptr};
}

void KelvaneWindow::Private::shape_to_composition(model::ShapeElement* shape)
{
    if ( !shape )
        return;
    model::DocumentNode* holder = shape->docnode_parent();
    if ( !holder )
        return;

    model::Composition* owner_comp = nullptr;
    // Climbs to the nearest composition, since the shape may sit several groups deep.
    for ( model::DocumentNode* node = holder; node && !owner_comp; node = node->docnode_parent() )
        owner_comp = qobject_cast<model::Composition*>(node);
    if ( !owner_comp )
        return;

    // Looking the list up by property name serves compositions and groups alike. A holder without
    // such a shape list gives null, and nothing happens.
    auto list = dynamic_cast<ShapeList*>(holder->get_property(QStringLiteral("shapes")));
    if ( !list )
        return;
    objects_to_new_composition(owner_comp, {shape}, list, list->find_index(shape));
}

// Needs both a text and a shape to carry it in the selection; otherwise nothing changes.
void KelvaneWindow::Private::text_put_on_path()
{
    TextSelection found = collect_texts(scene.selection());
    if ( found.texts.empty() || !found.path || !current_document )
        return;
    set_text_paths(found.texts, found.path, KelvaneWindow::tr("Put text on path"),
                   current_document.get());
}

void KelvaneWindow::Private::text_remove_from_path()
{
    // Only the texts matter here; a path found in the selection is ignored.
    TextSelection found = collect_texts(scene.selection());
    if ( found.texts.empty() || !current_document )
        return;
    set_text_paths(found.texts, nullptr, KelvaneWindow::tr("Remove text from path"),
                   current_document.get());
}

} // namespace kelvane::gui
