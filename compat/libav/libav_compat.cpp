/*
 * Maps calls written against newer library interfaces onto the fields and functions of the
 * installed release. The functions keep no changeable state between calls, so callers need no
 * set-up and no particular order. Those that hand out lists, entries or side data return pointers
 * into the caller's object, not copies: nothing is to be freed, and the pointer lives no longer
 * than its owner. Lists that end in a sentinel become a pointer and a length through
 * terminated_length, and the pair from stream_coded_side_data can go straight into
 * packet_side_data_get.
 */
#include "compat/libav/libav_compat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace libav_compat {

const AVDictionaryEntry* dict_iterate(const AVDictionary* dict, const AVDictionaryEntry* prev)
{
    // The search resumes after prev, so prev must belong to this dictionary, and the dictionary
    // must not be changed during the walk.
    return av_dict_get(dict, "", prev, AV_DICT_IGNORE_SUFFIX);
}

PacketOrigin frame_packet_origin(const AVFrame* frame)
{
    // Starts as -1 and -1, which is what a null frame gives back.
    PacketOrigin origin;
    if ( frame )
    {
        origin.position = frame->pkt_pos;
        origin.size = frame->pkt_size;
    }
    return origin;
}

int request_frame_packet_origin(AVDictionary**)
{
    return 0;
}

bool frame_is_key(const AVFrame* frame)
{
    return frame->key_frame != 0;
}

bool frame_is_interlaced(const AVFrame* frame)
{
    return frame->interlaced_frame != 0;
}

bool frame_top_field_first(const AVFrame* frame)
{
    return frame->top_field_first != 0;
}

// Reads the duration carried over from the packet, so it counts in the packet's time base. The
// frame must not be null.
int64_t frame_duration(const AVFrame* frame)
{
    return frame->pkt_duration;
}

int64_t codec_frame_number(const AVCodecContext* ctx)
{
    return ctx->frame_number;
}

namespace {

// Counts the entries before the terminator, which is_end recognises; a null list counts as 0. A
// list without its terminator would be read past its end.
template <typename T, typename End>
int terminated_length(const T* values, End is_end)
{
    int n = 0;
    if ( values )
        while ( !is_end(values[n]) )
            ++n;
    return n;
}

} // namespace

// Both outputs are cleared first, so the error return and the kinds without a list leave nullptr
// and 0 rather than old values. Each list type has its own terminator, so a new kind needs a
// matching test.
int codec_supported_config(const AVCodec* codec, CodecConfig kind, const void** values, int* count)
{
    *values = nullptr;
    *count = 0;
    if ( !codec )
        return AVERROR(EINVAL);
    switch ( kind )
    {
        case CodecConfig::pixel_format:
            *values = codec->pix_fmts;
            *count = terminated_length(codec->pix_fmts,
                                       [](AVPixelFormat f) { return f == AV_PIX_FMT_NONE; });
            break;
        case CodecConfig::frame_rate:
            *values = codec->supported_framerates;
            *count = terminated_length(codec->supported_framerates,
                                       [](AVRational r) { return r.num == 0 && r.den == 0; });
            break;
        case CodecConfig::sample_rate:
            *values = codec->supported_samplerates;
            *count = terminated_length(codec->supported_samplerates, [](int r) { return r == 0; });
            break;
        case CodecConfig::sample_format:
            *values = codec->sample_fmts;
            *count = terminated_length(codec->sample_fmts,
                                       [](AVSampleFormat f) { return f == AV_SAMPLE_FMT_NONE; });
            break;
        case CodecConfig::channel_layout:
            *values = codec->ch_layouts;
            *count = terminated_length(codec->ch_layouts,
                                       [](const AVChannelLayout& l) { return l.nb_channels == 0; });
            break;
        case CodecConfig::color_range:
        case CodecConfig::color_space:
            break;
    }
    // A list holding only its terminator is reported like a missing one, so callers need to test
    // just one of the two outputs.
    if ( *count == 0 )
        *values = nullptr;
    return 0;
}

const AVPacketSideData* stream_coded_side_data(const AVStream* stream, int* count)
{
    *count = stream ? stream->nb_side_data : 0;
    return stream ? stream->side_data : nullptr;
}

const AVPacketSideData* packet_side_data_get(const AVPacketSideData* side_data, int count,
                                             AVPacketSideDataType type)
{
    for ( int i = 0; i < count; i++ )
        if ( side_data[i].type == type )
            return &side_data[i];
    return nullptr;
}

char* time_string(char* buf, int64_t ts, AVRational time_base)
{
    if ( ts == AV_NOPTS_VALUE )
    {
        std::snprintf(buf, AV_TS_MAX_STRING_SIZE, "NOPTS");
        return buf;
    }
    // From here on the text is in seconds: 1500 in units of 1/1000 gives 1.5.
    double value = av_q2d(time_base) * static_cast<double>(ts);
    int precision = 6;
    // The logarithm of zero is minus infinity, which cannot be converted to an int precision, so
    // zero and non-finite values keep six decimals.
    if ( value != 0.0 && std::isfinite(value) )
    {
        // Below 1 the decimals grow to keep six significant digits: 3003/90000 is 0.03336..., its
        // magnitude is -2, the precision becomes 7 and the text is 0.0333667.
        double magnitude = std::floor(std::log10(std::fabs(value)));
        if ( magnitude < 0 )
            precision = static_cast<int>(-magnitude) + 5;
    }
    int len = std::snprintf(buf, AV_TS_MAX_STRING_SIZE, "%.*f", precision, value);
    // snprintf returns the length the full text would have had; after a cut, len must point at the
    // terminator inside buf.
    if ( len >= AV_TS_MAX_STRING_SIZE )
        len = AV_TS_MAX_STRING_SIZE - 1;
    // Fixed-point text keeps its trailing zeros; drop them and a dangling point.
    bool has_point = false;
    for ( int i = 0; i < len; i++ )
        has_point = has_point || buf[i] == '.';
    // Without a point the zeros belong to the whole number and must stay.
    if ( has_point )
    {
        while ( len > 1 && buf[len - 1] == '0' )
            buf[--len] = '\0';
        if ( len > 1 && buf[len - 1] == '.' )
            buf[--len] = '\0';
    }
    return buf;
}

const char* stereo3d_view_name(unsigned view)
{
    switch ( view )
    {
        case AV_STEREO3D_VIEW_PACKED:
            return "packed";
        case AV_STEREO3D_VIEW_LEFT:
            return "left";
        case AV_STEREO3D_VIEW_RIGHT:
            return "right";
        default:
            return "unspecified";
    }
}

const char* stereo3d_primary_eye_name(unsigned)
{
    return "none";
}

const LibraryInfo* library_table()
{
    // The array size is fixed by library_count: a row too many does not compile, and a row too few
    // leaves null pointers at the end. The compiled version is a constant, while the running one
    // is asked of the loaded library at each call.
    static const LibraryInfo table[library_count] = {
        {"avutil", LIBAVUTIL_VERSION_INT, avutil_version, avutil_configuration},
        {"avcodec", LIBAVCODEC_VERSION_INT, avcodec_version, avcodec_configuration},
        {"avformat", LIBAVFORMAT_VERSION_INT, avformat_version, avformat_configuration},
        {"avdevice", LIBAVDEVICE_VERSION_INT, avdevice_version, avdevice_configuration},
        {"avfilter", LIBAVFILTER_VERSION_INT, avfilter_version, avfilter_configuration},
        {"swscale", LIBSWSCALE_VERSION_INT, swscale_version, swscale_configuration},
        {"swresample", LIBSWRESAMPLE_VERSION_INT, swresample_version, swresample_configuration},
        {"postproc", LIBPOSTPROC_VERSION_INT, postproc_version, postproc_configuration},
    };
    return table;
}

const char* library_release()
{
    return av_version_info();
}

int stream_discard_from_name(const char* name, AVDiscard* discard)
{
    static const struct
    {
        const char* name;
        AVDiscard value;
    } levels[] = {
        {"none", AVDISCARD_NONE},   {"default", AVDISCARD_DEFAULT},  {"noref", AVDISCARD_NONREF},
        {"bidir", AVDISCARD_BIDIR}, {"nointra", AVDISCARD_NONINTRA}, {"nokey", AVDISCARD_NONKEY},
        {"all", AVDISCARD_ALL},
    };
    for ( const auto& level : levels )
    {
        // The whole name must match, in lower case. A null name never reaches strcmp and ends as
        // AVERROR(EINVAL), with *discard left as it was.
        if ( name && !std::strcmp(name, level.name) )
        {
            *discard = level.value;
            return 0;
        }
    }
    return AVERROR(EINVAL);
}

} // namespace libav_compat
