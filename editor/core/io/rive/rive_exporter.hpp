#pragma once

#include <functional>
#include <map>
#include <unordered_map>

#include <QSizeF>

#include "editor/core/io/left_out.hpp"
#include "editor/core/io/rive/rive_serializer.hpp"
#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {
class AnimatableBase;
class Composition;
class Document;
class DocumentNode;
class Bitmap;
class Gradient;
class Group;
class KeyframeBase;
class Layer;
class Path;
class PolyStar;
class ShapeElement;
class Styler;
class Transform;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
}

namespace kelvane::io::rive {

/**
 * Turns a document into Rive records. Component ids are the write order within each
 * artboard; keyed data is collected per component and written after the artboard's
 * animation. Output depends only on the document.
 */
class RiveExporter
{
public:
    using Convert = std::function<QVariant(const QVariant& value, double time)>;

    RiveExporter(QIODevice* device, ImportExport* format);

    /// Header, empty property table, Backboard, then every composition of the document.
    void write_document(model::Document* document);
    bool write_object(TypeId type, const QVariantMap& properties);
    Object shape_object(TypeId type, model::DocumentNode* node, unsigned long long parent_id);
    void write_bitmap(model::Bitmap* bitmap);
    void write_composition(model::Composition* composition, QSizeF size);
    void write_shape(model::ShapeElement* element, unsigned long long parent_id);
    void write_property(Object& object, const QString& name, const model::AnimatableBase& property,
                        unsigned long long id, const Convert& convert);

    RiveSerializer serializer;

private:
    /// The shapes from index first on: paints first, then drawables, the top one first.
    void write_children(const model::ObjectListProperty<model::ShapeElement>& shapes,
                        unsigned long long parent_id, int first = 0);
    /// Shapes whose paints paint different outlines: a Rive shape for each run of paints.
    void write_paint_runs(const model::ObjectListProperty<model::ShapeElement>& shapes,
                          unsigned long long parent_id, int first);
    void write_group_contents(Object& object, model::Group* group, unsigned long long id);
    /// A masked layer's children: its mask as the source of a clipping shape, then the rest.
    void write_masked_children(model::Layer* layer, unsigned long long id);
    /// The mask's outlines without its paints; returns the id of the node that holds them.
    unsigned long long write_clip_source(model::ShapeElement* mask, unsigned long long parent_id);
    /// Frame rate, length and work area of the composition's timeline.
    void write_animation(model::Composition* composition);
    /// What of a layer Rive has no place for.
    void tell_layer_left_out(model::Layer* layer);
    void tell_curve_left_out();
    /// Rive keyframes change evenly: easing between them is told left out.
    void tell_easing_left_out(const model::KeyframeBase* keyframe);
    void write_path(model::Path* path, unsigned long long id, unsigned long long parent_id);
    void write_polystar(model::PolyStar* star, unsigned long long id, unsigned long long parent_id);
    void write_styler(model::Styler* styler, unsigned long long parent_id);
    /// What of a gradient Rive's paints cannot hold.
    void tell_gradient_left_out(const model::Gradient* gradient);
    /// origin is the point, in the element's own coordinates, that Rive places at x and y.
    void write_transform(Object& object, model::Transform* transform, unsigned long long id,
                         const QPointF& origin = {});
    void write_position(Object& object, const model::AnimatableBase& position,
                        unsigned long long id);

    unsigned long long next_asset = 0;
    unsigned long long next_artboard = 0;
    /// Asset index of every image written, for the Image components that show it.
    std::unordered_map<const model::DocumentNode*, unsigned long long> object_ids;
    unsigned long long next_id = 0;
    ImportExport* format;
    /// Every kind of thing the file cannot hold, told once per save.
    LeftOut left_out;
    model::Document* document = nullptr;
    model::Composition* composition = nullptr;
    /// Inside a mask: shapes go out as outlines only, without paints.
    bool clip_source = false;
    /// Ordered by component id so the keyed data comes out in a stable order.
    std::map<unsigned long long, std::vector<Object>> pending_animations;
    TypeSystem types;
};

} // namespace kelvane::io::rive
