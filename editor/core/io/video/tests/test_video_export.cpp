#include "video_fixture.hpp"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <thread>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/video/video_extensions.hpp"
#include "editor/core/io/video/video_format.hpp"

using namespace kelvane;
using namespace kelvane::io::video::test;
using io::video::VideoFormat;

namespace {

class VideoExport : public VideoFixture
{
protected:
    VideoExport()
    {
        document.info().author = QStringLiteral("Ada");
        document.info().description = QStringLiteral("A test clip");
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    VideoFormat* format = VideoFormat::autoreg.registered;
    QTemporaryDir dir;
};

/// The container the libraries pick for a file name, and its default video codec.
AVCodecID default_codec(const QString& filename)
{
    const AVOutputFormat* muxer = av_guess_format(nullptr, filename.toUtf8().constData(), nullptr);
    return muxer ? muxer->video_codec : AV_CODEC_ID_NONE;
}

} // namespace

TEST_F(VideoExport, IsRegisteredWithItsIdentity)
{
    auto& registry = io::IoRegistry::instance();
    EXPECT_EQ(registry.from_slug("video"), format);
    EXPECT_EQ(registry.from_filename("/tmp/clip.mp4", io::ImportExport::Export), format);
    EXPECT_EQ(registry.from_filename("/tmp/clip.mp4", io::ImportExport::Import), nullptr);
    EXPECT_EQ(format->name(), "Video");
    EXPECT_FALSE(format->can_open());
    EXPECT_TRUE(format->can_save());
    EXPECT_EQ(format->priority(), 0);

    const QStringList extensions = format->extensions();
    ASSERT_FALSE(extensions.empty());
    EXPECT_EQ(extensions.front(), "mp4");
    EXPECT_EQ(extensions, format->extensions());
    for ( const char* ext : {"mkv", "webm", "apng", "mov"} )
        EXPECT_TRUE(extensions.contains(ext)) << ext;
    // Raster formats, audio-only containers and muxers writing files of their own are left out.
    for ( const char* ext : {"gif", "webp", "ico", "wav", "m3u8", "mpd"} )
        EXPECT_FALSE(extensions.contains(ext)) << ext;

    auto group = format->save_settings(comp);
    ASSERT_TRUE(group);
    QStringList slugs;
    for ( const auto& setting : group->settings() )
        slugs.push_back(setting.slug);
    EXPECT_EQ(slugs, (QStringList{"background", "width", "height", "verbose"}));
    EXPECT_EQ(group->get_default("width").toInt(), 64);
    EXPECT_EQ(group->get_default("height").toInt(), 48);
    EXPECT_EQ(group->get_default("background").value<QColor>(), QColor(0, 0, 0, 0));
}

// The program finds the format by these before it loads the module that holds it.
TEST_F(VideoExport, ExtensionsTakenAtBuildTimeAreTheFormatsOwn)
{
    QStringList built;
    for ( const char* extension : io::video::built_video_extensions )
        built.push_back(QString::fromUtf8(extension));
    EXPECT_EQ(built, format->extensions());
}

// Each becomes a pattern of the file dialog's filter: a space in one breaks the pattern.
TEST_F(VideoExport, ExtensionsAreBareWords)
{
    const QStringList extensions = format->extensions();
    ASSERT_FALSE(extensions.isEmpty());
    for ( const QString& extension : extensions )
    {
        EXPECT_FALSE(extension.isEmpty());
        EXPECT_EQ(extension, extension.trimmed());
    }
}

TEST_F(VideoExport, LibraryVersionsComeFromTheLibraries)
{
    const QString expected = QStringLiteral(
        LIBAVUTIL_IDENT ", " LIBAVFORMAT_IDENT ", " LIBAVCODEC_IDENT ", " LIBSWSCALE_IDENT);
    EXPECT_EQ(VideoFormat::library_version(), expected);
}

TEST_F(VideoExport, InMemoryMp4GoesThroughTheDevice)
{
    QSignalSpy max_spy(format, &io::ImportExport::progress_max_changed);
    QSignalSpy progress_spy(format, &io::ImportExport::progress);
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);

    Messages messages(format);
    QByteArray data = format->save(comp, {}, QStringLiteral("clip.mp4"));
    EXPECT_EQ(av_log_get_level(), AV_LOG_QUIET);
    av_log_set_level(level);
    ASSERT_FALSE(data.isEmpty()) << messages.text();
    EXPECT_EQ(messages.count('E'), 0) << messages.text();

    Decoded decoded = decode_bytes(data, dir.path());
    ASSERT_TRUE(decoded.opened);
    EXPECT_NE(decoded.container.find("mp4"), std::string::npos);
    EXPECT_EQ(decoded.codec, default_codec("clip.mp4"));
    EXPECT_EQ(decoded.frames, 30);
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 48);
    EXPECT_EQ(av_cmp_q(decoded.frame_rate, AVRational{30, 1}), 0);
    EXPECT_NEAR(decoded.duration, 1.0, 0.05);
    EXPECT_EQ(decoded.metadata["title"], "Moving square");
    EXPECT_EQ(decoded.metadata["artist"], "Ada");
    EXPECT_EQ(decoded.metadata["comment"], "A test clip");

    ASSERT_EQ(max_spy.count(), 1);
    EXPECT_EQ(max_spy[0][0].toInt(), 30);
    ASSERT_EQ(progress_spy.count(), 30);
    EXPECT_EQ(progress_spy.front()[0].toInt(), 0);
    EXPECT_EQ(progress_spy.back()[0].toInt(), 29);

    // H.264 gets its defaults, and a pass-through option replaces one of them.
    if ( default_codec("clip.mp4") == AV_CODEC_ID_H264 && avcodec_find_encoder_by_name("libx264") )
    {
        EXPECT_EQ(decoded.profile, FF_PROFILE_H264_HIGH);
        EXPECT_TRUE(data.contains("crf=23.0"));
        EXPECT_TRUE(data.contains("subme=10")); // the veryslow preset
        QByteArray fast =
            format->save(comp, {{"dezadi:preset", "fast"}, {"DEzadi:preset", "placebo"}},
                         QStringLiteral("clip.mp4"));
        EXPECT_TRUE(fast.contains("subme=6"));
        EXPECT_FALSE(fast.contains("subme=10"));
    }
}

TEST_F(VideoExport, RealFilesDecodeBack)
{
    document.metadata()[QStringLiteral("copyright")] = QStringLiteral("CC0");
    document.info().description.clear();
    struct Case
    {
        const char* name;
        const char* container;
        bool has_metadata;
        /// The container's own time base; {0, 1} where it is one the encoder's frame
        /// duration divides (a whole number of ticks a frame).
        AVRational time_base;
    };
    const Case cases[] = {
        {"clip.mp4", "mp4", true, {0, 1}},         {"clip.mkv", "matroska", true, {1, 1000}},
        {"clip.webm", "webm", true, {1, 1000}},    {"clip.mov", "mov", true, {0, 1}},
        {"clip.apng", "apng", false, {1, 100000}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Messages messages(format);
        const bool saved =
            io::save_file(format, path(c.name), comp, {{"width", 65}, {"height", 49}});
        // Which encoders the libraries carry is read at run time, never assumed.
        if ( !avcodec_find_encoder(default_codec(c.name)) )
        {
            EXPECT_FALSE(saved);
            EXPECT_EQ(messages.lines.filter("E: Could not find encoder for ").size(), 1)
                << messages.text();
            continue;
        }
        ASSERT_TRUE(saved) << messages.text();
        Decoded decoded = decode_file(path(c.name));
        ASSERT_TRUE(decoded.opened);
        EXPECT_NE(decoded.container.find(c.container), std::string::npos) << decoded.container;
        EXPECT_EQ(decoded.codec, default_codec(c.name));
        EXPECT_EQ(decoded.frames, 30);
        // Odd sizes are rounded down to even ones.
        EXPECT_EQ(decoded.width, 64);
        EXPECT_EQ(decoded.height, 48);
        EXPECT_NEAR(av_q2d(decoded.frame_rate), 30, 0.01);
        if ( c.time_base.num == 0 )
            EXPECT_EQ(decoded.time_base.den % (decoded.time_base.num * 30), 0)
                << decoded.time_base.num << "/" << decoded.time_base.den;
        else
            EXPECT_EQ(av_cmp_q(decoded.time_base, c.time_base), 0)
                << decoded.time_base.num << "/" << decoded.time_base.den;
        // Animated PNG keeps frame delays only, no overall duration.
        if ( c.has_metadata )
        {
            EXPECT_NEAR(decoded.duration, 1.0, 0.05);
        }
        if ( c.has_metadata )
        {
            EXPECT_EQ(decoded.metadata["title"], "Moving square");
            EXPECT_EQ(decoded.metadata["artist"], "Ada");
            EXPECT_EQ(decoded.metadata["copyright"], "CC0");
            // An empty description writes no comment.
            EXPECT_EQ(decoded.metadata.count("comment"), 0u);
        }
    }
}

TEST_F(VideoExport, LosslessApngMatchesTheRenderer)
{
    const QString file = path("clip.apng");
    ASSERT_TRUE(io::save_file(format, file, comp, {{"background", QColor(20, 200, 30)}}));
    Decoded decoded = decode_file(file, true);
    ASSERT_EQ(decoded.images.size(), 30u);
    // The square moves and changes colour.
    EXPECT_EQ(decoded.images[0].pixelColor(8, 24), QColor(255, 0, 0));
    EXPECT_NE(decoded.images[0], decoded.images[29]);
    for ( int frame = 0; frame < 30; ++frame )
    {
        QImage expected = comp->render_image(frame, comp->size(), QColor(20, 200, 30));
        ASSERT_EQ(decoded.images[frame], expected) << "frame " << frame;
    }
}

TEST_F(VideoExport, ContainerChoiceAndFailures)
{
    {
        // No container for the extension: a warning, then an MPEG program stream.
        Messages messages(format);
        QByteArray data = format->save(comp, {}, QStringLiteral("clip.nothing"));
        EXPECT_TRUE(
            messages.has("W: Could not deduce output format from file extension: using MPEG."))
            << messages.text();
        Decoded decoded = decode_bytes(data, dir.path());
        EXPECT_EQ(decoded.container, "mpeg");
        EXPECT_EQ(decoded.frames, 30);
    }
    {
        // An audio-only container has no video codec; nothing is written.
        Messages messages(format);
        EXPECT_TRUE(format->save(comp, {}, QStringLiteral("clip.wav")).isEmpty());
        EXPECT_EQ(messages.lines, QStringList{"E: No video codec"});
    }
    {
        // A size the encoder cannot take fails before anything is rendered.
        Messages messages(format);
        EXPECT_TRUE(
            format->save(comp, {{"width", 99999}, {"height", 2}}, QStringLiteral("clip.mkv"))
                .isEmpty());
        EXPECT_EQ(messages.lines.filter("E: Could not open video codec: ").size(), 1)
            << messages.text();
    }
    {
        // Frames larger than any image may be are refused before the encoder is opened.
        Messages messages(format);
        EXPECT_TRUE(
            format->save(comp, {{"width", 99999}, {"height", 99999}}, QStringLiteral("clip.mkv"))
                .isEmpty());
        EXPECT_EQ(messages.lines, QStringList{"E: An image of 99999 x 99999 pixels is too large "
                                              "to render: the most is 268435456 pixels"});
    }
    {
        // A playlist muxer would write segment files of its own: not one of ours.
        Messages messages(format);
        format->save(comp, {}, QStringLiteral("clip.m3u8"));
        EXPECT_TRUE(
            messages.has("W: Could not deduce output format from file extension: using MPEG."));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(VideoExport, DevicesThatCannotSeekOrTakeEverything)
{
    struct Case
    {
        const char* name;
        qint64 limit;
        bool ok;
    };
    // Matroska streams to a pipe; MP4 must patch its header and says so instead of writing
    // a broken file; a device that stops taking bytes fails the export.
    const Case cases[] = {
        {"clip.mkv", 1 << 24, true}, {"clip.mp4", 1 << 24, false}, {"clip.mkv", 300, false}};
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
        struct Pipe : QIODevice
        {
            qint64 limit;
            QByteArray data;
            bool isSequential() const override { return true; }
            qint64 readData(char*, qint64) override { return -1; }
            qint64 writeData(const char* bytes, qint64 size) override
            {
                if ( data.size() >= limit )
                    return -1;
                size = std::min(size, limit - data.size());
                data.append(bytes, size);
                return size;
            }
        } pipe;
        pipe.limit = c.limit;
        pipe.open(QIODevice::WriteOnly);
        Messages messages(format);
        EXPECT_EQ(format->save(pipe, c.name, comp, {}), c.ok) << messages.text();
        EXPECT_EQ(messages.count('E') == 0, c.ok) << messages.text();
        if ( c.ok )
        {
            EXPECT_EQ(decode_bytes(pipe.data, dir.path()).frames, 30);
        }
    }
}

TEST_F(VideoExport, PassThroughOptionsAndVerbosity)
{
    const QString stats = path("stats.log");
    Messages messages(format);
    QByteArray data = format->save(
        comp, {{"dezadi:stats", stats}, {"dezadi:flags", "+pass1"}, {"verbose", false}},
        QStringLiteral("clip.mp4"));
    EXPECT_FALSE(data.isEmpty());
    EXPECT_FALSE(QFile::exists(stats));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(
        messages.has("W: Option stats is ignored: it could make the encoder reach other files"));
    EXPECT_TRUE(
        messages.has("W: Option flags is ignored: it could make the encoder reach other files"));
    EXPECT_EQ(messages.count('I'), 0) << messages.text();

    Messages verbose(format);
    EXPECT_FALSE(format->save(comp, {{"verbose", true}}, QStringLiteral("clip.mkv")).isEmpty());
    // The output description comes through the library's log.
    EXPECT_TRUE(verbose.lines.filter("Output #0").size() == 1) << verbose.text();
}

TEST_F(VideoExport, FrameRanges)
{
    struct Case
    {
        float first;
        float last;
        float fps;
        int progress_max;
        int frames;
        double seconds;
    };
    // Frames run from the first one up to, not including, the last, at the composition's
    // rate: 29.97 and 23.976 fps were rounded to whole frames a second, the video too short.
    const Case cases[] = {{0, 60, 30, 60, 60, 2.0},
                          {10, 20, 29.97f, 10, 10, 10 / 29.97},
                          {0, 2.5f, 12, 2, 3, 0.25},
                          {0, 240, 23.976f, 240, 240, 240 / 23.976}};
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.last);
        comp->animation->first_frame.set(0);
        comp->animation->last_frame.set(c.last);
        comp->animation->first_frame.set(c.first);
        comp->fps.set(c.fps);
        QSignalSpy max_spy(format, &io::ImportExport::progress_max_changed);
        QSignalSpy progress_spy(format, &io::ImportExport::progress);
        const QString file = path("range.mkv");
        ASSERT_TRUE(io::save_file(format, file, comp, {}));
        ASSERT_EQ(max_spy.count(), 1);
        EXPECT_EQ(max_spy[0][0].toInt(), c.progress_max);
        EXPECT_EQ(progress_spy.count(), c.frames);
        Decoded decoded = decode_file(file);
        EXPECT_EQ(decoded.frames, c.frames);
        EXPECT_NEAR(decoded.duration, c.seconds, 0.005);
        EXPECT_NEAR(av_q2d(decoded.frame_rate), c.fps, 0.001);
    }
}

// An encoder of fixed frame rates writes the one nearest to the composition's, here the same:
// 29.97 fps are its 30000/1001, as other encoders write the rate asked for.
TEST_F(VideoExport, FixedFrameRatesTakeTheNearest)
{
    struct Case
    {
        const char* file;
        float fps;
        double written;
    };
    const Case cases[] = {
        {"rate.mkv", 23.976f, 23.976},
        {"rate.mpg", 29.97f, 30000 / 1001.},
        {"rate.mpg", 25, 25},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.fps));
        comp->fps.set(c.fps);
        Messages messages(format);
        const QString file = path(c.file);
        ASSERT_TRUE(io::save_file(format, file, comp, {})) << messages.text();
        EXPECT_EQ(messages.lines.filter(QStringLiteral("frame rate")).size(), 0)
            << messages.text();
        EXPECT_NEAR(av_q2d(decode_file(file).frame_rate), c.written, 0.001);
    }
}

// An encoder without alpha writes what is transparent black: told once, unless a background
// fills it or the encoder keeps alpha. It was written black without a word.
TEST_F(VideoExport, TransparencyTheCodecCannotKeepIsTold)
{
    struct Case
    {
        const char* file;
        QVariantMap settings;
        int told;
    };
    const Case cases[] = {
        {"clear.mp4", {}, 1},
        {"filled.mp4", {{"background", QColor(Qt::white)}}, 0},
        {"clear.webm", {}, 0},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.file);
        Messages messages(format);
        ASSERT_TRUE(io::save_file(format, path(c.file), comp, c.settings)) << messages.text();
        EXPECT_EQ(
            messages.lines
                .filter(QStringLiteral("H264 keeps no transparency: the output is black where the "
                                       "animation is transparent"))
                .size(),
            c.told)
            << messages.text();
    }
}

TEST_F(VideoExport, ExportsOnAWorkerThread)
{
    // Saves started from the window run on a pool thread.
    QByteArray data;
    QStringList messages;
    auto connection = QObject::connect(
        format, &io::ImportExport::message, format,
        [&messages](const QString& text, app::log::Severity) { messages.push_back(text); },
        Qt::DirectConnection);
    std::thread worker([&] {
        data = format->save(comp, {{"dezadi:no_such_option", "1"}}, QStringLiteral("clip.webm"));
    });
    worker.join();
    QObject::disconnect(connection);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    Decoded decoded = decode_bytes(data, dir.path());
    EXPECT_EQ(decoded.container, "matroska,webm");
    EXPECT_EQ(decoded.frames, 30);
}
