#include "editor/core/io/raster/still_frames.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include <QSet>

#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::io::raster {

namespace {

/// The kinds of document node whose painting follows from their properties alone (and the
/// assets they name), so that without keyframes they paint alike at every time. A layer adds
/// its visible range, gathered on its own.
const QSet<QString>& kinds_without_time()
{
    static const QSet<QString> kinds{
        QStringLiteral("Assets"),       QStringLiteral("NamedColorList"),
        QStringLiteral("BitmapList"),   QStringLiteral("GradientColorsList"),
        QStringLiteral("GradientList"), QStringLiteral("CompositionList"),
        QStringLiteral("FontList"),     QStringLiteral("Bitmap"),
        QStringLiteral("NamedColor"),   QStringLiteral("GradientColors"),
        QStringLiteral("Gradient"),     QStringLiteral("EmbeddedFont"),
        QStringLiteral("Composition"),  QStringLiteral("Layer"),
        QStringLiteral("Group"),        QStringLiteral("Rect"),
        QStringLiteral("Ellipse"),      QStringLiteral("PolyStar"),
        QStringLiteral("Path"),         QStringLiteral("Image"),
        QStringLiteral("TextShape"),    QStringLiteral("Fill"),
        QStringLiteral("Stroke"),       QStringLiteral("Trim"),
        QStringLiteral("Repeater"),     QStringLiteral("ZigZag"),
        QStringLiteral("RoundCorners"), QStringLiteral("InflateDeflate"),
        QStringLiteral("OffsetPath"),
    };
    return kinds;
}

/// Walks what painting reaches, telling whether it is still but for the layers' visible
/// ranges, whose ends it gathers.
class StillWalk
{
public:
    bool still(const model::Object* object)
    {
        if ( auto node = qobject_cast<const model::DocumentNode*>(object) )
        {
            if ( !known_kind(node) )
                return false;
            if ( auto layer = qobject_cast<const model::Layer*>(node) )
            {
                range_ends.push_back(layer->animation->first_frame.get());
                range_ends.push_back(layer->animation->last_frame.get());
            }
        }
        for ( const model::BaseProperty* property : object->properties() )
            if ( !still(property) )
                return false;
        return true;
    }

private:
    bool still(const model::BaseProperty* property)
    {
        const model::PropertyTraits traits = property->traits();
        if ( traits.has(model::PropertyTraits::Animated) )
        {
            auto animated = dynamic_cast<const model::AnimatableBase*>(property);
            return animated && animated->keyframe_count() == 0;
        }
        if ( traits.type != model::PropertyTraits::Object )
            return true;
        if ( traits.has(model::PropertyTraits::List) )
        {
            for ( const QVariant& item : property->value().toList() )
                if ( auto object = item.value<model::Object*>(); object && !still(object) )
                    return false;
            return true;
        }
        auto sub = dynamic_cast<const model::SubObjectPropertyBase*>(property);
        return sub && still(sub->sub_object());
    }

    bool known_kind(const model::DocumentNode* node)
    {
        auto kind = known.try_emplace(node->metaObject(), false);
        if ( kind.second )
            kind.first->second = kinds_without_time().contains(node->type_name());
        return kind.first->second;
    }

public:
    /// The ends of every layer's visible range: a layer shows from its first frame on and
    /// until before its last.
    std::vector<model::FrameTime> range_ends;

private:
    std::unordered_map<const QMetaObject*, bool> known;
};

} // namespace

std::vector<qint64> picture_changes(const model::Composition* comp, qint64 first, qint64 count,
                                    int step)
{
    std::vector<qint64> changes(std::size_t(std::max<qint64>(count, 0)));
    std::iota(changes.begin(), changes.end(), qint64(0));
    if ( !comp || count <= 1 || step < 1 )
        return changes;
    // Painting reaches the whole of the assets: the brushes, pictures and compositions a
    // node names are there.
    const model::Document* document = comp->document();
    const model::Object* reach = document && document->assets()
                                     ? static_cast<const model::Object*>(document->assets())
                                     : comp;
    StillWalk walk;
    if ( !walk.still(reach) )
        return changes;

    // A layer shows at time t when first <= t < last: between two frames it comes or goes
    // only where one of its ends lies after the earlier frame and no later than the next.
    std::vector<model::FrameTime>& ends = walk.range_ends;
    if ( !std::all_of(ends.begin(), ends.end(),
                      [](model::FrameTime end) { return std::isfinite(end); }) )
        return changes;
    std::sort(ends.begin(), ends.end());
    changes.resize(1);
    for ( qint64 i = 1; i < count; i++ )
    {
        const model::FrameTime before = model::FrameTime(first + (i - 1) * step);
        const model::FrameTime now = model::FrameTime(first + i * step);
        auto end = std::upper_bound(ends.begin(), ends.end(), before);
        if ( end != ends.end() && *end <= now )
            changes.push_back(i);
    }
    return changes;
}

} // namespace kelvane::io::raster
