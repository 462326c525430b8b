// The transcoder through its real command line: stream copies of files made by GStreamer,
// mkvmerge and lame, checked with mediainfo, gst-discoverer-1.0 and sondar.
#include "test_support.h"

#include "tests/support/loopback_listener.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace dezadi_test;

namespace {

// One row of the stream copy table: the command line and what the tools must report of its output.
// The flag with a default stands last so that rows which do not need it can leave it out.
struct CopyCase
{
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args; // inputs are names inside the media folder; the output last
    const char* codecs;            // sondar's codec names of the output, in stream order
    int video_frames;         // mediainfo's frame count of the first video stream; -1: no check
    // Both ends are accepted. The range leaves room for audio frames that do not end exactly with
    // the video.
    int min_ms, max_ms;       // mediainfo's duration of the output
    const char* extra_inform; // an extra mediainfo template, or null
    const char* extra_expected;
    // sondar decodes video_frames pictures whose timestamps rise in the order they are shown.
    bool frames_rise = false;
};

// The timestamps of the first video stream's decoded pictures, in the order sondar prints them.
std::vector<long long> picture_stamps(const std::string& file)
{
    // The command runs in the root folder, so file has to be an absolute path.
    Result r = run_shell(quote(sondar_binary()) +
                             " -v error -select_streams v:0 -show_entries frame=pts -of csv=p=0 " +
                             quote(file),
                         "/");
    std::vector<long long> stamps;
    std::istringstream in(r.out);
    // A picture without a timestamp becomes -1 instead of being dropped, so the number of entries
    // stays the number of pictures, and a missing stamp after a real one breaks the rising order.
    for ( std::string line; std::getline(in, line); )
        stamps.push_back(line.empty() || line == "N/A" ? -1 : std::atoll(line.c_str()));
    return stamps;
}

// The table puts the output last. The arguments must not be empty, as back() of an empty vector is
// undefined.
std::string output_of(const CopyCase& c)
{
    return c.args.back();
}

// Works on a copy, because the rows are constant and shared. The rows can thus name their inputs
// by file name alone, while the command runs in a fresh folder that does not hold them; the output
// name stays relative and lands in that folder.
std::vector<std::string> with_media_paths(const CopyCase& c)
{
    std::vector<std::string> args = c.args;
    // Stops one short of the last word, since the body looks at the word after the current one.
    // Written as i + 1 < size(), the test also holds for an empty list, where size() - 1 would
    // wrap round.
    for ( size_t i = 0; i + 1 < args.size(); i++ )
    {
        if ( args[i] == "-i" || args[i] == "-attach" )
            args[i + 1] = media(args[i + 1]);
    }
    return args;
}

// Holds no state: it ties the row type to the suite, so that the test below runs once for each row
// and reads it with GetParam().
class DezadiStreamCopy : public testing::TestWithParam<CopyCase>
{};

// Runs the row's command in a folder of its own and then asks independent readers about the
// result. Only the exit status is an ASSERT: without an output the later checks mean nothing,
// while a wrong codec should not hide a wrong duration.
TEST_P(DezadiStreamCopy, OutputMatchesWhatWasAsked)
{
    const CopyCase& c = GetParam();
    std::string folder = fresh_folder("copy");
    Result r = dezadi(with_media_paths(c), folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = folder + "/" + output_of(c);
    EXPECT_EQ(sondar_codecs(out), c.codecs);
    if ( c.video_frames >= 0 )
    {
        // Compared as text, so an empty answer from mediainfo, as for a file without video, fails
        // instead of counting as 0.
        EXPECT_EQ(mediainfo("Video;%FrameCount%", out), std::to_string(c.video_frames));
    }
    // atoi stops at the first character that is no digit, which drops a fraction of a millisecond.
    // An empty answer gives 0 and fails the lower bound, which is 300 or more in each row.
    int ms = std::atoi(mediainfo("General;%Duration%", out).c_str());
    EXPECT_GE(ms, c.min_ms);
    EXPECT_LE(ms, c.max_ms);
    if ( c.extra_inform )
    {
        // The template joins several fields into one string to compare, such as
        // "General;%MenuCount%|%Title%" giving "1|Multi track" for one set of chapters and a
        // title.
        EXPECT_EQ(mediainfo(c.extra_inform, out), c.extra_expected);
    }
    if ( c.frames_rise )
    {
        std::vector<long long> stamps = picture_stamps(out);
        // The rising order alone would also hold for a file that lost pictures, so the count is
        // checked with it. A row that sets frames_rise has to give video_frames too: -1 would turn
        // into a huge size_t here.
        EXPECT_EQ(stamps.size(), static_cast<size_t>(c.video_frames));
        // Starts at the second picture and compares backwards, so an empty list or a single
        // picture needs no special case. Equal stamps fail as well.
        for ( size_t i = 1; i < stamps.size(); i++ )
            EXPECT_GT(stamps[i], stamps[i - 1]) << "picture " << i;
    }
    // A second, unrelated reader has to take the file, so an output that suits just the library's
    // own demuxers does not pass.
    EXPECT_TRUE(discoverer_accepts(out)) << out;
}

const CopyCase copy_cases[] = {
    {"mp4_to_mkv",
     {"-i", "av.mp4", "-map", "0", "-c", "copy", "out.mkv"},
     "h264,aac",
     25,
     950,
     1100,
     nullptr,
     nullptr},
    {"mkv_to_mp4",
     {"-i", "av.mkv", "-map", "0", "-c", "copy", "out.mp4"},
     "h264,aac",
     50,
     1950,
     2100,
     nullptr,
     nullptr},
    {"ts_to_mp4",
     {"-i", "av.ts", "-c", "copy", "out.mp4"},
     "h264,mp3",
     25,
     950,
     1150,
     nullptr,
     nullptr},
    {"flv_to_mp4",
     {"-i", "av.flv", "-c", "copy", "out.mp4"},
     "h264,aac",
     25,
     950,
     1100,
     nullptr,
     nullptr},
    {"webm_to_webm",
     {"-i", "av.webm", "-c", "copy", "out.webm"},
     "av1,opus",
     10,
     950,
     1100,
     nullptr,
     nullptr},
    {"mkv_to_flv",
     {"-i", "av.mkv", "-c", "copy", "out.flv"},
     "h264,aac",
     50,
     1950,
     2100,
     nullptr,
     nullptr},
    {"mkv_to_ts",
     {"-i", "av.mkv", "-c", "copy", "out.ts"},
     "h264,aac",
     -1,
     1900,
     2200,
     nullptr,
     nullptr},
    {"several_tracks_chapters_attachment",
     {"-i", "multi.mkv", "-map", "0", "-c", "copy", "out.mkv"},
     "h264,pcm_s16le,pcm_s16le,subrip,unknown",
     25,
     950,
     2100,
     "General;%MenuCount%|%Title%",
     "1|Multi track"},
    {"mp3_cover_art_kept",
     {"-i", "cover.mp3", "-c", "copy", "out.mp3"},
     "mp3,png",
     -1,
     900,
     1200,
     "General;%Title%|%Performer%|%Cover%",
     "Cover & title|Dezadi test|Yes"},
    {"map_second_audio",
     {"-i", "multi.mkv", "-map", "0:a:1", "-c", "copy", "out.mka"},
     "pcm_s16le",
     -1,
     1900,
     2100,
     "Audio;%Language%|%Title%",
     "fr|Tone"},
    {"negative_map",
     {"-i", "multi.mkv", "-map", "0", "-map", "-0:s", "-map", "-0:t", "-c", "copy", "out.mkv"},
     "h264,pcm_s16le,pcm_s16le",
     25,
     950,
     2100,
     nullptr,
     nullptr},
    {"map_two_inputs",
     {"-i", "av.mp4", "-i", "tone.wav", "-map", "1:a", "-map", "0:v", "-c", "copy", "out.mkv"},
     "pcm_s16le,h264",
     25,
     1900,
     2100,
     nullptr,
     nullptr},
    {"optional_map_missing",
     {"-i", "av.mp4", "-map", "0:v", "-map", "0:s?", "-c", "copy", "out.mkv"},
     "h264",
     25,
     950,
     1100,
     nullptr,
     nullptr},
    {"duration_limit",
     {"-i", "av.mp4", "-t", "0.5", "-c", "copy", "out.mkv"},
     "h264,aac",
     13,
     450,
     600,
     nullptr,
     nullptr},
    {"stop_time",
     {"-i", "av.mkv", "-to", "1", "-c", "copy", "out.mkv"},
     "h264,aac",
     25,
     950,
     1100,
     nullptr,
     nullptr},
    {"output_start",
     {"-i", "av.mp4", "-ss", "0.4", "-c", "copy", "out.mkv"},
     "h264,aac",
     15,
     550,
     700,
     nullptr,
     nullptr},
    {"input_start",
     {"-ss", "1", "-i", "av.mkv", "-c", "copy", "out.mkv"},
     "h264,aac",
     25,
     950,
     1100,
     nullptr,
     nullptr},
    {"video_frame_limit",
     {"-i", "av.mp4", "-frames:v", "10", "-c", "copy", "out.mp4"},
     "h264,aac",
     10,
     350,
     500,
     nullptr,
     nullptr},
    {"shortest",
     {"-i", "av.mp4", "-i", "tone.wav", "-map", "0:v", "-map", "1:a", "-shortest", "-c", "copy",
      "out.mkv"},
     "h264,pcm_s16le",
     25,
     950,
     1150,
     nullptr,
     nullptr},
    {"stream_loop",
     {"-stream_loop", "1", "-i", "av.mp4", "-c", "copy", "out.mp4"},
     "h264,aac",
     50,
     1950,
     2150,
     nullptr,
     nullptr},
    {"no_metadata_no_chapters",
     {"-i", "multi.mkv", "-map", "0:v", "-map", "0:a", "-map_metadata", "-1", "-map_chapters", "-1",
      "-c", "copy", "out.mkv"},
     "h264,pcm_s16le,pcm_s16le",
     25,
     950,
     2100,
     "General;%MenuCount%|%Title%",
     "|"},
    {"user_metadata",
     {"-i", "av.mp4", "-metadata", "title=Fresh title", "-metadata:s:a", "language=ger", "-c",
      "copy", "out.mkv"},
     "h264,aac",
     25,
     950,
     1100,
     "General;%Title%|%Audio_Language_List%",
     "Fresh title|German"},
    {"default_audio_chosen",
     {"-i", "multi.mkv", "-map", "0:a", "-c", "copy", "out.mka"},
     "pcm_s16le,pcm_s16le",
     -1,
     1900,
     2100,
     "Audio;%Default%,",
     "Yes,No,"},
    {"disposition_option",
     {"-i", "multi.mkv", "-map", "0:a", "-disposition:a:1", "default", "-disposition:a:0", "0",
      "-c", "copy", "out.mka"},
     "pcm_s16le,pcm_s16le",
     -1,
     1900,
     2100,
     "Audio;%Default%,",
     "No,Yes,"},
    {"attach_file",
     {"-i", "av.mkv", "-attach", "chapters.txt", "-metadata:s:t", "mimetype=text/plain", "-c",
      "copy", "out.mkv"},
     "h264,aac,unknown",
     50,
     1950,
     2100,
     "General;%Attachments%",
     "chapters.txt"},
    {"size_limit",
     {"-i", "av.mkv", "-fs", "60000", "-c", "copy", "out.mkv"},
     "h264,aac",
     -1,
     300,
     1500,
     nullptr,
     nullptr},
    {"stream_ids_and_program",
     {"-i", "av.mkv", "-streamid", "0:33", "-streamid", "1:34", "-program", "title=Prog:st=0:st=1",
      "-c", "copy", "out.ts"},
     "h264,aac",
     -1,
     1900,
     2200,
     "Video;%ID%",
     "33"},
    // A counter-clockwise quarter turn; mediainfo reports the clockwise angle.
    {"display_rotation",
     {"-display_rotation", "90", "-i", "av.mp4", "-c", "copy", "out.mp4"},
     "h264,aac",
     25,
     950,
     1100,
     "Video;%Rotation%",
     "270.000"},
    {"codec_tag",
     {"-i", "av.mkv", "-map", "0:v", "-c", "copy", "-tag:v", "avc1", "out.mp4"},
     "h264",
     50,
     1950,
     2100,
     "Video;%CodecID%",
     "avc1"},
    // A raw stream carries no presentation times: the copy gets one for every picture, in the
    // order the pictures are shown, also when B-frames reorder them.
    {"raw_h264_with_b_frames_to_mp4",
     {"-i", "bframes.h264", "-c", "copy", "out.mp4"},
     "h264",
     50,
     1950,
     2100,
     nullptr,
     nullptr,
     true},
    {"raw_h264_with_b_frames_to_mkv",
     {"-i", "bframes.h264", "-c", "copy", "out.mkv"},
     "h264",
     50,
     1950,
     2100,
     nullptr,
     nullptr,
     true},
    // Its pyramid needs the whole reorder depth the stream declares.
    {"raw_h264_with_a_b_pyramid_to_mp4",
     {"-i", "bpyramid.h264", "-c", "copy", "out.mp4"},
     "h264",
     50,
     1950,
     2100,
     nullptr,
     nullptr,
     true},
    {"raw_h264_with_a_b_pyramid_to_mkv",
     {"-i", "bpyramid.h264", "-c", "copy", "out.mkv"},
     "h264",
     50,
     1950,
     2100,
     nullptr,
     nullptr,
     true},
};

// ValuesIn copies the rows when the suite is registered. The tests are then called
// Files/DezadiStreamCopy.OutputMatchesWhatWasAsked/ followed by the row's name, which is what a
// test filter has to match.
INSTANTIATE_TEST_SUITE_P(Files, DezadiStreamCopy, testing::ValuesIn(copy_cases),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                             // Without this function GoogleTest would number the rows, and adding
                             // one in the middle would rename those after it.
                             return std::string(info.param.name);
                         });

// Each row pairs a command line with the text the user has to see. Most are mistakes; the two rows
// with 0 are requests for information, and an unknown help topic counts as answered.
// bad_input_index has a single input, index 0, and asks for 3. stop_before_start gives both times
// as 4, so an empty span is turned down just like a reversed one.
const FailureCase failure_cases[] = {
    {"no_arguments", {}, 1, "Use -h to get full help or, even better, run 'man dezadi'"},
    {"no_output", {"-i", "av.mp4"}, 1, "At least one output file must be specified"},
    {"bad_input_index",
     {"-i", "av.mp4", "-map", "3", "-c", "copy", "o.mkv"},
     1,
     "Invalid input file index: 3."},
    {"map_matches_nothing",
     {"-i", "av.mp4", "-map", "0:s", "-c", "copy", "o.mkv"},
     1,
     "Stream map '0:s' matches no streams."},
    {"map_disabled_stream",
     {"-vn", "-i", "av.mp4", "-map", "0:v", "-c", "copy", "o.mkv"},
     1,
     "Stream map '0:v' matches disabled streams."},
    {"trailing_garbage",
     {"-i", "av.mp4", "-map", "0:v,0:a", "-c", "copy", "o.mkv"},
     1,
     "Trailing garbage after stream specifier"},
    {"nothing_selected",
     {"-i", "av.mp4", "-vn", "-an", "-c", "copy", "o.mkv"},
     1,
     "Output file does not contain any stream"},
    {"stop_before_start",
     {"-i", "av.mp4", "-ss", "4", "-to", "4", "-c", "copy", "o.mkv"},
     1,
     "-to value smaller than -ss; aborting."},
    {"unknown_option",
     {"-i", "av.mp4", "-no_such_option", "1", "o.mkv"},
     1,
     "Unrecognized option 'no_such_option'"},
    {"both_y_and_n",
     {"-y", "-n", "-i", "av.mp4", "-c", "copy", "o.mkv"},
     1,
     "Error, both -y and -n supplied. Exiting."},
    {"unsupported_codec_in_container",
     {"-i", "av.mp4", "-c", "copy", "o.webm"},
     1,
     "Could not write header (incorrect codec parameters ?)"},
    {"hw_device_list", {"-init_hw_device", "list"}, 0, "Supported hardware device types:\n"},
    {"unknown_device_type",
     {"-init_hw_device", "nosuch"},
     1,
     "Invalid device specification \"nosuch\": unknown device type"},
    {"derive_from_unknown_device",
     {"-init_hw_device", "vaapi=a@none"},
     1,
     "Invalid device specification \"vaapi=a@none\": invalid source device name"},
    {"device_creation_fails",
     {"-init_hw_device", "vaapi=gpu:/dev/no-such-device"},
     1,
     "Device creation failed: -22."},
    {"unknown_filter_device", {"-filter_hw_device", "gpu"}, 1, "Invalid filter device gpu."},
    {"unknown_help_topic", {"-h", "nonsense"}, 0, "Unknown help option 'nonsense'."},
};

INSTANTIATE_TEST_SUITE_P(CommandLineErrors, DezadiFailure, testing::ValuesIn(failure_cases),
                         failure_case_name);

// With LD_DEBUG=libs the dynamic loader logs the libraries it looks for on standard error. The
// test searches that log for the two library names, so it sees what a run really loaded, whether
// at its start or later on.
TEST(DezadiLibraries, DeviceAndFilterLibrariesLoadOnlyForRunsThatUseThem)
{
    struct Case
    {
        std::vector<std::string> args;
        // Whether the library must show up in the loader's log. Both this and filters are exact
        // expectations: false means that loading it is a failure.
        bool devices;
        bool filters;
        std::string codecs; // of o.mkv
        /// The banner's versions are those of the lazily loaded libraries too.
        bool banner_hidden = true;
    } cases[] = {
        {{"-nostdin", "-i", media("av.mp4"), "-map", "0", "-c", "copy", "o.mkv"},
         false,
         false,
         "h264,aac"},
        // Below the info level the banner would not show: it is not made.
        {{"-v", "error", "-nostdin", "-i", media("av.mp4"), "-map", "0", "-c", "copy", "o.mkv"},
         false,
         false,
         "h264,aac",
         false},
        {{"-i", media("av.mp4"), "-t", "0.2", "-vf", "hflip", "-c:v", "mpeg4", "-an", "o.mkv"},
         false,
         true,
         "mpeg4"},
        {{"-f", "lavfi", "-i", "testsrc=d=0.2", "-c:v", "mpeg4", "o.mkv"}, true, true, "mpeg4"},
        // A forced format that is a plain one names no device.
        {{"-f", "mov", "-i", media("av.mp4"), "-map", "0", "-c", "copy", "-f", "matroska", "o.mkv"},
         false,
         false,
         "h264,aac"},
        {{"-i", media("av.mp4"), "-c", "copy", "-movflags", "+faststart", "o.mkv"},
         true,
         true,
         "h264,aac"},
    };
    for ( const Case& c : cases )
    {
        // The rows all write o.mkv, so each gets a folder of its own; otherwise a later row could
        // be judged by an earlier one's output.
        std::string folder = fresh_folder("libraries");
        // An assignment in front of a command sets the variable for that command alone, so the
        // shell itself adds nothing to the log. The command line is put together by hand here
        // because the variable has to come first.
        std::string command =
            "LD_DEBUG=libs " + dezadi_command() + (c.banner_hidden ? " -hide_banner -y" : " -y");
        for ( const std::string& a : c.args )
            command += " " + quote(a);
        // Several rows do not pass -nostdin. The empty standard input makes sure that none of them
        // waits for a key.
        Result r = run_shell(command + " </dev/null", folder);
        // The rows have no names, so a failure below is reported with its whole command line.
        SCOPED_TRACE(command);
        EXPECT_EQ(r.status, 0);
        // Comparing with the expected value checks both directions: a library loaded without need
        // fails the test just as a missing one does.
        EXPECT_EQ(contains(r.err, "libavdevice.so"), c.devices);
        EXPECT_EQ(contains(r.err, "libavfilter.so"), c.filters);
        EXPECT_EQ(sondar_codecs(folder + "/o.mkv"), c.codecs);
    }
    // The listings still show the devices.
    Result listing = dezadi({"-hide_banner", "-demuxers"}, fresh_folder("libraries"));
    // lavfi is an input device of libavdevice, so it can be listed only once that library is
    // there. The spaces keep longer names that contain the word from matching.
    EXPECT_TRUE(contains(listing.out, " lavfi ")) << listing.out;
}

// Three runs meet the same existing file: with -n, with no flag, and with -y. The order matters:
// the first two must leave the file alone, so that the last one still has something to replace.
TEST(DezadiOverwrite, NeverOverwriteKeepsTheFileAndYesReplacesIt)
{
    std::string folder = fresh_folder("overwrite");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // first run looks at the file.
    std::ofstream(folder + "/o.mkv") << "keep me";
    // Nothing written is a failure to do what was asked: status 1.
    Result n = dezadi({"-n", "-i", media("av.mp4"), "-c", "copy", "o.mkv"}, folder);
    EXPECT_EQ(n.status, 1);
    EXPECT_TRUE(contains(n.err, "File 'o.mkv' already exists. Exiting.")) << n.err;
    // Zeroed first, so that a file that has gone missing reads as size 0 and fails the check for
    // 7.
    struct stat st = {};
    stat((folder + "/o.mkv").c_str(), &st);
    // "keep me" is 7 bytes long; a file that was truncated or replaced by media would have another
    // size.
    EXPECT_EQ(st.st_size, 7);
    // Standard input answers the question; an empty answer is no.
    Result ask = dezadi({"-i", media("av.mp4"), "-c", "copy", "o.mkv"}, folder);
    EXPECT_EQ(ask.status, 1);
    EXPECT_TRUE(contains(ask.err, "Not overwriting - exiting")) << ask.err;
    stat((folder + "/o.mkv").c_str(), &st);
    EXPECT_EQ(st.st_size, 7);
    Result y = dezadi({"-y", "-i", media("av.mp4"), "-c", "copy", "o.mkv"}, folder);
    EXPECT_EQ(y.status, 0) << y.err;
    // A status of 0 alone would not show that the old text is gone, so the file is read as media.
    EXPECT_EQ(sondar_codecs(folder + "/o.mkv"), "h264,aac");
}

// In a shared (sticky) folder someone else's link may point at any of the user's files: it is
// not written through, even with -y. The user's own link there is followed.
TEST(DezadiOverwrite, SomeoneElsesLinkInASharedFolderIsRefused)
{
    // The layout: shared is writable for everyone and has the sticky bit. Its link out.mkv leads
    // to victim, which lies outside it, and own.mkv leads to a file called mine that does not
    // exist yet.
    std::string folder = fresh_folder("sticky");
    ASSERT_EQ(run_shell("mkdir shared && chmod 1777 shared && printf precious > victim &&"
                        " ln -s ../victim shared/out.mkv && ln -s ../mine shared/own.mkv",
                        folder)
                  .status,
              0);
    // lchown changes the owner of the link itself, where chown would follow it and give victim
    // away. Only root may do this, so other users skip the test. own.mkv keeps its owner and
    // serves as the counterpart.
    if ( lchown((folder + "/shared/out.mkv").c_str(), 65534, 65534) != 0 )
        GTEST_SKIP() << "giving a link to another user needs root";
    Result r = dezadi({"-y", "-i", media("av.mp4"), "-c", "copy", "shared/out.mkv"}, folder);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "shared/out.mkv is a symbolic link in a shared folder, owned by "
                                "someone else: not written through it"))
        << r.err;
    // The message alone does not prove that nothing was written. The text was made without a line
    // break, so the whole content must equal the word.
    std::ifstream victim(folder + "/victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
    Result own = dezadi({"-y", "-i", media("av.mp4"), "-c", "copy", "shared/own.mkv"}, folder);
    EXPECT_EQ(own.status, 0) << own.err;
    // The output is looked for under the name the link leads to, which shows that the link was
    // followed and not replaced by a file.
    EXPECT_EQ(sondar_codecs(folder + "/mine"), "h264,aac");
}

// The program has to compare the files behind the names, not the names. If it did not, opening the
// output would cut the input to nothing before it was read.
TEST(DezadiOverwrite, OutputSameAsInputIsRefusedHoweverItIsSpelled)
{
    std::string folder = fresh_folder("same");
    // Sets up a copy of the clip, a link to it, a harmless other input, and a file holding "y"
    // that later serves as standard input.
    Result made = run_shell("cp " + quote(media("av.mkv")) +
                                " in.mkv && ln -s in.mkv link.mkv &&"
                                " cp " +
                                quote(media("av.mp4")) + " other.mp4 && echo y > answer-yes",
                            folder);
    ASSERT_EQ(made.status, 0) << made.err;
    struct stat before = {};
    // Taken once before the runs. Comparing after each run shows which spelling did the damage,
    // and not merely that some did.
    stat((folder + "/in.mkv").c_str(), &before);
    // The output is the input (also when it is the second input), whatever the spelling;
    // answering the question would not help, so -y does not either.
    const std::vector<std::vector<std::string>> lines = {
        {"-y", "-i", "in.mkv", "-c", "copy", "in.mkv"},
        {"-y", "-i", "in.mkv", "-c", "copy", "./in.mkv"},
        {"-y", "-i", "in.mkv", "-c", "copy", folder + "/in.mkv"},
        {"-y", "-i", "in.mkv", "-c", "copy", "link.mkv"},
        {"-y", "-i", "link.mkv", "-c", "copy", "file:in.mkv"},
        {"-y", "-i", "other.mp4", "-i", "./in.mkv", "-map", "0", "-c", "copy", "sub/../in.mkv"},
        {"-i", "in.mkv", "-c", "copy", folder + "/in.mkv"},
    };
    // The spelling sub/../in.mkv resolves only when sub exists, since the system walks through it
    // to get back.
    run_shell("mkdir sub", folder);
    for ( const auto& args : lines )
    {
        // The lambda is called on the spot and builds the whole shell line. Standard input holds a
        // yes, so if the program did ask, the answer would let it overwrite, and the line without
        // -y would fail the checks below.
        Result r = run_shell(
            [&] {
                std::string line = dezadi_command() + " -hide_banner";
                for ( const std::string& a : args )
                    line += " " + quote(a);
                return line + " <" + quote(folder + "/answer-yes");
            }(),
            folder);
        EXPECT_EQ(r.status, 1) << args.back() << r.err;
        EXPECT_TRUE(contains(r.err, "same as Input #")) << r.err;
        // The refusal has to come before the question about overwriting, not after it.
        EXPECT_FALSE(contains(r.err, "Overwrite?")) << r.err;
        struct stat after = {};
        stat((folder + "/in.mkv").c_str(), &after);
        EXPECT_EQ(after.st_size, before.st_size) << args.back();
    }
    // An equal size does not prove equal content, so at the end the input must still read as the
    // same two streams.
    EXPECT_EQ(sondar_codecs(folder + "/in.mkv"), "h264,aac");
}

// Every refusal comes before an output is opened, and a run that fails removes the output it
// created; a file that was there before stays as it was.
TEST(DezadiOverwrite, RefusedOrFailedRunsLeaveNoOutputBehind)
{
    // All runs share this folder, so the listing at the end covers whatever any of them left
    // behind.
    std::string folder = fresh_folder("refused");
    std::ofstream(folder + "/kept.mkv") << "keep me";
    // Gives -1 for a file that does not exist, which sets it apart from an empty one: an output
    // that was created and left at 0 bytes fails the checks for -1.
    auto size_of = [&](const std::string& name) {
        struct stat st = {};
        return stat((folder + "/" + name).c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1L;
    };
    // Refused by an option checked after the output's other options.
    Result groups = dezadi(
        {"-y", "-i", media("av.mp4"), "-stream_group", "type=iamf_audio_element:st=1", "kept.mkv"},
        folder);
    EXPECT_EQ(groups.status, 1) << groups.err;
    EXPECT_EQ(size_of("kept.mkv"), 7);
    // Refused by a second output: the first one is not touched either.
    Result second =
        dezadi({"-y", "-i", media("av.mp4"), "-c", "copy", "kept.mkv", "-c:v", "nosuch", "new.mkv"},
               folder);
    EXPECT_EQ(second.status, 1) << second.err;
    // The first output is valid and -y allows replacing it, so it survives only if the unknown
    // encoder of the second is found before either file is opened.
    EXPECT_EQ(size_of("kept.mkv"), 7);
    EXPECT_EQ(size_of("new.mkv"), -1);
    // Nothing to encode after a seek past the end.
    Result past = dezadi({"-ss", "100", "-i", media("av.mkv"), "-c:v", "ffv1", "past.mkv"}, folder);
    // av.mkv lasts about two seconds, so a start at 100 leaves no picture for the encoder, and
    // this counts as a failure.
    EXPECT_EQ(past.status, 1) << past.err;
    EXPECT_EQ(size_of("past.mkv"), -1);
    // The muxer refuses the streams when it writes the header.
    Result header = dezadi({"-i", media("av.mp4"), "-c", "copy", "bad.webm"}, folder);
    EXPECT_EQ(header.status, 1) << header.err;
    EXPECT_TRUE(contains(header.err, "Could not write header")) << header.err;
    EXPECT_EQ(size_of("bad.webm"), -1);
    // A camera recording's timecode track, which MP4 can take only from its own muxer.
    Result tc = dezadi({"-i", media("av.mp4"), "-map", "0", "-c", "copy", "-timecode",
                        "01:00:00:00", "timecode.mov"},
                       folder);
    // The next run reads this file, so going on without it would test the wrong failure.
    ASSERT_EQ(tc.status, 0) << tc.err;
    Result track = dezadi({"-i", "timecode.mov", "-map", "0", "-c", "copy", "copy.mp4"}, folder);
    EXPECT_EQ(track.status, 1) << track.err;
    EXPECT_TRUE(contains(track.err, "Could not find tag for codec none")) << track.err;
    EXPECT_EQ(size_of("copy.mp4"), -1);
    // The exact listing also catches leftovers under names the checks above did not think of, such
    // as temporary files. It holds the old file and the one output of the run that succeeded.
    EXPECT_EQ(run_shell("ls", folder).out, "kept.mkv\ntimecode.mov\n");
}

// Reads the last block of the report and checks that its keys come in the agreed order, since
// other programs parse this text.
TEST(DezadiProgress, BlocksOnStandardOutputEndWithProgressEnd)
{
    std::string folder = fresh_folder("progress");
    Result r =
        dezadi({"-progress", "pipe:1", "-i", media("av.mkv"), "-c", "copy", "o.mkv"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // Values are given where the copy fixes them, such as 50 frames and none duplicated or
    // dropped. Those that depend on the machine or the muxer, such as fps and speed, are checked
    // by key alone.
    const char* keys[] = {
        "frame=50\n",   "fps=",          "stream_0_0_q=-1.0\n", "bitrate=",       "total_size=",
        "out_time_us=", "out_time_ms=",  "out_time=00:00:0",    "dup_frames=0\n", "drop_frames=0\n",
        "speed=",       "progress=end\n"};
    // Finds the start of the last block. The keys dup_frames= and drop_frames= do not match,
    // because an "s" stands before their equals sign.
    size_t at = r.out.rfind("frame=");
    ASSERT_NE(at, std::string::npos) << r.out;
    for ( const char* k : keys )
    {
        // Each search starts where the previous key was found, so a key that is present but out of
        // order is not found and fails the test.
        size_t next = r.out.find(k, at);
        ASSERT_NE(next, std::string::npos) << k << " in " << r.out;
        at = next;
    }
    // "progress=end\n" has 13 characters, so nothing may follow it. The loop above has already
    // found that text, so the output is long enough for the subtraction.
    EXPECT_EQ(r.out.substr(r.out.size() - 13), "progress=end\n");
    // The final status line goes to the log, ending with the "L" of the last report.
    EXPECT_TRUE(contains(r.err, "frame=   50 fps=")) << r.err;
    EXPECT_TRUE(contains(r.err, "Lsize=")) << r.err;
}

// The options before an output belong to that output alone, which is why -c copy is repeated. The
// first output has no -map and gets the default choice of one video and one audio stream; the
// second takes just the video.
TEST(DezadiOutputs, OneInputFeedsTwoOutputsAndTwoInputsOneOutput)
{
    std::string folder = fresh_folder("outputs");
    Result r =
        dezadi({"-i", media("av.mkv"), "-c", "copy", "a.mkv", "-map", "0:v", "-c", "copy", "v.mp4"},
               folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sondar_codecs(folder + "/a.mkv"), "h264,aac");
    EXPECT_EQ(sondar_codecs(folder + "/v.mp4"), "h264");
    // The full count shows that feeding two outputs from one input takes no packets away from
    // either.
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/v.mp4"), "50");
    r = dezadi({"-i", media("av.mkv"), "-i", media("av.webm"), "-map", "0", "-map", "1", "-c",
                "copy", "both.mkv"},
               folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // The streams come in the order of the -map options: both of input 0, then both of input 1.
    EXPECT_EQ(sondar_codecs(folder + "/both.mkv"), "h264,aac,av1,opus");
    EXPECT_TRUE(discoverer_accepts(folder + "/both.mkv"));
}

/// A media file piped into dezadi, which copies its streams to output in folder.
Result copy_from_standard_input(const std::string& file, const std::string& output,
                                const std::string& folder)
{
    // output goes into the shell line without quotes, so it has to be a plain name. A shell
    // reports the status of the last command in a pipe, which here is dezadi and not cat.
    return run_shell("cat " + quote(media(file)) + " | " + dezadi_command() +
                         " -hide_banner -i - -c copy " + output,
                     folder);
}

TEST(DezadiPipes, StandardInputAndOutputCarryTheMedia)
{
    std::string folder = fresh_folder("pipes");
    // Reading standard input turns the console keys off: no prompt is printed.
    Result in = copy_from_standard_input("av.ts", "from-stdin.mkv", folder);
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_FALSE(contains(in.err, "Press [q]")) << in.err;
    EXPECT_EQ(sondar_codecs(folder + "/from-stdin.mkv"), "h264,mp3");
    // The name "-" has no extension to guess a format from, so -f has to give it. Standard output
    // becomes the file itself, so log text must not go there.
    Result out = run_shell(dezadi_command() + " -hide_banner -i " + quote(media("av.mkv")) +
                               " -c copy -f matroska - </dev/null > to-stdout.mkv",
                           folder);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(sondar_codecs(folder + "/to-stdout.mkv"), "h264,aac");
}

// An MP4 whose index follows its media cannot be read from a pipe past the index: the read
// error fails the run, and the cut output is not left behind as if it were the whole input.
TEST(DezadiPipes, AReadErrorOnStandardInputFailsTheRun)
{
    std::string folder = fresh_folder("pipe-error");
    Result r = copy_from_standard_input("av.mp4", "o.mkv", folder);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "Error during demuxing")) << r.err;
    // An empty listing means that neither o.mkv nor a helper file under another name is left.
    EXPECT_EQ(run_shell("ls", folder).out, "");
}

// Each kind of damage has its own right answer: a file that cannot be opened is an error with a
// clear message, while one that can be read in part gives that part and counts as a success.
TEST(DezadiBrokenInput, TruncatedFilesGiveAClearErrorOrWhatWasThere)
{
    std::string folder = fresh_folder("broken");
    run_shell("head -c 5000 " + quote(media("av.mp4")) + " > cut.mp4 && head -c 30000 " +
                  quote(media("av.mkv")) + " > cut.mkv && printf 'not media at all' > junk.bin",
              folder);
    // The MP4 index sits at the end, so the cut file cannot be opened.
    Result mp4 = dezadi({"-i", "cut.mp4", "-c", "copy", "o1.mkv"}, folder);
    EXPECT_EQ(mp4.status, 1);
    EXPECT_TRUE(contains(mp4.err, "Error opening input: Invalid data found when processing input"))
        << mp4.err;
    Result junk = dezadi({"-i", "junk.bin", "-c", "copy", "o2.mkv"}, folder);
    // Any failing status will do here; what matters is that the message names the file.
    EXPECT_NE(junk.status, 0);
    EXPECT_TRUE(contains(junk.err, "Error opening input file junk.bin.")) << junk.err;
    // A cut Matroska file gives what it holds, in a file readers accept.
    Result mkv = dezadi({"-i", "cut.mkv", "-c", "copy", "o3.mp4"}, folder);
    // Matroska keeps its media in clusters that can be read in order without an index, so the part
    // before the cut is usable. The MP4 written from it needs its own index at the end of the run,
    // and the two checks below would fail without one.
    EXPECT_EQ(mkv.status, 0) << mkv.err;
    EXPECT_EQ(sondar_codecs(folder + "/o3.mp4"), "h264,aac");
    EXPECT_TRUE(discoverer_accepts(folder + "/o3.mp4"));
}

TEST(DezadiDebugTimestamps, EveryStageOfAPacketIsLogged)
{
    std::string folder = fresh_folder("debugts");
    Result r =
        dezadi({"-debug_ts", "-i", media("av.mp4"), "-map", "0:v", "-c", "copy", "o.mkv"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // The values belong to the first packet, which starts at 0. Its duration appears in two time
    // bases: 100 units of 1/2500 s at the demuxer and 40 units of 1/1000 s at the muxer, both 0.04
    // s. A wrong conversion between the stages would show here. The texts are looked up one by
    // one, so their order in the log is not checked.
    for ( const char* line :
          {"demuxer -> ist_index:0:0 type:video pkt_pts:0 pkt_pts_time:0 pkt_dts:0",
           "demuxer+tsfixup -> ist_index:0:0 type:video",
           "demuxer+dezadi -> ist_index:0:0 type:video pkt_pts:0 pkt_pts_time:0 pkt_dts:0 "
           "pkt_dts_time:0 duration:100 duration_time:0.04 off:0 off_time:0",
           "muxer <- pts:0 pts_time:0 dts:0 dts_time:0 duration:40 duration_time:0.04 size:",
           "latency(total:"} )
        EXPECT_TRUE(contains(r.err, line)) << line;
}

// Options before an -i apply to that input alone, so the first run dumps from multi.mkv and leaves
// escape.mkv alone. The second run then asks for the dump from escape.mkv.
TEST(DezadiAttachments, DumpedUnderTheirBaseNameInsideTheCurrentFolder)
{
    std::string folder = fresh_folder("dump");
    Result r = dezadi({"-dump_attachment:t", "", "-i", media("multi.mkv"), "-i",
                       media("escape.mkv"), "-map", "0:v", "-c", "copy", "o.mkv"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream notes(folder + "/notes.txt");
    std::string text((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "attached notes\n");
    // Only the first input's dump option applies to it; the second input had none.
    struct stat st = {};
    // stat must fail here. This also proves that the file is not there yet, so that finding it
    // after the second run means that run wrote it.
    EXPECT_NE(stat((folder + "/escaped.txt").c_str(), &st), 0);
    Result e = dezadi({"-dump_attachment:t", "", "-i", media("escape.mkv"), "-c", "copy", "o2.mkv"},
                      folder);
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(stat((folder + "/escaped.txt").c_str(), &st), 0) << e.err;
    // The same name two levels further up must not appear: the attachment lands in the current
    // folder under its base name, whatever folders its stored name gives.
    EXPECT_NE(stat((folder + "/../../escaped.txt").c_str(), &st), 0);
}

// Hostile inputs: a file draws itself and nothing more. Each probe's file lies in "in/" beside
// a private clip in "secret/"; the run is refused before an output is opened, writes nothing
// and contacts no host (a listener on 127.0.0.1 counts the connections).
struct HostileInput
{
    // Becomes the last part of the test's name, so the same limits apply as for the copy rows.
    const char* name;
    std::vector<std::string> options; // before the probe's -i; "@TS@" is a harmless clip
    const char* file;                 // written into in/
    const char* text;                 // "@SECRET@" is the private clip, "@URL@" the listener
    // Text that standard error has to contain. The marks are replaced here too, as the messages
    // quote paths and addresses that are known only at run time.
    const char* message;
};

class DezadiHostileInput : public testing::TestWithParam<HostileInput>
{};

std::string with_fixture(std::string text, const std::string& secret, const std::string& url)
{
    // The first entry spells out its type so that the list's type can be deduced and the others
    // can be plain braces. The inner loop searches from the start again after each replacement, so
    // a value must not contain its own mark, or the loop would not end.
    for ( auto [mark, value] : {std::pair<std::string, std::string>{"@SECRET@", secret},
                                {"@URL@", url},
                                {"@TS@", media("av.ts")}} )
        for ( size_t at; (at = text.find(mark)) != std::string::npos; )
            text.replace(at, mark.size(), value);
    return text;
}

// Checks the refusal from four sides: the status, the message, the files on disk and the
// connections. A correct message alone would not show that nothing had been opened before it was
// printed.
TEST_P(DezadiHostileInput, IsRefusedWithoutWritingOrConnecting)
{
    const HostileInput& c = GetParam();
    std::string folder = fresh_folder("hostile");
    ASSERT_EQ(
        run_shell("mkdir in secret && cp " + quote(media("av.ts")) + " secret/private.ts", folder)
            .status,
        0);
    // Has to exist before the probe is written, because its address goes into the file. It lives
    // until the end of the test, so it is still listening while the program runs.
    kv_test::LoopbackListener listener;
    // Without a working listener the count of connections would be 0 whatever the program did.
    ASSERT_NE(listener.port(), 0);
    std::string secret = folder + "/secret/private.ts";
    std::ofstream(folder + "/in/" + c.file) << with_fixture(c.text, secret, listener.url("http"));
    // Taken after the probe is written and before the run. Sorting makes the two listings
    // comparable, as find gives no fixed order.
    std::string files_before = run_shell("find . | sort", folder).out;

    std::vector<std::string> args;
    for ( const std::string& option : c.options )
        args.push_back(with_fixture(option, secret, listener.url("http")));
    // @FILE@ is replaced right here and is not one of the marks with_fixture knows. The output
    // goes into the folder of the probe, so one left behind shows up in the second listing.
    for ( const char* word : {"-i", "@FILE@", "-map", "0", "-c", "copy", "in/out.nut"} )
        args.push_back(std::string(word) == "@FILE@" ? "in/" + std::string(c.file) : word);
    Result r = dezadi(args, folder);
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, with_fixture(c.message, secret, listener.url("http")))) << r.err;
    EXPECT_EQ(run_shell("find . | sort", folder).out, files_before) << r.err;
    // Catches a program that contacts the host first and refuses afterwards.
    EXPECT_EQ(listener.connections(), 0);
}

// A relative name is resolved against the playlist's folder, so ../secret/private.ts is reported
// with that folder in front. Those rows compare just the end of the path. playlist_as_second_input
// opens a harmless clip first, so a check made for the first input alone would not pass. The last
// two rows turn off the concatenation's own check with -safe 0 and expect the list of protocols to
// stop them.
const HostileInput hostile_inputs[] = {
    {"playlist_parent_folder",
     {},
     "p.m3u8",
     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n../secret/private.ts\n#EXT-X-ENDLIST\n",
     "/../secret/private.ts' named inside the input; allow it with -protocol_whitelist"},
    {"playlist_absolute_path",
     {},
     "p.m3u8",
     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n@SECRET@\n#EXT-X-ENDLIST\n",
     "Refusing to open '@SECRET@' named inside the input; allow it with -protocol_whitelist"},
    {"playlist_network_segment",
     {},
     "p.m3u8",
     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n@URL@seg.ts\n#EXT-X-ENDLIST\n",
     "Refusing to open '@URL@seg.ts' named inside the input; allow it with -protocol_whitelist"},
    {"playlist_as_second_input",
     {"-i", "@TS@"},
     "p.m3u8",
     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n../secret/private.ts\n#EXT-X-ENDLIST\n",
     "/../secret/private.ts' named inside the input; allow it with -protocol_whitelist"},
    // Even with the concatenation's own name check turned off: its parts inherit a list of
    // allowed protocols that is empty.
    {"concat_list_unsafe_allowed",
     {"-safe", "0"},
     "list.ffconcat",
     "ffconcat version 1.0\nfile '@SECRET@'\n",
     "Protocol 'file' not on whitelist 'none; allow it with -protocol_whitelist'!"},
    {"concat_list_network_part",
     {"-safe", "0"},
     "list.ffconcat",
     "ffconcat version 1.0\nfile '@URL@part.ts'\n",
     "Protocol 'http' not on whitelist 'none; allow it with -protocol_whitelist'!"},
};

// The rows are registered as Probes/DezadiHostileInput, which keeps them apart from the plain test
// of the same suite name below.
INSTANTIATE_TEST_SUITE_P(Probes, DezadiHostileInput, testing::ValuesIn(hostile_inputs),
                         [](const testing::TestParamInfo<HostileInput>& info) {
                             return std::string(info.param.name);
                         });

// What the user allows explicitly is followed: a playlist of a clip in its own folder.
TEST(DezadiHostileInput, AWhitelistGivenByTheUserLetsThePlaylistThrough)
{
    // The same playlist is run twice, without and with the option, so the difference in outcome
    // can come from the option alone.
    std::string folder = fresh_folder("allowed");
    ASSERT_EQ(run_shell("cp " + quote(media("av.ts")) + " clip.ts", folder).status, 0);
    std::ofstream(folder + "/p.m3u8")
        << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nclip.ts\n#EXT-X-ENDLIST\n";
    Result refused = dezadi({"-i", "p.m3u8", "-map", "0", "-c", "copy", "out.nut"}, folder);
    EXPECT_TRUE(contains(refused.err, "clip.ts' named inside the input; allow it with"))
        << refused.err;
    // The option stands before -i because it belongs to that input. It names the file protocol,
    // which is all a local clip needs.
    Result r = dezadi(
        {"-protocol_whitelist", "file", "-i", "p.m3u8", "-map", "0", "-c", "copy", "out.nut"},
        folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // With -map 0 every stream is copied, so the codecs have to be those of the clip itself, in
    // the same order.
    EXPECT_EQ(sondar_codecs(folder + "/out.nut"), sondar_codecs(media("av.ts")));
}

// The headings of both lists must be in the long help, while the short help must have the first
// list and lack the second.
TEST(DezadiHelp, LongHelpPrintsEverySectionAndBasicHelpTheNineBasicOnes)
{
    const char* basic[] = {"Print help / information / capabilities:",
                           "Global options (affect whole program instead of just one file):",
                           "Per-file options (input and output):",
                           "Per-file options (input-only):",
                           "Per-file options (output-only):",
                           "Per-stream options:",
                           "Video options:",
                           "Audio options:",
                           "Subtitle options:"};
    const char* advanced[] = {"Advanced information / capabilities:",
                              "Advanced global options:",
                              "Advanced per-file options (input and output):",
                              "Advanced per-file options (input-only):",
                              "Advanced per-file options (output-only):",
                              "Advanced per-stream options:",
                              "Advanced Video options:",
                              "Advanced Audio options:",
                              "Advanced Subtitle options:",
                              "Data stream options:"};
    std::string folder = fresh_folder("help");
    Result shorter = dezadi({"-h"}, folder);
    Result longer = dezadi({"-h", "long"}, folder);
    ASSERT_EQ(longer.status, 0);
    for ( const char* s : basic )
    {
        // The added line break makes sure that the heading ends its line and is not part of a
        // longer sentence.
        EXPECT_TRUE(contains(shorter.out, std::string(s) + "\n")) << s;
        EXPECT_TRUE(contains(longer.out, std::string(s) + "\n")) << s;
    }
    for ( const char* s : advanced )
    {
        EXPECT_FALSE(contains(shorter.out, std::string(s) + "\n")) << s;
        EXPECT_TRUE(contains(longer.out, std::string(s) + "\n")) << s;
    }
    EXPECT_TRUE(contains(longer.out, "-codec[:<stream_spec>] <codec>"));
    EXPECT_TRUE(contains(longer.out, "-vcodec <codec>"));
    // An option that takes a stream specifier shows it in brackets after its name, as -codec does
    // above; -s must not show one. The line break in front ties the search to the start of a line.
    EXPECT_FALSE(contains(longer.out, "\n-s[:<stream_spec>]"));
    // Both streams are joined, so the usage line may come on either.
    EXPECT_TRUE(contains(longer.err + longer.out, "usage: dezadi [options]"));
    // Every input-only per-file option is an advanced one: the basic section is listed empty.
    EXPECT_TRUE(contains(longer.out, "Per-file options (input-only):\n\n"));
}

} // namespace

namespace {

// A Matroska file with one short PCM track followed by `subtitles` text tracks, written
// here because no tool at hand makes files with that many streams.
std::string many_track_matroska(int subtitles)
{
    auto size = [](size_t n) {
        std::string s;
        int len = 1;
        // A length of len bytes carries 7 * len bits of value. The pattern with all those bits set
        // is reserved for an unknown size, hence the - 1: 126 still fits in one byte, FE, while
        // 127 already takes two, 40 7F.
        while ( len < 8 && n >= (size_t(1) << (7 * len)) - 1 )
            len++;
        // The bit just above the value tells a reader how many bytes the length takes: the more
        // zero bits before it, the longer the length.
        uint64_t v = n | (uint64_t(1) << (7 * len));
        for ( int i = len - 1; i >= 0; i-- )
            s += char((v >> (8 * i)) & 0xff);
        return s;
    };
    // The id is written as it stands, since its bytes already carry their own length mark. A
    // container is the same thing with other elements joined together as its payload.
    auto el = [&](const std::string& id, const std::string& payload) {
        return id + size(payload.size()) + payload;
    };
    auto uint = [&](const std::string& id, uint64_t v) {
        std::string b;
        // Puts the lowest byte in first and each higher one before it, which gives the shortest
        // big-endian form: 1000000 becomes 0F 42 40. The body runs before the test, so 0 still
        // gets one byte.
        do
            b.insert(b.begin(), char(v & 0xff));
        while ( v >>= 8 );
        return el(id, b);
    };
    std::string ebml =
        el("\x1a\x45\xdf\xa3", uint("\x42\x86", 1) + uint("\x42\xf7", 1) + uint("\x42\xf2", 4) +
                                   uint("\x42\xf3", 8) + el("\x42\x82", "matroska") +
                                   uint("\x42\x87", 4) + uint("\x42\x85", 2));
    std::string info = el("\x15\x49\xa9\x66", uint("\x2a\xd7\xb1", 1000000));
    // The length is given because the value holds zero bytes, at the first of which a plain string
    // constant would be cut.
    const std::string rate("\x45\xfa\x00\x00", 4); // 8000.0 as a big-endian float
    std::string tracks;
    // Runs to subtitles inclusive, as track 0 is the audio. Track numbers start at 1, so the
    // specifier 0:s:5 means stream 6 of the file, which has track number 7.
    for ( int i = 0; i <= subtitles; i++ )
    {
        std::string kind =
            i == 0 ? uint("\x83", 2) + el("\x86", "A_PCM/INT/LIT") +
                         el("\xe1", uint("\x9f", 1) + el("\xb5", rate) + uint("\x62\x64", 16))
                   : uint("\x83", 0x11) + el("\x86", "S_TEXT/UTF8");
        tracks += el("\xae", uint("\xd7", i + 1) + uint("\x73\xc5", i + 1) + kind);
    }
    // The block's track number uses the same encoding as a length, so size(1) serves for track 1,
    // the audio. With two bytes of time, one of flags and 1600 of samples, the block has 1604
    // bytes, and its own length becomes 46 44.
    std::string block = size(1) + std::string(2, '\0') + "\x80" + std::string(1600, '\0');
    std::string cluster = el("\x1f\x43\xb6\x75", uint("\xe7", 0) + el("\xa3", block));
    return ebml + el("\x18\x53\x80\x67", info + el("\x16\x54\xae\x6b", tracks) + cluster);
}

// A stream specifier with a position matches in one pass over the file: mapping the sixth
// subtitle of 30,000 costs about what mapping every audio stream does.
TEST(DezadiMapping, PositionInAManyStreamFileIsFoundInOnePass)
{
    // Mapping the audio and mapping one subtitle both have to open the same 30,001 streams. The
    // first run therefore measures the cost of the file itself, and what the second takes beyond
    // that is the cost of the position.
    std::string folder = fresh_folder("many");
    std::ofstream(folder + "/many.mkv", std::ios::binary) << many_track_matroska(30000);
    // CPU time of the child, which the load of tests running beside it hardly changes.
    auto seconds = [&](const char* map) {
        // The counter adds up all children that have ended and been waited for, so a single run is
        // the difference between a reading before it and one after it.
        auto cpu = [] {
            struct rusage ru = {};
            getrusage(RUSAGE_CHILDREN, &ru);
            return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
                   (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        };
        double start = cpu();
        // The library's default limit on streams is far below 30,001, so it has to be raised to
        // open the file. The null output writes nothing, which leaves opening and mapping as
        // nearly all of the work.
        Result r = dezadi({"-max_streams", "40000", "-i", "many.mkv", "-map", map, "-c", "copy",
                           "-f", "null", "-"},
                          folder);
        // The log describes thousands of streams, so just its beginning goes into the failure
        // message.
        EXPECT_EQ(r.status, 0) << map << r.err.substr(0, 2000);
        return cpu() - start;
    };
    double plain = seconds("0:a");
    double positioned = seconds("0:s:5");
    // With 1 s for the plain run, the limit is 1.8 s; the fixed half second keeps very short runs
    // from failing on noise. Counting the subtitles afresh for every stream would take in the
    // order of 30,000 times 30,000 steps, 900 million, and stand out clearly.
    EXPECT_LT(positioned, plain * 1.3 + 0.5) << plain;
}

} // namespace
