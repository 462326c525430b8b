// Text elements of the SVG reader: each run of character data becomes a text shape.
#include <QFont>

#include "editor/core/io/svg/font_weight.hpp"
#include "editor/core/io/svg/svg_parser_private.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/model/shapes/text/font_face.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/styler.hpp"

namespace kelvane::io::svg {

namespace {

/// The text of a run with its white space collapsed to single blanks, unless kept; one
/// that follows a blank starts without one.
QString run_text(const QString& raw, bool keep_space, bool after_blank)
{
    if ( keep_space )
        return raw;
    QString text = raw.simplified();
    if ( !raw.isEmpty() && raw.front().isSpace() && !after_blank )
        text.prepend(u' ');
    if ( !raw.isEmpty() && raw.back().isSpace() && !text.isEmpty() && !text.endsWith(u' ') )
        text += u' ';
    return text;
}

/// Calls f with every run of a text.
template <class Function>
void for_each_run(const model::ShapeListProperty& shapes, const Function& f)
{
    for ( model::ShapeElement* shape : shapes )
    {
        if ( auto run = qobject_cast<model::TextShape*>(shape) )
            f(run);
        else if ( auto group = qobject_cast<model::Group*>(shape) )
            for_each_run(group->shapes, f);
    }
}

/// Whether an element inside a text adds to it: a text in a text, a group or a title does not.
bool text_content(const QDomElement& element)
{
    static const QSet<QString> tags = {QStringLiteral("tspan"), QStringLiteral("textPath"),
                                       QStringLiteral("a"), QStringLiteral("tref")};
    return tags.contains(element.tagName());
}

// The width a CSS font-stretch asks for, as a QFont::Stretch percentage; inherited when the
// value is none CSS knows.
int font_stretch(const QString& value, int inherited)
{
    const QString trimmed = value.trimmed();
    for ( const auto& [keyword, stretch] : stretch_keywords )
        if ( trimmed == QLatin1String(keyword) )
            return stretch;
    if ( trimmed.endsWith(QLatin1Char('%')) )
    {
        bool ok = false;
        const double percent = trimmed.chopped(1).toDouble(&ok);
        if ( ok && percent >= 50 && percent <= 200 )
            return int(percent + 0.5);
    }
    return inherited;
}

} // namespace

void SvgParser::Private::parseshape_text(const ParseFuncArgs& args)
{
    // The text element's transform and name go on one group around all of its runs.
    const Style style = parse_style(args.element, *args.parent_style);
    auto group = static_cast<model::Group*>(
        args.shape_parent->insert(std::make_unique<model::Group>(document)));
    apply_common_style(group, args.element, style);
    set_name(group, args.element);
    QDomElement inner = args.element.cloneNode(true).toElement();
    inner.removeAttribute(QStringLiteral("transform"));
    inner.removeAttribute(QStringLiteral("opacity"));
    std::vector<std::pair<model::Styler*, model::BrushStyle*>> paints;
    text_paints_ = &paints;
    text_scopes_.clear();
    text_after_blank_ = true;
    const QPointF end =
        parse_text_element({inner, &group->shapes, args.parent_style, true}, TextStyle());
    text_paints_ = nullptr;
    text_scopes_.clear();

    // The anchor places the text's advance before, around or after its x.
    const QString anchor = style.get(QStringLiteral("text-anchor"));
    const double share = anchor == QLatin1String("middle") ? 0.5
                         : anchor == QLatin1String("end")  ? 1
                                                           : 0;
    const QPointF shift((end.x() - len_attr(inner, QStringLiteral("x"))) * share, 0);
    // The box is laid out only for paints placed on it: a run drawn lays itself out when
    // painted, and one never drawn (hidden, say) need not be.
    const bool boxed = !paints.empty();
    QRectF box;
    for_each_run(group->shapes, [&](model::TextShape* run) {
        if ( share > 0 )
        {
            if ( !run->position.animated() )
                run->position.set(run->position.get() - shift);
            for ( int i = 0; i < run->position.keyframe_count(); i++ )
            {
                model::KeyframeBase* keyframe = run->position.keyframe(i);
                keyframe->set_value(keyframe->value().toPointF() - shift);
            }
        }
        if ( boxed )
            box |= run->local_bounding_rect(0);
    });
    // A paint laid on the box of what it paints takes the box of the whole text.
    for ( const auto& [styler, brush] : paints )
    {
        if ( auto placed = placed_brush(brush, box) )
            styler->use.set(placed);
        else
            styler->visible.set(false);
    }
    parse_transform(args.element, group, group->transform.get());
}

SvgParser::Private::TextStyle SvgParser::Private::parse_text_style(const ParseFuncArgs& args,
                                                                   const TextStyle& parent) const
{
    TextStyle style = parent;
    const Style css = parse_style(args.element, *args.parent_style);
    if ( css.contains(QStringLiteral("font-family")) )
        style.family = css.get(QStringLiteral("font-family"));
    if ( css.contains(QStringLiteral("font-style")) )
    {
        const QString slant = css.get(QStringLiteral("font-style"));
        if ( slant == QLatin1String("normal") )
            style.font_style = QFont::StyleNormal;
        else if ( slant == QLatin1String("italic") )
            style.font_style = QFont::StyleItalic;
        else if ( slant == QLatin1String("oblique") )
            style.font_style = QFont::StyleOblique;
    }
    if ( css.contains(QStringLiteral("font-stretch")) )
        style.stretch = font_stretch(css.get(QStringLiteral("font-stretch")), parent.stretch);
    // The size the style works out, as every length in em counts it.
    style.font_size = css.font_size;
    if ( css.contains(QStringLiteral("font-weight")) )
    {
        const QString weight = css.get(QStringLiteral("font-weight"));
        if ( weight == QLatin1String("bold") )
            style.weight = 700;
        else if ( weight == QLatin1String("normal") )
            style.weight = 400;
        else if ( weight == QLatin1String("bolder") )
            style.weight = std::min(parent.weight + 100, 1000);
        else if ( weight == QLatin1String("lighter") )
            style.weight = std::max(parent.weight - 100, 1);
        else
            style.weight = weight.toInt();
    }
    static const QString xml_namespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    if ( args.element.hasAttributeNS(xml_namespace, QStringLiteral("space")) )
        style.keep_space = args.element.attributeNS(xml_namespace, QStringLiteral("space")) ==
                           QLatin1String("preserve");
    if ( args.element.hasAttribute(QStringLiteral("x")) )
        style.pos.setX(len_attr(args.element, QStringLiteral("x")));
    if ( args.element.hasAttribute(QStringLiteral("y")) )
        style.pos.setY(len_attr(args.element, QStringLiteral("y")));
    return style;
}

model::Font::Face SvgParser::Private::text_face(const TextStyle& style) const
{
    model::FaceTraits wanted;
    wanted.weight = WeightConverter::css_to_qt(style.weight);
    wanted.slant = QFont::Style(style.font_style);
    wanted.stretch = style.stretch;
    // A slant the family has no face for is drawn from its nearest upright face, slanted.
    return {style.family, model::style_for(style.family, wanted),
            detail::to_float(style.font_size * unit_multiplier(QStringLiteral("px")) /
                             unit_multiplier(QStringLiteral("pt")))};
}

QPointF SvgParser::Private::parse_text_element(const ParseFuncArgs& args, const TextStyle& parent)
{
    const TextStyle style = parse_text_style(args, parent);
    const Style css = parse_style(args.element, *args.parent_style);
    // The runs inside a text are read here, not as shapes: what they hold is told here.
    note_left_out_text(args.element, css);
    note_left_out_animations(args.element);
    // A copy: the children read their own animations through the same cache.
    const auto animations = animations_of(args.element);
    text_scopes_.push_back(&animations);

    QPointF offset;
    model::TextShape* run = nullptr;
    QPointF run_start;
    QString buffer;
    bool run_after_blank = true;
    for ( QDomNode child = args.element.firstChild(); !child.isNull(); child = child.nextSibling() )
    {
        if ( child.isElement() && !text_content(child.toElement()) )
            continue;
        // An element not displayed takes no room in its line either.
        if ( child.isElement() &&
             parse_style(child.toElement(), css).get(QStringLiteral("display")) ==
                 QLatin1String("none") )
            continue;
        if ( child.isElement() )
        {
            if ( run )
                offset = run_start + run->offset_to_next_character();
            run = nullptr;
            TextStyle inner = style;
            inner.pos += offset;
            const QPointF end = parse_text_element(
                {child.toElement(), args.shape_parent, &css, args.in_group}, inner);
            offset = end - style.pos;
        }
        else if ( child.isText() || child.isCDATASection() )
        {
            // Blanks that collapse into the one before them start no run.
            if ( !run &&
                 run_text(child.nodeValue(), style.keep_space, text_after_blank_).isEmpty() )
                continue;
            if ( !run )
            {
                std::unique_ptr<model::TextShape> shape;
                {
                    const model::Font::FirstFace face(text_face(style));
                    shape = std::make_unique<model::TextShape>(document);
                }
                run_start = offset;
                shape->position.set(style.pos + offset);
                for ( const auto& keyframe :
                      animations.joined({QStringLiteral("x"), QStringLiteral("y")}) )
                {
                    const QPointF at(detail::first_number(keyframe.values[0]) + offset.x(),
                                     detail::first_number(keyframe.values[1]) + offset.y());
                    if ( auto added = shape->position.set_keyframe(keyframe.time, at) )
                        added->set_transition(keyframe.transition);
                }
                run = shape.get();
                buffer.clear();
                run_after_blank = text_after_blank_;
                std::vector<std::unique_ptr<model::ShapeElement>> shapes;
                shapes.push_back(std::move(shape));
                add_shapes(args, std::move(shapes));
            }
            buffer += child.nodeValue();
            const QString text = run_text(buffer, style.keep_space, run_after_blank);
            run->text.set(text);
            text_after_blank_ = text.isEmpty() ? run_after_blank : text.back().isSpace();
        }
    }
    if ( run )
        offset = run_start + run->offset_to_next_character();
    text_scopes_.pop_back();
    return style.pos + offset;
}

} // namespace kelvane::io::svg
