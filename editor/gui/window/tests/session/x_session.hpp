#pragma once

// What a test needs to drive the real program on an X display of its own: a private Xvfb
// server, outside tools run with a time limit, the program started with private folders,
// keys and pointer moves through xdotool and screenshots of its window through xwd.

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelvane::test {

/// What an outside program did: its exit code (-1 when it did not finish in time) and output.
struct ToolResult
{
    int code = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return code == 0; }
};

/// Runs program with args and waits for it, killing it once timeout_ms have passed.
ToolResult run_tool(const QString& program, const QStringList& args, int timeout_ms = 30000,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

/// Whether program is found on the PATH.
bool have_tool(const QString& program);

/// Polls until done() holds or timeout_ms have passed, processing no events; returns done().
bool wait_until(const std::function<bool()>& done, int timeout_ms);

/// Reads an X window dump (the format xwd writes), null when the data is not one.
QImage read_xwd(const QByteArray& data);

/// A private X server: Xvfb on a display number it picks itself, stopped with the object.
class XDisplay
{
public:
    explicit XDisplay(const QSize& screen = {1600, 1200});
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool running() const { return !name_.isEmpty(); }
    /// The display name, ":N".
    QString name() const { return name_; }
    /// The environment of a program on this display: DISPLAY set, nothing else changed.
    QProcessEnvironment environment() const;

    /// xdotool with the given arguments on this display.
    ToolResult xdotool(const QStringList& args, int timeout_ms = 20000) const;
    /// A screenshot of a window (or the whole screen for 0), null when it failed.
    QImage screenshot(quint64 window = 0) const;
    /// The window's position on the screen and its size, empty when it is not mapped.
    QRect window_geometry(quint64 window) const;
    /// The top-level windows shown on the display whose title matches pattern (menus and
    /// pop-ups have an empty title).
    std::vector<quint64> shown_windows(const QString& pattern) const;

private:
    QProcess server_;
    QString name_;
};

/// The real editor on a display: private HOME and XDG folders, killed with the object.
class KelvaneProcess
{
public:
    KelvaneProcess(const XDisplay& display, const QString& home);
    ~KelvaneProcess();
    KelvaneProcess(const KelvaneProcess&) = delete;
    KelvaneProcess& operator=(const KelvaneProcess&) = delete;

    /// Starts the editor with args (a window size and the request for its window id are
    /// added) and waits until its window is mapped; false with the reason in error().
    bool start(const QStringList& args, int timeout_ms = 60000);
    /// Waits for the program to end on its own; kills it when it does not. Its exit code.
    int wait_for_exit(int timeout_ms = 30000);
    bool running() const;
    quint64 window() const { return window_; }
    QString error() const { return error_; }
    /// Everything the program wrote so far, for the failure messages of a test.
    QString output() const;

private:
    const XDisplay& display_;
    QString home_;
    QProcess process_;
    quint64 window_ = 0;
    QString error_;
    QString log_;
    int starts_ = 0;
};

/// The program itself, as the build placed it.
QString kelvane_program();
/// The environment of the command line program run with a private HOME, without a display.
QProcessEnvironment private_environment(const QString& home, const QString& display = {});

} // namespace kelvane::test
