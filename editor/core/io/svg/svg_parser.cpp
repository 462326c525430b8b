// The SVG reader's walk: construction, document order, groups and layers, style sheets,
// definitions, metadata, references and images.
#include "editor/core/io/svg/svg_parser_private.hpp"

#include <limits>

#include <QBuffer>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QUrl>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/svg/mask_luminance.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/core/utils/raster_decode.hpp"
#include "editor/core/utils/resource_limits.hpp"
#include "editor/core/utils/resource_policy.hpp"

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
    {QStringLiteral("svg"), &Private::parseshape_svg},
    {QStringLiteral("switch"), &Private::parseshape_switch},
    {QStringLiteral("a"), &Private::parseshape_g},
};

SvgParser::Private::Private(GroupMode group_mode, model::Document* document,
                            const std::function<void(const QString&)>& on_warning, ImportExport* io,
                            QSize forced_size, double default_time, const QDir& resource_path)
    : SvgParserPrivate(document, on_warning, io, forced_size, default_time), group_mode(group_mode),
      resource_path(resource_path)
{
    // Images the document holds already count against the same budget (pasted objects
    // have a document of their own, made when they are read).
    if ( document )
        for ( const model::Bitmap* bitmap : document->assets()->images()->values )
            image_budget.hold(bitmap->size());
}

SvgParser::SvgParser(QIODevice* device, GroupMode group_mode, model::Document* document,
                     const std::function<void(const QString&)>& on_warning, ImportExport* io,
                     QSize forced_size, double default_time, const QDir& resource_path)
    : d(std::make_unique<Private>(group_mode, document, on_warning, io, forced_size, default_time,
                                  resource_path))
{
    QString message;
    int line = -1;
    int column = -1;
    if ( !detail::set_dom_content(d->dom, device->readAll(), &message, &line, &column,
                                  &d->declared_namespaces) )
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
    return QSizeF(root.hasAttribute(QStringLiteral("width"))
                      ? parse_unit(root.attribute(QStringLiteral("width")))
                      : size.width(),
                  root.hasAttribute(QStringLiteral("height"))
                      ? parse_unit(root.attribute(QStringLiteral("height")))
                      : size.height());
}

void SvgParser::Private::on_parse_prepare(const QDomElement&)
{
    // One walk over the whole tree counts the elements the shape parsers take, rather than a
    // walk for each kind of shape. Iterative: deeply nested input must not exhaust the stack.
    QDomNode node = dom.firstChild();
    while ( !node.isNull() )
    {
        if ( node.isElement() && shape_parsers.count(node.nodeName()) )
            to_process++;
        if ( node.hasChildNodes() )
        {
            node = node.firstChild();
            continue;
        }
        while ( !node.isNull() && node.nextSibling().isNull() )
            node = node.parentNode();
        if ( !node.isNull() )
            node = node.nextSibling();
    }
}

void SvgParser::Private::on_parse(const QDomElement& root)
{
    dpi =
        attr(root, QStringLiteral("inkscape"), QStringLiteral("export-xdpi"), QStringLiteral("96"))
            .toDouble();
    if ( dpi <= 0 )
        dpi = 96;

    // The view box maps onto the canvas as preserveAspectRatio says (centred and whole by
    // default); a forced size keeps the whole view box too.
    if ( root.hasAttribute(QStringLiteral("viewBox")) &&
         (forced_size.width() < 0 || forced_size.height() < 0) )
    {
        const QStringList parts = root.attribute(QStringLiteral("viewBox"))
                                      .split(detail::AnimateParser::separator, Qt::SkipEmptyParts);
        if ( parts.size() == 4 )
        {
            if ( !root.hasAttribute(QStringLiteral("width")) || size.width() <= 0 )
                size.setWidth(parts[2].toDouble());
            if ( !root.hasAttribute(QStringLiteral("height")) || size.height() <= 0 )
                size.setHeight(parts[3].toDouble());
        }
    }
    QRectF user_box;
    const QTransform root_transform = viewbox_transform(root, QRectF(QPointF(), size), &user_box);
    viewport = user_box.size();
    viewport_origin = user_box.topLeft();
    // Linked style sheets are never fetched while opening: they wait for the user as pending assets.
    const QDomNodeList links = dom.elementsByTagName(QStringLiteral("link"));
    for ( int i = 0; i < links.count(); i++ )
    {
        const QDomElement link = links.at(i).toElement();
        if ( link.attribute(QStringLiteral("rel")) == QLatin1String("stylesheet") &&
             !link.attribute(QStringLiteral("href")).isEmpty() )
            document->add_pending_asset(QString(), QUrl(link.attribute(QStringLiteral("href"))));
    }

    parse_css();
    parse_assets();
    parse_metadata();

    model::Layer* layer = add_layer(&main_composition->shapes);
    set_viewbox_matrix(layer->transform.get(), root_transform);

    QString name = attr(root, QStringLiteral("sodipodi"), QStringLiteral("docname"));
    if ( name.isEmpty() )
        name = root.attribute(QStringLiteral("id"));
    if ( name.isEmpty() )
        name = layer->type_name_human();
    layer->name.set(name);

    Style default_style;
    default_style.map[QStringLiteral("fill")] = QStringLiteral("black");
    const Style root_style = parse_style(root, default_style);
    root_em = root_style.font_size;
    // A clip path on the root clips the whole drawing.
    ShapeList* content = &layer->shapes;
    const QDomElement root_clip = clip_path_of(root);
    if ( !root_clip.isNull() )
    {
        model::Layer* clipped = add_layer(&layer->shapes);
        clipped->mask->mask.set(model::MaskSettings::Alpha);
        fill_mask_layer(add_layer(&clipped->shapes), root_clip, true);
        content = &static_cast<model::Group*>(
                       clipped->shapes.insert(std::make_unique<model::Group>(document)))
                       ->shapes;
    }
    // The root's own transform moves the drawing inside its view box.
    if ( root.hasAttribute(QStringLiteral("transform")) )
    {
        auto moved =
            static_cast<model::Group*>(content->insert(std::make_unique<model::Group>(document)));
        parse_transform(root, moved, moved->transform.get());
        content = &moved->shapes;
    }
    parse_children({root, content, &root_style, false});
    finish_skews(0);

    main_composition->name.set(attr(root, QStringLiteral("sodipodi"), QStringLiteral("docname")));
}

bool SvgParser::Private::may_release_children(const QDomElement& parent) const
{
    // A reference shows the element it names again, with everything below it: what lies
    // inside an element with an id, or is read for a reference, stays.
    if ( !use_stack_.isEmpty() || keep_read_elements_ )
        return false;
    for ( QDomNode node = parent; node.isElement(); node = node.parentNode() )
        if ( node.toElement().hasAttribute(QStringLiteral("id")) )
            return false;
    return true;
}

void SvgParser::Private::parse_shape(const ParseFuncArgs& args)
{
    // Limits first, so hostile input cannot exhaust the stack or memory.
    const bool too_many =
        processed - expanded_ >= max_elements || expanded_ >= max_expanded_elements;
    if ( depth_ >= utils::limits::max_depth || too_many )
    {
        if ( !limit_warned_ )
        {
            limit_warned_ = true;
            warning(depth_ >= utils::limits::max_depth
                        ? tr("Elements nested deeper than %1 levels were left out")
                              .arg(utils::limits::max_depth)
                        : tr("More than %1 elements: the rest of the drawing was left out")
                              .arg(expanded_ >= max_expanded_elements ? max_expanded_elements
                                                                      : max_elements));
        }
        return;
    }
    // Only elements of SVG are drawn (or of no namespace at all, as hand-written files are).
    const QString space = args.element.namespaceURI();
    if ( !space.isEmpty() && space != detail::xmlns.at(QStringLiteral("svg")) )
        return;
    if ( !conditions_hold(args.element) )
        return;
    depth_++;
    const double outer_em = em;
    Style own = parse_style(args.element, *args.parent_style);
    if ( clip_mode_ && !clips_with(args.element, own) )
    {
        depth_--;
        return;
    }
    em = own.font_size;
    note_unsupported(args.element, own);
    const std::size_t skews_before = pending_skew_.size();
    if ( !handle_mask(args) )
    {
        shape_style_ = ShapeStyle{args.element, args.parent_style, clip_mode_, std::move(own)};
        parse_shape_impl(args);
        shape_style_.reset();
    }
    finish_skews(skews_before);
    em = outer_em;
    depth_--;
}

const QSet<QString>& SvgParser::Private::clip_shape_tags()
{
    static const QSet<QString> tags = {QStringLiteral("rect"),     QStringLiteral("circle"),
                                       QStringLiteral("ellipse"),  QStringLiteral("line"),
                                       QStringLiteral("polyline"), QStringLiteral("polygon"),
                                       QStringLiteral("path"),     QStringLiteral("text")};
    return tags;
}

bool SvgParser::Private::clips_with(const QDomElement& element, const Style& style)
{
    // A clip path is made of shapes, text and references to them that are shown: a group or
    // a hidden shape in it clips nothing, and a reference shows no more than a shape would.
    const QString visibility = style.get(QStringLiteral("visibility"));
    return (clip_shape_tags().contains(element.tagName()) ||
            element.tagName() == QLatin1String("use")) &&
           style.get(QStringLiteral("display")) != QLatin1String("none") &&
           visibility != QLatin1String("hidden") && visibility != QLatin1String("collapse");
}

bool SvgParser::Private::conditions_hold(const QDomElement& element) const
{
    // Extensions are never supported; an empty list fails too.
    if ( element.hasAttribute(QStringLiteral("requiredExtensions")) )
        return false;
    if ( element.hasAttribute(QStringLiteral("systemLanguage")) )
    {
        QString language = QLocale::system().name().section(u'_', 0, 0);
        if ( language.isEmpty() || language == QLatin1String("C") )
            language = QStringLiteral("en");
        bool any = false;
        for ( const QString& tag :
              element.attribute(QStringLiteral("systemLanguage")).split(u',', Qt::SkipEmptyParts) )
            if ( tag.trimmed().section(u'-', 0, 0).compare(language, Qt::CaseInsensitive) == 0 )
                any = true;
        if ( !any )
            return false;
    }
    return true;
}

void SvgParser::Private::note_unsupported(const QDomElement& element, const Style& style)
{
    // Every element passes here: the names are made once.
    static const QString marker_start = QStringLiteral("marker-start");
    static const QString marker_mid = QStringLiteral("marker-mid");
    static const QString marker_end = QStringLiteral("marker-end");
    static const QString marker = QStringLiteral("marker");
    static const QString filter = QStringLiteral("filter");
    static const QString blend = QStringLiteral("mix-blend-mode");
    static const QString origin = QStringLiteral("transform-origin");
    static const QString paints[] = {QStringLiteral("fill"), QStringLiteral("stroke")};
    auto set = [&](const QString& name) {
        const QString value = style.get(name);
        return !value.isEmpty() && value != QLatin1String("none") &&
               value != QLatin1String("normal");
    };
    if ( set(marker_start) || set(marker_mid) || set(marker_end) || set(marker) )
        warn_unsupported(marker);
    if ( set(filter) )
        warn_unsupported(filter);
    if ( set(blend) )
        warn_unsupported(blend);
    if ( element.hasAttribute(origin) || style.map.count(origin) )
        warn_unsupported(origin);
    for ( const QString& paint : paints )
    {
        const QString value = style.get(paint);
        if ( value.startsWith(QLatin1String("context-")) )
            warn_unsupported(QStringLiteral("context-fill` and `context-stroke"));
    }
    if ( text_tags().contains(element.tagName()) )
        note_left_out_text(element, style);
    note_left_out_animations(element);
}

void SvgParser::Private::warn_unsupported(const QString& feature)
{
    warn_once(feature, tr("`%1` is not supported: it was left out of the drawing").arg(feature));
}

void SvgParser::Private::warn_once(const QString& kind, const QString& message)
{
    if ( unsupported_warned_.contains(kind) )
        return;
    unsupported_warned_.insert(kind);
    warning(message);
}

void SvgParser::Private::parse_shape_impl(const ParseFuncArgs& args)
{
    auto it = shape_parsers.find(args.element.tagName());
    if ( it == shape_parsers.end() )
        return;
    processed++;
    if ( !use_stack_.isEmpty() )
        expanded_++;
    if ( io && processed % 10 == 0 )
        emit io->progress(processed);
    (this->*(it->second))(args);
}

void SvgParser::Private::parseshape_switch(const ParseFuncArgs& args)
{
    // Only the first child that would be drawn, and whose conditions hold, is.
    for ( QDomElement child = args.element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
    {
        const QString space = child.namespaceURI();
        if ( !shape_parsers.count(child.tagName()) ||
             (!space.isEmpty() && space != detail::xmlns.at(QStringLiteral("svg"))) ||
             !conditions_hold(child) )
            continue;
        Style style;
        model::Group* group = add_styled_group(args, style);
        parse_shape({child, &group->shapes, &style, true});
        parse_transform(args.element, group, group->transform.get());
        return;
    }
}

QTransform SvgParser::Private::viewbox_transform(const QDomElement& element, const QRectF& rect,
                                                 QRectF* user_box) const
{
    *user_box = QRectF(QPointF(), rect.size());
    const QStringList parts = element.attribute(QStringLiteral("viewBox"))
                                  .split(detail::AnimateParser::separator, Qt::SkipEmptyParts);
    if ( parts.size() != 4 )
        return QTransform::fromTranslate(rect.x(), rect.y());
    const QRectF box(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(),
                     parts[3].toDouble());
    if ( box.width() <= 0 || box.height() <= 0 )
        return QTransform::fromTranslate(rect.x(), rect.y());
    const QTransform mapped =
        aspect_transform(box, rect, element.attribute(QStringLiteral("preserveAspectRatio")));
    // A view box that maps to no finite place (inf 0 200 200, say) is left out.
    if ( !model::within_reach(box, std::numeric_limits<double>::max()) || !model::finite(mapped) )
    {
        warning(QCoreApplication::translate("SvgParser", "View box %1 is out of range")
                    .arg(element.attribute(QStringLiteral("viewBox"))));
        return QTransform::fromTranslate(rect.x(), rect.y());
    }
    *user_box = box;
    return mapped;
}

QTransform SvgParser::Private::aspect_transform(const QRectF& box, const QRectF& rect,
                                                const QString& aspect)
{
    QStringList words = aspect.simplified().split(u' ', Qt::SkipEmptyParts);
    if ( !words.isEmpty() && words[0] == QLatin1String("defer") )
        words.removeFirst();
    const QString align = words.isEmpty() ? QStringLiteral("xMidYMid") : words[0];
    const bool slice = words.size() > 1 && words[1] == QLatin1String("slice");
    double sx = rect.width() / box.width();
    double sy = rect.height() / box.height();
    double tx = rect.x();
    double ty = rect.y();
    if ( align != QLatin1String("none") )
    {
        const double scale = slice ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = scale;
        const double spare_x = rect.width() - box.width() * scale;
        const double spare_y = rect.height() - box.height() * scale;
        if ( align.contains(QLatin1String("xMid")) )
            tx += spare_x / 2;
        else if ( align.contains(QLatin1String("xMax")) )
            tx += spare_x;
        if ( align.contains(QLatin1String("YMid")) )
            ty += spare_y / 2;
        else if ( align.contains(QLatin1String("YMax")) )
            ty += spare_y;
    }
    return QTransform(sx, 0, 0, sy, tx - box.x() * sx, ty - box.y() * sy);
}

void SvgParser::Private::set_viewbox_matrix(model::Transform* transform, const QTransform& matrix)
{
    // Scale and offset only: the anchor stays at the origin.
    transform->anchor_point.set(QPointF());
    transform->position.set(QPointF(matrix.dx(), matrix.dy()));
    transform->scale.set(QVector2D(detail::to_float(matrix.m11()), detail::to_float(matrix.m22())));
    transform->rotation.set(0);
}

void SvgParser::Private::add_viewport(const ParseFuncArgs& args, const QDomElement& content,
                                      const QRectF& rect, Style& style)
{
    // A viewport without area shows nothing.
    if ( rect.width() <= 0 || rect.height() <= 0 )
        return;
    QRectF user_box;
    const QTransform matrix = viewbox_transform(content, rect, &user_box);
    const QString overflow = style.get(QStringLiteral("overflow"), QStringLiteral("hidden"));
    const bool clip = overflow != QLatin1String("visible") && overflow != QLatin1String("auto");
    style.map.erase(QStringLiteral("overflow"));

    ShapeList* parent = clip ? clipped_to(args.shape_parent, rect) : args.shape_parent;
    auto group =
        static_cast<model::Group*>(parent->insert(std::make_unique<model::Group>(document)));
    set_viewbox_matrix(group->transform.get(), matrix);
    const QSizeF outer = viewport;
    const QPointF outer_origin = viewport_origin;
    viewport = user_box.size();
    viewport_origin = user_box.topLeft();
    parse_children({content, &group->shapes, &style, true});
    viewport = outer;
    viewport_origin = outer_origin;
}

SvgParser::Private::ShapeList* SvgParser::Private::clipped_to(ShapeList* parent, const QRectF& rect)
{
    model::Layer* layer = add_layer(parent);
    layer->mask->mask.set(model::MaskSettings::Alpha);
    model::Layer* mask = add_layer(&layer->shapes);
    // A styler paints the shapes that follow it.
    mask->shapes.insert(std::make_unique<model::Fill>(document));
    auto box = std::make_unique<model::Rect>(document);
    box->position.set(rect.center());
    box->size.set(rect.size());
    mask->shapes.insert(std::move(box));
    return &layer->shapes;
}

model::Group* SvgParser::Private::add_styled_group(const ParseFuncArgs& args, Style& style)
{
    style = parse_style(args.element, *args.parent_style);
    auto group = static_cast<model::Group*>(
        args.shape_parent->insert(std::make_unique<model::Group>(document)));
    apply_common_style(group, args.element, style);
    set_name(group, args.element);
    style.map.erase(QStringLiteral("opacity"));
    return group;
}

void SvgParser::Private::parseshape_svg(const ParseFuncArgs& args)
{
    Style style;
    model::Group* group = add_styled_group(args, style);
    add_viewport({args.element, &group->shapes, &style, true}, args.element,
                 viewport_rect(args.element, {}), style);
}

QRectF SvgParser::Private::viewport_rect(const QDomElement& element, const QDomElement& use) const
{
    const bool symbol = element.tagName() == QLatin1String("symbol");
    auto length = [&](const QString& name) {
        // A size on the `use` wins over the element's own; a negative one counts as not given.
        // A symbol's own place and size are not read, as the file's readers do not read them.
        for ( const QDomElement& source : {use, symbol ? QDomElement() : element} )
        {
            if ( source.isNull() || !source.hasAttribute(name) )
                continue;
            const double value = len_attr(source, name);
            if ( value >= 0 )
                return value;
        }
        return viewport_length(name, QStringLiteral("100%"));
    };
    const double x = symbol ? 0 : len_attr(element, QStringLiteral("x"));
    const double y = symbol ? 0 : len_attr(element, QStringLiteral("y"));
    return QRectF(x, y, length(QStringLiteral("width")), length(QStringLiteral("height")));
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
            if ( !args.in_group && attr(args.element, QStringLiteral("inkscape"),
                                        QStringLiteral("groupmode")) == QLatin1String("layer") )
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
    parse_g_common({args.element, &layer->shapes, &style, false}, layer, layer->transform.get(),
                   style);
}

void SvgParser::Private::parse_g_to_shape(const ParseFuncArgs& args)
{
    Style style = parse_style(args.element, *args.parent_style);
    auto group = static_cast<model::Group*>(
        args.shape_parent->insert(std::make_unique<model::Group>(document)));
    parse_g_common({args.element, &group->shapes, &style, true}, group, group->transform.get(),
                   style);
}

void SvgParser::Private::parse_g_common(const ParseFuncArgs& args, model::Group* group,
                                        model::Transform* transform, Style& style)
{
    apply_common_style(group, args.element, style);
    const auto& animations = animations_of(args.element);
    detail::copy_keyframes(animations.single(QStringLiteral("opacity")), group->opacity,
                           [](const io::detail::ValueVariant& v) {
                               return detail::to_float(detail::first_number(v));
                           });
    display_to_opacity(group, animations, group->opacity, &style);
    set_name(group, args.element);
    style.map.erase(QStringLiteral("opacity"));
    // A transform set on a full group is told to every node below it: set it first, unless
    // it needs the group's bounds.
    const bool needs_bounds =
        has_attr(args.element, QStringLiteral("inkscape"), QStringLiteral("transform-center-x"));
    if ( !needs_bounds )
        parse_transform(args.element, group, transform);
    parse_children(args);
    if ( needs_bounds )
        parse_transform(args.element, group, transform);
}

SvgParser::Private::Style SvgParser::Private::shape_style(const ParseFuncArgs& args)
{
    // An element read inside this one's reading took the place of its style.
    if ( !shape_style_ || shape_style_->element != args.element ||
         shape_style_->parent != args.parent_style || shape_style_->clip_mode != clip_mode_ )
        return parse_style(args.element, *args.parent_style);
    Style style = std::move(shape_style_->style);
    shape_style_.reset();
    return style;
}

const detail::AnimateParser::AnimatedProperties&
SvgParser::Private::animations_of(const QDomElement& element)
{
    if ( animated_element_.isNull() || animated_element_ != element )
    {
        animated_ = animate_parser.parse_animated_properties(element);
        animated_element_ = element;
    }
    return animated_;
}

std::vector<io::detail::PropertyKeyframe>
SvgParser::Private::paint_keyframes(const QDomElement& element, const QString& attribute)
{
    std::vector<io::detail::PropertyKeyframe> keyframes = animations_of(element).single(attribute);
    // Outside a text there is nothing to inherit: the element's own value need not be sought,
    // which walks its attributes, the style sheets and its style for each paint of each shape.
    if ( !keyframes.empty() || text_scopes_.empty() || !own_value(element, attribute).isEmpty() )
        return keyframes;
    for ( auto it = text_scopes_.rbegin(); it != text_scopes_.rend(); ++it )
    {
        if ( (*it)->element == element )
            continue;
        keyframes = (*it)->single(attribute);
        if ( !keyframes.empty() || !own_value((*it)->element, attribute).isEmpty() )
            break;
    }
    return keyframes;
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
    keep_read_elements_ =
        std::any_of(css_blocks.begin(), css_blocks.end(), [](const detail::CssStyleBlock& block) {
            return block.selector.reads_siblings();
        });
}

void SvgParser::Private::parse_defs(const QDomElement& defs)
{
    for ( QDomElement child = defs.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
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
    if ( dom.elementsByTagNameNS(detail::xmlns.at(QStringLiteral("cc")), QStringLiteral("Work"))
             .isEmpty() )
        return;
    const QDomElement work =
        query_element({QStringLiteral("metadata"), QStringLiteral("RDF"), QStringLiteral("Work")},
                      dom.documentElement());
    auto& info = document->info();
    info.author =
        query_element({QStringLiteral("creator"), QStringLiteral("Agent"), QStringLiteral("title")},
                      work)
            .text();
    info.description = query_element({QStringLiteral("description")}, work).text();
    const QDomElement bag = query_element({QStringLiteral("subject"), QStringLiteral("Bag")}, work);
    for ( QDomElement li = bag.firstChildElement(QStringLiteral("li")); !li.isNull();
          li = li.nextSiblingElement(QStringLiteral("li")) )
        info.keywords.push_back(li.text());
}

bool SvgParser::Private::parse_star(const ParseFuncArgs& args)
{
    const QDomElement& element = args.element;
    auto sodipodi = [&](const char* name) {
        return attr(element, QStringLiteral("sodipodi"), QString::fromLatin1(name));
    };
    if ( sodipodi("type") != QLatin1String("star") )
        return false;
    if ( attr(element, QStringLiteral("inkscape"), QStringLiteral("randomized"),
              QStringLiteral("0"))
                 .toDouble() != 0 ||
         attr(element, QStringLiteral("inkscape"), QStringLiteral("rounded"), QStringLiteral("0"))
                 .toDouble() != 0 )
        return false;
    auto star = std::make_unique<model::PolyStar>(document);
    star->points.set(sodipodi("sides").toInt());
    star->type.set(attr(element, QStringLiteral("inkscape"), QStringLiteral("flatsided")) ==
                           QLatin1String("true")
                       ? model::PolyStar::Polygon
                       : model::PolyStar::Star);
    star->position.set(QPointF(sodipodi("cx").toDouble(), sodipodi("cy").toDouble()));
    star->outer_radius.set(detail::to_float(sodipodi("r1").toDouble()));
    star->inner_radius.set(detail::to_float(sodipodi("r2").toDouble()));
    star->angle.set(detail::to_float(sodipodi("arg1").toDouble() * 180 / M_PI + 90));
    std::vector<std::unique_ptr<model::ShapeElement>> shapes;
    shapes.push_back(std::move(star));
    add_shapes(args, std::move(shapes));
    return true;
}

QDomElement SvgParser::Private::referenced_by(const QDomElement& element, const QString& property,
                                              const QString& tag)
{
    const QRegularExpressionMatch match = url_re.match(own_value(element, property));
    if ( !match.hasMatch() )
        return {};
    const QString id = match.captured(1).mid(1);
    const QDomElement found = element_by_id(id);
    if ( found.tagName() != tag || use_stack_.contains(id) )
        return {};
    return found;
}

QDomElement SvgParser::Private::clip_path_of(const QDomElement& element)
{
    return referenced_by(element, QStringLiteral("clip-path"), QStringLiteral("clipPath"));
}

QDomElement SvgParser::Private::mask_of(const QDomElement& element)
{
    return referenced_by(element, QStringLiteral("mask"), QStringLiteral("mask"));
}

bool SvgParser::Private::luminance_to_alpha(model::Layer* layer, const QDomElement& mask)
{
    // Unless it says otherwise, a mask covers by the luminance of what it paints.
    if ( mask.attribute(QStringLiteral("mask-type")) == QLatin1String("alpha") )
        return true;
    return detail::luminance_to_alpha(layer, [this](ShapeList* list) { return add_layer(list); });
}

void SvgParser::Private::fill_mask_layer(model::Layer* layer, const QDomElement& mask, bool clip)
{
    // The mask's own style comes from where it is written, not from what it masks. A clip
    // path draws its children's shapes only, so display does not hide the clip path itself.
    Style mask_style = parse_style(mask, ancestor_style(mask));
    mask_style.map.erase(QStringLiteral("opacity"));
    mask_style.map.erase(QStringLiteral("display"));
    ShapeList* content = &layer->shapes;
    // A clip path clipped itself shows only where both clip; a mask masked itself paints
    // through that mask.
    const QDomElement outer = clip ? clip_path_of(mask) : mask_of(mask);
    if ( !outer.isNull() )
    {
        layer->mask->mask.set(model::MaskSettings::Alpha);
        use_stack_.push_back(outer.attribute(QStringLiteral("id")));
        model::Layer* outer_layer = add_layer(&layer->shapes);
        fill_mask_layer(outer_layer, outer, clip);
        if ( !clip && !luminance_to_alpha(outer_layer, outer) )
            warn_unsupported(QStringLiteral("mask"));
        use_stack_.pop_back();
        content = &static_cast<model::Group*>(
                       layer->shapes.insert(std::make_unique<model::Group>(document)))
                       ->shapes;
    }
    clip_mode_ += clip;
    parse_children({mask, content, &mask_style, true});
    clip_mode_ -= clip;
    parse_transform(mask, layer, layer->transform.get());
}

namespace {

/// Adds the geometry of an element to out, leaving out the elements not displayed.
void add_displayed(const model::ShapeElement* element, math::bezier::MultiBezier& out,
                   const QTransform& transform, const QSet<const model::VisualNode*>& undisplayed)
{
    if ( !element->visible.get() && undisplayed.contains(element) )
        return;
    const auto group = qobject_cast<const model::Group*>(element);
    if ( !group )
    {
        element->add_shapes(0, out, transform);
        return;
    }
    // As a group gives its shapes: those up to the first modifier.
    const QTransform matrix = group->local_transform_matrix(0) * transform;
    for ( const model::ShapeElement* child : group->shapes )
    {
        add_displayed(child, out, matrix, undisplayed);
        if ( child->node_kind() == model::VisualNode::NodeKind::Modifier )
            break;
    }
}

/// The box of an element's geometry, without its strokes, as box units count against it:
/// what is not displayed has no box, where what is only hidden keeps it.
QRectF geometry_box(const model::ShapeElement* element,
                    const QSet<const model::VisualNode*>& undisplayed)
{
    math::bezier::MultiBezier geometry;
    add_displayed(element, geometry, QTransform(), undisplayed);
    return geometry.bounding_box();
}

/// The content of a luminance mask written as an inverted one (a white page with the content
/// blackened over it, as the writer makes it); null for any other mask.
QDomElement inverted_mask_content(const QDomElement& mask)
{
    const QDomElement page = mask.firstChildElement(QStringLiteral("rect"));
    const QDomElement content = page.nextSiblingElement();
    if ( page.attribute(QStringLiteral("fill")) != QLatin1String("#ffffff") ||
         page.attribute(QStringLiteral("width")) != QLatin1String("200000") ||
         page.attribute(QStringLiteral("height")) != QLatin1String("200000") ||
         content.tagName() != QLatin1String("g") ||
         content.attribute(QStringLiteral("class")) != QLatin1String("inverted") ||
         !content.nextSiblingElement().isNull() )
        return {};
    return content;
}

} // namespace

bool SvgParser::Private::handle_mask(const ParseFuncArgs& args)
{
    QString reference = own_value(args.element, QStringLiteral("clip-path"));
    bool clip = true;
    if ( reference.isEmpty() || reference == QLatin1String("none") )
    {
        // A clip path takes the geometry of its children alone: their masks show nothing.
        if ( clip_mode_ > 0 )
            return false;
        reference = own_value(args.element, QStringLiteral("mask"));
        clip = false;
    }
    if ( reference.isEmpty() )
        return false;
    const QRegularExpressionMatch match = url_re.match(reference);
    // A clip path can also be a shape laid on a box of the element.
    static const QRegularExpression basic_shape(QStringLiteral(
        R"(^\s*(?:([a-z-]+)\s+)?(circle|ellipse|inset|polygon)\(([^()]*)\)\s*([a-z-]+)?\s*$)"));
    const QRegularExpressionMatch shape =
        clip && !match.hasMatch() ? basic_shape.match(reference) : QRegularExpressionMatch();
    // A shape that cannot be made leaves the element unclipped, as any bad value of it does.
    if ( !match.hasMatch() &&
         (!shape.hasMatch() ||
          basic_shape_clip(shape.captured(2), shape.captured(3), QRectF(0, 0, 1, 1), {}).isNull()) )
        return false;
    const QString id = match.captured(1).mid(1);
    const QDomElement mask = shape.hasMatch() ? QDomElement() : element_by_id(id);
    if ( !shape.hasMatch() &&
         (mask.isNull() || use_stack_.contains(id) ||
          mask.tagName() != (clip ? QLatin1String("clipPath") : QLatin1String("mask"))) )
        return false;
    // Unless it says otherwise, a mask covers by the luminance of what it paints.
    const bool luminance =
        !clip && mask.attribute(QStringLiteral("mask-type")) != QLatin1String("alpha");

    const Style style = parse_style(args.element, *args.parent_style);
    model::Layer* layer = add_layer(args.shape_parent);
    apply_common_style(layer, args.element, style);
    set_name(layer, args.element);
    layer->mask->mask.set(model::MaskSettings::Alpha);

    // The element is imported again inside the layer without what the layer now carries. A
    // copy is changed, not the document, so later references still see the whole element.
    QDomElement holder = dom.createElement(QStringLiteral("g"));
    holder.setAttribute(QStringLiteral("transform"),
                        args.element.attribute(QStringLiteral("transform")));
    QDomElement inner = args.element.cloneNode(true).toElement();
    inner.removeAttribute(QStringLiteral("style"));
    inner.removeAttribute(QStringLiteral("transform"));
    for ( const QString& name : css_atrrs )
        inner.removeAttribute(name);

    model::Layer* mask_layer = add_layer(&layer->shapes);
    if ( !shape.hasMatch() )
    {
        use_stack_.push_back(id);
        // The form this program writes an inverted mask in reads back as one.
        const QDomElement cut_out = luminance ? inverted_mask_content(mask) : QDomElement();
        if ( !cut_out.isNull() )
        {
            layer->mask->inverted.set(true);
            fill_mask_layer(mask_layer, cut_out, clip);
        }
        else
        {
            fill_mask_layer(mask_layer, mask, clip);
        }
        use_stack_.pop_back();
        // What fills and gradients paint turns into the alpha it covers by; other content
        // still covers by its alpha alone.
        if ( cut_out.isNull() && luminance && !luminance_to_alpha(mask_layer, mask) )
            warn_unsupported(QStringLiteral("mask"));
    }

    // The layer carries the element's opacity: the copy inside must not take it again.
    Style inner_style = style;
    inner_style.map.erase(QStringLiteral("opacity"));
    parse_shape_impl({inner, &layer->shapes, &inner_style, false});
    if ( shape.hasMatch() )
    {
        if ( layer->shapes.size() > 1 )
        {
            // The box the shape is laid on: the geometry's own, or with its stroke around it.
            QRectF box = geometry_box(layer->shapes[1], undisplayed_);
            const QString box_name =
                shape.captured(1).isEmpty() ? shape.captured(4) : shape.captured(1);
            if ( box_name == QLatin1String("view-box") )
            {
                box = QRectF(viewport_origin, viewport.width() >= 0 ? viewport : size);
            }
            else if ( box_name != QLatin1String("fill-box") &&
                      box_name != QLatin1String("content-box") &&
                      box_name != QLatin1String("padding-box") &&
                      style.get(QStringLiteral("stroke"), QStringLiteral("none")) !=
                          QLatin1String("none") )
            {
                const double half = viewport_length(QStringLiteral("stroke-width"),
                                                    style.get(QStringLiteral("stroke-width"),
                                                              QStringLiteral("1"))) /
                                    2;
                box.adjust(-half, -half, half, half);
            }
            fill_mask_layer(mask_layer,
                            basic_shape_clip(shape.captured(2), shape.captured(3), box,
                                             style.get(QStringLiteral("clip-rule"))),
                            true);
        }
        parse_transform(holder, layer, layer->transform.get());
        return true;
    }
    const QString units =
        mask.attribute(clip ? QStringLiteral("clipPathUnits") : QStringLiteral("maskContentUnits"));
    if ( !clip && units != QLatin1String("objectBoundingBox") && layer->shapes.size() > 1 )
        clip_to_mask_region(mask, mask_layer, geometry_box(layer->shapes[1], undisplayed_));
    if ( units == QLatin1String("objectBoundingBox") && layer->shapes.size() > 1 )
    {
        const QRectF box = geometry_box(layer->shapes[1], undisplayed_);
        const QTransform place(box.width(), 0, 0, box.height(), box.x(), box.y());
        // The clip path's own transform works in the user space of what it clips, around
        // the box its content is laid in.
        detail::set_matrix_about_anchor(mask_layer->transform.get(),
                                        place * mask_layer->transform->transform_matrix(0));
    }
    parse_transform(holder, layer, layer->transform.get());
    return true;
}

void SvgParser::Private::clip_to_mask_region(const QDomElement& mask, model::Layer* mask_layer,
                                             const QRectF& box)
{
    // The region a mask leaves out by default reaches a tenth of the box around it, which
    // what it masks rarely does: only a region the file gives is clipped to.
    const QStringList names{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                            QStringLiteral("height")};
    if ( std::none_of(names.begin(), names.end(),
                      [&](const QString& name) { return mask.hasAttribute(name); }) )
        return;
    const bool user =
        mask.attribute(QStringLiteral("maskUnits")) == QLatin1String("userSpaceOnUse");
    const QRectF frame = user ? QRectF(QPointF(), viewport.width() >= 0 ? viewport : size) : box;
    // Percentages and box fractions are of the frame's extent along the same axis.
    const auto length = [&](const QString& name, double fallback, double extent) {
        const QString text = mask.attribute(name).trimmed();
        if ( text.isEmpty() )
            return fallback * extent;
        if ( text.endsWith(u'%') )
            return text.chopped(1).toDouble() / 100 * extent;
        return user ? parse_unit(text) : text.toDouble() * extent;
    };
    const QRectF region(QPointF((user ? 0 : frame.x()) + length(names[0], -0.1, frame.width()),
                                (user ? 0 : frame.y()) + length(names[1], -0.1, frame.height())),
                        QSizeF(std::max(0.0, length(names[2], 1.2, frame.width())),
                               std::max(0.0, length(names[3], 1.2, frame.height()))));
    // A mask masked itself keeps that mask first.
    const int kept = mask_layer->mask->mask.get() == model::MaskSettings::NoMask ? 0 : 1;
    std::vector<std::unique_ptr<model::ShapeElement>> content =
        model::take_shapes(mask_layer->shapes, kept);
    ShapeList* inside = clipped_to(&mask_layer->shapes, region);
    for ( auto& element : content )
        inside->insert(std::move(element));
}

QDomElement SvgParser::Private::basic_shape_clip(const QString& function, const QString& arguments,
                                                 const QRectF& box, const QString& clip_rule)
{
    // A length is a percentage of reference, else a length in user units.
    auto length = [this](const QString& text, double reference) {
        if ( text.endsWith(u'%') )
            return text.chopped(1).toDouble() / 100 * reference;
        return parse_unit(text);
    };
    // A position, "at" one or two words, within the box.
    auto position = [&](QStringList words) {
        static const QMap<QString, QString> keywords = {
            {QStringLiteral("left"), QStringLiteral("0%")},
            {QStringLiteral("top"), QStringLiteral("0%")},
            {QStringLiteral("center"), QStringLiteral("50%")},
            {QStringLiteral("right"), QStringLiteral("100%")},
            {QStringLiteral("bottom"), QStringLiteral("100%")},
        };
        auto vertical = [](const QString& word) {
            return word == QLatin1String("top") || word == QLatin1String("bottom");
        };
        if ( words.isEmpty() )
            words = {QStringLiteral("center"), QStringLiteral("center")};
        if ( words.size() == 1 )
            words = vertical(words[0]) ? QStringList{QStringLiteral("center"), words[0]}
                                       : QStringList{words[0], QStringLiteral("center")};
        if ( vertical(words[0]) || words[1] == QLatin1String("left") ||
             words[1] == QLatin1String("right") )
            std::swap(words[0], words[1]);
        return QPointF(box.left() + length(keywords.value(words[0], words[0]), box.width()),
                       box.top() + length(keywords.value(words[1], words[1]), box.height()));
    };
    // A radius against the distances from the centre to the sides, or a length.
    auto radius = [&](const QString& text, double reference,
                      std::initializer_list<double> side_distances) {
        if ( text.isEmpty() || text == QLatin1String("closest-side") )
            return std::min(side_distances);
        if ( text == QLatin1String("farthest-side") )
            return std::max(side_distances);
        return length(text, reference);
    };
    QDomElement outline;
    const QString text = arguments.simplified();
    // The words before and after a keyword that parts the arguments, such as "at".
    auto parted = [&text](const char* keyword) {
        QStringList before = text.split(u' ', Qt::SkipEmptyParts);
        const qsizetype at = before.indexOf(QLatin1String(keyword));
        QStringList after = at < 0 ? QStringList() : before.mid(at + 1);
        if ( at >= 0 )
            before = before.mid(0, at);
        return std::pair{before, after};
    };
    if ( function == QLatin1String("polygon") )
    {
        QStringList points = text.split(u',', Qt::SkipEmptyParts);
        QString rule = clip_rule;
        if ( !points.isEmpty() && (points[0].trimmed() == QLatin1String("evenodd") ||
                                   points[0].trimmed() == QLatin1String("nonzero")) )
            rule = points.takeFirst().trimmed();
        QString list;
        for ( const QString& point : points )
        {
            const QStringList xy = point.split(u' ', Qt::SkipEmptyParts);
            if ( xy.size() != 2 )
                return {};
            list += QStringLiteral("%1,%2 ")
                        .arg(box.left() + length(xy[0], box.width()))
                        .arg(box.top() + length(xy[1], box.height()));
        }
        outline = dom.createElement(QStringLiteral("polygon"));
        outline.setAttribute(QStringLiteral("points"), list);
        outline.setAttribute(QStringLiteral("clip-rule"), rule);
    }
    else if ( function == QLatin1String("inset") )
    {
        auto [sides, radii] = parted("round");
        if ( sides.isEmpty() || sides.size() > 4 )
            return {};
        // As margins: top, right, bottom, left, each missing one the same as its opposite.
        while ( sides.size() < 4 )
            sides.push_back(sides[sides.size() == 3 ? 1 : 0]);
        const double top = length(sides[0], box.height());
        const double right = length(sides[1], box.width());
        const double bottom = length(sides[2], box.height());
        const double left = length(sides[3], box.width());
        outline = dom.createElement(QStringLiteral("rect"));
        outline.setAttribute(QStringLiteral("x"), box.left() + left);
        outline.setAttribute(QStringLiteral("y"), box.top() + top);
        outline.setAttribute(QStringLiteral("width"), std::max(0.0, box.width() - left - right));
        outline.setAttribute(QStringLiteral("height"), std::max(0.0, box.height() - top - bottom));
        if ( !radii.isEmpty() )
            outline.setAttribute(QStringLiteral("rx"), length(radii[0], box.width()));
    }
    else
    {
        const auto [radii, at] = parted("at");
        if ( at.size() > 2 )
            return {};
        const QPointF centre = position(at);
        const double dx[] = {centre.x() - box.left(), box.right() - centre.x()};
        const double dy[] = {centre.y() - box.top(), box.bottom() - centre.y()};
        outline = dom.createElement(QStringLiteral("ellipse"));
        outline.setAttribute(QStringLiteral("cx"), centre.x());
        outline.setAttribute(QStringLiteral("cy"), centre.y());
        if ( function == QLatin1String("circle") )
        {
            if ( radii.size() > 1 )
                return {};
            const double r =
                radius(radii.value(0), std::hypot(box.width(), box.height()) / std::sqrt(2.0),
                       {dx[0], dx[1], dy[0], dy[1]});
            outline.setAttribute(QStringLiteral("rx"), r);
            outline.setAttribute(QStringLiteral("ry"), r);
        }
        else
        {
            if ( radii.size() == 1 || radii.size() > 2 )
                return {};
            outline.setAttribute(QStringLiteral("rx"),
                                 radius(radii.value(0), box.width(), {dx[0], dx[1]}));
            outline.setAttribute(QStringLiteral("ry"),
                                 radius(radii.value(1), box.height(), {dy[0], dy[1]}));
        }
    }
    QDomElement clip = dom.createElement(QStringLiteral("clipPath"));
    clip.appendChild(outline);
    return clip;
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
    // A use inside what it shows would show itself without end: it is invalid.
    bool inside_target = false;
    for ( QDomNode node = args.element.parentNode(); node.isElement() && !inside_target;
          node = node.parentNode() )
        inside_target = node == target;
    if ( use_stack_.contains(id) || inside_target )
    {
        warning(tr("`use` cycle through %1 was cut").arg(href));
        return;
    }

    // In a clip path a reference shows a shape or a text itself, never a symbol or a group.
    if ( clip_mode_ && !clip_shape_tags().contains(target.tagName()) )
        return;

    Style style;
    model::Group* group = add_styled_group(args, style);

    // Placed before its content is read, so the change is not told to every copied node.
    parse_transform(args.element, group, group->transform.get());
    const QPointF offset(len_attr(args.element, QStringLiteral("x")),
                         len_attr(args.element, QStringLiteral("y")));
    ShapeList* content = &group->shapes;
    const model::Transform* own = group->transform.get();
    if ( own->position.animated() || own->rotation.animated() || own->scale.animated() ||
         own->anchor_point.animated() )
    {
        // The place is taken inside the transform, which an animation moves as a whole.
        auto placed = static_cast<model::Group*>(
            group->shapes.insert(std::make_unique<model::Group>(document)));
        placed->transform->position.set(offset);
        content = &placed->shapes;
    }
    else
    {
        const QTransform moved =
            QTransform::fromTranslate(offset.x(), offset.y()) * own->transform_matrix(0);
        detail::set_matrix_about_anchor(group->transform.get(), moved);
    }

    use_stack_.push_back(id);
    if ( target.tagName() == QLatin1String("symbol") || target.tagName() == QLatin1String("svg") )
    {
        Style inner = parse_style(target, style);
        inner.map.erase(QStringLiteral("opacity"));
        add_viewport({target, content, &inner, true}, target, viewport_rect(target, args.element),
                     inner);
    }
    else
    {
        parse_shape({target, content, &style, true});
    }
    use_stack_.pop_back();
}

namespace {

/// Embedded drawings inside embedded drawings are read this deep.
thread_local int svg_image_depth = 0;
/// An embedded drawing becomes a bitmap this many pixels to its unit, so it stays sharp
/// when the drawing around it is shown larger.
constexpr double svg_image_density = 4;

} // namespace

std::optional<QImage> SvgParser::Private::render_svg_image(const QByteArray& bytes,
                                                           QSizeF* intrinsic)
{
    if ( svg_image_depth >= 4 )
        return QImage();
    QByteArray data = bytes;
    if ( bytes.startsWith("\x1f\x8b") )
    {
        data.clear();
        utils::gzip::decompress(bytes, data, {}, utils::limits::max_inflated_bytes);
    }
    svg_image_depth++;
    std::optional<QImage> image = QImage();
    try
    {
        model::Document inner;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // What the drawing inside refuses is told as this drawing's own warning.
        SvgParser parser(
            &buffer, Inkscape, &inner,
            [this](const QString& text) { warning(tr("Embedded drawing: %1").arg(text)); }, nullptr,
            QSize(-1, -1), 0, resource_path);
        // The pictures inside are held while it is drawn: they have what is left of the budget.
        parser.d->image_budget = image_budget;
        parser.parse_to_document();
        // The files the drawing inside links to are read with this one, and drawn into it.
        for ( const QString& drawn : inner.drawn_files() )
            document->add_drawn_file(drawn);
        for ( const QString& linked : io::linked_image_files(&inner) )
            document->add_drawn_file(linked);
        // Pictures left out inside were told about already.
        if ( !parser.d->image_budget.tell_refusal() )
            image_budget.tell_refusal();
        if ( model::Composition* comp = first_composition(&inner) )
        {
            *intrinsic = QSizeF(comp->width.get(), comp->height.get());
            const QSize pixels = (*intrinsic * svg_image_density).toSize();
            if ( !utils::limits::render_size_allowed(pixels.width(), pixels.height()) )
                image = QImage();
            else if ( admit_image(pixels) )
                image = comp->render_image(0, pixels, Qt::transparent);
            else
                image = std::nullopt;
        }
    }
    catch ( const SvgParseError& )
    {}
    svg_image_depth--;
    return image;
}

bool SvgParser::Private::admit_image(const QSize& size)
{
    if ( image_budget.admit(size) )
        return true;
    if ( image_budget.tell_refusal() )
        warning(tr("Images past %1 MiB of decoded pixels are left out")
                    .arg(image_budget.budget() / (1024 * 1024)));
    return false;
}

model::Bitmap* SvgParser::Private::add_bitmap(std::unique_ptr<model::Bitmap> owned)
{
    model::Bitmap* bitmap = owned.get();
    document->push_command(new command::AddObject<model::Bitmap>(
        &document->assets()->images()->values, std::move(owned)));
    return bitmap;
}

model::Bitmap* SvgParser::Private::raster_image(const QByteArray& bytes, QSizeF* intrinsic)
{
    const auto refuse = [this](const QString& refusal) -> model::Bitmap* {
        warning(refusal.isEmpty() ? tr("Could not read embedded image")
                                  : tr("Could not read embedded image: %1").arg(refusal));
        return nullptr;
    };
    // The header tells the size, so a picture past the budget is never decoded; the few
    // formats that tell it only once read are read to learn it.
    QSize size = utils::raster_size(bytes);
    if ( !size.isValid() )
    {
        const utils::DecodedRaster decoded = utils::decode_raster(bytes);
        if ( decoded.image.isNull() )
            return refuse(decoded.refusal);
        size = decoded.image.size();
    }
    if ( !admit_image(size) )
        return nullptr;
    // The bitmap keeps the bytes and their format as the file has them, and decodes them once.
    auto owned = std::make_unique<model::Bitmap>(document);
    if ( !owned->from_raw_data(bytes) )
    {
        image_budget.release(size);
        // Only what is refused is read again, for the reason.
        return refuse(utils::decode_raster(bytes).refusal);
    }
    *intrinsic = QSizeF(owned->size());
    return add_bitmap(std::move(owned));
}

model::Bitmap* SvgParser::Private::drawing_image(const QByteArray& bytes, QSizeF* intrinsic)
{
    const std::optional<QImage> image = render_svg_image(bytes, intrinsic);
    if ( !image )
        return nullptr;
    if ( image->isNull() )
    {
        warning(tr("Could not read embedded image"));
        return nullptr;
    }
    return document->assets()->add_image(*image);
}

model::Bitmap* SvgParser::Private::embedded_image(const QString& href, QSizeF* intrinsic)
{
    const qsizetype comma = href.indexOf(u',');
    if ( comma == -1 )
    {
        warning(tr("Could not read embedded image"));
        return nullptr;
    }
    const QString header = href.left(comma);
    // Base64 may be broken over lines; other data is percent-encoded text.
    QString body = href.mid(comma + 1);
    static const QRegularExpression space(QStringLiteral("\\s"));
    const QByteArray bytes = header.contains(QLatin1String(";base64"))
                                 ? QByteArray::fromBase64(body.remove(space).toLatin1())
                                 : QByteArray::fromPercentEncoding(body.toUtf8());
    const auto shared = embedded_images.constFind(bytes);
    if ( shared != embedded_images.constEnd() )
    {
        *intrinsic = shared->intrinsic;
        return shared->bitmap;
    }
    // A drawing is read by this reader, under the same rules as the file around it, whatever
    // type the reference claims; anything else only as a raster image.
    model::Bitmap* bitmap =
        header.contains(QLatin1String("image/svg+xml")) || utils::looks_like_svg(bytes)
            ? drawing_image(bytes, intrinsic)
            : raster_image(bytes, intrinsic);
    if ( bitmap )
        embedded_images.insert(bytes, {bitmap, *intrinsic});
    return bitmap;
}

model::Bitmap* SvgParser::Private::linked_image(const QString& href, QSizeF* intrinsic)
{
    // Only files inside the drawing's own folder are read while opening; anything else
    // waits for the user.
    const QUrl url(href);
    const QString local = url.scheme().isEmpty() ? href : utils::ResourcePolicy::local_path(url);
    // A drawing from no file (the clipboard, a stream) has no folder of its own: the
    // working folder is not it.
    const auto policy = utils::ResourcePolicy::inside(
        resource_path.isRelative() ? QString() : resource_path.absolutePath());
    const auto resolved =
        local.isEmpty() ? utils::ResourcePolicy::Resolved{{}, href} : policy.resolve(local);
    model::Bitmap* bitmap = nullptr;
    if ( resolved.ok() )
    {
        const std::optional<QByteArray> bytes = policy.read(resolved.path);
        if ( bytes && utils::looks_like_svg(*bytes) )
        {
            document->add_drawn_file(resolved.path);
            const std::optional<QImage> image = render_svg_image(*bytes, intrinsic);
            if ( !image )
                return nullptr;
            if ( !image->isNull() )
                return document->assets()->add_image(*image);
        }
        else if ( bytes )
        {
            const QSize size = utils::raster_size(*bytes);
            if ( !admit_image(size) )
                return nullptr;
            bitmap = document->assets()->add_image_file(resolved.path, false);
            if ( !bitmap )
                image_budget.release(size);
        }
    }
    if ( !bitmap )
    {
        const QUrl pending =
            local.isEmpty()
                ? url
                : QUrl::fromLocalFile(QFileInfo(resource_path, local).absoluteFilePath());
        warning(tr("Image %1 was not loaded: it waits as a pending asset").arg(href));
        // A web address becomes an image whose pixels wait for the user's say; anything
        // else is only remembered.
        if ( local.isEmpty() && model::Bitmap::is_downloadable(url) )
            return remote_image(url);
        document->add_pending_image(QString(), pending);
        return nullptr;
    }
    *intrinsic = QSizeF(bitmap->width.get(), bitmap->height.get());
    return bitmap;
}

model::Bitmap* SvgParser::Private::remote_image(const QUrl& url)
{
    auto owned = std::make_unique<model::Bitmap>(document);
    model::Bitmap* bitmap = owned.get();
    bitmap->name.set(url.fileName());
    // Opening fetches nothing: the bitmap records itself as pending until links may load.
    bitmap->url.set(url.toString());
    return add_bitmap(std::move(owned));
}

SvgParser::Private::ImageFrame SvgParser::Private::image_frame(const QDomElement& element) const
{
    ImageFrame frame;
    frame.x = len_attr(element, QStringLiteral("x"));
    frame.y = len_attr(element, QStringLiteral("y"));
    frame.width = len_attr(element, QStringLiteral("width"), -1);
    frame.height = len_attr(element, QStringLiteral("height"), -1);
    frame.aspect = element.attribute(QStringLiteral("preserveAspectRatio"));
    return frame;
}

QRectF SvgParser::Private::image_box(const ImageFrame& frame, const QSizeF& intrinsic)
{
    double width = frame.width;
    double height = frame.height;
    if ( width < 0 && height < 0 )
    {
        width = intrinsic.width();
        height = intrinsic.height();
    }
    else if ( width < 0 )
    {
        width = intrinsic.height() > 0 ? height * intrinsic.width() / intrinsic.height() : 0;
    }
    else if ( height < 0 )
    {
        height = intrinsic.width() > 0 ? width * intrinsic.height() / intrinsic.width() : 0;
    }
    return QRectF(frame.x, frame.y, width, height);
}

std::optional<QTransform> SvgParser::Private::image_place(const ImageFrame& frame,
                                                          const QSizeF& intrinsic,
                                                          const QSize& pixels)
{
    const QRectF box = image_box(frame, intrinsic);
    if ( box.width() <= 0 || box.height() <= 0 || intrinsic.isEmpty() || pixels.width() <= 0 ||
         pixels.height() <= 0 )
        return std::nullopt;
    // Bitmap pixels to units of the intrinsic size, then into the box.
    return QTransform::fromScale(intrinsic.width() / pixels.width(),
                                 intrinsic.height() / pixels.height()) *
           aspect_transform(QRectF(QPointF(), intrinsic), box, frame.aspect);
}

void SvgParser::Private::place_when_loaded(model::Image* image, model::Bitmap* bitmap,
                                           const ImageFrame& frame)
{
    // The first pixels decide the fit; later reloads leave the user's own placing alone.
    QObject::connect(
        bitmap, &model::Bitmap::loaded, image,
        [image, bitmap, frame] {
            const QSize pixels = bitmap->size();
            if ( std::optional<QTransform> place = image_place(frame, QSizeF(pixels), pixels) )
                image->transform->set_transform_matrix(*place);
        },
        Qt::SingleShotConnection);
}

void SvgParser::Private::parseshape_image(const ParseFuncArgs& args)
{
    QString href = attr(args.element, QStringLiteral("xlink"), QStringLiteral("href"));
    if ( href.isEmpty() )
        href = args.element.attribute(QStringLiteral("href"));
    if ( href.isEmpty() )
        return;

    QSizeF intrinsic;
    model::Bitmap* bitmap = href.startsWith(QLatin1String("data:"))
                                ? embedded_image(href, &intrinsic)
                                : linked_image(href, &intrinsic);
    if ( !bitmap )
        return;

    // The picture fits its box as preserveAspectRatio says, cut to the box where it overflows.
    const ImageFrame frame = image_frame(args.element);
    // An image from the web has no pixels yet: it stands at its corner until they come.
    const bool waits = bitmap->pixmap().isNull() && !bitmap->embedded() &&
                       bitmap->filename.get().isEmpty() && !bitmap->url.get().isEmpty();
    const QRectF box = image_box(frame, intrinsic);
    QTransform place = QTransform::fromTranslate(frame.x, frame.y);
    bool overflows = false;
    if ( waits )
    {
        // Only a slice of a box given whole can overflow it, by how much is known later.
        overflows =
            frame.width > 0 && frame.height > 0 && frame.aspect.contains(QLatin1String("slice"));
    }
    else
    {
        const std::optional<QTransform> fitted = image_place(frame, intrinsic, bitmap->size());
        if ( !fitted )
            return;
        place = *fitted;
        const QRectF placed = place.mapRect(QRectF(QPointF(), QSizeF(bitmap->size())));
        overflows = !box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(placed);
    }

    const Style style = parse_style(args.element, *args.parent_style);
    auto group = static_cast<model::Group*>(
        args.shape_parent->insert(std::make_unique<model::Group>(document)));
    set_name(group, args.element);
    apply_common_style(group, args.element, style);
    parse_transform(args.element, group, group->transform.get());
    ShapeList* parent = overflows ? clipped_to(&group->shapes, box) : &group->shapes;
    auto image = std::make_unique<model::Image>(document);
    image->image.set(bitmap);
    // Blocks of pixels stay sharp however large the picture is drawn.
    const QString rendering = style.get(QStringLiteral("image-rendering"));
    image->set_pixelated(rendering == QLatin1String("optimizeSpeed") ||
                         rendering == QLatin1String("pixelated"));
    image->transform->set_transform_matrix(place);
    if ( waits )
        place_when_loaded(image.get(), bitmap, frame);
    parent->insert(std::move(image));
}

} // namespace kelvane::io::svg
