#pragma once

#include <map>
#include <vector>

#include <QDomElement>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kelvane::io::svg::detail {

/// A simple selector: a tag or "*", an id and classes; or an at-rule, which never matches.
struct CssSelector
{
    int specificity = 0;
    QString tag;
    QString id;
    QStringList classes;
    /// Attribute conditions: a name, or a name and the exact value after "=".
    QStringList attributes;
    QString at_rule;

    bool empty() const
    {
        return tag.isEmpty() && id.isEmpty() && classes.isEmpty() && attributes.isEmpty() &&
               at_rule.isEmpty();
    }
    bool match(const QDomElement& element, const QSet<QString>& element_classes) const;
};

struct CssStyleBlock
{
    CssSelector selector;
    std::map<QString, QString> style;
};

/**
 * A small style sheet reader: simple selectors and selector groups, declarations, comments and
 * at-rules, attribute presence and exact value. Rules with combinators or pseudo-classes are dropped.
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
};

} // namespace kelvane::io::svg::detail
