// The settings of one voxscribe run and how a command line fills them.
#pragma once

#include <string>
#include <vector>

#include "voxscribe/grammar_parser.hpp"

// The karaoke font when -fp is not given: the build machine's monospace match (see the build
// files), else the path of the platform the program was first made for.
#ifndef KV_KARAOKE_FONT
#define KV_KARAOKE_FONT "/System/Library/Fonts/Supplemental/Courier New Bold.ttf"
#endif

struct whisper_params
{
    int n_threads;
    int n_processors = 1;
    int offset_t_ms = 0;
    int offset_n = 0;
    int duration_ms = 0;
    int progress_step = 5;
    int max_context = -1;
    int max_len = 0;
    int best_of;
    int beam_size;
    int audio_ctx = 0;

    float word_thold = 0.01f;
    float entropy_thold = 2.40f;
    float logprob_thold = -1.00f;
    float no_speech_thold = 0.6f;
    float grammar_penalty = 100.0f;
    float temperature = 0.0f;
    float temperature_inc = 0.2f;

    bool debug_mode = false;
    bool translate = false;
    bool detect_language = false;
    bool diarize = false;
    bool tinydiarize = false;
    bool split_on_word = false;
    bool no_fallback = false;
    bool out_txt = false;
    bool out_vtt = false;
    bool out_srt = false;
    bool out_wts = false;
    bool out_csv = false;
    bool out_json = false;
    bool out_json_full = false;
    bool out_lrc = false;
    bool no_prints = false;
    bool print_special = false;
    bool print_colors = false;
    bool print_progress = false;
    bool no_timestamps = false;
    bool log_score = false;
    bool use_gpu = true;
    bool flash_attn = false;
    bool suppress_nst = false;

    std::string language = "en";
    std::string prompt;
    std::string font_path = KV_KARAOKE_FONT;
    std::string model = "models/ggml-base.en.bin";
    std::string grammar;
    std::string grammar_rule;
    std::string speaker_turn_marker = " [SPEAKER_TURN]";
    std::string suppress_regex;
    std::string openvino_device = "CPU";
    std::string dtw;

    std::vector<std::string> input_files;
    std::vector<std::string> output_files;

    grammar_parser::parse_state parsed_grammar;

    // Defaults that come from the platform and the speech library.
    whisper_params();
};

// Largest counts the options accept. Each thread joins every step of the speech library's
// graphs, so far more threads than a machine has cores only wait on each other (the library
// itself stops at 512); each processor holds a whole decoding state of the model.
constexpr int max_threads = 256;
constexpr int max_processors = 16;
// The most candidates or beams the speech library decodes at once; it refuses a run asking
// for more only after the model is loaded. 0 or less asks for one.
constexpr int max_decoders = 8;
// The smallest temperature increment other than 0: at most a thousand fallback passes.
constexpr float min_temperature_step = 0.001f;
// The audio context of every model the library reads: one 30-second window.
constexpr int max_audio_ctx = 1500;
// Exit status of a command line that cannot be used: an unknown option, a missing or bad
// value, no input, a combination the program refuses. Help alone ends with status 0.
constexpr int usage_error_status = 2;
// Exit status when not one of the inputs could be read as audio.
constexpr int no_audio_read_status = 1;
// Exit status when a transcript could not be written (the others were).
constexpr int transcript_not_written_status = 1;
// Exit status when one of the named inputs could not be read (the others were transcribed).
constexpr int input_not_read_status = 1;
// Exit status when a transcript's name is refused before anything is written.
constexpr int output_refused_status = 1;

// Fills params from every argument after the program name. Ends the process with status 0
// on -h, and with usage_error_status on an unrecognised option, a missing value, a value
// that is not a number or one outside its option's range.
void whisper_params_parse(int argc, char** argv, whisper_params& params);

// Writes the usage text, with the current values of params, to the standard error stream.
void whisper_print_usage(int argc, char** argv, const whisper_params& params);

// Reports an option given without its value and ends the process with status 0.
[[noreturn]] void requires_value_error(const std::string& arg);

// True when path can be opened for reading.
bool is_file_exist(const char* path);

// The arguments after expanding a response file: when the only argument is "@path", the
// program name followed by one argument per line of that file. Returns false when the
// response file cannot be opened (after reporting it).
bool expand_response_file(int argc, char** argv, std::vector<std::string>& args);

// The base name of the transcripts of the i-th input (counted after missing inputs were removed).
std::string output_base(const whisper_params& params, std::size_t index);

enum class transcript_kind
{
    txt,
    vtt,
    srt,
    wts,
    csv,
    json,
    lrc,
    score
};

struct transcript_output
{
    transcript_kind kind;
    std::string path;
};

// The transcripts of the i-th input, in the order they are written: each chosen kind's file,
// the output base with the kind's extension.
std::vector<transcript_output> transcript_outputs(const whisper_params& params, std::size_t index);

// The response file the arguments were read from ("@path" as the only argument), or empty.
std::string response_file_name(int argc, char** argv);

// Why a transcript of the run may not be written (one line), or empty when all may: none is
// one of the files the run reads (the inputs, the model, the grammar, the font and the
// response file the arguments came from), none takes the place of another transcript of the
// run, and none has a name too long to reach it whole.
std::string transcript_refusal(const whisper_params& params, const std::string& response_file = {});
