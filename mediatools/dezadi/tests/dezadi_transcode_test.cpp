// Transcoding through the real command line: GStreamer-made files and lavfi sources decoded,
// filtered and encoded, checked with sondar, mediainfo and gst-discoverer-1.0.
#include "test_support.h"

#include <gtest/gtest.h>

#include <libavcodec/version.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace dezadi_test;

namespace {

// One row of the transcode table: the command line to run and what the finished file must show.
// The last word of args is both the output name given to dezadi and the file that the checks open,
// so a row whose last word is an option would break them all.
struct TranscodeCase
{
    const char* name;
    std::vector<std::string>
        args;           // -i names inside the media folder (lavfi sources as they are); output last
    const char* codecs; // sondar's codec names of the output, in stream order
    int video_frames;   // mediainfo's frame count of the video stream; -1: no check
    // Goes in a pair with the field below it: the expected text is read only when this template is
    // set, so a row gives both or leaves both null.
    const char* inform; // an extra mediainfo template, or null
    const char* expected;
};

// The packets of the first video stream that sondar reports, all or (keys_only) key frames.
int video_packets(const std::string& file, bool keys_only)
{
    // The command runs in the root folder, not in the test's own, so callers hand over the whole
    // path (folder plus name) and not a bare file name.
    Result r = run_shell(quote(sondar_binary()) +
                             " -v error -select_streams v:0 -show_entries packet=flags -of csv " +
                             quote(file),
                         "/");
    // The csv writer starts each line with the section name, and a key packet's flags start with
    // K. A line "packet,K__" holds both marks, while "packet,___" holds only the shorter one, so
    // the same loop serves both counts.
    const char* mark = keys_only ? "packet,K" : "packet,";
    int count = 0;
    // Counts the places where the mark occurs, starting each search one character past the last
    // hit. Output without the mark gives 0, which also happens when sondar prints nothing, so a
    // wrong path shows up as a wrong count and not as an error here.
    for ( size_t at = r.out.find(mark); at != std::string::npos; at = r.out.find(mark, at + 1) )
        count++;
    return count;
}

// Adds nothing to the base class; it exists to tie the row type to the suite name that TEST_P and
// the instantiation below both use.
class DezadiTranscode : public testing::TestWithParam<TranscodeCase>
{};

// Runs one row from start to end: a fresh folder, the command, then the checks from the cheapest
// (codec names) to a full look by GStreamer. Everything after the exit status uses EXPECT, so one
// run reports all the properties that are off.
TEST_P(DezadiTranscode, OutputMatchesWhatWasAsked)
{
    const TranscodeCase& c = GetParam();
    std::string folder = fresh_folder("transcode");
    Result r = dezadi(with_media_paths(c.args), folder);
    // A fatal check, because the ones below open the output file and would only add noise if the
    // command had failed. The error stream is printed, as it holds the reason.
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = folder + "/" + c.args.back();
    EXPECT_EQ(sondar_codecs(out), c.codecs);
    // Rows without video use -1, and so do rows with two video streams, where the counts of both
    // would be printed one after the other; those put %FrameCount% in their own template instead.
    if ( c.video_frames >= 0 )
    {
        // Compared as text, since mediainfo prints text. A file without a video stream then gives
        // a mismatch and not a number that could be taken for a count.
        EXPECT_EQ(mediainfo("Video;%FrameCount%", out), std::to_string(c.video_frames));
    }
    if ( c.inform )
    {
        EXPECT_EQ(mediainfo(c.inform, out), c.expected);
    }
    // This machine's GStreamer has no FFV1 decoder.
    if ( !contains(c.codecs, "ffv1") )
    {
        // The test above looks for the name anywhere in the codec list, so a row such as
        // "ffv1,flac" skips this check for its sound as well.
        EXPECT_TRUE(discoverer_accepts(out)) << out;
    }
}

// One second of video (25 frames of 160x120) and one second of a 440 Hz tone. The position of the
// words matters: the -shortest test further down replaces element 3, the description of the video
// source, to get a longer picture.
const std::vector<std::string> lavfi_av = {
    "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1",
    "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};

// Puts the options of a row behind the two generated inputs, where dezadi applies them to the
// output that follows. It reads lavfi_av while the table below is being built, which works because
// objects of one source file are initialised in the order of their definitions; moving lavfi_av
// below the table would break that.
std::vector<std::string> lavfi_then(std::vector<std::string> rest)
{
    // A copy, because the shared list must stay as it is for the other rows and tests.
    std::vector<std::string> args = lavfi_av;
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// The counts follow from the inputs: av.mkv has 50 frames at 25 a second, av.mp4 has 25. So -r
// 12.5 leaves 25 of 50 and cfr at 50 gives 100, 1.6 s of testsrc2 makes 40, and a seek to 0.5 s
// drops frames 0 to 12 and leaves 37. Templates for two video streams end in a separator, since
// mediainfo prints them once per stream: 64 wide with 50 frames, then 160 wide with 50, reads "64
// 50 160 50".
const TranscodeCase transcode_cases[] = {
    {"gstreamer_to_h264_aac_mp4",
     {"-i", "av.mkv", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "out.mp4"},
     "h264,aac",
     50,
     "Audio;%SamplingRate%",
     "44100"},
    {"lavfi_to_h264_aac_mp4",
     lavfi_then({"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "out.mp4"}), "h264,aac",
     25, "Video;%Width%x%Height%", "160x120"},
    {"lavfi_to_vp8_opus_webm", lavfi_then({"-c:v", "libvpx", "-c:a", "libopus", "out.webm"}),
     "vp8,opus", 25, "Audio;%SamplingRate%", "48000"},
    {"gstreamer_to_vp9_opus_webm",
     {"-i", "av.mp4", "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a",
      "libopus", "out.webm"},
     "vp9,opus",
     25,
     nullptr,
     nullptr},
    {"gstreamer_to_ffv1_flac_mkv",
     {"-i", "av.mp4", "-c:v", "ffv1", "-c:a", "flac", "out.mkv"},
     "ffv1,flac",
     25,
     "Audio;%Channels%",
     "2"},
    {"default_encoders_of_the_format",
     {"-i", "av.mkv", "out.mkv"},
     "h264,vorbis",
     50,
     nullptr,
     nullptr},
    {"video_filters",
     {"-i", "av.mkv", "-an", "-vf", "scale=80:60,hflip", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     50,
     "Video;%Width%x%Height%",
     "80x60"},
    {"audio_filters",
     {"-i", "av.mkv", "-vn", "-af", "volume=0.5,aresample=8000", "-c:a", "flac", "out.mkv"},
     "flac",
     -1,
     "Audio;%SamplingRate%",
     "8000"},
    {"size_and_pixel_format",
     {"-i", "av.mp4", "-an", "-s", "96x72", "-pix_fmt", "yuv444p", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     25,
     "Video;%Width%x%Height% %ChromaSubsampling%",
     "96x72 4:4:4"},
    {"audio_rate_and_channels",
     {"-i", "av.mp4", "-vn", "-ar", "22050", "-ac", "1", "-c:a", "aac", "out.mp4"},
     "aac",
     -1,
     "Audio;%SamplingRate% %Channels%",
     "22050 1"},
    {"frame_limit",
     {"-i", "av.mkv", "-an", "-frames:v", "10", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     10,
     nullptr,
     nullptr},
    {"rate_halves_the_frames",
     {"-i", "av.mkv", "-an", "-r", "12.5", "-c:v", "libx264", "-preset", "ultrafast", "out.mp4"},
     "h264",
     25,
     "Video;%FrameRate%",
     "12.500"},
    // The most frames a second: a faster input is slowed to it, a slower one keeps its rate.
    {"most_rate_slows_a_faster_input",
     {"-i", "av.mkv", "-an", "-fpsmax", "12.5", "-c:v", "libx264", "-preset", "ultrafast",
      "out.mp4"},
     "h264",
     25,
     "Video;%FrameRate%",
     "12.500"},
    {"most_rate_keeps_a_slower_input",
     {"-i", "av.mkv", "-an", "-fpsmax", "50", "-c:v", "libx264", "-preset", "ultrafast", "out.mp4"},
     "h264",
     50,
     "Video;%FrameRate%",
     "25.000"},
    {"cfr_duplicates_to_the_rate",
     {"-i", "av.mkv", "-an", "-fps_mode", "cfr", "-r", "50", "-c:v", "libx264", "-preset",
      "ultrafast", "out.mp4"},
     "h264",
     100,
     "Video;%FrameRate%",
     "50.000"},
    {"passthrough_keeps_every_frame",
     {"-i", "av.mkv", "-an", "-fps_mode", "passthrough", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     50,
     nullptr,
     nullptr},
    {"two_chained_complex_graphs",
     {"-i", "av.mkv", "-filter_complex", "[0:v]scale=80:60[small]", "-filter_complex",
      "[small]hflip,drawbox=c=red[out]", "-map", "[out]", "-map", "0:a", "-c:a", "copy", "-c:v",
      "libx264", "-preset", "ultrafast", "out.mp4"},
     "h264,aac",
     50,
     "Video;%Width%x%Height%",
     "80x60"},
    {"complex_graph_of_audio",
     {"-i", "av.mp4", "-filter_complex", "[0:a]volume=2,aresample=16000[loud]", "-map", "[loud]",
      "-c:a", "flac", "out.mkv"},
     "flac",
     -1,
     "Audio;%SamplingRate%",
     "16000"},
    {"graph_with_two_inputs",
     {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
      "testsrc=size=80x60:rate=25:duration=2", "-filter_complex",
      "[0:v][1:v]overlay=10:10:shortest=1[o]", "-map", "[o]", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     25,
     "Video;%Width%x%Height%",
     "160x120"},
    {"audio_graph_with_two_inputs",
     {"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i", "sine=frequency=300:duration=2",
      "-filter_complex", "[0:a][1:a]amix=inputs=2:duration=longest[m]", "-map", "[m]", "-c:a",
      "flac", "out.mkv"},
     "flac",
     -1,
     "Audio;%Duration%",
     "2000.000000"},
    // Each output takes its own branch; the split's other branch ends unused in each copy.
    {"graph_with_two_outputs",
     {"-i", "av.mkv", "-filter_complex", "[0:v]split[a][b];[a]scale=64:48[s];[b]hflip[h]", "-map",
      "[s]", "-map", "[h]", "-c:v", "ffv1", "out.mkv"},
     "ffv1,ffv1",
     -1,
     "Video;%Width% %FrameCount% ",
     "64 50 160 50"},
    {"graph_of_source_filters",
     {"-filter_complex", "testsrc2=size=96x64:rate=25:duration=1.6[v];sine=duration=1.6[a]", "-map",
      "[v]", "-map", "[a]", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "out.mp4"},
     "h264,aac",
     40,
     "Video;%Width%",
     "96"},
    {"endless_source_ends_at_the_frame_limit",
     {"-filter_complex", "testsrc2=size=96x64", "-frames:v", "30", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     30,
     nullptr,
     nullptr},
    // The second output file takes the first one's encoded video back through a loopback
    // decoder.
    {"loopback_decoder",
     {"-f",
      "lavfi",
      "-i",
      "testsrc2=size=64x48:rate=25:duration=1",
      "-map",
      "0:v",
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      "first.mkv",
      "-dec",
      "0:0",
      "-filter_complex",
      "[dec:0]hflip[h]",
      "-map",
      "[h]",
      "-c:v",
      "ffv1",
      "out.mkv"},
     "ffv1",
     25,
     nullptr,
     nullptr},
    // The unlabelled output takes the place of the automatic video choice.
    {"unlabelled_graph_output",
     {"-i", "av.mkv", "-filter_complex", "[0:v]scale=64:48", "-c:v", "ffv1", "-c:a", "flac",
      "out.mkv"},
     "ffv1,flac",
     50,
     "Video;%Width%",
     "64"},
    // Frames at 0.52 s to 0.88 s: the seek drops what the decoder gives before 0.5 s.
    {"input_seek_and_duration",
     {"-ss", "0.5", "-t", "0.4", "-i", "av.mkv", "-an", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     10,
     nullptr,
     nullptr},
    {"input_seek",
     {"-ss", "0.5", "-i", "av.mkv", "-an", "-c:v", "ffv1", "out.mkv"},
     "ffv1",
     37,
     nullptr,
     nullptr},
    {"transcode_next_to_copy",
     {"-i", "av.mkv", "-c:v", "copy", "-c:a", "flac", "out.mkv"},
     "h264,flac",
     50,
     nullptr,
     nullptr},
    // A stream made by a complex filtergraph is no copy of the graph's input: it takes neither
    // its default flag nor its language, so the one default is the stream asked for.
    {"graph_output_keeps_no_disposition_or_tags_of_its_input",
     {"-i", "multi.mkv", "-filter_complex", "[0:v]hflip[flipped]", "-map", "[flipped]", "-map",
      "0:v", "-c:v:0", "mpeg4", "-c:v:1", "copy", "-disposition:v:1", "default", "out.mkv"},
     "mpeg4,h264",
     -1,
     "Video;%Default%:%Language%:%FrameCount%,",
     "No::25,Yes:en:25,"},
};

// Makes one test per row. The generator below names it after the row instead of its index, so a
// single row can be picked with a filter and stays the same test when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Files, DezadiTranscode, testing::ValuesIn(transcode_cases),
                         [](const testing::TestParamInfo<TranscodeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once in the suite, so the name field of a new row
                             // has to keep to that.
                             return std::string(info.param.name);
                         });

// Every run sets -g 1000, far more than the 50 frames of the input, and the ultrafast preset turns
// off x264's scene cut detection. What is left as key frames is therefore what -force_key_frames
// asked for.
TEST(DezadiTranscodeKeys, ForcedKeyFramesAreTheOnlyKeyFrames)
{
    struct Case
    {
        // The list "0,0.4,1.2" falls on frames 0, 10 and 30, which makes three. The expression
        // asks for a fifth key frame at 2.0 s, but the last frame is at 1.96 s, so it stops at
        // four. "source" repeats the input's pattern: 50 frames, one key frame in five, makes ten.
        const char* spec;
        int keys;
    };
    // The GStreamer-made input has a key frame every fifth frame; t >= 0.5 * n_forced forces
    // the frames at 0, 0.52, 1.0 and 1.52 seconds.
    for ( const Case& c :
          {Case{"0,0.4,1.2", 3}, Case{"expr:gte(t,n_forced*0.5)", 4}, Case{"source", 10}} )
    {
        std::string folder = fresh_folder("keys");
        Result r =
            dezadi(with_media_paths({"-i", "av.mkv", "-an", "-force_key_frames", c.spec, "-g",
                                     "1000", "-c:v", "libx264", "-preset", "ultrafast", "out.mp4"}),
                   folder);
        ASSERT_EQ(r.status, 0) << r.err;
        // Key frames are counted first and then all packets: the second count shows that forcing a
        // key frame neither drops nor repeats a picture.
        EXPECT_EQ(video_packets(folder + "/out.mp4", true), c.keys) << c.spec;
        EXPECT_EQ(video_packets(folder + "/out.mp4", false), 50) << c.spec;
    }
}

// Also sets a long -g, so that key frames after the first come from the chapters alone.
TEST(DezadiTranscodeKeys, ChapterStartsMovedByTheirOffsetAreKeyFrames)
{
    // The mkvmerge-made input has chapters at 0 and 0.5 s; the encoder's first frame is a key
    // frame anyway.
    std::string folder = fresh_folder("chapterkeys");
    Result r = dezadi({"-i", media("multi.mkv"), "-map", "0:v", "-force_key_frames", "chapters+0.2",
                       "-g", "1000", "-c:v", "libx264", "-preset", "ultrafast", "out.mkv"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // With p=0 the csv lines lose their section name and start with the time; grep then keeps the
    // key packets. Its exit status is not checked, because an empty result already fails the
    // comparison below.
    Result keys = run_shell(quote(sondar_binary()) +
                                " -v error -select_streams v:0 -show_entries packet=pts_time,flags"
                                " -of csv=p=0 out.mkv | grep K",
                            folder);
    // The chapters at 0 and 0.5 s move to 0.2 and 0.7 s. Frames come every 0.04 s, so 0.2 s is
    // exactly frame 5, while 0.7 s lies between frames 17 (0.68) and 18 (0.72) and the first frame
    // at or after it is taken.
    EXPECT_EQ(keys.out, "0.000000,K__\n0.200000,K__\n0.720000,K__\n");
}

// Reads the time base from the statistics that dezadi writes just before encoding, as the muxer
// may store another one in the file. The same moment is then checked in each unit.
TEST(DezadiTranscodeTimeBase, EncoderTimeBaseIsTheGivenTheDemuxedOrTheFrameRate)
{
    struct Case
    {
        std::vector<std::string> options;
        // The third frame is at 2/25 = 0.08 s, which is 2 in 1/25, 80 in 1/1000 and 200 in 1/2500.
        // Value and unit are checked together, so a time base that changed without its timestamps
        // being rescaled would be caught.
        const char* expected; // the encoder time base and the third frame's pts in it
    };
    // The MP4 input stores one second of video in 1/2500; its frame rate is 25.
    const Case cases[] = {
        {{}, "1/25 2"},
        {{"-enc_time_base", "1:1000"}, "1/1000 80"},
        {{"-enc_time_base", "demux"}, "1/2500 200"},
        {{"-enc_time_base", "-1"}, "1/2500 200"},
    };
    for ( const Case& c : cases )
    {
        std::string folder = fresh_folder("enctb");
        std::vector<std::string> args = {"-i", media("av.mp4"), "-an"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The statistics options belong to the output, so they come after the options of the case
        // and before the file name. The format gives one line per frame with the time base and the
        // timestamp in it.
        args.insert(args.end(), {"-c:v", "ffv1", "-stats_enc_pre", "s.txt", "-stats_enc_pre_fmt",
                                 "{tb} {pts}", "out.mkv"});
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        Result lines = run_shell("sed -n 3p s.txt", folder);
        EXPECT_EQ(lines.out, std::string(c.expected) + "\n") << c.options.size();
        // Whatever the time base, all 25 frames must still arrive; none may be lost to rounding.
        EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/out.mkv"), "25");
    }
}

// Two seconds of 25 frames a second timed in tenths: vfr drops the frames that land on a tick
// already used, passthrough moves them on by one tick and keeps them all.
TEST(DezadiTranscodeTimeBase, VariableFramesOnOneTickAreDropped)
{
    // The mode is read without regard to case.
    const std::pair<const char*, int> cases[] = {
        {"vfr", 21}, {"VFR", 21}, {"passthrough", 50}, {"Passthrough", 50}};
    // The four rows are two modes in two spellings each, and the spellings must give the same
    // count.
    for ( const auto& [mode, packets] : cases )
    {
        SCOPED_TRACE(mode);
        std::string folder = fresh_folder("onetick");
        Result r = dezadi({"-i", media("av.mkv"), "-an", "-fps_mode", mode, "-enc_time_base",
                           "1:10", "-c:v", "ffv1", "out.mkv"},
                          folder);
        ASSERT_EQ(r.status, 0) << r.err;
        // Frame n falls on tick 0.4 n, rounded. The last one, frame 49, is at 19.6 and goes to
        // tick 20, so the 50 frames share ticks 0 to 20 and vfr keeps 21 of them. FFV1 gives one
        // packet per frame, so packets can stand for frames.
        EXPECT_EQ(video_packets(folder + "/out.mkv", false), packets);
    }
}

// A stream whose frame size shrinks half way: the graph configured again still gives the
// encoder the size it was opened with; without conversion filters the frames it cannot take
// are dropped.
TEST(DezadiTranscodeGraphs, NewFrameSizeKeepsTheEncodersSize)
{
    // Three steps in one folder: make two short transport streams of different size, join them
    // into one input, then transcode that input twice, with and without the automatic conversion
    // filters.
    std::string folder = fresh_folder("resize");
    for ( const char* part :
          {"testsrc2=size=80x60:rate=25:duration=1", "testsrc2=size=64x48:rate=25:duration=1"} )
    {
        // The size in the description tells the two parts apart. The second gets its timestamps
        // moved by one second and the name b.ts, so that after joining its frames follow those of
        // the first instead of repeating their times.
        bool second = std::string(part).find("64x48") != std::string::npos;
        Result r = dezadi({"-f", "lavfi", "-i", part, "-c:v", "libx264", "-preset", "ultrafast",
                           "-output_ts_offset", second ? "1" : "0", second ? "b.ts" : "a.ts"},
                          folder);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Plain concatenation works because MPEG-TS is a run of small packets of fixed size without a
    // global header or index; the same with MP4 or Matroska files would not give one continuous
    // stream.
    ASSERT_EQ(run_shell("cat a.ts b.ts > ab.ts", folder).status, 0);
    Result r = dezadi({"-i", "ab.ts", "-c:v", "ffv1", "out.mkv"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // Lists the width of each decoded frame and counts equal ones. uniq merges only neighbouring
    // lines, so the sort has to come first.
    Result widths =
        run_shell(quote(sondar_binary()) +
                      " -v error -show_entries frame=width -of csv=p=0 out.mkv | sort | uniq -c",
                  folder);
    // uniq -c pads its count to seven columns, hence the five blanks. A single line means that all
    // 50 frames are 80 wide, including the 25 that came in at 64.
    EXPECT_EQ(widths.out, "     50 80\n");
    // The exit status of this run is left open; the test holds it to the message and to what ends
    // up in the file.
    r = dezadi({"-i", "ab.ts", "-noauto_conversion_filters", "-c:v", "ffv1", "raw.mkv"}, folder);
    EXPECT_TRUE(
        contains(r.err, "Video frame size or format changed and the encoder cannot take it"))
        << r.err;
    // The 25 frames of the first part are encoded at width 80, and those of the second part are
    // missing because nothing scales them back.
    EXPECT_EQ(mediainfo("Video;%FrameCount% %Width%", folder + "/raw.mkv"), "25 80");
}

// Runs -top with both values, then once without it, so that the warning and the field order can be
// tied to the option and not to the source or the encoder.
TEST(DezadiTranscodeFields, TopGivesTheEncoderItsFieldOrder)
{
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // second is then converted to it. "1" stands for top field first, "0" for bottom field first.
    for ( const auto& [top, order] : {std::pair{"1", "Interlaced TFF"}, {"0", "Interlaced BFF"}} )
    {
        std::string folder = fresh_folder("top");
        Result r = dezadi({"-f", "lavfi", "-i", "testsrc2=size=64x48:duration=1", "-top", top,
                           "-c:v", "ffv1", "out.mkv"},
                          folder);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "-top is deprecated, use the setfield filter instead"))
            << r.err;
        // Scan type and order are read back from the file, so the value must have gone through the
        // frames and the encoder into the stream.
        EXPECT_EQ(mediainfo("Video;%ScanType% %ScanOrder%", folder + "/out.mkv"), order);
    }
    // Without -top the frames keep their own field order, and nothing is said.
    std::string folder = fresh_folder("notop");
    Result r = dezadi(
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:duration=1", "-c:v", "ffv1", "out.mkv"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "-top is deprecated")) << r.err;
    EXPECT_EQ(mediainfo("Video;%ScanOrder%", folder + "/out.mkv"), "");
}

// Encodes the same input at both ends of the MPEG-4 quantiser scale, where a lower number means
// finer pictures and more bytes, and checks the effect in the file size and in the progress
// report.
TEST(DezadiTranscodeQuality, FixedQualityReachesTheEncoderAndTheProgressBlock)
{
    std::string folder = fresh_folder("quality");
    std::vector<std::string> base = {"-i", media("av.mkv"), "-an", "-c:v", "mpeg4"};
    // Both command lines start from the same words, so the quantiser is the only encoding option
    // in which the two runs differ.
    std::vector<std::string> fine = base, coarse = base;
    fine.insert(fine.end(), {"-q:v", "2", "fine.mkv"});
    coarse.insert(coarse.end(), {"-progress", "pipe:1", "-q:v", "31", "coarse.mkv"});
    ASSERT_EQ(dezadi(fine, folder).status, 0);
    Result r = dezadi(coarse, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // A progress block begins with "frame=", so searching from the end picks the last block,
    // written when the run was complete. Earlier blocks may have been written before the encoder
    // had reported any quality.
    EXPECT_TRUE(contains(r.out.substr(r.out.rfind("frame=")), "stream_0_0_q=31.0\n")) << r.out;
    struct stat a = {}, b = {};
    stat((folder + "/fine.mkv").c_str(), &a);
    stat((folder + "/coarse.mkv").c_str(), &b);
    // Without -q:v reaching the encoder the two files would have about the same size; the factor
    // of three asks for a gap that small differences in the container cannot explain.
    EXPECT_GT(a.st_size, 3 * b.st_size);
}

// An encoded stream gets a tag with the library version and the encoder, a copied one keeps the
// tag it came with, and a tag given on the command line wins over both. The three cases mix these
// so that video and sound of one file can follow different rules.
TEST(DezadiTranscodeTags, EncodedStreamsNameTheirEncoder)
{
    struct Case
    {
        std::vector<std::string> options;
        std::string expected; // sondar's encoder tags of video and audio
    };
    // Built from the libavcodec headers this test is compiled with, so it matches only while
    // dezadi runs with that same version of the library. The second case shows the form without
    // numbers: +bitexact leaves "Revu flac".
    const std::string version = "Revu" + std::to_string(LIBAVCODEC_VERSION_MAJOR) + "." +
                                std::to_string(LIBAVCODEC_VERSION_MINOR) + "." +
                                std::to_string(LIBAVCODEC_VERSION_MICRO);
    const Case cases[] = {
        // The source's own tag (GStreamer's x264) goes with the copy only.
        {{"-c:v", "ffv1", "-c:a", "flac"}, version + " ffv1\n" + version + " flac\n"},
        {{"-c:v", "copy", "-c:a", "flac", "-fflags", "+bitexact"}, "x264\nRevu flac\n"},
        {{"-c:v", "copy", "-c:a", "flac", "-metadata:s:a", "encoder=mine"}, "x264\nmine\n"},
    };
    for ( const Case& c : cases )
    {
        std::string folder = fresh_folder("tags");
        std::vector<std::string> args = {"-i", media("av.mkv")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("out.mkv");
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        // Prints one line per stream in stream order, video first, which is why the expected texts
        // have two lines.
        Result tags =
            run_shell(quote(sondar_binary()) +
                          " -v error -show_entries stream_tags=encoder -of csv=p=0 out.mkv",
                      folder);
        EXPECT_EQ(tags.out, c.expected);
    }
}

// The time base is read from the finished MP4 and not from the log, since the muxer has the last
// word on what a track stores.
TEST(DezadiTranscodeTags, GivenTimeBaseWinsOverTheEncoders)
{
    std::string folder = fresh_folder("timebase");
    Result r = dezadi({"-i", media("av.mkv"), "-an", "-c:v", "libx264", "-preset", "ultrafast",
                       "-time_base", "1:90000", "out.mp4"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    Result tb = run_shell(quote(sondar_binary()) +
                              " -v error -show_entries stream=time_base -of csv=p=0 out.mp4",
                          folder);
    EXPECT_EQ(tb.out, "1/90000\n");
    // Moving the timestamps to the finer unit must not cost frames.
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/out.mp4"), "50");
}

// 0.4 s at 25 frames a second makes ten pictures, so the numbers must run from 001 to 010 without
// a gap.
TEST(DezadiTranscodeImages, PngSequenceHasOneFilePerFrame)
{
    std::string folder = fresh_folder("png");
    Result r = dezadi(
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=0.4", "img%03d.png"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    for ( int i = 1; i <= 10; i++ )
    {
        char name[32];
        // Uses the same %03d pattern as the command line, so loop number 1 checks img001.png. The
        // numbering of the files starts at 1, not at 0.
        snprintf(name, sizeof(name), "/img%03d.png", i);
        EXPECT_EQ(sondar_codecs(folder + name), "png") << name;
    }
    // The next number must not be there: an extra file would mean that a frame was repeated at the
    // end.
    EXPECT_EQ(sondar_codecs(folder + "/img011.png"), "");
}

// Makes ten good pictures, spoils eight, and decodes the sequence under several thread counts,
// once with the default limit on decode errors and once with a limit that nothing can exceed.
TEST(DezadiTranscodeErrors, CorruptedInputPastTheErrorRateGives69)
{
    std::string folder = fresh_folder("errors");
    Result made = dezadi(
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=0.4", "img%03d.png"}, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    // Eight of the ten pictures cut short: 80% of them fail to decode.
    Result cut = run_shell(
        "for i in 2 3 4 5 6 7 8 9; do head -c 200 img001.png > img00$i.png; done", folder);
    ASSERT_EQ(cut.status, 0);
    // Frame threads report a failure a few packets late, the last ones while the decoder is
    // drained at the end: every count of them gives the same tally.
    for ( const char* threads : {"1", "3", "4", "8", "16"} )
    {
        SCOPED_TRACE(std::string("threads ") + threads);
        Result r = dezadi(
            {"-y", "-threads", threads, "-i", "img%03d.png", "-c:v", "ffv1", "out.mkv"}, folder);
        // 69 is the status kept for too many decode errors, apart from the 1 of refused command
        // lines. Eight failures out of ten give 0.8, above the default limit of two thirds.
        EXPECT_EQ(r.status, 69) << r.err;
        EXPECT_TRUE(contains(r.err, "Decode error rate 0.8 exceeds maximum 0.666667")) << r.err;
        // A limit of 1 cannot be exceeded, since at most all packets fail. The same damaged input
        // must then end with success.
        Result tolerant = dezadi({"-y", "-max_error_rate", "1", "-threads", threads, "-i",
                                  "img%03d.png", "-c:v", "ffv1", "out2.mkv"},
                                 folder);
        EXPECT_EQ(tolerant.status, 0) << tolerant.err;
        // The two whole pictures, the first and the last, are what remains. Finding both shows
        // that decoding went on after the failures in between.
        EXPECT_EQ(video_packets(folder + "/out2.mkv", false), 2);
    }
}

// Separates two kinds of trouble: a packet that fails to decode counts towards the error rate,
// while a picture that is decoded but flagged corrupt only gives a warning, unless -xerror is set.
TEST(DezadiTranscodeErrors, CorruptDecodedFramesAreWarnedAboutNotCounted)
{
    std::string folder = fresh_folder("corrupt");
    // An H.264 stream without its key frame: shown all the same, every picture is flagged
    // corrupt by the decoder.
    Result made = dezadi({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1", "-c:v",
                          "libx264", "-preset", "ultrafast", "-g", "100", "-bf", "0", "-bsf:v",
                          "filter_units=remove_types=5", "nokey.h264"},
                         folder);
    ASSERT_EQ(made.status, 0) << made.err;
    // A limit of 0 makes a single counted error fatal, so success here proves that the corrupt
    // pictures are not counted. showall is needed because the decoder would otherwise hold back
    // pictures that come before a key frame.
    Result r = dezadi({"-max_error_rate", "0", "-flags2", "showall", "-i", "nokey.h264", "-c:v",
                       "ffv1", "out.mkv"},
                      folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "] corrupt decoded frame\n")) << r.err;
    // 25 frames less the removed key picture: each flagged picture is still encoded.
    EXPECT_EQ(video_packets(folder + "/out.mkv", false), 24);
    // The same input with -xerror: the message stays the same, but it now ends the run with a
    // failure.
    Result strict =
        dezadi({"-xerror", "-flags2", "showall", "-i", "nokey.h264", "-c:v", "ffv1", "strict.mkv"},
               folder);
    EXPECT_NE(strict.status, 0);
    EXPECT_TRUE(contains(strict.err, "] corrupt decoded frame\n")) << strict.err;
}

// Each row gives a name, a command line, the exit status and a piece of the error text. Several
// messages quote only part of the option: "chapters_x" is reported as "_x", what follows the word
// chapters, and "expr:gte(t,(" without its prefix. A -dec refers to an output named earlier on the
// line, so "4:0" fails because one output exists, and "[dec:3]" fails because the only loopback
// decoder has index 0.
const FailureCase failure_cases[] = {
    {"unknown_encoder", {"-i", "av.mp4", "-c:v", "nosuch", "o.mkv"}, 1, "Unknown encoder 'nosuch'"},
    {"unknown_filter",
     {"-i", "av.mp4", "-vf", "nosuchfilter", "o.mkv"},
     1,
     "Error configuring the filter graph"},
    {"simple_graph_with_two_outputs",
     {"-i", "av.mp4", "-vf", "split", "o.mkv"},
     1,
     "was expected to have exactly 1 input and 1 output"},
    {"bad_fps_mode",
     {"-i", "av.mp4", "-fps_mode", "sometimes", "o.mkv"},
     1,
     "Invalid value sometimes specified for fps_mode of #0:0."},
    {"filters_with_copy",
     {"-i", "av.mp4", "-vf", "hflip", "-c", "copy", "o.mkv"},
     1,
     "Filtering and streamcopy cannot be used together."},
    {"graph_label_mapped_twice",
     {"-i", "av.mp4", "-filter_complex", "[0:v]split[a][b]", "-map", "[a]", "-map", "[a]", "o.mkv"},
     1,
     "Output with label 'a' does not exist in any defined filter graph, or was already used "
     "elsewhere."},
    {"bad_canvas_size",
     {"-canvas_size", "wide", "-i", "multi.mkv", "-f", "null", "-"},
     1,
     "Invalid canvas size: wide."},
    {"graph_output_not_mapped",
     {"-i", "av.mp4", "-filter_complex", "[0:v]split[a][b]", "-map", "[a]", "o.mkv"},
     1,
     "Filter 'Parsed_split_0' has output 1 (b) unconnected"},
    {"loopback_decoder_of_a_missing_file",
     {"-i", "av.mp4", "-map", "0:v", "-c:v", "ffv1", "o.mkv", "-dec", "4:0"},
     1,
     "Invalid output file index '4' in 4:0"},
    {"loopback_decoder_of_a_copy",
     {"-i", "av.mp4", "-map", "0:v", "-c:v", "copy", "o.mkv", "-dec", "0:0"},
     1,
     "Output stream 0:0 has no encoder"},
    {"missing_loopback_decoder",
     {"-i", "av.mp4", "-map", "0:v", "-c:v", "ffv1", "o.mkv", "-filter_complex", "[dec:3]hflip[h]",
      "-map", "[h]", "-c:v", "ffv1", "p.mkv", "-dec", "0:0"},
     1,
     "Invalid decoder index 3 in filtergraph description dec:3"},
    {"graph_input_of_a_missing_file",
     {"-i", "av.mp4", "-filter_complex", "[0:v][5:v]overlay[o]", "-map", "[o]", "o.mkv"},
     1,
     "Invalid file index 5 in filtergraph description 5:v."},
    {"unknown_graph_label",
     {"-i", "av.mp4", "-filter_complex", "[0:v]null[a]", "-map", "[zz]", "o.mkv"},
     1,
     "Output with label 'zz' does not exist in any defined filter graph"},
    {"complex_graph_with_copy",
     {"-i", "av.mp4", "-filter_complex", "[0:v]null[a]", "-map", "[a]", "-c", "copy", "o.mkv"},
     1,
     "Filtering and streamcopy cannot be used together."},
    {"complex_and_simple_graph",
     {"-i", "av.mp4", "-filter_complex", "[0:v]null[a]", "-map", "[a]", "-vf", "hflip", "o.mkv"},
     1,
     "Simple and complex filtering cannot be used together for the same stream."},
    {"seek_past_the_end",
     {"-ss", "100", "-i", "av.mkv", "-c:v", "ffv1", "o.mkv"},
     1,
     "No frames were decoded for this stream; nothing to encode."},
    {"bad_chapter_offset",
     {"-i", "av.mkv", "-force_key_frames", "0.5,chapters_x", "-c:v", "ffv1", "o.mkv"},
     1,
     "Invalid chapter time offset: _x"},
    {"bad_encoder_time_base",
     {"-i", "av.mkv", "-enc_time_base", "1:0", "-c:v", "ffv1", "o.mkv"},
     1,
     "Invalid time base: 1:0"},
    {"missing_brace",
     {"-i", "av.mp4", "-stats_enc_pre", "s.txt", "-stats_enc_pre_fmt", "{n", "o.mkv"},
     1,
     "Missing closing brace in: {n"},
    {"empty_directive",
     {"-i", "av.mp4", "-stats_enc_pre", "s.txt", "-stats_enc_pre_fmt", "a{}", "o.mkv"},
     1,
     "Empty formatting directive in: a{}"},
    {"unknown_directive",
     {"-i", "av.mp4", "-stats_enc_post", "s.txt", "-stats_enc_post_fmt", "{what}", "o.mkv"},
     1,
     "Invalid format directive: what"},
    {"post_directive_before_encoding",
     {"-i", "av.mp4", "-stats_enc_pre", "s.txt", "-stats_enc_pre_fmt", "{size}", "o.mkv"},
     1,
     "Format directive 'size' may only be used post-encoding"},
    {"pre_directive_after_encoding",
     {"-i", "av.mp4", "-stats_enc_post", "s.txt", "-stats_enc_post_fmt", "{samp}", "o.mkv"},
     1,
     "Format directive 'samp' may only be used pre-encoding"},
    {"bad_key_frame_expression",
     {"-i", "av.mp4", "-force_key_frames", "expr:gte(t,(", "o.mkv"},
     1,
     "Invalid force_key_frames expression 'gte(t,('"},
    {"bad_key_frame_time",
     {"-i", "av.mp4", "-force_key_frames", "1,x", "o.mkv"},
     1,
     "Invalid keyframe time: x"},
    {"stream_groups",
     {"-i", "av.mp4", "-stream_group", "type=iamf_audio_element:st=1", "o.mkv"},
     1,
     "Stream groups are not supported by these libraries."},
    {"unreadable_tee_slave_options",
     {"-i", "av.mp4", "-map", "0:v", "-c:v", "mpeg4", "-f", "tee", "o.mkv|[f]p.mkv"},
     1,
     "The options of the tee slave '[f]p.mkv' cannot be read"},
};

// The prefix becomes part of each test's name, which tells these rows from other uses of the same
// fixture.
INSTANTIATE_TEST_SUITE_P(TranscodeErrors, DezadiFailure, testing::ValuesIn(failure_cases),
                         failure_case_name);

// Command lines of everyday use: a video output that receives no frame ends at once with an
// empty stream, as a stream copy or an audio output does; JPEG stills and MJPEG video are
// encoded in full range; negative limits and frame rates above one frame a microsecond are
// refused before any output is made.
struct EverydayCase
{
    // Used as the test's name, so it has to be unique in the table and made of letters, digits and
    // underscores.
    const char* name;
    // May name a null output, in which case the row leaves the file field unset and the folder has
    // to stay empty.
    std::vector<std::string> args; // output last
    int status;
    const char* message; // in the error stream
    // What the folder then holds (checked with the mediainfo template), or null: nothing.
    const char* file = nullptr;
    // Read only together with a file: rows that set the file name also set this template and its
    // expected text.
    const char* inform = nullptr;
    const char* expected = nullptr;
    // Compared for equality and not just required when true, so a row left at false states that
    // the tool must turn the file down.
    bool playable = false; // gst-discoverer-1.0 finds its duration (an empty stream has none)
    // A row that uses this must also name a file: what the earlier run leaves behind would fail
    // the check for an empty folder.
    std::vector<std::string> before = {}; // run first in the same folder (a first pass); succeeds
    const char* absent = nullptr;         // a text the error stream must not hold
};

// Ties the row type to the suite name, with no state of its own; the folder is made inside the
// test body.
class DezadiEveryday : public testing::TestWithParam<EverydayCase>
{};

// Covers successes and refusals with one body. A row without a file ends at the empty folder
// check; the others go on to the template and to GStreamer.
TEST_P(DezadiEveryday, EndsWithTheStatusAndTheOutputAsked)
{
    const EverydayCase& c = GetParam();
    std::string folder = fresh_folder("everyday");
    if ( !c.before.empty() )
    {
        // The earlier command has to succeed, otherwise the main one would be tested without the
        // log it depends on, so this check is fatal.
        Result first = dezadi(with_media_paths(c.before), folder);
        ASSERT_EQ(first.status, 0) << first.err;
    }
    Result r = dezadi(with_media_paths(c.args), folder);
    // Not fatal, unlike in the transcode tests: a wrong status should still be followed by the
    // check of the message, which usually tells why.
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    if ( c.absent )
    {
        EXPECT_FALSE(contains(r.err, c.absent)) << r.err;
    }
    if ( !c.file )
    {
        // Shows that a refused command line has created nothing, not even an empty output file.
        // Rows with a null output and the thumbnail that gets no frame pass here too.
        EXPECT_EQ(run_shell("ls", folder).out, "");
        return;
    }
    std::string out = folder + "/" + c.file;
    EXPECT_EQ(mediainfo(c.inform, out), c.expected);
    // An empty stream is a valid file but has no duration, so the rows that end without a frame
    // expect false here.
    EXPECT_EQ(discoverer_accepts(out), c.playable) << out;
}

// 125 frames, the last one at 4.96 s. A seek to 4.99 s therefore lies inside the five seconds but
// behind the last picture, which is the case the first rows of the table need.
const std::vector<std::string> five_seconds = {"-f", "lavfi", "-i",
                                               "testsrc2=size=160x120:rate=25:duration=5"};

// Places a row's options behind the generated input. Like lavfi_then it is called while a table is
// being built, so the list it copies has to be defined above that table.
std::vector<std::string> five_seconds_then(std::vector<std::string> rest)
{
    std::vector<std::string> args = five_seconds;
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

// Shared by the rows that end without a frame, so that they all insist on the same wording.
const char* const no_frame = "Output file is empty, nothing was encoded";

// Fields left out at the end of a row take the defaults of the struct, so a refusal needs just
// name, words, status and message. Some numbers: 3 s at 30 frames a second make 90 frames; fps=1
// on two seconds makes a second still, t_02.jpg; "256+1" is evaluated to 257 but quoted as
// written. The backslash in the scene filter keeps its comma from ending the filter.
const EverydayCase everyday_cases[] = {
    {"cut_at_the_last_frame_to_mkv", five_seconds_then({"-ss", "4.99", "-c:v", "ffv1", "o.mkv"}), 0,
     no_frame, "o.mkv", "Video;%Format%", "FFV1"},
    {"cut_at_the_last_frame_to_null", five_seconds_then({"-ss", "4.99", "-f", "null", "-"}), 0,
     no_frame},
    {"thumbnail_after_the_last_frame",
     five_seconds_then({"-ss", "4.99", "-frames:v", "1", "t.jpg"}), 0, no_frame},
    {"select_nothing",
     {"-i", "av.mkv", "-vf", "select=0", "-c:v", "ffv1", "-an", "o.mkv"},
     0,
     no_frame,
     "o.mkv",
     "Video;%Format%",
     "FFV1"},
    {"trim_after_the_end",
     {"-i", "av.mkv", "-an", "-vf", "trim=start=100", "-c:v", "ffv1", "o.mkv"},
     0,
     no_frame,
     "o.mkv",
     "Video;%Format%",
     "FFV1"},
    {"frame_rate_filter_at_zero",
     {"-i", "av.mkv", "-an", "-vf", "fps=0", "-f", "null", "-"},
     0,
     no_frame},
    {"scene_select_in_a_complex_graph",
     {"-i", "av.mkv", "-filter_complex", "[0:v]select=gt(scene\\,0.9)[v]", "-map", "[v]", "-f",
      "null", "-"},
     0,
     no_frame},
    {"jpeg_still",
     {"-i", "av.mp4", "-frames:v", "1", "t.jpg"},
     0,
     "",
     "t.jpg",
     "Image;%Format% %Width%x%Height% %ChromaSubsampling%",
     "JPEG 160x120 4:2:0",
     true},
    {"jpeg_one_a_second",
     {"-i", "av.mkv", "-vf", "fps=1", "t_%02d.jpg"},
     0,
     "",
     "t_02.jpg",
     "Image;%Format%",
     "JPEG",
     true},
    {"mjpeg_in_avi",
     {"-i", "av.mp4", "-c:v", "mjpeg", "-an", "o.avi"},
     0,
     "",
     "o.avi",
     "Video;%Format% %FrameCount%",
     "JPEG 25",
     true},
    {"mjpeg_in_mov",
     {"-i", "av.mp4", "-c:v", "mjpeg", "-c:a", "aac", "o.mov"},
     0,
     "",
     "o.mov",
     "Video;%Format% %FrameCount%",
     "JPEG 25",
     true},
    {"negative_duration",
     {"-i", "av.mp4", "-t", "-1", "o.mkv"},
     1,
     "-t value must be more than 0 seconds; aborting."},
    {"negative_frame_count",
     {"-i", "av.mp4", "-frames:v", "-3", "o.mkv"},
     1,
     "Invalid value for option frames: -3 (it must be between 1 and 9223372036854775807)."},
    {"junk_most_frame_rate",
     {"-i", "av.mp4", "-fpsmax", "fast", "o.mkv"},
     1,
     "Invalid maximum framerate value: fast"},
    {"most_frame_rate_of_variable_frames",
     {"-i", "av.mp4", "-fpsmax", "10", "-fps_mode", "vfr", "o.mkv"},
     1,
     "One of -r/-fpsmax was specified together a non-CFR -vsync/-fps_mode. This is "
     "contradictory."},
    {"frame_rate_above_a_million",
     {"-i", "av.mp4", "-r", "1e9", "o.mkv"},
     1,
     "Frame rate 1e9 is too high: at most 1000000 frames per second can be timed."},
    // The second pass of the usual recipe encodes the sound in the same run: the pass
    // settings are the video encoder's alone.
    {"second_pass_with_audio",
     {"-i", "av.mp4", "-c:v", "libx264", "-b:v", "200k", "-pass", "2", "-c:a", "aac", "o.mp4"},
     0,
     "",
     "o.mp4",
     "General;%VideoCount% %AudioCount%",
     "1 1",
     true,
     {"-i", "av.mp4", "-c:v", "libx264", "-b:v", "200k", "-pass", "1", "-an", "-f", "null", "-"}},
    // A lavfi source has a base rate but no average one: every one of its frames is kept.
    // (Its RGB pictures make 4:4:4 H.264, which this machine's GStreamer cannot decode.)
    {"source_without_an_average_rate",
     {"-f", "lavfi", "-i", "testsrc=duration=3:rate=30", "o.mp4"},
     0,
     "",
     "o.mp4",
     "Video;%FrameCount% %FrameRate%",
     "90 30.000"},
    // Stopping at the frame asked for is no error of the stage that stops.
    {"first_frame_only",
     {"-i", "av.mp4", "-frames:v", "1", "f.png"},
     0,
     "",
     "f.png",
     "Image;%Format%",
     "PNG",
     true,
     {},
     "error code"},
    // The most threads the refusal names are used.
    {"thread_count_at_the_limit",
     {"-threads", "256", "-i", "av.mp4", "-c:v", "ffv1", "o.mkv"},
     0,
     "",
     "o.mkv",
     "Video;%Format% %FrameCount%",
     "FFV1 25",
     true},
    {"filter_thread_count_at_the_limit",
     {"-filter_threads", "256", "-i", "av.mp4", "-vf", "hflip", "-c:v", "ffv1", "o.mkv"},
     0,
     "",
     "o.mkv",
     "Video;%Format% %FrameCount%",
     "FFV1 25",
     true},
    {"thread_count_above_the_limit",
     {"-threads", "257", "-i", "av.mp4", "o.mkv"},
     1,
     "Thread count 257 is too high: at most 256 threads can be used."},
    {"output_thread_count_as_an_expression",
     {"-i", "av.mp4", "-threads:v", "256+1", "o.mkv"},
     1,
     "Thread count 256+1 is too high: at most 256 threads can be used."},
    {"filter_thread_count_above_the_limit",
     {"-filter_threads", "257", "-i", "av.mp4", "o.mkv"},
     1,
     "Thread count 257 is too high: at most 256 threads can be used."},
    {"complex_filter_thread_count_above_the_limit",
     {"-filter_complex_threads", "257", "-i", "av.mp4", "o.mkv"},
     1,
     "Thread count 257 is too high: at most 256 threads can be used."},
    // A loopback decoder that no graph reads is refused before anything is written.
    {"loopback_decoder_that_no_graph_reads",
     {"-i", "av.mp4", "-map", "0:v", "-c:v", "ffv1", "o.mkv", "-dec", "0:0"},
     1,
     "Decoder output 0 not connected to any sink"},
};

// Gives one test per row, named after it by the generator below.
INSTANTIATE_TEST_SUITE_P(Lines, DezadiEveryday, testing::ValuesIn(everyday_cases),
                         [](const testing::TestParamInfo<EverydayCase>& info) {
                             return std::string(info.param.name);
                         });

// An output frame rate, like a most frame rate, holds only where frames are made at a
// constant rate: any other mode, of the stream or of every stream, is refused before an
// output is made; cfr and auto take the rate.
TEST(DezadiTranscodeRates, ARateWithAModeOtherThanCfrIsContradictory)
{
    // Words without the output, which the loop adds, and the status expected. The mode comes
    // either from -fps_mode for the stream or from -vsync for all streams, so both ways of setting
    // it are tried with both outcomes.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"-i", "av.mp4", "-fpsmax", "10", "-fps_mode", "passthrough"}, 1},
        {{"-i", "av.mp4", "-r", "25", "-fps_mode", "vfr"}, 1},
        {{"-i", "av.mp4", "-r", "25", "-fps_mode", "passthrough"}, 1},
        {{"-i", "av.mp4", "-r", "25", "-fps_mode", "drop"}, 1},
        {{"-vsync", "vfr", "-i", "av.mp4", "-r", "25"}, 1},
        {{"-i", "av.mp4", "-r", "10", "-fps_mode", "auto"}, 0},
        {{"-vsync", "cfr", "-i", "av.mp4", "-r", "10"}, 0},
    };
    for ( const auto& [words, status] : cases )
    {
        // The table is constant, so the common output options go onto a copy. The finished line is
        // also what the trace prints, which tells the rows apart in a failure.
        std::vector<std::string> args = words;
        args.insert(args.end(), {"-an", "-c:v", "ffv1", "o.mkv"});
        SCOPED_TRACE(testing::PrintToString(args));
        std::string folder = fresh_folder("contradictory");
        Result r = dezadi(with_media_paths(args), folder);
        EXPECT_EQ(r.status, status) << r.err;
        // Compares two truths, so it works both ways: the message must be there when the line is
        // refused and must be missing when it is accepted.
        EXPECT_EQ(contains(r.err, "One of -r/-fpsmax was specified together a non-CFR "
                                  "-vsync/-fps_mode. This is contradictory."),
                  status != 0)
            << r.err;
        // av.mp4 holds one second, so the accepted rows with a rate of 10 leave ten packets. In
        // the refused rows the output must not even have been created.
        if ( status == 0 )
            EXPECT_EQ(video_packets(folder + "/o.mkv", false), 10);
        else
            EXPECT_FALSE(std::filesystem::exists(folder + "/o.mkv"));
    }
}

// The graph that reads two loopback decoders ends after three frames; the encoders behind the
// decoders still give their own files every frame.
TEST(DezadiTranscodeLoopback, EncodersFinishTheirFilesAfterTheirDecodersEnd)
{
    // Two encoders feed their files and, through loopback decoders, one graph that stops early. If
    // the end of the graph were passed back as the end of its sources, a.mkv and b.mkv would be
    // cut short.
    std::string folder = fresh_folder("loopback");
    // Decoder indexes follow the order of the -dec options: dec:0 reads file 0 (64x48) and dec:1
    // reads file 1 (32x24). The graph names dec:1 first, which makes the smaller picture the base
    // of the overlay.
    Result r = dezadi({"-f",
                       "lavfi",
                       "-i",
                       "testsrc2=size=64x48:rate=25:duration=2",
                       "-f",
                       "lavfi",
                       "-i",
                       "testsrc=size=32x24:rate=25:duration=2",
                       "-map",
                       "0:v",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "ultrafast",
                       "a.mkv",
                       "-map",
                       "1:v",
                       "-c:v",
                       "ffv1",
                       "b.mkv",
                       "-dec",
                       "0:0",
                       "-dec",
                       "1:0",
                       "-filter_complex",
                       "[dec:1][dec:0]overlay[o]",
                       "-map",
                       "[o]",
                       "-frames:v",
                       "3",
                       "-c:v",
                       "ffv1",
                       "c.mkv"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // Two seconds at 25 frames a second: both files must hold all 50 frames, although the graph
    // wanted no more after the third.
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/a.mkv"), "50");
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/b.mkv"), "50");
    // The size is that of the base picture, so 32x24 also shows that the two decoders were not
    // mixed up.
    EXPECT_EQ(mediainfo("Video;%FrameCount% %Width%x%Height%", folder + "/c.mkv"), "3 32x24");
}

} // namespace

namespace {

// Reads a text file as lines without their line ends. A file that cannot be opened gives an empty
// list, so callers check the size or emptiness before they index into it.
std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for ( std::string line; std::getline(in, line); )
        lines.push_back(line);
    return lines;
}

// Runs the second pass too early, then the first pass, then the second pass again. The order
// matters: the early run has to come before anything has written the log.
TEST(DezadiTranscodePasses, SecondPassReadsTheLogOfTheFirst)
{
    struct Case
    {
        const char* codec;
        // Both encoders end up with the same name, made of the -passlogfile prefix, the stream
        // number 0 and the ending. They reach it in different ways, which is why both are tried.
        const char* log;
    };
    for ( const Case& c : {Case{"libx264", "pl-0.log"}, Case{"mpeg4", "pl-0.log"}} )
    {
        std::string folder = fresh_folder("passes");
        std::vector<std::string> common = {"-i",   media("av.mkv"), "-an",          "-c:v", c.codec,
                                           "-b:v", "200k",          "-passlogfile", "pl"};
        // The pass number and the output follow the common options, as options apply to the output
        // named after them. The first pass writes to the null muxer, since only its log is wanted.
        std::vector<std::string> first = common, second = common;
        first.insert(first.end(), {"-pass", "1", "-f", "null", "-"});
        second.insert(second.end(), {"-pass", "2", "out.mkv"});
        std::vector<std::string> early = second;
        // Another output name, so that whatever the early run leaves cannot be mistaken for the
        // result of the real second pass.
        early.back() = "early.mkv";
        Result missing = dezadi(early, folder);
        // The missing log is checked only for mpeg4, whose message comes from dezadi with the name
        // of the log in it. For libx264 the outcome of the early run is left open.
        if ( std::string(c.codec) == "mpeg4" )
        {
            EXPECT_NE(missing.status, 0);
            EXPECT_TRUE(
                contains(missing.err, "Error reading log file 'pl-0.log' for pass-2 encoding"))
                << missing.err;
        }
        Result one = dezadi(first, folder);
        ASSERT_EQ(one.status, 0) << one.err;
        // The log must hold at least one line; this is checked before the second pass, so a
        // failure there can be traced to the right half.
        EXPECT_FALSE(lines_of(folder + "/" + c.log).empty()) << c.codec;
        Result two = dezadi(second, folder);
        ASSERT_EQ(two.status, 0) << two.err;
        EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/out.mkv"), "50") << c.codec;
    }
}

// The first pass's log has a fixed name in the working folder: a link put there is not
// followed, nor is anything but a regular file emptied.
TEST(DezadiTranscodePasses, FirstPassWritesItsLogThroughNoLink)
{
    std::string folder = fresh_folder("passlink");
    // Prepares two traps under the names the log would take: a symbolic link to a file with known
    // content, and a named pipe. Stream 0 turns the prefix "fifo" into fifo-0.log and
    // "dezadi2pass" into the name of the link.
    ASSERT_EQ(run_shell("printf precious > victim && ln -s victim dezadi2pass-0.log && mkfifo "
                        "fifo-0.log",
                        folder)
                  .status,
              0);
    // The pipe matters for another reason than the link: opening one for writing normally waits
    // until somebody reads, so the run must refuse it and not hang.
    for ( const char* prefix : {"dezadi2pass", "fifo"} )
    {
        Result r = dezadi({"-i", media("av.mkv"), "-an", "-c:v", "mpeg4", "-pass", "1",
                           "-passlogfile", prefix, "-f", "null", "-"},
                          folder);
        EXPECT_EQ(r.status, 1) << r.err;
        // The match stops after "it is ", as the message goes on with what was found, which
        // differs between the two runs.
        EXPECT_TRUE(contains(r.err, "for pass-1 encoding: it is ")) << r.err;
    }
    std::ifstream victim(folder + "/victim");
    // The content must be unchanged to the byte: even opening the link's target for writing with
    // truncation would have emptied it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
}

// Turns on four kinds of statistics in one run and expects 50 lines in each file, one per frame or
// packet of the video. The line contents are then checked at a few places where the values can be
// worked out.
TEST(DezadiTranscodeStats, VstatsAndStatisticsLinesCoverEveryFrameAndPacket)
{
    std::string folder = fresh_folder("stats");
    Result r = dezadi({"-i",
                       media("av.mkv"),
                       "-an",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "ultrafast",
                       "-vstats_file",
                       "vs.log",
                       "-stats_enc_pre",
                       "pre.txt",
                       "-stats_enc_post",
                       "post.txt",
                       "-stats_enc_post_fmt",
                       "{fidx}:{sidx} {n} {size} {key}",
                       "-stats_mux_pre",
                       "mux.txt",
                       "-stats_mux_pre_fmt",
                       "\\{{n}\\} {tb}",
                       "out.mp4"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> vstats = lines_of(folder + "/vs.log");
    // Fatal, like the other size checks here, because the next lines index into the list.
    ASSERT_EQ(vstats.size(), 50u);
    // A search from the end that may only match at position 0 is a test for a prefix. The rest of
    // the line holds the quality and sizes, which depend on the encoder.
    EXPECT_EQ(vstats[0].rfind("out=  0 st=  0 frame=     0 q= ", 0), 0u) << vstats[0];
    EXPECT_TRUE(contains(vstats[0], "type= I")) << vstats[0];
    std::vector<std::string> pre = lines_of(folder + "/pre.txt");
    ASSERT_EQ(pre.size(), 50u);
    EXPECT_EQ(pre[0], "0 0 0 0");
    // The default format gives file, stream, frame number and time: frame 25 at 25 frames a second
    // is at 1 s.
    EXPECT_EQ(pre[25], "0 0 25 1");
    std::vector<std::string> post = lines_of(folder + "/post.txt");
    ASSERT_EQ(post.size(), 50u);
    EXPECT_EQ(post[0].rfind("0:0 0 ", 0), 0u) << post[0];
    // {key} stands last in the format, so the last character of the first line tells whether the
    // first packet is a key packet.
    EXPECT_EQ(post[0].back(), 'K');
    std::vector<std::string> mux = lines_of(folder + "/mux.txt");
    ASSERT_EQ(mux.size(), 50u);
    // In the format, backslashes make the outer braces literal and the inner pair is the
    // directive, so packet 3 prints as "{3}". The time base is matched only up to "1/", since the
    // muxer chooses the rest.
    EXPECT_EQ(mux[3].rfind("{3} 1/", 0), 0u) << mux[3];
}

// The decoder's frame number and timestamp reach the encoder's lines of each frame, also
// when B-frames reorder the packets (the fast preset uses them), and without a decoder the
// "no record" values are printed.
TEST(DezadiTranscodeStats, DecodedFrameRecordsReachTheEncoderLines)
{
    // Uses the same format before and after the encoder, so each frame should give the same line
    // on both sides, whatever order the packets come out in.
    std::string folder = fresh_folder("records");
    const std::string fmt = "{pts} {ni} {tbi} {ptsi} {ti}";
    Result r = dezadi({"-i",
                       media("av.mkv"),
                       "-map",
                       "0:v",
                       "-map",
                       "0:a",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "fast",
                       "-c:a",
                       "copy",
                       "-stats_enc_pre",
                       "pre.txt",
                       "-stats_enc_pre_fmt",
                       fmt,
                       "-stats_enc_post",
                       "post.txt",
                       "-stats_enc_post_fmt",
                       fmt,
                       "-stats_mux_pre:a",
                       "mux.txt",
                       "-stats_mux_pre_fmt",
                       "{ni} {tbi} {ptsi} {ti}",
                       "out.mkv"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> pre = lines_of(folder + "/pre.txt");
    std::vector<std::string> post = lines_of(folder + "/post.txt");
    ASSERT_EQ(pre.size(), 50u);
    EXPECT_EQ(pre[0], "0 0 1/1000 0 0");
    // Frame 10 is at 10/25 = 0.4 s: 10 in the encoder's time base, frame 10 from the decoder, and
    // 400 in the input's 1/1000. The checks by position have to come before the sorting below.
    EXPECT_EQ(pre[10], "10 10 1/1000 400 0.4");
    // Guards the test itself: if the encoder did not reorder anything, the comparison after
    // sorting would prove nothing about B-frames.
    EXPECT_NE(post, pre); // reordered
    // Both lists are sorted as text, which is not the order of the numbers but is the same on both
    // sides, so equal lists mean that each frame kept its own record.
    std::sort(post.begin(), post.end());
    std::sort(pre.begin(), pre.end());
    EXPECT_EQ(post, pre);
    std::vector<std::string> mux = lines_of(folder + "/mux.txt");
    ASSERT_FALSE(mux.empty());
    // A copied packet's record is a fresh one: no decoder number, time base or timestamp.
    EXPECT_EQ(mux[0].rfind("18446744073709551615 0/0 -9223372036854775808 ", 0), 0u) << mux[0];
}

// With -shortest the one-second audio would end the file; padded, the two seconds of video do.
TEST(DezadiTranscodeShortest, PaddedAudioLetsTheVideoEndTheFile)
{
    // The first round shows that -shortest cuts at the end of the sound, the second that padding
    // alone changes this, as the two command lines are otherwise the same.
    for ( bool pad : {false, true} )
    {
        std::string folder = fresh_folder("apad");
        std::vector<std::string> args = lavfi_av;
        // Element 3 is the description after the first -i; replacing it makes the video two
        // seconds long while the tone stays at one.
        args[3] = "testsrc2=size=64x48:rate=25:duration=2";
        args.insert(args.end(), {"-shortest", "-c:v", "ffv1", "-c:a", "flac"});
        if ( pad )
            args.insert(args.end(), {"-apad", "packet_size=4096"});
        args.push_back("out.mkv");
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        // The notice must appear with -apad and must not appear without it.
        EXPECT_EQ(
            contains(r.err, "-apad is forwarded to lavfi similarly to -af apad=packet_size=4096."),
            pad)
            << r.err;
        int frames = std::atoi(mediainfo("Video;%FrameCount%", folder + "/out.mkv").c_str());
        double audio = std::atof(mediainfo("Audio;%Duration%", folder + "/out.mkv").c_str());
        if ( pad )
        {
            // Two seconds at 25 frames a second: the video is complete and the sound, in
            // milliseconds, has been stretched well past its own 1000.
            EXPECT_EQ(frames, 50);
            EXPECT_GT(audio, 1500);
        }
        else
        {
            // One second holds 25 frames and 1000 ms. The limits leave some room, since the cut
            // need not fall on exactly that frame.
            EXPECT_LT(frames, 30);
            EXPECT_LT(audio, 1100);
        }
    }
}

// Graphs that make their own frames are held back like demuxers: the fast audio source does
// not run seconds ahead of the video while the packets reach the muxer.
TEST(DezadiTranscodeChokes, SourceGraphsStayInStep)
{
    // Both sources are endless and -t 4 ends them. Generating a tone is far cheaper than encoding
    // pictures, so without holding back the sound would reach its end while the video is still
    // near the start.
    std::string folder = fresh_folder("chokes");
    Result r = dezadi({"-filter_complex", "testsrc2=size=320x240[v];sine[a]", "-map", "[v]", "-map",
                       "[a]", "-t", "4", "-c:v", "ffv1", "-c:a", "flac", "-stats_mux_pre", "m.txt",
                       "-stats_mux_pre_fmt", "{sidx} {t}", "out.mkv"},
                      folder);
    // The log has one line per packet in the order in which packets reach the muxer, so reading it
    // from the top replays how far each stream had got.
    ASSERT_EQ(r.status, 0) << r.err;
    double audio = 0;
    bool seen = false;
    for ( const std::string& line : lines_of(folder + "/m.txt") )
    {
        int stream = 0;
        double t = 0;
        // Lines that do not give both a stream number and a time are passed over and leave the
        // last audio time as it is.
        if ( std::sscanf(line.c_str(), "%d %lf", &stream, &t) != 2 )
            continue;
        if ( stream == 1 )
            audio = t;
        // Stops at the first video packet at or past one second. The audio time held at that
        // moment is how far the sound had run ahead.
        if ( stream == 0 && t >= 1.0 )
        {
            seen = true;
            break;
        }
    }
    // Without this the loop could run to the end of the log and the check below would judge the
    // final audio time, not the one at that moment.
    ASSERT_TRUE(seen);
    // With the video at about 1 s the sound may be less than two seconds ahead; running freely it
    // would be close to 4.
    EXPECT_LT(audio, 3.0);
}

// The limit applies to a stream that is decoded and encoded again, where it has to cut frames and
// samples and not packets.
TEST(DezadiTranscodeStats, RecordingTimeEndsEncodedStreams)
{
    std::string folder = fresh_folder("time");
    Result r = dezadi({"-i", media("av.mkv"), "-t", "0.5", "-c:v", "libx264", "-preset",
                       "ultrafast", "-c:a", "aac", "out.mp4"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames 0 to 12 lie at 0 to 0.48 s; frame 13, at 0.52 s, is past the limit. That makes 13.
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/out.mp4"), "13");
    int ms = std::atoi(mediainfo("General;%Duration%", folder + "/out.mp4").c_str());
    // The 13 frames last 520 ms, and AAC rounds the sound to blocks of 1024 samples, so the length
    // is held to a range and not to exactly 500 ms.
    EXPECT_GE(ms, 450);
    EXPECT_LE(ms, 560);
}

} // namespace

namespace {

// Returns the whole file in one string with its line breaks, so that a check can span the time
// line and the text below it. A file that cannot be opened gives an empty string.
std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes subtitles from a plain file and from inside a Matroska file and compares the written
// times, which each format spells differently: WebVTT with thousandths, ASS with hundredths of a
// second.
TEST(DezadiTranscodeSubtitles, SrtBecomesWebvttAndAssWithItsTimes)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* output;
        // Both null for an output that is not text; the codec name is checked for it instead.
        const char *first, *second;
    };
    const Case cases[] = {
        {{"-i", media("subs.srt")},
         "out.vtt",
         "00:00.100 --> 00:00.600\nFirst line",
         "00:00.700 --> 00:00.900\nSecond line"},
        {{"-i", media("multi.mkv"), "-map", "0:s", "-c:s", "ass"},
         "out.ass",
         "0:00:00.10,0:00:00.60,Default,,0,0,0,,First line",
         "0:00:00.70,0:00:00.90,Default,,0,0,0,,Second line"},
        {{"-i", media("subs.srt"), "-c:s", "webvtt"}, "out.webm", nullptr, nullptr},
    };
    for ( const Case& c : cases )
    {
        std::string folder = fresh_folder("subs");
        std::vector<std::string> args = c.args;
        args.push_back(c.output);
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string out = folder + "/" + c.output;
        // The text files are searched for the time and the words together, so a line with the
        // right words at the wrong time fails.
        if ( c.first )
        {
            std::string text = file_text(out);
            EXPECT_TRUE(contains(text, c.first)) << text;
            EXPECT_TRUE(contains(text, c.second)) << text;
        }
        else
        {
            EXPECT_EQ(sondar_codecs(out), "webvtt");
        }
    }
}

// Draws the subtitles into the pictures, so there is no subtitle stream to look for; the test asks
// for a good exit and the full 50 frames.
TEST(DezadiTranscodeSubtitles, BurnedInWithTheSubtitlesFilter)
{
    std::string folder = fresh_folder("burn");
    Result r = dezadi({"-i", media("av.mkv"), "-an", "-vf", "subtitles=" + media("subs.srt"),
                       "-c:v", "libx264", "-preset", "ultrafast", "out.mp4"},
                      folder);
    // The filter depends on how the filter library was built. This has to come before the status
    // check, which would otherwise report its absence as a failure.
    if ( contains(r.err, "No such filter: 'subtitles'") )
        GTEST_SKIP() << "this build of the filter library has no subtitles filter";
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/out.mp4"), "50");
}

} // namespace

namespace {

// The karaoke script as the transcriber writes it: the song, a black colour source and one
// drawtext filter per segment and word, run through the shell's "source" with our dezadi
// first on the PATH.
TEST(DezadiTranscodeKaraoke, TranscriberScriptRendersAPlayableVideo)
{
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The script names this font by its full path, so without the file drawtext would fail for a
    // reason that has nothing to do with dezadi.
    if ( !std::ifstream(font) )
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::string folder = fresh_folder("karaoke");
    // The script uses bare names, so the song has to lie in the folder in which it runs.
    Result copied = run_shell("cp " + quote(media("song.wav")) + " song.wav", folder);
    ASSERT_EQ(copied.status, 0);
    // Writes one drawtext filter. The quotes around the text and the enable expression keep the
    // commas in between(t,0.1,0.8) from being taken for the start of the next filter. The offset
    // is pasted behind the centring expression, so "+8" moves the text eight pixels to the right.
    auto text = [&](const char* colour, const char* offset, const char* words, const char* from,
                    const char* to) {
        return std::string("drawtext=fontfile='") + font + "':fontsize=24:fontcolor=" + colour +
               ":x=(w-text_w)/2" + offset + ":y=h/2:text='" + words + "':enable='between(t," +
               from + "," + to + ")'";
    };
    // The grey line is drawn first and the coloured words on top of it, as filters work in the
    // order of the chain. The last word is led by blanks that take the place of "Hello ", which
    // lines up only because the font has a fixed width.
    std::string chain = text("gray", "", "", "0.1", "0.1") + "," +
                        text("gray", "", "Hello world", "0.1", "1.5") + "," +
                        text("lightgreen", "+8", "Hello", "0.1", "0.8") + "," +
                        text("lightgreen", "+8", "_____", "0.1", "0.8") + "," +
                        text("lightgreen", "+8", "      world", "0.8", "1.5");
    // The stream is a temporary object, so the file is written out and closed at the end of this
    // statement, before the shell reads it.
    std::ofstream(folder + "/song.wav.wts")
        << "#!/bin/bash\n\ndezadi -i 'song.wav' -f lavfi -i "
           "color=size=1200x120:duration=2:rate=25:color=black -vf \""
        << chain
        << "\" -c:v libx264 -pix_fmt yuv420p -y 'song.wav.mp4'\n\n\necho \"Your video has been "
           "saved to song.wav.mp4\"\n\n"
        << "echo \"  reeler song.wav.mp4\"\n\n";
    // Cuts the program name off the path to get the folder that is put in front of PATH, as the
    // script calls plain "dezadi".
    std::string bin = dezadi_binary().substr(0, dezadi_binary().rfind('/'));
    // Without --foreground, timeout ends the script's whole process group, the transcoder in it.
    Result r =
        run_shell("PATH=" + quote(bin) + ":\"$PATH\" timeout -s KILL " +
                      std::to_string(run_seconds) + " bash -c 'source ./song.wav.wts' </dev/null",
                  folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // The script prints this line after the transcode whatever its result, so it shows only that
    // the script ran to that point; the checks of the file below judge the video.
    EXPECT_TRUE(contains(r.out, "Your video has been saved to song.wav.mp4")) << r.out;
    std::string out = folder + "/song.wav.mp4";
    EXPECT_EQ(sondar_codecs(out), "h264,aac");
    // The colour source gives 2 s at 25 frames a second in 1200x120, which makes the 50 frames.
    EXPECT_EQ(mediainfo("Video;%FrameCount% %Width%x%Height%", out), "50 1200x120");
    EXPECT_TRUE(discoverer_accepts(out)) << out;
}

} // namespace

namespace {

// The whole program built with ThreadSanitizer ends clean: a graph of two inputs, a graph of
// a source filter, a graph of an audio stream and a plain transcode of the video that the
// first graph decodes too (one decoder feeding two stages, each with its filtergraph and
// encoder threads), with the statistics writers. The libraries' own threads
// are not instrumented, so codecs and graphs run with one thread each.
TEST(DezadiTranscodeThreads, FiltergraphTranscodeIsCleanUnderThreadSanitizer)
{
    std::string folder = fresh_folder("tsan");
    // With halt_on_error the first report ends the program with status 66, so a race is seen in
    // the exit status as well as in the error stream. The two KV_ macros are string literals set
    // by the build: one finds the suppression list, the other the instrumented program.
    std::string command =
        "TSAN_OPTIONS=halt_on_error=1:exitcode=66:suppressions=" +
        quote(std::string(KV_SOURCE_DIR) + "/mediatools/dezadi/tests/tsan.supp") + " " +
        time_limited(std::string(KV_BINARY_DIR) + "/bin/dezadi_tsan") +
        " -hide_banner -threads 1 -filter_complex_threads 1 -i " + quote(media("av.mkv")) +
        " -f lavfi -i color=red:size=40x30:duration=3 -filter_complex "
        "'[0:v][1:v]overlay=eof_action=pass[o];sine=duration=1[t];[0:a]volume=2[l]'"
        " -map '[o]' -map '[l]' -map '[t]' -map 0:v -c:a aac -c:v libx264 -threads 1 -preset "
        "ultrafast"
        " -stats_enc_post s.txt -vstats_file v.txt out.mp4 </dev/null";
    Result r = run_shell(command, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << r.err;
    // Two video streams, each with the 50 frames of av.mkv. The red source runs for three seconds,
    // longer than the video, but does not lengthen the overlay. The blank in the template
    // separates the two counts.
    EXPECT_EQ(mediainfo("Video;%FrameCount% ", folder + "/out.mp4"), "50 50");
    // The order is that of the -map options: the overlay, the louder sound, the tone, and the
    // video without a graph.
    EXPECT_EQ(sondar_codecs(folder + "/out.mp4"), "h264,aac,aac,h264");
}

} // namespace

namespace {

// Opened in binary mode, as pictures and samples are compared byte for byte.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pictures of an uncompressed YUV4MPEG file, each as its bytes.
std::vector<std::string> y4m_frames(const std::string& path)
{
    // Works through a header line and then, for each picture, a line starting with FRAME and the
    // raw bytes. The size of a picture is fixed to that of this test's own source, so the function
    // does not fit other files.
    std::string d = file_bytes(path);
    std::vector<std::string> frames;
    // I420 stores a full plane of brightness and two quarter planes of colour: 160 x 48 = 7680
    // bytes, times 3/2, makes 11520.
    const size_t size = 160 * 48 * 3 / 2;
    // At the top of each round i is the last byte before the next FRAME line: first the end of the
    // file header, later the end of a picture. When nothing follows it, the loop ends.
    for ( size_t i = d.find('\n'); i != std::string::npos && i + 1 < d.size(); )
    {
        size_t data = d.find('\n', i + 1);
        // A picture that is cut off at the end of the file is left out, which shows up in the
        // number of frames.
        if ( data == std::string::npos || data + 1 + size > d.size() )
            break;
        frames.push_back(d.substr(data + 1, size));
        // Moves on by the known size. Searching for the next line break would not do, since raw
        // picture bytes can have that value too.
        i = data + size;
    }
    return frames;
}

// Finds which source picture an output picture is, by its bytes, or -1 if there is none. This
// works because no two source pictures are alike and nothing on the way changes a pixel.
int source_index(const std::vector<std::string>& source, const std::string& frame)
{
    auto it = std::find(source.begin(), source.end(), frame);
    return it == source.end() ? -1 : static_cast<int>(it - source.begin());
}

// Moving pictures from GStreamer (the pattern moves by one pixel per frame, so every one of
// the 100 frames at 25 fps differs) and a sox sweep, cut by dezadi on each side of -i, with
// -t, -to and -stream_loop, copied and transcoded; the first and last output pictures must be
// the source's, and the samples those of sox's own trim.
TEST(DezadiTranscodeCuts, MovingPicturesAndSamplesStartAndEndWhereAsked)
{
    std::string folder = fresh_folder("cuts");
    // sox makes the reference cuts as well: cut.raw is 0.5 s from 1.3 s, and looped.raw is taken
    // at 3.3 s from the 4 s sweep written twice, so it has 0.7 s of the first round and 0.8 s of
    // the second and runs across the seam.
    Result made =
        run_shell("gst-launch-1.0 -q videotestsrc pattern=smpte horizontal-speed=1 num-buffers=100"
                  " ! video/x-raw,format=I420,width=160,height=48,framerate=25/1 ! y4menc"
                  " ! filesink location=move.y4m && sox -n -r 8000 -c 1 -b 16 sweep.wav synth 4"
                  " sine 200-2000 && sox sweep.wav cut.raw trim 1.3 0.5 &&"
                  " sox sweep.wav sweep.raw && cat sweep.raw sweep.raw > twice.raw &&"
                  " sox -r 8000 -c 1 -b 16 -e signed twice.raw looped.raw trim 3.3 1.5",
                  folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::string> source = y4m_frames(folder + "/move.y4m");
    // If pictures were missing here the indexes in the table below would be off, so the test
    // stops.
    ASSERT_EQ(source.size(), 100u);
    struct Case
    {
        std::vector<std::string> before, after; // options before and after -i
        // Indexes into the source pictures and the number expected between them, both ends
        // included.
        int first, last, count;
    };
    // At 25 frames a second 2 s is frame 50 and one second more ends at 74. With -to the end is a
    // point in time, so 1 to 3 s is frames 25 to 74. The loop row starts at 3 s of a 4 s source:
    // frames 75 to 99, then 0 to 24 of the second round, 50 in all.
    const Case cases[] = {
        {{}, {"-ss", "2", "-t", "1"}, 50, 74, 25},
        {{"-ss", "2", "-t", "1"}, {}, 50, 74, 25},
        {{}, {"-ss", "1", "-to", "3"}, 25, 74, 50},
        {{"-ss", "1", "-to", "3"}, {}, 25, 74, 50},
        {{"-stream_loop", "1"}, {"-ss", "3", "-t", "2"}, 75, 24, 50},
    };
    for ( const Case& c : cases )
    {
        // Each cut is tried both ways, since a transcode can drop single decoded frames while a
        // copy can only keep or drop whole packets.
        for ( bool copy : {false, true} )
        {
            std::vector<std::string> args = c.before;
            args.insert(args.end(), {"-i", "move.y4m"});
            args.insert(args.end(), c.after.begin(), c.after.end());
            // Collects the command line for the failure messages, before the copy branch replaces
            // the arguments.
            std::string what = copy ? "copy" : "transcode";
            for ( const std::string& a : args )
                what += " " + a;
            if ( copy )
            {
                // The copy goes into a NUT file first and is turned back into raw pictures by a
                // second command, so both ways end in an o.y4m that can be compared.
                args.insert(args.end(), {"-y", "-c", "copy", "c.nut"});
                Result r = dezadi(args, folder);
                ASSERT_EQ(r.status, 0) << what << r.err;
                args = {"-i", "c.nut"};
            }
            args.insert(args.end(), {"-y", "-f", "yuv4mpegpipe", "o.y4m"});
            Result r = dezadi(args, folder);
            ASSERT_EQ(r.status, 0) << what << r.err;
            std::vector<std::string> out = y4m_frames(folder + "/o.y4m");
            ASSERT_FALSE(out.empty()) << what;
            // A copy seeking in its input starts at the frame the seek lands on, which may lie
            // just before the point asked for.
            const bool seek_copy = copy && !c.before.empty() && c.before[0] == "-ss";
            int first = source_index(source, out.front());
            if ( seek_copy )
                EXPECT_TRUE(first == c.first || first == c.first - 1) << what << " " << first;
            else
                EXPECT_EQ(first, c.first) << what;
            EXPECT_EQ(source_index(source, out.back()), c.last) << what;
            // If the copy began one picture early, it has one more: starting at 49 instead of 50
            // and still ending at 74 makes 26.
            EXPECT_EQ(static_cast<int>(out.size()), c.count + (seek_copy && first < c.first))
                << what;
        }
    }
    // Audio, transcoded (decoded and encoded again), to the sample on either side of -i.
    struct AudioCase
    {
        std::vector<std::string> args;
        const char* expected;
    };
    // The same stretch is asked for as a length and as an end (1.3 + 0.5 = 1.8), on both sides of
    // the input, so three rows share one reference.
    const AudioCase audio[] = {
        {{"-i", "sweep.wav", "-ss", "1.3", "-t", "0.5"}, "cut.raw"},
        {{"-ss", "1.3", "-t", "0.5", "-i", "sweep.wav"}, "cut.raw"},
        {{"-i", "sweep.wav", "-ss", "1.3", "-to", "1.8"}, "cut.raw"},
        {{"-stream_loop", "1", "-i", "sweep.wav", "-ss", "3.3", "-t", "1.5"}, "looped.raw"},
    };
    for ( const AudioCase& c : audio )
    {
        std::vector<std::string> args = c.args;
        // A volume of 1 changes no sample but sends the sound through a filter graph. The output
        // is raw 16-bit data without a header, just like the files from sox.
        args.insert(args.end(), {"-y", "-af", "volume=1", "-f", "s16le", "o.raw"});
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected = file_bytes(folder + "/" + c.expected);
        std::string got = file_bytes(folder + "/o.raw");
        // The size is checked by itself because a wrong size tells how many samples are off, at
        // two bytes each.
        EXPECT_EQ(got.size(), expected.size()) << args[1] << " " << args[3];
        // A plain truth check, so that a failure does not print thousands of raw bytes.
        EXPECT_TRUE(got == expected) << args[1] << " " << args[3];
    }
}

} // namespace

namespace {

// Streams through -filter_complex show the graph's inputs and outputs they pass.
TEST(DezadiTranscodeGraphs, StreamMappingNamesTheGraphsInputsAndOutputs)
{
    // Two files feed one graph with a video and an audio branch, so the list has to name streams
    // of both inputs and tell the branches apart.
    std::string folder = fresh_folder("mapping");
    Result r = dezadi({"-i", media("av.mkv"), "-i", media("av.mp4"), "-filter_complex",
                       "[0:v][1:v]overlay[v];[0:a]volume=2[a]", "-map", "[v]", "-map", "[a]",
                       "-c:v", "ffv1", "-c:a", "pcm_s16le", "o.mkv"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    // Inputs of the graphs are listed before their outputs. volume has a single input and is shown
    // with the name of its pad, while overlay, with two inputs, is shown by its name alone; on the
    // output side both have one pad and show it.
    EXPECT_TRUE(contains(r.err, "Stream mapping:\n"
                                "  Stream #0:0 (h264) -> overlay\n"
                                "  Stream #0:1 (aac) -> volume:default\n"
                                "  Stream #1:0 (h264) -> overlay\n"
                                "  overlay:default -> Stream #0:0 (ffv1)\n"
                                "  volume:default -> Stream #0:1 (pcm_s16le)\n"))
        << r.err;
}

} // namespace

namespace {

// -fs keeps the whole file within the limit, counting what the muxer still holds and the
// index its trailer writes; what was written plays.
TEST(DezadiTranscodeLimits, FileSizeLimitHoldsForCopiesAndTranscodes)
{
    // Tries two containers, each with copied and with encoded streams, as they differ in how much
    // is still held back or added when the limit is reached.
    std::string folder = fresh_folder("fs");
    for ( const char* ext : {"mkv", "mp4"} )
    {
        for ( bool copy : {true, false} )
        {
            std::string name = std::string(copy ? "copy." : "encoded.") + ext;
            // Both sources would go on long after the limit: the copy reads its two-second input
            // once and repeats it ten times, the encoder has 20 seconds to fill. So the file ends
            // because of -fs and not because the input does.
            std::vector<std::string> args =
                copy ? std::vector<std::string>{"-stream_loop",  "10", "-i",
                                                media("av.mkv"), "-c", "copy"}
                     : std::vector<std::string>{"-f",   "lavfi", "-i",   "testsrc2=size=320x240",
                                                "-f",   "lavfi", "-i",   "sine",
                                                "-t",   "20",    "-c:v", "libx264",
                                                "-c:a", "aac"};
            args.insert(args.end(), {"-fs", "100k", name});
            Result r = dezadi(args, folder);
            ASSERT_EQ(r.status, 0) << name << r.err;
            struct stat st = {};
            ASSERT_EQ(stat((folder + "/" + name).c_str(), &st), 0);
            // The limit of 100k means 100000 bytes here. The lower bound of half of it keeps a run
            // that stops far too early, or writes almost nothing, from passing.
            EXPECT_LE(st.st_size, 100000) << name;
            EXPECT_GE(st.st_size, 50000) << name;
            // More than half a second of playing time shows that the index at the end was written
            // and can be read.
            EXPECT_GT(std::atoi(mediainfo("General;%Duration%", folder + "/" + name).c_str()), 500)
                << name;
            EXPECT_TRUE(discoverer_accepts(folder + "/" + name)) << name;
        }
    }
}

} // namespace

namespace {

// Video in AVI next to an audio encoder that starts before zero: every position holds a frame.
TEST(DezadiTranscodeTimestamps, AviVideoWithEncodedAudioHasNoMissingFrame)
{
    // Checks the position of each video packet and not just their number, as an empty place in the
    // sequence would leave the count of real frames unchanged.
    std::string folder = fresh_folder("avi");
    Result r =
        dezadi({"-i", media("av.mkv"), "-c:v", "mpeg4", "-c:a", "libmp3lame", "x.avi"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    Result pts =
        run_shell(quote(sondar_binary()) +
                      " -v error -select_streams v -show_entries packet=pts -of csv=p=0 x.avi",
                  folder);
    ASSERT_EQ(pts.status, 0) << pts.err;
    // In this AVI file one tick is one frame, so the timestamps of 50 frames must read 0 to 49
    // without a gap or a shift at the start.
    std::string expected;
    for ( int i = 0; i < 50; i++ )
        expected += std::to_string(i) + "\n";
    EXPECT_EQ(pts.out, expected);
    EXPECT_EQ(mediainfo("Video;%FrameCount%", folder + "/x.avi"), "50");
}

} // namespace
