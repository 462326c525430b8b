#pragma once
// Reader of the telemetry track of an MP4 (ISO base media / QuickTime) file: walks the
// atom tree once when opened, keeps the payload size and offset tables and reads
// payloads on demand. Payload times are absolute (seconds since 1970-01-01 UTC), counted
// from the media creation time.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace trailcast {

struct ChunkMapEntry
{
    uint32_t first_chunk = 0; // 1-based
    uint32_t samples_per_chunk = 0;
    uint32_t description_index = 0;
};

struct Mp4Source
{
    Mp4Source() = default;
    Mp4Source(const Mp4Source&) = delete;
    Mp4Source& operator=(const Mp4Source&) = delete;
    ~Mp4Source();

    std::vector<uint32_t> payload_sizes;
    uint32_t size_count = 0;
    std::vector<uint64_t> payload_offsets;
    std::vector<ChunkMapEntry> chunk_map;
    uint32_t chunk_map_count = 0; // 0 once the offsets have been expanded
    uint32_t payload_count = 0;
    double telemetry_duration = 0; // seconds
    // Seconds since 1970 (modulo 2^32). A media header time of 0 is no date but "unknown"
    // (remuxed copies write it): then creation_time stays 0 and payload times count from the
    // start of the recording.
    uint32_t creation_time = 0;
    bool creation_time_known = false;
    uint32_t media_time_scale = 0;
    uint32_t media_duration = 0;
    uint32_t track_time_scale = 0;
    uint32_t track_duration = 0;
    double sample_duration = 0; // mean, in track time-scale units
    uint64_t total_samples = 0; // sum of the time-to-sample counts
    std::FILE* file = nullptr;
    uint64_t file_size = 0;
    uint64_t file_position = 0;
    bool has_sizes = false;
    bool has_offsets = false;
    // Payloads whose bytes run past the end of the file: a recording cut short.
    uint32_t payloads_past_end = 0;
};

// Why a file does not open as a telemetry source.
enum class OpenFailure
{
    none,
    folder,             // the path names a folder
    not_mp4,            // not a file, unreadable, or not laid out as an MP4 file
    no_telemetry,       // an MP4 file without the requested track
    cut_short,          // the track's tables are missing and the file ends inside an atom
    overlapping_samples // two samples share bytes: each would read them again
};

using Payload = std::vector<uint8_t>;

// Opens the first track whose handler is track_type (such as "meta") and whose sample
// description is sample_format (such as "gpmd"); none when the file holds no such track
// or is not a readable MP4 file, and then *failure (when given) tells why. A file whose
// samples overlap is refused: the same bytes could otherwise be read once per sample, so
// that a small file would cost as much work as it has samples times their size.
std::unique_ptr<Mp4Source> OpenMP4Source(const std::string& path, const char* track_type,
                                         const char* sample_format, OpenFailure* failure = nullptr);
uint32_t GetNumberPayloads(const Mp4Source* source);
uint32_t GetPayloadSize(const Mp4Source* source, uint32_t index);
// Reads payload index into buffer (reused when given). On failure the buffer is freed and
// none is returned.
std::unique_ptr<Payload> GetPayload(Mp4Source* source, std::unique_ptr<Payload> buffer,
                                    uint32_t index);
// 0 on success, 1 when the payload's time range cannot be had.
int GetPayloadTime(const Mp4Source* source, uint32_t index, double* start, double* end);
float GetDuration(const Mp4Source* source);
void FreePayload(std::unique_ptr<Payload> buffer);
void CloseSource(std::unique_ptr<Mp4Source> source);

} // namespace trailcast
