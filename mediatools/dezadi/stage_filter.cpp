// The filtergraph of a conversion stage, on its own thread ("%cf#%d:%d" for a stream's own
// -vf/-af chain, "fc0" for a -filter_complex description): one buffer source per decoded
// input, the chain or the description, then the frame-rate, size and format conversions the
// encoder takes. The graph is configured once every input has given a frame (or ended), and
// again when the one input of a graph changes its frame size or format. The encoder opens on
// the first filtered frame (audio: once the graph is configured, so that a fixed encoder frame
// size shapes the graph output), before any frame goes to the encoder thread.
#include "mediatools/dezadi/transcode_stage.h"

#include <string>

namespace dezadi {

namespace {

std::string error_text(int r)
{
    char err[AV_ERROR_MAX_STRING_SIZE];
    return av_make_error_string(err, sizeof(err), r);
}

template <typename T, typename F>
std::string join_list(const T* list, T end, F name)
{
    std::string text;
    for ( ; list && *list != end; list++ )
    {
        const char* n = name(*list);
        if ( !n )
            continue;
        if ( !text.empty() )
            text += '|';
        text += n;
    }
    return text;
}

// The JPEG encoders of these libraries list limited-range YUV beside its full-range twins
// but refuse it at normal strictness: given the list, the graph would pick the limited
// format of a limited-range input, so the encoder is offered only the twins.
bool full_range_twin_listed(const AVCodec* c, AVPixelFormat f)
{
    static const AVPixelFormat twins[][2] = {{AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P},
                                             {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ422P},
                                             {AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUVJ444P}};
    if ( c->id != AV_CODEC_ID_MJPEG && c->id != AV_CODEC_ID_LJPEG )
        return false;
    for ( const auto& twin : twins )
        if ( twin[0] == f )
            for ( const AVPixelFormat* p = c->pix_fmts; p && *p != AV_PIX_FMT_NONE; p++ )
                if ( *p == twin[1] )
                    return true;
    return false;
}

std::string encoder_pixel_formats(const AVCodec* c)
{
    return join_list(c->pix_fmts, AV_PIX_FMT_NONE, [c](AVPixelFormat f) {
        return full_range_twin_listed(c, f) ? nullptr : av_get_pix_fmt_name(f);
    });
}

// The rate the pictures are made constant at: the one asked for, else the input's as long as
// it is not above the most asked for, else that most; 0/0 without either.
AVRational constant_rate(const TranscodeStage* s)
{
    if ( s->frame_rate.num > 0 || s->frame_rate_max.num <= 0 )
        return s->frame_rate;
    AVRational in = s->graph_output < 0 && !s->inputs.empty() ? s->inputs[0]->rate : AVRational{};
    return in.num > 0 && in.den > 0 && av_cmp_q(in, s->frame_rate_max) <= 0 ? in
                                                                            : s->frame_rate_max;
}

// The conversions appended to the user's chain so that the encoder gets what it takes.
std::string conversion_chain(TranscodeStage* s)
{
    const AVCodec* c = s->codec;
    std::string chain;
    auto add = [&](const std::string& f) {
        if ( !chain.empty() )
            chain += ',';
        chain += f;
    };
    // A graph configured again after the encoder opened gives what the encoder was opened
    // with, whatever the new input frames are like.
    const AVCodecContext* enc = s->enc_opened ? s->enc : nullptr;
    if ( s->type == AVMEDIA_TYPE_VIDEO )
    {
        int width = enc ? enc->width : s->width, height = enc ? enc->height : s->height;
        if ( width > 0 && height > 0 )
            add("scale=" + std::to_string(width) + ":" + std::to_string(height));
        if ( AVRational rate = constant_rate(s); s->fps_mode == FPS_MODE_CFR && rate.num > 0 )
            add("fps=" + std::to_string(rate.num) + "/" + std::to_string(rate.den));
        AVPixelFormat pix_fmt = enc ? enc->pix_fmt : s->pix_fmt;
        std::string formats =
            pix_fmt != AV_PIX_FMT_NONE ? av_get_pix_fmt_name(pix_fmt) : encoder_pixel_formats(c);
        if ( !formats.empty() )
            add("format=pix_fmts=" + formats);
        return chain;
    }
    std::string opts;
    auto opt = [&](const std::string& o) {
        if ( !opts.empty() )
            opts += ':';
        opts += o;
    };
    auto append = [](std::string& list, const std::string& item) {
        if ( !list.empty() )
            list += '|';
        list += item;
    };
    if ( enc )
    {
        char layout[128];
        if ( av_channel_layout_describe(&enc->ch_layout, layout, sizeof(layout)) < 0 )
            return chain;
        add(std::string("aformat=sample_fmts=") + av_get_sample_fmt_name(enc->sample_fmt) +
            ":sample_rates=" + std::to_string(enc->sample_rate) + ":channel_layouts=" + layout);
        return chain;
    }
    std::string fmts = s->sample_fmt != AV_SAMPLE_FMT_NONE
                           ? av_get_sample_fmt_name(s->sample_fmt)
                           : join_list(c->sample_fmts, AV_SAMPLE_FMT_NONE, av_get_sample_fmt_name);
    if ( !fmts.empty() )
        opt("sample_fmts=" + fmts);
    if ( s->sample_rate > 0 )
    {
        opt("sample_rates=" + std::to_string(s->sample_rate));
    }
    else if ( c->supported_samplerates )
    {
        std::string rates;
        for ( const int* r = c->supported_samplerates; *r; r++ )
            append(rates, std::to_string(*r));
        opt("sample_rates=" + rates);
    }
    if ( s->channels > 0 )
    {
        AVChannelLayout l;
        av_channel_layout_default(&l, s->channels);
        char desc[128];
        av_channel_layout_describe(&l, desc, sizeof(desc));
        opt(std::string("channel_layouts=") + desc);
    }
    else if ( c->ch_layouts )
    {
        std::string layouts;
        for ( const AVChannelLayout* l = c->ch_layouts; l->nb_channels; l++ )
        {
            char desc[128];
            if ( av_channel_layout_describe(l, desc, sizeof(desc)) > 0 )
                append(layouts, desc);
        }
        if ( !layouts.empty() )
            opt("channel_layouts=" + layouts);
    }
    if ( !opts.empty() )
        add("aformat=" + opts);
    return chain;
}

// Parses a chain of filters into the graph and links its one input after (from, from_pad);
// *tail and *tail_pad get its one output.
int link_chain(TranscodeStage* s, const std::string& desc, AVFilterContext* from, int from_pad,
               AVFilterContext** tail, int* tail_pad)
{
    AVFilterInOut *inputs = nullptr, *outputs = nullptr;
    int r = avfilter_graph_parse2(s->graph, desc.c_str(), &inputs, &outputs);
    if ( r >= 0 && (!inputs || inputs->next || !outputs || outputs->next) )
    {
        av_log(s, AV_LOG_ERROR,
               "Simple filtergraph '%s' was expected to have exactly 1 input and 1 output. "
               "However, it had %s input(s) and %s output(s). Please adjust, or use a complex "
               "filtergraph (-filter_complex) instead.\n",
               desc.c_str(),
               inputs && !inputs->next ? "1"
               : inputs                ? ">1"
                                       : "0",
               outputs && !outputs->next ? "1"
               : outputs                 ? ">1"
                                         : "0");
        r = AVERROR(EINVAL);
    }
    if ( r >= 0 )
        r = avfilter_link(from, static_cast<unsigned>(from_pad), inputs->filter_ctx,
                          static_cast<unsigned>(inputs->pad_idx));
    if ( r >= 0 )
    {
        *tail = outputs->filter_ctx;
        *tail_pad = outputs->pad_idx;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return r;
}

// An input the mapped output does not depend on gets a source that ends at once, so that
// its stream is not decoded for this copy of the description.
int create_empty_source(TranscodeStage* s, const AVFilterInOut* in, AVFilterContext** src)
{
    bool video =
        avfilter_pad_get_type(in->filter_ctx->input_pads, in->pad_idx) == AVMEDIA_TYPE_VIDEO;
    return avfilter_graph_create_filter(src, avfilter_get_by_name(video ? "nullsrc" : "anullsrc"),
                                        nullptr, video ? "size=16x16:duration=0" : "duration=0",
                                        nullptr, s->graph);
}

// Parses the -filter_complex description into the graph: its inputs, in order, take the
// stage's buffer sources; the mapped output becomes *tail; the other outputs, which copies
// of the description for other streams serve, end in null sinks.
int link_description(TranscodeStage* s, AVFilterContext** tail, int* tail_pad)
{
    AVFilterInOut *inputs = nullptr, *outputs = nullptr;
    int r = avfilter_graph_parse2(s->graph, s->filters.c_str(), &inputs, &outputs);
    size_t i = 0;
    for ( AVFilterInOut* p = inputs; r >= 0 && p; p = p->next, i++ )
    {
        AVFilterContext* src = nullptr;
        if ( i >= s->pad_inputs.size() )
            r = AVERROR_BUG;
        else if ( s->pad_inputs[i] )
            src = s->pad_inputs[i]->src;
        else
            r = create_empty_source(s, p, &src);
        if ( r >= 0 )
            r = avfilter_link(src, 0, p->filter_ctx, static_cast<unsigned>(p->pad_idx));
    }
    if ( r >= 0 && i != s->pad_inputs.size() )
        r = AVERROR_BUG;
    *tail = nullptr;
    int index = 0;
    for ( AVFilterInOut* p = outputs; r >= 0 && p; p = p->next, index++ )
    {
        if ( index == s->graph_output )
        {
            *tail = p->filter_ctx;
            *tail_pad = p->pad_idx;
            continue;
        }
        bool video =
            avfilter_pad_get_type(p->filter_ctx->output_pads, p->pad_idx) == AVMEDIA_TYPE_VIDEO;
        AVFilterContext* sink = nullptr;
        r = avfilter_graph_create_filter(&sink,
                                         avfilter_get_by_name(video ? "nullsink" : "anullsink"),
                                         nullptr, nullptr, nullptr, s->graph);
        if ( r >= 0 )
            r = avfilter_link(p->filter_ctx, static_cast<unsigned>(p->pad_idx), sink, 0);
    }
    if ( r >= 0 && !*tail )
        r = AVERROR_BUG;
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return r;
}

// What an input's buffer source is configured with: its first frame, or for an input that
// ended without frames what its decoder reports.
int create_source(TranscodeStage* s, StageInput* in)
{
    AVFrame* first = in->held.empty() ? nullptr : in->held.front();
    // A loopback input learns its time base from its frames.
    const AVRational tb = in->tb.num > 0 ? in->tb : first ? first->time_base : AVRational{1, 25};
    AVCodecContext* dec = in->decoder->dec; // its thread has ended when this is needed
    char args[512];
    const bool video = in->type == AVMEDIA_TYPE_VIDEO;
    if ( video )
    {
        int w = first ? first->width : dec->width, h = first ? first->height : dec->height;
        int format = first ? first->format : dec->pix_fmt;
        AVRational sar = first ? first->sample_aspect_ratio : dec->sample_aspect_ratio;
        if ( in->source_type == AVMEDIA_TYPE_SUBTITLE )
        {
            // Nothing is drawn yet on the canvas of the new graph.
            in->canvas_initialize = true;
            in->canvas_last_pts = in->canvas_end_pts = AV_NOPTS_VALUE;
            w = in->canvas_width;
            h = in->canvas_height;
            format = AV_PIX_FMT_BGRA;
            sar = AVRational{0, 1};
        }
        if ( w <= 0 || h <= 0 || format < 0 )
            return AVERROR_INVALIDDATA;
        if ( !sar.num )
            sar = AVRational{0, 1};
        // The buffer source of these libraries takes no colour space or range; those are
        // read back from the filtered frames.
        snprintf(args, sizeof(args),
                 "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", w, h, format,
                 tb.num, tb.den, sar.num, sar.den);
        if ( in->rate.num > 0 )
            av_strlcatf(args, sizeof(args), ":frame_rate=%d/%d", in->rate.num, in->rate.den);
        in->width = w;
        in->height = h;
        in->format = format;
    }
    else
    {
        const AVChannelLayout* layout = first ? &first->ch_layout : &dec->ch_layout;
        int rate = first ? first->sample_rate : dec->sample_rate;
        int format = first ? first->format : dec->sample_fmt;
        char desc[128];
        if ( rate <= 0 || format < 0 || av_channel_layout_describe(layout, desc, sizeof(desc)) < 0 )
            return AVERROR_INVALIDDATA;
        snprintf(args, sizeof(args),
                 "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s", tb.num, tb.den,
                 rate, av_get_sample_fmt_name(static_cast<AVSampleFormat>(format)), desc);
        in->sample_rate = rate;
        in->format = format;
    }
    char name[16];
    snprintf(name, sizeof(name), "in%d", in->index);
    return avfilter_graph_create_filter(&in->src,
                                        avfilter_get_by_name(video ? "buffer" : "abuffer"), name,
                                        args, nullptr, s->graph);
}

int append_apad(TranscodeStage* s, AVFilterContext** tail, int* tail_pad)
{
    av_log(s, AV_LOG_INFO, "-apad is forwarded to lavfi similarly to -af apad=%s.\n",
           s->apad.c_str());
    AVFilterContext* pad = nullptr;
    int r = avfilter_graph_create_filter(&pad, avfilter_get_by_name("apad"), "apad",
                                         s->apad.c_str(), nullptr, s->graph);
    if ( r >= 0 )
        r = avfilter_link(*tail, static_cast<unsigned>(*tail_pad), pad, 0);
    *tail = pad;
    *tail_pad = 0;
    return r;
}

} // namespace

int graph_pad_names(const std::string& description, std::vector<std::string>* inputs,
                    std::vector<std::string>* outputs)
{
    AVFilterGraph* graph = avfilter_graph_alloc();
    if ( !graph )
        return AVERROR(ENOMEM);
    AVFilterInOut *ins = nullptr, *outs = nullptr;
    int r = avfilter_graph_parse2(graph, description.c_str(), &ins, &outs);
    auto names = [](const AVFilterInOut* list, bool input, std::vector<std::string>* to) {
        for ( const AVFilterInOut* p = list; p; p = p->next )
        {
            // The instance's pads: a filter with inputs made on demand (amix) has none of its own.
            const AVFilterContext* f = p->filter_ctx;
            const AVFilterPad* pads = input ? f->input_pads : f->output_pads;
            unsigned count = input ? f->nb_inputs : f->nb_outputs;
            std::string name = f->filter->name;
            if ( count <= 1 )
                name += std::string(":") + avfilter_pad_get_name(pads, p->pad_idx);
            to->push_back(name);
        }
    };
    if ( r >= 0 )
    {
        names(ins, true, inputs);
        names(outs, false, outputs);
    }
    avfilter_inout_free(&ins);
    avfilter_inout_free(&outs);
    avfilter_graph_free(&graph);
    return r;
}

namespace {

// The output's -ss cuts the filtered frames, and audio to the sample, which only the trim
// filters do: the encoder sees whole frames. Audio also ends on the sample with -t.
std::string output_trim(const TranscodeStage* s)
{
    const OutputFile* of = s->of;
    const bool video = s->type == AVMEDIA_TYPE_VIDEO;
    const bool start = of->start_time != AV_NOPTS_VALUE && of->start_time > 0;
    const bool end = !video && of->recording_time != INT64_MAX;
    if ( !start && !end )
        return {};
    std::string trim = video ? "trim=" : "atrim=";
    int64_t from = start ? of->start_time : 0;
    if ( start )
        trim += "start=" + std::to_string(from) + "us";
    if ( end )
        trim += std::string(start ? ":" : "") + "end=" + std::to_string(from + of->recording_time) +
                "us";
    return trim;
}

int configure_graph(TranscodeStage* s)
{
    avfilter_graph_free(&s->graph);
    s->graph = avfilter_graph_alloc();
    if ( !s->graph )
        return AVERROR(ENOMEM);
    s->graph->nb_threads = s->filter_threads;
    const bool video = s->type == AVMEDIA_TYPE_VIDEO;
    int r = 0;
    for ( StageInput* in : s->inputs )
        if ( (r = create_source(s, in)) < 0 )
        {
            av_log(s, AV_LOG_ERROR, "Cannot configure the filter graph: input %d gave no frames\n",
                   in->index);
            return r;
        }
    r = avfilter_graph_create_filter(&s->sink,
                                     avfilter_get_by_name(video ? "buffersink" : "abuffersink"),
                                     "out", nullptr, nullptr, s->graph);
    if ( r < 0 )
        return r;
    std::string desc = s->filters.empty() ? (video ? "null" : "anull") : s->filters;
    AVFilterContext* tail = nullptr;
    int tail_pad = 0;
    r = s->graph_output < 0 ? link_chain(s, desc, s->inputs[0]->src, 0, &tail, &tail_pad)
                            : link_description(s, &tail, &tail_pad);
    std::string conv = s->auto_conversion ? conversion_chain(s) : std::string();
    if ( r >= 0 && !conv.empty() )
    {
        desc += "," + conv;
        r = link_chain(s, conv, tail, tail_pad, &tail, &tail_pad);
    }
    if ( r >= 0 && !s->apad.empty() )
        r = append_apad(s, &tail, &tail_pad);
    std::string trim = output_trim(s);
    if ( r >= 0 && !trim.empty() )
    {
        desc += "," + trim;
        r = link_chain(s, trim, tail, tail_pad, &tail, &tail_pad);
    }
    if ( r >= 0 )
        r = avfilter_link(tail, static_cast<unsigned>(tail_pad), s->sink, 0);
    if ( r >= 0 )
        r = avfilter_graph_config(s->graph, nullptr);
    if ( r < 0 )
    {
        av_log(s, AV_LOG_ERROR, "Error configuring the filter graph '%s': %s\n", desc.c_str(),
               error_text(r).c_str());
        return r;
    }
    if ( s->type == AVMEDIA_TYPE_AUDIO && !s->enc_opened )
        return stage_encoder_open(s, nullptr);
    return 0;
}

// The filtered frame to the encoder thread, which the first one opens.
int send_filtered(TranscodeStage* s)
{
    int r = s->enc_opened ? 0 : stage_encoder_open(s, s->filtered);
    if ( r >= 0 )
    {
        s->filtered->time_base = av_buffersink_get_time_base(s->sink);
        // The output starts at its -ss: the frames kept by the trim move back by it.
        if ( s->of->start_time != AV_NOPTS_VALUE && s->of->start_time > 0 &&
             s->filtered->pts != AV_NOPTS_VALUE )
            s->filtered->pts -=
                av_rescale_q(s->of->start_time, AV_TIME_BASE_Q, s->filtered->time_base);
        r = thread_queue_send(s->filtered_queue, 0, s->filtered);
    }
    av_frame_unref(s->filtered);
    return r;
}

// Sends what the graph gives to the encoder thread: 0 when it needs more input, AVERROR_EOF
// when it has ended, the encoder takes no more or the run is being stopped, or an error.
int drain_graph(TranscodeStage* s)
{
    for ( ;; )
    {
        // A graph can make many frames of one input frame (a high -r), so a stop is not left
        // to wait for its next input.
        if ( scheduler_stopping(s->sch) )
            return AVERROR_EOF;
        int r = av_buffersink_get_frame(s->sink, s->filtered);
        if ( r == AVERROR(EAGAIN) )
            return 0;
        if ( r < 0 )
            return r;
        if ( (r = send_filtered(s)) < 0 )
            return r;
    }
}

// The console's filter commands, on this thread since the graph is this thread's.
void apply_commands(TranscodeStage* s)
{
    if ( !s->graph )
        return;
    std::vector<TranscodeStage::Command> commands;
    {
        std::lock_guard<std::mutex> lock(s->command_lock);
        commands.swap(s->commands);
    }
    for ( const TranscodeStage::Command& c : commands )
    {
        if ( c.time < 0 )
        {
            char reply[4096] = "";
            int r = avfilter_graph_send_command(s->graph, c.target.c_str(), c.command.c_str(),
                                                c.arg.c_str(), reply, sizeof(reply),
                                                c.all_filters ? 0 : AVFILTER_CMD_FLAG_ONE);
            fprintf(stderr, "Command reply for stream %d: ret:%d res:\n%s", s->ost->index, r,
                    reply);
        }
        else if ( !c.all_filters )
        {
            fprintf(stderr, "Queuing commands only on filters supporting the specific command is "
                            "unsupported\n");
        }
        else
        {
            int r = avfilter_graph_queue_command(s->graph, c.target.c_str(), c.command.c_str(),
                                                 c.arg.c_str(), 0, c.time);
            if ( r < 0 )
                fprintf(stderr, "Queuing command failed with error %s\n", error_text(r).c_str());
        }
    }
}

int push_frame(TranscodeStage* s, StageInput* in, AVFrame* frame)
{
    apply_commands(s);
    if ( frame->pts != AV_NOPTS_VALUE )
        in->end_pts = frame->pts + FFMAX(frame->pkt_duration, 0);
    int r = av_buffersrc_add_frame_flags(in->src, frame, AV_BUFFERSRC_FLAG_PUSH);
    if ( r < 0 )
        av_log(s, AV_LOG_ERROR, "Error while filtering: %s\n", error_text(r).c_str());
    return r;
}

// The end of an input: the end of its last frame ends it, so that a rate conversion keeps
// its length.
int close_input(TranscodeStage* s, StageInput* in)
{
    if ( in->source_type == AVMEDIA_TYPE_SUBTITLE )
        return subtitle_canvas_input(s, in, nullptr);
    return in->end_pts != AV_NOPTS_VALUE
               ? av_buffersrc_close(in->src, in->end_pts, AV_BUFFERSRC_FLAG_PUSH)
               : av_buffersrc_add_frame(in->src, nullptr);
}

// A canvas is known from the start: only the other inputs wait for a frame.
bool ready_to_configure(const TranscodeStage* s)
{
    bool any = false, only_canvases = true;
    for ( const StageInput* in : s->inputs )
    {
        if ( in->source_type == AVMEDIA_TYPE_SUBTITLE )
            continue;
        only_canvases = false;
        if ( in->held.empty() && !in->ended )
            return false;
        any = any || !in->held.empty();
    }
    return any || only_canvases;
}

// What a canvas received before the graph existed, drawn in order now that it does.
int push_held_canvas_frames(TranscodeStage* s)
{
    for ( StageInput* in : s->inputs )
    {
        for ( ; in->source_type == AVMEDIA_TYPE_SUBTITLE && !in->held.empty();
              in->held.pop_front() )
        {
            int r = subtitle_canvas_input(s, in, in->held.front());
            av_frame_free(&in->held.front());
            if ( r < 0 )
                return r;
        }
    }
    return 0;
}

bool params_changed(const StageInput* in, const AVFrame* f)
{
    if ( in->type == AVMEDIA_TYPE_VIDEO )
        return f->width != in->width || f->height != in->height || f->format != in->format;
    return f->sample_rate != in->sample_rate || f->format != in->format;
}

// The input the graph wants next: of the open ones, the one whose source was asked for a
// frame most often in vain (the first on a tie). Feeding inputs in the order the graph asks
// keeps them in step, as filters such as amix need.
StageInput* wanted_input(TranscodeStage* s)
{
    StageInput* best = nullptr;
    unsigned most = 0;
    for ( StageInput* in : s->inputs )
    {
        if ( in->closed )
            continue;
        unsigned failed = av_buffersrc_get_nb_failed_requests(in->src);
        if ( !best || failed > most )
        {
            best = in;
            most = failed;
        }
    }
    return best;
}

int push_held_frame(TranscodeStage* s, StageInput* in)
{
    AVFrame* frame = in->held.front();
    in->held.pop_front();
    int r = 0;
    if ( s->inputs.size() == 1 && s->reinit_filters && params_changed(in, frame) )
    {
        // Flush what the old graph holds before its replacement takes over.
        r = av_buffersrc_add_frame(in->src, nullptr);
        if ( r >= 0 )
            r = drain_graph(s);
        if ( r >= 0 || r == AVERROR_EOF )
        {
            in->held.push_front(frame); // the new graph is configured from it
            r = configure_graph(s);
            in->held.pop_front();
        }
    }
    if ( r >= 0 )
        r = push_frame(s, in, frame);
    av_frame_free(&frame);
    return r;
}

// Gives the graph what it wants of the frames and ends received so far; the graph is
// configured once every input has given a frame or ended.
int feed_graph(TranscodeStage* s)
{
    if ( !s->graph )
    {
        if ( !ready_to_configure(s) )
            return 0;
        int r = configure_graph(s);
        if ( r >= 0 )
            r = push_held_canvas_frames(s);
        if ( r < 0 )
            return r;
    }
    for ( ;; )
    {
        StageInput* in = wanted_input(s);
        if ( !in )
            return 0;
        int r;
        if ( !in->held.empty() )
        {
            r = push_held_frame(s, in);
        }
        else if ( in->ended )
        {
            in->closed = 1;
            r = close_input(s, in);
        }
        else
        {
            return 0; // wait for that input
        }
        if ( r >= 0 )
            r = drain_graph(s);
        if ( r < 0 )
            return r;
    }
}

int hold_frame(StageInput* in, AVFrame* frame)
{
    AVFrame* held = av_frame_alloc();
    if ( !held )
        return AVERROR(ENOMEM);
    av_frame_move_ref(held, frame);
    in->held.push_back(held);
    return 0;
}

// A graph that ended without giving a frame (a cut after the end, a select that keeps
// nothing) still opens the encoder with what its output was configured with, so that the
// muxer writes its header and the run ends with an empty stream, as a stream copy does.
int filter_finish(TranscodeStage* s)
{
    if ( !s->graph )
    {
        av_log(s, AV_LOG_ERROR, "No frames were decoded for this stream; nothing to encode.\n");
        return AVERROR_INVALIDDATA;
    }
    if ( s->enc_opened )
        return 0;
    av_log(s, AV_LOG_WARNING,
           "No filtered frames for output stream, trying to initialize anyway.\n");
    return stage_encoder_open(s, nullptr);
}

int filter_decoded_frames(TranscodeStage* s)
{
    AVFrame* frame = av_frame_alloc();
    int r = frame ? 0 : AVERROR(ENOMEM);
    while ( r >= 0 )
    {
        int stream = -1;
        r = thread_queue_receive(s->decoded_queue, &stream, frame);
        if ( r == AVERROR_EOF && stream < 0 )
        {
            for ( StageInput* in : s->inputs )
                in->ended = 1;
            r = feed_graph(s);
        }
        else if ( r == AVERROR_EOF )
        {
            s->inputs[static_cast<size_t>(stream)]->ended = 1;
            r = feed_graph(s);
        }
        else if ( r >= 0 )
        {
            // A configured graph draws a canvas at once, as the subtitles and ticks come.
            StageInput* in = s->inputs[static_cast<size_t>(stream)];
            if ( in->source_type == AVMEDIA_TYPE_SUBTITLE && s->graph )
            {
                r = subtitle_canvas_input(s, in, frame);
                if ( r >= 0 )
                    r = drain_graph(s);
            }
            else
            {
                r = hold_frame(in, frame);
            }
            if ( r >= 0 )
                r = feed_graph(s);
        }
        av_frame_unref(frame);
        if ( r >= 0 && stream < 0 )
            break;
    }
    av_frame_free(&frame);
    return r;
}

// A graph without inputs makes its frames until it ends, the encoder takes no more or the
// run stops.
int run_source_graph(TranscodeStage* s)
{
    int r = configure_graph(s);
    while ( r >= 0 && !scheduler_stage_wait(s->sch, static_cast<unsigned>(s->sch_idx)) )
    {
        apply_commands(s);
        r = av_buffersink_get_frame(s->sink, s->filtered);
        if ( r == AVERROR(EAGAIN) )
        {
            av_log(s, AV_LOG_ERROR, "The filtergraph has no input and gave no frame.\n");
            return AVERROR(EINVAL);
        }
        if ( r < 0 )
            break;
        r = send_filtered(s);
    }
    return r;
}

} // namespace

// Each thread closes its input and its output whatever ends it, so that an end or a failure
// anywhere travels both ways: downstream as the end of the stream, upstream as a refused send.
int stage_filter_thread_main(TranscodeStage* s)
{
    char name[32];
    const char* type = av_get_media_type_string(s->type);
    if ( s->graph_output < 0 )
        snprintf(name, sizeof(name), "%cf#%d:%d", type ? type[0] : '?', s->of->index,
                 s->ost->index);
    else
        snprintf(name, sizeof(name), "fc0");
    name_current_thread(name);
    int r = s->inputs.empty() ? run_source_graph(s) : filter_decoded_frames(s);
    // The graph may end before its inputs do (a trim, a frame limit of the encoder).
    if ( r >= 0 || r == AVERROR_EOF )
        r = filter_finish(s);
    for ( size_t i = 0; i < s->inputs.size(); i++ )
        thread_queue_receive_finish(s->decoded_queue, static_cast<unsigned>(i));
    thread_queue_send_finish(s->filtered_queue, 0);
    return r == AVERROR_EOF ? 0 : r;
}

} // namespace dezadi
