// The host-application link against a host played by the test: a local server and a shared
// memory segment under a name of this run, in this process.
#include <cstring>

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include "editor/app/log/logger.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "small_lottie_file.hpp"

using namespace kelvane;
using kelvane::gui::KelvaneWindow;

namespace {

template <class Pred>
bool wait_for(Pred pred, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while ( !pred() )
    {
        if ( timer.elapsed() > ms )
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // What the window hands to deferred deletion goes as it would in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

/// Lets queued socket traffic run for a moment, for checks that something did not happen.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while ( timer.elapsed() < 150 )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QByteArray encoded(const QString& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(19);
    stream << text;
    return bytes;
}

/// The host side: a server, the editor's connection to it and the shared frame.
class Host
{
public:
    Host() : name("kelvane-ipc-test-" + QUuid::createUuid().toString(QUuid::Id128)), memory(name)
    {
        server.listen(name);
    }

    bool accept()
    {
        if ( !wait_for([this] { return server.hasPendingConnections(); }) )
            return false;
        socket = server.nextPendingConnection();
        stream.setDevice(socket);
        stream.setVersion(19);
        return true;
    }

    void send(const QString& command) { send_raw(encoded(command)); }

    void send_raw(const QByteArray& bytes)
    {
        socket->write(bytes);
        socket->flush();
    }

    /// The next string the editor sent, empty after the wait.
    QString read_string()
    {
        QString text;
        read([&] { stream >> text; });
        return text;
    }

    /// The next time the editor sent, -1 after the wait.
    double read_time()
    {
        double time = -1;
        read([&] { stream >> time; });
        return time;
    }

    bool nothing_sent()
    {
        settle();
        return socket->bytesAvailable() == 0;
    }

    /// Writes the header and rows of a frame into a new segment of `size` bytes (enough for
    /// the rows when 0).
    void share_frame(const QImage& image, qint64 size = 0)
    {
        const qint32 header[4] = {image.width(), image.height(), qint32(image.format()),
                                  qint32(image.bytesPerLine())};
        share_header(header, size ? size : 16 + image.sizeInBytes(), image.constBits(),
                     image.sizeInBytes());
    }

    void share_header(const qint32 (&header)[4], qint64 size, const uchar* rows = nullptr,
                      qint64 row_bytes = 0)
    {
        if ( memory.isAttached() )
            memory.detach();
        ASSERT_TRUE(memory.create(size)) << memory.errorString().toStdString();
        memory.lock();
        auto* data = static_cast<char*>(memory.data());
        std::memset(data, 0, size);
        std::memcpy(data, header, sizeof(header));
        if ( rows )
            std::memcpy(data + 16, rows, std::min(row_bytes, size - 16));
        memory.unlock();
    }

    QString name;
    QLocalServer server;
    QLocalSocket* socket = nullptr;
    QDataStream stream;
    QSharedMemory memory;

private:
    template <class Read>
    void read(const Read& read_value)
    {
        wait_for([&] {
            stream.startTransaction();
            read_value();
            if ( stream.commitTransaction() )
                return true;
            return false;
        });
    }
};

/// The lines the "ipc" source logs while it lives.
class IpcLog
{
public:
    IpcLog()
    {
        connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                                      [this](const app::log::LogLine& line) {
                                          if ( line.source == "ipc" )
                                              lines.push_back(line);
                                      });
    }
    ~IpcLog() { QObject::disconnect(connection); }

    QStringList messages() const
    {
        QStringList result;
        for ( const auto& line : lines )
            result.push_back(line.message);
        return result;
    }

    std::vector<app::log::LogLine> lines;
    QMetaObject::Connection connection;
};

class WindowIpcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<KelvaneWindow>(false, false);
        window->resize(1200, 900);
        window->show();
        canvas = window->findChild<gui::Canvas*>("canvas");
        ASSERT_NE(canvas, nullptr);
        window->ipc_connect(host.name);
        ASSERT_TRUE(host.accept());
    }

    void greet()
    {
        host.send("hello");
        ASSERT_EQ(host.read_string(), "version 1");
        ASSERT_EQ(host.read_time(), window->document()->current_time());
    }

    /// The canvas as it paints now, and where a composition point lands in the picture.
    QImage canvas_picture()
    {
        window->view_fit();
        return canvas->viewport()->grab().toImage();
    }

    QColor canvas_pixel(const QImage& picture, QPointF comp_point)
    {
        QPoint at = canvas->mapFromScene(comp_point);
        return picture.pixelColor(at);
    }

    Host host;
    std::unique_ptr<KelvaneWindow> window;
    gui::Canvas* canvas = nullptr;
    IpcLog log;
};

TEST_F(WindowIpcTest, HelloIsAnsweredAndTimeChangesAreSentUntilClear)
{
    greet();

    window->document()->set_current_time(12);
    EXPECT_EQ(host.read_time(), 12);

    // A burst: both run in one read; the time change made in between is not sent while
    // the second command still waits, and after "clear" nothing is sent at all.
    host.send_raw(encoded("clear") + encoded("no such command"));
    ASSERT_TRUE(wait_for([&] { return log.lines.size() == 1; }));
    window->document()->set_current_time(20);
    EXPECT_TRUE(host.nothing_sent());

    greet();
    window->document()->set_current_time(30);
    EXPECT_EQ(host.read_time(), 30);
    // Greeting twice connects once: one time per change.
    greet();
    window->document()->set_current_time(31);
    EXPECT_EQ(host.read_time(), 31);
    EXPECT_TRUE(host.nothing_sent());
}

TEST_F(WindowIpcTest, CommandsArrivingInPiecesWaitForTheirLastByte)
{
    QByteArray hello = encoded("hello");
    QByteArray unknown = encoded("Open file.json");
    // The first piece ends inside the length, the second inside the text.
    host.send_raw(hello.left(2));
    EXPECT_TRUE(host.nothing_sent());
    host.send_raw(hello.mid(2, 5));
    EXPECT_TRUE(host.nothing_sent());
    host.send_raw(hello.mid(7) + unknown.left(9));
    EXPECT_EQ(host.read_string(), "version 1");
    // The time is not sent while the start of another command waits.
    EXPECT_TRUE(host.nothing_sent());
    EXPECT_TRUE(log.lines.empty());

    host.send_raw(unknown.mid(9) + encoded("open") + encoded("") + encoded("hello"));
    EXPECT_EQ(host.read_string(), "version 1");
    EXPECT_EQ(host.read_time(), 0);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.messages(), QStringList({"IPC server sent unknown command: Open file.json",
                                           "IPC server sent unknown command: open",
                                           "IPC server sent unknown command: "}));
    EXPECT_EQ(log.lines[0].severity, app::log::Info);
    EXPECT_EQ(log.lines[0].source_detail, "");
}

TEST_F(WindowIpcTest, OpenTakesTheRestOfTheCommandAsThePath)
{
    QTemporaryDir dir;
    // The blank after "open " belongs to the file name.
    QString path = dir.filePath(" host file.json");
    ASSERT_TRUE(kelvane::test::write_small_lottie(path));

    host.send("open " + path);
    EXPECT_EQ(host.read_time(), 0);
    ASSERT_NE(window->current_composition(), nullptr);
    EXPECT_EQ(window->current_composition()->width.get(), 300);
    EXPECT_EQ(window->current_composition()->height.get(), 200);

    // The new document is the one connected.
    window->document()->set_current_time(7);
    EXPECT_EQ(host.read_time(), 7);
}

/// Answers the save prompt with Discard once the host has sent `command` while it shows.
void discard_when_prompted(Host& host, const QString& command, bool* prompted)
{
    QTimer::singleShot(10, [&host, command, prompted] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if ( !box )
            return discard_when_prompted(host, command, prompted);
        *prompted = true;
        host.send(command);
        // The socket signals inside the prompt's event loop.
        settle();
        box->button(QMessageBox::Discard)->click();
    });
}

TEST_F(WindowIpcTest, ACommandSentDuringTheSavePromptRunsAfterTheOpen)
{
    QTemporaryDir dir;
    QString path = dir.filePath("second.json");
    ASSERT_TRUE(kelvane::test::write_small_lottie(path));

    window->current_composition()->width.set_undoable(600);
    bool prompted = false;
    discard_when_prompted(host, "hello", &prompted);
    host.send("open " + path);

    // "hello" waited for the open: the time after the open is not sent while it waits,
    // and the greeting is answered for the new document.
    EXPECT_EQ(host.read_string(), "version 1");
    EXPECT_EQ(host.read_time(), 0);
    EXPECT_TRUE(host.nothing_sent());
    EXPECT_TRUE(prompted);
    EXPECT_EQ(window->current_composition()->width.get(), 300);
}

TEST_F(WindowIpcTest, TheHostFrameIsPaintedBehindTheCompositionUntilClear)
{
    // The composition's own aspect: the frame fills it exactly, left half red, right half blue.
    QImage frame(64, 64, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    for ( int y = 0; y < 64; y++ )
        for ( int x = 0; x < 32; x++ )
            frame.setPixelColor(x, y, Qt::red);
    host.share_frame(frame);

    QImage before = canvas_picture();
    EXPECT_NE(canvas_pixel(before, {128, 256}), QColor(Qt::red));

    greet();
    host.send("redraw");
    settle();
    QImage shown = canvas_picture();
    EXPECT_EQ(canvas_pixel(shown, {128, 256}), QColor(Qt::red));
    EXPECT_EQ(canvas_pixel(shown, {384, 256}), QColor(Qt::blue));
    EXPECT_EQ(canvas_pixel(shown, {60, 100}), QColor(Qt::red));
    EXPECT_EQ(canvas_pixel(shown, {450, 400}), QColor(Qt::blue));

    host.send("clear");
    settle();
    QImage cleared = canvas_picture();
    EXPECT_EQ(canvas_pixel(cleared, {128, 256}), canvas_pixel(before, {128, 256}));
}

TEST_F(WindowIpcTest, FramesOfOtherAspectsCoverTheCompositionCentred)
{
    const QColor quarters[4] = {Qt::green, Qt::red, Qt::blue, Qt::yellow};
    greet();

    // 100 x 50 over 512 x 512: drawn 1024 x 512 from x = -256, so the composition shows the
    // middle half of the frame: its second quarter on the left, its third on the right.
    QImage wide(100, 50, QImage::Format_RGB32);
    for ( int y = 0; y < 50; y++ )
        for ( int x = 0; x < 100; x++ )
            wide.setPixelColor(x, y, quarters[x / 25]);
    host.share_frame(wide);
    QImage shown = canvas_picture();
    EXPECT_EQ(canvas_pixel(shown, {60, 150}), QColor(Qt::red));
    EXPECT_EQ(canvas_pixel(shown, {200, 60}), QColor(Qt::red));
    EXPECT_EQ(canvas_pixel(shown, {300, 450}), QColor(Qt::blue));
    EXPECT_EQ(canvas_pixel(shown, {450, 380}), QColor(Qt::blue));

    // 50 x 100: drawn 512 x 1024 from y = -256, the second quarter on top, the third below.
    QImage tall(50, 100, QImage::Format_RGB32);
    for ( int y = 0; y < 100; y++ )
        for ( int x = 0; x < 50; x++ )
            tall.setPixelColor(x, y, quarters[y / 25]);
    host.share_frame(tall);
    host.send("redraw");
    settle();
    shown = canvas_picture();
    EXPECT_EQ(canvas_pixel(shown, {150, 60}), QColor(Qt::red));
    EXPECT_EQ(canvas_pixel(shown, {60, 200}), QColor(Qt::red));
    EXPECT_EQ(canvas_pixel(shown, {450, 300}), QColor(Qt::blue));
    EXPECT_EQ(canvas_pixel(shown, {380, 450}), QColor(Qt::blue));
}

TEST_F(WindowIpcTest, BadFrameHeadersAreRefusedWithOneLogLine)
{
    greet();
    struct Case
    {
        const char* what;
        qint32 header[4];
        qint64 size;
        const char* message;
    };
    const Case cases[] = {
        {"rows past the end",
         {64, 4000, QImage::Format_ARGB32, 256},
         16 + 64 * 256,
         "IPC frame refused: 4000 rows of 256 bytes do not fit in 16400 bytes"},
        {"invalid format",
         {64, 64, QImage::Format_Invalid, 256},
         16 + 64 * 256,
         "IPC frame refused: unknown image format 0"},
        {"format past the enumeration",
         {64, 64, 9999, 256},
         16 + 64 * 256,
         "IPC frame refused: unknown image format 9999"},
        {"indexed without a colour table",
         {64, 64, QImage::Format_Indexed8, 64},
         16 + 64 * 64,
         "IPC frame refused: unknown image format 3"},
        {"short lines",
         {64, 64, QImage::Format_ARGB32, 100},
         16 + 64 * 256,
         "IPC frame refused: 100 bytes per line for 64 pixels"},
        {"negative size",
         {-5, 64, QImage::Format_ARGB32, 256},
         16 + 64 * 256,
         "IPC frame refused: bad size -5x64"},
        {"segment smaller than the header",
         {0, 0, 0, 0},
         8,
         "IPC frame refused: the segment is smaller than the frame header"},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        host.share_header(c.header, c.size);
        QImage first = canvas_picture();
        canvas_picture();
        EXPECT_EQ(log.messages(), QStringList({c.message}));
        if ( !log.lines.empty() )
        {
            EXPECT_EQ(log.lines[0].severity, app::log::Warning);
        }
        EXPECT_NE(canvas_pixel(first, {150, 150}), QColor(Qt::black));
    }
}

TEST_F(WindowIpcTest, HostClosingTheConnectionDropsTheLink)
{
    QImage frame(64, 64, QImage::Format_ARGB32);
    frame.fill(Qt::red);
    host.share_frame(frame);
    greet();
    EXPECT_EQ(canvas_pixel(canvas_picture(), {150, 150}), QColor(Qt::red));

    host.socket->close();
    ASSERT_TRUE(wait_for([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.messages(), QStringList({"IPC server closed the connection: " + host.name}));
    EXPECT_EQ(log.lines[0].severity, app::log::Info);

    // Nothing more is painted, sent or read.
    EXPECT_NE(canvas_pixel(canvas_picture(), {150, 150}), QColor(Qt::red));
    window->document()->set_current_time(5);
    settle();
}

TEST_F(WindowIpcTest, ByeDisconnects)
{
    greet();
    host.send("bye");
    EXPECT_TRUE(wait_for([&] { return host.socket->state() == QLocalSocket::UnconnectedState; }));
}

TEST_F(WindowIpcTest, ConnectingAgainReplacesTheLink)
{
    greet();
    Host second;
    window->ipc_connect(second.name);
    ASSERT_TRUE(second.accept());
    // The first host sees its connection go, and the editor says nothing of it.
    EXPECT_TRUE(wait_for([&] { return host.socket->state() == QLocalSocket::UnconnectedState; }));

    second.send("hello");
    EXPECT_EQ(second.read_string(), "version 1");
    EXPECT_EQ(second.read_time(), 0);
    window->document()->set_current_time(3);
    EXPECT_EQ(second.read_time(), 3);
    settle();
    EXPECT_TRUE(log.lines.empty()) << log.messages().join("; ").toStdString();
}

TEST(WindowIpcErrors, AServerOfAnotherUserIsRefused)
{
    if ( ::getuid() != 0 )
        GTEST_SKIP() << "a server of another user can only be set up by root";
    // The other user's server, greeting at once and telling whether anything came back.
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7777));
    QString path = dir.filePath("squatted");
    QProcess server;
    server.start("python3", {"-c", R"(
import os, socket, struct, sys
os.setgid(65534)
os.setuid(65534)
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(1)
print("listening", flush=True)
c, _ = s.accept()
hello = bytes([0, 104, 0, 101, 0, 108, 0, 108, 0, 111])
try:
    c.sendall(struct.pack(">I", len(hello)) + hello)
    c.settimeout(3)
    print("reply" if c.recv(100) else "closed", flush=True)
except ConnectionError:
    print("closed", flush=True)
except socket.timeout:
    print("silent", flush=True)
)",
                             path});
    ASSERT_TRUE(wait_for([&] { return server.canReadLine(); }));
    ASSERT_EQ(server.readLine().trimmed(), "listening");

    IpcLog log;
    KelvaneWindow window(false, false);
    window.ipc_connect(path);
    ASSERT_TRUE(wait_for([&] { return server.canReadLine(); }))
        << server.readAllStandardError().toStdString();
    EXPECT_EQ(server.readLine().trimmed(), "closed");
    EXPECT_EQ(log.messages(),
              QStringList({"IPC server refused, it does not run as this user: " + path}));
    server.waitForFinished(10000);
}

TEST(WindowIpcErrors, AMissingServerIsLoggedAsAWarning)
{
    IpcLog log;
    KelvaneWindow window(false, false);
    QString name = "kelvane-ipc-test-missing-" + QUuid::createUuid().toString(QUuid::Id128);
    window.ipc_connect(name);
    ASSERT_TRUE(wait_for([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.messages(), QStringList({"IPC server not found: " + name}));
    EXPECT_EQ(log.lines[0].severity, app::log::Warning);
}

} // namespace
