// The player's shared records: the queues between the threads, the clocks, the decoders,
// the audio format records and `PlayerState`, plus the option values and the process-wide
// SDL objects every part of the player reads.
//
// Threads: the main thread (events, drawing), the read thread, one decoder thread per open
// stream and SDL's audio callback thread. Every field that more than one of them touches is a
// std::atomic; plain fields belong to a single thread.
#pragma once

#include "compat/libav/libav_compat.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/fifo.h>
#include <libavutil/time.h>
#include <libavutil/tx.h>
}

namespace reeler {

enum SyncMode
{
    SYNC_AUDIO_MASTER = 0,
    SYNC_VIDEO_MASTER = 1,
    SYNC_EXTERNAL_MASTER = 2
};
enum ShowMode
{
    SHOW_MODE_NONE = -1,
    SHOW_MODE_VIDEO = 0,
    SHOW_MODE_WAVES = 1,
    SHOW_MODE_RDFT = 2
};

// Asks the main thread to end the program; data1 carries the PlayerState and code the exit
// status.
inline constexpr Uint32 PLAYER_QUIT_EVENT = SDL_USEREVENT + 2;

inline constexpr int kMaxQueueBytes = 15 * 1024 * 1024;
inline constexpr int kMinFrames = 25;
inline constexpr int kSampleRingSize = 1 << 19;
inline constexpr int kFrameQueueSlots = 16;

// One packet of a packet queue, with the queue's serial at the time it was queued.
struct PacketListEntry
{
    AVPacket* packet;
    int serial;
};

struct PlayerPacketQueue
{
    AVFifo* entries = nullptr;
    std::atomic<int> count{0};
    std::atomic<int> bytes{0};
    std::atomic<int64_t> duration{0};
    std::atomic<int> aborted{1};
    std::atomic<int> serial{0};
    SDL_mutex* mutex = nullptr;
    SDL_cond* cond = nullptr;
};

struct QueuedFrame
{
    AVFrame* frame = nullptr;
    AVSubtitle subtitle{};
    int serial = 0;
    double pts = NAN;
    double duration = 0;
    int64_t pos = -1;
    int width = 0, height = 0, format = 0;
    AVRational sar{0, 1};
    int in_texture = 0;
    int flip_vertical = 0;
};

struct PlayerFrameQueue
{
    QueuedFrame slots[kFrameQueueSlots];
    std::atomic<int> read_index{0};
    std::atomic<int> write_index{0};
    std::atomic<int> count{0};
    int capacity = 0;
    int hold_last = 0;
    std::atomic<int> read_shown{0};
    SDL_mutex* mutex = nullptr;
    SDL_cond* cond = nullptr;
    PlayerPacketQueue* packets = nullptr;
};

struct PlayerClock
{
    std::atomic<double> pts{NAN};
    std::atomic<double> drift{0};
    std::atomic<double> set_time{0};
    std::atomic<double> speed{1.0};
    std::atomic<int> serial{-1};
    std::atomic<int> paused{0};
    const std::atomic<int>* followed_serial = nullptr;
};

struct PlayerDecoder
{
    AVPacket* packet = nullptr;
    PlayerPacketQueue* queue = nullptr;
    AVCodecContext* codec = nullptr;
    std::atomic<int> packet_serial{-1};
    std::atomic<int> ended_serial{0};
    int resend_packet = 0;
    SDL_cond* queue_empty_signal = nullptr;
    int64_t restart_pts = AV_NOPTS_VALUE;
    AVRational restart_time_base{0, 1};
    int64_t expected_pts = AV_NOPTS_VALUE;
    AVRational expected_time_base{0, 1};
    SDL_Thread* thread = nullptr;
};

struct AudioFormatParams
{
    int rate = 0;
    AVChannelLayout layout{};
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int bytes_per_frame = 0;
    int bytes_per_second = 0;
};

struct PlayerState
{
    // reader control
    SDL_Thread* reader_thread = nullptr;
    const AVInputFormat* forced_format = nullptr;
    char* url = nullptr;
    std::atomic<int> abort_requested{0};
    std::atomic<int> reader_paused{0};
    std::atomic<int> read_pause_result{0};
    std::atomic<int> attachments_pending{0};
    // 0 none, 1 published for the reader, 2 being written by a requester.
    std::atomic<int> seek_pending{0};
    std::atomic<int> seek_flags{0};
    std::atomic<int64_t> seek_target{0};
    std::atomic<int64_t> seek_delta{0};
    std::atomic<int64_t> last_seek_target{0};
    std::atomic<AVFormatContext*> input{nullptr};
    int is_realtime = 0;
    std::atomic<int> input_ended{0};
    double max_frame_gap = 3600.0;
    SDL_cond* reader_wakeup = nullptr;

    // display flags
    std::atomic<int> redraw_needed{0};
    std::atomic<int> paused{0};
    std::atomic<int> stepping{0};

    // clocks
    PlayerClock audio_clock, video_clock, external_clock;
    int sync_mode = SYNC_AUDIO_MASTER;

    // queues
    PlayerPacketQueue audio_packets, video_packets, subtitle_packets;
    PlayerFrameQueue picture_queue, subtitle_frames, sample_queue;

    // decoders
    PlayerDecoder audio_dec, video_dec, subtitle_dec;
    std::atomic<int> audio_index{-1}, video_index{-1}, subtitle_index{-1};
    std::atomic<AVStream*> audio_stream{nullptr}, video_stream{nullptr}, subtitle_stream{nullptr};
    int last_audio_index = -1, last_video_index = -1, last_subtitle_index = -1;
    std::atomic<int> video_filter_index{0};
    AVFilterContext *video_filter_in = nullptr, *video_filter_out = nullptr;
    AVFilterContext *audio_filter_in = nullptr, *audio_filter_out = nullptr;
    AVFilterGraph* audio_graph = nullptr;

    // video timing
    std::atomic<double> shown_frame_time{0};
    double filter_pull_time = 0;
    std::atomic<double> filter_delay{0};
    std::atomic<int> early_drops{0};
    std::atomic<int> late_drops{0};

    // audio output
    double audio_end_pts = NAN;
    int audio_end_serial = -1;
    // The audio packet serial whose sound has all been played (-1 none): from then on the
    // audio clock no longer moves with the sound, so the external clock is the master.
    std::atomic<int> audio_played_out_serial{-1};
    double drift_sum = 0, drift_coef = 0, drift_threshold = 0;
    int drift_count = 0;
    int device_buffer_bytes = 0;
    const uint8_t* out_data = nullptr;
    uint8_t* resample_buffer = nullptr;
    unsigned out_size = 0;
    unsigned resample_buffer_size = 0;
    int out_index = 0;
    std::atomic<int> out_pending_bytes{0};
    std::atomic<int> volume{0};
    std::atomic<int> muted{0};
    AudioFormatParams source_params, filter_params, device_params;
    SwrContext* resampler = nullptr;
    // Sound waits for the first picture on screen: the video decoder's threads and the first
    // drawing of the window take a few hundred milliseconds, and pictures that the already
    // running audio clock has passed would be dropped. 0 no wait, 1 to be held (set by the
    // reader before the audio decoder opens), 2 the device is open and held since
    // `audio_held_since` (seconds).
    std::atomic<int> audio_start_hold{0};
    std::atomic<double> audio_held_since{0};

    // display
    std::atomic<int> show_mode{SHOW_MODE_NONE};
    int width = 0, height = 0, left = 0, top = 0;
    SDL_Texture *video_texture = nullptr, *subtitle_texture = nullptr, *visual_texture = nullptr;
    SwsContext* subtitle_scaler = nullptr;
    std::atomic<int16_t> sample_ring[kSampleRingSize];
    std::atomic<int> sample_ring_pos{0};
    int last_scope_start = 0;
    AVTXContext* spectrum_tx = nullptr;
    av_tx_fn spectrum_fn = nullptr;
    int spectrum_bits = 0;
    float* spectrum_in = nullptr;
    AVComplexFloat* spectrum_out = nullptr;
    int spectrum_column = 0;
    double last_visual_time = 0;
};

// Option values (set while parsing, read-only afterwards, but for the window size).
struct PlayerOptions
{
    const AVInputFormat* input_format = nullptr;
    char* input_filename = nullptr;
    // The window's size: the event loop keeps it as the user resizes the window, while the
    // video decoder reads it to fit the default size of each new picture.
    std::atomic<int> screen_width{0}, screen_height{0};
    int full_screen = 0;
    int audio_disable = 0, video_disable = 0, subtitle_disable = 0;
    char *audio_spec = nullptr, *video_spec = nullptr, *subtitle_spec = nullptr;
    int64_t start_time = AV_NOPTS_VALUE;
    int64_t duration = AV_NOPTS_VALUE;
    int seek_by_bytes = -1;
    float seek_interval = 10;
    int display_disable = 0;
    int borderless = 0;
    int always_on_top = 0;
    int startup_volume = 100;
    int show_status = -1;
    int fast = 0;
    int genpts = 0;
    int decoder_reorder_pts = -1;
    int lowres = 0;
    int sync_type = SYNC_AUDIO_MASTER;
    int autoexit = 0;
    int exit_on_keydown = 0;
    int exit_on_mousedown = 0;
    int loop = 1;
    int framedrop = -1;
    int infinite_buffer = -1;
    char* window_title = nullptr;
    int window_left = SDL_WINDOWPOS_CENTERED;
    int window_top = SDL_WINDOWPOS_CENTERED;
    char** video_filters = nullptr;
    int video_filter_count = 0;
    char* audio_filters = nullptr;
    int rdft_speed_ms = 20;
    int show_mode = SHOW_MODE_NONE;
    int input_flag_dummy = 0;
    char *audio_codec_name = nullptr, *subtitle_codec_name = nullptr, *video_codec_name = nullptr;
    int autorotate = 1;
    int find_stream_info = 1;
    int filter_threads = 0;
    int enable_vulkan = 0;
    char* vulkan_params = nullptr;
    char* hwaccel = nullptr;
};
extern PlayerOptions g_options;

// The process-wide SDL objects (main thread) and what other threads read from them.
struct PlayerDisplay
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_RendererInfo renderer_info{};
    std::atomic<int> default_width{640};
    std::atomic<int> default_height{480};
    SDL_AudioDeviceID audio_device = 0;
    std::atomic<int64_t> audio_callback_time{0};
    bool cursor_hidden = false;
    int64_t cursor_last_shown = 0;
    int64_t last_left_click = 0;
    // A picture's planes side by side, as SDL's own YUV conversion reads them.
    std::vector<uint8_t> yuv_planes;
};
extern PlayerDisplay g_display;

// Asks the main thread to end the program (from the read thread or a decoder), with status 1
// when the input could not be played, so that callers can tell a failure from an orderly end.
inline void push_quit_event(PlayerState* s, int status)
{
    SDL_Event event{};
    event.type = PLAYER_QUIT_EVENT;
    event.user.code = status;
    event.user.data1 = s;
    SDL_PushEvent(&event);
}

// Wall time in seconds.
inline double wall_time()
{
    return av_gettime_relative() / 1000000.0;
}

// The refresh interval of the audio visualisation, from -rdftspeed (milliseconds).
inline double visual_interval()
{
    return g_options.rdft_speed_ms > 0 ? g_options.rdft_speed_ms / 1000.0 : 0.02;
}

} // namespace reeler
