/*
 * Writes probe results as nested sections of key/value entries, in an output format picked from a
 * table of OutputWriter callbacks. A Writer is created by open_writer_context and released by
 * close_writer_context; between the two, open_section and close_section must pair up around the
 * print calls. Entry helpers turn timestamps, durations, quantities, byte dumps and matrices into
 * text, drop what the settings or the section's selection exclude, then call the format's print
 * callback. The format sends its output back through writer_w8, writer_put_str and writer_printf,
 * which reach either an AVIO file or standard output. The nesting level and the per-level item
 * counts in the Writer are shared by all of these steps.
 */
#include "mediatools/sondar/writer.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/hash.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "mediatools/sondar/settings.h"

namespace sondar {
namespace {

// libavutil calls this to label log lines, so messages logged on a Writer carry the name of the
// chosen format. It needs the writer field set.
const char* writer_item_name(void* ctx)
{
    return static_cast<Writer*>(ctx)->writer->name;
}

// Exposes the format's private data as the single child of a Writer, which is how
// AV_OPT_SEARCH_CHILDREN reaches format-specific options. A format without a priv_class has no
// class pointer at the start of priv, so its data must not be handed out as an options object.
void* writer_child_next(void* obj, void* prev)
{
    Writer* w = static_cast<Writer*>(obj);
    if ( !prev && w->writer && w->writer->priv_class && w->priv )
        return w->priv;
    return nullptr;
}

// Walks the classes of all formats without needing a live Writer. The opaque iterator holds the
// next table index: after a match at index 2 it stores 3. At the end it stays on the null
// terminator, so further calls keep returning null.
const AVClass* writer_child_class_iterate(void** iter)
{
    const OutputWriter* const* writers = output_writers();
    uintptr_t i = reinterpret_cast<uintptr_t>(*iter);
    for ( ; writers[i]; ++i )
    {
        if ( writers[i]->priv_class )
        {
            *iter = reinterpret_cast<void*>(i + 1);
            return writers[i]->priv_class;
        }
    }
    *iter = reinterpret_cast<void*>(i);
    return nullptr;
}

#define OFFSET(x) static_cast<int>(offsetof(Writer, x))
// Long and short names share one field, so setting either changes the same value. Defaults are
// applied in table order, which leaves the default of the later entry in a shared field. The
// shared unit "sv" ties the named constants to the integer options, so "sv=ignore" resolves to
// STRING_VALIDATION_IGNORE.
const AVOption writer_options[] = {
    {.name = "string_validation",
     .help = "set string validation mode",
     .offset = OFFSET(string_validation),
     .type = AV_OPT_TYPE_INT,
     .default_val = {.i64 = STRING_VALIDATION_REPLACE},
     .min = 0,
     .max = 2,
     .flags = 0,
     .unit = "sv"},
    {.name = "sv",
     .help = "set string validation mode",
     .offset = OFFSET(string_validation),
     .type = AV_OPT_TYPE_INT,
     .default_val = {.i64 = STRING_VALIDATION_REPLACE},
     .min = 0,
     .max = 2,
     .flags = 0,
     .unit = "sv"},
    {.name = "ignore",
     .help = nullptr,
     .offset = 0,
     .type = AV_OPT_TYPE_CONST,
     .default_val = {.i64 = STRING_VALIDATION_IGNORE},
     .min = 0,
     .max = 0,
     .flags = 0,
     .unit = "sv"},
    {.name = "replace",
     .help = nullptr,
     .offset = 0,
     .type = AV_OPT_TYPE_CONST,
     .default_val = {.i64 = STRING_VALIDATION_REPLACE},
     .min = 0,
     .max = 0,
     .flags = 0,
     .unit = "sv"},
    {.name = "fail",
     .help = nullptr,
     .offset = 0,
     .type = AV_OPT_TYPE_CONST,
     .default_val = {.i64 = STRING_VALIDATION_FAIL},
     .min = 0,
     .max = 0,
     .flags = 0,
     .unit = "sv"},
    {.name = "string_validation_replacement",
     .help = "set string validation replacement string",
     .offset = OFFSET(string_validation_replacement),
     .type = AV_OPT_TYPE_STRING,
     .default_val = {.str = ""},
     .min = 0,
     .max = 0,
     .flags = 0,
     .unit = nullptr},
    {.name = "svr",
     .help = "set string validation replacement string",
     .offset = OFFSET(string_validation_replacement),
     .type = AV_OPT_TYPE_STRING,
     .default_val = {.str = "\xEF\xBF\xBD"},
     .min = 0,
     .max = 0,
     .flags = 0,
     .unit = nullptr},
    {.name = nullptr,
     .help = nullptr,
     .offset = 0,
     .type = AV_OPT_TYPE_FLAGS,
     .default_val = {.i64 = 0},
     .min = 0,
     .max = 0,
     .flags = 0,
     .unit = nullptr},
};
#undef OFFSET

// Lets libavutil treat a Writer as both a log context and an options object. The context's class
// pointer must refer to this before any av_opt or av_log call on it.
const AVClass writer_class = {
    .class_name = "Writer",
    .item_name = writer_item_name,
    .option = writer_options,
    .version = LIBAVUTIL_VERSION_INT,
    .log_level_offset_offset = 0,
    .parent_log_context_offset = 0,
    .category = AV_CLASS_CATEGORY_NA,
    .get_category = nullptr,
    .query_ranges = nullptr,
    .child_next = writer_child_next,
    .child_class_iterate = writer_child_class_iterate,
};

// The avio_put and stdout_put functions form two interchangeable sets with the same signatures.
// open_writer_context installs one whole set, so formats need not know where their output goes.
void avio_put_byte(Writer* w, int c)
{
    avio_w8(w->output, c);
}
void avio_put_string(Writer* w, const char* s)
{
    avio_write(w->output, reinterpret_cast<const unsigned char*>(s), static_cast<int>(strlen(s)));
}
void avio_put_printf(Writer* w, const char* fmt, va_list args)
{
    avio_vprintf(w->output, fmt, args);
}
// The Writer argument is ignored here but keeps the signature equal to the AVIO variant.
// close_writer_context also compares against this function's address to detect standard output.
void stdout_put_byte(Writer*, int c)
{
    std::putchar(c);
}
void stdout_put_string(Writer*, const char* s)
{
    std::fputs(s, stdout);
}
void stdout_put_printf(Writer*, const char* fmt, va_list args)
{
    std::vprintf(fmt, args);
}

// Checks that the replacement text is UTF-8 itself.
int check_replacement(Writer* w)
{
    const char* replacement = w->string_validation_replacement;
    // A null replacement counts as valid; validate_utf8_string handles that case on its own.
    if ( !replacement )
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(replacement);
    const uint8_t* end = p + strlen(replacement);
    while ( p < end )
    {
        const uint8_t* p0 = p;
        int32_t code;
        // The decoder moves p forward even when it fails, so the bytes from p0 up to p are exactly
        // the rejected sequence printed below.
        if ( av_utf8_decode(&code, &p, end, 0) < 0 )
        {
            AVBPrint bytes;
            av_bprint_init(&bytes, 0, AV_BPRINT_SIZE_AUTOMATIC);
            av_bprintf(&bytes, "0X");
            for ( const uint8_t* q = p0; q < p; ++q )
                av_bprintf(&bytes, "%02X", *q);
            av_log(w, AV_LOG_ERROR,
                   "Invalid UTF8 sequence %s found in string validation replace '%s'\n", bytes.str,
                   replacement);
            av_bprint_finalize(&bytes, nullptr);
            return AVERROR_INVALIDDATA;
        }
    }
    return 0;
}

// Parses "key=value:key=value" text and applies each pair to the Writer or to its format's private
// options. For example "sv=fail:compact=1" sets string_validation here and looks for compact in
// the child too. The first failing pair stops the loop, leaving earlier pairs applied.
int apply_writer_arguments(Writer* w, const char* args)
{
    AVDictionary* opts = nullptr;
    int ret = av_dict_parse_string(&opts, args, "=", ":", 0);
    if ( ret < 0 )
    {
        av_log(w, AV_LOG_ERROR, "Failed to parse option string '%s' provided to writer context\n",
               args);
        // Pairs parsed before the error may already be in the dictionary, so it is freed on this
        // path as well.
        av_dict_free(&opts);
        return ret;
    }
    const AVDictionaryEntry* e = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, which makes this the usual way
    // to walk a dictionary.
    while ( (e = av_dict_get(opts, "", e, AV_DICT_IGNORE_SUFFIX)) )
    {
        ret = av_opt_set(w, e->key, e->value, AV_OPT_SEARCH_CHILDREN);
        if ( ret < 0 )
        {
            av_log(w, AV_LOG_ERROR,
                   "Failed to set option '%s' with value '%s' provided to writer context\n", e->key,
                   e->value);
            break;
        }
    }
    // The log message above reads e->key and e->value, so the dictionary can only be freed after
    // the loop.
    av_dict_free(&opts);
    return ret < 0 ? ret : 0;
}

// Tells whether the current section wants this key. Callers must check that the level is below
// kMaxLevels first, because it indexes the section array. With flags 0 the whole key must match,
// but letter case is ignored.
bool entry_selected(const Writer* w, const char* key)
{
    const ProbeSection* s = w->section[w->level];
    return s->show_all_entries || av_dict_get(s->entries_to_show, key, nullptr, 0);
}

// Where a string entry may appear at all, given the optional-fields setting.
bool strings_allowed(const Writer*)
{
    // The NEVER setting drops every string entry, not just the optional ones, while integers from
    // print_int_entry are still printed.
    return g_settings.show_optional_fields != SHOW_OPTIONAL_FIELDS_NEVER;
}

// Decides about placeholder values such as "N/A". NEVER rejects them, AUTO leaves the choice to
// the format's WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS flag, and any other setting accepts them.
bool optional_allowed(const Writer* w)
{
    if ( g_settings.show_optional_fields == SHOW_OPTIONAL_FIELDS_NEVER )
        return false;
    if ( g_settings.show_optional_fields == SHOW_OPTIONAL_FIELDS_AUTO &&
         !(w->writer->flags & WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS) )
        return false;
    return true;
}

void emit_string(Writer* w, const char* key, const char* value)
{
    if ( !entry_selected(w, key) )
        return;
    w->writer->print_string(w, key, value);
    // Counted after printing, so the format's callback sees how many items came before this one,
    // which is 0 for the first. Filtered entries do not count.
    w->nb_item[w->level]++;
}

struct UnitPrefix
{
    double binary;
    double decimal;
    const char* binary_name;
    const char* decimal_name;
};

// The index is the number of steps of 1000 or 1024, so the order of rows matters: the callers
// compute it from a logarithm.
const UnitPrefix kPrefixes[] = {
    {1.0, 1.0, "", ""},
    {1.024e3, 1e3, "Ki", "K"},
    {1.048576e6, 1e6, "Mi", "M"},
    {1.073741824e9, 1e9, "Gi", "G"},
    {1.099511627776e12, 1e12, "Ti", "T"},
    {1.125899906842624e15, 1e15, "Pi", "P"},
};

// Keeps the index inside kPrefixes. A value of 9e18 gives 18 / 3 = 6, is held at 5, and prints as
// 9000 with the "P" prefix.
int clamp_prefix_index(int index)
{
    return index < 0 ? 0 : index > 5 ? 5 : index;
}

// Appends to text already in buf, which must be a buffer of 128 bytes. The space appears only if a
// prefix or unit follows it: "44.100000" with prefix "K" becomes "44.100000 KHz", or "44.100000 K"
// when units are hidden.
void append_unit(char* buf, const char* prefix, const char* unit)
{
    size_t len = strlen(buf);
    const char* space = (g_settings.show_value_unit || *prefix) ? " " : "";
    snprintf(buf + len, 128 - len, "%s%s%s", space, prefix, g_settings.show_value_unit ? unit : "");
}

} // namespace

void writer_w8(Writer* w, int c)
{
    w->put_byte(w, c);
}
void writer_put_str(Writer* w, const char* s)
{
    w->put_string(w, s);
}
void writer_printf(Writer* w, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    w->put_printf(w, fmt, args);
    va_end(args);
}

// The list ends with a null pointer, which both the name lookup and the class iteration rely on to
// stop. A new format must be added before it.
const OutputWriter* const* output_writers()
{
    static const OutputWriter* const writers[] = {&default_writer, &compact_writer, &csv_writer,
                                                  &flat_writer,    &ini_writer,     &json_writer,
                                                  &xml_writer,     nullptr};
    return writers;
}

// Compares names exactly, including case, and returns null when nothing matches.
const OutputWriter* find_output_writer(const char* name)
{
    for ( const OutputWriter* const* w = output_writers(); *w; ++w )
        if ( !strcmp((*w)->name, name) )
            return *w;
    return nullptr;
}

// Builds a Writer in steps and sets *out only on full success; on failure *out is null and
// everything acquired so far is released. A null output_name selects standard output, and null
// args keeps the defaults.
int open_writer_context(Writer** out, const OutputWriter* writer, const char* args,
                        const char* output_name)
{
    *out = nullptr;
    // Zeroed memory lets close_writer_context run after a failure at a later step, since pointers
    // not yet set are null.
    Writer* w = static_cast<Writer*>(av_mallocz(sizeof(Writer)));
    if ( !w )
        return AVERROR(ENOMEM);
    // The buffers must be initialised before the first path that calls close_writer_context,
    // because closing finalizes all of them.
    for ( AVBPrint& buf : w->section_pbuf )
        av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    w->writer = writer;
    w->priv = av_mallocz(writer->priv_size);
    if ( !w->priv )
    {
        close_writer_context(&w);
        return AVERROR(ENOMEM);
    }
    w->av_class = &writer_class;
    w->sections = probe_sections();
    w->nb_sections = PROBE_SECTION_COUNT;
    // open_section increments before use, so the first section lands on level 0.
    w->level = -1;
    av_opt_set_defaults(w);
    // AVOptions expects the class pointer as the first field of an object, so it is written at the
    // start of priv before the defaults are set. This must also precede the arguments, which would
    // otherwise be overwritten by the defaults.
    if ( writer->priv_class )
    {
        *static_cast<const AVClass**>(w->priv) = writer->priv_class;
        av_opt_set_defaults(w->priv);
    }

    int ret = 0;
    if ( args && (ret = apply_writer_arguments(w, args)) < 0 )
    {
        close_writer_context(&w);
        return ret;
    }
    // Runs after the arguments so that it checks the final replacement text, and before the output
    // is opened so that bad options do not touch the output file.
    if ( (ret = check_replacement(w)) < 0 )
    {
        close_writer_context(&w);
        return ret;
    }
    if ( output_name )
    {
        ret = avio_open(&w->output, output_name, AVIO_FLAG_WRITE);
        if ( ret < 0 )
        {
            char text[64];
            av_strerror(ret, text, sizeof(text));
            av_log(w, AV_LOG_ERROR, "Failed to open output '%s' with error: %s\n", output_name,
                   text);
            close_writer_context(&w);
            return ret;
        }
        w->put_byte = avio_put_byte;
        w->put_string = avio_put_string;
        w->put_printf = avio_put_printf;
    }
    else
    {
        w->put_byte = stdout_put_byte;
        w->put_string = stdout_put_string;
        w->put_printf = stdout_put_printf;
    }
    // The format's init comes last, when options are final and the output functions are already
    // usable.
    if ( writer->init && (ret = writer->init(w)) < 0 )
    {
        close_writer_context(&w);
        return ret;
    }
    *out = w;
    return 0;
}

// Releases the Writer, sets the caller's pointer to null and reports whether the output was fully
// written. A null pointer, or a pointer to null, gives -1. The format's uninit also runs when
// open_writer_context fails before or inside init.
int close_writer_context(Writer** wp)
{
    Writer* w = wp ? *wp : nullptr;
    if ( !w )
        return -1;
    // The format is shut down first, while its private data, section buffers and output still
    // exist.
    if ( w->writer->uninit )
        w->writer->uninit(w);
    for ( AVBPrint& buf : w->section_pbuf )
        av_bprint_finalize(&buf, nullptr);
    // Strings owned by private options must be freed through the class before the block holding
    // them goes away.
    if ( w->writer->priv_class && w->priv )
        av_opt_free(w->priv);
    av_freep(&w->priv);
    av_opt_free(w);
    int ret = 0;
    if ( w->output )
    {
        // Flushing pushes buffered bytes out so that a late write failure shows up in the error
        // field. That error takes priority over one from closing.
        avio_flush(w->output);
        if ( w->output->error < 0 )
            ret = w->output->error;
        int close_ret = avio_closep(&w->output);
        if ( ret >= 0 && close_ret < 0 )
            ret = close_ret;
    }
    else if ( w->put_byte == stdout_put_byte )
    {
        // A full disk or a closed pipe on standard output must not pass as success.
        if ( std::fflush(stdout) != 0 || std::ferror(stdout) )
            ret = AVERROR(EIO);
    }
    av_freep(wp);
    return ret;
}

// Enters a section one level deeper, resets its item count and calls the format's header callback,
// if there is one. section_id is used as an index into the section table.
void open_section(Writer* w, const void* data, int section_id)
{
    int level = ++w->level;
    // The level stays raised even past the limit, so the matching close_section can lower it again
    // and nesting stays balanced.
    if ( level >= kMaxLevels )
        return; // deeper than the tree allows; nothing is printed there
    w->nb_item[level] = 0;
    w->section[level] = &w->sections[section_id];
    if ( section_id == PROBE_SECTION_PACKETS_AND_FRAMES )
    {
        w->nb_section_packet = w->nb_section_frame = w->nb_section_packet_frame = 0;
    }
    else if ( level > 0 && w->section[level - 1]->id == PROBE_SECTION_PACKETS_AND_FRAMES )
    {
        // Gives the header callback the position of this child among those of its own type. For
        // packet, packet, frame the values are 0, 1, 0. Any child that is not a packet uses the
        // frame counter.
        w->nb_section_packet_frame =
            section_id == PROBE_SECTION_PACKET ? w->nb_section_packet : w->nb_section_frame;
    }
    if ( w->writer->print_section_header )
        w->writer->print_section_header(w, data);
}

// Leaves the current section and counts it as one item of its parent. It must follow a matching
// open_section, since it indexes the arrays with the current level.
void close_section(Writer* w)
{
    int level = w->level;
    if ( level >= kMaxLevels )
    {
        w->level--;
        return;
    }
    if ( level > 0 )
    {
        w->nb_item[level - 1]++;
        if ( w->section[level - 1]->id == PROBE_SECTION_PACKETS_AND_FRAMES )
        {
            if ( w->section[level]->id == PROBE_SECTION_PACKET )
                w->nb_section_packet++;
            else
                w->nb_section_frame++;
        }
    }
    if ( w->writer->print_section_footer )
        w->writer->print_section_footer(w);
    // Lowered last, because the footer callback still needs the level of the section being closed.
    w->level--;
}

// Prints an integer if its key is selected. Like the other entry functions it needs an open
// section, and it prints nothing at levels beyond kMaxLevels.
void print_int_entry(Writer* w, const char* key, int64_t value)
{
    if ( w->level >= kMaxLevels || !entry_selected(w, key) )
        return;
    w->writer->print_integer(w, key, value);
    w->nb_item[w->level]++;
}

void print_string_entry(Writer* w, const char* key, const char* value)
{
    if ( w->level >= kMaxLevels || !strings_allowed(w) )
        return;
    emit_string(w, key, value);
}

void print_optional_string_entry(Writer* w, const char* key, const char* value)
{
    if ( w->level >= kMaxLevels || !optional_allowed(w) )
        return;
    emit_string(w, key, value);
}

// Prints a string from outside sources, such as a tag, after passing key and value through
// validate_utf8_string. A filtered entry returns 0 without being validated; any validation failure
// becomes AVERROR_INVALIDDATA.
int print_validated_string_entry(Writer* w, const char* key, const char* value)
{
    if ( w->level >= kMaxLevels || !strings_allowed(w) || !entry_selected(w, key) )
        return 0;
    char* key1 = nullptr;
    char* value1 = nullptr;
    int ret = validate_utf8_string(w, &key1, key);
    if ( ret >= 0 )
        ret = validate_utf8_string(w, &value1, value);
    if ( ret < 0 )
    {
        const ProbeSection* s = w->section[w->level];
        av_log(w, AV_LOG_ERROR, "Invalid key=value string combination %s=%s in section %s\n", key,
               value, section_unique_name(*s));
        ret = AVERROR_INVALIDDATA;
    }
    else
    {
        w->writer->print_string(w, key1, value1);
    }
    // Both are freed on every path; a pointer left null by a failed validation is fine for
    // av_free.
    av_free(key1);
    av_free(value1);
    w->nb_item[w->level]++;
    return ret;
}

// Prints the fraction as given, without reducing it: 16 and 9 with ':' give "16:9". Two ints and a
// separator fit easily in 64 bytes.
void print_rational_entry(Writer* w, const char* key, AVRational q, char sep)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%d%c%d", q.num, sep, q.den);
    print_string_entry(w, key, buf);
}

// A missing timestamp becomes an optional "N/A" string, so it can vanish depending on the
// settings, whereas a real one goes out as an integer.
void print_ts_entry(Writer* w, const char* key, int64_t ts)
{
    if ( ts == AV_NOPTS_VALUE )
        print_optional_string_entry(w, key, "N/A");
    else
        print_int_entry(w, key, ts);
}

void print_time_entry(Writer* w, const char* key, int64_t ts, AVRational time_base)
{
    if ( ts == AV_NOPTS_VALUE )
    {
        print_optional_string_entry(w, key, "N/A");
        return;
    }
    char buf[128];
    // Multiplying by the time base gives seconds: 90000 ticks at 1/90000 is 1.0.
    format_seconds_value(buf, static_cast<double>(ts) * av_q2d(time_base));
    print_string_entry(w, key, buf);
}

// Treats a duration of 0 as unknown and prints "N/A"; AV_NOPTS_VALUE gets the same result through
// print_ts_entry.
void print_duration_ts_entry(Writer* w, const char* key, int64_t ts)
{
    if ( ts == 0 )
        print_optional_string_entry(w, key, "N/A");
    else
        print_ts_entry(w, key, ts);
}

void print_duration_time_entry(Writer* w, const char* key, int64_t ts, AVRational time_base)
{
    if ( ts == 0 )
        print_optional_string_entry(w, key, "N/A");
    else
        print_time_entry(w, key, ts, time_base);
}

void print_unit_value_entry(Writer* w, const char* key, int64_t value, const char* unit)
{
    char buf[128];
    print_string_entry(w, key, format_unit_value(buf, value, unit));
}

// Writes seconds into buf, which must hold 128 bytes, and returns buf. The sexagesimal form
// carries no unit: 3725.5 gives 62 whole minutes, hence 1 hour and 2 minutes, with 3725.5 - 3720 =
// 5.5 seconds, printed as "1:02:05.500000".
const char* format_seconds_value(char* buf, double seconds)
{
    if ( g_settings.use_value_sexagesimal_format )
    {
        int total = static_cast<int>(seconds);
        int minutes = total / 60;
        int hours = minutes / 60;
        snprintf(buf, 128, "%d:%02d:%09.6f", hours, minutes % 60, seconds - 60.0 * minutes);
        return buf;
    }
    const char* prefix = "";
    if ( g_settings.use_value_prefix && seconds > 1 )
    {
        // The logarithm is cut to a whole number before dividing by 3: 1500 gives 3, then index 1,
        // and the value becomes 1.5 with "K". Values of 1 or less skip this.
        int index = clamp_prefix_index(static_cast<int>(std::log10(seconds)) / 3);
        seconds /= kPrefixes[index].decimal;
        prefix = kPrefixes[index].decimal_name;
    }
    snprintf(buf, 128, "%f", seconds);
    append_unit(buf, prefix, "s");
    return buf;
}

const char* format_unit_value(char* buf, int64_t value, const char* unit)
{
    const char* prefix = "";
    double v = static_cast<double>(value);
    if ( g_settings.use_value_prefix && v > 1 )
    {
        int index;
        double divisor;
        if ( !strcmp(unit, "byte") && g_settings.use_byte_value_binary_prefix )
        {
            index = clamp_prefix_index(static_cast<int>(std::log2(v)) / 10);
            divisor = kPrefixes[index].binary;
            prefix = kPrefixes[index].binary_name;
        }
        else
        {
            index = clamp_prefix_index(static_cast<int>(std::log10(v)) / 3);
            divisor = kPrefixes[index].decimal;
            prefix = kPrefixes[index].decimal_name;
        }
        double q = v / divisor;
        // A whole quotient is printed without decimals, so 2048 bytes show as "2 Ki" rather than
        // "2.000000 Ki".
        if ( static_cast<double>(static_cast<long long>(q)) == q )
            snprintf(buf, 128, "%lld", static_cast<long long>(q));
        else
            snprintf(buf, 128, "%f", q);
    }
    else
    {
        // Prints from the integer rather than the double, which could not hold every 64-bit value
        // exactly.
        snprintf(buf, 128, "%lld", static_cast<long long>(value));
    }
    append_unit(buf, prefix, unit);
    return buf;
}

// Copies text into a new string, treating bad UTF-8 as string_validation demands; the caller frees
// *out with av_free. With replacement "?", the bytes 'a', 0xFF, 'b' become "a?b" in replace mode,
// stay unchanged in ignore mode, and give AVERROR_INVALIDDATA with a null *out in fail mode.
int validate_utf8_string(Writer* w, char** out, const char* text)
{
    AVBPrint dst;
    av_bprint_init(&dst, 0, AV_BPRINT_SIZE_UNLIMITED);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + strlen(text);
    int invalid_count = 0;
    int ret = 0;
    while ( p < end )
    {
        const uint8_t* p0 = p;
        int32_t code;
        // The flags come from the context, so this check can be stricter than the one in
        // check_replacement, which passes 0.
        if ( av_utf8_decode(&code, &p, end, w->string_validation_utf8_flags) >= 0 )
        {
            av_bprint_append_data(&dst, reinterpret_cast<const char*>(p0),
                                  static_cast<unsigned>(p - p0));
            continue;
        }
        AVBPrint bytes;
        av_bprint_init(&bytes, 0, AV_BPRINT_SIZE_AUTOMATIC);
        av_bprintf(&bytes, "0X");
        for ( const uint8_t* q = p0; q < p; ++q )
            av_bprintf(&bytes, "%02X", *q);
        av_log(w, AV_LOG_DEBUG, "Invalid UTF-8 sequence %s found in string '%s'\n", bytes.str,
               text);
        av_bprint_finalize(&bytes, nullptr);
        invalid_count++;
        if ( w->string_validation == STRING_VALIDATION_FAIL )
        {
            av_log(w, AV_LOG_ERROR, "Invalid UTF-8 sequence found in string '%s'\n", text);
            ret = AVERROR_INVALIDDATA;
            break;
        }
        if ( w->string_validation == STRING_VALIDATION_REPLACE )
            av_bprintf(&dst, "%s",
                       w->string_validation_replacement ? w->string_validation_replacement : "");
        else
            av_bprint_append_data(&dst, reinterpret_cast<const char*>(p0),
                                  static_cast<unsigned>(p - p0));
    }
    if ( ret >= 0 && invalid_count && w->string_validation == STRING_VALIDATION_REPLACE )
        av_log(w, AV_LOG_WARNING,
               "%d invalid UTF-8 sequence(s) found in string '%s', replaced with '%s'\n",
               invalid_count, text, w->string_validation_replacement);
    if ( ret < 0 )
    {
        av_bprint_finalize(&dst, nullptr);
        *out = nullptr;
    }
    else if ( av_bprint_finalize(&dst, out) < 0 )
    {
        ret = AVERROR(ENOMEM);
    }
    return ret;
}

// Appends src with each undecodable sequence replaced by a fixed text, regardless of the
// string_validation options, and never reports an error. With xml_chars set, control codes that
// XML forbids are replaced too.
void append_well_formed_utf8(AVBPrint* dst, const char* src, bool xml_chars)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
    const uint8_t* end = p + strlen(src);
    unsigned flags = xml_chars ? AV_UTF8_FLAG_EXCLUDE_XML_INVALID_CONTROL_CODES : 0;
    while ( p < end )
    {
        const uint8_t* p0 = p;
        int32_t code;
        if ( av_utf8_decode(&code, &p, end, flags) >= 0 )
            av_bprint_append_data(dst, reinterpret_cast<const char*>(p0),
                                  static_cast<unsigned>(p - p0));
        else
            av_bprintf(dst, "\xEF\xBF\xBD");
    }
}

void append_backslash_escaped(AVBPrint* dst, const char* src, const char* prefixed,
                              const char* control_prefix)
{
    // Bytes are read as unsigned so that those of 128 and up do not look like control codes;
    // multi-byte UTF-8 therefore passes through intact.
    for ( const unsigned char* p = reinterpret_cast<const unsigned char*>(src); *p; ++p )
    {
        const char* named = nullptr;
        switch ( *p )
        {
            case '\b':
                named = "\\b";
                break;
            case '\f':
                named = "\\f";
                break;
            case '\n':
                named = "\\n";
                break;
            case '\r':
                named = "\\r";
                break;
            case '\t':
                named = "\\t";
                break;
            default:
                break;
        }
        // Named escapes are tested first, so a newline becomes \n even if prefixed lists it or a
        // control_prefix is given.
        if ( named )
            av_bprintf(dst, "%s", named);
        else if ( std::strchr(prefixed, *p) )
            av_bprintf(dst, "\\%c", *p);
        else if ( *p < 32 )
            av_bprintf(dst, "%s%02x", control_prefix, *p);
        else
            av_bprint_chars(dst, static_cast<char>(*p), 1);
    }
}

// Builds a hex dump with 16 bytes per line, each line holding offset, hex pairs and printable
// characters, and prints it as one string entry. The leading newline puts the first line below the
// key.
void print_data_dump_entry(Writer* w, const char* key, const uint8_t* data, int size)
{
    AVBPrint bp;
    av_bprint_init(&bp, 0, AV_BPRINT_SIZE_UNLIMITED);
    av_bprintf(&bp, "\n");
    for ( int offset = 0; offset < size; offset += 16 )
    {
        int n = size - offset < 16 ? size - offset : 16;
        av_bprintf(&bp, "%08x: ", offset);
        for ( int i = 0; i < n; ++i )
            av_bprintf(&bp, "%02x%s", data[offset + i], (i & 1) ? " " : "");
        // Pads the hex part to 41 columns so the text column lines up. Hex takes 2 * n digits plus
        // n / 2 spaces: 16 bytes use 40 and need 1 more, 5 bytes use 12 and need 29.
        av_bprint_chars(&bp, ' ', 41 - 2 * n - n / 2);
        for ( int i = 0; i < n; ++i )
        {
            uint8_t c = data[offset + i];
            av_bprint_chars(&bp, c >= 32 && c <= 126 ? static_cast<char>(c) : '.', 1);
        }
        av_bprintf(&bp, "\n");
    }
    print_string_entry(w, key, bp.str);
    av_bprint_finalize(&bp, nullptr);
}

// Prints the data's digest as "name:hex", or nothing when no hash is configured. The context in
// g_settings is shared, so it is initialised again for each entry.
void print_data_hash_entry(Writer* w, const char* key, const uint8_t* data, int size)
{
    AVHashContext* hash = g_settings.hash;
    if ( !hash )
        return;
    char buf[192];
    av_hash_init(hash);
    av_hash_update(hash, data, size);
    snprintf(buf, sizeof(buf), "%s:", av_hash_get_name(hash));
    size_t len = strlen(buf);
    av_hash_final_hex(hash, reinterpret_cast<uint8_t*>(buf + len),
                      static_cast<int>(sizeof(buf) - len));
    print_string_entry(w, key, buf);
}

// Lays the values out in rows, each labelled with its row index in hex. The last row may be short:
// 7 values in 3 columns give rows of 3, 3 and 1. columns must be positive, or the row loop would
// not end for a positive count.
void print_int_matrix_entry(Writer* w, const char* key, const int32_t* values, int count,
                            int columns)
{
    AVBPrint bp;
    av_bprint_init(&bp, 1, AV_BPRINT_SIZE_UNLIMITED);
    av_bprintf(&bp, "\n");
    for ( int row = 0; row * columns < count; ++row )
    {
        av_bprintf(&bp, "%08x: ", row);
        for ( int c = 0; c < columns && row * columns + c < count; ++c )
            av_bprintf(&bp, " %11d", values[row * columns + c]);
        av_bprintf(&bp, "\n");
    }
    print_string_entry(w, key, bp.str);
    av_bprint_finalize(&bp, nullptr);
}

// Prints each flag known to libavformat as 0 or 1, so cleared flags are listed too. Bits without a
// name are skipped.
void print_dispositions_section(Writer* w, int disposition, int section_id)
{
    open_section(w, nullptr, section_id);
    for ( int bit = 0; bit < 32; ++bit )
    {
        const char* name = av_disposition_to_string(1 << bit);
        if ( name )
            print_int_entry(w, name, !!(disposition & (1 << bit)));
    }
    close_section(w);
}

// Prints a dictionary as its own section; a null dictionary produces no section at all. The first
// invalid tag ends the listing and its error is returned.
int print_tags_section(Writer* w, const AVDictionary* tags, int section_id)
{
    if ( !tags )
        return 0;
    int ret = 0;
    open_section(w, nullptr, section_id);
    const AVDictionaryEntry* e = nullptr;
    while ( (e = av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX)) )
    {
        if ( (ret = print_validated_string_entry(w, e->key, e->value)) < 0 )
            break;
    }
    // Also reached after an error, so the section is closed and the level stays balanced.
    close_section(w);
    return ret;
}

// Prints the options an object marks with AV_OPT_FLAG_EXPORT into the section already open. The
// object must start with an AVClass pointer, as av_opt_next requires.
void print_private_options(Writer* w, void* object)
{
    const AVOption* opt = nullptr;
    while ( (opt = av_opt_next(object, opt)) )
    {
        if ( !(opt->flags & AV_OPT_FLAG_EXPORT) )
            continue;
        uint8_t* text = nullptr;
        if ( av_opt_get(object, opt->name, 0, &text) >= 0 && text )
        {
            print_string_entry(w, opt->name, reinterpret_cast<const char*>(text));
        }
        // av_opt_get allocates a new string for each option, so it is released on every pass.
        av_free(text);
    }
}

} // namespace sondar
