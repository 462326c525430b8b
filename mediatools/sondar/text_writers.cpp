// The line-oriented output formats: default, compact, csv, flat and ini.
#include <array>
#include <cstddef>
#include <cstring>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/opt.h>
}

#include "mediatools/sondar/writer.h"
#include "mediatools/sondar/writer_options.h"

namespace sondar {
namespace {

// Such sections only group others, so the writers print no header line for them. A null section
// counts as neither.
bool is_wrapper_or_array(const ProbeSection* s)
{
    return s && (s->flags & (SECTION_FLAG_IS_WRAPPER | SECTION_FLAG_IS_ARRAY));
}

// A separator option must be exactly one character; that character goes to `sep`.
int take_separator(Writer* w, const char* text, char* sep)
{
    // strlen counts bytes, so a character that takes several bytes in UTF-8 is refused as well, as
    // are a null and an empty text.
    if ( !text || strlen(text) != 1 )
    {
        av_log(w, AV_LOG_ERROR,
               "Item separator '%s' specified, but must contain a single character\n",
               text ? text : "");
        return AVERROR(EINVAL);
    }
    *sep = text[0];
    return 0;
}

// Index of the current element inside its parent array.
unsigned element_index(const Writer* w)
{
    // The callers return early for the root section, so a parent exists here.
    const ProbeSection* parent = parent_section(w);
    // Packets and frames are mixed under one parent, where its item count would number them 0, 1,
    // 2, 3. The separate counter numbers each kind by itself, so packet, frame, packet, frame
    // gives 0, 0, 1, 1.
    return parent->id == PROBE_SECTION_PACKETS_AND_FRAMES ? w->nb_section_packet_frame
                                                          : w->nb_item[w->level - 1];
}

// ---- default -------------------------------------------------------------------------------

struct DefaultContext
{
    // Has to stay the first member: libavutil finds the options and the log name through a class
    // pointer at the start of the struct.
    const AVClass* av_class;
    int nokey;
    int noprint_wrappers;
    // Set per level by the header and read by the footer of the same level, so that both agree on
    // whether a bracket line is printed.
    int nested_section[kMaxLevels];
};

#define OFFSET(x) static_cast<int>(offsetof(DefaultContext, x))
// Long and short names point at the same field, so the later one in an option string wins.
const AVOption default_options[] = {
    bool_option("noprint_wrappers", "do not print headers and footers", OFFSET(noprint_wrappers),
                0),
    bool_option("nw", "do not print headers and footers", OFFSET(noprint_wrappers), 0),
    bool_option("nokey", "force no key printing", OFFSET(nokey), 0),
    bool_option("nk", "force no key printing", OFFSET(nokey), 0),
    end_of_options(),
};
#undef OFFSET
const AVClass default_class = writer_private_class("default", default_options);

// At most the first 31 characters, ASCII letters upper-cased.
const char* upcase(char* dst, const char* src)
{
    // dst must have room for 32 bytes: up to 31 characters and the terminator. Returning dst lets
    // the call stand directly among printf arguments.
    size_t i = 0;
    for ( ; src[i] && i < 31; ++i )
        dst[i] = av_toupper(src[i]);
    dst[i] = 0;
    return dst;
}

// Prepares the key prefix for this level and prints the opening bracket line. A section inside an
// ordinary section gets no brackets; its name goes in front of its keys instead, so the
// disposition of a stream gives DISPOSITION:default=1.
void default_header(Writer* w, const void*)
{
    auto* ctx = static_cast<DefaultContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    const ProbeSection* parent = parent_section(w);
    char name[32];
    // Sections at the same level share one buffer, so the prefix of the previous one has to go
    // first.
    av_bprint_clear(&w->section_pbuf[w->level]);
    if ( parent && !is_wrapper_or_array(parent) )
    {
        ctx->nested_section[w->level] = 1;
        // Starting with the parent's prefix makes deeper nesting chain the names. element_name is
        // preferred, which is how tags come out as TAG:.
        av_bprintf(&w->section_pbuf[w->level], "%s%s:", w->section_pbuf[w->level - 1].str,
                   upcase(name, s->element_name ? s->element_name : s->name));
    }
    else
    {
        ctx->nested_section[w->level] = 0;
    }
    if ( ctx->noprint_wrappers || ctx->nested_section[w->level] )
        return;
    if ( !is_wrapper_or_array(s) )
        writer_printf(w, "[%s]\n", upcase(name, s->name));
}

void default_footer(Writer* w)
{
    auto* ctx = static_cast<DefaultContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    char name[32];
    // Mirrors the conditions in default_header; if the two differed, brackets would open without
    // closing or the reverse.
    if ( ctx->noprint_wrappers || ctx->nested_section[w->level] )
        return;
    if ( !is_wrapper_or_array(s) )
        writer_printf(w, "[/%s]\n", upcase(name, s->name));
}

void default_key(Writer* w, const char* key)
{
    auto* ctx = static_cast<DefaultContext*>(w->priv);
    // The section prefix belongs to the key, so nokey removes both and leaves the bare value.
    if ( !ctx->nokey )
        writer_printf(w, "%s%s=", w->section_pbuf[w->level].str, key);
}

void default_integer(Writer* w, const char* key, int64_t value)
{
    default_key(w, key);
    // The cast matches %lld on platforms where int64_t is not long long.
    writer_printf(w, "%lld\n", static_cast<long long>(value));
}

void default_string(Writer* w, const char* key, const char* value)
{
    default_key(w, key);
    writer_printf(w, "%s\n", value);
}

// ---- compact and csv -----------------------------------------------------------------------

struct CompactContext
{
    const AVClass* av_class;
    // Holds the option text; compact_init checks it and copies its single character to item_sep.
    char* item_sep_str;
    char item_sep;
    int nokey;
    int print_section;
    char* escape_mode_str;
    // Returns the text to print, which is either src itself or the contents of dst. The result is
    // therefore valid only while both are alive and dst is unchanged.
    const char* (*escape)(AVBPrint* dst, const char* src, char sep);
    int nested_section[kMaxLevels];
};

const char* escape_none(AVBPrint*, const char* src, char)
{
    return src;
}

// Turns line ends and a few other characters into C escapes and puts a backslash before the
// separator. With | as separator, x|y becomes x\|y; a tab stays as it is.
const char* escape_c(AVBPrint* dst, const char* src, char sep)
{
    for ( const char* p = src; *p; ++p )
    {
        switch ( *p )
        {
            case '\b':
                av_bprintf(dst, "\\b");
                break;
            case '\f':
                av_bprintf(dst, "\\f");
                break;
            case '\n':
                av_bprintf(dst, "\\n");
                break;
            case '\r':
                av_bprintf(dst, "\\r");
                break;
            case '\\':
                av_bprintf(dst, "\\\\");
                break;
            default:
                if ( *p == sep )
                    av_bprint_chars(dst, '\\', 1);
                av_bprint_chars(dst, *p, 1);
        }
    }
    return dst->str;
}

const char* escape_csv(AVBPrint* dst, const char* src, char sep)
{
    // A field is quoted only when it holds a quote, the separator or a line end. sep is never the
    // null character, which strchr would find in every string, because take_separator demands one
    // real character.
    bool quote = strchr(src, '"') || strchr(src, sep) || strchr(src, '\n') || strchr(src, '\r');
    if ( quote )
        av_bprint_chars(dst, '"', 1);
    for ( const char* p = src; *p; ++p )
    {
        // Doubling needs no check of quote, since any quote in src has already set it. The text
        // say "hi" becomes "say ""hi""".
        if ( *p == '"' )
            av_bprint_chars(dst, '"', 1);
        av_bprint_chars(dst, *p, 1);
    }
    if ( quote )
        av_bprint_chars(dst, '"', 1);
    return dst->str;
}

// compact and csv take the same options; only their defaults differ.
#define OFFSET(x) static_cast<int>(offsetof(CompactContext, x))
constexpr std::array<AVOption, 9> compact_style_options(const char* item_sep, int nokey,
                                                        const char* escape)
{
    // Defaults are applied entry by entry to the same field, so both names of an option must carry
    // the same default or the later one would win.
    return {{
        string_option("item_sep", "set item separator", OFFSET(item_sep_str), item_sep),
        string_option("s", "set item separator", OFFSET(item_sep_str), item_sep),
        bool_option("nokey", "force no key printing", OFFSET(nokey), nokey),
        bool_option("nk", "force no key printing", OFFSET(nokey), nokey),
        string_option("escape", "set escape mode", OFFSET(escape_mode_str), escape),
        string_option("e", "set escape mode", OFFSET(escape_mode_str), escape),
        bool_option("print_section", "print section name", OFFSET(print_section), 1),
        bool_option("p", "print section name", OFFSET(print_section), 1),
        end_of_options(),
    }};
}
#undef OFFSET
// AVClass refers to its option table by pointer, so the arrays must live as long as the classes
// below.
constexpr auto compact_options = compact_style_options("|", 0, "c");
constexpr auto csv_options = compact_style_options(",", 1, "csv");
const AVClass compact_class = writer_private_class("compact", compact_options.data());
const AVClass csv_class = writer_private_class("csv", csv_options.data());

// Runs after the options are set. An error from here makes the opening of the writer fail, so the
// functions below can count on a separator and an escape function.
int compact_init(Writer* w)
{
    auto* ctx = static_cast<CompactContext*>(w->priv);
    if ( int r = take_separator(w, ctx->item_sep_str, &ctx->item_sep); r < 0 )
        return r;
    const char* mode = ctx->escape_mode_str ? ctx->escape_mode_str : "";
    if ( !strcmp(mode, "none") )
    {
        ctx->escape = escape_none;
    }
    else if ( !strcmp(mode, "c") )
    {
        ctx->escape = escape_c;
    }
    else if ( !strcmp(mode, "csv") )
    {
        ctx->escape = escape_csv;
    }
    else
    {
        av_log(w, AV_LOG_ERROR, "Unknown escape mode '%s'\n", mode);
        return AVERROR(EINVAL);
    }
    return 0;
}

// Decides whether a section continues the line of its parent, with a prefix on its keys, or is
// written as a record of its own.
void compact_header(Writer* w, const void* data)
{
    auto* ctx = static_cast<CompactContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    const ProbeSection* parent = parent_section(w);
    AVBPrint* buf = &w->section_pbuf[w->level];
    av_bprint_clear(buf);
    bool has_type = s->flags & SECTION_FLAG_HAS_TYPE;
    // A typed section always nests below a parent, even in an array, which keeps the side data on
    // the frame's line. Others nest only if they are not arrays and their parent is an ordinary
    // section: a stream's disposition nests, a log in the logs array does not.
    if ( parent &&
         (has_type || (!(s->flags & SECTION_FLAG_IS_ARRAY) && !is_wrapper_or_array(parent))) )
    {
        ctx->nested_section[w->level] = 1;
        av_bprintf(buf, "%s%s", w->section_pbuf[w->level - 1].str,
                   s->element_name ? s->element_name : s->name);
        if ( has_type && s->get_type )
        {
            av_bprintf(buf, "/");
            // The type name is reduced to lower-case letters, digits and _, so that it cannot hold
            // a separator: "3x3 displaymatrix" becomes 3x3_displaymatrix. get_type must return a
            // string, as null is not checked.
            for ( const char* p = s->get_type(data); *p; ++p )
            {
                char c = *p;
                if ( c >= 'A' && c <= 'Z' )
                    c = static_cast<char>(c - 'A' + 'a');
                else if ( !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) )
                    c = '_';
                av_bprint_chars(buf, c, 1);
            }
        }
        av_bprintf(buf, ":");
        // Carries on the parent's count. After three entries on the line it starts at 3, so
        // compact_key puts a separator before the first nested key.
        w->nb_item[w->level] = w->nb_item[w->level - 1];
        return;
    }
    ctx->nested_section[w->level] = 0;
    // The keys of a section that does not nest start a new count and get no separator in front of
    // the first one. When the parent's line already holds entries, as with logs after side data,
    // it has to be written here.
    if ( parent && !is_wrapper_or_array(parent) && w->nb_item[w->level - 1] )
        writer_w8(w, ctx->item_sep);
    // The name brings its own separator, so the first key after it adds none.
    if ( ctx->print_section && !is_wrapper_or_array(s) )
        writer_printf(w, "%s%c", s->name, ctx->item_sep);
}

void compact_footer(Writer* w)
{
    auto* ctx = static_cast<CompactContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    // A nested section leaves the line open, because the parent may still print more on it.
    if ( !ctx->nested_section[w->level] && !is_wrapper_or_array(s) )
        writer_put_str(w, "\n");
}

// Keys come from files too (tags): escaped like values, so a separator, quote or line end
// in one cannot break the line.
void compact_key(Writer* w, const char* key)
{
    auto* ctx = static_cast<CompactContext*>(w->priv);
    // Comes before the nokey check, since values without keys still need separating.
    if ( w->nb_item[w->level] )
        writer_w8(w, ctx->item_sep);
    if ( ctx->nokey )
        return;
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    writer_printf(w, "%s%s=", w->section_pbuf[w->level].str, ctx->escape(&buf, key, ctx->item_sep));
    // An unlimited buffer can move to the heap, so each init needs a finalize. It has to wait
    // until the text is written, because the escaped key may lie in this buffer.
    av_bprint_finalize(&buf, nullptr);
}

void compact_integer(Writer* w, const char* key, int64_t value)
{
    compact_key(w, key);
    writer_printf(w, "%lld", static_cast<long long>(value));
}

void compact_string(Writer* w, const char* key, const char* value)
{
    auto* ctx = static_cast<CompactContext*>(w->priv);
    compact_key(w, key);
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    writer_put_str(w, ctx->escape(&buf, value, ctx->item_sep));
    av_bprint_finalize(&buf, nullptr);
}

// ---- flat ----------------------------------------------------------------------------------

struct FlatContext
{
    const AVClass* av_class;
    char* sep_str;
    char sep;
    int hierarchical;
};

#define OFFSET(x) static_cast<int>(offsetof(FlatContext, x))
const AVOption flat_options[] = {
    string_option("sep_char", "set separator", OFFSET(sep_str), "."),
    string_option("s", "set separator", OFFSET(sep_str), "."),
    bool_option("hierarchical", "specify if the section specification should be hierarchical",
                OFFSET(hierarchical), 1),
    bool_option("h", "specify if the section specification should be hierarchical",
                OFFSET(hierarchical), 1),
    end_of_options(),
};
#undef OFFSET
const AVClass flat_class = writer_private_class("flat", flat_options);

int flat_init(Writer* w)
{
    auto* ctx = static_cast<FlatContext*>(w->priv);
    return take_separator(w, ctx->sep_str, &ctx->sep);
}

// Prints nothing and only builds the prefix for the keys. For the first stream it grows from
// nothing to "streams." and then to "streams.stream.0.".
void flat_header(Writer* w, const void*)
{
    auto* ctx = static_cast<FlatContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    const ProbeSection* parent = parent_section(w);
    AVBPrint* buf = &w->section_pbuf[w->level];
    av_bprint_clear(buf);
    if ( !parent )
        return;
    av_bprintf(buf, "%s", w->section_pbuf[w->level - 1].str);
    // Without hierarchy the names of wrappers and arrays are left out, which shortens the prefix
    // to "stream.0.".
    if ( ctx->hierarchical || !is_wrapper_or_array(s) )
        av_bprintf(buf, "%s%s", s->name, ctx->sep_str);
    // Array elements get their index in both modes; without it, the keys of two streams would be
    // the same.
    if ( parent->flags & SECTION_FLAG_IS_ARRAY )
        av_bprintf(buf, "%u%s", element_index(w), ctx->sep_str);
}

// Keys become parts of shell variable names: anything but ASCII letters and digits is "_".
void flat_key(Writer* w, const char* key)
{
    // The prefix is written unfiltered, so the separator in it survives, while the key below loses
    // all punctuation. Full shell names therefore need a separator such as _.
    writer_put_str(w, w->section_pbuf[w->level].str);
    for ( const char* p = key; *p; ++p )
    {
        char c = *p;
        // Spelled out so that the result does not depend on the locale. The test is per byte:
        // we$ird key becomes we_ird_key, and a two-byte UTF-8 letter becomes two underscores.
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        writer_w8(w, alnum ? c : '_');
    }
    writer_w8(w, '=');
}

void flat_integer(Writer* w, const char* key, int64_t value)
{
    flat_key(w, key);
    writer_printf(w, "%lld\n", static_cast<long long>(value));
}

void flat_string(Writer* w, const char* key, const char* value)
{
    flat_key(w, key);
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    for ( const char* p = value; *p; ++p )
    {
        switch ( *p )
        {
            // Written as a backslash and a letter, which keeps each entry on one line.
            case '\n':
                av_bprintf(&buf, "%s", "\\n");
                break;
            case '\r':
                av_bprintf(&buf, "%s", "\\r");
                break;
            // These four keep a special meaning inside double quotes in a shell, so each gets a
            // backslash: $(rm becomes \$(rm.
            case '"':
            case '$':
            case '\\':
            case '`':
                av_bprint_chars(&buf, '\\', 1);
                av_bprint_chars(&buf, *p, 1);
                break;
            default:
                av_bprint_chars(&buf, *p, 1);
        }
    }
    writer_printf(w, "\"%s\"\n", buf.str);
    av_bprint_finalize(&buf, nullptr);
}

// ---- ini -----------------------------------------------------------------------------------

struct IniContext
{
    const AVClass* av_class;
    int hierarchical;
};

#define OFFSET(x) static_cast<int>(offsetof(IniContext, x))
const AVOption ini_options[] = {
    bool_option("hierarchical", "specify if the section specification should be hierarchical",
                OFFSET(hierarchical), 1),
    bool_option("h", "specify if the section specification should be hierarchical",
                OFFSET(hierarchical), 1),
    end_of_options(),
};
#undef OFFSET
const AVClass ini_class = writer_private_class("ini", ini_options);

// Adds the escaped src to whatever dst holds, so a buffer that is used again must be cleared
// first. The result points into dst.
const char* ini_escape(AVBPrint* dst, const char* src)
{
    append_backslash_escaped(dst, src, "\\#=:", "\\x00");
    return dst->str;
}

void ini_header(Writer* w, const void*)
{
    auto* ctx = static_cast<IniContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    const ProbeSection* parent = parent_section(w);
    AVBPrint* buf = &w->section_pbuf[w->level];
    av_bprint_clear(buf);
    if ( !parent )
    {
        // The root has no group of its own, so its header is the place for the banner, once per
        // output.
        writer_put_str(w, "# sondar output\n\n");
        return;
    }
    // Separates a group from what its parent has already printed. The first child of the root gets
    // no blank line, because the banner ends with one.
    if ( w->nb_item[w->level - 1] )
        writer_put_str(w, "\n");
    av_bprintf(buf, "%s", w->section_pbuf[w->level - 1].str);
    // The wrapper still passes its parent's name on, as that was copied just above.
    if ( !ctx->hierarchical && is_wrapper_or_array(s) )
        return;
    // The dot is left out while the name is empty, which gives streams and not .streams.
    av_bprintf(buf, "%s%s", buf->len ? "." : "", s->name);
    if ( parent->flags & SECTION_FLAG_IS_ARRAY )
        av_bprintf(buf, ".%u", element_index(w));
    // Wrappers and arrays only lend their names to the groups below them, such as
    // [streams.stream.0].
    if ( !is_wrapper_or_array(s) )
        writer_printf(w, "[%s]\n", buf->str);
}

void ini_integer(Writer* w, const char* key, int64_t value)
{
    writer_printf(w, "%s=%lld\n", key, static_cast<long long>(value));
}

void ini_string(Writer* w, const char* key, const char* value)
{
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    writer_printf(w, "%s=", ini_escape(&buf, key));
    // Key and value share the buffer, so the key has to be printed before this clears it.
    av_bprint_clear(&buf);
    writer_printf(w, "%s\n", ini_escape(&buf, value));
    av_bprint_finalize(&buf, nullptr);
}

} // namespace

// The flag lets entries without a value appear as N/A as long as the setting for optional fields
// is left at its default.
const OutputWriter default_writer = {&default_class, sizeof(DefaultContext),
                                     "default",      nullptr,
                                     nullptr,        default_header,
                                     default_footer, default_integer,
                                     default_string, WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS};
const OutputWriter compact_writer = {&compact_class, sizeof(CompactContext),
                                     "compact",      compact_init,
                                     nullptr,        compact_header,
                                     compact_footer, compact_integer,
                                     compact_string, WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS};
// Shares its functions and context with compact. Only the name and the class differ, and the class
// brings the comma, csv escaping and hidden keys as defaults.
const OutputWriter csv_writer = {&csv_class,     sizeof(CompactContext),
                                 "csv",          compact_init,
                                 nullptr,        compact_header,
                                 compact_footer, compact_integer,
                                 compact_string, WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS};
// Needs no footer, since each line carries its full key. Packets and frames go into one common
// section, whose elements element_index numbers per kind.
const OutputWriter flat_writer = {&flat_class,
                                  sizeof(FlatContext),
                                  "flat",
                                  flat_init,
                                  nullptr,
                                  flat_header,
                                  nullptr,
                                  flat_integer,
                                  flat_string,
                                  WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS |
                                      WRITER_FLAG_PUT_PACKETS_AND_FRAMES_IN_SAME_CHAPTER};
// Has no footer either: a group ends where the next one starts. There is nothing to check in its
// options, so it has no init function.
const OutputWriter ini_writer = {&ini_class,
                                 sizeof(IniContext),
                                 "ini",
                                 nullptr,
                                 nullptr,
                                 ini_header,
                                 nullptr,
                                 ini_integer,
                                 ini_string,
                                 WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS |
                                     WRITER_FLAG_PUT_PACKETS_AND_FRAMES_IN_SAME_CHAPTER};

} // namespace sondar
