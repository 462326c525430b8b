#include "editor/core/io/lottie/json_pieces.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <QJsonArray>
#include <QJsonDocument>

namespace kelvane::io::lottie::detail {

namespace {

/// Delimits JSON values without reading them: what it delimits is then checked by the
/// JSON parser, so a text it gets wrong is never taken as valid.
class Scanner
{
public:
    /// `ends`, where given, keeps the end of every large container passed over, so that
    /// the layers, a layer, its shapes and a group are each walked once, not once per level.
    explicit Scanner(const QByteArray& text,
                     std::unordered_map<qsizetype, qsizetype>* ends = nullptr)
        : text(text), data(text.constData()), size(text.size()), ends(ends)
    {}

    char at(qsizetype i) const { return i >= 0 && i < size ? data[i] : '\0'; }

    qsizetype skip_space(qsizetype i) const
    {
        while ( at(i) == ' ' || at(i) == '\t' || at(i) == '\n' || at(i) == '\r' )
            i++;
        return i;
    }

    /// Past the closing quote of the string opening at i, or -1.
    qsizetype skip_string(qsizetype i) const
    {
        for ( i++; i < size; i++ )
        {
            if ( data[i] == '\\' )
                i++;
            else if ( data[i] == '"' )
                return i + 1;
        }
        return -1;
    }

    /// Past the value starting at i, or -1.
    qsizetype skip_value(qsizetype i) const
    {
        const char first = at(i);
        if ( first == '"' )
            return skip_string(i);
        if ( first == '{' || first == '[' )
        {
            if ( ends )
            {
                auto known = ends->find(i);
                if ( known != ends->end() )
                    return known->second;
            }
            // Where each open container started, for the shallow ones, whose ends are kept.
            qsizetype opened[kept_depth];
            int depth = 0;
            for ( ; i < size; i++ )
            {
                const char c = data[i];
                // Most of a text is names, numbers and separators, passed over at one test.
                if ( !delimiters[static_cast<unsigned char>(c)] )
                    continue;
                if ( c == '"' )
                {
                    i = skip_string(i);
                    if ( i < 0 )
                        return -1;
                    i--;
                }
                else if ( c == '{' || c == '[' )
                {
                    if ( depth < kept_depth )
                        opened[depth] = i;
                    depth++;
                }
                else if ( c == '}' || c == ']' )
                {
                    depth--;
                    if ( ends && depth < kept_depth && i + 1 - opened[depth] >= large_container )
                        ends->emplace(opened[depth], i + 1);
                    if ( depth == 0 )
                        return i + 1;
                }
            }
            return -1;
        }
        const qsizetype start = i;
        while ( i < size && !std::strchr(" \t\n\r,}]", data[i]) )
            i++;
        return i > start ? i : -1;
    }

    /// The value of the member `key` of the object spanning `span`; `found` false if it
    /// has none. False where the object's outline is broken or `key` is there twice.
    bool member(const JsonSpan& span, const char* key, JsonSpan& value, bool& found) const
    {
        return members<1>(span, &key, &value, &found);
    }

    /// member for each of `count` keys, in one pass.
    template <int count>
    bool members(const JsonSpan& span, const char* const* keys, JsonSpan* values, bool* found) const
    {
        std::fill(found, found + count, false);
        if ( at(span.first) != '{' )
            return false;
        // Each member's name is held against each key: the keys' sizes are counted once.
        std::size_t key_sizes[count];
        for ( int k = 0; k < count; k++ )
            key_sizes[k] = std::strlen(keys[k]);
        qsizetype i = skip_space(span.first + 1);
        if ( at(i) == '}' )
            return i + 1 == span.second;
        while ( true )
        {
            if ( at(i) != '"' )
                return false;
            const qsizetype name_end = skip_string(i);
            if ( name_end < 0 || name_end > span.second )
                return false;
            const char* name = text.constData() + i + 1;
            const std::size_t name_size = std::size_t(name_end - i - 2);
            // An escaped name might spell the key: left to the parser.
            if ( std::memchr(name, '\\', name_size) )
                return false;
            i = skip_space(name_end);
            if ( at(i) != ':' )
                return false;
            i = skip_space(i + 1);
            const qsizetype end = skip_value(i);
            if ( end < 0 || end > span.second )
                return false;
            for ( int k = 0; k < count; k++ )
            {
                if ( name_size != key_sizes[k] || std::memcmp(name, keys[k], name_size) != 0 )
                    continue;
                if ( found[k] )
                    return false;
                found[k] = true;
                values[k] = {i, end};
            }
            i = skip_space(end);
            if ( at(i) == ',' )
                i = skip_space(i + 1);
            else if ( at(i) == '}' )
                return i + 1 == span.second;
            else
                return false;
        }
    }

    /// The elements of the array spanning `span`.
    bool elements(const JsonSpan& span, std::vector<JsonSpan>& out) const
    {
        if ( at(span.first) != '[' )
            return false;
        qsizetype i = skip_space(span.first + 1);
        if ( at(i) == ']' )
            return i + 1 == span.second;
        while ( true )
        {
            const qsizetype end = skip_value(i);
            if ( end < 0 || end > span.second )
                return false;
            out.emplace_back(i, end);
            i = skip_space(end);
            if ( at(i) == ',' )
                i = skip_space(i + 1);
            else if ( at(i) == ']' )
                return i + 1 == span.second;
            else
                return false;
        }
    }

    /// The text of `outer` with the span `inner` inside it replaced by an empty array.
    QByteArray emptied(const JsonSpan& outer, const JsonSpan& inner) const
    {
        return text.mid(outer.first, inner.first - outer.first) + "[]" +
               text.mid(inner.second, outer.second - inner.second);
    }

    // Containers smaller than this are walked again rather than kept.
    static constexpr qsizetype large_container = 4096;
    // Nor are those nested deeper than this, of which a hostile text can hold many.
    static constexpr int kept_depth = 64;

    /// The characters that open or close a string or a container.
    static constexpr std::array<bool, 256> delimiters = [] {
        std::array<bool, 256> table{};
        for ( unsigned char c : {'"', '{', '[', '}', ']'} )
            table[c] = true;
        return table;
    }();

    const QByteArray& text;
    const char* data;
    qsizetype size;
    std::unordered_map<qsizetype, qsizetype>* ends;
};

} // namespace

/// The strict grammar of plainly_valid_object, each step returning past what it read or
/// nullptr where the text is outside it. Where it fills a tree, it also refuses what the
/// tree does not hold (escapes, objects with a name twice or with many members) and records
/// each value it reads. Which of the two it does is fixed when compiled: it walks every
/// byte of a large file twice, once each way, and a test of the tree at each would cost.
template <bool fills>
class StrictChecker
{
public:
    StrictChecker(const char* begin, const char* end, PlainJson* tree = nullptr)
        : end(end), begin(begin), tree(tree)
    {}

    /// Which ends of the containers it closes to keep, by where each container starts.
    struct KeptEnds
    {
        std::unordered_map<qsizetype, qsizetype>* ends = nullptr;
        /// Containers of this size at least, nested no deeper than `depth`, are all kept.
        qsizetype large = 0;
        int depth = 0;
        /// Containers of this size at least, while fewer than `small_count` ends are kept.
        qsizetype small = 0;
        std::size_t small_count = 0;
    };
    /// Keeps ends as `what` says, and how far it has read without fault.
    void keep_ends(const KeptEnds& what) { kept = what; }
    /// Past the last container closed, from the start of the text.
    qsizetype closed_until() const { return closed_until_; }

    bool whole_object() const
    {
        const char* i = space(begin);
        if ( i == end || *i != '{' )
            return false;
        i = value(i, 0);
        return i && space(i) == end;
    }

private:
    // Far below the parser's own limit.
    static constexpr int max_depth = 256;
    // With at most two exponent digits, no number this short is too large or too small
    // for a double.
    static constexpr qsizetype max_number = 32;

    const char* space(const char* i) const
    {
        while ( i != end && (*i == ' ' || *i == '\t' || *i == '\n' || *i == '\r') )
            i++;
        return i;
    }

    /// How string() takes each byte.
    enum StringByte : quint8
    {
        Plain,
        Quote,
        Escape,
        Refused,
    };
    static constexpr std::array<StringByte, 256> string_bytes = [] {
        std::array<StringByte, 256> table{};
        for ( int c = 0; c < 256; c++ )
            table[std::size_t(c)] = c < 0x20 || c >= 0x7f ? Refused : Plain;
        table['"'] = Quote;
        table['\\'] = Escape;
        return table;
    }();

    const char* string(const char* i) const
    {
        for ( i++; i != end; i++ )
        {
            const StringByte kind = string_bytes[static_cast<unsigned char>(*i)];
            if ( kind == Plain )
                continue;
            if ( kind == Quote )
                return i + 1;
            if ( kind == Refused || fills || ++i == end || !std::strchr("\"\\/bfnrt", *i) ||
                 *i == '\0' )
                return nullptr;
        }
        return nullptr;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    const char* number(const char* i) const
    {
        const char* start = i;
        if ( i != end && *i == '-' )
            i++;
        if ( i == end || !digit(*i) )
            return nullptr;
        if ( *i == '0' )
            i++;
        else
            while ( i != end && digit(*i) )
                i++;
        if ( i != end && *i == '.' )
        {
            if ( ++i == end || !digit(*i) )
                return nullptr;
            while ( i != end && digit(*i) )
                i++;
        }
        if ( i != end && (*i == 'e' || *i == 'E') )
        {
            if ( ++i != end && (*i == '+' || *i == '-') )
                i++;
            const char* exponent = i;
            while ( i != end && digit(*i) )
                i++;
            if ( i == exponent || i - exponent > 2 )
                return nullptr;
        }
        return i - start <= max_number ? i : nullptr;
    }

    const char* literal(const char* i, const char* word) const
    {
        const std::size_t length = std::strlen(word);
        if ( std::size_t(end - i) < length || std::memcmp(i, word, length) != 0 )
            return nullptr;
        return i + length;
    }

    const char* value(const char* i, int depth) const
    {
        if ( i == end )
            return nullptr;
        switch ( *i )
        {
            case '"':
                return record(i, string(i), PlainJson::String);
            case 't':
                return record(i, literal(i, "true"), PlainJson::True);
            case 'f':
                return record(i, literal(i, "false"), PlainJson::False);
            case 'n':
                return record(i, literal(i, "null"), PlainJson::Null);
            case '{':
            case '[':
                return container(i, depth + 1);
            default:
                return record(i, number(i), PlainJson::Number);
        }
    }

    /// Records the value read from `from` to `to`, where there is a tree to fill.
    const char* record(const char* from, const char* to, PlainJson::Kind kind) const
    {
        if ( fills && to )
            tree->add(kind, from - begin, to - begin);
        return to;
    }

    const char* container(const char* i, int depth) const
    {
        if ( depth > max_depth )
            return nullptr;
        const char* opened = i;
        const bool object = *i == '{';
        const char close = object ? '}' : ']';
        const int node = fills ? tree->open(object ? PlainJson::Object : PlainJson::Array) : -1;
        int count = 0;
        i = space(i + 1);
        if ( i != end && *i == close )
            return close_container(node, count, depth, opened, i + 1);
        while ( true )
        {
            count++;
            if ( object )
            {
                if ( i == end || *i != '"' || !(i = record(i, string(i), PlainJson::String)) )
                    return nullptr;
                i = space(i);
                if ( i == end || *i != ':' )
                    return nullptr;
                i = space(i + 1);
            }
            if ( !(i = value(i, depth)) )
                return nullptr;
            i = space(i);
            if ( i == end )
                return nullptr;
            if ( *i == close )
                return close_container(node, count, depth, opened, i + 1);
            if ( *i != ',' )
                return nullptr;
            i = space(i + 1);
        }
    }

    const char* close_container(int node, int count, int depth, const char* opened,
                                const char* past) const
    {
        if ( fills )
            return tree->close(node, count) ? past : nullptr;
        if ( kept.ends )
        {
            // What a container closed holds is all in the grammar, so its end is the one
            // any walk of the text finds.
            closed_until_ = past - begin;
            const qsizetype size = past - opened;
            if ( (size >= kept.large && depth <= kept.depth) ||
                 (size >= kept.small && kept.ends->size() < kept.small_count) )
                kept.ends->emplace(opened - begin, past - begin);
        }
        return past;
    }

    const char* end;
    const char* begin;
    PlainJson* tree;
    KeptEnds kept;
    mutable qsizetype closed_until_ = 0;
};

namespace {

bool parse_object(const QByteArray& text, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if ( error.error != QJsonParseError::NoError || !document.isObject() )
        return false;
    object = document.object();
    return true;
}

} // namespace

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool plainly_valid_object(QByteArrayView text)
{
    return StrictChecker<false>(text.data(), text.data() + text.size()).whole_object();
}

bool PlainJson::read(QByteArrayView text)
{
    text_ = text;
    nodes_.clear();
    return StrictChecker<true>(text.data(), text.data() + text.size(), this).whole_object();
}

void PlainJson::add(Kind kind, qsizetype first, qsizetype last)
{
    Node& node = nodes_.emplace_back();
    node.kind = kind;
    node.end = int(nodes_.size());
    if ( kind == String )
    {
        node.first = first + 1;
        node.last = last - 1;
    }
    else if ( kind == Number )
    {
        node.first = first;
        node.last = last;
        read_number(node);
    }
}

void PlainJson::read_number(Node& node) const
{
    // As the JSON parser keeps numbers: an integer where the text is one that fits 64 bits,
    // or where it is a double of whole value inside that range.
    const char* first = text_.data() + node.first;
    const char* last = text_.data() + node.last;
    // Most numbers of a large file are short integers, read here at a few steps a digit:
    // eighteen digits never overflow 64 bits.
    constexpr qsizetype short_integer = 18;
    const bool negative = *first == '-';
    const char* digits = first + (negative ? 1 : 0);
    if ( last - digits <= short_integer && std::all_of(digits, last, digit) )
    {
        qint64 whole = 0;
        for ( const char* c = digits; c != last; c++ )
            whole = whole * 10 + (*c - '0');
        node.integer = true;
        node.whole = negative ? -whole : whole;
        return;
    }
    const bool integer_text =
        std::none_of(first, last, [](char c) { return c == '.' || c == 'e' || c == 'E'; });
    qint64 whole = 0;
    if ( integer_text )
    {
        const auto [past, error] = std::from_chars(first, last, whole);
        if ( error == std::errc() && past == last )
        {
            node.integer = true;
            node.whole = whole;
            return;
        }
    }
    double number = 0;
    std::from_chars(first, last, number);
    constexpr double limit = 9223372036854775808.0;
    if ( std::isfinite(number) && std::trunc(number) == number && number >= -limit &&
         number < limit )
    {
        node.integer = true;
        node.whole = qint64(number);
        return;
    }
    node.integer = false;
    node.number = number;
}

int PlainJson::open(Kind kind)
{
    nodes_.push_back(Node{});
    nodes_.back().kind = kind;
    return int(nodes_.size()) - 1;
}

bool PlainJson::close(int container, int count)
{
    Node& node = nodes_[std::size_t(container)];
    node.end = int(nodes_.size());
    node.count = count;
    if ( node.kind != Object || count < 2 )
        return true;
    // The parser keeps the last of a name given twice; the tree refuses such an object,
    // and one so long that finding names twice would cost much.
    if ( count > max_members )
        return false;
    std::array<const Node*, max_members> names;
    int named = 0;
    for ( int name = container + 1; name < node.end; name = next(name) )
        names[std::size_t(named++)] = &nodes_[std::size_t(name)];
    // Names are mostly a letter or two: their first letters and sizes tell most apart.
    const char* text = text_.data();
    for ( int a = 0; a < named; a++ )
    {
        const Node& one = *names[std::size_t(a)];
        const qsizetype size = one.last - one.first;
        for ( int b = a + 1; b < named; b++ )
        {
            const Node& other = *names[std::size_t(b)];
            if ( other.last - other.first == size &&
                 (size == 0 ||
                  (text[one.first] == text[other.first] &&
                   std::memcmp(text + one.first, text + other.first, std::size_t(size)) == 0)) )
                return false;
        }
    }
    return true;
}

int PlainJson::member(int object, QLatin1String key) const
{
    // Called for every field of every keyframe of a large file: names are compared by size
    // before their text, and walked without the calls of next().
    const int past = nodes_[std::size_t(object)].end;
    const qsizetype size = key.size();
    for ( int name = object + 1; name < past; )
    {
        const Node& n = nodes_[std::size_t(name)];
        if ( n.last - n.first == size &&
             std::memcmp(text_.data() + n.first, key.data(), std::size_t(size)) == 0 )
            return n.end;
        name = nodes_[std::size_t(n.end)].end;
    }
    return -1;
}

void PlainJson::members(int object, const QLatin1String* keys, int* values, int count) const
{
    std::fill(values, values + count, -1);
    const int past = nodes_[std::size_t(object)].end;
    for ( int name = object + 1; name < past; )
    {
        const Node& n = nodes_[std::size_t(name)];
        const qsizetype size = n.last - n.first;
        for ( int k = 0; k < count; k++ )
        {
            if ( keys[k].size() == size &&
                 std::memcmp(text_.data() + n.first, keys[k].data(), std::size_t(size)) == 0 )
            {
                values[k] = n.end;
                break;
            }
        }
        name = nodes_[std::size_t(n.end)].end;
    }
}

int PlainJson::element(int array, int index) const
{
    const int past = nodes_[std::size_t(array)].end;
    int child = array + 1;
    for ( int k = 0; k < index && child < past; k++ )
        child = nodes_[std::size_t(child)].end;
    return child < past ? child : -1;
}

QLatin1String PlainJson::string(int node) const
{
    const Node& n = nodes_[std::size_t(node)];
    return QLatin1String(text_.data() + n.first, n.last - n.first);
}

double PlainJson::to_double(int node) const
{
    const Node& n = nodes_[std::size_t(node)];
    return n.integer ? double(n.whole) : n.number;
}

QJsonValue PlainJson::scalar(int node) const
{
    const Node& n = nodes_[std::size_t(node)];
    switch ( n.kind )
    {
        case Null:
            return QJsonValue(QJsonValue::Null);
        case False:
            return QJsonValue(false);
        case True:
            return QJsonValue(true);
        case Number:
            return n.integer ? QJsonValue(n.whole) : QJsonValue(n.number);
        case String:
            return QJsonValue(QString(string(node)));
        default:
            return QJsonValue(QJsonValue::Undefined);
    }
}

QString LottiePieces::shapes_key()
{
    // No key a file can hold unescaped; an escaped one makes the file parse whole.
    return QStringLiteral("\x01shapes");
}

QJsonObject LottiePieces::object(const JsonSpan& span) const
{
    return QJsonDocument::fromJson(
               QByteArray::fromRawData(text.constData() + span.first, span.second - span.first))
        .object();
}

QJsonObject LottiePieces::head(const JsonSpan& span) const
{
    const Scanner scan(text, &ends);
    static const char* const keys[] = {"ty", "nm"};
    JsonSpan values[2];
    bool found[2];
    if ( !scan.members<2>(span, keys, values, found) )
        return object(span);
    const auto text_of = [this](const JsonSpan& value) {
        return QByteArrayView(text.constData() + value.first, value.second - value.first);
    };
    // Types are a few letters; a file of many long ones is not worth keeping them for.
    constexpr qsizetype kept_type_size = 16;
    constexpr qsizetype kept_types = 64;
    const bool keep = found[0] && !found[1] && text_of(values[0]).size() <= kept_type_size;
    if ( keep )
    {
        const QByteArrayView type = text_of(values[0]);
        auto known = unnamed_heads.constFind(QByteArray::fromRawData(type.data(), type.size()));
        if ( known != unnamed_heads.constEnd() )
            return *known;
    }
    // Plain text is what the parser would read it as; anything else is parsed.
    QJsonObject head;
    QByteArray members;
    for ( int k = 0; k < 2; k++ )
    {
        if ( !found[k] )
            continue;
        const QByteArrayView value = text_of(values[k]);
        const bool quoted = value.size() >= 2 && value.front() == '"';
        const QByteArrayView inside = quoted ? value.sliced(1, value.size() - 2) : value;
        const bool plain = quoted && std::all_of(inside.begin(), inside.end(), [](char c) {
                               return c >= 0x20 && c < 0x7f && c != '\\' && c != '"';
                           });
        if ( plain )
            head.insert(QLatin1String(keys[k]), QString::fromLatin1(inside));
        else
            members += (members.isEmpty() ? "\"" : ",\"") + QByteArray(keys[k]) +
                       "\":" + value.toByteArray();
    }
    if ( !members.isEmpty() )
    {
        const QJsonObject parsed = QJsonDocument::fromJson("{" + members + "}").object();
        for ( auto it = parsed.begin(); it != parsed.end(); ++it )
            head.insert(it.key(), it.value());
    }
    if ( keep && unnamed_heads.size() < kept_types )
        unnamed_heads.insert(text_of(values[0]).toByteArray(), head);
    return head;
}

bool LottiePieces::without_items(const JsonSpan& span, QJsonObject& object,
                                 std::vector<JsonSpan>& items) const
{
    const Scanner scan(text, &ends);
    JsonSpan items_span;
    bool found = false;
    items.clear();
    if ( !scan.member(span, "it", items_span, found) || !found ||
         !scan.elements(items_span, items) )
        return false;
    object = QJsonDocument::fromJson(scan.emptied(span, items_span)).object();
    return true;
}

namespace {

/// How much of the text, from its start, is in the strict grammar: most large files are
/// wholly, and then no shape of theirs needs checking apart. The walk keeps the ends of the
/// containers it closes that the cut passes over, so that it need not walk them again: every
/// large one, as the scanner keeps them, and those of a shape's size, one for every 128 bytes
/// of text at most (a hostile text can be all small containers).
qsizetype plain_prefix(const QByteArray& text, std::unordered_map<qsizetype, qsizetype>& ends)
{
    constexpr qsizetype small_shape = 128;
    constexpr qsizetype text_per_kept_end = 128;
    StrictChecker<false> checker(text.constData(), text.constData() + text.size());
    checker.keep_ends({&ends, Scanner::large_container, Scanner::kept_depth, small_shape,
                       std::size_t(text.size() / text_per_kept_end)});
    checker.whole_object();
    return checker.closed_until();
}

} // namespace

bool split_lottie(const QByteArray& text, LottiePieces& pieces)
{
    pieces.ends.clear();
    const qsizetype plain_until = plain_prefix(text, pieces.ends);
    const Scanner scan(text, &pieces.ends);
    const qsizetype start = scan.skip_space(0);
    const JsonSpan whole{start, scan.skip_value(start)};
    if ( whole.second < 0 || scan.skip_space(whole.second) != text.size() )
        return false;
    JsonSpan layers_span;
    bool found = false;
    if ( !scan.member(whole, "layers", layers_span, found) || !found )
        return false;
    std::vector<JsonSpan> layer_spans;
    if ( !scan.elements(layers_span, layer_spans) ||
         !parse_object(scan.emptied(whole, layers_span), pieces.root) )
        return false;

    QJsonArray layers;
    for ( const JsonSpan& layer_span : layer_spans )
    {
        JsonSpan shapes_span;
        std::vector<JsonSpan> shapes;
        QJsonObject layer;
        if ( !scan.member(layer_span, "shapes", shapes_span, found) )
            return false;
        if ( found && scan.elements(shapes_span, shapes) )
        {
            if ( !parse_object(scan.emptied(layer_span, shapes_span), layer) )
                return false;
        }
        else
        {
            found = false;
        }
        // Only a shape layer reads its shapes from the pieces; any other keeps them whole.
        if ( !found || !layer[QLatin1String("ty")].isDouble() ||
             layer[QLatin1String("ty")].toInt() != 4 )
        {
            if ( !parse_object(text.mid(layer_span.first, layer_span.second - layer_span.first),
                               layer) )
                return false;
            shapes.clear();
            found = false;
        }
        if ( layer.contains(LottiePieces::shapes_key()) )
            return false;
        if ( found )
        {
            // Each shape is checked now, so that a broken one fails the file before any is
            // read; the parser checks only what the strict grammar leaves in doubt.
            QJsonObject shape;
            for ( const JsonSpan& span : shapes )
            {
                const QByteArray piece = QByteArray::fromRawData(text.constData() + span.first,
                                                                 span.second - span.first);
                const bool plain = span.second <= plain_until ? piece.startsWith('{')
                                                              : plainly_valid_object(piece);
                if ( !plain && !parse_object(piece, shape) )
                    return false;
            }
            layer.insert(LottiePieces::shapes_key(), qint64(pieces.shapes.size()));
            pieces.shapes.push_back(std::move(shapes));
        }
        layers.append(layer);
    }
    pieces.root.insert(QLatin1String("layers"), layers);
    pieces.text = text;
    return true;
}

} // namespace kelvane::io::lottie::detail
