// Extraction of a one-hour recording in three 20-minute chapters: one telemetry payload
// a second, each with 18 GPS5 samples and an accelerometer stream.
#include <benchmark/benchmark.h>

#include "fixture/camera_fixture.hpp"
#include "test_support.hpp"
#include "trailcast/chapters.hpp"
#include "trailcast/gps_samples.hpp"
#include "trailcast/gpx_writer.hpp"
#include "trailcast/output_file.hpp"

namespace {

constexpr size_t kPayloadsPerChapter = 1200;
constexpr size_t kSamplesPerPayload = 18;

struct Recording
{
    testing_support::TempDir dir;
    std::string first;
    Recording()
    {
        // The names share file number 0001 and count chapters from 01, so get_related_filenames
        // can find all three from the first.
        const char* names[] = {"GX010001.MP4", "GX020001.MP4", "GX030001.MP4"};
        for ( size_t c = 0; c < 3; ++c )
        {
            // The last argument is the number of samples in the chapters before: 0, 21600 and
            // 43200.
            fixture::Mp4Spec spec =
                fixture::gps5_recording(kPayloadsPerChapter, kSamplesPerPayload,
                                        c * kPayloadsPerChapter * kSamplesPerPayload);
            // Chapters start 1201 seconds apart, one more than the 1200 that their payloads cover.
            spec.creation_time = fixture::container_time(1714557600 + int64_t(c) * 1201);
            fixture::write_mp4(dir.file(names[c]), spec);
        }
        first = dir.file(names[0]);
    }
};

// Built on the first call and shared by both benchmarks; they call it before their timed loops, so
// writing the three files is not measured.
Recording& recording()
{
    static Recording r;
    return r;
}

void BM_ExtractOneHourThreeChapters(benchmark::State& state)
{
    Recording& rec = recording();
    size_t points = 0;
    for ( auto _ : state )
    {
        size_t index = 0;
        const std::vector<std::string> names =
            trailcast::get_related_filenames(rec.first, false, &index);
        std::vector<trailcast::OpenedChapter> chapters =
            trailcast::filter_and_open_mp4s(names, rec.first, index);
        if ( chapters.size() != 3 )
            state.SkipWithError("chapters missing");
        trailcast::OutputFile gpx;
        gpx.create(rec.dir.file("GX010001.gpx"));
        trailcast::write_gpx_header(gpx.file());
        // One buffer goes through all three chapters, as process_chapter takes it by reference and
        // leaves it for the next call.
        std::unique_ptr<trailcast::Payload> buffer;
        for ( trailcast::OpenedChapter& chapter : chapters )
            trailcast::process_chapter(chapter.source.get(), gpx.file(), buffer);
        trailcast::write_gpx_footer(gpx.file());
        // Taken after the footer, the position is the size of the whole GPX file; the counter
        // shows the value of the last pass.
        points = size_t(std::ftell(gpx.file()));
        if ( !gpx.commit() )
            state.SkipWithError("GPX not written");
    }
    state.counters["gpx_bytes"] = double(points);
}
BENCHMARK(BM_ExtractOneHourThreeChapters)->Unit(benchmark::kMillisecond);

void BM_OpenChapter(benchmark::State& state)
{
    Recording& rec = recording();
    for ( auto _ : state )
    {
        // The source is destroyed at the end of each pass, so closing is measured along with
        // opening.
        auto source = trailcast::OpenMP4Source(rec.first, "meta", "gpmd");
        benchmark::DoNotOptimize(source.get());
    }
}
BENCHMARK(BM_OpenChapter)->Unit(benchmark::kMicrosecond);

} // namespace
