// The conversion stage of one output stream (the filtergraph and the encoder, each on its own
// thread, fed by the shared decoders of its input streams) and its set-up from the output
// stream's options.
#pragma once

#include "mediatools/dezadi/stats_line.h"
#include "mediatools/dezadi/thread_queue.h"
#include "mediatools/dezadi/transcoder.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace dezadi {

enum
{
    FPS_MODE_PASSTHROUGH = 0,
    FPS_MODE_CFR = 1,
    FPS_MODE_VFR = 2,
    FPS_MODE_DROP = 4
};

struct TranscodeStage;

// The decoder of one input stream, on its own thread ("dec%d:%d:%s"), shared by every stage
// that takes the stream: each decoded frame goes to each stage's decoded-frame queue.
struct StageDecoder
{
    const AVClass* klass;
    char log_name[32]; // its input stream's, or "dec%d" for a loopback decoder
    Scheduler* sch;
    InputStream* ist; // null for a loopback decoder
    // A loopback decoder (-dec) decodes the packets of an encoder, which it opens with the
    // parameters the first packet carries.
    int loopback_index = -1;
    ThreadQueue* loopback_queue;
    const AVCodec* loopback_codec;
    AVDictionary* loopback_opts;
    TranscodeStage* loopback_source; // the stage whose encoder feeds it
    int sch_idx;
    AVMediaType type;
    AVCodecContext* dec;
    AVFrame* frame;
    AVFrame* copy;
    AVPacket* pkt;
    AVRational tb;
    AVRational rate;
    int64_t frames_decoded;
    int64_t decode_errors;
    int top_warned;
    struct Consumer
    {
        ThreadQueue* queue;
        unsigned stream;
        int done;
    };
    std::vector<Consumer> consumers;
    TranscodeStage* subtitle_stage; // a subtitle stage decodes and encodes on this thread
};

// One decoded input of a stage and, on the filtergraph thread, the buffer source it feeds.
struct StageInput
{
    TranscodeStage* stage;
    int index; // its stream in the stage's decoded-frame queue
    InputStream* ist;
    StageDecoder* decoder;
    int loopback = -1;       // the loopback decoder ("dec:N") it waits for, bound after the outputs
    AVMediaType type;        // of the graph's input pad
    AVMediaType source_type; // of what feeds it: subtitle for a canvas, else type
    AVRational tb;
    AVRational rate;
    // A subtitle stream drawn on a BGRA video canvas: its size, the canvas the graph was last
    // given (pushed again on heartbeats), where that one starts and where it ends, and whether
    // nothing has been drawn since the graph was configured.
    int canvas_width, canvas_height;
    AVFrame* canvas;
    int64_t canvas_last_pts = AV_NOPTS_VALUE;
    int64_t canvas_end_pts = AV_NOPTS_VALUE;
    bool canvas_initialize = true;
    // The filtergraph thread's: the source, what it was configured with, the end of the last
    // frame it took (in tb), the frames received and not yet given to the graph.
    AVFilterContext* src;
    int width, height, format, sample_rate;
    int64_t end_pts = AV_NOPTS_VALUE;
    std::deque<AVFrame*> held;
    int ended;  // the decoder has sent everything
    int closed; // and the graph has been given the end
};

struct TranscodeStage
{
    const AVClass* klass;
    char log_name[32];
    OutputFile* of;
    OutputStream* ost;
    std::vector<StageInput*> inputs; // none when the graph makes its own frames
    // The description's inputs in order: their stage inputs, or null for those the mapped
    // output does not depend on.
    std::vector<StageInput*> pad_inputs;
    StageDecoder* own_decoder; // subtitles: decoded on the stage's thread
    // The encoder's packets go to these loopback decoders as well, until each takes no more.
    struct LoopbackDestination
    {
        ThreadQueue* queue;
        bool done = false;
    };
    std::vector<LoopbackDestination> loopbacks;
    AVPacket* loopback_pkt;
    Scheduler* sch;
    int sch_idx;
    AVMediaType type;
    const AVCodec* codec;
    AVDictionary* enc_opts;
    AVCodecContext* enc;
    int enc_opened;
    AVFilterGraph* graph;
    AVFilterContext* sink;
    std::string filters;
    std::string apad;      // the pad filter's arguments for audio under -shortest, or empty
    int graph_output = -1; // the output of the -filter_complex description it takes, or -1
    int reinit_filters;
    int auto_conversion;
    int filter_threads;
    // Decoded frames to the filtergraph thread, filtered frames to the encoder thread.
    ThreadQueue* decoded_queue;
    ThreadQueue* filtered_queue;
    // Video: the requested rate (or the most it may be), size, format and frame-rate mode;
    // forced key frames.
    AVRational frame_rate;
    AVRational frame_rate_max;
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
    AVExpr* key_expr;         // the "expr:" form, or null
    double key_vars[5];       // n, n_forced, prev_forced_n, prev_forced_t, t
    int64_t key_reference_pts = AV_NOPTS_VALUE;
    // Audio: the requested rate, channel count and sample format.
    int sample_rate, channels;
    AVSampleFormat sample_fmt = AV_SAMPLE_FMT_NONE;
    AVFrame* frame;
    AVFrame* filtered;
    AVFrame* encoder_frame; // the encoder thread's own
    AVPacket* pkt;
    int64_t frames_encoded;
    uint64_t packets_encoded;
    uint64_t samples_encoded;
    uint64_t bytes_encoded;
    StatsLineFormat stats_pre;
    StatsLineFormat stats_post;
    // Two-pass encoding: the log written in the first pass, the text read for the second.
    FILE* passlog;
    char* passlog_in;
    // Filter commands from the console, taken by the filtergraph thread before its next frame.
    struct Command
    {
        std::string target, command, arg;
        double time;
        bool all_filters;
    };
    std::mutex command_lock;
    std::vector<Command> commands;
    // The records of the frames the encoder holds, numbered, until their packets come out.
    std::deque<std::pair<int64_t, AVBufferRef*>> pending_records;
    int64_t record_seq;
};

// Sets up decoding, filtering and encoding of the inputs into ost with the encoder codec;
// takes *enc_opts. Without a graph feed the one input goes through the stream's -vf/-af
// chain. The stage is freed with the output stream.
int transcode_stage_create(OutputFile* of, OutputStream* ost,
                           const std::vector<InputStream*>& inputs, const AVCodec* codec,
                           FileOptions* o, AVDictionary** enc_opts, const GraphFeed* graph);
int transcode_stage_setup_passes(TranscodeStage* s, FileOptions* o);
// The -force_key_frames list, once the output file has its chapters. 0 or an error.
int transcode_stage_parse_key_frames(TranscodeStage* s);
// Hands a console filter command to the stage's filtergraph thread (a negative time: at once;
// else queued in the graph for that time, which needs all_filters).
void transcode_stage_queue_command(TranscodeStage* s, double time, const char* target,
                                   const char* command, const char* arg, bool all_filters);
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
int subtitle_decode_packet(StageDecoder* d, AVPacket* pkt);

// Decoding (stage_decoder.cpp). The shared decoder of an input stream (opened and given a
// scheduler node on first use), which then sends its frames to (queue, stream) as well; the
// node's task; freeing every shared decoder once the run is over.
int stage_decoder_attach(InputStream* ist, Scheduler* sch, ThreadQueue* queue, unsigned stream,
                         StageDecoder** out);
int stage_decoder_thread_main(void* arg);
// Whether a time of the input stream lies at or past its file's -t (never with -copyts).
bool past_input_end(const InputStream* ist, int64_t pts, AVRational tb);
void stage_decoders_free();
// -dec FILE:STREAM: a loopback decoder of that output stream's encoder. 0 or an error.
int loopback_decoder_create(FileOptions* o, const char* arg, Scheduler* sch);
// Binds every graph input labelled "dec:N" once the loopback decoders exist.
int transcode_stages_bind_loopbacks();
StageDecoder* loopback_decoder(int index);
// A decoder of the stage's own (subtitles), decoded on the stage's thread until the end.
int stage_decoder_open(StageDecoder* d, InputStream* ist);
void stage_decoder_free(StageDecoder** d);
int stage_decoder_run(StageDecoder* d);
// Subtitles drawn on a video canvas (subtitle_canvas.cpp), on the filtergraph thread: a
// subtitle frame, a heartbeat tick or, with frame null, the end of the input, for a graph
// that exists. A decoded subtitle travels in a frame whose first buffer holds the AVSubtitle.
int subtitle_canvas_input(TranscodeStage* s, StageInput* in, const AVFrame* frame);
int subtitle_frame_wrap(AVFrame* frame, AVSubtitle* sub);
// The filtergraph thread (stage_filter.cpp), and the encoder opening it calls with the first
// filtered frame (null: audio, once the graph is configured).
int stage_filter_thread_main(TranscodeStage* s);
// The names of a description's open inputs and outputs, in order, for the stream mapping:
// "filter:pad" for a filter with one pad on that side, else the filter's name.
int graph_pad_names(const std::string& description, std::vector<std::string>* inputs,
                    std::vector<std::string>* outputs);
int stage_encoder_open(TranscodeStage* s, const AVFrame* frame);

} // namespace dezadi
