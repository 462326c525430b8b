/*
 * Loads the model, runs the library over the input files and turns its results into live output
 * and transcript files. run_transcription checks the model and the grammar once, then calls
 * transcribe_file for the inputs in turn with one shared context. That function reads the audio,
 * builds the library's parameters, lets the callbacks print segments as they arrive, and finally
 * runs the chosen writers. The settings are shared and may be changed by one input for the
 * following ones. Failures with single inputs or transcripts are collected into the exit status,
 * while a failed library run ends the program at once.
 */
#include "voxscribe/transcribe.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "voxscribe/model_check.hpp"
#include "voxscribe/wav_input.hpp"
#include "voxscribe/writers.hpp"
#include "whisper.h"

namespace {

// From lowest to highest token confidence.
const std::vector<std::string> k_colors = {
    set_xterm256_foreground(220, 5, 12),   set_xterm256_foreground(232, 96, 28),
    set_xterm256_foreground(241, 147, 45), set_xterm256_foreground(246, 193, 65),
    set_xterm256_foreground(247, 240, 86), set_xterm256_foreground(144, 201, 135),
    set_xterm256_foreground(78, 178, 101),
};

// Nothing in the program sets these; the library asks them before encoding and while running.
bool is_aborted[2] = {false, false};

// The two callbacks answer in opposite senses: the library goes on when this one returns true, but
// stops when abort_callback returns true. Hence the negation here and not there.
bool encoder_begin_callback(whisper_context*, whisper_state*, void* user_data)
{
    return !*static_cast<bool*>(user_data);
}

bool abort_callback(void* user_data)
{
    return *static_cast<bool*>(user_data);
}

void cb_log_disable(enum wsp_ggml_log_level, const char*, void*) {}

bool prints_timestamps(const whisper_params& params)
{
    return !params.no_timestamps;
}

std::string read_whole_file(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened yields an empty
    // string, which prepare_grammar then reports as a grammar that failed to parse.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses and checks --grammar. Returns 0, or the status to end with.
bool dtw_preset_fits(const std::string& name, int preset, const model_shape& shape)
{
    // Both numbers have to suffice. The "tiny" preset needs 4 layers and 6 heads, so a model with
    // 4 layers of 4 heads is refused.
    const dtw_preset_size needs = dtw_preset_needs(preset);
    if ( shape.n_text_layer >= needs.n_text_layer && shape.n_text_head >= needs.n_text_head )
        return true;
    std::fprintf(stderr,
                 "error: DTW preset '%s' needs a model with %d text layers of %d heads or more; "
                 "this one has %d "
                 "of %d\n",
                 name.c_str(), needs.n_text_layer, needs.n_text_head, shape.n_text_layer,
                 shape.n_text_head);
    return false;
}

// Leaves the parsed rules in params, where transcribe_file finds them for each input. Returns 0
// when there is no grammar or it can be used, and 4 when it must not reach the library.
int prepare_grammar(whisper_params& params)
{
    if ( params.grammar.empty() )
        return 0;
    const std::string text =
        is_file_exist(params.grammar.c_str()) ? read_whole_file(params.grammar) : params.grammar;
    params.parsed_grammar = grammar_parser::parse(text.c_str());
    // The parser reports failure through an empty rule list, and a text without rules ends here
    // too.
    if ( params.parsed_grammar.rules.empty() )
    {
        std::fprintf(stderr, "error: failed to parse grammar \"%s\"\n", params.grammar.c_str());
        return 4;
    }
    std::fprintf(stderr, "%s: grammar:\n", "main");
    grammar_parser::print_grammar(stderr, params.parsed_grammar);
    std::fprintf(stderr, "\n");
    // The library walks the rules without checking them; a gap or a left recursion would
    // crash it.
    if ( auto problem = grammar_parser::find_unusable_rule(params.parsed_grammar) )
    {
        std::fprintf(stderr, "error: grammar \"%s\" cannot be used: %s\n", params.grammar.c_str(),
                     problem->c_str());
        return 4;
    }
    return 0;
}

// The result holds bare pointers to strings inside params and to cb_data. Both must outlive the
// library call, and the strings must not be changed between this call and the end of the run.
whisper_full_params full_params(const whisper_params& params, segment_callback_data& cb_data)
{
    whisper_full_params wparams = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    wparams.strategy =
        params.beam_size > 1 ? WHISPER_SAMPLING_BEAM_SEARCH : WHISPER_SAMPLING_GREEDY;
    // The segment callback does the printing; with the library's own printing on as well, segments
    // would appear twice.
    wparams.print_realtime = false;
    wparams.print_progress = params.print_progress;
    wparams.print_timestamps = !params.no_timestamps;
    wparams.print_special = params.print_special;
    wparams.translate = params.translate;
    wparams.language = params.language.c_str();
    wparams.detect_language = params.detect_language;
    wparams.n_threads = params.n_threads;
    // A negative value keeps the library's default; 0 is a valid choice and means no text context.
    wparams.n_max_text_ctx = params.max_context >= 0 ? params.max_context : wparams.n_max_text_ctx;
    wparams.offset_ms = params.offset_t_ms;
    wparams.duration_ms = params.duration_ms;
    // Times for single tokens are computed when something needs them: the karaoke script, the full
    // JSON or the splitting of segments by length.
    wparams.token_timestamps = params.out_wts || params.out_json_full || params.max_len > 0;
    wparams.thold_pt = params.word_thold;
    // The karaoke script needs short lines, so without a length of its own it gets 60 characters.
    // An explicit length is kept.
    wparams.max_len = params.out_wts && params.max_len == 0 ? 60 : params.max_len;
    wparams.split_on_word = params.split_on_word;
    wparams.audio_ctx = params.audio_ctx;
    wparams.debug_mode = params.debug_mode;
    wparams.tdrz_enable = params.tinydiarize;
    // A null pointer means no pattern at all, which is different from passing an empty one.
    wparams.suppress_regex =
        params.suppress_regex.empty() ? nullptr : params.suppress_regex.c_str();
    wparams.initial_prompt = params.prompt.c_str();
    wparams.greedy.best_of = params.best_of;
    wparams.beam_search.beam_size = params.beam_size;
    // On a failed decoding the library raises the temperature by this step and tries again; a step
    // of zero switches these retries off.
    wparams.temperature_inc = params.no_fallback ? 0.0f : params.temperature_inc;
    wparams.temperature = params.temperature;
    wparams.entropy_thold = params.entropy_thold;
    wparams.logprob_thold = params.logprob_thold;
    wparams.no_speech_thold = params.no_speech_thold;
    wparams.no_timestamps = params.no_timestamps;
    wparams.suppress_nst = params.suppress_nst;

    wparams.new_segment_callback = whisper_print_segment_callback;
    wparams.new_segment_callback_user_data = &cb_data;
    if ( params.print_progress )
    {
        wparams.progress_callback = whisper_print_progress_callback;
        wparams.progress_callback_user_data = &cb_data;
    }
    wparams.encoder_begin_callback = encoder_begin_callback;
    wparams.encoder_begin_callback_user_data = &is_aborted[0];
    wparams.abort_callback = abort_callback;
    wparams.abort_callback_user_data = &is_aborted[1];
    return wparams;
}

void print_banner(const whisper_params& params, const std::string& fname, std::size_t n_samples)
{
    std::fprintf(stderr, "\n");
    std::fprintf(
        stderr, "system_info: n_threads = %d / %d | %s\n", params.n_threads * params.n_processors,
        static_cast<int>(std::thread::hardware_concurrency()), whisper_print_system_info());
    std::fprintf(stderr, "\n");
    std::fprintf(stderr,
                 "%s: processing '%s' (%d samples, %.1f sec), %d threads, %d processors, %d beams "
                 "+ best of %d, "
                 "lang = %s, task = %s, %stimestamps = %d ...\n",
                 "main", fname.c_str(), static_cast<int>(n_samples),
                 float(n_samples) / k_sample_rate, params.n_threads, params.n_processors,
                 params.beam_size, params.best_of, params.language.c_str(),
                 params.translate ? "translate" : "transcribe",
                 params.tinydiarize ? "tdrz = 1, " : "", params.no_timestamps ? 0 : 1);
    std::fprintf(stderr, "\n");
}

// Runs every chosen writer, also after one failed; true when each wrote its file.
bool run_writers(whisper_context* ctx, const whisper_params& params, std::size_t index,
                 const stereo_channels& pcmf32s, std::size_t n_samples)
{
    const std::string& fname_inp = params.input_files[index];
    // The end of the audio goes to the writers that tell times, so that they can cut a segment
    // reaching past it. The plain text and score files contain no times and do without it.
    const std::int64_t end = audio_end_of(n_samples);
    bool written = true;
    for ( const transcript_output& output : transcript_outputs(params, index) )
    {
        const std::string& name = output.path;
        bool ok = false;
        switch ( output.kind )
        {
            case transcript_kind::txt:
                ok = output_txt(ctx, name, params, pcmf32s);
                break;
            case transcript_kind::vtt:
                ok = output_vtt(ctx, name, params, pcmf32s, end);
                break;
            case transcript_kind::srt:
                ok = output_srt(ctx, name, params, pcmf32s, end);
                break;
            case transcript_kind::wts:
                // The script gets the length in seconds with 1000 samples added, about 0.06
                // seconds at 16 kHz: 56000 samples become 3.5625.
                ok = output_wts(ctx, name, fname_inp, params,
                                float(n_samples + 1000) / k_sample_rate, pcmf32s, end);
                break;
            case transcript_kind::csv:
                ok = output_csv(ctx, name, params, pcmf32s, end);
                break;
            case transcript_kind::json:
                ok = output_json(ctx, name, params, pcmf32s, params.out_json_full, end);
                break;
            case transcript_kind::lrc:
                ok = output_lrc(ctx, name, params, pcmf32s, end);
                break;
            case transcript_kind::score:
                ok = output_score(ctx, name, params, pcmf32s);
                break;
        }
        // The writer has already run by now, so an earlier failure keeps the result false without
        // skipping the later writers.
        written = written && ok;
    }
    return written;
}

// The duration handed to the library. It reads a duration as given, past the end of the
// audio too, and goes on decoding silence window after window (-d 99999999 on a few seconds
// would not end): a duration reaching past the end means "to the end", which is 0.
int duration_within_audio(const whisper_params& params, std::size_t n_samples)
{
    // Computed in 64 bits, as samples times 1000 would overflow an int after little more than two
    // minutes at 16 kHz. 56000 samples give 3500 ms.
    const std::int64_t audio_ms = std::int64_t(n_samples) * 1000 / k_sample_rate;
    // With 3500 ms of audio and an offset of 1000, a duration of 2000 ends at 3000 and is kept,
    // while 2500 reaches the end and becomes 0. The sum is 64-bit too, so large options cannot
    // wrap around.
    if ( params.duration_ms > 0 &&
         std::int64_t(params.offset_t_ms) + params.duration_ms >= audio_ms )
        return 0;
    return params.duration_ms;
}

// Splitting the audio between processors starts each part after the time offset, computed in
// an int by the library; an offset outside the audio (or too large for that int) would give
// parts of negative length, so such a file is handled by one processor, which reports the
// offset itself.
int usable_processors(const whisper_params& params, std::size_t n_samples)
{
    if ( params.n_processors <= 1 )
        return params.n_processors;
    // The largest offset whose product with the sample rate still fits an int: 134217 ms at 16000
    // samples a second.
    constexpr int k_largest_offset_ms = INT_MAX / k_sample_rate;
    const bool offset_fits =
        params.offset_t_ms <= k_largest_offset_ms &&
        std::int64_t(params.offset_t_ms) * k_sample_rate / 1000 < std::int64_t(n_samples);
    if ( offset_fits )
        return params.n_processors;
    if ( !params.no_prints )
    {
        std::fprintf(stderr,
                     "%s: the time offset lies outside the audio; processing with one processor\n",
                     "main");
    }
    return 1;
}

// Transcribes one input. Returns 0, or the status to end the process with at once;
// `audio_read` tells whether the input could be read at all, `transcripts_written` whether
// every transcript of it was written.
int transcribe_file(whisper_context* ctx, whisper_params& params, std::size_t index,
                    const char* program_name, bool& audio_read, bool& transcripts_written)
{
    const std::string& fname_inp = params.input_files[index];

    std::vector<float> pcmf32;
    std::vector<std::vector<float>> pcmf32s;
    // With diarization the channels are also kept apart in pcmf32s, because the speaker estimate
    // compares their loudness. pcmf32 holds the mix the library transcribes.
    audio_read = read_wav(fname_inp, pcmf32, pcmf32s, params.diarize);
    if ( !audio_read )
    {
        std::fprintf(stderr, "error: failed to read WAV file '%s'\n", fname_inp.c_str());
        // Returning 0 lets the caller go on with the next input; audio_read, still false, carries
        // the failure.
        return 0;
    }

    // The change to params stays in force for later inputs, so the warning is not repeated unless
    // detect_language sets the language to "auto" again.
    if ( !whisper_is_multilingual(ctx) && (params.language != "en" || params.translate) )
    {
        params.language = "en";
        params.translate = false;
        std::fprintf(
            stderr,
            "%s: WARNING: model is not multilingual, ignoring language and translation options\n",
            "main");
    }
    // Has to come before full_params, which stores a pointer to the language string.
    if ( params.detect_language )
        params.language = "auto";
    if ( !params.no_prints )
        print_banner(params, fname_inp, pcmf32.size());

    // A new callback state for each input, so counts of printed segments and progress do not carry
    // over. It points to local audio data and is valid until this function returns.
    segment_callback_data cb_data{&params, &pcmf32s, audio_end_of(pcmf32.size())};
    whisper_full_params wparams = full_params(params, cb_data);
    // Replaces the raw option that full_params copied, since the length of the audio is known
    // here.
    wparams.duration_ms = duration_within_audio(params, pcmf32.size());

    // Declared outside the block because wparams keeps a pointer to its elements, which must stay
    // valid until the library call is over.
    std::vector<const whisper_grammar_element*> grammar_rules;
    if ( !params.parsed_grammar.rules.empty() && !params.grammar_rule.empty() )
    {
        // Set before the rule is looked up, so beam search stays chosen even when the rule is
        // missing and the run goes on without a grammar.
        wparams.strategy = WHISPER_SAMPLING_BEAM_SEARCH;
        const auto& ids = params.parsed_grammar.symbol_ids;
        auto found = ids.find(params.grammar_rule);
        if ( found == ids.end() )
        {
            std::fprintf(stderr,
                         "%s: warning: grammar rule '%s' not found - skipping grammar sampling\n",
                         "main", params.grammar_rule.c_str());
        }
        else
        {
            grammar_rules = params.parsed_grammar.c_rules();
            wparams.grammar_rules = grammar_rules.data();
            wparams.n_grammar_rules = grammar_rules.size();
            wparams.i_start_rule = found->second;
            wparams.grammar_penalty = params.grammar_penalty;
        }
    }

    // Blocks until the whole input is done, calling the callbacks on the way. A failure here
    // returns 10, which ends the run without trying the remaining inputs.
    if ( whisper_full_parallel(ctx, wparams, pcmf32.data(), static_cast<int>(pcmf32.size()),
                               usable_processors(params, pcmf32.size())) != 0 )
    {
        std::fprintf(stderr, "%s: failed to process audio\n", program_name);
        return 10;
    }
    // Ends the live output of this input. It is printed even when there were no segments, so such
    // a run still gives one newline.
    std::printf("\n");
    transcripts_written = run_writers(ctx, params, index, pcmf32s, pcmf32.size());
    return 0;
}

} // namespace

// Finds the closest colour in both parts of the 256-colour palette, the 6x6x6 cube and the grey
// ramp, and takes the one with the smaller squared distance. k_colors calls this while the program
// starts, so it must not depend on other globals that need initialising.
std::string set_xterm256_foreground(int r, int g, int b)
{
    int grey = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
    int grey_index;
    int grey_level;
    if ( grey > 238 )
    {
        grey_index = 23;
        grey_level = 238;
    }
    else
    {
        // Grey level i is 10 * i + 8, from 8 to 238. Integer division cuts towards zero, so even
        // black gives index 0 and not -1.
        grey_index = (grey - 3) / 10;
        grey_level = 10 * grey_index + 8;
    }
    static const int cube_levels[6] = {0, 95, 135, 175, 215, 255};
    // The limits lie halfway between neighbouring cube levels: 48 between 0 and 95, 115 between 95
    // and 135, then steps of 40. A value of 220 gives 185 / 40 = 4, which is level 215.
    auto cube_index = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    const int ri = cube_index(r), gi = cube_index(g), bi = cube_index(b);
    auto sq = [](int v) { return v * v; };
    const int cube_error =
        sq(r - cube_levels[ri]) + sq(g - cube_levels[gi]) + sq(b - cube_levels[bi]);
    const int grey_error = sq(r - grey_level) + sq(g - grey_level) + sq(b - grey_level);
    // A tie goes to the cube. Cube colours start at 16 and greys at 232: (232, 96, 28) has the
    // indices 4, 1 and 0, so 16 + 144 + 6 = 166.
    const int number = cube_error <= grey_error ? 16 + 36 * ri + 6 * gi + bi : 232 + grey_index;
    return "\033[38;5;" + std::to_string(number) + "m";
}

int token_color_index(float p)
{
    // The cube spreads out the high probabilities, where most of the difference matters: 0.5 gives
    // 0.875 and so 0, 0.8 gives 3. The factor 7 has to match the number of entries in k_colors.
    const int index = static_cast<int>(7 * std::pow(static_cast<double>(p), 3));
    // A probability of 1 would give 7, one past the last colour, so the result is held within the
    // table.
    return std::max(0, std::min(static_cast<int>(k_colors.size()) - 1, index));
}

int dtw_preset(const std::string& name)
{
    static const std::map<std::string, int> presets = {
        {"tiny.en", WHISPER_AHEADS_TINY_EN},     {"tiny", WHISPER_AHEADS_TINY},
        {"base.en", WHISPER_AHEADS_BASE_EN},     {"base", WHISPER_AHEADS_BASE},
        {"small.en", WHISPER_AHEADS_SMALL_EN},   {"small", WHISPER_AHEADS_SMALL},
        {"medium.en", WHISPER_AHEADS_MEDIUM_EN}, {"medium", WHISPER_AHEADS_MEDIUM},
        {"large.v1", WHISPER_AHEADS_LARGE_V1},   {"large.v2", WHISPER_AHEADS_LARGE_V2},
        {"large.v3", WHISPER_AHEADS_LARGE_V3},   {"large.v3.turbo", WHISPER_AHEADS_LARGE_V3_TURBO},
    };
    auto found = presets.find(name);
    // Library constants are not negative, so -1 can stand for an unknown name.
    return found == presets.end() ? -1 : found->second;
}

dtw_preset_size dtw_preset_needs(int preset)
{
    // One past the highest layer and head of each preset's alignment heads.
    static const std::map<int, dtw_preset_size> sizes = {
        {WHISPER_AHEADS_TINY_EN, {4, 6}},     {WHISPER_AHEADS_TINY, {4, 6}},
        {WHISPER_AHEADS_BASE_EN, {6, 8}},     {WHISPER_AHEADS_BASE, {6, 8}},
        {WHISPER_AHEADS_SMALL_EN, {12, 12}},  {WHISPER_AHEADS_SMALL, {11, 10}},
        {WHISPER_AHEADS_MEDIUM_EN, {22, 16}}, {WHISPER_AHEADS_MEDIUM, {24, 16}},
        {WHISPER_AHEADS_LARGE_V1, {24, 20}},  {WHISPER_AHEADS_LARGE_V2, {28, 20}},
        {WHISPER_AHEADS_LARGE_V3, {26, 19}},  {WHISPER_AHEADS_LARGE_V3_TURBO, {4, 15}},
    };
    auto found = sizes.find(preset);
    // An unknown preset needs nothing, which lets every model pass dtw_preset_fits;
    // run_transcription has already refused unknown names by then.
    return found == sizes.end() ? dtw_preset_size{0, 0} : found->second;
}

// Prints the segments that are new since the last call. The library's own count of new ones is
// ignored; the range runs from data.printed to the present total, so no segment is printed twice
// or left out however the calls are spaced.
void whisper_print_segment_callback(whisper_context* ctx, whisper_state* /*state*/, int /*n_new*/,
                                    void* user_data)
{
    auto& data = *static_cast<segment_callback_data*>(user_data);
    const whisper_params& params = *data.params;
    const auto& pcmf32s = *data.pcmf32s;
    const int n_segments = whisper_full_n_segments(ctx);
    const int s0 = data.printed;
    // After a failed write to standard output the live text is given up, but the transcription
    // goes on and the files are still written.
    if ( s0 >= n_segments || std::ferror(stdout) )
        return; // nothing new, or nobody reads
    data.printed = n_segments;
    if ( s0 == 0 )
        std::printf("\n");

    std::string speaker;
    for ( int i = s0; i < n_segments; i++ )
    {
        if ( prints_timestamps(params) || params.diarize )
        {
            // The times are cut at the end of the audio, so the live lines agree with the files.
            // They are also the span over which the channels are compared.
            const auto [t0, t1] = segment_times(ctx, i, data.audio_end);
            if ( prints_timestamps(params) )
            {
                std::printf("[%s --> %s]  ", to_timestamp(t0).c_str(), to_timestamp(t1).c_str());
            }
            // The estimate needs exactly two channels; otherwise the label stays empty and nothing
            // is printed for it.
            if ( params.diarize && pcmf32s.size() == 2 )
                speaker = estimate_diarization_speaker(pcmf32s, t0, t1);
        }
        if ( params.print_colors )
        {
            for ( int j = 0; j < whisper_full_n_tokens(ctx, i); ++j )
            {
                // Special tokens have ids from the end-of-text token upwards, so one comparison
                // filters them out unless they were asked for.
                if ( !params.print_special &&
                     whisper_full_get_token_id(ctx, i, j) >= whisper_token_eot(ctx) )
                {
                    continue;
                }
                const char* text = whisper_full_get_token_text(ctx, i, j);
                const float p = whisper_full_get_token_p(ctx, i, j);
                std::printf("%s%s%s%s", speaker.c_str(), k_colors[token_color_index(p)].c_str(),
                            text, "\033[0m");
            }
        }
        else
        {
            std::printf("%s%s", speaker.c_str(), whisper_full_get_segment_text(ctx, i));
        }
        if ( params.tinydiarize && whisper_full_get_segment_speaker_turn_next(ctx, i) )
        {
            std::printf("%s", params.speaker_turn_marker.c_str());
        }
        // Without times and speakers the segments run on as continuous text, and the newline comes
        // from transcribe_file at the end.
        if ( prints_timestamps(params) || params.diarize )
            std::printf("\n");
        // Shows the segment at once even when the output is a pipe, and makes a write error
        // visible to the check at the top of the next call.
        std::fflush(stdout);
    }
}

void whisper_print_progress_callback(whisper_context*, whisper_state*, int progress,
                                     void* user_data)
{
    auto& data = *static_cast<segment_callback_data*>(user_data);
    const int step = data.params->progress_step;
    // The library moves its window on by the last time stamp decoded, which may lie past the
    // end of the audio, and counts that as done: on a few seconds it reports several hundred
    // percent.
    progress = std::max(0, std::min(progress, 100));
    // One call prints at most one line and moves the mark by one step. With a step of 5, a jump
    // from 0 to 20 prints 20 and leaves the mark at 5, so the next call prints again.
    if ( progress >= data.progress_prev + step )
    {
        data.progress_prev += step;
        std::fprintf(stderr, "%s: progress = %3d%%\n", __func__, progress);
    }
}

int run_transcription(whisper_params& params, const char* program_name)
{
    // Set before the first other call into the library, so that its messages while loading the
    // model are silenced too.
    if ( params.no_prints )
        whisper_log_set(cb_log_disable, nullptr);

    whisper_context_params cparams = whisper_context_default_params();
    cparams.use_gpu = params.use_gpu;
    cparams.flash_attn = params.flash_attn;
    if ( !params.dtw.empty() )
    {
        const int preset = dtw_preset(params.dtw);
        if ( preset < 0 )
        {
            std::fprintf(stderr, "error: unknown DTW preset '%s'\n", params.dtw.c_str());
            // An unknown preset is refused before the model is loaded, which can take long.
            return 3;
        }
        cparams.dtw_token_timestamps = true;
        cparams.dtw_aheads_preset = static_cast<whisper_alignment_heads_preset>(preset);
    }

    // Stays null when the model check, the preset check or the loading fails, so the three cases
    // share the final error message and status 3 below.
    whisper_context* ctx = nullptr;
    model_shape shape;
    // The shape read from the file is used by the preset check, which is reached only when the
    // file itself had no problem.
    if ( auto problem = check_model_file(params.model, &shape) )
    {
        std::fprintf(stderr, "%s: cannot use model '%s': %s\n", "check_model_file",
                     params.model.c_str(), problem->c_str());
    }
    else if ( cparams.dtw_token_timestamps &&
              !dtw_preset_fits(params.dtw, cparams.dtw_aheads_preset, shape) )
    {
        // The library would read attention heads the model does not have.
    }
    else
    {
        ctx = whisper_init_from_file_with_params(params.model.c_str(), cparams);
    }
    if ( !ctx )
    {
        std::fprintf(stderr, "error: failed to initialize whisper context\n");
        return 3;
    }
    // The result is ignored: without OpenVINO support in the library the call does nothing useful,
    // and the normal encoder is used.
    whisper_ctx_init_openvino_encoder(ctx, nullptr, params.openvino_device.c_str(), nullptr);

    if ( int status = prepare_grammar(params) )
    {
        // From here on the context is owned by this function and has to be freed on each way out.
        whisper_free(ctx);
        return status;
    }
    // An unreadable input is skipped and the others are transcribed; the run fails after
    // them, as it does when a transcript could not be written.
    bool any_audio_read = false;
    bool every_audio_read = true;
    bool every_transcript_written = true;
    for ( std::size_t f = 0; f < params.input_files.size(); ++f )
    {
        bool audio_read = false;
        // Starts as true because an unreadable input reaches no writer; it should count as unread
        // and not as a failed write too.
        bool transcripts_written = true;
        if ( int status =
                 transcribe_file(ctx, params, f, program_name, audio_read, transcripts_written) )
        {
            whisper_free(ctx);
            return status;
        }
        any_audio_read = any_audio_read || audio_read;
        every_audio_read = every_audio_read && audio_read;
        every_transcript_written = every_transcript_written && transcripts_written;
    }
    // The timings are kept in the context, so they must be printed before it is freed.
    if ( !params.no_prints )
        whisper_print_timings(ctx);
    whisper_free(ctx);
    // The worst outcome decides: nothing read comes before some inputs unread, and that before a
    // transcript not written. A run with several kinds of failure reports the first that applies.
    if ( !any_audio_read )
        return no_audio_read_status;
    if ( !every_audio_read )
        return input_not_read_status;
    return every_transcript_written ? 0 : transcript_not_written_status;
}
