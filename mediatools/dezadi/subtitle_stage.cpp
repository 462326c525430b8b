// Subtitles in the conversion stage: decoded to AVSubtitle records and encoded again (SRT to
// WebVTT or ASS, for instance), without a filtergraph. The encoder opens with the stage, since
// a subtitle stream's parameters are known before the first packet.
#include "mediatools/dezadi/transcode_stage.h"

#include <cstring>

namespace dezadi {

int subtitle_encoder_open(TranscodeStage* s)
{
    transcode_stage_tag_encoder(s);
    AVCodecContext *dec = s->inputs[0]->decoder->dec, *enc = s->enc;
    enc->time_base = AV_TIME_BASE_Q;
    enc->width = dec->width;
    enc->height = dec->height;
    if ( dec->subtitle_header )
    {
        // The ASS header the decoder made describes the styles the events use.
        enc->subtitle_header = static_cast<uint8_t*>(av_mallocz(dec->subtitle_header_size + 1));
        if ( !enc->subtitle_header )
            return AVERROR(ENOMEM);
        memcpy(enc->subtitle_header, dec->subtitle_header, dec->subtitle_header_size);
        enc->subtitle_header_size = dec->subtitle_header_size;
    }
    if ( s->of->fc->oformat->flags & AVFMT_GLOBALHEADER )
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(enc, s->codec, &s->enc_opts);
    if ( r < 0 )
    {
        av_log(s, AV_LOG_ERROR,
               "Error while opening encoder - maybe incorrect parameters such as bit_rate, rate, "
               "width or height.\n");
        return r;
    }
    r = avcodec_parameters_from_context(s->ost->par_in, enc);
    if ( r < 0 )
        return r;
    s->ost->st->time_base = AVRational{1, 1000};
    s->enc_opened = 1;
    return init_stream_bitstream_filter(s->of, s->ost);
}

int subtitle_decode_packet(StageDecoder* in, AVPacket* pkt)
{
    TranscodeStage* s = in->subtitle_stage;
    if ( !pkt )
        return 0;
    AVSubtitle sub = {};
    int got = 0;
    int r = avcodec_decode_subtitle2(in->dec, &sub, &got, pkt);
    if ( r < 0 )
    {
        in->decode_errors++;
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(s, AV_LOG_ERROR, "Error decoding subtitles: %s\n",
               av_make_error_string(err, sizeof(err), r));
        return settings.exit_on_error ? r : 0;
    }
    if ( !got )
        return 0;
    in->frames_decoded++;
    // Times in microseconds; the display window becomes the packet's span.
    int64_t start = av_rescale_q(pkt->pts, in->tb, AV_TIME_BASE_Q);
    if ( s->of->recording_time != INT64_MAX && start >= s->of->recording_time )
    {
        avsubtitle_free(&sub);
        return AVERROR_EOF;
    }
    sub.pts = start + av_rescale_q(sub.start_display_time, AVRational{1, 1000}, AV_TIME_BASE_Q);
    uint32_t span = sub.end_display_time - sub.start_display_time;
    sub.end_display_time = span;
    sub.start_display_time = 0;
    uint8_t buf[1 << 16];
    r = avcodec_encode_subtitle(s->enc, buf, sizeof(buf), &sub);
    int64_t pts = sub.pts;
    avsubtitle_free(&sub);
    if ( r < 0 )
    {
        av_log(s, AV_LOG_ERROR, "Subtitle encoding failed\n");
        return r;
    }
    if ( !r )
        return 0;
    r = av_new_packet(s->pkt, r);
    if ( r < 0 )
        return r;
    memcpy(s->pkt->data, buf, static_cast<size_t>(s->pkt->size));
    s->pkt->time_base = AV_TIME_BASE_Q;
    s->pkt->pts = s->pkt->dts = pts;
    s->pkt->duration = av_rescale_q(span, AVRational{1, 1000}, AV_TIME_BASE_Q);
    s->pkt->flags |= AV_PKT_FLAG_KEY;
    s->packets_encoded++;
    r = scheduler_dec_send(s->sch, s->sch_idx, s->pkt);
    av_packet_unref(s->pkt);
    return r;
}

} // namespace dezadi
