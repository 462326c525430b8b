// Fuzz target: any bytes as a WAV image, through the reader and the program's WAV loading.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compat/drwav/drwav.hpp"
#include "voxscribe/wav_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    drwav wav;
    if ( drwav_init_memory_ex(&wav, data, size, nullptr, nullptr, 0, nullptr) )
    {
        std::vector<drwav_int16> frames(4096 * std::size_t(wav.channels));
        while ( drwav_read_pcm_frames_s16(&wav, 4096, frames.data()) == 4096 )
        {}
        drwav_uninit(&wav);
    }
    // The program takes a name that holds a whole WAV image as that image.
    std::string image(reinterpret_cast<const char*>(data), size);
    if ( image.size() >= 8 )
    {
        const std::uint32_t riff_size = static_cast<std::uint32_t>(image.size() - 8);
        image.replace(0, 4, "RIFF");
        for ( int i = 0; i < 4; ++i )
            image[4 + i] = static_cast<char>((riff_size >> (8 * i)) & 0xFF);
    }
    static std::FILE* sink = std::fopen("/dev/null", "w");
    std::FILE* saved = stderr;
    stderr = sink;
    std::vector<float> pcm;
    std::vector<std::vector<float>> channels;
    if ( is_wav_buffer(image) )
    {
        read_wav(image, pcm, channels, false);
        read_wav(image, pcm, channels, true);
    }
    stderr = saved;
    return 0;
}
