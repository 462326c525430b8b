#include "editor/core/model/shapes/content/precomp_layer.hpp"

#include <algorithm>
#include <unordered_set>

#include <QPainter>

#include "editor/app/log/log.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/comp_graph.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

namespace {

using CompositionSet = std::unordered_set<const Composition*>;

void collect_shown(const ShapeListProperty& shapes, std::vector<const Composition*>& out)
{
    for ( const ShapeElement* element : shapes )
    {
        if ( auto* layer = qobject_cast<const PreCompLayer*>(element) )
        {
            if ( layer->composition.get() )
                out.push_back(layer->composition.get());
        }
        else if ( auto* group = qobject_cast<const Group*>(element) )
        {
            collect_shown(group->shapes, out);
        }
    }
}

/**
 * The compositions being painted or outlined on this thread. A document whose layers form
 * a cycle (written by another program, say) would otherwise recurse without end.
 */
thread_local std::vector<const Composition*> active_compositions;

/**
 * Compositions entered below the outermost pre-composition layer being drawn. Layers that each
 * show the next composition twice double the work at every level (thirty levels are a
 * billion paints), so one drawing stops entering compositions past this many.
 */
constexpr int max_nested_entries = 100000;
thread_local int nested_entries = 0;
thread_local bool budget_warned = false;

class ActiveGuard
{
public:
    explicit ActiveGuard(const Composition* comp) : entered(enter(comp))
    {
        if ( entered )
            active_compositions.push_back(comp);
    }
    ~ActiveGuard()
    {
        if ( entered )
            active_compositions.pop_back();
    }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;

    /// False when the composition is already being drawn further up, or the drawing has
    /// used up its budget.
    const bool entered;

private:
    static bool enter(const Composition* comp)
    {
        if ( active_compositions.empty() )
        {
            nested_entries = 0;
            budget_warned = false;
        }
        if ( std::find(active_compositions.begin(), active_compositions.end(), comp) !=
             active_compositions.end() )
            return false;
        if ( ++nested_entries <= max_nested_entries )
            return true;
        if ( !budget_warned )
        {
            budget_warned = true;
            app::log::Log(QStringLiteral("Shapes"))
                .log(QStringLiteral("Pre-compositions nest too many times over; the drawing stops "
                                    "after %1 of them")
                         .arg(max_nested_entries),
                     app::log::Warning);
        }
        return false;
    }
};

} // namespace

PreCompLayer::PreCompLayer(Document* document) : ShapeElement(document) {}

QString PreCompLayer::type_name_human() const
{
    return tr("Composition Layer");
}

QIcon PreCompLayer::tree_icon() const
{
    return theme_icon(QStringLiteral("component"));
}

FrameTime PreCompLayer::relative_time(FrameTime time) const
{
    return timing->time_to_local(float(time));
}

void PreCompLayer::set_time(FrameTime time)
{
    // The layer's own transform and opacity play in the time of the composition holding it,
    // where it is painted, edited and keyed; only what it shows plays at its relative time.
    ShapeElement::set_time(time);
    if ( document() )
        emit document()->graphics_invalidated();
}

QRectF PreCompLayer::local_bounding_rect(FrameTime) const
{
    return QRectF(QPointF(0, 0), size.get());
}

QTransform PreCompLayer::local_transform_matrix(FrameTime time) const
{
    return transform->transform_matrix(time, false);
}

QPainterPath PreCompLayer::to_clip(FrameTime time) const
{
    return transform->transform_matrix(time, false).map(to_painter_path(time));
}

bool PreCompLayer::shows(const Composition* from, const Composition* target)
{
    if ( !from || !target )
        return false;
    CompositionSet seen;
    std::vector<const Composition*> pending{from};
    while ( !pending.empty() )
    {
        const Composition* comp = pending.back();
        pending.pop_back();
        if ( comp == target )
            return true;
        if ( !seen.insert(comp).second )
            continue;
        collect_shown(comp->shapes, pending);
    }
    return false;
}

std::vector<DocumentNode*> PreCompLayer::valid_precomps() const
{
    std::vector<DocumentNode*> out;
    if ( !document() || !document()->assets() )
        return out;
    for ( Composition* comp : document()->assets()->compositions()->values )
        if ( is_valid_precomp(comp) )
            out.push_back(comp);
    return out;
}

bool PreCompLayer::is_valid_precomp(DocumentNode* node) const
{
    auto* comp = qobject_cast<Composition*>(node);
    if ( !comp )
        return false;
    // A composition holding this layer, or showing the one that does, would show itself.
    return !shows(comp, owner_composition());
}

void PreCompLayer::on_paint(QPainter* painter, FrameTime time, PaintMode mode, Modifier*) const
{
    const Composition* comp = composition.get();
    if ( !comp )
        return;
    ActiveGuard guard(comp);
    if ( !guard.entered )
        return;

    painter->setOpacity(painter->opacity() * opacity.get_at(time));
    // Set through a scope, so that the fills under it still paint directly.
    ClipScope clip(painter, QRectF(QPointF(0, 0), size.get()));
    comp->paint(painter, relative_time(time), mode, nullptr);
}

QPainterPath PreCompLayer::to_painter_path_impl(FrameTime time) const
{
    QPainterPath path;
    const Composition* comp = composition.get();
    if ( !comp )
        return path;
    ActiveGuard guard(comp);
    if ( !guard.entered )
        return path;
    const FrameTime local = relative_time(time);
    for ( const ShapeElement* element : comp->shapes )
        path.addPath(element->to_clip(local));
    return path;
}

void PreCompLayer::on_composition_changed(Composition* old_comp, Composition* new_comp)
{
    if ( !document() || !document()->assets() )
        return;
    CompGraph& graph = document()->assets()->comp_graph();
    if ( old_comp )
        graph.remove_connection(old_comp, this);
    if ( new_comp )
    {
        // The graph may have found the layer already when it scanned the composition.
        graph.remove_connection(new_comp, this);
        graph.add_connection(new_comp, this);
    }
}

void PreCompLayer::on_sub_object_changed(Object* sub, const BaseProperty* prop,
                                         const QVariant& value)
{
    ShapeElement::on_sub_object_changed(sub, prop, value);
    if ( sub == transform.get() )
        on_transform_matrix_changed();
}

void PreCompLayer::on_transform_matrix_changed()
{
    propagate_bounding_rect_changed();
    emit local_transform_matrix_changed(local_transform_matrix(time()));
    propagate_transform_matrix_changed(transform_matrix(time()), group_transform_matrix(time()));
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::PreCompLayer)
