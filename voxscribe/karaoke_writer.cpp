/*
 * Writes a bash script that renders a karaoke video of the transcript. output_wts joins one piece
 * per segment into a single filter chain, and segment_entries builds such a piece from drawtext
 * entries, which show a text between two points in time. The segment's text stays in gray while
 * the token being spoken is drawn over it in green and underlined. Text and paths are escaped when
 * they enter the chain, through filter_text_value and filter_path_value, so the finished chain
 * goes into the script as it is.
 */
#include <cstdio>

#include "voxscribe/transcript_file.hpp"
#include "voxscribe/wav_input.hpp"
#include "voxscribe/writers.hpp"
#include "whisper.h"

// The script embeds recognised text at four levels of syntax, from the inside out: drawtext's
// own expansion ('%' and '\'), the filter's option list (':' separates options), the filter
// chain (single quotes) and the shell's double quotes. Each level gets its own escaping, so
// that no recognised text, font path or file name can change what the script runs.

namespace {

// All special characters of one level have to go into one call, because a second call would escape
// the backslashes the first one added.
std::string backslash_before(const std::string& text, const char* specials)
{
    std::string out;
    out.reserve(text.size());
    for ( char c : text )
    {
        if ( std::char_traits<char>::find(specials, std::char_traits<char>::length(specials), c) )
            out += '\\';
        out += c;
    }
    return out;
}

// Inside a single-quoted stretch of the filter chain a quote is written by closing the
// stretch, adding an escaped quote and opening it again.
std::string chain_quoted_inner(const std::string& text)
{
    std::string out = text;
    replace_all(out, "'", "'\\''");
    return out;
}

// Added to text that is already escaped, so it must not pass through filter_text_value. Inside
// double quotes the shell leaves a backslash before a blank alone.
const char* k_escaped_blank = "\\ ";

// The entry starts with a comma and so has to follow another one. style begins with the colour and
// goes on with the position options; text must be escaped already.
std::string drawtext_entry(const std::string& font, const char* style, const std::string& text,
                           double from, double to)
{
    return ",drawtext=fontfile='" + font + "':fontsize=24:fontcolor=" + style + ":text='" + text +
           "':enable='between(t," + format_number(from) + "," + format_number(to) + ")'";
}

// The apostrophe becomes U+2019, which keeps the filter's single quotes intact.
std::string spoken_text(std::string text)
{
    replace_all(text, "'", "\xE2\x80\x99");
    return filter_text_value(text);
}

std::string segment_entries(whisper_context* ctx, int i, const whisper_params& params,
                            const std::string& font, const stereo_channels& pcmf32s,
                            std::int64_t audio_end)
{
    const auto [t0, t1] = segment_times(ctx, i, audio_end);
    const whisper_token eot = whisper_token_eot(ctx);
    const int n = whisper_full_n_tokens(ctx, i);

    // Opens the piece with an empty text whose start and end are the same moment. The later
    // entries start with a comma and need something before it, and a segment without text tokens
    // would otherwise leave a gap between two commas.
    std::string out =
        "drawtext=fontfile='" + font +
        "':fontsize=24:fontcolor=gray:x=(w-text_w)/2:y=h/2:text='':enable='between(t," +
        format_number(t0 / 100.0) + "," + format_number(t0 / 100.0) + ")'";
    std::string speaker;
    if ( marks_speakers(params, pcmf32s) )
        speaker = estimate_diarization_speaker(pcmf32s, t0, t1, false);

    bool is_first = true;
    for ( int j = 0; j < n; ++j )
    {
        const whisper_token_data token = whisper_full_get_token_data(ctx, i, j);
        // Ids from the end-of-text token upwards are special and timestamp tokens, not spoken
        // text.
        if ( token.id >= eot )
            continue;
        std::string background = filter_text_value(speaker);
        std::string highlight = background;
        std::string underline;
        // The underline carries no speaker label, so blanks hold its place.
        if ( !speaker.empty() )
        {
            for ( int k = 0; k < 11; ++k )
                underline += k_escaped_blank;
        }
        background += "> ";
        highlight += "> ";
        underline += std::string(k_escaped_blank) + k_escaped_blank;
        // The three lines have to match column by column, hence the monospace font. For the tokens
        // "He" and "llo" with j at the second, background gets "Hello", highlight two blanks and
        // "llo|", and underline two blanks and three underscores.
        for ( int k = 0; k < n; ++k )
        {
            const whisper_token id = whisper_full_get_token_id(ctx, i, k);
            if ( id >= eot )
                continue;
            const std::string s = whisper_token_to_str(ctx, id);
            background += spoken_text(s);
            if ( k == j )
            {
                highlight += spoken_text(s) + "|";
                underline += std::string(s.size(), '_');
            }
            else
            {
                for ( std::size_t b = 0; b < s.size(); ++b )
                {
                    highlight += k_escaped_blank;
                    underline += k_escaped_blank;
                }
            }
        }
        // Drawn once for the whole segment and before the first highlight, which then lies on top.
        // A flag is used because the token at j = 0 may have been skipped.
        if ( is_first )
        {
            out += ",drawtext=fontfile='" + font +
                   "':fontsize=24:fontcolor=gray:x=(w-text_w)/2:y=h/2:text='" + background +
                   "':enable='between(t," + format_number(t0 / 100.0) + "," +
                   format_number(t1 / 100.0) + ")'";
            is_first = false;
        }
        out += drawtext_entry(font, "lightgreen:x=(w-text_w)/2+8:y=h/2", highlight,
                              token.t0 / 100.0, token.t1 / 100.0);
        out += drawtext_entry(font, "lightgreen:x=(w-text_w)/2+8:y=h/2+16", underline,
                              token.t0 / 100.0, token.t1 / 100.0);
    }
    return out;
}

} // namespace

std::string shell_single_quoted(const std::string& text)
{
    std::string out = text;
    replace_all(out, "'", "'\\''");
    return "'" + out + "'";
}

std::string shell_double_quote_escaped(const std::string& text)
{
    return backslash_before(text, "\\$`\"");
}

std::string filter_text_value(const std::string& text)
{
    // Works from the innermost level outwards, as the readers undo it in reverse. For "a%b" the
    // steps give a\%b, then a\\%b, and the shell level doubles both backslashes to a\\\\%b.
    const std::string drawtext = backslash_before(text, "\\%");
    const std::string option = backslash_before(drawtext, "\\':");
    return shell_double_quote_escaped(chain_quoted_inner(option));
}

std::string filter_path_value(const std::string& text)
{
    // A path is not subject to drawtext's expansion, so '%' stays as it is: "a:b" becomes a\:b and
    // then a\\:b.
    const std::string option = backslash_before(text, "\\':");
    return shell_double_quote_escaped(chain_quoted_inner(option));
}

bool output_wts(whisper_context* ctx, const std::string& fname, const std::string& fname_inp,
                const whisper_params& params, float t_sec, const stereo_channels& pcmf32s,
                std::int64_t audio_end)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;

    if ( !is_file_exist(params.font_path.c_str()) )
    {
        std::fprintf(stderr,
                     "%s: font not found at '%s', please specify a monospace font with -fp\n",
                     __func__, params.font_path.c_str());
        return false;
    }
    const std::string font = filter_path_value(params.font_path);
    const std::string video = fname_inp + ".mp4";

    std::string chain;
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        if ( i > 0 )
            chain += ",";
        chain += segment_entries(ctx, i, params, font, pcmf32s, audio_end);
    }

    out.write("#!/bin/bash\n\n");
    // File names stand in single quotes, the chain in double quotes. The chain was escaped for
    // these piece by piece; escaping it again would garble it.
    out.write("dezadi -i " + shell_single_quoted(fname_inp) +
              " -f lavfi -i color=size=1200x120:duration=" + format_number(t_sec) +
              ":rate=25:color=black -vf \"" + chain + "\" -c:v libx264 -pix_fmt yuv420p -y " +
              shell_single_quoted(video) + "\n\n\n");
    out.write("echo \"Your video has been saved to " + shell_double_quote_escaped(video) +
              "\"\n\n");
    out.write("echo \"  reeler " + shell_double_quote_escaped(video) + "\"\n\n");
    if ( !finish_transcript(out, __func__) )
        return false;

    std::fprintf(stderr, "%s: run 'source %s' to generate karaoke video\n", __func__,
                 fname.c_str());
    return true;
}
