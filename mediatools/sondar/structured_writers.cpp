// The structured output formats: json and xml.
#include <cstddef>
#include <cstring>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/opt.h>
}

#include "mediatools/sondar/settings.h"
#include "mediatools/sondar/writer.h"
#include "mediatools/sondar/writer_options.h"

namespace sondar {
namespace {

// "%*c" with a width of four per level: at least one space.
void write_indent(Writer* w, int indent_level)
{
    // Indents are printed as the tail of one constant run of spaces, so no text has to be built
    // for them.
    static const char spaces[] = "                                                                ";
    constexpr int kSpaces = sizeof(spaces) - 1;
    // A level of zero or below still yields one space; level 2 yields 8.
    int n = indent_level > 0 ? indent_level * 4 : 1;
    // A width above the length of the run goes out as whole runs first, which leaves n between 1
    // and kSpaces and keeps the pointer below inside the array.
    for ( ; n > kSpaces; n -= kSpaces )
        writer_put_str(w, spaces);
    writer_put_str(w, spaces + kSpaces - n);
}

// True when the text is plain ASCII needing none of the escapes of the structured writers.
bool is_plain_text(const char* src, bool xml)
{
    // The unsigned view makes bytes from 128 up compare as large values instead of negative ones.
    for ( const unsigned char* p = reinterpret_cast<const unsigned char*>(src); *p; ++p )
    {
        // The backslash is tested for xml as well, where it merely sends the text through the
        // slower copy.
        if ( *p < 32 || *p >= 128 || *p == '"' || *p == '\\' )
            return false;
        if ( xml && (*p == '&' || *p == '<' || *p == '>' || *p == '\'') )
            return false;
    }
    return true;
}

// ---- json ----------------------------------------------------------------------------------

struct JsonContext
{
    // libavutil finds the options through this pointer, so it must stay the first member.
    const AVClass* av_class;
    // Raised by json_header and lowered by json_footer for the same section, so it is back at its
    // old value once the section is closed.
    int indent_level;
    int compact;
    // Goes before a key that follows another entry of its object; json_init picks it.
    const char* item_sep;
    // Stands after the opening and before the closing brace of an object.
    const char* item_start_end;
};

#define OFFSET(x) static_cast<int>(offsetof(JsonContext, x))
// The long and the short name write to the same field.
const AVOption json_options[] = {
    bool_option("compact", "enable compact output", OFFSET(compact), 0),
    bool_option("c", "enable compact output", OFFSET(compact), 0),
    end_of_options(),
};
#undef OFFSET
const AVClass json_class = writer_private_class("json", json_options);

// JSON string escaping. The text is first made well-formed UTF-8 so that the document always
// parses, whatever bytes the input carried.
const char* json_escape(AVBPrint* dst, const char* src)
{
    // Plain text is returned as it is and dst stays untouched. Otherwise the result lives in dst,
    // so callers finalize their buffer after printing.
    if ( is_plain_text(src, false) )
        return src;
    AVBPrint utf8;
    av_bprint_init(&utf8, 0, AV_BPRINT_SIZE_UNLIMITED);
    append_well_formed_utf8(&utf8, src, false);
    append_backslash_escaped(dst, utf8.str, "\"\\", "\\u00");
    av_bprint_finalize(&utf8, nullptr);
    return dst->str;
}

// Reads the compact option, which therefore has to be set before this runs. With it an object
// prints on one line, as in { "nb_streams": 2 }.
int json_init(Writer* w)
{
    auto* ctx = static_cast<JsonContext*>(w->priv);
    ctx->item_sep = ctx->compact ? ", " : ",\n";
    ctx->item_start_end = ctx->compact ? " " : "\n";
    return 0;
}

// Writes the separator owed to an earlier sibling, then opens one of three shapes: a bare brace
// for a wrapper, a named bracket for an array, or a brace that carries a name unless the parent is
// an array. Footers below the root end without a line break, so the comma can still be added here.
void json_header(Writer* w, const void*)
{
    auto* ctx = static_cast<JsonContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    const ProbeSection* parent = parent_section(w);
    if ( parent && w->nb_item[w->level - 1] )
        writer_put_str(w, ",\n");
    if ( s->flags & SECTION_FLAG_IS_WRAPPER )
    {
        // Breaks the line even in compact mode, which condenses the objects inside but not the
        // outer frame.
        writer_put_str(w, "{\n");
        ctx->indent_level++;
        return;
    }
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    write_indent(w, ctx->indent_level);
    ctx->indent_level++;
    if ( s->flags & SECTION_FLAG_IS_ARRAY )
    {
        writer_printf(w, "\"%s\": [\n", json_escape(&buf, s->name));
    }
    else if ( parent && !(parent->flags & SECTION_FLAG_IS_ARRAY) )
    {
        writer_printf(w, "\"%s\": {%s", json_escape(&buf, s->name), ctx->item_start_end);
    }
    else
    {
        // An element of an array has no name in JSON.
        writer_printf(w, "{%s", ctx->item_start_end);
        // Packets and frames share one array here, so a type entry tells them apart.
        if ( parent && parent->id == PROBE_SECTION_PACKETS_AND_FRAMES )
        {
            if ( !ctx->compact )
                write_indent(w, ctx->indent_level);
            writer_printf(w, "\"type\": \"%s\"", s->name);
            // The type counts as an item, so a nested section that follows it can see that a comma
            // is due.
            w->nb_item[w->level]++;
        }
    }
    av_bprint_finalize(&buf, nullptr);
}

// Undoes json_header. An object puts item_start_end on both sides, so one without entries shows a
// blank line between its braces when not compact.
void json_footer(Writer* w)
{
    auto* ctx = static_cast<JsonContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    if ( w->level == 0 )
    {
        ctx->indent_level--;
        writer_put_str(w, "\n}\n");
    }
    else if ( s->flags & SECTION_FLAG_IS_ARRAY )
    {
        writer_put_str(w, "\n");
        // Lowered before indenting, so the bracket lines up with the line that opened the array.
        ctx->indent_level--;
        write_indent(w, ctx->indent_level);
        writer_put_str(w, "]");
    }
    else
    {
        writer_put_str(w, ctx->item_start_end);
        ctx->indent_level--;
        if ( !ctx->compact )
            write_indent(w, ctx->indent_level);
        writer_put_str(w, "}");
    }
}

// Writes separator, indent and quoted key up to the colon; the caller adds a space and the value.
// The line stays open, because the next separator or the footer ends it.
void json_key(Writer* w, const char* key)
{
    auto* ctx = static_cast<JsonContext*>(w->priv);
    const ProbeSection* parent = parent_section(w);
    // The type entry from json_header precedes the first key here, so even that key needs a
    // separator.
    if ( w->nb_item[w->level] || (parent && parent->id == PROBE_SECTION_PACKETS_AND_FRAMES) )
        writer_put_str(w, ctx->item_sep);
    if ( !ctx->compact )
        write_indent(w, ctx->indent_level);
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    writer_printf(w, "\"%s\":", json_escape(&buf, key));
    av_bprint_finalize(&buf, nullptr);
}

void json_integer(Writer* w, const char* key, int64_t value)
{
    json_key(w, key);
    // int64_t may be another type than long long, hence the cast for %lld.
    writer_printf(w, " %lld", static_cast<long long>(value));
}

void json_string(Writer* w, const char* key, const char* value)
{
    json_key(w, key);
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    writer_printf(w, " \"%s\"", json_escape(&buf, value));
    av_bprint_finalize(&buf, nullptr);
}

// ---- xml -----------------------------------------------------------------------------------

struct XmlContext
{
    const AVClass* av_class;
    // Set while a start tag is open for attributes. The header of a child or the element's own
    // footer has to close the tag and clear this.
    int within_tag;
    // Does not count the root, whose header and footer leave it alone.
    int indent_level;
    int fully_qualified;
    // Makes xml_init refuse conflicting settings and turn fully_qualified on.
    int xsd_strict;
};

#define OFFSET(x) static_cast<int>(offsetof(XmlContext, x))
const AVOption xml_options[] = {
    bool_option("fully_qualified", "specify if the output should be fully qualified",
                OFFSET(fully_qualified), 0),
    bool_option("q", "specify if the output should be fully qualified", OFFSET(fully_qualified), 0),
    bool_option("xsd_strict", "ensure that the output is XSD compliant", OFFSET(xsd_strict), 0),
    bool_option("x", "ensure that the output is XSD compliant", OFFSET(xsd_strict), 0),
    end_of_options(),
};
#undef OFFSET
const AVClass xml_class = writer_private_class("xml", xml_options);

constexpr const char* kSchemaUri = "urn:kelvane:sondar";

// Attribute text: well-formed UTF-8 with only the characters XML allows, then escaped.
const char* xml_escape(AVBPrint* dst, const char* src)
{
    // As in json_escape, the result is either src itself or text owned by dst.
    if ( is_plain_text(src, true) )
        return src;
    AVBPrint clean;
    av_bprint_init(&clean, 0, AV_BPRINT_SIZE_UNLIMITED);
    append_well_formed_utf8(&clean, src, true);
    // Values stand in double quotes, which this mode replaces only when the flag asks for it.
    av_bprint_escape(dst, clean.str, nullptr, AV_ESCAPE_MODE_XML, AV_ESCAPE_FLAG_XML_DOUBLE_QUOTES);
    av_bprint_finalize(&clean, nullptr);
    return dst->str;
}

int xml_init(Writer* w)
{
    auto* ctx = static_cast<XmlContext*>(w->priv);
    if ( !ctx->xsd_strict )
        return 0;
    ctx->fully_qualified = 1;
    // The first setting that is on gets named, so with several on the user meets them one run at a
    // time.
    const char* refused = g_settings.show_private_data  ? "private"
                          : g_settings.show_value_unit  ? "unit"
                          : g_settings.use_value_prefix ? "prefix"
                                                        : nullptr;
    if ( refused )
    {
        av_log(w, AV_LOG_ERROR,
               "XSD-compliant output selected but option '%s' was selected, XML output may be "
               "non-compliant.\nYou need to disable such option with '-no%s'\n",
               refused, refused);
        return AVERROR(EINVAL);
    }
    return 0;
}

void xml_header(Writer* w, const void* data)
{
    auto* ctx = static_cast<XmlContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    const ProbeSection* parent = parent_section(w);
    if ( !parent )
    {
        writer_put_str(w, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        if ( ctx->fully_qualified )
            writer_printf(w,
                          "<sondar:sondar xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:sondar=\"%s\" xsi:schemaLocation=\"%s %s\">\n",
                          kSchemaUri, kSchemaUri, "sondar.xsd");
        else
            writer_put_str(w, "<sondar>\n");
        return;
    }
    // An open parent tag has to end before a child element can start.
    if ( ctx->within_tag )
    {
        ctx->within_tag = 0;
        writer_put_str(w, ">\n");
    }
    // Leaves a blank line between sections that stand side by side in a wrapper.
    if ( (parent->flags & SECTION_FLAG_IS_WRAPPER) && w->nb_item[w->level - 1] )
        writer_put_str(w, "\n");
    ctx->indent_level++;
    write_indent(w, ctx->indent_level);
    // These sections hold child elements instead of attributes, so their start tag is closed at
    // once.
    if ( s->flags & (SECTION_FLAG_IS_ARRAY | SECTION_FLAG_HAS_VARIABLE_FIELDS) )
    {
        writer_printf(w, "<%s", s->name);
        if ( (s->flags & SECTION_FLAG_HAS_TYPE) && s->get_type )
        {
            AVBPrint buf;
            av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
            writer_printf(w, " type=\"%s\"", xml_escape(&buf, s->get_type(data)));
            av_bprint_finalize(&buf, nullptr);
        }
        writer_put_str(w, ">\n");
    }
    else
    {
        // The trailing space serves the first attribute; xml_value adds one before later
        // attributes.
        writer_printf(w, "<%s ", s->name);
        ctx->within_tag = 1;
    }
}

void xml_footer(Writer* w)
{
    auto* ctx = static_cast<XmlContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    if ( w->level == 0 )
    {
        writer_printf(w, "</%ssondar>\n", ctx->fully_qualified ? "sondar:" : "");
        return;
    }
    // A tag that is still open had no children, so it closes itself and needs no end tag.
    if ( ctx->within_tag )
    {
        ctx->within_tag = 0;
        writer_put_str(w, "/>\n");
    }
    else
    {
        write_indent(w, ctx->indent_level);
        writer_printf(w, "</%s>\n", s->name);
    }
    // Lowered after the end tag, because the header indented the start tag with the raised level.
    ctx->indent_level--;
}

// Writes an entry either as a child element with key and value attributes, or as an attribute of
// the open tag. In the first form the key is data and gets escaped; in the second it is the
// attribute name and goes out unchanged.
void xml_value(Writer* w, const char* key, const char* value_text, bool escape_value)
{
    auto* ctx = static_cast<XmlContext*>(w->priv);
    const ProbeSection* s = w->section[w->level];
    AVBPrint buf;
    av_bprint_init(&buf, 1, AV_BPRINT_SIZE_UNLIMITED);
    if ( s->flags & SECTION_FLAG_HAS_VARIABLE_FIELDS )
    {
        ctx->indent_level++;
        write_indent(w, ctx->indent_level);
        writer_printf(w, "<%s key=\"%s\"", s->element_name, xml_escape(&buf, key));
        // xml_escape appends to the buffer, so without this an escaped key would stand in front of
        // an escaped value.
        av_bprint_clear(&buf);
        writer_printf(w, " value=\"%s\"/>\n",
                      escape_value ? xml_escape(&buf, value_text) : value_text);
        ctx->indent_level--;
    }
    else
    {
        if ( w->nb_item[w->level] )
            writer_put_str(w, " ");
        writer_printf(w, "%s=\"%s\"", key,
                      escape_value ? xml_escape(&buf, value_text) : value_text);
    }
    av_bprint_finalize(&buf, nullptr);
}

void xml_integer(Writer* w, const char* key, int64_t value)
{
    // The longest 64-bit number takes 20 characters with its sign, plus the terminator.
    char text[32];
    snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    xml_value(w, key, text, false);
}

void xml_string(Writer* w, const char* key, const char* value)
{
    xml_value(w, key, value, true);
}

} // namespace

// The size given here is that of the struct the callbacks cast w->priv to, so both must name the
// same type.
const OutputWriter json_writer = {&json_class, sizeof(JsonContext),
                                  "json",      json_init,
                                  nullptr,     json_header,
                                  json_footer, json_integer,
                                  json_string, WRITER_FLAG_PUT_PACKETS_AND_FRAMES_IN_SAME_CHAPTER};
const OutputWriter xml_writer = {&xml_class, sizeof(XmlContext),
                                 "xml",      xml_init,
                                 nullptr,    xml_header,
                                 xml_footer, xml_integer,
                                 xml_string, WRITER_FLAG_PUT_PACKETS_AND_FRAMES_IN_SAME_CHAPTER};

} // namespace sondar
