#include "editor/core/io/svg/mask_luminance.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QGradientStops>
#include <QRectF>

#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::io::svg::detail {

namespace {

/// What the colour covers in a luminance mask, as the alpha of white.
QColor covering_white(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const double luminance = 0.2125 * rgb.redF() + 0.7154 * rgb.greenF() + 0.0721 * rgb.blueF();
    QColor white(Qt::white);
    white.setAlphaF(float(std::clamp(luminance * rgb.alphaF(), 0.0, 1.0)));
    return white;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto channel = [t](float from, float to) { return float(from + (to - from) * t); };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()),
                            channel(x.blueF(), y.blueF()), channel(x.alphaF(), y.alphaF()));
}

QGradientStops covering_stops(const QGradientStops& stops)
{
    // Between two stops colour and alpha change together, so what covers changes as their
    // product: steps along the way keep that curve where a straight line would miss it (from
    // transparent white to black, say, which covers most halfway and not at either end).
    constexpr int steps = 8;
    QGradientStops covering;
    for ( qsizetype i = 0; i < stops.size(); i++ )
    {
        if ( i > 0 && stops[i].first > stops[i - 1].first )
        {
            const auto& [from_offset, from] = stops[i - 1];
            const auto& [to_offset, to] = stops[i];
            for ( int step = 1; step < steps; step++ )
            {
                const double t = double(step) / steps;
                covering.push_back({from_offset + (to_offset - from_offset) * t,
                                    covering_white(mix(from, to, t))});
            }
        }
        covering.push_back({stops[i].first, covering_white(stops[i].second)});
    }
    return covering;
}

/// Every value of the property, its keyframes' too, through convert.
template <class Value, class Convert>
void convert_values(model::AnimatableBase& property, const Convert& convert)
{
    for ( int i = 0; i < property.keyframe_count(); i++ )
    {
        model::KeyframeBase* keyframe = property.keyframe(i);
        keyframe->set_value(QVariant::fromValue(convert(keyframe->value().value<Value>())));
    }
    property.set_value(QVariant::fromValue(convert(property.value().value<Value>())));
}

/// A copy of the gradient over copies of its stops that cover as its colours would.
model::Gradient* covering_gradient(const model::Gradient* source)
{
    model::Document* document = source->document();
    auto gradient = std::make_unique<model::Gradient>(document);
    for ( model::BaseProperty* property : source->properties() )
        if ( model::BaseProperty* own = gradient->get_property(property->name()) )
            own->assign_from(property);
    if ( model::GradientColors* colors = source->colors.get() )
    {
        auto covering = std::make_unique<model::GradientColors>(document);
        covering->name.set(colors->name.get());
        covering->colors.assign_from(&colors->colors);
        convert_values<QGradientStops>(covering->colors, covering_stops);
        gradient->colors.set(
            document->assets()->gradient_colors()->values.insert(std::move(covering)));
    }
    return document->assets()->gradients()->values.insert(std::move(gradient));
}

void convert_styler(model::Styler* styler)
{
    model::BrushStyle* brush = styler->use.get();
    if ( auto gradient = qobject_cast<model::Gradient*>(brush) )
    {
        styler->use.set(covering_gradient(gradient));
        return;
    }
    if ( auto named = qobject_cast<model::NamedColor*>(brush) )
    {
        // The asset may colour other things: the styler takes its colour for its own.
        styler->color.assign_from(&named->color);
        styler->use.set(nullptr);
    }
    convert_values<QColor>(styler->color, covering_white);
}

/// Whether a styler paints in one opaque colour, which hides what lies under it.
bool opaque_styler(const model::Styler* styler)
{
    if ( styler->opacity.animated() || styler->opacity.get() != 1 )
        return false;
    const model::AnimatableBase* color = &styler->color;
    if ( auto named = qobject_cast<const model::NamedColor*>(styler->use.get()) )
        color = &named->color;
    else if ( styler->use.get() )
        return false;
    return !color->animated() && color->value().value<QColor>().alpha() == 255;
}

/// How an element lies over what is under it in a luminance mask.
enum class Hiding
{
    /// Alpha alone tells what shows through it.
    No,
    /// A group that paints opaque colours alone, and not only white: it covers by its own
    /// colour wherever it paints, whatever is under it.
    Covering,
    /// As Covering, in opaque black alone: it covers nothing itself and hides what is under it.
    Blank,
};

Hiding hiding_of(const model::ShapeElement* element)
{
    auto group = qobject_cast<const model::Group*>(element);
    if ( !group || qobject_cast<const model::Layer*>(group) || !group->visible.get() ||
         group->opacity.animated() || group->opacity.get() != 1 )
        return Hiding::No;
    bool paints = false;
    bool white = true;
    bool black = true;
    for ( const model::ShapeElement* child : group->shapes )
    {
        if ( !child->visible.get() )
            continue;
        if ( auto styler = qobject_cast<const model::Styler*>(child) )
        {
            // A stroke of none paints nothing to hide anything with.
            if ( styler->paints_nothing(0) )
                continue;
            if ( !opaque_styler(styler) )
                return Hiding::No;
            const QColor color =
                styler->use.get() ? static_cast<model::NamedColor*>(styler->use.get())->color.get()
                                  : styler->color.get();
            const int covered = covering_white(color).alpha();
            white = white && covered == 255;
            black = black && covered == 0;
            paints = true;
        }
        else if ( child->node_kind() != model::VisualNode::NodeKind::Shape )
        {
            return Hiding::No;
        }
    }
    if ( !paints || white )
        return Hiding::No;
    return black ? Hiding::Blank : Hiding::Covering;
}

/// Whether nothing in the object, nor in the objects it holds, has keyframes.
bool still(const model::Object* object)
{
    for ( const model::BaseProperty* property : object->properties() )
    {
        const model::PropertyTraits traits = property->traits();
        if ( traits.has(model::PropertyTraits::Animated) &&
             static_cast<const model::AnimatableBase*>(property)->animated() )
            return false;
        if ( traits.type != model::PropertyTraits::Object )
            continue;
        if ( traits.has(model::PropertyTraits::List) )
        {
            for ( const QVariant& item : property->value().toList() )
                if ( auto held = qobject_cast<const model::Object*>(item.value<QObject*>());
                     held && !still(held) )
                    return false;
        }
        else if ( auto sub = dynamic_cast<const model::SubObjectPropertyBase*>(property);
                  sub && sub->sub_object() && !still(sub->sub_object()) )
        {
            return false;
        }
    }
    return true;
}

/// Where a still element paints in the list's coordinates, with the room its edges take in
/// pixels: two such areas apart share no pixel. None for an element that moves.
std::optional<QRectF> still_area(const model::ShapeElement* element)
{
    if ( !still(element) )
        return std::nullopt;
    const std::optional<QRectF> painted = element->painted_area(0);
    if ( !painted )
        return std::nullopt;
    return element->local_transform_matrix(0).mapRect(*painted);
}

bool convert_list(model::ShapeListProperty& shapes, int first, const AddLayer& add_layer);

/// Turns one element of a luminance mask, and what it holds, into what covers alike by alpha.
bool convert_element(model::ShapeElement* element, const AddLayer& add_layer)
{
    if ( auto layer = qobject_cast<model::Layer*>(element) )
        return convert_list(layer->shapes,
                            layer->mask->mask.get() == model::MaskSettings::NoMask ? 0 : 1,
                            add_layer);
    if ( auto group = qobject_cast<model::Group*>(element) )
        return convert_list(group->shapes, 0, add_layer);
    if ( auto styler = qobject_cast<model::Styler*>(element) )
        convert_styler(styler);
    else if ( element->node_kind() != model::VisualNode::NodeKind::Shape &&
              element->node_kind() != model::VisualNode::NodeKind::Modifier )
        return false;
    return true;
}

/**
 * Where an opaque element that is not white lies over others (a black shape over a white
 * page cuts it out), alpha alone would keep what is under it: the elements under it go into a
 * layer whose inverted mask is a copy of it, and so cover only around it. Dark ones in a row
 * share that layer, whose mask holds a copy of each: the coverage of such a union is the
 * product of theirs, as layers one inside the other would give. Black ones cover nothing
 * themselves; a grey one paints over the shared layer what it would over its own, as long as
 * nothing after it in the row touches its pixels.
 *
 * A grey one that later ones of the row lie over is cut out by them in a layer beside the
 * shared one, whose inverted mask holds copies of those that touch it. Greys share such a
 * layer while none of them, nor any shape of its mask placed before them, touches another
 * of them: then each is cut out by what lies over it alone. Past so many of these layers, or
 * of copies for their masks, the row breaks off, and what it holds goes under the next row's
 * cut-out.
 *
 * The list is rebuilt from the bottom up, each element moved once, so that the work grows with
 * the number of elements however many of them cut out.
 */
class CutOut
{
public:
    CutOut(model::ShapeListProperty& shapes, const AddLayer& add_layer)
        : shapes(shapes), add_layer(add_layer)
    {}

    /// Places an element over those placed before it, converted.
    void place(std::unique_ptr<model::ShapeElement> element)
    {
        const Hiding hiding = level.empty() ? Hiding::No : hiding_of(element.get());
        if ( hiding == Hiding::No )
        {
            cut();
            plain = convert_element(element.get(), add_layer) && plain;
            level.push_back(std::move(element));
            return;
        }
        // What a covering one paints must be cut out by the shapes over it that touch it.
        const std::optional<QRectF> area =
            greys.empty() && hiding == Hiding::Blank ? std::nullopt : still_area(element.get());
        // The copy keeps the colours it had: its mask covers by alpha alone.
        std::unique_ptr<model::ShapeElement> copy(
            static_cast<model::ShapeElement*>(element->clone_impl().release()));
        if ( !greys.empty() && (!area || !lay_over_greys(*area, *copy)) )
            cut();
        cutters.push_back(std::move(copy));
        plain = convert_element(element.get(), add_layer) && plain;
        hiders.push_back({std::move(element), no_group});
        if ( hiding == Hiding::Covering )
        {
            if ( area && greys.size() < max_greys )
                greys.push_back({*area, hiders.size() - 1});
            else
                cut();
        }
    }

    /// Puts the elements back into the list, as they lie now; whether all were turned.
    bool finish()
    {
        cut();
        for ( auto& element : level )
            shapes.insert(std::move(element));
        level.clear();
        return plain;
    }

private:
    /// Each shape placed in a row is held against the greys before it in the row: a row
    /// breaks off after so many, so that the work stays linear in the shapes.
    static constexpr std::size_t max_greys = 1024;
    /// The layers beside the shared one that cut out greys, at most, in a row.
    static constexpr std::size_t max_groups = 16;
    /// The copies made for those layers, at most, for each shape of the row.
    static constexpr std::size_t copies_per_shape = 4;
    static constexpr std::size_t no_group = std::size_t(-1);

    struct Hider
    {
        std::unique_ptr<model::ShapeElement> element;
        /// The layer of greys it is cut out in, if any.
        std::size_t group;
    };

    struct Grey
    {
        QRectF area;
        std::size_t hider;
    };

    /// Greys cut out together by the later shapes that touch them.
    struct Group
    {
        std::vector<QRectF> member_areas;
        std::vector<QRectF> cutter_areas;
        std::vector<std::unique_ptr<model::ShapeElement>> cutters;
    };

    static bool touches(const std::vector<QRectF>& areas, const QRectF& area)
    {
        return std::any_of(areas.begin(), areas.end(),
                           [&area](const QRectF& other) { return other.intersects(area); });
    }

    /// Whether a grey can join the group: nothing of it would cut the grey out.
    static bool takes(const Group& group, const QRectF& area)
    {
        return !touches(group.member_areas, area) && !touches(group.cutter_areas, area);
    }

    /**
     * Has the greys of the row that a new shape over them touches cut out by it, each in its
     * group, the ones it is the first to touch joining one; false, with nothing changed,
     * where one fits no group and the row has as many as it may.
     */
    bool lay_over_greys(const QRectF& area, const model::ShapeElement& copy)
    {
        const std::size_t group_count = groups.size();
        std::vector<std::pair<std::size_t, std::size_t>> joined;
        std::vector<std::size_t> under;
        for ( const Grey& grey : greys )
        {
            if ( !grey.area.intersects(area) )
                continue;
            std::size_t group = hiders[grey.hider].group;
            if ( group == no_group )
            {
                group = group_for(grey.area);
                if ( group == no_group )
                {
                    undo_joins(joined, group_count);
                    return false;
                }
                groups[group].member_areas.push_back(grey.area);
                joined.emplace_back(grey.hider, group);
                hiders[grey.hider].group = group;
            }
            if ( std::find(under.begin(), under.end(), group) == under.end() )
                under.push_back(group);
        }
        // Copies beyond a share of the row's shapes cost more than a layer inside it saves.
        if ( group_copies + under.size() > copies_per_shape * (hiders.size() + 1) )
        {
            undo_joins(joined, group_count);
            return false;
        }
        group_copies += under.size();
        for ( std::size_t group : under )
        {
            groups[group].cutter_areas.push_back(area);
            groups[group].cutters.emplace_back(
                static_cast<model::ShapeElement*>(copy.clone_impl().release()));
        }
        return true;
    }

    std::size_t group_for(const QRectF& area)
    {
        for ( std::size_t group = 0; group < groups.size(); group++ )
            if ( takes(groups[group], area) )
                return group;
        if ( groups.size() == max_groups )
            return no_group;
        groups.emplace_back();
        return groups.size() - 1;
    }

    void undo_joins(const std::vector<std::pair<std::size_t, std::size_t>>& joined,
                    std::size_t group_count)
    {
        for ( const auto& [hider, group] : joined )
        {
            hiders[hider].group = no_group;
            groups[group].member_areas.pop_back();
        }
        groups.resize(group_count);
    }

    /// A layer made as the reader makes its layers, held apart from the list.
    std::unique_ptr<model::ShapeElement> cut_out_layer(std::unique_ptr<model::ShapeElement> mask)
    {
        auto layer = static_cast<model::Layer*>(add_layer(&shapes));
        std::unique_ptr<model::ShapeElement> owned = shapes.remove(shapes.size() - 1);
        layer->mask->mask.set(model::MaskSettings::Alpha);
        layer->mask->inverted.set(true);
        layer->shapes.insert(std::move(mask));
        return owned;
    }

    /// Moves what is placed so far into a layer masked by the opaque ones over it.
    void cut()
    {
        greys.clear();
        if ( cutters.empty() )
            return;
        std::unique_ptr<model::ShapeElement> under = cut_out_layer(mask_of(cutters));
        auto under_layer = static_cast<model::Layer*>(under.get());
        for ( auto& element : level )
            under_layer->shapes.insert(std::move(element));
        level.clear();
        level.push_back(std::move(under));
        std::vector<std::unique_ptr<model::ShapeElement>> group_layers;
        for ( Group& group : groups )
            group_layers.push_back(cut_out_layer(mask_of(group.cutters)));
        for ( Hider& hider : hiders )
        {
            if ( hider.group == no_group )
                level.push_back(std::move(hider.element));
            else
                static_cast<model::Layer*>(group_layers[hider.group].get())
                    ->shapes.insert(std::move(hider.element));
        }
        for ( auto& layer : group_layers )
            level.push_back(std::move(layer));
        hiders.clear();
        groups.clear();
        group_copies = 0;
    }

    static std::unique_ptr<model::ShapeElement>
    mask_of(std::vector<std::unique_ptr<model::ShapeElement>>& copies)
    {
        std::unique_ptr<model::ShapeElement> mask;
        if ( copies.size() == 1 )
        {
            mask = std::move(copies.front());
        }
        else
        {
            auto group = std::make_unique<model::Group>(copies.front()->document());
            for ( auto& copy : copies )
                group->shapes.insert(std::move(copy));
            mask = std::move(group);
        }
        copies.clear();
        return mask;
    }

    model::ShapeListProperty& shapes;
    const AddLayer& add_layer;
    /// The elements placed, bottom first, that nothing opaque lies over yet.
    std::vector<std::unique_ptr<model::ShapeElement>> level;
    /// The opaque elements over them, and copies of those that make the mask to cut by.
    std::vector<Hider> hiders;
    std::vector<std::unique_ptr<model::ShapeElement>> cutters;
    /// Where the covering ones among the hiders paint.
    std::vector<Grey> greys;
    std::vector<Group> groups;
    std::size_t group_copies = 0;
    bool plain = true;
};

bool convert_list(model::ShapeListProperty& shapes, int first, const AddLayer& add_layer)
{
    bool cuts = false;
    for ( int i = first + 1; i < shapes.size() && !cuts; i++ )
        cuts = hiding_of(shapes[i]) != Hiding::No;
    if ( !cuts )
    {
        bool plain = true;
        for ( int i = first; i < shapes.size(); i++ )
            plain = convert_element(shapes[i], add_layer) && plain;
        return plain;
    }
    CutOut cut_out(shapes, add_layer);
    for ( auto& element : model::take_shapes(shapes, first) )
        cut_out.place(std::move(element));
    return cut_out.finish();
}

} // namespace

bool luminance_to_alpha(model::Layer* mask, const AddLayer& add_layer)
{
    // A mask masked itself keeps its own mask first, which is read for itself.
    return convert_list(mask->shapes, mask->mask->mask.get() == model::MaskSettings::NoMask ? 0 : 1,
                        add_layer);
}

} // namespace kelvane::io::svg::detail
