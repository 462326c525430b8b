// voxscribe: transcribes speech in 16 kHz WAV audio with the whisper speech library.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <regex>
#include <string>
#include <vector>

#include "compat/output_guard/stop_signals.h"
#include "voxscribe/cpu_features.hpp"
#include "voxscribe/params.hpp"
#include "voxscribe/transcribe.hpp"
#include "whisper.h"

namespace {

// The speech library is compiled for x86-64-v3 (AVX2, FMA, F16C, BMI2). On an older
// processor its first vector instruction would kill the process without a word, possibly
// already in a static initialiser: so the check runs before every other initialiser.
__attribute__((constructor(101))) void refuse_processor_without_x86_64_v3()
{
#if defined(__x86_64__) && defined(KV_WHISPER_NEEDS_X86_64_V3)
    if ( processor_has_x86_64_v3() )
        return;
    std::fprintf(
        stderr,
        "error: this processor lacks the x86-64-v3 instructions (AVX2, FMA, F16C, BMI2) that the "
        "speech library is built for\n");
    std::_Exit(10);
#endif
}

// Removes inputs that cannot be opened, reporting each; "-" (standard input) always stays.
// True when one was removed.
bool drop_missing_inputs(whisper_params& params)
{
    std::vector<std::string> kept;
    for ( const std::string& name : params.input_files )
    {
        if ( name != "-" && !is_file_exist(name.c_str()) )
        {
            std::fprintf(stderr, "error: input file not found '%s'\n", name.c_str());
            continue;
        }
        kept.push_back(name);
    }
    const bool dropped = kept.size() < params.input_files.size();
    params.input_files = std::move(kept);
    return dropped;
}

// The speech library compiles the suppression expression itself and does not expect it to fail.
bool suppress_regex_is_valid(const whisper_params& params)
{
    if ( params.suppress_regex.empty() )
        return true;
    try
    {
        std::regex re(params.suppress_regex);
        return true;
    }
    catch ( const std::regex_error& err )
    {
        std::fprintf(stderr, "error: invalid regular expression '%s': %s\n",
                     params.suppress_regex.c_str(), err.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that goes away (voxscribe ... | head) must not end the run before the
    // transcripts are written: writes to it fail instead, and live printing stops.
    std::signal(SIGPIPE, SIG_IGN);
    // Transcripts cut short by a signal leave the ones there before, and nothing beside them.
    output_guard::remove_new_files_on_stop_signals();
    std::vector<std::string> args;
    if ( !expand_response_file(argc, argv, args) )
        return 1;
    std::vector<char*> arg_pointers;
    for ( std::string& arg : args )
        arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);
    const int n_args = static_cast<int>(args.size());
    char** arg_values = arg_pointers.data();

    whisper_params params;
    whisper_params_parse(n_args, arg_values, params);

    // The others are transcribed, and the run then fails for the missing one.
    const bool input_missing = drop_missing_inputs(params);
    if ( params.input_files.empty() )
    {
        std::fprintf(stderr, "error: no input files specified\n");
        whisper_print_usage(n_args, arg_values, params);
        return 2;
    }
    if ( params.language != "auto" && whisper_lang_id(params.language.c_str()) == -1 )
    {
        std::fprintf(stderr, "error: unknown language '%s'\n", params.language.c_str());
        whisper_print_usage(n_args, arg_values, params);
        return usage_error_status;
    }
    if ( params.diarize && params.tinydiarize )
    {
        std::fprintf(stderr, "error: cannot use both --diarize and --tinydiarize\n");
        whisper_print_usage(n_args, arg_values, params);
        return usage_error_status;
    }
    if ( !suppress_regex_is_valid(params) )
        return usage_error_status;
    // Checked before the transcription, which may take long: without the font the karaoke
    // script cannot be written, and the run is not a success.
    if ( params.out_wts && !is_file_exist(params.font_path.c_str()) )
    {
        std::fprintf(stderr,
                     "error: font not found at '%s', please specify a monospace font with -fp\n",
                     params.font_path.c_str());
        return 1;
    }
    // Checked before anything is written: a transcript never replaces a file the run reads.
    if ( const std::string refusal = transcript_refusal(params, response_file_name(argc, argv));
         !refusal.empty() )
    {
        std::fprintf(stderr, "error: %s\n", refusal.c_str());
        return output_refused_status;
    }
    try
    {
        const int status = run_transcription(params, arg_values[0]);
        return status == 0 && input_missing ? input_not_read_status : status;
    }
    catch ( const std::exception& err )
    {
        // The speech library reports some failures by throwing.
        std::fprintf(stderr, "error: %s\n", err.what());
        std::fprintf(stderr, "%s: failed to process audio\n", arg_values[0]);
        return 10;
    }
}
