// Style resolution and the fill and stroke of imported shapes.
#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QPainterPath>

#include "editor/core/io/svg/parse_color.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/io/svg/svg_parser_private.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::svg {

// Merges the cascaded style of an SVG element and builds the model's groups, fills and strokes
// from a resolved style. parse_style lays attributes, matching style sheet blocks and the style
// attribute over a copy of the parent's style, and valid_value drops what does not parse.
// add_shapes makes one group per shape element with add_fill and add_stroke, or with
// add_stretched_fill and dashed where a gradient or a dash list needs redrawn outlines.
// current_bbox_ has to hold the shapes' box before a paint is set, since set_styler_style places
// gradients on it.
const QSet<QString> SvgParser::Private::css_atrrs = {
    QStringLiteral("fill"),
    QStringLiteral("alignment-baseline"),
    QStringLiteral("baseline-shift"),
    QStringLiteral("clip-path"),
    QStringLiteral("clip-rule"),
    QStringLiteral("color"),
    QStringLiteral("color-interpolation"),
    QStringLiteral("color-interpolation-filters"),
    QStringLiteral("color-rendering"),
    QStringLiteral("cursor"),
    QStringLiteral("direction"),
    QStringLiteral("display"),
    QStringLiteral("dominant-baseline"),
    QStringLiteral("fill-opacity"),
    QStringLiteral("fill-rule"),
    QStringLiteral("filter"),
    QStringLiteral("flood-color"),
    QStringLiteral("flood-opacity"),
    QStringLiteral("font-family"),
    QStringLiteral("font-size"),
    QStringLiteral("font-size-adjust"),
    QStringLiteral("font-stretch"),
    QStringLiteral("font-style"),
    QStringLiteral("font-variant"),
    QStringLiteral("font-weight"),
    QStringLiteral("glyph-orientation-horizontal"),
    QStringLiteral("glyph-orientation-vertical"),
    QStringLiteral("image-rendering"),
    QStringLiteral("letter-spacing"),
    QStringLiteral("lighting-color"),
    QStringLiteral("marker-end"),
    QStringLiteral("marker-mid"),
    QStringLiteral("marker-start"),
    QStringLiteral("mask"),
    QStringLiteral("opacity"),
    QStringLiteral("overflow"),
    QStringLiteral("paint-order"),
    QStringLiteral("pointer-events"),
    QStringLiteral("shape-rendering"),
    QStringLiteral("stop-color"),
    QStringLiteral("stop-opacity"),
    QStringLiteral("stroke"),
    QStringLiteral("stroke-dasharray"),
    QStringLiteral("stroke-dashoffset"),
    QStringLiteral("stroke-linecap"),
    QStringLiteral("stroke-linejoin"),
    QStringLiteral("stroke-miterlimit"),
    QStringLiteral("stroke-opacity"),
    QStringLiteral("stroke-width"),
    QStringLiteral("text-anchor"),
    QStringLiteral("text-decoration"),
    QStringLiteral("text-overflow"),
    QStringLiteral("text-rendering"),
    QStringLiteral("unicode-bidi"),
    QStringLiteral("vector-effect"),
    QStringLiteral("visibility"),
    QStringLiteral("white-space"),
    QStringLiteral("word-spacing"),
    QStringLiteral("writing-mode"),
    // Read only to say that they are not imported.
    QStringLiteral("mix-blend-mode"),
    QStringLiteral("transform-origin"),
};

// Group 1 keeps the leading '#', and brush_styles is looked up with it: url('#a') gives "#a". The
// '#' must follow the bracket or quote directly, so a reference that names another document first
// does not match.
const QRegularExpression SvgParser::Private::url_re(
    QStringLiteral("url\\s*\\(\\s*['\"]?(#[^)'\"\\s]+)['\"]?\\s*\\)\\s*"));

// Decides whether a declaration takes part in the cascade at all. Only the properties tested below
// can fail; any other name is accepted with whatever value it has, so code that reads those must
// cope with odd text itself.
bool SvgParser::Private::valid_value(const QString& name, const QString& value)
{
    // Accepted for every property before any type check, because it is a cascade keyword and not a
    // value. parse_style replaces it with the parent's value once all declarations are in.
    if ( value == QLatin1String("inherit") )
        return true;
    if ( name == QLatin1String("fill") || name == QLatin1String("stroke") )
    {
        // Only the start of a reference is checked. Whether it leads to a usable gradient is
        // settled in set_styler_style, which also reads the fallback colour behind it.
        if ( value.startsWith(QLatin1String("url")) || value == QLatin1String("none") ||
             value == QLatin1String("currentColor") || value.startsWith(QLatin1String("context-")) )
            return true;
        return parse_color(value).isValid();
    }
    if ( name == QLatin1String("stop-color") || name == QLatin1String("color") )
        return value == QLatin1String("currentColor") || parse_color(value).isValid();
    if ( name == QLatin1String("paint-order") )
    {
        // "normal", or fill, stroke and markers each at most once.
        const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
        // The whole list is compared, so "normal" counts only when it stands alone: "normal fill"
        // goes on to the test below and fails there, as "normal" is not among the known words.
        if ( words == QStringList{QStringLiteral("normal")} )
            return true;
        static const QStringList known = {QStringLiteral("fill"), QStringLiteral("stroke"),
                                          QStringLiteral("markers")};
        // Counting each word in the list rejects repeats: "stroke fill" passes, while "fill fill"
        // fails because the count is 2. An empty value is refused explicitly, since all_of is true
        // for an empty list.
        return !words.isEmpty() && std::all_of(words.begin(), words.end(), [&](const QString& w) {
            return known.contains(w) && words.count(w) == 1;
        });
    }
    if ( name == QLatin1String("stroke-miterlimit") )
    {
        // A plain number: a unit makes the value invalid.
        bool ok = false;
        value.trimmed().toDouble(&ok);
        return ok;
    }
    // The suffix covers opacity itself as well as the fill, stroke, stop and flood variants. "50%"
    // is tested as "50" and passes, "0.5px" fails. The range is not tested, so "3" is valid here.
    if ( name.endsWith(QLatin1String("opacity")) )
    {
        // A number or a percentage, nothing after it.
        bool ok = false;
        (value.endsWith(u'%') ? value.chopped(1) : value).toDouble(&ok);
        return ok;
    }
    return true;
}

// Computes the full style of an element from its parent's. The parent must be resolved first,
// because inherited values, relative font sizes and currentColor are all taken from it.
SvgParser::Private::Style SvgParser::Private::parse_style(const QDomElement& element,
                                                          const Style& parent) const
{
    // Starting from a copy is what makes inheritance work: a property that no declaration sets
    // simply keeps the parent's value. Later steps only overwrite or erase entries.
    Style style = parent;

    // A value that does not parse is dropped, as if it were not written, so what is under it
    // in the cascade still counts.
    QString own_font_size;
    // Every source goes through this lambda in rising order of precedence, so the last valid value
    // wins. It notes a font size separately because the map alone cannot tell one written on this
    // element from one copied from the parent, and applying "2em" again to an inherited size would
    // double it once more.
    auto assign = [&style, &own_font_size](const QString& name, const QString& value) {
        if ( !valid_value(name, value) )
            return;
        style.map[name] = value;
        if ( name == QLatin1String("font-size") )
            own_font_size = value;
    };

    // Presentation attributes count least, then style sheets, then the style attribute.
    const QDomNamedNodeMap attributes = element.attributes();
    for ( int i = 0; i < attributes.count(); i++ )
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // Qt leaves localName() empty for nodes that were built without namespace processing, so
        // the plain name is used for those.
        const QString name =
            attribute.localName().isEmpty() ? attribute.name() : attribute.localName();
        // Attributes in a namespace are skipped even when their local name matches, so a prefixed
        // "fill" belonging to another vocabulary does not set the paint.
        if ( attribute.namespaceURI().isEmpty() && css_atrrs.contains(name) )
            assign(name, attribute.value().trimmed());
    }

    // The blocks are matched once and walked twice, first for normal declarations and later for
    // important ones. Within each pass a later block overrides an earlier one, so the order of
    // css_blocks matters.
    const std::vector<const detail::CssStyleBlock*> matched = matching_blocks(element);
    for ( const detail::CssStyleBlock* block : matched )
        for ( const auto& [name, value] : block->style )
            if ( !block->important.contains(name) )
                assign(name, value);

    // Important declarations come last: the style sheet's over the plain style attribute,
    // the style attribute's own over everything.
    std::vector<std::pair<QString, QString>> important;
    for ( auto& [name, value] : style_declarations(element) )
    {
        if ( !css_atrrs.contains(name) )
            continue;
        // Important declarations are held back until the sheets' important ones are in. With a
        // sheet saying fill: blue !important and a style attribute saying fill: green, blue wins;
        // if the attribute's green is important too, green wins.
        if ( detail::strip_important(value) )
            important.emplace_back(name, value);
        else
            assign(name, value);
    }
    // Every name listed in a block's important set needs an entry in its style map, since at()
    // throws for a missing key.
    for ( const detail::CssStyleBlock* block : matched )
        for ( const QString& name : block->important )
            assign(name, block->style.at(name));
    for ( const auto& [name, value] : important )
        assign(name, value);

    // Resolves "inherit" only after the cascade is complete, because a weaker "inherit" may have
    // been overwritten by then. The keyword has replaced the copied value in the map, so the value
    // is fetched from the parent again.
    for ( auto it = style.map.begin(); it != style.map.end(); )
    {
        if ( it->second == QLatin1String("inherit") )
        {
            const QString inherited = parent.get(it->first);
            if ( inherited.isEmpty() || inherited == QLatin1String("inherit") )
            {
                // With nothing to inherit the entry is removed, so that readers fall back to their
                // own defaults. erase returns the next element, hence the continue past the
                // increment.
                it = style.map.erase(it);
                continue;
            }
            it->second = inherited;
        }
        ++it;
    }

    // Makes sure the map has a fill entry even if the parent has none. An empty fill is painted
    // with the current colour by set_styler_style.
    if ( !style.contains(QStringLiteral("fill")) )
        style.map[QStringLiteral("fill")] = parent.get(QStringLiteral("fill"));
    // Runs after the cascade so that it overrides whatever the element declared. The clip rule is
    // copied into fill-rule because that is the property add_fill reads, and with opacity erased
    // apply_common_style uses its default of 1.
    if ( clip_mode_ )
    {
        // A clip path is made of the shapes alone, filled by their clip rule.
        style.map[QStringLiteral("fill")] = QStringLiteral("black");
        style.map[QStringLiteral("fill-opacity")] = QStringLiteral("1");
        style.map[QStringLiteral("stroke")] = QStringLiteral("none");
        style.map[QStringLiteral("fill-rule")] =
            style.get(QStringLiteral("clip-rule"), QStringLiteral("nonzero"));
        style.map.erase(QStringLiteral("opacity"));
    }

    // A relative size counts against the parent's: with a parent size of 20, "1.5em" gives 30.
    // Without a valid size of its own, the element keeps the size copied from the parent.
    if ( !own_font_size.isEmpty() && own_font_size != QLatin1String("inherit") )
        style.font_size = font_size_of(own_font_size, parent.font_size);

    // currentColor on the color property itself can only mean the inherited colour. The result is
    // kept as a parsed colour in style.color, which add_fill and add_stroke hand on for paints
    // that say currentColor.
    const QString color = style.get(QStringLiteral("color"));
    if ( color.isEmpty() || color == QLatin1String("currentColor") )
        style.color = parent.color;
    else
        style.color = parse_color(color);
    return style;
}

// Tries keywords, relative steps, shares of the parent's size and absolute units in that order,
// and ends with the parent's size for anything it cannot read. For a parent size of 10, "150%"
// gives 15, "2ex" gives 10 and "larger" gives 12.
double SvgParser::Private::font_size_of(const QString& text, double parent_size) const
{
    // The keywords browsers size with: medium is their default size, each step about a fifth
    // larger than the one before it; "larger" and "smaller" take such a step from the parent.
    static const std::map<QString, double> keywords = {
        {QStringLiteral("xx-small"), 9},  {QStringLiteral("x-small"), 10},
        {QStringLiteral("small"), 13},    {QStringLiteral("medium"), 16},
        {QStringLiteral("large"), 18},    {QStringLiteral("x-large"), 24},
        {QStringLiteral("xx-large"), 32}, {QStringLiteral("xxx-large"), 48},
    };
    constexpr double step = 1.2;
    if ( auto found = keywords.find(text); found != keywords.end() )
        return found->second;
    if ( text == QLatin1String("larger") )
        return parent_size * step;
    if ( text == QLatin1String("smaller") )
        return parent_size / step;

    // A length, or a share of the parent's size; what is not one, or is negative, is
    // dropped and the parent's size stays.
    const QRegularExpressionMatch match = unit_re.match(text);
    // The match has to begin at the first character, otherwise text with a number somewhere inside
    // it would be taken for a size.
    if ( !match.hasMatch() || match.capturedStart() != 0 )
        return parent_size;
    const double value = match.captured(1).toDouble();
    // The unit is all the text after the number, not just what the expression matched, so trailing
    // text ends up in the unit and is compared along with it.
    const QString unit = text.mid(match.capturedEnd(1)).trimmed();
    if ( value < 0 )
        return parent_size;
    if ( unit == QLatin1String("%") )
        return parent_size * value / 100;
    // Relative units count against the parent's size, not the element's own.
    if ( unit == QLatin1String("em") )
        return parent_size * value;
    if ( unit == QLatin1String("ex") || unit == QLatin1String("ch") )
        return parent_size * value / 2;
    if ( unit == QLatin1String("lh") )
        return parent_size * value * 1.2;
    // A factor that is not positive marks a unit that cannot be converted, and the parent's size
    // is returned instead.
    if ( const double factor = unit_multiplier(unit); factor > 0 )
        return value * factor;
    return parent_size;
}

// Splits the style attribute into name and value pairs in written order. Repeated names are kept,
// so callers that apply the pairs in sequence let the last one win. "fill:red;;stroke : blue"
// gives (fill, red) and (stroke, blue); the empty piece has no colon and is skipped.
std::vector<std::pair<QString, QString>>
SvgParser::Private::style_declarations(const QDomElement& element)
{
    std::vector<std::pair<QString, QString>> declarations;
    if ( !element.hasAttribute(QStringLiteral("style")) )
        return declarations;
    // Comments are removed before the split so that a semicolon inside one does not cut a
    // declaration in two. The lazy match stops at the first end mark, which keeps the text between
    // two comments, and the dot option lets a comment span lines.
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for ( const QString& part :
          element.attribute(QStringLiteral("style")).remove(comment).split(u';') )
    {
        const qsizetype colon = part.indexOf(u':');
        if ( colon == -1 )
            continue;
        const QString name = part.left(colon).trimmed();
        if ( !name.isEmpty() )
            declarations.emplace_back(name, part.mid(colon + 1).trimmed());
    }
    return declarations;
}

// Returns the blocks whose selector matches, in the order of css_blocks. The pointers refer into
// that container, so they hold only as long as it is not changed.
std::vector<const detail::CssStyleBlock*>
SvgParser::Private::matching_blocks(const QDomElement& element) const
{
    std::vector<const detail::CssStyleBlock*> matched;
    // Most drawings have no style sheet: their elements' classes are never looked at.
    if ( css_blocks.empty() )
        return matched;
    QSet<QString> classes;
    for ( const QString& cls :
          element.attribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts) )
        classes.insert(cls);
    for ( const auto& block : css_blocks )
        if ( block.selector.match(element, classes) )
            matched.push_back(&block);
    return matched;
}

// Runs the cascade for one property without looking at the parent. Normal and important values are
// collected in two slots, each overwritten by later sources, and the important slot wins at the
// end. Unlike parse_style it does not resolve "inherit", so callers can get that word back.
QString SvgParser::Private::own_value(const QDomElement& element, const QString& name) const
{
    // Properties that are not inherited must be read from the element itself.
    QString value = element.attribute(name);
    if ( !valid_value(name, value) )
        value.clear();
    QString important;
    for ( const detail::CssStyleBlock* block : matching_blocks(element) )
    {
        auto found = block->style.find(name);
        if ( found == block->style.end() || !valid_value(name, found->second) )
            continue;
        (block->important.contains(name) ? important : value) = found->second;
    }
    for ( auto& [declared, declared_value] : style_declarations(element) )
    {
        if ( declared != name )
            continue;
        const bool is_important = detail::strip_important(declared_value);
        // The value is validated only after strip_important has run, so that the marker does not
        // count as part of it. As the style attribute is read after the sheets, its important
        // value also replaces theirs.
        if ( valid_value(name, declared_value) )
            (is_important ? important : value) = declared_value;
    }
    return (important.isEmpty() ? value : important).trimmed();
}

// Applies what shapes and containers share: visibility, locking and opacity. display: none hides
// any node, containers included, and is also recorded in undisplayed_, which keeps it distinct
// from nodes hidden by visibility alone.
void SvgParser::Private::apply_common_style(model::VisualNode* node, const QDomElement& element,
                                            const Style& style)
{
    // Visibility is inherited and a child may turn it back on, so a container stays shown
    // and leaves hiding to the elements drawn under it.
    static const QSet<QString> containers = {QStringLiteral("g"),      QStringLiteral("svg"),
                                             QStringLiteral("a"),      QStringLiteral("switch"),
                                             QStringLiteral("symbol"), QStringLiteral("use")};
    const QString visibility = style.get(QStringLiteral("visibility"));
    const bool undisplayed = style.get(QStringLiteral("display")) == QLatin1String("none");
    if ( undisplayed )
        undisplayed_.insert(node);
    if ( undisplayed ||
         ((visibility == QLatin1String("hidden") || visibility == QLatin1String("collapse")) &&
          !containers.contains(element.tagName())) )
        node->visible.set(false);
    node->locked.set(attr(element, QStringLiteral("sodipodi"), QStringLiteral("insensitive")) ==
                     QLatin1String("true"));
    node->set(QStringLiteral("opacity"),
              percent_1(style.get(QStringLiteral("opacity"), QStringLiteral("1"))));
}

// Looks up the brush that a paint refers to, without placing it. The result is null for a plain
// colour and for a reference that url_re does not match, so callers can use it as a test for a
// gradient.
model::BrushStyle* SvgParser::Private::paint_server(const QString& paint) const
{
    if ( !paint.startsWith(QLatin1String("url")) )
        return nullptr;
    const QRegularExpressionMatch match = url_re.match(paint);
    return match.hasMatch() ? brush_styles.value(match.captured(1)) : nullptr;
}

// Gives a fill or stroke its brush or colour. A reference ends in one of three ways: queued for
// later, placed on current_bbox_, or replaced by its fallback. "none" is not handled here:
// add_fill hides the fill afterwards and add_stroke returns before calling this.
void SvgParser::Private::set_styler_style(model::Styler* styler, const QString& paint,
                                          const QColor& current_color, const QTransform& frame)
{
    if ( paint.startsWith(QLatin1String("url")) )
    {
        const QRegularExpressionMatch match = url_re.match(paint);
        const QString id = match.hasMatch() ? match.captured(1) : QString();
        if ( auto brush = paint_server(paint) )
        {
            // While a text is being built, a gradient that has an entry in placements_ is not laid
            // on the current box. The styler and brush are queued as raw pointers and the styler
            // gets no brush here, so it has to stay alive until the queue is worked through.
            if ( text_paints_ && placements_.count(brush) )
            {
                text_paints_->emplace_back(styler, brush);
                return;
            }
            if ( auto placed = placed_brush(brush, current_bbox_, frame) )
            {
                styler->use.set(placed);
                return;
            }
            // Laid on a box without area (a straight line), the gradient paints nothing, and
            // the fallback colour stands in for it.
        }
        // A reference that leads nowhere, or to a paint server that cannot paint (no stops, a
        // bad radius, a kind the model does not hold), takes the fallback colour, else nothing.
        const QString tag = id.isEmpty() ? QString() : element_by_id(id.mid(1)).tagName();
        if ( tag == QLatin1String("pattern") )
            warn_unsupported(QStringLiteral("pattern"));
        // The fallback is what follows the closing bracket: "url(#a) red" leaves "red" after
        // trimming. Without one, or with "none", the styler is kept but hidden.
        const qsizetype close = paint.indexOf(u')');
        const QString fallback = close == -1 ? QString() : paint.mid(close + 1).trimmed();
        if ( fallback.isEmpty() || fallback == QLatin1String("none") )
            styler->visible.set(false);
        else
            styler->color.set(fallback == QLatin1String("currentColor") ? current_color
                                                                        : parse_color(fallback));
        return;
    }
    // The paint of the element a marker is drawn for: markers are not drawn, and anywhere else
    // the paint is none.
    if ( paint.startsWith(QLatin1String("context-")) )
        styler->visible.set(false);
    else if ( paint.isEmpty() || paint == QLatin1String("currentColor") )
        styler->color.set(current_color);
    else
        styler->color.set(parse_color(paint));
}

// Builds the group that stands for one shape element and takes over the shapes. There are three
// layouts: separate groups for fill and dashes, a stretched fill beside a stroked group, or both
// stylers in one group ahead of the shapes.
void SvgParser::Private::add_shapes(const ParseFuncArgs& args,
                                    std::vector<std::unique_ptr<model::ShapeElement>>&& shapes)
{
    const Style style = shape_style(args);
    auto group = std::make_unique<model::Group>(document);
    apply_common_style(group.get(), args.element, style);
    set_name(group.get(), args.element);
    // The box is rebuilt for each element, at time 0, and must be complete before any fill or
    // stroke is added. Uniting with a null rectangle yields the other one, so the empty start does
    // not pull the box towards the origin.
    current_bbox_ = QRectF();
    for ( const auto& shape : shapes )
        current_bbox_ |= shape->local_bounding_rect(0);

    // The paints named come first, once each; the others follow in their usual order.
    QStringList order;
    // Unknown words such as "normal" and "markers" are ignored here. "stroke" alone gives stroke,
    // fill, and an empty value gives fill, stroke, so the list always ends up with both names
    // once.
    for ( const QString& word :
          style.get(QStringLiteral("paint-order")).split(u' ', Qt::SkipEmptyParts) )
        if ( (word == QLatin1String("fill") || word == QLatin1String("stroke")) &&
             !order.contains(word) )
            order.push_back(word);
    for ( const QString& word : {QStringLiteral("fill"), QStringLiteral("stroke")} )
        if ( !order.contains(word) )
            order.push_back(word);
    const std::vector<double> dashes = dash_pattern(style);
    const QString stroke_paint = style.get(QStringLiteral("stroke"), QStringLiteral("none"));
    if ( !dashes.empty() && stroke_paint != QLatin1String("none") )
    {
        // The model strokes whole outlines: a dashed stroke paints the dashes as paths of
        // their own, beside the fill of the whole shapes.
        // Dashes start where SVG starts each shape: on the right of an ellipse, after the
        // top left corner of a rectangle, both going clockwise.
        math::bezier::MultiBezier outline;
        // The outline is collected before the loop over the paint order, because the fill step
        // there moves the shapes away, and with fill first the stroke step would find only null
        // pointers.
        for ( const auto& shape : shapes )
        {
            if ( auto ellipse = qobject_cast<model::Ellipse*>(shape.get()) )
            {
                const QPointF c = ellipse->position.get();
                const double rx = ellipse->size.get().width() / 2;
                const double ry = ellipse->size.get().height() / 2;
                constexpr double k = math::quarter_circle_handle;
                math::bezier::Bezier bezier;
                // The y axis points down, so going from the right to the bottom, left and top is
                // clockwise. With centre (0, 0), rx 10 and ry 5 the corners are (10, 0), (0, 5),
                // (-10, 0) and (0, -5).
                bezier.add_point(c + QPointF(rx, 0));
                bezier.cubic_to(c + QPointF(rx, ry * k), c + QPointF(rx * k, ry),
                                c + QPointF(0, ry));
                bezier.cubic_to(c + QPointF(-rx * k, ry), c + QPointF(-rx, ry * k),
                                c + QPointF(-rx, 0));
                bezier.cubic_to(c + QPointF(-rx, -ry * k), c + QPointF(-rx * k, -ry),
                                c + QPointF(0, -ry));
                bezier.cubic_to(c + QPointF(rx * k, -ry), c + QPointF(rx, -ry * k),
                                c + QPointF(rx, 0));
                bezier.close();
                outline.beziers().push_back(bezier);
            }
            else if ( auto rect = qobject_cast<model::Rect*>(shape.get()) )
            {
                // The model keeps a rectangle's centre, so half the size is subtracted to get the
                // top left corner. The radius is limited to half the shorter side: a 40 by 10
                // rectangle with radius 8 is drawn with 5.
                const QSizeF size = rect->size.get();
                const double r = std::min<double>(rect->rounded.get(),
                                                  std::min(size.width(), size.height()) / 2);
                outline.beziers().push_back(detail::rounded_rect(
                    QRectF(rect->position.get() - QPointF(size.width() / 2, size.height() / 2),
                           size),
                    r, r));
            }
            else
            {
                shape->add_shapes(0, outline, QTransform());
            }
        }
        const double offset =
            viewport_length(QStringLiteral("stroke-dashoffset"),
                            style.get(QStringLiteral("stroke-dashoffset"), QStringLiteral("0")));
        for ( const QString& word : order )
        {
            auto part = static_cast<model::Group*>(
                group->shapes.insert(std::make_unique<model::Group>(document)));
            if ( word == QLatin1String("fill") )
            {
                // add_stretched_fill only reads the shapes and inserts its own copies. When it
                // returns false it has added nothing, and the shapes can still be moved in under
                // an ordinary fill.
                if ( !add_stretched_fill(args, &part->shapes, style, shapes) )
                {
                    add_fill(args, &part->shapes, style);
                    for ( auto& shape : shapes )
                        part->shapes.insert(std::move(shape));
                }
            }
            else
            {
                // This group holds the stroke and the dash paths but not the original shapes; with
                // them in it the stroke would also run along the whole outline.
                add_stroke(args, &part->shapes, style);
                for ( const auto& dash : dashed(outline, dashes, offset) )
                {
                    auto path = std::make_unique<model::Path>(document);
                    path->shape.set(dash);
                    part->shapes.insert(std::move(path));
                }
            }
        }
    }
    else if ( add_stretched_fill(args, &group->shapes, style, shapes) )
    {
        // The fill went into a group of its own before or after the stroke, which keeps the
        // shapes as they were in a group of its own, so neither paint reaches the other's.
        auto stroked = std::make_unique<model::Group>(document);
        add_stroke(args, &stroked->shapes, style);
        // add_stroke inserts nothing for a stroke of "none". The extra group is then left out,
        // since it would hold shapes without any paint.
        if ( stroked->shapes.size() > 0 )
        {
            for ( auto& shape : shapes )
                stroked->shapes.insert(std::move(shape));
            // The fill's group is already in the list, so the stroke goes behind it when fill
            // comes first and in front of it at index 0 otherwise.
            group->shapes.insert(std::move(stroked),
                                 order.front() == QLatin1String("fill") ? -1 : 0);
        }
    }
    else
    {
        for ( const QString& word : order )
        {
            if ( word == QLatin1String("fill") )
                add_fill(args, &group->shapes, style);
            else if ( word == QLatin1String("stroke") )
                add_stroke(args, &group->shapes, style);
        }
        for ( auto& shape : shapes )
            group->shapes.insert(std::move(shape));
    }
    // An animated opacity of the shape element belongs to the group that stands for it.
    const auto& animations = animations_of(args.element);
    detail::copy_keyframes(animations.single(QStringLiteral("opacity")), group->opacity,
                           [](const io::detail::ValueVariant& v) {
                               return detail::to_float(detail::first_number(v));
                           });

    model::Group* placed = static_cast<model::Group*>(args.shape_parent->insert(std::move(group)));
    // The runs of a text take the text element's transform, on the group around them all; the
    // elements inside a text have none of their own.
    if ( !text_paints_ )
        parse_transform(args.element, placed, placed->transform.get());
}

// Returns the dash and gap lengths, or an empty list for a solid stroke. A list that is returned
// has an even count, no negative length and a sum above zero, and dashed relies on this. "5 3"
// gives 5, 3 and "5" gives 5, 5.
std::vector<double> SvgParser::Private::dash_pattern(const Style& style) const
{
    const QString text = style.get(QStringLiteral("stroke-dasharray"), QStringLiteral("none"));
    if ( text == QLatin1String("none") )
        return {};
    std::vector<double> dashes;
    double total = 0;
    for ( const QString& item :
          text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts) )
    {
        const double length = viewport_length(QStringLiteral("stroke-dasharray"), item);
        // A negative length makes the whole list invalid: the stroke is solid.
        if ( length < 0 )
            return {};
        dashes.push_back(length);
        total += length;
    }
    // A pattern of zeros has no period: dashed takes a remainder by the sum and steps through the
    // list until it finds a length to use up.
    if ( total <= 0 )
        return {};
    // An odd list is repeated so that dashes stay on even indexes and gaps on odd ones: 5, 3, 2
    // becomes 5, 3, 2, 5, 3, 2. The copy is needed because a vector must not be given its own
    // range to insert.
    if ( dashes.size() % 2 )
    {
        const std::vector<double> once = dashes;
        dashes.insert(dashes.end(), once.begin(), once.end());
    }
    return dashes;
}

// Cuts every sub-path into separate open pieces, one for each dash. Curves are flattened first, so
// all distances are measured along straight segments. The pattern starts afresh on each sub-path,
// while the count of dashes made is shared by the whole outline.
math::bezier::MultiBezier SvgParser::Private::dashed(const math::bezier::MultiBezier& outline,
                                                     const std::vector<double>& dashes,
                                                     double offset)
{
    double period = 0;
    for ( double dash : dashes )
        period += dash;
    // Past this many dashes the pattern is finer than anything it draws on.
    constexpr int max_dashes = 100000;
    int made = 0;
    math::bezier::MultiBezier out;
    for ( const auto& bezier : outline )
    {
        QPainterPath path;
        bezier.add_to_painter_path(path);
        // Flattened finely: a quarter unit of error would show at the suite's scale.
        const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform::fromScale(64, 64));
        for ( const QPolygonF& polygon : polygons )
        {
            // Where in the pattern the sub-path starts.
            double phase = std::fmod(offset, period);
            if ( phase < 0 )
                phase += period;
            std::size_t index = 0;
            while ( phase >= dashes[index] )
            {
                phase -= dashes[index];
                index = (index + 1) % dashes.size();
            }
            double left = dashes[index] - phase;
            bool on = index % 2 == 0;
            math::bezier::Bezier current;
            if ( on && !polygon.isEmpty() )
                current.add_point(polygon[0] / 64);
            for ( int i = 1; i < polygon.size() && made < max_dashes; i++ )
            {
                QPointF from = polygon[i - 1] / 64;
                const QPointF to = polygon[i] / 64;
                double length = std::hypot(to.x() - from.x(), to.y() - from.y());
                // Repeated points give a segment of length zero; its direction is set to zero to
                // avoid dividing by it.
                const QPointF direction = length > 0 ? (to - from) / length : QPointF();
                // One segment can cross several pattern boundaries. With dashes 5, 3 and a segment
                // from 0 to 10, the first dash ends at 5 and the next starts at 8; the 2 units
                // left over are taken from that dash after the loop, so it goes on in the next
                // segment with 3 to go.
                while ( length >= left && made < max_dashes )
                {
                    from += direction * left;
                    length -= left;
                    if ( on )
                    {
                        // A dash of no length still shows its caps.
                        if ( current.size() == 1 && current[0].pos == from )
                            current.line_to(from + direction * 1e-3);
                        else
                            current.line_to(from);
                        out.beziers().push_back(current);
                        made++;
                        current.clear();
                    }
                    else
                    {
                        current.add_point(from);
                    }
                    on = !on;
                    index = (index + 1) % dashes.size();
                    left = dashes[index];
                }
                left -= length;
                if ( on )
                    current.line_to(to);
            }
            // A dash still open at the end of the sub-path is kept, cut short. A lone point is
            // not, as it has no length to draw.
            if ( on && current.size() > 1 )
                out.beziers().push_back(current);
        }
    }
    return out;
}

// Handles a gradient fill that needs a stretched space of its own, and tells whether it did. Every
// refusal comes before anything is inserted, so the caller can fall back to add_fill.
bool SvgParser::Private::add_stretched_fill(
    const ParseFuncArgs& args, ShapeList* shapes, const Style& style,
    const std::vector<std::unique_ptr<model::ShapeElement>>& outline)
{
    model::BrushStyle* brush = paint_server(style.get(QStringLiteral("fill")));
    const std::optional<QTransform> frame =
        brush ? stretched_frame(brush, current_bbox_) : std::nullopt;
    if ( !frame )
        return false;
    // The shapes are drawn again in the frame's space: animated ones could not follow.
    for ( const auto& shape : outline )
        for ( model::BaseProperty* property : shape->properties() )
            if ( auto animatable = dynamic_cast<model::AnimatableBase*>(property);
                 animatable && animatable->animated() )
                return false;

    // The group stretches circles into the gradient's ellipses, and the shapes inside it are
    // drawn through the opposite stretch, so they land where they were.
    auto group = std::make_unique<model::Group>(document);
    // Take a frame that scales x by 2: the point (10, 5) is drawn as (5, 5) through the inverse,
    // and the group's transform brings it back to (10, 5). The fill is given the same frame, so
    // that gradient and shapes share one space. The frame has to be invertible for this to cancel
    // out.
    group->transform->set_transform_matrix(*frame);
    add_fill(args, &group->shapes, style, *frame);
    math::bezier::MultiBezier drawn;
    for ( const auto& shape : outline )
        shape->add_shapes(0, drawn, frame->inverted());
    for ( const auto& bezier : drawn.beziers() )
    {
        auto path = std::make_unique<model::Path>(document);
        path->shape.set(bezier);
        group->shapes.insert(std::move(path));
    }
    shapes->insert(std::move(group));
    return true;
}

// Sets the static values first and the keyframes after them. A paint of "none" still adds a fill,
// only hidden, whereas add_stroke adds no stroke in that case.
void SvgParser::Private::add_fill(const ParseFuncArgs& args, ShapeList* shapes, const Style& style,
                                  const QTransform& frame)
{
    const QString paint = style.get(QStringLiteral("fill"));
    auto fill = std::make_unique<model::Fill>(document);
    set_styler_style(fill.get(), paint, style.color, frame);
    fill->opacity.set(detail::to_float(
        percent_1(style.get(QStringLiteral("fill-opacity"), QStringLiteral("1")))));
    if ( style.get(QStringLiteral("fill-rule")) == QLatin1String("evenodd") )
        fill->fill_rule.set(model::Fill::EvenOdd);

    const auto& animations = animations_of(args.element);
    detail::copy_keyframes(paint_keyframes(args.element, QStringLiteral("fill")), fill->color,
                           [](const io::detail::ValueVariant& v) {
                               return v.type() == io::detail::ValueVariant::Color ? v.color()
                                                                                  : QColor();
                           });
    detail::copy_keyframes(paint_keyframes(args.element, QStringLiteral("fill-opacity")),
                           fill->opacity, [](const io::detail::ValueVariant& v) {
                               return detail::to_float(detail::first_number(v));
                           });
    if ( paint == QLatin1String("none") )
        fill->visible.set(false);
    // This has to follow the copying of the opacity keyframes, because display_to_opacity counts
    // those already present to decide whether it may add its own.
    display_to_opacity(fill.get(), animations, fill->opacity, nullptr);
    shapes->insert(std::move(fill));
}

// Adds a stroke styler unless the paint is "none". An unset stroke is not the same as "none" here:
// it becomes a transparent stroke.
void SvgParser::Private::add_stroke(const ParseFuncArgs& args, ShapeList* shapes,
                                    const Style& style)
{
    const QString paint = style.get(QStringLiteral("stroke"), QStringLiteral("transparent"));
    if ( paint == QLatin1String("none") )
        return;
    auto stroke = std::make_unique<model::Stroke>(document);
    set_styler_style(stroke.get(), paint, style.color);
    stroke->opacity.set(detail::to_float(
        percent_1(style.get(QStringLiteral("stroke-opacity"), QStringLiteral("1")))));
    // A percentage is of the viewport's normalised diagonal.
    stroke->width.set(detail::to_float(
        viewport_length(QStringLiteral("stroke-width"),
                        style.get(QStringLiteral("stroke-width"), QStringLiteral("1")))));

    const QString cap = style.get(QStringLiteral("stroke-linecap"), QStringLiteral("butt"));
    // Words that are not recognised end up as butt here and as miter for the joins below, the same
    // as an unset property.
    stroke->cap.set(cap == QLatin1String("round")    ? model::Stroke::RoundCap
                    : cap == QLatin1String("square") ? model::Stroke::SquareCap
                                                     : model::Stroke::ButtCap);
    const QString join = style.get(QStringLiteral("stroke-linejoin"), QStringLiteral("miter"));
    stroke->join.set(join == QLatin1String("round")   ? model::Stroke::RoundJoin
                     : join == QLatin1String("bevel") ? model::Stroke::BevelJoin
                                                      : model::Stroke::MiterJoin);
    // A limit below 1 is invalid and leaves the default.
    const double miter =
        plain_number(style.get(QStringLiteral("stroke-miterlimit"), QStringLiteral("4")).trimmed());
    // valid_value accepts any number for this property, so the range is checked here: "0.5" gives
    // 4, while "1" is kept.
    stroke->miter_limit.set(detail::to_float(miter >= 1 ? miter : 4));

    const auto& animations = animations_of(args.element);
    detail::copy_keyframes(paint_keyframes(args.element, QStringLiteral("stroke")), stroke->color,
                           [](const io::detail::ValueVariant& v) {
                               return v.type() == io::detail::ValueVariant::Color ? v.color()
                                                                                  : QColor();
                           });
    auto number = [](const io::detail::ValueVariant& v) {
        return detail::to_float(detail::first_number(v));
    };
    detail::copy_keyframes(paint_keyframes(args.element, QStringLiteral("stroke-opacity")),
                           stroke->opacity, number);
    detail::copy_keyframes(paint_keyframes(args.element, QStringLiteral("stroke-width")),
                           stroke->width, number);
    display_to_opacity(stroke.get(), animations, stroke->opacity, nullptr);
    shapes->insert(std::move(stroke));
}

// Expresses an animated display as opacity keyframes of 0 and 1. "none" at time 0 and "inline" at
// time 10 give opacity 0 at 0 and 1 at 10. Fills and strokes pass no style, so their base
// keyframes count as shown.
void SvgParser::Private::display_to_opacity(
    model::VisualNode* node, const detail::AnimateParser::AnimatedProperties& animated,
    model::AnimatedProperty<float>& opacity, Style* style) const
{
    if ( !animated.properties.count(QStringLiteral("display")) )
        return;
    // An opacity animation with more than two keyframes takes precedence. The return comes before
    // any change, so style, visibility and keyframes stay as they were.
    if ( opacity.keyframe_count() > 2 )
    {
        warning(QCoreApplication::translate("SvgParser",
                                            "Either animate `opacity` or `display`, not both"));
        return;
    }
    // Where the animation is not in effect the element shows its own display.
    const bool hidden = style && style->get(QStringLiteral("display")) == QLatin1String("none");
    // From here on the keyframes carry the element's own display, so it is taken out of the style,
    // where apply_common_style would read "none" as hidden for good. The value has to be read
    // first, as the line above does.
    if ( style )
        style->map.erase(QStringLiteral("display"));
    // The hold transition makes the value jump at each keyframe. Otherwise the opacity would fade
    // between 0 and 1, while display only switches.
    const model::KeyframeTransition hold(QPointF(0, 0), QPointF(1, 1), true);
    for ( const auto& keyframe : animated.single(QStringLiteral("display")) )
    {
        const bool none = keyframe.base
                              ? hidden
                              : keyframe.value.type() == io::detail::ValueVariant::String &&
                                    keyframe.value.string() == QLatin1String("none");
        if ( auto added = opacity.set_keyframe(keyframe.time, none ? 0.f : 1.f) )
            added->set_transition(hold);
    }
    // Hiding is now done by the opacity, and a node left invisible would not appear at keyframes
    // with opacity 1.
    node->visible.set(true);
}

} // namespace kelvane::io::svg
