/*
 * Runs the editor on a private X server and observes it through command line tools. run_tool is
 * the base: XDisplay calls it with DISPLAY pointing at its own server and parses what xdotool, xwd
 * and xwininfo print. KelvaneProcess borrows an XDisplay, sends the program's output to a log
 * file, finds the window id in that log and then asks the display until the window has a size. The
 * waits block the thread without an event loop, so QProcess learns of news through its own waitFor
 * calls. The display has to be running before start() and must outlive the process object.
 */
#include "x_session.hpp"

#include "tests/support/windowed_child.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

namespace kelvane::test {

ToolResult run_tool(const QString& program, const QStringList& args, int timeout_ms,
                    const QProcessEnvironment& env)
{
    // The code starts at -1, so the early returns below report a failure without setting it.
    ToolResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if ( !process.waitForStarted(timeout_ms) )
    {
        result.err = process.errorString().toUtf8();
        return result;
    }
    // A tool that reads its standard input sees the end of it at once instead of waiting until the
    // time limit.
    process.closeWriteChannel();
    if ( !process.waitForFinished(timeout_ms) )
    {
        process.kill();
        process.waitForFinished(5000);
        result.err = "timed out: " + program.toUtf8();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crashed tool has no meaningful exit code, so it is reported as -1 and ok() is false.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool have_tool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Sleeps 100 ms between checks, so done() has to fetch fresh state itself, from a file, a tool or
// a QProcess wait.
bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while ( !done() )
    {
        // One last check after the deadline catches a result that arrived during the final sleep.
        if ( deadline.hasExpired() )
            return done();
        QThread::msleep(100);
    }
    return true;
}

namespace {

// Does not check bounds: read_xwd first makes sure of 100 bytes, which covers indexes 0 to 24.
quint32 xwd_field(const QByteArray& data, int index)
{
    return qFromBigEndian<quint32>(data.constData() + index * 4);
}

/// The position of the lowest set bit and the largest value of a colour mask.
int mask_shift(quint32 mask)
{
    int shift = 0;
    while ( mask && !(mask & 1) )
    {
        mask >>= 1;
        shift++;
    }
    return shift;
}

// Scales one channel to 0..255 whatever the width of its mask. With mask 0xf800 the shift is 11
// and max is 31, so a channel value of 16 gives 16 * 255 / 31 = 131. A zero mask returns early, as
// max would be a zero divisor.
int mask_channel(quint32 pixel, quint32 mask)
{
    if ( !mask )
        return 0;
    quint32 max = mask >> mask_shift(mask);
    return int(((pixel & mask) >> mask_shift(mask)) * 255 / max);
}

} // namespace

QImage read_xwd(const QByteArray& data)
{
    // The header is 25 big-endian words, then the window name and the colour map.
    if ( data.size() < 100 )
        return {};
    quint32 header_size = xwd_field(data, 0);
    quint32 width = xwd_field(data, 4), height = xwd_field(data, 5);
    quint32 byte_order = xwd_field(data, 7);
    quint32 bits_per_pixel = xwd_field(data, 11), bytes_per_line = xwd_field(data, 12);
    quint32 red = xwd_field(data, 14), green = xwd_field(data, 15), blue = xwd_field(data, 16);
    quint32 colours = xwd_field(data, 19);
    if ( xwd_field(data, 1) != 7 || xwd_field(data, 2) != 2 ||
         (bits_per_pixel != 32 && bits_per_pixel != 24) )
        return {};
    // The limit of 16384 keeps width * 4 far from overflowing 32 bits, and a line at least as long
    // as its pixels keeps the inner loop inside its own row.
    if ( width == 0 || height == 0 || width > 16384 || height > 16384 ||
         bytes_per_line < width * (bits_per_pixel / 8) )
        return {};
    // The pixels follow the header and a colour map of 12 bytes an entry: a header of 107 bytes
    // and 256 colours put them at 107 + 3072 = 3179. The sums are 64-bit so that large header
    // values cannot wrap past the size check.
    qint64 offset = qint64(header_size) + qint64(colours) * 12;
    if ( offset + qint64(bytes_per_line) * height > data.size() )
        return {};

    QImage image(int(width), int(height), QImage::Format_RGB32);
    int bytes = int(bits_per_pixel / 8);
    for ( quint32 y = 0; y < height; y++ )
    {
        // Rows are bytes_per_line apart, which may be more than the pixels need, so the padding is
        // skipped.
        auto row =
            reinterpret_cast<const uchar*>(data.constData() + offset + qint64(y) * bytes_per_line);
        auto line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for ( quint32 x = 0; x < width; x++ )
        {
            const uchar* p = row + x * bytes;
            quint32 pixel = 0;
            for ( int i = 0; i < bytes; i++ )
            {
                // The pixel is built from its highest byte down. For byte order 0 the bytes 20 40
                // 80 00 are read from last to first and give 0x00804020; otherwise they are taken
                // as they come.
                int b = byte_order == 0 ? bytes - 1 - i : i;
                pixel = (pixel << 8) | p[b];
            }
            line[x] = qRgb(mask_channel(pixel, red), mask_channel(pixel, green),
                           mask_channel(pixel, blue));
        }
    }
    return image;
}

// On failure name_ stays empty, which is how running() tells that there is no server.
XDisplay::XDisplay(const QSize& screen)
{
    if ( !have_tool("Xvfb") )
        return;
    // Xvfb picks a free display number and writes it on the descriptor it is given: its
    // standard output, so that parallel tests never share a display.
    QString size = QString("%1x%2x24").arg(screen.width()).arg(screen.height());
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start("Xvfb",
                  {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp", "-noreset"});
    if ( !server_.waitForStarted(10000) )
        return;
    QByteArray number;
    wait_until(
        [&] {
            // This wait is what makes QProcess read the pipe and notice that the server ended;
            // without it neither condition below would change.
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
            return number.contains('\n') || server_.state() != QProcess::Running;
        },
        30000);
    // The newline proves that the number is complete, since it may arrive in pieces: "7\n" becomes
    // ":7".
    if ( number.contains('\n') && server_.state() == QProcess::Running )
        name_ = ":" + QString::fromLatin1(number.trimmed());
}

XDisplay::~XDisplay()
{
    if ( server_.state() != QProcess::NotRunning )
    {
        // A polite request first lets the server remove its lock file and socket; it is killed
        // only if it is still there after five seconds.
        server_.terminate();
        if ( !server_.waitForFinished(5000) )
        {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

QProcessEnvironment XDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    return env;
}

ToolResult XDisplay::xdotool(const QStringList& args, int timeout_ms) const
{
    return run_tool("xdotool", args, timeout_ms, environment());
}

QImage XDisplay::screenshot(quint64 window) const
{
    QStringList args{"-silent"};
    if ( window )
        args << "-id" << QString::number(window);
    else
        args << "-root";
    ToolResult shot = run_tool("xwd", args, 30000, environment());
    if ( !shot.ok() )
        return {};
    return read_xwd(shot.out);
}

QRect XDisplay::window_geometry(quint64 window) const
{
    ToolResult info = run_tool("xwininfo", {"-id", QString::number(window)}, 20000, environment());
    // An unmapped window still has a geometry, so the map state decides whether one is returned.
    if ( !info.ok() || !info.out.contains("IsViewable") )
        return {};
    // Reads the number after a label, with its sign, as a window can lie partly off the screen. A
    // label that is absent gives 0.
    auto field = [&info](const char* label) {
        QRegularExpression re(QString(label) + R"(:\s*(-?\d+))");
        return re.match(QString::fromUtf8(info.out)).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

std::vector<quint64> XDisplay::shown_windows(const QString& pattern) const
{
    std::vector<quint64> shown;
    ToolResult tree = run_tool("xwininfo", {"-root", "-children"}, 20000, environment());
    if ( !tree.ok() )
        return shown;
    // Lines like: 0x200042 "Save file — Kelvane": ("kelvane" "kelvane")  624x412+410+254  +410+254
    // or, for menus and pop-ups: 0x20004a (has no name): ()  80x120+10+30  +10+30
    static const QRegularExpression line(R"re(^\s*0x([0-9a-f]+) (?:"(.*)"|\(has no name\)): )re");
    // The pattern may match anywhere in a title, so "Save" finds "Save file — Kelvane", while "^$"
    // finds windows without a name.
    QRegularExpression title(pattern);
    for ( const QString& text : QString::fromUtf8(tree.out).split('\n') )
    {
        auto match = line.match(text);
        if ( !match.hasMatch() || !title.match(match.captured(2)).hasMatch() )
            continue;
        quint64 window = match.captured(1).toULongLong(nullptr, 16);
        // The tree also lists unmapped windows, whose empty geometry has width 0, and windows one
        // pixel wide; both are left out. This runs xwininfo once for each title that matches.
        if ( window_geometry(window).width() > 1 )
            shown.push_back(window);
    }
    return shown;
}

QString kelvane_program()
{
    return QStringLiteral(KV_BINARY_DIR "/bin/kelvane");
}

// Starts from the caller's environment and redirects what would reach the user's own settings or
// session. An empty display selects Qt's offscreen platform, so no X server is needed.
QProcessEnvironment private_environment(const QString& home, const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_STATE_HOME", home + "/state");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    // Without these addresses the program does not join the desktop's session bus or session
    // manager from the environment.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("SESSION_MANAGER");
    if ( display.isEmpty() )
    {
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    else
    {
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        if ( const std::string options = kelvane::test::windowed_child_asan_options();
             !options.empty() )
            env.insert("ASAN_OPTIONS", QString::fromStdString(options));
    }
    // The runtime folder is created here because the XDG rules expect it to exist already, open to
    // its owner alone.
    QDir(home).mkpath("runtime");
    QFile::setPermissions(home + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

// Keeps a reference to the display, not a copy, so the display must live longer than this object.
KelvaneProcess::KelvaneProcess(const XDisplay& display, const QString& home)
    : display_(display), home_(home)
{}

KelvaneProcess::~KelvaneProcess()
{
    if ( process_.state() != QProcess::NotRunning )
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

// Waits in three stages: the process starts, its id appears in the log, the window becomes
// viewable. Each stage has the full timeout_ms, so a call can take about three times that. A
// failure after the first stage leaves the program running until wait_for_exit or the destructor
// ends it.
bool KelvaneProcess::start(const QStringList& args, int timeout_ms)
{
    // The output goes to a file: a pipe nobody reads while the test drives the window
    // could fill and stop the editor.
    log_ = home_ + "/kelvane-" + QString::number(++starts_) + ".log";
    // The counter gives each start a log of its own, so an id from an earlier run is not found
    // again.
    process_.setProcessEnvironment(private_environment(home_, display_.name()));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(log_);
    process_.start(kelvane_program(), QStringList{"--window-id"} + args);
    if ( !process_.waitForStarted(timeout_ms) )
    {
        error_ = "the editor did not start: " + process_.errorString();
        return false;
    }
    // The window id is the line of hexadecimal digits the editor writes once it is shown.
    static const QRegularExpression hex_line(R"((?:^|\n)([0-9a-f]+)\n)");
    // Clears the id of an earlier start, which would otherwise end the wait below at once.
    window_ = 0;
    bool found = wait_until(
        [&] {
            // The whole log is read again on each poll. The pattern needs the closing newline, so
            // a half-written id is not taken.
            auto match = hex_line.match(output());
            if ( match.hasMatch() )
                window_ = match.captured(1).toULongLong(nullptr, 16);
            return window_ != 0 || process_.state() != QProcess::Running;
        },
        timeout_ms);
    // The wait also ends when the program stops, so found alone does not mean that there is an id.
    if ( !found || !window_ )
    {
        error_ = "the editor wrote no window id";
        return false;
    }
    if ( !wait_until([&] { return !display_.window_geometry(window_).isEmpty(); }, timeout_ms) )
    {
        error_ = "the editor's window was never mapped";
        return false;
    }
    return true;
}

int KelvaneProcess::wait_for_exit(int timeout_ms)
{
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended, which would look like a timeout.
    if ( process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeout_ms) )
    {
        process_.kill();
        process_.waitForFinished(10000);
        return -1;
    }
    // -1 stands for a crash as well as for a timeout.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool KelvaneProcess::running() const
{
    // The process learns of the program's end only while events are processed, which the
    // tests do not do while they wait: a wait of no time reads the news first.
    auto& process = const_cast<QProcess&>(process_);
    if ( process.state() != QProcess::NotRunning )
        process.waitForFinished(0);
    return process.state() != QProcess::NotRunning;
}

QString KelvaneProcess::output() const
{
    // Opened afresh on each call to see what was written since; before the first start log_ is
    // empty, the open fails and the result is an empty string.
    QFile file(log_);
    if ( !file.open(QIODevice::ReadOnly) )
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace kelvane::test
