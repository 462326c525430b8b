/*
 * Turns style sheet text into a flat list of blocks, one for each selector of a group, and tests
 * elements against those selectors. Parsing alternates between two lexers over the same text and
 * index: one for selectors, where blanks carry meaning, and one for declarations, where they do
 * not. A selector is stored from right to left: its own fields describe the element itself, and
 * its context lists the compounds to the left, nearest first. Matching follows that order, from
 * the element outwards. Blocks are appended in source order; ordering them by specificity is a
 * separate step that parsing does not take.
 */
#include "editor/core/io/svg/css_parser.hpp"

#include <QRegularExpression>

#include "editor/core/utils/resource_limits.hpp"

#include <algorithm>
#include <utility>

namespace kelvane::io::svg::detail {

namespace {

// Used for the ancestors and siblings that match_context visits; for the element being styled, the
// caller of match passes the set in. Without a class attribute the set is empty.
QSet<QString> classes_of(const QDomElement& element)
{
    const QStringList words =
        element.attribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(words.begin(), words.end());
}

bool is_space(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 9 && c <= 13) || c == 0x20 || c == 0x85 || c == 0xa0 || (c > 0x7f && ch.isSpace());
}

bool is_identifier_start(QChar ch)
{
    const char16_t c = ch.unicode();
    // The C function is asked only about ASCII, since std::isalpha is undefined for values that do
    // not fit an unsigned char; letters beyond go to Qt.
    return (c < 0x80 && (std::isalpha(int(c)) || c == '-' || c == '_')) ||
           (c > 0x7f && ch.isLetter());
}

bool is_identifier(QChar ch)
{
    const char16_t c = ch.unicode();
    return is_identifier_start(ch) || (c < 0x80 && std::isdigit(int(c))) ||
           (c > 0x7f && ch.isNumber());
}

} // namespace

// Tests the element alone, without its context. A field left empty sets no condition, so "rect"
// compares just the tag.
bool CssSelector::match_compound(const QDomElement& element,
                                 const QSet<QString>& element_classes) const
{
    // Declarations under an at-rule are kept in a block, but that block applies to no element.
    if ( !at_rule.isEmpty() )
        return false;
    if ( !tag.isEmpty() && tag != QLatin1String("*") && tag != element.tagName() )
        return false;
    if ( !id.isEmpty() && id != element.attribute(QStringLiteral("id")) )
        return false;
    for ( const QString& cls : classes )
        if ( !element_classes.contains(cls) )
            return false;
    for ( const CssAttribute& condition : attributes )
    {
        // Asked first because attribute() returns an empty string for a missing attribute too; for
        // the plain [name] form, whose op is null, this is the entire test.
        if ( !element.hasAttribute(condition.name) )
            return false;
        const QString value = element.attribute(condition.name);
        if ( condition.op == u'=' && value != condition.value )
            return false;
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        if ( condition.op == u'~' &&
             !value.split(blanks, Qt::SkipEmptyParts).contains(condition.value) )
            return false;
        // With [lang|=en], "en" and "en-US" match while "english" does not, as a hyphen has to
        // follow the prefix.
        if ( condition.op == u'|' && value != condition.value &&
             !value.startsWith(condition.value + u'-') )
            return false;
    }
    if ( first_child && !element.previousSiblingElement().isNull() )
        return false;
    return true;
}

// Finds an element for context[index] on the left of the given one, then recurses for the
// compounds beyond it. Running out of compounds is success. The budget is passed by reference, so
// all branches of the search draw on the same count.
bool CssSelector::match_context(const QDomElement& element, std::size_t index, int& budget) const
{
    if ( index == context.size() )
        return true;
    // Ancestors tried for every compound of a long chain would grow without bound on a
    // hostile sheet: past a fixed number of tries the selector does not match.
    if ( --budget < 0 )
        return false;
    // The combinator kept with a compound is the one written after it, so it tells how to get from
    // the right-hand element to this one: parents for '>' and a blank, earlier siblings for '+'
    // and '~'.
    const CssSelector& left = context[index];
    const bool parent = left.combinator == u'>' || left.combinator == u' ';
    // Only the descendant and general sibling combinators may look further than one step.
    const bool further = left.combinator == u' ' || left.combinator == u'~';
    for ( QDomElement other = parent ? element.parentNode().toElement()
                                     : element.previousSiblingElement();
          !other.isNull();
          other = parent ? other.parentNode().toElement() : other.previousSiblingElement() )
    {
        if ( --budget < 0 )
            return false;
        // A candidate that fits but fails further left does not end the search. For "g > a rect",
        // when the nearest a is not a child of a g, the loop goes on to the next a further up.
        if ( left.match_compound(other, classes_of(other)) &&
             match_context(other, index + 1, budget) )
            return true;
        if ( !further )
            break;
    }
    return false;
}

bool CssSelector::match(const QDomElement& element, const QSet<QString>& element_classes) const
{
    int budget = utils::limits::max_ancestor_steps;
    // The compound is tested first, so ancestors are walked only for elements that fit the
    // rightmost part. Each call starts with a full budget.
    return match_compound(element, element_classes) && match_context(element, 0, budget);
}

// Whether a match can depend on the elements before this one or before an ancestor. "g:first-child
// rect" does, through its context; "g rect" does not.
bool CssSelector::reads_siblings() const
{
    return first_child || std::any_of(context.begin(), context.end(), [](const CssSelector& left) {
               return left.combinator == u'+' || left.combinator == u'~' || left.first_child;
           });
}

// Removes the marker and the blanks before it: "red !important" becomes "red" and the result is
// true. The value has to be trimmed already, because a trailing blank would hide the marker.
bool strip_important(QString& value)
{
    if ( !value.endsWith(QLatin1String("!important")) )
        return false;
    value = value.chopped(10).trimmed();
    return true;
}

// The sort has to be stable: blocks of equal specificity keep their source order, so the later one
// still comes last.
void CssParser::sort(std::vector<CssStyleBlock>& blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const CssStyleBlock& a, const CssStyleBlock& b) {
                         return a.selector.specificity < b.selector.specificity;
                     });
}

// Steps forward and then reads, so index rests on the character last returned. A null character
// means the end, where index stays at the text's size however often this is called. A comment is
// returned as a single blank, and one that is never closed ends the text.
QChar CssParser::next_ch()
{
    index++;
    if ( index >= text.size() )
    {
        index = int(text.size());
        return QChar(0);
    }
    const QChar ch = text[index];
    if ( ch == u'/' && index + 1 < text.size() && text[index + 1] == u'*' )
    {
        const int close = int(text.indexOf(QLatin1String("*/"), index + 2));
        if ( close == -1 )
        {
            index = int(text.size());
            return QChar(0);
        }
        index = close + 1;
        return QChar(u' ');
    }
    return ch;
}

void CssParser::skip_space()
{
    QChar ch = next_ch();
    while ( !ch.isNull() && is_space(ch) )
        ch = next_ch();
    // The loop stops one character too far, so that character is given back; at the end none was
    // read.
    if ( !ch.isNull() )
        back();
}

// Does not check the first character, so callers that need a proper start test it themselves. The
// result is empty when no identifier character follows.
QString CssParser::lex_identifier()
{
    QString out;
    QChar ch = next_ch();
    while ( !ch.isNull() && is_identifier(ch) )
    {
        out += ch;
        ch = next_ch();
    }
    if ( !ch.isNull() )
        back();
    return out;
}

CssParser::Token CssParser::lex_selector()
{
    const QChar ch = next_ch();
    if ( ch.isNull() )
        return {TokenType::End, {}};
    if ( ch == u'#' )
        return {TokenType::Id, lex_identifier()};
    if ( ch == u'.' )
        return {TokenType::Class, lex_identifier()};
    if ( ch == u'*' )
        return {TokenType::Tag, QStringLiteral("*")};
    if ( ch == u'[' )
    {
        // [name], [name=value], [name~=value] or [name|=value], the value bare or quoted;
        // other operators are not read.
        QString inside;
        for ( QChar c = next_ch(); !c.isNull() && c != u']'; c = next_ch() )
            inside += c;
        static const QRegularExpression form(QStringLiteral(
            R"re(^\s*([-\w:]+)\s*(?:([~|]?=)\s*(?:"([^"]*)"|'([^']*)'|([-\w]+))\s*)?$)re"));
        const QRegularExpressionMatch match = form.match(inside);
        if ( !match.hasMatch() )
            return {TokenType::Other, inside};
        // The token's text is the operator's first character, then the name, a blank and the value.
        const QString op = match.captured(2);
        // Exactly one of the three value captures can be filled, so joining them yields the value.
        // [lang|=en] becomes "|lang en" and [href] becomes " href ", which parse takes apart
        // again.
        return {TokenType::Attribute, (op.isEmpty() ? QStringLiteral(" ") : op.left(1)) +
                                          match.captured(1) + u' ' + match.captured(3) +
                                          match.captured(4) + match.captured(5)};
    }
    if ( is_identifier_start(ch) )
        return {TokenType::Tag, ch + lex_identifier()};
    if ( ch == u':' )
    {
        const QString name = lex_identifier();
        // Looks one character ahead, because a parenthesis would make this a function and not the
        // plain pseudo-class. Other pseudo-classes become Other, which makes parse drop the
        // selector.
        const QChar after = next_ch();
        if ( !after.isNull() )
            back();
        if ( name == QLatin1String("first-child") && after != u'(' )
            return {TokenType::FirstChild, {}};
        return {TokenType::Other, {}};
    }
    if ( ch == u'>' || ch == u'+' || ch == u'~' )
    {
        // Blanks after the sign are consumed here; otherwise "a > b" would give a second,
        // descendant combinator before b.
        skip_space();
        return {TokenType::Combinator, ch};
    }
    if ( ch == u',' )
        return {TokenType::Comma, {}};
    if ( ch == u'{' )
        return {TokenType::BlockBegin, {}};
    if ( ch == u'@' )
    {
        QString at = ch;
        QChar c = next_ch();
        while ( !c.isNull() && c != u'{' && c != u',' && c != u';' )
        {
            at += c;
            c = next_ch();
        }
        // A statement such as "@import ...;" ends at its semicolon and has no block; it keeps
        // the semicolon so that the rule reader passes over it.
        if ( c == u';' )
            return {TokenType::AtRule, at.trimmed() + u';'};
        // The brace or comma is given back, since parse needs it as the next token: "@media print
        // {" gives "@media print" and then BlockBegin.
        if ( !c.isNull() )
            back();
        return {TokenType::AtRule, at.trimmed()};
    }
    if ( is_space(ch) )
    {
        // A run of blanks is a descendant combinator only when another compound follows. Before a
        // comma, a brace, another combinator or the end it means nothing and is folded into that
        // token.
        skip_space();
        const QChar after = next_ch();
        if ( after == u',' )
            return {TokenType::Comma, {}};
        if ( after == u'{' )
            return {TokenType::BlockBegin, {}};
        if ( after == u'>' || after == u'+' || after == u'~' )
        {
            skip_space();
            return {TokenType::Combinator, after};
        }
        if ( after.isNull() )
            return {TokenType::End, {}};
        back();
        return {TokenType::Combinator, QStringLiteral(" ")};
    }
    return {TokenType::Other, {}};
}

CssParser::Token CssParser::lex_rule()
{
    skip_space();
    const QChar ch = next_ch();
    if ( ch.isNull() )
        return {TokenType::End, {}};
    if ( is_identifier_start(ch) )
        return {TokenType::Identifier, ch + lex_identifier()};
    if ( ch == u':' )
        return {TokenType::Colon, {}};
    if ( ch == u';' )
        return {TokenType::Semicolon, {}};
    if ( ch == u'}' )
        return {TokenType::BlockEnd, {}};
    // Carries the character along, so that parse_block can recognise the opening brace of a nested
    // block.
    return {TokenType::OtherChar, ch};
}

// Expects the opening brace to be read already, hence the depth of 1. For the rest "a{b}c}" the
// depth goes 2, 1, 0 and reading stops behind the last brace, or at the end of the text if it is
// not closed.
void CssParser::ignore_block()
{
    int depth = 1;
    for ( QChar ch = next_ch(); !ch.isNull(); ch = next_ch() )
    {
        if ( ch == u'{' )
            depth++;
        else if ( ch == u'}' && --depth == 0 )
            return;
    }
}

// Reads declarations from behind the opening brace and appends one block for each entry of
// selectors, which parse has to fill first. Text that ends before the closing brace still yields
// the declarations read so far.
void CssParser::parse_block()
{
    rule.clear();
    important.clear();
    while ( true )
    {
        Token token = lex_rule();
        if ( token.type == TokenType::End || token.type == TokenType::BlockEnd )
            break;
        // The Other token stands for "no second token read"; lex_rule itself does not return that
        // type, so the test below can tell the cases apart.
        Token colon =
            token.type == TokenType::Identifier ? lex_rule() : Token{TokenType::Other, {}};
        if ( colon.type != TokenType::Colon )
        {
            // Skipping starts at the last token read, which may itself end the declaration: in
            // "color }" it is the brace. For "rect { fill: red } }" inside @media it is the inner
            // opening brace, so that block is passed over and the outer brace then ends this one.
            Token skip = colon.type == TokenType::Other ? token : colon;
            while ( skip.type != TokenType::Semicolon && skip.type != TokenType::BlockEnd &&
                    skip.type != TokenType::End )
            {
                // A nested block (the rules inside @media) is passed over whole.
                if ( skip.type == TokenType::OtherChar && skip.text == QLatin1String("{") )
                    ignore_block();
                skip = lex_rule();
            }
            if ( skip.type != TokenType::Semicolon )
                break;
            continue;
        }
        const QString name = token.text;
        // The value runs to the next semicolon or block end outside quotes.
        skip_space();
        QString value;
        bool finished = false;
        for ( QChar ch = next_ch();; ch = next_ch() )
        {
            if ( ch.isNull() || ch == u'}' )
            {
                // Tells a value ended by the block or the text from one ended by a semicolon,
                // after which another declaration may follow.
                finished = true;
                break;
            }
            if ( ch == u';' )
                break;
            value += ch;
            if ( ch == u'"' || ch == u'\'' )
            {
                // Inside quotes a semicolon or closing brace belongs to the value, as in
                // url("data:image/png;base64,..."). The quotes themselves are kept.
                for ( QChar q = next_ch(); !q.isNull(); q = next_ch() )
                {
                    if ( q == u'\\' )
                    {
                        q = next_ch();
                        if ( q.isNull() )
                            break;
                    }
                    value += q;
                    if ( q == ch )
                        break;
                }
            }
        }
        value = value.trimmed();
        const bool is_important = strip_important(value);
        // A declaration without a value is ignored, so an earlier one of the same name stays in
        // force.
        if ( !value.isEmpty() )
        {
            // A later declaration of the same name wins, unless only the earlier is important.
            if ( important.contains(name) && !is_important )
                continue;
            rule[name] = value;
            if ( is_important )
                important.insert(name);
        }
        if ( finished )
            break;
    }
    for ( const CssSelector& selector : selectors )
        blocks->push_back({selector, rule, important});
}

void CssParser::parse(const QString& css)
{
    text = css;
    // next_ch steps before it reads, so the start lies one before the first character.
    index = -1;
    while ( index < int(text.size()) )
    {
        skip_space();
        selectors.clear();
        Token token = lex_selector();
        if ( token.type == TokenType::BlockBegin )
        {
            ignore_block();
            token = lex_selector();
        }
        if ( token.type == TokenType::End )
            return;
        selectors.emplace_back();
        bool in_rule = true;
        while ( in_rule )
        {
            // Taken anew for every token: the cases below add to and remove from selectors, which
            // would leave an older reference dangling.
            CssSelector& current = selectors.back();
            switch ( token.type )
            {
                case TokenType::Tag:
                    // Specificity adds 1 for a tag, 10 for a class, attribute or :first-child and
                    // 100 for an id, so "g.a #b" has 111. The universal "*" adds nothing.
                    if ( token.text != QLatin1String("*") && current.tag.isEmpty() )
                        current.specificity += 1;
                    current.tag = token.text;
                    token = lex_selector();
                    break;
                case TokenType::Class:
                    current.classes.push_back(token.text);
                    current.specificity += 10;
                    token = lex_selector();
                    break;
                case TokenType::Attribute:
                {
                    // The search starts at 1 because the first character is the operator, itself a
                    // blank for the [name] form. In "|lang en" the blank is at 5, so the name is
                    // the four characters from 1 and the value is "en".
                    const qsizetype blank = token.text.indexOf(u' ', 1);
                    current.attributes.push_back({token.text.mid(1, blank - 1),
                                                  token.text[0] == u' ' ? QChar() : token.text[0],
                                                  token.text.mid(blank + 1)});
                    current.specificity += 10;
                    token = lex_selector();
                    break;
                }
                case TokenType::FirstChild:
                    current.first_child = true;
                    current.specificity += 10;
                    token = lex_selector();
                    break;
                case TokenType::Combinator:
                {
                    // A combinator with nothing on its left, as in "> rect", or after an at-rule
                    // cannot be stored, so the selector is dropped through the Other case.
                    if ( current.empty() || !current.at_rule.isEmpty() )
                    {
                        token = {TokenType::Other, {}};
                        break;
                    }
                    // The compound read so far becomes the nearest one on the left of the next.
                    // Its own context is taken out first: a reference into next.context
                    // would not outlive the pushes that grow it.
                    std::vector<CssSelector> further = std::exchange(current.context, {});
                    CssSelector next;
                    // The sum covers the entire chain, so it moves on to the new rightmost
                    // compound. Reading "g > a rect", the context is g after the first combinator
                    // and a, g after the second, with rect then filling the new compound.
                    next.specificity = current.specificity;
                    current.combinator = token.text[0];
                    next.context.reserve(further.size() + 1);
                    next.context.push_back(std::move(current));
                    for ( CssSelector& compound : further )
                        next.context.push_back(std::move(compound));
                    current = std::move(next);
                    token = lex_selector();
                    break;
                }
                case TokenType::Id:
                    if ( current.id.isEmpty() )
                        current.specificity += 100;
                    current.id = token.text;
                    token = lex_selector();
                    break;
                case TokenType::AtRule:
                    if ( token.text.endsWith(u';') )
                    {
                        // A statement: nothing of it applies, and the next rule starts after it.
                        selectors.pop_back();
                        // When the statement stood alone, the outer loop starts the next rule.
                        // After other members of a group, a fresh entry and an Other token drop
                        // whatever follows up to the next comma or block.
                        if ( selectors.empty() )
                        {
                            in_rule = false;
                            break;
                        }
                        selectors.emplace_back();
                        token = {TokenType::Other, {}};
                        break;
                    }
                    current.at_rule = token.text;
                    token = lex_selector();
                    break;
                case TokenType::BlockBegin:
                    // A compound left empty, as after a trailing combinator, makes no selector.
                    if ( current.empty() )
                        selectors.pop_back();
                    // Either call consumes the block up to its closing brace, so the next turn of
                    // the outer loop starts behind it.
                    if ( selectors.empty() )
                        ignore_block();
                    else
                        parse_block();
                    in_rule = false;
                    break;
                case TokenType::Comma:
                    // Blanks after the comma have to go first, or they would be read as a
                    // descendant combinator with nothing on its left.
                    skip_space();
                    token = lex_selector();
                    selectors.emplace_back();
                    break;
                case TokenType::Other:
                    // An unsupported selector: drop it up to the next group member or block.
                    while ( token.type != TokenType::Comma && token.type != TokenType::BlockBegin &&
                            token.type != TokenType::End )
                        token = lex_selector();
                    // Only the unsupported member goes: "a:hover, rect" keeps rect. The fresh
                    // entry added below either takes the next member or, when a block follows
                    // directly, is removed as empty by the BlockBegin case.
                    selectors.pop_back();
                    if ( token.type == TokenType::Comma )
                    {
                        skip_space();
                        token = lex_selector();
                    }
                    selectors.emplace_back();
                    break;
                default:
                    // Reached when the text ends within a selector: without a block there is
                    // nothing to append.
                    return;
            }
        }
    }
}

} // namespace kelvane::io::svg::detail
