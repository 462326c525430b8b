// The frame writer's workers, built with ThreadSanitizer: many frames from one painting thread
// through few workers, some of them to paths that cannot be written, end with every good frame
// on disk, the failures listed in frame order and no race reported.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "editor/gui/entry/frame_writer.hpp"
#include "tests/support/pixel_kinds_image.hpp"

namespace {

QString frame_name(const QString& folder, int frame)
{
    return QStringLiteral("%1/f%2.png").arg(folder).arg(frame, 3, 10, QLatin1Char('0'));
}

TEST(FrameWriterThreads, ManyFramesThroughFewWorkers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing"));
    for ( int workers : {1, 3} )
    {
        std::vector<QString> refused;
        {
            kelvane::gui::FrameWriter writer(workers);
            for ( int frame = 0; frame < 48; frame++ )
            {
                // Painted as the renderer paints: into an image handed back by a worker when
                // one is spare, while the workers write the frames before it.
                QImage image = writer.spare_image();
                if ( image.isNull() )
                    image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(frame * 5, 0, 255 - frame * 5));
                // Every seventh frame goes to a folder that is not there.
                bool bad = frame % 7 == 3;
                QString path = frame_name(bad ? missing : dir.path(), frame);
                if ( bad )
                    refused.push_back(path);
                writer.write(path, {}, image);
            }
            std::vector<kelvane::gui::FrameWriter::Failure> failed = writer.finish();
            ASSERT_EQ(failed.size(), refused.size()) << workers;
            for ( std::size_t i = 0; i < failed.size(); i++ )
            {
                EXPECT_EQ(failed[i].path, refused[i]);
                EXPECT_FALSE(failed[i].reason.isEmpty());
            }
            // A second batch after finish() uses the same workers.
            writer.write(dir.filePath(QStringLiteral("again.png")), "png",
                         QImage(4, 4, QImage::Format_RGB32));
        }
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("again.png"))));
        for ( int frame = 0; frame < 48; frame++ )
        {
            if ( frame % 7 == 3 )
                continue;
            QImage read(frame_name(dir.path(), frame));
            ASSERT_FALSE(read.isNull()) << frame;
            EXPECT_EQ(read.pixelColor(8, 8), QColor(frame * 5, 0, 255 - frame * 5)) << frame;
        }
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), 48 - 7 + 1);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

// Images made ready by idle workers come back cleared, of the size and format asked for,
// no more of them than asked, and are painted and written as any other.
TEST(FrameWriterThreads, IdleWorkersMakeTheFirstImages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kelvane::gui::FrameWriter writer(3);
    writer.prepare_spares(QSize(24, 10), QImage::Format_ARGB32_Premultiplied, 2);
    std::vector<QImage> ready;
    QElapsedTimer timer;
    timer.start();
    while ( ready.size() < 2 && timer.elapsed() < 10000 )
    {
        QImage image = writer.spare_image();
        if ( image.isNull() )
            QThread::usleep(100);
        else
            ready.push_back(image);
    }
    ASSERT_EQ(ready.size(), 2u);
    // Each spare is counted off before it is made, so none can be on its way now.
    EXPECT_TRUE(writer.spare_image().isNull()) << "only as many as asked for";
    QImage clear(24, 10, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    for ( std::size_t i = 0; i < ready.size(); i++ )
    {
        EXPECT_EQ(ready[i], clear);
        ready[i].fill(QColor(0, 0, 255));
        writer.write(frame_name(dir.path(), int(i)), {}, ready[i]);
    }
    // Let go of once written: the writers' copies are done with by then, which the race
    // detector sees through the writer's lock (the count Qt's images share it cannot see).
    EXPECT_TRUE(writer.finish().empty());
    ready.clear();
    EXPECT_EQ(QImage(frame_name(dir.path(), 1)).pixelColor(3, 3), QColor(0, 0, 255));
}

// A premultiplied frame handed over whole is made straight where it is, band after band of
// rows; its file holds the bytes of the same frame handed over shared (converted as it is
// written), in every format, and the image comes back as a cleared premultiplied spare. The
// frame is a few bands high with a shorter band left at its foot.
TEST(FrameWriterThreads, FramesHandedOverWholeAreWrittenAsSharedOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage frame(301, 457, QImage::Format_ARGB32_Premultiplied);
    for ( int y = 0; y < frame.height(); y++ )
        for ( int x = 0; x < frame.width(); x++ )
        {
            const int alpha = (x * 7 + y * 13) % 256;
            frame.setPixel(
                x, y,
                qRgba(alpha * x / frame.width(), alpha * y / frame.height(), alpha / 3, alpha));
        }
    auto read_all = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    kelvane::gui::FrameWriter writer(2);
    for ( const char* suffix : {"bmp", "png", "tif"} )
    {
        SCOPED_TRACE(suffix);
        const QString whole = dir.filePath(QStringLiteral("whole.") + suffix);
        const QString shared = dir.filePath(QStringLiteral("shared.") + suffix);
        writer.write(whole, {}, frame.copy());
        writer.write(shared, {}, frame);
        ASSERT_TRUE(writer.finish().empty());
        EXPECT_FALSE(read_all(whole).isEmpty());
        EXPECT_EQ(read_all(whole), read_all(shared));
        QImage spare = writer.spare_image();
        ASSERT_FALSE(spare.isNull());
        EXPECT_EQ(spare.format(), QImage::Format_ARGB32_Premultiplied);
        QImage clear(frame.size(), QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        EXPECT_EQ(spare, clear);
    }
}

// Painters on several threads take their images from the writer, no more of them held at
// once than its limit, which images written and cleared come back to: every frame is written
// in its own colour however many painters wait.
TEST(FrameWriterThreads, PaintersShareTheImagesTheLimitAllows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int painters = 4, frames_each = 12, limit = 3;
    std::mutex mutex;
    std::condition_variable painted_one;
    std::deque<std::pair<int, QImage>> painted;
    std::atomic<int> most_held{0}, reused{0};
    {
        kelvane::gui::FrameWriter writer(2);
        writer.limit_images(limit);
        std::vector<std::thread> threads;
        for ( int p = 0; p < painters; p++ )
            threads.emplace_back([&, p] {
                for ( int i = 0; i < frames_each; i++ )
                {
                    bool cleared = false;
                    QImage image = writer.frame_image(QSize(16, 12),
                                                      QImage::Format_ARGB32_Premultiplied, cleared);
                    most_held = std::max(most_held.load(), writer.held_images());
                    reused += cleared ? 1 : 0;
                    const int frame = p * frames_each + i;
                    image.fill(QColor(frame * 5, 0, 255 - frame * 5));
                    std::lock_guard lock(mutex);
                    painted.emplace_back(frame, std::move(image));
                    painted_one.notify_one();
                }
            });
        // Only this thread writes, as the caller of a render does.
        for ( int written = 0; written < painters * frames_each; written++ )
        {
            std::unique_lock lock(mutex);
            painted_one.wait(lock, [&] { return !painted.empty(); });
            auto [frame, image] = std::move(painted.front());
            painted.pop_front();
            lock.unlock();
            writer.write(frame_name(dir.path(), frame), {}, std::move(image));
        }
        for ( std::thread& thread : threads )
            thread.join();
        EXPECT_TRUE(writer.finish().empty());
    }
    EXPECT_LE(most_held.load(), limit);
    EXPECT_GT(reused.load(), 0);
    for ( int frame = 0; frame < painters * frames_each; frame++ )
        EXPECT_EQ(QImage(frame_name(dir.path(), frame)).pixelColor(8, 6),
                  QColor(frame * 5, 0, 255 - frame * 5))
            << frame;
}

// An image let go of without being written (a frame that failed) makes room for another at
// once, and a spare of another size gives way to one of the size asked for.
TEST(FrameWriterThreads, AnImageLetGoOfAnywhereMakesRoomForAnother)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    kelvane::gui::FrameWriter writer(1);
    writer.limit_images(1);
    bool cleared = true;
    QImage image = writer.frame_image(QSize(16, 12), format, cleared);
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(cleared);
    EXPECT_EQ(writer.held_images(), 1);
    image = QImage();
    EXPECT_EQ(writer.held_images(), 0);
    image = writer.frame_image(QSize(16, 12), format, cleared);
    ASSERT_FALSE(image.isNull());
    // A painter waiting for an image is counted out of the painting until it has one.
    std::atomic<int> painting{1};
    QImage waited_for;
    std::thread painter([&] {
        bool fresh = false;
        waited_for = writer.frame_image(QSize(16, 12), format, fresh, &painting);
    });
    while ( painting.load() != 0 )
        std::this_thread::yield();
    QImage held = std::exchange(image, QImage());
    held = QImage();
    painter.join();
    EXPECT_EQ(painting.load(), 1);
    ASSERT_FALSE(waited_for.isNull());
    image = std::exchange(waited_for, QImage());
    image.fill(QColor(0, 128, 255));
    writer.write(frame_name(dir.path(), 0), {}, std::move(image));
    ASSERT_TRUE(writer.finish().empty());
    // Written and cleared, it comes back as the next frame's.
    QImage spare = writer.frame_image(QSize(16, 12), format, cleared);
    EXPECT_TRUE(cleared);
    QImage clear(16, 12, format);
    clear.fill(Qt::transparent);
    EXPECT_EQ(spare, clear);
    writer.write(frame_name(dir.path(), 1), {}, std::move(spare));
    ASSERT_TRUE(writer.finish().empty());
    QImage other = writer.frame_image(QSize(8, 8), format, cleared);
    EXPECT_EQ(other.size(), QSize(8, 8));
    EXPECT_FALSE(cleared);
    EXPECT_EQ(writer.held_images(), 1);
    EXPECT_EQ(QImage(frame_name(dir.path(), 0)).pixelColor(3, 3), QColor(0, 128, 255));
}

/// Reads a named pipe to its end on a thread of its own, which lets the write to it finish.
class PipeReader
{
public:
    explicit PipeReader(const QString& path)
        : thread_([this, path] {
              QFile pipe(path);
              if ( pipe.open(QIODevice::ReadOnly) )
                  bytes_ = pipe.readAll();
          })
    {}
    /// What was written, once the writer has closed the pipe.
    QByteArray bytes()
    {
        thread_.join();
        return bytes_;
    }

private:
    QByteArray bytes_;
    std::thread thread_;
};

// Another worker starts only on a core the painters leave: frames to named pipes no one reads
// yet keep each worker that takes one writing, so the workers at work can be counted.
TEST(FrameWriterThreads, WorkersStartOnTheCoresThePaintersLeave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QString> pipes;
    for ( int i = 0; i < 5; i++ )
    {
        pipes.push_back(dir.filePath(QStringLiteral("f%1.png").arg(i)));
        ASSERT_EQ(mkfifo(QFile::encodeName(pipes.back()).constData(), 0600), 0);
    }
    QImage frame(8, 8, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(0, 128, 255));
    std::atomic<int> painting{2};
    std::vector<QByteArray> written;
    {
        kelvane::gui::FrameWriter writer(4);
        writer.share_cores(3, &painting);
        // Two painters at work leave one core of three: the first worker's.
        writer.write(pipes[0], {}, frame);
        writer.write(pipes[1], {}, frame);
        EXPECT_EQ(writer.busy_workers(), 1);
        // Once they are idle, the workers take every core, no more.
        painting = 0;
        written.push_back(PipeReader(pipes[0]).bytes());
        for ( int i = 2; i < 5; i++ )
            writer.write(pipes[std::size_t(i)], {}, frame);
        EXPECT_EQ(writer.busy_workers(), 3);
        for ( int i = 1; i < 5; i++ )
            written.push_back(PipeReader(pipes[std::size_t(i)]).bytes());
        EXPECT_TRUE(writer.finish().empty());
    }
    for ( const QByteArray& bytes : written )
        EXPECT_EQ(QImage::fromData(bytes, "png").pixelColor(4, 4), QColor(0, 128, 255));
}

// Every kind of pixel, handed over whole (made straight in place) or shared (converted as it
// is written), comes out of each kind of file as QImage converts the frame: the writers' own
// PNG and BMP and one that the platform's image writer writes.
TEST(FrameWriterThreads, EveryKindOfPixelIsWrittenAsQImageStraightensIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kelvane::gui::FrameWriter writer(2);
    for ( int width : kelvane::test::pixel_kinds_widths )
        for ( const char* suffix : {"png", "bmp", "tif"} )
        {
            SCOPED_TRACE(testing::Message() << width << " wide, " << suffix);
            const QImage frame = kelvane::test::pixel_kinds_image(width);
            const QString whole = dir.filePath(QStringLiteral("whole.") + suffix);
            const QString shared = dir.filePath(QStringLiteral("shared.") + suffix);
            writer.write(whole, {}, frame.copy());
            writer.write(shared, {}, frame);
            ASSERT_TRUE(writer.finish().empty());
            // A bitmap keeps no alpha: its colours are the straight ones.
            const QImage::Format format =
                qstrcmp(suffix, "bmp") == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32;
            const QImage expected =
                frame.convertToFormat(QImage::Format_ARGB32).convertToFormat(format);
            EXPECT_EQ(QImage(whole).convertToFormat(format), expected);
            EXPECT_EQ(QImage(shared).convertToFormat(format), expected);
        }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
