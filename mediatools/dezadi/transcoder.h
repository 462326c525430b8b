// The transcoder's records and program-wide state: the per-group option record
// (`FileOptions`), input files and streams, output files and streams, the settings the
// global options fill, and the functions the stages call on each other.
#pragma once

#include "compat/libav/libav_compat.h"
#include "compat/output_guard/output_guard.h"
#include "mediatools/cli_common/command_groups.h"
#include "mediatools/cli_common/options.h"
#include "mediatools/cli_common/replacing_output.h"
#include "mediatools/dezadi/scheduler.h"
#include "mediatools/dezadi/sync_queue.h"
#include "mediatools/dezadi/thread_queue.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace dezadi {

using cli_common::SpecifiedOptionList;

enum
{
    VIEW_NONE = 0,
    VIEW_IDX = 1,
    VIEW_ID = 2,
    VIEW_POS = 3,
    VIEW_ALL = 4
};
struct ViewSpecifier
{
    int type;
    unsigned val;
};

struct StreamMap
{
    int disabled;
    int file_index;
    int stream_index;
    char* linklabel;
    ViewSpecifier vs;
};

struct FileOptions
{
    cli_common::ArgumentGroup* g;
    int64_t start_time;
    int64_t start_time_eof;
    int seek_timestamp;
    const char* format;
    SpecifiedOptionList codec_names;
    SpecifiedOptionList audio_ch_layouts;
    SpecifiedOptionList audio_channels;
    SpecifiedOptionList audio_sample_rate;
    SpecifiedOptionList frame_rates;
    SpecifiedOptionList max_frame_rates;
    SpecifiedOptionList frame_sizes;
    SpecifiedOptionList frame_pix_fmts;
    int64_t input_ts_offset;
    int loop;
    int rate_emu;
    float readrate;
    double readrate_initial_burst;
    int accurate_seek;
    int thread_queue_size;
    int input_sync_ref;
    int find_stream_info;
    SpecifiedOptionList ts_scale;
    SpecifiedOptionList dump_attachment;
    SpecifiedOptionList hwaccels;
    SpecifiedOptionList hwaccel_devices;
    SpecifiedOptionList hwaccel_output_formats;
    SpecifiedOptionList autorotate;
    SpecifiedOptionList apply_cropping;
    StreamMap* stream_maps;
    int nb_stream_maps;
    const char** attachments;
    int nb_attachments;
    int chapters_input_file;
    int64_t recording_time;
    int64_t stop_time;
    int64_t limit_filesize;
    float mux_preload;
    float mux_max_delay;
    float shortest_buf_duration;
    int shortest;
    int bitexact;
    int video_disable;
    int audio_disable;
    int subtitle_disable;
    int data_disable;
    AVDictionary* streamid;
    SpecifiedOptionList metadata;
    SpecifiedOptionList max_frames;
    SpecifiedOptionList bitstream_filters;
    SpecifiedOptionList codec_tags;
    SpecifiedOptionList sample_fmts;
    SpecifiedOptionList qscale;
    SpecifiedOptionList forced_key_frames;
    SpecifiedOptionList fps_mode;
    SpecifiedOptionList force_fps;
    SpecifiedOptionList frame_aspect_ratios;
    SpecifiedOptionList display_rotations;
    SpecifiedOptionList display_hflips;
    SpecifiedOptionList display_vflips;
    SpecifiedOptionList rc_overrides;
    SpecifiedOptionList intra_matrices;
    SpecifiedOptionList inter_matrices;
    SpecifiedOptionList chroma_intra_matrices;
    SpecifiedOptionList top_field_first;
    SpecifiedOptionList metadata_map;
    SpecifiedOptionList presets;
    SpecifiedOptionList copy_initial_nonkeyframes;
    SpecifiedOptionList copy_prior_start;
    SpecifiedOptionList filters;
    SpecifiedOptionList filter_scripts;
    SpecifiedOptionList reinit_filters;
    SpecifiedOptionList fix_sub_duration;
    SpecifiedOptionList fix_sub_duration_heartbeat;
    SpecifiedOptionList canvas_sizes;
    SpecifiedOptionList pass;
    SpecifiedOptionList passlogfiles;
    SpecifiedOptionList max_muxing_queue_size;
    SpecifiedOptionList muxing_queue_data_threshold;
    SpecifiedOptionList guess_layout_max;
    SpecifiedOptionList apad;
    SpecifiedOptionList discard;
    SpecifiedOptionList disposition;
    SpecifiedOptionList program;
    SpecifiedOptionList stream_groups;
    SpecifiedOptionList time_bases;
    SpecifiedOptionList enc_time_bases;
    SpecifiedOptionList autoscale;
    SpecifiedOptionList bits_per_raw_sample;
    SpecifiedOptionList enc_stats_pre;
    SpecifiedOptionList enc_stats_post;
    SpecifiedOptionList mux_stats;
    SpecifiedOptionList enc_stats_pre_fmt;
    SpecifiedOptionList enc_stats_post_fmt;
    SpecifiedOptionList mux_stats_fmt;
};

struct InputFile;

struct PresentationStamps;

struct InputStream
{
    const AVClass* klass;
    InputFile* file;
    int index;
    AVStream* st;
    int user_discard;
    AVCodecParameters* par;
    AVRational framerate;
    int top_field_first; // -top on the input: the field order the decoded frames get, or -1
    double ts_scale;
    int awaiting_use;
    int finished;
    int streamcopy_needed;
    int decoding_needed;
    int demux_node_stream;
    int wrap_correction_done;
    int saw_first_ts;
    int64_t first_dts;
    int64_t next_dts;
    int64_t dts;
    AVBSFContext* bsf;
    AVDictionary* decoder_opts; // the codec options given for this stream's decoder
    uint64_t packets_read;
    uint64_t bytes_read;
    // A subtitle stream drawn on a filtergraph's video canvas gets a heartbeat with every
    // packet of its file, so that the canvas moves on between subtitles.
    int has_canvas_consumer;
    char log_name[32];
    // Copied raw H.264 with B-frames: its packets wait here for their presentation times.
    PresentationStamps* stamps;
    int stamps_checked;
};

struct InputFile
{
    const AVClass* klass;
    int index;
    AVFormatContext* ctx;
    int64_t input_ts_offset;
    int input_sync_ref;
    int64_t start_time_effective;
    int64_t ts_offset;
    int64_t start_time;
    int64_t recording_time;
    int accurate_seek;
    int loop;
    int64_t loop_duration;
    AVRational loop_time_base;
    int64_t min_pts;
    AVRational min_pts_tb;
    int64_t max_pts;
    AVRational max_pts_tb;
    int nb_streams_warn;
    float readrate;
    double readrate_initial_burst;
    int64_t start_wallclock;
    int64_t discontinuity_offset;
    int64_t last_ts;
    int64_t seek_start;
    InputStream** streams;
    int nb_streams;
    Scheduler* sch;
    int read_started;
    int streams_used;
    int streams_finished;
    AVPacket* heartbeat_packet; // once a stream of the file feeds a canvas
    char log_name[32];
};

struct OutputFile;

struct OutputStream
{
    const AVClass* klass;
    AVMediaType type;
    OutputFile* file;
    int index;
    AVCodecParameters* par_in;
    InputStream* ist;
    AVStream* st;
    AVRational frame_rate;
    AVRational frame_rate_max; // -fpsmax, 0/0 when not given
    AVRational frame_aspect_ratio;
    int bitexact;
    char* attachment_filename;
    AVBSFContext* bsf;
    AVPacket* bsf_pkt;
    AVPacket* pkt;
    int sch_idx;
    int sq_idx_mux;
    int64_t max_frames;
    int64_t ts_copy_start;
    int64_t last_mux_dts;
    int64_t stream_duration;
    AVRational stream_duration_tb;
    int copy_initial_nonkeyframes;
    int copy_prior_start;
    int streamcopy_started;
    int64_t audio_rescale_state;
    struct TranscodeStage* stage;      // decoding, filtering and encoding; null for stream copy
    struct StatsLineFormat* mux_stats; // -stats_mux_pre, or null
    uint64_t mux_stats_bytes;
    std::atomic<uint64_t> packets_written;
    std::atomic<int> quality; // the encoder's last packet quality (lambda units), -1 unknown
    uint64_t bytes_written;
    char log_name[32];
};

struct OutputFile
{
    const AVClass* klass;
    int index;
    const char* url;
    OutputStream** streams;
    int nb_streams;
    int64_t recording_time;
    int64_t start_time;
    int bitexact;
    char log_name[32];
    AVFormatContext* fc;
    Scheduler* sch;
    int sch_idx;
    int* sch_stream_map; // node stream index -> output stream index
    int nb_sch_stream_map;
    AVDictionary* opts;
    AVDictionary* enc_opts_used;
    int64_t limit_filesize;
    int64_t header_size;   // written by the header
    int64_t packet_bytes;  // handed to the muxer (the muxer thread's)
    int64_t packets_muxed; // and their count
    int header_written;
    char* created_path; // the file this run created by opening the output, or null
    output_guard::Replacement* replacement; // the new file written beside an existing output
    std::atomic<int64_t> current_size;
    SyncQueue* sq_mux;
    AVPacket* sq_pkt;
};

// Program-wide settings filled by the global options.
struct TranscoderSettings
{
    int overwrite = 0;    // y
    int no_overwrite = 0; // n
    int print_stats = -1; // stats
    int ignore_unknown = 0;
    int copy_unknown = 0;
    int recast_media = 0;
    int do_benchmark = 0;
    int do_benchmark_all = 0;
    int stdin_interaction = 1;
    int do_pkt_dump = 0;
    int do_hex_dump = 0;
    float frame_drop_threshold = 0;
    int copy_ts = 0;
    int start_at_zero = 0;
    int copy_tb = -1;
    float dts_delta_threshold = 10;
    float dts_error_threshold = 3600 * 30;
    int exit_on_error = 0;
    int filter_complex_nbthreads = 0;
    int auto_conversion_filters = 1;
    int debug_ts = 0;
    float max_error_rate = 2.0f / 3;
    int vstats_version = 2;
    int64_t stats_period = 500000;
    int video_sync_method = -1;
    char* vstats_filename = nullptr;
    char* filter_nbthreads = nullptr;
    // The -progress URL, opened only once the run starts: a run refused while its options
    // and inputs are checked leaves an existing file as it was.
    char* progress_url = nullptr;
    AVIOContext* progress_avio = nullptr;
    int abort_on_flags = 0;
};
extern TranscoderSettings settings;

// A decoder whose share of failed packets and frames passed -max_error_rate; exit status 69.
constexpr int ERROR_RATE_EXCEEDED = FFERRTAG('E', 'R', 'E', 'D');
// An existing output the user did not let us replace (-n, or no at the question): nothing is
// written and the run ends with status 1, its message already given.
constexpr int OUTPUT_NOT_OVERWRITTEN = FFERRTAG('N', 'O', 'O', 'W');

enum
{
    ABORT_ON_FLAG_EMPTY_OUTPUT = 1,
    ABORT_ON_FLAG_EMPTY_OUTPUT_STREAM = 2
};

extern InputFile** input_files;
extern int nb_input_files;
extern OutputFile** output_files;
extern int nb_output_files;
extern std::atomic<int> nb_output_dumped;

// Entry (transcoder.cpp).
int transcoder_main(int argc, char** argv);
extern const AVIOInterruptCB int_cb;
// The same for the inputs' I/O, which the first signal ends also while the pipeline runs.
extern const AVIOInterruptCB input_int_cb;
void install_signal_handlers();
void log_line_reset();
int received_signal_count();

// Options (options.cpp, option_handlers.cpp).
const cli_common::OptionEntry* transcoder_options();
int transcoder_parse_options(int argc, char** argv, Scheduler* sch);
void print_transcoder_help(const char* topic, const char* parameter);
void print_transcoder_usage();
int match_stream_option(void* logctx, cli_common::OptionValueType type,
                        const SpecifiedOptionList* list, AVFormatContext* fc, AVStream* st);
void stream_option_get_string(void* logctx, const SpecifiedOptionList* l, AVFormatContext* fc,
                              AVStream* st, const char** out);
void stream_option_get_int(void* logctx, const SpecifiedOptionList* l, AVFormatContext* fc,
                           AVStream* st, int* out);
void stream_option_get_int64(void* logctx, const SpecifiedOptionList* l, AVFormatContext* fc,
                             AVStream* st, int64_t* out);
void stream_option_get_double(void* logctx, const SpecifiedOptionList* l, AVFormatContext* fc,
                              AVStream* st, double* out);
const char* stream_option_for_media_letter(const SpecifiedOptionList* l, char letter);
// The highest -readrate, and the longest -readrate_initial_burst in seconds, whose products
// with the run's times still fit the 64-bit microseconds the reader paces itself with.
inline constexpr int max_read_rate = 1000000;
inline constexpr int max_read_burst = 1000000000;
// The highest -r the times can tell apart: one frame a microsecond.
inline constexpr int max_frame_rate = 1000000;
// 0, or logs "Frame rate TEXT is too high: ..." and returns AVERROR(EINVAL) when rate, read
// from text, is above max_frame_rate.
int check_frame_rate(void* logctx, AVRational rate, const char* text);
// Turns -to into a recording time (-t wins when both are given). 0 or AVERROR(EINVAL).
int resolve_recording_time(FileOptions* o, void* logctx);
// The most samples a second an -ar may ask for, channels an -ac, and packets a queue may hold
// (-thread_queue_size, -max_muxing_queue_size).
inline constexpr int max_sample_rate = 1000000;
inline constexpr int max_channels = 512;
inline constexpr int max_queued_packets = 1048576;
// The longest -muxdelay, -muxpreload and -shortest_buf_duration: the muxers keep the first two
// as int microseconds.
inline constexpr double max_mux_seconds = 2147;
// The farthest -itsscale from 1, either way.
inline constexpr double max_timestamp_scale = 1000000;
// The highest -q whose lambda fits the encoder's int.
inline constexpr double max_qscale = INT_MAX / FF_QP2LAMBDA;
// 0, or logs "Invalid value for option NAME: ..." with the limits and returns AVERROR(EINVAL)
// when a number of the file's options lies outside what it can mean. An input takes no 0 for
// -ar and -ac, which an output reads as "as the source has it".
int check_option_limits(const FileOptions* o, void* logctx, bool output);
// The same for the program-wide settings: the timestamp thresholds and -max_error_rate take no
// negative value and no NaN.
int check_global_option_limits();
// A -tag value: a number in any base, or a four-character code.
uint32_t codec_tag_from_text(const char* text);
int find_codec_by_name(void* logctx, const char* name, AVMediaType type, int encoder,
                       const AVCodec** codec);
int check_output_overwrite(const char* filename);
// The names of the files the command line gives the run to read, set before any option is
// applied: no file the run writes may be one of them. The first opened are its inputs (-i),
// the others files it reads otherwise (attachments).
void set_run_inputs(std::vector<std::string> names, std::size_t opened);
// The check made before any file other than a main output is opened for writing (what names
// its kind: "Progress file", "Pass log file", ...): 0, or its reason logged at fatal level
// and a negative error when it is one of the run's inputs, however spelled, when its name is
// longer than longest (default: the system's limit) and so not opened whole, or when it is
// someone else's link in a shared folder.
int check_written_file(const char* what, const std::string& name,
                       std::size_t longest = output_guard::longest_name());
int handle_option_map(void* context, const char* key, const char* arg);

// The places the run's files take (written_files.cpp). How a claim meets the earlier ones of
// its owner: an option given again replaces the name it gave before; the files of an owner
// with several (statistics, pass logs) may share a place.
enum class WrittenClaim
{
    replaces_owners,
    adds_to_owners,
};
// Claims the place of a file the run will write, for owner (one output, one option): 0, or
// the reason logged at fatal level and a negative error when another owner's file of the run
// takes that place already.
int claim_written_file(const char* what, const std::string& name, const std::string& owner,
                       WrittenClaim claim = WrittenClaim::adds_to_owners);
// A slave of a tee output, as the library reads it from the list.
struct TeeSlave
{
    std::string written;    // as the list gives it, its escapes taken off
    bool bracketed = false; // starts with its options
    bool readable = true;   // options the library takes
    std::vector<std::string> keys;
    std::string name;
    // Has an onfail option of its own.
    bool names_onfail() const;
};
std::vector<TeeSlave> tee_slaves(const char* url);
// Claims the file of each slave of the tee output with the index: two slaves, or a slave and
// another file of the run, in one place are refused before any is opened.
int claim_tee_slaves(const std::vector<TeeSlave>& slaves, int output);
// The list of slaves with each one that gives no onfail option told to abort, as it is meant
// to when the option is left out: 0, or a negative error logged on log_context for a slave
// whose options cannot be read (the library would pass over it).
int tee_slaves_aborting_by_default(void* log_context, const std::vector<TeeSlave>& slaves,
                                   std::string& list);
// Remembers the pictures an opened image sequence reads, so that no file the run writes is
// one of them.
void add_sequence_input(const AVFormatContext* input, const char* filename);
// Empty, or why name may not be written: it is a picture of an image sequence the run reads.
std::string sequence_input_refusal(const char* what, const std::string& name);

// Side files written over files already there (side_files.cpp).
// A replacement for a side file that is complete only with the run (a pass log, statistics),
// kept until side_files_settle.
output_guard::Replacement* side_file_replacement();
// Puts the side files in place when the run succeeded, or removes them and keeps the old
// ones. 0, or the first error that kept a new file from its place (logged).
int side_files_settle(bool run_succeeded);
// Closes a side file the run wrote (the -vstats report, a pass log, encoder statistics). One
// that did not get all that was written to it logs "Error closing <what>, loss of information
// possible" and fails the run (side_files_settle): its error, else 0.
int close_side_file(FILE* file, const char* what);
// Notes a side file that its opening made, for removal when the run fails.
class FileMaking;
void note_side_file_made(const FileMaking& making);
int close_side_file(AVIOContext** io, const char* what);

// Inputs (input_file.cpp, demuxer.cpp).
int input_file_open(FileOptions* o, const char* filename, Scheduler* sch);
int input_stream_bind_to_output(InputStream* ist, OutputStream* ost);
// The frame rate decoded pictures of the stream are timed with: the forced input -r, else the
// libraries' guess (the average rate, the container's base rate or the codec's).
AVRational input_stream_frame_rate(const InputStream* ist);
// A subtitle stream that feeds a filtergraph's video canvas: the canvas size (the stream's,
// else the largest video of its file, at least 720x576 when still unknown) and heartbeats.
int input_stream_bind_to_canvas(InputStream* ist, int* width, int* height);
int demuxer_thread_main(void* input_file);
void demux_print_final_stats(InputFile** file);

// Outputs (output_file.cpp, output_streams.cpp, muxer.cpp).
int output_file_open(FileOptions* o, const char* filename, Scheduler* sch);
int create_output_streams(OutputFile* of, FileOptions* o);
// Every output of the -filter_complex description must feed a stream. 0 or AVERROR(EINVAL).
int check_graph_outputs_bound();
// What feeds an output stream from the -filter_complex description: the description, the
// position of the output among its outputs and the input streams of its inputs, in order
// (null for an input the output does not depend on, which is then not decoded).
struct GraphFeed
{
    const char* description;
    int output;
    std::vector<InputStream*> inputs;
    std::vector<int> loopbacks; // per input: the loopback decoder ("dec:N") or -1
};
// graph: the complex filtergraph feeding the stream, or null.
int output_stream_create(OutputFile* of, FileOptions* o, AVMediaType type, InputStream* ist,
                         OutputStream** out, const GraphFeed* graph = nullptr);
int muxer_thread_main(void* output_file);
int mux_write_header(void* output_file);
int init_stream_bitstream_filter(OutputFile* of, OutputStream* ost);
int mux_write_trailer(OutputFile* of);
// Settles the output's file once the run is over. A new file written beside an existing output
// takes its place when the run succeeded and is removed otherwise; a file this run created is
// removed when no header was written or the run failed (not when a signal stopped it). 0, or
// the error that kept a finished output from its place.
int output_file_settle(OutputFile* of, bool run_succeeded, bool stopped_by_signal);
// The files the muxer of oc opens itself (muxer_files.cpp): checked as written files, and
// written beside the existing ones they replace.
void hook_muxer_files(AVFormatContext* oc);
// Before the trailer of oc is written: the slaves it closes from now on are done, not failed.
void note_muxer_finishing(const AVFormatContext* oc);
// Puts the files the muxer wrote beside existing ones in their place (keep) or removes them,
// and removes the files it made when remove_made (logged). A tee slave that failed while the
// run went on takes no file's place either way, and its new file is removed (logged). 0, or
// the first error that kept a new file from its place (logged).
int settle_muxer_files(const AVFormatContext* oc, bool keep, bool remove_made);
// The files of segmenting muxers (segment_files.cpp). Whether output is one.
bool writes_segments(const AVFormatContext* output);
// Before the muxer of output opens url for writing: the file there, or the one the library
// will rename a new one over, is kept beside, or the file is noted as made. 0, or the error
// that keeps the file from being written (logged).
int note_segment_file(const AVFormatContext* output, const char* url);
// After the muxer of output closed a file it wrote: the error that kept it from being whole,
// or 0.
void note_segment_file_closed(const AVFormatContext* output, int error);
// Once the run is over: drops the old files (keep), or removes the files made and puts the
// old ones back, when remove_made or when the run replaced files that were there. A file not
// written whole makes the set no result: it is handled as if the run had failed, and its error
// is returned (logged); otherwise 0.
int settle_segment_files(const AVFormatContext* output, bool keep, bool remove_made,
                         void* log_context);
// Tells whether opening a URL for writing makes its file, so that a run that fails can take
// that file back. Only a regular file is taken back; a device or a fifo is left alone, and so
// is a dangling link: the file it led to is the one made.
class FileMaking
{
public:
    // Before the URL is opened.
    explicit FileMaking(const char* url);
    // After it was opened: the real path of the file opening it made, or empty.
    std::string made() const;

private:
    std::string path_;
    bool existed_;
};
// Puts the new file of replacement in place of the one called name (keep) or removes it,
// logging either with log_context. 0, or the error that kept the new file from its place.
int settle_replacement(output_guard::Replacement& replacement, const char* name, bool keep,
                       void* log_context);
void output_file_free(OutputFile** of);
int write_sdp(const char* filename);
int64_t output_file_current_size(const OutputFile* of);

// Progress and keys (progress.cpp).
int open_progress_file();
// The final report (is_last) answers the error that kept its progress block from being
// written whole; every other call 0.
int print_progress_report(int is_last, int64_t timer_start, int64_t cur_time, int64_t pts);
int poll_console_keys(int64_t cur_time);

// Shared helpers: the stream after prev over all files (the first with prev null), or null.
template <typename File, typename Stream>
Stream* stream_after(File* const* files, int nb_files, const Stream* prev)
{
    int fidx = prev ? prev->file->index : 0;
    int sidx = prev ? prev->index + 1 : 0;
    for ( ; fidx < nb_files; fidx++, sidx = 0 )
        if ( sidx < files[fidx]->nb_streams )
            return files[fidx]->streams[sidx];
    return nullptr;
}
inline InputStream* input_stream_next(InputStream* prev)
{
    return stream_after(input_files, nb_input_files, prev);
}
inline OutputStream* output_stream_next(OutputStream* prev)
{
    return stream_after(output_files, nb_output_files, prev);
}

} // namespace dezadi
