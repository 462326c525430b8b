/*
 * Exports the fixture's composition to three containers and has two external programs read each
 * result back. The helpers run a tool, parse its text and reduce it to a pair of seconds and
 * frames, so that the readers can be compared with each other and with the expected length. Output
 * that cannot be parsed becomes {-1, -1}, which fails the expectations.
 */
#include "video_fixture.hpp"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/io/video/video_format.hpp"

using namespace kelvane;
using namespace kelvane::io::video::test;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that has not finished within two minutes yields an empty string, which both parsers
    // below turn into {-1, -1}.
    if ( !process.waitForFinished(120000) )
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// Duration in seconds and frame count as mediainfo reads them.
std::pair<double, int> mediainfo(const QString& path)
{
    const QString out = run(QStringLiteral("mediainfo"),
                            {QStringLiteral("--Output=Video;%Duration%|%FrameCount%"), path})
                            .trimmed();
    const QStringList parts = out.split(QLatin1Char('|'));
    // An empty output still splits into one part, so the size check catches it. A good one such as
    // "2000|60" has milliseconds first and becomes {2.0, 60}.
    if ( parts.size() != 2 )
        return {-1, -1};
    return {parts[0].toDouble() / 1000, parts[1].toInt()};
}

/// Duration in seconds and frame count (duration times frame rate) as GStreamer reads them.
std::pair<double, int> discoverer(const QString& path)
{
    const QString out = run(QStringLiteral("gst-discoverer-1.0"), {QStringLiteral("-v"), path});
    auto duration =
        QRegularExpression(QStringLiteral("Duration: (\\d+):(\\d+):(\\d+\\.\\d+)")).match(out);
    auto rate = QRegularExpression(QStringLiteral("Frame rate: (\\d+)/(\\d+)")).match(out);
    if ( !duration.hasMatch() || !rate.hasMatch() )
        return {-1, -1};
    double seconds = duration.captured(1).toInt() * 3600 + duration.captured(2).toInt() * 60 +
                     duration.captured(3).toDouble();
    // A duration of 0:00:02.0 at 30/1 gives 2.0 * 30, so 60 frames; rounding absorbs the small
    // error of the floating-point product.
    double fps = rate.captured(1).toDouble() / rate.captured(2).toDouble();
    return {seconds, int(std::lround(seconds * fps))};
}

} // namespace

TEST_F(VideoFixture, OutsideReadersAgreeOnDurationAndFrames)
{
    for ( const char* tool : {"mediainfo", "gst-discoverer-1.0"} )
        if ( QStandardPaths::findExecutable(tool).isEmpty() )
            GTEST_SKIP() << tool << " is not installed";

    // At the fixture's 30 fps, 60 frames last 2.0 seconds, which are the figures expected below.
    comp->animation->last_frame.set(60);
    QTemporaryDir dir;
    auto format = io::video::VideoFormat::autoreg.registered;
    for ( const char* name : {"peer.mp4", "peer.mkv", "peer.webm"} )
    {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(name);
        ASSERT_TRUE(io::save_file(format, file, comp, {}));
        auto [info_seconds, info_frames] = mediainfo(file);
        auto [gst_seconds, gst_frames] = discoverer(file);
        EXPECT_EQ(info_frames, 60);
        EXPECT_EQ(gst_frames, 60);
        EXPECT_NEAR(info_seconds, 2.0, 0.01);
        // The tolerance is well below the 1/30 s of one frame, so readers that differ by a whole
        // frame fail here.
        EXPECT_NEAR(gst_seconds, info_seconds, 0.01);
    }
}
