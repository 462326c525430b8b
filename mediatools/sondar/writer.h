// The writer context: tracks the open sections while a section tree is printed, holds the
// chosen output format and its options, and offers the entry primitives every printer uses.
#pragma once

#include <cstdarg>
#include <cstdint>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/bprint.h>
#include <libavutil/log.h>
#include <libavutil/rational.h>
}

#include "mediatools/sondar/section_tree.h"

namespace sondar {

// Nesting depth of the tree is 13 (root to "block"); keep room for it.
constexpr int kMaxLevels = 16;

enum OutputWriterFlag : int
{
    WRITER_FLAG_DISPLAY_OPTIONAL_FIELDS = 1,
    WRITER_FLAG_PUT_PACKETS_AND_FRAMES_IN_SAME_CHAPTER = 2,
};

enum StringValidationMode : int
{
    STRING_VALIDATION_FAIL = 0,
    STRING_VALIDATION_REPLACE = 1,
    STRING_VALIDATION_IGNORE = 2,
};

struct Writer;

struct OutputWriter
{
    const AVClass* priv_class;
    int priv_size;
    const char* name;
    int (*init)(Writer* w);
    void (*uninit)(Writer* w);
    void (*print_section_header)(Writer* w, const void* data);
    void (*print_section_footer)(Writer* w);
    void (*print_integer)(Writer* w, const char* key, int64_t value);
    void (*print_string)(Writer* w, const char* key, const char* value);
    int flags;
};

struct Writer
{
    const AVClass* av_class;
    const OutputWriter* writer;
    AVIOContext* output;
    void (*put_byte)(Writer* w, int c);
    void (*put_string)(Writer* w, const char* s);
    void (*put_printf)(Writer* w, const char* fmt, va_list args);
    void* priv;
    ProbeSection* sections;
    int nb_sections;
    int level;
    unsigned int nb_item[kMaxLevels];
    const ProbeSection* section[kMaxLevels];
    AVBPrint section_pbuf[kMaxLevels];
    unsigned int nb_section_packet;
    unsigned int nb_section_frame;
    unsigned int nb_section_packet_frame;
    int string_validation;
    char* string_validation_replacement;
    unsigned int string_validation_utf8_flags;
};

// Output primitives used by the writers.
void writer_w8(Writer* w, int c);
void writer_put_str(Writer* w, const char* s);
void writer_printf(Writer* w, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The seven output formats in registration order.
const OutputWriter* const* output_writers();
const OutputWriter* find_output_writer(const char* name);
extern const OutputWriter default_writer, compact_writer, csv_writer, flat_writer, ini_writer,
    json_writer, xml_writer;

// Opens a context; returns 0 and sets *out, or a negative error (nothing to close then).
int open_writer_context(Writer** out, const OutputWriter* writer, const char* args,
                        const char* output_name);
int close_writer_context(Writer** w);

void open_section(Writer* w, const void* data, int section_id);
void close_section(Writer* w);

inline const ProbeSection* parent_section(const Writer* w)
{
    return w->level > 0 ? w->section[w->level - 1] : nullptr;
}

// Entry primitives.
void print_int_entry(Writer* w, const char* key, int64_t value);
void print_string_entry(Writer* w, const char* key, const char* value);
void print_optional_string_entry(Writer* w, const char* key, const char* value);
int print_validated_string_entry(Writer* w, const char* key, const char* value);
void print_rational_entry(Writer* w, const char* key, AVRational q, char sep = '/');
void print_ts_entry(Writer* w, const char* key, int64_t ts);
void print_time_entry(Writer* w, const char* key, int64_t ts, AVRational time_base);
void print_duration_ts_entry(Writer* w, const char* key, int64_t ts);
void print_duration_time_entry(Writer* w, const char* key, int64_t ts, AVRational time_base);
void print_unit_value_entry(Writer* w, const char* key, int64_t value, const char* unit);
void print_data_dump_entry(Writer* w, const char* key, const uint8_t* data, int size);
void print_data_hash_entry(Writer* w, const char* key, const uint8_t* data, int size);
void print_int_matrix_entry(Writer* w, const char* key, const int32_t* values, int count,
                            int columns);
void print_dispositions_section(Writer* w, int disposition, int section_id);
int print_tags_section(Writer* w, const AVDictionary* tags, int section_id);
void print_private_options(Writer* w, void* object);

// Value formatting with unit, SI or binary prefixes and sexagesimal times, as the
// settings ask. Writes at most 128 bytes into buf.
const char* format_unit_value(char* buf, int64_t value, const char* unit);
const char* format_seconds_value(char* buf, double seconds);

// Checks a text against UTF-8; *out receives the text to print (av_free it).
int validate_utf8_string(Writer* w, char** out, const char* text);

// Appends src to dst with every ill-formed UTF-8 sequence replaced by U+FFFD, and, with
// xml_chars, every character XML 1.0 refuses (C0 controls other than tab and line ends)
// too. The structured writers pass everything through it so their output stays
// well-formed whatever the input.
void append_well_formed_utf8(AVBPrint* dst, const char* src, bool xml_chars);

// Appends src to dst escaped the way of C string literals, as the json and ini writers
// need: backspace, form feed, newline, carriage return and tab as \b \f \n \r \t; each
// character of `prefixed` after a backslash; every other byte below 32 through
// `control_prefix` and two hexadecimal digits; all else unchanged.
void append_backslash_escaped(AVBPrint* dst, const char* src, const char* prefixed,
                              const char* control_prefix);

} // namespace sondar
