// Writes a Matroska file with bitmap subtitles for the transcoder's tests: a mid-grey FFV1
// video of 160x120 at 25 frames per second for two seconds, and a DVD subtitle track of the
// same size with two pictures, each one opaque rectangle:
//   0.4 s to 1.0 s  red   at (20, 20), 40x30
//   1.2 s to 1.6 s  green at (90, 60), 40x30
// Usage: make_bitmap_subs OUT.mkv
#include "compat/libav/libav_compat.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// avformat_free_context leaves an open output file alone, so it is closed here first. This also
// runs when write_file returns early, after avio_open but before the trailer.
struct FormatContextFree
{
    void operator()(AVFormatContext* c) const
    {
        if ( c->pb )
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecContextFree
{
    // The free function sets the pointer it is given to null; here that is the deleter's own copy,
    // which is thrown away. The frame and packet deleters work the same way.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextFree>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// 50 frames in a time base of 1/25 give the two seconds of video.
constexpr int kWidth = 160, kHeight = 120, kFrames = 50;

struct Picture
{
    // Times are milliseconds from the start of the file. The colour has alpha in its top byte, so
    // 0xffff0000 is opaque red.
    int start_ms, end_ms;
    int x, y, w, h;
    uint32_t argb;
};
// Keep these sorted by start_ms: write_file walks them with one index that only moves forward, and
// it stops at the first picture that is not yet due.
const Picture pictures[] = {
    {400, 1000, 20, 20, 40, 30, 0xffff0000},
    {1200, 1600, 90, 60, 40, 30, 0xff00ff00},
};

// The library calls report failure as a negative number. Zero and positive results pass, so a byte
// count such as the one from the subtitle encoder can be checked here too.
bool check(int r, const char* what)
{
    if ( r >= 0 )
        return true;
    char err[AV_ERROR_MAX_STRING_SIZE];
    fprintf(stderr, "%s: %s\n", what, av_make_error_string(err, sizeof(err), r));
    return false;
}

// Opens the encoder and copies its settings to the stream, which must happen before the file
// header is written. A null result means failure, and the caller has to test for it.
CodecContext open_encoder(AVCodecID id, AVFormatContext* oc, AVStream* st, AVRational tb)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    CodecContext enc(codec ? avcodec_alloc_context3(codec) : nullptr);
    if ( !enc )
        return nullptr;
    enc->width = kWidth;
    enc->height = kHeight;
    enc->time_base = tb;
    if ( id == AV_CODEC_ID_FFV1 )
    {
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->framerate = AVRational{25, 1};
    }
    // The flag must be set before avcodec_open2, so that the encoder puts its setup data in
    // extradata. The parameters are copied after the opening for the same reason: only then is
    // that data there to copy.
    if ( oc->oformat->flags & AVFMT_GLOBALHEADER )
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ( !check(avcodec_open2(enc.get(), codec, nullptr), "opening an encoder") ||
         !check(avcodec_parameters_from_context(st->codecpar, enc.get()), "stream parameters") )
        return nullptr;
    // This is only a wish: avformat_write_header may choose another time base. Packet times are
    // therefore converted with st->time_base as it stands after the header.
    st->time_base = tb;
    return enc;
}

// One picture as a subtitle packet: a palette of transparent and the picture's colour.
bool encode_picture(AVCodecContext* enc, const Picture& p, AVStream* st, AVPacket* pkt)
{
    // Every pixel has index 1, the picture's colour; a 40x30 picture takes 1200 bytes. Index 0,
    // the transparent entry, is used by no pixel.
    std::vector<uint8_t> indices(static_cast<size_t>(p.w * p.h), 1);
    uint32_t palette[256] = {0, p.argb};
    AVSubtitleRect rect = {};
    rect.x = p.x;
    rect.y = p.y;
    rect.w = p.w;
    rect.h = p.h;
    rect.nb_colors = 2;
    rect.type = SUBTITLE_BITMAP;
    rect.data[0] = indices.data();
    rect.linesize[0] = p.w;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    rect.linesize[1] = 4;
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle sub = {};
    sub.start_display_time = 0;
    // The end is counted from the subtitle's own pts, not from the start of the file: 1000 - 400 =
    // 600 for the first picture.
    sub.end_display_time = static_cast<uint32_t>(p.end_ms - p.start_ms);
    sub.num_rects = 1;
    sub.rects = rects;
    // The subtitle's pts is in microseconds, so 400 ms becomes 400000.
    sub.pts = av_rescale(p.start_ms, AV_TIME_BASE, 1000);
    uint8_t buf[1 << 16];
    int size = avcodec_encode_subtitle(enc, buf, sizeof(buf), &sub);
    // The size is checked first, so a negative error code never reaches av_new_packet as a length.
    if ( !check(size, "encoding a subtitle") || !check(av_new_packet(pkt, size), "packet") )
        return false;
    memcpy(pkt->data, buf, static_cast<size_t>(size));
    // The subtitle encoder returns bare bytes, so the packet's times, key flag and stream are
    // filled in by hand.
    pkt->pts = pkt->dts = av_rescale_q(p.start_ms, AVRational{1, 1000}, st->time_base);
    pkt->duration = av_rescale_q(p.end_ms - p.start_ms, AVRational{1, 1000}, st->time_base);
    pkt->flags |= AV_PKT_FLAG_KEY;
    pkt->stream_index = st->index;
    return true;
}

// Sends one frame and writes every packet the encoder has ready. A null frame tells the encoder
// that no more will come, and the loop then drains it.
bool write_video_packets(AVFormatContext* oc, AVCodecContext* enc, AVStream* st, AVFrame* frame,
                         AVPacket* pkt)
{
    if ( !check(avcodec_send_frame(enc, frame), "encoding video") )
        return false;
    for ( ;; )
    {
        int r = avcodec_receive_packet(enc, pkt);
        // EAGAIN means that the encoder wants another frame, and EOF that it is fully drained.
        // Both end the loop as success.
        if ( r == AVERROR(EAGAIN) || r == AVERROR_EOF )
            return true;
        if ( !check(r, "encoding video") )
            return false;
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round.
        if ( !check(av_interleaved_write_frame(oc, pkt), "writing video") )
            return false;
    }
}

bool write_file(const char* path)
{
    AVFormatContext* raw = nullptr;
    if ( !check(avformat_alloc_output_context2(&raw, nullptr, "matroska", path), "output") )
        return false;
    FormatContext oc(raw);
    AVStream* vst = avformat_new_stream(oc.get(), nullptr);
    AVStream* sst = avformat_new_stream(oc.get(), nullptr);
    if ( !vst || !sst )
        return false;
    CodecContext venc = open_encoder(AV_CODEC_ID_FFV1, oc.get(), vst, AVRational{1, 25});
    CodecContext senc = open_encoder(AV_CODEC_ID_DVD_SUBTITLE, oc.get(), sst, AVRational{1, 1000});
    // The header comes after both encoders are open, because it is written from the stream
    // parameters that open_encoder fills in.
    if ( !venc || !senc || !check(avio_open(&oc->pb, path, AVIO_FLAG_WRITE), "opening") ||
         !check(avformat_write_header(oc.get(), nullptr), "header") )
        return false;
    Frame frame(av_frame_alloc());
    Packet pkt(av_packet_alloc());
    if ( !frame || !pkt )
        return false;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if ( !check(av_frame_get_buffer(frame.get(), 0), "frame") )
        return false;
    size_t next_picture = 0;
    for ( int n = 0; n < kFrames; n++ )
    {
        // The encoder may still hold a reference to the buffers of the previous frame. This gives
        // the frame new ones in that case, before they are written.
        if ( !check(av_frame_make_writable(frame.get()), "frame") )
            return false;
        // 128 is mid-grey in the luma plane and no colour in the two chroma planes. Chroma has
        // half the rows, 60 instead of 120.
        for ( int plane = 0; plane < 3; plane++ )
            memset(frame->data[plane], 128,
                   static_cast<size_t>(frame->linesize[plane] * (plane ? kHeight / 2 : kHeight)));
        frame->pts = n;
        if ( !write_video_packets(oc.get(), venc.get(), vst, frame.get(), pkt.get()) )
            return false;
        // Frame n starts at n * 40 ms, so the pictures follow frames 10 and 30. This keeps both
        // streams close in time for the interleaving muxer.
        for ( ; next_picture < sizeof(pictures) / sizeof(pictures[0]) &&
                pictures[next_picture].start_ms <= n * 40;
              next_picture++ )
            if ( !encode_picture(senc.get(), pictures[next_picture], sst, pkt.get()) ||
                 !check(av_interleaved_write_frame(oc.get(), pkt.get()), "writing subtitles") )
                return false;
    }
    // The encoder is drained before the trailer, since no packet may follow it. The trailer also
    // writes out what the muxer still holds for interleaving.
    return write_video_packets(oc.get(), venc.get(), vst, nullptr, pkt.get()) &&
           check(av_write_trailer(oc.get()), "trailer");
}

} // namespace

int main(int argc, char** argv)
{
    if ( argc != 2 )
    {
        fprintf(stderr, "usage: %s OUT.mkv\n", argv[0]);
        return 2;
    }
    return write_file(argv[1]) ? 0 : 1;
}
