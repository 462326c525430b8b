// Subtitles drawn on a video canvas, for a filtergraph input fed by a subtitle stream: each
// subtitle becomes a blank BGRA picture of the canvas size holding its bitmap rectangles,
// shown from its start to its end. The demuxer's heartbeats (ticks here) push the picture
// again, or a blank one once the subtitle has ended, so that a filter such as overlay has a
// picture for every moment of the video even when no subtitle comes for a long time.
#include "mediatools/dezadi/transcode_stage.h"

#include <cstring>

namespace dezadi {

namespace {

void subtitle_buffer_free(void*, uint8_t* data)
{
    auto* sub = reinterpret_cast<AVSubtitle*>(data);
    avsubtitle_free(sub);
    av_free(sub);
}

// A new picture each time: the graph may still hold the previous one.
int blank_canvas(StageInput* in)
{
    AVFrame* canvas = in->canvas;
    av_frame_unref(canvas);
    canvas->width = in->canvas_width;
    canvas->height = in->canvas_height;
    canvas->format = AV_PIX_FMT_BGRA;
    int r = av_frame_get_buffer(canvas, 0);
    if ( r < 0 )
        return r;
    memset(canvas->data[0], 0, static_cast<size_t>(canvas->height) * canvas->linesize[0]);
    return 0;
}

// The palette holds 32-bit colours in native byte order, which is BGRA in memory here.
void draw_rectangle(TranscodeStage* s, AVFrame* canvas, const AVSubtitleRect* rect)
{
    if ( rect->type != SUBTITLE_BITMAP )
    {
        av_log(s, AV_LOG_WARNING, "sub2video: non-bitmap subtitle\n");
        return;
    }
    if ( rect->x < 0 || rect->y < 0 || rect->w < 0 || rect->h < 0 ||
         int64_t{rect->x} + rect->w > canvas->width || int64_t{rect->y} + rect->h > canvas->height )
    {
        av_log(s, AV_LOG_WARNING, "sub2video: rectangle (%d %d %d %d) overflowing %d %d\n", rect->x,
               rect->y, rect->w, rect->h, canvas->width, canvas->height);
        return;
    }
    if ( !rect->data[0] || !rect->data[1] )
        return; // a picture without indices or palette draws nothing
    const auto* palette = reinterpret_cast<const uint32_t*>(rect->data[1]);
    for ( int y = 0; y < rect->h; y++ )
    {
        const uint8_t* src = rect->data[0] + static_cast<ptrdiff_t>(y) * rect->linesize[0];
        auto* dst =
            reinterpret_cast<uint32_t*>(canvas->data[0] +
                                        static_cast<ptrdiff_t>(rect->y + y) * canvas->linesize[0]) +
            rect->x;
        for ( int x = 0; x < rect->w; x++ )
            dst[x] = palette[src[x]];
    }
}

// The graph keeps its own reference, so the same picture can be pushed again on a tick.
// Nothing goes past the input's -t: the last picture would make the graph's video longer.
void push_canvas(TranscodeStage* s, StageInput* in, int64_t pts)
{
    if ( past_input_end(in->ist, pts, in->tb) )
        return;
    in->canvas->pts = pts;
    in->canvas_last_pts = pts;
    int r = av_buffersrc_add_frame_flags(in->src, in->canvas,
                                         AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH);
    if ( r < 0 && r != AVERROR_EOF )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(s, AV_LOG_WARNING, "Error while add the frame to buffer source(%s).\n",
               av_make_error_string(err, sizeof(err), r));
    }
}

// A new picture: the subtitle's, or without one a blank picture from the heartbeat (before
// anything was drawn) or from the end of the last subtitle, shown until the next subtitle.
void canvas_update(TranscodeStage* s, StageInput* in, int64_t heartbeat_pts, const AVSubtitle* sub)
{
    int64_t start, end;
    if ( sub )
    {
        start = av_rescale_q(sub->pts + int64_t{sub->start_display_time} * 1000, AV_TIME_BASE_Q,
                             in->tb);
        end =
            av_rescale_q(sub->pts + int64_t{sub->end_display_time} * 1000, AV_TIME_BASE_Q, in->tb);
    }
    else
    {
        start = in->canvas_initialize ? heartbeat_pts : in->canvas_end_pts;
        end = INT64_MAX;
    }
    if ( blank_canvas(in) < 0 )
    {
        av_log(s, AV_LOG_ERROR, "Impossible to get a blank canvas.\n");
        return;
    }
    for ( unsigned i = 0; sub && i < sub->num_rects; i++ )
        draw_rectangle(s, in->canvas, sub->rects[i]);
    push_canvas(s, in, start);
    in->canvas_end_pts = end;
    in->canvas_initialize = false;
}

void canvas_heartbeat(TranscodeStage* s, StageInput* in, const AVFrame* tick)
{
    int64_t pts = av_rescale_q(tick->pts, tick->time_base, in->tb) - 1;
    if ( pts <= in->canvas_last_pts )
        return;
    if ( pts >= in->canvas_end_pts || in->canvas_initialize )
        canvas_update(s, in, pts + 1, nullptr);
    else
        push_canvas(s, in, pts);
}

} // namespace

int subtitle_frame_wrap(AVFrame* frame, AVSubtitle* sub)
{
    auto* held = static_cast<AVSubtitle*>(av_malloc(sizeof(AVSubtitle)));
    AVBufferRef* buf = held ? av_buffer_create(reinterpret_cast<uint8_t*>(held), sizeof(*held),
                                               subtitle_buffer_free, nullptr, 0)
                            : nullptr;
    if ( !buf )
    {
        av_free(held);
        avsubtitle_free(sub);
        return AVERROR(ENOMEM);
    }
    *held = *sub;
    *sub = AVSubtitle{};
    frame->buf[0] = buf;
    frame->data[0] = buf->data;
    return 0;
}

int subtitle_canvas_input(TranscodeStage* s, StageInput* in, const AVFrame* frame)
{
    if ( !frame )
    {
        // A canvas still showing a subtitle is cleared where that subtitle ends; one that
        // was never drawn has nothing to clear.
        if ( in->canvas_end_pts < INT64_MAX && !in->canvas_initialize )
            canvas_update(s, in, INT64_MAX, nullptr);
        return av_buffersrc_add_frame(in->src, nullptr);
    }
    if ( !frame->buf[0] )
    {
        canvas_heartbeat(s, in, frame);
        return 0;
    }
    // The canvas keeps the size its buffer source was configured with, whatever size the
    // decoder reports (a DVD track's header, say, against a -canvas_size): pictures of
    // another size would not be drawn by the graph at all.
    canvas_update(s, in, AV_NOPTS_VALUE, reinterpret_cast<const AVSubtitle*>(frame->buf[0]->data));
    return 0;
}

} // namespace dezadi
