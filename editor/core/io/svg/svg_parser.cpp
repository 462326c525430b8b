// The SVG reader's walk: construction, document order, groups and layers, style sheets,
// definitions, metadata, references and images.
#include "editor/core/io/svg/svg_parser_private.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "editor/core/io/base.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/polystar.hpp"

namespace kelvane::io::svg {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SvgParser", text);
}

} // namespace

const std::map<QString, SvgParser::Private::Handler> SvgParser::Private::shape_parsers = {
    {QStringLiteral("circle"), &Private::parseshape_circle},
    {QStringLiteral("ellipse"), &Private::parseshape_ellipse},
    {QStringLiteral("g"), &Private::parseshape_g},
    {QStringLiteral("image"), &Private::parseshape_image},
    {QStringLiteral("line"), &Private::parseshape_line},
    {QStringLiteral("path"), &Private::parseshape_path},
    {QStringLiteral("polygon"), &Private::parseshape_polygon},
    {QStringLiteral("polyline"), &Private::parseshape_polyline},
    {QStringLiteral("rect"), &Private::parseshape_rect},
    {QStringLiteral("text"), &Private::parseshape_text},
    {QStringLiteral("use"), &Private::parseshape_use},
};

SvgParser::Private::Private(GroupMode group_mode, model::Document* document,
                            const std::function<void(const QString&)>& on_warning, ImportExport* io,
                            QSize forced_size, double default_time, const QDir& resource_path)
    : SvgParserPrivate(document, on_warning, io, forced_size, default_time),
      group_mode(group_mode), resource_path(resource_path)
{
}

SvgParser::SvgParser(QIODevice* device, GroupMode group_mode, model::Document* document,
                     const std::function<void(const QString&)>& on_warning, ImportExport* io,
                     QSize forced_size, double default_time, const QDir& resource_path)
    : d(std::make_unique<Private>(group_mode, document, on_warning, io, forced_size, default_time, resource_path))
{
    QString message;
    int line = -1;
    int column = -1;
    if ( !detail::set_dom_content(d->dom, device->readAll(), &message, &line, &column) )
        throw SvgParseError(message, line, column);
}

SvgParser::~SvgParser() = default;

void SvgParser::parse_to_document()
{
    d->parse();
}

mime::DeserializedData SvgParser::parse_to_objects()
{
    mime::DeserializedData data;
    data.initialize_data();
    d->parse(data.document.get());
    return data;
}

QSizeF SvgParser::Private::get_size(const QDomElement& root)
{
    return QSizeF(root.hasAttribute(QStringLiteral("width")) ? parse_unit(root.attribute(QStringLiteral("width"))) : size.width(),
                  root.hasAttribute(QStringLiteral("height")) ? parse_unit(root.attribute(QStringLiteral("height"))) : size.height());
}

void SvgParser::Private::on_parse_prepare(const QDomElement&)
{
    for ( const auto& entry : shape_parsers )
        to_process += dom.elementsByTagName(entry.first).count();
}

void SvgParser::Private::on_parse(const QDomElement& root)
{
    dpi = attr(root, QStringLiteral("inkscape"), QStringLiteral("export-xdpi"), QStringLiteral("96")).toDouble();
    if ( dpi <= 0 )
        dpi = 96;

    QPointF scale(1, 1);
    QPointF origin;
    if ( root.hasAttribute(QStringLiteral("viewBox")) )
    {
        const QStringList parts = root.attribute(QStringLiteral("viewBox")).split(detail::AnimateParser::separator, Qt::SkipEmptyParts);
        if ( parts.size() == 4 )
        {
            origin = QPointF(parts[0].toDouble(), parts[1].toDouble());
            const double vbw = parts[2].toDouble();
            const double vbh = parts[3].toDouble();
            if ( forced_size.width() < 0 || forced_size.height() < 0 )
            {
                if ( !root.hasAttribute(QStringLiteral("width")) )
                    size.setWidth(vbw);
                if ( !root.hasAttribute(QStringLiteral("height")) )
                    size.setHeight(vbh);
                if ( vbw != 0 && vbh != 0 )
                    scale = QPointF(detail::to_float(size.width() / vbw), detail::to_float(size.height() / vbh));
            }
            else if ( vbw != 0 && vbh != 0 )
            {
                const float factor = std::min(detail::to_float(size.width() / vbw), detail::to_float(size.height() / vbh));
                scale = QPointF(factor, factor);
            }
        }
    }

    // Linked style sheets are never fetched while opening: they wait for the user as pending assets.
    const QDomNodeList links = dom.elementsByTagName(QStringLiteral("link"));
    for ( int i = 0; i < links.count(); i++ )
    {
        const QDomElement link = links.at(i).toElement();
        if ( link.attribute(QStringLiteral("rel")) == QLatin1String("stylesheet")
             && !link.attribute(QStringLiteral("href")).isEmpty() )
            document->add_pending_asset(QString(), QUrl(link.attribute(QStringLiteral("href"))));
    }

    parse_css();
    parse_assets();
    parse_metadata();

    model::Layer* layer = add_layer(&main_composition->shapes);
    layer->transform->scale.set(QVector2D(detail::to_float(scale.x()), detail::to_float(scale.y())));
    // The view box origin maps to the canvas origin.
    layer->transform->anchor_point.set(origin);

    QString name = attr(root, QStringLiteral("sodipodi"), QStringLiteral("docname"));
    if ( name.isEmpty() )
        name = root.attribute(QStringLiteral("id"));
    if ( name.isEmpty() )
        name = layer->type_name_human();
    layer->name.set(name);

    Style default_style;
    default_style.map[QStringLiteral("fill")] = QStringLiteral("black");
    const Style root_style = parse_style(root, default_style);
    parse_children({root, &layer->shapes, &root_style, false});

    main_composition->name.set(attr(root, QStringLiteral("sodipodi"), QStringLiteral("docname")));
}

void SvgParser::Private::parse_shape(const ParseFuncArgs& args)
{
    // Limits first, so hostile input cannot exhaust the stack or memory.
    if ( depth_ >= max_depth || processed >= max_elements )
    {
        if ( !limit_warned_ )
        {
            limit_warned_ = true;
            warning(depth_ >= max_depth
                        ? tr("Elements nested deeper than %1 levels were left out").arg(max_depth)
                        : tr("More than %1 elements: the rest of the drawing was left out").arg(max_elements));
        }
        return;
    }
    depth_++;
    if ( !handle_mask(args) )
        parse_shape_impl(args);
    depth_--;
}

void SvgParser::Private::parse_shape_impl(const ParseFuncArgs& args)
{
    auto it = shape_parsers.find(args.element.tagName());
    if ( it == shape_parsers.end() )
        return;
    processed++;
    if ( io && processed % 10 == 0 )
        emit io->progress(processed);
    (this->*(it->second))(args);
}

void SvgParser::Private::parseshape_g(const ParseFuncArgs& args)
{
    switch ( group_mode )
    {
        case Groups:
            parse_g_to_shape(args);
            return;
        case Layers:
            parse_g_to_layer(args);
            return;
        case Inkscape:
            if ( !args.in_group && attr(args.element, QStringLiteral("inkscape"), QStringLiteral("groupmode")) == QLatin1String("layer") )
                parse_g_to_layer(args);
            else
                parse_g_to_shape(args);
            return;
    }
}

void SvgParser::Private::parse_g_to_layer(const ParseFuncArgs& args)
{
    Style style = parse_style(args.element, *args.parent_style);
    model::Layer* layer = add_layer(args.shape_parent);
    parse_g_common({args.element, &layer->shapes, &style, false}, layer, layer->transform.get(), style);
}

void SvgParser::Private::parse_g_to_shape(const ParseFuncArgs& args)
{
    Style style = parse_style(args.element, *args.parent_style);
    auto group = static_cast<model::Group*>(args.shape_parent->insert(std::make_unique<model::Group>(document)));
    parse_g_common({args.element, &group->shapes, &style, true}, group, group->transform.get(), style);
}

void SvgParser::Private::parse_g_common(const ParseFuncArgs& args, model::Group* group, model::Transform* transform,
                                        Style& style)
{
    apply_common_style(group, args.element, style);
    const auto& animations = animations_of(args.element);
    detail::copy_keyframes(animations.single(QStringLiteral("opacity")), group->opacity,
                           [](const io::detail::ValueVariant& v) { return detail::to_float(detail::first_number(v)); });
    display_to_opacity(group, animations, group->opacity, &style);
    set_name(group, args.element);
    style.map.erase(QStringLiteral("opacity"));
    parse_children(args);
    parse_transform(args.element, group, transform);
}

const detail::AnimateParser::AnimatedProperties& SvgParser::Private::animations_of(const QDomElement& element)
{
    if ( animated_element_.isNull() || animated_element_ != element )
    {
        animated_ = animate_parser.parse_animated_properties(element);
        animated_element_ = element;
    }
    return animated_;
}

void SvgParser::Private::set_name(model::DocumentNode* node, const QDomElement& element)
{
    QString name = attr(element, QStringLiteral("inkscape"), QStringLiteral("label"));
    if ( name.isEmpty() )
        name = attr(element, QStringLiteral("android"), QStringLiteral("name"));
    if ( name.isEmpty() )
        name = element.attribute(QStringLiteral("id"));
    node->name.set(name);
}

void SvgParser::Private::parse_css()
{
    detail::CssParser parser(css_blocks);
    const QDomNodeList styles = dom.elementsByTagName(QStringLiteral("style"));
    for ( int i = 0; i < styles.count(); i++ )
    {
        const QString text = styles.at(i).toElement().text();
        // A sheet that declares fonts may name remote files: they wait for the user.
        if ( text.contains(QLatin1String("@font-face")) || text.contains(QLatin1String("@import")) )
            document->add_pending_asset(QString(), text.toUtf8());
        parser.parse(text);
    }
    detail::CssParser::sort(css_blocks);
}

void SvgParser::Private::parse_assets()
{
    std::vector<QDomElement> deferred;
    for ( const char* tag : {"linearGradient", "radialGradient"} )
    {
        const QDomNodeList list = dom.elementsByTagName(QString::fromLatin1(tag));
        for ( int i = 0; i < list.count(); i++ )
        {
            const QDomElement gradient = list.at(i).toElement();
            const QString id = gradient.attribute(QStringLiteral("id"));
            if ( id.isEmpty() )
                continue;
            if ( parse_brush_style_check(gradient, deferred) )
                parse_gradient_nolink(gradient, id);
        }
    }
    while ( !deferred.empty() )
    {
        std::vector<QDomElement> again;
        for ( const QDomElement& gradient : deferred )
            parse_brush_style_check(gradient, again);
        if ( again.size() == deferred.size() )
            break;
        deferred = std::move(again);
    }

    const QDomNodeList defs = dom.elementsByTagName(QStringLiteral("defs"));
    for ( int i = 0; i < defs.count(); i++ )
        parse_defs(defs.at(i).toElement());
}

void SvgParser::Private::parse_defs(const QDomElement& defs)
{
    for ( QDomElement child = defs.firstChildElement(); !child.isNull(); child = child.nextSiblingElement() )
    {
        if ( !child.tagName().startsWith(QLatin1String("animate")) )
            continue;
        const QString href = attr(child, QStringLiteral("xlink"), QStringLiteral("href"));
        if ( href.startsWith(u'#') )
            animate_parser.referenced_animations[href.mid(1)].push_back(child);
    }
}

void SvgParser::Private::parse_metadata()
{
    if ( dom.elementsByTagNameNS(detail::xmlns.at(QStringLiteral("cc")), QStringLiteral("Work")).isEmpty() )
        return;
    const QDomElement work = query_element({QStringLiteral("metadata"), QStringLiteral("RDF"), QStringLiteral("Work")},
                                           dom.documentElement());
    auto& info = document->info();
    info.author = query_element({QStringLiteral("creator"), QStringLiteral("Agent"), QStringLiteral("title")}, work).text();
    info.description = query_element({QStringLiteral("description")}, work).text();
    const QDomElement bag = query_element({QStringLiteral("subject"), QStringLiteral("Bag")}, work);
    for ( QDomElement li = bag.firstChildElement(QStringLiteral("li")); !li.isNull(); li = li.nextSiblingElement(QStringLiteral("li")) )
        info.keywords.push_back(li.text());
}

bool SvgParser::Private::parse_star(const ParseFuncArgs& args)
{
    const QDomElement& element = args.element;
    auto sodipodi = [&](const char* name) { return attr(element, QStringLiteral("sodipodi"), QString::fromLatin1(name)); };
    if ( sodipodi("type") != QLatin1String("star") )
        return false;
    if ( attr(element, QStringLiteral("inkscape"), QStringLiteral("randomized"), QStringLiteral("0")).toDouble() != 0
         || attr(element, QStringLiteral("inkscape"), QStringLiteral("rounded"), QStringLiteral("0")).toDouble() != 0 )
        return false;
    auto star = std::make_unique<model::PolyStar>(document);
    star->points.set(sodipodi("sides").toInt());
    star->type.set(attr(element, QStringLiteral("inkscape"), QStringLiteral("flatsided")) == QLatin1String("true")
                       ? model::PolyStar::Polygon : model::PolyStar::Star);
    star->position.set(QPointF(sodipodi("cx").toDouble(), sodipodi("cy").toDouble()));
    star->outer_radius.set(detail::to_float(sodipodi("r1").toDouble()));
    star->inner_radius.set(detail::to_float(sodipodi("r2").toDouble()));
    star->angle.set(detail::to_float(sodipodi("arg1").toDouble() * 180 / M_PI + 90));
    std::vector<std::unique_ptr<model::ShapeElement>> shapes;
    shapes.push_back(std::move(star));
    add_shapes(args, std::move(shapes));
    return true;
}

bool SvgParser::Private::handle_mask(const ParseFuncArgs& args)
{
    const QString reference = args.element.hasAttribute(QStringLiteral("clip-path"))
                                  ? args.element.attribute(QStringLiteral("clip-path"))
                                  : args.element.attribute(QStringLiteral("mask"));
    if ( reference.isEmpty() )
        return false;
    const QRegularExpressionMatch match = url_re.match(reference);
    if ( !match.hasMatch() )
        return false;
    const QDomElement mask = element_by_id(match.captured(1).mid(1));
    if ( mask.isNull() || use_stack_.contains(match.captured(1).mid(1)) )
        return false;

    const Style style = parse_style(args.element, *args.parent_style);
    model::Layer* layer = add_layer(args.shape_parent);
    apply_common_style(layer, args.element, style);
    set_name(layer, args.element);
    layer->mask->mask.set(model::MaskSettings::Alpha);

    // The element is imported again inside the layer without what the layer now carries. A
    // copy is changed, not the document, so later references still see the whole element.
    QDomElement holder = dom.createElement(QStringLiteral("g"));
    holder.setAttribute(QStringLiteral("transform"), args.element.attribute(QStringLiteral("transform")));
    QDomElement inner = args.element.cloneNode(true).toElement();
    inner.removeAttribute(QStringLiteral("style"));
    inner.removeAttribute(QStringLiteral("transform"));
    for ( const QString& name : css_atrrs )
        inner.removeAttribute(name);

    Style mask_style;
    mask_style.map[QStringLiteral("stroke")] = QStringLiteral("none");
    use_stack_.push_back(match.captured(1).mid(1));
    parse_g_to_layer({mask, &layer->shapes, &mask_style, false});
    use_stack_.pop_back();
    parse_shape_impl({inner, &layer->shapes, &style, false});
    parse_transform(holder, layer, layer->transform.get());
    return true;
}

void SvgParser::Private::parseshape_use(const ParseFuncArgs& args)
{
    QString href = attr(args.element, QStringLiteral("xlink"), QStringLiteral("href"));
    if ( href.isEmpty() )
        href = args.element.attribute(QStringLiteral("href"));
    if ( !href.startsWith(u'#') )
        return;
    const QString id = href.mid(1);
    const QDomElement target = element_by_id(id);
    if ( target.isNull() )
    {
        warning(tr("Missing reference %1").arg(href));
        return;
    }
    if ( use_stack_.contains(id) )
    {
        warning(tr("`use` cycle through %1 was cut").arg(href));
        return;
    }

    Style style = parse_style(args.element, *args.parent_style);
    auto group = static_cast<model::Group*>(args.shape_parent->insert(std::make_unique<model::Group>(document)));
    apply_common_style(group, args.element, style);
    set_name(group, args.element);
    style.map.erase(QStringLiteral("opacity"));

    use_stack_.push_back(id);
    if ( target.tagName() == QLatin1String("symbol") )
        parse_children({target, &group->shapes, &style, true});
    else
        parse_shape({target, &group->shapes, &style, true});
    use_stack_.pop_back();

    parse_transform(args.element, group, group->transform.get());
    const QPointF offset(len_attr(args.element, QStringLiteral("x")), len_attr(args.element, QStringLiteral("y")));
    const QTransform moved = QTransform::fromTranslate(offset.x(), offset.y()) * group->transform->transform_matrix(0);
    group->transform->set_transform_matrix(moved);
}

void SvgParser::Private::parseshape_image(const ParseFuncArgs& args)
{
    QString href = attr(args.element, QStringLiteral("xlink"), QStringLiteral("href"));
    if ( href.isEmpty() )
        href = args.element.attribute(QStringLiteral("href"));
    if ( href.isEmpty() )
        return;

    model::Bitmap* bitmap = nullptr;
    const QUrl url(href);
    if ( url.scheme() == QLatin1String("data") )
    {
        const qsizetype comma = href.indexOf(u',');
        if ( comma != -1 && href.left(comma).contains(QLatin1String(";base64")) )
        {
            const QImage image = QImage::fromData(QByteArray::fromBase64(href.mid(comma + 1).toLatin1()));
            if ( !image.isNull() )
                bitmap = document->assets()->add_image(image);
        }
        if ( !bitmap )
        {
            warning(tr("Could not read embedded image"));
            return;
        }
    }
    else
    {
        // Only files inside the drawing's own folder are read while opening; anything else
        // waits for the user.
        const QString local = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? href : QString());
        const QString path = local.isEmpty() ? QString() : QFileInfo(resource_path, local).canonicalFilePath();
        const QString folder = resource_path.canonicalPath();
        const bool inside = !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + u'/');
        if ( inside )
            bitmap = document->assets()->add_image_file(path, false);
        if ( !bitmap )
        {
            document->add_pending_asset(QString(), local.isEmpty() ? url : QUrl::fromLocalFile(QFileInfo(resource_path, local).absoluteFilePath()));
            warning(tr("Image %1 was not loaded: it waits as a pending asset").arg(href));
            return;
        }
    }

    auto image = std::make_unique<model::Image>(document);
    image->image.set(bitmap);
    set_name(image.get(), args.element);
    const Style style = parse_style(args.element, *args.parent_style);
    apply_common_style(image.get(), args.element, style);
    QTransform matrix = svg_transform(args.element.attribute(QStringLiteral("transform")), QTransform()).matrix;
    const double x = len_attr(args.element, QStringLiteral("x"));
    const double y = len_attr(args.element, QStringLiteral("y"));
    const double width = len_attr(args.element, QStringLiteral("width"), bitmap->width.get());
    const double height = len_attr(args.element, QStringLiteral("height"), bitmap->height.get());
    QTransform place = QTransform::fromTranslate(x, y);
    if ( bitmap->width.get() > 0 && bitmap->height.get() > 0 )
        place.scale(width / bitmap->width.get(), height / bitmap->height.get());
    image->transform->set_transform_matrix(place * matrix);
    args.shape_parent->insert(std::move(image));
}

} // namespace kelvane::io::svg
