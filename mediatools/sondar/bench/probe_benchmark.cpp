// Probes a generated ten-minute MP4 (320x240 H.264 at 25 frames/s, stereo AAC) with packets
// and frames shown, next to mediainfo --Full on the same file. Peak memory is that of the
// largest child process run so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kMedia = std::string(KV_BINARY_DIR) + "/bench/sondar-media";
const std::string kFile = kMedia + "/long.mp4";
const std::string kSondar = std::string(KV_BINARY_DIR) + "/bin/sondar";

// The script runs at most once per process: the static keeps the first result, so a failure is
// remembered and each later benchmark is skipped too.
bool make_long_file()
{
    static const bool made =
        std::system(("sh '" + std::string(KV_SOURCE_DIR) + "/tests/support/make_media.sh' '" +
                     kMedia + "' '" + KV_SOURCE_DIR +
                     "/mediatools/sondar/tests/media_list.sh' long")
                        .c_str()) == 0;
    return made;
}

// Makes the file before the timed loop, so generating it never counts towards the first
// benchmark's time.
void run_command(benchmark::State& state, const std::string& command)
{
    if ( !make_long_file() )
    {
        state.SkipWithError("could not make the ten-minute test file");
        return;
    }
    for ( auto _ : state )
    {
        // A program that is not installed ends here as well: the shell exits with 127, and the
        // early return leaves out the memory counter.
        if ( std::system(command.c_str()) != 0 )
        {
            state.SkipWithError(("command failed: " + command).c_str());
            return;
        }
    }
    // The kernel keeps one maximum over all children waited for, so the figure never falls between
    // benchmarks: after a 60 MiB child, a 40 MiB one still reports 60. Linux gives ru_maxrss in
    // KiB, so 2048 becomes 2.0.
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SondarPacketsAndFramesJson(benchmark::State& state)
{
    run_command(state, kSondar + " -v error -show_packets -show_frames -of json '" + kFile +
                           "' >/dev/null");
}

void BM_SondarPacketsAndFramesDefault(benchmark::State& state)
{
    run_command(state, kSondar + " -v error -show_packets -show_frames '" + kFile + "' >/dev/null");
}

void BM_SondarPacketsOnly(benchmark::State& state)
{
    run_command(state, kSondar + " -v error -show_packets -of json '" + kFile + "' >/dev/null");
}

void BM_MediainfoFull(benchmark::State& state)
{
    run_command(state, "mediainfo --Full '" + kFile + "' >/dev/null");
}

} // namespace

// Real time is needed because the work happens in child processes, which this process's own CPU
// time leaves out.
BENCHMARK(BM_MediainfoFull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SondarPacketsOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SondarPacketsAndFramesJson)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_SondarPacketsAndFramesDefault)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
