#include "media_producer.hpp"

#include "av_handles.hpp"
#include "numbers.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace vorn {

namespace {

std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Where a picture of the given size and sample aspect goes in a frame of the format: as large
// as it fits with its shape kept, centred, on even lines and columns for the 4:2:0 planes.
struct PictureArea
{
    int x = 0, y = 0, width = 0, height = 0;
};

PictureArea fit_picture(const Format& format, int width, int height, AVRational sar)
{
    PictureArea area{0, 0, format.width, format.height};
    if ( width <= 0 || height <= 0 )
        return area;
    if ( sar.num <= 0 || sar.den <= 0 )
        sar = AVRational{1, 1};
    // Both aspects in the frame's pixels: picture width over height as it is to be seen.
    double picture = double(width) * sar.num / sar.den / height;
    double frame = double(format.width) * format.sar_num / format.sar_den / format.height;
    double fitted_width = format.height * picture * format.sar_den / format.sar_num;
    if ( fitted_width < format.width - 2 )
    {
        area.width = std::max(2, int(std::lround(fitted_width)) & ~1);
        area.x = ((format.width - area.width) / 2) & ~1;
    }
    else if ( picture > frame )
    {
        double fitted_height = format.width / (picture * format.sar_den / format.sar_num);
        if ( fitted_height < format.height - 2 )
        {
            area.height = std::max(2, int(std::lround(fitted_height)) & ~1);
            area.y = ((format.height - area.height) / 2) & ~1;
        }
    }
    return area;
}

} // namespace

constexpr int kBestStream = -2;

class MediaProducer::Private
{
public:
    std::unique_ptr<AVFormatContext, InputCloser> input;
    CodecPtr video, audio;
    SwsPtr sws;
    SwrPtr swr;
    PacketPtr packet{av_packet_alloc()};
    AvFramePtr decoded{av_frame_alloc()};
    int video_index = -1, audio_index = -1;
    std::string error;
    Format format;
    int length = 0;
    double media_fps = 25;

    // Pictures decoded ahead of the one asked for: time in seconds and the converted planes.
    struct Picture
    {
        double time = 0;
        FramePtr frame;
    };
    std::deque<Picture> pictures;
    std::vector<uint8_t> scaled[3];
    // Audio converted to 48 kHz stereo, starting at sample `audio_start` of the output clock.
    std::vector<float> audio_fifo;
    int64_t audio_start = 0;
    bool audio_started = false;
    bool at_end = false;
    bool still = false;
    int last_position = -2;
    // Whether open_streams ran, and its answer.
    bool streams_tried = false;
    bool streams_open = false;

    bool open(const std::string& path, bool guarded);
    // Opens the decoders of the streams wanted (a stream index, -1 for none, kBestStream for
    // the file's best one) and works out the length; false with `error` set when nothing plays.
    bool set_up_streams(const std::string& path, int video_wanted, int audio_wanted);
    bool open_decoder(int index, CodecPtr& context);
    void seek_to(double seconds);
    bool read_more();
    void take_decoded(AVCodecContext* codec);
    void take_video_frame();
    void take_audio_frame();
    FramePtr picture_at(double time);
    void audio_into(Frame& frame, int position);
    double start_time() const;
};

double MediaProducer::Private::start_time() const
{
    return input->start_time != AV_NOPTS_VALUE ? input->start_time / double(AV_TIME_BASE) : 0.0;
}

bool MediaProducer::Private::open_decoder(int index, CodecPtr& context)
{
    AVStream* stream = input->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if ( !codec )
        return false;
    context.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(context.get(), stream->codecpar);
    context->pkt_timebase = stream->time_base;
    context->thread_count = 0;
    if ( avcodec_open2(context.get(), codec, nullptr) < 0 )
    {
        context.reset();
        return false;
    }
    return true;
}

bool MediaProducer::Private::open(const std::string& path, bool guarded)
{
    AVFormatContext* raw = nullptr;
    int code = guarded ? input_guard::open_input(&raw, path.c_str(), nullptr, nullptr)
                       : avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if ( code < 0 )
    {
        error = "cannot open \"" + path + "\": " + av_error_text(code);
        return false;
    }
    input.reset(raw);
    if ( (code = avformat_find_stream_info(raw, nullptr)) < 0 )
    {
        error = "cannot read \"" + path + "\": " + av_error_text(code);
        return false;
    }
    return true;
}

bool MediaProducer::Private::set_up_streams(const std::string& path, int video_wanted,
                                            int audio_wanted)
{
    AVFormatContext* raw = input.get();
    video_index = video_wanted != kBestStream
                      ? video_wanted
                      : av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audio_index = audio_wanted != kBestStream
                      ? audio_wanted
                      : av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if ( video_wanted == kBestStream && video_index >= 0 &&
         (input->streams[video_index]->disposition & AV_DISPOSITION_ATTACHED_PIC) )
        video_index = -1;
    if ( video_index >= 0 && !open_decoder(video_index, video) )
        video_index = -1;
    if ( audio_index >= 0 && !open_decoder(audio_index, audio) )
        audio_index = -1;
    for ( int wanted : {video_wanted, audio_wanted} )
        if ( wanted >= 0 && wanted != video_index && wanted != audio_index )
        {
            error = "cannot decode stream " + std::to_string(wanted) + " of \"" + path + "\"";
            return false;
        }
    if ( video_index < 0 && audio_index < 0 )
    {
        error = "no decodable picture or sound in \"" + path + "\"";
        return false;
    }
    if ( video_index >= 0 )
    {
        AVRational rate = av_guess_frame_rate(raw, input->streams[video_index], nullptr);
        if ( rate.num > 0 && rate.den > 0 )
            media_fps = av_q2d(rate);
    }
    double duration = 0;
    if ( raw->duration != AV_NOPTS_VALUE && raw->duration > 0 )
        duration = raw->duration / double(AV_TIME_BASE);
    if ( video_index >= 0 )
    {
        AVStream* stream = input->streams[video_index];
        if ( stream->duration != AV_NOPTS_VALUE && stream->duration > 0 )
            duration = stream->duration * av_q2d(stream->time_base);
    }
    length = std::max(1, int(std::floor(duration * format.fps() + 0.5)));
    // A single picture without sound is a still: shown for as long as its points say.
    if ( video_index >= 0 && audio_index < 0 && length == 1 )
    {
        still = true;
        length = kUnboundedLength;
    }
    if ( audio_index >= 0 )
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* s = nullptr;
        AVChannelLayout in_layout = audio->ch_layout;
        if ( in_layout.order == AV_CHANNEL_ORDER_UNSPEC )
            av_channel_layout_default(&in_layout, in_layout.nb_channels);
        if ( swr_alloc_set_opts2(&s, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &in_layout,
                                 audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
             swr_init(s) < 0 )
        {
            swr_free(&s);
            audio_index = -1;
        }
        swr.reset(s);
    }
    // A picture stream whose first picture does not decode would play as black for its whole
    // length; a file like that is broken.
    if ( video_index >= 0 && !picture_at(0) )
    {
        error = "cannot decode a picture of \"" + path + "\"";
        return false;
    }
    return true;
}

void MediaProducer::Private::seek_to(double seconds)
{
    int64_t target = int64_t((seconds + start_time()) * AV_TIME_BASE);
    av_seek_frame(input.get(), -1, std::max<int64_t>(target, 0), AVSEEK_FLAG_BACKWARD);
    if ( video )
        avcodec_flush_buffers(video.get());
    if ( audio )
        avcodec_flush_buffers(audio.get());
    pictures.clear();
    audio_fifo.clear();
    audio_started = false;
    at_end = false;
}

void MediaProducer::Private::take_video_frame()
{
    AVFrame* f = decoded.get();
    AVStream* stream = input->streams[video_index];
    int64_t pts = f->best_effort_timestamp;
    double time = pts == AV_NOPTS_VALUE
                      ? (pictures.empty() ? 0 : pictures.back().time + 1 / media_fps)
                      : pts * av_q2d(stream->time_base) - start_time();
    // A picture of another shape than the profile's is letterboxed or pillarboxed in black.
    FramePtr frame = make_frame(format, 0);
    PictureArea area = fit_picture(format, f->width, f->height,
                                   av_guess_sample_aspect_ratio(input.get(), stream, f));
    sws.reset(sws_getCachedContext(sws.release(), f->width, f->height, AVPixelFormat(f->format),
                                   area.width, area.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr));
    if ( sws )
    {
        // The scaler may write a little past the end of each line, so it fills a padded picture
        // of the area's size, which is then copied into place.
        int lines[4] = {FFALIGN(area.width, 64), FFALIGN(area.width / 2, 64),
                        FFALIGN(area.width / 2, 64), 0};
        uint8_t* dst[4] = {nullptr, nullptr, nullptr, nullptr};
        for ( int i = 0; i < 3; ++i )
        {
            int rows = i ? area.height / 2 : area.height;
            scaled[i].resize(size_t(lines[i]) * rows + 64);
            dst[i] = scaled[i].data();
        }
        sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, lines);
        for ( int i = 0; i < 3; ++i )
        {
            int shift = i ? 1 : 0;
            for ( int row = 0; row < area.height >> shift; ++row )
                std::copy_n(dst[i] + size_t(row) * lines[i], area.width >> shift,
                            frame->plane[i].data() +
                                size_t((area.y >> shift) + row) * frame->linesize(i) +
                                (area.x >> shift));
        }
    }
    pictures.push_back({time, frame});
    // Pictures pile up only while sound lags behind in the file; a bound keeps a file with
    // no sound near its pictures from filling memory.
    if ( pictures.size() > 64 )
        pictures.pop_front();
}

void MediaProducer::Private::take_audio_frame()
{
    AVFrame* f = decoded.get();
    AVStream* stream = input->streams[audio_index];
    if ( !audio_started )
    {
        int64_t pts = f->best_effort_timestamp;
        double time = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base) - start_time();
        audio_start = int64_t(std::llround(time * kSampleRate));
        audio_started = true;
    }
    int room = swr_get_out_samples(swr.get(), f->nb_samples);
    std::vector<float> out(size_t(std::max(room, 0)) * kChannels);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
    int got = swr_convert(swr.get(), &dst, room, const_cast<const uint8_t**>(f->extended_data),
                          f->nb_samples);
    if ( got > 0 )
        audio_fifo.insert(audio_fifo.end(), out.begin(), out.begin() + size_t(got) * kChannels);
}

bool MediaProducer::Private::read_more()
{
    if ( at_end )
        return false;
    int code = av_read_frame(input.get(), packet.get());
    if ( code < 0 )
    {
        at_end = true;
        for ( auto* codec : {video.get(), audio.get()} )
        {
            if ( !codec )
                continue;
            avcodec_send_packet(codec, nullptr);
            take_decoded(codec);
        }
        return false;
    }
    AVCodecContext* codec = packet->stream_index == video_index   ? video.get()
                            : packet->stream_index == audio_index ? audio.get()
                                                                  : nullptr;
    if ( codec && avcodec_send_packet(codec, packet.get()) >= 0 )
        take_decoded(codec);
    av_packet_unref(packet.get());
    return true;
}

// Takes every frame the codec has ready. A failed frame is passed over: a decoder with frame
// threads reports a packet's failure a few packets late, and the frames it holds after that
// one still follow, the last of them only while it is drained at the end.
void MediaProducer::Private::take_decoded(AVCodecContext* codec)
{
    for ( ;; )
    {
        int code = avcodec_receive_frame(codec, decoded.get());
        if ( code == AVERROR(EAGAIN) || code == AVERROR_EOF )
            return;
        if ( code < 0 )
            continue;
        codec == video.get() ? take_video_frame() : take_audio_frame();
        av_frame_unref(decoded.get());
    }
}

FramePtr MediaProducer::Private::picture_at(double time)
{
    // The picture shown at `time` is the last one that starts at or before it: keep decoding
    // until a later one arrives.
    const double slack = 0.25 / std::max(format.fps(), media_fps);
    while ( !at_end && (pictures.empty() || pictures.back().time <= time + slack) )
        read_more();
    size_t best = 0;
    for ( size_t i = 0; i < pictures.size(); ++i )
        if ( pictures[i].time <= time + slack )
            best = i;
    if ( pictures.empty() )
        return nullptr;
    // Earlier pictures are done with on a forward run.
    pictures.erase(pictures.begin(), pictures.begin() + long(best));
    return pictures.front().frame;
}

void MediaProducer::Private::audio_into(Frame& frame, int position)
{
    int64_t first = int64_t(position) * kSampleRate * format.fps_den / format.fps_num;
    int64_t end = first + frame.samples;
    while ( !at_end &&
            (!audio_started || audio_start + int64_t(audio_fifo.size() / kChannels) < end) )
        read_more();
    if ( !audio_started )
        return;
    for ( int64_t s = first; s < end; ++s )
    {
        int64_t k = s - audio_start;
        if ( k < 0 || size_t(k) * kChannels + 1 >= audio_fifo.size() )
            continue;
        frame.audio[size_t(s - first) * 2] = audio_fifo[size_t(k) * 2];
        frame.audio[size_t(s - first) * 2 + 1] = audio_fifo[size_t(k) * 2 + 1];
    }
    // Drop what lies before this frame; later frames never need it on a forward run.
    int64_t drop =
        std::clamp<int64_t>(first - audio_start, 0, int64_t(audio_fifo.size() / kChannels));
    audio_fifo.erase(audio_fifo.begin(), audio_fifo.begin() + size_t(drop) * kChannels);
    audio_start += drop;
}

MediaProducer::MediaProducer(const Format& format, const std::string& path, bool guarded)
    : Producer(format), d(std::make_unique<Private>())
{
    d->format = format;
    d->open(path, guarded);
    set("resource", path);
}

void MediaProducer::publish_media()
{
    if ( d->video_index >= 0 )
    {
        auto* par = d->input->streams[d->video_index]->codecpar;
        set_int("meta.media.width", par->width);
        set_int("meta.media.height", par->height);
    }
    set_double("meta.media.frame_rate", d->media_fps);
}

namespace {

// The stream that a "video_index" or "audio_index" text names: kBestStream when the text is
// empty, -1 for none, else the index of a stream of the type; false when it names none.
bool wanted_stream(const AVFormatContext* input, const std::string& text, AVMediaType type,
                   int& index)
{
    index = kBestStream;
    int64_t value = 0;
    if ( text.empty() )
        return true;
    if ( !whole_number_within(text, -1, int64_t(input->nb_streams) - 1, value) )
        return false;
    index = int(value);
    return index < 0 || input->streams[index]->codecpar->codec_type == type;
}

} // namespace

bool MediaProducer::open_streams(std::string& why)
{
    if ( !d->streams_tried )
    {
        d->streams_tried = true;
        d->streams_open = d->input && d->error.empty() && open_chosen_streams(why);
        if ( !d->streams_open && d->error.empty() )
            d->error = why;
    }
    why = d->error;
    return d->streams_open;
}

bool MediaProducer::open_streams()
{
    std::string why;
    return open_streams(why);
}

bool MediaProducer::open_chosen_streams(std::string& why)
{
    const std::string video_text = get("video_index"), audio_text = get("audio_index");
    const std::string path = get("resource");
    int video_wanted = kBestStream, audio_wanted = kBestStream;
    for ( const char* kind : {"video", "audio"} )
    {
        bool video = kind[0] == 'v';
        const std::string& text = video ? video_text : audio_text;
        if ( !wanted_stream(d->input.get(), text, video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO,
                            video ? video_wanted : audio_wanted) )
        {
            why = std::string(kind) + "_index=" + text + " of \"" + path + "\": it must be -1 " +
                  "(none) or the index of a" + (video ? " video" : "n audio") +
                  " stream of the file";
            return false;
        }
    }
    if ( !d->set_up_streams(path, video_wanted, audio_wanted) )
    {
        why = d->error;
        return false;
    }
    set_int("length", d->length);
    // In and out points given before the streams were known stay as they were given.
    if ( !has("out") )
        set_int("out", d->length - 1);
    if ( !has("in") )
        set_int("in", 0);
    publish_media();
    return true;
}

MediaProducer::~MediaProducer() = default;

bool MediaProducer::is_open() const
{
    return d->error.empty() && d->input;
}

std::string MediaProducer::error() const
{
    return d->error;
}

int MediaProducer::native_length()
{
    open_streams();
    return d->length;
}

bool MediaProducer::media_format(Format& out)
{
    if ( !open_streams() || d->video_index < 0 )
        return false;
    AVStream* stream = d->input->streams[d->video_index];
    out.width = stream->codecpar->width & ~1;
    out.height = stream->codecpar->height & ~1;
    AVRational rate = av_guess_frame_rate(d->input.get(), stream, nullptr);
    if ( rate.num > 0 && rate.den > 0 )
    {
        out.fps_num = rate.num;
        out.fps_den = rate.den;
    }
    AVRational sar = av_guess_sample_aspect_ratio(d->input.get(), stream, nullptr);
    out.sar_num = sar.num > 0 ? sar.num : 1;
    out.sar_den = sar.num > 0 ? sar.den : 1;
    out.colorspace = stream->codecpar->height > 576 ? 709 : 601;
    return true;
}

FramePtr MediaProducer::render(int position)
{
    if ( !open_streams() )
        return nullptr;
    double time = position / format.fps();
    bool forward = position == d->last_position + 1 || position == d->last_position;
    // Going backwards or jumping more than a second ahead needs a seek; otherwise decoding on
    // from where we are is cheaper and stays exact.
    // A still keeps its one picture, which some image readers cannot seek back to.
    if ( !d->still && !forward &&
         !(position > d->last_position && time - d->last_position / format.fps() < 1.0) )
        d->seek_to(std::max(0.0, time - 0.5));
    d->last_position = position;
    FramePtr frame = make_frame(format, position);
    if ( d->video_index >= 0 )
    {
        if ( FramePtr picture = d->picture_at(time) )
            for ( int i = 0; i < 3; ++i )
                frame->plane[i] = picture->plane[i];
    }
    if ( d->audio_index >= 0 )
        d->audio_into(*frame, position);
    return frame;
}

} // namespace vorn
