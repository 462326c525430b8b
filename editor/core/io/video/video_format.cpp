/*
 * Renders a composition's frames and writes them as a video through the caller's device. on_save()
 * installs the log bridge and turns exceptions into an error message, while export_video() does
 * the work: limits, container, metadata, options, encoder, header, frames and trailer, in that
 * order. The order matters, because the muxer needs a complete stream description before the
 * header and the header before any packet. Failures travel two ways: export_video() reports some
 * itself and returns false, and throws av::Error for others, which on_save() reports.
 */
#include "editor/core/io/video/video_format.hpp"

#include <cmath>

#include <QColor>

#include "compat/libav/avio_write.h"
#include "editor/core/io/video/av_dict.hpp"
#include "editor/core/io/video/av_error.hpp"
#include "editor/core/io/video/av_handles.hpp"
#include "editor/core/io/video/av_logger.hpp"
#include "editor/core/io/video/device_io.hpp"
#include "editor/core/io/video/muxer_extensions.hpp"
#include "editor/core/io/video/option_policy.hpp"
#include "editor/core/io/video/video_stream.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/utils/export_limits.hpp"
#include "editor/core/utils/transparency.hpp"

namespace kelvane::io::video {

QStringList VideoFormat::extensions() const
{
    // Asked of the library once, on the first call; later calls return the same list.
    static const QStringList out_ext = av::video_muxer_extensions();
    return out_ext;
}

std::unique_ptr<app::settings::SettingsGroup>
VideoFormat::save_settings(model::Composition* composition) const
{
    using app::settings::Setting;
    std::vector<Setting> settings;
    settings.emplace_back(QStringLiteral("background"), QT_TRANSLATE_NOOP("Settings", "Background"),
                          QT_TRANSLATE_NOOP("Settings", "Background color"), Setting::Color,
                          QColor(0, 0, 0, 0));
    // The field starts at the composition's own size, and setting_or() falls back to that size
    // when 0 is entered.
    settings.emplace_back(QStringLiteral("width"), QT_TRANSLATE_NOOP("Settings", "Width"),
                          QT_TRANSLATE_NOOP("Settings", "If not 0, it will overwrite the size"),
                          composition->width.get(), 0, 99999);
    settings.emplace_back(QStringLiteral("height"), QT_TRANSLATE_NOOP("Settings", "Height"),
                          QT_TRANSLATE_NOOP("Settings", "If not 0, it will overwrite the size"),
                          composition->height.get(), 0, 99999);
    settings.emplace_back(
        QStringLiteral("verbose"), QT_TRANSLATE_NOOP("Settings", "Verbose"),
        QT_TRANSLATE_NOOP("Settings", "Show verbose information on the conversion"), false);
    return std::make_unique<app::settings::SettingsGroup>(std::move(settings));
}

QString VideoFormat::library_version()
{
    // The libraries pack a version into one integer, with a byte each for minor and micro:
    // 0x010203 reads as 1.2.3 after the library's short name.
    auto part = [](const char* ident, unsigned version) {
        return QStringLiteral("%1%2.%3.%4")
            .arg(QLatin1String(ident))
            .arg(AV_VERSION_MAJOR(version))
            .arg(AV_VERSION_MINOR(version))
            .arg(AV_VERSION_MICRO(version));
    };
    return QStringList{
        part("Lavu", avutil_version()),
        part("Lavf", avformat_version()),
        part("Lavc", avcodec_version()),
        part("SwS", swscale_version()),
    }
        .join(QStringLiteral(", "));
}

bool VideoFormat::on_save(QIODevice& device, const QString& filename,
                          model::Composition* composition, const QVariantMap& settings)
{
    // Declared outside the inner block so that the text outlives the logger and can be emitted
    // after it is destroyed.
    QString failure;
    {
        const bool verbose = settings.value(QStringLiteral("verbose")).toBool();
        av::Logger logger(this, verbose ? AV_LOG_INFO : AV_LOG_WARNING);
        try
        {
            // A false returned from here has already been reported by export_video(), so the code
            // after the block runs only for a caught av::Error.
            return export_video(device, filename, composition, settings);
        }
        catch ( const av::Error& error )
        {
            failure = QString::fromUtf8(error.what());
        }
    }
    // Everything the export allocated, and the log bridge, are gone by now.
    this->error(failure);
    return false;
}

namespace {

/// Muxers must never reach other files on their own; the output is the caller's device.
int refuse_io_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // libav calls this hook when a muxer wants to open a further file; the error makes that
    // attempt fail.
    return AVERROR(EPERM);
}

av::FormatContextPtr output_context(const char* format_name, const QByteArray& filename)
{
    AVFormatContext* raw = nullptr;
    // With a null format name libav guesses the container from the file name's extension. If it
    // finds none, raw stays null and an empty pointer is returned.
    avformat_alloc_output_context2(&raw, nullptr, format_name, filename.constData());
    av::FormatContextPtr context(raw);
    // A muxer that opens its files by itself would bypass the caller's device, so it is treated
    // like an unknown format and the caller sees an empty pointer.
    if ( context && av::writes_own_files(context->oformat) )
        context.reset();
    return context;
}

int setting_or(const QVariantMap& settings, const QString& key, int fallback)
{
    bool ok = false;
    // A missing key or unreadable value clears ok, and zero or a negative number is refused as
    // well: 0 with a fallback of 512 gives 512.
    int value = settings.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QColor background_color(const QVariant& value)
{
    // A value that is no colour gives an invalid QColor, which the transparency notice in
    // export_video() does not count as opaque.
    if ( value.canConvert<QColor>() )
        return value.value<QColor>();
    return QColor();
}

} // namespace

bool VideoFormat::export_video(QIODevice& device, const QString& filename,
                               model::Composition* composition, const QVariantMap& settings)
{
    // A range or a size from a file could keep the encoder busy without end, or ask for
    // gigabytes a frame: refused before the output is touched.
    const float first = composition->animation->first_frame.get();
    const float last = composition->animation->last_frame.get();
    const qint64 frames = utils::limits::frames_below(first, last);
    if ( !utils::limits::export_frames_allowed(frames) )
    {
        error(utils::limits::export_frames_refusal(frames));
        return false;
    }
    const int width = setting_or(settings, QStringLiteral("width"), composition->width.get());
    const int height = setting_or(settings, QStringLiteral("height"), composition->height.get());
    if ( width > 0 && height > 0 && !utils::limits::render_size_allowed(width, height) )
    {
        error(utils::limits::render_size_refusal(width, height));
        return false;
    }

    const QByteArray filename_utf8 = filename.toUtf8();

    // Release order on every path: I/O context and its buffer, stream, options, output
    // context (members of this frame are destroyed in the reverse order of declaration).
    av::FormatContextPtr context = output_context(nullptr, filename_utf8);
    // An empty context covers both an unknown extension and a muxer rejected by output_context();
    // the MPEG container is then tried by name.
    if ( !context )
    {
        warning(tr("Could not deduce output format from file extension: using MPEG."));
        context = output_context("mpeg", filename_utf8);
    }
    if ( !context )
    {
        error(tr("Could not find output format"));
        return false;
    }
    context->io_open = &refuse_io_open;

    // The wrapper is given the context's own dictionary, which has to be filled before the header
    // is written because muxers commonly store it there.
    av::DictWrapper metadata(&context->metadata);
    metadata["title"] = composition->name.get();
    if ( model::Document* document = composition->document() )
    {
        if ( !document->info().author.isEmpty() )
            metadata["artist"] = document->info().author;
        if ( !document->info().description.isEmpty() )
            metadata["comment"] = document->info().description;
        const QVariantMap& entries = document->metadata();
        for ( auto it = entries.begin(); it != entries.end(); ++it )
            metadata[it.key()] = it.value().toString();
    }

    const AVCodecID codec = context->oformat->video_codec;
    if ( codec == AV_CODEC_ID_NONE )
    {
        error(tr("No video codec"));
        return false;
    }

    av::Dict options;
    // The defaults go in first, so that a prefixed setting assigned to the same key further down
    // can replace them.
    options["crf"] = 23;
    if ( codec == AV_CODEC_ID_H264 )
    {
        // These are x264 option values, set for H.264 alone; veryslow spends encoding time to get
        // a smaller file.
        options["profile"] = "high";
        options["preset"] = "veryslow";
        options["tune"] = "animation";
    }
    const QString prefix = QStringLiteral("dezadi:");
    for ( auto it = settings.begin(); it != settings.end(); ++it )
    {
        if ( !it.key().startsWith(prefix) )
            continue;
        // The prefix is cut off to get the encoder's own name for the option: "dezadi:crf" with
        // the value 18 sets crf to 18.
        const QString key = it.key().mid(prefix.size());
        const QString value = it.value().toString();
        if ( av::reaches_other_files(key, value) )
            warning(
                tr("Option %1 is ignored: it could make the encoder reach other files").arg(key));
        else
            options[key] = value;
    }

    // The rate is kept for comparison with the one the encoder takes. A request of 29.97 is
    // 2997/100, about one millionth away from 30000/1001, and passes silently; a request of 30
    // played at 30000/1001 is off by about a thousandth and is warned about.
    const AVRational asked_rate = av::Video::fraction_of(composition->fps.get());
    // The constructor adds the stream to the context and opens the encoder, so it has to run
    // before the header is written. Its failures arrive as av::Error and leave through on_save().
    av::Video video(context.get(), options, codec, 7000000, width, height, asked_rate);
    // 29.97 frames a second are the 30000/1001 of the codecs of fixed rates.
    if ( std::abs(av_q2d(video.frame_rate) / av_q2d(asked_rate) - 1) > 1e-4 )
        warning(tr("The codec takes no frame rate of %1 fps: the video plays at %2 fps")
                    .arg(composition->fps.get())
                    .arg(av_q2d(video.frame_rate)));

    // libav logs this summary at info level, the level that on_save() sets when verbose is on.
    av_dump_format(context.get(), 0, filename_utf8.constData(), 1);

    av::BufferPtr buffer(static_cast<uint8_t*>(av_malloc(4096)));
    if ( !buffer )
        throw av::Error(
            tr("Error occurred when opening output file: %1").arg(av::err2str(AVERROR(ENOMEM))));
    av::IoContextPtr io(avio_alloc_context(
        buffer.get(), 4096, 1, &device, &av::DeviceIo::read_packet,
        &libav_compat::avio_write_adapter<&av::DeviceIo::write_packet>, &av::DeviceIo::seek));
    if ( !io )
        throw av::Error(
            tr("Error occurred when opening output file: %1").arg(av::err2str(AVERROR(ENOMEM))));
    // The I/O context owns the buffer from here on. Releasing it only after the null check lets
    // the smart pointer free it if the allocation above failed.
    buffer.release();
    // Muxers look at this before going back to patch sizes or indexes already written, which a
    // sequential device cannot do.
    io->seekable = device.isSequential() ? 0 : AVIO_SEEKABLE_NORMAL;
    context->pb = io.get();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Gone first on the way out, so the output context never points at a freed I/O context.
    struct DetachIo
    {
        AVFormatContext* context;
        ~DetachIo() { context->pb = nullptr; }
    } detach_io{context.get()};

    // The encoder received the options by value, so this set is still here and the muxer can pick
    // out the ones meant for it.
    int result = avformat_write_header(context.get(), options.dict());
    if ( result < 0 )
    {
        error(tr("Error occurred when opening output file: %1").arg(av::err2str(result)));
        return false;
    }

    const QColor background = background_color(settings.value(QStringLiteral("background")));
    emit progress_max_changed(int(last - first));

    // Counted in whole frames: a float time stops growing by 1 past 2^24. Painted on
    // workers, encoded here in order.
    auto paint = [&](qint64 frame) {
        // Frame numbers start at 0 and are offset by the start of the range: with first at 10,
        // frame 5 is painted at time 15.
        const float time = float(double(first) + double(frame));
        return model::FrameWorkers::Frame{
            composition->render_image(time, QSize(width, height), background), {}};
    };
    // An encoder without alpha writes what is transparent black: told at the first frame
    // that shows through.
    const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(video.codec_context->pix_fmt);
    // The last argument is true when no transparency can be lost, either because the encoder's
    // pixel format has alpha or because the background is fully opaque.
    utils::TransparencyNotice transparency(
        avcodec_get_name(video.codec->id), [this](const QString& message) { warning(message); },
        (pixels && (pixels->flags & AV_PIX_FMT_FLAG_ALPHA)) ||
            (background.isValid() && background.alpha() == 255));
    // get_video_frame() numbers pictures by the order of its calls, so frames have to arrive here
    // in ascending order or they would play out of sequence.
    auto take = [&](qint64 frame, model::FrameWorkers::Frame& painted) {
        transparency.check(painted.image);
        video.write_frame(video.get_video_frame(std::move(painted.image)));
        emit progress(int(frame));
    };
    model::FrameWorkers::run(composition, 0, frames, paint, take);

    // A null frame marks the end of the input, so that packets the encoder still holds are written
    // before the trailer.
    video.write_frame(nullptr);
    // A trailer that cannot be written (a full disk, a short write) leaves a broken file.
    result = av_write_trailer(context.get());
    // Data may still sit in the I/O buffer, and a failed device write is recorded in io->error.
    // Flushing first brings such a failure to light, and the check below keeps the trailer's own
    // error if there is one.
    avio_flush(io.get());
    if ( result >= 0 && io->error < 0 )
        result = io->error;
    if ( result < 0 )
        throw av::Error(tr("Error while writing output packet: %1").arg(av::err2str(result)));
    return true;
}

} // namespace kelvane::io::video
