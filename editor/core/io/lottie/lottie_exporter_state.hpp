#pragma once

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include <QCborArray>
#include <QCborMap>
#include <QFileInfo>
#include <QMap>
#include <QUuid>

#include "editor/app/log/log.hpp"
#include "editor/core/io/left_out.hpp"
#include "editor/core/io/lottie/field_table.hpp"
#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {
class AnimatableBase;
class AnimationContainer;
class Bitmap;
class Composition;
class Document;
class DocumentNode;
class Gradient;
class Image;
class Layer;
class Object;
class PreCompLayer;
class ShapeElement;
class Styler;
class Transform;
} // namespace kelvane::model

namespace kelvane::io::lottie {
class LottieFormat;
} // namespace kelvane::io::lottie

namespace kelvane::io::lottie::detail {

/// The converter of one to_json call: composition to Lottie object tree.
class LottieExporterState
{
public:
    enum LayerType
    {
        NotLayer = 0,
        RegularLayer = 1,
        ImageLayer = 2,
        CompositionLayer = 3,
    };

    /// output_file is where the JSON goes, so linked images beside it are named relative to it;
    /// empty when unknown.
    LottieExporterState(LottieFormat* format, model::Composition* composition, bool strip,
                        bool strip_raster, const QVariantMap& settings,
                        const QString& output_file = {});

    QCborMap to_json();

    /// A layer or shape as it goes into its list: the tree itself, or its text when prewritten.
    QCborValue branch(const QCborMap& json) const;
    int layer_index(const model::DocumentNode* node);
    void convert_meta(QCborMap& output);
    void convert_composition(model::Composition* composition, QCborMap& output);
    QCborMap convert_layer(LayerType type, model::ShapeElement* node, QCborArray& layers,
                           model::Layer* parent, const QCborMap& matte);
    QCborMap convert_single_layer(LayerType type, model::ShapeElement* node, QCborArray& layers,
                                  model::Layer* parent, bool force_shapes,
                                  const QCborMap& handed_matte = {});
    /// The fields of a layer up to its transform and parent, as a null layer (type 3).
    QCborMap layer_head(model::Layer* layer, model::Layer* parent);
    /// Whether a layer, or a layer inside it, is the parent of another layer.
    bool places_others(const model::Layer* layer);
    /// Prepends a converted layer to its list and notes its index as written there.
    void write_layer(QCborArray& layers, const QCborMap& json);
    /// Null layers for the parents named in a list but drawn inside another layer's shapes,
    /// each placed by what holds it, up to a layer written in the list.
    void write_missing_parents(QCborArray& layers, model::Composition* comp);
    /// A layer that is not drawn, written as null layers where others follow it.
    void convert_undrawn_parents(model::Layer* layer, QCborArray& layers, model::Layer* parent);
    QCborMap wrap_layer_shape(model::ShapeElement* shape, model::Layer* parent);
    void convert_fake_layer(model::DocumentNode* node, model::Layer* parent, QCborMap& output);
    QCborMap convert_image_layer(model::Image* image, model::Layer* parent);
    QCborMap convert_precomp_layer(model::PreCompLayer* layer, model::Layer* parent);
    QCborArray convert_shapes(const model::ObjectListProperty<model::ShapeElement>& shapes,
                              bool force_hidden);
    QCborArray convert_shapes(const std::vector<model::ShapeElement*>& shapes, bool force_hidden);
    /// A masked layer's masks as Lottie masks after the given ones, and the shapes they clip;
    /// false when they are not outlines, or nest in a way Lottie masks cannot say.
    bool fold_masks(model::Layer* layer, QCborArray& masks,
                    std::vector<model::ShapeElement*>& content);
    QCborMap convert_shape(model::ShapeElement* shape, bool force_hidden);
    void convert_styler(model::Styler* styler, QCborMap& output);
    /// The focal point of a radial gradient, as "h" and "a".
    void convert_highlight(model::Gradient* gradient, QCborMap& output);
    QCborArray convert_assets(model::Composition* exported);
    /// An image asset; with embed, a linked image is written embedded (the bitmap stays linked).
    QCborMap convert_bitmat(model::Bitmap* bitmap, bool embed);
    /// The "u" of a linked image: relative to the output file's folder where the image lies
    /// inside it, else the image's absolute folder; either ends with "/" unless empty.
    QString image_folder(const QFileInfo& image) const;

    void convert_object_basic(model::Object* object, QCborMap& output);
    void convert_object_from_meta(model::Object* object, const QMetaObject* meta, QCborMap& output);
    /// The fields of the class itself (not of its bases), null when it has none; looked up
    /// by name once per class.
    const QList<FieldInfo>* class_fields(const QMetaObject* meta);
    void convert_object_properties(model::Object* object, const QList<FieldInfo>& rows,
                                   QCborMap& output);
    void convert_transform(model::Transform* transform, model::AnimatableBase* opacity,
                           QCborMap& output);
    void convert_animation_container(model::AnimationContainer* animation, QCborMap& output);
    QCborMap convert_animated(model::AnimatableBase* property, const TransformFunc& transform);
    QCborValue value_from_variant(const QVariant& value);

    static LayerType layer_type(const model::ShapeElement* node);
    static QCborArray point_to_lottie(const QPointF& point);
    static QCborMap fake_animated(const QCborValue& value);
    static QCborMap keyframe_bezier_handle(const QPointF& point);

    LottieFormat* format;
    model::Composition* composition;
    model::Document* document;
    bool strip;
    QMap<QUuid, int> layer_indices;
    std::unordered_map<const QMetaObject*, const QList<FieldInfo>*> fields_by_class;
    /// The layer indices written in the list being converted, and the layers its layers
    /// name as parents.
    std::set<qint64> written_indices;
    std::vector<model::Layer*> named_parents;
    /// The layers other layers are parented to, gathered on first use.
    std::optional<std::set<const model::Layer*>> parents_in_use;
    /// The indices of the matte copies written so far.
    std::set<qint64> matte_indices;
    /// The indices of the mattes of inverted masks, which the layers they matte draw outside.
    std::set<qint64> inverted_mattes;
    app::log::Log logger{QStringLiteral("Lottie Export")};
    bool strip_raster;
    bool auto_embed;
    bool old_kf;
    /// What the file cannot hold, and how what it holds differently is written: each told
    /// once per export.
    LeftOut left_out;
    LeftOut written_otherwise;
    /// Set when the tree goes straight to cbor_write_json (to whether it is compact): layers
    /// and shapes are then written as soon as they are converted, so that the objects of a
    /// large document are not all held at once.
    std::optional<bool> prewrite;
    /// The canonical folder of the output file; empty when unknown.
    QString output_folder;
};

} // namespace kelvane::io::lottie::detail
