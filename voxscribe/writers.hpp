// The transcript writers. Each reads the finished result of the current file from the speech
// context and writes one file: the output base of the input followed by its extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "voxscribe/params.hpp"

struct whisper_context;

using stereo_channels = std::vector<std::vector<float>>;

// A time in 10-millisecond units as "HH:MM:SS.mmm" (or with a comma before the milliseconds).
std::string to_timestamp(std::int64_t t, bool comma = false);

// A real number in the output stream's default form (printf "%g").
std::string format_number(double value);

// text with every double quote doubled, for a quoted CSV field.
std::string escape_csv_quotes(const std::string& text);

// A copy of text that is safe between double quotes in JSON: a backslash before every
// backslash and double quote, control characters as escapes, and every byte that is not part
// of a valid UTF-8 sequence replaced by U+FFFD. Valid UTF-8 is copied unchanged.
std::string escape_double_quotes_and_backslashes(const char* text);

// Replaces every occurrence of search, going on after each inserted replacement.
void replace_all(std::string& text, const std::string& search, const std::string& replacement);

// Quoting of the karaoke script: a name as one single-quoted shell word; text for use inside
// shell double quotes; text as a drawtext value inside the script's filter chain.
std::string shell_single_quoted(const std::string& text);
std::string shell_double_quote_escaped(const std::string& text);
std::string filter_text_value(const std::string& text);
std::string filter_path_value(const std::string& text);

// The end of n samples of audio, in 10-millisecond units.
std::int64_t audio_end_of(std::size_t n_samples);

// Segment i's start and end, neither of them later than audio_end: the library ends a
// segment at the end of its 30-second window, also where the recording is shorter.
struct segment_span
{
    std::int64_t t0;
    std::int64_t t1;
};
segment_span segment_times(whisper_context* ctx, int i, std::int64_t audio_end);

// The writers that tell times take the end of the audio (audio_end_of) as well. Each returns
// whether its file was written; a failure has been reported by then.
bool output_txt(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s);
bool output_vtt(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end);
bool output_srt(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end);
bool output_csv(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end);
bool output_lrc(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                const stereo_channels& pcmf32s, std::int64_t audio_end);
bool output_score(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                  const stereo_channels& pcmf32s);
bool output_json(whisper_context* ctx, const std::string& fname, const whisper_params& params,
                 const stereo_channels& pcmf32s, bool full, std::int64_t audio_end);
bool output_wts(whisper_context* ctx, const std::string& fname, const std::string& fname_inp,
                const whisper_params& params, float t_sec, const stereo_channels& pcmf32s,
                std::int64_t audio_end);

// Shared by the writers: opens the transcript (reporting "failed to open" or "saving output
// to" under the writer's name) and finishes it (reporting a failed write).
class transcript_file;
bool open_transcript(transcript_file& file, const char* writer);
bool finish_transcript(transcript_file& file, const char* writer);

// Whether speakers are marked: diarization asked for and both channels at hand.
bool marks_speakers(const whisper_params& params, const stereo_channels& pcmf32s);
