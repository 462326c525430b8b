// The sondar program through its real command line, on media made by independent tools
// (media_list.sh) and on small files the tests write themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/program_run.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program from the build tree is run, not one found through the search path.
const std::string kSondar = std::string(KV_BINARY_DIR) + "/bin/sondar";
// Filled by SetUpTestSuite; tests also put files of their own here.
const std::string kMedia = std::string(KV_BINARY_DIR) + "/sondar-media";
const std::string kTests = std::string(KV_SOURCE_DIR) + "/mediatools/sondar/tests";

using kelvane::test::quote;
using kelvane::test::slurp;
using Result = kelvane::test::RunResult;

// Appends one shell word, quoted, after a space.
void add_word(std::string& command, const std::string& word)
{
    // Quoting keeps an argument with spaces, percent signs or shell characters in one piece.
    command.push_back(' ');
    command.append(quote(word));
}

// Runs a shell command line with a time limit that only catches a hang, capturing both
// output streams.
Result run_shell(const std::string& command)
{
    return kelvane::test::run_shell(command, {"", "", 60});
}

// Runs the program with the arguments quoted one by one. A file named in stdin_file is redirected
// to standard input by the shell.
Result sondar(const std::vector<std::string>& args, const std::string& stdin_file = "")
{
    std::string command = quote(kSondar) + " -hide_banner";
    for ( const std::string& a : args )
        add_word(command, a);
    if ( !stdin_file.empty() )
        command.append(" <").append(quote(stdin_file));
    return run_shell(command);
}

std::string media(const char* name)
{
    return kMedia + "/" + name;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Evaluates a Python expression over the JSON document on standard input.
std::string json_query(const std::string& json, const std::string& expression)
{
    // mkstemp replaces the X characters with a unique ending, so tests running side by side do not
    // share the file.
    char path[] = "/tmp/sondar-json-XXXXXX";
    int fd = mkstemp(path);
    (void)!write(fd, json.data(), json.size());
    close(fd);
    // The document travels through the temporary file, whose path is the script's argument, and d
    // holds the parsed result. The expression is pasted into the script, and quoting the whole
    // script lets it contain single quotes.
    Result r = run_shell(
        "/usr/bin/python3 -c " +
        quote("import json,sys; d=json.load(open(sys.argv[1])); print(" + expression + ")") + " " +
        path);
    unlink(path);
    // A document that does not parse makes Python fail, so this check also proves that the output
    // was well-formed. The function still returns, and the caller's own comparison runs too.
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out = r.out;
    // print adds a line break that the expected strings do not have.
    while ( !out.empty() && out.back() == '\n' )
        out.pop_back();
    return out;
}

class SondarCli : public testing::Test
{
protected:
    // Runs once for the whole suite. The media files are shared, so a test that altered one would
    // change what later tests see.
    static void SetUpTestSuite()
    {
        Result r =
            run_shell("sh " + quote(std::string(KV_SOURCE_DIR) + "/tests/support/make_media.sh") +
                      " " + quote(kMedia) + " " + quote(kTests + "/media_list.sh"));
        ASSERT_EQ(r.status, 0) << "making the test media failed: " << r.err;
    }
};

TEST_F(SondarCli, EveryWriterOnRealFilesPassesIndependentReaders)
{
    // The comparison is done by the script, which receives the program's path and the media files;
    // its output is shown when it fails.
    std::string command =
        "/usr/bin/python3 " + quote(kTests + "/check_outputs.py") + " " + quote(kSondar);
    for ( const char* f : {"av.mp4", "av.ts", "multi.mkv", "cover.mp3", "speech.wav", "tone.wav"} )
        add_word(command, media(f));
    Result r = run_shell(command);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(SondarCli, WithoutInputPrintsUsageOrOnlyTheVersions)
{
    Result r = sondar({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, "usage: sondar [OPTIONS] INPUT_FILE\n"));
    EXPECT_TRUE(contains(r.err, "You have to specify one input file.\n"));
    EXPECT_TRUE(contains(r.err, "Use -h to get full help or, even better, run 'man sondar'.\n"));

    // Asking for versions alone needs no input file.
    r = sondar({"-show_program_version"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match at the very start only, so this tests for a prefix.
    EXPECT_EQ(r.out.rfind("[PROGRAM_VERSION]\nversion=", 0), 0u) << r.out;

    // Adding a section that describes the input brings the need for a file back.
    r = sondar({"-show_program_version", "-show_format"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "You have to specify one input file."));

    // The order of the libraries is part of what is checked.
    r = sondar({"-show_library_versions", "-of", "json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(json_query(r.out, "[v['name'] for v in d['library_versions']]"),
              "['libavutil', 'libavcodec', 'libavformat', 'libavdevice', 'libavfilter', "
              "'libswscale', 'libswresample', 'libpostproc']");
}

TEST_F(SondarCli, OptionErrorsEndBeforeAnythingIsPrinted)
{
    // Most rows hold one wrong option next to a valid input. For read intervals, "1,,2" has an
    // empty second interval, reported as #1 because counting starts at 0. The count
    // 99999999999999999999 is above the 64-bit limit of 9223372036854775807 and must be refused
    // rather than wrapped or cut.
    struct Case
    {
        std::vector<std::string> args;
        // Looked for anywhere in the error output, so the text around it may change.
        std::string message;
    } cases[] = {
        {{"-bitexact", "-show_versions"},
         "-bitexact and -show_program_version or -show_library_versions options are incompatible"},
        {{"-of", "yaml", media("av.mp4")}, "Unknown output format with name 'yaml'"},
        {{"-of", "=", media("av.mp4")}, "No name specified for the output format"},
        {{"-of", "json=nosuch=1", media("av.mp4")},
         "Failed to set option 'nosuch' with value '1' provided to writer context"},
        {{"-show_data_hash", "nosuch", media("av.mp4")},
         "Unknown hash algorithm 'nosuch'\nKnown algorithms: MD5"},
        {{"-f", "nosuchformat", media("av.mp4")}, "Unknown input format: nosuchformat"},
        {{"-show_entries", "nosuch=a", media("av.mp4")}, "No match for section 'nosuch'"},
        {{"-read_intervals", "10%+#x", media("av.mp4")},
         "Invalid or negative value 'x' for duration number of frames"},
        {{"-read_intervals", "%+#99999999999999999999", media("av.mp4")},
         "Invalid or negative value '99999999999999999999' for duration number of frames"},
        {{"-read_intervals", "1,,2", media("av.mp4")}, "Error parsing read interval #1 ''"},
        {{"-read_intervals", "abc", media("av.mp4")}, "Invalid interval start specification 'abc'"},
        {{media("av.mp4"), media("av.ts")},
         "provided as input filename, but '" + media("av.mp4") + "' was already specified."},
        {{"-o", "a.json", "-o", "b.json", media("av.mp4")}, "provided as output filename"},
        {{"-show_optional_fields", "2", media("av.mp4")},
         "The value for show_optional_fields was 2"},
        {{"-nosuchoption", "1", media("av.mp4")}, ""},
        {{"-select_streams", "x:y", "-show_streams", media("av.mp4")}, ""},
        {{"-max_alloc", "10000", "-show_format", media("av.mp4")},
         "Probing failed: Cannot allocate memory"},
    };
    for ( const Case& c : cases )
    {
        Result r = sondar(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0] << " " << r.err;
        // The media file in the arguments could have been probed, so empty output shows that the
        // run stopped before printing.
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    }
}

TEST_F(SondarCli, OutputFormatSpecificationsSplitAtEquals)
{
    // Equals signs before the name are skipped, and the text after the one that follows the name
    // holds the writer's options, so the three spellings select the same writer.
    for ( const char* spec : {"json=compact=1", "==json", "json"} )
    {
        Result r = sondar({"-of", spec, "-show_entries", "format=nb_streams", media("av.mp4")});
        EXPECT_EQ(r.status, 0) << spec << r.err;
        EXPECT_EQ(json_query(r.out, "d['format']['nb_streams']"), "2") << spec;
    }
    Result r =
        sondar({"-of", "json=compact=1", "-show_entries", "format=nb_streams", media("av.mp4")});
    // Compact mode puts the object on one line, yet the outer braces keep their line breaks
    // because json_header writes a wrapper the same way in both modes.
    EXPECT_EQ(r.out, "{\n    \"format\": { \"nb_streams\": 2 }\n}\n");
}

TEST_F(SondarCli, SectionsOptionPrintsTheTreeAndExits)
{
    Result r = sondar({"-sections"});
    EXPECT_EQ(r.status, 0);
    int lines = 0;
    for ( char c : r.out )
        lines += c == '\n';
    // The same count as in the section tree test: seven heading lines and 65 rows.
    EXPECT_EQ(lines, 7 + 65);
    EXPECT_TRUE(contains(r.out, "----\nW...   root\n"));
}

TEST_F(SondarCli, HelpListsTheOptionsAndLibraryClasses)
{
    // Help that was asked for goes to standard output with status 0, unlike the usage text printed
    // when the input is missing.
    Result r = sondar({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "Simple multimedia streams analyzer\n"));
    EXPECT_TRUE(contains(r.out, "Main options:\n"));
    EXPECT_TRUE(contains(r.out, "-show_entries <entry_list>"));
    EXPECT_TRUE(contains(r.out, "show a set of specified entries"));
    EXPECT_TRUE(contains(r.out, "AVFormatContext AVOptions:"));
    EXPECT_TRUE(contains(r.out, "AVCodecContext AVOptions:"));
}

TEST_F(SondarCli, EntrySelectionReachesEverySectionOfTheName)
{
    // The name stream belongs to several sections, one at the top level and others inside programs
    // and stream groups, so one selection opens the three lists checked below.
    Result r = sondar({"-of", "json", "-show_entries", "stream=index,codec_name", media("av.ts")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_query(r.out, "sorted(d.keys())"), "['programs', 'stream_groups', 'streams']");
    EXPECT_EQ(json_query(r.out, "d['streams']"),
              "[{'index': 0, 'codec_name': 'h264'}, {'index': 1, 'codec_name': 'mp3'}]");
    EXPECT_EQ(
        json_query(r.out, "d['programs'][0]"),
        "{'streams': [{'index': 0, 'codec_name': 'h264'}, {'index': 1, 'codec_name': 'mp3'}]}");
    // The file has no stream groups, but the selected array is still written, empty.
    EXPECT_EQ(json_query(r.out, "d['stream_groups']"), "[]");

    // An entry list without keys selects nothing.
    r = sondar({"-show_entries", "format=", media("av.mp4")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(SondarCli, DeviceAndFilterLibrariesLoadOnlyForRunsThatUseThem)
{
    // Pairs a command line with whether it should pull in the device and filter libraries.
    struct Case
    {
        std::vector<std::string> args;
        // Holds for both libraries alike. Naming the mp4 format needs neither, while lavfi, a
        // format name that is not known, -analyzeduration or input from "-" brings both in.
        bool loads;
        std::string output; // part of standard output
    } cases[] = {
        {{"-show_format", media("av.mp4")}, false, "nb_streams=2"},
        {{"-v", "quiet", "-show_streams", "-show_format", media("av.mp4")},
         false,
         "codec_name=h264"},
        {{"-f", "lavfi", "-show_streams", "testsrc=d=0.1"}, true, "codec_name=rawvideo"},
        {{"-f", "mp4", "-show_format", media("av.mp4")}, false, "nb_streams=2"},
        {{"-f", "nosuchformat", "-show_format", media("av.mp4")}, true, ""},
        {{"-analyzeduration", "1000000", "-show_format", media("av.mp4")}, true, "nb_streams=2"},
        {{"-show_library_versions"}, true, "name=libavdevice"},
        {{"-demuxers"}, true, " lavfi "},
        {{"-show_format", "-"}, true, ""},
    };
    for ( const Case& c : cases )
    {
        // LD_DEBUG=libs makes the dynamic loader write its library searches to standard error, so
        // a library's file name there shows that it was looked up.
        std::string command = "LD_DEBUG=libs " + quote(kSondar) + " -hide_banner";
        for ( const std::string& a : c.args )
            add_word(command, a);
        // Gives the row that reads "-" an immediate end of input instead of a wait.
        command += " </dev/null";
        Result r = run_shell(command);
        SCOPED_TRACE(command);
        EXPECT_EQ(contains(r.err, "libavdevice.so"), c.loads);
        EXPECT_EQ(contains(r.err, "libavfilter.so"), c.loads);
        EXPECT_TRUE(contains(r.out, c.output)) << r.out;
    }
}

// Same method as above, with one expectation per library because scaler and postprocessor are
// separate from the device and filter pair.
TEST_F(SondarCli, ScalerAndPostprocessorLoadOnlyForTheirVersions)
{
    struct Case
    {
        std::vector<std::string> args;
        bool scaler;
        bool postprocessor;
        std::string output; // part of standard output
    } cases[] = {
        {{"-show_format", "-show_streams", media("av.mp4")}, false, false, "codec_name=h264"},
        {{"-show_library_versions"}, true, true, "name=libpostproc"},
    };
    for ( const Case& c : cases )
    {
        std::string command = "LD_DEBUG=libs " + quote(kSondar) + " -hide_banner";
        for ( const std::string& a : c.args )
            add_word(command, a);
        Result r = run_shell(command + " </dev/null");
        SCOPED_TRACE(command);
        // Probing streams and format must leave both out; listing the versions needs both.
        EXPECT_EQ(contains(r.err, "libswscale.so"), c.scaler);
        EXPECT_EQ(contains(r.err, "libpostproc.so"), c.postprocessor);
        EXPECT_TRUE(contains(r.out, c.output)) << r.out;
    }
}

// In the last check the first interval takes 20 packets, and the second adds 9223372036854 s to a
// start of 0.8 s. In microseconds that leaves 775807 below the 64-bit limit while 800000 are
// added, so the sum does not fit and has to act like an open end.
TEST_F(SondarCli, ReadIntervalsLimitPacketsAndSeek)
{
    // Returns the times of the video packets printed for some extra options. The input goes last,
    // after the options under test.
    auto packets = [](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {
            "-of", "json", "-show_entries", "packet=pts_time,stream_index", "-select_streams", "v"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(media("av.mp4"));
        Result r = sondar(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Times are strings in the JSON, so they are turned into numbers to drop trailing zeros.
        return json_query(r.out, "[float(p['pts_time']) for p in d['packets']]");
    };
    // With no start given, the count alone ends the interval after five packets, which lie 0.04 s
    // apart.
    EXPECT_EQ(packets({"-read_intervals", "%+#5"}), "[0.0, 0.04, 0.08, 0.12, 0.16]");
    // The second interval goes on after the packet that ended the first one.
    EXPECT_EQ(packets({"-read_intervals", "%+#2,%+#3"}), "[0.0, 0.04, 0.12, 0.16, 0.2]");
    // The end is exclusive: the packet at 0.2 s is not printed.
    EXPECT_EQ(packets({"-read_intervals", "%0.2"}), "[0.0, 0.04, 0.08, 0.12, 0.16]");
    // Seeking lands on the only key frame, at 0 s; reading stops 0.1 s after the first packet.
    EXPECT_EQ(packets({"-read_intervals", "0.5%+0.1"}), "[0.0, 0.04, 0.08]");
    // The seek for 0.5 lands at 0 s and two packets are printed. The one at 0.08 s ends the first
    // interval, so the second begins at 0.12 s and stops before 0.2 s.
    EXPECT_EQ(packets({"-read_intervals", "0.5%+#2,%0.2"}), "[0.0, 0.04, 0.12, 0.16]");
    // A duration far beyond the media, added to a start of 0.8 s, reads to the end.
    EXPECT_EQ(packets({"-read_intervals", "%+#20,%+9223372036854"}),
              packets({"-read_intervals", "%+#20,%"}));
}

TEST_F(SondarCli, CountingDecodesWithoutPrintingFrames)
{
    // Both counters are requested but no packet or frame section is, so the counts have to come
    // from reading and decoding without printing.
    Result r = sondar({"-of", "json", "-count_frames", "-count_packets", "-show_entries",
                       "stream=nb_read_frames,nb_read_packets", media("av.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_query(r.out, "sorted(d.keys())"), "['programs', 'stream_groups', 'streams']");
    // The counts are printed as strings: 25 for video, which is one second at 0.04 s per frame,
    // and 44 for audio.
    EXPECT_EQ(
        json_query(r.out, "[(s['nb_read_frames'], s['nb_read_packets']) for s in d['streams']]"),
        "[('25', '25'), ('44', '44')]");
}

TEST_F(SondarCli, UnselectedStreamsAreNeitherPrintedNorCounted)
{
    // The colon separates the entry lists of two sections. Frames are counted while packets are
    // printed, so one run covers both uses of the stream selection.
    Result r = sondar({"-of", "json", "-select_streams", "a", "-show_packets", "-count_frames",
                       "-show_entries", "packet=stream_index:stream=index,nb_read_frames",
                       media("av.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_query(r.out, "sorted(set(p['stream_index'] for p in d['packets']))"), "[1]");
    // The video stream is missing altogether instead of being listed with a count of zero.
    EXPECT_EQ(json_query(r.out, "d['streams']"), "[{'index': 1, 'nb_read_frames': '44'}]");
}

TEST_F(SondarCli, FramesCarryTheirPacketPositionAlsoWhenDrained)
{
    Result r = sondar({"-of", "json", "-show_frames", "-select_streams", "v", "-show_entries",
                       "frame=pkt_pos,pkt_size,pts", media("av.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_query(r.out, "len(d['frames'])"), "25");
    // A decoder may hand out its last frames after the packets have ended. Those need the position
    // and size of their packet as well, so the check runs over the full list of 25.
    EXPECT_EQ(
        json_query(r.out,
                   "all(int(f['pkt_pos']) > 0 and int(f['pkt_size']) > 0 for f in d['frames'])"),
        "True");
}

TEST_F(SondarCli, BrokenFramesDoNotHideTheLastGoodOneWhateverTheThreads)
{
    // Frame threads report a failure a few packets late, the last ones while the decoder is
    // drained at the end: every count of them lists the same frames.
    for ( const char* threads : {"1", "3", "4", "8", "16"} )
    {
        SCOPED_TRACE(std::string("threads ") + threads);
        Result r = sondar({"-v", "quiet", "-threads", threads, "-of", "csv=p=0", "-show_frames",
                           "-show_entries", "frame=pts", media("broken/img%03d.png")});
        // Two pictures decode, at timestamps 0 and 9. The exit status is left out of the check
        // because the input is broken on purpose.
        EXPECT_EQ(r.out, "0\n9\n") << r.err;
        // Counting takes the path without printing and must arrive at the same two frames.
        Result counted =
            sondar({"-v", "quiet", "-threads", threads, "-of", "csv=p=0", "-count_frames",
                    "-show_entries", "stream=nb_read_frames", media("broken/img%03d.png")});
        EXPECT_EQ(counted.out, "2\n") << counted.err;
    }
}

TEST_F(SondarCli, SubtitlesCoverArtChaptersAndAttachments)
{
    // The selection limits frames to the subtitle stream, while chapters do not belong to a stream
    // and are printed anyway.
    Result r = sondar({"-of", "json", "-show_frames", "-select_streams", "s", "-show_streams",
                       "-show_chapters", media("multi.mkv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_query(r.out, "[f['media_type'] for f in d['frames']]"),
              "['subtitle', 'subtitle']");
    // The titles contain quotes and a comma, so they also test the JSON escaping on the way.
    EXPECT_EQ(json_query(r.out, "[c['tags']['title'] for c in d['chapters']]"),
              "['Opening \"scene\"', 'Second, with comma']");
    r = sondar({"-of", "json", "-show_streams", media("multi.mkv")});
    EXPECT_EQ(json_query(r.out, "[s['codec_type'] for s in d['streams']]"),
              "['video', 'audio', 'audio', 'subtitle', 'attachment']");
    // An attachment is a stream of its own, the fifth here, and its file name is a tag.
    EXPECT_EQ(json_query(r.out, "d['streams'][4]['tags']['filename']"), "notes.txt");
    r = sondar({"-of", "json", "-show_streams", "-show_format", media("cover.mp3")});
    // The cover picture appears as a second stream, marked by its disposition.
    EXPECT_EQ(json_query(r.out, "[s['disposition']['attached_pic'] for s in d['streams']]"),
              "[0, 1]");
    EXPECT_EQ(json_query(r.out, "d['format']['tags']['title']"), "Cover & title");
    r = sondar({"-of", "xml", "-show_format", media("cover.mp3")});
    // Tags have free names, so the xml writer prints them as elements with key and value
    // attributes, and both special characters must be escaped.
    EXPECT_TRUE(contains(r.out, "<tag key=\"title\" value=\"Cover &amp; title\"/>")) << r.out;
    EXPECT_TRUE(contains(r.out, "<tag key=\"artist\" value=\"Sondar &lt;test&gt;\"/>")) << r.out;
}

// A WAV file whose title tag holds the byte FF, which is not UTF-8.
std::string write_wav_with_bad_title()
{
    std::string path = kMedia + "/bad-title.wav";
    // The length of 6 covers the text of five bytes and its closing zero. The literal is split
    // after the byte FF because a hexadecimal escape would otherwise take in the c and d that
    // follow.
    std::string info = std::string("INFO") + "INAM" + std::string("\x06\0\0\0", 4) +
                       "ab\xff"
                       "cd" +
                       std::string(1, '\0');
    // One byte is enough for the length, as info has 4 + 4 + 4 + 6 = 18 bytes; three zero bytes
    // complete the little-endian field.
    std::string list =
        "LIST" + std::string(1, static_cast<char>(info.size())) + std::string(3, '\0') + info;
    // The explicit length of 24 is needed because the literal contains zero bytes, at the first of
    // which a plain C string would end.
    std::string fmt("fmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 24);
    // The length byte 20 in hexadecimal matches the 32 zero bytes of sound.
    std::string data = "data" + std::string("\x20\0\0\0", 4) + std::string(32, '\0');
    std::string body = "WAVE" + fmt + list + data;
    // The RIFF length counts what follows it, including the WAVE mark. Its bytes are copied as the
    // host stores them, which gives the little-endian field on a little-endian host.
    uint32_t size = static_cast<uint32_t>(body.size());
    std::string riff = "RIFF" + std::string(reinterpret_cast<const char*>(&size), 4) + body;
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary) << riff;
    return path;
}

TEST_F(SondarCli, TagValuesPassStringValidation)
{
    std::string wav = write_wav_with_bad_title();
    Result r = sondar({"-show_entries", "format_tags=title", wav});
    EXPECT_EQ(r.status, 0) << r.err;
    // The bytes EF BF BD are the UTF-8 form of the replacement character U+FFFD, which takes the
    // place of the bad byte by default.
    EXPECT_EQ(r.out, "[FORMAT]\nTAG:title=ab\xEF\xBF\xBD"
                     "cd\n[/FORMAT]\n");
    r = sondar({"-of", "default=sv=ignore", "-show_entries", "format_tags=title", wav});
    // With ignore the byte passes through unchanged.
    EXPECT_EQ(r.out, "[FORMAT]\nTAG:title=ab\xff"
                     "cd\n[/FORMAT]\n");
    r = sondar({"-of", "default=sv=fail", "-show_entries", "format_tags=title", wav});
    // With fail the bad value ends the run.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Invalid key=value string combination title=ab"));
    // The structured writers stay well-formed even when the user asks for raw bytes.
    for ( const char* writer : {"json=sv=ignore", "xml=sv=ignore"} )
    {
        r = sondar({"-of", writer, "-show_format", wav, "-o", kMedia + "/bad-title.out"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Programs other than the one under test judge the files: Python decodes strictly as UTF-8
        // before parsing, and xmllint rejects bytes or characters that XML does not allow.
        std::string check = writer[0] == 'j' ? "/usr/bin/python3 -c 'import json,sys; "
                                               "json.load(open(sys.argv[1], encoding=\"utf-8\"))' "
                                             : "xmllint --noout ";
        EXPECT_EQ(run_shell(check + quote(kMedia + "/bad-title.out")).status, 0) << writer;
    }
}

TEST_F(SondarCli, PlaylistsOpenNothingElseUnlessProtocolsAreAllowed)
{
    // The playlist itself can be read, but the media file it names is refused until a protocol is
    // allowed.
    Result r = sondar({"-show_entries", "format=nb_streams", media("playlist.m3u8")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        contains(r.err, "/av.ts' named inside the input; allow it with -protocol_whitelist"))
        << r.err;
    // The same command with the file protocol allowed reaches both streams of the named file.
    r = sondar({"-protocol_whitelist", "file", "-show_entries", "format=nb_streams",
                media("playlist.m3u8")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[FORMAT]\nnb_streams=2\n[/FORMAT]\n");

    // An image sequence reads the files its pattern names.
    r = sondar({"-count_frames", "-show_entries", "stream=nb_read_frames", media("frame%03d.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[STREAM]\nnb_read_frames=3\n[/STREAM]\n");

    // The name says mp4 while the content is a script that points to another file. The content
    // decides how a file is read, so the refusal must not depend on the extension.
    std::string concat = kMedia + "/list.mp4";
    std::ofstream(concat) << "ffconcat version 1.0\nfile av.mp4\n";
    r = sondar({"-show_entries", "format=format_name", concat});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST_F(SondarCli, DashReadsStandardInputAndWritesStandardOutput)
{
    // The first dash is the input and the one after -o is the output. The size is not known for
    // standard input and prints as N/A.
    Result r = sondar({"-show_entries", "format=format_name,size", "-", "-o", "-"}, media("av.ts"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[FORMAT]\nformat_name=mpegts\nsize=N/A\n[/FORMAT]\n");
    r = sondar({"-of", "json", "-show_entries", "format=size", "-"}, media("av.ts"));
    // JSON leaves the unavailable size out, so the object is empty; the blank line comes from
    // json_header and json_footer each adding a line break.
    EXPECT_EQ(r.out, "{\n    \"format\": {\n\n    }\n}\n");
}

TEST_F(SondarCli, OutputFileAndItsWriteErrors)
{
    std::string out = kMedia + "/out.json";
    // Removes the result of an earlier run, so the file read below must come from this one.
    unlink(out.c_str());
    Result r = sondar({"-of", "json", "-show_format", "-o", out, media("av.mp4")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(json_query(slurp(out), "d['format']['format_name']"), "mov,mp4,m4a,3gp,3g2,mj2");
    // Writes to /dev/full fail for lack of space although opening it works, so the error shows up
    // during output and not at the start.
    r = sondar({"-show_packets", "-show_frames", "-o", "/dev/full", media("av.mp4")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Writing output failed: ")) << r.err;
    // Here the opening itself fails, which has a message of its own.
    r = sondar({"-show_format", "-o", "/nonexistent-dir/x", media("av.mp4")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Failed to open output '/nonexistent-dir/x' with error: "));
}

// A report already there stays byte for byte as it was when the probe fails or its writing
// does, and gives way to the new one (keeping its permissions, a link staying a link) when
// it succeeds.
TEST_F(SondarCli, AFailedProbeLeavesTheReportThatWasThere)
{
    kelvane::test::ScratchFolder folder("sondar-keep");
    std::string report = folder.file("report.json");
    std::ofstream(report) << "{ \"the\": \"good report\" }\n";
    // These permissions are compared at the end, after the report has been replaced.
    ASSERT_EQ(chmod(report.c_str(), 0640), 0);
    // The target is relative, so it is resolved inside the scratch folder.
    ASSERT_EQ(symlink("report.json", folder.file("link.json").c_str()), 0);
    struct Case
    {
        const char* name;
        std::string command;
        const char* message;
    };
    // Printing the packets makes the report large enough to hit the size limit below, and
    // -show_error gives a failed probe something to write as well.
    std::string probe = quote(kSondar) + " -hide_banner -of json -show_error -show_packets ";
    // The second case limits the size of files the shell's children may write. With the signal
    // XFSZ ignored, the write returns an error instead of ending the process.
    const Case cases[] = {
        {"MissingInput", probe + quote(folder.file("missing.mp4")), "No such file or directory"},
        {"WriteError", "trap '' XFSZ; ulimit -f 4; " + probe + quote(media("av.mp4")),
         "Writing output failed: File too large"},
    };
    for ( const Case& c : cases )
        for ( const char* name : {"report.json", "link.json"} )
        {
            SCOPED_TRACE(std::string(c.name) + " " + name);
            Result r = run_shell(c.command + " -o " + quote(folder.file(name)));
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(contains(r.err, c.message)) << r.err;
            EXPECT_TRUE(contains(r.err, std::string("Kept ") + folder.file(name) + " as it was"))
                << r.err;
            EXPECT_EQ(slurp(report), "{ \"the\": \"good report\" }\n");
            // ls -A lists names with a leading dot too, so a temporary file left behind would be
            // seen.
            EXPECT_EQ(run_shell("ls -A " + quote(folder.path)).out, "link.json\nreport.json\n");
        }
    // A signal while the report is written ends the run as it would have, taking the new file
    // with it.
    for ( int signal : {SIGINT, SIGTERM} )
    {
        SCOPED_TRACE(signal);
        // The helper's text goes in front of the command and sends the signal when the new file is
        // opened, so the run is interrupted after output has begun.
        Result r = run_shell(kelvane::test::signal_on_opening_new_file(signal) + probe +
                             quote(media("av.mp4")) + " -o " + quote(report));
        // A shell reports death by signal as 128 plus its number, so 130 for SIGINT and 143 for
        // SIGTERM.
        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_EQ(slurp(report), "{ \"the\": \"good report\" }\n");
        EXPECT_EQ(run_shell("ls -A " + quote(folder.path)).out, "link.json\nreport.json\n");
    }
    // The successful run writes through the link: the target has to receive the new report and the
    // link has to survive.
    Result r =
        sondar({"-of", "json", "-show_format", "-o", folder.file("link.json"), media("av.mp4")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_query(slurp(report), "d['format']['format_name']"), "mov,mp4,m4a,3gp,3g2,mj2");
    struct stat st = {};
    // lstat describes the link itself, while the stat call below follows it or looks at the
    // target.
    ASSERT_EQ(lstat(folder.file("link.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(report.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(run_shell("ls -A " + quote(folder.path)).out, "link.json\nreport.json\n");
}

TEST_F(SondarCli, ValueFormattingAndOptionalFields)
{
    // -pretty turns on readable units, so the duration is split into hours, minutes and seconds
    // and the size gets a binary prefix.
    Result r = sondar({"-pretty", "-show_entries", "format=duration,size", media("av.mp4")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "duration=0:00:01.0")) << r.out;
    EXPECT_TRUE(contains(r.out, "size=")) << r.out;
    EXPECT_TRUE(contains(r.out, " Kibyte\n")) << r.out;

    r = sondar({"-of", "json", "-show_optional_fields", "always", "-show_optional_fields", "0",
                "-show_entries", "stream=index,max_bit_rate", "-select_streams", "v",
                media("av.mp4")});
    // The field has no value and is listed as N/A, so the word always still holds after the number
    // 0 that follows it.
    EXPECT_EQ(json_query(r.out, "d['streams']"), "[{'index': 0, 'max_bit_rate': 'N/A'}]");
    r = sondar({"-of", "json", "-show_optional_fields", "never", "-show_entries",
                "stream=index,codec_name", "-select_streams", "v", media("av.mp4")});
    // never also removes the codec name, although the stream has one; the integer index stays.
    EXPECT_EQ(json_query(r.out, "d['streams']"), "[{'index': 0}]");
    r = sondar({"-bitexact", "-show_entries", "stream=codec_long_name,profile", "-select_streams",
                "v", media("av.mp4")});
    // Long names and profile names come from the library and can differ between builds, so
    // -bitexact omits the first and prints the second as a number.
    EXPECT_EQ(r.out, "[STREAM]\nprofile=578\n[/STREAM]\n");
}

TEST_F(SondarCli, HashesAndDumps)
{
    // One packet is enough here, so the interval stops after the first.
    Result r =
        sondar({"-show_data_hash", "CRC32", "-show_data", "-show_entries", "packet=data_hash,data",
                "-read_intervals", "%+#1", "-select_streams", "a", media("av.mp4")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "data_hash=CRC32:")) << r.out;
    // The dump starts on a line of its own, at offset zero.
    EXPECT_TRUE(contains(r.out, "data=\n00000000: ")) << r.out;
}

TEST_F(SondarCli, ShowLogAddsLogsOnlyToFramesThatLoggedSomething)
{
    Result r = sondar({"-of", "json", "-show_log", "24", "-show_frames", "-select_streams", "v",
                       media("av.mp4")});
    EXPECT_EQ(r.status, 0) << r.err;
    // 24 is the warning level. This video decodes without warnings, so no frame may carry a logs
    // entry, not even an empty one.
    EXPECT_EQ(json_query(r.out, "sum(1 for f in d['frames'] if 'logs' in f)"), "0");
}

TEST_F(SondarCli, XsdStrictXmlNeedsNoPrivateData)
{
    // Private data is shown unless it is turned off, so strict mode conflicts with the defaults
    // and xml_init refuses to start.
    Result r = sondar({"-of", "xml=x=1", "-show_streams", media("av.mp4")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "You need to disable such option with '-noprivate'"));
    r = sondar({"-noprivate", "-of", "xml=x=1", "-show_streams", "-show_format", media("av.mp4")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Strict mode switches the qualified root name on by itself; the command does not ask for it.
    EXPECT_TRUE(contains(r.out, "<sondar:sondar xmlns:xsi="));
    // This field comes from the private data that -noprivate removes.
    EXPECT_FALSE(contains(r.out, "is_avc="));
}

TEST_F(SondarCli, BrokenInputsFailCleanly)
{
    std::string truncated = kMedia + "/truncated.mp4";
    std::string garbage = kMedia + "/garbage.bin";
    // The first 3000 bytes of real files give inputs that start correctly and then break off.
    run_shell("head -c 3000 " + quote(media("av.mp4")) + " >" + quote(truncated));
    run_shell("head -c 3000 " + quote(media("av.ts")) + " >" + quote(kMedia + "/truncated.ts"));
    std::ofstream(garbage, std::ios::binary) << std::string(4096, '\x47') + "garbage";
    for ( const std::string& file :
          {truncated, garbage, kMedia + "/truncated.ts", kMedia + "/missing.mp4"} )
    {
        Result r = sondar({"-of", "json", "-show_error", "-show_format", "-show_streams",
                           "-show_packets", "-show_frames", file});
        EXPECT_NE(r.status, -1) << file;
        // The expression ignores the content. It succeeds only if the output parses, so a failing
        // probe has to leave a complete JSON document too.
        EXPECT_EQ(json_query(r.out, "'ok'"), "ok") << file << r.out;
        if ( r.status != 0 )
        {
            // A run that reports failure must also say so inside the document.
            EXPECT_TRUE(contains(r.out, "\"error\": {")) << file << r.out;
        }
    }
}

TEST_F(SondarCli, SecondInputOptionIsReportedAndIgnored)
{
    // The replacement name affects what is printed, not what is opened: the format below is that
    // of the first file.
    Result r = sondar({"-i", media("av.mp4"), "-i", media("av.ts"), "-print_filename", "shown.name",
                       "-show_entries", "format=filename,format_name"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        contains(r.err, "Argument '" + media("av.ts") + "' provided as input filename, but '"));
    EXPECT_EQ(r.out,
              "[FORMAT]\nfilename=shown.name\nformat_name=mov,mp4,m4a,3gp,3g2,mj2\n[/FORMAT]\n");
}

TEST_F(SondarCli, ProgramsListOnlySelectedStreams)
{
    Result r = sondar({"-of", "json", "-show_programs", "-select_streams", "s", media("av.ts")});
    EXPECT_EQ(r.status, 0) << r.err;
    // No subtitle stream is selected from this file, yet its program is still listed, with an
    // empty list of streams.
    EXPECT_EQ(json_query(r.out, "[(p['program_num'], p['streams']) for p in d['programs']]"),
              "[(1, [])]");
}

// The format is forced to raw samples, so the file's own header is read as sound and gives no
// timing. A plus sign before the start asks for a position relative to the current one.
TEST_F(SondarCli, RelativeStartNeedsACurrentTimestamp)
{
    // Raw samples have no start time, so "+2" has nothing to be relative to.
    Result r = sondar({"-f", "s16le", "-read_intervals", "+2", "-show_packets", media("tone.wav")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(
        r.err, "Could not seek to relative position since current timestamp is not defined\n"));
    // Intervals are numbered from 0, and an open end is shown as N/A.
    EXPECT_TRUE(contains(r.err, "Could not read packets in interval id:0 start:+2 end:N/A\n"));
    // The seek fails before the first packet, so not even the opening of a section is printed.
    EXPECT_EQ(r.out, "");
}

} // namespace
