// The filter chains between the decoders and the frame rings: the pixel formats the renderer
// shows, rotation from the display matrix, and the device format for audio.
#include "mediatools/reeler/decoders.h"

#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/platform.h"
#include "mediatools/reeler/display.h"

#include <string>

namespace reeler {
namespace {

// "key=value:key=value" from a library option set; the key "sws_flags" is written "flags".
std::string option_text(const AVDictionary* options, bool scaler)
{
    // Each entry is written with a colon behind it and the last colon is removed at the end, so an
    // empty set gives an empty string. The scaler entry sws_flags=bicubic comes out as
    // flags=bicubic.
    std::string text;
    const AVDictionaryEntry* e = nullptr;
    while ( (e = libav_compat::dict_iterate(options, e)) )
    {
        const char* key = scaler && !strcmp(e->key, "sws_flags") ? "flags" : e->key;
        text += key;
        text += '=';
        text += e->value;
        text += ':';
    }
    if ( !text.empty() )
        text.pop_back();
    return text;
}

// Puts a filter in front of *last (a later insertion runs earlier).
int insert_filter(AVFilterGraph* graph, AVFilterContext** last, const char* name,
                  const char* instance, const char* args)
{
    // The graph owns the filter from its creation on, so the error returns here free nothing; the
    // filter goes when the graph is freed.
    AVFilterContext* filter = nullptr;
    int ret = avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), instance, args,
                                           nullptr, graph);
    if ( ret < 0 )
        return ret;
    // Chains grow from the sink towards the source. *last is the filter that still needs an input,
    // and it moves on only after the link has succeeded.
    ret = avfilter_link(filter, 0, *last, 0);
    if ( ret < 0 )
        return ret;
    *last = filter;
    return 0;
}

const int32_t* display_matrix_of(const PlayerState* s, const AVFrame* frame)
{
    // A matrix on the frame itself takes precedence over the one stored with the stream. The
    // result points into side data owned by the frame or the stream and must not outlive them; it
    // is null when neither has a matrix.
    if ( AVFrameSideData* sd = av_frame_get_side_data(frame, AV_FRAME_DATA_DISPLAYMATRIX) )
        return reinterpret_cast<const int32_t*>(sd->data);
    int count = 0;
    const AVPacketSideData* all = libav_compat::stream_coded_side_data(s->video_stream, &count);
    const AVPacketSideData* sd =
        libav_compat::packet_side_data_get(all, count, AV_PKT_DATA_DISPLAYMATRIX);
    return sd ? reinterpret_cast<const int32_t*>(sd->data) : nullptr;
}

int insert_rotation(AVFilterGraph* graph, const PlayerState* s, const AVFrame* frame,
                    AVFilterContext** last)
{
    const int32_t* m = display_matrix_of(s, frame);
    // The branches for 90 and 180 degrees read m without a null test, as does the one for 270, so
    // a missing matrix has to come back as an angle near 0.
    double theta = cli_common::display_matrix_rotation(m);
    int ret = 0;
    // Quarter turns use transpose, which moves pixels without resampling. The sign of m[3] tells
    // whether the turn also mirrors the picture, and one transpose mode does both.
    if ( std::fabs(theta - 90) < 1.0 )
    {
        ret = insert_filter(graph, last, "transpose", "reeler_transpose",
                            m[3] > 0 ? "cclock_flip" : "clock");
    }
    else if ( std::fabs(theta - 180) < 1.0 )
    {
        // A horizontal mirror alone also shows up as 180 degrees, so the two axes are tested
        // separately: both negative is a true half turn, only m[0] negative a plain mirror. A
        // vertical mirror alone has an angle near 0 and is caught by the last branch.
        if ( m[0] < 0 )
            ret = insert_filter(graph, last, "hflip", "reeler_hflip", nullptr);
        if ( ret >= 0 && m[4] < 0 )
            ret = insert_filter(graph, last, "vflip", "reeler_vflip", nullptr);
    }
    else if ( std::fabs(theta - 270) < 1.0 )
    {
        ret = insert_filter(graph, last, "transpose", "reeler_transpose",
                            m[3] < 0 ? "clock_flip" : "cclock");
    }
    else if ( std::fabs(theta) > 1.0 )
    {
        // Other angles go through the rotate filter, which takes radians as an expression; 45
        // degrees is passed as 45.000000*PI/180.
        char rotate[64];
        snprintf(rotate, sizeof(rotate), "%f*PI/180", theta);
        ret = insert_filter(graph, last, "rotate", "reeler_rotate", rotate);
    }
    else if ( m && m[4] < 0 )
    {
        ret = insert_filter(graph, last, "vflip", "reeler_vflip", nullptr);
    }
    return ret;
}

} // namespace

int link_filter_chain(AVFilterGraph* graph, const char* text, AVFilterContext* source,
                      AVFilterContext* sink)
{
    // Filters present before parsing, so that the loop below can tell the parsed ones apart. With
    // 3 before and 2 parsed, entries 0 and 3 and entries 1 and 4 change places, which puts both
    // parsed filters first. Without a text nothing is added and nothing moves.
    unsigned before = graph->nb_filters;
    AVFilterInOut *outputs = nullptr, *inputs = nullptr;
    int ret;
    if ( text )
    {
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        if ( !outputs || !inputs )
        {
            ret = AVERROR(ENOMEM);
            goto end;
        }
        // The names are seen from the parsed text: its open input, labelled in, is fed by the
        // source's output, and its open output, labelled out, leads to the sink. Hence the source
        // sits in the list called outputs.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        // The parser updates both lists to whatever is still unconnected, so the pointers freed at
        // the end may differ from those allocated here.
        if ( (ret = avfilter_graph_parse_ptr(graph, text, &inputs, &outputs, nullptr)) < 0 )
            goto end;
    }
    else if ( (ret = avfilter_link(source, 0, sink, 0)) < 0 )
    {
        goto end;
    }
    // The parsed filters go first so that threads and formats are negotiated from the source.
    for ( unsigned i = 0; i < graph->nb_filters - before; i++ )
        FFSWAP(AVFilterContext*, graph->filters[i], graph->filters[i + before]);
    // Configuring checks the links and settles the formats, so it has to come after the last
    // filter has been linked.
    ret = avfilter_graph_config(graph, nullptr);
end:
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    return ret;
}

int build_video_filter_chain(AVFilterGraph* graph, PlayerState* s, const char* text, AVFrame* frame)
{
    // The renderer's formats, the YUV ones SDL converts itself, and the end mark.
    AVPixelFormat formats[FF_ARRAY_ELEMS(g_display.renderer_info.texture_formats) + 4];
    renderer_pixel_formats(formats, FF_ARRAY_ELEMS(formats));
    std::string scaler = option_text(cli_common::pending_library_options().scaler_options, true);
    graph->scale_sws_opts = av_strdup(scaler.c_str());

    AVStream* st = s->video_stream;
    AVCodecParameters* par = st->codecpar;
    AVRational fr = av_guess_frame_rate(s->input, st, nullptr);
    // The colour space and range of the frame are not passed: the buffer source of this
    // library release has no such arguments, and the renderer picks the YUV mode per frame.
    char args[256];
    // Frames carry timestamps in the stream's time base, so the source gets the same one. FFMAX
    // keeps the denominator of the aspect ratio from being 0: an unset 0/0 is passed as 0/1,
    // meaning unknown.
    snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
             frame->width, frame->height, frame->format, st->time_base.num, st->time_base.den,
             par->sample_aspect_ratio.num, FFMAX(par->sample_aspect_ratio.den, 1));
    // A frame rate is passed only when one could be determined; otherwise the source is left
    // without one.
    if ( fr.num && fr.den )
        av_strlcatf(args, sizeof(args), ":frame_rate=%d/%d", fr.num, fr.den);

    AVFilterContext *source = nullptr, *sink = nullptr;
    AVBufferSrcParameters* params = nullptr;
    int ret = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "reeler_buffer",
                                           args, nullptr, graph);
    if ( ret < 0 )
        return ret;
    params = av_buffersrc_parameters_alloc();
    if ( !params )
        return AVERROR(ENOMEM);
    // Hardware frames need their frames context, which the argument string cannot carry. The
    // source takes its own reference, so freeing params afterwards releases just the structure,
    // and fields left at their defaults do not override the arguments above.
    params->hw_frames_ctx = frame->hw_frames_ctx;
    ret = av_buffersrc_parameters_set(source, params);
    av_freep(&params);
    if ( ret < 0 )
        return ret;
    ret = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"),
                                       "reeler_buffersink", nullptr, nullptr, graph);
    if ( ret < 0 )
        return ret;
    // Restricting the sink makes the graph insert a conversion whenever the chain would deliver a
    // format the display cannot upload directly.
    if ( (ret = av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE,
                                    AV_OPT_SEARCH_CHILDREN)) < 0 )
        return ret;
    // Rotation is placed directly before the sink, so the filters from the text see the picture as
    // it was decoded and the turn comes last.
    AVFilterContext* last = sink;
    if ( g_options.autorotate && (ret = insert_rotation(graph, s, frame, &last)) < 0 )
        return ret;
    if ( (ret = link_filter_chain(graph, text, source, last)) < 0 )
        return ret;
    // Stored only once everything has worked. On an error the caller still holds the partly built
    // graph and has to free it.
    s->video_filter_in = source;
    s->video_filter_out = sink;
    return 0;
}

int build_audio_filter_chain(PlayerState* s, const char* text, int force_output)
{
    // Freeing the old graph also frees its source and sink, so audio_filter_in and
    // audio_filter_out may be used again only after this function has returned 0.
    avfilter_graph_free(&s->audio_graph);
    if ( !(s->audio_graph = avfilter_graph_alloc()) )
        return AVERROR(ENOMEM);
    // The thread count has to be in place before the first filter is added to the graph.
    s->audio_graph->nb_threads = g_options.filter_threads;
    std::string resampler =
        option_text(cli_common::pending_library_options().resampler_options, false);
    av_opt_set(s->audio_graph, "aresample_swr_opts", resampler.c_str(), 0);

    char layout[1024];
    av_channel_layout_describe(&s->filter_params.layout, layout, sizeof(layout));
    char args[2048];
    // With a time base of 1/rate, timestamps entering this chain count samples: at 48000 Hz, one
    // second is 48000.
    snprintf(args, sizeof(args), "sample_rate=%d:sample_fmt=%s:time_base=%d/%d:channel_layout=%s",
             s->filter_params.rate, av_get_sample_fmt_name(s->filter_params.format), 1,
             s->filter_params.rate, layout);
    AVFilterContext *source = nullptr, *sink = nullptr;
    int ret = avfilter_graph_create_filter(&source, avfilter_get_by_name("abuffer"),
                                           "reeler_abuffer", args, nullptr, s->audio_graph);
    if ( ret >= 0 )
        ret = avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"),
                                           "reeler_abuffersink", nullptr, nullptr, s->audio_graph);
    // The output is always 16-bit, whatever the decoder delivers; the graph adds a resampler when
    // one is needed.
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE};
    if ( ret >= 0 )
        ret = av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                                  AV_OPT_SEARCH_CHILDREN);
    // Without force_output the sink accepts any channel count, and layout and rate pass through as
    // the chain produces them.
    if ( ret >= 0 )
        ret = av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN);
    if ( ret >= 0 && force_output )
    {
        char device_layout[1024];
        av_channel_layout_describe(&s->device_params.layout, device_layout, sizeof(device_layout));
        const int rates[] = {s->device_params.rate, -1};
        // Accepting any count would contradict the single layout set next, so the flag is cleared
        // first. Layout and rate are then fixed to those of the opened device.
        ret = av_opt_set_int(sink, "all_channel_counts", 0, AV_OPT_SEARCH_CHILDREN);
        if ( ret >= 0 )
            ret = av_opt_set(sink, "ch_layouts", device_layout, AV_OPT_SEARCH_CHILDREN);
        if ( ret >= 0 )
            ret = av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN);
    }
    if ( ret >= 0 )
        ret = link_filter_chain(s->audio_graph, text, source, sink);
    if ( ret < 0 )
    {
        // Also sets audio_graph to null, so after an error no half-built graph is left in the
        // player state.
        avfilter_graph_free(&s->audio_graph);
        return ret;
    }
    s->audio_filter_in = source;
    s->audio_filter_out = sink;
    return 0;
}

} // namespace reeler
