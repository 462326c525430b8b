// The trailcast program through its real command line, with its GPX output checked by
// xmllint and read back by gpsbabel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "fixture/camera_fixture.hpp"
#include "test_support.hpp"
#include "tests/support/program_run.hpp"

namespace {

using testing_support::RunResult;
using testing_support::TempDir;

// The final blank line has two sources: the program's usage text ends in one newline, and the code
// that prints an error adds another.
const char* const kUsage =
    "usage: trailcast [-s] <GH010123.MP4>\n\n\tWhere GH010123.MP4 is the name of a GoPro video "
    "with "
    "GPS metadata.\n\n\tUse -s to process a single file only.\nVersion: 0.0.1\n\n";
// Seconds since 1970 for 2024-05-01T10:00:00Z, the time the first track point is expected to
// carry.
constexpr int64_t kStart = 1714557600;

// Quoted for a shell command line; trailcast() below passes its arguments straight to the program
// and needs no quoting.
std::string quote_program()
{
    return kelvane::test::quote(testing_support::trailcast_program());
}

RunResult trailcast(const std::vector<std::string>& args, const std::string& dir)
{
    return testing_support::run_program(testing_support::trailcast_program(), args, dir);
}

// A chapter of payload_count one-second payloads, 10 samples each, starting at point first.
void write_chapter(const std::string& path, size_t payload_count, size_t first_point,
                   int64_t start = kStart)
{
    // Chapters meant to continue one another need both arguments advanced: after 3 payloads of 10
    // samples the next chapter starts at point 30 and 3 seconds later.
    fixture::Mp4Spec spec = fixture::gps5_recording(payload_count, 10, first_point);
    spec.sample_delta = 1000;
    spec.creation_time = fixture::container_time(start);
    fixture::write_mp4(path, spec);
}

void write_without_telemetry(const std::string& path)
{
    // The payloads are still present; the changed sample format alone is what makes the program
    // report that there is no telemetry track.
    fixture::Mp4Spec spec = fixture::gps5_recording(3, 10);
    spec.sample_format = "fdsc";
    fixture::write_mp4(path, spec);
}

// Milliseconds since 1970 of a GPX time, written with or without a fraction.
long long instant(const std::string& text)
{
    std::tm t{};
    int ms = 0;
    char fraction[8] = {};
    // Six fields mean a time without a fraction and seven one with it: "2024-05-01T10:00:07.600Z"
    // fills fraction with "600" and gives 1714557607600. The width of 3 keeps the text within the
    // 8-byte array.
    const int fields = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%3[0-9]", &t.tm_year, &t.tm_mon,
                                   &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, fraction);
    // Text that is no full date and time becomes -1, a value that no time in these tests has.
    if ( fields < 6 )
        return -1;
    if ( fields == 7 )
        ms = std::atoi(fraction);
    // struct tm counts years from 1900 and months from 0, so 2024-05 becomes 124 and 4.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift the result by the local time zone.
    return static_cast<long long>(timegm(&t)) * 1000 + ms;
}

// Comparing numbers instead of text lets "10:00:03Z" and "10:00:03.000Z" count as the same time.
std::vector<long long> instants(const std::vector<std::string>& times)
{
    std::vector<long long> out;
    for ( const std::string& t : times )
        out.push_back(instant(t));
    return out;
}

std::vector<std::string> times_in(const std::string& gpx)
{
    std::vector<std::string> times;
    // The search starts at the first track, so a time in the file's header is not taken for that
    // of a point. Without a track the whole text is searched.
    const size_t track = gpx.find("<trk>");
    static const std::regex time_element("<time>([^<]*)</time>");
    for ( auto it = std::sregex_iterator(gpx.begin() + long(track == std::string::npos ? 0 : track),
                                         gpx.end(), time_element);
          it != std::sregex_iterator(); ++it )
        times.push_back((*it)[1]);
    return times;
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for ( size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1) )
        ++n;
    return n;
}

// The GPX is well-formed, and gpsbabel reads back as many points with the same times.
void expect_peers_agree(const std::string& gpx_path, const TempDir& dir)
{
    // gpx_path has to be a full path or relative to the test folder, because both programs run
    // there.
    const RunResult lint =
        testing_support::run_program("/usr/bin/xmllint", {"--noout", gpx_path}, dir.path());
    EXPECT_EQ(lint.status, 0) << lint.err;
    const std::string copy = gpx_path + ".babel";
    const RunResult babel = testing_support::run_program(
        "/usr/bin/gpsbabel", {"-i", "gpx", "-f", gpx_path, "-o", "gpx,gpxver=1.1", "-F", copy},
        dir.path());
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on with
    // its own checks.
    ASSERT_EQ(babel.status, 0) << babel.err;
    const std::string ours = testing_support::read_file(gpx_path);
    const std::string theirs = testing_support::read_file(copy);
    EXPECT_EQ(count_of(theirs, "<trkpt "), count_of(ours, "<trkpt "));
    EXPECT_EQ(instants(times_in(theirs)), instants(times_in(ours)));
    // The copy lies beside the track, where a later check of the folder's entries would find it.
    std::remove(copy.c_str());
}

// A track of the given number of points starting where fixture::line_points starts.
void expect_track_from_the_line(const TempDir& dir, const std::string& name, size_t points)
{
    const std::string gpx = testing_support::read_file(dir.file(name));
    EXPECT_EQ(count_of(gpx, "<trkpt "), points);
    // The text is matched with its line break and indentation, so this also fixes the number of
    // decimals and the layout of a point.
    EXPECT_NE(gpx.find("<trkpt lat=\"47.500000\" lon=\"8.500000\">\n        <ele>500.000000</ele>"),
              std::string::npos);
    expect_peers_agree(dir.file(name), dir);
}

TEST(TrailcastCli, WrongCommandLinesPrintTheUsage)
{
    TempDir dir;
    write_chapter(dir.file("GH010001.MP4"), 2, 0);
    // The five cases are no argument, the option without a file, an unknown option, one argument
    // too many, and the option after the file. The named recording exists and is readable, so a
    // missing file cannot be the cause of the failure.
    for ( const std::vector<std::string>& args :
          std::vector<std::vector<std::string>>{{},
                                                {"-s"},
                                                {"-x", "GH010001.MP4"},
                                                {"-s", "GH010001.MP4", "more"},
                                                {"GH010001.MP4", "-s"}} )
    {
        const RunResult r = trailcast(args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, kUsage);
        EXPECT_EQ(r.out, "");
    }
    // A wrong command line must not create a track either.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"GH010001.MP4"});
}

TEST(TrailcastCli, InputErrors)
{
    TempDir dir;
    write_without_telemetry(dir.file("GH010001.MP4"));
    testing_support::write_file(dir.file("broken.mp4"), std::string(5000, '\x7f'));
    // This is a sound recording under an ending the program does not take. It passes the opening
    // of its telemetry and fails when the track's name is derived from it, hence the usage text
    // instead of an input error.
    write_chapter(dir.file("clip.MOV"), 2, 0);
    // A few kilobytes whose thousand samples are all the same payload.
    fixture::Mp4Spec shared = fixture::gps5_recording(1, 10);
    // The sample table lists 1000 samples that share one stretch of the file. Such a file has to
    // be refused, since its size says nothing about how much reading it asks for.
    shared.shared_payload_samples = 1000;
    fixture::write_mp4(dir.file("shared.mp4"), shared);
    // A camera file (media first, movie last) cut in its media data.
    write_chapter(dir.file("whole.mp4"), 2, 0);
    const std::string whole = testing_support::read_file(dir.file("whole.mp4"));
    // find gives the place of the atom's type, four bytes into the atom. Cutting 50 bytes before
    // it drops the whole movie atom and the last 46 bytes ahead of it.
    testing_support::write_file(dir.file("cut.mp4"), whole.substr(0, whole.find("moov") - 50));
    // The uncut file was needed just as a source and would otherwise show up in the entries
    // compared at the end.
    std::remove(dir.file("whole.mp4").c_str());
    struct Case
    {
        std::string arg;
        std::string err;
    };
    for ( const Case& c : std::vector<Case>{
              {"missing.MP4", "File 'missing.MP4' does not exist.\n"},
              {"GH010001.MP4", "File 'GH010001.MP4' holds no GPS telemetry track.\n"},
              {"broken.mp4", "No valid input files found.\n"},
              {dir.path(), "'" + dir.path() + "' is a folder, not an MP4 file.\n"},
              {"shared.mp4",
               "File 'shared.mp4' has telemetry samples that overlap one another; refused.\n"},
              {"cut.mp4", "File 'cut.mp4' is cut short: its telemetry tables are missing.\n"},
              {"clip.MOV", kUsage}} )
    {
        SCOPED_TRACE(c.arg);
        // Relative names are passed, and the messages must repeat them as given; the folder case
        // passes a full path and expects that back.
        const RunResult r = trailcast({c.arg}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // No case leaves a track or a temporary file. The order is by character code, which puts
    // capital letters before small ones.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010001.MP4", "broken.mp4", "clip.MOV",
                                                       "cut.mp4", "shared.mp4"}));
}

// Remuxed copies have a creation time of 0: unknown. Their points carry no time rather than
// a date in 2040.
TEST(TrailcastCli, UnknownCreationTimeGivesPointsWithoutTimes)
{
    TempDir dir;
    fixture::Mp4Spec spec = fixture::gps5_recording(3, 10);
    spec.sample_delta = 1000;
    spec.creation_time = 0;
    fixture::write_mp4(dir.file("copy.mp4"), spec);
    const RunResult r = trailcast({"copy.mp4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "Warning: 'copy.mp4' has no creation time; its track points are written without "
              "times.\n");
    const std::string gpx = testing_support::read_file(dir.file("copy.gpx"));
    // The whole file is searched, header included, so no time may appear there either.
    EXPECT_EQ(count_of(gpx, "<time>"), 0u);
    // Three payloads of 10 samples are 30 samples; taking every fourth, from 0 to 28, gives 8
    // points. The times compared with gpsbabel's are two empty lists here.
    expect_track_from_the_line(dir, "copy.gpx", 8);
}

// The movie atom first and the media data cut: the payloads that are left give a partial
// track, which is said.
TEST(TrailcastCli, CutShortRecordingWarnsOfItsPartialTrack)
{
    TempDir dir;
    fixture::Mp4Spec spec = fixture::gps5_recording(4, 10);
    spec.sample_delta = 1000;
    // With the movie atom ahead of the media, the sample tables survive a cut near the end of the
    // file.
    spec.media_first = false;
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("whole.mp4"), spec);
    const std::string whole = testing_support::read_file(dir.file("whole.mp4"));
    // The cut leaves five bytes of the fourth payload. The three before it are whole, which gives
    // the 8 points expected below and "1 of 4" in the warning.
    testing_support::write_file(dir.file("cut.mp4"), whole.substr(0, layout.offsets[3] + 5));
    const RunResult r = trailcast({"cut.mp4"}, dir.path());
    // A partial track is still a result: the run succeeds and speaks through the warning.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Warning: 'cut.mp4' is cut short: 1 of 4 telemetry payloads lie past its "
                     "end; the track is partial.\n");
    expect_track_from_the_line(dir, "cut.gpx", 8);
    // The whole file says nothing.
    const RunResult full = trailcast({"whole.mp4"}, dir.path());
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.err, "");
}

// A track written over one that is there keeps its permissions, and a link to it stays a
// link.
TEST(TrailcastCli, AReplacedTrackKeepsItsLinkAndPermissions)
{
    TempDir dir;
    write_chapter(dir.file("GH010123.MP4"), 2, 0, kStart);
    ASSERT_EQ(mkdir(dir.file("kept").c_str(), 0755), 0);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the permissions change.
    std::ofstream(dir.file("kept/old.gpx")) << "an old track";
    // 0640 differs from the 0644 a new file gets under the common mask of 022, so a track that was
    // created anew would be noticed.
    ASSERT_EQ(chmod(dir.file("kept/old.gpx").c_str(), 0640), 0);
    // The link's target is relative and is resolved from the folder that holds the link.
    ASSERT_EQ(symlink("kept/old.gpx", dir.file("GH010123.gpx").c_str()), 0);
    const RunResult r = trailcast({"-s", "GH010123.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat status;
    // lstat looks at the link itself, whereas stat below follows it to the file. Both are needed
    // to see that the link stayed and that its target kept its mode.
    ASSERT_EQ(lstat(dir.file("GH010123.gpx").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(dir.file("kept/old.gpx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Two payloads give 20 samples and so 5 points, which shows that the new track reached the
    // file behind the link.
    EXPECT_EQ(count_of(testing_support::read_file(dir.file("kept/old.gpx")), "<trkpt "), 5u);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010123.MP4", "GH010123.gpx", "kept"}));
}

// A signal while the track is written ends the run as it would have, taking the new file
// with it: a track there before stays as it was, and no new one is left beside it.
TEST(TrailcastCli, ASignalWhileTheTrackIsWrittenLeavesNothingNew)
{
    TempDir dir;
    write_chapter(dir.file("GH010123.MP4"), 2, 0, kStart);
    const std::string run = quote_program() + " -s GH010123.MP4";
    for ( int signal : {SIGINT, SIGTERM} )
    {
        SCOPED_TRACE(signal);
        // The command prefix delivers the signal when the program opens its new file, so the run
        // is interrupted at a fixed step instead of after a guessed delay.
        kelvane::test::RunResult fresh = kelvane::test::run_shell(
            kelvane::test::signal_on_opening_new_file(signal) + run, {dir.path(), "", 60});
        // A shell reports a program ended by a signal as 128 plus the signal's number: 130 for
        // SIGINT and 143 for SIGTERM.
        EXPECT_EQ(fresh.status, 128 + signal) << fresh.err;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010123.MP4"}));
        // The second run of each round has an old track in place, whose text must survive the
        // interruption unchanged.
        std::ofstream(dir.file("GH010123.gpx")) << "an old track";
        kelvane::test::RunResult replacing = kelvane::test::run_shell(
            kelvane::test::signal_on_opening_new_file(signal) + run, {dir.path(), "", 60});
        EXPECT_EQ(replacing.status, 128 + signal) << replacing.err;
        EXPECT_EQ(testing_support::read_file(dir.file("GH010123.gpx")), "an old track");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010123.MP4", "GH010123.gpx"}));
        // The next signal's first run has to start without a track again.
        std::filesystem::remove(dir.file("GH010123.gpx"));
    }
}

TEST(TrailcastCli, ThreeChapterRecording)
{
    TempDir dir;
    write_chapter(dir.file("GH010123.MP4"), 3, 0, kStart);
    write_chapter(dir.file("GH020123.MP4"), 3, 30, kStart + 3);
    write_chapter(dir.file("GH030123.MP4"), 2, 60, kStart + 6);
    // The middle chapter is given, so the run has to find one chapter before it and one after it.
    const RunResult r = trailcast({"GH020123.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Input files:\n GH010123.MP4 GH020123.MP4 GH030123.MP4\nOutput file: GH010123.gpx\n");
    EXPECT_EQ(r.err, "");
    const std::string gpx = testing_support::read_file(dir.file("GH010123.gpx"));
    // 3 s, 3 s and 2 s of samples at 10 per second: points every 0.4 s within each chapter.
    EXPECT_EQ(count_of(gpx, "<trkpt "), 8u + 8u + 5u);
    const std::vector<std::string> times = times_in(gpx);
    ASSERT_EQ(times.size(), 21u);
    EXPECT_EQ(times.front(), "2024-05-01T10:00:00.000Z");
    // Index 8 is the first point of the second chapter. The spacing starts afresh there: the first
    // chapter ends at 2.8 s and the next point is at 3.0 s, not 3.2 s.
    EXPECT_EQ(times[8], "2024-05-01T10:00:03.000Z");
    // The last chapter starts at 6 s and has 20 samples; the last one taken is number 16, 1.6 s
    // in.
    EXPECT_EQ(times.back(), "2024-05-01T10:00:07.600Z");
    // The file ends right after the closing tag, without a newline. The size check above ensures
    // that there is text to take the last six characters from.
    EXPECT_EQ(gpx.substr(gpx.size() - 6), "</gpx>");
    // The track gets the permissions of any new file, not those of a private temporary.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat(dir.file("GH010123.gpx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    expect_peers_agree(dir.file("GH010123.gpx"), dir);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010123.MP4", "GH010123.gpx",
                                                       "GH020123.MP4", "GH030123.MP4"}));
}

TEST(TrailcastCli, ChapterFamilies)
{
    struct Case
    {
        std::vector<std::string> chapters;
        std::string given;
        std::string gpx;
    };
    // Each case lists its chapters in recording order and expects the track to be named after the
    // first, whichever chapter is given. In the first three families the opening chapter has a
    // different prefix from those that follow.
    const std::vector<Case> cases = {
        {{"GOPR0042.MP4", "GP010042.MP4", "GP020042.MP4"}, "GP010042.MP4", "GOPR0042.gpx"},
        {{"GPFR0042.MP4", "GF010042.MP4"}, "GPFR0042.MP4", "GPFR0042.gpx"},
        {{"GPBK0042.MP4", "GB010042.MP4"}, "GB010042.MP4", "GPBK0042.gpx"},
        {{"GX010042.MP4", "GX020042.MP4"}, "GX020042.MP4", "GX010042.gpx"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.given);
        TempDir dir;
        std::string listed;
        for ( size_t i = 0; i < c.chapters.size(); ++i )
        {
            // One payload per chapter makes each a second long, so point and start time advance by
            // 10 samples and 1 second.
            write_chapter(dir.file(c.chapters[i]), 1, i * 10, kStart + int64_t(i));
            listed.append(1, ' ').append(dir.file(c.chapters[i]));
        }
        // Running from the root folder with full paths shows that neighbours are looked for, and
        // the track written, in the given file's folder and not in the working folder.
        const RunResult r = trailcast({dir.file(c.given)}, "/");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Input files:\n" + listed + "\nOutput file: " + dir.file(c.gpx) + "\n");
        // Ten samples give points at 0, 4 and 8, three for each chapter.
        EXPECT_EQ(count_of(testing_support::read_file(dir.file(c.gpx)), "<trkpt "),
                  3u * c.chapters.size());
    }
}

TEST(TrailcastCli, RunStopsAtAChapterWithoutTelemetry)
{
    TempDir dir;
    write_chapter(dir.file("GH010123.MP4"), 2, 0);
    // The second chapter exists but has no telemetry, so it ends the run even though a good third
    // chapter follows.
    write_without_telemetry(dir.file("GH020123.MP4"));
    write_chapter(dir.file("GH030123.MP4"), 2, 20, kStart + 4);
    RunResult r = trailcast({"GH010123.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Input files:\n GH010123.MP4\nOutput file: GH010123.gpx\n");
    EXPECT_EQ(count_of(testing_support::read_file(dir.file("GH010123.gpx")), "<trkpt "), 5u);
    // From the third chapter the run goes back only as far as the second.
    r = trailcast({"GH030123.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The track is named after the first chapter used, here the third.
    EXPECT_EQ(r.out, "Input files:\n GH030123.MP4\nOutput file: GH030123.gpx\n");
}

TEST(TrailcastCli, SingleFileOptionAndOtherNames)
{
    TempDir dir;
    write_chapter(dir.file("GH010123.MP4"), 1, 0);
    write_chapter(dir.file("GH020123.MP4"), 1, 10);
    write_chapter(dir.file("clip.mp4"), 1, 0);
    RunResult r = trailcast({"-s", "GH020123.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The first chapter is present, yet with the option it is neither read nor used for the
    // track's name.
    EXPECT_EQ(r.out, "Input files:\n GH020123.MP4\nOutput file: GH020123.gpx\n");
    r = trailcast({"clip.mp4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // A name outside the chapter families is read alone, and its lower-case ending is accepted as
    // well.
    EXPECT_EQ(r.out, "Input files:\n clip.mp4\nOutput file: clip.gpx\n");
    expect_peers_agree(dir.file("clip.gpx"), dir);
}

TEST(TrailcastCli, Gps9RecordingWithLargeOffsets)
{
    TempDir dir;
    for ( int chapter = 0; chapter < 2; ++chapter )
    {
        fixture::Mp4Spec spec;
        for ( size_t p = 0; p < 3; ++p )
        {
            fixture::PayloadSpec payload;
            payload.record = fixture::GpsRecord::GPS9;
            // These payloads carry no separate fix or precision entry, so the positions have to be
            // accepted without them.
            payload.fix.reset();
            payload.precision.reset();
            // The points run on through both chapters: payload 2 of chapter 1 starts at (1 * 3 +
            // 2) * 10 = 50.
            payload.points = fixture::line_points((size_t(chapter) * 3 + p) * 10, 10);
            spec.payloads.push_back(fixture::make_payload(payload));
        }
        spec.sample_delta = 1000;
        // co64 is the MP4 table with 64-bit chunk offsets. The three payloads are also split into
        // a chunk of two and a chunk of one, so finding the third takes the second chunk's offset.
        spec.co64 = true;
        spec.chunk_samples = {2, 1};
        spec.creation_time = fixture::container_time(kStart + 3 * chapter);
        fixture::write_mp4(dir.file(chapter == 0 ? "GX010005.MP4" : "GX020005.MP4"), spec);
    }
    const RunResult r = trailcast({"GX010005.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Input files:\n GX010005.MP4 GX020005.MP4\nOutput file: GX010005.gpx\n");
    // Each chapter has 30 samples and gives 8 points.
    expect_track_from_the_line(dir, "GX010005.gpx", 16);
}

TEST(TrailcastCli, FailureLeavesNoPartialTrack)
{
    TempDir dir;
    write_chapter(dir.file("GH010123.MP4"), 3, 0);
    fixture::PayloadSpec bad;
    bad.points = fixture::line_points(0, 10);
    // The malformed payload is the last one of the second chapter, so a whole chapter and two good
    // payloads come before the error.
    bad.values_per_sample = 4;
    fixture::Mp4Spec spec = fixture::gps5_recording(2, 10, 30);
    spec.payloads.push_back(fixture::make_payload(bad));
    spec.creation_time = fixture::container_time(kStart + 3);
    fixture::write_mp4(dir.file("GH020123.MP4"), spec);
    RunResult r = trailcast({"GH010123.MP4"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Unexpected GPS5 or GPRI record element count found\n");
    // Neither a track nor a temporary file may remain after the error.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010123.MP4", "GH020123.MP4"}));

    // An existing track stays as it was when the new one cannot be put in its place.
    std::filesystem::create_directory(dir.file("GH030123.gpx"));
    write_chapter(dir.file("GH030123.MP4"), 1, 0);
    // The option keeps the two earlier chapters, one of them malformed, out of this run.
    r = trailcast({"-s", "GH030123.MP4"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Failed to write GPX file 'GH030123.gpx'.\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"GH010123.MP4", "GH020123.MP4",
                                                       "GH030123.MP4", "GH030123.gpx"}));
}

// The track is never written over a chapter it reads, whatever link its name is; the run is
// refused before anything is written.
TEST(TrailcastCli, TheTrackNeverReplacesAChapter)
{
    struct Case
    {
        const char* link_to; // what GH010123.gpx is made a link to
        bool symbolic;
        const char* message;
    };
    // The cases cover a link to the first chapter, a link to another chapter of the run, and a
    // hard link. A hard link is a second name of the same file, so following links would not
    // reveal it.
    const Case cases[] = {
        {"GH010123.MP4", true,
         "GPX file 'GH010123.gpx' is the input 'GH010123.MP4': not written over it.\n"},
        {"GH020123.MP4", true,
         "GPX file 'GH010123.gpx' is the input 'GH020123.MP4': not written over it.\n"},
        {"GH010123.MP4", false,
         "GPX file 'GH010123.gpx' is the input 'GH010123.MP4': not written over it.\n"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.link_to) + (c.symbolic ? " symbolic" : " hard"));
        TempDir dir;
        write_chapter(dir.file("GH010123.MP4"), 3, 0, kStart);
        write_chapter(dir.file("GH020123.MP4"), 3, 30, kStart + 3);
        // The full contents are kept for comparison, since even a file opened and emptied before
        // the refusal would count as damage.
        const std::string first = testing_support::read_file(dir.file("GH010123.MP4"));
        const std::string second = testing_support::read_file(dir.file("GH020123.MP4"));
        // A symbolic link takes its target relative to its own folder, whereas the hard link's
        // target is resolved from the test's working folder and needs the full path.
        if ( c.symbolic )
            std::filesystem::create_symlink(c.link_to, dir.file("GH010123.gpx"));
        else
            std::filesystem::create_hard_link(dir.file(c.link_to), dir.file("GH010123.gpx"));
        const RunResult r = trailcast({"GH020123.MP4"}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(testing_support::read_file(dir.file("GH010123.MP4")), first);
        EXPECT_EQ(testing_support::read_file(dir.file("GH020123.MP4")), second);
        // The link itself must not have been replaced by a plain file.
        EXPECT_EQ(std::filesystem::is_symlink(dir.file("GH010123.gpx")), c.symbolic);
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"GH010123.MP4", "GH010123.gpx", "GH020123.MP4"}));
    }
}

// A chapter whose payloads come from make_payload after the change is applied.
void write_payloads(const std::string& path, size_t payload_count,
                    void (*change)(fixture::PayloadSpec&))
{
    fixture::Mp4Spec spec;
    for ( size_t p = 0; p < payload_count; ++p )
    {
        fixture::PayloadSpec payload;
        payload.points = fixture::line_points(p * 10, 10);
        // The change comes after the points are filled in, so it can alter them as well as the
        // payload's other settings. It is a plain function pointer, which takes lambdas without
        // captures.
        change(payload);
        spec.payloads.push_back(fixture::make_payload(payload));
    }
    spec.sample_delta = 1000;
    spec.creation_time = fixture::container_time(kStart);
    fixture::write_mp4(path, spec);
}

TEST(TrailcastCli, DroneRecordingWithPositionsOnlyInGpri)
{
    TempDir dir;
    // The three payloads differ from the default ones in their record type alone, so the usual 8
    // points are expected from it.
    write_payloads(dir.file("DJI_0001.MP4"), 3,
                   [](fixture::PayloadSpec& p) { p.record = fixture::GpsRecord::GPRI_TYPED; });
    const RunResult r = trailcast({"DJI_0001.MP4"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    expect_track_from_the_line(dir, "DJI_0001.gpx", 8);
}

TEST(TrailcastCli, RunWithoutAnyPointFailsAndLeavesNoTrack)
{
    struct Case
    {
        const char* name;
        void (*change)(fixture::PayloadSpec&);
    };
    // Each case spoils every payload in one way: a fix value of 0, a latitude past 90 degrees, or
    // a longitude past -180. No sample is left to make a point from, though the telemetry track
    // itself opens normally.
    for ( const Case& c :
          std::vector<Case>{{"no fix and no GPS9", [](fixture::PayloadSpec& p) { p.fix = 0; }},
                            {"latitudes beyond the pole",
                             [](fixture::PayloadSpec& p) {
                                 for ( fixture::GpsPoint& point : p.points )
                                     point.latitude = 90.5;
                             }},
                            {"longitudes beyond the date line", [](fixture::PayloadSpec& p) {
                                 for ( fixture::GpsPoint& point : p.points )
                                     point.longitude = -180.25;
                             }}} )
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Unspoiled, two payloads would give 5 points, so an empty result comes from the change.
        write_payloads(dir.file("GH010001.MP4"), 2, c.change);
        const RunResult r = trailcast({"GH010001.MP4"}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "No GPS positions found; no GPX file written.\n");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"GH010001.MP4"});
    }
}

} // namespace
