// What of an element's animations and text layout the reader has no place for: animation
// elements it does not read, attributes no element of the document animates, transform kinds
// it does not animate, values added to the element's own; spacing, decoration, shifts and
// directions of text.
#include "editor/core/io/svg/svg_parser_private.hpp"

#include <QCoreApplication>

namespace kelvane::io::svg {

namespace {

/// The attributes whose animations an element of tag takes: a group its opacity and
/// display, a shape its paints and geometry. For the tags not listed, the attributes any
/// element takes.
const QSet<QString>& animated_attributes(const QString& tag)
{
    // This is static, which lets the captureless lambda below read it, and it must stand before
    // by_tag, whose initialiser already uses it.
    static const QStringList painted = {
        QStringLiteral("opacity"),      QStringLiteral("display"),
        QStringLiteral("fill"),         QStringLiteral("stroke"),
        QStringLiteral("fill-opacity"), QStringLiteral("stroke-opacity"),
        QStringLiteral("stroke-width")};
    // Joins a tag's geometry to the painted names: circle ends with ten names, the seven painted
    // ones plus cx, cy and r.
    auto shape = [](QStringList geometry) {
        QSet<QString> names(painted.begin(), painted.end());
        for ( const QString& name : geometry )
            names.insert(name);
        return names;
    };
    static const QSet<QString> grouped = {QStringLiteral("opacity"), QStringLiteral("display")};
    static const std::map<QString, QSet<QString>> by_tag = {
        {QStringLiteral("g"), grouped},
        {QStringLiteral("use"), grouped},
        {QStringLiteral("rect"),
         shape({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                QStringLiteral("height"), QStringLiteral("rx"), QStringLiteral("ry")})},
        {QStringLiteral("circle"),
         shape({QStringLiteral("cx"), QStringLiteral("cy"), QStringLiteral("r")})},
        {QStringLiteral("ellipse"), shape({QStringLiteral("cx"), QStringLiteral("cy"),
                                           QStringLiteral("rx"), QStringLiteral("ry")})},
        {QStringLiteral("line"), shape({QStringLiteral("x1"), QStringLiteral("y1"),
                                        QStringLiteral("x2"), QStringLiteral("y2")})},
        {QStringLiteral("polyline"), shape({QStringLiteral("points")})},
        {QStringLiteral("polygon"), shape({QStringLiteral("points")})},
        {QStringLiteral("path"), shape({QStringLiteral("d")})},
        {QStringLiteral("text"), shape({QStringLiteral("x"), QStringLiteral("y")})},
        {QStringLiteral("tspan"), shape({QStringLiteral("x"), QStringLiteral("y")})},
    };
    // The union of the sets in by_tag, so it has to be built after that map. An element of an
    // unlisted tag is thus told only of names that no listed tag takes.
    static const QSet<QString> any = [] {
        QSet<QString> names;
        for ( const auto& [tag, tag_names] : by_tag )
            names.unite(tag_names);
        return names;
    }();
    // Both results are references to function statics, so a caller may keep them without copying.
    auto found = by_tag.find(tag);
    return found == by_tag.end() ? any : found->second;
}

bool is_animation(const QString& tag)
{
    // The prefix covers animate, animateTransform and animateMotion alike; "set" shares no prefix
    // with them and is tested apart. The comparison heeds case.
    return tag.startsWith(QLatin1String("animate")) || tag == QLatin1String("set");
}

} // namespace

// An animation reaches its element in two ways: as a direct child, or from elsewhere in the
// document by naming the element's id. Both kinds go through note_left_out_animation with the
// element they act on, not the one they stand in.
void SvgParser::Private::note_left_out_animations(const QDomElement& element)
{
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        if ( is_animation(child.tagName()) )
            note_left_out_animation(element, child);
    // Without an id no animation can refer to the element, so the lookup is skipped.
    if ( animate_parser.referenced_animations.isEmpty() ||
         !element.hasAttribute(QStringLiteral("id")) )
        return;
    auto named =
        animate_parser.referenced_animations.constFind(element.attribute(QStringLiteral("id")));
    if ( named != animate_parser.referenced_animations.cend() )
        for ( const QDomElement& animation : *named )
            note_left_out_animation(element, animation);
}

// The checks on the attribute, on additive and on accumulate do not exclude each other: one
// animation can be told of for more than one of them.
void SvgParser::Private::note_left_out_animation(const QDomElement& element,
                                                 const QDomElement& animation)
{
    const QString tag = animation.tagName();
    if ( tag == QLatin1String("set") )
    {
        // The element as a whole is not read, so what it animates makes no difference and the
        // later checks would only repeat the news.
        warn_unsupported(tag);
        return;
    }
    const QString name = animation.attribute(QStringLiteral("attributeName"));
    if ( tag == QLatin1String("animateTransform") )
    {
        const QString type = animation.attribute(QStringLiteral("type"));
        // The message puts its argument between backquotes, so this text closes and reopens them:
        // skewX reads as `transform` of type `skewX`.
        if ( name == QLatin1String("transform") && type != QLatin1String("translate") &&
             type != QLatin1String("scale") && type != QLatin1String("rotate") )
            tell_animation_left_out(QStringLiteral("transform` of type `") + type);
    }
    else if ( tag == QLatin1String("animate") && !name.isEmpty() &&
              !animated_attributes(element.tagName()).contains(name) )
    {
        tell_animation_left_out(name);
    }
    // A value added to the element's own: the animation shows it alone.
    const QString own =
        tag == QLatin1String("animateTransform") ? QStringLiteral("transform") : name;
    // A sum differs from a plain animation only where the element has a value to add to. An
    // animated opacity with additive="sum" is told of on a rect that has an opacity attribute, and
    // passes in silence on one without.
    if ( animation.attribute(QStringLiteral("additive")) == QLatin1String("sum") &&
         element.hasAttribute(own) )
        warn_unsupported(QStringLiteral("additive"));
    // Accumulating builds each repeat on the end of the one before; an animation that asks for no
    // repeat has nothing to build on.
    if ( animation.attribute(QStringLiteral("accumulate")) == QLatin1String("sum") &&
         (animation.hasAttribute(QStringLiteral("repeatCount")) ||
          animation.hasAttribute(QStringLiteral("repeatDur"))) )
        warn_unsupported(QStringLiteral("accumulate"));
}

void SvgParser::Private::tell_animation_left_out(const QString& attribute)
{
    // The attribute is part of the first argument, so different attributes give different texts
    // there. The sentence is translated with its %1 still in place and filled in afterwards, since
    // a filled-in sentence would match no translation.
    warn_once(QStringLiteral("animate ") + attribute,
              QCoreApplication::translate("SvgParser", "Animations of `%1` are not imported")
                  .arg(attribute));
}

const QSet<QString>& SvgParser::Private::text_tags()
{
    static const QSet<QString> tags = {QStringLiteral("text"), QStringLiteral("tspan"),
                                       QStringLiteral("textPath")};
    return tags;
}

// Style properties are told of by their value, the two attributes at the end by merely being
// there.
void SvgParser::Private::note_left_out_text(const QDomElement& element, const Style& style)
{
    // Each with the values that lay text out as the document does.
    static const std::pair<QString, QStringList> properties[] = {
        {QStringLiteral("letter-spacing"), {QStringLiteral("normal"), QStringLiteral("0")}},
        {QStringLiteral("word-spacing"), {QStringLiteral("normal"), QStringLiteral("0")}},
        {QStringLiteral("text-decoration"), {QStringLiteral("none")}},
        {QStringLiteral("baseline-shift"), {QStringLiteral("baseline"), QStringLiteral("0")}},
        {QStringLiteral("font-variant"), {QStringLiteral("normal")}},
        {QStringLiteral("writing-mode"),
         {QStringLiteral("horizontal-tb"), QStringLiteral("lr"), QStringLiteral("lr-tb")}},
    };
    for ( const auto& [name, laid_out] : properties )
    {
        const QString value = style.get(name).trimmed();
        // An empty value means the property is not given. The comparison is by exact text after
        // trimming, so "0" is quiet but "0px" is told of; another harmless spelling has to be
        // added to the table above.
        if ( !value.isEmpty() && !laid_out.contains(value) )
            warn_unsupported(name);
    }
    for ( const QString& attribute : {QStringLiteral("rotate"), QStringLiteral("textLength")} )
        if ( element.hasAttribute(attribute) )
            warn_unsupported(attribute);
}

} // namespace kelvane::io::svg
