#include "editor/core/io/lottie/cbor_write_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include <QCborArray>
#include <QLocale>

#include "editor/core/io/base.hpp"

namespace kelvane::io::lottie {

namespace {

/// Marks the text of a branch written beforehand (a number from the tags left unassigned).
constexpr QCborTag prewritten_tag = QCborTag(0x6b76'6a73);

char hex_digit(int value)
{
    return "0123456789abcdef"[value & 0xf];
}

void escape_unit(QByteArray& out, char16_t unit)
{
    out += "\\u";
    out += hex_digit(unit >> 12);
    out += hex_digit(unit >> 8);
    out += hex_digit(unit >> 4);
    out += hex_digit(unit);
}

/// Text Qt would escape or encode: anything outside printable ASCII, quotes and backslashes.
bool needs_escape(char16_t u)
{
    return u < 0x20 || u >= 0x7f || u == '"' || u == '\\';
}

void escapedString(const QString& text, QByteArray& out)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    // Names, keys and ids are plain ASCII: copied in one run.
    qsizetype plain = 0;
    while ( plain < size && !needs_escape(units[plain]) )
        plain++;
    const qsizetype at = out.size();
    out.resize(at + plain);
    std::copy(units, units + plain, out.data() + at);
    if ( plain == size )
        return;
    out.reserve(out.size() + std::max<qsizetype>(size - plain, 16));
    for ( qsizetype i = plain; i < size; i++ )
    {
        char16_t u = units[i];
        if ( u < 0x80 )
        {
            switch ( u )
            {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case 0x08:
                    out += "\\b";
                    break;
                case 0x09:
                    out += "\\t";
                    break;
                case 0x0a:
                    out += "\\n";
                    break;
                case 0x0c:
                    out += "\\f";
                    break;
                case 0x0d:
                    out += "\\r";
                    break;
                default:
                    if ( u < 0x20 )
                    {
                        out += "\\u00";
                        out += hex_digit(u >> 4);
                        out += hex_digit(u);
                    }
                    else
                    {
                        out += char(u);
                    }
            }
        }
        else if ( u < 0x800 )
        {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        }
        else if ( QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]) )
        {
            char32_t code = QChar::surrogateToUcs4(u, units[++i]);
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
        else if ( QChar::isSurrogate(u) )
        {
            escape_unit(out, u);
        }
        else
        {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
}

void append_chars(QByteArray& out, const char* first, const char* last)
{
    out.append(first, last - first);
}

/// Whole numbers below 2^53 (but not minus zero) are their integer digits in both forms; in
/// the compact one only below 100000, where the exponent form is no shorter.
bool whole_number_text(double value, bool compact, QByteArray& out)
{
    const double limit = compact ? 100000.0 : 9007199254740992.0;
    if ( !(std::abs(value) < limit) || value != std::trunc(value) ||
         (value == 0 && std::signbit(value)) )
        return false;
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof(digits), qint64(value));
    append_chars(out, digits, result.ptr);
    return true;
}

/**
 * Three decimals of a number where the fixed form is the shorter one, rounded as Qt rounds
 * them. Both round the exact binary value, so they only part on exact ties (a multiple of
 * 1/2000) and where the result is zero (the sign of -0.000): those go the long way.
 */
bool fixed_number_text(double value, QByteArray& out)
{
    const double magnitude = std::abs(value);
    if ( !(magnitude >= 0.0005 && magnitude < 99999.0) )
        return false;
    const double halves = value * 2000;
    if ( halves == std::trunc(halves) )
        return false;
    char digits[32];
    auto result =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 3);
    if ( result.ec != std::errc() )
        return false;
    std::string_view text(digits, std::size_t(result.ptr - digits));
    if ( text.ends_with(".000") )
        text.remove_suffix(4);
    append_chars(out, text.data(), text.data() + text.size());
    return true;
}

void number_text(double value, bool compact, QByteArray& out)
{
    if ( !std::isfinite(value) )
    {
        out += "null";
        return;
    }
    if ( whole_number_text(value, compact, out) || (compact && fixed_number_text(value, out)) )
        return;
    QByteArray text;
    if ( compact )
    {
        text = QByteArray::number(value, 'f', 3);
        QByteArray exponent = QByteArray::number(value, 'e', 3);
        if ( exponent.size() < text.size() )
            text = exponent;
    }
    else
    {
        text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        // Whole numbers keep their digits: 100000 rather than 1e+05.
        if ( text.contains('e') && value == std::trunc(value) &&
             std::abs(value) < 9007199254740992.0 )
            text = QByteArray::number(qint64(value));
    }
    if ( text.endsWith(".000") )
        text.chop(4);
    out += text;
}

/// Where the text goes: a buffer, handed to a device in large pieces when there is one, or
/// the pieces of a prewritten branch.
struct Sink
{
    QByteArray json;
    QIODevice* device = nullptr;
    bool ok = true;
    /// Set while a branch is prewritten: long lists of prewritten branches stay where they
    /// are and are named among the pieces rather than copied into the text.
    QCborArray* pieces = nullptr;

    void flush()
    {
        if ( device && json.size() >= (1 << 20) )
            hand_over();
    }

    void hand_over()
    {
        if ( ok && !json.isEmpty() )
            ok = write_all(*device, json);
        json.resize(0);
    }

    /// Text written at the outermost level, moved in to the indent: only its line starts
    /// change.
    void append_indented(const QByteArray& text, int indent)
    {
        if ( indent == 0 )
        {
            json += text;
            return;
        }
        const QByteArray pad = '\n' + QByteArray(4 * indent, ' ');
        qsizetype from = 0;
        for ( qsizetype end; (end = text.indexOf('\n', from)) != -1; from = end + 1 )
        {
            json.append(text.constData() + from, end - from);
            json += pad;
        }
        json.append(text.constData() + from, text.size() - from);
    }

    /// A list left where it is, to be written at the indent when the branch is.
    void name_list(const QCborValue& list, int indent)
    {
        pieces->append(json);
        json.clear();
        pieces->append(indent);
        pieces->append(list);
    }
};

/// Lists at least this long of prewritten branches are not copied into a branch around
/// them: a layer of many shapes would otherwise hold their text twice while it is written.
constexpr qsizetype named_list_size = 256;

void valueToJson(const QCborValue& value, Sink& out, int indent, bool compact);

/// Four spaces a level; compact text has none, and adds nothing.
void add_indent(QByteArray& json, int indent)
{
    if ( indent <= 0 )
        return;
    const qsizetype at = json.size();
    json.resize(at + 4 * indent);
    std::fill(json.data() + at, json.data() + json.size(), ' ');
}

void separator(QByteArray& json, bool compact)
{
    json += compact ? "," : ",\n";
}

void objectContentToJson(const QCborMap& object, Sink& out, int indent, bool compact)
{
    if ( object.isEmpty() )
        return;
    bool first = true;
    for ( auto it = object.begin(); it != object.end(); ++it )
    {
        if ( !first )
            separator(out.json, compact);
        first = false;
        add_indent(out.json, indent);
        out.json += '"';
        escapedString(it.key().isString() ? it.key().toString() : QString(), out.json);
        out.json += compact ? "\":" : "\": ";
        valueToJson(it.value(), out, indent, compact);
    }
    if ( !compact )
        out.json += '\n';
}

void arrayContentToJson(const QCborArray& array, Sink& out, int indent, bool compact)
{
    if ( array.isEmpty() )
        return;
    bool first = true;
    for ( const QCborValue& item : array )
    {
        if ( !first )
            separator(out.json, compact);
        first = false;
        add_indent(out.json, indent);
        valueToJson(item, out, indent, compact);
        out.flush();
    }
    if ( !compact )
        out.json += '\n';
}

/// A prewritten branch: its text, or its pieces (text, then an indent and a list, and so on).
void prewrittenToJson(const QCborValue& payload, Sink& out, int indent, bool compact)
{
    if ( !payload.isArray() )
    {
        out.append_indented(payload.toByteArray(), compact ? 0 : indent);
        return;
    }
    const QCborArray pieces = payload.toArray();
    for ( qsizetype i = 0; i < pieces.size(); i++ )
    {
        out.append_indented(pieces[i].toByteArray(), compact ? 0 : indent);
        if ( i + 2 >= pieces.size() )
            break;
        const int list_indent = indent + int(pieces[++i].toInteger());
        const QCborValue list = pieces[++i];
        if ( out.pieces )
            out.name_list(list, list_indent);
        else
            valueToJson(list, out, list_indent, compact);
    }
}

void valueToJson(const QCborValue& value, Sink& out, int indent, bool compact)
{
    QByteArray& json = out.json;
    const int inner = compact ? indent : indent + 1;
    switch ( value.type() )
    {
        case QCborValue::Integer:
        {
            char digits[24];
            auto result = std::to_chars(digits, digits + sizeof(digits), value.toInteger());
            append_chars(json, digits, result.ptr);
            break;
        }
        case QCborValue::String:
            json += '"';
            escapedString(value.toString(), json);
            json += '"';
            break;
        case QCborValue::Array:
        {
            const QCborArray array = value.toArray();
            if ( out.pieces && array.size() >= named_list_size &&
                 array.first().tag() == prewritten_tag )
            {
                out.name_list(value, indent);
                break;
            }
            json += compact ? "[" : "[\n";
            arrayContentToJson(array, out, inner, compact);
            add_indent(json, indent);
            json += ']';
            break;
        }
        case QCborValue::Map:
            json += compact ? "{" : "{\n";
            objectContentToJson(value.toMap(), out, inner, compact);
            add_indent(json, indent);
            json += '}';
            break;
        case QCborValue::False:
            json += "false";
            break;
        case QCborValue::True:
            json += "true";
            break;
        case QCborValue::Double:
            number_text(value.toDouble(), compact, json);
            break;
        case QCborValue::Tag:
            if ( value.tag() == prewritten_tag )
            {
                prewrittenToJson(value.taggedValue(), out, indent, compact);
                break;
            }
            json += "null";
            break;
        default:
            json += "null";
    }
}

} // namespace

QByteArray cbor_write_json(const QCborMap& object, bool compact)
{
    Sink out;
    out.json = compact ? "{" : "{\n";
    objectContentToJson(object, out, 0, compact);
    out.json += compact ? "}" : "}\n";
    return out.json;
}

bool cbor_write_json(const QCborMap& object, bool compact, QIODevice& device)
{
    Sink out;
    out.device = &device;
    out.json = compact ? "{" : "{\n";
    objectContentToJson(object, out, 0, compact);
    out.json += compact ? "}" : "}\n";
    out.hand_over();
    return out.ok;
}

QCborValue cbor_prewritten_json(const QCborValue& value, bool compact)
{
    QCborArray pieces;
    Sink out;
    out.pieces = &pieces;
    valueToJson(value, out, 0, compact);
    if ( pieces.isEmpty() )
        return QCborValue(prewritten_tag, out.json);
    pieces.append(out.json);
    return QCborValue(prewritten_tag, pieces);
}

} // namespace kelvane::io::lottie
