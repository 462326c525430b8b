/*
 * Turns a WAV source into float samples and estimates which of two channels is speaking.
 * read_wav() picks one of three sources, lets check_format() refuse what the later arithmetic
 * cannot handle, decodes to 16-bit integers and scales them to one mono list, plus a list per
 * channel on request. estimate_diarization_speaker() compares those two lists, after
 * timestamp_to_sample() has turned the segment times into indexes.
 */
#include "voxscribe/wav_input.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "compat/drwav/drwav.hpp"

namespace {

// Reads standard input to its end. Standard input is already in byte mode on this platform.
std::vector<std::uint8_t> read_stdin()
{
    std::vector<std::uint8_t> data;
    std::uint8_t buf[1024];
    for ( ;; )
    {
        std::size_t n = std::fread(buf, 1, sizeof buf, stdin);
        // A short read does not end the loop; only a read of zero bytes does, which covers both
        // the end of input and a read error.
        if ( n == 0 )
            break;
        data.insert(data.end(), buf, buf + n);
    }
    return data;
}

// Reports the first rule the format breaks and returns false. The decoder stays open either way,
// so the caller has to release it.
bool check_format(const drwav& wav, const std::string& fname, bool stereo)
{
    const char* name = fname.c_str();
    if ( wav.channels != 1 && wav.channels != 2 )
    {
        std::fprintf(stderr, "%s: WAV file '%s' must be mono or stereo\n", "read_wav", name);
        return false;
    }
    if ( stereo && wav.channels != 2 )
    {
        std::fprintf(stderr, "%s: WAV file '%s' must be stereo for diarization\n", "read_wav",
                     name);
        return false;
    }
    // Nothing here resamples, so the rate must match exactly: 44100 Hz is refused, not converted.
    if ( wav.sampleRate != k_sample_rate )
    {
        std::fprintf(stderr, "%s: WAV file '%s' must be %i kHz\n", "read_wav", name,
                     k_sample_rate / 1000);
        return false;
    }
    // The bit width alone would let 32-bit float or 16-bit A-law pass as PCM.
    if ( wav.bitsPerSample != 16 || wav.translatedFormatTag != DR_WAVE_FORMAT_PCM )
    {
        std::fprintf(stderr, "%s: WAV file '%s' must be 16-bit\n", "read_wav", name);
        return false;
    }
    return true;
}

} // namespace

bool is_wav_buffer(const std::string& buf)
{
    if ( buf.size() <= 11 || buf.compare(0, 4, "RIFF") != 0 || buf.compare(8, 4, "WAVE") != 0 )
        return false;
    // The size field leaves out the first eight bytes: a 44-byte header with 32000 bytes of
    // samples stores 32036, and 32036 + 8 matches a buffer of 32044.
    std::uint32_t chunk_size;
    std::memcpy(&chunk_size, buf.data() + 4, sizeof chunk_size);
    return std::uint32_t(chunk_size + 8) == buf.size();
}

bool read_wav(const std::string& fname, std::vector<float>& pcmf32,
              std::vector<std::vector<float>>& pcmf32s, bool stereo)
{
    drwav wav;
    // Declared outside the branch because the decoder reads from these bytes until it is released.
    std::vector<std::uint8_t> stdin_data;
    const bool from_stdin = fname == "-";
    if ( from_stdin )
    {
        stdin_data = read_stdin();
        if ( !drwav_init_memory_ex(&wav, stdin_data.data(), stdin_data.size(), nullptr, nullptr, 0,
                                   nullptr) )
        {
            std::fprintf(stderr, "error: failed to open WAV file from stdin\n");
            return false;
        }
        std::fprintf(stderr, "%s: read %zu bytes from stdin\n", __func__, stdin_data.size());
    }
    else if ( is_wav_buffer(fname) )
    {
        if ( !drwav_init_memory_ex(&wav, fname.c_str(), fname.size(), nullptr, nullptr, 0,
                                   nullptr) )
        {
            std::fprintf(stderr, "error: failed to open WAV file from fname buffer\n");
            return false;
        }
    }
    else if ( !drwav_init_file_ex(&wav, fname.c_str(), nullptr, nullptr, 0, nullptr) )
    {
        std::fprintf(stderr, "error: failed to open '%s' as WAV file\n", fname.c_str());
        return false;
    }

    if ( !check_format(wav, fname, stereo) )
    {
        drwav_uninit(&wav);
        return false;
    }

    // Standard input counts its header bytes too, so it ends in a short stretch of silence.
    const std::uint64_t n =
        from_stdin ? stdin_data.size() / (wav.channels * 2) : wav.totalPCMFrameCount;
    // The speech library counts samples in an int.
    if ( n > std::uint64_t(INT_MAX) )
    {
        std::fprintf(stderr, "%s: WAV file '%s' is too long\n", __func__, fname.c_str());
        drwav_uninit(&wav);
        return false;
    }
    // The zero fill matters when n exceeds the frames decoded: a mono stream of 44 header bytes
    // and 32000 sample bytes gives n = 32044 / 2 = 16022, so the last 22 entries stay 0.
    std::vector<std::int16_t> pcm16(n * wav.channels, 0);
    drwav_read_pcm_frames_s16(&wav, n, pcm16.data());
    const unsigned channels = wav.channels;
    drwav_uninit(&wav);

    pcmf32.resize(n);
    if ( channels == 1 )
    {
        for ( std::uint64_t i = 0; i < n; i++ )
            pcmf32[i] = float(pcm16[i]) / 32768.0f;
    }
    else
    {
        for ( std::uint64_t i = 0; i < n; i++ )
        {
            // The sum is taken as int, so two loud samples cannot overflow, and one division both
            // averages and scales: 16384 and 0 give 0.25.
            pcmf32[i] = float(pcm16[2 * i] + pcm16[2 * i + 1]) / 65536.0f;
        }
    }
    // check_format() has already insisted on two channels here, so index 2 * i + 1 exists. Without
    // stereo the caller's pcmf32s is left as it was.
    if ( stereo )
    {
        pcmf32s.assign(2, std::vector<float>(n));
        for ( std::uint64_t i = 0; i < n; i++ )
        {
            pcmf32s[0][i] = float(pcm16[2 * i]) / 32768.0f;
            pcmf32s[1][i] = float(pcm16[2 * i + 1]) / 32768.0f;
        }
    }
    return true;
}

std::int64_t timestamp_to_sample(std::int64_t t, int n_samples, int whisper_sample_rate)
{
    // At 16000 Hz one time unit is 160 samples, so t = 250 gives 40000. With n_samples = 0 the
    // upper limit is -1, and the outer max still returns 0.
    return std::max<std::int64_t>(
        0, std::min<std::int64_t>(n_samples - 1, t * whisper_sample_rate / 100));
}

// Needs two lists, the second at least as long as the first, whose length limits the indexes for
// both.
std::string estimate_diarization_speaker(const std::vector<std::vector<float>>& pcmf32s,
                                         std::int64_t t0, std::int64_t t1, bool id_only)
{
    const char* speaker;
    const int n_samples = static_cast<int>(pcmf32s[0].size());
    const std::int64_t is0 = timestamp_to_sample(t0, n_samples, k_sample_rate);
    const std::int64_t is1 = timestamp_to_sample(t1, n_samples, k_sample_rate);
    double energy0 = 0.0;
    double energy1 = 0.0;
    for ( std::int64_t j = is0; j < is1; j++ )
    {
        energy0 += std::fabs(pcmf32s[0][j]);
        energy1 += std::fabs(pcmf32s[1][j]);
    }
    // Equal indexes mean nothing was summed, as when both times lie past the end and are limited
    // to the last sample.
    if ( is0 >= is1 )
        speaker = "?";
    else if ( energy0 > 1.1 * energy1 )
        speaker = "0";
    else if ( energy1 > 1.1 * energy0 )
        speaker = "1";
    else
        speaker = "?";
    if ( id_only )
        return speaker;
    std::string marked("(speaker ");
    marked.append(speaker).append(")");
    return marked;
}
