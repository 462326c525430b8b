// The drawable reader's resources: files named by reference, inline resources, theme colours,
// Android colour texts and gradients.
#include "editor/core/io/avd/avd_parser_private.hpp"

#include <QCoreApplication>
#include <QFileInfo>

#include "editor/core/io/svg/parse_color.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/utils/resource_policy.hpp"

namespace kelvane::io::avd {

namespace {

// Free functions have no class context of their own, so the texts are looked up under the name
// AvdParser, the context parse_gradient uses for its own warning too.
QString tr(const char* text)
{
    return QCoreApplication::translate("AvdParser", text);
}

/// The file a reference names below the resource folder, or empty when the reference would
/// reach outside it (an absolute path, "..", a drive or scheme).
QString resource_file(const QDir& root, const QString& relative)
{
    // The colon test catches drives and schemes, and with them package references:
    // "android:color/white" gives an empty path, which get_resource tells as an unknown id.
    if ( relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(u':') ||
         relative.contains(u'\\') )
        return {};
    // Splitting keeps empty parts, so a doubled, leading or trailing slash is refused just as "."
    // and ".." are.
    for ( const QString& part : relative.split(u'/') )
        if ( part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".") )
            return {};
    // References carry no extension: "drawable/star" becomes drawable/star.xml below root.
    const QString path = root.filePath(relative + QStringLiteral(".xml"));
    // A link inside the folder must not lead out of it either.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString canonical_root = QFileInfo(root.absolutePath()).canonicalFilePath();
    if ( !canonical.isEmpty() && !canonical.startsWith(canonical_root + u'/') )
        return {};
    return path;
}

} // namespace

const std::map<QString, QString> AvdParser::Private::theme_colors = {
    {QStringLiteral("colorForeground"), QStringLiteral("#ffffffff")},
    {QStringLiteral("colorForegroundInverse"), QStringLiteral("#ff000000")},
    {QStringLiteral("colorBackground"), QStringLiteral("#ff303030")},
    {QStringLiteral("colorBackgroundFloating"), QStringLiteral("#ff424242")},
    {QStringLiteral("colorError"), QStringLiteral("#ff7043")},
    {QStringLiteral("opacityListDivider"), QStringLiteral("#1f000000")},
    {QStringLiteral("textColorPrimary"), QStringLiteral("#ff000000")},
    {QStringLiteral("textColorSecondary"), QStringLiteral("#ff000000")},
    {QStringLiteral("textColorHighlight"), QStringLiteral("#ffffffff")},
    {QStringLiteral("textColorHighlightInverse"), QStringLiteral("#ffffffff")},
    {QStringLiteral("navigationBarColor"), QStringLiteral("#ff000000")},
    {QStringLiteral("panelColorBackground"), QStringLiteral("#000")},
    {QStringLiteral("colorPrimaryDark"), QStringLiteral("#ff000000")},
    {QStringLiteral("colorPrimary"), QStringLiteral("#ff212121")},
    {QStringLiteral("colorAccent"), QStringLiteral("#ff80cbc4")},
    {QStringLiteral("tooltipForegroundColor"), QStringLiteral("#ff000000")},
    {QStringLiteral("colorPopupBackground"), QStringLiteral("#ff303030")},
    {QStringLiteral("colorListDivider"), QStringLiteral("#ffffffff")},
    {QStringLiteral("textColorLink"), QStringLiteral("#ff80cbc4")},
    {QStringLiteral("textColorLinkInverse"), QStringLiteral("#ff80cbc4")},
    {QStringLiteral("editTextColor"), QStringLiteral("#ff000000")},
    {QStringLiteral("windowBackground"), QStringLiteral("#ff303030")},
    {QStringLiteral("statusBarColor"), QStringLiteral("#ff000000")},
    {QStringLiteral("panelBackground"), QStringLiteral("#ff303030")},
    {QStringLiteral("panelColorForeground"), QStringLiteral("#ff000000")},
    {QStringLiteral("detailsElementBackground"), QStringLiteral("#ff303030")},
    {QStringLiteral("actionMenuTextColor"), QStringLiteral("#ff000000")},
    {QStringLiteral("colorEdgeEffect"), QStringLiteral("#ff212121")},
    {QStringLiteral("colorControlNormal"), QStringLiteral("#ff000000")},
    {QStringLiteral("colorControlActivated"), QStringLiteral("#ff80cbc4")},
    {QStringLiteral("colorProgressBackgroundNormal"), QStringLiteral("#ff000000")},
};

// Finds a resource by its id, loading its file at the first request and answering from the map
// afterwards. Null means that it could not be had and that a warning was given, so callers must
// test the result. Failures are not stored: the same bad id is looked up again next time.
AvdParser::Private::Resource* AvdParser::Private::get_resource(const QString& id)
{
    // Inline resources from add_as_resource are found here too, and only here, as they have no
    // file.
    auto found = resources.find(id);
    if ( found != resources.end() )
        return &found->second;

    // Only ids with "@" can name a file, and "@drawable/star" is looked up as "drawable/star". A
    // null character at the end marks a generated inline id, which must not turn into a file name.
    // With the file system root as resource folder no file is read at all.
    const QString path = id.startsWith(u'@') && !id.endsWith(QChar(0)) && !resource_path.isRoot()
                             ? resource_file(resource_path, id.mid(1))
                             : QString();
    if ( path.isEmpty() )
    {
        // Ids without "@", refused paths and generated ids that are not in the map all end here.
        warning(tr("Unkown resource id %1").arg(id));
        return nullptr;
    }

    // Read as every named file is: a pipe or a device named like a resource never blocks.
    const std::optional<QByteArray> bytes =
        utils::read_regular_file(path, utils::limits::max_resource_bytes);
    if ( !bytes )
    {
        // Two warnings on purpose: the first tells which file failed, the second which reference
        // in the drawable is left without its resource. The parse error below does the same.
        warning(tr("Could not read file %1").arg(path));
        warning(tr("Could not load resource %1").arg(id));
        return nullptr;
    }
    QDomDocument resource_dom;
    QString message;
    int line = -1;
    int column = -1;
    if ( !svg::detail::set_dom_content(resource_dom, *bytes, &message, &line, &column) )
    {
        warning(QStringLiteral("%1:%2:%3: XML Parse Error: %4")
                    .arg(path)
                    .arg(line)
                    .arg(column)
                    .arg(message));
        warning(tr("Could not load resource %1").arg(id));
        return nullptr;
    }
    // The stored element is a shared handle on the parsed tree, so it stays usable after
    // resource_dom goes out of scope. The asset starts as null and is made when parse_gradient
    // first needs it.
    return &resources.emplace(id, Resource{id, resource_dom.documentElement(), nullptr})
                .first->second;
}

// Files an element under a made-up id, so that a resource written inline can be kept in a style as
// text and resolved through get_resource like any other reference. The first id is "@(internal)1"
// and a null character. XML text cannot hold that character, so no reference in a document can
// collide with a generated id.
QString AvdParser::Private::add_as_resource(const QDomElement& element)
{
    internal_resource_count++;
    const QString id = QStringLiteral("@(internal)%1").arg(internal_resource_count) + QChar(0);
    resources[id] = Resource{element.tagName(), element, nullptr};
    return id;
}

// Android writes alpha first, while svg::parse_color is handed it last, so the digits are moved:
// "#8f00" becomes "#f008" and "#80ff0000" becomes "#ff000080". Lengths other than four or eight
// digits, and colour names, go through unchanged.
QColor AvdParser::Private::parse_color(const QString& text) const
{
    if ( text.startsWith(u'#') && text.size() == 5 )
        return svg::parse_color(u'#' + text.mid(2, 3) + text[1]);
    if ( text.startsWith(u'#') && text.size() == 9 )
        return svg::parse_color(u'#' + text.mid(3, 6) + text.mid(1, 2));
    return svg::parse_color(text);
}

// Gives the swatch for a theme reference, made once per name and shared by all stylers that use
// it, so changing the swatch in the document recolours them together.
model::BrushStyle* AvdParser::Private::color_from_theme(const QString& reference)
{
    // Both "?attr/colorAccent" and "?colorAccent" come down to "colorAccent".
    const QString name = reference.contains(u'/') ? reference.section(u'/', -1) : reference.mid(1);
    auto found = theme_swatches.find(name);
    if ( found != theme_swatches.end() )
        return found->second;
    // A name missing from the table still gets a swatch, in black, so this never returns null for
    // want of a known colour.
    QColor color = Qt::black;
    auto known = theme_colors.find(name);
    if ( known != theme_colors.end() )
        color = QColor::fromString(known->second);
    model::NamedColor* swatch = document->assets()->add_color(color, QString());
    theme_swatches[name] = swatch;
    return swatch;
}

// Builds the document's gradient for a resource at first use and returns the same one from then
// on, so paths that share a reference share the gradient. Null when the root element is not a
// gradient; set_styler_color then leaves the styler's brush alone.
model::BrushStyle* AvdParser::Private::parse_gradient(Resource* resource)
{
    if ( local_tag(resource->element) != QLatin1String("gradient") )
        return nullptr;
    if ( resource->asset )
        return resource->asset;

    const QDomElement& element = resource->element;
    model::GradientColors* colors = document->assets()->add_gradient_colors(-1);
    QGradientStops stops;
    // The three named colours stand at fixed offsets and are added only when present: a start and
    // an end colour without a centre give stops at 0 and 1.
    const std::pair<double, QString> fixed[] = {{0, QStringLiteral("startColor")},
                                                {0.5, QStringLiteral("centerColor")},
                                                {1, QStringLiteral("endColor")}};
    for ( const auto& [offset, name] : fixed )
        if ( has(element, name) )
            stops.push_back({offset, parse_color(value(element, name))});
    // Item children are appended after the named colours, in document order and without sorting.
    // An item without an offset lands at 0.
    for ( QDomElement item = element.firstChildElement(); !item.isNull();
          item = item.nextSiblingElement() )
        if ( local_tag(item) == QLatin1String("item") )
            stops.push_back({value(item, QStringLiteral("offset"), QStringLiteral("0")).toDouble(),
                             parse_color(value(item, QStringLiteral("color")))});
    colors->colors.set(stops);

    model::Gradient* gradient = document->assets()->add_gradient(-1);
    gradient->colors.set(colors);
    const QString type = value(element, QStringLiteral("type"), QStringLiteral("linear"));
    const QString tile = value(element, QStringLiteral("tileMode"), QStringLiteral("clamp"));
    if ( tile != QLatin1String("clamp") && tile != QLatin1String("disabled") )
        left_out.tell(QCoreApplication::translate(
            "AvdParser", "Gradients that repeat or mirror (`tileMode`) are not imported as such; "
                         "they go on in their end colours"));
    // A type other than these three leaves the gradient with the type it was created with.
    if ( type == QLatin1String("linear") )
        gradient->type.set(model::Gradient::Linear);
    else if ( type == QLatin1String("radial") )
        gradient->type.set(model::Gradient::Radial);
    else if ( type == QLatin1String("sweep") )
        gradient->type.set(model::Gradient::Conical);
    gradient->start_point.set(QPointF(length(element, QStringLiteral("startX")),
                                      length(element, QStringLiteral("startY"))));
    gradient->end_point.set(
        QPointF(length(element, QStringLiteral("endX")), length(element, QStringLiteral("endY"))));
    if ( type == QLatin1String("radial") )
    {
        // A radial gradient sits on its centre, its focus too.
        const QPointF center(length(element, QStringLiteral("centerX")),
                             length(element, QStringLiteral("centerY")));
        gradient->start_point.set(center);
        gradient->highlight.set(center);
        // The model holds a radius as the distance from start to end point: centre (12, 12) with
        // radius 10 puts the end at (22, 12). This replaces the points set above from startX to
        // endY.
        gradient->end_point.set(center +
                                QPointF(length(element, QStringLiteral("gradientRadius")), 0));
    }
    // Remembered on the resource, which makes the early return above work for the next path.
    resource->asset = gradient;
    return gradient;
}

} // namespace kelvane::io::avd
