// Real-time factor of transcribing 30 s of synthesised speech with the tiny test model:
// processing time divided by audio time, on 1, 4 and 8 threads.
#include <benchmark/benchmark.h>

#include <chrono>

#include "voxscribe/wav_input.hpp"
#include "whisper.h"

namespace {

// Drops the library's messages, so that its model-loading output doesn't mix with the benchmark's
// report.
void silent_log(enum wsp_ggml_log_level, const char*, void*) {}

void BM_TranscribeThirtySeconds(benchmark::State& state)
{
    whisper_log_set(silent_log, nullptr);
    std::vector<float> pcm;
    std::vector<std::vector<float>> channels;
    if ( !read_wav(VOXSCRIBE_TEST_DATA "/speech-30s.wav", pcm, channels, false) )
    {
        state.SkipWithError("no test audio; build the voxscribe_test_data target");
        return;
    }
    whisper_context_params cparams = whisper_context_default_params();
    cparams.use_gpu = false;
    whisper_context* ctx =
        whisper_init_from_file_with_params(VOXSCRIBE_TEST_DATA "/tiny-model.bin", cparams);
    if ( !ctx )
    {
        state.SkipWithError("no test model");
        return;
    }
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH);
    params.n_threads = static_cast<int>(state.range(0));
    // A zero increment turns off the library's retries at higher temperatures, so the time
    // measured doesn't depend on how often a decoding is rejected.
    params.temperature_inc = 0.0f;
    params.print_progress = false;
    const double audio_seconds = double(pcm.size()) / k_sample_rate;
    double busy = 0;
    for ( auto _ : state )
    {
        auto start = std::chrono::steady_clock::now();
        if ( whisper_full(ctx, params, pcm.data(), static_cast<int>(pcm.size())) != 0 )
        {
            // Leaves the loop instead of returning, so that the context is still freed below.
            state.SkipWithError("transcription failed");
            break;
        }
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean processing time per pass over the audio's length: 12 s busy in 4 passes of 30 s audio
    // gives 12 / 4 / 30 = 0.1.
    state.counters["rtf"] = state.iterations() ? busy / state.iterations() / audio_seconds : 0;
    state.counters["audio_s"] = audio_seconds;
    whisper_free(ctx);
}

// The argument becomes the thread count. Wall-clock time is used because the main thread's CPU
// time would miss work done on other threads.
BENCHMARK(BM_TranscribeThirtySeconds)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
