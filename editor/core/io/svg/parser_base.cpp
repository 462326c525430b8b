#include "editor/core/io/svg/parser_base.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QSet>
#include <QXmlStreamReader>

#include "editor/core/io/base.hpp"
#include "editor/core/io/svg/markup_bounds.hpp"
#include "editor/core/io/svg/svg_parser.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::io::svg {

QString SvgParseError::formatted(const QString& filename) const
{
    return QStringLiteral("%1:%2:%3: XML Parse Error: %4")
        .arg(filename)
        .arg(line)
        .arg(column)
        .arg(message);
}

} // namespace kelvane::io::svg

namespace kelvane::io::svg::detail {

const std::map<QString, QString> xmlns = {
    {QStringLiteral("aapt"), QStringLiteral("http://schemas.android.com/aapt")},
    {QStringLiteral("android"), QStringLiteral("http://schemas.android.com/apk/res/android")},
    {QStringLiteral("cc"), QStringLiteral("http://creativecommons.org/ns#")},
    {QStringLiteral("dc"), QStringLiteral("http://purl.org/dc/elements/1.1/")},
    {QStringLiteral("inkscape"), QStringLiteral("http://www.inkscape.org/namespaces/inkscape")},
    {QStringLiteral("osb"), QStringLiteral("http://www.openswatchbook.org/uri/2009/osb")},
    {QStringLiteral("rdf"), QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#")},
    {QStringLiteral("sodipodi"),
     QStringLiteral("http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd")},
    {QStringLiteral("svg"), QStringLiteral("http://www.w3.org/2000/svg")},
    {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
};

const QString editor_namespace = QStringLiteral("https://kelvane.org/svg");

std::optional<StatedTiming> StatedTiming::of(const QDomElement& root)
{
    auto number = [&root](const char* name) {
        bool ok = false;
        const double value =
            root.attributeNS(editor_namespace, QString::fromLatin1(name)).toDouble(&ok);
        return ok && std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    };
    const StatedTiming stated{number("fps"), number("first_frame"), number("last_frame")};
    // NaN fails every comparison: anything missing or unreadable states nothing.
    if ( !(stated.fps > 0 && stated.first_frame >= 0 && stated.last_frame > stated.first_frame &&
           stated.last_frame / stated.fps <= utils::limits::max_animation_seconds) )
        return std::nullopt;
    return stated;
}

const QRegularExpression SvgParserPrivate::unit_re(
    QStringLiteral("([-+]?(?:[0-9]*\\.[0-9]+|[0-9]+)([eE][-+]?[0-9]+)?)([a-z]*)"));

namespace {

/// Internal entities whose text holds markup, by name.
using MarkupEntities = std::vector<std::pair<QByteArray, QByteArray>>;

/// The data with each reference to one of the entities, after the document type declaration
/// that ends at byte body, replaced by the entity's text; empty when that would grow past the
/// limit of what an input may expand to. References inside the entities' text are left to the
/// XML reader, so the text grows by one level only.
QByteArray expand_markup_entities(const QByteArray& data, qsizetype body,
                                  const MarkupEntities& entities)
{
    QByteArray out = data.left(body);
    for ( qsizetype at = body; at < data.size(); )
    {
        const qsizetype amp = data.indexOf('&', at);
        if ( amp < 0 )
        {
            out += data.mid(at);
            break;
        }
        out += data.mid(at, amp - at);
        at = amp + 1;
        const qsizetype end = data.indexOf(';', at);
        const QByteArray name = end < 0 ? QByteArray() : data.mid(at, end - at);
        auto found = std::find_if(entities.begin(), entities.end(),
                                  [&name](const auto& entity) { return entity.first == name; });
        if ( found == entities.end() )
        {
            out += '&';
        }
        else
        {
            out += found->second;
            at = end + 1;
        }
        if ( out.size() > utils::limits::max_inflated_bytes )
            return {};
    }
    return out;
}

/// Whether a UTF-8 byte starts a character, and how many UTF-16 units that character takes.
int utf16_units_of(unsigned char lead)
{
    if ( (lead & 0xc0) == 0x80 )
        return 0;
    return lead >= 0xf0 ? 2 : 1;
}

/**
 * The XML with the blanks between the elements of a text on one line (as between two
 * tspans) held as character data: the DOM drops text of white space alone, and there such
 * text is the space between words. Line breaks with indentation, as files are laid out, stay
 * out of the text; input in another encoding than UTF-8 is kept as it is.
 */
QByteArray keep_blanks_between_text_runs(const QByteArray& data)
{
    if ( !data.contains("tspan") )
        return data;
    QXmlStreamReader scan(data);
    // The byte that the reader's character offset stands at, found going forward.
    qsizetype byte = 0;
    qint64 units = 0;
    auto byte_at = [&](qint64 offset) {
        while ( units < offset && byte < data.size() )
            units += utf16_units_of(static_cast<unsigned char>(data[byte++]));
        while ( byte < data.size() && utf16_units_of(static_cast<unsigned char>(data[byte])) == 0 )
            byte++;
        return byte;
    };
    std::vector<std::pair<qsizetype, qsizetype>> blanks;
    int text_depth = 0;
    bool after_element = false;
    while ( !scan.atEnd() )
    {
        const QXmlStreamReader::TokenType token = scan.readNext();
        if ( token == QXmlStreamReader::StartDocument && !scan.documentEncoding().isEmpty() &&
             scan.documentEncoding().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0 )
            return data;
        const bool text_element =
            scan.name() == QLatin1String("text") || scan.name() == QLatin1String("tspan");
        if ( token == QXmlStreamReader::StartElement )
        {
            text_depth += text_element || text_depth > 0;
            after_element = false;
        }
        else if ( token == QXmlStreamReader::EndElement )
        {
            text_depth -= text_depth > 0;
            after_element = text_depth > 0;
        }
        else if ( token == QXmlStreamReader::Characters && scan.isWhitespace() && !scan.isCDATA() &&
                  after_element )
        {
            // The reader may stand past the tag after the blanks: they lie between the last
            // tag end and the tag start before where it stands.
            const qsizetype next_tag = data.lastIndexOf('<', byte_at(scan.characterOffset()));
            const qsizetype first = data.lastIndexOf('>', next_tag) + 1;
            if ( first > 0 && next_tag > first &&
                 std::all_of(data.begin() + first, data.begin() + next_tag,
                             [](char c) { return c == ' ' || c == '\t'; }) )
                blanks.emplace_back(first, next_tag - first);
        }
        else
        {
            after_element = false;
        }
    }
    if ( scan.hasError() || blanks.empty() )
        return data;
    QByteArray out;
    out.reserve(data.size() + qsizetype(blanks.size()) * 12);
    qsizetype done = 0;
    for ( const auto& [first, length] : blanks )
    {
        out += data.mid(done, first - done) + "<![CDATA[" + data.mid(first, length) + "]]>";
        done = first + length;
    }
    return out + data.mid(done);
}

/// Refuses input too deep or too large for a tree, found by a streaming reader's pass, and
/// puts in place of their references the internal entities whose text holds markup; false
/// with a message and position when the input is refused. declared as set_dom_content says.
bool check_markup(QByteArray& data, QString* message, int* line, int* column,
                  std::optional<QSet<QString>>* declared)
{
    for ( bool expanded = false;; expanded = true )
    {
        QXmlStreamReader scan(data);
        int depth = 0;
        qint64 elements = 0;
        qsizetype body = 0;
        MarkupEntities entities;
        if ( declared )
            declared->emplace();
        while ( !scan.atEnd() )
        {
            const QXmlStreamReader::TokenType token = scan.readNext();
            if ( token == QXmlStreamReader::DTD && declared )
                declared->reset();
            if ( token == QXmlStreamReader::EndElement )
            {
                depth--;
            }
            else if ( token == QXmlStreamReader::StartElement )
            {
                if ( declared && *declared )
                    for ( const QXmlStreamNamespaceDeclaration& space :
                          scan.namespaceDeclarations() )
                        (*declared)->insert(space.namespaceUri().toString());
                if ( ++depth > utils::limits::max_depth ||
                     ++elements > utils::limits::max_elements )
                {
                    *message =
                        depth > utils::limits::max_depth
                            ? QCoreApplication::translate(
                                  "SvgParser",
                                  "Elements nested deeper than %1 levels were left out")
                                  .arg(utils::limits::max_depth)
                            : QCoreApplication::translate(
                                  "SvgParser", "More than %1 elements: the rest of the drawing was "
                                               "left out")
                                  .arg(utils::limits::max_elements);
                    *line = int(scan.lineNumber());
                    *column = int(scan.columnNumber());
                    return false;
                }
            }
            else if ( token == QXmlStreamReader::DTD && !expanded )
            {
                for ( const auto& entity : scan.entityDeclarations() )
                    if ( entity.systemId().isEmpty() && entity.publicId().isEmpty() &&
                         entity.value().contains(u'<') )
                        entities.emplace_back(entity.name().toUtf8(), entity.value().toUtf8());
                // The reader counts characters; the bytes up to here are what it decoded.
                body =
                    QString::fromUtf8(data).left(qsizetype(scan.characterOffset())).toUtf8().size();
            }
        }
        // Qt reads the text of an entity apart from the elements around its reference, so a
        // namespace prefix declared there is unknown inside it: such markup is put in place
        // of its references before reading again.
        if ( !scan.hasError() || entities.empty() )
            break;
        QByteArray replaced = expand_markup_entities(data, body, entities);
        if ( replaced.isEmpty() )
        {
            *message =
                QCoreApplication::translate("SvgParser", "Entities expand to more than %1 bytes")
                    .arg(utils::limits::max_inflated_bytes);
            *line = int(scan.lineNumber());
            *column = int(scan.columnNumber());
            return false;
        }
        data = std::move(replaced);
    }
    return true;
}

} // namespace

bool set_dom_content(QDomDocument& dom, const QByteArray& input, QString* message, int* line,
                     int* column, std::optional<QSet<QString>>* declared)
{
    // Building the DOM of very deep or very large input takes time and memory far beyond its
    // size; a streaming pass refuses it first. Malformed XML is left to the DOM parser, which
    // reports it with its position. A look at the bytes alone mostly shows the input is within
    // the limits, at a small part of the pass's cost.
    QByteArray data = input;
    const std::optional<MarkupBounds> bounds = markup_bounds(data);
    if ( bounds && bounds->depth <= utils::limits::max_depth &&
         bounds->elements <= utils::limits::max_elements )
    {
        if ( declared )
            *declared = bounds->namespaces;
    }
    else if ( !check_markup(data, message, line, column, declared) )
    {
        return false;
    }
    // The option-flag overloads arrived after 6.4; this form exists in every Qt 6.
    return dom.setContent(keep_blanks_between_text_runs(data), true, message, line, column);
}

SvgParserPrivate::SvgParserPrivate(model::Document* document,
                                   const std::function<void(const QString&)>& on_warning,
                                   ImportExport* io, QSize forced_size, double default_time)
    : document(document), animate_parser(on_warning), on_warning(on_warning), io(io),
      forced_size(forced_size), default_time(default_time == 0 ? 180 : default_time)
{}

bool SvgParserPrivate::searched_namespace(const QString& prefix, QString* uri) const
{
    for ( const SearchedPrefix& known : searched_prefixes_ )
    {
        if ( known.prefix != prefix )
            continue;
        if ( known.uri )
            *uri = *known.uri;
        return known.searched;
    }
    SearchedPrefix found{prefix, std::nullopt, true};
    if ( auto it = xmlns.find(prefix); it != xmlns.end() )
    {
        found.uri = it->second;
        // An attribute is in a namespace only by a prefix the file declares for it.
        found.searched = !declared_namespaces || declared_namespaces->contains(it->second);
    }
    searched_prefixes_.push_back(found);
    if ( found.uri )
        *uri = *found.uri;
    return found.searched;
}

QString SvgParserPrivate::attr(const QDomElement& element, const QString& prefix,
                               const QString& name, const QString& default_value) const
{
    if ( prefix.isEmpty() )
        return element.attribute(name, default_value);
    QString uri;
    if ( !searched_namespace(prefix, &uri) )
        return default_value;
    return element.attributeNS(uri, name, default_value);
}

bool SvgParserPrivate::has_attr(const QDomElement& element, const QString& prefix,
                                const QString& name) const
{
    if ( prefix.isEmpty() )
        return element.hasAttribute(name);
    QString uri;
    return searched_namespace(prefix, &uri) && element.hasAttributeNS(uri, name);
}

QDomElement SvgParserPrivate::query_element(const std::vector<QString>& path,
                                            const QDomElement& element, std::size_t depth) const
{
    if ( depth >= path.size() )
        return element;
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        if ( child.tagName() == path[depth] )
            return query_element(path, child, depth + 1);
    return {};
}

void SvgParserPrivate::populate_ids(const QDomElement& root)
{
    // Iterative: deeply nested input must not exhaust the stack.
    std::vector<QDomElement> stack{root};
    std::vector<QDomElement> order;
    while ( !stack.empty() )
    {
        QDomElement element = stack.back();
        stack.pop_back();
        if ( element.hasAttribute(QStringLiteral("id")) )
            order.push_back(element);
        std::vector<QDomElement> children;
        for ( QDomElement child = element.firstChildElement(); !child.isNull();
              child = child.nextSiblingElement() )
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // An id given twice names the first element that has it, as in a browser.
    for ( const QDomElement& element : order )
    {
        const QString id = element.attribute(QStringLiteral("id"));
        if ( !map_ids.contains(id) )
            map_ids.insert(id, element);
    }
}

QDomElement SvgParserPrivate::element_by_id(const QString& id)
{
    if ( map_ids.empty() )
        populate_ids(dom.documentElement());
    return map_ids.value(id);
}

double SvgParserPrivate::unit_multiplier(const QString& unit) const
{
    if ( unit.isEmpty() || unit == QLatin1String("px") || unit == QLatin1String("dp") ||
         unit == QLatin1String("dip") || unit == QLatin1String("sp") )
        return 1;
    if ( unit == QLatin1String("vw") )
        return size.width() * 0.01;
    if ( unit == QLatin1String("vh") )
        return size.height() * 0.01;
    if ( unit == QLatin1String("vmin") )
        return std::min(size.width(), size.height()) * 0.01;
    if ( unit == QLatin1String("vmax") )
        return std::max(size.width(), size.height()) * 0.01;
    if ( unit == QLatin1String("em") )
        return em;
    if ( unit == QLatin1String("ex") || unit == QLatin1String("ch") )
        return em / 2;
    if ( unit == QLatin1String("rem") )
        return root_em;
    if ( unit == QLatin1String("lh") )
        return em * 1.2;
    if ( unit == QLatin1String("in") )
        return dpi;
    if ( unit == QLatin1String("pc") )
        return dpi / 6;
    if ( unit == QLatin1String("pt") )
        return dpi / 72;
    if ( unit == QLatin1String("cm") )
        return dpi / 2.54;
    if ( unit == QLatin1String("mm") )
        return dpi / 2.54 / 10;
    if ( unit == QLatin1String("Q") )
        return dpi / 2.54 / 40;
    return 0;
}

namespace {

bool is_digit(QStringView text, qsizetype at)
{
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

qsizetype skip_digits(QStringView text, qsizetype at)
{
    while ( is_digit(text, at) )
        at++;
    return at;
}

/// Where the number unit_re finds at the very start of text ends, and its unit after it; a
/// length is almost always one, read here without the expression engine. Null when no number
/// starts the text.
std::optional<std::pair<qsizetype, qsizetype>> number_and_unit_at_start(QStringView text)
{
    qsizetype start = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    qsizetype end = skip_digits(text, start);
    if ( end < text.size() && text[end] == u'.' && is_digit(text, end + 1) )
        end = skip_digits(text, end + 1);
    else if ( end == start )
        return std::nullopt;
    if ( end < text.size() && (text[end] == u'e' || text[end] == u'E') )
    {
        qsizetype exponent = end + 1;
        if ( exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+') )
            exponent++;
        if ( is_digit(text, exponent) )
            end = skip_digits(text, exponent);
    }
    qsizetype unit_end = end;
    while ( unit_end < text.size() && text[unit_end] >= u'a' && text[unit_end] <= u'z' )
        unit_end++;
    return std::pair{end, unit_end};
}

/// The value of a number written as digits alone, with an optional minus, short enough to be
/// exact in a double; null for any other form, which the general conversion reads. Most
/// lengths of a drawing are such numbers, and the general conversion costs several times as
/// much.
std::optional<double> plain_integer(QStringView number)
{
    const bool negative = !number.isEmpty() && number[0] == u'-';
    const qsizetype start = negative ? 1 : 0;
    constexpr qsizetype exact_digits = 15;
    if ( number.size() == start || number.size() - start > exact_digits )
        return std::nullopt;
    qint64 value = 0;
    for ( qsizetype at = start; at < number.size(); at++ )
    {
        if ( number[at] < u'0' || number[at] > u'9' )
            return std::nullopt;
        value = value * 10 + (number[at].unicode() - u'0');
    }
    return negative ? -double(value) : double(value);
}

} // namespace

double SvgParserPrivate::parse_unit(const QString& text) const
{
    if ( auto found = number_and_unit_at_start(text) )
    {
        const double factor = unit_multiplier(text.mid(found->first, found->second - found->first));
        const QStringView number = QStringView(text).left(found->first);
        if ( factor != 0 )
        {
            const std::optional<double> integer = plain_integer(number);
            return (integer ? *integer : number.toDouble()) * factor;
        }
    }
    else if ( const QRegularExpressionMatch match = unit_re.match(text); match.hasMatch() )
    {
        const double number = match.captured(1).toDouble();
        const double factor = unit_multiplier(match.captured(3));
        if ( factor != 0 )
            return number * factor;
    }
    warning(QCoreApplication::translate("SvgParser", "Unknown length value %1").arg(text));
    return 0;
}

double SvgParserPrivate::len_attr(const QDomElement& element, const QString& name,
                                  double default_value) const
{
    if ( element.hasAttribute(name) )
        return viewport_length(name, element.attribute(name));
    return default_value;
}

double SvgParserPrivate::viewport_length(const QString& name, const QString& text) const
{
    const QString trimmed = text.trimmed();
    if ( !trimmed.endsWith(u'%') )
        return parse_unit(trimmed);
    bool ok = false;
    const double fraction = trimmed.chopped(1).toDouble(&ok) / 100;
    if ( !ok )
    {
        warning(QCoreApplication::translate("SvgParser", "Unknown length value %1").arg(text));
        return 0;
    }
    const QSizeF box = viewport.width() >= 0 ? viewport : size;
    static const QSet<QString> horizontal = {
        QStringLiteral("x"),  QStringLiteral("width"), QStringLiteral("cx"), QStringLiteral("rx"),
        QStringLiteral("x1"), QStringLiteral("x2"),    QStringLiteral("dx"), QStringLiteral("fx")};
    static const QSet<QString> vertical = {
        QStringLiteral("y"),  QStringLiteral("height"), QStringLiteral("cy"), QStringLiteral("ry"),
        QStringLiteral("y1"), QStringLiteral("y2"),     QStringLiteral("dy"), QStringLiteral("fy")};
    if ( horizontal.contains(name) )
        return fraction * box.width();
    if ( vertical.contains(name) )
        return fraction * box.height();
    return fraction * std::sqrt((box.width() * box.width() + box.height() * box.height()) / 2);
}

double SvgParserPrivate::plain_number(const QString& text)
{
    if ( const std::optional<double> integer = plain_integer(text) )
        return *integer;
    return text.toDouble();
}

double SvgParserPrivate::percent_1(const QString& text)
{
    if ( !text.isEmpty() && text.contains(u'%') )
        return text.chopped(1).toDouble() / 100;
    // Each fill and stroke reads its opacity, nearly always "1".
    return plain_number(text);
}

namespace {

/// Whether an element or one below it has an id, which something read later may refer to.
bool subtree_has_id(const QDomElement& root)
{
    // Iterative: deeply nested input must not exhaust the stack.
    std::vector<QDomElement> stack{root};
    while ( !stack.empty() )
    {
        QDomElement element = stack.back();
        stack.pop_back();
        if ( element.hasAttribute(QStringLiteral("id")) )
            return true;
        for ( QDomElement child = element.firstChildElement(); !child.isNull();
              child = child.nextSiblingElement() )
            stack.push_back(child);
    }
    return false;
}

} // namespace

void SvgParserPrivate::parse_children(const ParseFuncArgs& args)
{
    // A large file would otherwise hold its whole tree beside the objects made from it: what
    // has been read and cannot be referred to goes, with the text between elements.
    QDomElement parent = args.element;
    const bool release = may_release_children(parent);
    for ( QDomElement child = parent.firstChildElement(); !child.isNull(); )
    {
        parse_shape({child, args.shape_parent, args.parent_style, args.in_group});
        QDomElement next = child.nextSiblingElement();
        if ( release && !subtree_has_id(child) )
        {
            while ( !child.previousSibling().isNull() && !child.previousSibling().isElement() )
                parent.removeChild(child.previousSibling());
            parent.removeChild(child);
        }
        child = next;
    }
}

model::Layer* SvgParserPrivate::add_layer(ShapeList* shape_parent)
{
    auto layer =
        static_cast<model::Layer*>(shape_parent->insert(std::make_unique<model::Layer>(document)));
    layers.push_back(layer);
    return layer;
}

void SvgParserPrivate::parse(model::Document* doc)
{
    if ( doc )
        document = doc;
    main_composition = first_composition(document);
    const QDomElement root = dom.documentElement();
    const std::optional<StatedTiming> stated = StatedTiming::of(root);
    if ( !main_composition )
    {
        main_composition = document->assets()->add_comp_no_undo();
        // A composition of the drawing's own takes its frame rate; one the drawing goes into
        // keeps its own, and the stated range is timed in seconds.
        if ( stated )
            main_composition->fps.set(detail::to_float(stated->fps));
    }
    animate_parser.fps = main_composition->fps.get();
    // Loops fill the stated length rather than the default one.
    animate_parser.loop_time =
        stated ? stated->last_frame * main_composition->fps.get() / stated->fps : default_time;
    size = QSizeF(main_composition->width.get(), main_composition->height.get());

    if ( forced_size.width() >= 0 && forced_size.height() >= 0 )
        size = forced_size;
    else
        size = get_size(root);

    to_process = 0;
    on_parse_prepare(root);
    if ( io )
        emit io->progress_max_changed(to_process);
    on_parse(root);

    // A canvas side must be a pixel count the composition can hold; others keep its old size.
    for ( auto [side, property] : {std::pair{size.width(), &main_composition->width},
                                   std::pair{size.height(), &main_composition->height}} )
    {
        if ( std::isfinite(side) && side >= 1 && side <= max_canvas_side )
            property->set(int(side));
        else
            warning(QCoreApplication::translate("SvgParser", "Canvas size %1 is out of range")
                        .arg(side));
    }

    double first = 0;
    double last = default_time;
    if ( animate_parser.has_time_range )
    {
        first = animate_parser.min_time;
        last = std::round(animate_parser.max_time);
    }
    if ( stated )
    {
        const double scale = main_composition->fps.get() / stated->fps;
        first = stated->first_frame * scale;
        last = stated->last_frame * scale;
    }
    main_composition->animation->first_frame.set(detail::to_float(first));
    main_composition->animation->last_frame.set(detail::to_float(last));
    for ( model::Layer* layer : layers )
    {
        layer->animation->first_frame.set(detail::to_float(first));
        layer->animation->last_frame.set(detail::to_float(last));
    }
    document->undo_stack().clear();
}

} // namespace kelvane::io::svg::detail
