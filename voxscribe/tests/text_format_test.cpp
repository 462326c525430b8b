/*
 * Checks the small text functions behind the transcripts and the live output, without audio or a
 * model file. The tests pass fixed input and compare the whole result, so one changed escape,
 * separator or digit fails. Expected strings are C++ literals: two backslashes in the source stand
 * for one in the output. The tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include "voxscribe/transcribe.hpp"
#include "voxscribe/writers.hpp"

namespace {

TEST(TranscriptText, TimestampsInBothForms)
{
    struct stamp_case
    {
        std::int64_t t;
        const char* period;
        const char* comma;
    };
    // Times count in units of 10 ms: 6543 is 65.43 seconds, hence 00:01:05.430. The hours field
    // grows past two digits instead of wrapping, as 36000000 gives 100 hours.
    const std::vector<stamp_case> cases = {
        {0, "00:00:00.000", "00:00:00,000"},          {6, "00:00:00.060", "00:00:00,060"},
        {6543, "00:01:05.430", "00:01:05,430"},       {360000, "01:00:00.000", "01:00:00,000"},
        {36000000, "100:00:00.000", "100:00:00,000"},
    };
    for ( const stamp_case& c : cases )
    {
        EXPECT_EQ(to_timestamp(c.t), c.period);
        EXPECT_EQ(to_timestamp(c.t, true), c.comma);
    }
}

TEST(TranscriptText, NumbersUseTheDefaultStreamForm)
{
    // Six significant digits, trailing zeros dropped, with an exponent for very small or large
    // values.
    EXPECT_EQ(format_number(0.9876543), "0.987654");
    EXPECT_EQ(format_number(1.0), "1");
    EXPECT_EQ(format_number(0.00001), "1e-05");
    EXPECT_EQ(format_number(12.34), "12.34");
    EXPECT_EQ(format_number(1234567.0), "1.23457e+06");
}

TEST(TranscriptText, CsvDoublesQuotesOnly)
{
    EXPECT_EQ(escape_csv_quotes("say \"hi\", then\tgo\\"), "say \"\"hi\"\", then\tgo\\");
}

TEST(TranscriptText, JsonTextIsAlwaysValidJson)
{
    struct json_case
    {
        std::string in;
        std::string out;
    };
    const std::vector<json_case> cases = {
        {"plain words", "plain words"},
        {"a \"quote\" and a \\ backslash", "a \\\"quote\\\" and a \\\\ backslash"},
        {"tab\tline\nbell\x07", "tab\\u0009line\\u000abell\\u0007"},
        {"caf\xC3\xA9 \xE2\x80\x99 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x80\x99 \xF0\x9F\x98\x80"},
        // A token can end inside a multi-byte character; broken sequences become U+FFFD.
        {"half \xC3", "half \xEF\xBF\xBD"},
        {"\xE2\x80 x \xFF \xC0\xAF",
         "\xEF\xBF\xBD\xEF\xBF\xBD x \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for ( const json_case& c : cases )
        EXPECT_EQ(escape_double_quotes_and_backslashes(c.in.c_str()), c.out);
    EXPECT_EQ(escape_double_quotes_and_backslashes(nullptr), "");
}

TEST(TranscriptText, ReplaceAllDoesNotRescanItsReplacement)
{
    std::string text = "a'b''c";
    // A second pass over the inserted quotes would never end, as each replacement contains the
    // searched text again. The three quotes become six.
    replace_all(text, "'", "''");
    EXPECT_EQ(text, "a''b''''c");
    // An empty search text matches everywhere, so the call must leave the text alone.
    replace_all(text, "", "x");
    EXPECT_EQ(text, "a''b''''c");
}

TEST(TranscriptText, KaraokeQuotingForEachLevel)
{
    EXPECT_EQ(shell_single_quoted("talk.wav"), "'talk.wav'");
    // A single-quoted shell word cannot contain a quote: the word is closed, an escaped quote
    // added, and the word reopened.
    EXPECT_EQ(shell_single_quoted("it's $x"), "'it'\\''s $x'");
    EXPECT_EQ(shell_double_quote_escaped("a\"$`\\b"), "a\\\"\\$\\`\\\\b");
    // Plain words pass unchanged, so ordinary scripts look as they always did.
    EXPECT_EQ(filter_text_value(" hello world"), " hello world");
    EXPECT_EQ(filter_text_value("say \"hi\""), "say \\\"hi\\\"");
    // ':' would end the option, '%' would start a drawtext expansion.
    EXPECT_EQ(filter_text_value("a:b"), "a\\\\:b");
    // Four backslashes come before the percent sign and two before the colon above; a
    // double-quoted shell string halves such runs.
    EXPECT_EQ(filter_text_value("%{pts}"), "\\\\\\\\%{pts}");
    EXPECT_EQ(filter_path_value("/fonts/it's.ttf"), "/fonts/it\\\\'\\\\''s.ttf");
}

TEST(LiveOutput, ColoursFromProbabilities)
{
    EXPECT_EQ(set_xterm256_foreground(220, 5, 12), "\033[38;5;160m");
    const int expected[] = {160, 166, 208, 215, 227, 114, 71};
    const int rgb[][3] = {{220, 5, 12},   {232, 96, 28},   {241, 147, 45}, {246, 193, 65},
                          {247, 240, 86}, {144, 201, 135}, {78, 178, 101}};
    for ( int k = 0; k < 7; ++k )
    {
        EXPECT_EQ(set_xterm256_foreground(rgb[k][0], rgb[k][1], rgb[k][2]),
                  "\033[38;5;" + std::to_string(expected[k]) + "m");
    }
    // The nearest cube colour has 135 in each channel, 7 away; the grey ramp has exactly 128 at
    // index 12, so 232 + 12 = 244.
    EXPECT_EQ(set_xterm256_foreground(128, 128, 128), "\033[38;5;244m"); // grey wins over the cube
    // The index is 7 times the cube of the probability, cut to an integer: 0.9 gives 5.1 and so 5,
    // while 1.0 gives 7 and is held at 6.
    EXPECT_EQ(token_color_index(1.0f), 6);
    EXPECT_EQ(token_color_index(0.5f), 0);
    EXPECT_EQ(token_color_index(0.9f), 5);
    EXPECT_EQ(token_color_index(0.0f), 0);
}

TEST(LiveOutput, DtwPresetsByName)
{
    const std::vector<std::pair<const char*, int>> presets = {
        {"tiny.en", 3},   {"tiny", 4},      {"base.en", 5},   {"base", 6},
        {"small.en", 7},  {"small", 8},     {"medium.en", 9}, {"medium", 10},
        {"large.v1", 11}, {"large.v2", 12}, {"large.v3", 13}, {"large.v3.turbo", 14},
    };
    for ( const auto& [name, preset] : presets )
        EXPECT_EQ(dtw_preset(name), preset) << name;
    // Names match exactly; a size without its version is unknown.
    EXPECT_EQ(dtw_preset("large"), -1);
    EXPECT_EQ(dtw_preset(""), -1);
}

} // namespace
