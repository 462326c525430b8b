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
    uint32_t creation_time = 0;    // seconds since 1970 (modulo 2^32)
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
};

using Payload = std::vector<uint8_t>;

// Opens the first track whose handler is track_type (such as "meta") and whose sample
// description is sample_format (such as "gpmd"); none when the file holds no such track
// or is not a readable MP4 file.
std::unique_ptr<Mp4Source> OpenMP4Source(const std::string& path, const char* track_type,
                                         const char* sample_format);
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
