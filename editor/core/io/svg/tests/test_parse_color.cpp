#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "editor/core/io/svg/parse_color.hpp"
#include "tests/support/case_name.hpp"

using kelvane::io::svg::parse_color;

namespace {

struct ColorCase
{
    const char* text;
    bool valid;
    int r, g, b, a;
};

class ParseColor : public ::testing::TestWithParam<ColorCase>
{};

TEST_P(ParseColor, GivesTheColourOrInvalid)
{
    const ColorCase& c = GetParam();
    QColor color = parse_color(QString::fromUtf8(c.text));
    ASSERT_EQ(color.isValid(), c.valid) << c.text;
    if ( c.valid )
    {
        EXPECT_EQ(color.rgba(), qRgba(c.r, c.g, c.b, c.a))
            << c.text << " " << color.name(QColor::HexArgb).toStdString();
    }
}

const ColorCase color_cases[] = {
    ColorCase{"", false, 0, 0, 0, 0}, ColorCase{"#", false, 0, 0, 0, 0},
    ColorCase{"#12345", false, 0, 0, 0, 0}, ColorCase{"#f00", true, 255, 0, 0, 255},
    ColorCase{"#f008", true, 255, 0, 0, 136}, ColorCase{"#ff000080", true, 255, 0, 0, 128},
    // A digit that is not hexadecimal makes the colour invalid, so it falls back as SVG says.
    ColorCase{"#ggg", false, 0, 0, 0, 0}, ColorCase{"#00800g", false, 0, 0, 0, 0},
    ColorCase{"#12ab34", true, 0x12, 0xab, 0x34, 255}, ColorCase{"none", true, 0, 0, 0, 0},
    ColorCase{"transparent", true, 0, 0, 0, 0}, ColorCase{"None", false, 0, 0, 0, 0},
    ColorCase{"rgb(255, 0, 0)", true, 255, 0, 0, 255},
    ColorCase{"rgb( 255 , 0 , 0 )", true, 255, 0, 0, 255},
    // Each channel is clamped into its range, as CSS does.
    ColorCase{"rgb(256,0,0)", true, 255, 0, 0, 255},
    ColorCase{"rgba(255,0,0,0.5)", true, 255, 0, 0, 127},
    ColorCase{"rgba(0,0,0,1.5)", true, 0, 0, 0, 255},
    ColorCase{"rgba(0,127,0,2)", true, 0, 127, 0, 255},
    ColorCase{"rgb(-10,300,1e3)", true, 0, 255, 255, 255},
    ColorCase{"rgb(-10%,50%,120%)", true, 0, 128, 255, 255},
    ColorCase{"rgba(0,127,0,-1)", true, 0, 127, 0, 0},
    ColorCase{"rgb(100%,0%,0%)", true, 255, 0, 0, 255},
    ColorCase{"rgba(100%,0%,0%,0.5)", true, 255, 0, 0, 128},
    ColorCase{"rgb(50%,128,0)", false, 0, 0, 0, 0},
    // Numbers may have fractions, rounded to the nearest step; a mix of numbers and
    // percentages is no colour.
    ColorCase{"rgb(1.5,2.25,.5)", true, 2, 2, 1, 255},
    ColorCase{"rgb(1.5,2,3%)", false, 0, 0, 0, 0},
    ColorCase{"hsl(120,100%,50%)", true, 0, 255, 0, 255},
    ColorCase{"hsla(240,100%,50%,0.25)", true, 0, 0, 255, 64},
    ColorCase{"RGB(1,2,3)", true, 1, 2, 3, 255},
    ColorCase{"hsl(120, 200%, 25%)", true, 0, 128, 0, 255},
    ColorCase{"hsla(120, 100%, 25%, 50%)", true, 0, 128, 0, 128},
    ColorCase{"rgba(0, 127, 0, 50%)", true, 0, 127, 0, 127},
    ColorCase{" rgb(1,2,3)", false, 0, 0, 0, 0},
    // The names with and without "a" are one function: each takes an alpha or none.
    ColorCase{"rgb(0,128,0,0.5)", true, 0, 128, 0, 127},
    ColorCase{"rgba(0,128,0)", true, 0, 128, 0, 255},
    ColorCase{"rgb(0%,50%,0%,50%)", true, 0, 128, 0, 128},
    ColorCase{"hsl(120,100%,25%,0.5)", true, 0, 128, 0, 128},
    ColorCase{"hsla(120,100%,25%)", true, 0, 128, 0, 255},
    ColorCase{"steelblue", true, 70, 130, 180, 255}, ColorCase{"notacolour", false, 0, 0, 0, 0}};

INSTANTIATE_TEST_SUITE_P(Forms, ParseColor, ::testing::ValuesIn(color_cases), [](const auto& info) {
    return kelvane::test::case_name(info.index, info.param.text);
});

// Colours read before are found again by their text: texts that differ only in case, or in a
// blank, keep colours of their own, however many were read in between and in whatever order.
TEST(ParseColorAgain, EachTextKeepsItsOwnColour)
{
    std::vector<ColorCase> order(std::begin(color_cases), std::end(color_cases));
    for ( int round = 0; round < 3; round++ )
    {
        for ( const ColorCase& c : order )
        {
            for ( int again = 0; again < 2; again++ )
            {
                const QColor color = parse_color(QString::fromUtf8(c.text));
                ASSERT_EQ(color.isValid(), c.valid) << c.text << " round " << round;
                if ( c.valid )
                {
                    EXPECT_EQ(color.rgba(), qRgba(c.r, c.g, c.b, c.a)) << c.text;
                }
            }
        }
        std::reverse(order.begin(), order.end());
    }
}

} // namespace
