/*
 * Feeds COS text to CosParser and compares what comes back, written out again as compact text,
 * with an expected string. parse() folds both outcomes into one QString: show() walks a parsed
 * value recursively, and a CosError becomes its message behind "error: ". That lets a single table
 * hold valid and broken input side by side. The remaining tests check the nesting limit from both
 * sides and the accessors, which throw CosError for a missing key, an index past the end or the
 * wrong kind.
 */
#include <gtest/gtest.h>

#include "aep_fixture.hpp"
#include "editor/core/io/aep/cos.hpp"

using namespace kelvane::io::aep;

namespace {

/// A value as compact text: numbers, "quoted" strings, <hex> bytes, [arrays], {objects}.
QString show(const CosValue& value)
{
    switch ( value.type() )
    {
        case CosValue::Index::Null:
            return QStringLiteral("null");
        case CosValue::Index::Number:
            return QString::number(std::get<double>(value.value));
        case CosValue::Index::String:
            return QLatin1Char('"') + std::get<QString>(value.value) + QLatin1Char('"');
        case CosValue::Index::Boolean:
            return std::get<bool>(value.value) ? QStringLiteral("true") : QStringLiteral("false");
        case CosValue::Index::Bytes:
            return QLatin1Char('<') +
                   QString::fromLatin1(std::get<QByteArray>(value.value).toHex()) +
                   QLatin1Char('>');
        case CosValue::Index::Array:
        {
            QStringList items;
            for ( const auto& item : value.get<CosValue::Index::Array>() )
                items << show(item);
            return QLatin1Char('[') + items.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        case CosValue::Index::Object:
        {
            QStringList items;
            for ( const auto& [key, item] : value.get<CosValue::Index::Object>() )
                items << key + QLatin1Char('=') + show(item);
            // Sorting the finished "key=value" texts makes the result independent of the order in
            // which the object yields its keys.
            items.sort();
            return QLatin1Char('{') + items.join(QLatin1Char(' ')) + QLatin1Char('}');
        }
    }
    // Reached when the type matches no case; the empty text then differs from the expected ones in
    // the table.
    return {};
}

// Catches CosError alone, so an exception of another type escapes and fails the test.
QString parse(const QByteArray& text)
{
    try
    {
        return show(CosParser(text).parse());
    }
    catch ( const CosError& e )
    {
        return QStringLiteral("error: ") + e.message;
    }
}

} // namespace

TEST(AepCos, Values)
{
    struct Case
    {
        QByteArray text;
        QString expected;
    };
    // Several values at the top level become an array ("12.5.3" reads as 12.5 and 0.3), and
    // top-level keys make an object in which the first duplicate wins. An odd hex digit is padded
    // with a zero: <4> is byte 40. The string with zero bytes passes its length, 8, because a
    // plain literal would end at the first zero.
    std::vector<Case> cases{
        {"(a\\)b)", "\"a)b\""},
        {"(a(b)", "\"a(b\""},
        {"<48 65 6c 6c 6f>", "<48656c6c6f>"},
        {"<4>", "<40>"},
        {"[/a#20b]", "[\"a b\"]"},
        {"-.5", "-0.5"},
        {"+", "0"},
        {"12.5.3", "[12.5 0.3]"},
        {"1 2 3", "[1 2 3]"},
        {"/k 1 /k 2", "{k=1}"},
        {"<< /a [1 (x) true null] /b << /c false >> >>", "{a=[1 \"x\" true null] b={c=false}}"},
        {"% comment\n[1 % more\n 2]", "[1 2]"},
        {"(l1\r\nl2\rl3\n\rl4)", "\"l1\nl2\nl3\nl4\""},
        {"(\\101\\n\\\\)", "\"A\n\\\""},
        {QByteArray("(\xfe\xff\0h\0i)", 8), "\"hi\""},
        {"(\xc3\xa9)", "\"\u00e9\""},
        {"[/]", "[\"\"]"},
        {"/a", "error: Expected token COS value, got 10"},
        {"", "error: Expected token COS value, got 10"},
        {"  % only a comment", "error: Expected token COS value, got 10"},
        {"(open\n", "error: Unterminated String"},
        {"(a\\", "error: Unterminated string"},
        {"(a\\q)", "error: Invalid escape sequence"},
        {"/a#2", "error: Invalid Identifier"},
        {"<12 x>", "error: Invalid character in hex string: x"},
        {"<12", "error: Unterminated hex string"},
        {"<>", "error: Unknown COS token <>"},
        {">x", "error: Unknown COS token >x, expected >>"},
        {"1e5", "error: Unknown keyword e"},
        {"[1 2", "error: Expected token 8, got 10"},
        {"<< /a 1", "error: Expected token 6, got 10"},
        {"<< 1 2 >>", "error: Expected token 0, got 1"},
        {"]", "error: Expected token COS value, got 8"},
        {"@", "error: Unknown COS token @"},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(parse(c.text), c.expected) << c.text.toStdString();
}

TEST(AepCos, NestingIsCapped)
{
    QByteArray deep =
        QByteArray(CosParser::max_depth + 1, '[') + QByteArray(CosParser::max_depth + 1, ']');
    EXPECT_EQ(parse(deep), QStringLiteral("error: COS values nested too deeply"));
    // Exactly max_depth brackets must still parse, so the limit is inclusive.
    QByteArray fine = QByteArray(CosParser::max_depth, '[') + QByteArray(CosParser::max_depth, ']');
    EXPECT_FALSE(parse(fine).startsWith(QLatin1String("error")));
}

TEST(AepCos, AccessorsCheckKinds)
{
    CosValue value = CosParser("<< /a [1 2] >>").parse();
    EXPECT_EQ(get_value(get(value, QStringLiteral("a")), 1).get<CosValue::Index::Number>(), 2);
    EXPECT_THROW(get_value(get(value, QStringLiteral("a")), 2), CosError);
    EXPECT_THROW(get(value, QStringLiteral("b")), CosError);
    // The value under "a" is an array; asking for a number has to raise CosError, which is what
    // parse() and the callers catch.
    EXPECT_THROW(get(value, QStringLiteral("a")).get<CosValue::Index::Number>(), CosError);
}
