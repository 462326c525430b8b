/*
 * Prints the tools' listings of formats, codecs, filters, protocols, devices and similar tables to
 * standard output. The show_ functions share one callback signature, and apart from the two device
 * listings they ignore their arguments and return 0. Format and codec listings go through common
 * helpers that sort the entries and merge or expand the implementations behind a name.
 * show_sources and show_sinks run inside with_device_argument, which parses their argument, sets
 * the log level for the duration and cleans up afterwards. No listing keeps state between calls.
 */
#include "mediatools/cli_common/help.h"

#include "mediatools/cli_common/help_detail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cli_common {

using namespace help_detail;

namespace {

// A format without a private class is treated as an ordinary format. The null check has to come
// first, since the category is read from the class.
bool is_device_class(const AVClass* klass)
{
    if ( !klass )
        return false;
    return AV_IS_INPUT_DEVICE(klass->category) || AV_IS_OUTPUT_DEVICE(klass->category);
}

// Selects which registries list_formats walks; with both, a name found on either side becomes one
// row.
enum class FormatSide
{
    both,
    muxers,
    demuxers
};

// Prints the formats in name order without collecting them. Each turn of the outer loop scans the
// registries for the smallest name above the one printed last. With muxers mp4 and avi and
// demuxers avi and wav, the turns give avi with D and E, then mp4 with E, then wav with D, and a
// fourth turn finds nothing and ends the loop. Since the next name must be strictly greater, a
// name registered twice is still printed once.
void list_formats(bool device_only, FormatSide side)
{
    std::printf("%s:\n D.%s = Demuxing supported\n .E%s = Muxing supported\n%s ---\n",
                device_only ? "Devices" : "Formats", device_only ? "" : ".", device_only ? "" : ".",
                device_only ? "" : " ..d = Is a device\n");
    // The starting lower bound: a name must compare above "000" to be listed. A name such as "3gp"
    // passes, because '3' sorts after '0'.
    const char* last_name = "000";
    for ( ;; )
    {
        bool decode = false, encode = false, device = false;
        const char* name = nullptr;
        const char* long_name = nullptr;
        if ( side != FormatSide::demuxers )
        {
            // A null iterator starts the walk at the first entry, so each turn of the outer loop
            // scans the whole registry again.
            void* iter = nullptr;
            while ( const AVOutputFormat* f = av_muxer_iterate(&iter) )
            {
                bool is_dev = is_device_class(f->priv_class);
                if ( !is_dev && device_only )
                    continue;
                // Keeps the smallest candidate so far among the names not printed yet. f->name may
                // be a comma-separated list; it is compared as one string.
                if ( (!name || std::strcmp(f->name, name) < 0) &&
                     std::strcmp(f->name, last_name) > 0 )
                {
                    name = f->name;
                    long_name = f->long_name;
                    encode = true;
                    device = is_dev;
                }
            }
        }
        if ( side != FormatSide::muxers )
        {
            void* iter = nullptr;
            while ( const AVInputFormat* f = av_demuxer_iterate(&iter) )
            {
                bool is_dev = is_device_class(f->priv_class);
                if ( !is_dev && device_only )
                    continue;
                if ( (!name || std::strcmp(f->name, name) < 0) &&
                     std::strcmp(f->name, last_name) > 0 )
                {
                    name = f->name;
                    long_name = f->long_name;
                    // This demuxer's name sorts before the muxer chosen above, so the E flag found
                    // for that other name must not carry over.
                    encode = false;
                    device = is_dev;
                }
                // Runs for a demuxer just chosen above as well as for one that shares the chosen
                // muxer's name; the second case gives a row both letters.
                if ( name && !std::strcmp(f->name, name) )
                    decode = true;
            }
        }
        // No name lies above the last one printed, so the list is complete.
        if ( !name )
            break;
        last_name = name;
        std::printf(" %c%c%s %-15s %s\n", decode ? 'D' : ' ', encode ? 'E' : ' ',
                    device_only ? "" : (device ? "d" : " "), name, long_name ? long_name : " ");
    }
}

// Collects the codec descriptors, ordered by media type and then by name. The vector holds
// pointers to the codec library's own descriptors, so callers must not free them.
std::vector<const AVCodecDescriptor*> sorted_codec_descriptors()
{
    std::vector<const AVCodecDescriptor*> list;
    for ( const AVCodecDescriptor* d = nullptr; (d = avcodec_descriptor_next(d)); )
        list.push_back(d);
    // The type's enum value decides first: h264 comes before aac, because video has a lower value
    // than audio.
    std::sort(list.begin(), list.end(), [](const AVCodecDescriptor* a, const AVCodecDescriptor* b) {
        if ( a->type != b->type )
            return a->type < b->type;
        return std::strcmp(a->name, b->name) < 0;
    });
    return list;
}

// Appends the names of a codec's decoders or encoders, but only if at least one differs from the
// codec's own name. A codec with no implementation, or with a single one of the same name, adds
// nothing. For mp3 with the decoders mp3float and mp3, both names are printed.
void print_codec_implementations(const AVCodecDescriptor* desc, bool encoder)
{
    void* iter = nullptr;
    const AVCodec* c;
    bool differs = false;
    while ( (c = next_codec_for_id(&iter, desc->id, encoder)) )
        differs = differs || std::strcmp(c->name, desc->name);
    if ( !differs )
        return;
    std::printf(" (%s:", encoder ? "encoders" : "decoders");
    // The first pass ran the iterator to its end, so the printing pass has to start over from
    // null.
    iter = nullptr;
    while ( (c = next_codec_for_id(&iter, desc->id, encoder)) )
        std::printf(" %s", c->name);
    std::printf(")");
}

// Prints one row per implementation, grouped by codec in descriptor order. Codecs without an
// implementation on the requested side give no row, whereas show_codecs lists them with dots.
void list_codec_implementations(bool encoder)
{
    std::printf("%s:\n V..... = Video\n A..... = Audio\n S..... = Subtitle\n .F.... = Frame-level "
                "multithreading\n ..S... = Slice-level multithreading\n ...X.. = Codec is "
                "experimental\n ....B. = Supports draw_horiz_band\n .....D = Supports direct "
                "rendering method 1\n ------\n",
                encoder ? "Encoders" : "Decoders");
    for ( const AVCodecDescriptor* desc : sorted_codec_descriptors() )
    {
        void* iter = nullptr;
        while ( const AVCodec* c = next_codec_for_id(&iter, desc->id, encoder) )
        {
            int caps = c->capabilities;
            // The six characters follow the columns of the legend above; changing one means
            // changing the other.
            std::printf(" %c%c%c%c%c%c", media_type_char(c->type),
                        (caps & AV_CODEC_CAP_FRAME_THREADS) ? 'F' : '.',
                        (caps & AV_CODEC_CAP_SLICE_THREADS) ? 'S' : '.',
                        (caps & AV_CODEC_CAP_EXPERIMENTAL) ? 'X' : '.',
                        (caps & AV_CODEC_CAP_DRAW_HORIZ_BAND) ? 'B' : '.',
                        (caps & AV_CODEC_CAP_DR1) ? 'D' : '.');
            std::printf(" %-20s %s", c->name, or_empty(c->long_name));
            // Names the codec when the implementation is called something else: libx264 is
            // followed by "(codec h264)".
            if ( std::strcmp(c->name, desc->name) )
                std::printf(" (codec %s)", desc->name);
            std::printf("\n");
        }
    }
}

// ---- devices ---------------------------------------------------------------------------

void print_device_list(const AVDeviceInfoList* list)
{
    // Prints one row per device, with its media types joined by commas or "none". default_device
    // is an index into the list; when it is -1, no row gets the star.
    for ( int i = 0; i < list->nb_devices; i++ )
    {
        const AVDeviceInfo* device = list->devices[i];
        std::printf("%c %s [%s] (", list->default_device == i ? '*' : ' ',
                    or_empty(device->device_name), or_empty(device->device_description));
        if ( device->nb_media_types > 0 )
        {
            for ( int j = 0; j < device->nb_media_types; j++ )
            {
                const char* type = av_get_media_type_string(device->media_types[j]);
                // The library returns null for a media type it has no name for, which printf must
                // not receive as a string.
                std::printf("%s%s", j > 0 ? ", " : "", type ? type : "unknown");
            }
        }
        else
        {
            std::printf("none");
        }
        std::printf(")\n");
    }
}

// Prints what a device reports through `list_entries` ("sources" or "sinks"), or why it could not.
template <typename Format>
void print_device_entries(const Format* fmt, AVDictionary* opts, const char* what,
                          int (*list_entries)(const Format*, const char*, AVDictionary*,
                                              AVDeviceInfoList**))
{
    std::printf("Auto-detected %s for %s:\n", what, fmt->name);
    // Starts as null because the free at the end runs after a failed call as well as after a
    // successful one.
    AVDeviceInfoList* list = nullptr;
    int r = list_entries(fmt, nullptr, opts, &list);
    // A failure is printed as part of the listing and not returned, so the caller's loop goes on
    // with the next device.
    if ( r < 0 )
    {
        char error[64];
        av_strerror(r, error, sizeof(error));
        std::printf("Cannot list %s: %s\n", what, error);
    }
    else
    {
        print_device_list(list);
    }
    avdevice_free_list_devices(&list);
}

// Prints the sources of one input format, and silently skips a format whose class is missing or is
// not in an input device category.
void print_device_sources(const AVInputFormat* fmt, AVDictionary* opts)
{
    if ( !fmt->priv_class || !AV_IS_INPUT_DEVICE(fmt->priv_class->category) )
        return;
    print_device_entries(fmt, opts, "sources", avdevice_list_input_sources);
}

// The counterpart for output formats: it tests the output device category and asks for sinks.
void print_device_sinks(const AVOutputFormat* fmt, AVDictionary* opts)
{
    if ( !fmt->priv_class || !AV_IS_OUTPUT_DEVICE(fmt->priv_class->category) )
        return;
    print_device_entries(fmt, opts, "sinks", avdevice_list_output_sinks);
}

// Splits an argument such as "alsa,a=1" into the device name "alsa" and the option a with value 1.
// Without an argument it prints a hint, leaves the device null, which device_wanted takes as a
// match for all, and returns 0. The name is allocated here and belongs to the caller, who must
// free it and the options even after an error, since an options error leaves the name set.
int parse_device_argument(const char* arg, char** device, AVDictionary** opts)
{
    if ( !arg )
    {
        std::printf("\nDevice name is not provided.\nYou can pass "
                    "devicename[,opt1=val1[,opt2=val2...]] as an argument.\n\n");
        return 0;
    }
    *device = av_strdup(arg);
    if ( !*device )
        return AVERROR(ENOMEM);
    // The first comma is overwritten with a terminator, so *device holds just the name while the
    // options are parsed from the rest of the same buffer. With "alsa," the rest is empty and
    // parsing is skipped.
    if ( char* comma = std::strchr(*device, ',') )
    {
        *comma = '\0';
        if ( comma[1] )
        {
            int r = av_dict_parse_string(opts, comma + 1, "=", ":", 0);
            if ( r < 0 )
                return r;
        }
    }
    return 0;
}

// Runs body(device, opts) between parsing and cleanup, and skips it when parsing fails. The log
// level is set to warning during the run, so informational messages from the libraries don't mix
// with the listing. Body only borrows the name and the options: both are freed as soon as it
// returns.
template <typename Body>
int with_device_argument(const char* arg, Body body)
{
    int saved_level = av_log_get_level();
    av_log_set_level(AV_LOG_WARNING);
    char* device = nullptr;
    AVDictionary* opts = nullptr;
    int r = parse_device_argument(arg, &device, &opts);
    if ( r >= 0 )
        body(device, opts);
    // Reached on success and failure alike, which covers a name that was allocated before its
    // options failed to parse. The previous log level is put back last.
    av_dict_free(&opts);
    av_free(device);
    av_log_set_level(saved_level);
    return r;
}

// Without a name, each device is wanted. Otherwise the name may match one entry of a
// comma-separated format name, so "v4l2" selects a format named "video4linux2,v4l2".
template <typename Format>
bool device_wanted(const char* device, const Format* fmt)
{
    return !device || av_match_name(device, fmt->name);
}

} // namespace

int show_formats(void*, const char*, const char*)
{
    list_formats(false, FormatSide::both);
    return 0;
}

int show_muxers(void*, const char*, const char*)
{
    list_formats(false, FormatSide::muxers);
    return 0;
}

int show_demuxers(void*, const char*, const char*)
{
    list_formats(false, FormatSide::demuxers);
    return 0;
}

// Both registries are merged here too, so a device that can capture and play gets one row with D
// and E.
int show_devices(void*, const char*, const char*)
{
    list_formats(true, FormatSide::both);
    return 0;
}

// Prints one row per codec descriptor, including codecs that have neither a decoder nor an
// encoder. The names of the implementations follow only when they add something to the codec's
// name.
int show_codecs(void*, const char*, const char*)
{
    std::printf("Codecs:\n D..... = Decoding supported\n .E.... = Encoding supported\n ..V... = "
                "Video codec\n ..A... = Audio codec\n ..S... = Subtitle codec\n ..D... = Data "
                "codec\n ..T... = Attachment codec\n ...I.. = Intra frame-only codec\n ....L. = "
                "Lossy compression\n .....S = Lossless compression\n -------\n");
    for ( const AVCodecDescriptor* desc : sorted_codec_descriptors() )
    {
        if ( std::strstr(desc->name, "_deprecated") )
            continue;
        void* iter = nullptr;
        // One implementation is enough for the flag, so only the first result is asked for and its
        // pointer is converted to bool.
        bool has_decoder = next_codec_for_id(&iter, desc->id, false);
        // Without this reset the encoder search would continue from where the decoder search
        // stopped.
        iter = nullptr;
        bool has_encoder = next_codec_for_id(&iter, desc->id, true);
        std::printf(" %c%c%c%c%c%c", has_decoder ? 'D' : '.', has_encoder ? 'E' : '.',
                    media_type_char(desc->type),
                    (desc->props & AV_CODEC_PROP_INTRA_ONLY) ? 'I' : '.',
                    (desc->props & AV_CODEC_PROP_LOSSY) ? 'L' : '.',
                    (desc->props & AV_CODEC_PROP_LOSSLESS) ? 'S' : '.');
        std::printf(" %-20s %s", desc->name, or_empty(desc->long_name));
        print_codec_implementations(desc, false);
        print_codec_implementations(desc, true);
        std::printf("\n");
    }
    return 0;
}

int show_decoders(void*, const char*, const char*)
{
    list_codec_implementations(false);
    return 0;
}

int show_encoders(void*, const char*, const char*)
{
    list_codec_implementations(true);
    return 0;
}

int show_bsfs(void*, const char*, const char*)
{
    std::printf("Bitstream filters:\n");
    void* iter = nullptr;
    while ( const AVBitStreamFilter* bsf = av_bsf_iterate(&iter) )
        std::printf("%s\n", bsf->name);
    std::printf("\n");
    return 0;
}

int show_protocols(void*, const char*, const char*)
{
    std::printf("Supported file protocols:\nInput:\n");
    void* opaque = nullptr;
    while ( const char* name = avio_enum_protocols(&opaque, 0) )
        std::printf("  %s\n", name);
    std::printf("Output:\n");
    // The second argument selects the direction, 0 for input and 1 for output; the iterator has to
    // restart at null for the second walk.
    opaque = nullptr;
    while ( const char* name = avio_enum_protocols(&opaque, 1) )
        std::printf("  %s\n", name);
    return 0;
}

// Prints each filter with a short picture of its pads, one letter per pad: two audio inputs and
// one audio output give "AA->A", a video source gives "|->V".
int show_filters(void*, const char*, const char*)
{
    std::printf("Filters:\n  T.. = Timeline support\n  .S. = Slice threading\n  ..C = Command "
                "support\n  A = Audio input/output\n  V = Video input/output\n  N = Dynamic number "
                "and/or type of input/output\n  | = Source or sink filter\n");
    void* iter = nullptr;
    while ( const AVFilter* f = av_filter_iterate(&iter) )
    {
        char descr[64];
        char* cur = descr;
        for ( int side = 0; side < 2; side++ )
        {
            if ( side )
            {
                *cur++ = '-';
                *cur++ = '>';
            }
            const AVFilterPad* pads = side ? f->outputs : f->inputs;
            unsigned count = avfilter_filter_pad_count(f, side);
            unsigned j = 0;
            for ( ; j < count; j++ )
            {
                // Keeps four bytes in reserve. At worst the input side fills indexes 0 to 59, the
                // arrow takes 60 and 61, a single mark for the output side takes 62, and the
                // terminator takes 63, the last byte. A longer description needs this reserve kept
                // in step.
                if ( cur >= descr + sizeof(descr) - 4 )
                    break;
                *cur++ = media_type_char(avfilter_pad_get_type(pads, static_cast<int>(j)));
            }
            // No letter was written for this side: N marks pads that are created at run time, and
            // the bar a side without pads.
            if ( !j )
            {
                int dynamic = side ? AVFILTER_FLAG_DYNAMIC_OUTPUTS : AVFILTER_FLAG_DYNAMIC_INPUTS;
                *cur++ = (f->flags & dynamic) ? 'N' : '|';
            }
        }
        *cur = '\0';
        std::printf(" %c%c%c %-17s %-10s %s\n",
                    (f->flags & AVFILTER_FLAG_SUPPORT_TIMELINE) ? 'T' : '.',
                    (f->flags & AVFILTER_FLAG_SLICE_THREADS) ? 'S' : '.',
                    f->process_command ? 'C' : '.', f->name, descr, or_empty(f->description));
    }
    return 0;
}

int show_pix_fmts(void*, const char*, const char*)
{
    std::printf("Pixel formats:\nI.... = Supported Input  format for conversion\n.O... = Supported "
                "Output format for conversion\n..H.. = Hardware accelerated format\n...P. = "
                "Paletted format\n....B = Bitstream format\nFLAGS NAME            NB_COMPONENTS "
                "BITS_PER_PIXEL BIT_DEPTHS\n-----\n");
    for ( const AVPixFmtDescriptor* d = nullptr; (d = av_pix_fmt_desc_next(d)); )
    {
        AVPixelFormat id = av_pix_fmt_desc_get_id(d);
        // The first component's depth is printed here and the loop below adds the others, so
        // rgb565 ends in "5-6-5". A format with no components still has a comp array to read from,
        // and its loop does not run.
        std::printf("%c%c%c%c%c %-16s       %d            %3d      %d",
                    sws_isSupportedInput(id) ? 'I' : '.', sws_isSupportedOutput(id) ? 'O' : '.',
                    (d->flags & AV_PIX_FMT_FLAG_HWACCEL) ? 'H' : '.',
                    (d->flags & AV_PIX_FMT_FLAG_PAL) ? 'P' : '.',
                    (d->flags & AV_PIX_FMT_FLAG_BITSTREAM) ? 'B' : '.', d->name, d->nb_components,
                    av_get_bits_per_pixel(d), d->comp[0].depth);
        for ( int i = 1; i < d->nb_components; i++ )
            std::printf("-%d", d->comp[i].depth);
        std::printf("\n");
    }
    return 0;
}

int show_layouts(void*, const char*, const char*)
{
    std::printf("Individual channels:\nNAME           DESCRIPTION\n");
    char name[128], description[128];
    for ( int i = 0; i < 63; i++ )
    {
        av_channel_name(name, sizeof(name), static_cast<AVChannel>(i));
        // Channel ids without a name of their own are reported as USR followed by the number;
        // these are left out.
        if ( std::strstr(name, "USR") )
            continue;
        av_channel_description(description, sizeof(description), static_cast<AVChannel>(i));
        std::printf("%-14s %s\n", name, description);
    }
    std::printf("\nStandard channel layouts:\nNAME           DECOMPOSITION\n");
    void* iter = nullptr;
    while ( const AVChannelLayout* layout = av_channel_layout_standard(&iter) )
    {
        // The same buffer later receives the channel names, so the layout name has to be printed
        // before the inner loop starts.
        av_channel_layout_describe(layout, name, sizeof(name));
        std::printf("%-14s ", name);
        for ( int i = 0; i < 63; i++ )
        {
            // Gives the channel's position in the layout, or a negative value if it is absent.
            // Position 0 gets no plus sign: stereo has FL at 0 and FR at 1, which prints "FL+FR".
            int index = av_channel_layout_index_from_channel(layout, static_cast<AVChannel>(i));
            if ( index >= 0 )
            {
                av_channel_name(name, sizeof(name), static_cast<AVChannel>(i));
                std::printf("%s%s", index ? "+" : "", name);
            }
        }
        std::printf("\n");
    }
    return 0;
}

int show_sample_fmts(void*, const char*, const char*)
{
    char line[128];
    // For a negative format the library writes the column headings instead of a row.
    std::printf("%s\n",
                av_get_sample_fmt_string(line, sizeof(line), static_cast<AVSampleFormat>(-1)));
    for ( int i = 0; i < AV_SAMPLE_FMT_NB; i++ )
        std::printf("%s\n",
                    av_get_sample_fmt_string(line, sizeof(line), static_cast<AVSampleFormat>(i)));
    return 0;
}

int show_dispositions(void*, const char*, const char*)
{
    // Tests each bit of a 32-bit disposition mask by itself; bits without a name return null and
    // are skipped. Bit 0 prints "default".
    for ( int i = 0; i < 32; i++ )
        if ( const char* name = av_disposition_to_string(1 << i) )
            std::printf("%s\n", name);
    return 0;
}

int show_colors(void*, const char*, const char*)
{
    std::printf("%-32s #RRGGBB\n", "name");
    const uint8_t* rgb = nullptr;
    for ( int i = 0;; i++ )
    {
        // Returns null past the last colour, which ends the loop; until then rgb points at three
        // bytes in the library's table, which are not freed here.
        const char* name = av_get_known_color_name(i, &rgb);
        if ( !name )
            break;
        std::printf("%-32s #%02x%02x%02x\n", name, rgb[0], rgb[1], rgb[2]);
    }
    return 0;
}

// Walks the audio input devices and then the video ones, printing the sources of those that match
// the argument. The result is that of parsing the argument; a device that can't be listed does not
// change it.
int show_sources(void*, const char*, const char* argument)
{
    return with_device_argument(argument, [](const char* device, AVDictionary* opts) {
        for ( const AVInputFormat* f = nullptr; (f = av_input_audio_device_next(f)); )
        {
            // lavfi produces its input from a filtergraph and has no hardware to detect. This loop
            // skips it even when the argument names it.
            if ( !std::strcmp(f->name, "lavfi") )
                continue;
            if ( device_wanted(device, f) )
                print_device_sources(f, opts);
        }
        for ( const AVInputFormat* f = nullptr; (f = av_input_video_device_next(f)); )
            if ( device_wanted(device, f) )
                print_device_sources(f, opts);
    });
}

// Works like show_sources for output devices, with no device left out by name.
int show_sinks(void*, const char*, const char* argument)
{
    return with_device_argument(argument, [](const char* device, AVDictionary* opts) {
        for ( const AVOutputFormat* f = nullptr; (f = av_output_audio_device_next(f)); )
            if ( device_wanted(device, f) )
                print_device_sinks(f, opts);
        for ( const AVOutputFormat* f = nullptr; (f = av_output_video_device_next(f)); )
            if ( device_wanted(device, f) )
                print_device_sinks(f, opts);
    });
}

} // namespace cli_common
