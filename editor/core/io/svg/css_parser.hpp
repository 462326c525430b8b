#pragma once

#include <map>
#include <vector>

#include <QDomElement>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kelvane::io::svg::detail {

/// A condition on an attribute: present, equal to a value, or holding it as a word ("~") or
/// as its first dash-separated part ("|").
struct CssAttribute
{
    QString name;
    QChar op;
    QString value;
};

/**
 * A compound selector: a tag or "*", an id, classes, attribute conditions and ":first-child";
 * or an at-rule, which never matches. The compounds on its left that a combinator ties it to
 * are in context, nearest first.
 */
struct CssSelector
{
    int specificity = 0;
    QString tag;
    QString id;
    QStringList classes;
    std::vector<CssAttribute> attributes;
    bool first_child = false;
    QString at_rule;
    /// For a compound in context: how it relates to the one on its right, " " (an ancestor),
    /// ">" (the parent), "+" (the previous sibling) or "~" (an earlier sibling).
    QChar combinator;
    std::vector<CssSelector> context;

    bool empty() const
    {
        return tag.isEmpty() && id.isEmpty() && classes.isEmpty() && attributes.empty() &&
               !first_child && at_rule.isEmpty();
    }
    bool match(const QDomElement& element, const QSet<QString>& element_classes) const;
    /// Whether matching looks at the elements before the one matched.
    bool reads_siblings() const;

private:
    bool match_compound(const QDomElement& element, const QSet<QString>& element_classes) const;
    bool match_context(const QDomElement& element, std::size_t index, int& budget) const;
};

/// Takes a trailing "!important" off a declared value; true when it had one.
bool strip_important(QString& value);

struct CssStyleBlock
{
    CssSelector selector;
    std::map<QString, QString> style;
    /// The properties of style marked "!important", which win over the style attribute.
    QSet<QString> important;
};

/**
 * A small style sheet reader: compound selectors joined by combinators, selector groups,
 * declarations, comments and at-rules. Rules with other pseudo-classes or attribute operators
 * are dropped.
 */
class CssParser
{
public:
    explicit CssParser(std::vector<CssStyleBlock>& blocks) : blocks(&blocks) {}

    /// Appends the blocks of text to the output list.
    void parse(const QString& text);

    /// Orders blocks by specificity, keeping document order among equals.
    static void sort(std::vector<CssStyleBlock>& blocks);

private:
    enum class TokenType
    {
        Tag,
        Class,
        Id,
        Attribute,
        FirstChild,
        Combinator,
        AtRule,
        Comma,
        BlockBegin,
        Other,
        End,
        Identifier,
        Colon,
        Semicolon,
        BlockEnd,
        OtherChar
    };
    struct Token
    {
        TokenType type;
        QString text;
    };

    QChar next_ch();
    void back() { index--; }
    void skip_space();
    QString lex_identifier();
    Token lex_selector();
    Token lex_rule();
    void parse_block();
    void ignore_block();

    QString text;
    int index = -1;
    std::vector<CssStyleBlock>* blocks;
    std::vector<CssSelector> selectors;
    std::map<QString, QString> rule;
    QSet<QString> important;
};

} // namespace kelvane::io::svg::detail
