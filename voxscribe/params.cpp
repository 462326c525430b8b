/*
 * Turns the command line into a whisper_params and works out from it which transcript files a run
 * will write. One table, option_table, serves both the parser and the usage text: a row knows how
 * to show its setting and how to set it. main first expands a response file, then parses, and
 * later calls transcript_refusal before anything is written. A bad option or value does not come
 * back as an error: the parsing functions print a message and end the process. The transcript
 * functions return their refusal as text instead, empty when there is none.
 */
#include "voxscribe/params.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "compat/output_guard/output_guard.h"
#include "whisper.h"

namespace {

// Only flag and help change how an argument is parsed: a flag takes no value, and the help row is
// passed over by the lookup. The other kinds are treated alike, as options followed by a value.
enum class value_kind
{
    none,
    integer,
    real,
    penalty,
    flag,
    text,
    list,
    help
};

// One row of the option table: how it is typed, what it shows in the usage text and what it
// sets. Options without a value ignore the value argument of set.
struct option_row
{
    const char* short_form; // as shown in the usage text; empty when there is none
    // Both forms may include a placeholder and a comma for the usage text; option_word() cuts them
    // off for the comparison with an argument.
    const char* long_form;
    const char* help;
    value_kind kind;
    // Reads from the parameters it is given, so the usage text shows the settings as they are at
    // that moment and not fixed defaults.
    std::function<std::string(const whisper_params&)> show;
    // Null in the help row. Calling an empty function throws, which is why the parser passes over
    // that row.
    std::function<void(whisper_params&, const std::string& value, const std::string& arg)> set;
};

std::string show_int(int v)
{
    char buf[32];
    // Pads to 7 columns on the right, so 4 takes as much room as 1500; a longer number is not cut.
    std::snprintf(buf, sizeof buf, "%-7d", v);
    return buf;
}

std::string show_real(float v, const char* format)
{
    // Room enough for the largest float, which has 39 digits before the point. The entropy
    // threshold and the grammar penalty may be that large.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Pads short text to the 7 columns the numbers use, and leaves longer text such as a path whole.
std::string show_text(const std::string& v)
{
    std::string out = v;
    if ( out.size() < 7 )
        out.append(7 - out.size(), ' ');
    return out;
}

std::string show_flag(bool v)
{
    return show_text(v ? "true" : "false");
}

// Decimal integer as std::stoi reads it: leading blanks and a sign, trailing text ignored.
int parse_int(const std::string& arg, const std::string& value)
{
    try
    {
        // std::stoi throws when there is no number at all and when it does not fit an int, and
        // both end up in the message below. "12ms" is read as 12, "ms" is refused.
        return std::stoi(value);
    }
    catch ( const std::exception& )
    {
        std::fprintf(stderr, "error: invalid number '%s' for argument %s\n", value.c_str(),
                     arg.c_str());
        // Does not return, so callers can use the result without testing for failure.
        std::exit(usage_error_status);
    }
}

// A value outside [least, most] is refused where it is read, before it sizes a thread pool,
// an allocation or a stretch of audio.
int parse_int_within(const std::string& arg, const std::string& value, int least, int most)
{
    const int n = parse_int(arg, value);
    if ( n >= least && n <= most )
        return n;
    // INT_MAX and INT_MIN stand for an open end, which the message leaves out: -1 for --offset-n
    // gives "must be at least 0 (got -1)". If both ends are open no value fails the test above,
    // and no message is needed.
    if ( most == INT_MAX )
        std::fprintf(stderr, "error: argument %s must be at least %d (got %d)\n", arg.c_str(),
                     least, n);
    else if ( least == INT_MIN )
        std::fprintf(stderr, "error: argument %s must be at most %d (got %d)\n", arg.c_str(), most,
                     n);
    else
        std::fprintf(stderr, "error: argument %s must be between %d and %d (got %d)\n", arg.c_str(),
                     least, most, n);
    std::exit(usage_error_status);
}

// A real read whole (no trailing text), finite and within [least, most]: the temperatures
// set how many decoding passes a segment may take, so a value outside [0, 1], or one that is
// not a number, would make that count endless; a threshold that is no number passes no test
// and fails none, and a grammar penalty that is none turns every score into none.
float parse_real_within(const std::string& arg, const std::string& value, float least, float most)
{
    char* end = nullptr;
    const float x = std::strtof(value.c_str(), &end);
    // end tells how far strtof got. At the start of the text it found no number, as with an empty
    // value; short of the end there is trailing text, as in "0.5x". isfinite turns away "nan",
    // "inf" and numbers too large for a float.
    if ( end != value.c_str() && *end == '\0' && std::isfinite(x) && x >= least && x <= most )
        return x;
    // FLT_MAX and -FLT_MAX mark an open end here, as INT_MAX and INT_MIN do for integers.
    if ( most == FLT_MAX )
        std::fprintf(stderr,
                     "error: argument %s must be a finite number of at least %g (got '%s')\n",
                     arg.c_str(), double(least), value.c_str());
    else if ( least == -FLT_MAX )
        std::fprintf(stderr,
                     "error: argument %s must be a finite number of at most %g (got '%s')\n",
                     arg.c_str(), double(most), value.c_str());
    else
        std::fprintf(stderr, "error: argument %s must be a number between %g and %g (got '%s')\n",
                     arg.c_str(), double(least), double(most), value.c_str());
    std::exit(usage_error_status);
}

// A temperature increment: 0 (no fallback), or a step large enough that the passes from the
// start temperature to 1 stay few and each one moves the temperature on.
float parse_temperature_step(const std::string& arg, const std::string& value)
{
    // Refuses anything outside [0, 1] first, so the test below only has to rule out steps that are
    // too small. A step of 0.2 from temperature 0 leads to 1 in five steps.
    const float step = parse_real_within(arg, value, 0, 1);
    if ( step == 0 || step >= min_temperature_step )
        return step;
    std::fprintf(stderr, "error: argument %s must be 0 or between %g and 1 (got '%s')\n",
                 arg.c_str(), double(min_temperature_step), value.c_str());
    std::exit(usage_error_status);
}

// An integer option whose value must lie within [least, most].
#define BOUNDED_INT_ROW(s, l, help, field, least, most)                                            \
    {                                                                                              \
        s, l, help, value_kind::integer,                                                           \
            [](const whisper_params& p) { return show_int(p.field); },                             \
            [](whisper_params& p, const std::string& v, const std::string& arg) {                  \
                p.field = parse_int_within(arg, v, least, most);                                   \
            }                                                                                      \
    }
// Takes any int, so the only refusal left is that of parse_int. Negative values reach the setting
// unchanged.
#define INT_ROW(s, l, help, field) BOUNDED_INT_ROW(s, l, help, field, INT_MIN, INT_MAX)
// A real option whose value must be a number within [least, most].
#define BOUNDED_REAL_ROW(s, l, help, field, least, most)                                           \
    {                                                                                              \
        s, l, help, value_kind::real,                                                              \
            [](const whisper_params& p) { return show_real(p.field, "%-7.2f"); },                  \
            [](whisper_params& p, const std::string& v, const std::string& arg) {                  \
                p.field = parse_real_within(arg, v, least, most);                                  \
            }                                                                                      \
    }
// Naming the option sets the field to true. There is no value to switch it off again, and naming
// it twice changes nothing.
#define FLAG_ROW(s, l, help, field)                                                                \
    {                                                                                              \
        s, l, help, value_kind::flag, [](const whisper_params& p) { return show_flag(p.field); },  \
            [](whisper_params& p, const std::string&, const std::string&) { p.field = true; }      \
    }
// Stores the value unchecked; when the option is repeated the last value wins. Settings that need
// a check, such as the suppression expression, are tested in main after parsing.
#define TEXT_ROW(s, l, help, field)                                                                \
    {                                                                                              \
        s, l, help, value_kind::text, [](const whisper_params& p) { return show_text(p.field); },  \
            [](whisper_params& p, const std::string& v, const std::string&) { p.field = v; }       \
    }

// The options in the order of the usage text.
const std::vector<option_row>& option_table()
{
    // Built on the first call and kept until the process ends, so references and pointers to its
    // rows stay valid. The lookup takes the first row that matches, so two rows must not share an
    // option word.
    static const std::vector<option_row> rows = {
        {"-h,", "--help", "show this help message and exit", value_kind::help,
         [](const whisper_params&) { return std::string("default"); }, nullptr},
        BOUNDED_INT_ROW("-t N,", "--threads N", "number of threads to use during computation",
                        n_threads, 1, max_threads),
        BOUNDED_INT_ROW("-p N,", "--processors N", "number of processors to use during computation",
                        n_processors, 1, max_processors),
        BOUNDED_INT_ROW("-ot N,", "--offset-t N", "time offset in milliseconds", offset_t_ms, 0,
                        INT_MAX),
        // Subtitle numbers count from 1.
        BOUNDED_INT_ROW("-on N,", "--offset-n N", "segment index offset", offset_n, 0, INT_MAX),
        BOUNDED_INT_ROW("-d  N,", "--duration N", "duration of audio to process in milliseconds",
                        duration_ms, 0, INT_MAX),
        INT_ROW("-mc N,", "--max-context N", "maximum number of text context tokens to store",
                max_context),
        INT_ROW("-ml N,", "--max-len N", "maximum segment length in characters", max_len),
        FLAG_ROW("-sow,", "--split-on-word", "split on word rather than on token", split_on_word),
        BOUNDED_INT_ROW("-bo N,", "--best-of N", "number of best candidates to keep", best_of,
                        INT_MIN, max_decoders),
        BOUNDED_INT_ROW("-bs N,", "--beam-size N", "beam size for beam search", beam_size, INT_MIN,
                        max_decoders),
        BOUNDED_INT_ROW("-ac N,", "--audio-ctx N", "audio context size (0 - all)", audio_ctx, 0,
                        max_audio_ctx),
        // Probabilities lie within [0, 1], an entropy is never negative, and a log probability
        // never positive.
        BOUNDED_REAL_ROW("-wt N,", "--word-thold N", "word timestamp probability threshold",
                         word_thold, 0, 1),
        BOUNDED_REAL_ROW("-et N,", "--entropy-thold N", "entropy threshold for decoder fail",
                         entropy_thold, 0, FLT_MAX),
        BOUNDED_REAL_ROW("-lpt N,", "--logprob-thold N",
                         "log probability threshold for decoder fail", logprob_thold, -FLT_MAX, 0),
        BOUNDED_REAL_ROW("-nth N,", "--no-speech-thold N", "no speech threshold", no_speech_thold,
                         0, 1),
        BOUNDED_REAL_ROW("-tp,", "--temperature N", "The sampling temperature, between 0 and 1",
                         temperature, 0, 1),
        {"-tpi,", "--temperature-inc N", "The increment of temperature, between 0 and 1",
         value_kind::real,
         [](const whisper_params& p) { return show_real(p.temperature_inc, "%-7.2f"); },
         [](whisper_params& p, const std::string& v, const std::string& arg) {
             // Written out instead of using BOUNDED_REAL_ROW because the valid values are not one
             // range: 0 is allowed, but the numbers just above it are not.
             p.temperature_inc = parse_temperature_step(arg, v);
         }},
        FLAG_ROW("-debug,", "--debug-mode", "enable debug mode (eg. dump log_mel)", debug_mode),
        FLAG_ROW("-tr,", "--translate", "translate from source language to english", translate),
        FLAG_ROW("-di,", "--diarize", "stereo audio diarization", diarize),
        FLAG_ROW("-tdrz,", "--tinydiarize", "enable tinydiarize (requires a tdrz model)",
                 tinydiarize),
        FLAG_ROW("-nf,", "--no-fallback", "do not use temperature fallback while decoding",
                 no_fallback),
        FLAG_ROW("-otxt,", "--output-txt", "output result in a text file", out_txt),
        FLAG_ROW("-ovtt,", "--output-vtt", "output result in a vtt file", out_vtt),
        FLAG_ROW("-osrt,", "--output-srt", "output result in a srt file", out_srt),
        FLAG_ROW("-olrc,", "--output-lrc", "output result in a lrc file", out_lrc),
        FLAG_ROW("-owts,", "--output-words", "output script for generating karaoke video", out_wts),
        TEXT_ROW("-fp,", "--font-path", "path to a monospace font for karaoke video", font_path),
        FLAG_ROW("-ocsv,", "--output-csv", "output result in a CSV file", out_csv),
        FLAG_ROW("-oj,", "--output-json", "output result in a JSON file", out_json),
        {"-ojf,", "--output-json-full", "include more information in the JSON file",
         value_kind::flag, [](const whisper_params& p) { return show_flag(p.out_json_full); },
         [](whisper_params& p, const std::string&, const std::string&) {
             // Sets both flags because transcript_outputs looks at out_json alone; out_json_full
             // by itself would produce no file.
             p.out_json = p.out_json_full = true;
         }},
        {"-of FNAME,", "--output-file FNAME", "output file path (without file extension)",
         value_kind::list, [](const whisper_params&) { return show_text(""); },
         [](whisper_params& p, const std::string& v, const std::string&) {
             // Collected rather than replaced: the first name belongs to the first input, the
             // second to the second, as output_base() pairs them up.
             p.output_files.push_back(v);
         }},
        FLAG_ROW("-np,", "--no-prints", "do not print anything other than the results", no_prints),
        FLAG_ROW("-ps,", "--print-special", "print special tokens", print_special),
        FLAG_ROW("-pc,", "--print-colors", "print colors", print_colors),
        FLAG_ROW("-pp,", "--print-progress", "print progress", print_progress),
        FLAG_ROW("-nt,", "--no-timestamps", "do not print timestamps", no_timestamps),
        {"-l LANG,", "--language LANG", "spoken language ('auto' for auto-detect)",
         value_kind::text, [](const whisper_params& p) { return show_text(p.language); },
         [](whisper_params& p, const std::string& v, const std::string&) {
             // Lower case throughout, so that "EN" and "Auto" work as well: main compares with
             // "auto" exactly before it asks the library for the language.
             p.language = v;
             // The cast to unsigned char matters, since std::tolower is undefined for the negative
             // values a plain char can have.
             for ( char& c : p.language )
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         }},
        FLAG_ROW("-dl,", "--detect-language", "exit after automatically detecting language",
                 detect_language),
        TEXT_ROW("", "--prompt PROMPT", "initial prompt (max n_text_ctx/2 tokens)", prompt),
        TEXT_ROW("-m FNAME,", "--model FNAME", "model path", model),
        {"-f FNAME,", "--file FNAME", "input WAV file path", value_kind::list,
         [](const whisper_params&) { return show_text(""); },
         [](whisper_params& p, const std::string& v, const std::string&) {
             // Goes to the same list as the bare file names, in the order of the command line.
             // Through this option a file whose name starts with '-' can be given too.
             p.input_files.push_back(v);
         }},
        TEXT_ROW("-oved D,", "--ov-e-device DNAME", "the OpenVINO device used for encode inference",
                 openvino_device),
        TEXT_ROW("-dtw MODEL", "--dtw MODEL", "compute token-level timestamps", dtw),
        FLAG_ROW("-ls,", "--log-score", "log best decoder scores of tokens", log_score),
        {"-ng,", "--no-gpu", "disable GPU", value_kind::flag,
         [](const whisper_params& p) { return show_flag(!p.use_gpu); },
         [](whisper_params& p, const std::string&, const std::string&) { p.use_gpu = false; }},
        FLAG_ROW("-fa,", "--flash-attn", "flash attention", flash_attn),
        FLAG_ROW("-sns,", "--suppress-nst", "suppress non-speech tokens", suppress_nst),
        TEXT_ROW("", "--suppress-regex REGEX", "regular expression matching tokens to suppress",
                 suppress_regex),
        TEXT_ROW("", "--grammar GRAMMAR", "GBNF grammar to guide decoding", grammar),
        TEXT_ROW("", "--grammar-rule RULE", "top-level GBNF grammar rule name", grammar_rule),
        {"", "--grammar-penalty N", "scales down logits of nongrammar tokens", value_kind::penalty,
         [](const whisper_params& p) { return show_real(p.grammar_penalty, "%-7.1f"); },
         [](whisper_params& p, const std::string& v, const std::string& arg) {
             // There is no upper limit, but the number has to be finite and not negative.
             p.grammar_penalty = parse_real_within(arg, v, 0, FLT_MAX);
         }},
    };
    return rows;
}

#undef INT_ROW
#undef BOUNDED_INT_ROW
#undef BOUNDED_REAL_ROW
#undef FLAG_ROW
#undef TEXT_ROW

// The option word of a usage form: "-t N," gives "-t".
std::string option_word(const char* form)
{
    std::string word(form);
    // A form without blank or comma is already the bare word, like "--translate". An empty short
    // form gives an empty word.
    std::size_t end = word.find_first_of(" ,");
    return end == std::string::npos ? word : word.substr(0, end);
}

bool takes_value(value_kind kind)
{
    return kind != value_kind::flag && kind != value_kind::help;
}

std::string usage_head(const option_row& row)
{
    char buf[96];
    // Rows without a short form put the long form in a single field of 31 columns, as wide as the
    // 11 and 20 of the other branch together, so the brackets after it line up. rfind from
    // position 0 asks whether the text starts with "--prompt"; that row keeps its long form in the
    // second column.
    if ( row.short_form[0] == '\0' && std::string(row.long_form).rfind("--prompt", 0) != 0 )
    {
        std::snprintf(buf, sizeof buf, "  %-31s", row.long_form);
    }
    else
    {
        std::snprintf(buf, sizeof buf, "  %-11s%-20s", row.short_form, row.long_form);
    }
    return buf;
}

} // namespace

whisper_params::whisper_params()
{
    // The library call may return 0 when the number is unknown, and then 4 is assumed. Otherwise
    // it is the number of hardware threads but no more than 4: 2 gives 2, 16 gives 4. Limiting to
    // INT_MAX first keeps the cast within range.
    unsigned hw = std::thread::hardware_concurrency();
    n_threads = std::min(4, hw == 0 ? 4 : static_cast<int>(std::min<unsigned>(hw, INT_MAX)));
    // Taken from the speech library rather than written down here, so the defaults shown in the
    // usage text follow the library in use.
    best_of = whisper_full_default_params(WHISPER_SAMPLING_GREEDY).greedy.best_of;
    beam_size = whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH).beam_search.beam_size;
}

void whisper_print_usage(int /*argc*/, char** argv, const whisper_params& params)
{
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "usage: %s [options] file0.wav file1.wav ...\n", argv[0]);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "options:\n");
    // Shows the values of params, so an option read before an error or before --help appears with
    // the value it was given.
    for ( const option_row& row : option_table() )
    {
        std::fprintf(stderr, "%s[%s] %s\n", usage_head(row).c_str(), row.show(params).c_str(),
                     row.help);
    }
    std::fprintf(stderr, "\n");
}

void requires_value_error(const std::string& arg)
{
    std::fprintf(stderr, "error: argument %s requires value\n", arg.c_str());
    std::exit(usage_error_status);
}

// Works from left to right and applies an option at once, so a later one overrides an earlier one
// and the first bad argument ends the process. Conflicts between options are not looked at here;
// main tests them on the complete set.
void whisper_params_parse(int argc, char** argv, whisper_params& params)
{
    for ( int i = 1; i < argc; i++ )
    {
        const std::string arg = argv[i];
        // A lone "-" stands for standard input and is an input like any file name. An empty
        // argument also lands here, so the lookup below never sees one.
        if ( arg.empty() || arg[0] != '-' || arg.size() == 1 )
        {
            params.input_files.push_back(arg);
            continue;
        }
        // Handled before the table, because it needs argc and argv and ends the process with
        // success. Since values are consumed together with their option, a "-h" that follows an
        // option taking a value is that value and not a request for help.
        if ( arg == "-h" || arg == "--help" )
        {
            whisper_print_usage(argc, argv, params);
            std::exit(0);
        }
        const option_row* match = nullptr;
        for ( const option_row& row : option_table() )
        {
            if ( row.kind == value_kind::help )
                continue;
            // The test of short_form[0] leaves rows without a short form to be found by their long
            // form. The whole word has to match; "--thread" does not find "--threads".
            if ( (row.short_form[0] && arg == option_word(row.short_form)) ||
                 arg == option_word(row.long_form) )
            {
                // Pointing into the table is fine beyond the loop, because the table is static.
                match = &row;
                break;
            }
        }
        if ( !match )
        {
            std::fprintf(stderr, "error: unknown argument: %s\n", arg.c_str());
            whisper_print_usage(argc, argv, params);
            std::exit(usage_error_status);
        }
        std::string value;
        if ( takes_value(match->kind) )
        {
            // Tested before i moves on, so the value is never taken from beyond the last argument.
            if ( i + 1 >= argc )
                requires_value_error(arg);
            // Takes the next argument whatever it looks like. A leading '-' must not stop it, or
            // "--logprob-thold -1" could not be written. The increment also keeps the loop from
            // reading the value as an argument of its own.
            value = argv[++i];
        }
        // arg is passed along so that an error message names the option in the form the user
        // typed.
        match->set(params, value, arg);
    }
}

bool is_file_exist(const char* path)
{
    // Tests by opening, so a file that exists but may not be read counts as missing. The result
    // holds for this moment only; whoever uses the file later still has to deal with a failure to
    // open it.
    std::FILE* f = std::fopen(path, "rb");
    if ( !f )
        return false;
    std::fclose(f);
    return true;
}

bool expand_response_file(int argc, char** argv, std::vector<std::string>& args)
{
    args.assign(argv, argv + argc);
    // A response file is used when it is the single argument. In any other case the arguments stay
    // as copied above, and one starting with '@' is an ordinary input name for the parser.
    if ( argc != 2 || argv[1][0] != '@' )
        return true;
    const char* path = argv[1] + 1;
    std::ifstream in(path);
    // Keeps the program name, which the parser skips and the messages print, and drops the "@"
    // argument.
    args.resize(1);
    // One line is one argument, with no splitting at blanks and no quoting. "-l" and "en" need a
    // line each, while a path with blanks needs no special care. If the file did not open, the
    // test of in ends the loop before the first read.
    for ( std::string line; in && std::getline(in, line); )
        args.push_back(line);
    // A folder opens like a file on this platform but cannot be read.
    if ( !in.is_open() || in.bad() )
    {
        std::fprintf(stderr, "error: response file '%s' not found\n", path);
        return false;
    }
    return true;
}

std::string output_base(const whisper_params& params, std::size_t index)
{
    // An input beyond the given names, or one whose name was left empty, falls back to its own
    // path. With a.wav and b.wav and a single -of x, the bases are "x" and "b.wav". index must be
    // within input_files.
    if ( index < params.output_files.size() && !params.output_files[index].empty() )
    {
        return params.output_files[index];
    }
    return params.input_files[index];
}

// The one place that pairs a format with its extension. The order of the table is the order of the
// result, not that of the command line, and no chosen format gives an empty list.
std::vector<transcript_output> transcript_outputs(const whisper_params& params, std::size_t index)
{
    const std::string base = output_base(params, index);
    const struct
    {
        bool chosen;
        transcript_kind kind;
        const char* extension;
    } kinds[] = {
        {params.out_txt, transcript_kind::txt, ".txt"},
        {params.out_vtt, transcript_kind::vtt, ".vtt"},
        {params.out_srt, transcript_kind::srt, ".srt"},
        {params.out_wts, transcript_kind::wts, ".wts"},
        {params.out_csv, transcript_kind::csv, ".csv"},
        {params.out_json, transcript_kind::json, ".json"},
        {params.out_lrc, transcript_kind::lrc, ".lrc"},
        {params.log_score, transcript_kind::score, ".score.txt"},
    };
    std::vector<transcript_output> outputs;
    for ( const auto& kind : kinds )
    {
        // The extension is appended, not exchanged: without -of, a.wav gives a.wav.srt. The
        // input's own name is thus kept apart from that of its transcript.
        if ( kind.chosen )
            outputs.push_back({kind.kind, base + kind.extension});
    }
    return outputs;
}

std::string response_file_name(int argc, char** argv)
{
    // Uses the same condition as expand_response_file and has to change along with it. Otherwise a
    // response file that was read would be missing from the files a transcript must not replace.
    return argc == 2 && argv[1][0] == '@' ? std::string(argv[1] + 1) : std::string();
}

namespace {

// A transcript the run writes: the input it is of and where it goes.
struct written_transcript
{
    // An index into params.input_files, so that the inputs of two clashing transcripts can be
    // compared.
    std::size_t input;
    std::string path;
};

// Why the transcript at path, of input index, may not be written where a transcript of an
// earlier input goes; the same audio named twice gives the same transcript, which may.
std::string earlier_transcript_refusal(const whisper_params& params, std::size_t index,
                                       const std::string& path,
                                       const std::vector<written_transcript>& earlier)
{
    const std::string& input = params.input_files[index];
    for ( const written_transcript& other : earlier )
    {
        const std::string& earlier_input = params.input_files[other.input];
        // Equal names settle it without looking at the files. Otherwise same_file decides, so one
        // recording reached by two names is not treated as a clash.
        if ( input == earlier_input || output_guard::same_file(input, earlier_input) )
            continue;
        // An empty text means the two paths do not clash, and the search goes on with the next
        // earlier transcript.
        std::string refusal =
            output_guard::written_twice("Transcript", path, "transcript", other.path);
        if ( !refusal.empty() )
            return refusal;
    }
    return {};
}

} // namespace

// Returns the first reason found against the planned transcripts, or an empty text when all may be
// written. It looks at names and files only and writes nothing, so main can still stop before the
// transcription starts.
std::string transcript_refusal(const whisper_params& params, const std::string& response_file)
{
    // Gathers the files the run reads. The grammar, the font and the response file are added only
    // when this run uses them, so a font path that plays no part cannot cause a refusal. An option
    // that makes the run read a further file needs an entry here.
    std::vector<std::string> read = params.input_files;
    read.push_back(params.model);
    if ( !params.grammar.empty() )
        read.push_back(params.grammar);
    if ( params.out_wts )
        read.push_back(params.font_path);
    if ( !response_file.empty() )
        read.push_back(response_file);
    std::vector<written_transcript> written;
    for ( std::size_t i = 0; i < params.input_files.size(); ++i )
    {
        const std::vector<transcript_output> outputs = transcript_outputs(params, i);
        for ( const transcript_output& output : outputs )
        {
            // A clash with a file being read is looked for first; the comparison with earlier
            // transcripts is made only when there is none.
            std::string refusal = output_guard::refusal("Transcript", output.path, read);
            // With a.wav and b.wav, -osrt and "-of x" given twice, the second input would write
            // x.srt again, and this is where that shows.
            if ( refusal.empty() )
                refusal = earlier_transcript_refusal(params, i, output.path, written);
            if ( !refusal.empty() )
                return refusal;
        }
        // Added after the whole input has passed, so that written holds the transcripts of earlier
        // inputs only, as earlier_transcript_refusal expects.
        for ( const transcript_output& output : outputs )
            written.push_back({i, output.path});
    }
    return {};
}
