// The conversion stage of one output stream (decoder, simple filtergraph, encoder, each on
// its own thread) and its set-up from the output stream's options.
#pragma once

#include "mediatools/dezadi/stats_line.h"
#include "mediatools/dezadi/thread_queue.h"
#include "mediatools/dezadi/transcoder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace dezadi {

enum
{
    FPS_MODE_PASSTHROUGH = 0,
    FPS_MODE_CFR = 1,
    FPS_MODE_VFR = 2,
    FPS_MODE_DROP = 3
};

struct TranscodeStage
{
    const AVClass* klass;
    char log_name[32];
    OutputFile* of;
    OutputStream* ost;
    InputStream* ist;
    Scheduler* sch;
    int sch_idx;
    AVMediaType type;
    const AVCodec* codec;
    AVDictionary* enc_opts;
    AVCodecContext* dec;
    AVCodecContext* enc;
    int enc_opened;
    AVFilterGraph* graph;
    AVFilterContext* src;
    AVFilterContext* sink;
    int graph_width, graph_height, graph_format, graph_rate;
    std::string filters;
    int reinit_filters;
    int auto_conversion;
    int filter_threads;
    AVRational in_tb;
    AVRational in_rate;
    int64_t in_end_pts = AV_NOPTS_VALUE; // end of the last frame the graph took, in in_tb
    // Decoded frames to the filtergraph thread, filtered frames to the encoder thread.
    ThreadQueue* decoded_queue;
    ThreadQueue* filtered_queue;
    // Video: the requested rate, size, format and frame-rate mode; forced key frames.
    AVRational frame_rate;
    int width, height;
    AVPixelFormat pix_fmt = AV_PIX_FMT_NONE;
    int fps_mode;
    int64_t last_pts = AV_NOPTS_VALUE;
    std::string forced_keys_text; // parsed once the output's chapters are known
    std::vector<int64_t> forced_key_times;
    size_t key_frame_next;
    int key_frames_from_source;
    int top_field_first = -1; // -top on the output: the field order the encoder is given
    AVRational enc_time_base; // 0/0 none; -1/0 the demuxed stream's; -2/0 the filtered frames'
    int top_warned;
    AVExpr* key_expr;   // the "expr:" form, or null
    double key_vars[5]; // n, n_forced, prev_forced_n, prev_forced_t, t
    int64_t key_reference_pts = AV_NOPTS_VALUE;
    // Audio: the requested rate, channel count and sample format.
    int sample_rate, channels;
    AVSampleFormat sample_fmt = AV_SAMPLE_FMT_NONE;
    AVFrame* frame;
    AVFrame* filtered;
    AVFrame* encoder_frame; // the encoder thread's own
    AVPacket* pkt;
    AVPacket* in_pkt;
    int64_t frames_decoded;
    int64_t frames_encoded;
    uint64_t packets_encoded;
    uint64_t samples_encoded;
    uint64_t bytes_encoded;
    StatsLineFormat stats_pre;
    StatsLineFormat stats_post;
    int64_t decode_errors;
    // Two-pass encoding: the log written in the first pass, the text read for the second.
    FILE* passlog;
    char* passlog_in;
};

// Sets up decoding, filtering and encoding of ist into ost with the encoder codec; takes
// *enc_opts. complex_graph (or null) replaces the stream's -vf/-af chain. The stage is freed
// with the output stream.
int transcode_stage_create(OutputFile* of, OutputStream* ost, InputStream* ist,
                           const AVCodec* codec, FileOptions* o, AVDictionary** enc_opts,
                           const char* complex_graph);
int transcode_stage_setup_passes(TranscodeStage* s, FileOptions* o);
// The -force_key_frames list, once the output file has its chapters. 0 or an error.
int transcode_stage_parse_key_frames(TranscodeStage* s);
// The stream's "encoder" tag (unless the user set one): the codec library version and the
// encoder's name, without the version for bit-exact output.
void transcode_stage_tag_encoder(TranscodeStage* s);
void transcode_stage_free(TranscodeStage** s);
// The vstats line of one encoded video packet (a no-op without -vstats); 0 or -errno.
int vstats_write(TranscodeStage* s, const AVPacket* pkt);
void vstats_close();
// Subtitles: the encoder opens with the stage; each packet (null: the end) is decoded and
// encoded on. 0, AVERROR_EOF at the recording time, or an error.
int subtitle_encoder_open(TranscodeStage* s);
int subtitle_decode_packet(TranscodeStage* s, AVPacket* pkt);

} // namespace dezadi
