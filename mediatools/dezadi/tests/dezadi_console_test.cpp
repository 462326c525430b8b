// Console keys and termination signals: the transcoder on a pseudo-terminal stops with q,
// one interrupt stops it with the trailer written, four end it at once.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

using namespace dezadi_test;

namespace {

struct Child
{
    pid_t pid = -1;
    int terminal = -1; // the controlling side of the pseudo-terminal, or -1
    std::string output;
};

// Starts dezadi on a pseudo-terminal (its standard input, output and error).
Child start_on_terminal(const std::vector<std::string>& args, const std::string& folder)
{
    Child c;
    c.pid = forkpty(&c.terminal, nullptr, nullptr, nullptr);
    if ( c.pid == 0 )
    {
        if ( chdir(folder.c_str()) != 0 )
            _exit(127);
        // The limit outlives exec: a run still going after it ends by its signal, also when
        // the test stops before it waits for the run.
        signal(SIGALRM, SIG_DFL);
        alarm(run_seconds);
        std::vector<std::string> words = {dezadi_binary(), "-hide_banner"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for ( std::string& w : words )
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return c;
}

// Appends what the child has written so far, waiting up to wait_ms for the first bytes.
// False once the terminal has closed.
bool read_some(Child& c, int wait_ms)
{
    struct pollfd p = {c.terminal, POLLIN, 0};
    if ( poll(&p, 1, wait_ms) <= 0 )
        return true;
    char buf[4096];
    ssize_t n = read(c.terminal, buf, sizeof(buf));
    if ( n <= 0 )
        return false;
    c.output.append(buf, n);
    return true;
}

// Reads what the child writes until the text appears or the time runs out.
bool read_until(Child& c, const std::string& text, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while ( c.output.find(text) == std::string::npos )
    {
        if ( std::chrono::steady_clock::now() > deadline || !read_some(c, 100) )
            return c.output.find(text) != std::string::npos;
    }
    return true;
}

// Waits for the child's exit status, collecting everything it wrote; -1 after the time
// limit.
int wait_status(Child& c, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for ( ;; )
    {
        read_some(c, 50);
        if ( waitpid(c.pid, &status, WNOHANG) == c.pid )
            break;
        if ( std::chrono::steady_clock::now() > deadline )
        {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
            return -1;
        }
    }
    while ( read_some(c, 0) && c.output.size() < (1u << 24) )
    {
        struct pollfd p = {c.terminal, POLLIN, 0};
        if ( poll(&p, 1, 0) <= 0 )
            break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The names of the process's threads, each as often as a thread has it.
std::multiset<std::string> thread_names(pid_t pid)
{
    std::multiset<std::string> names;
    for ( const auto& task :
          std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task") )
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    return names;
}

// A copy that runs until stopped: the input loops for ever at its own rate.
std::vector<std::string> endless_copy(const std::string& output)
{
    return {"-re", "-stream_loop", "-1", "-i", media("av.mp4"), "-c", "copy", output};
}

TEST(DezadiConsoleKeys, QuitKeyEndsWithStatusZeroAndAPlayableFile)
{
    std::string folder = fresh_folder("keys");
    Child c = start_on_terminal(endless_copy("q.mkv"), folder);
    ASSERT_TRUE(read_until(c, "Press [q] to stop, [?] for help", 30)) << c.output;
    ASSERT_TRUE(read_until(c, "time=00:00:0", 30)) << c.output;
    // One thread per demuxer and per muxer, named after the file and its format (15 characters).
    std::multiset<std::string> names = thread_names(c.pid);
    EXPECT_TRUE(names.count("dmx0:mov,mp4,m4")) << c.output;
    EXPECT_TRUE(names.count("mux0:matroska")) << c.output;
    ASSERT_EQ(write(c.terminal, "?", 1), 1);
    ASSERT_TRUE(read_until(c, "q      quit", 30)) << c.output;
    ASSERT_EQ(write(c.terminal, "q", 1), 1);
    EXPECT_EQ(wait_status(c, 60), 0) << c.output;
    EXPECT_NE(c.output.find("[q] command received. Exiting."), std::string::npos) << c.output;
    close(c.terminal);
    EXPECT_EQ(sondar_codecs(folder + "/q.mkv"), "h264,aac");
    EXPECT_TRUE(discoverer_accepts(folder + "/q.mkv"));
}

TEST(DezadiConsoleKeys, TranscodeRunsDecoderFiltergraphAndEncoderThreads)
{
    std::string folder = fresh_folder("threads");
    // Two outputs of one stream share its decoder.
    Child c = start_on_terminal({"-re", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25",
                                 "-map", "0:v", "-map", "0:v", "-vf", "hflip", "-c:v:0", "libx264",
                                 "-preset", "ultrafast", "-c:v:1", "ffv1", "tr.mkv"},
                                folder);
    ASSERT_TRUE(read_until(c, "time=00:00:0", 30)) << c.output;
    std::multiset<std::string> names = thread_names(c.pid);
    // The graphs' and codecs' own threads take the name of the thread that made them.
    for ( const char* name :
          {"dmx0:lavfi", "vf#0:0", "vf#0:1", "enc0:0:libx264", "enc0:1:ffv1", "mux0:matroska"} )
        EXPECT_GE(names.count(name), 1u) << name << c.output;
    EXPECT_EQ(names.count("dec0:0:rawvideo"), 1u) << c.output;
    ASSERT_EQ(write(c.terminal, "q", 1), 1);
    EXPECT_EQ(wait_status(c, 60), 0) << c.output;
    close(c.terminal);
    EXPECT_EQ(sondar_codecs(folder + "/tr.mkv"), "h264,ffv1");
}

TEST(DezadiConsoleKeys, FilterCommandsReachTheRunningGraph)
{
    std::string folder = fresh_folder("command");
    Child c = start_on_terminal({"-re", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-vf",
                                 "hue", "-c:v", "ffv1", "cmd.mkv"},
                                folder);
    ASSERT_TRUE(read_until(c, "time=00:00:0", 30)) << c.output;
    const char send[] = "chue -1 s 0\n";
    ASSERT_EQ(write(c.terminal, send, sizeof(send) - 1), static_cast<ssize_t>(sizeof(send) - 1));
    EXPECT_TRUE(read_until(c, "Command reply for stream 0: ret:0 res:", 30)) << c.output;
    const char timed[] = "chue 100 s 0\n"; // a time needs C, which queues on every filter
    ASSERT_EQ(write(c.terminal, timed, sizeof(timed) - 1), static_cast<ssize_t>(sizeof(timed) - 1));
    EXPECT_TRUE(read_until(
        c, "Queuing commands only on filters supporting the specific command is unsupported", 30))
        << c.output;
    const char bad[] = "chue -1\n";
    ASSERT_EQ(write(c.terminal, bad, sizeof(bad) - 1), static_cast<ssize_t>(sizeof(bad) - 1));
    EXPECT_TRUE(read_until(
        c, "Parse error, at least 3 arguments were expected, only 2 given in string 'hue -1'", 30))
        << c.output;
    ASSERT_EQ(write(c.terminal, "q", 1), 1);
    EXPECT_EQ(wait_status(c, 60), 0) << c.output;
    close(c.terminal);
}

TEST(DezadiConsoleKeys, TerminalModeIsRestoredAfterTheRun)
{
    std::string folder = fresh_folder("tty");
    Child c = start_on_terminal(endless_copy("t.mkv"), folder);
    ASSERT_TRUE(read_until(c, "time=00:00:0", 30)) << c.output;
    struct termios during = {};
    tcgetattr(c.terminal, &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    ASSERT_EQ(write(c.terminal, "q", 1), 1);
    EXPECT_EQ(wait_status(c, 60), 0) << c.output;
    struct termios after = {};
    tcgetattr(c.terminal, &after);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    close(c.terminal);
}

TEST(DezadiSignals, OneInterruptStopsWithTheTrailerWrittenAndStatus255)
{
    std::string folder = fresh_folder("sigint");
    Child c = start_on_terminal(endless_copy("s.mkv"), folder);
    ASSERT_TRUE(read_until(c, "time=00:00:0", 30)) << c.output;
    kill(c.pid, SIGINT);
    EXPECT_EQ(wait_status(c, 60), 255) << c.output;
    EXPECT_NE(c.output.find("Exiting normally, received signal 2."), std::string::npos) << c.output;
    close(c.terminal);
    // The trailer carries the duration and the index; readers see both streams.
    EXPECT_EQ(sondar_codecs(folder + "/s.mkv"), "h264,aac");
    EXPECT_GT(std::atoi(mediainfo("General;%Duration%", folder + "/s.mkv").c_str()), 0);
    EXPECT_TRUE(discoverer_accepts(folder + "/s.mkv"));
}

TEST(DezadiSignals, TerminateAndHangupBehaveLikeAnInterrupt)
{
    for ( int sig : {SIGTERM, SIGHUP} )
    {
        std::string folder = fresh_folder("sigterm");
        Child c = start_on_terminal(endless_copy("t.mkv"), folder);
        ASSERT_TRUE(read_until(c, "time=00:00:0", 30)) << c.output;
        kill(c.pid, sig);
        EXPECT_EQ(wait_status(c, 60), 255) << sig << c.output;
        EXPECT_NE(c.output.find("Exiting normally, received signal 15."), std::string::npos)
            << c.output;
        close(c.terminal);
        EXPECT_EQ(sondar_codecs(folder + "/t.mkv"), "h264,aac");
    }
}

// A run stopped by an interrupt finishes its file, but that file does not take the place of
// one that was there: the old file stays byte for byte. The quit key ends a run that succeeds
// (status 0), whose file replaces the old one. The overwrite question is answered on the
// terminal.
TEST(DezadiSignals, AnInterruptedRunLeavesTheFileThatWasThereAndTheQuitKeyReplacesIt)
{
    struct Case
    {
        const char* file;
        bool interrupt;
        int status;
    };
    const Case cases[] = {{"old.mkv", true, 255},
                          {"old.mp4", true, 255},
                          {"old.mkv", false, 0},
                          {"old.mp4", false, 0}};
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.file) + (c.interrupt ? " interrupted" : " quit"));
        std::string folder = fresh_folder("keep");
        Result made =
            dezadi({"-f", "lavfi", "-i", "testsrc=d=1:s=96x64", "-c:v", "mpeg4", c.file}, folder);
        ASSERT_EQ(made.status, 0) << made.err;
        std::string before = kelvane::test::slurp(folder + "/" + c.file);
        std::vector<std::string> args = endless_copy(c.file);
        if ( std::string(c.file).find(".mp4") != std::string::npos )
            args.insert(args.end() - 1, {"-movflags", "faststart"});
        Child child = start_on_terminal(args, folder);
        ASSERT_TRUE(read_until(child, "Overwrite? [y/N] ", 30)) << child.output;
        ASSERT_EQ(write(child.terminal, "y\n", 2), 2);
        ASSERT_TRUE(read_until(child, "time=00:00:0", 30)) << child.output;
        if ( c.interrupt )
            kill(child.pid, SIGINT);
        else
            ASSERT_EQ(write(child.terminal, "q", 1), 1);
        EXPECT_EQ(wait_status(child, 60), c.status) << child.output;
        close(child.terminal);
        std::string after = kelvane::test::slurp(folder + "/" + c.file);
        if ( c.interrupt )
        {
            EXPECT_TRUE(after == before);
            EXPECT_NE(child.output.find("Kept " + std::string(c.file) + " as it was"),
                      std::string::npos)
                << child.output;
        }
        else
        {
            EXPECT_FALSE(after == before);
            EXPECT_EQ(sondar_codecs(folder + "/" + c.file), "h264,aac");
        }
        EXPECT_EQ(run_shell("ls -A", folder).out, std::string(c.file) + "\n");
    }
}

TEST(DezadiSignals, FourSignalsEndAStuckRunAtOnceWithStatus123)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer runs a signal handler only once the thread leaves the blocking call, so
    // in its build the stuck read outlasts the signals.
    GTEST_SKIP() << "signal handlers wait for the blocked read under ThreadSanitizer";
#endif
    // The input pipe never delivers anything, so reading it blocks in the kernel. The
    // signals start once the program (under its time limit) waits in that read, and each one
    // goes once the last has been taken: two pending at once would count as one.
    std::string folder = fresh_folder("hard");
    std::string command =
        "mkfifo in.ts; (exec sleep 60 > in.ts) & writer=$!; " + dezadi_command() +
        " -hide_banner -loglevel debug -f mpegts -i in.ts -c copy h.ts 2>err.txt & pid=$!; "
        "for i in $(seq 3000); do read -r child _ </proc/$pid/task/$pid/children; "
        "[ -n \"$child\" ] && grep -q pipe /proc/$child/wchan 2>/dev/null && break; sleep 0.01; "
        "done; "
        "pending() { awk '/^(Shd|Sig)Pnd:/ && $2 !~ /^0+$/ { p = 1 } END { exit !p }' "
        "/proc/$child/status 2>/dev/null; }; "
        "for i in 1 2 3 4; do kill -INT $child; n=0; while [ $n -lt 3000 ] && pending; do "
        "sleep 0.01; n=$((n + 1)); done; done; wait $pid; echo status=$?; "
        "kill $writer; grep -a 'hard exiting' err.txt";
    Result r = run_shell(command, folder);
    EXPECT_TRUE(contains(r.out, "status=123\n")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "Received > 3 system signals, hard exiting\n")) << r.out << r.err;
}

// Without keyboard interaction as well: the first interrupt (and a second right after it)
// stops reading and finishes the MP4, whose index then gives its duration.
TEST(DezadiSignals, InterruptDuringAnMp4TranscodeLeavesAPlayableFile)
{
    for ( int signals : {1, 2} )
    {
        std::string folder = fresh_folder("sigmp4");
        std::string kills;
        for ( int i = 0; i < signals; i++ )
            kills += "kill -INT $pid; ";
        Result r = run_shell(
            dezadi_command() +
                " -hide_banner -nostdin -re -f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i "
                "sine=frequency=440 -c:v libx264 -preset ultrafast -c:a aac o.mp4 2>err.txt & "
                "pid=$!; for i in $(seq 300); do grep -q 'time=00:00:01' err.txt && break; sleep "
                "0.05; done; " +
                kills + "wait $pid; echo status=$?",
            folder);
        EXPECT_TRUE(contains(r.out, "status=255\n")) << signals << r.out << r.err;
        // The duration is that of the frames the final report counts, at 25 per second.
        std::ifstream err(folder + "/err.txt", std::ios::binary);
        std::string log((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        size_t last = log.rfind("frame=");
        ASSERT_NE(last, std::string::npos) << log;
        int frames = std::atoi(log.c_str() + last + 6);
        EXPECT_GT(frames, 20) << signals;
        std::string out = folder + "/o.mp4";
        int ms = std::atoi(mediainfo("Video;%Duration%", out).c_str());
        EXPECT_GE(ms, frames * 40 - 80) << signals;
        EXPECT_LE(ms, frames * 40 + 80) << signals;
        EXPECT_GE(std::atoi(mediainfo("General;%Duration%", out).c_str()), ms) << signals;
        EXPECT_EQ(mediainfo("Video;%FrameCount%", out), std::to_string(frames)) << signals;
        EXPECT_TRUE(discoverer_accepts(out)) << signals;
    }
}

// A frame rate conversion that makes a million frames of every input frame stops at the
// first interrupt as well: the frames already queued for it would keep it busy for minutes.
TEST(DezadiSignals, OneInterruptStopsAGraphThatMultipliesItsFrames)
{
    std::string folder = fresh_folder("sigrate");
    Result r = run_shell(dezadi_command() +
                             " -hide_banner -nostdin -f lavfi -i testsrc2=size=64x48:rate=1 -r "
                             "1000000 -fps_mode cfr -f null - 2>err.txt & pid=$!; "
                             "for i in $(seq 600); do grep -q 'frame=' err.txt && break; "
                             "sleep 0.05; done; kill -INT $pid; wait $pid; echo status=$?",
                         folder);
    EXPECT_TRUE(contains(r.out, "status=255\n")) << r.out << r.err;
    std::string log = run_shell("cat err.txt", folder).out;
    EXPECT_TRUE(contains(log, "Exiting normally, received signal 2.")) << log;
}

// The filter command key reads a line from standard input; a pipe that ends after the key
// ends the entry, and a signal during the entry stops the run.
TEST(DezadiConsoleKeys, CommandEntryEndsWithTheInputAndGivesWayToSignals)
{
    std::string folder = fresh_folder("ckey");
    std::string run = dezadi_command() + " -hide_banner -re ";
    std::string copy = " -i " + quote(media("av.mkv")) + " -c:v ffv1 -an ";
    Result ended = run_shell("printf c | " + run + copy + "e.mkv; echo status=$?", folder);
    EXPECT_TRUE(contains(ended.out, "status=0\n")) << ended.out << ended.err;
    EXPECT_TRUE(contains(ended.err, "Enter command:")) << ended.err;
    EXPECT_EQ(sondar_codecs(folder + "/e.mkv"), "ffv1");
    Result stopped = run_shell("mkfifo keys; (printf c; exec sleep 20) > keys & writer=$!; " + run +
                                   "-stream_loop -1" + copy +
                                   "s.mkv <keys 2>err.txt & pid=$!; "
                                   "for i in $(seq 300); do grep -q 'Enter command' err.txt && "
                                   "break; sleep 0.05; done; "
                                   "kill -TERM $pid; wait $pid; echo status=$?; kill $writer",
                               folder);
    EXPECT_TRUE(contains(stopped.out, "status=255\n")) << stopped.out << stopped.err;
}

TEST(DezadiSignals, ClosedOutputPipeEndsTheRunWithoutHanging)
{
    std::string folder = fresh_folder("pipe");
    Result r =
        run_shell(dezadi_command() + " -hide_banner -stream_loop 20 -i " + quote(media("av.mkv")) +
                      " -c copy -f mpegts - </dev/null | head -c 1000 >/dev/null",
                  folder);
    EXPECT_TRUE(contains(r.err, "Broken pipe")) << r.err;
}

} // namespace
