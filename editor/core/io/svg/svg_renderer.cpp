/*
 * Builds an SVG tree in memory and serialises it on demand. The constructor makes the root
 * element, and the first composition to reach collect_defs adds definitions, editor settings,
 * fonts and metadata under it, after which the shapes are appended as nested groups. The at_start
 * flag marks that first composition: steps that depend on it must run before collect_defs clears
 * it. Calls made later append to the same root.
 */
#include "editor/core/io/svg/svg_renderer.hpp"

#include <QCoreApplication>
#include <QIODevice>
#include <QUuid>

#include "editor/core/io/base.hpp"
#include "editor/core/io/svg/parser_base.hpp"
#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"

namespace kelvane::io::svg {

SvgRenderer::SvgRenderer(AnimationType animated, CssFontType font_type,
                         const std::function<void(const QString&)>& on_warning)
    : d(std::make_unique<Private>())
{
    d->left_out = LeftOut(on_warning);
    d->animated = animated;
    d->font_type = font_type;
    d->svg = d->dom.createElement(QStringLiteral("svg"));
    d->dom.appendChild(d->svg);
    // Elements and attributes here are created with plain prefixed names, not through the
    // namespace-aware DOM calls, so the prefixes resolve because these declarations are written as
    // ordinary attributes.
    d->svg.setAttribute(QStringLiteral("xmlns"), detail::xmlns.at(QStringLiteral("svg")));
    for ( const auto& [prefix, uri] : detail::xmlns )
        if ( !uri.contains(QLatin1String("android")) )
            d->svg.setAttribute(QStringLiteral("xmlns:") + prefix, uri);
    // SVG's initial fill is black. With "none" on the root, a shape that sets no paint of its own
    // inherits no paint instead of turning up as a black area.
    d->write_style(d->svg, {{QStringLiteral("fill"), QStringLiteral("none")},
                            {QStringLiteral("stroke"), QStringLiteral("none")}});
    d->svg.setAttribute(QStringLiteral("inkscape:export-xdpi"), QStringLiteral("96"));
    d->svg.setAttribute(QStringLiteral("inkscape:export-ydpi"), QStringLiteral("96"));
    d->svg.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
}

SvgRenderer::~SvgRenderer() = default;

void SvgRenderer::write_main(model::Composition* composition)
{
    // Has to be tested before write_composition, whose collect_defs clears the flag. A second
    // composition therefore adds its layer but leaves size and title as they are.
    if ( d->at_start )
    {
        const QString width = QString::number(composition->width.get());
        const QString height = QString::number(composition->height.get());
        d->svg.setAttribute(QStringLiteral("width"), width);
        d->svg.setAttribute(QStringLiteral("height"), height);
        // A 512 by 256 composition gives "0 0 512 256", so one user unit equals one pixel at the
        // nominal size.
        d->svg.setAttribute(QStringLiteral("viewBox"),
                            QStringLiteral("0 0 %1 %2").arg(width, height));
        QDomElement title = d->dom.createElement(QStringLiteral("title"));
        d->svg.appendChild(title);
        title.appendChild(d->dom.createTextNode(composition->name.get()));
    }
    write_composition(composition);
}

void SvgRenderer::write_composition(model::Composition* composition)
{
    // Comes before the layer is started so that the definitions stand ahead of the content in the
    // root.
    d->collect_defs(composition);
    QDomElement g = d->start_layer(d->svg, composition);
    d->write_children(g, composition->shapes);
}

void SvgRenderer::write_node(model::DocumentNode* node)
{
    if ( auto comp = qobject_cast<model::Composition*>(node) )
        write_main(comp);
    else if ( auto shape = qobject_cast<model::ShapeElement*>(node) )
        write_shape(shape);
}

void SvgRenderer::write_shape(model::ShapeElement* shape)
{
    // The owner supplies frame rate, time range and definitions even though just one of its shapes
    // is written. Width, height and viewBox are not set on this path.
    if ( shape->owner_composition() )
        d->collect_defs(shape->owner_composition());
    d->write_shape(d->svg, shape, true);
}

QByteArray SvgRenderer::to_bytes(bool indent) const
{
    // An indent of -1 makes Qt add no whitespace at all; 0 would still break lines.
    return d->dom.toByteArray(indent ? 4 : -1);
}

bool SvgRenderer::write(QIODevice* device, bool indent) const
{
    return write_all(*device, to_bytes(indent));
}

QDomDocument SvgRenderer::dom() const
{
    // QDomDocument is a shared handle: changes made through the returned value also show in what
    // to_bytes gives afterwards.
    return d->dom;
}

QDomElement SvgRenderer::Private::element(QDomNode parent, const char* tag)
{
    QDomElement child = dom.createElement(QString::fromLatin1(tag));
    parent.appendChild(child);
    return child;
}

QString SvgRenderer::Private::id(model::DocumentNode* node) const
{
    // Id128 is 32 hex digits without braces or hyphens. The result depends on the node alone, so
    // it can be computed again wherever the same element has to be named.
    return node->type_name() + u'_' + node->uuid.get().toString(QUuid::Id128);
}

// Makes a readable id that is unique among those this method has handed out. "2 Red!" becomes
// "_2_Red", and a second use gives "_2_Red1". An empty name falls back to id(), which is not
// entered in used_ids.
QString SvgRenderer::Private::pretty_id(const QString& name, model::DocumentNode* node)
{
    if ( name.isEmpty() )
        return id(node);
    const QByteArray bytes = name.toLatin1();
    QString result;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // An XML id may not start with a digit or hyphen. The underscore also keeps the result from
    // being empty when every character is dropped below, as with a name of accented letters.
    if ( !letter(bytes[0]) && bytes[0] != '_' )
        result += u'_';
    for ( char c : bytes )
    {
        if ( c == ' ' )
            result += u'_';
        else if ( letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' )
            result += QLatin1Char(c);
    }
    QString candidate = result;
    // The counter is added to the base text, not to the previous candidate: a, a1, a2.
    for ( int counter = 1; used_ids.count(candidate); counter++ )
        candidate = result + QString::number(counter);
    used_ids.insert(candidate);
    return candidate;
}

QDomElement SvgRenderer::Private::start_group(QDomNode parent, model::DocumentNode* node)
{
    QDomElement g = element(parent, "g");
    g.setAttribute(QStringLiteral("id"), id(node));
    g.setAttribute(QStringLiteral("inkscape:label"), node->object_name());
    return g;
}

QDomElement SvgRenderer::Private::start_layer(QDomNode parent, model::DocumentNode* node)
{
    QDomElement g = start_group(parent, node);
    g.setAttribute(QStringLiteral("inkscape:groupmode"), QStringLiteral("layer"));
    return g;
}

// Nests one group per ancestor and returns the element that takes the content. With layer B whose
// parent is A, and origin C, A's group encloses B's, so A's transform applies outside B's. The
// parent chain must not loop, or the recursion would not end.
QDomElement SvgRenderer::Private::recurse_parents(const QDomElement& parent, model::Layer* layer,
                                                  model::Layer* origin)
{
    QDomElement outer = parent;
    if ( model::Layer* up = layer->parent.get() )
        outer = recurse_parents(parent, up, origin);
    QDomElement g = element(outer, "g");
    // An ancestor is written again for each origin that passes through it, so its own id alone
    // would occur twice; the origin's id in front keeps them apart.
    g.setAttribute(QStringLiteral("id"), id(origin) + u'_' + id(layer));
    g.setAttribute(QStringLiteral("inkscape:label"),
                   QStringLiteral("%1 (%2)").arg(origin->object_name(), layer->object_name()));
    g.setAttribute(QStringLiteral("inkscape:groupmode"), QStringLiteral("layer"));
    return transform_to_attr(g, layer->get_transform(), false);
}

// The lambda takes float on purpose: a single-precision 29.97 gives "29.97", while the same value
// widened to double would print as 29.969999313354492.
void SvgRenderer::Private::write_timing(model::Composition* composition)
{
    // The shortest texts that read back as the same single-precision numbers.
    auto text = [](float value) { return QVariant(value).toString(); };
    svg.setAttribute(QStringLiteral("xmlns:kelvane"), detail::editor_namespace);
    svg.setAttribute(QStringLiteral("kelvane:fps"), text(composition->fps.get()));
    svg.setAttribute(QStringLiteral("kelvane:first_frame"),
                     text(composition->get_animation()->first_frame.get()));
    svg.setAttribute(QStringLiteral("kelvane:last_frame"),
                     text(composition->get_animation()->last_frame.get()));
}

void SvgRenderer::Private::collect_defs(model::Composition* composition)
{
    if ( !at_start )
        return;
    fps = composition->fps.get();
    ip = composition->get_animation()->first_frame.get();
    op = composition->get_animation()->last_frame.get();
    // An empty or reversed range, such as 0 to 0, leaves no time to animate. Switching to Still
    // here, ahead of the definitions and metadata, makes everything written later agree.
    if ( ip >= op )
        animated = Still;
    else if ( writes_animation() )
        write_timing(composition);
    at_start = false;
    defs = element(svg, "defs");
    write_paint_defs(composition->document());
    QDomElement view = element(svg, "sodipodi:namedview");
    view.setAttribute(QStringLiteral("inkscape:pagecheckerboard"), QStringLiteral("true"));
    view.setAttribute(QStringLiteral("borderlayer"), QStringLiteral("true"));
    view.setAttribute(QStringLiteral("bordercolor"), QStringLiteral("#666666"));
    view.setAttribute(QStringLiteral("pagecolor"), QStringLiteral("#ffffff"));
    view.setAttribute(QStringLiteral("inkscape:document-units"), QStringLiteral("px"));
    add_fonts(composition->document());
    write_meta(composition);
}

void SvgRenderer::Private::write_meta(model::Composition* composition)
{
    auto text_element = [this](QDomNode parent, const char* tag, const QString& text) {
        QDomElement e = element(parent, tag);
        e.appendChild(dom.createTextNode(text));
        return e;
    };
    QDomElement work = element(element(element(svg, "metadata"), "rdf:RDF"), "cc:Work");
    text_element(work, "dc:format", QStringLiteral("image/svg+xml"));
    element(work, "dc:type")
        .setAttribute(
            QStringLiteral("rdf:resource"),
            QStringLiteral("http://purl.org/dc/dcmitype/") +
                (animated == Smil ? QStringLiteral("MovingImage") : QStringLiteral("StillImage")));
    text_element(work, "dc:title", composition->name.get());
    const auto& info = composition->document()->info();
    if ( !info.author.isEmpty() )
        text_element(element(element(work, "dc:creator"), "cc:Agent"), "dc:title", info.author);
    if ( !info.description.isEmpty() )
        text_element(work, "dc:description", info.description);
    if ( !info.keywords.isEmpty() )
    {
        QDomElement bag = element(element(work, "dc:subject"), "rdf:Bag");
        for ( const QString& keyword : info.keywords )
            text_element(bag, "rdf:li", keyword);
    }
}

// Replaces the whole style attribute. Style is a sorted map, so equal styles give equal text, for
// instance "fill:none;stroke:none;".
void SvgRenderer::Private::write_style(QDomElement& element, const Style& style)
{
    QString text;
    for ( const auto& [key, value] : style )
        text += key + u':' + value + u';';
    element.setAttribute(QStringLiteral("style"), text);
}

void SvgRenderer::Private::write_visibility_attributes(QDomElement& element,
                                                       model::VisualNode* node)
{
    // The hidden element stays in the file with its content and is merely not rendered.
    if ( !node->visible.get() )
        element.setAttribute(QStringLiteral("display"), QStringLiteral("none"));
    if ( node->locked.get() )
        element.setAttribute(QStringLiteral("sodipodi:insensitive"), QStringLiteral("true"));
}

void SvgRenderer::Private::left_out_of_file(const char* text, const QString& subject)
{
    // The untranslated text, without the subject, is the key: the same message about a second
    // subject counts as already told. The translation is looked up before "%s" is replaced, since
    // the catalogue holds the text with the placeholder.
    left_out.tell(
        QString::fromLatin1(text),
        QCoreApplication::translate("QObject", text).replace(QLatin1String("%s"), subject));
}

QString SvgRenderer::Private::number(double value)
{
    // Six significant digits, not six decimals: 1234.5678 becomes "1234.57" and 0.00001 becomes
    // "1e-05", which SVG accepts. The decimal point does not depend on the locale.
    return QString::number(value, 'g', 6);
}

void SvgRenderer::Private::set_attribute(QDomElement& element, const QString& name, double value)
{
    element.setAttribute(name, number(value));
}

} // namespace kelvane::io::svg
