/*
 * Prints the text for -h and its topics, and the option tables that a program's own help uses.
 * show_help_dispatch splits its argument into topic and parameter and calls one topic printer,
 * which looks the name up in the libraries and writes what it finds to stdout. The printers hand
 * the AVClass they find, if there is one, to print_class_options, which walks the child classes
 * too. A missing or unknown name is only logged: the dispatcher still returns 0, so its result
 * does not tell whether the name existed.
 */
#include "mediatools/cli_common/help.h"

#include "mediatools/common_options/common_options.h"
#include "mediatools/cli_common/help_detail.h"
#include "mediatools/cli_common/logging.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace cli_common {

using namespace help_detail;

namespace {

// ---- codec details -------------------------------------------------------------------

void print_capabilities(int caps)
{
    struct Word
    {
        int bit;
        const char* text;
    };
    // Each text carries its own trailing space, so matches are printed one after another without a
    // separator. The threads row joins three bits and the test is for a non-zero overlap, so a
    // codec with both frame and slice threads prints the word once; print_threading tells the
    // kinds apart.
    static const Word words[] = {
        {AV_CODEC_CAP_DRAW_HORIZ_BAND, "horizband "},
        {AV_CODEC_CAP_DR1, "dr1 "},
        {AV_CODEC_CAP_DELAY, "delay "},
        {AV_CODEC_CAP_SMALL_LAST_FRAME, "small "},
        {AV_CODEC_CAP_EXPERIMENTAL, "exp "},
        {AV_CODEC_CAP_CHANNEL_CONF, "chconf "},
        {AV_CODEC_CAP_PARAM_CHANGE, "paramchange "},
        {AV_CODEC_CAP_VARIABLE_FRAME_SIZE, "variable "},
        {AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_OTHER_THREADS,
         "threads "},
        {AV_CODEC_CAP_AVOID_PROBING, "avoidprobe "},
        {AV_CODEC_CAP_HARDWARE, "hardware "},
        {AV_CODEC_CAP_HYBRID, "hybrid "},
    };
    std::printf("    General capabilities: ");
    for ( const Word& w : words )
        if ( caps & w.bit )
            std::printf("%s", w.text);
    if ( !caps )
        std::printf("none");
    std::printf("\n");
}

void print_threading(int caps)
{
    const char* text;
    // The mask drops the other capabilities, so a case must equal the exact combination of thread
    // bits left. Frame plus slice therefore needs its own label, and a codec with no thread bits
    // gives 0 and lands in default.
    switch ( caps & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS |
                     AV_CODEC_CAP_OTHER_THREADS) )
    {
        case AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS:
            text = "frame and slice";
            break;
        case AV_CODEC_CAP_FRAME_THREADS:
            text = "frame";
            break;
        case AV_CODEC_CAP_SLICE_THREADS:
            text = "slice";
            break;
        case AV_CODEC_CAP_OTHER_THREADS:
            text = "other";
            break;
        default:
            text = "none";
            break;
    }
    std::printf("    Threading capabilities: %s\n", text);
}

void print_hardware_devices(const AVCodec* c)
{
    // Index 0 is probed first so that a codec without hardware configurations prints no heading.
    // The loop below has no count and ends at the first null.
    if ( !avcodec_get_hw_config(c, 0) )
        return;
    std::printf("    Supported hardware devices: ");
    for ( int i = 0;; i++ )
    {
        const AVCodecHWConfig* config = avcodec_get_hw_config(c, i);
        if ( !config )
            break;
        if ( const char* name = av_hwdevice_get_type_name(config->device_type) )
            std::printf("%s ", name);
    }
    std::printf("\n");
}

void print_supported_lists(const AVCodec* c)
{
    using libav_compat::CodecConfig;
    // All five queries share values and n, so each block must finish reading its list before the
    // next call. The pointer carries no type, so each cast must agree with the CodecConfig asked
    // for. A negative result or a null list prints no line.
    const void* values = nullptr;
    int n = 0;
    if ( libav_compat::codec_supported_config(c, CodecConfig::frame_rate, &values, &n) >= 0 &&
         values )
    {
        std::printf("    Supported framerates:");
        for ( int i = 0; i < n; i++ )
        {
            AVRational r = static_cast<const AVRational*>(values)[i];
            std::printf(" %d/%d", r.num, r.den);
        }
        std::printf("\n");
    }
    if ( libav_compat::codec_supported_config(c, CodecConfig::pixel_format, &values, &n) >= 0 &&
         values )
    {
        std::printf("    Supported pixel formats:");
        for ( int i = 0; i < n; i++ )
            std::printf(" %s", or_null_text(av_get_pix_fmt_name(
                                   static_cast<const AVPixelFormat*>(values)[i])));
        std::printf("\n");
    }
    if ( libav_compat::codec_supported_config(c, CodecConfig::sample_rate, &values, &n) >= 0 &&
         values )
    {
        std::printf("    Supported sample rates:");
        for ( int i = 0; i < n; i++ )
            std::printf(" %d", static_cast<const int*>(values)[i]);
        std::printf("\n");
    }
    if ( libav_compat::codec_supported_config(c, CodecConfig::sample_format, &values, &n) >= 0 &&
         values )
    {
        std::printf("    Supported sample formats:");
        for ( int i = 0; i < n; i++ )
            std::printf(" %s", or_null_text(av_get_sample_fmt_name(
                                   static_cast<const AVSampleFormat*>(values)[i])));
        std::printf("\n");
    }
    if ( libav_compat::codec_supported_config(c, CodecConfig::channel_layout, &values, &n) >= 0 &&
         values )
    {
        std::printf("    Supported channel layouts:");
        for ( int i = 0; i < n; i++ )
        {
            char name[128];
            // On failure the text is replaced, so name is never printed unset. A description too
            // long for the buffer is not a failure: the library cuts it to 127 characters.
            if ( av_channel_layout_describe(&static_cast<const AVChannelLayout*>(values)[i], name,
                                            sizeof(name)) < 0 )
                std::snprintf(name, sizeof(name), "unknown/invalid");
            std::printf(" %s", name);
        }
        std::printf("\n");
    }
}

void print_codec_details(const AVCodec* c)
{
    bool encoder = av_codec_is_encoder(c);
    std::printf("%s %s [%s]:\n", encoder ? "Encoder" : "Decoder", c->name, or_empty(c->long_name));
    print_capabilities(c->capabilities);
    if ( c->type == AVMEDIA_TYPE_VIDEO || c->type == AVMEDIA_TYPE_AUDIO )
        print_threading(c->capabilities);
    print_hardware_devices(c);
    print_supported_lists(c);
    if ( c->priv_class )
        print_class_options(c->priv_class, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_DECODING_PARAM);
}

// The name is tried first as one implementation, then as a codec. With encoder=h264, if no encoder
// has exactly that name, the h264 descriptor is found and the details of each encoder with its id
// are printed in turn.
void show_codec_help(const char* name, bool encoder)
{
    if ( !name )
    {
        av_log(nullptr, AV_LOG_ERROR, "No codec name specified.\n");
        return;
    }
    const AVCodec* codec =
        encoder ? avcodec_find_encoder_by_name(name) : avcodec_find_decoder_by_name(name);
    if ( codec )
    {
        print_codec_details(codec);
        return;
    }
    const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(name);
    // A decoder's name given to the encoder topic also ends here, unless an encoder or a codec
    // shares that name.
    if ( !desc )
    {
        av_log(nullptr, AV_LOG_ERROR, "Codec '%s' is not recognized by DEzadi.\n", name);
        return;
    }
    // iter holds the library's position and must start as null. next_codec_for_id continues from
    // it, so resetting it inside the loop would print the first match for ever.
    void* iter = nullptr;
    bool printed = false;
    while ( (codec = next_codec_for_id(&iter, desc->id, encoder)) )
    {
        printed = true;
        print_codec_details(codec);
    }
    if ( !printed )
        av_log(nullptr, AV_LOG_ERROR,
               "Codec '%s' is known to DEzadi, but no %s for it are available. DEzadi might need "
               "to be recompiled with additional external libraries.\n",
               name, encoder ? "encoders" : "decoders");
}

// ---- other topics ----------------------------------------------------------------------

void show_demuxer_help(const char* name)
{
    // A missing parameter takes the same path as an unknown name without handing the library a
    // null. or_null_text then keeps a null pointer away from %s, where it would be undefined
    // behaviour.
    const AVInputFormat* fmt = name ? av_find_input_format(name) : nullptr;
    if ( !fmt )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown format '%s'.\n", or_null_text(name));
        return;
    }
    std::printf("Demuxer %s [%s]:\n", fmt->name, or_empty(fmt->long_name));
    if ( fmt->extensions )
        std::printf("    Common extensions: %s.\n", fmt->extensions);
    if ( fmt->priv_class )
        print_class_options(fmt->priv_class, AV_OPT_FLAG_DECODING_PARAM);
}

void show_muxer_help(const char* name)
{
    const AVOutputFormat* fmt = name ? av_guess_format(name, nullptr, nullptr) : nullptr;
    if ( !fmt )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown format '%s'.\n", or_null_text(name));
        return;
    }
    std::printf("Muxer %s [%s]:\n", fmt->name, or_empty(fmt->long_name));
    if ( fmt->extensions )
        std::printf("    Common extensions: %s.\n", fmt->extensions);
    if ( fmt->mime_type )
        std::printf("    Mime type: %s.\n", fmt->mime_type);
    struct Default
    {
        AVCodecID id;
        const char* label;
    } defaults[] = {{fmt->video_codec, "video"},
                    {fmt->audio_codec, "audio"},
                    {fmt->subtitle_codec, "subtitle"}};
    // A muxer without a default of some kind holds AV_CODEC_ID_NONE there, which has no
    // descriptor, so that kind gets no line.
    for ( const Default& d : defaults )
        if ( const AVCodecDescriptor* desc = avcodec_descriptor_get(d.id) )
            std::printf("    Default %s codec: %s.\n", d.label, desc->name);
    if ( fmt->priv_class )
        print_class_options(fmt->priv_class, AV_OPT_FLAG_ENCODING_PARAM);
}

void show_protocol_help(const char* name)
{
    if ( !name )
    {
        av_log(nullptr, AV_LOG_ERROR, "No protocol name specified.\n");
        return;
    }
    const AVClass* klass = avio_protocol_get_class(name);
    if ( !klass )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown protocol '%s'.\n", name);
        return;
    }
    print_class_options(klass, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
}

void print_filter_pads(const AVFilter* f, bool outputs)
{
    const AVFilterPad* pads = outputs ? f->outputs : f->inputs;
    unsigned count = avfilter_filter_pad_count(f, outputs ? 1 : 0);
    std::printf("    %s:\n", outputs ? "Outputs" : "Inputs");
    for ( unsigned i = 0; i < count; i++ )
    {
        const char* type =
            av_get_media_type_string(avfilter_pad_get_type(pads, static_cast<int>(i)));
        std::printf("       #%u: %s (%s)\n", i,
                    or_empty(avfilter_pad_get_name(pads, static_cast<int>(i))), or_null_text(type));
    }
    int dynamic = outputs ? AVFILTER_FLAG_DYNAMIC_OUTPUTS : AVFILTER_FLAG_DYNAMIC_INPUTS;
    // The dynamic flag is tested first because such a filter may have no fixed pads. With a count
    // of 0 and no flag, missing inputs make the filter a source and missing outputs make it a
    // sink.
    if ( f->flags & dynamic )
        std::printf("        dynamic (depending on the options)\n");
    else if ( !count )
        std::printf("        none (%s filter)\n", outputs ? "sink" : "source");
}

void show_filter_help(const char* name)
{
    if ( !name )
    {
        av_log(nullptr, AV_LOG_ERROR, "No filter name specified.\n");
        return;
    }
    const AVFilter* f = avfilter_get_by_name(name);
    if ( !f )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown filter '%s'.\n", name);
        return;
    }
    std::printf("Filter %s\n", f->name);
    if ( f->description )
        std::printf("  %s\n", f->description);
    if ( f->flags & AVFILTER_FLAG_SLICE_THREADS )
        std::printf("    slice threading supported\n");
    print_filter_pads(f, false);
    print_filter_pads(f, true);
    if ( f->priv_class )
        print_class_options(f->priv_class, AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_FILTERING_PARAM |
                                               AV_OPT_FLAG_AUDIO_PARAM);
    if ( f->flags & AVFILTER_FLAG_SUPPORT_TIMELINE )
        std::printf("This filter has support for timeline through the 'enable' option.\n");
}

void show_bsf_help(const char* name)
{
    if ( !name )
    {
        av_log(nullptr, AV_LOG_ERROR, "No bitstream filter name specified.\n");
        return;
    }
    const AVBitStreamFilter* bsf = av_bsf_get_by_name(name);
    if ( !bsf )
    {
        av_log(nullptr, AV_LOG_ERROR, "Unknown bit stream filter '%s'.\n", name);
        return;
    }
    std::printf("Bit stream filter %s\n", bsf->name);
    // A null list means the filter is not tied to particular codecs, so no line is printed.
    // Otherwise AV_CODEC_ID_NONE ends the list, which has no count.
    if ( bsf->codec_ids )
    {
        std::printf("    Supported codecs:");
        for ( const AVCodecID* id = bsf->codec_ids; *id != AV_CODEC_ID_NONE; id++ )
        {
            const AVCodecDescriptor* desc = avcodec_descriptor_get(*id);
            std::printf(" %s", desc ? desc->name : "unknown");
        }
        std::printf("\n");
    }
    if ( bsf->priv_class )
        print_class_options(bsf->priv_class, AV_OPT_FLAG_BSF_PARAM);
}

} // namespace

// ---- public ----------------------------------------------------------------------------

int show_help_dispatch(void*, const char*, const char* argument)
{
    // Set before a topic runs because av_opt_show2 writes the option tables through av_log, while
    // the rest of the help uses printf.
    use_help_log_callback();
    // A private copy is needed because the split below overwrites the '=' with a terminator. A
    // null argument becomes an empty topic and reaches the general help.
    char* topic = av_strdup(argument ? argument : "");
    if ( !topic )
        return AVERROR(ENOMEM);
    // encoder=libx264 gives the topic "encoder" and the parameter "libx264". Without '=' the
    // parameter stays null, while "encoder=" gives an empty string, which the printers look up as
    // a name. Only the first '=' splits, so "filter=a=b" passes on "a=b".
    char* parameter = std::strchr(topic, '=');
    if ( parameter )
        *parameter++ = '\0';
    const ProgramInfo& info = program_info();
    if ( !*topic )
    {
        if ( info.show_help )
            info.show_help(topic, nullptr);
    }
    else if ( !std::strcmp(topic, "decoder") )
    {
        show_codec_help(parameter, false);
    }
    else if ( !std::strcmp(topic, "encoder") )
    {
        show_codec_help(parameter, true);
    }
    else if ( !std::strcmp(topic, "demuxer") )
    {
        show_demuxer_help(parameter);
    }
    else if ( !std::strcmp(topic, "muxer") )
    {
        show_muxer_help(parameter);
    }
    else if ( !std::strcmp(topic, "protocol") )
    {
        show_protocol_help(parameter);
    }
    else if ( !std::strcmp(topic, "filter") )
    {
        show_filter_help(parameter);
    }
    else if ( !std::strcmp(topic, "bsf") )
    {
        show_bsf_help(parameter);
    }
    else if ( info.show_help )
    {
        // A topic not matched above belongs to the program, which receives both parts. Without a
        // show_help callback nothing is printed.
        info.show_help(topic, parameter);
    }
    // parameter points into the same block, so the copy is freed only after the topic has run, and
    // a show_help callback must not keep either pointer.
    av_free(topic);
    std::fflush(stdout);
    return 0;
}

// Lists the rows that have every bit of required and no bit of refused, up to the row whose name
// is null. Passing 0 for either one switches that test off.
void print_option_section(const OptionEntry* table, const char* header, uint32_t required,
                          uint32_t refused)
{
    bool first = true;
    for ( const OptionEntry* row = table; row->name; row++ )
    {
        if ( (row->flags & required) != required || (row->flags & refused) )
            continue;
        // The header waits for the first matching row, so a section without rows shows no title.
        if ( first )
        {
            std::printf("%s\n", header);
            first = false;
        }
        // The option column is limited to 127 characters.
        std::string text = row->name;
        // OPT_PER_STREAM wins when a row has both bits. A row named x with the per-stream suffix
        // and the argument name codec comes to 1 + 16 + 8 = 25 characters. The 17 in the format
        // below is a minimum width, so such text pushes its help to the right and is not cut.
        if ( row->flags & OPT_PER_STREAM )
            text += "[:<stream_spec>]";
        else if ( row->flags & OPT_SPECIFIER )
            text += "[:<spec>]";
        if ( row->argument_name )
            text += std::string(" <") + row->argument_name + ">";
        if ( text.size() > 127 )
            text.resize(127);
        std::printf("-%-17s  %s\n", text.c_str(), or_empty(row->help_text));
    }
    std::printf("\n");
}

void print_class_options(const AVClass* klass, int flags)
{
    if ( klass->option )
    {
        // av_opt_show2 expects an object whose first member is its AVClass pointer. The address of
        // klass has that shape, so options can be listed without creating a codec, muxer or
        // filter.
        av_opt_show2(&klass, nullptr, flags, 0);
        std::printf("\n");
    }
    // Runs even when the class has no options of its own, since its children may have some. The
    // flags are passed on unchanged, so nested classes are filtered in the same way.
    void* iter = nullptr;
    while ( const AVClass* child = av_opt_child_class_iterate(klass, &iter) )
        print_class_options(child, flags);
}

} // namespace cli_common
