/*
 * Writes the recognised segments as plain text, VTT, SRT, CSV, LRC or a list of token scores, with
 * the formatting helpers these share. Each writer creates a transcript_file, passes it through
 * open_transcript(), loops over the segments held in the context and returns the result of
 * finish_transcript(), the step that puts the file in place. The formats with times take them from
 * segment_times(), and speaker marks appear only where marks_speakers() holds.
 */
#include "voxscribe/writers.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "voxscribe/transcript_file.hpp"
#include "voxscribe/wav_input.hpp"
#include "whisper.h"

std::string to_timestamp(std::int64_t t, bool comma)
{
    // Each larger unit is taken out before the next is computed: t = 372345 is 3723450 ms, which
    // leaves 123450 after 1 hour, 3450 after 2 minutes and 450 after 3 seconds, so the text is
    // 01:02:03.450.
    std::int64_t msec = t * 10;
    std::int64_t hr = msec / (1000 * 60 * 60);
    msec -= hr * (1000 * 60 * 60);
    std::int64_t min = msec / (1000 * 60);
    msec -= min * (1000 * 60);
    std::int64_t sec = msec / 1000;
    msec -= sec * 1000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%s%03d", int(hr), int(min), int(sec),
                  comma ? "," : ".", int(msec));
    return buf;
}

std::string format_number(double value)
{
    char buf[64];
    // %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, 0.12345678 becomes
    // 0.123457, and very small values switch to exponent form.
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// Doubles each quote, so say "hi" becomes say ""hi"". The enclosing quotes are left to the caller.
std::string escape_csv_quotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for ( char c : text )
    {
        if ( c == '"' )
            out += '"';
        out += c;
    }
    return out;
}

void replace_all(std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search text is found at every position, so the loop below would never end.
    if ( search.empty() )
        return;
    for ( std::size_t pos = 0; (pos = text.find(search, pos)) != std::string::npos; )
    {
        text.replace(pos, search.size(), replacement);
        // Continues after the inserted text; otherwise replacing "a" with "aa" would keep finding
        // its own output.
        pos += replacement.size();
    }
}

std::int64_t audio_end_of(std::size_t n_samples)
{
    // Multiplying before dividing keeps parts of a second: 24000 samples give 150, not 100. What
    // remains below one unit is dropped.
    return static_cast<std::int64_t>(n_samples) * 100 / k_sample_rate;
}

segment_span segment_times(whisper_context* ctx, int i, std::int64_t audio_end)
{
    // The end is capped first and the start is then capped by it, so t0 never exceeds t1. With
    // audio_end = 1000, a segment from 1020 to 1100 becomes 1000 to 1000.
    const std::int64_t t1 = std::min(whisper_full_get_segment_t1(ctx, i), audio_end);
    return {std::min(whisper_full_get_segment_t0(ctx, i), t1), t1};
}

bool marks_speakers(const whisper_params& params, const stereo_channels& pcmf32s)
{
    // The size test keeps the speaker estimate from indexing channel lists that were not filled,
    // even when diarization is on.
    return params.diarize && pcmf32s.size() == 2;
}

bool open_transcript(transcript_file& file, const char* writer)
{
    if ( !file.is_open() )
    {
        std::fprintf(stderr, "%s: failed to open '%s' for writing\n", writer, file.path().c_str());
        return false;
    }
    std::fprintf(stderr, "%s: saving output to '%s'\n", writer, file.path().c_str());
    return true;
}

bool finish_transcript(transcript_file& file, const char* writer)
{
    if ( file.commit() )
        return true;
    std::fprintf(stderr, "%s: failed to write '%s'\n", writer, file.path().c_str());
    return false;
}

namespace {

std::string speaker_mark(whisper_context* ctx, int i, const whisper_params& params,
                         const stereo_channels& pcmf32s, bool id_only)
{
    // Returning an empty string lets the callers write the mark without a test of their own.
    if ( !marks_speakers(params, pcmf32s) )
        return "";
    // The segment times go in uncapped, since timestamp_to_sample() limits them to the samples
    // present.
    return estimate_diarization_speaker(pcmf32s, whisper_full_get_segment_t0(ctx, i),
                                        whisper_full_get_segment_t1(ctx, i), id_only);
}

} // namespace

bool output_txt(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        out.write(speaker_mark(ctx, i, params, pcmf32s, false));
        out.write(whisper_full_get_segment_text(ctx, i));
        out.write("\n");
    }
    return finish_transcript(out, __func__);
}

bool output_vtt(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    out.write("WEBVTT\n\n");
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        const auto [t0, t1] = segment_times(ctx, i, audio_end);
        out.write(to_timestamp(t0) + " --> " + to_timestamp(t1) + "\n");
        if ( marks_speakers(params, pcmf32s) )
        {
            // With id_only set the estimate is the bare mark, which makes a voice tag such as <v
            // Speaker0>, or <v Speaker?> when neither channel stands out.
            out.write("<v Speaker" + estimate_diarization_speaker(pcmf32s, t0, t1, true) + ">");
        }
        out.write(whisper_full_get_segment_text(ctx, i));
        out.write("\n\n");
    }
    return finish_transcript(out, __func__);
}

bool output_srt(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        const auto [t0, t1] = segment_times(ctx, i, audio_end);
        // Cue numbers start at offset_n + 1, so an offset of 10 makes the first cue 11. The cast
        // comes before the sum so that it is done in 64 bits.
        out.print("%lld\n", static_cast<long long>(params.offset_n) + i + 1);
        out.write(to_timestamp(t0, true) + " --> " + to_timestamp(t1, true) + "\n");
        out.write(speaker_mark(ctx, i, params, pcmf32s, false));
        out.write(whisper_full_get_segment_text(ctx, i));
        out.write("\n\n");
    }
    return finish_transcript(out, __func__);
}

bool output_csv(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    // Decided once for the whole file, so the header and the rows have the same columns.
    const bool speakers = marks_speakers(params, pcmf32s);
    out.write(speakers ? "start,end,speaker,text\n" : "start,end,text\n");
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        const auto [t0, t1] = segment_times(ctx, i, audio_end);
        // Times are written in milliseconds: a start of 150 units appears as 1500.
        out.print("%" PRId64 ",%" PRId64 ",", 10 * t0, 10 * t1);
        if ( speakers )
            out.write(estimate_diarization_speaker(pcmf32s, t0, t1, true) + ",");
        out.write("\"");
        // Quoting the field keeps commas in the text from splitting it into more columns, and
        // doubled quotes keep it from ending early.
        out.write(escape_csv_quotes(whisper_full_get_segment_text(ctx, i)));
        out.write("\"\n");
    }
    return finish_transcript(out, __func__);
}

bool output_lrc(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    out.write("[by:whisper.cpp]\n");
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        const std::int64_t msec = segment_times(ctx, i, audio_end).t0 * 10;
        // Minutes are not split into hours, and the last part is hundredths: 3723450 ms gives
        // [62:03.45]. Only the start of a segment is written.
        out.print("[%02" PRId64 ":%02" PRId64 ".%02" PRId64 "]", msec / 60000,
                  (msec % 60000) / 1000, (msec % 1000) / 10);
        out.write(speaker_mark(ctx, i, params, pcmf32s, false));
        out.write(whisper_full_get_segment_text(ctx, i));
        out.write("\n");
    }
    return finish_transcript(out, __func__);
}

bool output_score(whisper_context* ctx, const std::string& fname, const whisper_params& /*params*/,
                  const stereo_channels& /*pcmf32s*/)
{
    transcript_file out(fname);
    if ( !open_transcript(out, __func__) )
        return false;
    for ( int i = 0, n = whisper_full_n_segments(ctx); i < n; ++i )
    {
        for ( int j = 0, m = whisper_full_n_tokens(ctx, i); j < m; ++j )
        {
            out.write(std::string(whisper_full_get_token_text(ctx, i, j)) + "\t" +
                      format_number(whisper_full_get_token_p(ctx, i, j)) + "\n");
            // Pushes each line out to the temporary file at once; the destination still changes
            // only at the final commit.
            std::fflush(out.get());
        }
    }
    return finish_transcript(out, __func__);
}
