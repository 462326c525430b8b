/*
 * Turns a gradient's XML into sorted colour and opacity stops, and those into one list of Qt
 * stops. The text is parsed to a DOM, checked for depth and rewritten as a CosValue tree by
 * xml_value, xml_list and xml_array, which call one another; the CosValue overload of
 * parse_gradient_xml then picks the two stop lists out of that tree. Colour and opacity stay apart
 * in Gradient, with offsets of their own, until to_qt samples the opacity at the colour offsets.
 */
#include "editor/core/io/aep/gradient_data.hpp"

#include <algorithm>

#include <QDomDocument>

#include "editor/core/math/math.hpp"

namespace kelvane::io::aep {

static QDomElement first_element(const QDomElement& parent)
{
    return parent.firstChildElement();
}

CosValue xml_value(const QDomElement& element)
{
    QString tag = element.tagName();
    if ( tag == QLatin1String("prop.map") )
    {
        // A map is only a wrapper: it takes the value of its first child element, and an empty map
        // gives an empty CosValue.
        QDomElement child = first_element(element);
        return child.isNull() ? CosValue() : xml_value(child);
    }
    if ( tag == QLatin1String("prop.list") )
        return xml_list(element);
    if ( tag == QLatin1String("array") )
        return xml_array(element);
    if ( tag == QLatin1String("int") || tag == QLatin1String("float") )
        return element.text().toDouble();
    if ( tag == QLatin1String("string") )
        return element.text();
    // An unknown tag is no error; it yields an empty value.
    return {};
}

std::unique_ptr<CosObject> xml_list(const QDomElement& element)
{
    auto object = std::make_unique<CosObject>();
    for ( QDomElement pair = element.firstChildElement(QStringLiteral("prop.pair")); !pair.isNull();
          pair = pair.nextSiblingElement(QStringLiteral("prop.pair")) )
    {
        QString key;
        QDomElement value_element;
        // Key and value may come in either order. Of several children other than keys the last one
        // counts, and a pair without a key is stored under the empty string.
        for ( QDomElement child = pair.firstChildElement(); !child.isNull();
              child = child.nextSiblingElement() )
        {
            if ( child.tagName() == QLatin1String("key") )
                key = child.text();
            else
                value_element = child;
        }
        object->try_emplace(key, value_element.isNull() ? CosValue() : xml_value(value_element));
    }
    return object;
}

std::unique_ptr<CosArray> xml_array(const QDomElement& element)
{
    auto array = std::make_unique<CosArray>();
    // Counting array.type as an element would shift the positions that get_gradient_stops reads by
    // index.
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        if ( child.tagName() != QLatin1String("array.type") )
            array->push_back(xml_value(child));
    return array;
}

// Nesting of gradient XML is capped like every other tree read from a project.
static bool too_deep(const QDomNode& node, int depth)
{
    // Tested before going down, so the check itself recurses at most one level past the limit.
    if ( depth > CosParser::max_depth )
        return true;
    for ( QDomElement child = node.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        if ( too_deep(child, depth + 1) )
            return true;
    return false;
}

Gradient parse_gradient_xml(const QString& xml)
{
    QDomDocument document;
    // An XML declaration is legal only at the very start of the text, so surrounding whitespace is
    // cut first.
    document.setContent(xml.trimmed(), false);
    QDomElement root = document.documentElement();
    // Has to run before xml_value, which recurses with no limit of its own.
    if ( too_deep(root, 0) )
        throw CosError(QStringLiteral("Gradient data nested too deeply"));
    return parse_gradient_xml(root.isNull() ? CosValue() : xml_value(root));
}

Gradient parse_gradient_xml(const CosValue& value)
{
    const CosValue& data = get(value, QStringLiteral("Gradient Color Data"));
    Gradient gradient;
    gradient.color_stops = get_gradient_stops<GradientStopColor>(data);
    gradient.alpha_stops = get_gradient_stops<GradientStopAlpha>(data);
    return gradient;
}

static double number(const CosValue& array, int index)
{
    return get_value(array, index).get<CosValue::Index::Number>();
}

template <class Traits>
GradientStops<typename Traits::Value> get_gradient_stops(const CosValue& data)
{
    const CosValue& list =
        get(data, QString::fromLatin1(Traits::group), QStringLiteral("Stops List"));
    GradientStops<typename Traits::Value> stops;
    for ( const auto& [key, stop] : list.get<CosValue::Index::Object>() )
    {
        const CosValue& items = get(stop, QString::fromLatin1(Traits::item));
        items.get<CosValue::Index::Array>();
        // Items hold the offset, the midpoint, then the value: [0.5, 0.5, 1, 0, 0] is red at
        // offset 0.5, while an opacity stop has a single number at index 2. The colour's alpha is
        // fixed at 1 because to_qt replaces it.
        GradientStop<typename Traits::Value> read;
        read.offset = number(items, 0);
        read.midpoint = number(items, 1);
        if constexpr ( std::is_same_v<typename Traits::Value, QColor> )
            read.value = QColor::fromRgbF(float(number(items, 2)), float(number(items, 3)),
                                          float(number(items, 4)), 1.f);
        else
            read.value = number(items, 2);
        stops.push_back(read);
    }
    // alpha_at and to_qt rely on ascending offsets. The stable sort keeps stops at equal offsets,
    // a hard edge, in the order they were read.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.offset < b.offset; });
    return stops;
}

// The template is defined in this source file, so other files can link only to the instantiations
// named here; a new traits type needs its own line.
template GradientStops<double> get_gradient_stops<GradientStopAlpha>(const CosValue& data);
template GradientStops<QColor> get_gradient_stops<GradientStopColor>(const CosValue& data);

// The segment is a cursor kept by the caller between calls. It only moves forward, so offsets must
// be passed in ascending order, starting with segment 0.
static double alpha_at(const GradientStops<double>& stops, double offset, std::size_t& segment)
{
    std::size_t n = stops.size();
    if ( n == 0 )
        return 1;
    // One stop holds everywhere, and the last stop holds from its offset on. Beyond this test
    // there are at least two stops and the last lies after the offset.
    if ( n == 1 || offset >= stops[n - 1].offset )
        return stops[n - 1].value;
    // With stops at 0, 0.5 and 1 and offset 0.7, next moves from 1 to 2, the segment becomes 1 and
    // h is 0.2 / 0.5 = 0.4.
    std::size_t next = segment + 1;
    while ( next < n - 1 && stops[next].offset <= offset )
        next++;
    segment = next - 1;
    const auto& a = stops[segment];
    const auto& b = stops[next];
    double span = b.offset - a.offset;
    // The span is 0 when the first two stops share an offset and the sample lies before both; h =
    // 0 then picks the first.
    double h = span == 0 ? 0 : (offset - a.offset) / span;
    if ( qFuzzyCompare(a.midpoint, 0.5) )
        return (1 - h) * a.value + h * b.value;
    double mid = (1 - a.midpoint) * a.value + a.midpoint * b.value;
    if ( h < a.midpoint )
    {
        double t = a.midpoint == 0 ? 0 : h / a.midpoint;
        return (1 - t) * a.value + t * mid;
    }
    double t = a.midpoint == 1 ? 0 : (h - a.midpoint) / (1 - a.midpoint);
    return (1 - t) * mid + t * b.value;
}

QGradientStops Gradient::to_qt() const
{
    QGradientStops result;
    if ( color_stops.empty() )
        return result;
    QGradientStops expanded;
    for ( std::size_t i = 0; i < color_stops.size(); i++ )
    {
        const auto& stop = color_stops[i];
        if ( i > 0 )
        {
            const auto& previous = color_stops[i - 1];
            double m = previous.midpoint;
            if ( !qFuzzyCompare(m, 0.5) )
                expanded.push_back({(1 - m) * previous.offset + m * stop.offset,
                                    math::lerp(previous.value, stop.value, m)});
        }
        expanded.push_back({stop.offset, stop.value});
    }
    // Shared by all the samples below, so the opacity stops are walked once rather than searched
    // anew for each colour.
    std::size_t segment = 0;
    for ( auto [offset, color] : expanded )
    {
        // Extrapolation before the first opacity stop can leave 0 to 1; the colour takes the bound.
        color.setAlphaF(std::clamp(float(alpha_at(alpha_stops, offset, segment)), 0.f, 1.f));
        result.push_back({offset, color});
    }
    return result;
}

} // namespace kelvane::io::aep
