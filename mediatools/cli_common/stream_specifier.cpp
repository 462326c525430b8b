/*
 * Turns specifier text into a record, tests streams against that record, and uses both steps to
 * pick codec options by the specifier in their keys. Parsing is one pass from left to right with a
 * shared cursor; whatever the element loop leaves unread is stored or rejected at the end.
 * Matching walks candidate streams in order and counts those that pass, which gives a position
 * such as the 1 in "v:1" its meaning. A parsed record owns its strings until free_stream_spec is
 * called.
 */
#include "mediatools/cli_common/stream_specifier.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cli_common {

// Fixed ranges keep the result independent of the locale and accept negative char values.
bool is_alnum_ascii(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void free_stream_spec(StreamSpecifier* spec)
{
    if ( !spec )
        return;
    av_freep(&spec->meta_key);
    av_freep(&spec->meta_val);
    av_freep(&spec->remainder);
    // The zeroed record is not a match-all one: idx 0 and media_type 0 stand for the first video
    // stream. Parse into it again before matching with it.
    std::memset(spec, 0, sizeof(*spec));
}

namespace {

// A signed 32-bit number with base prefix (0x, leading 0), saturated, sign-extended.
// Returns false when no digit was read.
bool read_number(const char*& text, int64_t* value)
{
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix decide: "0x101" reads as 257 and "010" as 8.
    long long v = std::strtoll(text, &end, 0);
    if ( end == text )
        return false;
    // Clamping keeps the value within int, which idx needs: 3000000000 becomes 2147483647.
    if ( v > INT_MAX )
        v = INT_MAX;
    if ( v < INT_MIN )
        v = INT_MIN;
    *value = v;
    // The cursor moves on success alone, so an error message can still show the text that was not
    // a number.
    text = end;
    return true;
}

const char* media_type_name(int type)
{
    const char* name = av_get_media_type_string(static_cast<AVMediaType>(type));
    return name ? name : "unknown";
}

bool is_media_type_letter(char c)
{
    // strchr also finds the terminating zero, so without the first test the end of the text would
    // count as a letter.
    return c && std::strchr("Vvadst", c);
}

AVMediaType media_type_of(char c)
{
    switch ( c )
    {
        case 'V':
        case 'v':
            return AVMEDIA_TYPE_VIDEO;
        case 'a':
            return AVMEDIA_TYPE_AUDIO;
        case 'd':
            return AVMEDIA_TYPE_DATA;
        case 's':
            return AVMEDIA_TYPE_SUBTITLE;
        // Covers 't'; the parser calls this after is_media_type_letter has accepted the letter.
        default:
            return AVMEDIA_TYPE_ATTACHMENT;
    }
}

// Cursor over the text plus the record being filled. Each element method starts with p on the
// element's first character and, on success, leaves it just behind the element. Strings stored
// before a failure stay in the record, and parse_stream_spec frees them.
struct SpecParser
{
    StreamSpecifier* ss;
    const char* p;
    void* log;

    // A format without a placeholder simply ignores the extra argument.
    int fail(const char* format, const char* arg = nullptr)
    {
        av_log(log, AV_LOG_ERROR, format, arg);
        return AVERROR(EINVAL);
    }

    int set_scope(SpecifierScope scope)
    {
        // The record has room for one scope and one ID, so "p:1:g:2" is refused.
        if ( ss->scope != SCOPE_ALL_STREAMS )
            return fail(
                "Cannot combine multiple program/group designators in a single stream specifier");
        ss->scope = scope;
        return 0;
    }

    // Sets the scope and reads the number that follows. `expected` names the number in the
    // error, `parsed` in the trace.
    int read_scope_id(SpecifierScope scope, const char* expected, const char* parsed)
    {
        if ( int r = set_scope(scope); r < 0 )
            return r;
        if ( !read_number(p, &ss->scope_id) )
        {
            av_log(log, AV_LOG_ERROR, "Expected %s, got: %s\n", expected, p);
            return AVERROR(EINVAL);
        }
        av_log(log, AV_LOG_TRACE, "Parsed %s: %lld; remainder: %s\n", parsed,
               static_cast<long long>(ss->scope_id), p);
        return 0;
    }

    // Accepts three spellings: "g:2" selects by index, "g:#2" and "g:i:2" by ID.
    int parse_group()
    {
        p += 2;
        SpecifierScope scope = SCOPE_GROUP_BY_INDEX;
        if ( *p == '#' )
        {
            scope = SCOPE_GROUP_BY_ID;
            p++;
        }
        else if ( *p == 'i' && p[1] == ':' )
        {
            scope = SCOPE_GROUP_BY_ID;
            p += 2;
        }
        return read_scope_id(scope, "stream group idx/ID",
                             scope == SCOPE_GROUP_BY_ID ? "stream group ID" : "stream group index");
    }

    int parse_program()
    {
        p += 2;
        return read_scope_id(SCOPE_PROGRAM, "program ID", "program ID");
    }

    int parse_disposition()
    {
        if ( ss->disposition )
            return fail("Multiple disposition specifiers\n");
        p += 5;
        size_t len = 0;
        // Stops at the first character that cannot belong to a flag list: "disp:default+forced:a"
        // takes "default+forced" and leaves ":a".
        while ( is_alnum_ascii(p[len]) || p[len] == '_' || p[len] == '+' )
            len++;
        char* text = av_strndup(p, len);
        if ( !text )
            return AVERROR(ENOMEM);
        const AVClass* stream_class = av_stream_get_class();
        // The library's own stream option supplies the flag names. There is a class but no stream
        // object here, hence the fake-object search.
        const AVOption* o =
            av_opt_find(&stream_class, "disposition", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
        int flags = 0;
        int r = o ? av_opt_eval_flags(&stream_class, o, text, &flags) : AVERROR(ENOSYS);
        // Freed before the result is tested, so the error path needs no release of its own.
        av_free(text);
        if ( r < 0 )
        {
            av_log(log, AV_LOG_ERROR, "Invalid disposition specifier\n");
            return r;
        }
        ss->disposition = static_cast<uint32_t>(flags);
        p += len;
        av_log(log, AV_LOG_TRACE, "Parsed disposition: 0x%x; remainder: %s\n", ss->disposition, p);
        return 0;
    }

    int parse_stream_id()
    {
        // "#" is one character to skip, "i:" is two.
        p += (*p == '#') ? 1 : 2;
        return read_scope_id(SCOPE_STREAM_ID, "stream ID", "stream ID");
    }

    int parse_metadata()
    {
        p += 2;
        // The token ends at a colon that is neither quoted nor escaped. "m:language:eng" gives the
        // key "language" and the value "eng"; "m:language" leaves the value null, which accepts
        // any value.
        ss->meta_key = av_get_token(&p, ":");
        if ( !ss->meta_key )
            return AVERROR(ENOMEM);
        if ( *p == ':' )
        {
            p++;
            ss->meta_val = av_get_token(&p, ":");
            if ( !ss->meta_val )
                return AVERROR(ENOMEM);
        }
        av_log(log, AV_LOG_TRACE, "Parsed metadata: %s:%s; remainder: %s", ss->meta_key,
               ss->meta_val ? ss->meta_val : "<any value>", p);
        return 0;
    }

    // Parses the elements; *ended tells whether an element that ends the specifier was read.
    int parse_elements()
    {
        while ( *p )
        {
            if ( *p >= '0' && *p <= '9' )
            {
                int64_t v = 0;
                // The result can be ignored because the current character is a digit, so at least
                // one digit is read.
                read_number(p, &v);
                ss->idx = static_cast<int>(v);
                av_log(log, AV_LOG_TRACE, "Parsed index: %d; remainder: %s\n", ss->idx, p);
                // An index ends the specifier. In "v:1:a" the ":a" is left for finish.
                return 0;
            }
            else if ( is_media_type_letter(*p) && !is_alnum_ascii(p[1]) )
            {
                // The letter must not be followed by a letter or digit, which keeps the "d" of
                // "disp:" from being taken for the data type.
                if ( ss->media_type != -1 )
                    return fail("Stream type specified multiple times\n");
                ss->media_type = media_type_of(*p);
                // Capital 'V' is video without attached pictures such as cover art.
                ss->no_attached_pic = *p == 'V';
                p++;
                av_log(log, AV_LOG_TRACE, "Parsed media type: %s; remainder: %s\n",
                       media_type_name(ss->media_type), p);
            }
            else if ( *p == 'g' && p[1] == ':' )
            {
                if ( int r = parse_group(); r < 0 )
                    return r;
            }
            else if ( *p == 'p' && p[1] == ':' )
            {
                if ( int r = parse_program(); r < 0 )
                    return r;
            }
            else if ( !std::strncmp(p, "disp:", 5) )
            {
                if ( int r = parse_disposition(); r < 0 )
                    return r;
            }
            else if ( *p == '#' || (*p == 'i' && p[1] == ':') )
            {
                return parse_stream_id();
            }
            else if ( *p == 'm' && p[1] == ':' )
            {
                return parse_metadata();
            }
            else if ( *p == 'u' && (p[1] == '\0' || p[1] == ':') )
            {
                ss->usable_only = 1;
                p++;
                av_log(log, AV_LOG_TRACE, "Parsed 'usable only'\n");
                return 0;
            }
            else
            {
                // An unknown element is not an error yet: finish decides whether it may stay as
                // the remainder.
                return 0;
            }
            // Skips one separator, so a closing colon as in "a:" is accepted.
            if ( *p == ':' )
                p++;
        }
        return 0;
    }

    int finish(bool allow_remainder)
    {
        if ( !*p )
            return 0;
        if ( !allow_remainder )
            return fail("Trailing garbage at the end of a stream specifier: %s\n", p);
        // An element that ends the specifier leaves its separator unread. "v:1:foo" arrives here
        // as ":foo" and is stored as "foo".
        if ( *p == ':' )
            p++;
        ss->remainder = av_strdup(p);
        return ss->remainder ? 0 : AVERROR(ENOMEM);
    }
};

} // namespace

int parse_stream_spec(StreamSpecifier* spec, const char* text, bool allow_remainder,
                      void* log_context)
{
    std::memset(spec, 0, sizeof(*spec));
    // Zero is a real position and a real media type, so "not given" needs -1 in both fields.
    spec->idx = -1;
    spec->media_type = -1;
    av_log(log_context, AV_LOG_TRACE, "Parsing stream specifier: %s\n", text);
    // Null text is parsed like an empty one and yields a record that matches every stream.
    SpecParser parser{spec, text ? text : "", log_context};
    int r = parser.parse_elements();
    if ( r >= 0 )
        r = parser.finish(allow_remainder);
    if ( r < 0 )
    {
        // Releases strings stored before the failure, so the caller has nothing to free after an
        // error.
        free_stream_spec(spec);
        return r;
    }
    return 0;
}

namespace {

// Tells whether the basic parameters are known: rate, channels and sample format for audio, size
// and pixel format for video. Other known types have no such test and pass.
bool stream_is_usable(const AVStream* st)
{
    const AVCodecParameters* par = st->codecpar;
    switch ( par->codec_type )
    {
        case AVMEDIA_TYPE_AUDIO:
            return par->sample_rate && par->ch_layout.nb_channels &&
                   par->format != AV_SAMPLE_FMT_NONE;
        case AVMEDIA_TYPE_VIDEO:
            return par->width && par->height && par->format != AV_PIX_FMT_NONE;
        case AVMEDIA_TYPE_UNKNOWN:
            return false;
        default:
            return true;
    }
}

// Applies the type, metadata, usability and disposition tests. Scope and position are left to the
// callers, because they depend on more than one stream.
bool candidate_passes(const StreamSpecifier* ss, const AVStream* st)
{
    if ( ss->media_type != -1 )
    {
        if ( st->codecpar->codec_type != ss->media_type )
            return false;
        if ( ss->no_attached_pic && (st->disposition & AV_DISPOSITION_ATTACHED_PIC) )
            return false;
    }
    if ( ss->meta_key )
    {
        // Flags of 0 make the key lookup ignore case, while the value comparison below is exact.
        const AVDictionaryEntry* tag = av_dict_get(st->metadata, ss->meta_key, nullptr, 0);
        if ( !tag || (ss->meta_val && std::strcmp(tag->value, ss->meta_val)) )
            return false;
    }
    if ( ss->usable_only && !stream_is_usable(st) )
        return false;
    if ( ss->disposition &&
         (static_cast<uint32_t>(st->disposition) & ss->disposition) != ss->disposition )
        return false;
    return true;
}

// Walks candidates given as stream indexes; result as the matcher defines it.
template <typename Next>
int match_among(const StreamSpecifier* ss, const AVFormatContext* file, const AVStream* stream,
                unsigned count, Next index_at)
{
    // Counts the passing candidates ahead of the stream. For "v:1" in a file of video, audio,
    // video, the last stream finds one video before it, equal to idx, and matches.
    int passed = 0;
    for ( unsigned i = 0; i < count; i++ )
    {
        unsigned index = index_at(i);
        // A candidate index beyond the file's streams is skipped rather than used to read the
        // array.
        if ( index >= file->nb_streams )
            continue;
        const AVStream* candidate = file->streams[index];
        bool passes = candidate_passes(ss, candidate);
        // The answer is final here, since later candidates cannot change the position.
        if ( candidate == stream )
            return passes && (ss->idx == -1 || ss->idx == passed);
        if ( passes )
            passed++;
    }
    // The stream was not among the candidates, for example because it lies outside the program.
    return 0;
}

} // namespace

int match_stream_spec(const StreamSpecifier* ss, const AVFormatContext* file,
                      const AVStream* stream, void* log_context)
{
    switch ( ss->scope )
    {
        case SCOPE_STREAM_ID:
            if ( stream->id != ss->scope_id )
                return 0;
            // The ID has already been checked, so the stream itself is the single candidate for
            // the remaining tests.
            return match_among(ss, file, stream, 1,
                               [&](unsigned) { return unsigned(stream->index); });
        case SCOPE_PROGRAM:
        {
            for ( unsigned i = 0; i < file->nb_programs; i++ )
            {
                const AVProgram* program = file->programs[i];
                if ( program->id != ss->scope_id )
                    continue;
                // The first program with this ID decides. Positions follow the order of its own
                // stream list, not that of the file.
                return match_among(ss, file, stream, program->nb_stream_indexes,
                                   [&](unsigned k) { return program->stream_index[k]; });
            }
            av_log(log_context, AV_LOG_WARNING,
                   "No program with ID %lld exists, stream specifier can never match\n",
                   static_cast<long long>(ss->scope_id));
            return 0;
        }
        case SCOPE_GROUP_BY_ID:
        case SCOPE_GROUP_BY_INDEX:
            // This release of the libraries has no stream groups (libav_compat::stream_group_count).
            av_log(log_context, AV_LOG_WARNING,
                   "No stream group with group %s %lld exists, stream specifier can never match\n",
                   ss->scope == SCOPE_GROUP_BY_ID ? "ID" : "index",
                   static_cast<long long>(ss->scope_id));
            return 0;
        case SCOPE_ALL_STREAMS:
        default:
        {
            // Without a position, earlier streams do not matter and one candidate is enough. For
            // stream 4 and idx 1, the range is 0 to 4, five candidates.
            unsigned first = ss->idx >= 0 ? 0u : unsigned(stream->index);
            unsigned last = unsigned(stream->index);
            return match_among(ss, file, stream, last - first + 1,
                               [&](unsigned k) { return first + k; });
        }
    }
}

void match_stream_spec_each(const StreamSpecifier* ss, const AVFormatContext* file,
                            std::vector<char>* matches, void* log_context)
{
    matches->assign(file->nb_streams, 0);
    // Positions within a program follow its own list, so scoped specifiers go through the
    // single-stream matcher.
    if ( ss->scope != SCOPE_ALL_STREAMS )
    {
        for ( unsigned i = 0; i < file->nb_streams; i++ )
            (*matches)[i] = match_stream_spec(ss, file, file->streams[i], log_context) > 0;
        return;
    }
    int passed = 0;
    for ( unsigned i = 0; i < file->nb_streams; i++ )
    {
        if ( !candidate_passes(ss, file->streams[i]) )
            continue;
        (*matches)[i] = ss->idx == -1 || ss->idx == passed;
        // Raised after the comparison, so idx 0 means the first passing stream.
        passed++;
    }
}

int stream_matches_spec_string(const AVFormatContext* file, const AVStream* stream,
                               const char* text)
{
    StreamSpecifier ss;
    int r = parse_stream_spec(&ss, text, false, nullptr);
    // No release is needed here, because the parser has already emptied the record on failure.
    if ( r < 0 )
        return r;
    r = match_stream_spec(&ss, file, stream, nullptr);
    free_stream_spec(&ss);
    return r;
}

int select_codec_options(const AVDictionary* options, AVCodecID, const AVFormatContext* file,
                         const AVStream* stream, const AVCodec* codec, AVDictionary** out,
                         AVDictionary** used)
{
    AVDictionary* result = nullptr;
    // An output format marks a file being written, so encoding options are searched for it and
    // decoding options otherwise.
    int flags = file->oformat ? AV_OPT_FLAG_ENCODING_PARAM : AV_OPT_FLAG_DECODING_PARAM;
    char prefix = 0;
    const AVClass* cc = avcodec_get_class();
    switch ( stream->codecpar->codec_type )
    {
        case AVMEDIA_TYPE_VIDEO:
            prefix = 'v';
            flags |= AV_OPT_FLAG_VIDEO_PARAM;
            break;
        case AVMEDIA_TYPE_AUDIO:
            prefix = 'a';
            flags |= AV_OPT_FLAG_AUDIO_PARAM;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            prefix = 's';
            flags |= AV_OPT_FLAG_SUBTITLE_PARAM;
            break;
        default:
            break;
    }
    *out = nullptr;
    for ( const AVDictionaryEntry* t = libav_compat::dict_iterate(options, nullptr); t;
          t = libav_compat::dict_iterate(options, t) )
    {
        std::string key = t->key;
        size_t colon = key.find(':');
        // Cut at the first colon: "b:v:1" is tested with the specifier "v:1" and then continues as
        // "b".
        if ( colon != std::string::npos )
        {
            int r = stream_matches_spec_string(file, stream, key.c_str() + colon + 1);
            if ( r < 0 )
            {
                // A malformed specifier in one key ends the whole selection with its error; a
                // specifier that does not match merely skips the key.
                av_dict_free(&result);
                return r;
            }
            if ( !r )
                continue;
            key.resize(colon);
        }
        bool use = false;
        const char* use_key = key.c_str();
        // Without a codec, each key that got this far is taken under its own name, so the prefix
        // branch below needs a codec. With one, the generic options and then its private options
        // are searched.
        if ( av_opt_find(&cc, use_key, nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ) || !codec ||
             (codec->priv_class && av_opt_find(const_cast<const AVClass**>(&codec->priv_class),
                                               use_key, nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ)) )
        {
            use = true;
        }
        else if ( prefix && key[0] == prefix &&
                  av_opt_find(&cc, use_key + 1, nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ) )
        {
            use = true;
            // Drops the type letter: for a video stream "vb" becomes "b". The pointer refers into
            // key, which must stay unchanged until the value is stored.
            use_key++;
        }
        if ( use )
        {
            // A later entry replaces an earlier one of the same name, so with "b:v" followed by
            // "b:v:0" the second wins on the first video stream.
            int r = av_dict_set(&result, use_key, t->value, 0);
            // Records the key as the user wrote it, specifier included, so that it can be found
            // again in the source dictionary.
            if ( r >= 0 && used )
                r = av_dict_set(used, t->key, "", 0);
            if ( r < 0 )
            {
                av_dict_free(&result);
                return r;
            }
        }
    }
    *out = result;
    return 0;
}

int decoder_options_per_stream(const AVFormatContext* file, const AVDictionary* options,
                               AVDictionary*** out)
{
    *out = nullptr;
    if ( !file->nb_streams )
        return 0;
    auto** sets = static_cast<AVDictionary**>(av_calloc(file->nb_streams, sizeof(AVDictionary*)));
    if ( !sets )
        return AVERROR(ENOMEM);
    for ( unsigned i = 0; i < file->nb_streams; i++ )
    {
        // No codec is passed, so option names are not checked here, and each key whose specifier
        // fits the stream is kept.
        int r = select_codec_options(options, file->streams[i]->codecpar->codec_id, file,
                                     file->streams[i], nullptr, &sets[i], nullptr);
        if ( r < 0 )
        {
            // The failing call left its own slot null, so the sets before it are the ones to
            // release.
            for ( unsigned k = 0; k < i; k++ )
                av_dict_free(&sets[k]);
            av_free(sets);
            return r;
        }
    }
    *out = sets;
    return 0;
}

} // namespace cli_common
