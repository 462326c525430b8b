#include "editor/core/io/lottie/cbor_write_json.hpp"

#include <cmath>

#include <QCborArray>
#include <QLocale>

namespace kelvane::io::lottie {

namespace {

/// Marks the text of a branch written beforehand (a number from the tags left unassigned).
constexpr QCborTag prewritten_tag = QCborTag(0x6b76'6a73);

void valueToJson(const QCborValue& value, QByteArray& json, int indent, bool compact);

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

void escapedString(const QString& text, QByteArray& out)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    out.reserve(out.size() + std::max<qsizetype>(size, 16));
    for ( qsizetype i = 0; i < size; i++ )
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

QByteArray number_text(double value, bool compact)
{
    if ( !std::isfinite(value) )
        return "null";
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
    return text;
}

void separator(QByteArray& json, bool compact)
{
    json += compact ? "," : ",\n";
}

void objectContentToJson(const QCborMap& object, QByteArray& json, int indent, bool compact)
{
    if ( object.isEmpty() )
        return;
    const QByteArray pad(4 * indent, ' ');
    bool first = true;
    for ( auto it = object.begin(); it != object.end(); ++it )
    {
        if ( !first )
            separator(json, compact);
        first = false;
        json += pad;
        json += '"';
        escapedString(it.key().isString() ? it.key().toString() : QString(), json);
        json += compact ? "\":" : "\": ";
        valueToJson(it.value(), json, indent, compact);
    }
    if ( !compact )
        json += '\n';
}

void arrayContentToJson(const QCborArray& array, QByteArray& json, int indent, bool compact)
{
    if ( array.isEmpty() )
        return;
    const QByteArray pad(4 * indent, ' ');
    bool first = true;
    for ( const QCborValue& item : array )
    {
        if ( !first )
            separator(json, compact);
        first = false;
        json += pad;
        valueToJson(item, json, indent, compact);
    }
    if ( !compact )
        json += '\n';
}

void valueToJson(const QCborValue& value, QByteArray& json, int indent, bool compact)
{
    const int inner = compact ? indent : indent + 1;
    switch ( value.type() )
    {
        case QCborValue::Integer:
            json += QByteArray::number(value.toInteger());
            break;
        case QCborValue::String:
            json += '"';
            escapedString(value.toString(), json);
            json += '"';
            break;
        case QCborValue::Array:
            json += compact ? "[" : "[\n";
            arrayContentToJson(value.toArray(), json, inner, compact);
            json += QByteArray(4 * indent, ' ');
            json += ']';
            break;
        case QCborValue::Map:
            json += compact ? "{" : "{\n";
            objectContentToJson(value.toMap(), json, inner, compact);
            json += QByteArray(4 * indent, ' ');
            json += '}';
            break;
        case QCborValue::False:
            json += "false";
            break;
        case QCborValue::True:
            json += "true";
            break;
        case QCborValue::Double:
            json += number_text(value.toDouble(), compact);
            break;
        case QCborValue::Tag:
            if ( value.tag() == prewritten_tag )
            {
                // The text was written at the outermost level: only its line starts move in.
                const QByteArray text = value.taggedValue().toByteArray();
                if ( compact || indent == 0 )
                {
                    json += text;
                }
                else
                {
                    const QByteArray pad = '\n' + QByteArray(4 * indent, ' ');
                    qsizetype from = 0;
                    for ( qsizetype end; (end = text.indexOf('\n', from)) != -1; from = end + 1 )
                    {
                        json.append(text.constData() + from, end - from);
                        json += pad;
                    }
                    json.append(text.constData() + from, text.size() - from);
                }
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
    QByteArray json = compact ? "{" : "{\n";
    objectContentToJson(object, json, 0, compact);
    json += compact ? "}" : "}\n";
    return json;
}

QCborValue cbor_prewritten_json(const QCborValue& value, bool compact)
{
    QByteArray json;
    valueToJson(value, json, 0, compact);
    return QCborValue(prewritten_tag, json);
}

} // namespace kelvane::io::lottie
