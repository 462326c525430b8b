/*
 * Encodes the frames and sound it is given and writes them to a media file with libavcodec,
 * libavformat, libswscale and libswresample. open() either prints the lists asked for or has
 * open_output() set up the muxer, the encoders and the file. deliver() then encodes frame by
 * frame, write_out() drains the encoders and closes the file, and settle() decides what stays on
 * disk. The steps share the flag failed: the first error sets it, later frames are dropped, and
 * settle() then keeps the old file or removes the one this run began. An existing regular file is
 * written through output_guard::Replacement, so it changes only on a successful commit.
 */
#include "consumers.hpp"

#include "av_handles.hpp"
#include "numbers.hpp"
#include "project_files.hpp"

#include "compat/output_guard/output_guard.h"
#include "compat/output_guard/replacement.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

// avformat_free_context() does not close pb, so an output dropped halfway through open() needs
// this. After write_out() pb is already null and is not closed a second time.
struct OutputCloser
{
    void operator()(AVFormatContext* c) const
    {
        // Muxers with AVFMT_NOFILE handle their own files, so pb is not ours to close there.
        if ( c->pb && !(c->oformat->flags & AVFMT_NOFILE) )
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

// The set puts the names in order and drops repeats. The "---" and "..." lines enclose the list as
// one YAML document.
void print_list(const char* title, const std::set<std::string>& names)
{
    std::printf("---\n%s:\n", title);
    for ( auto& name : names )
        std::printf("  - %s\n", name.c_str());
    std::printf("...\n");
    std::fflush(stdout);
}

void list_formats()
{
    std::set<std::string> names;
    void* state = nullptr;
    while ( const AVOutputFormat* f = av_muxer_iterate(&state) )
        names.insert(f->name);
    print_list("formats", names);
}

void list_codecs(AVMediaType type, const char* title)
{
    std::set<std::string> names;
    void* state = nullptr;
    // Decoders are in the same iteration, so they are filtered out along with the other media
    // types.
    while ( const AVCodec* c = av_codec_iterate(&state) )
        if ( av_codec_is_encoder(c) && c->type == type )
            names.insert(c->name);
    print_list(title, names);
}

// A bit rate as the media tools write one ("800k", "2M" or a plain number of bits a second);
// false when the text is no such number.
bool read_bit_rate(const std::string& text, int64_t& bits)
{
    char* end = nullptr;
    double value = av_strtod(text.c_str(), &end);
    // For "800k" av_strtod gives 800000 and end stands at the closing zero. Trailing text leaves
    // end earlier and is refused. Empty text needs its own test, because end then points at a zero
    // as well. The upper bound also keeps the cast below within int64_t.
    if ( text.empty() || *end != '\0' || !std::isfinite(value) || value < 1 || value > 1e12 )
        return false;
    bits = int64_t(value);
    return true;
}

// Takes FFmpeg's codes and, as AVERROR(e) is -e on POSIX systems, also the negative errno values
// that Replacement returns.
std::string error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class AvformatConsumer : public Consumer
{
public:
    AvformatConsumer(const Format& format, const std::string& target) : Consumer(format)
    {
        if ( !target.empty() )
            set("target", target);
    }
    // stop() is called here because the members are still alive and virtual calls still reach this
    // class's overrides. Neither holds in the base class's destructor.
    ~AvformatConsumer() override { stop(); }

    std::string settings_refusal() const override { return kinds_refusal({"vn", "an"}, {}); }

    bool open() override
    {
        // Both flags start afresh, so an earlier failed or listing run does not decide this one.
        listing = false;
        failed = false;
        if ( get("f") == "list" || get("acodec") == "list" || get("vcodec") == "list" )
        {
            listing = true;
            if ( get("f") == "list" )
                list_formats();
            if ( get("acodec") == "list" )
                list_codecs(AVMEDIA_TYPE_AUDIO, "audio_codecs");
            if ( get("vcodec") == "list" )
                list_codecs(AVMEDIA_TYPE_VIDEO, "video_codecs");
            // Listing counts as a successful open with no output: needs_thread() then says no, and
            // write_out() returns at once.
            return true;
        }
        std::string target = get("target");
        if ( target.empty() )
        {
            fatal("avformat: no target file given (use avformat:file or target=file)");
            return false;
        }
        std::string error = open_output(target);
        if ( !error.empty() )
        {
            // The output is closed before its file is removed. At most one of the two removals
            // finds something to do, since made_file is set only when no replacement is active.
            output.reset();
            replacement.discard();
            remove_made_file();
            fatal("avformat: " + error);
            return false;
        }
        return true;
    }

    bool needs_thread() override { return !listing; }

    void deliver(const FramePtr& frame, bool) override
    {
        // A write failed: the rest would fail too, and the file is not what was asked for.
        if ( failed )
            return;
        // Either encoder may be missing: the format has no such stream, or vn or an switched it
        // off.
        if ( video )
            encode_video(*frame);
        if ( audio )
            encode_audio(*frame, false);
    }

    // Passing true does not overrule an earlier error, because settle() keeps the result only if
    // failed is still false.
    void finish() override
    {
        write_out();
        settle(true);
    }

    // Finishes the streams and closes the file but leaves its fate to settle(). A second call
    // finds no output and does nothing. After a failure the draining and the trailer are skipped,
    // but the file is still closed.
    void write_out() override
    {
        if ( !output )
            return;
        if ( !failed && audio )
        {
            // A frame without sound, passed with flush set, makes encode_audio() send the samples
            // still short of a full chunk. The null frame that follows tells the encoder that no
            // more will come, so it hands out what it held back.
            Frame empty;
            encode_audio(empty, true);
            send(audio.get(), audio_stream, nullptr);
        }
        if ( !failed && video )
            send(video.get(), video_stream, nullptr);
        if ( !failed )
            check_write(av_write_trailer(output.get()));
        // Closing writes what is still buffered: a full disk often shows only here.
        if ( output->pb && !(output->oformat->flags & AVFMT_NOFILE) )
            check_write(avio_closep(&output->pb));
        // The encoders are freed after the output, once no packet is left to write.
        output.reset();
        video.reset();
        audio.reset();
    }

    // Must follow write_out(): the new file may take the old one's name only after the trailer is
    // written and the file closed.
    void settle(bool keep) override
    {
        failed = failed || !keep;
        settle_replacement();
        if ( failed )
            remove_made_file();
        // On success this forgets the finished file, so a later abandon() cannot remove it.
        made_file.clear();
    }

    // Setting failed first makes finish() close the file without flushing and then drop it.
    void abandon() override
    {
        failed = true;
        finish();
    }

private:
    // Returns an empty string or the reason for the failure, and leaves cleaning up to open(). The
    // order matters: refusals, the format and both encoders come before anything is made on disk,
    // so a wrong setting does not touch the target. Messages show target as the user gave it,
    // while path is what gets opened.
    std::string open_output(const std::string& target)
    {
        std::string path = target;
        if ( !output_project.empty() )
        {
            std::string refusal = project_output_refusal(output_project, target, path);
            if ( !refusal.empty() )
                return refusal;
        }
        // Nothing the composition reads is written over, whatever name reaches it.
        if ( std::string refusal = output_guard::refusal("Output", path, files_to_spare());
             !refusal.empty() )
            return refusal;
        AVFormatContext* raw = nullptr;
        std::string f = get("f");
        // With no format given, a null name lets libavformat choose one from the file name.
        int code = avformat_alloc_output_context2(&raw, nullptr, f.empty() ? nullptr : f.c_str(),
                                                  path.c_str());
        if ( code < 0 || !raw )
            return "no output format for \"" + target + "\"" +
                   (f.empty() ? "" : " (format " + f + ")");
        // From here on output owns the context, and every early return leaves it to be freed
        // there.
        output.reset(raw);
        if ( !output_project.empty() )
        {
            // This applies when output_project is set: formats that write further files are
            // refused, and the others are held to the one target before anything is opened.
            if ( writes_other_files(raw->oformat) )
                return project_format_refusal(output_project, target, raw->oformat->name);
            if ( !confine_to_target(raw, path) )
                return "out of memory";
        }
        const AVOutputFormat* of = raw->oformat;
        if ( !switched_on(get("vn")) && of->video_codec != AV_CODEC_ID_NONE )
        {
            std::string error = open_video(of);
            if ( !error.empty() )
                return error;
        }
        if ( !switched_on(get("an")) && of->audio_codec != AV_CODEC_ID_NONE )
        {
            std::string error = open_audio(of);
            if ( !error.empty() )
                return error;
        }
        // Stays equal to path unless prepare_replacement() redirects the writing to a new file.
        std::string written = path;
        if ( !(of->flags & AVFMT_NOFILE) )
        {
            std::string error = prepare_replacement(raw, target, path, written);
            if ( !error.empty() )
                return error;
        }
        // A file this run makes goes again when the run fails: its beginning is no file of the
        // composition.
        const std::string local = written.rfind("file:", 0) == 0 ? written.substr(5) : written;
        // This must be asked before the file is opened, as opening creates it. lstat also sees a
        // symbolic link that leads nowhere, so such a link is not taken for a file of this run.
        // The "file:" prefix is cut off because lstat and unlink want a plain path:
        // "file:/tmp/a.mkv" becomes "/tmp/a.mkv".
        if ( struct stat there = {}; !(of->flags & AVFMT_NOFILE) && !replacement.active() &&
                                     ::lstat(local.c_str(), &there) != 0 && errno == ENOENT )
            made_file = local;
        // With a project the file is opened through the context's own opener, confined_io_open, so
        // the name passes the same check as any the muxer opens later.
        if ( !(of->flags & AVFMT_NOFILE) &&
             (code = output_project.empty() ? avio_open(&raw->pb, written.c_str(), AVIO_FLAG_WRITE)
                                            : raw->io_open(raw, &raw->pb, written.c_str(),
                                                           AVIO_FLAG_WRITE, nullptr)) < 0 )
        {
            // The target could not be opened, so there is nothing of this run to remove or report.
            made_file.clear();
            return "cannot write \"" + target + "\": " + error_text(code);
        }
        if ( (code = avformat_write_header(raw, nullptr)) < 0 )
            return "cannot start \"" + target + "\": " + error_text(code);
        return {};
    }

    // A file already at path is not truncated: the output goes to a new file beside it, which
    // takes its place once the whole composition is written (settle_replacement). Muxers that
    // read their output back open it by the context's name, which is the new file's.
    std::string prepare_replacement(AVFormatContext* context, const std::string& target,
                                    const std::string& path, std::string& written)
    {
        if ( int code = replacement.prepare(path); code < 0 )
            return "cannot write \"" + target + "\": no new file can be made beside it (" +
                   error_text(code) + ")";
        // The target is no existing regular file, so it is written under its own name.
        if ( !replacement.active() )
            return {};
        // The prefix keeps a colon in the path from being read as a protocol name.
        written = "file:" + replacement.written_path();
        // The context frees url with FFmpeg's allocator, so the new value must come from
        // av_strdup.
        av_freep(&context->url);
        if ( !(context->url = av_strdup(written.c_str())) )
            return "out of memory";
        // confined_io_open compares names exactly and would refuse the new file otherwise. The
        // context's opaque pointer stays valid, because the string it points to is changed in
        // place.
        if ( !output_project.empty() )
            confined_target = written;
        return {};
    }

    // The new file takes the old one's place when every write succeeded; otherwise the old
    // file stays as it was.
    void settle_replacement()
    {
        if ( !replacement.active() )
            return;
        if ( failed )
        {
            // The new file goes first, so the message below is true when it is logged.
            replacement.discard();
            vorn_log(VORN_LOG_ERROR, "avformat: kept \"%s\" as it was\n", get("target").c_str());
        }
        else if ( int code = replacement.commit(); code < 0 )
        {
            // Stopped by a signal: what was rendered is not the whole composition.
            if ( code == -ECANCELED )
                fatal("avformat: stopped before the end of the composition");
            else
                check_write(code);
            vorn_log(VORN_LOG_ERROR, "avformat: kept \"%s\" as it was\n", get("target").c_str());
        }
    }

    // Works on files that were not there before this run. Replaced files are handled by
    // settle_replacement(), and made_file is then empty.
    void remove_made_file()
    {
        if ( made_file.empty() )
            return;
        // The removal is reported only when it worked; a file that is already gone passes
        // silently.
        if ( ::unlink(made_file.c_str()) == 0 )
            vorn_log(VORN_LOG_ERROR, "avformat: removed the unfinished \"%s\"\n",
                     get("target").c_str());
        made_file.clear();
    }

    // Muxers that open their files themselves write segments, parts or other outputs beside
    // the target; of them only a single picture and no output at all stay one file.
    static bool writes_other_files(const AVOutputFormat* format)
    {
        return (format->flags & AVFMT_NOFILE) && std::strcmp(format->name, "image2") != 0 &&
               std::strcmp(format->name, "null") != 0;
    }

    // The muxer may open the target and nothing else, and only as a plain file.
    bool confine_to_target(AVFormatContext* context, const std::string& target)
    {
        confined_target = target;
        av_freep(&context->protocol_whitelist);
        if ( !(context->protocol_whitelist = av_strdup("file")) )
            return false;
        // The opener is a static function and finds the allowed name through this pointer, so
        // confined_target must outlive the context.
        context->opaque = &confined_target;
        // The default opener is saved before it is replaced. The other way round, confined_io_open
        // would call itself without end.
        default_io_open() = context->io_open;
        context->io_open = confined_io_open;
        return true;
    }

    using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
    // One value for the whole process, since the static opener has no consumer to ask.
    static IoOpen& default_io_open()
    {
        static IoOpen open = nullptr;
        return open;
    }

    // Inner outputs of a muxer copy its opener but not its opaque value: they are refused.
    static int confined_io_open(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                                AVDictionary** options)
    {
        auto* allowed = static_cast<const std::string*>(s->opaque);
        // The comparison is by text, so another spelling of the same file is refused too.
        if ( !allowed || *allowed != url )
        {
            vorn_log(VORN_LOG_ERROR,
                     "avformat: refusing to write \"%s\" beside the target \"%s\"\n", url,
                     allowed ? allowed->c_str() : "");
            return AVERROR(EPERM);
        }
        return default_io_open()(s, pb, url, flags, options);
    }

    const AVCodec* find_encoder(const std::string& key, AVCodecID fallback)
    {
        std::string name = get(key);
        // A name given by the user gets no fallback: an unknown one yields null, which the callers
        // report with that name.
        if ( !name.empty() )
            return avcodec_find_encoder_by_name(name.c_str());
        return avcodec_find_encoder(fallback);
    }

    std::string open_video(const AVOutputFormat* of)
    {
        const AVCodec* codec = find_encoder("vcodec", of->video_codec);
        if ( !codec )
            return "no video encoder \"" + get("vcodec") + "\"";
        video.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = video.get();
        c->width = format.width;
        c->height = format.height;
        // The time base is the frame rate turned over: 30000/1001 frames a second give units of
        // 1001/30000 second. One unit is one frame, so encode_video() can use a plain frame count
        // as the timestamp.
        c->time_base = AVRational{format.fps_den, format.fps_num};
        c->framerate = AVRational{format.fps_num, format.fps_den};
        c->sample_aspect_ratio = AVRational{format.sar_num, format.sar_den};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // A null list means the encoder does not say what it accepts, and 4:2:0 is kept.
        if ( codec->pix_fmts )
        {
            bool found = false;
            for ( auto* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p )
                found = found || *p == AV_PIX_FMT_YUV420P;
            // The encoder's first format is taken instead, and encode_video() then converts every
            // picture to it.
            if ( !found )
                c->pix_fmt = codec->pix_fmts[0];
        }
        // Key frames are at most about two seconds apart by default: 29.97 frames a second round
        // to 30, which gives 60.
        c->gop_size = 2 * int(format.fps() + 0.5);
        if ( int64_t gop = 0; has("g") )
        {
            // The upper bound is what an int can hold, so the cast below loses nothing. A value of
            // 0 is accepted and becomes 1.
            if ( !whole_number_within(get("g"), 0, std::numeric_limits<int>::max(), gop) )
                return "g=" + get("g") +
                       ": the distance of key frames must be a whole number of "
                       "frames";
            c->gop_size = std::max(1, int(gop));
        }
        if ( std::string refusal = set_bit_rate("vb", c); !refusal.empty() )
            return refusal;
        // Zero lets libavcodec choose the number of threads.
        c->thread_count = 0;
        // Must be set before the encoder is opened: it then puts its headers in the extradata,
        // which is copied to the stream below, and not in the packets.
        if ( output->oformat->flags & AVFMT_GLOBALHEADER )
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The H.264 encoder's own default is slow for rendering here; one given is the user's.
        AVDictionary* options = nullptr;
        if ( has("preset") )
            av_dict_set(&options, "preset", get("preset").c_str(), 0);
        else if ( codec->id == AV_CODEC_ID_H264 && !has("vb") )
            av_dict_set(&options, "preset", "veryfast", 0);
        int code = avcodec_open2(c, codec, &options);
        // What the encoder took is gone from the options: a preset left over is none of its.
        const bool preset_unused = has("preset") && av_dict_get(options, "preset", nullptr, 0);
        // Freed before the checks that follow, so none of their returns leaks it.
        av_dict_free(&options);
        if ( code < 0 )
            return std::string("cannot open the video encoder ") + codec->name + ": " +
                   error_text(code);
        if ( preset_unused )
            return "preset=" + get("preset") + ": the video encoder " + codec->name +
                   " has no presets";
        // The stream belongs to output. video_stream only borrows it and must not be used once
        // output is reset.
        video_stream = avformat_new_stream(output.get(), nullptr);
        video_stream->time_base = c->time_base;
        video_stream->sample_aspect_ratio = c->sample_aspect_ratio;
        video_stream->avg_frame_rate = c->framerate;
        // Copied after opening, because only then does the context hold the encoder's extradata.
        avcodec_parameters_from_context(video_stream->codecpar, c);
        // One picture is allocated here and filled again for each frame.
        picture.reset(av_frame_alloc());
        picture->format = c->pix_fmt;
        picture->width = c->width;
        picture->height = c->height;
        if ( av_frame_get_buffer(picture.get(), 0) < 0 )
            return "out of memory";
        return {};
    }

    std::string open_audio(const AVOutputFormat* of)
    {
        const AVCodec* codec = find_encoder("acodec", of->audio_codec);
        if ( !codec )
            return "no audio encoder \"" + get("acodec") + "\"";
        audio.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = audio.get();
        c->sample_rate = kSampleRate;
        av_channel_layout_default(&c->ch_layout, kChannels);
        // The encoder's first sample format is used, and the resampler set up below converts to
        // it.
        c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        c->time_base = AVRational{1, kSampleRate};
        // The default when ab is not given; set_bit_rate() leaves it alone in that case.
        c->bit_rate = 128000;
        if ( std::string refusal = set_bit_rate("ab", c); !refusal.empty() )
            return refusal;
        if ( output->oformat->flags & AVFMT_GLOBALHEADER )
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(c, codec, nullptr);
        if ( code < 0 )
            return std::string("cannot open the audio encoder ") + codec->name + ": " +
                   error_text(code);
        audio_stream = avformat_new_stream(output.get(), nullptr);
        audio_stream->time_base = c->time_base;
        avcodec_parameters_from_context(audio_stream->codecpar, c);
        SwrContext* s = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Converts interleaved float stereo to the encoder's format and layout. The rate is the
        // same on both sides, so a chunk going in gives as many samples coming out.
        swr_alloc_set_opts2(&s, &c->ch_layout, c->sample_fmt, kSampleRate, &stereo,
                            AV_SAMPLE_FMT_FLT, kSampleRate, 0, nullptr);
        if ( !s || swr_init(s) < 0 )
        {
            swr_free(&s);
            return "cannot convert sound for the audio encoder";
        }
        swr.reset(s);
        // An encoder with a fixed frame size must get exactly that many samples per channel. One
        // that takes varying sizes, or reports 0, gets 1024.
        chunk = c->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                    ? c->frame_size
                    : 1024;
        return {};
    }

    // The bit rate that `key` gives, when it is given; why it cannot be used, or empty.
    std::string set_bit_rate(const char* key, AVCodecContext* c)
    {
        if ( !has(key) )
            return {};
        int64_t bits = 0;
        if ( !read_bit_rate(get(key), bits) )
            return std::string(key) + "=" + get(key) +
                   ": a bit rate must be a number of bits a second, such as 800k or 2M";
        c->bit_rate = bits;
        return {};
    }

    // Gives one frame to an encoder and writes the packets that are ready. That may be none or
    // several, since encoders hold frames back. A null frame starts the final draining and can be
    // sent just once per encoder.
    void send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        if ( int code = avcodec_send_frame(codec, frame); code < 0 )
        {
            encoding_failed(code);
            return;
        }
        while ( avcodec_receive_packet(codec, packet.get()) >= 0 )
        {
            // The muxer may have changed the stream's time base when the header was written.
            // Timestamp 50 in units of 1/25 second becomes 2000 in a stream that counts
            // milliseconds.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, so the next round
            // can use it again.
            if ( !check_write(av_interleaved_write_frame(output.get(), packet.get())) )
                return;
        }
    }

    // Reports the first failed write as the consumer's fatal error, so the run ends failed
    // rather than leaving a cut or empty file behind a success.
    bool check_write(int code)
    {
        if ( code >= 0 )
            return true;
        // Later errors are mostly results of the first, so they return false without another
        // message.
        if ( !failed )
        {
            failed = true;
            fatal("avformat: cannot write \"" + get("target") + "\": " + error_text(code));
        }
        return false;
    }

    // A picture or sound that cannot be encoded would be missing from a file that looks whole:
    // the first such failure is the consumer's fatal error.
    void encoding_failed(int code)
    {
        if ( !failed )
        {
            failed = true;
            fatal("avformat: cannot encode for \"" + get("target") + "\": " + error_text(code));
        }
    }

    void encode_video(const Frame& frame)
    {
        // The encoder may still hold a reference to the last picture. Writing into it directly
        // would change a frame that is not encoded yet, so the picture gets a buffer of its own
        // when the old one is shared.
        if ( int code = av_frame_make_writable(picture.get()); code < 0 )
            return encoding_failed(code);
        if ( picture->format == AV_PIX_FMT_YUV420P )
        {
            copy_planes(frame, picture.get());
        }
        else
        {
            // sws_getCachedContext() returns the context it was given, or frees it and makes
            // another. Ownership is released first, so that the pointer does not free it again.
            sws.reset(sws_getCachedContext(sws.release(), frame.width, frame.height,
                                           AV_PIX_FMT_YUV420P, picture->width, picture->height,
                                           AVPixelFormat(picture->format), SWS_BICUBIC, nullptr,
                                           nullptr, nullptr));
            const uint8_t* src[4] = {frame.plane[0].data(), frame.plane[1].data(),
                                     frame.plane[2].data(), nullptr};
            int lines[4] = {frame.linesize(0), frame.linesize(1), frame.linesize(2), 0};
            sws_scale(sws.get(), src, lines, 0, frame.height, picture->data, picture->linesize);
        }
        picture->pts = frames_written++;
        send(video.get(), video_stream, picture.get());
    }

    // Encoders want chunks of a fixed length, while a frame brings as much sound as lasts one
    // picture. pending collects the samples, and whole chunks are cut from its front.
    void encode_audio(const Frame& frame, bool flush)
    {
        pending.insert(pending.end(), frame.audio.begin(), frame.audio.end());
        // Rounds the rest up to full chunks and fills it with silence. With a chunk of 1024 and
        // 300 samples left per channel, (300 + 1023) / 1024 is 1, so 1024 are sent. An empty rest
        // adds nothing.
        if ( flush && !pending.empty() )
            pending.resize(((pending.size() / kChannels + chunk - 1) / chunk) * chunk * kChannels,
                           0.0f);
        while ( pending.size() >= size_t(chunk) * kChannels )
        {
            AvFramePtr out(av_frame_alloc());
            out->nb_samples = chunk;
            out->format = audio->sample_fmt;
            out->sample_rate = kSampleRate;
            av_channel_layout_copy(&out->ch_layout, &audio->ch_layout);
            if ( int code = av_frame_get_buffer(out.get(), 0); code < 0 )
                return encoding_failed(code);
            const uint8_t* src = reinterpret_cast<const uint8_t*>(pending.data());
            swr_convert(swr.get(), out->data, chunk, &src, chunk);
            // The audio time base is one sample, so the timestamp is the number of samples sent
            // before this chunk.
            out->pts = samples_written;
            samples_written += chunk;
            // Erased after the conversion, because src points into pending.
            pending.erase(pending.begin(), pending.begin() + size_t(chunk) * kChannels);
            send(audio.get(), audio_stream, out.get());
        }
    }

    bool listing = false;
    bool failed = false;
    std::string confined_target;
    output_guard::Replacement replacement;
    // The file of the target when this run made it, until the run ends.
    std::string made_file;
    // Declared after confined_target and replacement, and so destroyed before them: the context
    // does not outlive the name it points to, and the file is closed before a leftover replacement
    // is removed.
    std::unique_ptr<AVFormatContext, OutputCloser> output;
    CodecPtr video, audio;
    AvFramePtr picture;
    PacketPtr packet{av_packet_alloc()};
    SwsPtr sws;
    SwrPtr swr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    // Interleaved samples waiting for a full chunk.
    std::vector<float> pending;
    int chunk = 1024;
    int64_t frames_written = 0;
    int64_t samples_written = 0;
};

} // namespace

// An empty arg leaves the target unset. It can still be given as a property before open(), which
// fails without one unless a list is asked for.
vorn_consumer make_avformat_consumer(const Format& format, const std::string& arg)
{
    return new AvformatConsumer(format, arg);
}

} // namespace vorn
