// The command line of voxscribe through the real program: usage text, option errors,
// response files, input checks and exit statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "program_runner.hpp"

namespace {

// Fills in the expected usage text kept in usage.txt. The values in it are those of a run given
// only "-t 4", so a test that compares against it has to pass the same thread count and leave the
// other printed settings at their defaults.
std::string expected_usage()
{
    std::string text = read_file(std::string(KV_TEST_DATA_DIR) + "/usage.txt");
    const std::string program = VOXSCRIBE_PROGRAM;
    // Each pass searches again from the start of the text, so the loop ends only because the
    // program's path does not itself hold the placeholder. The 7 is the length of PROGRAM, as the
    // 12 below is that of DEFAULT_FONT; a renamed placeholder needs its length changed too.
    for ( std::size_t pos; (pos = text.find("PROGRAM")) != std::string::npos; )
        text.replace(pos, 7, program);
    const std::string font = VOXSCRIBE_DEFAULT_FONT;
    for ( std::size_t pos; (pos = text.find("DEFAULT_FONT")) != std::string::npos; )
        text.replace(pos, 12, font);
    return text;
}

// An empty part is found in every text, so a check built on this proves something only with a
// non-empty message.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// GoogleTest builds a new fixture object for each test, so dir is constructed anew and no test
// depends on the files of another. Runs are given dir.path(), and relative names on their command
// lines are then looked up under dir.
class VoxscribeCli : public ::testing::Test
{
protected:
    scratch_folder dir;
};

// Options take effect in the order they are read, and help ends the run where it stands, so the
// usage shows what came before it. The text goes to the standard error stream, leaving standard
// output empty.
TEST_F(VoxscribeCli, HelpPrintsTheUsageWithTheValuesParsedSoFar)
{
    for ( const char* help : {"-h", "--help"} )
    {
        // The default thread count is set by the constructor of whisper_params and may differ
        // between machines; fixing it at 4 is what lets the whole text be compared.
        run_result r = run_voxscribe(dir.path(), {"-t", "4", help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, expected_usage());
        EXPECT_EQ(r.out, "");
    }
    run_result r = run_voxscribe(dir.path(),
                                 {"-t", "7", "-ng", "-l", "DE", "--grammar-penalty", "2.25", "-h"});
    EXPECT_TRUE(contains(r.err, "  -t N,      --threads N         [7      ] number of threads"))
        << r.err;
    // The setting is stored as use_gpu, true by default, while this column shows its opposite: it
    // reads true once -ng has been given.
    EXPECT_TRUE(contains(r.err, "  -ng,       --no-gpu            [true   ] disable GPU")) << r.err;
    // DE is printed as de: the language is lowered in case before it is shown.
    EXPECT_TRUE(contains(r.err, "  -l LANG,   --language LANG     [de     ] spoken")) << r.err;
    // The column keeps one decimal. 2.25 is held exactly in binary, so it is a true tie and rounds
    // to the even digit, giving 2.2 and not 2.3.
    EXPECT_TRUE(contains(r.err, "  --grammar-penalty N            [2.2    ] scales")) << r.err;
}

TEST_F(VoxscribeCli, OptionErrorsEndWithTheirMessages)
{
    struct error_case
    {
        std::vector<std::string> args;
        std::string message;
        // True when the complete usage text must follow the message.
        bool usage;
        int status;
    };
    // Cases that end in the usage text begin with "-t 4", so that its threads column matches
    // expected_usage. The 14-digit count does not fit an int, so it is reported as an invalid
    // number and not as one out of range. A missing input is reported and dropped, which leaves no
    // input and brings the second message.
    const std::vector<error_case> cases = {
        {{"-t", "4", "--bogus"}, "error: unknown argument: --bogus\n", true, 2},
        {{"-t"}, "error: argument -t requires value\n", false, 2},
        {{"-t", "4", "-m"}, "error: argument -m requires value\n", false, 2},
        // No prefixes, no "=" forms and no grouped short options.
        {{"-t", "4", "--thread", "2"}, "error: unknown argument: --thread\n", true, 2},
        {{"-t", "4", "--threads=2"}, "error: unknown argument: --threads=2\n", true, 2},
        {{"-t", "4", "-otxtovtt"}, "error: unknown argument: -otxtovtt\n", true, 2},
        {{"-t", "four"}, "error: invalid number 'four' for argument -t\n", false, 2},
        {{"-p", "99999999999999"},
         "error: invalid number '99999999999999' for argument -p\n",
         false,
         2},
        {{"-t", "4"}, "error: no input files specified\n", true, 2},
        {{"-t", "4", "missing.wav"},
         "error: input file not found 'missing.wav'\nerror: no input files specified\n",
         true,
         2},
    };
    for ( const error_case& c : cases )
    {
        run_result r = run_voxscribe(dir.path(), c.args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.status, c.status);
        // The whole error stream is compared, so an extra line fails the case as much as a missing
        // one.
        EXPECT_EQ(r.err, c.message + (c.usage ? expected_usage() : ""));
    }
}

// These command lines name no model, and a model that cannot be loaded ends a run with status 3.
// Status 2 therefore also shows that the checks come before the model is loaded.
TEST_F(VoxscribeCli, ChecksAfterParsingRefuseBadCombinations)
{
    const std::string wav = mono_speech();
    struct check_case
    {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<check_case> cases = {
        {{"-t", "4", "-l", "xx", wav}, "error: unknown language 'xx'\n"},
        {{"-t", "4", "-di", "-tdrz", wav}, "error: cannot use both --diarize and --tinydiarize\n"},
    };
    for ( const check_case& c : cases )
    {
        run_result r = run_voxscribe(dir.path(), c.args);
        EXPECT_EQ(r.status, 2);
        // The message ends its own line and the usage text opens with an empty one, hence the
        // second line break before "usage: ".
        EXPECT_TRUE(contains(r.err, c.message + "\nusage: ")) << r.err;
    }
    // An unclosed group is not a valid expression. Only the start of the error is compared, which
    // leaves the explanation after the colon free; rfind with position 0 can match nowhere but at
    // the start.
    run_result r = run_voxscribe(dir.path(), {"--suppress-regex", "(", wav});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.rfind("error: invalid regular expression '(': ", 0) == 0) << r.err;
}

// Counts and times the speech library cannot work with (a thread pool past its limit, a state
// per processor, negative stretches of audio) are refused as they are read, before any model
// is loaded and before anything is written.
TEST_F(VoxscribeCli, NumbersOutsideTheirRangeAreRefusedAsTheyAreRead)
{
    const std::string wav = mono_speech();
    // Each pair holds an option with its value and the one line it must produce. The message
    // repeats the spelling that was typed, -t or --threads.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-t", "0"}, "error: argument -t must be between 1 and 256 (got 0)\n"},
        {{"--threads", "100000"},
         "error: argument --threads must be between 1 and 256 (got 100000)\n"},
        {{"-p", "-2"}, "error: argument -p must be between 1 and 16 (got -2)\n"},
        {{"-p", "100000"}, "error: argument -p must be between 1 and 16 (got 100000)\n"},
        {{"-ot", "-50"}, "error: argument -ot must be at least 0 (got -50)\n"},
        {{"-d", "-5"}, "error: argument -d must be at least 0 (got -5)\n"},
        {{"-ac", "100000"}, "error: argument -ac must be between 0 and 1500 (got 100000)\n"},
    };
    for ( const auto& [option, message] : cases )
    {
        std::vector<std::string> args = base_args();
        args.insert(args.end(), option.begin(), option.end());
        // The rest of the command line is complete and asks for out.txt, so a value that slipped
        // through would leave that file behind. Without this, its absence below would prove
        // nothing.
        args.insert(args.end(), {"-otxt", "-of", "out", wav});
        // A refusal comes at once; the values it stops would abort, hang or run for hours.
        run_result r = run_voxscribe(dir.path(), args, "", 30);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, message);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.txt")) << message;
    }
    // The smallest counts transcribe; the largest are taken.
    std::vector<std::string> args = base_args();
    args.insert(args.end(), {"-t", "1", "-p", "1", "-ot", "0", "-d", "0", "-ac", "1500", "-otxt",
                             "-of", "out", wav});
    run_result r = run_voxscribe(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "out.txt"));
    // The upper limits are only parsed and printed: -h ends the run before 256 threads or 16
    // decoding states are made. It has to stand last for the values to show.
    r = run_voxscribe(dir.path(), {"-t", "256", "-p", "16", "-ac", "1500", "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.err, "  -t N,      --threads N         [256    ] ")) << r.err;
    EXPECT_TRUE(contains(r.err, "  -p N,      --processors N      [16     ] ")) << r.err;
    EXPECT_TRUE(contains(r.err, "  -ac N,     --audio-ctx N       [1500   ] ")) << r.err;
}

TEST_F(VoxscribeCli, ModelAndPresetFailuresEndWithStatusThree)
{
    write_file(dir / "empty.bin", "");
    write_file(dir / "junk.bin", std::string(4000, 'x'));
    // Holds the whole model here; the two files below are cut from it, one at half its size and
    // one after 60 bytes.
    std::string truncated = read_file(tiny_model());
    write_file(dir / "truncated.bin", truncated.substr(0, truncated.size() / 2));
    write_file(dir / "header-only.bin", truncated.substr(0, 60));
    // Weight types the library does not know: the check must refuse them before it loads.
    const std::string whole = read_file(tiny_model());
    for ( const std::int32_t ftype : {5, 6, 1004, -1} )
    {
        std::string model = whole;
        // Overwrites the four bytes at offset 44, where the model file keeps its weight type, and
        // leaves the size and all other bytes as they were. Whatever is refused is then refused
        // for the type alone.
        std::memcpy(&model[44], &ftype, sizeof ftype);
        write_file(dir / ("ftype" + std::to_string(ftype) + ".bin"), model);
    }
    // The ftype names must match those built in the loop above, where -1 gives "ftype-1.bin". A
    // misspelt name would still pass, since a file that does not exist also ends with status 3 and
    // the same message.
    for ( const char* model :
          {"nothing-here.bin", "empty.bin", "junk.bin", "truncated.bin", "header-only.bin",
           "ftype5.bin", "ftype6.bin", "ftype1004.bin", "ftype-1.bin"} )
    {
        run_result r = run_voxscribe(dir.path(), {"-m", model, mono_speech()});
        EXPECT_EQ(r.status, 3) << model;
        EXPECT_TRUE(contains(r.err, "error: failed to initialize whisper context\n"))
            << model << r.err;
    }
    run_result r = run_voxscribe(dir.path(), {"-m", tiny_model(), "-dtw", "huge", mono_speech()});
    EXPECT_EQ(r.status, 3);
    // An unknown preset name gives this single line, without the message about the context that
    // follows when a known preset does not suit the model.
    EXPECT_EQ(r.err, "error: unknown DTW preset 'huge'\n");
    // A preset naming attention heads the model lacks is refused before the library loads it.
    r = run_voxscribe(dir.path(), {"-m", tiny_model(), "-dtw", "tiny", mono_speech()});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(contains(
        r.err, "error: DTW preset 'tiny' needs a model with 4 text layers of 6 heads or more; "
               "this one has 1 of 4\nerror: failed to initialize whisper context\n"))
        << r.err;
}

TEST_F(VoxscribeCli, ResponseFileLinesAreArgumentsTakenVerbatim)
{
    // One argument per line: the space in "from rsp" stays inside the output base, giving 'from
    // rsp.txt'. The line break that ends the file adds no empty argument. With -np the saving line
    // is all that is left on the error stream.
    write_file(dir / "good.rsp",
               "-m\n" + tiny_model() + "\n-nf\n-np\n-otxt\n-of\nfrom rsp\n" + mono_speech() + "\n");
    run_result r = run_voxscribe(dir.path(), {"@good.rsp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "output_txt: saving output to 'from rsp.txt'\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "from rsp.txt"));

    // The line is not split at its space, so option and path form one argument, which matches no
    // option.
    write_file(dir / "joined.rsp", "-m " + tiny_model() + "\n");
    r = run_voxscribe(dir.path(), {"@joined.rsp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.rfind("error: unknown argument: -m " + tiny_model() + "\n", 0) == 0) << r.err;

    // Read as three arguments, "-t", "4" and an empty one from the blank line. The empty one is
    // taken for the name of an input, which is then not found.
    write_file(dir / "blank.rsp", "-t\n4\n\n");
    r = run_voxscribe(dir.path(), {"@blank.rsp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(
        r.err.rfind("error: input file not found ''\nerror: no input files specified\n", 0) == 0);

    // "." is a folder, and is reported as not found just like a name that does not exist. The
    // status is 1 here, not the 2 of a bad option.
    for ( const char* absent : {"absent.rsp", "."} )
    {
        r = run_voxscribe(dir.path(), {std::string("@") + absent});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("error: response file '") + absent + "' not found\n");
    }

    // Only a lone argument is a response file.
    r = run_voxscribe(dir.path(), {"-t", "4", "@good.rsp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.rfind("error: input file not found '@good.rsp'\n", 0) == 0);
}

TEST_F(VoxscribeCli, UnreadableAudioIsReportedAndTheRunGoesOn)
{
    write_file(dir / "text.wav", "this is not audio");
    write_file(dir / "empty.wav", "");
    std::string wav = read_file(mono_speech());
    // Thirty bytes end inside the WAV header, before any sample.
    write_file(dir / "header.wav", wav.substr(0, 30));
    struct refusal
    {
        std::string file;
        // The line of the WAV reader giving the reason; the program's own line naming the file
        // must follow it directly.
        std::string message;
    };
    const std::vector<refusal> refusals = {
        {"text.wav", "error: failed to open 'text.wav' as WAV file\n"},
        {"empty.wav", "error: failed to open 'empty.wav' as WAV file\n"},
        {"header.wav", "error: failed to open 'header.wav' as WAV file\n"},
        {test_data("speech-44k.wav"),
         "read_wav: WAV file '" + test_data("speech-44k.wav") + "' must be 16 kHz\n"},
        {test_data("speech-8bit.wav"),
         "read_wav: WAV file '" + test_data("speech-8bit.wav") + "' must be 16-bit\n"},
        {test_data("speech-float.wav"),
         "read_wav: WAV file '" + test_data("speech-float.wav") + "' must be 16-bit\n"},
        {test_data("speech-3ch.wav"),
         "read_wav: WAV file '" + test_data("speech-3ch.wav") + "' must be mono or stereo\n"},
    };
    std::vector<std::string> args = base_args();
    args.insert(args.end(), {"-np", "-otxt", "-of", "first"});
    for ( const refusal& r : refusals )
        args.push_back(r.file);
    args.push_back(mono_speech());
    // With "first" above there are eight bases for eight inputs: the seven refused files take
    // first and a to f, and the speech file takes last. These files exist but cannot be used, so
    // they keep their places; if they were dropped from the list, the speech file would be written
    // to first.txt. Options after the inputs count as well.
    args.insert(args.end(), {"-of", "a", "-of", "b", "-of", "c", "-of", "d", "-of", "e", "-of", "f",
                             "-of", "last"});
    run_result r = run_voxscribe(dir.path(), args);
    // The speech file is transcribed, and the run still fails for the others.
    EXPECT_EQ(r.status, 1);
    for ( const refusal& ref : refusals )
    {
        EXPECT_TRUE(
            contains(r.err, ref.message + "error: failed to read WAV file '" + ref.file + "'\n"))
            << ref.message << r.err;
    }
    // Output bases pair with inputs by position: the speech file is the eighth input.
    EXPECT_TRUE(std::filesystem::exists(dir / "last.txt"));

    // Diarization needs two channels.
    r = run_voxscribe(dir.path(), {"-m", tiny_model(), "-np", "-di", mono_speech()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "read_wav: WAV file '" + mono_speech() + "' must be stereo for diarization\n" +
                         "error: failed to read WAV file '" + mono_speech() + "'\n");
}

// Whole runs whose options reach past the audio, or whose transcript cannot be written.
TEST_F(VoxscribeCli, RunsStayWithinTheAudioAndFailWhenATranscriptIsNotWritten)
{
    // Keeps the first 2.5 seconds. It is an ASSERT because every run below reads short.wav.
    ASSERT_EQ(run_bash(dir.path(), "sox '" + mono_speech() + "' short.wav trim 0 2.5").status, 0);
    std::vector<std::string> plain_args = base_args();
    plain_args.insert(plain_args.end(), {"-np", "-osrt", "-of", "plain", "short.wav"});
    ASSERT_EQ(run_voxscribe(dir.path(), plain_args).status, 0);
    // The reference for the first case below, which asks for 35 seconds of a 2.5 second file and
    // must give the same subtitles.
    const std::string plain = read_file(dir / "plain.srt");
    ASSERT_FALSE(plain.empty());

    struct run_case
    {
        const char* name;
        std::vector<std::string> args;
        int status;
        // Called with the finished run once its status has been compared. The first check holds
        // dir and plain by reference, which is sound because the cases do not outlive the test.
        std::function<void(const run_result&)> check;
    };
    const std::vector<run_case> cases = {
        // The library would go on decoding silence for the 35 s asked for, adding empty cues
        // at the end of the audio.
        {"duration beyond the audio",
         {"-np", "-d", "35000", "-osrt", "-of", "long"},
         0,
         [&](const run_result&) { EXPECT_EQ(read_file(dir / "long.srt"), plain); }},
        // Its window moves on by the last time stamp decoded, past the end of the audio.
        {"progress on audio shorter than a window",
         {"-np", "-nt", "-pp"},
         0,
         [](const run_result& r) {
             // The optional minus sign lets a negative percentage be matched and fail the lower
             // bound; without it such a report would be passed over.
             const std::regex line("progress = *(-?[0-9]+)%");
             int reports = 0;
             for ( std::sregex_iterator m(r.err.begin(), r.err.end(), line), end; m != end; ++m )
             {
                 EXPECT_LE(std::stoi((*m)[1]), 100) << (*m)[0];
                 EXPECT_GE(std::stoi((*m)[1]), 0) << (*m)[0];
                 ++reports;
             }
             // With no report at all the loop above would check nothing and still pass.
             EXPECT_GT(reports, 0) << r.err;
         }},
        {"transcript in a folder that does not exist",
         {"-np", "-otxt", "-of", "/nonexistent/x"},
         1,
         [](const run_result& r) {
             EXPECT_EQ(r.err, "output_txt: failed to open '/nonexistent/x.txt' for writing\n");
         }},
    };
    for ( const run_case& c : cases )
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = base_args();
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("short.wav");
        const run_result r = run_voxscribe(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        c.check(r);
    }
}

// A run with an input it cannot read does the others, then fails naming it.
TEST_F(VoxscribeCli, AnUnreadInputFailsTheRunAfterTheOthers)
{
    // Without -of the transcript is named after the input, good.wav.txt beside it. Working on
    // copies keeps it in the scratch folder.
    std::filesystem::copy_file(mono_speech(), dir / "good.wav");
    std::filesystem::copy_file(test_data("speech-float.wav"), dir / "bad.wav");
    // The first file exists but holds samples of a kind the reader refuses; the second is not
    // there at all. They fail at different stages and must end the same way.
    for ( const char* bad : {"bad.wav", "missing.wav"} )
    {
        SCOPED_TRACE(bad);
        // Clears the transcript of the round before, which would otherwise satisfy the last check.
        // On the first round there is none, and remove accepts that.
        std::filesystem::remove(dir / "good.wav.txt");
        std::vector<std::string> args = base_args();
        args.insert(args.end(), {"-np", "-otxt", "good.wav", bad});
        const run_result r = run_voxscribe(dir.path(), args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.err, std::string("'") + bad + "'")) << r.err;
        EXPECT_FALSE(read_file(dir / "good.wav.txt").empty());
    }
}

// No transcript, of any kind, is written over a file the run reads, over another transcript of
// the run, nor under a name too long to reach the file asked for: the run is refused before
// anything is written.
TEST_F(VoxscribeCli, NoTranscriptReplacesAnInput)
{
    const std::string speech = read_file(mono_speech());
    const std::string model = read_file(tiny_model());
    std::string long_base;
    // Stops at 4098 characters, and "new" makes 4101, past the 4096 bytes Linux allows a path.
    // Each part is short and the whole still means "new" in the current folder, so the length
    // alone is at fault.
    while ( long_base.size() <= 4096 )
        long_base += "./";
    long_base += "new";
    struct kind
    {
        const char* option;
        const char* extension;
    };
    // One entry for each value of transcript_kind; a new kind needs its line here to be covered.
    // The extensions must differ, since create_symlink throws when the link already exists.
    const kind kinds[] = {{"-otxt", ".txt"}, {"-ovtt", ".vtt"},    {"-osrt", ".srt"},
                          {"-owts", ".wts"}, {"-ocsv", ".csv"},    {"-oj", ".json"},
                          {"-olrc", ".lrc"}, {"-ls", ".score.txt"}};
    for ( const kind& k : kinds )
    {
        const std::string ext = k.extension;
        // Speech under the transcript's own extension: with "-of in" the input and the transcript
        // are one file by name.
        write_file(dir / ("in" + ext), speech);
        write_file(dir / "s.wav", speech);
        write_file(dir / "t.wav", speech);
        // Here the names differ but the file is the same: the default transcript of s.wav is a
        // link leading back to s.wav. The next link does this for the model, so comparing names
        // alone would miss both.
        std::filesystem::create_symlink("s.wav", dir / ("s.wav" + ext));
        std::filesystem::create_symlink(tiny_model(), dir / ("model" + ext));
        struct run_case
        {
            std::vector<std::string> args;
            std::string message;
        };
        // In the last case "two" and "./two" are two spellings of one file, each meant for a
        // different input.
        const run_case cases[] = {
            {{"-of", "in", "in" + ext}, "Transcript 'in" + ext + "' is the input 'in" + ext + "'"},
            {{"s.wav"}, "Transcript 's.wav" + ext + "' is the input 's.wav'"},
            {{"-of", "model", "s.wav"},
             "Transcript 'model" + ext + "' is the input '" + tiny_model()},
            {{"-of", long_base, "s.wav"}, "Transcript name is too long"},
            {{"-of", "two", "-of", "./two", "s.wav", "t.wav"},
             "Transcript './two" + ext + "' is also the transcript 'two" + ext +
                 "' of this run: not written twice"},
        };
        for ( const run_case& c : cases )
        {
            SCOPED_TRACE(std::string(k.option) + " " + c.args.front().substr(0, 20));
            std::vector<std::string> args = base_args();
            args.insert(args.end(), {"-np", k.option});
            args.insert(args.end(), c.args.begin(), c.args.end());
            const run_result r = run_voxscribe(dir.path(), args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(contains(r.err, "error: " + c.message)) << r.err;
            // The cases of one kind share these files, so each refusal must leave them as they
            // were for the next case too.
            EXPECT_EQ(read_file(dir / ("in" + ext)), speech);
            EXPECT_EQ(read_file(dir / "s.wav"), speech);
            // Replacing the link by a plain file would leave the speech in s.wav intact, so the
            // link is checked by itself.
            EXPECT_TRUE(std::filesystem::is_symlink(dir / ("s.wav" + ext)));
            EXPECT_EQ(read_file(tiny_model()), model);
            // Only the second transcript clashes, yet the first must not be there either: all
            // names are checked before any is written.
            EXPECT_FALSE(std::filesystem::exists(dir / ("two" + ext)));
        }
    }

    // The response file the arguments come from is read by the run too.
    const std::string arguments = "-m\n" + tiny_model() + "\n-np\n-otxt\n-of\nr\ns.wav\n";
    write_file(dir / "r.txt", arguments);
    const run_result r = run_voxscribe(dir.path(), {"@r.txt"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "error: Transcript 'r.txt' is the input 'r.txt'")) << r.err;
    EXPECT_EQ(read_file(dir / "r.txt"), arguments);
}

// A transcript written over one that is there keeps its permissions, and a link to it stays
// a link; nothing is left beside it.
TEST_F(VoxscribeCli, AReplacedTranscriptKeepsItsLinkAndPermissions)
{
    ASSERT_EQ(run_bash(dir.path(), "sox '" + mono_speech() + "' short.wav trim 0 1").status, 0);
    // A folder of its own for the target, so that the count at the end sees any other file left
    // beside the transcript.
    std::filesystem::create_directory(dir / "kept");
    write_file(dir / "kept" / "old.txt", "an old transcript\n");
    // Lets the group read and others do nothing, which differs from the 0644 a new file gets under
    // the common umask of 022.
    std::filesystem::permissions(dir / "kept" / "old.txt", std::filesystem::perms(0640));
    std::filesystem::create_symlink("kept/old.txt", dir / "link.txt");
    std::vector<std::string> args = base_args();
    args.insert(args.end(), {"-np", "-otxt", "-of", "link", "short.wav"});
    const run_result r = run_voxscribe(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    // is_symlink looks at the link itself, while status below follows links; together with the new
    // text in old.txt this shows the writing went through the link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_NE(read_file(dir / "kept" / "old.txt"), "an old transcript\n");
    EXPECT_EQ(std::filesystem::status(dir / "kept" / "old.txt").permissions(),
              std::filesystem::perms(0640));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "kept"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(VoxscribeCli, StandardInputIsReadToItsEnd)
{
    std::vector<std::string> args = base_args();
    // "-" stands for standard input and is also the output base, hence "-.txt". There is no -np,
    // as the messages checked below are wanted.
    args.insert(args.end(), {"-otxt", "-"});
    run_result r = run_voxscribe(dir.path(), args, mono_speech());
    EXPECT_EQ(r.status, 0) << r.err;
    const auto size = std::filesystem::file_size(mono_speech());
    EXPECT_TRUE(contains(r.err, "read_wav: read " + std::to_string(size) + " bytes from stdin\n"))
        << r.err;
    // The header counts as audio too, so a few more samples than the file holds.
    EXPECT_TRUE(contains(r.err, "processing '-' (" + std::to_string(size / 2) + " samples"))
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "-.txt"));

    // Empty input cannot be opened as WAV. The reader's line comes first, then the program's, as
    // for a named file.
    r = run_voxscribe(dir.path(), {"-m", tiny_model(), "-np", "-"}, "/dev/null");
    EXPECT_EQ(r.err,
              "error: failed to open WAV file from stdin\nerror: failed to read WAV file '-'\n");
}

} // namespace
