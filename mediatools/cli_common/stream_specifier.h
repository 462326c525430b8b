// Stream specifiers: the parsed record (`StreamSpecifier`), its parser and matcher, and the
// two helpers that pick the codec options applying to one stream (`select_codec_options`,
// `decoder_options_per_stream`). Examples: a, v:1, p:3:a, m:language:eng, disp:default, #0x101.
#pragma once

#include "compat/libav/libav_compat.h"

#include <cstdint>
#include <vector>

namespace cli_common {

enum SpecifierScope : int32_t
{
    SCOPE_ALL_STREAMS = 0,
    SCOPE_STREAM_ID = 1,
    SCOPE_PROGRAM = 2,
    SCOPE_GROUP_BY_ID = 3,
    SCOPE_GROUP_BY_INDEX = 4,
};

struct StreamSpecifier
{
    int idx; // position among the passing streams; -1 = every passing stream
    SpecifierScope scope;
    int64_t scope_id;
    int media_type; // AVMediaType; -1 = any
    uint8_t no_attached_pic;
    uint8_t usable_only;
    uint32_t disposition; // bits that must all be set; 0 = no test
    char* meta_key;       // owned, or null
    char* meta_val;       // owned, or null (any value)
    char* remainder;      // owned, or null; only when a remainder is allowed
};

// Parses text into spec. Returns 0 or a negative error; on error spec is emptied.
int parse_stream_spec(StreamSpecifier* spec, const char* text, bool allow_remainder,
                      void* log_context);

// 1 when the stream of the file matches, else 0.
int match_stream_spec(const StreamSpecifier* spec, const AVFormatContext* file,
                      const AVStream* stream, void* log_context);

// match_stream_spec for every stream of the file at once, into matches (1 or 0 per stream):
// a position among the passing streams is counted in one pass over the file.
void match_stream_spec_each(const StreamSpecifier* spec, const AVFormatContext* file,
                            std::vector<char>* matches, void* log_context);

// Parses (no remainder) and matches. Returns 1, 0 or the parse error.
int stream_matches_spec_string(const AVFormatContext* file, const AVStream* stream,
                               const char* text);

// Frees the texts and zeroes the record.
void free_stream_spec(StreamSpecifier* spec);

// The codec options of `options` that apply to the stream, keys cut at their ':' (and a
// leading 'v'/'a'/'s' dropped where only the rest names a codec option). *out gets the result
// (null when empty); used keys are added to *used when given. Returns 0 or a negative error.
int select_codec_options(const AVDictionary* options, AVCodecID codec_id,
                         const AVFormatContext* file, const AVStream* stream, const AVCodec* codec,
                         AVDictionary** out, AVDictionary** used);

// One decoder option set per stream of the file; *out is an av_malloc'd array the caller frees
// (each dictionary with av_dict_free, then the array), or null for a file without streams.
int decoder_options_per_stream(const AVFormatContext* file, const AVDictionary* options,
                               AVDictionary*** out);

// 'A'..'Z', 'a'..'z', '0'..'9'.
bool is_alnum_ascii(int c);

} // namespace cli_common
