/*
 * Checks the text that cbor_write_json makes of a QCborMap, both compact and pretty. A table of
 * doubles pins down the number format, and small hand-built maps pin down key order, indentation,
 * empty containers and escapes. Larger trees are compared with the writer's own output instead of
 * fixed text: a tree with prewritten branches against the same tree without them, and text sent to
 * a device against text returned as bytes. The helpers build fresh maps on each call, so the tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QBuffer>
#include <QCborArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "tests/support/case_name.hpp"

using kelvane::io::lottie::cbor_prewritten_json;
using kelvane::io::lottie::cbor_write_json;

namespace {

// One double with the text expected in each mode. The strings hold just the number; the test adds
// the braces and the key around them.
struct NumberCase
{
    double value;
    const char* compact;
    const char* pretty;
};

class LottieNumberFormat : public ::testing::TestWithParam<NumberCase>
{};

TEST_P(LottieNumberFormat, WritesTheNumberText)
{
    const NumberCase& c = GetParam();
    QCborMap map;
    // Stored as a double even for 12 or 60, so the whole-number rows cover how doubles are
    // written, not CBOR integers.
    map[QLatin1String("n")] = c.value;
    EXPECT_EQ(cbor_write_json(map, true).toStdString(), std::string("{\"n\":") + c.compact + "}");
    EXPECT_EQ(cbor_write_json(map, false).toStdString(),
              std::string("{\n\"n\": ") + c.pretty + "\n}\n");
}

// Compact text rounds to three decimals and drops them when all are zero: 29.97 gives 29.970, but
// 99998.9996 rounds to 99999.000 and gives 99999. At 100000 it changes to an exponent with three
// decimals, so 123456 loses digits and becomes 1.235e+05. Pretty text keeps enough digits to read
// the same double back, as 1.0 / 3 shows. JSON has no infinity or NaN, so both become null.
INSTANTIATE_TEST_SUITE_P(
    Table, LottieNumberFormat,
    ::testing::Values(NumberCase{12, "12", "12"}, NumberCase{60, "60", "60"},
                      NumberCase{0.5, "0.500", "0.5"}, NumberCase{29.97, "29.970", "29.97"},
                      NumberCase{12345, "12345", "12345"},
                      NumberCase{123456, "1.235e+05", "123456"},
                      NumberCase{100000, "1.000e+05", "100000"}, NumberCase{0.0004, "0", "4e-04"},
                      NumberCase{-0.0001, "-0", "-1e-04"}, NumberCase{-2.25, "-2.250", "-2.25"},
                      NumberCase{2.5e20, "2.500e+20", "2.5e+20"},
                      NumberCase{1.0 / 3, "0.333", "0.3333333333333333"},
                      // Exact ties round up; minus zero loses its sign, tiny negatives keep it.
                      NumberCase{0.0625, "0.063", "0.0625"}, NumberCase{-0.0625, "-0.063", "-0.0625"},
                      NumberCase{2.0625, "2.063", "2.0625"}, NumberCase{0.1875, "0.188", "0.1875"},
                      NumberCase{0.0005, "0.001", "5e-04"}, NumberCase{12.3455, "12.345", "12.3455"},
                      NumberCase{-0.0, "0", "0"}, NumberCase{65535, "65535", "65535"},
                      NumberCase{-65535, "-65535", "-65535"},
                      NumberCase{99998.9996, "99999", "99998.9996"},
                      NumberCase{99999.5, "99999.500", "99999.5"},
                      NumberCase{-99999.5, "-99999.500", "-99999.5"},
                      NumberCase{9007199254740991.0, "9.007e+15", "9007199254740991"},
                      NumberCase{std::numeric_limits<double>::infinity(), "null", "null"},
                      NumberCase{std::nan(""), "null", "null"}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.compact); });

QCborMap sample()
{
    QCborMap layer;
    layer[QLatin1String("ty")] = 4;
    QCborMap top;
    top[QLatin1String("v")] = QStringLiteral("5.7.1");
    top[QLatin1String("layers")] = QCborArray{layer};
    return top;
}

// The keys are chosen out of alphabetical order: a writer that went through QJsonObject, which
// sorts its keys, would put ip first and fail.
TEST(LottieJsonWriter, KeepsInsertionOrder)
{
    QCborMap map;
    map[QLatin1String("v")] = 1;
    map[QLatin1String("ip")] = 2;
    map[QLatin1String("op")] = 3;
    EXPECT_EQ(cbor_write_json(map, true), "{\"v\":1,\"ip\":2,\"op\":3}");
}

TEST(LottieJsonWriter, PrettyIndentsAllButTheOutermostMembers)
{
    // Members of the outermost map get no indent and each further level adds four spaces, so the
    // layer's brace has four and its ty member eight.
    EXPECT_EQ(cbor_write_json(sample(), false).toStdString(), "{\n"
                                                              "\"v\": \"5.7.1\",\n"
                                                              "\"layers\": [\n"
                                                              "    {\n"
                                                              "        \"ty\": 4\n"
                                                              "    }\n"
                                                              "]\n"
                                                              "}\n");
    EXPECT_EQ(cbor_write_json(sample(), true), "{\"v\":\"5.7.1\",\"layers\":[{\"ty\":4}]}");
}

TEST(LottieJsonWriter, EmptyContainers)
{
    EXPECT_EQ(cbor_write_json({}, true), "{}");
    // Pretty text breaks the line after an opening bracket even when nothing follows, so an empty
    // container takes two lines.
    EXPECT_EQ(cbor_write_json({}, false), "{\n}\n");
    QCborMap map;
    map[QLatin1String("a")] = QCborArray();
    map[QLatin1String("o")] = QCborMap();
    // A default QCborValue is undefined, not null. JSON has no such value, so it is expected as
    // null.
    map[QLatin1String("b")] = QCborArray{true, false, QCborValue()};
    EXPECT_EQ(cbor_write_json(map, true), "{\"a\":[],\"o\":{},\"b\":[true,false,null]}");
    EXPECT_EQ(cbor_write_json(map, false).toStdString(),
              "{\n\"a\": [\n],\n\"o\": {\n},\n\"b\": [\n    true,\n    false,\n    null\n]\n}\n");
}

TEST(LottieJsonWriter, EscapesText)
{
    // Also after a run of plain text, and after one that ends at the first escape.
    for ( const char* plain : {"", "plain ", "x"} )
    {
        QString text = QLatin1String(plain) + QStringLiteral("\t\"\\/\x01\x7f") + QChar(0xe9) +
                       QChar(0xd800) + QStringLiteral("x") + QString::fromUcs4(U"\U0001F600");
        QCborMap map;
        // The same text serves as key and value, so both must be escaped alike.
        map[text] = text;
        const QByteArray escaped =
            plain + QByteArray("\\t\\\"\\\\/\\u0001\x7f\xc3\xa9\\ud800x\xf0\x9f\x98\x80");
        EXPECT_EQ(cbor_write_json(map, true), "{\"" + escaped + "\":\"" + escaped + "\"}");
    }
}

TEST(LottieJsonWriter, OutputReadsBackAsJson)
{
    QCborMap map = sample();
    // Three decimals hold 0.125 exactly, so it survives compact mode too; 0.0625 would read back
    // as 0.063 and fail the comparison.
    map[QLatin1String("x")] = 0.125;
    map[QLatin1String("s")] = QStringLiteral("line\nbreak \"quoted\"");
    for ( bool compact : {true, false} )
    {
        QJsonParseError error;
        QJsonDocument doc = QJsonDocument::fromJson(cbor_write_json(map, compact), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << compact;
        EXPECT_EQ(doc.object(), map.toJsonObject());
    }
}

/// A tree with the branches a large export prewrites: layers in a list, shapes in the
/// lists of layers and groups, empty and nested containers, and text that holds line breaks.
QCborMap layered(bool prewrite, bool compact)
{
    // With prewrite off the map goes in as it is, which gives the reference tree. With it on, the
    // branch is turned into text here, in the format named by compact, so callers pass the same
    // flag to cbor_write_json.
    auto branch = [&](const QCborMap& map) -> QCborValue {
        return prewrite ? cbor_prewritten_json(map, compact) : QCborValue(map);
    };
    QCborMap rect;
    rect[QLatin1String("ty")] = QStringLiteral("rc");
    rect[QLatin1String("nm")] = QStringLiteral("two\nlines");
    rect[QLatin1String("s")] = QCborArray{8.5, 8};
    rect[QLatin1String("e")] = QCborMap();
    QCborMap group;
    group[QLatin1String("ty")] = QStringLiteral("gr");
    group[QLatin1String("it")] = QCborArray{branch(rect), QCborArray(), branch(QCborMap())};
    QCborMap layer;
    layer[QLatin1String("ty")] = 4;
    // rect stands here directly and again inside group, two levels deeper, so in pretty mode one
    // branch has to come out with two different indents.
    layer[QLatin1String("shapes")] = QCborArray{branch(group), branch(rect)};
    // A layer of many shapes, whose list its prewritten text names rather than copies, also
    // inside another prewritten branch.
    QCborArray many;
    // Even places take rect and odd ones group, 150 of each.
    for ( int i = 0; i < 300; i++ )
        many.append(branch(i % 2 ? group : rect));
    QCborMap large;
    large[QLatin1String("shapes")] = many;
    large[QLatin1String("ty")] = 4;
    QCborMap holder;
    holder[QLatin1String("inner")] = branch(large);
    QCborMap top = sample();
    // Replaces the value sample() stored under this key. The key keeps its place, so the order is
    // v, layers, deep.
    top[QLatin1String("layers")] = QCborArray{branch(layer), branch(large), branch(QCborMap())};
    // large now sits inside holder as a map member, with its closing brace 16 spaces in, against 4
    // as an element of layers.
    top[QLatin1String("deep")] = QCborArray{QCborArray{QCborArray{branch(group), branch(holder)}}};
    return top;
}

TEST(LottieJsonWriter, PrewrittenBranchesGiveTheTextOfTheWholeTree)
{
    for ( bool compact : {true, false} )
    {
        const std::string whole = cbor_write_json(layered(false, compact), compact).toStdString();
        EXPECT_EQ(cbor_write_json(layered(true, compact), compact).toStdString(), whole)
            << (compact ? "compact" : "pretty");
        // Written to a device in pieces as it is made.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(cbor_write_json(layered(true, compact), compact, buffer));
        EXPECT_EQ(buffer.data().toStdString(), whole) << (compact ? "compact" : "pretty");
    }
}

TEST(LottieJsonWriter, WritingToADeviceReportsWhatItRefused)
{
    // Text of several megabytes, so that it is handed over in more than one piece.
    QCborArray items;
    // Pretty text takes about 33 bytes an item, so some 3.3 MB in all. A much smaller count might
    // fit in one piece and no longer test the joins.
    for ( int i = 0; i < 100000; i++ )
        items.append(QStringLiteral("item %1 of a long list").arg(i));
    QCborMap map;
    map[QLatin1String("items")] = items;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(cbor_write_json(map, false, buffer));
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of text, as EXPECT_EQ
    // would.
    EXPECT_TRUE(buffer.data() == cbor_write_json(map, false));
    QBuffer closed;
    // This buffer was never opened, so its writes fail, and the writer has to pass that on as
    // false.
    EXPECT_FALSE(cbor_write_json(map, false, closed));
}

} // namespace
