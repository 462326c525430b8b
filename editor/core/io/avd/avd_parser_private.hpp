#pragma once

#include <map>
#include <set>

#include "editor/core/io/avd/avd_parser.hpp"
#include "editor/core/io/left_out.hpp"
#include "editor/core/io/svg/parser_base.hpp"
#include "editor/core/model/shapes/group.hpp"

namespace kelvane::model {
class BrushStyle;
class DocumentNode;
class Group;
class NamedColor;
class Styler;
class Transform;
} // namespace kelvane::model

namespace kelvane::io::avd {

class AvdParser::Private : public svg::detail::SvgParserPrivate
{
public:
    using Style = svg::detail::Style;
    using AnimatedProperties = svg::detail::AnimateParser::AnimatedProperties;
    using Handler = void (Private::*)(const ParseFuncArgs&);

    /// A resource file, or an element given inline, and what was made from it.
    struct Resource
    {
        QString name;
        QDomElement element;
        model::BrushStyle* asset = nullptr;
    };

    Private(const QDir& resource_path, model::Document* document,
            const std::function<void(const QString&)>& on_warning, ImportExport* io,
            QSize forced_size, double default_time);

    /// Deepest group nesting the walk follows.
    static constexpr int max_depth = 256;

    static const std::map<QString, Handler> shape_parsers;
    static const std::set<QString> style_atrrs;
    static const std::map<QString, QString> theme_colors;

    QDir resource_path;
    std::map<QString, Resource> resources;
    int internal_resource_count = 0;
    std::map<QString, model::NamedColor*> theme_swatches;
    std::map<QString, AnimatedProperties> animations;
    int depth = 0;
    bool depth_warned = false;
    /// What the drawing holds that the document does not, told once per kind.
    LeftOut left_out{[this](const QString& text) { warning(text); }};

    // Attributes and tags by their local name, whatever prefix the file gives them
    static QString local_tag(const QDomElement& element);
    static QDomAttr find_attr(const QDomElement& element, const QString& name);
    static bool has(const QDomElement& element, const QString& name);
    static QString value(const QDomElement& element, const QString& name,
                         const QString& default_value = {});
    double length(const QDomElement& element, const QString& name, double default_value = 0) const;
    /// Elements of a tag anywhere below element, in document order.
    static std::vector<QDomElement> descendants(const QDomElement& element, const QString& tag);

    // Frame
    void on_parse_prepare(const QDomElement& root) override;
    QSizeF get_size(const QDomElement& root) override;
    void parse_shape(const ParseFuncArgs& args) override;
    void on_parse(const QDomElement& root) override;
    void parse_vector(const ParseFuncArgs& args);
    void set_name(model::DocumentNode* node, const QDomElement& element);

    // Resources, themes and colours
    Resource* get_resource(const QString& id);
    QString add_as_resource(const QDomElement& element);
    QColor parse_color(const QString& text) const;
    model::BrushStyle* color_from_theme(const QString& reference);
    model::BrushStyle* parse_gradient(Resource* resource);

    // Shapes and styles
    void parseshape_group(const ParseFuncArgs& args);
    void parseshape_path(const ParseFuncArgs& args);
    void parse_transform(model::Transform* transform, const ParseFuncArgs& args);
    std::unique_ptr<model::Group> parse_clip(const QDomElement& element);
    Style parse_style(const QDomElement& element, const Style& parent);
    void add_fill(const ParseFuncArgs& args, ShapeList* shapes, const Style& style);
    void add_stroke(const ParseFuncArgs& args, ShapeList* shapes, const Style& style);
    void add_trim(const ParseFuncArgs& args, ShapeList* shapes, const Style& style);
    void set_styler_color(model::Styler* styler, const QString& text);

    // Animators
    AnimatedProperties& get_animations(const QDomElement& element);
    /// Reads the animators at and below element that start base milliseconds in, the ones of
    /// a sequential set one after the other; gives the time in milliseconds they end.
    double parse_animators(AnimatedProperties& properties, const QDomElement& element, double base);
    /// Reads one animator that starts base milliseconds in; gives its end, in milliseconds.
    double parse_animator(AnimatedProperties& properties, const QDomElement& animator,
                          double base = 0);
    void parse_animated_prop(io::detail::AnimatedProperty& property, const QString& name,
                             const QDomElement& element, double start, double end);
    io::detail::ValueVariant parse_animated_value(const QString& text,
                                                  io::detail::ValueVariant::Type type) const;
    model::KeyframeTransition interpolator(const QString& name) const;
};

} // namespace kelvane::io::avd
