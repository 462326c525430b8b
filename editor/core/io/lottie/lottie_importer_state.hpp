#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRectF>
#include <QStringList>
#include <QVarLengthArray>

#include "editor/app/log/log.hpp"
#include "editor/core/io/lottie/field_table.hpp"
#include "editor/core/io/lottie/json_pieces.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {
class AnimatableBase;
class BaseProperty;
class Bitmap;
class Composition;
class Document;
class Group;
class Layer;
class Object;
class PolyStar;
class PreCompLayer;
class Repeater;
class ShapeElement;
class Stroke;
class Styler;
class Transform;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::io::lottie {
class LottieFormat;
} // namespace kelvane::io::lottie

namespace kelvane::io::lottie::detail {

/// The members of a Lottie object that no reader has taken yet, told as unknown fields once
/// the object is read. Marks beside the object's own members: reading an object copies none
/// of its keys, and taking a member finds it once.
class UnconsumedKeys
{
public:
    explicit UnconsumedKeys(const QJsonObject& json);

    /// The member, marked as read; undefined where there is none.
    QJsonValue take(QLatin1String key);
    /// Marks a member as read, where there is one.
    void erase(QLatin1String key);
    /// A member taken out of the object before it was read, still to be read.
    void insert(const QString& key);
    bool empty() const { return left == 0 && extra.empty(); }
    /// The members not read, in the order of their names.
    QStringList keys() const;

private:
    /// Marks the member found, or the member taken out before under the key.
    void mark(QJsonObject::const_iterator found, QLatin1String key);

    QJsonObject json;
    /// Whether each member of the object, in the object's order, has been read.
    QVarLengthArray<bool, 32> taken;
    qsizetype left;
    QStringList extra;
};

/// Masks of a layer that clip together, as one masked layer's clip: united, or inverted so
/// that each takes away what it covers (or what lies outside it within `around`).
struct MaskStep
{
    std::vector<QJsonObject> masks;
    /// For each mask, whether the clip holds what lies outside it rather than its inside.
    std::vector<bool> outside;
    bool inverted = false;
    /// Where an inverted step sits right inside a plain one: a rectangle round all that one
    /// can show.
    std::optional<QRectF> around;

    void add(const QJsonObject& mask, bool cut_outside)
    {
        masks.push_back(mask);
        outside.push_back(cut_outside);
    }
};

/// The reader of one load_json call: Lottie JSON into a document.
class LottieImporterState
{
public:
    using ShapeList = model::ObjectListProperty<model::ShapeElement>;

    LottieImporterState(model::Document* document, LottieFormat* format, const QString& base_dir);

    /// Takes the tree: each branch is freed once read, so a large file is not held whole
    /// beside the document made from it.
    void load(QJsonObject json);
    void load_meta(const QJsonValue& meta);
    void load_composition(const QJsonObject& json, QJsonArray layers, model::Composition* comp);
    void create_layer(const QJsonObject& json, const std::set<int>& referenced);
    void load_layer(QJsonObject json, model::Layer* layer);

    void load_asset_bitmap(const QJsonObject& asset);
    model::Composition* load_asset_precomp(QJsonObject asset);
    std::unique_ptr<model::PreCompLayer> load_precomp_layer(const QJsonObject& json);
    model::Layer* load_masks(model::Layer* layer, const QJsonArray& masks,
                             const QJsonObject& layer_json);
    /// Masks a layer by a clip of the step's masks, the first of its children.
    void load_mask_step(model::Layer* masked, const MaskStep& step);
    /// Turns the mask loaded into the group into what lies outside it within the rectangle.
    void load_outside(const QRectF& around, model::Group* group);
    void load_mask(const QJsonObject& json, model::Group* group);

    void load_fonts(const QJsonArray& list);
    void load_text_layer(ShapeList& shapes, const QJsonObject& text);

    void load_shapes(ShapeList& shapes, QJsonArray json);
    /// load_shapes of shapes still in the text, each parsed when read.
    void load_shapes(ShapeList& shapes, const std::vector<JsonSpan>& spans);
    void create_shape(const QJsonObject& json, ShapeList& shapes);
    /// Reads a shape; a group's items are read from `items` where given (spans of the text
    /// in `pieces`, each parsed when read), else from its "it".
    void load_shape(QJsonObject json, model::ShapeElement* shape,
                    std::vector<JsonSpan>* items = nullptr);
    /// load_shape of a shape still in the text.
    void load_shape(const JsonSpan& span, model::ShapeElement* shape);
    /// load_shape of a shape that is no group, styler, repeater or path, from its text read
    /// as a PlainJson, without the parsed tree. False, with nothing read, where the text has
    /// anything the tree would be read differently for (an unknown member, a value of a form
    /// that brings a message): load_shape then reads it.
    bool load_plain_shape(const JsonSpan& span, model::ShapeElement* shape);
    void load_styler(model::Styler* styler, const QJsonObject& json);
    /// Gives a shape read without a name the one the document suggests for its type.
    void name_if_unnamed(model::ShapeElement* shape);

    void load_basic(const QJsonObject& json, model::Object* object);
    /// load_properties with the rows of every class of the object, most derived first.
    void load_class_rows(model::Object* object, UnconsumedKeys& unconsumed);
    /// The field rows of every class of the object, most derived first.
    const std::vector<const QList<FieldInfo>*>& rows_of_classes(model::Object* object);
    /// Reads the rows' members of the object `unconsumed` holds.
    void load_properties(model::Object* object, const QList<FieldInfo>& rows,
                         UnconsumedKeys& unconsumed);
    void load_value(model::BaseProperty* property, const QJsonValue& value,
                    const TransformFunc& transform);
    /// Sets a value read from the file, or tells that it is refused.
    void set_read_value(model::BaseProperty* property, const std::optional<QVariant>& converted,
                        const TransformFunc& transform);
    /// What a keyframe of the file gives, from its text or from its tree.
    struct KeyframeRead
    {
        double time = 0;
        std::optional<QVariant> value;
        QPointF out;
        QPointF in;
        bool hold = false;
        QPointF tan_out;
        QPointF tan_in;
    };
    /// Adds a keyframe read from the file, or tells that it is refused.
    void add_keyframe(model::AnimatableBase* property, const TransformFunc& transform,
                      const KeyframeRead& read);
    /// The value of a property of two numbers (a point, a size, a scale); none for another.
    static std::optional<QVariant> variant_of_pair(model::PropertyTraits::Type type,
                                                   const QPointF& pair);
    /// Whether a keyframe's value of this type is the first element of the array it is in.
    static bool unwraps_array(model::PropertyTraits::Type type);
    /// Whether a value of this type is one JSON value that is no container.
    static bool single_valued(model::PropertyTraits::Type type);
    void load_animated(model::AnimatableBase* property, const QJsonValue& value,
                       const TransformFunc& transform);
    std::optional<QVariant> value_to_variant(model::BaseProperty* property,
                                             const QJsonValue& value);
    bool compound_value_2d_raw(const QJsonValue& value, QPointF& out, double scale = 1);
    bool compound_value_color(const QJsonValue& value, QColor& out);
    static bool animated(const QJsonObject& value);
    /// Whether a Lottie value is animated or holds a number other than 0.
    static bool nonzero(const QJsonObject& value);
    static QPointF keyframe_bezier_handle(const QJsonValue& handle);
    void load_transform(const QJsonObject& json, model::Transform* transform,
                        model::AnimatableBase* opacity);

    void load_visibility(model::VisualNode* node, const QJsonObject& json);
    void load_basic_check(const UnconsumedKeys& unconsumed);
    void warning(QString message, const QJsonObject& json);
    /// A warning about what the model cannot draw, given once per file, naming the layer
    /// (none for a warning about the whole file, given no layer).
    void warning_once(const QString& message, const QJsonObject& layer_json);
    /// Tells once what the model draws otherwise of a layer: its blend mode, the effects
    /// that draw, the glyphs, the animators and the path of a text.
    void tell_left_out_of_layer(const QJsonObject& json);
    /// Tells once what the model draws otherwise of a shape of the layer being read: its
    /// blend mode, the dashes of a stroke.
    void tell_left_out_of_shape(const QJsonObject& json);
    /// Tells once that the blend mode of json ("bm") is drawn as normal, unless it is.
    void tell_blend_mode(const QJsonObject& json, const QJsonObject& layer_json);
    QString object_error_string(model::Object* object) const;
    QString property_error_string(model::BaseProperty* property) const;

    model::Document* document;
    LottieFormat* format;
    QMap<int, model::Layer*> layer_indices;
    std::set<int> invalid_indices;
    std::vector<std::pair<model::Object*, QJsonObject>> deferred;
    model::Composition* composition = nullptr;
    app::log::Log logger{QStringLiteral("Lottie Import")};
    QMap<QString, model::Bitmap*> bitmap_ids;
    QMap<QString, model::Composition*> precomp_ids;
    QMap<QString, FontInfo> fonts;
    model::Layer* mask_layer = nullptr;
    /// The matte wrappers of the composition being read that no layer mattes by yet, by the
    /// index of their matte layer ("td"), for layers that name theirs with "tp".
    std::map<int, model::Layer*> matte_sources;
    /// The matte wrappers whose matte layer is hidden ("hd").
    std::set<model::Layer*> hidden_mattes;
    /// The matte wrappers some layer mattes by, in the order they were used.
    std::vector<model::Layer*> matte_wrappers;
    /// The pre-composition layers of the composition being read, checked once placed.
    std::vector<std::pair<model::PreCompLayer*, QJsonObject>> placed_precomps;
    /// The texts warning_once already gave.
    std::set<QString> warned;
    /// Whether the file lists glyph shapes ("chars"), even none: the players then draw its
    /// text with those alone, whatever its fonts say.
    bool glyphs_listed = false;
    /// Whether that list holds any glyph.
    bool has_glyphs = false;
    /// Repeaters composited above ("m" 1) with their layers, checked once read.
    std::vector<std::pair<model::Repeater*, QJsonObject>> stacked_above;
    /// Matte layers parented to the layer they matte, with that layer.
    std::vector<std::pair<model::Layer*, model::Layer*>> matte_followers;
    /// A layer inside a matte's masked layer, with the parent it names and its text.
    struct MattedParent
    {
        model::Layer* layer;
        model::Layer* parent;
        QJsonObject json;
    };
    /// The layers inside matte wrappers that name a parent, placed once every layer is read.
    std::vector<MattedParent> matted_parents;
    void place_matted_parents();
    /// Hands each matte layer's opacity to the masked layer that holds it.
    void move_matte_opacities();
    model::Object* current_node = nullptr;
    model::Layer* current_layer = nullptr;
    /// The layer whose shapes are being read, for the warnings that name it.
    QJsonObject current_layer_json;
    std::array<int, 3> version{5, 5, 1};
    model::Composition* main = nullptr;
    /// Folder that relative image paths resolve against; nothing outside it is read.
    QString base_dir;
    /// The text the shape layers' shapes are read from, when the file was split.
    const LottiePieces* pieces = nullptr;
    /// The field rows of each class of a type, most derived first, found once per type.
    std::unordered_map<const QMetaObject*, std::vector<const QList<FieldInfo>*>> class_rows;
    /// What type_name_human gives for each type of shape read.
    std::unordered_map<const QMetaObject*, QString> type_names;

private:
    /// A property's value or keyframes as load_plain_shape found them, set once the whole
    /// shape is known to read.
    struct PlainRead
    {
        model::BaseProperty* property;
        const TransformFunc* transform;
        std::optional<QVariant> value;
        bool animated = false;
        /// The keyframes, in plain_keyframes.
        std::size_t first_keyframe = 0;
        std::size_t keyframe_count = 0;
    };
    bool plan_plain_rows(model::ShapeElement* shape);
    bool plan_plain_value(model::BaseProperty* property, int node, const TransformFunc& transform);
    bool plan_plain_animated(model::AnimatableBase* property, int node,
                             const TransformFunc& transform);
    bool plain_keyframe(model::AnimatableBase* property, int node, int previous,
                        KeyframeRead& read);
    bool plain_variant(model::BaseProperty* property, int node, std::optional<QVariant>& out);
    bool plain_pair(int node, QPointF& out) const;
    bool plain_handle(int node, QPointF& out) const;
    bool plain_coordinate(int node, double& out) const;
    /// Reused from shape to shape: a large file has thousands.
    PlainJson plain;
    std::vector<PlainRead> plain_reads;
    std::vector<KeyframeRead> plain_keyframes;
    /// Which member of a shape each row of its classes reads, for shapes with these names.
    struct PlainRowPlan
    {
        /// The names of the members, in the text's order, each closed by a zero byte.
        QByteArray names;
        /// Where among the members each row's is, in the tables' order, or -1.
        std::vector<int> members;
        /// False where a member is read by no row.
        bool known = true;
        /// The property each row found last, by its place among the shape's properties:
        /// shapes of one class have the same properties in the same places.
        struct RowProperty
        {
            std::size_t index = 0;
            /// The shared name the property had, none before one is found.
            const QString* name = nullptr;
            bool animatable = false;
        };
        std::vector<RowProperty> properties;
        std::size_t property_count = 0;
    };
    /// The property of a shape a row reads, as get_property finds it; `animatable` set to it
    /// as an animatable where it is one.
    model::BaseProperty* row_property(model::ShapeElement* shape, PlainRowPlan& plan,
                                      std::size_t row, const QString& name,
                                      model::AnimatableBase*& animatable);
    PlainRowPlan& plain_row_plan(model::ShapeElement* shape);
    /// The plan of the last shape of each class read plainly.
    std::unordered_map<const QMetaObject*, PlainRowPlan> plain_row_plans;
    /// The values of the members of the shape being read, in the text's order.
    std::vector<int> plain_member_values;

    /// Two independent unbounded float curves, for values Lottie splits into parts.
    struct TemporaryCurves
    {
        explicit TemporaryCurves(model::Document* document) : first(document), second(document) {}
        model::Transform first;
        model::Transform second;
    };
    /// The document the temporary curves are made in, apart from the one being read so that
    /// their changes tell it nothing; made once, at the first need: a document builds its
    /// whole asset tree, which each pair of curves would otherwise build again.
    model::Document* curves_document();
    std::unique_ptr<model::Document> curves_document_;

    void position_from_split(const QJsonObject& position, model::Transform* transform);
    void load_gradient_highlight(model::Styler* styler, const QJsonObject& json);
    void load_miter_limit(model::Stroke* stroke, const QJsonObject& json);
    /// Keys the star's points from keyframes of fractional counts, as the players draw them.
    void load_fractional_points(model::PolyStar* star, const QJsonValue& points);
    void load_image_file(model::Bitmap* bitmap, const QString& folder, const QString& file);
    void link_remote_image(model::Bitmap* bitmap, const QUrl& url);
};

} // namespace kelvane::io::lottie::detail
