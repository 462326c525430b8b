// The compositions of the open document: one saved selection per composition, the actions of
// the new-composition-layer menu, switching the shown composition and losing it to a removal.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <algorithm>
#include <unordered_set>

#include <QSignalBlocker>
#include <QTimer>

#include "editor/app/settings/settings.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/comp_graph.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"

namespace kelvane::gui {

namespace {

model::CompositionList* compositions(model::Document* document)
{
    return document ? document->assets()->compositions() : nullptr;
}

int composition_index(model::Document* document, model::Composition* composition)
{
    if ( auto list = compositions(document) )
        return list->docnode_child_index(composition);
    return -1;
}

/// Keeps the nodes of `nodes` that still belong to `composition`; a saved selection may name
/// nodes that have been removed since (by undo, say), which must never be handed to the views.
/// Their addresses are only compared, never followed, and the walk over the composition ends
/// as soon as it has met them all: a selection saved at the top of a large document is found
/// in a few steps.
std::vector<model::VisualNode*> still_inside(model::Composition* composition,
                                             const std::vector<model::VisualNode*>& nodes)
{
    std::unordered_set<model::VisualNode*> unmet(nodes.begin(), nodes.end());
    std::unordered_set<model::VisualNode*> alive;
    std::vector<model::DocumentNode*> pending{composition};
    while ( !pending.empty() && !unmet.empty() )
    {
        model::DocumentNode* node = pending.back();
        pending.pop_back();
        if ( auto visual = qobject_cast<model::VisualNode*>(node); visual && unmet.erase(visual) )
            alive.insert(visual);
        for ( int i = node->docnode_child_count(); i-- > 0; )
            pending.push_back(node->docnode_child(i));
    }
    std::vector<model::VisualNode*> kept;
    for ( model::VisualNode* node : nodes )
        if ( alive.count(node) )
            kept.push_back(node);
    return kept;
}

} // namespace

int KelvaneWindow::Private::configure_new_composition(model::Composition* composition)
{
    composition->name.set(composition->type_name_human());
    composition->width.set(
        app::settings::get<int>(QStringLiteral("defaults"), QStringLiteral("width"), 512));
    composition->height.set(
        app::settings::get<int>(QStringLiteral("defaults"), QStringLiteral("height"), 512));
    float fps = app::settings::get<float>(QStringLiteral("defaults"), QStringLiteral("fps"), 60);
    composition->fps.set(fps);
    float duration =
        app::settings::get<float>(QStringLiteral("defaults"), QStringLiteral("duration"), 3);
    // Truncated in double precision: 2.5 s at 29.97 fps is 74 frames, not 75.
    int last_frame = int(double(duration) * double(fps));
    composition->animation->last_frame.set(last_frame);
    return last_frame;
}

void KelvaneWindow::Private::setup_composition(model::Composition* composition, int index)
{
    model::VisualNode* start = composition;
    if ( composition->shapes.size() > 0 )
        start = composition->shapes[0];

    int records_before = int(comp_selections.size());
    if ( index < 0 || index > records_before )
        comp_selections.push_back(CompState{{start}, start});
    else
        comp_selections.insert(comp_selections.begin() + index, CompState{{start}, start});

    menu_new_comp_layer->setEnabled(true);
    auto action =
        new QAction(composition->instance_icon(), composition->object_name(), composition);
    action->setData(QVariant::fromValue(composition));
    int position = index < 0 ? records_before : index;
    QList<QAction*> actions = menu_new_comp_layer->actions();
    if ( position < actions.size() )
        menu_new_comp_layer->insertAction(actions[position], action);
    else
        menu_new_comp_layer->addAction(action);

    QObject::connect(composition, &model::DocumentNode::name_changed, action,
                     [action, composition] { action->setText(composition->object_name()); });
    QObject::connect(composition, &model::VisualNode::docnode_group_color_changed, action,
                     [action, composition] { action->setIcon(composition->instance_icon()); });
}

void KelvaneWindow::Private::switch_composition(model::Composition* composition, int index)
{
    // While a composition leaves the list, views that still count it in their indices ask to
    // switch to what stood at those indices: the removal itself has already chosen.
    if ( !composition || composition_being_removed || index < 0 ||
         index >= int(comp_selections.size()) )
        return;

    if ( tab_bar->currentIndex() != index )
    {
        QSignalBlocker blocker(tab_bar);
        tab_bar->setCurrentIndex(index);
    }

    if ( comp )
    {
        int old_index = composition_index(current_document.get(), comp);
        if ( old_index >= 0 && old_index < int(comp_selections.size()) )
        {
            CompState& record = comp_selections[old_index];
            record.selection = scene.selection();
            record.current = view_document_node->currentIndex().isValid()
                                 ? view_document_node->current_node()
                                 : comp;
        }
        QObject::disconnect(comp->animation.get(), nullptr, play_controls, nullptr);
        QObject::disconnect(comp, &model::Composition::fps_changed, play_controls, nullptr);
    }

    comp = composition;
    int first = int(comp->animation->first_frame.get());
    int last = int(comp->animation->last_frame.get());
    for ( FrameControlsWidget* controls : {play_controls, play_controls_2} )
    {
        controls->set_range(first, last);
        controls->set_fps(comp->fps.get());
    }
    FrameControlsWidget* controls = play_controls;
    QObject::connect(comp->animation.get(), &model::AnimationContainer::first_frame_changed,
                     controls, [controls](float frame) { controls->set_min(int(frame)); });
    QObject::connect(comp->animation.get(), &model::AnimationContainer::last_frame_changed,
                     controls, [controls](float frame) { controls->set_max(int(frame)); });
    QObject::connect(comp, &model::Composition::fps_changed, controls,
                     [controls](float fps) { controls->set_fps(fps); });

    std::vector<model::Composition*> possible =
        current_document->assets()->comp_graph().possible_descendants(comp, current_document.get());
    for ( QAction* action : menu_new_comp_layer->actions() )
    {
        auto target = action->data().value<model::Composition*>();
        action->setEnabled(std::find(possible.begin(), possible.end(), target) != possible.end());
    }

    view_document_node->set_composition(comp);
    timeline_widget->set_composition(comp);
    scene.set_composition(comp);

    CompState& record = comp_selections[index];
    scene.user_select(still_inside(comp, record.selection), graphics::DocumentScene::Replace);
    std::vector<model::VisualNode*> current = still_inside(comp, {record.current});
    set_layers_view_current(current.empty() ? nullptr : current.front());
    canvas->viewport()->update();
}

void KelvaneWindow::Private::on_remove_precomp(int index)
{
    model::CompositionList* list = compositions(current_document.get());
    if ( !list || index < 0 || index >= list->values.size() )
        return;

    model::Composition* removed = list->values[index];
    if ( removed == comp )
    {
        int size = list->values.size();
        if ( size > 1 )
        {
            int target = index + 1 < size ? index + 1 : index - 1;
            switch_composition(list->values[target], target);
        }
        else
        {
            let_go_of_composition();
            // This runs inside the command that removes the composition: a new one is added
            // once that command is over, never from inside it.
            QPointer<model::Document> document = current_document.get();
            QTimer::singleShot(0, parent, [this, document] {
                if ( document && document == current_document.get() && !comp )
                    ensure_current_composition();
            });
        }
    }

    composition_being_removed = removed;
    QList<QAction*> actions = menu_new_comp_layer->actions();
    if ( index < actions.size() )
        delete actions[index];
    if ( index < int(comp_selections.size()) )
        comp_selections.erase(comp_selections.begin() + index);
}

void KelvaneWindow::Private::let_go_of_composition()
{
    if ( comp )
    {
        QObject::disconnect(comp->animation.get(), nullptr, play_controls, nullptr);
        QObject::disconnect(comp, &model::Composition::fps_changed, play_controls, nullptr);
    }
    comp = nullptr;
    scene.clear_selection();
    scene.set_composition(nullptr);
    view_document_node->set_composition(nullptr);
    timeline_widget->set_composition(nullptr);
}

void KelvaneWindow::Private::ensure_current_composition()
{
    model::CompositionList* list = compositions(current_document.get());
    if ( !list || comp )
        return;
    if ( list->values.size() == 0 )
    {
        // Not an undo step: the document had lost its last composition, and the window
        // always shows one.
        model::Composition* composition = current_document->assets()->add_comp_no_undo();
        int last_frame = configure_new_composition(composition);
        play_controls->set_range(0, last_frame);
    }
    switch_composition(list->values[0], 0);
}

} // namespace kelvane::gui
