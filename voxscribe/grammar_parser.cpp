/*
 * Turns grammar text into numbered rules, each a flat run of elements closed by an END element, by
 * recursive descent over a NUL-terminated string. The parsing functions return the position after
 * what they consumed and throw on bad syntax; parse() catches that and gives back an empty state.
 * Names get their ids on first sight, whether defined or referenced, and groups and repetitions
 * become extra rules with generated names. Printing and the usability check work on the finished
 * state. The check should pass before the rules are used, since parsing itself accepts undefined
 * and left-recursive rules.
 */
#include "voxscribe/grammar_parser.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace grammar_parser {

namespace {

// Groups nest through recursion; a limit keeps a hostile grammar from exhausting the stack.
constexpr int k_max_group_depth = 256;
// Rules that lead into each other before any character is consumed make the speech library
// recurse once per step; deeper chains than this are refused.
constexpr int k_max_leading_chain = 2000;

// Number of parse_alternates calls now active. It is one counter for the whole process with no
// lock, so parses must not overlap on several threads.
int g_group_depth = 0;

// Counts one nesting level for as long as it lives, so the count also goes back down when a syntax
// error unwinds the parser.
struct group_depth_guard
{
    explicit group_depth_guard(const char* src)
    {
        // The check comes before the increment: a constructor that throws gets no destructor call,
        // so the counter must still be unchanged here. A rule's own body takes one level, which
        // leaves 255 for groups inside it.
        if ( g_group_depth >= k_max_group_depth )
        {
            throw std::runtime_error(std::string("grammar nesting too deep at ") + src);
        }
        ++g_group_depth;
    }
    ~group_depth_guard() { --g_group_depth; }
    group_depth_guard(const group_depth_guard&) = delete;
    group_depth_guard& operator=(const group_depth_guard&) = delete;
};

// Underscore is not a name character; generate_symbol_id relies on that to keep its names apart
// from written ones.
bool is_word_char(char c)
{
    return ('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z') || c == '-' || ('0' <= c && c <= '9');
}

// Skips blanks and # comments. A comment stops before its line break, so with newline_ok false
// that break is left in place and can still end the rule.
const char* parse_space(const char* src, bool newline_ok)
{
    const char* pos = src;
    while ( *pos == ' ' || *pos == '\t' || *pos == '#' ||
            (newline_ok && (*pos == '\r' || *pos == '\n')) )
    {
        if ( *pos == '#' )
        {
            while ( *pos && *pos != '\r' && *pos != '\n' )
                pos++;
        }
        else
        {
            pos++;
        }
    }
    return pos;
}

// Tells the elements that make up a character class from references, alternatives and the end
// mark.
bool is_char_element(const whisper_grammar_element& e)
{
    switch ( e.type )
    {
        case WHISPER_GRETYPE_CHAR:
        case WHISPER_GRETYPE_CHAR_NOT:
        case WHISPER_GRETYPE_CHAR_ALT:
        case WHISPER_GRETYPE_CHAR_RNG_UPPER:
            return true;
        default:
            return false;
    }
}

void print_grammar_char(std::FILE* file, std::uint32_t c)
{
    if ( 0x20 <= c && c <= 0x7f )
    {
        std::fprintf(file, "%c", static_cast<char>(c));
    }
    else
    {
        std::fprintf(file, "<U+%04X>", c);
    }
}

// Writes one rule, with every character element in brackets: a literal "ab" comes out as [a] [b].
// An id without a name makes names.at throw, which print_grammar catches.
void print_rule(std::FILE* file, std::uint32_t rule_id,
                const std::vector<whisper_grammar_element>& rule,
                const std::map<std::uint32_t, std::string>& names)
{
    // The final END element is also what makes reading rule[i + 1] below valid for the last
    // printed element.
    if ( rule.empty() || rule.back().type != WHISPER_GRETYPE_END )
    {
        throw std::runtime_error("malformed rule, does not end with WHISPER_GRETYPE_END: " +
                                 std::to_string(rule_id));
    }
    std::fprintf(file, "%s ::= ", names.at(rule_id).c_str());
    for ( std::size_t i = 0, end = rule.size() - 1; i < end; i++ )
    {
        const whisper_grammar_element& elem = rule[i];
        const std::string where = std::to_string(rule_id) + "," + std::to_string(i);
        switch ( elem.type )
        {
            case WHISPER_GRETYPE_END:
                throw std::runtime_error("unexpected end of rule: " + where);
            case WHISPER_GRETYPE_ALT:
                std::fprintf(file, "| ");
                break;
            case WHISPER_GRETYPE_RULE_REF:
                std::fprintf(file, "%s ", names.at(elem.value).c_str());
                break;
            case WHISPER_GRETYPE_CHAR:
                std::fprintf(file, "[");
                print_grammar_char(file, elem.value);
                break;
            case WHISPER_GRETYPE_CHAR_NOT:
                std::fprintf(file, "[^");
                print_grammar_char(file, elem.value);
                break;
            case WHISPER_GRETYPE_CHAR_RNG_UPPER:
                // An upper bound only continues a bracket that an earlier character element has
                // opened.
                if ( i == 0 || !is_char_element(rule[i - 1]) )
                {
                    throw std::runtime_error(
                        "WHISPER_GRETYPE_CHAR_RNG_UPPER without preceding char: " + where);
                }
                std::fprintf(file, "-");
                print_grammar_char(file, elem.value);
                break;
            case WHISPER_GRETYPE_CHAR_ALT:
                if ( i == 0 || !is_char_element(rule[i - 1]) )
                {
                    throw std::runtime_error("WHISPER_GRETYPE_CHAR_ALT without preceding char: " +
                                             where);
                }
                print_grammar_char(file, elem.value);
                break;
        }
        if ( is_char_element(elem) )
        {
            // The bracket stays open while the next element extends the class. For [a-z0] the
            // elements are CHAR a, RNG_UPPER z, ALT 0, and the bracket closes after the 0.
            auto next = rule[i + 1].type;
            if ( next != WHISPER_GRETYPE_CHAR_ALT && next != WHISPER_GRETYPE_CHAR_RNG_UPPER )
            {
                std::fprintf(file, "] ");
            }
        }
    }
    std::fprintf(file, "\n");
}

} // namespace

// The pointers lead into this state's own vectors, so they hold only while the state lives and its
// rules are not changed. A rule without elements has no first element to point to;
// find_unusable_rule reports such rules.
std::vector<const whisper_grammar_element*> parse_state::c_rules() const
{
    std::vector<const whisper_grammar_element*> out;
    out.reserve(rules.size());
    for ( const auto& rule : rules )
        out.push_back(rule.data());
    return out;
}

// Decodes one character and returns it with the position after it. The bytes C3 A9 give length 2
// and mask 3F, so the value is (3 << 6) + 29 hex = E9.
std::pair<std::uint32_t, const char*> decode_utf8(const char* src)
{
    // Indexed by the top four bits of the first byte. A stray continuation byte counts as length
    // 1, so decoding still moves forward.
    static const int lookup[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4};
    std::uint8_t first = static_cast<std::uint8_t>(*src);
    int len = lookup[first >> 4];
    std::uint8_t mask = static_cast<std::uint8_t>((1 << (8 - len)) - 1);
    std::uint32_t value = first & mask;
    const char* end = src + len;
    const char* pos = src + 1;
    // The NUL test stops a sequence cut off by the end of the text from reading past it.
    for ( ; pos < end && *pos; pos++ )
    {
        value = (value << 6) + (static_cast<std::uint8_t>(*pos) & 0x3F);
    }
    return {value, pos};
}

// Insertion leaves an existing name alone, so a rule referenced before its definition keeps one id
// throughout. The map's size serves as the next id, which numbers the symbols from 0 without gaps.
std::uint32_t get_symbol_id(parse_state& state, const char* src, std::size_t len)
{
    std::uint32_t next_id = static_cast<std::uint32_t>(state.symbol_ids.size());
    auto result = state.symbol_ids.insert({std::string(src, len), next_id});
    return result.first->second;
}

// Names a rule made by the parser: base "root" with 3 symbols known gives "root_3" and id 3. The
// underscore can't occur in a written name and the id is new, so the two kinds don't collide.
std::uint32_t generate_symbol_id(parse_state& state, const std::string& base_name)
{
    std::uint32_t next_id = static_cast<std::uint32_t>(state.symbol_ids.size());
    state.symbol_ids[base_name + '_' + std::to_string(next_id)] = next_id;
    return next_id;
}

// Rules may arrive out of id order, as inner rules are stored before the one around them. Growing
// the list leaves empty entries for ids not yet defined, and those still empty at the end mark
// undefined rules. A second definition replaces the first.
void add_rule(parse_state& state, std::uint32_t rule_id,
              const std::vector<whisper_grammar_element>& rule)
{
    if ( state.rules.size() <= rule_id )
        state.rules.resize(rule_id + 1);
    state.rules[rule_id] = rule;
}

const char* parse_name(const char* src)
{
    const char* pos = src;
    while ( is_word_char(*pos) )
        pos++;
    // Refusing an empty name also guarantees that parse_rule consumes something whenever it
    // returns.
    if ( pos == src )
        throw std::runtime_error(std::string("expecting name at ") + src);
    return pos;
}

// Requires exactly size digits: with size 2, "41" gives 4 * 16 + 1 = 65, while "4" followed by a
// quote throws.
std::pair<std::uint32_t, const char*> parse_hex(const char* src, int size)
{
    const char* pos = src;
    const char* end = src + size;
    std::uint32_t value = 0;
    for ( ; pos < end && *pos; pos++ )
    {
        value <<= 4;
        char c = *pos;
        if ( 'a' <= c && c <= 'f' )
            value += c - 'a' + 10;
        else if ( 'A' <= c && c <= 'F' )
            value += c - 'A' + 10;
        else if ( '0' <= c && c <= '9' )
            value += c - '0';
        else
            break;
    }
    if ( pos != end )
    {
        throw std::runtime_error("expecting " + std::to_string(size) + " hex chars at " + src);
    }
    return {value, pos};
}

// Reads one character or escape, for literals and classes alike. Both closing brackets and quotes
// can be escaped, so they can appear inside the construct they would otherwise end.
std::pair<std::uint32_t, const char*> parse_char(const char* src)
{
    if ( *src == '\\' )
    {
        switch ( src[1] )
        {
            case 'x':
                return parse_hex(src + 2, 2);
            case 'u':
                return parse_hex(src + 2, 4);
            case 'U':
                return parse_hex(src + 2, 8);
            case 't':
                return {'\t', src + 2};
            case 'r':
                return {'\r', src + 2};
            case 'n':
                return {'\n', src + 2};
            case '\\':
            case '"':
            case '[':
            case ']':
                return {static_cast<std::uint8_t>(src[1]), src + 2};
            default:
                throw std::runtime_error(std::string("unknown escape at ") + src);
        }
    }
    if ( *src )
        return decode_utf8(src);
    // The loops over literals and classes test only for their closing character; this throw is
    // what ends them when it is missing.
    throw std::runtime_error("unexpected end of input");
}

// Appends the items of one alternative to out_elements and stops at the first character that can't
// start an item, such as '|', ')' or a line break, leaving the caller to judge it. is_nested tells
// whether line breaks count as blanks, as they do inside parentheses.
const char* parse_sequence(parse_state& state, const char* src, const std::string& rule_name,
                           std::vector<whisper_grammar_element>& out_elements, bool is_nested)
{
    // Start of the latest item in out_elements, which is the part a following *, + or ? applies
    // to.
    std::size_t last_sym_start = out_elements.size();
    const char* pos = src;
    while ( *pos )
    {
        if ( *pos == '"' )
        {
            pos++;
            // The whole literal is one item, so "ab"* repeats both characters. An empty literal
            // adds nothing, and a repetition sign after it is refused.
            last_sym_start = out_elements.size();
            while ( *pos != '"' )
            {
                auto [c, next] = parse_char(pos);
                pos = next;
                out_elements.push_back({WHISPER_GRETYPE_CHAR, c});
            }
            pos = parse_space(pos + 1, is_nested);
        }
        else if ( *pos == '[' )
        {
            pos++;
            whisper_gretype start_type = WHISPER_GRETYPE_CHAR;
            if ( *pos == '^' )
            {
                pos++;
                start_type = WHISPER_GRETYPE_CHAR_NOT;
            }
            last_sym_start = out_elements.size();
            while ( *pos != ']' )
            {
                auto [c, next] = parse_char(pos);
                pos = next;
                // The first character carries the kind of the class and the others extend it:
                // [^ab] gives CHAR_NOT a, then CHAR_ALT b.
                whisper_gretype type =
                    last_sym_start < out_elements.size() ? WHISPER_GRETYPE_CHAR_ALT : start_type;
                out_elements.push_back({type, c});
                // A '-' right before the closing bracket is an ordinary character: [a-] matches a
                // or -, while [a-c] adds c as an upper bound.
                if ( pos[0] == '-' && pos[1] != ']' )
                {
                    auto [upper, after] = parse_char(pos + 1);
                    pos = after;
                    out_elements.push_back({WHISPER_GRETYPE_CHAR_RNG_UPPER, upper});
                }
            }
            pos = parse_space(pos + 1, is_nested);
        }
        else if ( is_word_char(*pos) )
        {
            const char* name_end = parse_name(pos);
            std::uint32_t ref_id = get_symbol_id(state, pos, name_end - pos);
            pos = parse_space(name_end, is_nested);
            last_sym_start = out_elements.size();
            out_elements.push_back({WHISPER_GRETYPE_RULE_REF, ref_id});
        }
        else if ( *pos == '(' )
        {
            pos = parse_space(pos + 1, true);
            // The id is taken before the group is parsed, so rules generated inside it get higher
            // ids. They share the outer rule's name as base, which keeps names short at any depth.
            std::uint32_t sub_rule_id = generate_symbol_id(state, rule_name);
            pos = parse_alternates(state, pos, rule_name, sub_rule_id, true);
            last_sym_start = out_elements.size();
            out_elements.push_back({WHISPER_GRETYPE_RULE_REF, sub_rule_id});
            if ( *pos != ')' )
                throw std::runtime_error(std::string("expecting ')' at ") + pos);
            pos = parse_space(pos + 1, is_nested);
        }
        else if ( *pos == '*' || *pos == '+' || *pos == '?' )
        {
            // Nothing has been added since the last item began: either the sequence has just
            // started or that item was empty.
            if ( last_sym_start == out_elements.size() )
            {
                throw std::runtime_error(std::string("expecting preceding item to */+/? at ") +
                                         pos);
            }
            // S* becomes S' ::= S S' | ; S+ becomes S' ::= S S' | S ; S? becomes S' ::= S |
            std::uint32_t sub_rule_id = generate_symbol_id(state, rule_name);
            // Copied out because the item moves to a rule of its own and its place in out_elements
            // is cut away below. With x as id 0, x ::= "ab"* stores a, b, reference 1, ALT, END as
            // rule 1 and leaves only reference 1 in x.
            std::vector<whisper_grammar_element> item(out_elements.begin() + last_sym_start,
                                                      out_elements.end());
            std::vector<whisper_grammar_element> sub_rule = item;
            if ( *pos == '*' || *pos == '+' )
                sub_rule.push_back({WHISPER_GRETYPE_RULE_REF, sub_rule_id});
            sub_rule.push_back({WHISPER_GRETYPE_ALT, 0});
            if ( *pos == '+' )
                sub_rule.insert(sub_rule.end(), item.begin(), item.end());
            sub_rule.push_back({WHISPER_GRETYPE_END, 0});
            add_rule(state, sub_rule_id, sub_rule);
            out_elements.resize(last_sym_start);
            // The reference takes the item's place at last_sym_start, so a further repetition sign
            // would apply to this new rule.
            out_elements.push_back({WHISPER_GRETYPE_RULE_REF, sub_rule_id});
            pos = parse_space(pos + 1, is_nested);
        }
        else
        {
            break;
        }
    }
    return pos;
}

// Parses alternatives into one element list, separated by ALT, and stores it under rule_id. Groups
// come back here through parse_sequence, so the guard here bounds the recursion of both.
const char* parse_alternates(parse_state& state, const char* src, const std::string& rule_name,
                             std::uint32_t rule_id, bool is_nested)
{
    group_depth_guard guard(src);
    std::vector<whisper_grammar_element> rule;
    const char* pos = parse_sequence(state, src, rule_name, rule, is_nested);
    while ( *pos == '|' )
    {
        rule.push_back({WHISPER_GRETYPE_ALT, 0});
        // Line breaks are accepted after a '|' even at top level, so a long rule can continue on
        // the next line. Before a '|' they are accepted only inside a group.
        pos = parse_space(pos + 1, true);
        pos = parse_sequence(state, pos, rule_name, rule, is_nested);
    }
    rule.push_back({WHISPER_GRETYPE_END, 0});
    add_rule(state, rule_id, rule);
    return pos;
}

namespace {

// Parses one definition, from its name through its line end, and returns the start of the next one
// or the end of the text.
const char* parse_rule(parse_state& state, const char* src)
{
    const char* name_end = parse_name(src);
    const char* pos = parse_space(name_end, false);
    std::size_t name_len = name_end - src;
    std::uint32_t rule_id = get_symbol_id(state, src, name_len);
    const std::string name(src, name_len);

    // Compared one character at a time, so a text that ends early fails at its NUL and nothing
    // beyond it is read.
    if ( !(pos[0] == ':' && pos[1] == ':' && pos[2] == '=') )
    {
        throw std::runtime_error(std::string("expecting ::= at ") + pos);
    }
    pos = parse_space(pos + 3, true);
    // Not nested, so a line break outside parentheses ends the body.
    pos = parse_alternates(state, pos, name, rule_id, false);

    if ( *pos == '\r' )
    {
        // CR LF counts as one line break.
        pos += pos[1] == '\n' ? 2 : 1;
    }
    else if ( *pos == '\n' )
    {
        pos++;
    }
    else if ( *pos )
    {
        // Whatever stopped parse_alternates was not a line end, for example a ')' without its
        // opening.
        throw std::runtime_error(std::string("expecting newline or end at ") + pos);
    }
    return parse_space(pos, true);
}

} // namespace

// Rules finished before an error are dropped with the rest. A text of only blanks and comments
// also gives an empty state, without a message, so emptiness alone doesn't tell the two apart.
parse_state parse(const char* src)
{
    try
    {
        parse_state state;
        const char* pos = parse_space(src, true);
        while ( *pos )
            pos = parse_rule(state, pos);
        return state;
    }
    catch ( const std::exception& err )
    {
        std::fprintf(stderr, "%s: error parsing grammar: %s\n", __func__, err.what());
        return parse_state();
    }
}

void print_grammar(std::FILE* file, const parse_state& state)
{
    try
    {
        // Turns the name-to-id map round; ids are unique, so no name is lost.
        std::map<std::uint32_t, std::string> names;
        for ( const auto& kv : state.symbol_ids )
            names[kv.second] = kv.first;
        for ( std::size_t i = 0, end = state.rules.size(); i < end; i++ )
        {
            // An undefined rule has an empty entry, which print_rule refuses. The rules before it
            // are already written by then, and those after it are left out.
            print_rule(file, static_cast<std::uint32_t>(i), state.rules[i], names);
        }
    }
    catch ( const std::exception& err )
    {
        std::fprintf(stderr, "\n%s: error printing grammar: %s\n", __func__, err.what());
    }
}

namespace {

// For each rule, whether one of its alternatives can match the empty text.
std::vector<bool> nullable_rules(const parse_state& state)
{
    // Starts from false and only ever sets entries to true, so the passes must come to an end.
    // With a ::= b b and b ::= "x" | the first pass marks b and the second, now knowing b, marks
    // a.
    std::vector<bool> nullable(state.rules.size(), false);
    for ( bool changed = true; changed; )
    {
        changed = false;
        for ( std::size_t r = 0; r < state.rules.size(); r++ )
        {
            if ( nullable[r] )
                continue;
            bool alternative_nullable = true;
            for ( const auto& e : state.rules[r] )
            {
                if ( e.type == WHISPER_GRETYPE_END || e.type == WHISPER_GRETYPE_ALT )
                {
                    // Reached at the end of an alternative with the flag still set: it had no
                    // elements, or only references to nullable rules.
                    if ( alternative_nullable )
                    {
                        nullable[r] = true;
                        changed = true;
                        break;
                    }
                    alternative_nullable = true;
                }
                else if ( e.type != WHISPER_GRETYPE_RULE_REF || !nullable[e.value] )
                {
                    alternative_nullable = false;
                }
            }
        }
    }
    return nullable;
}

// The rules each rule can enter before it consumes a character.
std::vector<std::vector<std::uint32_t>> leading_references(const parse_state& state,
                                                           const std::vector<bool>& nullable)
{
    std::vector<std::vector<std::uint32_t>> leads(state.rules.size());
    for ( std::size_t r = 0; r < state.rules.size(); r++ )
    {
        bool at_front = true;
        for ( const auto& e : state.rules[r] )
        {
            if ( e.type == WHISPER_GRETYPE_END || e.type == WHISPER_GRETYPE_ALT )
            {
                // Each alternative starts afresh, since the rule can be entered through any of
                // them.
                at_front = true;
            }
            else if ( !at_front )
            {
                continue;
            }
            else if ( e.type == WHISPER_GRETYPE_RULE_REF )
            {
                leads[r].push_back(e.value);
                // A reference that can match nothing lets the element after it come first too. In
                // x ::= "a"** the outer repetition becomes x_2 ::= x_1 x_2 | with x_1 nullable, so
                // x_2 leads to itself and is refused as left recursive.
                at_front = nullable[e.value];
            }
            else
            {
                at_front = false;
            }
        }
    }
    return leads;
}

} // namespace

// Returns the first problem found. Undefined rules are looked for first, because the later steps
// index by referenced ids without a range check.
std::optional<std::string> find_unusable_rule(const parse_state& state)
{
    std::map<std::uint32_t, std::string> names;
    for ( const auto& kv : state.symbol_ids )
        names[kv.second] = kv.first;
    for ( const auto& [id, name] : names )
    {
        // An id past the end and an empty entry both mean undefined; which one occurs depends on
        // whether a higher id was defined.
        if ( id >= state.rules.size() || state.rules[id].empty() )
            return "undefined rule '" + name + "'";
    }
    const std::vector<bool> nullable = nullable_rules(state);
    const auto leads = leading_references(state, nullable);

    // Depth-first walk without recursion: a rule met again while it is still open is left
    // recursive; the longest chain of leading references is measured on the way back.
    enum class mark
    {
        unvisited,
        open,
        done
    };
    std::vector<mark> marks(state.rules.size(), mark::unvisited);
    // Longest run of leading references from each rule, valid once the rule is done. For a leading
    // to b and b to c it is 0 for c, 1 for b and 2 for a.
    std::vector<int> chain(state.rules.size(), 0);
    for ( std::size_t root = 0; root < state.rules.size(); root++ )
    {
        if ( marks[root] != mark::unvisited )
            continue;
        // Each entry holds a rule and the index of its next leading reference to follow, standing
        // in for a recursive call's local state.
        std::vector<std::pair<std::uint32_t, std::size_t>> stack{{std::uint32_t(root), 0}};
        marks[root] = mark::open;
        while ( !stack.empty() )
        {
            // These are references into the stack's last entry. A push may move the entries, so
            // after it the loop starts again without touching them.
            auto& [rule, next] = stack.back();
            if ( next < leads[rule].size() )
            {
                std::uint32_t target = leads[rule][next++];
                // Open rules are those on the current path, so meeting one closes a cycle. A rule
                // that is done is skipped, and its chain length is reused.
                if ( marks[target] == mark::open )
                    return "left-recursive rule '" + names.at(target) + "'";
                if ( marks[target] == mark::unvisited )
                {
                    marks[target] = mark::open;
                    stack.push_back({target, 0});
                }
                continue;
            }
            // By now all of this rule's leading references are done, so their chain lengths are
            // final.
            int longest = 0;
            for ( std::uint32_t target : leads[rule] )
                longest = std::max(longest, chain[target] + 1);
            chain[rule] = longest;
            if ( longest > k_max_leading_chain )
                return "rules nested too deeply at '" + names.at(rule) + "'";
            marks[rule] = mark::done;
            stack.pop_back();
        }
    }
    return std::nullopt;
}

} // namespace grammar_parser
