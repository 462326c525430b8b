#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QDomElement>
#include <QVariant>

#include "editor/core/io/avd/avd_renderer.hpp"
#include "editor/core/io/left_out.hpp"
#include "editor/core/io/svg/streamed_text.hpp"
#include "editor/core/model/animation/keyframe_transition.hpp"

namespace kelvane::model {
class AnimatableBase;
class DocumentNode;
class Fill;
class Gradient;
class Group;
class Layer;
class Shape;
class ShapeElement;
class Stroke;
class Styler;
class Transform;
class Trim;
} // namespace kelvane::model

namespace kelvane::io::avd {

class AvdRenderer::Private
{
public:
    using Attributes = std::vector<std::pair<QString, QString>>;
    using ValueFunction = std::function<Attributes(const std::vector<QVariant>&)>;

    /// One recorded attribute text and the easing that leaves it.
    struct Keyframe
    {
        QString value;
        model::KeyframeTransition transition;
    };

    /// The attribute values of one named element at every keyframe time, in milliseconds.
    class AnimationHelper
    {
    public:
        AnimationHelper(Private* parent, const QString& name) : parent(parent), name(name) {}

        /// Writes the current values on element and records them at every keyframe time.
        void render_properties(QDomElement& element,
                               std::vector<const model::AnimatableBase*> properties,
                               const ValueFunction& callback);
        QDomElement render_object_animators() const;
        /// The animator's interpolator for the easing of its keyframe.
        void write_interpolator(QDomElement& animator,
                                const model::KeyframeTransition& transition) const;

        Private* parent;
        QString name;
        std::map<QString, std::map<double, Keyframe>> properties;
    };

    explicit Private(const std::function<void(const QString&)>& on_warning) : left_out(on_warning)
    {}

    void render(model::Composition* composition);
    void render_element(model::ShapeElement* element, QDomElement& parent);
    QDomElement render_layer_parents(model::Layer* layer, QDomElement& parent);
    QDomElement render_group(model::Group* group, QDomElement& parent);
    QDomElement render_clip_path(model::ShapeElement* element, bool inverted);
    /// The next fill or stroke of a group in place of the one kept so far, which is told left out.
    template <class StylerType>
    StylerType* keep_one(StylerType* kept, StylerType* next);
    void render_shapes(const std::vector<model::Shape*>& shapes, const QString& name,
                       QDomElement& parent, model::Fill* fill, model::Stroke* stroke,
                       model::Trim* trim);
    void render_shapes_to_path_data(const std::vector<model::Shape*>& shapes, const QString& name,
                                    QDomElement& element);
    static QString paths_to_path_data(const std::vector<QVariant>& beziers);
    static void collect_paths(model::ShapeElement* element,
                              std::vector<const model::AnimatableBase*>& out);
    QString unique_name(model::DocumentNode* node, bool force_suffix);

    AnimationHelper& animator(const QString& name);
    void render_transform(model::Transform* transform, QDomElement& element, const QString& name);

    /// An opacity and those of the groups around what is being written.
    std::vector<const model::AnimatableBase*>
    with_group_opacities(const model::AnimatableBase* opacity) const;
    void render_fill(model::Fill* fill, const QString& name, QDomElement& element);
    void render_stroke(model::Stroke* stroke, const QString& name, QDomElement& element);
    void render_trim(model::Trim* trim, const QString& name, QDomElement& element);
    void render_styler_color(model::Styler* styler, const QString& name, const QString& attr,
                             QDomElement& element);
    void render_gradient(const QString& attr, model::Gradient* gradient, QDomElement& element);
    static QString render_color(const QColor& color);

    void warning(const char* text, const QString& subject) const;
    /// Milliseconds from frame 0 to a frame.
    double to_milliseconds(double frame) const;

    /// The finished children of parent go out when the document is written as it is made.
    void stream_children(const QDomElement& parent);
    /// The animation targets of everything rendered, after the drawing.
    void append_animators(QDomElement& root);
    /// Holds the last value of one animated attribute until the document's end: the
    /// animation then lasts as long as the document, also past its last keyframe.
    void hold_to_end();

    double fps = 60;
    /// The document's end, in milliseconds.
    double end_time = 0;
    int name_counter = 0;
    QDomDocument dom;
    /// Opacities of the groups around what is being written: a drawable group has none of its
    /// own, so they are carried, keyframes and all, into the alpha of the fills and strokes inside.
    std::vector<const model::AnimatableBase*> group_opacities;
    QDomElement vector_element;
    /// Where the drawing goes in a file written as it is made.
    QDomElement holder;
    std::unique_ptr<svg::StreamedText> stream;
    std::map<QString, AnimationHelper> animators;
    /// Each warning is told once, however many elements it concerns; telling is no change
    /// of the drawing, so const members tell too.
    mutable LeftOut left_out;
    std::unordered_set<QString> names;
};

} // namespace kelvane::io::avd
