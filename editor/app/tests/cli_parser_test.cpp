// The command-line parser: every argument kind, the messages it writes and the help layout.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSize>

#include "editor/app/cli_parser.hpp"

using namespace kelvane::app::cli;

namespace {

// Sets the type after construction, so that the help and version options are built from names and
// description alone and the other constructor parameters keep their defaults.
Argument typed(QStringList names, const QString& description, Argument::Type type)
{
    Argument argument(names, description);
    argument.type = type;
    return argument;
}

// Builds the parser shared by most tests here. The order of the calls matters: the help text lists
// arguments as they were added, and the two positionals come after add_group, so they appear under
// "Input".
Parser make_parser()
{
    Parser parser("Renders animations");
    parser.add_argument(typed({"--help", "-h"}, "Show this help and exit", Argument::Help));
    parser.add_argument(typed({"--version", "-v"}, "Show the version and exit", Argument::Version));
    parser.add_argument(
        {{"--frame", "-f"},
         "Frame to render, counted from the start of the animation; negative values "
         "count back from the end of it",
         Argument::Integer,
         0});
    // The line break inside the description is deliberate: the help must keep it and indent the
    // second line like a wrapped one.
    parser.add_argument(
        {{"--size"}, "Size of the output\nin pixels", Argument::Dimensions, QSize()});
    // No value and no description: the option acts as a flag, and its help line ends after the
    // names.
    parser.add_argument({{"--quiet", "-q"}, ""});
    // The last argument is the number of values, so "--pair 1 2" gives one list holding 1 and 2.
    parser.add_argument({{"--pair"}, "Two numbers", Argument::Integer, QVariant(), "", "", 2});
    parser.add_group("Input");
    parser.add_argument({{"file"}, "File to open"});
    parser.add_argument({{"output"}, "File to write"});
    return parser;
}

struct Outcome
{
    ParsedArguments result;
    std::string out;
    std::string err;
};

// Puts a program name in front of the words and parses from index 1, as with a real argument list.
// Both streams are captured around the parse alone, and each capture is ended before returning,
// because googletest allows only one active capture per stream.
Outcome run(const Parser& parser, QStringList words)
{
    words.prepend("kelvane");
    Outcome run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.result = parser.parse(words, 1);
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

} // namespace

TEST(CliParser, ValuesOfEveryKind)
{
    Parser parser = make_parser();
    struct Case
    {
        QStringList words;
        QString slug;
        QVariant value;
    };
    // Covers the edges of the accepted ranges: 2147483647 is the largest 32-bit int, and 16384 the
    // largest side of a size. "-5" is taken as a value here because it follows an option that
    // needs one. Positionals fill in the order they were added, so the second word lands in
    // "output".
    const Case cases[] = {
        {{"--frame", "-5"}, "frame", -5},
        {{"-f", "2147483647"}, "frame", 2147483647},
        {{"--size", "10x20"}, "size", QSize(10, 20)},
        {{"--size", "16384x1"}, "size", QSize(16384, 1)},
        {{"-q", "-q"}, "quiet", true},
        {{"--pair", "1", "2"}, "pair", QVariantList{1, 2}},
        {{"in.json"}, "file", "in.json"},
        {{"in.json", "out.json"}, "output", "out.json"},
    };
    for ( const auto& test : cases )
    {
        Outcome result = run(parser, test.words);
        // Names the failing command line, since the checks below are the same for each case.
        SCOPED_TRACE(test.words.join(' ').toStdString());
        EXPECT_FALSE(result.result.exit_requested);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.result.values.value(test.slug), test.value);
        EXPECT_TRUE(result.result.given.contains(test.slug));
    }

    // A repeated flag is no error and appears once in the set.
    Outcome quiet = run(parser, {"-q", "-q"});
    EXPECT_EQ(quiet.result.flags, QSet<QString>{"quiet"});
    // Options never given keep their defaults; positionals never given are absent.
    EXPECT_EQ(quiet.result.values.value("frame"), 0);
    EXPECT_FALSE(quiet.result.given.contains("frame"));
    EXPECT_FALSE(quiet.result.values.contains("file"));
}

TEST(CliParser, ErrorsStopWithExitCodeOne)
{
    Parser parser = make_parser();
    struct Case
    {
        QStringList words;
        std::string message;
    };
    // Sizes fail in two ways. A side that is not a number, or a wrong count of sides, gets the
    // short message; two numbers with one outside 1 to 16384 get the range as well. "0x20" is
    // therefore 0 by 20, not a hexadecimal number. Further down, "--frame=5" and "-qf" show that
    // values are not split off at "=" and short flags are not bundled, and "-5" without an option
    // before it is looked up as an option.
    const Case cases[] = {
        {{"--frame", "2147483648"}, "2147483648 is not a valid value for --frame\n"},
        {{"--frame", "ten"}, "ten is not a valid value for --frame\n"},
        {{"--size", "10X20"}, "10X20 is not a valid value for --size\n"},
        {{"--size", "10x20x30"}, "10x20x30 is not a valid value for --size\n"},
        {{"--size", "x20"}, "x20 is not a valid value for --size\n"},
        {{"--size", "abcx20"}, "abcx20 is not a valid value for --size\n"},
        {{"--size", "0x20"},
         "0x20 is not a valid value for --size: each side must be from 1 to 16384\n"},
        {{"--size", "10x-20"},
         "10x-20 is not a valid value for --size: each side must be from 1 to 16384\n"},
        {{"--size", "16385x20"},
         "16385x20 is not a valid value for --size: each side must be from 1 to 16384\n"},
        {{"--frame=5"}, "Unknown argument --frame=5\n"},
        {{"-5"}, "Unknown argument -5\n"},
        {{"-qf"}, "Unknown argument -qf\n"},
        {{"--frame"}, "Not enough arguments for --frame: needs 1, has 0\n"},
        {{"--pair", "1"}, "Not enough arguments for --pair: needs 2, has 1\n"},
        {{"a", "b", "c"}, "Too many arguments\n"},
    };
    for ( const auto& test : cases )
    {
        Outcome result = run(parser, test.words);
        SCOPED_TRACE(test.words.join(' ').toStdString());
        EXPECT_TRUE(result.result.exit_requested);
        EXPECT_EQ(result.result.exit_code, 1);
        EXPECT_EQ(result.err, test.message);
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliParser, HelpAndVersionGoToStandardOutput)
{
    Parser parser = make_parser();
    // The usage line names the running test program, not the "kelvane" that run() puts in front of
    // the words.
    std::string program = QCoreApplication::arguments().value(0).toStdString();
    // The longest names column, "--frame, -f <frame>", is 19 characters wide. With two spaces
    // before it and one after, descriptions start after 22 columns, and wrapped lines are indented
    // by as much.
    std::string help =
        "Usage: " + program +
        " [options] file output\n"
        "\n"
        "Renders animations\n"
        "\n"
        "Options:\n"
        "  --help, -h          Show this help and exit\n"
        "\n"
        "  --version, -v       Show the version and exit\n"
        "\n"
        "  --frame, -f <frame> Frame to render, counted from the start of the animation;\n"
        "                      negative values count back from the end of it\n"
        "\n"
        "  --size <size>       Size of the output\n"
        "                      in pixels\n"
        "\n"
        "  --quiet, -q\n"
        "\n"
        "  --pair <pair>...    Two numbers\n"
        "\n"
        "\n"
        "Input:\n"
        "  file <file>         File to open\n"
        "\n"
        "  output <output>     File to write\n"
        "\n";
    EXPECT_EQ(parser.help_text().toStdString(), help);

    // Help ends the parse where it stands: the unknown "--bogus" after it is not reported, and the
    // exit code is 0. The printed text has one more line break than help_text().
    Outcome shown = run(parser, {"in.json", "--help", "--bogus"});
    EXPECT_EQ(shown.out, help + "\n");
    EXPECT_EQ(shown.err, "");
    EXPECT_TRUE(shown.result.exit_requested);
    EXPECT_EQ(shown.result.exit_code, 0);

    Outcome version = run(parser, {"-v"});
    EXPECT_EQ(version.out,
              (QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion())
                      .toStdString() +
                  "\n\n");
    EXPECT_EQ(version.result.exit_code, 0);
    EXPECT_TRUE(version.result.exit_requested);
}

TEST(CliParser, PositionalsOnlyAndUnmatchableOptions)
{
    Parser parser("Tool");
    parser.add_argument({{"input"}, "In"});
    // A single dash-less name taking no value is an option no word can name.
    parser.add_argument({{"never"}, "Never matched", Argument::Text, "x", "", "", 0});
    // A dash-less name alone does not make a positional; it must take a value too. "input" does,
    // "never" with its count of 0 does not.
    EXPECT_EQ(parser.options.size(), 1u);
    EXPECT_EQ(parser.positionals.size(), 1u);
    std::string program = QCoreApplication::arguments().value(0).toStdString();
    EXPECT_TRUE(parser.help_text().startsWith(
        QString::fromStdString("Usage: " + program + " [options] input\n\n")));

    Parser bare("Tool");
    bare.add_argument({{"input"}, "In"});
    // Without options the usage line has no "[options]", yet a positional added before any group
    // is still listed under the "Options:" heading.
    EXPECT_EQ(bare.help_text().toStdString(),
              "Usage: " + program + " input\n\nTool\n\nOptions:\n  input <input> In\n\n");

    // A word with a leading dash is not taken for the free positional, even in a parser without
    // options.
    Outcome unknown = run(bare, {"-x"});
    EXPECT_EQ(unknown.err, "Unknown argument -x\n");
}

TEST(CliParser, SlugsAndHelpNames)
{
    // The longest name gives the slug although it is neither first nor last, and its leading
    // dashes are dropped. Names made of dashes alone leave nothing.
    EXPECT_EQ(Argument::get_slug({"-e", "--export-format", "--export"}), "export-format");
    EXPECT_EQ(Argument::get_slug({"--", "-"}), "");
    EXPECT_EQ(Argument::get_slug({}), "");
    // Built with the full parameter list, the option shows a placeholder even with a count of 0;
    // the one from typed() shows none in the help above.
    Argument help({"--help", "-h"}, "", Argument::Help, {}, "", "", 0);
    EXPECT_EQ(help.help_text_name(), "--help, -h <help>");
}

TEST(CliParser, WrappingKeepsAWordLeftAlone)
{
    // A narrow description column: the last word, one character long, gets a line of its own.
    std::string names_column = "-a" + std::string(68, ' ');
    // With "f" on the first line it would be 2 + 70 + 1 + 7 = 80 columns wide, one more than the
    // 79-column line that the help test expects to stay whole.
    EXPECT_EQ(Parser::wrap_text("-a", 70, "abcde f").toStdString(),
              "  " + names_column + " abcde\n  " + std::string(70, ' ') + " f\n");
    // An empty description leaves no padding behind the names.
    EXPECT_EQ(Parser::wrap_text("-a", 70, "").toStdString(), "  -a\n");
}
