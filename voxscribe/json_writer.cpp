/*
 * Turns the result of a transcription run into one JSON document. output_json opens the transcript
 * file and drives a json_document, which writes a member as soon as it is asked for and remembers
 * nothing but the nesting depth. The caller therefore has to close what it opens, and has to say
 * with a member or closing bracket whether it is the last at its level, since a comma cannot be
 * added or taken back later. Strings pass through escape_double_quotes_and_backslashes, which uses
 * utf8_sequence_length to keep broken bytes out of the document.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "voxscribe/transcript_file.hpp"
#include "voxscribe/wav_input.hpp"
#include "voxscribe/writers.hpp"
#include "whisper.h"

namespace {

// Length of the valid UTF-8 sequence at s (with n bytes left), or 0 when it is not one.
std::size_t utf8_sequence_length(const unsigned char* s, std::size_t n)
{
    unsigned char c = s[0];
    std::size_t len;
    // The smallest code point that needs len bytes. A smaller one is an overlong form and is
    // refused: C0 80 decodes to 0, which is below 0x80.
    std::uint32_t min;
    if ( c < 0x80 )
        return 1;
    if ( (c & 0xE0) == 0xC0 )
        len = 2, min = 0x80;
    else if ( (c & 0xF0) == 0xE0 )
        len = 3, min = 0x800;
    else if ( (c & 0xF8) == 0xF0 )
        len = 4, min = 0x10000;
    else
        return 0;
    // Tested before the continuation bytes are read, so a sequence cut off at the end of the text
    // is not read past its end.
    if ( len > n )
        return 0;
    // Keeps the payload bits of the lead byte; the loop then adds six bits per continuation byte.
    // For E2 80 99 the mask is 0x0F and cp goes 0x2, 0x80, 0x2019.
    std::uint32_t cp = c & (0x7F >> len);
    for ( std::size_t k = 1; k < len; ++k )
    {
        if ( (s[k] & 0xC0) != 0x80 )
            return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Surrogates and values above 0x10FFFF can be spelled with well-formed bytes but are not valid
    // in UTF-8.
    if ( cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) )
        return 0;
    return len;
}

// Writes the document line by line, one tab per nesting level.
class json_document
{
public:
    explicit json_document(transcript_file& out) : out_(out) {}

    void start_object(const char* name = nullptr) { open(name, "{"); }
    void end_object(bool last = false) { close("}", last); }
    void start_array(const char* name) { open(name, "["); }
    void end_array(bool last = false) { close("]", last); }

    // A null value is written as an empty string, because the escaping returns one for it.
    void text(const char* name, const char* value, bool last = false)
    {
        std::string quoted(1, '"');
        quoted.append(escape_double_quotes_and_backslashes(value)).append(1, '"');
        line(name, quoted, last);
    }
    void integer(const char* name, std::int64_t value, bool last = false)
    {
        line(name, std::to_string(value), last);
    }
    void real(const char* name, double value, bool last = false)
    {
        // JSON has no spelling for infinities and NaN.
        line(name, std::isfinite(value) ? format_number(value) : "null", last);
    }
    void flag(const char* name, bool value, bool last = false)
    {
        line(name, value ? "true" : "false", last);
    }

    // The "timestamps" and "offsets" objects of a stretch of time; neither is a last member.
    void times(std::int64_t t0, std::int64_t t1)
    {
        start_object("timestamps");
        text("from", to_timestamp(t0, true).c_str());
        text("to", to_timestamp(t1, true).c_str(), true);
        end_object();
        start_object("offsets");
        // Times come in hundredths of a second and offsets go out in milliseconds: 150 becomes
        // 1500.
        integer("from", t0 * 10);
        integer("to", t1 * 10, true);
        end_object();
    }

private:
    void indent() { out_.write(std::string(depth_, '\t')); }
    void head(const char* name)
    {
        indent();
        if ( name )
            out_.print("\"%s\": ", name);
    }
    // The depth grows after the opening bracket is written and shrinks before the closing one, so
    // both get the same indentation.
    void open(const char* name, const char* bracket)
    {
        head(name);
        out_.write(std::string(bracket) + "\n");
        ++depth_;
    }
    void close(const char* bracket, bool last)
    {
        --depth_;
        indent();
        out_.write(std::string(bracket) + (last ? "\n" : ",\n"));
    }
    // The value must already be finished JSON; quoting and escaping happen in text().
    void line(const char* name, const std::string& value, bool last)
    {
        head(name);
        out_.write(value + (last ? "\n" : ",\n"));
    }

    transcript_file& out_;
    int depth_ = 0;
};

void write_model(json_document& doc, whisper_context* ctx)
{
    doc.start_object("model");
    doc.text("type", whisper_model_type_readable(ctx));
    doc.flag("multilingual", whisper_is_multilingual(ctx));
    doc.integer("vocab", whisper_model_n_vocab(ctx));
    doc.start_object("audio");
    doc.integer("ctx", whisper_model_n_audio_ctx(ctx));
    doc.integer("state", whisper_model_n_audio_state(ctx));
    doc.integer("head", whisper_model_n_audio_head(ctx));
    doc.integer("layer", whisper_model_n_audio_layer(ctx), true);
    doc.end_object();
    doc.start_object("text");
    doc.integer("ctx", whisper_model_n_text_ctx(ctx));
    doc.integer("state", whisper_model_n_text_state(ctx));
    doc.integer("head", whisper_model_n_text_head(ctx));
    doc.integer("layer", whisper_model_n_text_layer(ctx), true);
    doc.end_object();
    doc.integer("mels", whisper_model_n_mels(ctx));
    doc.integer("ftype", whisper_model_ftype(ctx), true);
    doc.end_object();
}

void write_tokens(json_document& doc, whisper_context* ctx, int i, bool last)
{
    doc.start_array("tokens");
    for ( int j = 0, n = whisper_full_n_tokens(ctx, i); j < n; ++j )
    {
        whisper_token_data token = whisper_full_get_token_data(ctx, i, j);
        doc.start_object();
        // A token may hold just part of a character. Its bytes are then replaced one by one with
        // U+FFFD here, while the segment's own text still shows the character.
        doc.text("text", whisper_token_to_str(ctx, token.id));
        // Without both times the token gets neither object. The comma that times() leaves behind
        // is right because "id" follows.
        if ( token.t0 > -1 && token.t1 > -1 )
            doc.times(token.t0, token.t1);
        doc.integer("id", token.id);
        doc.real("p", token.p);
        doc.real("t_dtw", static_cast<float>(token.t_dtw), true);
        doc.end_object(j == n - 1);
    }
    doc.end_array(last);
}

} // namespace

std::string escape_double_quotes_and_backslashes(const char* text)
{
    std::string out;
    if ( !text )
        return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = std::char_traits<char>::length(text);
    for ( std::size_t i = 0; i < n; )
    {
        unsigned char c = s[i];
        if ( c == '"' || c == '\\' )
        {
            out += '\\';
            out += char(c);
            ++i;
        }
        else if ( c < 0x20 )
        {
            // The escape takes six characters and the terminating null, so 8 bytes are enough.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        }
        else if ( std::size_t len = utf8_sequence_length(s + i, n - i) )
        {
            out.append(text + i, len);
            i += len;
        }
        else
        {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not valid UTF-8
            // Going on by a single byte picks the text up again at once: C3 28 gives U+FFFD and
            // then an opening parenthesis.
            ++i;
        }
    }
    return out;
}

bool output_json(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                 const stereo_channels& pcmf32s, bool full, std::int64_t audio_end)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    json_document doc(out);
    // Decided once, because it settles which member of a segment is the last.
    const bool speakers = marks_speakers(params, pcmf32s);

    doc.start_object();
    doc.text("systeminfo", whisper_print_system_info());
    write_model(doc, ctx);
    doc.start_object("params");
    doc.text("model", params.model.c_str());
    doc.text("language", params.language.c_str());
    doc.flag("translate", params.translate, true);
    doc.end_object();
    doc.start_object("result");
    doc.text("language", whisper_lang_str(whisper_full_lang_id(ctx)), true);
    doc.end_object();
    doc.start_array("transcription");
    // Without segments the loop does not run and the array is written empty.
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        const auto [t0, t1] = segment_times(ctx, i, audio_end);
        doc.start_object();
        doc.times(t0, t1);
        // A member is last when none of the optional ones after it will be written. With full
        // alone, text gets a comma and the tokens array does not; with speakers alone, "speaker"
        // ends the object. A new optional member has to be added to these conditions too.
        doc.text("text", whisper_full_get_segment_text(ctx, i),
                 !speakers && !params.tinydiarize && !full);
        if ( full )
            write_tokens(doc, ctx, i, !speakers && !params.tinydiarize);
        if ( speakers )
        {
            doc.text("speaker", estimate_diarization_speaker(pcmf32s, t0, t1, true).c_str(),
                     !params.tinydiarize);
        }
        if ( params.tinydiarize )
            doc.flag("speaker_turn_next", whisper_full_get_segment_speaker_turn_next(ctx, i), true);
        doc.end_object(i == n - 1);
    }
    doc.end_array(true);
    doc.end_object(true);
    return finish_transcript(out, __func__);
}
