// Versions, pixel formats, programs, stream groups, streams, chapters and the container.
#include <cstdio>
#include <cstring>
#include <string>

#include "mediatools/common_options/common_options.h"
#include "mediatools/sondar/probe.h"

namespace sondar {

// Writes the report sections for versions, pixel formats, programs, streams, chapters and the
// container through a Writer. Each printer opens its section, adds entries in a fixed order and
// closes it again, also after an error, so that the nesting stays balanced. Programs and streams
// both go through print_stream, which picks its section ids by variant and calls helpers for
// codec, video, audio and timing fields. Values that are not known go out through
// print_optional_string_entry as a placeholder, apart from real values. The g_show flags must be
// computed beforehand, since they decide which nested sections are written.
void print_string_or_unknown(Writer* w, const char* key, const char* value)
{
    if ( value )
        print_string_entry(w, key, value);
    else
        print_optional_string_entry(w, key, "unknown");
}

// Two cases lead to the placeholder: the value is the unspecified one, even if the library has a
// name for it, or the library returned no name because the value is out of its range.
void print_name_or_unknown(Writer* w, const char* key, int value, int unspecified, const char* name,
                           const char* unknown)
{
    if ( value != unspecified && name )
        print_string_entry(w, key, name);
    else
        print_optional_string_entry(w, key, unknown);
}

// The fields are the same for each caller; order only swaps color_transfer and color_primaries, so
// that a report keeps the sequence its readers expect.
void print_color_fields(Writer* w, const ColorFields& color, ColorFieldOrder order)
{
    print_name_or_unknown(w, "color_range", color.range, AVCOL_RANGE_UNSPECIFIED,
                          av_color_range_name(color.range));
    print_name_or_unknown(w, "color_space", color.space, AVCOL_SPC_UNSPECIFIED,
                          av_color_space_name(color.space));
    // Wrapped in lambdas so that the two entries can be written in either order without repeating
    // the calls.
    auto transfer = [&] {
        print_name_or_unknown(w, "color_transfer", color.transfer, AVCOL_TRC_UNSPECIFIED,
                              av_color_transfer_name(color.transfer));
    };
    auto primaries = [&] {
        print_name_or_unknown(w, "color_primaries", color.primaries, AVCOL_PRI_UNSPECIFIED,
                              av_color_primaries_name(color.primaries));
    };
    if ( order == ColorFieldOrder::TRANSFER_FIRST )
    {
        transfer();
        primaries();
    }
    else
    {
        primaries();
        transfer();
    }
    // This entry has its own placeholder, "unspecified", where the other color fields use the
    // default one.
    print_name_or_unknown(w, "chroma_location", color.chroma_location, AVCHROMA_LOC_UNSPECIFIED,
                          av_chroma_location_name(color.chroma_location), "unspecified");
}

// A layout of unspecified order has only a channel count and no positions, so there is nothing to
// describe. A description longer than the buffer is cut to fit.
void print_channel_layout(Writer* w, const AVChannelLayout* layout)
{
    if ( layout->order != AV_CHANNEL_ORDER_UNSPEC )
    {
        char buf[128];
        av_channel_layout_describe(layout, buf, sizeof(buf));
        print_string_entry(w, "channel_layout", buf);
    }
    else
    {
        print_optional_string_entry(w, "channel_layout", "unknown");
    }
}

namespace {

// Zero and negative values both count as not known, which suits bit rates, where 0 stands for a
// missing value.
void print_unit_or_na(Writer* w, const char* key, int64_t value, const char* unit)
{
    if ( value > 0 )
        print_unit_value_entry(w, key, value, unit);
    else
        print_optional_string_entry(w, key, "N/A");
}

// A count of 0 is written as N/A, so the report does not tell "nothing was counted" from "counted
// and found none".
void print_count_or_na(Writer* w, const char* key, unsigned long long value)
{
    char buf[32];
    if ( value )
    {
        snprintf(buf, sizeof(buf), "%llu", value);
        print_string_entry(w, key, buf);
    }
    else
    {
        print_optional_string_entry(w, key, "N/A");
    }
}

// Rows are picked by the variant argument of print_stream, so their order must follow the values
// of the variant constants. The columns are the stream section, its disposition section and its
// tags section.
const int kStreamSections[3][3] = {
    {PROBE_SECTION_STREAM, PROBE_SECTION_STREAM_DISPOSITION, PROBE_SECTION_STREAM_TAGS},
    {PROBE_SECTION_PROGRAM_STREAM, PROBE_SECTION_PROGRAM_STREAM_DISPOSITION,
     PROBE_SECTION_PROGRAM_STREAM_TAGS},
    {PROBE_SECTION_STREAM_GROUP_STREAM, PROBE_SECTION_STREAM_GROUP_STREAM_DISPOSITION,
     PROBE_SECTION_STREAM_GROUP_STREAM_TAGS},
};

// Works from the codec id alone, so it needs no open decoder. With bitexact the long name is left
// out and the profile stays a number, because those texts can change between library releases.
void print_codec_names(Writer* w, const AVCodecParameters* par)
{
    const AVCodecDescriptor* cd = avcodec_descriptor_get(par->codec_id);
    if ( cd )
    {
        print_string_entry(w, "codec_name", cd->name);
        if ( !g_settings.bitexact )
            print_string_entry(w, "codec_long_name", cd->long_name ? cd->long_name : "unknown");
    }
    else
    {
        print_optional_string_entry(w, "codec_name", "unknown");
        if ( !g_settings.bitexact )
            print_optional_string_entry(w, "codec_long_name", "unknown");
    }
    // Left null under bitexact on purpose, which sends the code to the numeric branch: H.264 High
    // is then written as 100 and not as "High".
    const char* profile = nullptr;
    if ( !g_settings.bitexact )
        profile = avcodec_profile_name(par->codec_id, par->profile);
    char buf[32];
    if ( profile )
    {
        print_string_entry(w, "profile", profile);
    }
    else if ( par->profile == AV_PROFILE_UNKNOWN )
    {
        print_optional_string_entry(w, "profile", "unknown");
    }
    else
    {
        snprintf(buf, sizeof(buf), "%d", par->profile);
        print_string_entry(w, "profile", buf);
    }
    print_string_or_unknown(w, "codec_type", av_get_media_type_string(par->codec_type));
    char tag[AV_FOURCC_MAX_STRING_SIZE];
    print_string_entry(w, "codec_tag_string", av_fourcc_make_string(tag, par->codec_tag));
    // At least four hex digits: a tag of 0 gives 0x0000, while the tag "avc1" needs all eight and
    // gives 0x31637661, as its first letter sits in the lowest byte.
    snprintf(buf, sizeof(buf), "0x%04x", par->codec_tag);
    print_string_entry(w, "codec_tag", buf);
}

// Most fields come from the container's codec parameters. Those that only a decoder knows are left
// out altogether when dec_ctx is null, with no placeholder.
void print_video_parameters(Writer* w, AVFormatContext* fmt_ctx, AVStream* stream,
                            const AVCodecContext* dec_ctx)
{
    const AVCodecParameters* par = stream->codecpar;
    print_int_entry(w, "width", par->width);
    print_int_entry(w, "height", par->height);
    if ( dec_ctx )
    {
        print_int_entry(w, "coded_width", dec_ctx->coded_width);
        print_int_entry(w, "coded_height", dec_ctx->coded_height);
        // The double negation turns a masked bit into 0 or 1, so the entry does not show the value
        // of the bit itself.
        print_int_entry(w, "closed_captions",
                        !!(dec_ctx->properties & FF_CODEC_PROPERTY_CLOSED_CAPTIONS));
        print_int_entry(w, "film_grain", !!(dec_ctx->properties & FF_CODEC_PROPERTY_FILM_GRAIN));
    }
    print_int_entry(w, "has_b_frames", par->video_delay);
    AVRational sar = av_guess_sample_aspect_ratio(fmt_ctx, stream, nullptr);
    // A numerator of 0 is the library's way of saying that the pixel shape is unknown, and without
    // it the display ratio cannot be derived either.
    if ( sar.num )
    {
        char buf[64];
        AVRational dar;
        print_rational_entry(w, "sample_aspect_ratio", sar, ':');
        // Display ratio is width times sar.num over height times sar.den. For 720x576 with 16:15
        // that is 11520:8640, reduced to 4:3. The casts to 64 bits keep the products from
        // overflowing an int, and the last argument bounds both reduced terms.
        av_reduce(&dar.num, &dar.den, static_cast<int64_t>(par->width) * sar.num,
                  static_cast<int64_t>(par->height) * sar.den, 1024 * 1024);
        snprintf(buf, sizeof(buf), "%d:%d", dar.num, dar.den);
        print_string_entry(w, "display_aspect_ratio", buf);
    }
    else
    {
        print_optional_string_entry(w, "sample_aspect_ratio", "N/A");
        print_optional_string_entry(w, "display_aspect_ratio", "N/A");
    }
    print_string_or_unknown(w, "pix_fmt",
                            av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format)));
    print_int_entry(w, "level", par->level);
    print_color_fields(w,
                       {par->color_range, par->color_space, par->color_primaries, par->color_trc,
                        par->chroma_location},
                       ColorFieldOrder::TRANSFER_FIRST);
    // Indexed by the library's field order values 1 to 5. Entry 0 is the unknown order; the range
    // check below never reads it and also keeps out values beyond the table.
    static const char* const field_orders[] = {nullptr, "progressive", "tt", "bb", "tb", "bt"};
    if ( par->field_order >= 1 && par->field_order <= 5 )
        print_string_entry(w, "field_order", field_orders[par->field_order]);
    else
        print_optional_string_entry(w, "field_order", "unknown");
    if ( dec_ctx )
        print_int_entry(w, "refs", dec_ctx->refs);
}

void print_audio_parameters(Writer* w, const AVCodecParameters* par)
{
    print_string_or_unknown(w, "sample_fmt",
                            av_get_sample_fmt_name(static_cast<AVSampleFormat>(par->format)));
    print_unit_value_entry(w, "sample_rate", par->sample_rate, "Hz");
    print_int_entry(w, "channels", par->ch_layout.nb_channels);
    print_channel_layout(w, &par->ch_layout);
    // Derived from the codec id, so it is 16 for pcm_s16le and 0 for codecs such as AAC that have
    // no fixed sample size.
    print_int_entry(w, "bits_per_sample", av_get_bits_per_sample(par->codec_id));
    print_int_entry(w, "initial_padding", par->initial_padding);
}

// For fields where 0 means "not set", such as the size of a subtitle stream. A negative value is
// still printed as a number.
void print_int_or_na(Writer* w, const char* key, int value)
{
    if ( value )
        print_int_entry(w, key, value);
    else
        print_optional_string_entry(w, key, "N/A");
}

// Needs a context opened for reading, because iformat is used without a check. Times are given
// twice, as raw ticks and in seconds: a start of 90000 with time base 1/90000 is one second.
void print_stream_timing(Writer* w, AVFormatContext* fmt_ctx, AVStream* stream,
                         const AVCodecContext* dec_ctx)
{
    char buf[64];
    // Only some containers have stream ids that mean something to a user; the demuxer says so with
    // this flag.
    if ( fmt_ctx->iformat->flags & AVFMT_SHOW_IDS )
    {
        snprintf(buf, sizeof(buf), "0x%x", stream->id);
        print_string_entry(w, "id", buf);
    }
    else
    {
        print_optional_string_entry(w, "id", "N/A");
    }
    print_rational_entry(w, "r_frame_rate", stream->r_frame_rate);
    print_rational_entry(w, "avg_frame_rate", stream->avg_frame_rate);
    print_rational_entry(w, "time_base", stream->time_base);
    print_ts_entry(w, "start_pts", stream->start_time);
    print_time_entry(w, "start_time", stream->start_time, stream->time_base);
    print_ts_entry(w, "duration_ts", stream->duration);
    print_time_entry(w, "duration", stream->duration, stream->time_base);
    print_unit_or_na(w, "bit_rate", stream->codecpar->bit_rate, "bit/s");
    // The peak rate and the raw sample depth come from the decoder, so a stream without one gets
    // N/A for both.
    if ( dec_ctx && dec_ctx->rc_max_rate > 0 )
        print_unit_value_entry(w, "max_bit_rate", dec_ctx->rc_max_rate, "bit/s");
    else
        print_optional_string_entry(w, "max_bit_rate", "N/A");
    if ( dec_ctx && dec_ctx->bits_per_raw_sample > 0 )
    {
        snprintf(buf, sizeof(buf), "%d", dec_ctx->bits_per_raw_sample);
        print_string_entry(w, "bits_per_raw_sample", buf);
    }
    else
    {
        print_optional_string_entry(w, "bits_per_raw_sample", "N/A");
    }
}

} // namespace

void print_program_version(Writer* w)
{
    open_section(w, nullptr, PROBE_SECTION_PROGRAM_VERSION);
    print_string_entry(w, "version", cli_common::program_version_text());
    std::string notice = cli_common::banner_notice();
    // Drops the spaces that indent the notice in the banner. A text that is empty or all spaces
    // gives npos, which must not be added to the pointer, so an empty string is written in its
    // place.
    size_t first = notice.find_first_not_of(' ');
    print_string_entry(w, "copyright", first == std::string::npos ? "" : notice.c_str() + first);
    print_string_entry(w, "compiler_ident", cli_common::compiler_ident());
    print_string_entry(w, "configuration", cli_common::program_configuration());
    close_section(w);
}

// The major, minor and micro numbers are fixed when this code is compiled, whereas version() asks
// the library loaded at run time. A difference between them shows that the program runs with
// another library than it was built against.
void print_library_versions(Writer* w)
{
    struct Library
    {
        const char* name;
        int major, minor, micro;
        unsigned (*version)();
        const char* ident;
    };
    static const Library libraries[] = {
        {"libavutil", LIBAVUTIL_VERSION_MAJOR, LIBAVUTIL_VERSION_MINOR, LIBAVUTIL_VERSION_MICRO,
         avutil_version, LIBAVUTIL_IDENT},
        {"libavcodec", LIBAVCODEC_VERSION_MAJOR, LIBAVCODEC_VERSION_MINOR, LIBAVCODEC_VERSION_MICRO,
         avcodec_version, LIBAVCODEC_IDENT},
        {"libavformat", LIBAVFORMAT_VERSION_MAJOR, LIBAVFORMAT_VERSION_MINOR,
         LIBAVFORMAT_VERSION_MICRO, avformat_version, LIBAVFORMAT_IDENT},
        {"libavdevice", LIBAVDEVICE_VERSION_MAJOR, LIBAVDEVICE_VERSION_MINOR,
         LIBAVDEVICE_VERSION_MICRO, avdevice_version, LIBAVDEVICE_IDENT},
        {"libavfilter", LIBAVFILTER_VERSION_MAJOR, LIBAVFILTER_VERSION_MINOR,
         LIBAVFILTER_VERSION_MICRO, avfilter_version, LIBAVFILTER_IDENT},
        {"libswscale", LIBSWSCALE_VERSION_MAJOR, LIBSWSCALE_VERSION_MINOR, LIBSWSCALE_VERSION_MICRO,
         swscale_version, LIBSWSCALE_IDENT},
        {"libswresample", LIBSWRESAMPLE_VERSION_MAJOR, LIBSWRESAMPLE_VERSION_MINOR,
         LIBSWRESAMPLE_VERSION_MICRO, swresample_version, LIBSWRESAMPLE_IDENT},
        {"libpostproc", LIBPOSTPROC_VERSION_MAJOR, LIBPOSTPROC_VERSION_MINOR,
         LIBPOSTPROC_VERSION_MICRO, postproc_version, LIBPOSTPROC_IDENT},
    };
    open_section(w, nullptr, PROBE_SECTION_LIBRARY_VERSIONS);
    for ( const Library& lib : libraries )
    {
        open_section(w, nullptr, PROBE_SECTION_LIBRARY_VERSION);
        print_string_entry(w, "name", lib.name);
        print_int_entry(w, "major", lib.major);
        print_int_entry(w, "minor", lib.minor);
        print_int_entry(w, "micro", lib.micro);
        // The libraries pack this number as major * 65536 + minor * 256 + micro, so 59.37.100
        // appears as 3876196.
        print_int_entry(w, "version", lib.version());
        print_string_entry(w, "ident", lib.ident);
        close_section(w);
    }
    close_section(w);
}

// Walks the library's own list of descriptors, starting from null and ending at null, so new
// formats appear without a change here.
void print_pixel_formats(Writer* w)
{
    open_section(w, nullptr, PROBE_SECTION_PIXEL_FORMATS);
    for ( const AVPixFmtDescriptor* desc = av_pix_fmt_desc_next(nullptr); desc;
          desc = av_pix_fmt_desc_next(desc) )
    {
        open_section(w, nullptr, PROBE_SECTION_PIXEL_FORMAT);
        print_string_entry(w, "name", desc->name);
        print_int_entry(w, "nb_components", desc->nb_components);
        // Chroma subsampling makes sense only with separate chroma components. For yuv420p both
        // shifts are 1, while gray has too few components and rgb24 carries the RGB flag, so both
        // get N/A.
        if ( desc->nb_components >= 3 && !(desc->flags & AV_PIX_FMT_FLAG_RGB) )
        {
            print_int_entry(w, "log2_chroma_w", desc->log2_chroma_w);
            print_int_entry(w, "log2_chroma_h", desc->log2_chroma_h);
        }
        else
        {
            print_optional_string_entry(w, "log2_chroma_w", "N/A");
            print_optional_string_entry(w, "log2_chroma_h", "N/A");
        }
        int bpp = av_get_bits_per_pixel(desc);
        // Hardware formats have no pixel layout of their own and come out as 0, which is written
        // as N/A; yuv420p gives 12.
        print_int_or_na(w, "bits_per_pixel", bpp);
        if ( g_show.pixel_format_flags )
        {
            open_section(w, nullptr, PROBE_SECTION_PIXEL_FORMAT_FLAGS);
            static const struct
            {
                const char* name;
                uint64_t mask;
            } flags[] = {
                {"big_endian", AV_PIX_FMT_FLAG_BE},       {"palette", AV_PIX_FMT_FLAG_PAL},
                {"bitstream", AV_PIX_FMT_FLAG_BITSTREAM}, {"hwaccel", AV_PIX_FMT_FLAG_HWACCEL},
                {"planar", AV_PIX_FMT_FLAG_PLANAR},       {"rgb", AV_PIX_FMT_FLAG_RGB},
                {"alpha", AV_PIX_FMT_FLAG_ALPHA}};
            // Each flag is written for every format, as 0 or 1, so the set of entries does not
            // vary.
            for ( const auto& f : flags )
                print_int_entry(w, f.name, !!(desc->flags & f.mask));
            close_section(w);
        }
        // A format without components gets no empty component list.
        if ( g_show.pixel_format_components && desc->nb_components )
        {
            open_section(w, nullptr, PROBE_SECTION_PIXEL_FORMAT_COMPONENTS);
            for ( int i = 0; i < desc->nb_components; ++i )
            {
                open_section(w, nullptr, PROBE_SECTION_PIXEL_FORMAT_COMPONENT);
                // Component numbers in the report start at 1, while the comp array starts at 0.
                print_int_entry(w, "index", i + 1);
                print_int_entry(w, "bit_depth", desc->comp[i].depth);
                close_section(w);
            }
            close_section(w);
        }
        close_section(w);
    }
    close_section(w);
}

// Writes one stream in the section chosen by variant. stream_index must lie within
// fmt_ctx->streams, which is not checked here. A negative result comes only from the tags, and the
// section is closed in that case too.
int print_stream(Writer* w, InputFile* ifile, int stream_index, int variant)
{
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    AVStream* stream = fmt_ctx->streams[stream_index];
    // The container may hold more streams than ifile has entries for, as some demuxers add streams
    // while reading. Such a stream is printed without decoder fields.
    const AVCodecContext* dec_ctx =
        stream_index < ifile->nb_streams ? ifile->streams[stream_index].dec_ctx : nullptr;
    const AVCodecParameters* par = stream->codecpar;
    const int* ids = kStreamSections[variant];
    int ret = 0;

    open_section(w, nullptr, ids[0]);
    print_int_entry(w, "index", stream->index);
    print_codec_names(w, par);
    switch ( par->codec_type )
    {
        case AVMEDIA_TYPE_VIDEO:
            print_video_parameters(w, fmt_ctx, stream, dec_ctx);
            break;
        case AVMEDIA_TYPE_AUDIO:
            print_audio_parameters(w, par);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            print_int_or_na(w, "width", par->width);
            print_int_or_na(w, "height", par->height);
            break;
        default:
            break;
    }
    if ( g_settings.show_private_data )
    {
        // A private struct begins with an AVClass pointer only if its codec or demuxer declares a
        // priv_class. Without this test, option lookup would take unrelated bytes for that
        // pointer.
        if ( dec_ctx && dec_ctx->codec && dec_ctx->codec->priv_class && dec_ctx->priv_data )
            print_private_options(w, dec_ctx->priv_data);
        if ( fmt_ctx->iformat->priv_class && fmt_ctx->priv_data )
            print_private_options(w, fmt_ctx->priv_data);
    }
    print_stream_timing(w, fmt_ctx, stream, dec_ctx);
    char buf[32];
    // This is the count stated by the container, with 0 for unknown. The counts below were
    // gathered by reading, so the two may differ.
    if ( stream->nb_frames )
    {
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(stream->nb_frames));
        print_string_entry(w, "nb_frames", buf);
    }
    else
    {
        print_optional_string_entry(w, "nb_frames", "N/A");
    }
    // The two counter arrays are as long as nb_stream_slots, so a stream beyond that must not
    // index them and is given 0, which prints as N/A.
    bool counted = stream_index < ifile->nb_stream_slots;
    print_count_or_na(w, "nb_read_frames", counted ? ifile->nb_streams_frames[stream_index] : 0);
    print_count_or_na(w, "nb_read_packets", counted ? ifile->nb_streams_packets[stream_index] : 0);
    if ( g_settings.show_data )
        print_data_dump_entry(w, "extradata", par->extradata, par->extradata_size);
    // Size and hash do not depend on -show_data; that option only adds the full dump above.
    if ( par->extradata_size > 0 )
    {
        print_int_entry(w, "extradata_size", par->extradata_size);
        print_data_hash_entry(w, "extradata_hash", par->extradata, par->extradata_size);
    }
    if ( g_show.stream_disposition )
        print_dispositions_section(w, stream->disposition, ids[1]);
    // An error is kept in ret and not returned at once, so the side data still follows and the
    // section is closed.
    if ( g_show.stream_tags && stream->metadata )
        ret = print_tags_section(w, stream->metadata, ids[2]);

    int nb_side_data = 0;
    const AVPacketSideData* side_data = libav_compat::stream_coded_side_data(stream, &nb_side_data);
    if ( nb_side_data > 0 )
        print_packet_side_data_list(w, par, side_data, nb_side_data,
                                    PROBE_SECTION_STREAM_SIDE_DATA_LIST,
                                    PROBE_SECTION_STREAM_SIDE_DATA);
    close_section(w);
    fflush(stdout);
    return ret;
}

// Lists each program with its selected streams. The first failure ends the list and is reported as
// AVERROR_INVALIDDATA whatever the original code was. A stream that belongs to two programs is
// printed under both.
int print_programs(Writer* w, InputFile* ifile)
{
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    int ret = 0;
    open_section(w, nullptr, PROBE_SECTION_PROGRAMS);
    for ( unsigned i = 0; i < fmt_ctx->nb_programs && ret >= 0; ++i )
    {
        const AVProgram* program = fmt_ctx->programs[i];
        if ( !program )
            continue;
        open_section(w, nullptr, PROBE_SECTION_PROGRAM);
        print_int_entry(w, "program_id", program->id);
        print_int_entry(w, "program_num", program->program_num);
        print_int_entry(w, "nb_streams", program->nb_stream_indexes);
        print_int_entry(w, "pmt_pid", program->pmt_pid);
        print_int_entry(w, "pcr_pid", program->pcr_pid);
        if ( g_show.program_tags && program->metadata &&
             print_tags_section(w, program->metadata, PROBE_SECTION_PROGRAM_TAGS) < 0 )
        {
            ret = AVERROR_INVALIDDATA;
            // The break skips the two closing calls at the end of the loop body, so the program
            // section is closed here. The stream list is not open yet at this point.
            close_section(w);
            break;
        }
        open_section(w, nullptr, PROBE_SECTION_PROGRAM_STREAMS);
        for ( unsigned j = 0; j < program->nb_stream_indexes; ++j )
        {
            unsigned index = program->stream_index[j];
            // The order matters: the index comes from the container, so it is checked against the
            // stream array and the slot count before it is used on selected_streams.
            if ( index >= fmt_ctx->nb_streams ||
                 static_cast<int>(index) >= ifile->nb_stream_slots ||
                 !ifile->selected_streams[index] )
                continue;
            if ( print_stream(w, ifile, static_cast<int>(index), STREAM_IN_PROGRAM) < 0 )
            {
                // Leaves only the inner loop; both open sections are then closed as usual, and the
                // outer loop stops because ret is negative.
                ret = AVERROR_INVALIDDATA;
                break;
            }
        }
        close_section(w);
        close_section(w);
    }
    close_section(w);
    return ret;
}

// The libraries of this build have no stream groups: the section is always empty.
int print_stream_groups(Writer* w, InputFile* ifile)
{
    open_section(w, nullptr, PROBE_SECTION_STREAM_GROUPS);
    (void)libav_compat::stream_group_count(ifile->fmt_ctx);
    close_section(w);
    return 0;
}

// Goes by the streams ifile has entries for and passes over those not selected. The first failing
// stream ends the list, but the enclosing section is still closed.
int print_streams(Writer* w, InputFile* ifile)
{
    int ret = 0;
    open_section(w, nullptr, PROBE_SECTION_STREAMS);
    for ( int i = 0; i < ifile->nb_streams; ++i )
    {
        if ( !ifile->selected_streams[i] )
            continue;
        if ( print_stream(w, ifile, i, STREAM_TOP_LEVEL) < 0 )
        {
            ret = AVERROR_INVALIDDATA;
            break;
        }
    }
    close_section(w);
    return ret;
}

int print_chapters(Writer* w, InputFile* ifile)
{
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    int ret = 0;
    open_section(w, nullptr, PROBE_SECTION_CHAPTERS);
    for ( unsigned i = 0; i < fmt_ctx->nb_chapters; ++i )
    {
        const AVChapter* chapter = fmt_ctx->chapters[i];
        open_section(w, nullptr, PROBE_SECTION_CHAPTER);
        print_int_entry(w, "id", chapter->id);
        print_rational_entry(w, "time_base", chapter->time_base);
        // Start and end are written as raw ticks and again in seconds: with a time base of 1/1000,
        // a start of 5000 is 5 seconds.
        print_int_entry(w, "start", chapter->start);
        print_time_entry(w, "start_time", chapter->start, chapter->time_base);
        print_int_entry(w, "end", chapter->end);
        print_time_entry(w, "end_time", chapter->end, chapter->time_base);
        // A failing chapter does not stop the others, and a later one does not hide it.
        if ( g_show.chapter_tags &&
             print_tags_section(w, chapter->metadata, PROBE_SECTION_CHAPTER_TAGS) < 0 )
            ret = AVERROR_INVALIDDATA;
        close_section(w);
    }
    close_section(w);
    return ret;
}

// Container-wide facts; the counts cover everything in the file, not just the selected streams.
// Unlike the program, stream and chapter lists, an error from the tags is passed on with its own
// code.
int print_format(Writer* w, InputFile* ifile)
{
    AVFormatContext* fmt_ctx = ifile->fmt_ctx;
    int ret = 0;
    open_section(w, nullptr, PROBE_SECTION_FORMAT);
    print_validated_string_entry(w, "filename", fmt_ctx->url ? fmt_ctx->url : "");
    print_int_entry(w, "nb_streams", fmt_ctx->nb_streams);
    print_int_entry(w, "nb_programs", fmt_ctx->nb_programs);
    print_int_entry(w, "nb_stream_groups", libav_compat::stream_group_count(fmt_ctx));
    print_string_entry(w, "format_name", fmt_ctx->iformat->name);
    if ( !g_settings.bitexact )
        print_string_or_unknown(w, "format_long_name", fmt_ctx->iformat->long_name);
    // Container times are in microseconds and not in any stream's time base, so a duration of
    // 12500000 is 12.5 seconds.
    print_time_entry(w, "start_time", fmt_ctx->start_time, AV_TIME_BASE_Q);
    print_time_entry(w, "duration", fmt_ctx->duration, AV_TIME_BASE_Q);
    // Without an I/O context, or when the source cannot tell its size, the value is negative and
    // N/A is written. An empty file has a known size and is shown as 0.
    int64_t size = fmt_ctx->pb ? avio_size(fmt_ctx->pb) : -1;
    if ( size >= 0 )
        print_unit_value_entry(w, "size", size, "byte");
    else
        print_optional_string_entry(w, "size", "N/A");
    print_unit_or_na(w, "bit_rate", fmt_ctx->bit_rate, "bit/s");
    print_int_entry(w, "probe_score", fmt_ctx->probe_score);
    if ( g_show.format_tags )
        ret = print_tags_section(w, fmt_ctx->metadata, PROBE_SECTION_FORMAT_TAGS);
    close_section(w);
    fflush(stdout);
    return ret;
}

} // namespace sondar
