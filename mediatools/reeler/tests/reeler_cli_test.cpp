// The reeler program through its real command line: sound captured with SDL's disk audio
// driver and measured with sox, pictures shown in a real X11 window on a private Xvfb display
// and compared with GStreamer's decoding of the same file, keys and clicks sent with xdotool,
// and the status line read back. The media come from media_list.sh (GStreamer, sox, lame).
#include <gtest/gtest.h>

#include "tests/support/program_run.hpp"
#include "tests/support/windowed_child.hpp"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kReeler = std::string(KV_BINARY_DIR) + "/bin/reeler";
const std::string kMedia = std::string(KV_BINARY_DIR) + "/reeler-media";
const std::string kTests = std::string(KV_SOURCE_DIR) + "/mediatools/reeler/tests";

using kelvane::test::contains;
using kelvane::test::have_tool;
using kelvane::test::quote;
using kelvane::test::slurp;
using Result = kelvane::test::RunResult;

// Runs a shell script with a time limit that only catches a hang, capturing both output
// streams.
Result run_shell(const std::string& script, int seconds = 120)
{
    return kelvane::test::run_shell(script, {"", "", seconds});
}

std::string media(const char* name)
{
    return kMedia + "/" + name;
}

// A folder of the test's own, removed at the end.
struct TempDir : kelvane::test::ScratchFolder
{
    TempDir() : ScratchFolder("reeler-test") {}
};

// The player command line with the usual quiet start; args are shell words already quoted.
std::string reeler_command(const std::string& args)
{
    return quote(kReeler) + " -hide_banner " + args;
}

// Sound and pictures go to SDL's disk audio driver and dummy video driver.
std::string headless_env(const std::string& capture)
{
    return "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quote(capture) + " ";
}

struct AudioStats
{
    double seconds = -1;
    double rms = -1;
};

// Length and RMS level of captured 44.1 kHz stereo sound, silence at both ends trimmed.
AudioStats audio_stats(const std::string& raw,
                       const std::string& format = "-t raw -r 44100 -e signed -b 16 -c 2")
{
    Result r = run_shell("sox " + format + " " + quote(raw) +
                         " -n silence 1 1 0.5% reverse silence 1 1 0.5% reverse stat");
    AudioStats s;
    std::istringstream in(r.err);
    std::string line;
    while ( std::getline(in, line) )
    {
        if ( line.rfind("Length (seconds):", 0) == 0 )
            s.seconds = std::atof(line.substr(17).c_str());
        if ( line.rfind("RMS     amplitude:", 0) == 0 )
            s.rms = std::atof(line.substr(18).c_str());
    }
    return s;
}

struct StatusLine
{
    double time;
    std::string label;
    double diff;
    int drops;
};

// Captured sound as 16-bit samples, both channels interleaved.
std::vector<int16_t> read_capture(const std::string& raw)
{
    std::string bytes = slurp(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

constexpr int kCaptureRate = 44100 * 2;

// RMS level (full scale 1.0) of the samples from `from` to `to` seconds.
double rms(const std::vector<int16_t>& samples, double from, double to)
{
    size_t a = static_cast<size_t>(std::max(0.0, from) * kCaptureRate);
    size_t b = std::min(samples.size(), static_cast<size_t>(std::max(0.0, to) * kCaptureRate));
    double sum = 0;
    for ( size_t i = a; i < b; i++ )
        sum += static_cast<double>(samples[i]) * samples[i];
    return b > a ? std::sqrt(sum / (b - a)) / 32768.0 : 0.0;
}

// Seconds of sound in the samples: those above the noise floor. Silence that a starved
// device got on a busy machine does not count.
double sounding_seconds(const std::vector<int16_t>& samples)
{
    size_t n = 0;
    for ( int16_t v : samples )
        n += std::abs(v) > 300;
    return static_cast<double>(n) / kCaptureRate;
}

// Seconds of the first sample that is not silence, or -1.
double first_sound(const std::vector<int16_t>& samples)
{
    for ( size_t i = 0; i < samples.size(); i++ )
        if ( std::abs(samples[i]) > 300 )
            return static_cast<double>(i) / kCaptureRate;
    return -1;
}

// The longest stretch of silence between the first and the last sound, in seconds.
double longest_inner_silence(const std::vector<int16_t>& samples)
{
    size_t first = samples.size(), last = 0;
    for ( size_t i = 0; i < samples.size(); i++ )
        if ( std::abs(samples[i]) > 300 )
        {
            first = std::min(first, i);
            last = i;
        }
    size_t longest = 0, run = 0;
    for ( size_t i = first; i < last; i++ )
    {
        run = std::abs(samples[i]) <= 300 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest) / kCaptureRate;
}

// The status lines of a run ("%7.2f %s:%7.3f fd=..."); lines whose clock is unknown are left out.
std::vector<StatusLine> status_lines(const std::string& err)
{
    std::vector<StatusLine> lines;
    std::string piece;
    std::istringstream in(err);
    while ( std::getline(in, piece, '\r') )
    {
        std::istringstream parts(piece);
        std::string line;
        while ( std::getline(parts, line) )
        {
            double time = 0, diff = 0;
            char label[4] = {};
            int drops = 0;
            if ( std::sscanf(line.c_str(), "%lf %3c:%lf fd=%d", &time, label, &diff, &drops) == 4 &&
                 !std::isnan(time) )
                lines.push_back({time, label, diff, drops});
        }
    }
    return lines;
}

class ReelerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Result r =
            run_shell("sh " + quote(std::string(KV_SOURCE_DIR) + "/tests/support/make_media.sh") +
                          " " + quote(kMedia) + " " + quote(kTests + "/media_list.sh"),
                      300);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void SetUp() override
    {
        for ( const char* tool : {"sox", "gst-launch-1.0", "lame"} )
            if ( !have_tool(tool) )
                GTEST_SKIP() << tool << " is not installed";
    }
};

TEST_F(ReelerTest, HelpAndCommandLineErrors)
{
    Result help = run_shell(reeler_command("-h"));
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "Simple media player")) << help.out;
    EXPECT_TRUE(contains(help.out, "Advanced options:"));
    EXPECT_TRUE(contains(help.out, "\nWhile playing:\nq, ESC              quit\n"));
    EXPECT_TRUE(contains(help.out, "left double-click   toggle full screen\n"));

    struct Case
    {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "An input file must be specified"},
        {"a.mp4 b.mp4",
         "Argument 'b.mp4' provided as input filename, but 'a.mp4' was already specified."},
        {"-sync sideways a.mp4", "Unknown value for sync: sideways"},
        {"-f nosuchformat a.mp4", "Unknown input format: nosuchformat"},
        {"-codec:q h264 a.mp4", "Invalid media specifier 'q' in option 'codec:q'"},
        {"-x 0 a.mp4", "x"},
    };
    for ( const Case& c : cases )
    {
        Result r = run_shell(reeler_command(c.args));
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << ": " << r.err;
    }
}

// A duration of nothing would play nothing and end as a success, and a negative loop count
// would count away from its end for ever: both are refused before anything is opened or played.
// A loop count of 0 still plays for ever.
TEST_F(ReelerTest, DurationsAndLoopCountsOutsideTheirRangeAreRefused)
{
    TempDir dir;
    const std::string capture = dir.file("cap.raw");
    const std::string tone = quote(media("tone.wav"));
    struct Case
    {
        const char* args;
        const char* message;
    } cases[] = {
        {"-t -1", "Invalid duration for option t: -1 (it must be more than 0 seconds)"},
        {"-t 0", "Invalid duration for option t: 0 (it must be more than 0 seconds)"},
        {"-loop -5", "Invalid loop count for option loop: -5 (it must be 0, for ever, or more)"},
    };
    for ( const Case& c : cases )
    {
        // Refused at once; played, these would end at once as a success or never end.
        Result r =
            run_shell(headless_env(capture) +
                          reeler_command(std::string("-nodisp -autoexit ") + c.args + " " + tone),
                      30);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(capture)) << c.args << ": nothing was played";
    }
    // Two and a half passes of the two-second tone (44.1 kHz, stereo, 16 bits) have been played.
    const std::string passes = std::to_string(44100 * 4 * 5);
    Result r = run_shell(headless_env(capture) + reeler_command("-nodisp -autoexit -loop 0 ") +
                             tone + " & player=$!; until [ \"$(stat -c %s " + quote(capture) +
                             " 2>/dev/null || echo 0)\" -gt " + passes +
                             " ]; do kill -0 $player || exit 3; sleep 0.1; done; kill $player",
                         60);
    EXPECT_EQ(r.status, 0) << r.err;
}

// An input that cannot be opened or played ends the program with status 1 and the reason.
TEST_F(ReelerTest, InputThatCannotBePlayedFails)
{
    TempDir dir;
    std::system(("cp " + quote(media("tone.wav")) + " " + quote(dir.file("tone.wav"))).c_str());
    std::ofstream(dir.file("script.ffconcat")) << "ffconcat version 1.0\nfile 'tone.wav'\n";
    std::ofstream(dir.file("broken.mp4")) << "this is not a media file";
    std::ofstream(dir.file("empty.mp4"));
    // The recording's index sits at its end, so its first bytes alone cannot be played.
    std::system(
        ("head -c 4096 " + quote(media("bars.mp4")) + " >" + quote(dir.file("cut.mp4"))).c_str());
    // A socket that is bound but not listening refuses connections on its port.
    int refusing = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.mp4";
    struct Case
    {
        std::string args;
        const char* message;
        std::string env = "";
    } cases[] = {
        {quote(dir.file("missing.mp4")), "No such file or directory"},
        {quote(dir.file("broken.mp4")), "Invalid data found when processing input"},
        {quote(dir.file("empty.mp4")), "Invalid data found when processing input"},
        {quote(dir.file("cut.mp4")), "Invalid data found when processing input"},
        {url, "Connection refused"},
        // A script may not make the player open other files unless the user allows it.
        {quote(dir.file("script.ffconcat")), "whitelist"},
        {"-vf nosuchfilter " + quote(media("bars.mp4")), "No such filter: 'nosuchfilter'"},
        {"-af nosuchfilter " + quote(media("tone.wav")), "Failed to open file"},
        {"-ast 9 " + quote(media("tone.wav")),
         "Stream specifier 9 does not match any audio stream"},
        // Neither sound nor pictures: nothing to play, which used to wait for ever.
        {"-an -nodisp " + quote(media("tone.wav")), "Failed to open file"},
        {"-vcodec nosuch " + quote(media("bars.mp4")),
         "No codec could be found with name 'nosuch'"},
        // No memory for the video's filter graph ends the program instead of playing on blind.
        {quote(media("bars.mp4")), "Could not allocate video filter graph.",
         "LD_PRELOAD=" + quote(KV_NO_VIDEO_GRAPH) + " "},
    };
    for ( const Case& c : cases )
    {
        Result r = run_shell(c.env + headless_env(dir.file("cap.raw")) +
                             reeler_command("-autoexit " + c.args));
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_TRUE(contains(r.err, c.message)) << c.args << ": " << r.err;
    }
    close(refusing);
}

// The sound played equals the file's sound in length and level, for plain playback, start
// offsets, durations, loops and a lowered start volume.
TEST_F(ReelerTest, PlayedSoundMatchesTheInput)
{
    struct Case
    {
        const char* args;
        const char* file;
        const char* reference; // the file's sound decoded by GStreamer
        double length;         // of the reference
        double level;
    } cases[] = {
        {"-nodisp", "tone.wav", "tone.wav", 1.0, 1.0},
        {"-nodisp -t 1", "tone.wav", "tone.wav", 0.5, 1.0},
        {"-nodisp -ss 0.5", "tone.wav", "tone.wav", 0.75, 1.0},
        {"-nodisp -loop 2", "tone.wav", "tone.wav", 2.0, 1.0},
        {"-nodisp -volume 50", "tone.wav", "tone.wav", 1.0, 0.5},
        // "-" reads standard input.
        {"-nodisp", "-", "tone.wav", 1.0, 1.0},
        // The cover picture of the MP3 is shown while its sound plays.
        {"", "cover.mp3", "cover.wav", 1.0, 1.0},
        // Pictures that are not shown have no stream, also when their specifier matches none.
        {"-nodisp -vst 9", "cover.mp3", "cover.wav", 1.0, 1.0},
    };
    for ( const Case& c : cases )
    {
        AudioStats input = audio_stats(media(c.reference), "");
        ASSERT_GT(input.seconds, 1.9) << c.reference;
        TempDir dir;
        std::string capture = dir.file("cap.raw");
        std::string source =
            std::string(c.file) == "-" ? "- <" + quote(media(c.reference)) : quote(media(c.file));
        Result r =
            run_shell(headless_env(capture) +
                      reeler_command(std::string("-autoexit -stats ") + c.args + " " + source));
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        AudioStats got = audio_stats(capture);
        std::string reference = dir.file("reference.raw");
        run_shell("sox " + quote(media(c.reference)) + " -t raw -e signed -b 16 -c 2 -r 44100 " +
                  quote(reference));
        EXPECT_NEAR(sounding_seconds(read_capture(capture)),
                    sounding_seconds(read_capture(reference)) * c.length, 0.1)
            << c.args << " " << c.file;
        EXPECT_NEAR(got.rms, input.rms * c.level, input.rms * 0.05) << c.args << " " << c.file;
        if ( !contains(c.args, "-nodisp") )
        {
            std::vector<StatusLine> lines = status_lines(r.err);
            ASSERT_FALSE(lines.empty()) << r.err;
            EXPECT_EQ(lines.back().label, "A-V") << "picture and sound both open";
        }
    }
}

// With pictures and sound the video follows the audio clock: pictures that start a second
// after the sound in a file are held back until the sound reaches them, and from then on the
// difference stays within the sync threshold. A file without sound plays its pictures at
// their own pace.
TEST_F(ReelerTest, PicturesFollowTheSound)
{
    TempDir dir;
    Result r = run_shell(headless_env(dir.file("cap.raw")) +
                         reeler_command("-autoexit -stats " + quote(media("late.mp4"))));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<StatusLine> lines = status_lines(r.err);
    ASSERT_GT(lines.size(), 20u) << r.err;
    auto first_shown = std::find_if(lines.begin(), lines.end(),
                                    [](const StatusLine& l) { return !std::isnan(l.diff); });
    ASSERT_NE(first_shown, lines.end());
    EXPECT_LT(first_shown->diff, -0.3) << "the first picture is a second ahead of the sound";
    // A busy machine may hold a picture back now and then; the sync brings it back at once.
    // It may hold the disk audio device's thread up as well: the sound's clock runs on meanwhile
    // and the pictures follow it, until the device plays again and the clock goes back to the
    // sound it has played. The pictures are then ahead by as much, and the sync holds them back
    // at half their pace, which takes twice that stretch of sound: those lines tell of the
    // device, not of the sync.
    int checked = 0, outside = 0;
    double reached = -HUGE_VAL, device_caught_up = -HUGE_VAL;
    for ( const StatusLine& l : lines )
    {
        EXPECT_EQ(l.label, "A-V");
        if ( l.time < reached )
            device_caught_up = std::max(device_caught_up, reached + 2 * (reached - l.time) + 0.1);
        reached = std::max(reached, l.time);
        if ( l.time > 2.3 && l.time < 3.8 && l.time > device_caught_up )
        {
            EXPECT_LT(std::fabs(l.diff), 0.3) << "at " << l.time;
            outside += std::fabs(l.diff) >= 0.1;
            checked++;
        }
    }
    EXPECT_GT(checked, 10);
    EXPECT_LE(outside * 20, checked) << "more than one in twenty beyond the sync threshold";
    EXPECT_GT(lines.back().time, 3.7);

    Result video = run_shell("start=$(date +%s.%N); " + headless_env(dir.file("cap2.raw")) +
                             reeler_command("-autoexit -stats " + quote(media("bars.mp4"))) +
                             "; echo \"elapsed $(echo \"$(date +%s.%N) - $start\" | bc)\"");
    ASSERT_EQ(video.status, 0) << video.err;
    std::vector<StatusLine> vlines = status_lines(video.err);
    ASSERT_FALSE(vlines.empty());
    EXPECT_EQ(vlines.back().label, "M-V");
    double elapsed = std::atof(video.out.substr(video.out.find("elapsed") + 8).c_str());
    EXPECT_GT(elapsed, 1.7) << "two seconds of pictures play at their own pace";
}

// The sound waits for the first picture, which the decoder's threads take a while to make out
// of a large picture: when it is on screen the sound has not got ahead of it, so the first
// pictures are neither late nor dropped, and all the sound is played. Pictures that never come
// hold the sound back for a second at most.
TEST_F(ReelerTest, SoundWaitsForTheFirstPicture)
{
    TempDir dir;
    Result r = run_shell(headless_env(dir.file("cap.raw")) +
                         reeler_command("-autoexit -stats " + quote(media("start1080.mp4"))));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<StatusLine> lines = status_lines(r.err);
    auto first_shown = std::find_if(lines.begin(), lines.end(),
                                    [](const StatusLine& l) { return !std::isnan(l.diff); });
    ASSERT_NE(first_shown, lines.end()) << r.err;
    // Sound that ran on without the picture would be ahead of it by the decoder's start-up,
    // and the first pictures would be dropped as late.
    EXPECT_LT(first_shown->diff, 0.1) << "the sound was ahead of the first picture";
    EXPECT_EQ(first_shown->drops, 0) << "the first pictures were dropped";
    EXPECT_NEAR(sounding_seconds(read_capture(dir.file("cap.raw"))), 1.0, 0.1);

    Result none =
        run_shell(headless_env(dir.file("none.raw")) +
                  reeler_command("-autoexit -stats -vf select=0 " + quote(media("start1080.mp4"))));
    ASSERT_EQ(none.status, 0) << none.err;
    std::vector<int16_t> sound = read_capture(dir.file("none.raw"));
    double start = first_sound(sound);
    EXPECT_GT(start, 0.8) << "the sound waited for a picture";
    EXPECT_LT(start, 1.6) << "but not for ever";
    EXPECT_NEAR(sounding_seconds(sound), 1.0, 0.1);
}

// Pictures that go on after the sound keep their pace: once the sound is over, the clock that
// still runs leads them. The player's clock reaches the end of the pictures and the pictures
// stay with it, where a clock stopped with the sound held them at half speed. A download cut
// short, whose last picture comes late after the end of its sound, ends under -autoexit
// instead of waiting for the stopped clock for ever.
TEST_F(ReelerTest, PicturesKeepTheirPaceAfterTheSoundEnds)
{
    struct Case
    {
        const char* file;
        double sound_end; // seconds of sound in the file
        double end;       // the player's clock reaches this at least
    } cases[] = {
        {"short_sound.mkv", 2.0, 5.7},
        {"half.mkv", 2.5, 2.6},
    };
    for ( const Case& c : cases )
    {
        TempDir dir;
        Result r = run_shell(headless_env(dir.file("cap.raw")) +
                             reeler_command("-autoexit -stats " + quote(media(c.file))));
        ASSERT_EQ(r.status, 0) << c.file
                               << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        std::vector<StatusLine> lines = status_lines(r.err);
        ASSERT_FALSE(lines.empty()) << c.file << r.err;
        EXPECT_GT(lines.back().time, c.end) << c.file << ": the clock stopped with the sound";
        // The audio clock runs on with the master, so its difference to the pictures shows how
        // they keep up; a busy machine may hold one back now and then.
        int checked = 0, outside = 0;
        for ( const StatusLine& l : lines )
            if ( l.time > c.sound_end + 0.3 && !std::isnan(l.diff) )
            {
                EXPECT_LT(std::fabs(l.diff), 0.3) << c.file << " at " << l.time;
                outside += std::fabs(l.diff) >= 0.1;
                checked++;
            }
        EXPECT_LE(outside * 20, checked) << c.file << ": more than one in twenty beyond the sync";
    }
}

// A private X server for the tests that need a real window.
class ReelerWindowTest : public ReelerTest
{
protected:
    static inline pid_t xvfb_pid = 0;
    static inline std::string display;

    static void SetUpTestSuite()
    {
        ReelerTest::SetUpTestSuite();
        if ( !have_tool("Xvfb") || !have_tool("xdotool") || !have_tool("xwd") )
            return;
        start_display();
    }
    static void start_display()
    {
        display.clear();
        char path[] = "/tmp/reeler-display-XXXXXX";
        close(mkstemp(path));
        // Xvfb picks a free display number and writes it to the descriptor. It never resets:
        // a server that resets whenever its last client leaves (each xdotool run of a session
        // is one) refuses a player that connects meanwhile.
        std::string command = "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>" +
                              std::string(path) + " >/dev/null 2>&1 & echo $!";
        FILE* p = popen(command.c_str(), "r");
        int pid = 0;
        if ( fscanf(p, "%d", &pid) != 1 )
            pid = 0;
        pclose(p);
        xvfb_pid = pid;
        // While the server lives, for a minute at most: a display number comes or it fails.
        for ( int i = 0; i < 600 && display.empty() && pid > 0 && kill(pid, 0) == 0; i++ )
        {
            usleep(100000);
            std::string number = slurp(path);
            if ( !number.empty() && number.back() == '\n' )
                display = ":" + number.substr(0, number.size() - 1);
        }
        unlink(path);
    }
    static void TearDownTestSuite()
    {
        if ( xvfb_pid > 0 )
            kill(xvfb_pid, SIGTERM);
    }
    void SetUp() override
    {
        ReelerTest::SetUp();
        if ( IsSkipped() )
            return;
        if ( !have_tool("Xvfb") || !have_tool("xdotool") || !have_tool("xwd") )
            GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }

    // A session script: the player starts in the background with a unique window title and
    // its status line on, the script waits for its window and its first picture or sound,
    // points at the window, then runs `actions`; `status=N` ends stdout. Actions wait on what
    // the player shows with these shell functions, each of which gives up after a minute or
    // once the player has ended, so that only a hang times out:
    //   wait_clock T       the status line's clock has reached T seconds
    //   wait_log TEXT      the player's messages hold TEXT
    //   wait_shot FILE ..  a dump of the window into FILE passes compare_screenshot.py with
    //                      the arguments after FILE
    //   clock_plus D       prints the status line's clock now plus D seconds
    std::string session(const TempDir& dir, const std::string& args, const std::string& actions,
                        const std::string& program = kReeler, const std::string& env = "")
    {
        std::string title =
            "reeler-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_);
        const std::string err = quote(dir.file("err.txt"));
        // The X11 video driver only: SDL would otherwise play on without a window when it
        // cannot reach the display.
        return "export DISPLAY=" + display +
               " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
               quote(dir.file("cap.raw")) + "; " + env +
               kelvane::test::windowed_child_shell_assignment() + quote(program) +
               " -hide_banner -stats -window_title " + title + " " + args + " 2>" + err +
               " & pid=$!; err=" + err + "; title=" + title +
               "; compare=" + quote(kTests + "/compare_screenshot.py") + "; " + session_waits +
               "until_ window_up; wid=$(xdotool search --onlyvisible --name $title | head -1); "
               "echo \"window '$wid'\"; "
               "[ -n \"$wid\" ] || { xwininfo -root -tree; tail -c 600 $err; kill -9 $pid; }; "
               // The pointer rests on the window, so that keys reach it without a focus
               // request, which no window manager answers here.
               "xdotool mousemove --window $wid 5 5; until_ has_clock; " +
               actions +
               "; until_ player_ended; "
               "if kill -0 $pid 2>/dev/null; then echo still running; kill -9 $pid; fi; "
               "wait $pid; echo status=$?";
    }
    static inline const std::string session_waits = R"sh(
clock() { tr '\r' '\n' <"$err" | awk '$1 != "nan" && $2 ~ /^[AM]-[AV]:/ { t = $1 } END { print t }'; }
clock_plus() { awk -v c="$(clock)" -v d="$1" 'BEGIN { print c + d }'; }
has_clock() { [ -n "$(clock)" ]; }
clock_at_least() { awk -v c="$(clock)" -v t="$1" 'BEGIN { exit !(c != "" && c + 0 >= t) }'; }
logged() { grep -qF -- "$1" "$err"; }
shot_passes() { f=$1; shift; xwd -silent -id $wid >"$f" && python3 "$compare" "$f" "$@" >/dev/null; }
window_up() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
player_ended() { ! kill -0 $pid 2>/dev/null; }
until_() {
  n=0
  while [ $n -lt 600 ] && ! "$@"; do
    kill -0 $pid 2>/dev/null || return 0
    sleep 0.1; n=$((n + 1))
  done
  [ $n -lt 600 ] || echo "gave up waiting: $*"
}
wait_clock() { until_ clock_at_least "$1"; }
wait_log() { until_ logged "$1"; }
wait_shot() { until_ shot_passes "$@"; }
)sh";
    Result run_session(const TempDir& dir, const std::string& args, const std::string& actions,
                       const std::string& program = kReeler, const std::string& env = "")
    {
        return run_shell(session(dir, args, actions, program, env), 900);
    }
    static int exit_status(const Result& r)
    {
        size_t at = r.out.rfind("status=");
        return at == std::string::npos ? -1 : std::atoi(r.out.c_str() + at + 7);
    }

    int sessions_ = 0;
};

// The window shows the decoded picture: a screenshot matches GStreamer's decoding of it. On
// the virtual display, whose GL rasterises on the processor, SDL's software renderer draws it
// unless the user names another one. A picture turned upside down by a filter comes with
// negative strides.
TEST_F(ReelerWindowTest, WindowShowsTheDecodedPicture)
{
    TempDir refs;
    std::string flipped = refs.file("flipped.rgb");
    ASSERT_EQ(run_shell("python3 -c \"import sys; d = open(sys.argv[1], 'rb').read(); n = 320 * 3; "
                        "open(sys.argv[2], 'wb').write(b''.join(d[i:i + n] for i in "
                        "range(len(d) - n, -1, -n)))\" " +
                        quote(media("bars.rgb")) + " " + quote(flipped))
                  .status,
              0);
    struct Case
    {
        const char* env;
        const char* args;
        const char* renderer;
        std::string reference;
    } cases[] = {{"", "", "software", media("bars.rgb")},
                 {"SDL_RENDER_DRIVER=opengl ", "", "opengl", media("bars.rgb")},
                 {"", "-vf vflip ", "software", flipped},
                 {"SDL_RENDER_DRIVER=opengl ", "-vf vflip ", "opengl", flipped}};
    for ( const Case& c : cases )
    {
        TempDir dir;
        std::string shot = dir.file("shot.xwd");
        Result r = run_session(
            dir, std::string("-loglevel verbose ") + c.args + quote(media("bars.mp4")),
            "wait_shot " + quote(shot) + " " + quote(c.reference) + " 320 240 10; xdotool key q",
            kReeler, c.env);
        std::string err = slurp(dir.file("err.txt"));
        ASSERT_EQ(exit_status(r), 0) << r.out << err;
        EXPECT_TRUE(contains(err, std::string("Initialized ") + c.renderer + " renderer."))
            << c.env << err;
        Result cmp = run_shell("python3 " + quote(kTests + "/compare_screenshot.py") + " " +
                               quote(shot) + " " + quote(c.reference) + " 320 240 10");
        EXPECT_EQ(cmp.status, 0) << c.env << c.args << cmp.out << cmp.err;
    }
}

// Pause silences the sound for as long as it lasts, and a second press plays on. The pause
// is held for a second and a half, as the script's own clock measures it.
TEST_F(ReelerWindowTest, PauseKey)
{
    TempDir dir;
    Result r = run_session(dir, quote(media("av20.mp4")),
                           "wait_clock 0.5; xdotool key p; held=$(date +%s.%N); sleep 1.5; "
                           "xdotool key p; echo \"held $(echo \"$(date +%s.%N) - $held\" | bc)\"; "
                           "wait_clock $(clock_plus 0.8); xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    const size_t at = r.out.find("held ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double held = std::atof(r.out.c_str() + at + 5);
    std::vector<int16_t> sound = read_capture(dir.file("cap.raw"));
    EXPECT_GT(longest_inner_silence(sound), held - 0.5) << r.out;
    EXPECT_LT(longest_inner_silence(sound), held + 1.0) << r.out;
}

// A right-arrow seek moves the clock ten seconds on, and q quits.
TEST_F(ReelerWindowTest, SeekAndQuitKeys)
{
    TempDir dir;
    Result r = run_session(dir, quote(media("av20.mp4")),
                           "wait_clock 0.5; xdotool key Right; wait_clock 10.5; xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    std::vector<StatusLine> lines = status_lines(slurp(dir.file("err.txt")));
    ASSERT_GT(lines.size(), 10u);
    // The clock jumps from one status line to the next instead of running there.
    double longest_step = 0;
    for ( size_t i = 1; i < lines.size(); i++ )
        longest_step = std::max(longest_step, lines[i].time - lines[i - 1].time);
    EXPECT_GT(longest_step, 8.0);
    EXPECT_GT(lines.back().time, 10.0);
}

// Volume steps down and mute change the sound that is played.
TEST_F(ReelerWindowTest, VolumeAndMuteKeys)
{
    struct Case
    {
        const char* keys;
        double lowest;
        double highest;
    } cases[] = {
        // Ten steps of 0.75 dB down: 7.5 dB, a factor of 0.42.
        {"xdotool key --delay 20 9 9 9 9 9 9 9 9 9 9", 0.35, 0.5},
        {"xdotool key m", 0.0, 0.01},
    };
    for ( const Case& c : cases )
    {
        TempDir dir;
        Result r = run_session(dir, quote(media("av20.mp4")),
                               "wait_clock 0.3; " + std::string(c.keys) +
                                   "; wait_clock $(clock_plus 0.8); xdotool key q");
        ASSERT_EQ(exit_status(r), 0) << r.out;
        std::vector<int16_t> sound = read_capture(dir.file("cap.raw"));
        double start = first_sound(sound);
        ASSERT_GE(start, 0.0);
        double end = static_cast<double>(sound.size()) / kCaptureRate;
        double before = rms(sound, start + 0.05, start + 0.25);
        // The last 0.3 s before quitting, the device buffers at the very end left aside.
        double after = rms(sound, end - 0.5, end - 0.2);
        double ratio = after / before;
        EXPECT_GE(ratio, c.lowest) << c.keys;
        EXPECT_LE(ratio, c.highest) << c.keys;
    }
}

// The f key and a double click with the left button ask the window system for full screen (an
// Xvfb without window manager shows the requests, not a resized window); nothing else does.
TEST_F(ReelerWindowTest, FullScreenKeyAndDoubleClick)
{
    if ( !have_tool("xev") )
        GTEST_SKIP() << "xev is not installed";
    TempDir dir;
    // Each watch starts when xev shows that it listens (a root property it sees set) and
    // lasts until the request shows; the idle one, which waits for nothing, for 0.4 s.
    auto watch = [&](const char* name, const std::string& action, bool requests) {
        std::string log = quote(dir.file(name));
        return "xev -display $DISPLAY -root -event substructure -event property > " + log +
               " 2>/dev/null & xev=$!; "
               "until_ sh -c 'xprop -root -f KV_TEST_MARK 8s -set KV_TEST_MARK " +
               name + " && grep -q KV_TEST_MARK \"$0\"' " + log + "; " + action + "; " +
               (requests ? "until_ grep -q _NET_WM_STATE " + log : std::string("sleep 0.4")) +
               "; kill $xev; ";
    };
    Result r = run_session(
        dir, quote(media("av20.mp4")),
        watch("idle.txt", "xdotool key p", false) + watch("key.txt", "xdotool key f", true) +
            watch("click.txt",
                  "xdotool mousemove --window $wid 50 50 click --repeat 2 --delay 80 1", true) +
            "xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    EXPECT_FALSE(contains(slurp(dir.file("idle.txt")), "_NET_WM_STATE"));
    EXPECT_TRUE(contains(slurp(dir.file("key.txt")), "_NET_WM_STATE"));
    EXPECT_TRUE(contains(slurp(dir.file("click.txt")), "_NET_WM_STATE"));
}

// The a key switches to the next sound track of the file.
TEST_F(ReelerWindowTest, CycleAudioStreamKey)
{
    TempDir dir;
    Result r =
        run_session(dir, quote(media("two_audio.mkv")),
                    "wait_clock 0.5; xdotool key a; wait_log 'from #1 to #2'; xdotool key a; "
                    "wait_log 'from #2 to #1'; xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    std::string err = slurp(dir.file("err.txt"));
    EXPECT_TRUE(contains(err, "Switch audio stream from #1 to #2")) << err;
    EXPECT_TRUE(contains(err, "Switch audio stream from #2 to #1")) << err;
}

// The t key goes through the subtitle tracks and then switches subtitles off; Page Up moves
// to the next chapter instead of ten minutes on.
TEST_F(ReelerWindowTest, SubtitleCycleAndChapterKeys)
{
    TempDir dir;
    Result r =
        run_session(dir, quote(media("chapters.mkv")),
                    "wait_clock 0.3; xdotool key t; wait_log 'from #2 to #3'; xdotool key t; "
                    "wait_log 'from #3 to #-1'; xdotool key t; wait_log 'from #-1 to #2'; "
                    "xdotool key Prior; wait_clock 5; xdotool key Prior; wait_clock 10.3; "
                    "xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    std::string err = slurp(dir.file("err.txt"));
    size_t first = err.find("Switch subtitle stream from #2 to #3");
    size_t off = err.find("Switch subtitle stream from #3 to #-1");
    size_t again = err.find("Switch subtitle stream from #-1 to #2");
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_NE(off, std::string::npos);
    EXPECT_NE(again, std::string::npos);
    EXPECT_TRUE(first < off && off < again);
    std::vector<StatusLine> lines = status_lines(err);
    ASSERT_FALSE(lines.empty());
    // Two chapters on from the start: the one at ten seconds, not the one at fifteen.
    EXPECT_GT(lines.back().time, 10.0);
    EXPECT_LT(lines.back().time, 15.0);
}

// Seeking forward again and again while the decoder is busy moves the video clock forward only,
// and every seek lands: with the video clock as master the shown times only grow.
TEST_F(ReelerWindowTest, SeekingShowsNoStalePicture)
{
    TempDir dir;
    // A blur in the filter chain keeps the decoder thread busy while the seeks arrive.
    Result r = run_session(dir, "-sync video -vf boxblur=6 " + quote(media("long.mp4")),
                           "for i in 1 2 3 4 5 6; do xdotool key Right; sleep 0.15; done; "
                           "xdotool key Up; wait_clock 60.5; xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    std::vector<StatusLine> lines = status_lines(slurp(dir.file("err.txt")));
    ASSERT_GT(lines.size(), 10u);
    for ( size_t i = 1; i < lines.size(); i++ )
        // A late picture may set the clock back a little; one from before a seek would set it
        // back ten seconds or more.
        EXPECT_GT(lines[i].time, lines[i - 1].time - 1.0)
            << "picture at " << lines[i].time << " after one at " << lines[i - 1].time;
    EXPECT_GT(lines.back().time, 60.0);
}

// Without pictures the window shows the sound: the scrolling spectrum first, the waves after w.
TEST_F(ReelerWindowTest, ShowModeKeyDrawsTheSound)
{
    TempDir dir;
    std::string spectrum = dir.file("spectrum.xwd"), waves = dir.file("waves.xwd");
    Result r = run_session(dir, quote(media("tone.wav")),
                           "wait_clock 0.3; wait_shot " + quote(spectrum) +
                               " --lit 0.001; xdotool key w; wait_shot " + quote(waves) +
                               " --white 0.02; xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    std::string check = "python3 " + quote(kTests + "/compare_screenshot.py") + " ";
    Result lit = run_shell(check + quote(spectrum) + " --lit 0.001");
    EXPECT_EQ(lit.status, 0) << lit.out << lit.err;
    Result white = run_shell(check + quote(waves) + " --white 0.02");
    EXPECT_EQ(white.status, 0) << white.out << white.err;
}

// A session of playing, seeking, pausing, stream and show-mode changes, full screen and back
// and quitting, run with the player built under ThreadSanitizer, reports no data race. The
// pauses between keys only spread the keys over the threads' work; no check depends on them.
TEST_F(ReelerWindowTest, ThreadSanitizerSessionIsClean)
{
    TempDir dir;
    std::string tsan = std::string(KV_BINARY_DIR) + "/bin/reeler_tsan";
    Result probe = run_shell(quote(tsan) + " -hide_banner -version");
    if ( contains(probe.err, "unexpected memory mapping") )
        GTEST_SKIP() << "this kernel's address layout does not allow ThreadSanitizer";
    // SDL's own software renderer keeps the session free of the OpenGL driver's threads.
    std::string env =
        "SDL_RENDER_DRIVER=software TSAN_OPTIONS=suppressions=" + quote(kTests + "/tsan.supp") +
        " ";
    Result r = run_session(dir, quote(media("two_audio.mkv")),
                           "wait_clock 0.5; xdotool key m; sleep 0.3; xdotool key m 9; sleep 0.3; "
                           "xdotool key Right; sleep 0.4; xdotool key p; sleep 0.3; "
                           "xdotool key Right; sleep 0.3; xdotool key p; sleep 0.4; "
                           "xdotool key a; sleep 0.5; xdotool key w; sleep 0.3; xdotool key Left; "
                           "sleep 0.3; xdotool key w s; sleep 0.3; xdotool key f; sleep 0.4; "
                           "xdotool key f; sleep 0.4; xdotool key q",
                           tsan, env);
    const std::string err = slurp(dir.file("err.txt"));
    EXPECT_EQ(exit_status(r), 0) << r.out << err.substr(0, 6000);
    EXPECT_FALSE(contains(err, "ThreadSanitizer")) << err.substr(0, 20000);
}

// A seek while paused steps to one picture of the new position and pauses again: the window
// shows the red start of the file, not one of the blue pictures decoded before the seek.
TEST_F(ReelerWindowTest, SeekWhilePausedShowsThePictureOfTheTarget)
{
    TempDir dir;
    std::string before = dir.file("before.xwd"), after = dir.file("after.xwd");
    Result r = run_session(dir, "-ss 15 " + quote(media("colours.mp4")),
                           "xdotool key p; wait_shot " + quote(before) +
                               " --colour 0 0 255 40; xdotool key Down; wait_shot " + quote(after) +
                               " --colour 255 0 0 40; xdotool key q");
    ASSERT_EQ(exit_status(r), 0) << r.out;
    std::string check = "python3 " + quote(kTests + "/compare_screenshot.py") + " ";
    Result blue = run_shell(check + quote(before) + " --colour 0 0 255 40");
    EXPECT_EQ(blue.status, 0) << "before the seek: " << blue.out << blue.err;
    Result red = run_shell(check + quote(after) + " --colour 255 0 0 40");
    EXPECT_EQ(red.status, 0) << "after the seek: " << red.out << red.err;
}

// SIGTERM ends the player at once with status 123.
TEST_F(ReelerWindowTest, TerminationSignal)
{
    TempDir dir;
    Result r = run_session(dir, quote(media("av20.mp4")), "wait_clock 0.3; kill -TERM $pid");
    EXPECT_EQ(exit_status(r), 123) << r.out;
}

} // namespace
