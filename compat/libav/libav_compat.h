// The media libraries (libavformat, libavcodec, libavutil, libavfilter, libavdevice,
// libswresample, libswscale, libpostproc) as the media programs use them, and one place for
// every difference between the installed release (5.1) and the newer interfaces the programs
// are written against. Each difference is either a stand-in with the same behaviour or a
// documented absence (see README.md beside this header).
//
// Offers:
// - the C headers of all eight libraries, included with C linkage;
// - `libav_compat::dict_iterate` (newer av_dict_iterate);
// - packet origin on decoded frames without the "+copy_opaque" decoder flag;
// - frame flag and duration readers (key frame, interlacing, field order);
// - `codec_supported_config` (newer avcodec_get_supported_config);
// - stream groups: always none on this release;
// - coded side data of a stream, packet side-data lookup in an array;
// - `time_string` (newer av_ts_make_time_string2, fixed-point text);
// - stereo 3D view and primary-eye names;
// - the table of the eight libraries with compiled-against and running versions;
// - stream discard levels by name (newer stream-class option "discard").
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/bprint.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/eval.h>
#include <libavutil/ffversion.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/stereo3d.h>
#include <libavutil/timestamp.h>
#include <libavutil/version.h>
#include <libpostproc/postprocess.h>
#include <libpostproc/version.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdint>

// Names of the newer releases that mean the same as an older one here.
#ifndef AV_PROFILE_UNKNOWN
#define AV_PROFILE_UNKNOWN FF_PROFILE_UNKNOWN
#endif
#ifndef AV_LEVEL_UNKNOWN
#define AV_LEVEL_UNKNOWN FF_LEVEL_UNKNOWN
#endif

namespace libav_compat {

// Release facts.
inline constexpr bool has_stream_groups = false;      // AVStreamGroup, IAMF: absent
inline constexpr bool has_copy_opaque = false;        // AV_CODEC_FLAG_COPY_OPAQUE: absent
inline constexpr bool has_container_cropping = false; // AV_PKT_DATA_FRAME_CROPPING: absent
inline constexpr bool has_views = false;              // multi-view decoding: absent

// Walks a dictionary: nullptr starts, the result is the entry after prev (nullptr at the end).
const AVDictionaryEntry* dict_iterate(const AVDictionary* dict, const AVDictionaryEntry* prev);

// Number of stream groups of a file; this release has none.
inline unsigned stream_group_count(const AVFormatContext*)
{
    return 0;
}

// Where the packet that produced a decoded frame lay in the file. The newer libraries carry
// this through the packet's opaque reference and the "+copy_opaque" decoder flag; this
// release fills the frame's own packet position and size, so no decoder flag is needed.
struct PacketOrigin
{
    int64_t position = -1;
    int size = -1;
};
PacketOrigin frame_packet_origin(const AVFrame* frame);

// Adds to a decoder's option set what makes frames carry their packet origin. Nothing is
// needed here; the function exists so callers stay the same on every release. Returns 0.
int request_frame_packet_origin(AVDictionary** decoder_options);

// Frame flags and duration.
bool frame_is_key(const AVFrame* frame);
bool frame_is_interlaced(const AVFrame* frame);
bool frame_top_field_first(const AVFrame* frame);
int64_t frame_duration(const AVFrame* frame);
int64_t codec_frame_number(const AVCodecContext* ctx);

// The lists of configurations a codec declares (newer avcodec_get_supported_config).
enum class CodecConfig
{
    pixel_format,   // const AVPixelFormat *
    frame_rate,     // const AVRational *
    sample_rate,    // const int *
    sample_format,  // const AVSampleFormat *
    channel_layout, // const AVChannelLayout *
    color_range,    // never declared on this release
    color_space,    // never declared on this release
};
// Stores the list and its length; a codec that declares no list gives nullptr and 0.
// Returns 0, or AVERROR(EINVAL) without a codec.
int codec_supported_config(const AVCodec* codec, CodecConfig kind, const void** values, int* count);

// Side data that describes a stream as a whole (newer AVCodecParameters.coded_side_data).
const AVPacketSideData* stream_coded_side_data(const AVStream* stream, int* count);
// The first entry of the given type in an array of side data, or nullptr.
const AVPacketSideData* packet_side_data_get(const AVPacketSideData* side_data, int count,
                                             AVPacketSideDataType type);

// Time of a timestamp in seconds as fixed-point text without trailing zeros ("NOPTS" for a
// missing one); buf must hold AV_TS_MAX_STRING_SIZE bytes.
char* time_string(char* buf, int64_t ts, AVRational time_base);

// Names of a stereo 3D view ("packed", "left", "right", "unspecified") and of the primary eye,
// which this release does not record ("none").
const char* stereo3d_view_name(unsigned view);
const char* stereo3d_primary_eye_name(unsigned eye);

// The eight libraries: name, version compiled against, running version, configure string.
struct LibraryInfo
{
    const char* name;
    unsigned compiled_version;
    unsigned (*running_version)();
    const char* (*configuration)();
};
inline constexpr int library_count = 8;
// In the order avutil, avcodec, avformat, avdevice, avfilter, swscale, swresample, postproc.
const LibraryInfo* library_table();

// Release text of the libraries the program runs on, as they report it.
const char* library_release();

// A stream's discard level by name (none, default, noref, bidir, nointra, nokey, all), the
// newer stream-class option "discard". Returns 0, or AVERROR(EINVAL) for another name.
int stream_discard_from_name(const char* name, AVDiscard* discard);

} // namespace libav_compat
