// No file that dezadi, sondar or reeler writes may be one of the run's inputs: every option
// that names a written file, through the real command lines, with the input itself, a
// symbolic link to it and a name too long to open whole. And the second pass's log is read
// only from a regular file of bounded size.
#include "test_support.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace dezadi_test {
namespace {

namespace fs = std::filesystem;

std::string reeler_binary()
{
    return std::string(KV_BINARY_DIR) + "/bin/reeler";
}

// Runs the program with the environment settings first (through env, which the time limit
// outlives), in folder, standard input from /dev/null.
Result run(const std::vector<std::string>& env, const std::string& program,
           const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<std::string> argv = {"env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(program);
    argv.push_back("-hide_banner");
    argv.insert(argv.end(), args.begin(), args.end());
    return kelvane::test::run_program(argv, {folder, "/dev/null", run_seconds});
}

// Every {in} and {out} in the words replaced.
std::vector<std::string> filled(std::vector<std::string> words, const std::string& in,
                                const std::string& out)
{
    for ( std::string& w : words )
    {
        for ( const auto& [mark, value] : {std::pair{"{in}", in}, std::pair{"{out}", out}} )
            for ( size_t at; (at = w.find(mark)) != std::string::npos; )
                w.replace(at, std::string(mark).size(), value);
    }
    return words;
}

using Words = std::vector<std::string>;

Words operator+(Words a, const Words& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One option that writes a file: the program and its words ({in} the input, {out} the name
// the option is given), what the program appends to that name for the file it writes, the
// media file copied as the input, what the refusal of an input says, the environment (with
// the same marks) and the longest name that is taken whole.
struct WrittenFile
{
    const char* name;
    std::string program;
    Words args;
    std::string suffix = "";
    std::string media_file = "av.mp4";
    const char* refusal = "is the input";
    Words env = {};
    std::size_t longest = 4095;
};

std::vector<WrittenFile> written_files()
{
    const std::string dezadi = dezadi_binary();
    const std::string sondar = sondar_binary();
    const Words in = {"-y", "-i", "{in}"};
    const Words encode = {"-c:v", "mpeg4", "-an", "-f", "null", "-"};
    const char* main_output_refusal = "same as Input #0";
    return {
        {"MainOutput", dezadi, in + Words{"-c", "copy", "-f", "mp4", "{out}"}, "", "av.mp4",
         main_output_refusal},
        {.name = "ImageSequencePicture",
         .program = dezadi,
         .args = in + Words{"-frames:v", "1", "-f", "image2", "{out}-%d.png"},
         .suffix = "-1.png",
         .longest = 1023},
        {"VstatsFile", dezadi, in + Words{"-vstats_file", "{out}"} + encode},
        {"Progress", dezadi, in + Words{"-progress", "{out}"} + encode},
        {"PassLogFile", dezadi, in + Words{"-pass", "1", "-passlogfile", "{out}"} + encode,
         "-0.log"},
        {"PassLogOfLibx264", dezadi,
         in + Words{"-pass", "1", "-passlogfile", "{out}", "-c:v", "libx264", "-an", "-f", "null",
                    "-"},
         "-0.log.mbtree"},
        {"SdpFile", dezadi,
         in +
             Words{"-sdp_file", "{out}", "-c:v", "mpeg4", "-an", "-f", "rtp", "rtp://127.0.0.1:9"}},
        {"StatsEncPre", dezadi, in + Words{"-stats_enc_pre", "{out}"} + encode},
        {"StatsEncPost", dezadi, in + Words{"-stats_enc_post", "{out}"} + encode},
        {"StatsMuxPre", dezadi, in + Words{"-stats_mux_pre", "{out}"} + encode},
        {"DumpAttachment",
         dezadi,
         {"-y", "-dump_attachment:t:0", "{out}", "-i", "{in}", "-f", "null", "-"},
         "",
         "multi.mkv",
         main_output_refusal},
        {.name = "OutputOverAnAttachment",
         .program = dezadi,
         .args = {"-y", "-i", media("av.mp4"), "-attach", "{in}", "-metadata:s:t",
                  "mimetype=font/ttf", "-c", "copy", "-f", "matroska", "{out}"}},
        {.name = "DezadiReport",
         .program = dezadi,
         .args = in + encode,
         .env = {"VARIVEZA=file={out}"}},
        {"SondarOutput", sondar, {"-o", "{out}", "-of", "json", "-show_format", "{in}"}},
        {.name = "SondarReport",
         .program = sondar,
         .args = {"-show_format", "{in}"},
         .env = {"VARIVEZA=file={out}"}},
        {.name = "ReelerReport",
         .program = reeler_binary(),
         .args = {"-nodisp", "-autoexit", "{in}"},
         .env = {"VARIVEZA=file={out}"}},
    };
}

// How the option names the input: the input itself, a symbolic link to it, or a name too long
// to open whole (a cut one would reach the input).
enum class Naming
{
    Input,
    Link,
    TooLong
};

struct Row
{
    WrittenFile file;
    Naming naming;
};

std::vector<Row> rows()
{
    std::vector<Row> all;
    for ( const WrittenFile& f : written_files() )
        for ( Naming n : {Naming::Input, Naming::Link, Naming::TooLong} )
            all.push_back({f, n});
    return all;
}

std::string row_name(const testing::TestParamInfo<Row>& info)
{
    const char* naming[] = {"Input", "Link", "TooLong"};
    return std::string(info.param.file.name) + naming[static_cast<int>(info.param.naming)];
}

class WrittenFileRefused : public testing::TestWithParam<Row>
{};

TEST_P(WrittenFileRefused, NothingWrittenAndTheInputKept)
{
    const WrittenFile& f = GetParam().file;
    const std::string folder = fresh_folder("outputs");
    const std::string ext = fs::path(f.media_file).extension().string();
    // The program writes {out} + suffix: the input carries the suffix, so that this file is it.
    const std::string base = folder + "/in" + ext;
    const std::string input = base + f.suffix;
    fs::copy_file(media(f.media_file), input);
    const std::string before = kelvane::test::slurp(input);
    ASSERT_FALSE(before.empty());

    std::string out = base;
    const char* message = f.refusal;
    if ( GetParam().naming == Naming::Link )
    {
        out = folder + "/link" + ext;
        fs::create_symlink(input, out + f.suffix);
    }
    else if ( GetParam().naming == Naming::TooLong )
    {
        out = folder + "/";
        while ( out.size() <= f.longest )
            out += "./";
        out += "in" + ext;
        message = "name is too long";
    }

    Result r = run(filled(f.env, input, out), f.program, filled(f.args, input, out), folder);
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_LT(r.status, 128) << "ended by a signal (the time limit?)\n" << r.err;
    EXPECT_TRUE(contains(r.err, message)) << r.err;
    EXPECT_EQ(kelvane::test::slurp(input), before) << "the input was changed";
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, WrittenFileRefused, testing::ValuesIn(rows()), row_name);

// Two files of one run that take one place: only one of them would be left, so the run is
// refused before anything is written. Every name is given as the folder holds it or through
// another spelling; an old file there stays as it was.
TEST(TwoFilesOfOneRun, InOnePlaceAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        Words args;
        const char* kept; // a file there before the run, which must stay as it was
    };
    const Words in = {"-y", "-i", media("av.mp4")};
    const Words encode = {"-c:v", "mpeg4", "-an"};
    const Case cases[] = {
        {"TwoOutputs", in + encode + Words{"-t", "0.2", "out.mkv"} + encode + Words{"./out.mkv"},
         nullptr},
        {"TwoOutputsOverAnOldFile", in + encode + Words{"out.mkv"} + encode + Words{"file:out.mkv"},
         "out.mkv"},
        {"StatisticsAndOutput", Words{"-vstats_file", "out.mkv"} + in + encode + Words{"out.mkv"},
         nullptr},
        {"ProgressAndStatistics",
         Words{"-vstats_file", "out.mkv", "-progress", "./out.mkv"} + in + encode +
             Words{"-f", "null", "-"},
         nullptr},
        {"TeeSlaves",
         in + encode + Words{"-map", "0:v", "-f", "tee", "out.mkv|[f=matroska]./out.mkv"}, nullptr},
        {"QuotedTeeSlaves",
         in + encode + Words{"-map", "0:v", "-f", "tee", " 'out.mkv' |[f=matroska]\\./out.mkv"},
         nullptr},
        {"AttachmentAndOutput",
         {"-y", "-dump_attachment:t:0", "out.ttf", "-i", media("multi.mkv"), "-map", "0:v", "-c:v",
          "mpeg4", "-f", "matroska", "out.ttf"},
         nullptr},
    };
    for ( const Case& c : cases )
    {
        const std::string folder = fresh_folder(std::string("twice-") + c.name);
        std::string before;
        if ( c.kept )
        {
            fs::copy_file(media("av.mp4"), folder + "/" + c.kept);
            before = kelvane::test::slurp(folder + "/" + c.kept);
        }
        Result r = run({}, dezadi_binary(), c.args, folder);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "of this run: not written twice")) << c.name << "\n" << r.err;
        if ( c.kept )
            EXPECT_EQ(kelvane::test::slurp(folder + "/" + c.kept), before) << c.name;
        else
            EXPECT_FALSE(fs::exists(folder + "/out.mkv") || fs::exists(folder + "/out.ttf"))
                << c.name;
    }
}

TEST(TwoFilesOfOneRun, ThatTakeNoPlaceOfEachOtherAreWritten)
{
    // Two outputs to the null device, statistics of two streams shared in one file, and an
    // option given again that names its file anew.
    const std::string folder = fresh_folder("twice-none");
    Result r =
        run({}, dezadi_binary(), {"-y",        "-vstats_file",   "v1.log", "-vstats_file", "v.log",
                                  "-i",        media("av.mp4"),  "-c:v",   "mpeg4",        "-c:a",
                                  "aac",       "-stats_enc_pre", "s.txt",  "-f",           "null",
                                  "/dev/null", "-c:v",           "mpeg4",  "-an",          "-f",
                                  "null",      "/dev/null"},
            folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(folder + "/v.log"), 0u);
    EXPECT_GT(fs::file_size(folder + "/s.txt"), 0u);
    EXPECT_FALSE(fs::exists(folder + "/v1.log"));
}

// The pictures an image sequence reads are the run's inputs, whatever name an output reaches
// them by: its own pattern, one picture, a link to one, or a glob that matches them.
TEST(ImageSequenceInput, ItsPicturesAreNeverWrittenOver)
{
    struct Case
    {
        const char* name;
        Words input;
        Words output;
    };
    const Words negate = {"-vf", "negate"};
    const Case cases[] = {
        {"ItsOwnPattern", {"-i", "img%03d.png"}, {"img%03d.png"}},
        {"OnePicture", {"-i", "img%03d.png"}, {"-update", "1", "img002.png"}},
        {"ALinkToOne", {"-i", "img%03d.png"}, {"-update", "1", "link.png"}},
        {"AGlob", {"-pattern_type", "glob", "-i", "img*.png"}, {"-update", "1", "./img003.png"}},
    };
    for ( const Case& c : cases )
    {
        const std::string folder = fresh_folder(std::string("sequence-") + c.name);
        Result made =
            run({}, dezadi_binary(),
                {"-i", media("av.mp4"), "-frames:v", "3", folder + "/img%03d.png"}, folder);
        ASSERT_EQ(made.status, 0) << made.err;
        fs::create_symlink("img001.png", folder + "/link.png");
        std::vector<std::string> before;
        for ( const char* picture : {"/img001.png", "/img002.png", "/img003.png"} )
            before.push_back(kelvane::test::slurp(folder + picture));

        Result r = run({}, dezadi_binary(), Words{"-y"} + c.input + negate + c.output, folder);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "is a picture of the input")) << c.name << "\n" << r.err;
        int i = 0;
        for ( const char* picture : {"/img001.png", "/img002.png", "/img003.png"} )
            EXPECT_EQ(kelvane::test::slurp(folder + picture), before[i++]) << c.name << picture;
    }
}

// The pictures a sequence reads begin with the first one at or after its start number: one
// below it may be written. Its search for the last one steps over a missing number: one past a
// gap may be read, and is not written.
TEST(ImageSequenceInput, PicturesItDoesNotReadMayBeWritten)
{
    struct Case
    {
        const char* name;
        Words input;
        const char* picture;
        bool refused;
    };
    const Words from_two = {"-start_number", "2", "-i", "img%03d.png"};
    const Case cases[] = {
        {"BelowTheStartNumber", from_two, "img001.png", false},
        {"PastAGap", {"-i", "img%03d.png"}, "img005.png", true},
        {"ReadFromTheStartNumber", from_two, "img003.png", true},
        {"ReadUpToTheGap", {"-i", "img%03d.png"}, "img001.png", true},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder(std::string("sequence-range-") + c.name);
        Result made =
            run({}, dezadi_binary(),
                {"-i", media("av.mp4"), "-frames:v", "3", folder + "/img%03d.png"}, folder);
        ASSERT_EQ(made.status, 0) << made.err;
        fs::copy_file(folder + "/img001.png", folder + "/img005.png");
        std::map<std::string, std::string> before;
        for ( const char* picture : {"img001.png", "img002.png", "img003.png", "img005.png"} )
            before[picture] = kelvane::test::slurp(folder + "/" + picture);

        Result r =
            run({}, dezadi_binary(),
                Words{"-y"} + c.input + Words{"-vf", "negate", "-update", "1", c.picture}, folder);
        EXPECT_EQ(r.status, c.refused ? 1 : 0) << r.err;
        EXPECT_EQ(contains(r.err, "is a picture of the input"), c.refused) << r.err;
        for ( const auto& [picture, bytes] : before )
            EXPECT_EQ(kelvane::test::slurp(folder + "/" + picture) == bytes,
                      c.refused || picture != c.picture)
                << picture;
    }
}

// A pass-2 run of mpeg4 with the log prefix, in folder.
Result second_pass(const std::string& prefix, const std::string& folder)
{
    return run({}, dezadi_binary(),
               {"-y", "-i", media("av.mp4"), "-c:v", "mpeg4", "-b:v", "200k", "-pass", "2",
                "-passlogfile", prefix, "-an", "-f", "mp4", folder + "/pass2.mp4"},
               folder);
}

TEST(PassTwoLog, OnlyARegularFileWithinTheLimitIsRead)
{
    struct Case
    {
        const char* name;
        void (*make)(const std::string& log);
        const char* message;
    };
    const Case cases[] = {
        // Opened for reading in the usual way, a FIFO without a writer would never answer.
        {"fifo", [](const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); },
         "is not a regular file: not read"},
        {"folder", [](const std::string& log) { fs::create_directory(log); },
         "is not a regular file: not read"},
        // Sparse: it takes no room, and it is never read.
        {"big",
         [](const std::string& log) {
             std::ofstream(log) << "x";
             fs::resize_file(log, (std::uintmax_t{512} << 20) + 1);
         },
         "is larger than 512 MiB: not read"},
    };
    for ( const Case& c : cases )
    {
        const std::string folder = fresh_folder(std::string("pass-") + c.name);
        c.make(folder + "/" + c.name + "-0.log");
        Result r = second_pass(folder + "/" + c.name, folder);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_TRUE(
            contains(r.err, std::string(c.name) + "-0.log' for pass-2 encoding " + c.message))
            << c.name << "\n"
            << r.err;
    }
}

TEST(PassTwoLog, TwoPassesWithALongPrefixWriteTheLogItNames)
{
    // A prefix of more than a thousand characters, whose end names a file beside the log:
    // the log lands under its whole name and that file stays as it is.
    const std::string folder = fresh_folder("two-pass");
    const std::string victim = folder + "/victim.mp4";
    fs::copy_file(media("av.mp4"), victim);
    const std::string before = kelvane::test::slurp(victim);
    std::string prefix = folder + "/";
    while ( prefix.size() < 1100 )
        prefix += "./";
    prefix += "victim.mp4-x";

    Result first = run({}, dezadi_binary(),
                       {"-y", "-i", media("av.mp4"), "-c:v", "mpeg4", "-b:v", "200k", "-pass", "1",
                        "-passlogfile", prefix, "-an", "-f", "null", "-"},
                       folder);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_GT(fs::file_size(folder + "/victim.mp4-x-0.log"), 0u);
    EXPECT_EQ(kelvane::test::slurp(victim), before);

    Result second = second_pass(prefix, folder);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(sondar_codecs(folder + "/pass2.mp4"), "mpeg4");
    EXPECT_EQ(kelvane::test::slurp(victim), before);
}

} // namespace
} // namespace dezadi_test
