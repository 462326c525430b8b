/*
 * Reads a text notation of nested objects, arrays and scalars into a CosValue tree, and gives
 * checked access to that tree. CosLexer turns bytes into tokens, stepping back one character when
 * it reads past the end of a token. CosParser keeps a single current token, and its parse
 * functions recurse over it, each leaving the token after what it consumed. Malformed input,
 * missing keys and wrong value types are reported by throwing CosError.
 */
#include "editor/core/io/aep/cos.hpp"

#include <QStringDecoder>

namespace kelvane::io::aep {

static CosError cos_error(const QString& text)
{
    return CosError(text);
}

// The returned reference points into the tree, so it is valid only while the owning value lives. A
// value that is neither an object nor an array throws from the typed get.
const CosValue& get_value(const CosValue& array, int n)
{
    if ( array.type() == CosValue::Index::Object )
        return get(array, QString::number(n));
    const auto& items = array.get<CosValue::Index::Array>();
    if ( n < 0 || n >= int(items.size()) )
        throw cos_error(QStringLiteral("Missing COS array item %1").arg(n));
    return items[n];
}

const CosValue& get(const CosValue& object, const QString& key)
{
    const auto& members = object.get<CosValue::Index::Object>();
    auto it = members.find(key);
    if ( it == members.end() )
        throw cos_error(QStringLiteral("Missing COS key %1").arg(key));
    return it->second;
}

QString decode_string(const QByteArray& bytes)
{
    // An encoding is detected only from a byte order mark, which the decoder then drops: FE FF 00
    // 41 gives "A". Bytes without a mark are taken as UTF-8.
    if ( auto encoding = QStringConverter::encodingForData(bytes) )
    {
        QStringDecoder decoder(*encoding, QStringConverter::Flag::Default);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

static bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool is_hex(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

int CosLexer::get_char()
{
    // The position advances even at the end, so that unget is an exact inverse there too: with 5
    // bytes, reading at 5 returns -1 and moves to 6, and unget goes back to 5.
    if ( pos >= data.size() )
    {
        pos++;
        return -1;
    }
    // The unsigned cast keeps bytes from 128 to 255 positive, leaving -1 to mean the end alone.
    return quint8(data[pos++]);
}

void CosLexer::unget()
{
    pos--;
    if ( pos < 0 )
        throw cos_error(QStringLiteral("Buffer underflow"));
}

void CosLexer::throw_lex(const QString& text, const QString& expected)
{
    QString message = QStringLiteral("Unknown COS token %1").arg(text);
    if ( !expected.isEmpty() )
        message += QStringLiteral(", expected ") + expected;
    throw cos_error(message);
}

static QString latin1(int c)
{
    return c < 0 ? QString() : QString(QChar(c));
}

CosToken CosLexer::next_token()
{
    while ( true )
    {
        int c = get_char();
        if ( c == -1 )
        {
            // Undoes the step past the end, so further calls keep returning Eof from the same
            // position.
            pos = data.size();
            return {CosTokenType::Eof, {}};
        }
        if ( c == '%' )
        {
            // A comment runs to the line feed; a carriage return alone does not end it.
            while ( (c = get_char()) != '\n' && c != -1 )
            {}
            if ( c == -1 )
            {
                pos = data.size();
                return {CosTokenType::Eof, {}};
            }
            continue;
        }
        if ( is_space(c) )
            continue;
        if ( c == '>' )
        {
            // A single '>' never starts a token here, because the one closing a hex string is
            // consumed by lex_hex.
            int next = get_char();
            if ( next != '>' )
                throw_lex(QStringLiteral(">") + latin1(next), QStringLiteral(">>"));
            return {CosTokenType::ObjectEnd, {}};
        }
        if ( c == '[' )
            return {CosTokenType::ArrayStart, {}};
        if ( c == ']' )
            return {CosTokenType::ArrayEnd, {}};
        if ( c == '/' )
            return lex_identifier();
        if ( c == '<' )
        {
            // The second character decides: "<<" opens an object, while "<4" starts a hex string
            // whose first digit is already consumed and must be handed on.
            int next = get_char();
            if ( next == '<' )
                return {CosTokenType::ObjectStart, {}};
            if ( is_hex(next) )
                return lex_hex(next);
            throw_lex(QStringLiteral("<") + latin1(next));
        }
        if ( c == '(' )
            return lex_string();
        if ( (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') )
        {
            QString word(QChar{c});
            while ( true )
            {
                int next = get_char();
                if ( (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') )
                {
                    word += QChar(next);
                    continue;
                }
                // The character that ended the word belongs to the next token, as the bracket does
                // in "true]".
                unget();
                break;
            }
            if ( word == QLatin1String("true") )
                return {CosTokenType::Boolean, true};
            if ( word == QLatin1String("false") )
                return {CosTokenType::Boolean, false};
            if ( word == QLatin1String("null") )
                return {CosTokenType::Null, {}};
            throw cos_error(QStringLiteral("Unknown keyword ") + word);
        }
        if ( c == '+' || c == '-' )
            return lex_number_int(-1, QChar(c));
        if ( c == '.' || is_digit(c) )
            return lex_number_int(c, QChar('+'));
        throw_lex(latin1(c));
    }
}

// Called after the slash, which is not part of the name. A name ends at white space, a delimiter,
// the end of input or a byte outside printable ASCII, and that character is put back.
CosToken CosLexer::lex_identifier()
{
    static const QByteArray delimiters("()[]<>/%");
    QString name;
    while ( true )
    {
        int c = get_char();
        if ( c < 33 || c > 126 || delimiters.contains(char(c)) )
        {
            unget();
            break;
        }
        if ( c == '#' )
        {
            // '#' introduces two hex digits naming one character, so "/A#42" yields "AB". The
            // second read is skipped at the end of input.
            int high = get_char();
            int low = high == -1 ? -1 : get_char();
            if ( !is_hex(high) || !is_hex(low) )
                throw cos_error(QStringLiteral("Invalid Identifier"));
            name += QChar(QString(QChar(high)).append(QChar(low)).toInt(nullptr, 16));
            continue;
        }
        name += QChar(c);
    }
    return {CosTokenType::Identifier, name};
}

// Collects the text of a number and converts it in one go. first is the character already read,
// either a digit or '.', or -1 after an explicit sign: "-.5" arrives as -1 with '-', finds no
// integer digits, then takes the point and the 5.
CosToken CosLexer::lex_number_int(int first, QChar sign)
{
    QString text(sign);
    auto digits = [&] {
        while ( true )
        {
            int c = get_char();
            if ( !is_digit(c) )
            {
                unget();
                return;
            }
            text += QChar(c);
        }
    };
    if ( first == '.' )
    {
        text += QChar('.');
        digits();
    }
    else
    {
        if ( first != -1 )
            text += QChar(first);
        digits();
        int c = get_char();
        if ( c == '.' )
        {
            text += QChar('.');
            digits();
        }
        else
        {
            unget();
        }
    }
    // Text with no digits, such as a lone sign, fails to convert and gives 0.
    return {CosTokenType::Number, text.toDouble()};
}

int CosLexer::lex_string_escape()
{
    int c = get_char();
    switch ( c )
    {
        case -1:
            throw cos_error(QStringLiteral("Unterminated string"));
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case '(':
        case ')':
        case '\\':
            return c;
        default:
            break;
    }
    if ( c >= '0' && c <= '7' )
    {
        // Takes one to three octal digits, stopping early at any other character: 101 gives 65,
        // 'A'. Three digits can exceed a byte, so 777, which is 511, is masked to 255.
        int value = c - '0';
        for ( int i = 0; i < 2; i++ )
        {
            int next = get_char();
            if ( next < '0' || next > '7' )
            {
                unget();
                break;
            }
            value = value * 8 + next - '0';
        }
        return value & 0xff;
    }
    throw cos_error(QStringLiteral("Invalid escape sequence"));
}

CosToken CosLexer::lex_string()
{
    QByteArray bytes;
    while ( true )
    {
        int c = get_char();
        if ( c == -1 )
            throw cos_error(QStringLiteral("Unterminated String"));
        if ( c == ')' )
            break;
        if ( c == '\\' )
        {
            // A byte 255 from an escape ends the string, as the stored text documents expect.
            int escaped = lex_string_escape();
            if ( escaped == 255 )
                break;
            bytes += char(escaped);
            continue;
        }
        if ( c == '\r' || c == '\n' )
        {
            // A CR LF or LF CR pair becomes one '\n'. Two equal characters are two line breaks, so
            // the second is put back for the next round.
            int next = get_char();
            if ( next == -1 )
                throw cos_error(QStringLiteral("Unterminated String"));
            if ( !((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) )
                unget();
            bytes += '\n';
            continue;
        }
        bytes += char(c);
    }
    // Decoding waits for the complete byte sequence, since a byte order mark or a multi-byte
    // character may be written as several escapes.
    return {CosTokenType::String, decode_string(bytes)};
}

CosToken CosLexer::lex_hex(int first)
{
    QByteArray digits(1, char(first));
    while ( true )
    {
        int c = get_char();
        if ( c == -1 )
            throw cos_error(QStringLiteral("Unterminated hex string"));
        if ( c == '>' )
            break;
        if ( is_space(c) )
            continue;
        if ( !is_hex(c) )
            throw cos_error(QStringLiteral("Invalid character in hex string: ") + QChar(c));
        digits += char(c);
    }
    // An odd digit count is completed with a zero: "414" is read as "4140" and gives the bytes 41
    // 40.
    if ( digits.size() % 2 )
        digits += '0';
    return {CosTokenType::HexString, QByteArray::fromHex(digits)};
}

void CosParser::expect(CosTokenType type)
{
    if ( token.type != type )
        throw cos_error(
            QStringLiteral("Expected token %1, got %2").arg(int(type)).arg(int(token.type)));
}

// Expects the current token to be the first of the value and leaves the token following it.
// Identifiers and strings both end up as String values, while hex strings stay undecoded as Bytes.
CosValue CosParser::parse_value()
{
    switch ( token.type )
    {
        case CosTokenType::Identifier:
        case CosTokenType::Number:
        case CosTokenType::String:
        case CosTokenType::HexString:
        case CosTokenType::Boolean:
        case CosTokenType::Null:
        {
            // The value has to be moved out before lex, which overwrites the current token.
            CosValue value = std::move(token.value);
            lex();
            return value;
        }
        case CosTokenType::ObjectStart:
        case CosTokenType::ArrayStart:
        {
            if ( ++depth_ > max_depth )
                throw cos_error(QStringLiteral("COS values nested too deeply"));
            // The kind of container is saved now because the next lex replaces the token that
            // tells it.
            bool object = token.type == CosTokenType::ObjectStart;
            lex();
            CosValue value;
            if ( object )
            {
                value = parse_object_content();
                // The content loop also stops at the end of input, so this check is what rejects
                // an unclosed object.
                expect(CosTokenType::ObjectEnd);
            }
            else
            {
                value = parse_array_content();
                expect(CosTokenType::ArrayEnd);
            }
            lex();
            --depth_;
            return value;
        }
        default:
            throw cos_error(
                QStringLiteral("Expected token COS value, got %1").arg(int(token.type)));
    }
}

std::unique_ptr<CosObject> CosParser::parse_object_content()
{
    auto object = std::make_unique<CosObject>();
    while ( token.type != CosTokenType::ObjectEnd && token.type != CosTokenType::Eof )
    {
        expect(CosTokenType::Identifier);
        // The check above guarantees that the token holds a QString; the key is copied because lex
        // replaces the token.
        QString key = std::get<QString>(token.value.value);
        lex();
        CosValue value = parse_value();
        // A repeated key keeps its first value: "/A 1 /A 2" stores 1.
        object->try_emplace(key, std::move(value));
    }
    return object;
}

std::unique_ptr<CosArray> CosParser::parse_array_content()
{
    auto array = std::make_unique<CosArray>();
    while ( token.type != CosTokenType::ArrayEnd && token.type != CosTokenType::Eof )
        array->push_back(parse_value());
    return array;
}

// Accepts three top-level forms: a leading identifier starts an object written without "<<" and
// ">>", a single value is returned as it is, and several values form an array without brackets.
// Empty input throws, as parse_value finds only Eof.
CosValue CosParser::parse()
{
    lex();
    if ( token.type == CosTokenType::Identifier )
        return parse_object_content();
    CosValue first = parse_value();
    if ( token.type == CosTokenType::Eof )
        return first;
    auto array = parse_array_content();
    // The first value was parsed before it was known that others follow, so it is put back in
    // front: "1 2 3" collects 2 and 3, then becomes 1, 2, 3.
    array->insert(array->begin(), std::move(first));
    return array;
}

} // namespace kelvane::io::aep
