// Packets, frames and subtitles, read interval by interval, and the library log lines
// captured while each frame was decoded.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mediatools/cli_common/platform.h"
#include "mediatools/sondar/probe.h"

namespace sondar {
namespace {

// Reads the selected packets of an interval, decodes them and prints or counts the results.
// read_interval_packets drives the demuxer and hands each packet to show_packet and decode_packet,
// which repeats process_frame until the packet yields nothing more; drain_decoders then collects
// what the decoders still hold. Log lines take a side path: prober_log_capture stores them in
// g_captured_log under g_log_mutex, process_frame empties that store before each step, and
// show_frame prints what the step left there. The per-stream arrays must be grown before a
// packet's stream index is used on them.
struct CapturedLogEntry
{
    // Unset when the line was logged without a context, or with one whose class pointer is null.
    std::optional<std::string> context_name;
    int level = 0;
    std::string message;
    int category = 0;
    // Unset unless the context's class declares a parent and that parent is present at the time of
    // logging.
    std::optional<std::string> parent_name;
    int parent_category = 0;
};

// Library code may log from its own threads, so the buffer and the prefix state are touched only
// with this held. It is not recursive: nothing that can log may be called while holding it, or the
// callback would block on itself.
std::mutex g_log_mutex;
std::vector<CapturedLogEntry> g_captured_log;
int g_log_print_prefix = 1; // shared line-prefix state, guarded by g_log_mutex

int class_category(void* ctx, const AVClass* cls)
{
    // A class may work out its category per object; that callback takes precedence over the fixed
    // value.
    return cls->get_category ? cls->get_category(ctx) : cls->category;
}

std::string class_item_name(void* ctx, const AVClass* cls)
{
    const char* name = cls->item_name ? cls->item_name(ctx) : cls->class_name;
    // The callback may return null, from which a std::string must not be built.
    return name ? name : "";
}

// A position of -1 means the byte offset is unknown. The buffer is large enough for any 64-bit
// value, which takes at most 20 characters and the terminator.
void print_position(Writer* w, const char* key, int64_t pos)
{
    char buf[32];
    if ( pos == -1 )
    {
        print_optional_string_entry(w, key, "N/A");
    }
    else
    {
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(pos));
        print_string_entry(w, key, buf);
    }
}

void show_packet(Writer* w, InputFile* ifile, const AVPacket* pkt)
{
    // Looked up in the demuxer's array rather than ifile->streams, which does not cover streams
    // that appeared after opening.
    const AVStream* st = ifile->fmt_ctx->streams[pkt->stream_index];
    open_section(w, nullptr, PROBE_SECTION_PACKET);
    print_string_or_unknown(w, "codec_type", av_get_media_type_string(st->codecpar->codec_type));
    print_int_entry(w, "stream_index", pkt->stream_index);
    print_ts_entry(w, "pts", pkt->pts);
    // Timestamps and durations are printed twice, once as raw ticks and once converted with the
    // stream's time base. With a time base of 1/90000, a pts of 180000 is 2 seconds.
    print_time_entry(w, "pts_time", pkt->pts, st->time_base);
    print_ts_entry(w, "dts", pkt->dts);
    print_time_entry(w, "dts_time", pkt->dts, st->time_base);
    print_duration_ts_entry(w, "duration", pkt->duration);
    print_duration_time_entry(w, "duration_time", pkt->duration, st->time_base);
    print_unit_value_entry(w, "size", pkt->size, "byte");
    print_position(w, "pos", pkt->pos);
    // Three fixed positions and the terminator. A key packet gives "K__" and a corrupt one that is
    // not a key packet "__C".
    char flags[4];
    snprintf(flags, sizeof(flags), "%c%c%c", pkt->flags & AV_PKT_FLAG_KEY ? 'K' : '_',
             pkt->flags & AV_PKT_FLAG_DISCARD ? 'D' : '_',
             pkt->flags & AV_PKT_FLAG_CORRUPT ? 'C' : '_');
    print_string_entry(w, "flags", flags);
    if ( g_settings.show_data )
        print_data_dump_entry(w, "data", pkt->data, pkt->size);
    print_data_hash_entry(w, "data_hash", pkt->data, pkt->size);
    if ( pkt->side_data_elems )
    {
        size_t size = 0;
        // Packet tags travel as side data in packed form and are unpacked into a dictionary for
        // printing. If unpacking fails the tags are left out and the packet is still printed.
        const uint8_t* strings = av_packet_get_side_data(pkt, AV_PKT_DATA_STRINGS_METADATA, &size);
        if ( g_show.packet_tags && strings && size )
        {
            AVDictionary* dict = nullptr;
            if ( av_packet_unpack_dictionary(strings, size, &dict) >= 0 )
                print_tags_section(w, dict, PROBE_SECTION_PACKET_TAGS);
            av_dict_free(&dict);
        }
        print_packet_side_data_list(w, st->codecpar, pkt->side_data, pkt->side_data_elems,
                                    PROBE_SECTION_PACKET_SIDE_DATA_LIST,
                                    PROBE_SECTION_PACKET_SIDE_DATA);
    }
    close_section(w);
    // When the report goes through stdout, this lets a reader at the other end of a pipe see each
    // packet as soon as it is complete.
    fflush(stdout);
}

void show_video_frame(Writer* w, AVFormatContext* fmt_ctx, AVStream* st, AVFrame* frame)
{
    print_int_entry(w, "width", frame->width);
    print_int_entry(w, "height", frame->height);
    print_int_entry(w, "crop_top", static_cast<int64_t>(frame->crop_top));
    print_int_entry(w, "crop_bottom", static_cast<int64_t>(frame->crop_bottom));
    print_int_entry(w, "crop_left", static_cast<int64_t>(frame->crop_left));
    print_int_entry(w, "crop_right", static_cast<int64_t>(frame->crop_right));
    print_string_or_unknown(w, "pix_fmt",
                            av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format)));
    // Weighs the container's ratio against the frame's own. A numerator of 0 means that neither is
    // known.
    AVRational sar = av_guess_sample_aspect_ratio(fmt_ctx, st, frame);
    if ( sar.num )
        print_rational_entry(w, "sample_aspect_ratio", sar, ':');
    else
        print_optional_string_entry(w, "sample_aspect_ratio", "N/A");
    // A one-character string, because the entry printer needs a terminated text.
    char pict_type[2] = {av_get_picture_type_char(frame->pict_type), 0};
    print_string_entry(w, "pict_type", pict_type);
    print_int_entry(w, "interlaced_frame", libav_compat::frame_is_interlaced(frame));
    print_int_entry(w, "top_field_first", libav_compat::frame_top_field_first(frame));
    print_int_entry(w, "repeat_pict", frame->repeat_pict);
    // The braces fill ColorFields by position, so the values must follow the member order of that
    // struct: range, space, primaries, transfer, chroma location. The printing order is chosen
    // separately by the last argument.
    print_color_fields(w,
                       {frame->color_range, frame->colorspace, frame->color_primaries,
                        frame->color_trc, frame->chroma_location},
                       ColorFieldOrder::PRIMARIES_FIRST);
}

void show_audio_frame(Writer* w, AVFrame* frame)
{
    print_string_or_unknown(w, "sample_fmt",
                            av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)));
    print_int_entry(w, "nb_samples", frame->nb_samples);
    // The count is valid even if the order of the channels is unspecified, in which case the
    // layout entry prints "unknown".
    print_int_entry(w, "channels", frame->ch_layout.nb_channels);
    print_channel_layout(w, &frame->ch_layout);
}

// Prints one decoded frame. The common entries come first, then those of the media type, then the
// optional nested sections for tags, log lines and side data.
void show_frame(Writer* w, InputFile* ifile, AVFrame* frame, AVStream* st)
{
    open_section(w, nullptr, PROBE_SECTION_FRAME);
    print_string_or_unknown(w, "media_type", av_get_media_type_string(st->codecpar->codec_type));
    print_int_entry(w, "stream_index", st->index);
    print_int_entry(w, "key_frame", libav_compat::frame_is_key(frame));
    print_ts_entry(w, "pts", frame->pts);
    print_time_entry(w, "pts_time", frame->pts, st->time_base);
    print_ts_entry(w, "pkt_dts", frame->pkt_dts);
    print_time_entry(w, "pkt_dts_time", frame->pkt_dts, st->time_base);
    print_ts_entry(w, "best_effort_timestamp", frame->best_effort_timestamp);
    print_time_entry(w, "best_effort_timestamp_time", frame->best_effort_timestamp, st->time_base);
    int64_t duration = libav_compat::frame_duration(frame);
    print_duration_ts_entry(w, "duration", duration);
    print_duration_time_entry(w, "duration_time", duration, st->time_base);
    // Position and size of the packet the frame came from. Each may be -1 when unknown and then
    // prints as "N/A".
    libav_compat::PacketOrigin origin = libav_compat::frame_packet_origin(frame);
    print_position(w, "pkt_pos", origin.position);
    if ( origin.size != -1 )
        print_unit_value_entry(w, "pkt_size", origin.size, "byte");
    else
        print_optional_string_entry(w, "pkt_size", "N/A");
    if ( st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO )
        show_video_frame(w, ifile->fmt_ctx, st, frame);
    if ( st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO )
        show_audio_frame(w, frame);
    if ( g_show.frame_tags && frame->metadata )
        print_tags_section(w, frame->metadata, PROBE_SECTION_FRAME_TAGS);
    // Has to happen before the next decode step, which clears the captured lines.
    if ( g_settings.show_log )
        print_captured_log(w);
    if ( frame->nb_side_data )
    {
        open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_LIST);
        for ( int i = 0; i < frame->nb_side_data; ++i )
            print_frame_side_data(w, frame->side_data[i], st);
        close_section(w);
    }
    close_section(w);
    fflush(stdout);
}

void show_subtitle(Writer* w, const AVSubtitle* sub)
{
    open_section(w, nullptr, PROBE_SECTION_SUBTITLE);
    print_string_entry(w, "media_type", "subtitle");
    print_ts_entry(w, "pts", sub->pts);
    // Subtitle timestamps are already in AV_TIME_BASE units (microseconds), not in the stream's
    // time base.
    print_time_entry(w, "pts_time", sub->pts, AV_TIME_BASE_Q);
    print_int_entry(w, "format", sub->format);
    // Both display times are in milliseconds relative to the pts.
    print_int_entry(w, "start_display_time", sub->start_display_time);
    print_int_entry(w, "end_display_time", sub->end_display_time);
    print_int_entry(w, "num_rects", sub->num_rects);
    close_section(w);
    fflush(stdout);
}

// One decode step. Returns 1 while it should be called again for the same packet.
int process_frame(Writer* w, InputFile* ifile, AVFrame* frame, const AVPacket* pkt, int* packet_new)
{
    // Cleared before each step, so the lines printed with a frame are those logged by the step
    // that delivered it, not by earlier ones.
    clear_captured_log();
    int index = pkt->stream_index;
    // Streams that appeared while reading lie beyond nb_streams and have no decoder. Their packets
    // are marked as used up and the step returns 0.
    AVCodecContext* dec_ctx = index < ifile->nb_streams ? ifile->streams[index].dec_ctx : nullptr;
    AVSubtitle sub;
    int got_frame = 0;
    int ret = 0;
    if ( !dec_ctx )
    {
        *packet_new = 0;
    }
    else if ( dec_ctx->codec_type == AVMEDIA_TYPE_VIDEO ||
              dec_ctx->codec_type == AVMEDIA_TYPE_AUDIO )
    {
        // A decoder with frame threads reports how an earlier packet failed when a later one
        // is sent or a frame is asked for. While it is drained at the end those reports are
        // passed over: the frames and failures it still holds follow them.
        bool draining = !pkt->data && !pkt->size;
        bool send_again = false;
        if ( *packet_new )
        {
            ret = avcodec_send_packet(dec_ctx, pkt);
            // The decoder's output is full, so it refuses the packet until a frame has been taken.
            // *packet_new stays 1 and the same packet is offered again in the next step, after the
            // receive below has made room.
            if ( ret == AVERROR(EAGAIN) )
            {
                ret = 0;
                send_again = true;
            }
            else if ( ret >= 0 || ret == AVERROR_EOF || draining )
            {
                // The packet counts as used up, so later steps for it only fetch frames. Any other
                // send error outside draining falls through to the return of ret below.
                ret = 0;
                *packet_new = 0;
            }
        }
        if ( ret >= 0 )
        {
            // One packet may yield several frames or none. A typical run: the first step sends the
            // packet, gets a frame and returns 1; the second gets AVERROR(EAGAIN) and returns 0,
            // which ends the loop in decode_packet.
            ret = avcodec_receive_frame(dec_ctx, frame);
            if ( ret >= 0 )
            {
                got_frame = 1;
            }
            else if ( ret == AVERROR(EAGAIN) || ret == AVERROR_EOF )
            {
                // A decoder that takes no packet and gives no frame would loop for ever here.
                if ( send_again )
                    *packet_new = 0;
                ret = 0;
            }
            else if ( draining )
            {
                // Asks for another step although there is no frame. Draining ends when the decoder
                // answers AVERROR_EOF, which the branch above turns into a return of 0.
                return 1;
            }
        }
    }
    else if ( dec_ctx->codec_type == AVMEDIA_TYPE_SUBTITLE )
    {
        // Subtitles use the older call that takes the packet and returns the result at once. With
        // *packet_new cleared, the next step does nothing and ends the loop. sub is filled only
        // when got_frame is set, so it is read and freed only then.
        if ( *packet_new )
            ret = avcodec_decode_subtitle2(dec_ctx, &sub, &got_frame, const_cast<AVPacket*>(pkt));
        *packet_new = 0;
    }
    else
    {
        *packet_new = 0;
    }
    // A decoding error gives up on this packet only: decode_packet stops its loop and drops the
    // code, so reading goes on with the next packet.
    if ( ret < 0 )
        return ret;
    if ( got_frame )
    {
        bool is_subtitle = dec_ctx->codec_type == AVMEDIA_TYPE_SUBTITLE;
        // Counted even when frames are not shown, since frames may be decoded only for their
        // count.
        ifile->nb_streams_frames[index]++;
        if ( g_show.frames )
        {
            if ( is_subtitle )
                show_subtitle(w, &sub);
            else
                show_frame(w, ifile, frame, ifile->fmt_ctx->streams[index]);
        }
        if ( is_subtitle )
            avsubtitle_free(&sub);
        else
            av_frame_unref(frame);
    }
    // Another step is wanted after a frame, because more may follow, and while the packet has not
    // yet been accepted.
    return got_frame || *packet_new;
}

void decode_packet(Writer* w, InputFile* ifile, AVFrame* frame, const AVPacket* pkt)
{
    int packet_new = 1;
    while ( process_frame(w, ifile, frame, pkt, &packet_new) > 0 )
    {}
}

// Gets the frames that decoders hold back, for reordering or threading, at the end of an interval.
// Without it the last frames of the interval would be missing from the report and the counts.
void drain_decoders(Writer* w, InputFile* ifile, AVFrame* frame, AVPacket* pkt, ReadMode mode)
{
    for ( int i = 0; i < ifile->nb_streams; ++i )
    {
        if ( !mode.read_frames )
            continue;
        // Leaves a blank packet with null data and size 0, which process_frame takes as the signal
        // to drain. It also drops a packet left over from breaking out of the read loop. The
        // stream index must be set afterwards, because unref resets it.
        av_packet_unref(pkt);
        pkt->stream_index = i;
        decode_packet(w, ifile, frame, pkt);
        // After draining, a decoder refuses further packets until it is flushed. This makes it
        // usable again for the next interval.
        if ( ifile->streams[i].dec_ctx )
            avcodec_flush_buffers(ifile->streams[i].dec_ctx);
    }
}

} // namespace

int grow_stream_arrays(InputFile* ifile)
{
    int wanted = static_cast<int>(ifile->fmt_ctx->nb_streams);
    // The arrays only grow, so the usual call for an unchanged stream count costs one comparison
    // and can be made for each packet.
    if ( wanted <= ifile->nb_stream_slots )
        return 0;
    // array_grow receives the count by address, so it is set back to the old slot count before
    // each array. Going from 2 to 5 streams, all three calls must start from 2.
    int count = ifile->nb_stream_slots;
    int ret = cli_common::array_grow(&ifile->nb_streams_frames, &count, wanted);
    if ( ret >= 0 )
    {
        count = ifile->nb_stream_slots;
        ret = cli_common::array_grow(&ifile->nb_streams_packets, &count, wanted);
    }
    if ( ret >= 0 )
    {
        count = ifile->nb_stream_slots;
        ret = cli_common::array_grow(&ifile->selected_streams, &count, wanted);
    }
    if ( ret < 0 )
        return ret;
    // Recorded only after all three arrays have grown. If one fails, the old count stays, which
    // each array still covers.
    ifile->nb_stream_slots = wanted;
    return 0;
}

void free_stream_arrays(InputFile* ifile)
{
    av_freep(&ifile->nb_streams_frames);
    av_freep(&ifile->nb_streams_packets);
    av_freep(&ifile->selected_streams);
    ifile->nb_stream_slots = 0;
}

// Builds one line from several av_log calls, of which only the last ends with a newline. The
// buffer can serve both times because each is formatted before the next is written.
void log_read_interval(const ReadInterval* interval, void* log_ctx, int level)
{
    char buf[AV_TS_MAX_STRING_SIZE];
    av_log(log_ctx, level, "id:%d", interval->id);
    if ( interval->has_start )
        av_log(log_ctx, level, " start:%s%s", interval->start_is_offset ? "+" : "",
               libav_compat::time_string(buf, interval->start, AV_TIME_BASE_Q));
    else
        av_log(log_ctx, level, " start:N/A");
    if ( interval->has_end )
    {
        av_log(log_ctx, level, " end:%s", interval->end_is_offset ? "+" : "");
        // The end may be a number of packets instead of a time, marked with '#'. A relative end of
        // 20 packets is logged as "end:+#20".
        if ( interval->duration_frames )
            av_log(log_ctx, level, "#%lld", static_cast<long long>(interval->end));
        else
            av_log(log_ctx, level, "%s",
                   libav_compat::time_string(buf, interval->end, AV_TIME_BASE_Q));
    }
    else
    {
        av_log(log_ctx, level, " end:N/A");
    }
    av_log(log_ctx, level, "\n");
}

namespace {

// Relative interval points far beyond the media must not wrap around.
int64_t saturating_add(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if ( !__builtin_add_overflow(a, b, &sum) )
        return sum;
    // A sum overflows only if both operands have the same sign, so the sign of b tells which limit
    // was crossed. INT64_MAX - 7 plus 100 gives INT64_MAX.
    return b > 0 ? INT64_MAX : INT64_MIN;
}

} // namespace

// Seeks to the start if there is one, then reads until the end of the interval or of the input.
// *cur_ts carries the position in microseconds from one interval to the next. Returns a negative
// code if seeking, allocating or growing the arrays fails; decoding errors are not passed on.
int read_interval_packets(Writer* w, InputFile* ifile, const ReadInterval* interval,
                          int64_t* cur_ts, ReadMode mode)
{
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    // Declared up here and null, because the jumps to the cleanup label may happen before either
    // is allocated, and C++ does not allow a goto to skip an initialisation in the same scope.
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int ret = 0;
    int64_t start = -INT64_MAX;
    int64_t end = interval->end;
    bool has_start = false;
    // An absolute end is known at once. A relative one is settled only when the first timestamp
    // has been seen.
    bool has_end = interval->has_end && !interval->end_is_offset;
    int64_t nb_packets = 0;
    char buf[AV_TS_MAX_STRING_SIZE];

    av_log(nullptr, AV_LOG_VERBOSE, "Processing read interval ");
    log_read_interval(interval, nullptr, AV_LOG_VERBOSE);

    if ( interval->has_start )
    {
        int64_t target = interval->start;
        if ( interval->start_is_offset )
        {
            // A relative start needs a known position, which is missing if the container had no
            // start time and no timestamped packet has been read yet.
            if ( *cur_ts == AV_NOPTS_VALUE )
            {
                av_log(
                    nullptr, AV_LOG_ERROR,
                    "Could not seek to relative position since current timestamp is not defined\n");
                ret = AVERROR(EINVAL);
                goto end;
            }
            target = saturating_add(*cur_ts, interval->start);
        }
        av_log(nullptr, AV_LOG_VERBOSE, "Seeking to read interval start point %s\n",
               libav_compat::time_string(buf, target, AV_TIME_BASE_Q));
        // Stream -1 means that the target is in AV_TIME_BASE units. The wide limits accept the
        // closest usable point on either side of the target, so reading may begin somewhat before
        // or after it.
        if ( (ret = avformat_seek_file(fmt_ctx, -1, -INT64_MAX, target, INT64_MAX, 0)) < 0 )
        {
            char err[64];
            av_strerror(ret, err, sizeof(err));
            av_log(nullptr, AV_LOG_ERROR, "Could not seek to position %lld: %s\n",
                   static_cast<long long>(interval->start), err);
            goto end;
        }
    }

    frame = av_frame_alloc();
    pkt = av_packet_alloc();
    if ( !frame || !pkt )
    {
        ret = AVERROR(ENOMEM);
        goto end;
    }
    // Both the end of the input and a read error end the loop; neither sets ret.
    while ( !av_read_frame(fmt_ctx, pkt) )
    {
        // The demuxer may have added a stream with this very packet, so the arrays are grown
        // before its index is used.
        if ( (ret = grow_stream_arrays(ifile)) < 0 )
            goto end;
        int index = pkt->stream_index;
        if ( ifile->selected_streams[index] )
        {
            AVRational tb = fmt_ctx->streams[index]->time_base;
            // Falls back to the dts if there is no pts. A packet with neither leaves *cur_ts at
            // the last known position.
            int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if ( pts != AV_NOPTS_VALUE )
                *cur_ts = av_rescale_q(pts, tb, AV_TIME_BASE_Q);
            // The interval is measured from the first known position after the seek, not from the
            // requested start, which the seek may not have hit exactly.
            if ( !has_start && *cur_ts != AV_NOPTS_VALUE )
            {
                start = *cur_ts;
                has_start = true;
            }
            // With the first packet at 12,000,000 and a relative end of 5,000,000, reading stops
            // at 17,000,000, that is 17 seconds.
            if ( has_start && !has_end && interval->end_is_offset )
            {
                end = saturating_add(start, interval->end);
                has_end = true;
            }
            if ( interval->end_is_offset && interval->duration_frames )
            {
                // Tested before the packet is counted, so a limit of 20 lets 20 packets through
                // and stops at the 21st. Packets of all selected streams count towards it
                // together.
                if ( nb_packets >= interval->end )
                    break;
            }
            else if ( has_end && *cur_ts != AV_NOPTS_VALUE && *cur_ts >= end )
            {
                // The end is exclusive: a packet whose timestamp equals it is neither shown nor
                // counted.
                break;
            }
            nb_packets++;
            if ( mode.read_packets )
            {
                if ( g_show.packets )
                    show_packet(w, ifile, pkt);
                // Counted whether or not packets are shown, and only for selected streams.
                ifile->nb_streams_packets[index]++;
            }
            if ( mode.read_frames )
                decode_packet(w, ifile, frame, pkt);
        }
        // Releases the data of each packet, including unselected ones, before the same AVPacket is
        // filled again.
        av_packet_unref(pkt);
    }
    // Reached at the end of the input and after a break, but not after an error, which jumps
    // straight to the cleanup.
    drain_decoders(w, ifile, frame, pkt, mode);

end:
    av_frame_free(&frame);
    av_packet_free(&pkt);
    if ( ret < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Could not read packets in interval ");
        log_read_interval(interval, nullptr, AV_LOG_ERROR);
    }
    return ret;
}

void prober_log_capture(void* ctx, int level, const char* fmt, va_list args)
{
    // Formatting uses up a va_list, and the line is formatted twice: once by the default callback
    // and once for the capture. The second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    av_log_default_callback(ctx, level, fmt, args);

    std::lock_guard<std::mutex> lock(g_log_mutex);
    // Longer lines are cut to this size in the captured copy; the regular log output is not
    // affected.
    char line[1024];
    av_log_format_line(ctx, level, fmt, copy, line, sizeof(line), &g_log_print_prefix);
    va_end(copy);
    // The callback is called from C code, through which an exception must not pass.
    try
    {
        CapturedLogEntry entry;
        entry.level = level;
        // By library convention the first member of a logging context is a pointer to its AVClass,
        // so the context can be read as a pointer to that pointer.
        const AVClass* cls = ctx ? *static_cast<const AVClass**>(ctx) : nullptr;
        if ( cls )
        {
            entry.context_name = class_item_name(ctx, cls);
            entry.category = class_category(ctx, cls);
            if ( cls->parent_log_context_offset )
            {
                // The class gives the byte offset, within the context, of a pointer to the parent
                // context. An offset of 0 means there is no such pointer, and the pointer itself
                // may be null.
                void* parent = *reinterpret_cast<void**>(static_cast<uint8_t*>(ctx) +
                                                         cls->parent_log_context_offset);
                const AVClass* pcls = parent ? *static_cast<const AVClass**>(parent) : nullptr;
                if ( pcls )
                {
                    entry.parent_name = class_item_name(parent, pcls);
                    entry.parent_category = class_category(parent, pcls);
                }
            }
        }
        entry.message = line;
        // The message becomes the value of an entry, so its line ends are removed: "abc\n\n" is
        // kept as "abc".
        while ( !entry.message.empty() && entry.message.back() == '\n' )
            entry.message.pop_back();
        g_captured_log.push_back(std::move(entry));
    }
    catch ( const std::bad_alloc& )
    {
        // Out of memory: the line is still logged, only not kept for the frame.
    }
}

void clear_captured_log()
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_captured_log.clear();
}

void print_captured_log(Writer* w)
{
    std::vector<CapturedLogEntry> entries;
    {
        // The entries are taken out under the lock and printed after it is released. Printing may
        // log, and the callback would then wait for a mutex that this thread already holds.
        std::lock_guard<std::mutex> lock(g_log_mutex);
        entries.swap(g_captured_log);
    }
    // Lines above the show-log level were kept but are not shown; a frame with nothing to show
    // gets no "logs" section.
    bool any_shown = false;
    // Lower levels are more severe: with a limit of 32 (info), an error at 16 is shown and a debug
    // line at 48 is not.
    for ( const CapturedLogEntry& e : entries )
        any_shown = any_shown || e.level <= g_settings.show_log;
    if ( !any_shown )
        return;
    open_section(w, nullptr, PROBE_SECTION_LOGS);
    for ( const CapturedLogEntry& e : entries )
    {
        if ( e.level > g_settings.show_log )
            continue;
        open_section(w, nullptr, PROBE_SECTION_LOG);
        // A line logged without a context has no name; it prints as an empty text.
        print_string_entry(w, "context", e.context_name ? e.context_name->c_str() : "");
        print_int_entry(w, "level", e.level);
        print_int_entry(w, "category", e.category);
        if ( e.parent_name )
        {
            print_string_entry(w, "parent_context", e.parent_name->c_str());
            print_int_entry(w, "parent_category", e.parent_category);
        }
        else
        {
            // The keys are still offered as optional entries when there is no parent, and the
            // writer decides whether to print them.
            print_optional_string_entry(w, "parent_context", "N/A");
            print_optional_string_entry(w, "parent_category", "N/A");
        }
        print_string_entry(w, "message", e.message.c_str());
        close_section(w);
    }
    close_section(w);
}

} // namespace sondar
