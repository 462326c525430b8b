/*
 * Parses a RIFF/WAVE header from a file or a memory image, then converts the sample data to
 * interleaved 16-bit integers on request. Both init calls reset the drwav, set one source and run
 * parse_header, which stops exactly at the first sample byte, so that drwav_read_pcm_frames_s16
 * can read on without seeking. Bytes are taken in through source_read, which keeps position in
 * step for both kinds of source. Opening and converting have separate format checks: a file with
 * an unsupported encoding can open and report its fields, yet deliver 0 frames.
 */
#include "compat/drwav/drwav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t k_fmt_bytes_read = 40; // the longest fmt layout (EXTENSIBLE)

drwav_uint16 le16(const drwav_uint8* p)
{
    return drwav_uint16(p[0] | (p[1] << 8));
}

drwav_uint32 le32(const drwav_uint8* p)
{
    // Each byte is widened to unsigned before its shift; a plain int would overflow when p[3] is
    // 0x80 or more.
    return drwav_uint32(p[0]) | (drwav_uint32(p[1]) << 8) | (drwav_uint32(p[2]) << 16) |
           (drwav_uint32(p[3]) << 24);
}

// Reads up to size bytes at the current position; returns how many were read.
std::size_t source_read(drwav* wav, void* out, std::size_t size)
{
    std::size_t got = 0;
    if ( wav->file )
    {
        got = std::fread(out, 1, size, wav->file);
    }
    else if ( wav->position < wav->memory_size )
    {
        // Only the bytes left in the image are copied, so a request past the end comes back short,
        // just as fread does at the end of a file.
        got = std::min<drwav_uint64>(size, wav->memory_size - wav->position);
        std::memcpy(out, wav->memory + wav->position, got);
    }
    wav->position += got;
    return got;
}

// Moves the read position forward by count bytes; false when the source ends first.
bool source_skip(drwav* wav, drwav_uint64 count)
{
    if ( wav->file )
    {
        // Skipping by reading works on pipes as well as on files.
        char scratch[4096];
        while ( count > 0 )
        {
            std::size_t step = std::min<drwav_uint64>(count, sizeof scratch);
            std::size_t got = source_read(wav, scratch, step);
            if ( got != step )
                return false;
            count -= got;
        }
        return true;
    }
    // The count is compared with what is left instead of being added to position, because a sum
    // could wrap for a huge count.
    if ( count > wav->memory_size - std::min<drwav_uint64>(wav->position, wav->memory_size) )
    {
        // A failed skip parks the position at the end, so later reads return 0 bytes.
        wav->position = wav->memory_size;
        return false;
    }
    wav->position += count;
    return true;
}

// Bytes the source still holds after the current position; UINT64_MAX when unknown.
drwav_uint64 source_remaining(drwav* wav)
{
    if ( !wav->file )
        return wav->memory_size - std::min<drwav_uint64>(wav->position, wav->memory_size);
    // The length of a file is found by seeking to its end and back. A pipe cannot seek, so the
    // result is UINT64_MAX and the caller's std::min keeps the size the chunk claims.
    long here = std::ftell(wav->file);
    if ( here < 0 || std::fseek(wav->file, 0, SEEK_END) != 0 )
        return UINT64_MAX;
    long end = std::ftell(wav->file);
    std::fseek(wav->file, here, SEEK_SET);
    return end >= here ? drwav_uint64(end - here) : 0;
}

// Fills the format fields from the chunk body and leaves the source at the next chunk header.
// Bodies under 16 bytes are refused, since the fields read here reach up to byte 15.
bool parse_fmt(drwav* wav, drwav_uint32 size)
{
    if ( size < 16 )
        return false;
    drwav_uint8 fmt[k_fmt_bytes_read] = {};
    std::size_t want = std::min<std::size_t>(size, sizeof fmt);
    if ( source_read(wav, fmt, want) != want )
        return false;
    drwav_uint16 tag = le16(fmt);
    wav->channels = le16(fmt + 2);
    wav->sampleRate = le32(fmt + 4);
    wav->blockAlign = le16(fmt + 12);
    wav->bitsPerSample = le16(fmt + 14);
    if ( tag == DR_WAVE_FORMAT_EXTENSIBLE )
    {
        // The sub-format starts at byte 24, so a shorter extensible body has no complete tag to
        // offer.
        if ( want < k_fmt_bytes_read )
            return false;
        tag = le16(fmt + 24); // the first two bytes of the sub-format GUID
    }
    wav->translatedFormatTag = tag;
    // Covers the part of the body not read above plus the pad byte of an odd size: size 18 leaves
    // 0 bytes, size 41 leaves 1 + 1 = 2.
    drwav_uint64 rest = drwav_uint64(size) - want + (size & 1u);
    return source_skip(wav, rest);
}

// Guards the later divisions by channels and blockAlign, and makes sure that each sample slot is
// wide enough for its bits. Stereo 24-bit needs a blockAlign of at least 2 * 3 = 6; a larger one,
// such as 8, is accepted as padded slots.
bool format_is_readable(const drwav* wav)
{
    if ( wav->channels == 0 || wav->bitsPerSample == 0 || wav->blockAlign == 0 )
        return false;
    unsigned bytes_per_sample = (wav->bitsPerSample + 7u) / 8u;
    return wav->blockAlign >= wav->channels * bytes_per_sample;
}

// Walks the chunks up to the data chunk. The format chunk must come before it.
bool parse_header(drwav* wav)
{
    drwav_uint8 riff[12];
    if ( source_read(wav, riff, 12) != 12 )
        return false;
    if ( std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0 )
        return false;
    bool have_fmt = false;
    for ( ;; )
    {
        drwav_uint8 head[8];
        // Running out of bytes here also ends the walk for a file that has no data chunk.
        if ( source_read(wav, head, 8) != 8 )
            return false;
        drwav_uint32 size = le32(head + 4);
        if ( std::memcmp(head, "fmt ", 4) == 0 )
        {
            if ( !parse_fmt(wav, size) )
                return false;
            have_fmt = true;
        }
        else if ( std::memcmp(head, "data", 4) == 0 )
        {
            if ( !have_fmt || !format_is_readable(wav) )
                return false;
            wav->data_offset = wav->position;
            drwav_uint64 data_size = std::min<drwav_uint64>(size, source_remaining(wav));
            // The division drops a trailing partial frame: 15 bytes at 2 bytes per frame count as
            // 7 frames.
            wav->totalPCMFrameCount = data_size / wav->blockAlign;
            return true;
        }
        else if ( !source_skip(wav, drwav_uint64(size) + (size & 1u)) )
        {
            return false;
        }
    }
}

// NaN is tested first because std::clamp lets it through and converting it to an integer is
// undefined. 0.5 becomes 16383.5 and rounds to 16384; -1.0 becomes -32767, so -32768 is not
// produced.
drwav_int16 clamp_to_s16(double x)
{
    if ( std::isnan(x) )
        return 0;
    double scaled = std::round(std::clamp(x, -1.0, 1.0) * 32767.0);
    return drwav_int16(scaled);
}

// The XOR restores the alternate bits that A-law inverts. For 0x2A it gives 0x7F: t is 240, the
// segment is 7, and (240 + 264) << 6 is 32256, negated because the top bit is clear.
drwav_int16 alaw_to_s16(drwav_uint8 a)
{
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    int seg = (a & 0x70) >> 4;
    if ( seg == 0 )
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return drwav_int16((a & 0x80) ? t : -t);
}

// The code is stored inverted. 0x00 becomes 0xFF, so t is 252 << 7 = 32256 and the result is 132 -
// 32256 = -32124.
drwav_int16 mulaw_to_s16(drwav_uint8 u)
{
    u = drwav_uint8(~u);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return drwav_int16((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

// Converts one sample at p. The format must have passed format_is_convertible, or the byte offsets
// below may not fit the slot.
drwav_int16 sample_to_s16(const drwav* wav, const drwav_uint8* p)
{
    unsigned bytes = wav->blockAlign / wav->channels;
    switch ( wav->translatedFormatTag )
    {
        case DR_WAVE_FORMAT_PCM:
            if ( wav->bitsPerSample <= 8 )
                return drwav_int16((int(p[0]) - 128) << 8);
            // The two most significant bytes of a little-endian sample of any width.
            return drwav_int16(le16(p + bytes - 2));
        case DR_WAVE_FORMAT_IEEE_FLOAT:
            if ( wav->bitsPerSample == 32 )
            {
                float f;
                std::memcpy(&f, p, 4);
                return clamp_to_s16(f);
            }
            if ( wav->bitsPerSample == 64 )
            {
                double d;
                std::memcpy(&d, p, 8);
                return clamp_to_s16(d);
            }
            return 0;
        case DR_WAVE_FORMAT_ALAW:
            return alaw_to_s16(p[0]);
        case DR_WAVE_FORMAT_MULAW:
            return mulaw_to_s16(p[0]);
        default:
            return 0;
    }
}

bool format_is_convertible(const drwav* wav)
{
    switch ( wav->translatedFormatTag )
    {
        case DR_WAVE_FORMAT_PCM:
            return wav->bitsPerSample <= 8 || wav->blockAlign / wav->channels >= 2;
        case DR_WAVE_FORMAT_IEEE_FLOAT:
            return wav->bitsPerSample == 32 || wav->bitsPerSample == 64;
        case DR_WAVE_FORMAT_ALAW:
        case DR_WAVE_FORMAT_MULAW:
            return wav->bitsPerSample == 8;
        default:
            return false;
    }
}

drwav_bool32 init_from_source(drwav* wav)
{
    if ( parse_header(wav) )
        return DRWAV_TRUE;
    drwav_uninit(wav);
    return DRWAV_FALSE;
}

} // namespace

drwav_bool32 drwav_init_file_ex(drwav* wav, const char* path, drwav_chunk_proc, void*, drwav_uint32,
                                const drwav_allocation_callbacks*)
{
    if ( !wav || !path )
        return DRWAV_FALSE;
    *wav = drwav{};
    wav->file = std::fopen(path, "rb");
    if ( !wav->file )
        return DRWAV_FALSE;
    return init_from_source(wav);
}

drwav_bool32 drwav_init_memory_ex(drwav* wav, const void* data, std::size_t data_size,
                                  drwav_chunk_proc, void*, drwav_uint32,
                                  const drwav_allocation_callbacks*)
{
    if ( !wav || (!data && data_size > 0) )
        return DRWAV_FALSE;
    *wav = drwav{};
    wav->memory = static_cast<const drwav_uint8*>(data);
    wav->memory_size = data_size;
    return init_from_source(wav);
}

drwav_uint64 drwav_read_pcm_frames_s16(drwav* wav, drwav_uint64 frames_to_read, drwav_int16* out)
{
    if ( !wav || !out || (!wav->file && !wav->memory) || !format_is_convertible(wav) )
        return 0;
    // The cursor advances only by frames delivered within this limit, so the subtraction cannot go
    // below zero.
    frames_to_read = std::min(frames_to_read, wav->totalPCMFrameCount - wav->readCursorInPCMFrames);
    // Working in steps bounds the buffer, however many frames are requested.
    constexpr drwav_uint64 k_frames_per_step = 4096;
    std::vector<drwav_uint8> bytes;
    drwav_uint64 done = 0;
    while ( done < frames_to_read )
    {
        drwav_uint64 step = std::min(k_frames_per_step, frames_to_read - done);
        bytes.resize(step * wav->blockAlign);
        std::size_t got = source_read(wav, bytes.data(), bytes.size());
        drwav_uint64 frames = got / wav->blockAlign;
        for ( drwav_uint64 f = 0; f < frames; ++f )
        {
            const drwav_uint8* frame = bytes.data() + f * wav->blockAlign;
            unsigned bytes_per_sample = wav->blockAlign / wav->channels;
            for ( unsigned c = 0; c < wav->channels; ++c )
            {
                *out++ = sample_to_s16(wav, frame + c * bytes_per_sample);
            }
        }
        done += frames;
        wav->readCursorInPCMFrames += frames;
        // A short read means the end of the source or an error, so the loop stops and reports what
        // was converted.
        if ( frames < step )
            break;
    }
    return done;
}

void drwav_uninit(drwav* wav)
{
    if ( !wav )
        return;
    if ( wav->file )
        std::fclose(wav->file);
    *wav = drwav{};
}
