/*
 * Prints the help texts and listings of the command-line tools to stdout, from what the linked
 * libav libraries register at run time. show_help_dispatch splits an argument such as
 * "decoder=h264" and hands the name to a topic helper, while the listing functions walk the
 * library's registries. The options of codecs, formats, protocols and filters are printed by
 * print_class_options. A name the help helpers don't know is reported through av_log, and the
 * dispatcher still returns 0. Registry walks keep their position in a variable that must be null
 * at the start, so a second walk needs it reset.
 */
#include "mediatools/cmdutils/help.h"

#include "mediatools/cmdutils/common_options.h"
#include "mediatools/cmdutils/logging.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cmdutils {

namespace {

// The letters fill a fixed column in the listings, so an unknown type still yields one character.
// Attachments use 'T' because 'A' is taken by audio.
char media_type_char(AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return 'V';
    case AVMEDIA_TYPE_AUDIO: return 'A';
    case AVMEDIA_TYPE_DATA: return 'D';
    case AVMEDIA_TYPE_SUBTITLE: return 'S';
    case AVMEDIA_TYPE_ATTACHMENT: return 'T';
    default: return '?';
    }
}

// printf with "%s" and a null pointer is undefined, and the library's long names and descriptions
// can be null.
const char *or_empty(const char *s)
{
    return s ? s : "";
}

const char *or_null_text(const char *s)
{
    return s ? s : "(null)";
}

// ---- codec details -------------------------------------------------------------------

void print_capabilities(int caps)
{
    struct Word {
        int bit;
        const char *text;
    };
    // The threading row joins three bits and the loop tests for any of them, so a codec with both
    // frame and slice threading gets the word once. Each text ends in a space because nothing else
    // separates the words.
    static const Word words[] = {
        {AV_CODEC_CAP_DRAW_HORIZ_BAND, "horizband "},
        {AV_CODEC_CAP_DR1, "dr1 "},
        {AV_CODEC_CAP_DELAY, "delay "},
        {AV_CODEC_CAP_SMALL_LAST_FRAME, "small "},
        {AV_CODEC_CAP_EXPERIMENTAL, "exp "},
        {AV_CODEC_CAP_CHANNEL_CONF, "chconf "},
        {AV_CODEC_CAP_PARAM_CHANGE, "paramchange "},
        {AV_CODEC_CAP_VARIABLE_FRAME_SIZE, "variable "},
        {AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_OTHER_THREADS, "threads "},
        {AV_CODEC_CAP_AVOID_PROBING, "avoidprobe "},
        {AV_CODEC_CAP_HARDWARE, "hardware "},
        {AV_CODEC_CAP_HYBRID, "hybrid "},
    };
    std::printf("    General capabilities: ");
    for (const Word &w : words)
        if (caps & w.bit)
            std::printf("%s", w.text);
    // Tests the whole value, so "none" means that no bit at all is set.
    if (!caps)
        std::printf("none");
    std::printf("\n");
}

void print_threading(int caps)
{
    const char *text;
    // The mask drops the other capability bits; without it a codec that also has, say,
    // AV_CODEC_CAP_DR1 would miss its case and be shown as "none".
    switch (caps & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_OTHER_THREADS)) {
    case AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS: text = "frame and slice"; break;
    case AV_CODEC_CAP_FRAME_THREADS: text = "frame"; break;
    case AV_CODEC_CAP_SLICE_THREADS: text = "slice"; break;
    case AV_CODEC_CAP_OTHER_THREADS: text = "other"; break;
    default: text = "none"; break;
    }
    std::printf("    Threading capabilities: %s\n", text);
}

void print_hardware_devices(const AVCodec *c)
{
    // Entry 0 is asked for first so that a codec without hardware configurations prints no
    // heading.
    if (!avcodec_get_hw_config(c, 0))
        return;
    std::printf("    Supported hardware devices: ");
    // The library gives no count here; a null configuration ends the list.
    for (int i = 0;; i++) {
        const AVCodecHWConfig *config = avcodec_get_hw_config(c, i);
        if (!config)
            break;
        if (const char *name = av_hwdevice_get_type_name(config->device_type))
            std::printf("%s ", name);
    }
    std::printf("\n");
}

void print_supported_lists(const AVCodec *c)
{
    using libav_compat::CodecConfig;
    // Shared by the five queries below, which overwrite both variables in turn. The element type
    // follows from the kind of query, so the cast in each block must match its CodecConfig value.
    // A query that succeeds with null values prints no line.
    const void *values = nullptr;
    int n = 0;
    if (libav_compat::codec_supported_config(c, CodecConfig::frame_rate, &values, &n) >= 0 && values) {
        std::printf("    Supported framerates:");
        for (int i = 0; i < n; i++) {
            AVRational r = static_cast<const AVRational *>(values)[i];
            std::printf(" %d/%d", r.num, r.den);
        }
        std::printf("\n");
    }
    if (libav_compat::codec_supported_config(c, CodecConfig::pixel_format, &values, &n) >= 0 && values) {
        std::printf("    Supported pixel formats:");
        for (int i = 0; i < n; i++)
            std::printf(" %s", or_null_text(av_get_pix_fmt_name(static_cast<const AVPixelFormat *>(values)[i])));
        std::printf("\n");
    }
    if (libav_compat::codec_supported_config(c, CodecConfig::sample_rate, &values, &n) >= 0 && values) {
        std::printf("    Supported sample rates:");
        for (int i = 0; i < n; i++)
            std::printf(" %d", static_cast<const int *>(values)[i]);
        std::printf("\n");
    }
    if (libav_compat::codec_supported_config(c, CodecConfig::sample_format, &values, &n) >= 0 && values) {
        std::printf("    Supported sample formats:");
        for (int i = 0; i < n; i++)
            std::printf(" %s", or_null_text(av_get_sample_fmt_name(static_cast<const AVSampleFormat *>(values)[i])));
        std::printf("\n");
    }
    if (libav_compat::codec_supported_config(c, CodecConfig::channel_layout, &values, &n) >= 0 && values) {
        std::printf("    Supported channel layouts:");
        for (int i = 0; i < n; i++) {
            char name[128];
            if (av_channel_layout_describe(&static_cast<const AVChannelLayout *>(values)[i], name, sizeof(name)) < 0)
                std::snprintf(name, sizeof(name), "unknown/invalid");
            std::printf(" %s", name);
        }
        std::printf("\n");
    }
}

void print_codec_details(const AVCodec *c)
{
    bool encoder = av_codec_is_encoder(c);
    std::printf("%s %s [%s]:\n", encoder ? "Encoder" : "Decoder", c->name, or_empty(c->long_name));
    print_capabilities(c->capabilities);
    if (c->type == AVMEDIA_TYPE_VIDEO || c->type == AVMEDIA_TYPE_AUDIO)
        print_threading(c->capabilities);
    print_hardware_devices(c);
    print_supported_lists(c);
    if (c->priv_class)
        print_class_options(c->priv_class, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_DECODING_PARAM);
}

// A search that can be resumed: *iter holds the position in the library's list, so callers start
// it at null and call again with the same variable until null comes back. Encoders and decoders
// share that list, hence the check beside the id.
const AVCodec *next_codec_for_id(void **iter, AVCodecID id, bool encoder)
{
    while (const AVCodec *c = av_codec_iterate(iter)) {
        if (c->id == id && (encoder ? av_codec_is_encoder(c) : av_codec_is_decoder(c)))
            return c;
    }
    return nullptr;
}

// A name is tried as an implementation first and as a codec second. "libx264" names one encoder
// and prints that; "h264" names no encoder, so the id from its descriptor is used to print the
// encoders for that codec in turn. The two later errors separate an unknown name from a codec this
// build has no implementation for.
void show_codec_help(const char *name, bool encoder)
{
    if (!name) {
        av_log(nullptr, AV_LOG_ERROR, "No codec name specified.\n");
        return;
    }
    const AVCodec *codec = encoder ? avcodec_find_encoder_by_name(name) : avcodec_find_decoder_by_name(name);
    if (codec) {
        print_codec_details(codec);
        return;
    }
    const AVCodecDescriptor *desc = avcodec_descriptor_get_by_name(name);
    if (!desc) {
        av_log(nullptr, AV_LOG_ERROR, "Codec '%s' is not recognized by DEzadi.\n", name);
        return;
    }
    void *iter = nullptr;
    bool printed = false;
    while ((codec = next_codec_for_id(&iter, desc->id, encoder))) {
        printed = true;
        print_codec_details(codec);
    }
    if (!printed)
        av_log(nullptr, AV_LOG_ERROR,
               "Codec '%s' is known to DEzadi, but no %s for it are available. DEzadi might need to be recompiled with additional external libraries.\n",
               name, encoder ? "encoders" : "decoders");
}

// ---- other topics ----------------------------------------------------------------------

void show_demuxer_help(const char *name)
{
    const AVInputFormat *fmt = name ? av_find_input_format(name) : nullptr;
    if (!fmt) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown format '%s'.\n", or_null_text(name));
        return;
    }
    std::printf("Demuxer %s [%s]:\n", fmt->name, or_empty(fmt->long_name));
    if (fmt->extensions)
        std::printf("    Common extensions: %s.\n", fmt->extensions);
    // A demuxer reads, so its decoding options are asked for; the muxer help uses the encoding
    // flag instead.
    if (fmt->priv_class)
        print_class_options(fmt->priv_class, AV_OPT_FLAG_DECODING_PARAM);
}

void show_muxer_help(const char *name)
{
    const AVOutputFormat *fmt = name ? av_guess_format(name, nullptr, nullptr) : nullptr;
    if (!fmt) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown format '%s'.\n", or_null_text(name));
        return;
    }
    std::printf("Muxer %s [%s]:\n", fmt->name, or_empty(fmt->long_name));
    if (fmt->extensions)
        std::printf("    Common extensions: %s.\n", fmt->extensions);
    if (fmt->mime_type)
        std::printf("    Mime type: %s.\n", fmt->mime_type);
    struct Default {
        AVCodecID id;
        const char *label;
    } defaults[] = {{fmt->video_codec, "video"}, {fmt->audio_codec, "audio"}, {fmt->subtitle_codec, "subtitle"}};
    // A format without, say, a default subtitle codec holds AV_CODEC_ID_NONE there, which has no
    // descriptor, so its line is left out.
    for (const Default &d : defaults)
        if (const AVCodecDescriptor *desc = avcodec_descriptor_get(d.id))
            std::printf("    Default %s codec: %s.\n", d.label, desc->name);
    if (fmt->priv_class)
        print_class_options(fmt->priv_class, AV_OPT_FLAG_ENCODING_PARAM);
}

void show_protocol_help(const char *name)
{
    if (!name) {
        av_log(nullptr, AV_LOG_ERROR, "No protocol name specified.\n");
        return;
    }
    const AVClass *klass = avio_protocol_get_class(name);
    if (!klass) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown protocol '%s'.\n", name);
        return;
    }
    print_class_options(klass, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
}

void print_filter_pads(const AVFilter *f, bool outputs)
{
    const AVFilterPad *pads = outputs ? f->outputs : f->inputs;
    unsigned count = avfilter_filter_pad_count(f, outputs ? 1 : 0);
    std::printf("    %s:\n", outputs ? "Outputs" : "Inputs");
    for (unsigned i = 0; i < count; i++) {
        const char *type = av_get_media_type_string(avfilter_pad_get_type(pads, static_cast<int>(i)));
        std::printf("       #%u: %s (%s)\n", i, or_empty(avfilter_pad_get_name(pads, static_cast<int>(i))),
                    or_null_text(type));
    }
    int dynamic = outputs ? AVFILTER_FLAG_DYNAMIC_OUTPUTS : AVFILTER_FLAG_DYNAMIC_INPUTS;
    // The dynamic note comes in addition to any fixed pads. "none" needs both no fixed pads and no
    // dynamic flag: a filter without inputs is a source, one without outputs a sink.
    if (f->flags & dynamic)
        std::printf("        dynamic (depending on the options)\n");
    else if (!count)
        std::printf("        none (%s filter)\n", outputs ? "sink" : "source");
}

void show_filter_help(const char *name)
{
    if (!name) {
        av_log(nullptr, AV_LOG_ERROR, "No filter name specified.\n");
        return;
    }
    const AVFilter *f = avfilter_get_by_name(name);
    if (!f) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown filter '%s'.\n", name);
        return;
    }
    std::printf("Filter %s\n", f->name);
    if (f->description)
        std::printf("  %s\n", f->description);
    if (f->flags & AVFILTER_FLAG_SLICE_THREADS)
        std::printf("    slice threading supported\n");
    print_filter_pads(f, false);
    print_filter_pads(f, true);
    if (f->priv_class)
        print_class_options(f->priv_class, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_FILTERING_PARAM |
                                               AV_OPT_FLAG_AUDIO_PARAM);
    if (f->flags & AVFILTER_FLAG_SUPPORT_TIMELINE)
        std::printf("This filter has support for timeline through the 'enable' option.\n");
}

void show_bsf_help(const char *name)
{
    if (!name) {
        av_log(nullptr, AV_LOG_ERROR, "No bitstream filter name specified.\n");
        return;
    }
    const AVBitStreamFilter *bsf = av_bsf_get_by_name(name);
    if (!bsf) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown bit stream filter '%s'.\n", name);
        return;
    }
    std::printf("Bit stream filter %s\n", bsf->name);
    if (bsf->codec_ids) {
        std::printf("    Supported codecs:");
        // The id array carries no length and ends with AV_CODEC_ID_NONE; when the array itself is
        // null, the line is omitted.
        for (const AVCodecID *id = bsf->codec_ids; *id != AV_CODEC_ID_NONE; id++) {
            const AVCodecDescriptor *desc = avcodec_descriptor_get(*id);
            std::printf(" %s", desc ? desc->name : "unknown");
        }
        std::printf("\n");
    }
    if (bsf->priv_class)
        print_class_options(bsf->priv_class, AV_OPT_FLAG_BSF_PARAM);
}

// ---- listings --------------------------------------------------------------------------

bool is_device_class(const AVClass *klass)
{
    // A format without a private class has no category to look at and counts as a plain format.
    if (!klass)
        return false;
    return AV_IS_INPUT_DEVICE(klass->category) || AV_IS_OUTPUT_DEVICE(klass->category);
}

enum class FormatSide { both, muxers, demuxers };

// Sorts by repeated selection: each pass walks the registry for the smallest name greater than
// last_name, prints it and makes it the new last_name. This needs no storage, and formats
// registered more than once under one name collapse into a single line. With both sides on, "wav"
// becomes one line marked "DE".
void list_formats(bool device_only, FormatSide side)
{
    std::printf("%s:\n D.%s = Demuxing supported\n .E%s = Muxing supported\n%s ---\n",
                device_only ? "Devices" : "Formats", device_only ? "" : ".", device_only ? "" : ".",
                device_only ? "" : " ..d = Is a device\n");
    // Has to sort below the names to be listed, because the comparison with it is strict.
    const char *last_name = "000";
    for (;;) {
        bool decode = false, encode = false, device = false;
        const char *name = nullptr;
        const char *long_name = nullptr;
        if (side != FormatSide::demuxers) {
            void *iter = nullptr;
            while (const AVOutputFormat *f = av_muxer_iterate(&iter)) {
                bool is_dev = is_device_class(f->priv_class);
                if (!is_dev && device_only)
                    continue;
                // Strict on both sides: below the best name so far and above the last one printed,
                // so each pass moves forward and the outer loop ends.
                if ((!name || std::strcmp(f->name, name) < 0) && std::strcmp(f->name, last_name) > 0) {
                    name = f->name;
                    long_name = f->long_name;
                    encode = true;
                    device = is_dev;
                }
            }
        }
        if (side != FormatSide::muxers) {
            void *iter = nullptr;
            while (const AVInputFormat *f = av_demuxer_iterate(&iter)) {
                bool is_dev = is_device_class(f->priv_class);
                if (!is_dev && device_only)
                    continue;
                if ((!name || std::strcmp(f->name, name) < 0) && std::strcmp(f->name, last_name) > 0) {
                    name = f->name;
                    long_name = f->long_name;
                    // A demuxer name that sorts below the muxer candidate replaces it, so the mark
                    // set for that muxer has to be dropped; the muxer comes up again in a later
                    // pass.
                    encode = false;
                    device = is_dev;
                }
                // Holds for a demuxer chosen just above, and also when a muxer had already put the
                // same name forward: the strict comparison then skips this demuxer, and this test
                // adds the 'D' to the muxer's 'E'.
                if (name && !std::strcmp(f->name, name))
                    decode = true;
            }
        }
        if (!name)
            break;
        last_name = name;
        std::printf(" %c%c%s %-15s %s\n", decode ? 'D' : ' ', encode ? 'E' : ' ',
                    device_only ? "" : (device ? "d" : " "), name, long_name ? long_name : " ");
    }
}

// Ordered by media type first and by name within a type. The pointers refer to the library's own
// static descriptors, so nobody frees them.
std::vector<const AVCodecDescriptor *> sorted_codec_descriptors()
{
    std::vector<const AVCodecDescriptor *> list;
    for (const AVCodecDescriptor *d = nullptr; (d = avcodec_descriptor_next(d));)
        list.push_back(d);
    std::sort(list.begin(), list.end(), [](const AVCodecDescriptor *a, const AVCodecDescriptor *b) {
        if (a->type != b->type)
            return a->type < b->type;
        return std::strcmp(a->name, b->name) < 0;
    });
    return list;
}

void print_codec_implementations(const AVCodecDescriptor *desc, bool encoder)
{
    void *iter = nullptr;
    const AVCodec *c;
    // The first walk decides whether the list is worth printing: a codec whose implementations all
    // share its name gets none. If one differs, the second walk prints them all, the one with the
    // codec's own name included.
    bool differs = false;
    while ((c = next_codec_for_id(&iter, desc->id, encoder)))
        differs = differs || std::strcmp(c->name, desc->name);
    if (!differs)
        return;
    std::printf(" (%s:", encoder ? "encoders" : "decoders");
    iter = nullptr;
    while ((c = next_codec_for_id(&iter, desc->id, encoder)))
        std::printf(" %s", c->name);
    std::printf(")");
}

void list_codec_implementations(bool encoder)
{
    std::printf("%s:\n V..... = Video\n A..... = Audio\n S..... = Subtitle\n .F.... = Frame-level multithreading\n ..S... = Slice-level multithreading\n ...X.. = Codec is experimental\n ....B. = Supports draw_horiz_band\n .....D = Supports direct rendering method 1\n ------\n",
                encoder ? "Encoders" : "Decoders");
    // Going through the sorted descriptors groups the implementations by codec, at the price of a
    // full walk of the registry for each codec.
    for (const AVCodecDescriptor *desc : sorted_codec_descriptors()) {
        void *iter = nullptr;
        while (const AVCodec *c = next_codec_for_id(&iter, desc->id, encoder)) {
            int caps = c->capabilities;
            std::printf(" %c%c%c%c%c%c", media_type_char(c->type),
                        (caps & AV_CODEC_CAP_FRAME_THREADS) ? 'F' : '.',
                        (caps & AV_CODEC_CAP_SLICE_THREADS) ? 'S' : '.',
                        (caps & AV_CODEC_CAP_EXPERIMENTAL) ? 'X' : '.',
                        (caps & AV_CODEC_CAP_DRAW_HORIZ_BAND) ? 'B' : '.',
                        (caps & AV_CODEC_CAP_DR1) ? 'D' : '.');
            std::printf(" %-20s %s", c->name, or_empty(c->long_name));
            // For example, "libx264" gets " (codec h264)" while "flac" gets no addition.
            if (std::strcmp(c->name, desc->name))
                std::printf(" (codec %s)", desc->name);
            std::printf("\n");
        }
    }
}

// ---- devices ---------------------------------------------------------------------------

void print_device_list(const AVDeviceInfoList *list)
{
    for (int i = 0; i < list->nb_devices; i++) {
        const AVDeviceInfo *device = list->devices[i];
        std::printf("%c %s [%s] (", list->default_device == i ? '*' : ' ', device->device_name,
                    or_empty(device->device_description));
        if (device->nb_media_types > 0) {
            for (int j = 0; j < device->nb_media_types; j++) {
                const char *type = av_get_media_type_string(device->media_types[j]);
                std::printf("%s%s", j > 0 ? ", " : "", type ? type : "unknown");
            }
        } else {
            std::printf("none");
        }
        std::printf(")\n");
    }
}

void print_device_sources(const AVInputFormat *fmt, AVDictionary *opts)
{
    if (!fmt->priv_class || !AV_IS_INPUT_DEVICE(fmt->priv_class->category))
        return;
    std::printf("Auto-detected sources for %s:\n", fmt->name);
    AVDeviceInfoList *list = nullptr;
    int r = avdevice_list_input_sources(fmt, nullptr, opts, &list);
    // A failing device is reported on stdout among the others and does not stop the caller's walk,
    // since this function returns nothing.
    if (r < 0) {
        char error[64];
        av_strerror(r, error, sizeof(error));
        std::printf("Cannot list sources: %s\n", error);
    } else {
        print_device_list(list);
    }
    avdevice_free_list_devices(&list);
}

// Counterpart of print_device_sources for output devices; a change to the layout of one belongs in
// both.
void print_device_sinks(const AVOutputFormat *fmt, AVDictionary *opts)
{
    if (!fmt->priv_class || !AV_IS_OUTPUT_DEVICE(fmt->priv_class->category))
        return;
    std::printf("Auto-detected sinks for %s:\n", fmt->name);
    AVDeviceInfoList *list = nullptr;
    int r = avdevice_list_output_sinks(fmt, nullptr, opts, &list);
    if (r < 0) {
        char error[64];
        av_strerror(r, error, sizeof(error));
        std::printf("Cannot list sinks: %s\n", error);
    } else {
        print_device_list(list);
    }
    avdevice_free_list_devices(&list);
}

// Splits the argument at the first comma: *device becomes a copy of the name, and the rest fills
// *opts. A null argument leaves both null and returns 0, which device_wanted later takes as every
// device. Both results are the caller's to free, on failure too, since an error in the options
// comes after the name was copied.
int parse_device_argument(const char *arg, char **device, AVDictionary **opts)
{
    if (!arg) {
        std::printf("\nDevice name is not provided.\nYou can pass devicename[,opt1=val1[,opt2=val2...]] as an argument.\n\n");
        return 0;
    }
    *device = av_strdup(arg);
    if (!*device)
        return AVERROR(ENOMEM);
    if (char *comma = std::strchr(*device, ',')) {
        *comma = '\0';
        if (comma[1]) {
            int r = av_dict_parse_string(opts, comma + 1, "=", ":", 0);
            if (r < 0)
                return r;
        }
    }
    return 0;
}

// Wraps a device walk in what both listings need: parse the argument, run body if that worked,
// then free both results and restore the process-wide log level. There is one way out, so the
// cleanup also runs after a parse error. The pointers given to body die with this call, so it must
// not keep them.
template <typename Body>
int with_device_argument(const char *arg, Body body)
{
    int saved_level = av_log_get_level();
    av_log_set_level(AV_LOG_WARNING);
    char *device = nullptr;
    AVDictionary *opts = nullptr;
    int r = parse_device_argument(arg, &device, &opts);
    if (r >= 0)
        body(device, opts);
    av_dict_free(&opts);
    av_free(device);
    av_log_set_level(saved_level);
    return r;
}

// With no device named, every format is accepted. av_match_name is used because a format's name
// can be a comma-separated list: "v4l2" matches "video4linux2,v4l2".
template <typename Format>
bool device_wanted(const char *device, const Format *fmt)
{
    return !device || av_match_name(device, fmt->name);
}

} // namespace

// ---- public ----------------------------------------------------------------------------

int show_help_dispatch(void *, const char *, const char *argument)
{
    // Installed before any printing, because class options come out through av_log, by way of
    // av_opt_show2, and not through printf.
    use_help_log_callback();
    char *topic = av_strdup(argument ? argument : "");
    if (!topic)
        return AVERROR(ENOMEM);
    // "decoder=h264" becomes topic "decoder" and parameter "h264"; a later '=' stays in the
    // parameter. Plain "decoder" leaves the parameter null, which the topic helpers report
    // themselves. The string is cut in place, which is why topic is a private copy.
    char *parameter = std::strchr(topic, '=');
    if (parameter)
        *parameter++ = '\0';
    const ProgramInfo &info = program_info();
    // An empty topic asks for the program's general help; the parameter passed on is null even if
    // text followed a leading '='.
    if (!*topic) {
        if (info.show_help)
            info.show_help(topic, nullptr);
    } else if (!std::strcmp(topic, "decoder")) {
        show_codec_help(parameter, false);
    } else if (!std::strcmp(topic, "encoder")) {
        show_codec_help(parameter, true);
    } else if (!std::strcmp(topic, "demuxer")) {
        show_demuxer_help(parameter);
    } else if (!std::strcmp(topic, "muxer")) {
        show_muxer_help(parameter);
    } else if (!std::strcmp(topic, "protocol")) {
        show_protocol_help(parameter);
    } else if (!std::strcmp(topic, "filter")) {
        show_filter_help(parameter);
    } else if (!std::strcmp(topic, "bsf")) {
        show_bsf_help(parameter);
    } else if (info.show_help) {
        info.show_help(topic, parameter);
    }
    // parameter points into this buffer, so it cannot be freed before the handlers have returned.
    av_free(topic);
    std::fflush(stdout);
    return 0;
}

// Shows a row if it has all the required bits and none of the refused ones. The header waits for
// the first such row, so a section without rows prints no header, though the closing blank line
// still comes. The table must end in a row with a null name.
void print_option_section(const OptionEntry *table, const char *header, uint32_t required,
                          uint32_t refused)
{
    bool first = true;
    for (const OptionEntry *row = table; row->name; row++) {
        if ((row->flags & required) != required || (row->flags & refused))
            continue;
        if (first) {
            std::printf("%s\n", header);
            first = false;
        }
        // The option column is limited to 127 characters.
        std::string text = row->name;
        // Tested first because a per-stream row can carry OPT_SPECIFIER as well and should get one
        // suffix, the more exact one.
        if (row->flags & OPT_PER_STREAM)
            text += "[:<stream_spec>]";
        else if (row->flags & OPT_SPECIFIER)
            text += "[:<spec>]";
        if (row->argument_name)
            text += std::string(" <") + row->argument_name + ">";
        if (text.size() > 127)
            text.resize(127);
        // 17 is a minimum width: "c[:<stream_spec>] <codec>" has 25 characters and pushes its help
        // text to the right.
        std::printf("-%-17s  %s\n", text.c_str(), or_empty(row->help_text));
    }
    std::printf("\n");
}

// Prints the class's own options, then those of its child classes by recursion. A class without an
// option table prints nothing itself, but its children are still visited.
void print_class_options(const AVClass *klass, int flags)
{
    if (klass->option) {
        // The option functions expect an object whose first member is a class pointer. The address
        // of klass serves as such an object, so no real codec or format context has to be created.
        av_opt_show2(&klass, nullptr, flags, 0);
        std::printf("\n");
    }
    void *iter = nullptr;
    while (const AVClass *child = av_opt_child_class_iterate(klass, &iter))
        print_class_options(child, flags);
}

// The unnamed parameters are there for the signature the show functions share; this one takes no
// input.
int show_formats(void *, const char *, const char *)
{
    list_formats(false, FormatSide::both);
    return 0;
}

int show_muxers(void *, const char *, const char *)
{
    list_formats(false, FormatSide::muxers);
    return 0;
}

int show_demuxers(void *, const char *, const char *)
{
    list_formats(false, FormatSide::demuxers);
    return 0;
}

int show_devices(void *, const char *, const char *)
{
    list_formats(true, FormatSide::both);
    return 0;
}

int show_codecs(void *, const char *, const char *)
{
    std::printf("Codecs:\n D..... = Decoding supported\n .E.... = Encoding supported\n ..V... = Video codec\n ..A... = Audio codec\n ..S... = Subtitle codec\n ..D... = Data codec\n ..T... = Attachment codec\n ...I.. = Intra frame-only codec\n ....L. = Lossy compression\n .....S = Lossless compression\n -------\n");
    for (const AVCodecDescriptor *desc : sorted_codec_descriptors()) {
        if (std::strstr(desc->name, "_deprecated"))
            continue;
        void *iter = nullptr;
        // One hit is enough for the flag, as a found codec converts to true. The iterator is reset
        // afterwards because the encoder search must begin at the start of the list, not behind
        // the decoder just found.
        bool has_decoder = next_codec_for_id(&iter, desc->id, false);
        iter = nullptr;
        bool has_encoder = next_codec_for_id(&iter, desc->id, true);
        std::printf(" %c%c%c%c%c%c", has_decoder ? 'D' : '.', has_encoder ? 'E' : '.',
                    media_type_char(desc->type), (desc->props & AV_CODEC_PROP_INTRA_ONLY) ? 'I' : '.',
                    (desc->props & AV_CODEC_PROP_LOSSY) ? 'L' : '.',
                    (desc->props & AV_CODEC_PROP_LOSSLESS) ? 'S' : '.');
        std::printf(" %-20s %s", desc->name, or_empty(desc->long_name));
        print_codec_implementations(desc, false);
        print_codec_implementations(desc, true);
        std::printf("\n");
    }
    return 0;
}

int show_decoders(void *, const char *, const char *)
{
    list_codec_implementations(false);
    return 0;
}

int show_encoders(void *, const char *, const char *)
{
    list_codec_implementations(true);
    return 0;
}

int show_bsfs(void *, const char *, const char *)
{
    std::printf("Bitstream filters:\n");
    void *iter = nullptr;
    while (const AVBitStreamFilter *bsf = av_bsf_iterate(&iter))
        std::printf("%s\n", bsf->name);
    std::printf("\n");
    return 0;
}

int show_protocols(void *, const char *, const char *)
{
    std::printf("Supported file protocols:\nInput:\n");
    // The second argument of the call selects the direction, 0 for input and 1 for output, and
    // each direction is a walk of its own that starts from null. A protocol that does both appears
    // in both lists.
    void *opaque = nullptr;
    while (const char *name = avio_enum_protocols(&opaque, 0))
        std::printf("  %s\n", name);
    std::printf("Output:\n");
    opaque = nullptr;
    while (const char *name = avio_enum_protocols(&opaque, 1))
        std::printf("  %s\n", name);
    return 0;
}

int show_filters(void *, const char *, const char *)
{
    std::printf("Filters:\n  T.. = Timeline support\n  .S. = Slice threading\n  ..C = Command support\n  A = Audio input/output\n  V = Video input/output\n  N = Dynamic number and/or type of input/output\n  | = Source or sink filter\n");
    void *iter = nullptr;
    while (const AVFilter *f = av_filter_iterate(&iter)) {
        // Holds the picture of the pads, such as "A->A" for one audio input and one audio output,
        // or "|->V" for a video source.
        char descr[64];
        char *cur = descr;
        for (int side = 0; side < 2; side++) {
            if (side) {
                *cur++ = '-';
                *cur++ = '>';
            }
            const AVFilterPad *pads = side ? f->outputs : f->inputs;
            unsigned count = avfilter_filter_pad_count(f, side);
            unsigned j = 0;
            for (; j < count; j++) {
                // Keeps 4 bytes free. If the inputs fill descr up to position 60, "->" takes 60
                // and 61, the output loop stops at once, the mark below goes to 62 and the
                // terminator to 63, the last byte.
                if (cur >= descr + sizeof(descr) - 4)
                    break;
                *cur++ = media_type_char(avfilter_pad_get_type(pads, static_cast<int>(j)));
            }
            // No letter was written for this side: 'N' says the pads depend on the options, '|'
            // that the side has none.
            if (!j) {
                int dynamic = side ? AVFILTER_FLAG_DYNAMIC_OUTPUTS : AVFILTER_FLAG_DYNAMIC_INPUTS;
                *cur++ = (f->flags & dynamic) ? 'N' : '|';
            }
        }
        *cur = '\0';
        std::printf(" %c%c%c %-17s %-10s %s\n", (f->flags & AVFILTER_FLAG_SUPPORT_TIMELINE) ? 'T' : '.',
                    (f->flags & AVFILTER_FLAG_SLICE_THREADS) ? 'S' : '.', f->process_command ? 'C' : '.',
                    f->name, descr, or_empty(f->description));
    }
    return 0;
}

int show_pix_fmts(void *, const char *, const char *)
{
    std::printf("Pixel formats:\nI.... = Supported Input  format for conversion\n.O... = Supported Output format for conversion\n..H.. = Hardware accelerated format\n...P. = Paletted format\n....B = Bitstream format\nFLAGS NAME            NB_COMPONENTS BITS_PER_PIXEL BIT_DEPTHS\n-----\n");
    for (const AVPixFmtDescriptor *d = nullptr; (d = av_pix_fmt_desc_next(d));) {
        AVPixelFormat id = av_pix_fmt_desc_get_id(d);
        std::printf("%c%c%c%c%c %-16s       %d            %3d      %d", sws_isSupportedInput(id) ? 'I' : '.',
                    sws_isSupportedOutput(id) ? 'O' : '.', (d->flags & AV_PIX_FMT_FLAG_HWACCEL) ? 'H' : '.',
                    (d->flags & AV_PIX_FMT_FLAG_PAL) ? 'P' : '.', (d->flags & AV_PIX_FMT_FLAG_BITSTREAM) ? 'B' : '.',
                    d->name, d->nb_components, av_get_bits_per_pixel(d), d->comp[0].depth);
        // Starts at 1 because the first depth is already in the line above: yuv420p prints 8 there
        // and gets "-8-8" here.
        for (int i = 1; i < d->nb_components; i++)
            std::printf("-%d", d->comp[i].depth);
        std::printf("\n");
    }
    return 0;
}

int show_layouts(void *, const char *, const char *)
{
    std::printf("Individual channels:\nNAME           DESCRIPTION\n");
    char name[128], description[128];
    for (int i = 0; i < 63; i++) {
        av_channel_name(name, sizeof(name), static_cast<AVChannel>(i));
        // Channel ids without a standard name come back as "USR" plus the number; they are gaps in
        // the range and are skipped.
        if (std::strstr(name, "USR"))
            continue;
        av_channel_description(description, sizeof(description), static_cast<AVChannel>(i));
        std::printf("%-14s %s\n", name, description);
    }
    std::printf("\nStandard channel layouts:\nNAME           DECOMPOSITION\n");
    void *iter = nullptr;
    while (const AVChannelLayout *layout = av_channel_layout_standard(&iter)) {
        av_channel_layout_describe(layout, name, sizeof(name));
        std::printf("%-14s ", name);
        for (int i = 0; i < 63; i++) {
            // The channel's place in the layout, negative if it is not part of it. Ids are walked
            // upwards, so the channel at index 0 comes first in these standard layouts and gets no
            // "+": stereo prints "FL+FR".
            int index = av_channel_layout_index_from_channel(layout, static_cast<AVChannel>(i));
            if (index >= 0) {
                av_channel_name(name, sizeof(name), static_cast<AVChannel>(i));
                std::printf("%s%s", index ? "+" : "", name);
            }
        }
        std::printf("\n");
    }
    return 0;
}

int show_sample_fmts(void *, const char *, const char *)
{
    char line[128];
    // A negative format makes the library return the heading line of the table.
    std::printf("%s\n", av_get_sample_fmt_string(line, sizeof(line), static_cast<AVSampleFormat>(-1)));
    for (int i = 0; i < AV_SAMPLE_FMT_NB; i++)
        std::printf("%s\n", av_get_sample_fmt_string(line, sizeof(line), static_cast<AVSampleFormat>(i)));
    return 0;
}

int show_dispositions(void *, const char *, const char *)
{
    // Tries each of the 32 bits in turn; a bit without a name gives null and prints nothing.
    for (int i = 0; i < 32; i++)
        if (const char *name = av_disposition_to_string(1 << i))
            std::printf("%s\n", name);
    return 0;
}

int show_colors(void *, const char *, const char *)
{
    std::printf("%-32s #RRGGBB\n", "name");
    const uint8_t *rgb = nullptr;
    for (int i = 0;; i++) {
        const char *name = av_get_known_color_name(i, &rgb);
        if (!name)
            break;
        std::printf("%-32s #%02x%02x%02x\n", name, rgb[0], rgb[1], rgb[2]);
    }
    return 0;
}

int show_sources(void *, const char *, const char *argument)
{
    // Runs once the argument has parsed. The same option dictionary serves all the devices that
    // match, audio first and then video.
    return with_device_argument(argument, [](const char *device, AVDictionary *opts) {
        for (const AVInputFormat *f = nullptr; (f = av_input_audio_device_next(f));) {
            // Skipped in the audio walk alone; the video walk below has no such check, so lavfi
            // can still be handled there.
            if (!std::strcmp(f->name, "lavfi"))
                continue;
            if (device_wanted(device, f))
                print_device_sources(f, opts);
        }
        for (const AVInputFormat *f = nullptr; (f = av_input_video_device_next(f));)
            if (device_wanted(device, f))
                print_device_sources(f, opts);
    });
}

int show_sinks(void *, const char *, const char *argument)
{
    return with_device_argument(argument, [](const char *device, AVDictionary *opts) {
        for (const AVOutputFormat *f = nullptr; (f = av_output_audio_device_next(f));)
            if (device_wanted(device, f))
                print_device_sinks(f, opts);
        for (const AVOutputFormat *f = nullptr; (f = av_output_video_device_next(f));)
            if (device_wanted(device, f))
                print_device_sinks(f, opts);
    });
}

} // namespace cmdutils
