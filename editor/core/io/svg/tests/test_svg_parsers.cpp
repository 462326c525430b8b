// Table tests of the path data, style sheet and SMIL clock readers.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDomDocument>

#include "editor/core/io/svg/animate_parser.hpp"
#include "editor/core/io/svg/css_parser.hpp"
#include "editor/core/io/svg/path_parser.hpp"
#include "editor/core/io/svg/smil_timing.hpp"
#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "tests/support/case_name.hpp"

using namespace kelvane;
using io::svg::detail::AnimateParser;
using io::svg::detail::CssParser;
using io::svg::detail::CssStyleBlock;
using io::svg::detail::PathDParser;
using io::svg::detail::SmilTiming;

namespace {

// ---- Path data lexer

struct LexCase
{
    // Doubles as the message of a failed check and, through case_name with the row's index, as the
    // name of the test.
    const char* d;
    // Compared as plain text with what describe returns, so a number stands here the way
    // QString::number prints it: "20." is expected as "20" and "1e1" as "10". An empty string
    // expects no tokens at all.
    const char* tokens; // numbers and letters separated by one blank
};

// Flattens the token variants into one line, so that a row can state its expectation as a string
// and a failure prints both sides readably. QString::number keeps six significant digits here, so
// a difference beyond the sixth digit does not show.
QString describe(const std::vector<PathDParser::Token>& tokens)
{
    QStringList parts;
    for ( const auto& token : tokens )
    {
        // get_if gives null when the token holds a number, and that leaves double as the
        // alternative std::get may take in the else branch.
        if ( auto letter = std::get_if<char16_t>(&token) )
            parts.push_back(QString(QChar(*letter)));
        else
            parts.push_back(QString::number(std::get<double>(token)));
    }
    return parts.join(u' ');
}

class PathLexer : public ::testing::TestWithParam<LexCase>
{};

TEST_P(PathLexer, Tokens)
{
    EXPECT_EQ(describe(PathDParser(QString::fromUtf8(GetParam().d)).tokens()).toStdString(),
              GetParam().tokens)
        << GetParam().d;
}

// A number ends where the next character cannot continue it: in "0.5.5" the second dot starts
// another number, and in "1e1-2" the sign after the exponent's digits does. Flag reading depends
// on the place within an arc's seven arguments: "1110,10" after "A2,2 0" gives flags 1 and 1, then
// 10 and 10, while the same "1110" after M is one number. The count starts over for an implicit
// second arc, so "111 1" there gives 1 1 1 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, PathLexer,
    ::testing::Values(LexCase{"", ""}, LexCase{"   ,, ", ""}, LexCase{"M.5.5", "M 0.5 0.5"},
                      LexCase{"M 1e1-2", "M 10 -2"}, LexCase{"1-2", "1 -2"},
                      LexCase{"0.5.5", "0.5 0.5"}, LexCase{"1e-3", "0.001"}, LexCase{"10L", "10 L"},
                      LexCase{"M 0 0 L 20.", "M 0 0 L 20"},
                      // Path data ends at a character it cannot hold, or at a leading comma.
                      LexCase{"#x 3", ""}, LexCase{"M 1 2 # 3", "M 1 2"}, LexCase{",M 1 2", ""},
                      // Arc flags are one character each, so minified arcs need no separators.
                      LexCase{"a1 1 0 00.5.5", "a 1 1 0 0 0 0.5 0.5"},
                      LexCase{"A2,2 0 1110,10", "A 2 2 0 1 1 10 10"},
                      LexCase{"a1 1 0 00.5.5 1 1 0 111 1", "a 1 1 0 0 0 0.5 0.5 1 1 0 1 1 1 1"},
                      LexCase{"M0 0 1110", "M 0 0 1110"}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.d); });

// ---- Path data parser

struct PathCase
{
    const char* d;
    // One inner list for each sub-path, holding the vertex positions in absolute coordinates even
    // where the command was relative.
    std::vector<std::vector<QPointF>> vertices;
    // Runs parallel to vertices and is read with the same index, so a row needs one flag for each
    // of its sub-paths.
    std::vector<bool> closed;
};

class PathParser : public ::testing::TestWithParam<PathCase>
{};

// Checks the structure first and the coordinates after it. Handles are not compared here, so the
// arc and curve rows say where the vertices lie and nothing about the shape between them.
TEST_P(PathParser, SubPathsAndVertices)
{
    const PathCase& c = GetParam();
    const math::bezier::MultiBezier bez = PathDParser(QString::fromUtf8(c.d)).parse();
    // Has to be fatal: the loops below run over the parsed counts and index the expected lists
    // with them, so a surplus sub-path or vertex would read past the end of a list.
    ASSERT_EQ(bez.size(), int(c.vertices.size())) << c.d;
    for ( int i = 0; i < bez.size(); i++ )
    {
        ASSERT_EQ(bez.beziers()[i].size(), int(c.vertices[i].size())) << c.d << " sub-path " << i;
        EXPECT_EQ(bez.beziers()[i].closed(), bool(c.closed[i])) << c.d;
        for ( int j = 0; j < bez.beziers()[i].size(); j++ )
        {
            const QPointF p = bez.beziers()[i][j].pos;
            EXPECT_NEAR(p.x(), c.vertices[i][j].x(), 1e-9) << c.d << " vertex " << j;
            EXPECT_NEAR(p.y(), c.vertices[i][j].y(), 1e-9) << c.d << " vertex " << j;
        }
    }
}

// After Z the current point is the start of the closed sub-path, so "l 5 5" opens a new sub-path
// at (0, 0) and ends at (5, 5); bare numbers after Z act as a line in the same way. Extra pairs
// after m are relative lines: 1 1 then 2 2 reaches (3, 3), h 3 gives (6, 3) and v -1 gives (6, 2).
// An arc to its own start adds no vertex, and one with a zero radius becomes a straight line.
INSTANTIATE_TEST_SUITE_P(
    Commands, PathParser,
    ::testing::Values(
        PathCase{"", {}, {}}, PathCase{"M 10 10", {{{10, 10}}}, {false}},
        PathCase{"M 0 0 M 5 5 L 6 6", {{{0, 0}}, {{5, 5}, {6, 6}}}, {false, false}},
        PathCase{"M 0 0 L 10 0 L 10 10 Z l 5 5",
                 {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 5}}},
                 {true, false}},
        PathCase{"M 0 0 L 10 0 Z 20 20", {{{0, 0}, {10, 0}}, {{0, 0}, {20, 20}}}, {true, false}},
        // Path data that does not begin with a move is an error: nothing is drawn.
        PathCase{"10 20 30 40", {}, {}}, PathCase{"A 5 5 0 0 1 50 50", {}, {}},
        PathCase{"m 1 1 2 2 h 3 v -1", {{{1, 1}, {3, 3}, {6, 3}, {6, 2}}}, {false}},
        PathCase{"M 0 0 H Z", {{{0, 0}}}, {false}},
        // An error ends the path after the last whole segment before it.
        PathCase{"M 0 0 L 10 10 X 20 20", {{{0, 0}, {10, 10}}}, {false}},
        PathCase{"M 0 0 C 1 2 3 4", {{{0, 0}}}, {false}},
        PathCase{"M 0 0 L 10 10 20 20 30", {{{0, 0}, {10, 10}, {20, 20}}}, {false}},
        PathCase{"M 0 0 h 10 A 5 5 0 0 1 20", {{{0, 0}, {10, 0}}}, {false}},
        PathCase{"M 5 5 A 3 3 0 0 1 5 5", {{{5, 5}}}, {false}},
        PathCase{"M 0 0 A 0 3 0 0 1 4 4", {{{0, 0}, {4, 4}}}, {false}},
        PathCase{"M0 0a1 1 0 00.5.5", {{{0, 0}, {0.5, 0.5}}}, {false}}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.d); });

// What the writer gives for shapes, a lone point among them too, reads back whole: a curve
// command without numbers would end the path data there.
TEST(PathParser, WrittenPathDataReadsBack)
{
    // Three sub-paths: a lone point, a closed triangle and another lone point. The points stand on
    // both sides of the triangle, so a reader that stopped at the first would lose the triangle,
    // and one that stopped at the last would return two sub-paths.
    math::bezier::MultiBezier shapes;
    shapes.move_to(QPointF(5, 5));
    shapes.move_to(QPointF(0, 0));
    shapes.line_to(QPointF(10, 0));
    shapes.line_to(QPointF(10, 10));
    shapes.close();
    shapes.move_to(QPointF(20, 20));
    const QString d = io::svg::path_data(shapes).first;
    const math::bezier::MultiBezier back = PathDParser(d).parse();
    ASSERT_EQ(back.size(), 3) << d.toStdString();
    // A lower bound and not an exact count, so a start vertex repeated by the closing segment is
    // accepted too.
    EXPECT_GE(back.beziers()[1].size(), 3) << d.toStdString();
    EXPECT_TRUE(back.beziers()[1].closed());
    EXPECT_EQ(back.beziers()[2][0].pos, QPointF(20, 20)) << d.toStdString();
}

// A long run of segments after one command (a traced outline, map data) is read whole; its
// speed (one pass, not a count of every number after each segment) is in the benchmark.
TEST(PathParser, LongRunsOfImplicitSegmentsAreReadWhole)
{
    constexpr int segments = 200000;
    QString d = QStringLiteral("M 0 0");
    // Each segment appends four characters, a blank and one digit twice, so eight per segment is
    // ample and the string does not reallocate while it grows.
    d.reserve(segments * 8);
    // The remainder by 7 changes at every step, so no two neighbouring points coincide and each
    // pair of numbers is a segment of nonzero length.
    for ( int i = 1; i <= segments; i++ )
        d += QStringLiteral(" %1 %2").arg(i % 7).arg(i % 5);
    const math::bezier::MultiBezier bez = PathDParser(d).parse();
    ASSERT_EQ(bez.size(), 1);
    // One vertex more than there are segments, for the starting point of the M.
    EXPECT_EQ(bez.beziers()[0].size(), segments + 1);
}

TEST(PathParser, NumberListsNeedNoSeparators)
{
    // The minus sign alone separates the two numbers.
    EXPECT_EQ(PathDParser::numbers(QStringLiteral("-2.414-1.586")),
              (std::vector<double>{-2.414, -1.586}));
    EXPECT_EQ(PathDParser::numbers(QStringLiteral("1.05 0 0 .85-20.429 78.57")),
              (std::vector<double>{1.05, 0, 0, .85, -20.429, 78.57}));
    // A run of blanks and commas counts as one separator, so ",, " between 3 and 4 adds no empty
    // or zero entry.
    EXPECT_EQ(PathDParser::numbers(QStringLiteral("1e2,3 ,, 4")), (std::vector<double>{100, 3, 4}));
    // Points stop at an error; other lists pass over it.
    const QString points = QStringLiteral("20,20 180,20 180,180 x 20,180");
    // With true as the second argument reading ends at the x, which leaves the six numbers before
    // it. Without it the x is skipped and the last pair is read as well, eight in all.
    EXPECT_EQ(PathDParser::numbers(points, true), (std::vector<double>{20, 20, 180, 20, 180, 180}));
    EXPECT_EQ(PathDParser::numbers(points).size(), 8u);
}

TEST(PathParser, SmoothCommandsReflectTheControlPoint)
{
    // T takes its control point by mirroring (10, 10) about the joint (20, 0). The quadratic is
    // held as a cubic, so each handle lies two thirds of the way from its vertex to the control
    // point: tan_in is near (13.33, 6.67) and tan_out near (26.67, -6.67).
    const auto quad = PathDParser(QStringLiteral("M 0 0 Q 10 10 20 0 T 40 0")).parse();
    ASSERT_EQ(quad.beziers()[0].size(), 3);
    const auto& middle = quad.beziers()[0][1];
    EXPECT_EQ(middle.type, math::bezier::Symmetrical);
    // Handles are absolute positions, not offsets, so the mirror image of tan_in about the vertex
    // is pos + (pos - tan_in). QPointF compares approximately, which absorbs the rounding of the
    // thirds.
    EXPECT_EQ(middle.pos + (middle.pos - middle.tan_in), middle.tan_out);
    // The reflected control point (30, -10) puts the second segment's first handle at 2/3 of it.
    EXPECT_NEAR(middle.tan_out.x(), 20 + 2. / 3 * 10, 1e-9);
    EXPECT_NEAR(middle.tan_out.y(), -2. / 3 * 10, 1e-9);

    const auto cubic = PathDParser(QStringLiteral("M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0")).parse();
    // A cubic's control points are its handles without any scaling: (10, 10) mirrored about (10,
    // 0) is (10, -10).
    EXPECT_EQ(cubic.beziers()[0][1].tan_out, QPointF(10, -10));

    // Only a curve of the same kind leaves a control point to reflect: after an arc, a line or
    // a curve of the other kind the smooth curve leaves (10, 0) without a handle.
    for ( const char* d : {"M 0 0 A 5 5 0 0 1 10 0 S 20 10 20 0", "M 0 0 Q 5 10 10 0 S 20 10 20 0",
                           "M 0 0 C 0 10 10 10 10 0 T 20 0", "M 0 0 L 10 0 s 10 10 10 0"} )
    {
        const auto path = PathDParser(QString::fromLatin1(d)).parse();
        ASSERT_EQ(path.beziers().size(), 1) << d;
        const auto& points = path.beziers()[0].points();
        // The joint is looked up by position because an arc may be split into several segments, so
        // its index differs between the four paths.
        const auto joint = std::find_if(points.begin(), points.end(), [](const auto& point) {
            return point.pos == QPointF(10, 0);
        });
        ASSERT_NE(joint, points.end()) << d;
        // A handle lying on its own vertex is how a missing handle is expressed. Had the previous
        // control point been mirrored, tan_out would lie away from (10, 0).
        EXPECT_EQ(joint->tan_out, QPointF(10, 0)) << d;
    }
}

// The chord of 10 is twice the radius, so the arc is a half circle around (5, 0), and sweep flag 1
// takes it through (5, -5). The end point is compared with the number in the text, since a point
// computed back from angles could drift and leave a gap before the next segment.
TEST(PathParser, ArcEndsExactlyOnItsEndPoint)
{
    const auto arc = PathDParser(QStringLiteral("M 0 0 A 5 5 0 0 1 10 0")).parse();
    ASSERT_GE(arc.beziers()[0].size(), 2);
    EXPECT_EQ(arc.beziers()[0].back().pos, QPointF(10, 0));
    const QRectF box = arc.bounding_box();
    EXPECT_NEAR(box.top(), -5, 1e-6);

    // Nothing leaves the end point with the arc's last handle: the line that closes a half
    // disc is straight, not bent below it.
    const auto closed = PathDParser(QStringLiteral("M 0 0 A 5 5 0 0 1 10 0 z")).parse();
    ASSERT_EQ(closed.beziers().size(), 1);
    EXPECT_TRUE(closed.beziers()[0].closed());
    EXPECT_EQ(closed.beziers()[0].back().tan_out, QPointF(10, 0));
    // The half disc lies wholly at or above y = 0, y growing downwards. A leftover handle at the
    // end point would bend the closing line below it and raise this value.
    EXPECT_NEAR(closed.bounding_box().bottom(), 0, 1e-6);
}

// ---- Style sheets

struct SelectorCase
{
    const char* css;
    const char* element; // XML whose innermost last element is the one matched
    // The specificities of the rules that match, in ascending order, and empty when none does. The
    // rows count 100 for an id, 10 for a class, an attribute condition or :first-child, and 1 for
    // an element name, so "#x.a.a" is 120 with the repeated class counted twice.
    std::vector<int> matching_specificities;
};

class CssSelectors : public ::testing::TestWithParam<SelectorCase>
{};

// Follows a sheet's whole way: parse fills blocks, sort puts them in order of specificity, and
// match is asked of each block in turn. Comparing the list of hits therefore checks the matching,
// the numbers and the order at once.
TEST_P(CssSelectors, MatchAndSpecificity)
{
    const SelectorCase& c = GetParam();
    std::vector<CssStyleBlock> blocks;
    CssParser(blocks).parse(QString::fromUtf8(c.css));
    CssParser::sort(blocks);
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(QByteArray(c.element)));
    QDomElement element = dom.documentElement();
    // Going down by last children makes the target the last sibling on each level, which lets a
    // row put other elements before it for the + and ~ combinators.
    while ( !element.lastChildElement().isNull() )
        element = element.lastChildElement();
    QSet<QString> classes;
    // match takes the element's classes as a ready set from its caller, so the attribute is split
    // here. Skipping empty parts keeps an element without the attribute from having an empty
    // class.
    for ( const QString& cls :
          element.attribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts) )
        classes.insert(cls);
    std::vector<int> found;
    for ( const auto& block : blocks )
        if ( block.selector.match(element, classes) )
            found.push_back(block.selector.specificity);
    EXPECT_EQ(found, c.matching_specificities) << c.css;
}

// A comma list yields a separate block for each selector, so "circle, rect#x, .c" can hit twice,
// with 10 and 101, and rect:hover falls away without taking the rect beside it along. In "g rect",
// "svg>rect" and "g > g rect" over svg, g, g, rect the middle one fails because the parent is a g;
// the others count 2 and 3 element names.
INSTANTIATE_TEST_SUITE_P(
    Selectors, CssSelectors,
    ::testing::Values(
        SelectorCase{"rect { fill: red }", "<rect/>", {1}},
        SelectorCase{"* { fill: red }", "<rect/>", {0}},
        SelectorCase{".a { fill: red }", "<rect class='a b'/>", {10}},
        SelectorCase{".a.b { fill: red }", "<rect class='a'/>", {}},
        SelectorCase{
            "#x.a.a { fill: red } rect.a { fill: blue }", "<rect id='x' class='a'/>", {11, 120}},
        SelectorCase{"circle, rect#x, .c { fill: red }", "<rect id='x' class='c'/>", {10, 101}},
        SelectorCase{"g rect { fill: red } rect { fill: blue }", "<rect/>", {1}},
        SelectorCase{"rect:hover, rect { fill: red }", "<rect/>", {1}},
        // Attribute selectors: presence or an exact value; other operators drop the rule.
        SelectorCase{"rect[x] { fill: red }", "<rect x='1'/>", {11}},
        SelectorCase{"[x] { fill: red }", "<rect y='1'/>", {}},
        SelectorCase{"[x='1'] { fill: red } [x=\"2\"] { fill: blue }", "<rect x='1'/>", {10}},
        SelectorCase{"[x~='1'] { fill: red }", "<rect x='1 2'/>", {10}},
        SelectorCase{"[x~='1'] { fill: red } [lang|=en] { fill: blue }",
                     "<rect x='11 2' lang='en-GB'/>",
                     {10}},
        SelectorCase{"[x^='1'] { fill: red }", "<rect x='1'/>", {}},
        // Combinators, read with or without blanks around them; the sheet is ordered by
        // the specificity of every compound together.
        SelectorCase{"g rect { fill: red } svg>rect { fill: blue } g > g rect { fill: red }",
                     "<svg><g><g><rect/></g></g></svg>",
                     {2, 3}},
        SelectorCase{"g>rect { fill: red } svg > g > rect { fill: blue }",
                     "<svg><g><a><rect/></a></g></svg>",
                     {}},
        SelectorCase{
            "circle+rect { fill: red } g + rect { fill: blue } circle ~ rect { fill: red }",
            "<svg><circle/><g/><rect/></svg>",
            {2, 2}},
        SelectorCase{".a :first-child { fill: red } rect:first-child { fill: blue }",
                     "<g class='a'><rect/></g>",
                     {11, 20}},
        SelectorCase{"rect:first-child { fill: red } rect:last-child { fill: blue }",
                     "<g><circle/><rect/></g>",
                     {}},
        SelectorCase{"@import url(a.css); rect { fill: red }", "<rect/>", {1}},
        SelectorCase{"g > { fill: red } > rect { fill: red }", "<g><rect/></g>", {}},
        SelectorCase{"/* rect { fill: red } */ .a { fill: blue }", "<rect class='a'/>", {10}},
        SelectorCase{"@font-face { font-family: F } rect { fill: red }", "<rect/>", {1}},
        SelectorCase{"@media print { rect { fill: red } } circle { fill: red }", "<circle/>", {1}}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.css); });

// A long chain of descendant compounds that fails at its far end, over a deep tree, would
// try every choice of ancestors: the match gives up after a bounded number of steps.
TEST(CssParser, LongChainsOverDeepTreesStayQuick)
{
    QByteArray xml;
    for ( int i = 0; i < 200; i++ )
        xml += "<g>";
    xml += "<rect/>";
    for ( int i = 0; i < 200; i++ )
        xml += "</g>";
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(xml));
    QDomElement rect = dom.documentElement();
    while ( !rect.firstChildElement().isNull() )
        rect = rect.firstChildElement();
    std::vector<CssStyleBlock> blocks;
    // Neither chain is short of g ancestors: a dozen of them can be picked from 200 in more than
    // 10^17 ways. With circle in front every pick fails, as the tree has no circle, so only the
    // bound on steps ends the search in reasonable time.
    CssParser(blocks).parse(QStringLiteral("circle g g g g g g g g g g g g rect { fill: red }"
                                           "g g g g g g g g g g g g rect { fill: blue }"));
    // The blocks are not sorted in this test, so they keep the order of the sheet and index 0 is
    // the chain that starts with circle.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_FALSE(blocks[0].selector.match(rect, {}));
    // The nearest ancestors already satisfy this chain, so it must succeed within the bound: a
    // limit set too low would turn a valid long selector into a miss.
    EXPECT_TRUE(blocks[1].selector.match(rect, {}));
}

TEST(CssParser, Declarations)
{
    std::vector<CssStyleBlock> blocks;
    // Each declaration has its own trap: blanks around the colon, a property name that starts with
    // a digit, a semicolon inside quotes that must not end the value, and a priority mark that is
    // no part of the value.
    CssParser(blocks).parse(QStringLiteral(".a { fill : #f00 ; stroke:url(#g) ; 3d: x; "
                                           "font-family: 'A;B' ; stroke-width: 2 !important }"
                                           "@font-face { src: url(\"f.ttf\"); font-family: Foo }"));
    ASSERT_EQ(blocks.size(), 2u);
    // The two blocks are told apart by at_rule, which is empty for an ordinary rule, so the test
    // does not depend on the order in which they are stored.
    const auto& style = blocks[0].selector.at_rule.isEmpty() ? blocks[0].style : blocks[1].style;
    EXPECT_EQ(style.at(QStringLiteral("fill")), QStringLiteral("#f00"));
    EXPECT_EQ(style.at(QStringLiteral("stroke")), QStringLiteral("url(#g)"));
    EXPECT_EQ(style.at(QStringLiteral("font-family")), QStringLiteral("'A;B'"));
    EXPECT_EQ(style.at(QStringLiteral("stroke-width")), QStringLiteral("2"));
    EXPECT_EQ(style.count(QStringLiteral("3d")), 0u);
    const auto& font = blocks[0].selector.at_rule.isEmpty() ? blocks[1] : blocks[0];
    EXPECT_EQ(font.selector.at_rule, QStringLiteral("@font-face"));
    // Values are kept as written, with the quotes inside url() still in place, so whoever uses src
    // has to take them off.
    EXPECT_EQ(font.style.at(QStringLiteral("src")), QStringLiteral("url(\"f.ttf\")"));
}

// ---- SMIL clock values

struct ClockCase
{
    // Used unchanged as the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as googletest demands.
    const char* name;
    const char* text;
    // Empty when the text must be refused. "indefinite" is not a refusal: it reads as a value of
    // its own.
    std::optional<double> seconds;
};

class ClockValues : public ::testing::TestWithParam<ClockCase>
{};

TEST_P(ClockValues, Seconds)
{
    const std::optional<double> read =
        SmilTiming::parse_duration(QString::fromUtf8(GetParam().text));
    // Fatal, because the comparison below dereferences the expected value whenever something was
    // read.
    ASSERT_EQ(read.has_value(), GetParam().seconds.has_value()) << GetParam().text;
    if ( read )
    {
        EXPECT_DOUBLE_EQ(*read, *GetParam().seconds) << GetParam().text;
    }
}

// Clock forms count in sixties from the right, so "01:30" is 1 * 60 + 30 = 90 seconds, and a bare
// number is seconds. Blanks around the text are passed over, but letters before the number, an
// upper case unit and a minus sign make the whole text invalid. The begin='-0.5s' of an animation
// row further down is accepted all the same.
INSTANTIATE_TEST_SUITE_P(
    Forms, ClockValues,
    ::testing::Values(ClockCase{"Milliseconds", "500ms", 0.5}, ClockCase{"Minutes", "2min", 120},
                      ClockCase{"Hours", "1h", 3600}, ClockCase{"FullClock", "0:00:02.5", 2.5},
                      ClockCase{"PartialClock", "01:30", 90}, ClockCase{"Bare", "1.5", 1.5},
                      ClockCase{"Seconds", "3s", 3},
                      ClockCase{"Indefinite", "indefinite", SmilTiming::indefinite},
                      ClockCase{"Spaced", " 2.25s ", 2.25},
                      ClockCase{"LeadingLetters", "abc2s", std::nullopt},
                      ClockCase{"UpperCaseUnit", "0.6S", std::nullopt},
                      ClockCase{"Empty", "", std::nullopt},
                      ClockCase{"Negative", "-1s", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- SMIL animation elements

struct AnimateCase
{
    // Placed inside a rect whose own x is 0, which is the value x has before an animation begins.
    const char* animation;
    // Keyframe times in frames at the 30 frames per second set by the test, so two seconds are 60.
    std::vector<double> times;
    // All warnings of the parse joined by a bar, and empty when there must be none. A second or
    // unexpected warning therefore fails the row too.
    const char* warning;
};

class AnimateElements : public ::testing::TestWithParam<AnimateCase>
{};

// Gathers the keyframe times of every animated property into one list and compares them with the
// messages reported on the way. A row can expect both: a motion with rotate='45' warns and still
// keeps its keyframes.
TEST_P(AnimateElements, KeyframesOrWarning)
{
    const AnimateCase& c = GetParam();
    QStringList warnings;
    // The parser reports through this callback, which holds warnings by reference, so the list is
    // declared first and outlives it.
    AnimateParser parser([&](const QString& text) { warnings.push_back(text); });
    parser.fps = 30;
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(QByteArray("<rect x='0'>") + c.animation + "</rect>"));
    const auto props = parser.parse_animated_properties(dom.documentElement());
    std::vector<double> times;
    for ( const auto& [name, prop] : props.properties )
        for ( const auto& keyframe : prop.keyframes )
            times.push_back(keyframe.time);
    ASSERT_EQ(times.size(), c.times.size()) << c.animation;
    for ( std::size_t i = 0; i < times.size(); i++ )
        EXPECT_NEAR(times[i], c.times[i], 1e-9) << c.animation;
    EXPECT_EQ(warnings.join(u'|').toStdString(), c.warning) << c.animation;
}

// A late begin adds a keyframe at 0: begin 1s and end 3s give 0, 30 and 90. A negative begin cuts
// off what lies before 0: two rounds of 30 frames from -15 meet at 15 and end at 45. Paced times
// follow distance: the motion's lengths 10, 20 and 30 add up to 60, so its vertices fall at 5 and
// 15 of 30 frames, with 14.99 holding the old place before the jump.
INSTANTIATE_TEST_SUITE_P(
    Timing, AnimateElements,
    ::testing::Values(
        AnimateCase{"<animate attributeName='x' values='0;10' dur='2s'/>", {0, 60}, ""},
        AnimateCase{
            "<animate attributeName='x' values='0;10;' begin='1s' end='3s'/>", {0, 30, 90}, ""},
        AnimateCase{"<animate attributeName='x' values='0;5;10' dur='2s'/>", {0, 30, 60}, ""},
        // A repeat starts over with a jump, held from just before it.
        AnimateCase{"<animate attributeName='x' values='0;10' dur='1s' repeatCount='2'/>",
                    {0, 29.99, 30, 60},
                    ""},
        AnimateCase{
            "<animate attributeName='x' values='0;10' begin='-0.5s' dur='1s' repeatCount='2'/>",
            {0, 14.99, 15, 45},
            ""},
        AnimateCase{"<animate attributeName='x' values='0;5;10' keyTimes='0;0.25;1' dur='2s'/>",
                    {0, 15, 60},
                    ""},
        AnimateCase{"<animate attributeName='x' values='0;5;10' keyTimes='0;1' dur='2s'/>",
                    {},
                    "`keyTimes` (2) and `values` (3) mismatch"},
        AnimateCase{"<animate attributeName='x' values='0;5;10' calcMode='spline' dur='2s'/>",
                    {},
                    "Missing `keySplines`"},
        AnimateCase{"<animate attributeName='x' values='0;5;10' calcMode='spline' keySplines='0 0 "
                    "1 1' dur='2s'/>",
                    {},
                    "Wrong number of `keySplines` values"},
        AnimateCase{"<animate attributeName='x' values='0;5;10' calcMode='spline' keySplines='0 0 "
                    "1 1; 0 0 1' dur='2s'/>",
                    {},
                    "Invalid value for `keySplines`"},
        AnimateCase{"<animate attributeName='x' values='0' dur='2s'/>",
                    {},
                    "Not enough values in `animate`"},
        AnimateCase{"<animate attributeName='x' values='0 1;2' dur='2s'/>",
                    {},
                    "Mismatching `values` in `animate`"},
        AnimateCase{"<animate attributeName='x' values='0;1' begin='2s'/>",
                    {},
                    "Invalid timings in `animate`"},
        AnimateCase{
            "<animate attributeName='y' to='3' dur='1s'/>", {}, "Missing `from` in `animate`"},
        AnimateCase{"<animate attributeName='x' from='1 2' by='3' dur='1s'/>",
                    {},
                    "Mismatching `by` and `from` in `animate`"},
        AnimateCase{"<animate attributeName='x' from='1' dur='1s'/>",
                    {},
                    "Missing `to` or `by` in `animate`"},
        AnimateCase{
            "<animate attributeName='d' values='M0 0 L1 1 M 2 2 L 3 3;M0 0 L 2 2' dur='1s'/>",
            {},
            "Can only load animated `d` if each keyframe has the same number of paths"},
        AnimateCase{
            "<animate attributeName='d' values='M0 0 L1 1 M 2 2 L 3 3;M0 0 L 2 2 M 3 3 L 4 4' "
            "dur='1s'/>",
            {0, 30},
            ""},
        AnimateCase{"<animate attributeName='x' values='0;1' dur='1s'/><animate attributeName='x' "
                    "values='0;1' dur='1s'/>",
                    {0, 30},
                    ""},
        AnimateCase{"<animateMotion dur='1s'/>", {}, "Missing path for animateMotion"},
        AnimateCase{"<animateMotion dur='1s' rotate='45' path='M 0 0 L 10 0'/>",
                    {0, 30},
                    "The only supported values for animateMotion.rotate are auto or 0"},
        AnimateCase{"<animateMotion dur='1s' rotate='360' calcMode='linear' "
                    "path='M 0 0 L 10 0 20 0 M 5 5 L 6 6 7 7'/>",
                    {0, 6, 12, 18, 24, 30},
                    ""},
        // An even pace: each value is reached after its share of the whole distance, key
        // times aside; a motion, paced unless told otherwise, jumps to another sub-path.
        AnimateCase{"<animate attributeName='x' values='0;10;30' keyTimes='0;0.9;1' "
                    "calcMode='paced' dur='1s'/>",
                    {0, 10, 30},
                    ""},
        AnimateCase{"<animateMotion dur='1s' path='M 0 0 L 10 0 30 0 M 30 10 L 30 40'/>",
                    {0, 5, 14.99, 15, 30},
                    ""}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.animation); });

TEST(AnimateElements, SplinesAndHoldTransitions)
{
    // Made without a warning callback and with its default frame rate, under which one second is
    // 60 frames, as max_time shows at the end.
    AnimateParser parser;
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(
        QByteArray("<rect><animate attributeName='x' values='0;5;10' calcMode='spline' "
                   "keySplines='0.1 0.2 0.3 0.4; 0 0 1 1' dur='1s'/>"
                   "<animate attributeName='fill' values='red;blue' calcMode='discrete' dur='1s'/>"
                   "<animate attributeName='y' from='1 2' by='3 4' dur='1s'/></rect>")));
    const auto props = parser.parse_animated_properties(dom.documentElement());
    const auto& x = props.properties.at(QStringLiteral("x")).keyframes;
    ASSERT_EQ(x.size(), 3u);
    // The four numbers of a spline are two points, the handle leaving the keyframe and the one
    // arriving at the next. They are stored on the keyframe that starts the segment.
    EXPECT_EQ(x[0].transition.before(), QPointF(0.1, 0.2));
    EXPECT_EQ(x[0].transition.after(), QPointF(0.3, 0.4));
    // Three values have two segments and so two splines. The last keyframe starts no segment, and
    // its transition must not pick up numbers from either of them.
    EXPECT_EQ(x[2].transition.before(), QPointF(0, 0));
    const auto& fill = props.properties.at(QStringLiteral("fill")).keyframes;
    ASSERT_EQ(fill.size(), 2u);
    // A discrete animation does not blend: red stays until the keyframe of blue is reached.
    EXPECT_TRUE(fill[0].transition.hold());
    EXPECT_EQ(fill[1].value.color(), QColor(0, 0, 255));
    const auto& y = props.properties.at(QStringLiteral("y")).keyframes;
    ASSERT_EQ(y.size(), 2u);
    // `by` is an offset added to `from` number by number: 1 + 3 and 2 + 4.
    EXPECT_EQ(y[1].value.vector(), (std::vector<double>{4, 6}));
    // The parser collects the time range over everything it has read, so these fields are
    // meaningful only after the parse.
    EXPECT_TRUE(parser.has_time_range);
    EXPECT_DOUBLE_EQ(parser.max_time, 60);
}

} // namespace

namespace {

// The records of an element's animations are returned and assigned whole: moving one hands
// over its keyframes rather than copying every map.
TEST(AnimateElements, RecordsMoveTheirKeyframes)
{
    AnimateParser parser;
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(
        QByteArray("<rect><animate attributeName='x' values='0;5;10' dur='1s'/></rect>")));
    AnimateParser::AnimatedProperties props =
        parser.parse_animated_properties(dom.documentElement());
    // The address of the keyframe buffer serves as its identity: a move passes the buffer on,
    // while a copy would allocate another at a different address.
    const auto* keyframes = props.properties.at(QStringLiteral("x")).keyframes.data();
    // Without a buffer the comparisons below could hold between null pointers and prove nothing.
    ASSERT_TRUE(keyframes);

    AnimateParser::AnimatedProperties moved(std::move(props));
    EXPECT_EQ(moved.properties.at(QStringLiteral("x")).keyframes.data(), keyframes);
    AnimateParser::AnimatedProperties assigned;
    // Assignment is tried apart from construction, as a type can have one move operation and fall
    // back to copying for the other.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.properties.at(QStringLiteral("x")).keyframes.data(), keyframes);
    // The element is part of the record and has to travel with the keyframes through both moves.
    // Two QDomElements are equal only when they refer to the same node.
    EXPECT_EQ(assigned.element, dom.documentElement());
}

} // namespace
