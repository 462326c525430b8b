/*
 * Reads JSON bytes in one pass into flat arrays and hands the values back as nodes, text or Qt
 * JSON values. Each value read is pushed on pending; when a container closes, its run of children
 * moves to the end of nodes and one container node takes their place, so children lie before their
 * parent and the root comes last. String bytes collect in text, and each distinct key gets a
 * number in order of first appearance. The first false from a reading method ends the whole parse.
 * Lookups by name need key_names, which is filled only once everything has been read, so use the
 * tree only after parse() has returned true.
 */
#include "editor/core/io/native/json_tree.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <QJsonArray>
#include <QJsonObject>

namespace kelvane::io::kelvane::detail {

namespace {

/// Deeper documents are left to Qt, which has its own limit and message.
constexpr int max_depth = 512;
/// Longer numbers are left to Qt: its conversion may treat them otherwise.
constexpr std::ptrdiff_t max_number_length = 64;
// The largest count that Node's 28-bit size field holds, 268435455; sizes are compared with it
// before the cast, since a larger one would lose its high bits.
constexpr quint64 max_size = (1u << 28) - 1;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool in(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

/// The length of the well-formed UTF-8 sequence at text, 0 for a malformed one (overlong
/// forms, surrogates and values past U+10FFFF, which Qt refuses).
int utf8_length(const char* text, const char* stop)
{
    // Plain char may be signed, and a byte such as 0xc2 would then compare as negative in the
    // range tests.
    auto c = [&](int i) { return static_cast<unsigned char>(text[i]); };
    std::ptrdiff_t left = stop - text;
    unsigned char lead = c(0);
    // Leads 0xc0 and 0xc1 are left out because they could only spell codes below 0x80, which fit
    // in one byte.
    if ( in(lead, 0xc2, 0xdf) )
        return left >= 2 && in(c(1), 0x80, 0xbf) ? 2 : 0;
    if ( in(lead, 0xe0, 0xef) )
    {
        if ( left < 3 || !in(c(2), 0x80, 0xbf) )
            return 0;
        // The lead narrows the second byte: after 0xe0, anything below 0xa0 would be a code under
        // 0x800 that fits two bytes; after 0xed, anything above 0x9f would be a surrogate.
        unsigned char low = lead == 0xe0 ? 0xa0 : 0x80;
        unsigned char high = lead == 0xed ? 0x9f : 0xbf;
        return in(c(1), low, high) ? 3 : 0;
    }
    if ( in(lead, 0xf0, 0xf4) )
    {
        if ( left < 4 || !in(c(2), 0x80, 0xbf) || !in(c(3), 0x80, 0xbf) )
            return 0;
        // After 0xf0, a second byte below 0x90 would give a code under U+10000, which fits three
        // bytes; after 0xf4, one above 0x8f would pass U+10FFFF.
        unsigned char low = lead == 0xf0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xf4 ? 0x8f : 0xbf;
        return in(c(1), low, high) ? 4 : 0;
    }
    return 0;
}

int hex_value(char c)
{
    if ( is_digit(c) )
        return c - '0';
    if ( c >= 'a' && c <= 'f' )
        return c - 'a' + 10;
    if ( c >= 'A' && c <= 'F' )
        return c - 'A' + 10;
    return -1;
}

// Takes codes up to 0xffff, all that four hex digits can give, so there is no four-byte branch;
// the caller has already refused surrogates. For 0x20ac the last branch appends e2 82 ac.
void append_utf8(std::string& out, unsigned code)
{
    if ( code < 0x80 )
    {
        out += char(code);
    }
    else if ( code < 0x800 )
    {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    }
    else
    {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

} // namespace

// Starts by emptying the tables, so one tree can be used again, but that ends pointers, views and
// key numbers taken from the earlier parse. The input is needed only during the call, as strings
// and keys are copied. After false the tables may be half filled and root() must not be used.
bool JsonTree::parse(QByteArrayView data)
{
    nodes.clear();
    pending.clear();
    text.clear();
    key_texts.clear();
    key_lookup.clear();
    key_names.clear();

    at = data.data();
    stop = at + data.size();
    // An indented native file has a node for every 60-80 bytes.
    nodes.reserve(std::size_t(data.size() / 64 + 16));
    skip_space();
    // Only an object is accepted at the top level; empty input stops at the first test, before the
    // byte is read.
    if ( at == stop || *at != '{' || !value(0) )
        return false;
    skip_space();
    if ( at != stop || pending.size() != 1 )
        return false;
    // root() returns the last node, so the outermost object has to be appended after all the
    // others.
    nodes.push_back(pending.back());
    pending = {};

    key_names.reserve(key_texts.size());
    // Walks key_texts in number order, so that a node's key indexes key_names directly. Latin-1
    // conversion is exact here because key() refuses non-ASCII names.
    for ( const std::string& key : key_texts )
    {
        key_names.push_back(QString::fromLatin1(key.data(), qsizetype(key.size())));
    }
    return true;
}

void JsonTree::skip_space()
{
    // Indentation comes in runs of spaces, eight at a time.
    constexpr quint64 spaces = 0x2020202020202020;
    for ( ;; )
    {
        // The copy allows a read at any alignment, and the length test keeps it inside the input.
        // A run of 20 spaces goes as two words and then four single bytes.
        quint64 word;
        while ( stop - at >= 8 && (std::memcpy(&word, at, 8), word == spaces) )
            at += 8;
        if ( at == stop || !(*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t') )
            return;
        ++at;
    }
}

// Expects at to be before stop, which callers check. On success exactly one node has been added to
// pending, whatever the value's kind; container() relies on this to find the node it must label.
bool JsonTree::value(int depth)
{
    switch ( *at )
    {
        case '{':
            return container(depth, true);
        case '[':
            return container(depth, false);
        case '"':
        {
            // An offset and not a pointer, since text may move as it grows.
            std::size_t start = text.size();
            if ( !string_bytes() || text.size() - start > max_size )
                return false;
            Node node;
            node.type = String;
            node.size = quint32(text.size() - start);
            node.first = start;
            pending.push_back(node);
            return true;
        }
        case 't':
            return literal("true", 4, True);
        case 'f':
            return literal("false", 5, False);
        case 'n':
            return literal("null", 4, Null);
        default:
            return number();
    }
}

// Does not look at what follows the word: "truex" passes here and fails in container(), which then
// finds neither a comma nor the closing bracket.
bool JsonTree::literal(const char* word, std::size_t length, Type type)
{
    if ( std::size_t(stop - at) < length || std::memcmp(at, word, length) != 0 )
        return false;
    at += length;
    Node node;
    node.type = type;
    pending.push_back(node);
    return true;
}

// For {"a":[1,2]}, the array closes first: 1 and 2 move to nodes 0 and 1, and pending holds an
// array node with first 0 and size 2. When the object closes, that array becomes node 2 and
// pending holds an object node with first 2 and size 1, which parse() appends as node 3.
bool JsonTree::container(int depth, bool object)
{
    // value() and container() call each other for each level, so this bounds the stack used. The
    // outermost object has depth 0, so 512 levels are accepted.
    if ( depth >= max_depth )
        return false;
    ++at;
    const char close = object ? '}' : ']';
    // Entries before start belong to containers still open around this one. A nested container
    // cuts pending back to its own start, which keeps the children of this one side by side.
    std::size_t start = pending.size();
    skip_space();
    if ( at < stop && *at == close )
    {
        ++at;
    }
    else
    {
        for ( ;; )
        {
            quint32 member_key = Node::no_key;
            if ( object )
            {
                if ( at == stop || *at != '"' || !key() )
                    return false;
                // Copied before the value is read, because keys inside a nested object overwrite
                // current_key.
                member_key = current_key;
                skip_space();
                if ( at == stop || *at != ':' )
                    return false;
                ++at;
                skip_space();
            }
            if ( at == stop || !value(depth + 1) )
                return false;
            // The value's own node is the last in pending even when it is a container. Array
            // elements get no_key.
            pending.back().key = member_key;
            skip_space();
            if ( at == stop )
                return false;
            if ( *at == ',' )
            {
                // A comma must be followed by another item: with a closing bracket next, an object
                // fails on the missing quote and an array fails in number().
                ++at;
                skip_space();
                continue;
            }
            if ( *at != close )
                return false;
            ++at;
            break;
        }
    }

    // Must come before the count, since dropping repeated keys shortens the run.
    if ( object )
        order_members(start);
    std::size_t count = pending.size() - start;
    if ( count > max_size )
        return false;
    Node node;
    node.type = object ? Object : Array;
    node.size = quint32(count);
    // An index, as nodes may be reallocated while it grows; it is taken before the insert so that
    // it names the first child.
    node.first = nodes.size();
    nodes.insert(nodes.end(), pending.begin() + std::ptrdiff_t(start), pending.end());
    pending.resize(start);
    pending.push_back(node);
    return true;
}

// Compares the keys' text, because numbers only reflect first appearance. Members b:1, a:2, b:3
// sort to a:2, b:1, b:3 and end as a:2, b:3.
void JsonTree::order_members(std::size_t start)
{
    auto first = pending.begin() + std::ptrdiff_t(start);
    auto less = [this](const Node& a, const Node& b) {
        return key_texts[a.key] < key_texts[b.key];
    };
    // Files this program writes are in order already.
    bool ordered = true;
    // The comparison is strict, so equal neighbours count as out of order and reach the step that
    // removes repeats.
    for ( auto it = first; it != pending.end() && ordered; ++it )
        ordered = it == first || less(*(it - 1), *it);
    if ( ordered )
        return;
    // Stability keeps equal keys in file order, which makes the last of each run the last one in
    // the file.
    std::stable_sort(first, pending.end(), less);
    auto out = first;
    for ( auto it = first; it != pending.end(); ++it )
        if ( it + 1 == pending.end() || (it + 1)->key != it->key )
            *out++ = *it;
    pending.erase(out, pending.end());
}

bool JsonTree::key()
{
    std::size_t start = text.size();
    if ( !string_bytes() )
        return false;
    std::string_view name(text.data() + start, text.size() - start);
    // Qt orders other keys by UTF-16 units; plain ASCII ones sort the same as bytes.
    if ( std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; }) )
        return false;
    auto found = key_lookup.find(name);
    if ( found == key_lookup.end() )
    {
        // The lookup's views point into key_texts, so its strings must stay where they are. A
        // deque keeps its elements in place when it grows at the end; a vector could move them and
        // leave the views dangling.
        key_texts.emplace_back(name);
        found = key_lookup.emplace(key_texts.back(), quint32(key_texts.size() - 1)).first;
    }
    current_key = found->second;
    text.resize(start);
    return true;
}

// Expects at on the opening quote, appends the decoded bytes to text and leaves at just past the
// closing quote. On failure the bytes appended so far stay in text.
bool JsonTree::string_bytes()
{
    ++at;
    for ( ;; )
    {
        const char* run = at;
        while ( at < stop )
        {
            auto c = static_cast<unsigned char>(*at);
            if ( c == '"' || c == '\\' || c < 0x20 || c >= 0x80 )
                break;
            ++at;
        }
        // Ordinary characters are copied as one run, up to the next byte that needs a decision.
        text.append(run, std::size_t(at - run));
        if ( at == stop )
            return false;
        auto c = static_cast<unsigned char>(*at);
        if ( c == '"' )
        {
            ++at;
            return true;
        }
        // Qt takes raw control characters and unknown escapes; such text is left to it.
        if ( c < 0x20 )
            return false;
        if ( c >= 0x80 )
        {
            int length = utf8_length(at, stop);
            if ( !length )
                return false;
            text.append(at, std::size_t(length));
            at += length;
            continue;
        }
        if ( stop - at < 2 )
            return false;
        // Only a backslash is left at this point: the run stops at four kinds of byte and the
        // other three are dealt with above.
        char escaped = at[1];
        at += 2;
        switch ( escaped )
        {
            case '"':
            case '\\':
            case '/':
                text += escaped;
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u':
            {
                if ( stop - at < 4 )
                    return false;
                // Gathers four hex digits, high one first: 00e9 gives 0xe9, stored as the bytes c3
                // a9.
                unsigned code = 0;
                for ( int i = 0; i < 4; i++ )
                {
                    int digit = hex_value(at[i]);
                    if ( digit < 0 )
                        return false;
                    code = code * 16 + unsigned(digit);
                }
                at += 4;
                // Surrogates, paired or not, are kept by Qt as UTF-16 units.
                if ( code >= 0xd800 && code <= 0xdfff )
                    return false;
                append_utf8(text, code);
                break;
            }
            default:
                return false;
        }
    }
}

// Checks the JSON grammar by hand before converting, because std::from_chars alone would take
// forms JSON does not have, such as "1." or "inf".
bool JsonTree::number()
{
    const char* start = at;
    if ( at < stop && *at == '-' )
        ++at;
    if ( at == stop )
        return false;
    // A leading zero ends the whole part, so "01" is read as 0 and the container then fails on the
    // 1.
    if ( *at == '0' )
        ++at;
    else if ( *at >= '1' && *at <= '9' )
        while ( at < stop && is_digit(*at) )
            ++at;
    else
        return false;
    bool integral = true;
    if ( at < stop && *at == '.' )
    {
        integral = false;
        ++at;
        if ( at == stop || !is_digit(*at) )
            return false;
        while ( at < stop && is_digit(*at) )
            ++at;
    }
    if ( at < stop && (*at == 'e' || *at == 'E') )
    {
        integral = false;
        ++at;
        if ( at < stop && (*at == '+' || *at == '-') )
            ++at;
        if ( at == stop || !is_digit(*at) )
            return false;
        while ( at < stop && is_digit(*at) )
            ++at;
    }
    if ( at - start > max_number_length )
        return false;

    Node node;
    if ( integral )
    {
        // A whole number too big for 64 bits makes this conversion report a range error, and the
        // text is then read as a double below.
        qint64 integer = 0;
        auto result = std::from_chars(start, at, integer);
        if ( result.ec == std::errc() && result.ptr == at )
        {
            node.type = Integer;
            node.integer = integer;
            pending.push_back(node);
            return true;
        }
    }
    double number = 0;
    auto result = std::from_chars(start, at, number);
    if ( result.ec != std::errc() || result.ptr != at || !std::isfinite(number) )
        return false;
    // Qt refuses some values below the normal range and takes others.
    if ( number != 0 && std::fabs(number) < DBL_MIN )
        return false;
    // Qt keeps a whole number that fits 64 bits as an integer, whatever its spelling.
    if ( number >= -9223372036854775808.0 && number < 9223372036854775808.0 &&
         std::trunc(number) == number )
    {
        // Both 1e3 and 2.0 end up here, as 1000 and 2, while 0.5 stays a Double. The upper bound
        // is exclusive because 2^63 itself does not fit qint64, whereas -2^63 does.
        node.type = Integer;
        node.integer = qint64(number);
    }
    else
    {
        node.type = Double;
        node.number = number;
    }
    pending.push_back(node);
    return true;
}

// The pointer leads into nodes, so changes through it alter the tree, and it holds until the next
// parse.
JsonTree::Node* JsonTree::member(const Node& object, const QString& name)
{
    // Objects have a few members: comparing names is quicker than hashing one.
    if ( object.type != Object )
        return nullptr;
    for ( Node* it = begin(object); it != end(object); ++it )
        if ( key_names[it->key] == name )
            return it;
    return nullptr;
}

// Compares numbers instead of text, for callers that look up one name in many objects. A key_id()
// result of no_key can be passed straight in and gives null.
JsonTree::Node* JsonTree::member(const Node& object, quint32 key)
{
    if ( object.type != Object || key == Node::no_key )
        return nullptr;
    for ( Node* it = begin(object); it != end(object); ++it )
        if ( it->key == key )
            return it;
    return nullptr;
}

// Searches the whole key table, so the result is worth keeping across lookups. It holds for this
// parse only: another file may give the same number to another name.
quint32 JsonTree::key_id(const QString& name) const
{
    auto found = std::find(key_names.begin(), key_names.end(), name);
    return found == key_names.end() ? Node::no_key : quint32(found - key_names.begin());
}

// Converts anew on each call. A node of another type and an empty string both give an empty
// result.
QString JsonTree::string(const Node& node) const
{
    if ( node.type != String )
        return {};
    return QString::fromUtf8(text.data() + node.first, qsizetype(node.size));
}

// A view into text without a copy, valid until the next parse.
QByteArrayView JsonTree::bytes(const Node& node) const
{
    if ( node.type != String )
        return {};
    return QByteArrayView(text.data() + node.first, qsizetype(node.size));
}

// Takes a pointer so that the result of member() can be passed directly, with a missing member
// giving the fallback. Integers beyond 2^53 may be rounded.
double JsonTree::to_double(const Node* node, double fallback)
{
    if ( !node )
        return fallback;
    if ( node->type == Integer )
        return double(node->integer);
    if ( node->type == Double )
        return node->number;
    return fallback;
}

// Copies the whole subtree by recursion, no deeper than the nesting limit parse() enforces.
QJsonValue JsonTree::to_json(const Node& node) const
{
    switch ( node.type )
    {
        case Null:
            return QJsonValue::Null;
        case False:
            return false;
        case True:
            return true;
        case Integer:
            return QJsonValue(node.integer);
        case Double:
            return node.number;
        case String:
            return string(node);
        case Array:
        {
            QJsonArray array;
            const Node* first = nodes.data() + node.first;
            for ( const Node* it = first; it != first + node.size; ++it )
                array.append(to_json(*it));
            return array;
        }
        case Object:
        {
            QJsonObject object;
            const Node* first = nodes.data() + node.first;
            for ( const Node* it = first; it != first + node.size; ++it )
                object.insert(key_names[it->key], to_json(*it));
            return object;
        }
    }
    // Reached only by a type value outside the enum, which has eight values where the 4-bit field
    // could hold sixteen.
    return {};
}

} // namespace kelvane::io::kelvane::detail
