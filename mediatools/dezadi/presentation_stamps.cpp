#include "mediatools/dezadi/presentation_stamps.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace dezadi {

// Pictures are shown in the order of their order counts, which start again at every IDR
// picture. A picture is shown once `delay` later pictures have been decoded (the reorder
// depth the stream declares), as a decoder's picture buffer does; the n-th picture shown gets
// the decoding time of the n-th packet plus the delay, so every time rises in showing order
// and none comes before its own decoding time.
struct PresentationStamps
{
    struct Held
    {
        AVPacket* pkt;
        unsigned flags;
        int order;
        bool stamped;
    };
    AVCodecParserContext* parser = nullptr;
    AVCodecContext* codec = nullptr;
    int delay = 0;
    int64_t shift_us = 0;
    std::deque<Held> held;            // decoding order; the front is sent first
    std::vector<Held*> waiting;       // decoded, not yet shown
    std::deque<int64_t> decoding_dts; // of the packets from the next picture to show on
};

namespace {

// More held packets than any picture buffer keeps: a stream whose order counts never let
// the front go is sent on with the front's own decoding time.
constexpr size_t max_held = 64;

int picture_order(PresentationStamps* s, const AVPacket* pkt)
{
    uint8_t* out = nullptr;
    int out_size = 0;
    av_parser_parse2(s->parser, s->codec, &out, &out_size, pkt->data, pkt->size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    return s->parser->output_picture_number;
}

void show_next(PresentationStamps* s)
{
    auto first = std::min_element(s->waiting.begin(), s->waiting.end(),
                                  [](const auto* a, const auto* b) { return a->order < b->order; });
    PresentationStamps::Held* shown = *first;
    s->waiting.erase(first);
    AVPacket* pkt = shown->pkt;
    pkt->pts = s->decoding_dts.front() + av_rescale_q(s->shift_us, AV_TIME_BASE_Q, pkt->time_base);
    s->decoding_dts.pop_front();
    shown->stamped = true;
}

} // namespace

PresentationStamps* presentation_stamps_create(const AVCodecParameters* par, const AVPacket* first,
                                               int64_t frame_us)
{
    if ( par->codec_id != AV_CODEC_ID_H264 || par->video_delay <= 0 || frame_us <= 0 ||
         first->pts != AV_NOPTS_VALUE || first->dts != AV_NOPTS_VALUE )
        return nullptr;
    auto* s = new PresentationStamps();
    s->parser = av_parser_init(AV_CODEC_ID_H264);
    s->codec = avcodec_alloc_context3(nullptr);
    if ( !s->parser || !s->codec || avcodec_parameters_to_context(s->codec, par) < 0 )
    {
        presentation_stamps_free(&s);
        return nullptr;
    }
    // Every packet is one whole picture: the parser reads it at once instead of waiting for
    // the start of the next one.
    s->parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    s->delay = par->video_delay;
    s->shift_us = s->delay * frame_us;
    return s;
}

int presentation_stamps_push(PresentationStamps* s, AVPacket* pkt, unsigned flags)
{
    AVPacket* own = av_packet_alloc();
    if ( !own )
        return AVERROR(ENOMEM);
    av_packet_move_ref(own, pkt);
    int order = picture_order(s, own);
    bool idr_start = (own->flags & AV_PKT_FLAG_KEY) &&
                     std::all_of(s->waiting.begin(), s->waiting.end(),
                                 [order](const auto* w) { return order < w->order; });
    // Nothing after an IDR picture is shown before it: what waits is shown first.
    while ( idr_start && !s->waiting.empty() )
        show_next(s);
    s->decoding_dts.push_back(own->dts);
    s->held.push_back({own, flags, order, false});
    s->waiting.push_back(&s->held.back());
    while ( static_cast<int>(s->waiting.size()) > s->delay )
        show_next(s);
    if ( s->held.size() > max_held && !s->held.front().stamped )
    {
        PresentationStamps::Held& front = s->held.front();
        front.pkt->pts = front.pkt->dts;
        front.stamped = true;
        s->waiting.erase(std::find(s->waiting.begin(), s->waiting.end(), &front));
        s->decoding_dts.pop_back();
    }
    return 0;
}

void presentation_stamps_flush(PresentationStamps* s)
{
    while ( !s->waiting.empty() )
        show_next(s);
}

bool presentation_stamps_pop(PresentationStamps* s, AVPacket* pkt, unsigned* flags)
{
    if ( s->held.empty() || !s->held.front().stamped )
        return false;
    PresentationStamps::Held front = s->held.front();
    s->held.pop_front();
    av_packet_move_ref(pkt, front.pkt);
    av_packet_free(&front.pkt);
    *flags = front.flags;
    return true;
}

void presentation_stamps_free(PresentationStamps** ps)
{
    PresentationStamps* s = *ps;
    if ( !s )
        return;
    for ( auto& h : s->held )
        av_packet_free(&h.pkt);
    av_parser_close(s->parser);
    avcodec_free_context(&s->codec);
    delete s;
    *ps = nullptr;
}

} // namespace dezadi
