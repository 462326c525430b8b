// Outputs written over files already there: the old file stays byte for byte as it was until
// the run has succeeded, and only then gives way to the new one; what is not a regular file
// (standard output, /dev/null, a fifo) is written as it stands.
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace dezadi_test;
using kelvane::test::slurp;

namespace {

// A small output of the given format made by a run that succeeds: the good file a later run
// must not lose.
void make_good_file(const std::string& folder, const std::string& name)
{
    Result r = dezadi({"-f", "lavfi", "-i", "testsrc=d=1:s=96x64", "-c:v", "mpeg4", name}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
}

// The folder's entries, hidden ones too: a new file left beside the old one shows here.
std::string listing(const std::string& folder)
{
    return run_shell("ls -A", folder).out;
}

// An MPEG-TS file whose middle is garbage: reading it with -xerror fails halfway.
void make_damaged_input(const std::string& folder)
{
    Result r =
        dezadi({"-f", "lavfi", "-i", "testsrc=d=4:s=96x64", "-c:v", "mpeg4", "src.ts"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes = slurp(folder + "/src.ts");
    for ( size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; i++ )
        bytes[i] = static_cast<char>(i * 37);
    std::ofstream(folder + "/damaged.ts", std::ios::binary) << bytes;
    unlink((folder + "/src.ts").c_str());
}

struct Format
{
    const char* name;
    const char* file;
    std::vector<std::string> options;
};

const Format formats[] = {
    {"Matroska", "out.mkv", {}},
    {"MP4", "out.mp4", {}},
    {"MP4MovedIndex", "out.mp4", {"-movflags", "faststart"}},
    {"MPEGTS", "out.ts", {}},
};

// A way for a run to fail once the output's header is written, as a shell command line run
// in the folder (the output's format options and name follow it).
struct Failure
{
    const char* name;
    std::string command;
    const char* message;
};

std::vector<Failure> failures()
{
    return {
        // A filter whose expression gives no number from the 21st frame on.
        {"FilterError",
         dezadi_command() + " -hide_banner -nostdin -y -f lavfi -i testsrc=d=4:s=96x64 -vf "
                            "\"scale=eval=frame:w='if(gt(n,20),0/0,96)':h=64\" -c:v mpeg4",
         "Error while filtering"},
        // An input whose middle cannot be read.
        {"InputReadError",
         dezadi_command() + " -hide_banner -nostdin -y -xerror -i damaged.ts -c:v mpeg4",
         "Invalid data found when processing input"},
        // The disk takes no more than 16 kB (a full disk): the trailer cannot be written.
        {"WriteError",
         "trap '' XFSZ; ulimit -f 16; " + dezadi_command() +
             " -hide_banner -nostdin -y -f lavfi -i testsrc=d=20:s=96x64 -c:v mpeg4 -q:v 1",
         "File too large"},
    };
}

std::string words(const std::vector<std::string>& list)
{
    std::string line;
    for ( const std::string& w : list )
        line += " " + quote(w);
    return line;
}

TEST(DezadiReplace, AFailedRunLeavesTheOldFileAsItWasAndASuccessfulOneReplacesIt)
{
    for ( const Format& format : formats )
        for ( const Failure& failure : failures() )
        {
            SCOPED_TRACE(std::string(format.name) + " " + failure.name);
            std::string folder = fresh_folder("replace");
            make_damaged_input(folder);
            make_good_file(folder, format.file);
            std::string before = slurp(folder + "/" + format.file);
            std::string listed = listing(folder);
            Result r =
                run_shell(failure.command + words(format.options) + " " + format.file, folder);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(contains(r.err, failure.message)) << r.err;
            EXPECT_TRUE(contains(r.err, std::string("Kept ") + format.file +
                                            " as it was; the new output of this unfinished run "
                                            "is removed"))
                << r.err;
            EXPECT_TRUE(slurp(folder + "/" + format.file) == before);
            EXPECT_EQ(listing(folder), listed);
        }
    for ( const Format& format : formats )
    {
        SCOPED_TRACE(format.name);
        std::string folder = fresh_folder("replace");
        make_good_file(folder, format.file);
        std::string listed = listing(folder);
        std::vector<std::string> args = {
            "-y",   "-f",    "lavfi", "-i", "testsrc=d=2:s=32x32", "-f", "lavfi", "-i", "sine=d=2",
            "-c:v", "mpeg4", "-c:a",  "aac"};
        args.insert(args.end(), format.options.begin(), format.options.end());
        args.push_back(format.file);
        Result r = dezadi(args, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sondar_codecs(folder + "/" + format.file), "mpeg4,aac");
        EXPECT_EQ(mediainfo("Video;%Width%", folder + "/" + format.file), "32");
        EXPECT_EQ(listing(folder), listed);
    }
}

// The MP4 muxer moves the index to the front by reading back the file it wrote: the new one,
// under its own name, not the old one it replaces.
TEST(DezadiReplace, AnIndexMovedToTheFrontIsReadFromTheNewFile)
{
    std::string folder = fresh_folder("faststart");
    make_good_file(folder, "fast.mp4");
    Result r = dezadi({"-y", "-f", "lavfi", "-i", "testsrc=d=3:s=48x32", "-c:v", "mpeg4",
                       "-movflags", "faststart", "fast.mp4"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "moving the moov atom to the beginning of the file")) << r.err;
    EXPECT_TRUE(contains(r.err, "Output #0, mp4, to 'fast.mp4'")) << r.err;
    std::string file = folder + "/fast.mp4";
    EXPECT_EQ(sondar_codecs(file), "mpeg4");
    EXPECT_EQ(mediainfo("General;%IsStreamable%", file), "Yes");
    EXPECT_EQ(mediainfo("Video;%Width%x%Height% %FrameCount%", file), "48x32 75");
    std::string bytes = slurp(file);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    EXPECT_EQ(listing(folder), "fast.mp4\n");
}

TEST(DezadiReplace, ALinkStaysALinkAndTheFileKeepsItsPermissions)
{
    std::string folder = fresh_folder("link");
    ASSERT_EQ(mkdir((folder + "/real").c_str(), 0755), 0);
    make_good_file(folder, "real/target.mkv");
    ASSERT_EQ(chmod((folder + "/real/target.mkv").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real/target.mkv", (folder + "/link.mkv").c_str()), 0);
    Result failed =
        dezadi({"-y", "-xerror", "-f", "lavfi", "-i", "testsrc=d=4:s=96x64", "-vf",
                "scale=eval=frame:w='if(gt(n,20),0/0,96)':h=64", "-c:v", "mpeg4", "link.mkv"},
               folder);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(mediainfo("Video;%Width%", folder + "/real/target.mkv"), "96");
    Result r = dezadi(
        {"-y", "-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-c:v", "mpeg4", "link.mkv"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat link = {};
    ASSERT_EQ(lstat((folder + "/link.mkv").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    struct stat target = {};
    ASSERT_EQ(stat((folder + "/real/target.mkv").c_str(), &target), 0);
    EXPECT_EQ(target.st_mode & 07777, 0640u);
    EXPECT_EQ(mediainfo("Video;%Width%", folder + "/real/target.mkv"), "32");
    EXPECT_EQ(listing(folder + "/real"), "target.mkv\n");
    EXPECT_EQ(listing(folder), "link.mkv\nreal\n");
}

// A link that leads nowhere yet: the run makes the file it leads to, and a failed run takes
// that file back and leaves the link.
TEST(DezadiReplace, AFailedRunThroughADanglingLinkRemovesTheFileItMade)
{
    std::string folder = fresh_folder("dangling");
    ASSERT_EQ(symlink("made.mkv", (folder + "/link.mkv").c_str()), 0);
    Result r =
        dezadi({"-f", "lavfi", "-i", "testsrc=d=4:s=96x64", "-vf",
                "scale=eval=frame:w='if(gt(n,20),0/0,96)':h=64", "-c:v", "mpeg4", "link.mkv"},
               folder);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(listing(folder), "link.mkv\n");
}

// Standard output, /dev/null and a fifo are written as they stand: nothing is made beside
// them and nothing takes their place.
TEST(DezadiReplace, WhatIsNoRegularFileIsWrittenAsItStands)
{
    std::string folder = fresh_folder("special");
    std::string run = dezadi_command() +
                      " -hide_banner -nostdin -y -f lavfi -i testsrc=d=1:s=32x32 -c:v mpeg4 -f "
                      "matroska ";
    make_good_file(folder, "stdout.mkv");
    Result piped = run_shell(run + "- > stdout.mkv", folder);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(mediainfo("Video;%Width%", folder + "/stdout.mkv"), "32");
    Result null = run_shell(run + "/dev/null", folder);
    ASSERT_EQ(null.status, 0) << null.err;
    struct stat device = {};
    ASSERT_EQ(stat("/dev/null", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
    EXPECT_EQ(run_shell("ls -A /dev | grep -c part", "/").out, "0\n");
    Result fifo =
        run_shell("mkfifo pipe.mkv && (cat pipe.mkv > got.mkv &) && " + run + "pipe.mkv", folder);
    ASSERT_EQ(fifo.status, 0) << fifo.err;
    struct stat pipe = {};
    ASSERT_EQ(lstat((folder + "/pipe.mkv").c_str(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    EXPECT_EQ(listing(folder), "got.mkv\npipe.mkv\nstdout.mkv\n");
}

// The side files: a first pass's log, the -vstats report and encoder statistics of a failed
// run leave the last good ones; a run that succeeds replaces them.
TEST(DezadiReplace, PassLogsAndStatisticsOfAFailedRunLeaveTheOldOnes)
{
    std::string folder = fresh_folder("sidefiles");
    std::vector<std::string> side = {"-pass",        "1",      "-passlogfile",    "pl",
                                     "-vstats_file", "vs.log", "-stats_enc_post", "enc.log"};
    auto run = [&](const std::string& vf, int seconds) {
        std::vector<std::string> args = {
            "-f",  "lavfi", "-i",   "testsrc=d=" + std::to_string(seconds) + ":s=96x64",
            "-vf", vf,      "-c:v", "mpeg4"};
        args.insert(args.end(), side.begin(), side.end());
        args.insert(args.end(), {"-f", "null", "-"});
        return dezadi(args, folder);
    };
    ASSERT_EQ(run("null", 2).status, 0);
    std::string log = slurp(folder + "/pl-0.log");
    std::string vstats = slurp(folder + "/vs.log");
    std::string encoded = slurp(folder + "/enc.log");
    ASSERT_FALSE(log.empty());
    ASSERT_FALSE(encoded.empty());
    ASSERT_TRUE(contains(vstats, "frame=    49 "));
    Result failed = run("scale=eval=frame:w='if(gt(n,20),0/0,96)':h=64", 4);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_TRUE(slurp(folder + "/pl-0.log") == log);
    EXPECT_TRUE(slurp(folder + "/vs.log") == vstats);
    EXPECT_TRUE(slurp(folder + "/enc.log") == encoded);
    EXPECT_EQ(listing(folder), "enc.log\npl-0.log\nvs.log\n");
    ASSERT_EQ(run("null", 3).status, 0);
    EXPECT_TRUE(contains(slurp(folder + "/vs.log"), "frame=    74 "));
    EXPECT_NE(slurp(folder + "/pl-0.log"), log);
    EXPECT_GT(slurp(folder + "/enc.log").size(), encoded.size());
    EXPECT_EQ(listing(folder), "enc.log\npl-0.log\nvs.log\n");
}

// A side file that does not get all that was written to it (the disk takes no more than 1 kB,
// or none at all) loses what the user asked for: the run fails with the reason, the old file
// stays as it was, and a new one goes.
TEST(DezadiReplace, ASideFileCutShortFailsTheRunAndLeavesTheOldOne)
{
    struct Case
    {
        std::vector<std::string> options;
        const char* file; // the side file, or null for a device
        const char* message;
    } cases[] = {
        {{"-vstats_file", "vs.log"}, "vs.log", "Error closing vstats file, loss of information"},
        {{"-stats_enc_post", "enc.log"}, "enc.log", "Error closing encoder statistics file"},
        {{"-pass", "1", "-passlogfile", "pl"}, "pl-0.log", "Error closing logfile, loss of"},
        {{"-progress", "/dev/full"}, nullptr, "Error closing progress log, loss of information"},
    };
    for ( const Case& c : cases )
        for ( bool old : {true, false} )
        {
            SCOPED_TRACE(words(c.options) + (old ? " over an old file" : " as a new file"));
            std::string folder = fresh_folder("sidecut");
            if ( c.file && old )
                std::ofstream(folder + "/" + c.file) << "the last run's\n";
            // Only errors are logged: the limit holds for the log the test reads as well.
            std::vector<std::string> args = {"-v",   "error", "-nostdin", "-y",
                                             "-f",   "lavfi", "-i",       "testsrc=d=4:s=96x64",
                                             "-c:v", "mpeg4"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), {"-f", "null", "-"});
            Result r =
                run_shell("trap '' XFSZ; ulimit -f 1; " + dezadi_command() + words(args), folder);
            EXPECT_NE(r.status, 0) << r.err;
            EXPECT_TRUE(contains(r.err, c.message)) << r.err;
            if ( c.file && old )
            {
                EXPECT_EQ(slurp(folder + "/" + c.file), "the last run's\n");
            }
            if ( c.file )
            {
                EXPECT_EQ(listing(folder), old ? std::string(c.file) + "\n" : "");
            }
        }
}

// A dumped attachment and the SDP description are complete once written: each takes the
// place of the file there at once, with its permissions.
TEST(DezadiReplace, AnAttachmentAndTheDescriptionReplaceTheirFilesWhole)
{
    std::string folder = fresh_folder("attach");
    std::ofstream(folder + "/font.ttf") << "an old font";
    ASSERT_EQ(chmod((folder + "/font.ttf").c_str(), 0600), 0);
    std::ofstream(folder + "/streams.sdp") << "an old description";
    Result r = dezadi(
        {"-y", "-dump_attachment:t:0", "font.ttf", "-i", media("multi.mkv"), "-f", "null", "-"},
        folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(folder + "/font.ttf"), "attached notes\n");
    struct stat font = {};
    ASSERT_EQ(stat((folder + "/font.ttf").c_str(), &font), 0);
    EXPECT_EQ(font.st_mode & 07777, 0600u);
    Result sdp = dezadi({"-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-c:v", "mpeg4", "-f", "rtp",
                         "-sdp_file", "streams.sdp", "rtp://127.0.0.1:9"},
                        folder);
    ASSERT_EQ(sdp.status, 0) << sdp.err;
    EXPECT_TRUE(contains(slurp(folder + "/streams.sdp"), "m=video 9 RTP/AVP"));
    EXPECT_EQ(listing(folder), "font.ttf\nstreams.sdp\n");
}

// The files a muxer opens itself: a tee's slave and a picture are written beside the file
// there, which a run that fails while writing them keeps byte for byte.
TEST(DezadiReplace, ATeeSlaveAndAPictureOfAFailedRunLeaveTheOldFiles)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> output;
        const char* file;
        const char* width;
    };
    const Case cases[] = {
        {"TeeSlave",
         {"-c:v", "mpeg4", "-q:v", "1", "-map", "0", "-f", "tee",
          "[f=matroska]slave.mkv|[f=matroska]other.mkv"},
         "slave.mkv",
         "Video;%Width%"},
        {"UpdatedPicture",
         {"-frames:v", "2", "-update", "1", "pic.png"},
         "pic.png",
         "Image;%Width%"},
        {"NumberedPicture", {"-frames:v", "2", "pic-%d.png"}, "pic-1.png", "Image;%Width%"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        std::string folder = fresh_folder("muxerfiles");
        std::vector<std::string> small = {"-y", "-f", "lavfi", "-i", "testsrc=d=1:s=32x32"};
        small.insert(small.end(), c.output.begin(), c.output.end());
        ASSERT_EQ(dezadi(small, folder).status, 0);
        std::string before = slurp(folder + "/" + c.file);
        std::string listed = listing(folder);
        // The disk takes no more than 16 kB: the first large frame cannot be written whole.
        Result failed = run_shell("trap '' XFSZ; ulimit -f 16; " + dezadi_command() +
                                      " -hide_banner -nostdin -y -f lavfi -i "
                                      "testsrc=d=2:s=1280x720" +
                                      words(c.output),
                                  folder);
        EXPECT_EQ(failed.status, 1) << failed.err;
        EXPECT_TRUE(contains(failed.err, "File too large")) << failed.err;
        EXPECT_TRUE(contains(failed.err, std::string("Kept ") + c.file + " as it was"))
            << failed.err;
        EXPECT_TRUE(slurp(folder + "/" + c.file) == before);
        EXPECT_EQ(listing(folder), listed);
        std::vector<std::string> larger = {"-y", "-f", "lavfi", "-i", "testsrc=d=1:s=48x32"};
        larger.insert(larger.end(), c.output.begin(), c.output.end());
        Result r = dezadi(larger, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(mediainfo(c.width, folder + "/" + c.file), "48");
        EXPECT_EQ(listing(folder), listed);
    }
}

// -progress is written while the run goes, in place; a run refused before it starts (an
// option further on, an input that cannot be read, an output that cannot be made) leaves
// the file there as it was.
TEST(DezadiReplace, AProgressFileOfARunThatNeverStartsIsLeftAsItWas)
{
    const std::vector<std::vector<std::string>> refused = {
        {"-stats_period", "-1", "-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-f", "null", "-"},
        {"-i", "missing.mkv", "-f", "null", "-"},
        {"-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-c:v", "nosuchencoder", "-f", "null", "-"},
    };
    std::string folder = fresh_folder("progress");
    std::ofstream(folder + "/progress.txt") << "the last run's progress\n";
    for ( const std::vector<std::string>& rest : refused )
    {
        std::vector<std::string> args = {"-progress", "progress.txt"};
        args.insert(args.end(), rest.begin(), rest.end());
        SCOPED_TRACE(words(args));
        Result r = dezadi(args, folder);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(slurp(folder + "/progress.txt"), "the last run's progress\n");
    }
    Result r = dezadi({"-progress", "progress.txt", "-f", "lavfi", "-i", "testsrc=d=1:s=32x32",
                       "-f", "null", "-"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string written = slurp(folder + "/progress.txt");
    EXPECT_EQ(written.find("the last run's"), std::string::npos);
    EXPECT_TRUE(contains(written, "frame=25\n")) << written;
    EXPECT_EQ(written.substr(written.size() - 13), "progress=end\n");
}

} // namespace

namespace {

// The files in the folder with their bytes: a set of segments with its playlist.
std::map<std::string, std::string> folder_files(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for ( const auto& entry : std::filesystem::directory_iterator(folder) )
        files[entry.path().filename().string()] = slurp(entry.path().string());
    return files;
}

// A segmenting muxer's output: its words and its main file.
struct SegmentSet
{
    const char* name;
    std::vector<std::string> output;
    const char* main_file;
};

const SegmentSet segment_sets[] = {
    {"HLS", {"-f", "hls", "-hls_time", "1", "out.m3u8"}, "out.m3u8"},
    {"DASH", {"-f", "dash", "-seg_duration", "1", "out.mpd"}, "out.mpd"},
    {"Segments",
     {"-f", "segment", "-segment_time", "1", "-segment_list", "list.m3u8", "seg%03d.ts"},
     "list.m3u8"},
    {"WebmChunks",
     {"-map", "0", "-c:v", "libvpx", "-deadline", "realtime", "-fflags", "+bitexact", "-f",
      "webm_chunk", "-header", "head.hdr", "chunk%03d.chk"},
     "head.hdr"},
};

// Ways a run writing a set ends part-way, as a shell command line run in the folder (the
// output's words follow it), with the exit status they give.
struct SetFailure
{
    const char* name;
    std::string command;
    int status;
};

std::vector<SetFailure> set_failures()
{
    const std::string run = dezadi_command() + " -hide_banner -nostdin -y ";
    return {
        // The filter gives no number from the 61st frame on: two segments are written.
        {"FilterError",
         run + "-f lavfi -i testsrc=d=4:s=96x64 -vf \"scale=eval=frame:w='if(gt(n,60),0/0,96)':"
               "h=64\" -c:v mpeg4 -g 25",
         1},
        // The disk takes no more than 16 kB: the first segment cannot be written whole, which
        // the library goes on past.
        {"WriteError",
         "trap '' XFSZ; ulimit -f 16; " + run +
             "-f lavfi -i testsrc=d=4:s=640x480 -c:v mpeg4 -q:v 1 -g 25",
         1},
        // An interrupt once two seconds are written.
        {"Interrupt",
         run + "-re -f lavfi -i testsrc=d=20:s=96x64 -c:v mpeg4 -g 25 WORDS 2>err.txt & pid=$!; "
               "for i in $(seq 600); do grep -q 'time=00:00:02' err.txt && break; sleep 0.05; "
               "done; kill -INT $pid; wait $pid; status=$?; cat err.txt >&2; rm err.txt; "
               "exit $status",
         255},
    };
}

Result run_set_failure(const SetFailure& failure, const SegmentSet& set, const std::string& folder)
{
    std::string command = failure.command;
    std::size_t at = command.find("WORDS");
    if ( at == std::string::npos )
        command += words(set.output);
    else
        command.replace(at, 5, words(set.output).substr(1));
    return run_shell(command, folder);
}

} // namespace

// The playlists and manifests of a segmenting muxer are rewritten after every segment: a run
// that ends part-way leaves the set that was there byte for byte, the old playlist with its
// own segments, and a new set of such a run is removed, unless a signal stopped it, which
// finishes it properly. A run that succeeds writes its set as it always did.
TEST(DezadiReplace, ASegmentSetOfARunEndedPartWayLeavesTheOldSet)
{
    for ( const SegmentSet& set : segment_sets )
        for ( const SetFailure& failure : set_failures() )
        {
            SCOPED_TRACE(std::string(set.name) + " " + failure.name);
            std::string folder = fresh_folder("segments");
            std::vector<std::string> good = {"-y",   "-f",    "lavfi", "-i", "testsrc=d=4:s=96x64",
                                             "-c:v", "mpeg4", "-g",    "25"};
            good.insert(good.end(), set.output.begin(), set.output.end());
            ASSERT_EQ(dezadi(good, folder).status, 0);
            const std::map<std::string, std::string> before = folder_files(folder);
            Result r = run_set_failure(failure, set, folder);
            EXPECT_EQ(r.status, failure.status) << r.err;
            EXPECT_TRUE(contains(r.err, " and its other files as they were; the new files of "
                                        "this unfinished run are removed"))
                << r.err;
            EXPECT_TRUE(folder_files(folder) == before) << listing(folder);

            std::string fresh = fresh_folder("new-segments");
            Result made = run_set_failure(failure, set, fresh);
            EXPECT_EQ(made.status, failure.status) << made.err;
            if ( failure.status == 255 )
                EXPECT_FALSE(slurp(fresh + "/" + set.main_file).empty()) << listing(fresh);
            else
                EXPECT_EQ(listing(fresh), "");
            EXPECT_FALSE(contains(listing(fresh), ".part")) << listing(fresh);

            ASSERT_EQ(dezadi(good, folder).status, 0);
            EXPECT_TRUE(folder_files(folder) == before) << listing(folder);
        }
}

// A tee's slave the run made goes with a run that fails, as the output's own file does; one
// that was there stays as it was. A run stopped by a signal finishes the new slave properly.
TEST(DezadiReplace, ANewTeeSlaveOfAFailedRunIsRemoved)
{
    const std::string failing = dezadi_command() +
                                " -hide_banner -nostdin -y -f lavfi -i testsrc=d=4:s=96x64 -vf "
                                "\"scale=eval=frame:w='if(gt(n,20),0/0,96)':h=64\"";
    const std::string interrupted =
        dezadi_command() + " -hide_banner -nostdin -y -re -f lavfi -i testsrc=d=20:s=96x64";
    const std::string tee = " -c:v mpeg4 -map 0 -f tee '[f=matroska]old.mkv|[f=matroska]new.mkv'";
    std::string folder = fresh_folder("teeslaves");
    make_good_file(folder, "old.mkv");
    std::string before = slurp(folder + "/old.mkv");
    Result r = run_shell(failing + tee, folder);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "Removed the unfinished output new.mkv")) << r.err;
    EXPECT_TRUE(contains(r.err, "Kept old.mkv as it was")) << r.err;
    EXPECT_TRUE(slurp(folder + "/old.mkv") == before);
    EXPECT_EQ(listing(folder), "old.mkv\n");
    Result stopped = run_shell(interrupted + tee +
                                   " 2>err.txt & pid=$!; for i in $(seq 600); do grep -q "
                                   "'time=00:00:01' err.txt && break; sleep 0.05; done; kill "
                                   "-INT $pid; wait $pid; echo status=$?; rm err.txt",
                               folder);
    EXPECT_EQ(stopped.out, "status=255\n") << stopped.err;
    EXPECT_TRUE(slurp(folder + "/old.mkv") == before);
    EXPECT_EQ(sondar_codecs(folder + "/new.mkv"), "mpeg4");
    EXPECT_EQ(listing(folder), "new.mkv\nold.mkv\n");
}

// A slave that fails while the others go on (onfail=ignore, or a header the library passes
// over) takes no file's place in a run that succeeds: the old file stays, a new one goes,
// and the run says which. The slaves that did not fail are written as usual.
TEST(DezadiReplace, AFailedSlaveOfARunThatGoesOnTakesNoFilesPlace)
{
    struct Case
    {
        const char* name;
        const char* limit; // shell words run before dezadi
        const char* slave; // the format and options of the failing slaves
        const char* extension;
    };
    const Case cases[] = {
        // The sound format takes no picture: its header fails.
        {"HeaderRefused", "", "f=wav:onfail=ignore", "wav"},
        // The disk takes no more than 16 kB: the large pictures cannot all be written.
        {"WriteCutShort", "trap '' XFSZ; ulimit -f 16; ", "f=matroska:onfail=ignore", "mkv"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        std::string folder = fresh_folder("failedslave");
        const std::string old_file = std::string("old.") + c.extension;
        const std::string new_file = std::string("new.") + c.extension;
        std::ofstream(folder + "/" + old_file) << "the last run's output\n";
        Result r = run_shell(std::string(c.limit) + dezadi_command() +
                                 " -hide_banner -nostdin -y -f lavfi -i testsrc=d=2:s=320x240 "
                                 "-map 0 -c:v ffv1 -f tee '[f=framecrc]frames.crc|[" +
                                 c.slave + "]" + old_file + "|[" + c.slave + "]" + new_file + "'",
                             folder);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "Kept " + old_file +
                                        " as it was; its tee slave failed, so its new output "
                                        "is removed"))
            << r.err;
        EXPECT_TRUE(contains(r.err, "Removed " + new_file + "; its tee slave failed")) << r.err;
        EXPECT_EQ(slurp(folder + "/" + old_file), "the last run's output\n");
        EXPECT_EQ(listing(folder), "frames.crc\n" + old_file + "\n");
        // Every picture reached the slave that did not fail: a line each in its checksums.
        std::string frames = "\n" + slurp(folder + "/frames.crc");
        EXPECT_TRUE(contains(frames, "\n0,         49,")) << frames;
        EXPECT_FALSE(contains(frames, "\n0,         50,")) << frames;
    }
    // The pictures of a picture slave are closed one by one while the run goes: none of them
    // is a slave that failed.
    std::string folder = fresh_folder("pictureslave");
    std::ofstream(folder + "/pic-1.png") << "the last run's picture\n";
    Result r = dezadi({"-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-frames:v", "2", "-map", "0",
                       "-c:v", "png", "-f", "tee", "[f=image2]pic-%d.png|[f=framecrc]frames.crc"},
                      folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listing(folder), "frames.crc\npic-1.png\npic-2.png\n");
    EXPECT_EQ(mediainfo("Image;%Width%", folder + "/pic-1.png"), "32");
}

// A slave that fails the run (onfail=abort) goes with it as every new file does, and the file
// of the slave that did not fail stays as it was. A run stopped by a signal keeps the new
// slave it finished, not the one that failed.
TEST(DezadiReplace, AFailedSlaveGoesWithARunThatFailsOrIsStopped)
{
    std::string folder = fresh_folder("abortingslave");
    std::ofstream(folder + "/old.mkv") << "the last run's output\n";
    Result aborted =
        dezadi({"-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-map", "0", "-c:v", "ffv1", "-f",
                "tee", "[f=matroska]old.mkv|[f=wav:onfail=abort]new.wav"},
               folder);
    EXPECT_EQ(aborted.status, 1) << aborted.err;
    EXPECT_TRUE(contains(
        aborted.err, "Kept old.mkv as it was; the new output of this unfinished run is removed"))
        << aborted.err;
    EXPECT_TRUE(contains(aborted.err, "Removed the unfinished output new.wav")) << aborted.err;
    EXPECT_EQ(slurp(folder + "/old.mkv"), "the last run's output\n");
    EXPECT_EQ(listing(folder), "old.mkv\n");

    std::string stopped_folder = fresh_folder("stoppedslave");
    Result stopped = run_shell(
        dezadi_command() +
            " -hide_banner -nostdin -y -re -f lavfi -i testsrc=d=20:s=96x64 -c:v mpeg4 -map 0 "
            "-f tee '[f=matroska]new.mkv|[f=wav:onfail=ignore]new.wav' 2>err.txt & pid=$!; for i "
            "in $(seq 600); do grep -q 'time=00:00:01' err.txt && break; sleep 0.05; done; kill "
            "-INT $pid; wait $pid; echo status=$?; cat err.txt >&2; rm err.txt",
        stopped_folder);
    EXPECT_EQ(stopped.out, "status=255\n") << stopped.err;
    EXPECT_TRUE(contains(stopped.err, "Removed new.wav; its tee slave failed before it was whole"))
        << stopped.err;
    EXPECT_EQ(sondar_codecs(stopped_folder + "/new.mkv"), "mpeg4");
    EXPECT_EQ(listing(stopped_folder), "new.mkv\n");
}

// A slave without an onfail option that fails (a refused header, a folder that is not there,
// a disk that takes no more) fails the run, as onfail=abort does: the file there before stays
// as it was and every new file goes, the one of a slave told to ignore failures as well.
TEST(DezadiReplace, AFailedSlaveWithoutOnfailFailsTheRun)
{
    struct Case
    {
        const char* name;
        const char* limit; // shell words run before dezadi
        const char* slave;
        const char* message;
    };
    const Case cases[] = {
        {"HeaderRefused", "", "[f=wav]new.wav", "Could not write header"},
        {"MissingFolder", "", "[f=matroska]missing/new.mkv", "No such file or directory"},
        {"WriteCutShort", "trap '' XFSZ; ulimit -f 16; ", "new.mkv", "File too large"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        std::string folder = fresh_folder("slavewithoutonfail");
        std::ofstream(folder + "/old.mkv") << "the last run's output\n";
        Result r = run_shell(std::string(c.limit) + dezadi_command() +
                                 " -hide_banner -nostdin -y -f lavfi -i testsrc=d=2:s=320x240 "
                                 "-map 0 -c:v ffv1 -f tee '[f=matroska]old.mkv|" +
                                 c.slave + "|[f=framecrc:onfail=ignore]frames.crc'",
                             folder);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        EXPECT_TRUE(contains(r.err, "Conversion failed!")) << r.err;
        EXPECT_EQ(slurp(folder + "/old.mkv"), "the last run's output\n");
        EXPECT_EQ(listing(folder), "old.mkv\n");
    }
}

// The fourth signal ends the run at once, without its clean-up: the new file being written
// beside an old one goes all the same, and the old one stays as it was.
TEST(DezadiReplace, AHardExitLeavesTheOldFileAndNothingBesideIt)
{
    std::string folder = fresh_folder("hardexit");
    make_good_file(folder, "out.mkv");
    std::string before = slurp(folder + "/out.mkv");
    Result r = run_shell(kelvane::test::signal_on_opening_new_file(SIGINT, 4) + dezadi_command() +
                             " -hide_banner -nostdin -y -f lavfi -i testsrc=d=2:s=32x32 -c:v "
                             "mpeg4 out.mkv",
                         folder);
    EXPECT_EQ(r.status, 123) << r.err;
    EXPECT_TRUE(contains(r.err, "Received > 3 system signals, hard exiting")) << r.err;
    EXPECT_TRUE(slurp(folder + "/out.mkv") == before);
    EXPECT_EQ(listing(folder), "out.mkv\n");
}

// A new picture the run could not write whole goes; the pictures written whole before stay.
TEST(DezadiReplace, ANewPictureCutShortIsRemoved)
{
    std::string folder = fresh_folder("newpicture");
    // The disk takes no more than 16 kB: the first large picture cannot be written whole.
    Result r = run_shell("trap '' XFSZ; ulimit -f 16; " + dezadi_command() +
                             " -hide_banner -nostdin -f lavfi -i testsrc=d=1:s=1280x720 "
                             "-frames:v 2 pic-%d.png",
                         folder);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "Removed the picture pic-1.png; it was not written whole"))
        << r.err;
    EXPECT_EQ(listing(folder), "");
}
