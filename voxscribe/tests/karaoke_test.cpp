// The karaoke script with hostile text: a grammar makes the tiny model "recognise" a text full
// of shell and filter syntax, the script runs under bash with a stand-in for the video
// program, and the filter chain it hands over is parsed by the filter library itself.
#include <gtest/gtest.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <regex>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;

const char* k_font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
// Every kind of syntax the text passes through: shell, filter chain, filter options, drawtext.
const std::string k_spoken = "it's \"$(touch pwned)\" `touch pwned` %{pts} a:b;c,d[e]\\f";

// Treats NUL as a terminator, not a separator: "a\0\0" gives "a" and an empty string, so empty
// arguments keep their place. Bytes after the last NUL are dropped.
std::vector<std::string> split_nul(const std::string& data)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for ( std::size_t end; (end = data.find('\0', start)) != std::string::npos; start = end + 1 )
    {
        out.push_back(data.substr(start, end - start));
    }
    return out;
}

// Quotes the text as a grammar literal. Only the double quote and the backslash need escaping
// there, so a"b becomes "a\"b".
std::string gbnf_literal(const std::string& text)
{
    std::string out = "\"";
    for ( char c : text )
    {
        if ( c == '"' || c == '\\' )
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Gives the value the text option should hold once the filter chain has been parsed. Backslash and
// percent keep a backslash at that stage because drawtext expands the text again when drawing:
// %{pts} must be stored as \%{pts} to appear literally.
std::string drawtext_escaped(std::string text)
{
    std::string out;
    for ( char c : text )
    {
        if ( c == '\\' || c == '%' )
            out += '\\';
        out += c;
    }
    return out;
}

struct drawtext_options
{
    std::string text, fontfile, fontcolor, textfile;
};

// Parses the chain with the filter library and reads back every drawtext filter's options.
std::vector<drawtext_options> parse_chain(const std::string& chain)
{
    std::vector<drawtext_options> out;
    AVFilterGraph* graph = avfilter_graph_alloc();
    // The chain needs an input and an output to form a complete graph, so a colour source goes in
    // front and a null sink behind. The graph is only parsed, never configured or run, so no frame
    // is drawn.
    const std::string description = "color=size=1200x120:duration=1," + chain + ",nullsink";
    int rc = avfilter_graph_parse_ptr(graph, description.c_str(), nullptr, nullptr, nullptr);
    EXPECT_GE(rc, 0) << "the filter library rejected the chain";
    for ( unsigned i = 0; rc >= 0 && i < graph->nb_filters; ++i )
    {
        AVFilterContext* f = graph->filters[i];
        if ( std::string(f->filter->name) != "drawtext" )
            continue;
        drawtext_options o;
        for ( auto [name, field] : {std::pair{"text", &o.text},
                                    {"fontfile", &o.fontfile},
                                    {"fontcolor", &o.fontcolor},
                                    {"textfile", &o.textfile}} )
        {
            uint8_t* value = nullptr;
            // The options belong to the filter's private context, which is a child of the filter
            // context, hence the search flag. The library returns an allocated string, which is
            // copied here and freed below.
            if ( av_opt_get(f, name, AV_OPT_SEARCH_CHILDREN, &value) >= 0 && value )
                *field = (const char*)value;
            av_free(value);
        }
        out.push_back(o);
    }
    // Frees the filters along with the graph, which is why the options were copied into strings
    // first.
    avfilter_graph_free(&graph);
    return out;
}

TEST(VoxscribeKaraoke, HostileTextAndNamesCannotChangeWhatTheScriptRuns)
{
    scratch_folder dir;
    fs::create_directories(dir / "font's:dir");
    const fs::path font = dir / "font's:dir" / "mono $x.ttf";
    fs::copy_file(k_font, font);
    // The file name carries its own quotes and command substitution, because it reaches the script
    // as an argument and in the messages it prints.
    const std::string input = "talk's $(touch pwned) \"q\".wav";
    fs::copy_file(mono_speech(), dir / input);
    write_file(dir / "spoken.gbnf", "root ::= " + gbnf_literal(k_spoken) + "\n");

    std::vector<std::string> args = base_args(text_model());
    args.insert(args.end(), {"-bo", "1", "-bs", "1", "--grammar", "spoken.gbnf", "--grammar-rule",
                             "root", "-owts", "-fp", font.string(), "-of", "out", input});
    run_result r = run_voxscribe(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Stops the test if the hostile text was not recognised, since the later checks would then
    // pass without having tried it.
    ASSERT_TRUE(r.out.find(k_spoken) != std::string::npos)
        << "the grammar did not lead the decoding: " << r.out;
    EXPECT_TRUE(
        r.err.find(
            "output_wts: saving output to 'out.wts'\noutput_wts: run 'source out.wts' to generate "
            "karaoke video\n") != std::string::npos)
        << r.err;

    const std::string script = read_file(dir / "out.wts");
    // The shebang has 11 characters and the two line breaks make 13.
    EXPECT_EQ(script.substr(0, 13), "#!/bin/bash\n\n");
    // A shell function takes the place of the video program, and sourcing the script in the same
    // shell makes it call that function. Each argument is written with a NUL after it, a byte no
    // argument can contain, so spaces, quotes and line breaks cannot blur where one ends.
    run_result ran =
        run_bash(dir.path(), "dezadi() { printf '%s\\0' \"$@\" > args.bin; }\nsource out.wts\n");
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The shell runs in this folder, so a command substitution that got through would leave its
    // file here.
    EXPECT_FALSE(fs::exists(dir / "pwned")) << "the script ran a command from the text";
    const std::string video = input + ".mp4";
    EXPECT_EQ(ran.out, "Your video has been saved to " + video + "\n  reeler " + video + "\n");

    const std::vector<std::string> argv = split_nul(read_file(dir / "args.bin"));
    ASSERT_EQ(argv.size(), 14u);
    EXPECT_EQ(argv[0], "-i");
    EXPECT_EQ(argv[1], input);
    EXPECT_TRUE(std::regex_match(
        argv[5], std::regex(R"(color=size=1200x120:duration=[0-9.]+:rate=25:color=black)")))
        << argv[5];
    EXPECT_EQ(argv[6], "-vf");
    EXPECT_EQ(argv[13], video);

    // Argument 7 follows -vf and is the whole filter chain, exactly as the shell passed it on
    // after its own quoting was removed.
    const std::vector<drawtext_options> filters = parse_chain(argv[7]);
    ASSERT_GE(filters.size(), 4u);
    EXPECT_EQ(filters.size() % 2, 0u); // placeholder, background, then a pair per token
    std::string spoken_as_shown = k_spoken;
    // The script shows the apostrophe as the typographic one, U+2019, whose UTF-8 bytes are E2 80
    // 99. The spoken text has just one, so a single replacement is enough.
    spoken_as_shown.replace(spoken_as_shown.find('\''), 1, "\xE2\x80\x99");
    EXPECT_EQ(filters[0].text, "");
    EXPECT_EQ(filters[1].text, drawtext_escaped("> " + spoken_as_shown));
    // Colons and quotes in the text or font path could end one option and begin another. An intact
    // font path and an empty textfile in every filter show that this did not happen.
    for ( std::size_t i = 0; i < filters.size(); ++i )
    {
        EXPECT_EQ(filters[i].fontfile, font.string());
        EXPECT_EQ(filters[i].textfile, "");
    }
    // The first two filters were checked above, so pairs start at index 2. The first of each pair
    // shows text with a bar in it, and the second holds only spaces and underscores.
    for ( std::size_t i = 2; i < filters.size(); i += 2 )
    {
        EXPECT_EQ(filters[i].text.substr(0, 2), "> ");
        EXPECT_NE(filters[i].text.find('|'), std::string::npos) << filters[i].text;
        EXPECT_EQ(filters[i + 1].text.find_first_not_of(" _"), std::string::npos)
            << filters[i + 1].text;
    }
}

// Without -fp the script draws with a font that exists on this machine.
TEST(VoxscribeKaraoke, WithoutAFontPathTheDefaultFontExists)
{
    scratch_folder dir;
    std::vector<std::string> args = base_args();
    args.insert(args.end(), {"-np", "-owts", "-of", "out", mono_speech()});
    run_result r = run_voxscribe(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    run_result ran =
        run_bash(dir.path(), "dezadi() { printf '%s\\0' \"$@\" > args.bin; }\nsource out.wts\n");
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> argv = split_nul(read_file(dir / "args.bin"));
    ASSERT_EQ(argv.size(), 14u);
    const std::vector<drawtext_options> filters = parse_chain(argv[7]);
    ASSERT_GE(filters.size(), 1u);
    // The script was written without being told a font, so the path read back from the chain is
    // the program's own choice.
    for ( const drawtext_options& f : filters )
        EXPECT_TRUE(fs::is_regular_file(f.fontfile)) << f.fontfile;
}

// A font that is not there fails the run at once, before any transcription, and leaves an
// earlier script alone.
TEST(VoxscribeKaraoke, AMissingFontFailsAndLeavesAnEarlierScriptAlone)
{
    scratch_folder dir;
    // Known content at the output path shows afterwards whether the failed run opened or replaced
    // the script.
    write_file(dir / "out.wts", "earlier script\n");
    std::vector<std::string> args = base_args();
    args.insert(args.end(),
                {"-np", "-owts", "-fp", "/no/such/font.ttf", "-of", "out", mono_speech()});
    run_result r = run_voxscribe(dir.path(), args);
    EXPECT_EQ(r.status, 1);
    // The whole error output is compared, so any further message, before or after this one, fails
    // the test.
    EXPECT_EQ(r.err, "error: font not found at '/no/such/font.ttf', please specify a monospace "
                     "font with -fp\n");
    EXPECT_EQ(read_file(dir / "out.wts"), "earlier script\n");
}

} // namespace
