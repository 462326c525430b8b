// The player as a user sees it: a window on a virtual display, keys typed in a terminal.
#include "kiln_run.h"
#include "tests/support/windowed_child.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <regex>
#include <thread>
#include <utility>

using kiln_test::Folder;
using kiln_test::Result;

namespace {

// Drives the player from outside, through a virtual X display for picture and sound and through a
// tmux terminal for keys, and judges it by what it leaves behind: screen dumps, raw sound, pane
// text and small files in the test's folder. The player runs on its own clock, so the tests poll
// with a bounded number of tries and then assert on the last value seen. Exit status and terminal
// settings come back through files written by the shell that ran the player. A missing xvfb-run,
// xwd or tmux skips the tests that need it.
class Interactive : public Folder
{
protected:
    void pause_for(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Share of sampled screen pixels close to pure green, from an X window dump.
const char* const kGreenShare = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
f = struct.unpack('>25I', d[:100])
header, width, height, bytes_per_line, colours = f[0], f[4], f[5], f[12], f[19]
step = f[11] // 8
start = header + colours * 12
green = total = 0
for y in range(0, height, 8):
    for x in range(0, width, 8):
        at = start + y * bytes_per_line + x * step
        p = d[at:at + 3]
        total += 1
        green += p[1] > 200 and p[0] < 60 and p[2] < 60
print(green / total)
)PY";

TEST_F(Interactive, ClipPlaysInAWindow)
{
    if ( !kiln_test::have_tool("xvfb-run") || !kiln_test::have_tool("xwd") )
        GTEST_SKIP() << "xvfb-run or xwd missing";
    // 500 frames at 25 fps last 20 seconds, as long as the 40 half-second waits of the script
    // below, so the picture is still there while the screen is sampled.
    Result made = shell("gst-launch-1.0 -q videotestsrc num-buffers=500 pattern=green ! "
                        "video/x-raw,width=320,height=240,framerate=25/1 ! x264enc ! mp4mux ! "
                        "filesink location=clip.mp4");
    ASSERT_EQ(made.status, 0) << made.err;
    std::ofstream(path("green.py")) << kGreenShare;
    // The window shows the clip within a few seconds; then an interrupt ends the run.
    std::string script = kelvane::test::windowed_child_shell_assignment() +
                         "SDL_AUDIODRIVER=dummy " + kiln_test::quote(kiln_path()) +
                         " clip.mp4 -silent & pid=$!; "
                         "for i in $(seq 1 40); do sleep 0.5; xwd -root -silent > shot.xwd; "
                         "share=$(/usr/bin/python3 green.py shot.xwd); echo $share > share.txt; "
                         "case $share in 0.0*) ;; *) break ;; esac; done; kill -INT $pid; wait "
                         "$pid; echo $? > status.txt";
    // The script's last command is an echo, so this status does not tell how the player ended;
    // that is what status.txt is for.
    Result r = shell("xvfb-run -a -s '-screen 0 640x480x24' sh -c " + kiln_test::quote(script));
    ASSERT_EQ(r.status, 0) << r.err;
    // Sampling every eighth pixel both ways gives 80 x 60 = 4800 samples, of which a full picture
    // covers about 1200, or 0.25. The script keeps looking while the share prints as 0.0
    // something, that is below a tenth.
    double share = std::atof(kiln_test::read_file(path("share.txt")).c_str());
    // 320x240 of a 640x480 screen is a quarter.
    EXPECT_GT(share, 0.2) << r.err;
    EXPECT_EQ(kiln_test::read_file(path("status.txt")), "0\n");
}

TEST_F(Interactive, ClipPlaysWithSoundInRealTime)
{
    if ( !kiln_test::have_tool("xvfb-run") )
        GTEST_SKIP() << "xvfb-run missing";
    make_clip("clip.mp4", 50, "smpte");
    // SDL's disk driver writes what would reach the speakers: 48 kHz stereo float.
    auto started = std::chrono::steady_clock::now();
    Result r = shell("xvfb-run -a -s '-screen 0 640x480x24' env SDL_AUDIODRIVER=disk "
                     "SDL_DISKAUDIOFILE=sound.raw " +
                     kelvane::test::windowed_child_shell_assignment() +
                     kiln_test::quote(kiln_path()) + " clip.mp4 -silent");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(seconds, 1.8) << "two seconds of clip take two seconds to play";
    std::string sound = kiln_test::read_file(path("sound.raw"));
    size_t count = sound.size() / sizeof(float);
    // The count is of single floats, two for each stereo moment: 48000 floats are 24000 moments,
    // half a second at 48 kHz.
    ASSERT_GT(count, 48000u) << "at least half a second of sound";
    size_t loud = 0;
    float peak = 0;
    for ( size_t i = 0; i < count; ++i )
    {
        float v;
        // Copying the bytes out avoids reading a char buffer through a float pointer, which the
        // language's aliasing rules forbid.
        std::memcpy(&v, sound.data() + i * sizeof(float), sizeof v);
        loud += std::fabs(v) > 0.01f;
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.1f);
    // The peak alone could come from one click; this asks that sound runs through much of the
    // recording.
    EXPECT_GT(double(loud) / count, 0.3);
}

TEST_F(Interactive, TransportKeysInATerminal)
{
    if ( !kiln_test::have_tool("tmux") )
        GTEST_SKIP() << "tmux missing";
    // A socket named after the process gives the test a tmux server of its own, so kill-server at
    // the end leaves other sessions alone.
    std::string socket = "kiln_test_" + std::to_string(getpid());
    std::string tmux = "tmux -L " + socket + " ";
    // The settings are written under another name and then renamed, so once stty.txt exists it is
    // complete, and status.txt, written earlier, is too.
    std::string command = kiln_test::quote(kiln_path()) +
                          " colour:red out=100000 -consumer null real_time=1; echo $? > "
                          "status.txt; stty -a > stty.part && mv stty.part stty.txt";
    Result started = shell(tmux + "new-session -d -x 100 -y 30 -c " +
                           kiln_test::quote(dir.string()) + " " + kiln_test::quote(command));
    ASSERT_EQ(started.status, 0) << started.err;
    // Reads the frame number off the screen. When the text appears more than once in the pane the
    // last match wins; with no match the result is -1, which the polling loops take as not there
    // yet.
    auto position = [&]() {
        std::string pane = shell(tmux + "capture-pane -p").out;
        std::smatch m;
        std::regex line("Current Position: +(\\d+)");
        int value = -1;
        for ( auto it = std::sregex_iterator(pane.begin(), pane.end(), line);
              it != std::sregex_iterator(); ++it )
            value = std::stoi((*it)[1]);
        return value;
    };
    auto send = [&](const char* key) { shell(tmux + "send-keys -t 0 " + kiln_test::quote(key)); };
    int first = -1;
    for ( int i = 0; i < 200 && first < 50; ++i, pause_for(100) )
        first = position();
    ASSERT_GE(first, 50) << shell(tmux + "capture-pane -p").out;
    std::string pane = shell(tmux + "capture-pane -p").out;
    EXPECT_NE(pane.find("|               H = back 1 minute,  L = forward 1 minute              |"),
              std::string::npos);

    send("5");
    // The pause has taken when the position holds from one look to the next (25 fps moves
    // it between any two); it must then stay where it is.
    int paused = position();
    // Each round moves the old reading into was and the new one into paused: 60 then 62 goes on,
    // 62 then 62 stops. Starting was at -2, which position() cannot return, forces at least one
    // comparison.
    for ( int i = 0, was = -2; i < 100 && paused != was; ++i )
    {
        pause_for(100);
        was = std::exchange(paused, position());
    }
    // 600 ms would be 15 frames at 25 fps, so a player still running would show it.
    pause_for(600);
    EXPECT_EQ(position(), paused);
    send("l");
    int stepped = paused;
    for ( int i = 0; i < 50 && stepped == paused; ++i, pause_for(100) )
        stepped = position();
    EXPECT_EQ(stepped, paused + 1);
    // Waiting for an exact frame works because the player is still paused; in playback the polls
    // could step over it. On timeout the last reading is returned, so a failure shows where the
    // player really was.
    auto wait_for = [&](int wanted) {
        int now = -1;
        for ( int i = 0; i < 50 && now != wanted; ++i, pause_for(100) )
            now = position();
        return now;
    };
    // A minute is 1500 frames at 25 fps.
    send("L");
    EXPECT_EQ(wait_for(stepped + 1500), stepped + 1500);
    send("H");
    EXPECT_EQ(wait_for(stepped), stepped);
    send("4");
    int backwards = stepped;
    for ( int i = 0; i < 50 && backwards >= stepped; ++i, pause_for(100) )
        backwards = position();
    EXPECT_LT(backwards, stepped) << "speed -1 plays backwards";
    send("0");
    int restarted = stepped;
    for ( int i = 0; i < 50 && restarted >= 40; ++i, pause_for(100) )
        restarted = position();
    EXPECT_LT(restarted, 40) << "0 restarts from the beginning";
    int later = restarted;
    for ( int i = 0; i < 50 && later <= restarted; ++i, pause_for(100) )
        later = position();
    EXPECT_GT(later, restarted) << "and plays on";
    send("q");
    // The shell in the pane writes the files after the player quits, so the server must not be
    // killed before stty.txt appears.
    for ( int i = 0; i < 100 && !std::filesystem::exists(path("stty.txt")); ++i )
        pause_for(100);
    shell(tmux + "kill-server");
    EXPECT_EQ(kiln_test::read_file(path("status.txt")), "0\n");
    std::string stty = kiln_test::read_file(path("stty.txt"));
    // The leading space tells the setting switched on from "-icanon"; the trailing space in "-echo
    // " keeps "-echonl" and the like from matching.
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
}

} // namespace

namespace {

TEST_F(Interactive, CrashSignalRestoresTheTerminal)
{
    if ( !kiln_test::have_tool("tmux") )
        GTEST_SKIP() << "tmux missing";
    std::string socket = "kiln_crash_" + std::to_string(getpid());
    std::string tmux = "tmux -L " + socket + " ";
    // The inner shell writes its own process id and then becomes the player through exec, which
    // keeps that id. The outer shell outlives the crash and, as a semicolon ignores the failed
    // status, still records the terminal settings.
    std::string command =
        "sh -c " +
        kiln_test::quote("echo $$ > pid.txt; exec " + kiln_test::quote(kiln_path()) +
                         " colour:red out=100000 -consumer null real_time=1") +
        "; stty -a > stty.part && mv stty.part stty.txt";
    Result started = shell(tmux + "new-session -d -x 100 -y 30 -c " +
                           kiln_test::quote(dir.string()) + " " + kiln_test::quote(command));
    ASSERT_EQ(started.status, 0) << started.err;
    bool box = false;
    for ( int i = 0; i < 100 && !box; ++i, pause_for(100) )
        box = shell(tmux + "capture-pane -p").out.find("Current Position:") != std::string::npos;
    // The signal is sent only once the position is on screen, so it hits a player that is already
    // running in the terminal.
    ASSERT_TRUE(box);
    std::string pid = kiln_test::read_file(path("pid.txt"));
    ASSERT_FALSE(pid.empty());
    shell("kill -SEGV " + pid);
    for ( int i = 0; i < 100 && !std::filesystem::exists(path("stty.txt")); ++i )
        pause_for(100);
    pause_for(200);
    shell(tmux + "kill-server");
    std::string stty = kiln_test::read_file(path("stty.txt"));
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
}

} // namespace
