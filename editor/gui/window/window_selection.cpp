// The selection hub: the layers view, the timeline, the scene and the style docks follow one
// current object and one selection. The scene and the views' current rows echo changes back
// synchronously, hence the re-entrancy flag and the sender checks; a selection the layers view
// or the timeline is handed comes back from neither.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <algorithm>
#include <unordered_set>

#include <QAbstractProxyModel>
#include <QSet>
#include <QScopedValueRollback>

#include "editor/app/log/logger.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/dialogs/about_dialog.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/tool.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "editor/gui/widgets/style/shape_style_preview_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/window/window_message_widget.hpp"

namespace kelvane::gui {

namespace {

/// The only child of type T among the direct shapes of `group`, null when none or several.
template <class T>
T* only_styler(model::Group* group)
{
    T* found = nullptr;
    for ( model::ShapeElement* shape : group->shapes )
    {
        if ( auto styler = qobject_cast<T*>(shape) )
        {
            if ( found )
                return nullptr;
            found = styler;
        }
    }
    return found;
}

/// The fills and strokes that nodes are or hold, each once, in the order a walk of each node's
/// subtree in turn meets them first. A node below one walked already adds nothing new, and is
/// not walked again: Ctrl+A selects a layer and each of its thousands of groups.
std::vector<model::Styler*> stylers_of(const std::vector<model::VisualNode*>& nodes)
{
    // Sized once, and with no allocation per entry: a rubber band walks each of thousands of
    // groups and meets a fill and a stroke in each.
    QSet<model::DocumentNode*> walked;
    walked.reserve(qsizetype(nodes.size()));
    QSet<model::Styler*> seen;
    seen.reserve(qsizetype(nodes.size()));
    std::vector<model::Styler*> stylers;
    std::vector<model::Styler*> found;
    for ( model::VisualNode* node : nodes )
    {
        bool below_walked = false;
        for ( model::DocumentNode* up = node->docnode_parent(); up && !below_walked;
              up = up->docnode_parent() )
            below_walked = walked.contains(up);
        if ( below_walked || walked.contains(node) )
            continue;
        walked.insert(node);
        found.clear();
        if ( auto styler = qobject_cast<model::Styler*>(node) )
            found.push_back(styler);
        for ( model::DocumentNode* child : node->docnode_children() )
            child->docnode_find_impl<model::Styler>({}, found);
        for ( model::Styler* styler : found )
        {
            if ( seen.contains(styler) )
                continue;
            seen.insert(styler);
            stylers.push_back(styler);
        }
    }
    return stylers;
}

} // namespace

void KelvaneWindow::Private::set_current_object(model::DocumentNode* node)
{
    if ( updating_selection )
        return;
    QObject* origin = parent->sender();
    if ( !app::UpdateBatch::active() )
    {
        show_current_object(node, origin);
        return;
    }
    // A batch removing or adding many rows moves the views' current row once per row: the
    // docks and views take the last one, once, when the batch ends.
    current_node = node;
    QPointer<model::DocumentNode> target = node;
    app::UpdateBatch::run(parent, 0, [this, target, origin] {
        if ( !updating_selection )
            show_current_object(target, origin);
    });
}

void KelvaneWindow::Private::show_current_object(model::DocumentNode* node, QObject* origin)
{
    QScopedValueRollback<bool> guard(updating_selection, true);
    current_node = node;

    model::Stroke* stroke = nullptr;
    model::Fill* fill = nullptr;
    if ( auto as_stroke = qobject_cast<model::Stroke*>(node) )
    {
        stroke = as_stroke;
    }
    else if ( auto as_fill = qobject_cast<model::Fill*>(node) )
    {
        fill = as_fill;
    }
    else if ( node )
    {
        auto group = qobject_cast<model::Group*>(node);
        if ( !group )
            group = qobject_cast<model::Group*>(node->docnode_parent());
        if ( group )
        {
            fill = only_styler<model::Fill>(group);
            stroke = only_styler<model::Stroke>(group);
        }
    }

    property_model.set_object(node);
    view_properties->expandAll();

    auto visual = qobject_cast<model::VisualNode*>(node);
    if ( origin != timeline_widget )
        timeline_widget->set_current_node(node);
    if ( origin != view_document_node )
    {
        set_layers_view_current(visual);
        view_document_node->viewport()->update();
    }

    stroke_style_widget->set_current(stroke);
    fill_style_widget->set_current(fill);
    widget_gradients->set_current(fill, stroke);

    if ( qobject_cast<model::Gradient*>(widget_current_style->fill_style.data()) )
        widget_current_style->fill_style = nullptr;
    if ( qobject_cast<model::Gradient*>(widget_current_style->stroke_style.data()) )
        widget_current_style->stroke_style = nullptr;
    widget_current_style->update();

    if ( fill )
    {
        set_brush_reference(fill->use.get(), false);
        if ( !fill->visible.get() )
            widget_current_style->set_fill_color(Qt::transparent);
    }
    if ( stroke )
    {
        set_brush_reference(stroke->use.get(), true);
        if ( !stroke->visible.get() )
            widget_current_style->set_stroke_color(Qt::transparent);
    }
}

void KelvaneWindow::Private::selection_changed(const std::vector<model::VisualNode*>& selected,
                                               const std::vector<model::VisualNode*>& deselected)
{
    if ( updating_selection )
        return;

    {
        QScopedValueRollback<bool> guard(updating_selection, true);
        QObject* origin = parent->sender();
        if ( origin != view_document_node && origin != view_document_node->selectionModel() )
            view_document_node->update_selection(selected, deselected);
        if ( origin != &scene )
        {
            scene.user_select(deselected, graphics::DocumentScene::Remove);
            scene.user_select(selected, graphics::DocumentScene::Append);
        }
        if ( origin != timeline_widget )
            timeline_widget->select(selected, deselected);
    }

    // The guard is released so the new current object reaches every view, then taken again
    // for the style docks below.
    if ( std::find(deselected.begin(), deselected.end(), current_node) != deselected.end() )
    {
        const auto& now = scene.selection();
        set_current_object(now.empty() ? nullptr : now.front());
    }

    QScopedValueRollback<bool> guard(updating_selection, true);
    // The docks edit what is selected now, not only what this change added: a change that only
    // deselects (or repeats) would otherwise leave them with nothing to edit.
    std::vector<model::VisualNode*> nodes = scene.selection();
    // The scene's own set answers which of them it holds: a set of its list would be built
    // anew for each change, and both hold every shape on Ctrl+A.
    std::unordered_set<model::VisualNode*> added;
    for ( model::VisualNode* node : selected )
        if ( !scene.is_selected(node) && added.insert(node).second )
            nodes.push_back(node);
    const std::vector<model::Styler*> stylers = stylers_of(nodes);

    std::vector<model::Fill*> fills;
    std::vector<model::Stroke*> strokes;
    for ( model::Styler* styler : stylers )
    {
        if ( auto fill = qobject_cast<model::Fill*>(styler) )
            fills.push_back(fill);
        else if ( auto stroke = qobject_cast<model::Stroke*>(styler) )
            strokes.push_back(stroke);
    }

    fill_style_widget->set_targets(fills);
    stroke_style_widget->set_targets(strokes);
    widget_gradients->set_targets(fills, strokes);
}

void KelvaneWindow::Private::scene_selection_changed(
    const std::vector<model::VisualNode*>& selected,
    const std::vector<model::VisualNode*>& deselected)
{
    if ( updating_selection )
        return;

    selection_changed(selected, deselected);

    if ( !selected.empty() )
    {
        set_current_object(selected.back());
        return;
    }

    QModelIndex current = view_document_node->currentIndex();
    if ( current.isValid() && !view_document_node->selectionModel()->isSelected(current) )
        set_current_object(nullptr);
}

void KelvaneWindow::Private::timeline_current_node_changed(model::VisualNode* node)
{
    set_current_object(node);
}

void KelvaneWindow::Private::set_current_document_node(model::VisualNode* node)
{
    view_document_node->replace_selection(node);
    view_document_node->set_current_node(node);
}

void KelvaneWindow::Private::set_layers_view_current(model::DocumentNode* node)
{
    // Only the current row moves: the view's selection follows the scene through the hub,
    // and making a row current the ordinary way would also select it alone.
    // Nothing to do when it is current already: this also runs while the view's models are
    // in the middle of removing rows, when the view must not be touched.
    if ( view_document_node->currentIndex().isValid() &&
         view_document_node->current_node() == node )
        return;
    auto proxy = qobject_cast<QAbstractProxyModel*>(view_document_node->model());
    QModelIndex index;
    // The composition is the view's root, never one of its rows.
    if ( proxy && node && !qobject_cast<model::Composition*>(node) )
        index = proxy->mapFromSource(document_node_model.node_index(node));
    if ( index.isValid() )
        view_document_node->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        view_document_node->selectionModel()->clearCurrentIndex();
}

model::Composition* KelvaneWindow::Private::current_composition() const
{
    return comp;
}

model::VisualNode* KelvaneWindow::Private::current_document_node() const
{
    if ( model::VisualNode* node = view_document_node->current_node() )
        return node;
    return comp;
}

std::vector<model::VisualNode*> KelvaneWindow::Private::cleaned_selection() const
{
    return scene.cleaned_selection();
}

void KelvaneWindow::Private::set_brush_reference(model::BrushStyle* brush, bool secondary)
{
    if ( secondary )
        widget_current_style->stroke_style = brush;
    else
        widget_current_style->fill_style = brush;
    widget_current_style->update();

    model::BrushStyle* link = qobject_cast<model::Gradient*>(brush) ? nullptr : brush;
    if ( secondary )
        secondary_brush = link;
    else
        main_brush = link;

    style_change_event();
}

void KelvaneWindow::Private::set_color_def(model::BrushStyle* brush, bool secondary)
{
    model::Styler* styler = secondary ? static_cast<model::Styler*>(stroke_style_widget->current())
                                      : static_cast<model::Styler*>(fill_style_widget->current());
    QString name = secondary ? KelvaneWindow::tr("Stroke") : KelvaneWindow::tr("Fill");

    if ( styler )
    {
        QPointer<model::BrushStyle> old = styler->use.get();
        if ( brush )
        {
            command::UndoMacroGuard macro(KelvaneWindow::tr("Link %1 Color").arg(name),
                                          styler->document());
            styler->use.set_undoable(QVariant::fromValue(brush), true);
            styler->visible.set_undoable(true, true);
            if ( old && old != brush )
                old->remove_if_unused(false);
        }
        else
        {
            command::UndoMacroGuard macro(KelvaneWindow::tr("Unlink %1 Color").arg(name),
                                          styler->document());
            if ( auto named = qobject_cast<model::NamedColor*>(old.data()) )
                styler->color.set_undoable(QVariant::fromValue(named->color.get()), true);
            styler->use.set_undoable(QVariant::fromValue<model::BrushStyle*>(nullptr), true);
            styler->visible.set_undoable(false, true);
            if ( old )
                old->remove_if_unused(false);
        }
    }

    set_brush_reference(brush, secondary);
}

void KelvaneWindow::Private::style_change_event()
{
    if ( !active_tool )
        return;
    tools::Event event{canvas, &scene, parent};
    active_tool->shape_style_change_event(event);
}

void KelvaneWindow::Private::refresh_title()
{
    if ( !current_document )
        return;
    QString title = current_document->filename();
    if ( !current_document->undo_stack().isClean() )
        title += QStringLiteral(" *");
    parent->setWindowTitle(title);
}

void KelvaneWindow::Private::status_message(const QString& message, int timeout)
{
    status_bar->showMessage(message, timeout);
}

void KelvaneWindow::Private::show_warning(const QString& title, const QString& message,
                                          app::log::Severity severity) const
{
    WindowMessageWidget::Message bar_message;
    bar_message.message = message;
    bar_message.severity = severity;
    message_widget->queue_message(std::move(bar_message));

    app::log::LogLine line;
    line.severity = severity;
    line.source = title;
    line.message = message;
    line.time = QDateTime::currentDateTime();
    app::log::Logger::instance().log(line);
}

void KelvaneWindow::Private::view_fit()
{
    canvas->view_fit();
}

void KelvaneWindow::Private::help_about()
{
    if ( about_dialog )
        about_dialog->show();
}

} // namespace kelvane::gui
