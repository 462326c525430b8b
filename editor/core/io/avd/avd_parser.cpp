// The drawable reader's frame: construction, local-name lookups, the vector element and the
// dispatch of its children.
#include "editor/core/io/avd/avd_parser_private.hpp"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/core/io/base.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"

namespace kelvane::io::avd {

// The tags that become shapes, each with its handler. parse_shape passes over a tag not listed
// here, and on_parse_prepare counts these same tags for progress, so a new entry takes part in
// both.
const std::map<QString, AvdParser::Private::Handler> AvdParser::Private::shape_parsers = {
    {QStringLiteral("group"), &Private::parseshape_group},
    {QStringLiteral("path"), &Private::parseshape_path},
};

AvdParser::Private::Private(const QDir& resource_path, model::Document* document,
                            const std::function<void(const QString&)>& on_warning, ImportExport* io,
                            QSize forced_size, double default_time)
    : SvgParserPrivate(document, on_warning, io, forced_size, default_time),
      resource_path(resource_path)
{}

// The DOM lives in Private, so d is made first. The device is read to its end here and not kept.
// Malformed XML leaves through the exception, so a constructed parser has a readable DOM.
AvdParser::AvdParser(QIODevice* device, const QDir& resource_path, model::Document* document,
                     const std::function<void(const QString&)>& on_warning, ImportExport* io,
                     QSize forced_size, double default_time)
    : d(std::make_unique<Private>(resource_path, document, on_warning, io, forced_size,
                                  default_time))
{
    QString message;
    int line = -1;
    int column = -1;
    if ( !svg::detail::set_dom_content(d->dom, device->readAll(), &message, &line, &column) )
        throw svg::SvgParseError(message, line, column);
}

// Defaulted here, where Private is a complete type: the header only declares it, and the
// unique_ptr could not delete it there.
AvdParser::~AvdParser() = default;

void AvdParser::parse_to_document()
{
    d->parse();
}

QString AvdParser::Private::local_tag(const QDomElement& element)
{
    // The local name is empty for nodes made without namespace processing; the tag name, with its
    // prefix if it has one, then stands in.
    const QString local = element.localName();
    return local.isEmpty() ? element.tagName() : local;
}

// Scans the attributes instead of asking for one by its full name, so that android:name and a
// plain name both match "name". If two attributes of an element share a local name, the first in
// the map's order is taken. A null attribute means not found, which is what has, value and length
// test for.
QDomAttr AvdParser::Private::find_attr(const QDomElement& element, const QString& name)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for ( int i = 0; i < attributes.length(); i++ )
    {
        QDomAttr attribute = attributes.item(i).toAttr();
        const QString local =
            attribute.localName().isEmpty() ? attribute.name() : attribute.localName();
        if ( local == name )
            return attribute;
    }
    return {};
}

bool AvdParser::Private::has(const QDomElement& element, const QString& name)
{
    return !find_attr(element, name).isNull();
}

QString AvdParser::Private::value(const QDomElement& element, const QString& name,
                                  const QString& default_value)
{
    // Only a missing attribute gives the default: one that is present but empty gives its empty
    // text.
    const QDomAttr attribute = find_attr(element, name);
    return attribute.isNull() ? default_value : attribute.value();
}

double AvdParser::Private::length(const QDomElement& element, const QString& name,
                                  double default_value) const
{
    const QDomAttr attribute = find_attr(element, name);
    return attribute.isNull() ? default_value : parse_unit(attribute.value());
}

std::vector<QDomElement> AvdParser::Private::descendants(const QDomElement& element,
                                                         const QString& tag)
{
    // Iterative, in document order: deep nesting must not exhaust the stack.
    std::vector<QDomElement> out;
    // Children are pushed last to first, so the first is on top and popped next. With children b
    // and c, and d inside b, the visit goes b, d, c. The starting element is not tested itself.
    std::vector<QDomElement> stack;
    for ( QDomElement child = element.lastChildElement(); !child.isNull();
          child = child.previousSiblingElement() )
        stack.push_back(child);
    while ( !stack.empty() )
    {
        QDomElement current = stack.back();
        stack.pop_back();
        if ( local_tag(current) == tag )
            out.push_back(current);
        for ( QDomElement child = current.lastChildElement(); !child.isNull();
              child = child.previousSiblingElement() )
            stack.push_back(child);
    }
    return out;
}

QSizeF AvdParser::Private::get_size(const QDomElement& root)
{
    // Each side falls back separately to the size already held, so a vector that gives only a
    // width keeps the current height.
    return QSizeF(length(root, QStringLiteral("width"), size.width()),
                  length(root, QStringLiteral("height"), size.height()));
}

void AvdParser::Private::on_parse_prepare(const QDomElement& root)
{
    // The groups and paths counted here are the total that processed in parse_shape counts
    // towards.
    for ( const auto& entry : shape_parsers )
        to_process += int(descendants(root, entry.first).size());

    // Animators have to be gathered before the shapes are built, because parse_vector looks its
    // own up while it makes the layer. Targets that share a name add to one entry, and a target
    // without a name is passed over.
    for ( const QDomElement& target : descendants(root, QStringLiteral("target")) )
    {
        const QString name = value(target, QStringLiteral("name"));
        if ( name.isEmpty() )
            continue;
        for ( QDomElement child = target.firstChildElement(); !child.isNull();
              child = child.nextSiblingElement() )
        {
            // Only the ending of the name is compared, so android:animation matches as well as the
            // bare word or another prefix.
            if ( local_tag(child) != QLatin1String("attr") ||
                 !value(child, QStringLiteral("name")).endsWith(QLatin1String("animation")) )
                continue;
            parse_animators(animations[name], child, 0);
        }
        if ( has(target, QStringLiteral("animation")) )
            left_out.tell(QCoreApplication::translate(
                "AvdParser", "Animators in files of their own (`android:animation` of a target) "
                             "are not imported; only the animators inside the drawing are read"));
    }
}

void AvdParser::Private::on_parse(const QDomElement& root)
{
    // A path without `fillColor` is not filled: that is Android's default.
    static const Style default_style = [] {
        Style style;
        style.color = Qt::black;
        return style;
    }();

    // The arguments carry only a pointer to the default style, which is static and so outlives
    // them.
    auto vector_args = [&](const QDomElement& element) {
        return ParseFuncArgs{element, &main_composition->shapes, &default_style, false};
    };

    if ( local_tag(root) == QLatin1String("vector") )
    {
        parse_vector(vector_args(root));
    }
    else
    {
        // The drawable can be given by reference, inline in an attr child, or both, and each
        // vector found becomes a layer of its own. A reference that finds nothing, or an element
        // other than a vector, adds no layer.
        if ( has(root, QStringLiteral("drawable")) )
        {
            Resource* resource = get_resource(value(root, QStringLiteral("drawable")));
            if ( resource && local_tag(resource->element) == QLatin1String("vector") )
                parse_vector(vector_args(resource->element));
        }
        for ( QDomElement attr = root.firstChildElement(); !attr.isNull();
              attr = attr.nextSiblingElement() )
        {
            if ( local_tag(attr) != QLatin1String("attr") ||
                 !value(attr, QStringLiteral("name")).endsWith(QLatin1String("drawable")) )
                continue;
            for ( QDomElement vector = attr.firstChildElement(); !vector.isNull();
                  vector = vector.nextSiblingElement() )
                if ( local_tag(vector) == QLatin1String("vector") )
                    parse_vector(vector_args(vector));
        }
    }
    main_composition->name.set(attr(root, QStringLiteral("android"), QStringLiteral("name")));
}

void AvdParser::Private::parse_vector(const ParseFuncArgs& args)
{
    model::Layer* layer = add_layer(args.shape_parent);
    set_name(layer, args.element);

    // An animated-vector has no size of its own: it shows its drawable at the drawable's size.
    if ( args.element != dom.documentElement() &&
         (forced_size.width() < 0 || forced_size.height() < 0) )
        size = get_size(args.element);

    // Scale from viewport units to the size: a size of 48 by 48 over a viewport of 24 by 24 gives
    // 2 on both axes. It stays 1 unless both viewport attributes are present.
    QVector2D scale(1, 1);
    if ( has(args.element, QStringLiteral("viewportWidth")) &&
         has(args.element, QStringLiteral("viewportHeight")) )
    {
        const double vw = length(args.element, QStringLiteral("viewportWidth"), 0);
        const double vh = length(args.element, QStringLiteral("viewportHeight"), 0);
        if ( forced_size.width() < 0 || forced_size.height() < 0 )
        {
            // A missing side takes the viewport's extent, which makes its scale 1. This has to
            // happen before the division below, which reads the size.
            if ( !has(args.element, QStringLiteral("width")) )
                size.setWidth(vw);
            if ( !has(args.element, QStringLiteral("height")) )
                size.setHeight(vh);
            if ( vw != 0 && vh != 0 )
                scale = QVector2D(float(size.width() / vw), float(size.height() / vh));
        }
        else if ( vw != 0 && vh != 0 )
        {
            // A forced size keeps the proportions by using the smaller ratio on both axes. Forcing
            // 96 by 48 on a viewport of 24 by 24 gives ratios 4 and 2, so the factor is 2 and the
            // drawing covers 48 by 48.
            const float factor =
                std::min(float(forced_size.width() / vw), float(forced_size.height() / vh));
            scale = QVector2D(factor, factor);
        }
    }
    layer->transform->position.set(QPointF(0, 0));
    layer->transform->scale.set(scale);
    // The whole drawing's opacity, which a target named as the vector may animate; a value
    // that is not a number (a theme's, say) leaves it opaque.
    bool read = false;
    const double alpha = value(args.element, QStringLiteral("alpha")).toDouble(&read);
    layer->opacity.set(read && std::isfinite(alpha) ? float(std::clamp(alpha, 0.0, 1.0)) : 1.f);
    // Keyframes are held to the same range as the still value: an animated alpha of 1.5 is stored
    // as 1.
    svg::detail::copy_keyframes(get_animations(args.element).single(QStringLiteral("alpha")),
                                layer->opacity, [](const io::detail::ValueVariant& v) {
                                    return float(
                                        std::clamp(svg::detail::first_number(v), 0.0, 1.0));
                                });
    if ( has(args.element, QStringLiteral("tint")) )
        left_out.tell(QCoreApplication::translate(
            "AvdParser", "`tint` is not imported; the drawing keeps its own colours"));

    parse_children({args.element, &layer->shapes, args.parent_style, false});
}

void AvdParser::Private::parse_shape(const ParseFuncArgs& args)
{
    // The tag is looked up before the depth is tested, so an unlisted element neither counts as
    // progress nor sets off the nesting warning.
    auto it = shape_parsers.find(local_tag(args.element));
    if ( it == shape_parsers.end() )
        return;
    // Hostile nesting must not exhaust the stack.
    if ( depth >= max_depth )
    {
        // depth is the number of handlers now running, so 256 can be nested; a group or path
        // inside the last of them is left out with everything below it. The flag keeps this to one
        // warning per parser.
        if ( !depth_warned )
            warning(QCoreApplication::translate(
                        "AvdParser", "Elements nested deeper than %1 levels were left out")
                        .arg(max_depth));
        depth_warned = true;
        return;
    }
    processed++;
    // Progress is sent on every tenth element only, and not at all when no io was given.
    if ( io && processed % 10 == 0 )
        emit io->progress(processed);
    // The count is raised only while the handler runs, so siblings start from the same depth and a
    // long flat list never reaches the limit.
    depth++;
    (this->*it->second)(args);
    depth--;
}

void AvdParser::Private::set_name(model::DocumentNode* node, const QDomElement& element)
{
    const QDomAttr name = find_attr(element, QStringLiteral("name"));
    // Only a missing name falls back to the type's own; a name attribute that is present but empty
    // leaves the node's name empty.
    node->name.set(name.isNull() ? node->type_name_human() : name.value());
}

} // namespace kelvane::io::avd
