// A small RIFF/WAVE reader offering the dr_wav calls voxscribe uses: open a file or a memory
// image, read the format, read frames as interleaved signed 16-bit samples, close.
//
// Recognised: the "fmt " chunk with PCM (8, 16, 24, 32 bit), IEEE float (32, 64 bit), A-law,
// mu-law and WAVE_FORMAT_EXTENSIBLE wrapping any of them; the "data" chunk; every other chunk
// is skipped, including the pad byte that follows a chunk of odd size. A data chunk that
// claims more bytes than the source holds (a truncated file, or a stream written with an
// unknown length) is cut to what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

using drwav_uint8 = std::uint8_t;
using drwav_int16 = std::int16_t;
using drwav_uint16 = std::uint16_t;
using drwav_uint32 = std::uint32_t;
using drwav_uint64 = std::uint64_t;
using drwav_bool32 = std::uint32_t;

constexpr drwav_bool32 DRWAV_TRUE = 1;
constexpr drwav_bool32 DRWAV_FALSE = 0;

// Format tags as they stand in the "fmt " chunk.
constexpr drwav_uint16 DR_WAVE_FORMAT_PCM = 0x1;
constexpr drwav_uint16 DR_WAVE_FORMAT_IEEE_FLOAT = 0x3;
constexpr drwav_uint16 DR_WAVE_FORMAT_ALAW = 0x6;
constexpr drwav_uint16 DR_WAVE_FORMAT_MULAW = 0x7;
constexpr drwav_uint16 DR_WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Unused hooks of the dr_wav calls (chunk callback, allocation callbacks); pass nullptr.
using drwav_chunk_proc = void*;
struct drwav_allocation_callbacks;

struct drwav
{
    // Where the bytes come from: a file this reader opened, or caller-owned memory that must
    // outlive the reader.
    std::FILE* file = nullptr;
    const drwav_uint8* memory = nullptr;
    std::size_t memory_size = 0;
    drwav_uint64 position = 0; // read position in the source, in bytes

    drwav_uint16 channels = 0;
    drwav_uint32 sampleRate = 0;
    drwav_uint16 bitsPerSample = 0;
    // The format tag, with WAVE_FORMAT_EXTENSIBLE replaced by its sub-format.
    drwav_uint16 translatedFormatTag = 0;
    drwav_uint16 blockAlign = 0; // bytes per frame
    drwav_uint64 totalPCMFrameCount = 0;

    drwav_uint64 data_offset = 0; // first byte of the sample data in the source
    drwav_uint64 readCursorInPCMFrames = 0;
};

// Opens a WAV file by path. Returns DRWAV_FALSE (leaving nothing open) when the file cannot
// be opened or is not a WAV file this reader understands.
drwav_bool32 drwav_init_file_ex(drwav* wav, const char* path, drwav_chunk_proc on_chunk,
                                void* chunk_user_data, drwav_uint32 flags,
                                const drwav_allocation_callbacks* allocation_callbacks);

// Opens a complete WAV image held in memory; the memory is not copied.
drwav_bool32 drwav_init_memory_ex(drwav* wav, const void* data, std::size_t data_size,
                                  drwav_chunk_proc on_chunk, void* chunk_user_data,
                                  drwav_uint32 flags,
                                  const drwav_allocation_callbacks* allocation_callbacks);

// Reads up to frames_to_read frames as interleaved signed 16-bit samples and returns the
// number of frames delivered (fewer at the end of the data or on a read error).
drwav_uint64 drwav_read_pcm_frames_s16(drwav* wav, drwav_uint64 frames_to_read, drwav_int16* out);

// Closes the reader (and the file it opened).
void drwav_uninit(drwav* wav);
