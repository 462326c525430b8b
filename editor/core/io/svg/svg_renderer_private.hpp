#pragma once

#include <map>
#include <memory>
#include <set>
#include <functional>
#include <unordered_map>
#include <vector>

#include <QDomElement>
#include <QStringList>
#include <QTransform>

#include "editor/core/io/left_out.hpp"
#include "editor/core/io/svg/streamed_text.hpp"
#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/model/frame_time.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::math::bezier {
class MultiBezier;
} // namespace kelvane::math::bezier

namespace kelvane::model {
class AnimatableBase;
class Ellipse;
class Document;
class Fill;
class Image;
class PolyStar;
class PreCompLayer;
class Repeater;
class StretchableTime;
class TextShape;
class Gradient;
class GradientColors;
class Group;
class KeyframeTransition;
class Layer;
class Modifier;
class Rect;
class Stroke;
class Styler;
class Transform;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::io::svg {

using Style = std::map<QString, QString>;

/// Path data ("M x,y C ...") and the node type letters of a multi-bezier.
std::pair<QString, QString> path_data(const math::bezier::MultiBezier& shape);

class SvgRenderer::Private
{
public:
    /// Keyframes of one SMIL animation element, gathered before the element is written.
    class AnimationData
    {
    public:
        AnimationData(Private* writer, const QStringList& attributes);
        void add_keyframe(model::FrameTime time, const QStringList& values,
                          const model::KeyframeTransition& transition);
        /// Appends the animation to element; nothing when fewer than two keyframes were added.
        void add_dom(QDomElement& element, const char* tag = "animate", const QString& type = {});

    private:
        struct Key
        {
            double time;
            QStringList values;
            QString spline;
        };
        Private* writer;
        QStringList attributes;
        std::vector<Key> keys;
        bool hold_pending = false;
    };

    /// Timings of the pre-compositions being written, innermost last.
    std::vector<model::StretchableTime*> timings;
    QDomDocument dom;
    double fps = 60;
    double ip = 0;
    double op = 60;
    bool at_start = true;
    std::set<QString> used_ids;
    AnimationType animated;
    QDomElement svg;
    QDomElement defs;
    /// Set while the document is written to a device as it is made.
    std::unique_ptr<StreamedText> stream;
    /// Above zero while writing a part whose ancestors change after it: nothing goes out.
    int stream_paused = 0;
    CssFontType font_type;
    /// The id under which each paint definition was written.
    std::map<model::DocumentNode*, QString> asset_ids;
    /// Each kind of what the file cannot hold, told once.
    LeftOut left_out{nullptr};
    /// Of each shape list a styler was written from, the nearest path modifier before each
    /// place (null for none), found in one pass over the list.
    std::unordered_map<const model::ShapeListProperty*, std::vector<model::Modifier*>>
        modifiers_before;

    QDomElement element(QDomNode parent, const char* tag);
    QString id(model::DocumentNode* node) const;
    QString pretty_id(const QString& name, model::DocumentNode* node);
    QDomElement start_group(QDomNode parent, model::DocumentNode* node);
    QDomElement start_layer(QDomNode parent, model::DocumentNode* node);
    QDomElement recurse_parents(const QDomElement& parent, model::Layer* layer,
                                model::Layer* origin);
    void collect_defs(model::Composition* composition);
    void write_meta(model::Composition* composition);
    /// The frame rate and range of an animated drawing, in the editor's own namespace.
    void write_timing(model::Composition* composition);
    void write_style(QDomElement& element, const Style& style);
    void write_visibility_attributes(QDomElement& element, model::VisualNode* node);
    /// Tells that the file leaves something out: text, translated in the "QObject" context,
    /// with "%s" standing for the element it concerns; each text once.
    void left_out_of_file(const char* text, const QString& subject);
    static void set_attribute(QDomElement& element, const QString& name, double value);
    static QString number(double value);
    bool writes_animation() const { return animated != Still; }

    /// Sets attribute to the text of the property's current value, animated when it has keyframes.
    void write_property(QDomElement& element, model::AnimatableBase* property,
                        const QString& attribute,
                        const std::function<QString(const QVariant&)>& text);
    /// Attributes computed from several properties together, animated over all their keyframe
    /// times. With a transform type, the one attribute is a transform of that type, its texts
    /// the type's arguments.
    void write_properties(QDomElement& element,
                          const std::vector<model::AnimatableBase*>& properties,
                          const QStringList& attributes,
                          const std::function<QStringList(model::FrameTime)>& texts,
                          const QString& transform_type = {});
    /// "matrix(...)" of a transform attribute.
    static QString matrix_text(const QTransform& matrix);
    /// The transform as attributes of element; returns the element that receives the content.
    QDomElement transform_to_attr(QDomElement& element, model::Transform* transform,
                                  bool auto_orient);

    void write_shape(QDomElement& parent, model::ShapeElement* shape, bool force_draw);
    void write_group_shape(QDomElement& parent, model::Group* group);
    /// The elements of a shape list from first on, in their order.
    void write_children(QDomElement& parent, model::ShapeListProperty& shapes, int first = 0);
    /// The finished children of parent go out when the document is being streamed.
    void stream_children(const QDomElement& parent);
    void write_shape_shape(QDomElement& parent, model::ShapeElement* shape, const Style& style);
    /// One path of the outlines of all the shapes: a fill rule sees every subpath together.
    QDomElement write_bezier(QDomElement& parent, const std::vector<model::ShapeElement*>& shapes,
                             const Style& style);
    /// The outline of a shape at each time.
    using Outline = std::function<math::bezier::MultiBezier(model::FrameTime)>;
    /// A path of the outline, its "d" animated at the keyframe times of the properties, or at
    /// every frame between the first and the last of them where the outline between two
    /// keyframes is not what a mix of theirs would be.
    QDomElement write_outline(QDomElement& parent, model::FrameTime now, const Outline& outline,
                              const std::vector<model::AnimatableBase*>& properties,
                              const Style& style, bool every_frame);
    /// The outline a styler paints through a modifier, as one path.
    void write_modified_shapes(QDomElement& parent, model::Styler* styler,
                               model::Modifier* modifier, const Style& style);
    void write_shape_rect(QDomElement& parent, model::Rect* rect, const Style& style);
    void write_shape_ellipse(QDomElement& parent, model::Ellipse* ellipse, const Style& style);
    /// The style is a copy: the font properties are added to it.
    void write_shape_text(QDomElement& parent, model::TextShape* text, Style style);
    void write_fill(model::Fill* fill, QDomElement& parent);
    void write_stroke(model::Stroke* stroke, QDomElement& parent);
    void write_styler_attrs(QDomElement& element, model::Styler* styler, const QString& attr);
    QDomElement write_styler_shapes(QDomElement& parent, model::Styler* styler, const Style& style);
    /// The modifier whose output a styler paints, as the painting reaches it: the nearest one
    /// before it in its list, or before the group holding it in that group's list; null when
    /// the styler paints its own shapes. Repeaters are written as copies of their own.
    model::Modifier* painting_modifier(model::ShapeElement* styler);
    void write_paint_defs(model::Document* document);
    void add_fonts(model::Document* document);
    void write_gradient_colors(model::GradientColors* colors);
    void write_gradient(model::Gradient* gradient);
    /// The paint of a styler: a reference to its definition, or its colour.
    QString styler_to_css(model::Styler* styler) const;
    void write_shape_star(QDomElement& parent, model::PolyStar* star, const Style& style);
    void write_repeater(model::Repeater* repeater, QDomElement& parent, bool force_draw);
    int written_copies(model::Repeater* repeater);
    void write_repeater_vis(QDomElement& element, model::Repeater* repeater, int index, int count);
    /// A group in parent that places copy index of the repeater where the painting draws it.
    QDomElement place_copy(QDomElement& parent, model::Repeater* repeater, int index);
    void write_precomp_layer(model::PreCompLayer* layer, QDomElement& parent);
    void write_image(model::Image* image, QDomElement& parent);
    /// A keyframe time inside the pre-compositions being written, as a time of the main composition.
    model::FrameTime global_time(model::FrameTime time) const;
    /// A time of the main composition inside the pre-compositions being written.
    model::FrameTime local_time(model::FrameTime time) const;
    void write_layer_range(QDomElement& element, model::Layer* layer);
};

/// The union of the keyframe times of the properties, ascending.
std::vector<model::FrameTime> keyframe_times(const std::vector<model::AnimatableBase*>& properties);
/// The transition that leaves time: the one of the first property with a keyframe there.
model::KeyframeTransition transition_at(const std::vector<model::AnimatableBase*>& properties,
                                        model::FrameTime time);

} // namespace kelvane::io::svg
