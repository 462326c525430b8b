/*
 * Runs the built program in private folders and makes the inputs it is given. A Sandbox supplies
 * the environment and working folder; run and run_all collect exit codes and output through
 * QProcess, while run_measured goes through a small runner process that reports peak memory and
 * processor time over a pipe. The remaining functions produce SVG, Lottie and native documents
 * whose size or nesting the caller chooses, plus a small plugin. Results are deterministic: shapes
 * are placed by arithmetic on their index, not at random.
 */
#include "cli_fixture.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QStandardPaths>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"

namespace kelvane::gui::test {

QString program_path()
{
    // KV_BINARY_DIR has to be a string literal set by the build, since it is joined to the rest of
    // the path at compile time.
    return QStringLiteral(KV_BINARY_DIR "/bin/kelvane");
}

QString taskset_path()
{
    // Searched for once per process. An empty path means the tool is not installed, which
    // cores_arguments answers with an empty list.
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    return path;
}

QStringList one_core_arguments()
{
    return cores_arguments(1);
}

// Arguments for taskset that hold the program to the first `count` processors this process may
// use. With 2, 3 and 6 allowed and a count of 2 they are "-c", "2,3" and the program's path, after
// which the caller appends the program's own arguments. When fewer are allowed, those are used. An
// empty list means no pinning is possible, and it does not name the program either.
QStringList cores_arguments(int count)
{
    cpu_set_t set;
    // The processors come from this process's own mask rather than from 0 upwards, since a
    // container or an outer taskset may forbid the low numbers and taskset would then fail.
    if ( taskset_path().isEmpty() || sched_getaffinity(0, sizeof(set), &set) != 0 )
        return {};
    QStringList cpus;
    for ( int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < count; cpu++ )
        if ( CPU_ISSET(cpu, &set) )
            cpus.push_back(QString::number(cpu));
    if ( cpus.isEmpty() )
        return {};
    return {QStringLiteral("-c"), cpus.join(u','), program_path()};
}

Sandbox::Sandbox()
{
    for ( const char* sub : {"home", "config", "data", "runtime"} )
        QDir(dir.path()).mkpath(sub);
    // The runtime folder is meant to be open to its owner alone, and Qt complains about one with
    // wider permissions, which would add lines to the standard error that tests read.
    QFile::setPermissions(path("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Later steps win: the sandbox's folders replace the system's, extra_environment replaces both,
// and removed_environment is applied last. A name in both extra and removed is therefore absent,
// and a test can name another Qt platform through extra_environment.
QProcessEnvironment Sandbox::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", path("home"));
    env.insert("XDG_CONFIG_HOME", path("config"));
    env.insert("XDG_DATA_HOME", path("data"));
    env.insert("XDG_RUNTIME_DIR", path("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for ( auto it = extra_environment.begin(); it != extra_environment.end(); ++it )
        env.insert(it.key(), it.value());
    for ( const QString& name : removed_environment )
        env.remove(name);
    return env;
}

namespace {

/// The processor time a process has used so far, in clock ticks; -1 once it is gone.
long processor_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if ( !std::getline(stat, text) )
        return -1;
    // The fields after the command name, which may hold spaces, start past its ')'.
    std::size_t end = text.rfind(')');
    if ( end == std::string::npos )
        return -1;
    // Stepping two past the ')' skips the blank as well, so for "42 (my app) S 1 ..." the first
    // field read is the state "S". The search for ')' runs from the end because the name may hold
    // one itself.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long utime = 0, stime = 0;
    // State is field 3, utime field 14 and stime field 15.
    for ( int i = 3; i <= 15 && fields >> field; i++ )
    {
        if ( i == 14 )
            utime = std::stol(field);
        else if ( i == 15 )
            stime = std::stol(field);
    }
    // User and kernel time together. The time of children already waited for stands in later
    // fields and is not counted.
    return utime + stime;
}

/// Whether the process has ended: gone, or a zombie not yet waited for.
bool has_ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if ( !std::getline(stat, text) )
        return true;
    // A zombie keeps its stat line until its parent waits for it, so a readable file alone does
    // not show that the process is running.
    const std::size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() || text[end + 2] == 'Z' ||
           text[end + 2] == 'X';
}

/// Waits until the process has used no processor time for a second (true), or has ended or
/// run for ten minutes (false).
bool wait_until_idle(pid_t pid)
{
    using namespace std::chrono;
    // The steady clock keeps the limit at ten minutes even when the system's time is changed
    // meanwhile.
    const auto give_up = steady_clock::now() + minutes(10);
    // Two ticks a poll (a twelfth of a core) is the event loop's timers, not work.
    const long noise = std::max(2L, sysconf(_SC_CLK_TCK) / 50);
    long last = processor_ticks(pid);
    int quiet_polls = 0;
    // A pause before the program has done anything (starting up, waiting on a service) is
    // not the end of its work.
    bool worked = false;
    while ( steady_clock::now() < give_up )
    {
        std::this_thread::sleep_for(milliseconds(250));
        // Tested before the ticks are compared: a zombie's count no longer grows, so a program
        // that crashed would otherwise pass for an idle one.
        if ( has_ended(pid) )
            return false;
        const long now = processor_ticks(pid);
        if ( now < 0 )
            return false;
        // With 100 ticks a second noise is 2, so going from 500 to 502 within a poll is quiet and
        // going to 503 is work.
        const bool quiet = now - last <= noise;
        worked = worked || !quiet;
        // Quiet polls count only once some work has been seen, and one busy poll starts the count
        // again. Four in a row at 250 ms each make up the second of idleness.
        quiet_polls = quiet && worked ? quiet_polls + 1 : 0;
        last = now;
        if ( quiet_polls >= 4 )
            return true;
    }
    return false;
}

/// Reads one line (without its end) from descriptor, a byte at a time: what follows it is not
/// taken. False at the end of the data or on an error.
bool read_line(int descriptor, std::string& line)
{
    line.clear();
    for ( char c = 0;; )
    {
        // A larger read could swallow the start of the next line, which run_measured fetches with
        // a separate call on the same pipe.
        const ssize_t got = read(descriptor, &c, 1);
        // A signal that arrives while the read is waiting is no error; the read is simply tried
        // again.
        if ( got < 0 && errno == EINTR )
            continue;
        if ( got <= 0 )
            return false;
        if ( c == '\n' )
            return true;
        line.push_back(c);
    }
}

} // namespace

namespace {
// One value per thread, so threads that measure at the same time do not overwrite each other's
// figure. It has to be read on the thread that made the run.
thread_local double last_processor_seconds = 0;
} // namespace

// Zero before the first measured run. A run that fails before its report is complete leaves the
// former value in place, so the result of run_measured should be looked at first.
double last_run_processor_seconds()
{
    return last_processor_seconds;
}

// Returns the program's peak memory in KiB, or -1 on failure. The runner writes two lines to the
// pipe: "pid N" once the program is started, and "ended" with the wait status, the peak and the
// microseconds of processor time. With until_idle the program is stopped when it has gone quiet,
// otherwise it runs to its end. may_fail accepts a non-zero exit code, but not an end by a signal.
long run_measured(const Sandbox& box, const QStringList& arguments, const QString& program,
                  bool until_idle, bool may_fail)
{
    // The program runs under a process of its own that holds almost nothing when it starts the
    // program: a program spawned straight from here would start with this process's peak.
    std::vector<QByteArray> words{QByteArrayLiteral(KV_MEASURED_RUN),
                                  (program.isEmpty() ? program_path() : program).toUtf8()};
    for ( const QString& argument : arguments )
        words.push_back(argument.toUtf8());
    std::vector<QByteArray> env;
    for ( const QString& entry : box.environment().toStringList() )
        env.push_back(entry.toUtf8());
    // These arrays hold pointers into words and env, so both vectors must be complete before this
    // point and stay untouched until the spawn is over.
    std::vector<char*> argv, envp;
    for ( auto& word : words )
        argv.push_back(word.data());
    // posix_spawn finds the end of both lists by a null pointer.
    argv.push_back(nullptr);
    for ( auto& entry : env )
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int report[2];
    // Close-on-exec keeps both ends of the pipe out of the runner, and out of other processes this
    // one may start meanwhile. The copy made on descriptor 3 below does not inherit the flag, so
    // that one reaches the runner.
    if ( pipe2(report, O_CLOEXEC) != 0 )
        return -1;
    // The program's messages would break up the table of results; what is measured comes on
    // descriptor 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    // The child starts in this process's current folder, so the folder is changed around the spawn
    // and put back after it. It belongs to the whole process: other threads must not use relative
    // paths meanwhile, and a relative path to the runner would be looked up inside the sandbox.
    QString old = QDir::currentPath();
    QDir::setCurrent(box.dir.path());
    pid_t runner = 0;
    int spawned = posix_spawn(&runner, argv[0], &actions, nullptr, argv.data(), envp.data());
    QDir::setCurrent(old);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the writing end has to go before the first read: while it is open, a runner that
    // died without a word would never give an end of data and read_line would wait forever.
    close(report[1]);
    // posix_spawn returns the error number itself, not -1, so anything but zero is a failure. No
    // child exists then and there is nothing to wait for.
    if ( spawned != 0 )
    {
        close(report[0]);
        return -1;
    }
    std::string started, ended;
    bool idle = false;
    int pid = 0;
    // The order of the conditions matters: the first line is read even when until_idle is false,
    // so that the next read_line finds the "ended" line and not the "pid" one.
    if ( read_line(report[0], started) && std::sscanf(started.c_str(), "pid %d", &pid) == 1 &&
         until_idle )
    {
        idle = wait_until_idle(pid_t(pid));
        // The runner ends the program; its own child, its id cannot have been taken again.
        kill(runner, SIGTERM);
    }
    // Blocks until the runner reports the end of the program. After a wait for idleness that end
    // was brought about by the signal above, which is sent even when the wait gave up.
    const bool told = read_line(report[0], ended);
    close(report[0]);
    int runner_status = 0;
    // waitpid stands first so that the runner is reaped even when its second line never came;
    // otherwise it would remain as a zombie.
    if ( waitpid(runner, &runner_status, 0) != runner || !told )
        return -1;
    int status = 0;
    long peak_kib = 0;
    long long processor_us = 0;
    // For example "ended 0 51200 1250000" is a clean exit with a peak of 51200 KiB and 1.25
    // seconds of processor time. The status is the raw one from wait, so an exit code of 1 arrives
    // as 256 and has to go through the macros below.
    if ( std::sscanf(ended.c_str(), "ended %d %ld %lld", &status, &peak_kib, &processor_us) != 3 )
        return -1;
    // Stored before the outcome is judged, so the time is also available for a run that ended
    // badly and returns -1.
    last_processor_seconds = double(processor_us) / 1e6;
    // A program stopped for being idle was ended by a signal, so its status says nothing there and
    // only the result of the wait counts.
    const bool ended_well =
        until_idle ? idle : WIFEXITED(status) && (WEXITSTATUS(status) == 0 || may_fail);
    return ended_well ? peak_kib : -1;
}

// Writes `count` red squares in rows of a thousand, one unit apart, so neighbours in a row
// overlap. Number 999 is at x 1003, y 4, and number 1000 starts the next row at x 4, y 14. The
// page is square and cuts off whatever lies beyond its side.
void write_plain_rectangles_svg(const QString& path, int count, int page)
{
    QFile svg(path);
    svg.open(QIODevice::WriteOnly);
    svg.write(
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\">\n")
            .arg(page)
            .toUtf8());
    for ( int i = 0; i < count; i++ )
        svg.write(
            QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"8\" height=\"8\" fill=\"red\"/>\n")
                .arg(i % 1000 + 4)
                .arg(i / 1000 * 10 + 4)
                .toUtf8());
    svg.write("</svg>\n");
}

namespace {

// One square of a mask, in units of the 200 x 200 view box. The colour is only pointed to, so it
// must be a literal or otherwise outlive the call that reads it.
struct Square
{
    int x;
    int y;
    int side;
    const char* colour;
};

/// A 200 x 200 page, drawn `pixels` pixels a side, painted green through a luminance mask of
/// a white page and, over it, `shapes` squares: the i-th of the side, at the place and in
/// the colour square gives.
QByteArray masked_page_svg(int shapes, const std::function<Square(int)>& square, int pixels = 200)
{
    // Only width and height follow `pixels`; the view box stays at 200, so 400 pixels draw the
    // same picture at two pixels a unit. The white rectangle comes first in the mask and lets the
    // whole page through until the squares darken it.
    QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                    "height=\"%1\" viewBox=\"0 0 200 200\">")
                         .arg(pixels)
                         .toUtf8() +
                     "<mask id=\"m\"><rect width=\"200\" height=\"200\" fill=\"white\"/>";
    for ( int i = 0; i < shapes; i++ )
    {
        const Square shape = square(i);
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" fill=\"%4\"/>")
                   .arg(shape.x)
                   .arg(shape.y)
                   .arg(shape.side)
                   .arg(QLatin1String(shape.colour))
                   .toUtf8();
    }
    return svg + "</mask><rect width=\"200\" height=\"200\" fill=\"green\" mask=\"url(#m)\"/>"
                 "</svg>\n";
}

} // namespace

// Black squares cut holes and each fifth one is a mid grey that lets part of the green through:
// number 4 is grey, at x 148, y 22. A side of 7 at 189 or less stays on the page. Both steps
// repeat after 190, a multiple of five, so later squares fall exactly on earlier ones in the same
// colour.
QByteArray luminance_mask_svg(int shapes)
{
    return masked_page_svg(shapes, [](int i) {
        return Square{i * 37 % 190, i * 53 % 190, 7, i % 5 == 4 ? "#808080" : "black"};
    });
}

// The two different moduli make places repeat only after 188 x 181 squares, so large counts
// overlap in many different ways instead of coinciding. Number 5 lies at x 185, y 84 in the second
// grey. The largest corner, 187 + 12, is still on the page.
QByteArray overlapping_greys_svg(int shapes, int pixels)
{
    return masked_page_svg(
        shapes,
        [](int i) {
            // The array ends with the call, but the Square keeps a pointer to the literal, which
            // does not.
            const char* greys[] = {"#202020", "#606060", "#a0a0a0", "#e0e0e0"};
            return Square{i * 37 % 188, i * 53 % 181, 12, greys[i % 4]};
        },
        pixels);
}

// A one-frame Lottie animation of 200 x 200 with a single red layer under `masks` masks of the
// given mode. Mode 'i' (intersect) gets large squares that all hold the middle of the page's upper
// part, so something remains visible however many there are; other modes get small scattered
// squares. `notched` has an effect only with 'i'.
QByteArray masked_lottie(int masks, char mode, bool notched)
{
    // A Lottie property without animation: "a" is 0 and "k" holds the value itself.
    auto fixed = [](const QJsonValue& value) { return QJsonObject{{"a", 0}, {"k", value}}; };
    // The tangent lists "i" and "o" need one entry per point. Zero tangents make the edges
    // straight.
    auto polygon = [&](const QJsonArray& points) {
        QJsonArray none;
        for ( qsizetype k = 0; k < points.size(); k++ )
            none.append(QJsonArray{0, 0});
        return fixed(QJsonObject{{"c", true}, {"i", none}, {"o", none}, {"v", points}});
    };
    auto square = [&](double x, double y, double side) {
        return polygon(QJsonArray{QJsonArray{x, y}, QJsonArray{x + side, y},
                                  QJsonArray{x + side, y + side}, QJsonArray{x, y + side}});
    };
    // The notch is a fifth point between the two lower corners, so the bottom edge is drawn up to
    // it and the outline is no longer convex.
    auto notched_square = [&](double x, double y, double side, const QPointF& notch) {
        return polygon(QJsonArray{QJsonArray{x, y}, QJsonArray{x + side, y},
                                  QJsonArray{x + side, y + side}, QJsonArray{notch.x(), notch.y()},
                                  QJsonArray{x, y + side}});
    };
    QJsonArray list;
    for ( int i = 0; i < masks; i++ )
    {
        // Runs from 0 to 19, so the large squares shrink from a side of 200 to one of 162. The
        // first notch is at x 60.5, y 120, above a bottom edge at 200, and moves 8 units right
        // with each mask until it starts over after eleven.
        const int margin = i % 20;
        // The half unit in x puts upright edges in the middle of a pixel at the document's own
        // size, so they come out partly covered instead of sharp.
        list.append(QJsonObject{
            {"mode", QString(QChar(mode))},
            {"inv", false},
            {"o", fixed(100)},
            {"pt", mode != 'i' ? square(i * 37 % 190 + 0.5, i * 53 % 190, 7)
                   : notched   ? notched_square(margin + 0.5, margin, 200 - 2 * margin,
                                                {100.5 + (i % 11 - 5) * 8, 120.0 + margin})
                               : square(margin + 0.5, margin, 200 - 2 * margin)}});
    }
    // Changes nothing: scale and opacity are percentages in Lottie, so 100 is the neutral value.
    const QJsonObject transform{{"p", fixed(QJsonArray{0, 0})},
                                {"a", fixed(QJsonArray{0, 0})},
                                {"s", fixed(QJsonArray{100, 100})},
                                {"r", fixed(0)},
                                {"o", fixed(100)}};
    // Type 1 is a layer of one solid colour, here as large as the page. "op" is the first frame no
    // longer shown, so only frame 0 exists.
    const QJsonObject layer{{"ty", 1},
                            {"ind", 1},
                            {"ip", 0},
                            {"op", 1},
                            {"st", 0},
                            {"sw", 200},
                            {"sh", 200},
                            {"sc", "#ff0000"},
                            {"ks", transform},
                            {"hasMask", true},
                            {"masksProperties", list}};
    const QJsonObject animation{{"v", "5.7.0"},
                                {"fr", 30},
                                {"ip", 0},
                                {"op", 1},
                                {"w", 200},
                                {"h", 200},
                                {"layers", QJsonArray{layer}}};
    return QJsonDocument(animation).toJson(QJsonDocument::Compact);
}

// Repeats the words and cuts them to exactly `characters`, in mid-word if need be. Bytes and
// characters agree because the text is plain ASCII. The attributes go into the text tag as they
// are, after a blank. Long texts run past the right edge of the 400 unit page.
QByteArray long_text_svg(int characters, const QByteArray& attributes)
{
    const QByteArray words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    QByteArray text;
    while ( text.size() < characters )
        text += words;
    text.truncate(characters);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\">"
           "<text x=\"4\" y=\"60\" font-family=\"DejaVu Sans\" font-size=\"20\" " +
           attributes + ">" + text + "</text></svg>\n";
}

namespace {

/// The result of a started process; -1 as exit code when it did not start, was ended by a
/// signal or hung, with the reason after whatever it wrote on standard error.
RunResult finish(QProcess& process)
{
    // The exit code is set only after a normal exit; the other outcomes leave the value a new
    // RunResult has and are told apart by the reason.
    RunResult result;
    // QProcess goes on reading both streams while it waits, so a program that writes more than a
    // pipe holds is not stuck.
    const bool finished = process.waitForFinished(300000);
    QString reason;
    if ( !finished && process.state() == QProcess::NotRunning )
        reason = QStringLiteral("did not start: ") + process.errorString();
    else if ( !finished )
        reason = QStringLiteral("still running after 300 s");
    if ( !finished )
    {
        // The second wait lets the killed process be reaped and its last output arrive before the
        // streams are read below.
        process.kill();
        process.waitForFinished();
    }
    else if ( process.exitStatus() == QProcess::NormalExit )
        result.exit_code = process.exitCode();
    else
        // Qt keeps the signal's number as the exit code of a process a signal ended.
        reason = QStringLiteral("ended by signal %1").arg(process.exitCode());
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    if ( !reason.isEmpty() )
        result.err += QStringLiteral("\n[") + reason + QStringLiteral("]");
    return result;
}

} // namespace

RunResult Sandbox::run(const QStringList& arguments) const
{
    // An empty program name stands for the built program.
    return run_all({{{}, arguments}}, 1).front();
}

// Runs the commands with no more than at_once under way and returns the results in the order of
// the commands. at_once must be 1 or more, since with 0 the loop would wait for a process not yet
// made.
std::vector<RunResult> Sandbox::run_all(const std::vector<Command>& commands, int at_once) const
{
    std::vector<RunResult> results(commands.size());
    std::vector<std::unique_ptr<QProcess>> running(commands.size());
    std::size_t next_to_finish = 0;
    for ( std::size_t i = 0; i < commands.size(); ++i )
    {
        // Waits for the oldest process, not for whichever ends first. With at_once 2, command 2
        // starts only when command 0 is over, even if command 1 ended earlier.
        if ( i >= next_to_finish + std::size_t(at_once) )
        {
            results[next_to_finish] = finish(*running[next_to_finish]);
            running[next_to_finish++].reset();
        }
        auto& process = running[i];
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setWorkingDirectory(dir.path());
        if ( address_space_limit > 0 )
        {
            // Set in the child between fork and exec: only calls safe there.
            const rlim_t limit = rlim_t(address_space_limit);
            // The limit is copied into the function and survives exec, so it binds the program
            // itself. Soft and hard limit are equal, which keeps an ordinary process from raising
            // it again.
            process->setChildProcessModifier([limit] {
                const rlimit bound{limit, limit};
                setrlimit(RLIMIT_AS, &bound);
            });
        }
        const QString& program = commands[i].program;
        process->start(program.isEmpty() ? program_path() : program, commands[i].arguments);
    }
    for ( ; next_to_finish < commands.size(); ++next_to_finish )
        results[next_to_finish] = finish(*running[next_to_finish]);
    return results;
}

namespace {

// The list takes over the new object, so the returned pointer must not be deleted and is good only
// while the document lives. The cast relies on insert returning the very object it was given.
template <class T>
T* add(model::Document& document, model::ObjectListProperty<model::ShapeElement>& list)
{
    return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
}

// The layer lasts at least 60 frames, so the key frames the callers put at 60 lie within it even
// when the composition is shorter: a last frame of 10 gives 60, one of 180 stays 180.
model::Layer* add_layer(model::Document& document, model::Composition* comp, float last_frame)
{
    auto layer = add<model::Layer>(document, comp->shapes);
    layer->animation->last_frame.set(std::max(last_frame, 60.f));
    return layer;
}

model::Composition* add_comp(model::Document& document, int width, int height, float last_frame)
{
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(width);
    comp->height.set(height);
    comp->animation->last_frame.set(last_frame);
    return comp;
}

} // namespace

// Two layers tell by colour what was drawn: a blue one that fills the page but has rendering
// switched off, and a red bar that moves. Blue in an output means the switch was ignored, and the
// bar's place tells the frame.
void Sandbox::write_document(const QString& name, int width, int height, float last_frame) const
{
    model::Document document;
    model::Composition* comp = add_comp(document, width, height, last_frame);

    // A fill paints the shapes listed after it.
    model::Layer* hidden = add_layer(document, comp, last_frame);
    hidden->render.set(false);
    add<model::Fill>(document, hidden->shapes)->color.set(QColor(0, 0, 255));
    auto cover = add<model::Rect>(document, hidden->shapes);
    // A rectangle's position is its centre, so half the page's size with the full size covers the
    // page.
    cover->position.set(QPointF(width / 2., height / 2.));
    cover->size.set(QSizeF(width, height));

    model::Layer* shown = add_layer(document, comp, last_frame);
    add<model::Fill>(document, shown->shapes)->color.set(QColor(255, 0, 0));
    auto rect = add<model::Rect>(document, shown->shapes);
    rect->size.set(QSizeF(8, height));
    // The bar is 8 wide, so it touches the left edge at frame 0 and the right edge at frame 60. On
    // a page 100 wide its centre goes from 4 to 96.
    rect->position.set_keyframe(0, QPointF(4, height / 2.));
    rect->position.set_keyframe(60, QPointF(width - 4, height / 2.));

    // The lookup is by slug, so the registry of the test's own process must have the native format
    // registered before a document is written.
    auto format = io::IoRegistry::instance().from_slug("kelvane");
    io::save_file(format, path(name), comp, {});
}

// Writes a document with two animated texts in one blue fill: two lines that move down the page,
// and one that slides along a curve. Sizes and places are fractions of the page, so the picture
// keeps its proportions at other sizes.
void Sandbox::write_text_document(const QString& name, int width, int height,
                                  float last_frame) const
{
    model::Document document;
    model::Composition* comp = add_comp(document, width, height, last_frame);
    model::Layer* layer = add_layer(document, comp, last_frame);
    add<model::Fill>(document, layer->shapes)->color.set(QColor(20, 40, 160));

    auto lines = add<model::TextShape>(document, layer->shapes);
    lines->text.set(QStringLiteral("Frames\non workers"));
    lines->font->size.set(float(height) / 6);
    lines->position.set_keyframe(0, QPointF(width / 10., height / 5.));
    lines->position.set_keyframe(60, QPointF(width / 10., height / 2.));

    // The middle point has level tangents of a quarter of the width on either side, so the curve
    // passes smoothly over it. The end points are given none.
    math::bezier::Bezier curve;
    curve.add_point(QPointF(0, height * 0.8));
    curve.add_point(QPointF(width / 2., height * 0.6), QPointF(-width / 4., 0),
                    QPointF(width / 4., 0));
    curve.add_point(QPointF(width, height * 0.9));
    auto followed = add<model::Path>(document, layer->shapes);
    followed->shape.set(curve);
    auto along = add<model::TextShape>(document, layer->shapes);
    along->text.set(QStringLiteral("along a curve"));
    along->font->size.set(float(height) / 8);
    // The text refers to the path object, so the path has to be in the document first.
    along->path.set(followed);
    // The starting point moves by half the page's width in 60 frames, so the letters are placed
    // anew on the curve from frame to frame.
    along->path_offset.set_keyframe(0, 0.f);
    along->path_offset.set_keyframe(60, float(width) / 2);

    auto format = io::IoRegistry::instance().from_slug("kelvane");
    io::save_file(format, path(name), comp, {});
}

// Each mask's square is itself masked by the mask before it: with depth 3, m1 uses m0, m2 uses m1
// and the red square uses m2. All of them are white and cover the page, so a correct drawing is a
// plain red square at any depth. The depth must be at least 1, as m0 is written regardless.
QByteArray nested_masks(int depth, int side)
{
    const QByteArray square = "<rect width=\"" + QByteArray::number(side) + "\" height=\"" +
                              QByteArray::number(side) + "\" ";
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" +
                     QByteArray::number(side) + R"(" height=")" + QByteArray::number(side) +
                     R"("><mask id="m0">)" + square + R"(fill="white"/></mask>)";
    for ( int i = 1; i < depth; i++ )
        svg += "<mask id=\"m" + QByteArray::number(i) + "\">" + square +
               "fill=\"white\" mask=\"url(#m" + QByteArray::number(i - 1) + ")\"/></mask>";
    return svg + square + "fill=\"red\" mask=\"url(#m" + QByteArray::number(depth - 1) +
           ")\"/></svg>";
}

// Puts a red square inside `depth` groups. `open` must leave exactly one <g> open, because one
// closing tag is written per level, and `extra` must be complete in itself. Depth 2 gives open,
// extra, open, extra, square and two closing tags; depth 0 gives the bare square.
QByteArray nested_groups(int depth, int side, const QByteArray& open, const QByteArray& defs,
                         const QByteArray& extra)
{
    const QByteArray square = "<rect width=\"" + QByteArray::number(side) + "\" height=\"" +
                              QByteArray::number(side) + "\" fill=\"red\"/>";
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + QByteArray::number(side) +
           R"(" height=")" + QByteArray::number(side) + R"(">)" + defs +
           (open + extra).repeated(depth) + square + QByteArray("</g>").repeated(depth) + "</svg>";
}

// Makes the parent folders, replaces an existing file and returns whether it could be opened and
// took all the bytes.
bool write_text_file(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Moves the animation's layers into an asset and shows that through one layer scaled down, on a
// page smaller by `reduction`. A 200 x 200 animation reduced by 4 becomes 50 x 50 with a scale of
// 25 percent. The page size is rounded down, so 200 by 3 gives 66. The reduction must not be zero.
QByteArray in_small_cells(const QByteArray& lottie, int reduction)
{
    QJsonObject animation = QJsonDocument::fromJson(lottie).object();
    const int width = animation["w"].toInt(), height = animation["h"].toInt();
    // Existing assets are kept because the moved layers may refer to them. None of them may
    // already have the id "cell".
    QJsonArray assets = animation["assets"].toArray();
    // The layers have to be copied here, before "layers" is replaced below; afterwards the cell
    // would contain the layer that shows it.
    assets.append(QJsonObject{{"id", "cell"}, {"layers", animation["layers"]}});
    auto fixed = [](const QJsonValue& value) { return QJsonObject{{"a", 0}, {"k", value}}; };
    const double scale = 100.0 / reduction;
    const QJsonObject transform{{"p", fixed(QJsonArray{0, 0})},
                                {"a", fixed(QJsonArray{0, 0})},
                                {"s", fixed(QJsonArray{scale, scale})},
                                {"r", fixed(0)},
                                {"o", fixed(100)}};
    // Type 0 shows an asset's layers. Its width and height are the original ones, since they apply
    // before the scale and a smaller box would cut the content.
    const QJsonObject layer{{"ty", 0},
                            {"ind", 1},
                            {"refId", "cell"},
                            {"w", width},
                            {"h", height},
                            {"ip", animation["ip"]},
                            {"op", animation["op"]},
                            {"st", 0},
                            {"ks", transform}};
    animation["assets"] = assets;
    animation["layers"] = QJsonArray{layer};
    animation["w"] = width / reduction;
    animation["h"] = height / reduction;
    return QJsonDocument(animation).toJson(QJsonDocument::Compact);
}

// Sets up a sandbox in which the program can open in.boxes through a Python plugin: the plugin's
// description, its script, the setting that enables it and the input itself.
void write_boxes_plugin(const Sandbox& box)
{
    // "data" is what the sandbox gives as XDG_DATA_HOME; the two folders below it are the
    // organisation and application names that Qt adds.
    const QString root = box.path("data/kelvane/kelvane/");
    write_text_file(root + "plugins/boxes/plugin.json", R"({
        "version": 1, "engine": "python", "name": "Boxes", "author": "Test",
        "services": [{"type": "format", "slug": "boxes", "name": "Boxes", "extensions": ["boxes"],
                      "open": {"module": "boxes", "function": "open_boxes"}}]
    })");
    // The script hands the content to the SVG reader, and the line it prints shows that the plugin
    // did the reading.
    write_text_file(root + "plugins/boxes/boxes.py", R"(from kelvane import io

def open_boxes(window, document, file, name, format, settings):
    print("boxes plugin reading " + name)
    return io.registry.from_slug("svg").load(document, file.readall())
)");
    // Without this entry the plugin would stay off, as the settings schema enables none by
    // default.
    write_text_file(root + "settings.ini", "[plugins]\nenabled=boxes\n");
    write_text_file(box.path("in.boxes"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">
        <rect x="5" y="5" width="10" height="10" fill="#ff0000"/></svg>)");
}

} // namespace kelvane::gui::test
