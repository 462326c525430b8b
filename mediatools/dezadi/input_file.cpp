// Opening one input (-i): demuxer options, probing, the start position, the timestamp
// offset, one input stream per container stream with its options, the demuxer node, and
// attachments dumped to files. Also how an output stream takes an input stream into use.
#include "mediatools/dezadi/thread_queue.h"
#include "mediatools/dezadi/side_record.h"
#include "mediatools/dezadi/transcoder.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/input_guard.h"
#include "mediatools/cli_common/platform.h"
#include "mediatools/cli_common/stream_specifier.h"

#include <cfloat>
#include <cstring>
#include <string>

namespace dezadi {

using namespace cli_common;

// Every opened input in command-line order; an entry's position is its InputFile::index.
// input_file_open appends the entry early, so a file whose opening failed halfway is still in the
// list, with ctx or streams possibly null.
InputFile** input_files = nullptr;
int nb_input_files = 0;

namespace {

// Called by av_log for each message, so a log_name that is extended later shows up in the messages
// that follow.
const char* input_file_item_name(void* obj)
{
    return static_cast<InputFile*>(obj)->log_name;
}
const char* input_stream_item_name(void* obj)
{
    return static_cast<InputStream*>(obj)->log_name;
}
// Both classes have static storage because each InputFile and InputStream keeps a bare pointer to
// its class in klass.
const AVClass input_file_class =
    make_log_class("InputFile", input_file_item_name, 0, AV_CLASS_CATEGORY_DEMUXER);
const AVClass input_stream_class =
    make_log_class("InputStream", input_stream_item_name, 0, AV_CLASS_CATEGORY_DEMUXER);

// A file name taken from the input itself may only name a file in the current folder.
std::string safe_attachment_name(const char* tag)
{
    std::string name = tag;
    // Both separators count on every platform: "fonts/a\b.ttf" is cut to "b.ttf". A tag that ends
    // in a separator leaves nothing, and the empty result makes dump_attachment stop with an error
    // unless the user named a file.
    size_t slash = name.find_last_of("/\\");
    if ( slash != std::string::npos )
        name = name.substr(slash + 1);
    if ( name.empty() || name == "." || name == ".." )
        return "";
    return name;
}

int dump_attachment(InputFile* f, InputStream* ist, const char* given)
{
    AVStream* st = ist->st;
    // An attachment's content is held in the stream's extradata, not in packets. A stream without
    // any is only a warning, so the remaining dumps go on.
    if ( !st->codecpar->extradata_size )
    {
        av_log(ist, AV_LOG_WARNING, "No extradata to dump.\n");
        return 0;
    }
    // A name given with the option is taken as it stands, folders included; only the name from the
    // metadata tag goes through safe_attachment_name.
    std::string filename = given ? given : "";
    if ( filename.empty() )
    {
        AVDictionaryEntry* e = av_dict_get(st->metadata, "filename", nullptr, AV_DICT_MATCH_CASE);
        if ( e )
            filename = safe_attachment_name(e->value);
    }
    if ( filename.empty() )
    {
        av_log(ist, AV_LOG_FATAL, "No filename specified and no 'filename' tag");
        return AVERROR(EINVAL);
    }
    // Both checks come before the open call, so a refusal returns without opening anything. The
    // text passed to claim_written_file identifies the writer, for example "attachment 0:3" for
    // stream 3 of the first input.
    int r = check_output_overwrite(filename.c_str());
    if ( r >= 0 )
        r = claim_written_file("Attachment", filename,
                               "attachment " + std::to_string(f->index) + ":" +
                                   std::to_string(st->index));
    if ( r < 0 )
        return r;
    AVIOContext* out = nullptr;
    output_guard::Replacement replacement;
    r = cli_common::open_replacing(&out, filename.c_str(), replacement, &int_cb, nullptr);
    if ( r < 0 )
    {
        av_log(f, AV_LOG_FATAL, "Could not open file %s for writing.\n", filename.c_str());
        return r;
    }
    avio_write(out, st->codecpar->extradata, st->codecpar->extradata_size);
    // avio_write returns nothing, so a write error such as a full disk surfaces in the result of
    // avio_closep. The commit must follow a close that succeeded; otherwise a truncated file would
    // be committed.
    r = avio_closep(&out);
    if ( r < 0 || (r = replacement.commit()) < 0 )
        return r;
    av_log(ist, AV_LOG_INFO, "Wrote attachment (%d bytes) to '%s'\n", st->codecpar->extradata_size,
           filename.c_str());
    return 0;
}

// Picks the decoder for a stream from the codec option or, without one, from the codec id. The
// lasting effect is on st->codecpar: a named decoder overwrites the codec id, and with it what
// probing and later lookups see. A null *pcodec together with a result of 0 is valid and means
// either "copy" or a codec id without a decoder.
int choose_decoder(FileOptions* o, AVFormatContext* s, AVStream* st, const AVCodec** pcodec)
{
    const char* codec_name = nullptr;
    stream_option_get_string(nullptr, &o->codec_names, s, st, &codec_name);
    if ( codec_name )
    {
        // "copy" names no decoder: the stream is read as it is.
        if ( !std::strcmp(codec_name, "copy") )
        {
            *pcodec = nullptr;
            return 0;
        }
        const AVCodec* codec;
        int r = find_codec_by_name(nullptr, codec_name, st->codecpar->codec_type, 0, &codec);
        if ( r < 0 )
            return r;
        st->codecpar->codec_id = codec->id;
        // The media type changes only when recasting is switched on, so that a decoder of another
        // type can be forced onto a stream. Callers must therefore read codec_type after this
        // function, not before.
        if ( settings.recast_media && st->codecpar->codec_type != codec->type )
            st->codecpar->codec_type = codec->type;
        *pcodec = codec;
        return 0;
    }
    *pcodec = avcodec_find_decoder(st->codecpar->codec_id);
    return 0;
}

int input_stream_add(FileOptions* o, InputFile* f, AVStream* st)
{
    AVFormatContext* ic = f->ctx;
    auto* ist = static_cast<InputStream*>(av_mallocz(sizeof(InputStream)));
    if ( !ist )
        return AVERROR(ENOMEM);
    // The stream joins the file before anything can fail, so an error return leaves it reachable
    // through f->streams. Streams are added in container order, which keeps f->streams[i] and
    // ctx->streams[i] the same stream; input_file_open relies on that.
    f->streams[f->nb_streams++] = ist;
    ist->klass = &input_stream_class;
    ist->file = f;
    ist->index = st->index;
    ist->st = st;
    // -1 marks a stream that the scheduler does not know yet; input_stream_bind_to_output replaces
    // it on first use.
    ist->demux_node_stream = -1;
    ist->awaiting_use = 1;
    // The demuxer drops the packets of every stream at first. Binding the stream to an output sets
    // the level kept in user_discard, so streams nobody uses cost little.
    st->discard = AVDISCARD_ALL;
    ist->first_dts = ist->next_dts = AV_NOPTS_VALUE;
    ist->ts_scale = 1.0;
    stream_option_get_double(ist, &o->ts_scale, ic, st, &ist->ts_scale);

    const char* tag = nullptr;
    stream_option_get_string(ist, &o->codec_tags, ic, st, &tag);
    if ( tag )
    {
        uint32_t t = codec_tag_from_text(tag);
        st->codecpar->codec_tag = t;
    }
    const AVCodec* codec = nullptr;
    int r = choose_decoder(o, ic, st, &codec);
    if ( r < 0 )
        return r;

    ist->user_discard = AVDISCARD_NONE;
    // Read after choose_decoder, which may have changed the type; the disable options and the
    // branches below then judge the stream by its final type.
    AVMediaType type = st->codecpar->codec_type;
    if ( (o->video_disable && type == AVMEDIA_TYPE_VIDEO) ||
         (o->audio_disable && type == AVMEDIA_TYPE_AUDIO) ||
         (o->subtitle_disable && type == AVMEDIA_TYPE_SUBTITLE) ||
         (o->data_disable && type == AVMEDIA_TYPE_DATA) )
        ist->user_discard = AVDISCARD_ALL;
    // An explicit discard level replaces the one from the disable options: a video stream with
    // video disabled and a discard of "none" can be used again.
    const char* discard = nullptr;
    stream_option_get_string(ist, &o->discard, ic, st, &discard);
    if ( discard )
    {
        AVDiscard level;
        if ( libav_compat::stream_discard_from_name(discard, &level) < 0 )
        {
            av_log(ist, AV_LOG_ERROR, "Error parsing discard %s.\n", discard);
            return AVERROR(EINVAL);
        }
        ist->user_discard = level;
    }
    if ( type == AVMEDIA_TYPE_VIDEO )
    {
        // DBL_MAX and -1 stand for "not given", since 0 is a valid value for each of the three. An
        // explicit rotation of 0 therefore still writes a matrix.
        double rotation = DBL_MAX;
        int hflip = -1, vflip = -1;
        stream_option_get_double(ist, &o->display_rotations, ic, st, &rotation);
        stream_option_get_int(ist, &o->display_hflips, ic, st, &hflip);
        stream_option_get_int(ist, &o->display_vflips, ic, st, &vflip);
        if ( rotation != DBL_MAX || hflip >= 0 || vflip >= 0 )
        {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
            if ( !matrix )
            {
                av_log(ist, AV_LOG_FATAL, "Failed to generate a display matrix!\n");
                return AVERROR(ENOMEM);
            }
            // av_display_rotation_set takes a clockwise angle while the option counts
            // counterclockwise, hence the minus: 90 is passed as -90. With only a flip given the
            // rotation is 0, which provides the initialised matrix that the flip needs.
            av_display_rotation_set(matrix, rotation == DBL_MAX ? 0 : -rotation);
            av_display_matrix_flip(matrix, hflip > 0, vflip > 0);
        }
        ist->top_field_first = -1; // the record is zero-filled; -1 leaves the frames alone
        stream_option_get_int(ist, &o->top_field_first, ic, st, &ist->top_field_first);
        const char* framerate = nullptr;
        stream_option_get_string(ist, &o->frame_rates, ic, st, &framerate);
        // Without the option ist->framerate stays 0/0 or 0 over something else in its numerator,
        // and input_stream_frame_rate then asks the library for a guess.
        if ( framerate && av_parse_video_rate(&ist->framerate, framerate) < 0 )
        {
            av_log(ist, AV_LOG_ERROR, "Error parsing framerate %s.\n", framerate);
            return AVERROR(EINVAL);
        }
        if ( framerate && check_frame_rate(ist, ist->framerate, framerate) < 0 )
            return AVERROR(EINVAL);
    }
    // ist->par is the stream's own copy, taken after the overrides above so that it includes them.
    // Later changes, by the bitstream filters and the canvas size, go to this copy and leave
    // st->codecpar as it was.
    ist->par = avcodec_parameters_alloc();
    if ( !ist->par || avcodec_parameters_copy(ist->par, st->codecpar) < 0 )
    {
        av_log(ist, AV_LOG_ERROR, "Error exporting stream parameters.\n");
        return AVERROR(ENOMEM);
    }
    // An aspect ratio set at container level wins over the one in the codec parameters; a
    // numerator of 0 means the container has none.
    if ( st->sample_aspect_ratio.num )
        ist->par->sample_aspect_ratio = st->sample_aspect_ratio;
    const char* bsfs = nullptr;
    stream_option_get_string(ist, &o->bitstream_filters, ic, st, &bsfs);
    if ( bsfs )
    {
        r = av_bsf_list_parse_str(bsfs, &ist->bsf);
        char err[AV_ERROR_MAX_STRING_SIZE];
        if ( r < 0 )
        {
            av_log(ist, AV_LOG_ERROR, "Error parsing bitstream filter sequence '%s': %s\n", bsfs,
                   av_make_error_string(err, sizeof(err), r));
            return r;
        }
        // The filters need their input parameters and time base before av_bsf_init, which works
        // out par_out from them. That output then replaces ist->par, because consumers of the
        // stream see filtered packets.
        avcodec_parameters_copy(ist->bsf->par_in, ist->par);
        ist->bsf->time_base_in = st->time_base;
        r = av_bsf_init(ist->bsf);
        if ( r < 0 )
        {
            av_log(ist, AV_LOG_ERROR, "Error initializing bitstream filters: %s\n",
                   av_make_error_string(err, sizeof(err), r));
            return r;
        }
        avcodec_parameters_copy(ist->par, ist->bsf->par_out);
    }
    const char* type_name = av_get_media_type_string(type);
    // The first letter is that of the media type, so the second stream of the first input, if it
    // is H.264 video, is called "vist#0:1/h264". A type without a name gives '?'.
    snprintf(ist->log_name, sizeof(ist->log_name), "%cist#%d:%d/%s", type_name ? type_name[0] : '?',
             f->index, st->index, avcodec_get_name(st->codecpar->codec_id));
    const char* canvas = nullptr;
    if ( type == AVMEDIA_TYPE_SUBTITLE )
        stream_option_get_string(ist, &o->canvas_sizes, ic, st, &canvas);
    // Only subtitle streams get a canvas size. It is stored as the width and height of ist->par,
    // where input_stream_bind_to_canvas looks first.
    if ( canvas && av_parse_video_size(&ist->par->width, &ist->par->height, canvas) < 0 )
    {
        av_log(ist, AV_LOG_FATAL, "Invalid canvas size: %s.\n", canvas);
        return AVERROR(EINVAL);
    }
    return 0;
}

// Works out where reading starts and seeks there. *timestamp receives the position on the
// container's own clock in AV_TIME_BASE units, and input_file_open derives the timestamp offset
// from it. It has to run after probing because it uses the duration, the start time and the video
// delay.
int compute_start(FileOptions* o, InputFile* f, int64_t* timestamp)
{
    AVFormatContext* ic = f->ctx;
    int64_t start = AV_NOPTS_VALUE;
    if ( o->start_time != AV_NOPTS_VALUE && o->start_time_eof != AV_NOPTS_VALUE )
    {
        av_log(f, AV_LOG_WARNING, "Cannot use -ss and -sseof both, using -ss\n");
        start = o->start_time;
    }
    else if ( o->start_time != AV_NOPTS_VALUE )
    {
        start = o->start_time;
    }
    else if ( o->start_time_eof != AV_NOPTS_VALUE )
    {
        if ( o->start_time_eof >= 0 )
        {
            av_log(f, AV_LOG_ERROR, "-sseof value must be negative; aborting\n");
            return AVERROR(EINVAL);
        }
        if ( ic->duration > 0 )
        {
            // The option is a negative distance from the end: with a duration of 60 s, -10 s gives
            // a start of 50 s, while -70 s gives -10 s and is ignored.
            start = ic->duration + o->start_time_eof;
            if ( start < 0 )
            {
                av_log(f, AV_LOG_WARNING, "-sseof value seeks to before start of file; ignored\n");
                start = AV_NOPTS_VALUE;
            }
        }
        else
        {
            av_log(f, AV_LOG_WARNING, "Cannot use -sseof, file duration not known\n");
        }
    }
    f->start_time = start;
    if ( start == AV_NOPTS_VALUE )
    {
        *timestamp =
            o->seek_timestamp ? 0 : (ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0);
        return 0;
    }
    *timestamp = start;
    // The requested start counts from the beginning of the file, whose clock may not begin at 0: a
    // start of 50 s in a file starting at 1.4 s becomes 51.4 s. With seek_timestamp the user
    // already gave a position on that clock.
    if ( !o->seek_timestamp && ic->start_time != AV_NOPTS_VALUE )
        *timestamp += ic->start_time;
    // The seek uses its own variable so that the adjustment below does not leak into *timestamp
    // and shift the output.
    int64_t seek_target = *timestamp;
    if ( !(ic->iformat->flags & AVFMT_SEEK_TO_PTS) )
        for ( unsigned i = 0; i < ic->nb_streams; i++ )
            if ( ic->streams[i]->codecpar->video_delay )
            {
                // A format that seeks by decoding time can land too late when frames are
                // reordered, as dts runs behind pts. One delayed stream is enough to move the
                // target back by 3 * 1000000 / 23 = 130434 microseconds, about 0.13 s.
                seek_target -= 3 * AV_TIME_BASE / 23;
                break;
            }
    // With the target as upper bound and no lower bound, the seek lands at or before the target. A
    // failure is only a warning, and reading goes on from wherever the demuxer stands.
    if ( avformat_seek_file(ic, -1, INT64_MIN, seek_target, seek_target, 0) < 0 )
        av_log(f, AV_LOG_WARNING, "could not seek to position %0.3f\n",
               static_cast<double>(*timestamp) / AV_TIME_BASE);
    return 0;
}

} // namespace

int input_file_open(FileOptions* o, const char* filename, Scheduler* sch)
{
    // The array grows through a local count, and nb_input_files rises only once the entry is
    // stored, so a failed allocation never leaves the global count covering an empty slot.
    int count = nb_input_files;
    int r = array_grow(&input_files, &count, count + 1);
    if ( r < 0 )
        return r;
    auto* f = static_cast<InputFile*>(av_mallocz(sizeof(InputFile)));
    if ( !f )
        return AVERROR(ENOMEM);
    input_files[nb_input_files] = f;
    f->klass = &input_file_class;
    f->index = nb_input_files++;
    snprintf(f->log_name, sizeof(f->log_name), "in#%d", f->index);
    f->sch = sch;
    // The result is only tested for failure: input_stream_bind_to_output later addresses this node
    // by f->index, so demuxers must be added to the scheduler in the same order as files to
    // input_files.
    r = scheduler_add_demuxer(sch, demuxer_thread_main, f);
    if ( r < 0 )
        return r;

    r = resolve_recording_time(o, f);
    if ( r < 0 || (r = check_option_limits(o, f, false)) < 0 )
        return r;
    const AVInputFormat* file_iformat = nullptr;
    if ( o->format && !(file_iformat = av_find_input_format(o->format)) )
    {
        av_log(f, AV_LOG_FATAL, "Unknown input format: '%s'\n", o->format);
        return AVERROR(EINVAL);
    }
    // These libraries have no "fd:" protocol; "pipe:" without a number is standard input.
    if ( !std::strcmp(filename, "-") )
        filename = "pipe:";
    // Media data arrives on standard input here, so reading interactive commands from it would
    // take bytes from the stream. The name "-" was already turned into "pipe:" and is covered by
    // the first test.
    if ( av_strstart(filename, "pipe:", nullptr) || !std::strcmp(filename, "/dev/stdin") ||
         !std::strcmp(filename, "fd:") )
        settings.stdin_interaction = 0;

    AVFormatContext* ic = avformat_alloc_context();
    if ( !ic )
        return AVERROR(ENOMEM);
    // Points at the option group's own dictionary, so the entries added below take effect when the
    // input is opened. For options given several times the last entry, nb_opt - 1, wins.
    AVDictionary** fmt_opts = &o->g->format_options;
    if ( o->audio_sample_rate.nb_opt )
        av_dict_set_int(fmt_opts, "sample_rate",
                        o->audio_sample_rate.entries[o->audio_sample_rate.nb_opt - 1].value.i, 0);
    if ( o->frame_sizes.nb_opt )
        av_dict_set(fmt_opts, "video_size",
                    o->frame_sizes.entries[o->frame_sizes.nb_opt - 1].value.str, 0);
    if ( o->frame_pix_fmts.nb_opt )
        av_dict_set(fmt_opts, "pixel_format",
                    o->frame_pix_fmts.entries[o->frame_pix_fmts.nb_opt - 1].value.str, 0);
    if ( file_iformat && file_iformat->priv_class )
    {
        // The option is set only if the demuxer declares it, as it would otherwise stay unconsumed
        // in the dictionary. AV_OPT_SEARCH_FAKE_OBJ allows the query with just a class, since no
        // demuxer instance exists yet.
        if ( o->frame_rates.nb_opt && av_opt_find(const_cast<AVClass**>(&file_iformat->priv_class),
                                                  "framerate", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) )
            av_dict_set(fmt_opts, "framerate",
                        o->frame_rates.entries[o->frame_rates.nb_opt - 1].value.str, 0);
        if ( av_opt_find(const_cast<AVClass**>(&file_iformat->priv_class), "ch_layout", nullptr, 0,
                         AV_OPT_SEARCH_FAKE_OBJ) )
        {
            if ( o->audio_channels.nb_opt )
            {
                char buf[32];
                // A bare channel count is written as a layout without a channel order, such as
                // "6C" for 6. An explicit layout is set afterwards under the same key and so
                // replaces it.
                snprintf(buf, sizeof(buf), "%dC",
                         o->audio_channels.entries[o->audio_channels.nb_opt - 1].value.i);
                av_dict_set(fmt_opts, "ch_layout", buf, 0);
            }
            if ( o->audio_ch_layouts.nb_opt )
                av_dict_set(fmt_opts, "ch_layout",
                            o->audio_ch_layouts.entries[o->audio_ch_layouts.nb_opt - 1].value.str,
                            0);
        }
    }
    ic->flags |= AVFMT_FLAG_NONBLOCK;
    if ( o->bitexact )
        ic->flags |= AVFMT_FLAG_BITEXACT;
    // Must be in place before the input is opened, because opening can itself block on a slow
    // source and has to be interruptible.
    ic->interrupt_callback = input_int_cb;
    bool scan_all_pmts_set = false;
    if ( !av_dict_get(*fmt_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE) )
    {
        // The default is added only when the user gave no value. The flag remembers this, so that
        // after opening the entry is removed again; a demuxer without this option would leave it
        // behind to be reported as a leftover.
        av_dict_set(fmt_opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        scan_all_pmts_set = true;
    }
    r = input_guard::open_input(&ic, filename, file_iformat, fmt_opts, kNestedInputRemedy);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(f, AV_LOG_ERROR, "Error opening input: %s\n",
               av_make_error_string(err, sizeof(err), r));
        if ( r == AVERROR_PROTOCOL_NOT_FOUND )
            av_log(f, AV_LOG_ERROR, "Did you mean file:%s?\n", filename);
        return r;
    }
    // Set only after the open succeeded, so f->ctx never points to a context that failed to open.
    f->ctx = ic;
    add_sequence_input(ic, filename);
    av_strlcatf(f->log_name, sizeof(f->log_name), "/%s", ic->iformat->name);
    if ( scan_all_pmts_set )
        av_dict_set(fmt_opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE);
    // A key may name both a format and a codec option. Those present among the codec options are
    // removed first, so that the leftover check does not reject them; they are checked again once
    // the decoders are known.
    dict_remove_keys_of(fmt_opts, o->g->codec_options);
    r = report_leftover_option(*fmt_opts);
    if ( r < 0 )
        return r;
    for ( unsigned i = 0; i < ic->nb_streams; i++ )
    {
        const AVCodec* codec;
        // Forced decoders must be in the codec parameters before probing, which decodes with them.
        // input_stream_add repeats the choice for every stream, including those that probing
        // discovers.
        r = choose_decoder(o, ic, ic->streams[i], &codec);
        if ( r < 0 )
            return r;
    }
    if ( o->find_stream_info )
    {
        AVDictionary** opts = nullptr;
        r = decoder_options_per_stream(ic, o->g->codec_options, &opts);
        if ( r < 0 )
            return r;
        // Probing can add streams, while opts was built for those known before it. Freeing by the
        // new ic->nb_streams would run past the end of the array.
        unsigned orig = ic->nb_streams;
        r = avformat_find_stream_info(ic, opts);
        for ( unsigned i = 0; opts && i < orig; i++ )
            av_dict_free(&opts[i]);
        av_freep(&opts);
        if ( r < 0 )
        {
            av_log(f, AV_LOG_FATAL, "could not find codec parameters\n");
            // Incomplete parameters are tolerated as long as there is at least one stream, since
            // an output may not need the incomplete one.
            if ( !ic->nb_streams )
                return r;
        }
    }
    int64_t timestamp = 0;
    r = compute_start(o, f, &timestamp);
    if ( r < 0 )
        return r;
    f->recording_time = o->recording_time;
    f->input_sync_ref = o->input_sync_ref;
    f->input_ts_offset = o->input_ts_offset;
    // The offset is added to timestamps, so subtracting the start moves it to zero: a start at
    // 51.4 s gives -51.4 s plus the user's offset. With copy_ts the timestamps are kept, except
    // that start_at_zero still removes the container's start time.
    if ( !settings.copy_ts )
        f->ts_offset = o->input_ts_offset - timestamp;
    else if ( settings.start_at_zero && ic->start_time != AV_NOPTS_VALUE )
        f->ts_offset = o->input_ts_offset - ic->start_time;
    else
        f->ts_offset = o->input_ts_offset;
    f->start_time_effective = ic->start_time;
    f->accurate_seek = o->accurate_seek;
    f->loop = o->loop;
    f->loop_time_base = f->min_pts_tb = f->max_pts_tb = AVRational{1, 1};
    f->min_pts = f->max_pts = AV_NOPTS_VALUE;
    f->last_ts = AV_NOPTS_VALUE;
    f->nb_streams_warn = static_cast<int>(ic->nb_streams);
    f->readrate = o->readrate;
    if ( f->readrate < 0 )
    {
        av_log(f, AV_LOG_ERROR, "Option -readrate is %0.3f; it must be non-negative.\n",
               f->readrate);
        return AVERROR(EINVAL);
    }
    // The pace is the wall-clock time times the rate, in microseconds of 64 bits: a rate that is
    // no number or past the limit would make the reader sleep for ever.
    if ( !(f->readrate <= max_read_rate) )
    {
        av_log(f, AV_LOG_ERROR, "Option -readrate is %g; it must be at most %d.\n",
               static_cast<double>(f->readrate), max_read_rate);
        return AVERROR(EINVAL);
    }
    if ( o->rate_emu )
    {
        // Reading at native speed is simply a rate of 1.0, unless an explicit rate was given.
        if ( f->readrate )
            av_log(f, AV_LOG_WARNING, "Both -readrate and -re set. Using -readrate %0.3f.\n",
                   f->readrate);
        else
            f->readrate = 1.0f;
    }
    if ( f->readrate )
    {
        // 0 counts as "not given" and becomes half a second, so an explicit burst of 0 has the
        // same effect as leaving the option out.
        f->readrate_initial_burst = o->readrate_initial_burst ? o->readrate_initial_burst : 0.5;
        if ( f->readrate_initial_burst < 0 )
        {
            av_log(f, AV_LOG_ERROR,
                   "Option -readrate_initial_burst is %0.3f; it must be non-negative.\n",
                   f->readrate_initial_burst);
            return AVERROR(EINVAL);
        }
        // Written as a negated comparison so that NaN is rejected too: it passes the test for
        // negative values, but NaN <= limit is false.
        if ( !(f->readrate_initial_burst <= max_read_burst) )
        {
            av_log(f, AV_LOG_ERROR,
                   "Option -readrate_initial_burst is %g; it must be at most %d seconds.\n",
                   f->readrate_initial_burst, max_read_burst);
            return AVERROR(EINVAL);
        }
    }
    else if ( o->readrate_initial_burst )
    {
        av_log(
            f, AV_LOG_WARNING,
            "Option -readrate_initial_burst ignored since neither -readrate nor -re were given\n");
    }
    // At least one slot is requested, so that a null result means a failed allocation and not an
    // input without streams. The size is fixed here, after probing, and input_stream_add fills the
    // slots without checking it.
    f->streams = static_cast<InputStream**>(
        av_calloc(ic->nb_streams ? ic->nb_streams : 1, sizeof(InputStream*)));
    if ( !f->streams )
        return AVERROR(ENOMEM);
    for ( unsigned i = 0; i < ic->nb_streams; i++ )
    {
        r = input_stream_add(o, f, ic->streams[i]);
        if ( r < 0 )
            return r;
    }
    av_dump_format(ic, f->index, filename, 0);
    // Collects the codec options that at least one stream took. The check for unused ones must
    // wait until the loop has seen all streams, as an option meant for audio is not wrong just
    // because a video stream ignored it.
    AVDictionary* used = nullptr;
    for ( int i = 0; i < f->nb_streams; i++ )
    {
        const AVCodec* codec = avcodec_find_decoder(f->streams[i]->par->codec_id);
        AVDictionary* selected = nullptr;
        if ( codec )
            select_codec_options(o->g->codec_options, codec->id, ic, ic->streams[i], codec,
                                 &selected, &used);
        f->streams[i]->decoder_opts = selected;
    }
    r = report_unused_codec_options(o->g->codec_options, used, f, 1);
    av_dict_free(&used);
    if ( r < 0 )
        return r;
    // Dumping comes last because it needs the finished stream list. Each option is tried against
    // every stream, so one specifier can dump several attachments; a malformed specifier or a
    // failed dump ends the opening with an error.
    for ( int i = 0; i < o->dump_attachment.nb_opt; i++ )
    {
        const SpecifiedOptionEntry* e = &o->dump_attachment.entries[i];
        for ( int j = 0; j < f->nb_streams; j++ )
        {
            int m = stream_matches_spec_string(ic, ic->streams[j], e->specifier_text);
            if ( m < 0 )
                return m;
            if ( m )
            {
                r = dump_attachment(f, f->streams[j], e->value.str);
                if ( r < 0 )
                    return r;
            }
        }
    }
    return 0;
}

AVRational input_stream_frame_rate(const InputStream* ist)
{
    // A source without an average rate (a lavfi source, raw streams) still has a base rate:
    // reading only the average would time its pictures at a default rate and drop frames.
    if ( ist->framerate.num > 0 )
        return ist->framerate;
    return av_guess_frame_rate(ist->file->ctx, ist->st, nullptr);
}

// Returns the stream's index on the demuxer node, or a negative error. Several outputs may bind
// the same stream: the node stream is created once, streams_used counts it once, and later calls
// return the same index.
int input_stream_bind_to_output(InputStream* ist, OutputStream*)
{
    InputFile* f = ist->file;
    if ( ist->user_discard == AVDISCARD_ALL )
    {
        av_log(ist, AV_LOG_ERROR, "Cannot %s a disabled input stream\n", "streamcopy");
        return AVERROR(EINVAL);
    }
    if ( ist->demux_node_stream < 0 )
    {
        int r = scheduler_add_demux_stream(f->sch, f->index);
        if ( r < 0 )
            return r;
        ist->demux_node_stream = r;
    }
    if ( ist->awaiting_use )
    {
        ist->awaiting_use = 0;
        f->streams_used++;
    }
    // Replaces the AVDISCARD_ALL set in input_stream_add, so the demuxer begins to deliver this
    // stream. The level may still drop some packets if the user asked for that.
    ist->st->discard = static_cast<AVDiscard>(ist->user_discard);
    ist->streamcopy_needed |= 1;
    return ist->demux_node_stream;
}

// Finds the size of the canvas for a stream, trying its own parameters, then the file's video
// streams, then 720x576. A dimension that is already known is never reduced.
int input_stream_bind_to_canvas(InputStream* ist, int* width, int* height)
{
    InputFile* f = ist->file;
    *width = ist->par->width;
    *height = ist->par->height;
    if ( !*width || !*height )
    {
        // Width and height are maximised separately: videos of 1280x720 and 640x800 give 1280x800,
        // a canvas that covers both.
        for ( int i = 0; i < f->nb_streams; i++ )
        {
            const AVCodecParameters* par = f->streams[i]->par;
            if ( par->codec_type != AVMEDIA_TYPE_VIDEO )
                continue;
            *width = FFMAX(*width, par->width);
            *height = FFMAX(*height, par->height);
        }
    }
    if ( !*width || !*height )
    {
        *width = FFMAX(*width, 720);
        *height = FFMAX(*height, 576);
    }
    // The packet belongs to the file and is shared, so only the first binding allocates it. The
    // stream is marked as having a canvas consumer only after that succeeded.
    if ( !f->heartbeat_packet && !(f->heartbeat_packet = av_packet_alloc()) )
        return AVERROR(ENOMEM);
    ist->has_canvas_consumer = 1;
    return 0;
}

} // namespace dezadi
