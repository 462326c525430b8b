/*
 * Exercises the wrappers around libav one at a time, without a full export: pixel format choice,
 * dictionaries, device callbacks, the log bridge, the video stream and the option filter. Small
 * in-memory devices and generated images stand in for real files. The log test changes libav's
 * process-wide log level, so its steps depend on their order.
 */
#include "video_fixture.hpp"

#include <QBuffer>

#include "editor/app/log/logger.hpp"
#include "editor/core/io/video/av_dict.hpp"
#include "editor/core/io/video/av_error.hpp"
#include "editor/core/io/video/av_logger.hpp"
#include "editor/core/io/video/device_io.hpp"
#include "editor/core/io/video/option_policy.hpp"
#include "editor/core/io/video/video_format.hpp"
#include "editor/core/io/video/video_stream.hpp"
#include "tests/support/short_device.hpp"

using namespace kelvane;
using namespace kelvane::io::video::test;

namespace {

void log_line(int level, const char* text)
{
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    av_log(nullptr, level, "%s", text);
}

} // namespace

TEST(AvLayer, BestPixelFormatPrefersAlpha)
{
    using av::Video;
    // The lists end with AV_PIX_FMT_NONE, as libav's own do. The expected format stands second
    // here and in the RGB list, so taking the first entry would fail.
    const AVPixelFormat rgba_yuva[] = {AV_PIX_FMT_YUVA420P, AV_PIX_FMT_RGBA, AV_PIX_FMT_NONE};
    const AVPixelFormat rgb[] = {AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24, AV_PIX_FMT_NONE};
    const AVPixelFormat yuv[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12, AV_PIX_FMT_NONE};
    EXPECT_EQ(Video::best_pixel_format(rgba_yuva), AV_PIX_FMT_RGBA);
    EXPECT_EQ(Video::best_pixel_format(rgb), AV_PIX_FMT_RGB24);
    EXPECT_EQ(Video::best_pixel_format(yuv), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(Video::best_pixel_format(nullptr), AV_PIX_FMT_NONE);
}

TEST(AvLayer, DictionariesCopyAndReport)
{
    av::Dict dict;
    dict["crf"] = 23;
    dict["preset"] = "fast";
    av::Dict copy(dict);
    // Changing the copy must leave the original at "fast", which shows that the two share no
    // entries. The number 23 set above reads back as text.
    copy["preset"] = QStringLiteral("slow");
    EXPECT_EQ(dict["preset"].get(), "fast");
    EXPECT_EQ(copy["preset"].get(), "slow");
    EXPECT_EQ(copy["crf"].get(), "23");
    EXPECT_EQ(copy.size(), 2);

    EXPECT_EQ(av::err2str(AVERROR(ENOMEM)), "Cannot allocate memory");
}

TEST(AvLayer, DeviceCallbacksReportFailures)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    const uint8_t text[] = "abcdef";
    EXPECT_EQ(av::DeviceIo::write_packet(&buffer, text, 6), 6);
    // With six bytes written, the targets are 2, then 2 + 1 = 3, then 6 - 1 = 5.
    EXPECT_EQ(av::DeviceIo::seek(&buffer, 2, SEEK_SET), 2);
    EXPECT_EQ(av::DeviceIo::seek(&buffer, 1, SEEK_CUR), 3);
    EXPECT_EQ(av::DeviceIo::seek(&buffer, -1, SEEK_END), 5);
    // The size query answers without moving.
    EXPECT_EQ(av::DeviceIo::seek(&buffer, 0, AVSEEK_SIZE), 6);
    EXPECT_EQ(buffer.pos(), 5);
    // A target before the start and an unknown whence (7) both fail before the device is asked to
    // move, so the position stays 5.
    EXPECT_LT(av::DeviceIo::seek(&buffer, -10, SEEK_SET), 0);
    EXPECT_LT(av::DeviceIo::seek(&buffer, 0, 7), 0);
    EXPECT_EQ(buffer.pos(), 5);
    uint8_t read[4] = {};
    // Reading four bytes from position 1 skips the "a" and leaves the "f".
    EXPECT_EQ(av::DeviceIo::seek(&buffer, 1, SEEK_SET), 1);
    EXPECT_EQ(av::DeviceIo::read_packet(&buffer, read, 4), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(read), 4), "bcde");
    EXPECT_EQ(av::DeviceIo::seek(&buffer, 0, SEEK_END), 6);
    EXPECT_EQ(av::DeviceIo::read_packet(&buffer, read, 4), AVERROR_EOF);

    // A device that cannot seek refuses every seek; a short write is a failed write.
    kelvane::test::FillingDevice pipe(4, true);
    EXPECT_LT(av::DeviceIo::seek(&pipe, 0, SEEK_SET), 0);
    EXPECT_LT(av::DeviceIo::seek(&pipe, 0, AVSEEK_SIZE), 0);
    // The device keeps four of the six bytes and then takes no more. The call fails as a whole,
    // though "abcd" has already been written.
    EXPECT_LT(av::DeviceIo::write_packet(&pipe, text, 6), 0);
    EXPECT_EQ(pipe.kept, "abcd");
}

TEST(AvLayer, LogBridgeForwardsByLevelAndRestores)
{
    io::video::VideoFormat format;
    Messages messages(&format);
    QStringList app_log;
    auto connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                                       [&app_log](const app::log::LogLine& line) {
                                           app_log.push_back(line.source + ": " + line.message);
                                       });

    // A level different from the bridge's own, so that the check after the block can tell a
    // restored level from one left behind.
    av_log_set_level(AV_LOG_ERROR);
    {
        av::Logger logger(&format, AV_LOG_WARNING);
        EXPECT_EQ(av_log_get_level(), AV_LOG_WARNING);
        log_line(AV_LOG_INFO, "hidden info\n");
        log_line(AV_LOG_WARNING, "a warning\n");
        // This text has no line break and the warning has one; both are expected without it below.
        log_line(AV_LOG_ERROR, "an error");
    }
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    {
        av::Logger logger(&format, AV_LOG_INFO);
        log_line(AV_LOG_INFO, "shown info\n");
        log_line(AV_LOG_DEBUG, "debug");
    }
    // Once the bridge is gone, nothing reaches the format.
    av_log_set_level(AV_LOG_QUIET);
    // libav's default callback prints nothing at the quiet level, so this line does not clutter
    // the test output.
    log_line(AV_LOG_ERROR, "after");

    EXPECT_EQ(messages.lines, (QStringList{"W: a warning", "E: an error", "I: shown info"}));
    // The application log gets the warning and the error but not "shown info", which goes to the
    // format alone.
    EXPECT_EQ(app_log, (QStringList{"libav: a warning", "libav: an error"}));
    QObject::disconnect(connection);
    // The level belongs to the whole process, so it is set to libav's usual one for the tests that
    // follow.
    av_log_set_level(AV_LOG_INFO);
}

TEST(AvLayer, OddSizesAreScaledIntoAnEvenEncoder)
{
    struct Case
    {
        const char* muxer;
        int width;
        int height;
        bool scaled;
    };
    // Animated PNG takes RGBA as it is; H.264 or other encoders of the mp4 default convert.
    const Case cases[] = {
        {"apng", 640, 480, false}, {"apng", 641, 481, true}, {"mp4", 64, 48, true}};
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.muxer);
        AVFormatContext* raw = nullptr;
        ASSERT_GE(avformat_alloc_output_context2(&raw, nullptr, c.muxer, nullptr), 0);
        av::FormatContextPtr context(raw);
        // Declared after context and so destroyed before it, as the video's stream belongs to that
        // context.
        av::Video video(context.get(), av::Dict(), context->oformat->video_codec, 1000000, c.width,
                        c.height, AVRational{25, 1});
        // Clearing the lowest bit rounds down to even: 641 becomes 640, 481 becomes 480, and 64
        // stays as it is.
        EXPECT_EQ(video.codec_context->width, c.width & ~1);
        EXPECT_EQ(video.codec_context->height, c.height & ~1);
        // Compared as fractions, where 0 means equal. One tick is one frame at 25 frames a second.
        EXPECT_EQ(av_cmp_q(video.stream->time_base, AVRational{1, 25}), 0);
        EXPECT_EQ(video.codec_context->gop_size, 12);

        QImage image(c.width, c.height, QImage::Format_RGBA8888);
        image.fill(QColor(10, 20, 30));
        // One frame, reused and stamped with the next time each call.
        AVFrame* frame = video.get_video_frame(image);
        EXPECT_EQ(frame->pts, 0);
        EXPECT_EQ(frame->width, c.width & ~1);
        EXPECT_EQ(bool(video.sws_context), c.scaled);
        if ( !c.scaled )
        {
            // The first byte of an RGBA pixel is red, 10 in the fill colour. It is checked only
            // where no scaler has converted the pixels.
            EXPECT_EQ(frame->data[0][0], 10);
        }
        // The same pointer comes back, so the new time stamp can be read through the old variable.
        // A caller must finish with a frame before asking for the next.
        EXPECT_EQ(video.get_video_frame(image), frame);
        EXPECT_EQ(frame->pts, 1);
    }
}

TEST(AvLayer, OptionsThatReachOtherFilesAreRefused)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool refused;
    };
    // The refused rows cover both ways to fail: by a fragment of the name, as in "x264-params",
    // and by the value, as in "+pass1". "Flags2" checks that the name's case does not matter, and
    // "movflags" that a name merely ending in "flags" is not judged by its value.
    const Case cases[] = {
        {"preset", "fast", false},
        {"crf", "18", false},
        {"movflags", "+faststart", false},
        {"flags", "+cgop", false},
        {"stats", "/tmp/x.log", true},
        {"x264-params", "stats=/tmp/x.log", true},
        {"x264opts", "dump-yuv=/tmp/y", true},
        {"passlogfile", "/tmp/p", true},
        {"flags", "+pass1", true},
        {"Flags2", "pass2", true},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(av::reaches_other_files(c.key, c.value), c.refused) << c.key << "=" << c.value;
}
