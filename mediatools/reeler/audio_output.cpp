/*
 * Plays decoded audio through an SDL device that pulls its data by callback. Opening settles on a
 * channel count and rate the device accepts, always with 16-bit samples, and the start and release
 * functions decide when it leaves its initial pause. Each callback then copies from the current
 * block (out_data, out_size, out_index) and asks decode_audio_buffer for another when that is used
 * up; frames pass through the converter if their format or length must change. Afterwards the
 * callback derives the audio clock from the end time of the last block, less what is still
 * unplayed.
 */
#include "mediatools/reeler/audio_output.h"

#include "mediatools/reeler/clocks.h"
#include "mediatools/reeler/queues.h"

#include <cstdlib>

namespace reeler {
namespace {

constexpr int kMinAudioBufferSamples = 512;
constexpr int kMaxCallbacksPerSecond = 30;
// Indexed by the channel count that just failed, giving the next one to try; 0 ends the chain. Six
// channels go 6, 4, 2, 1, while 3, 5 and 7 go to 6 first.
constexpr int kNextChannelCount[] = {0, 0, 1, 6, 2, 6, 4, 6};
// The leading 0 is the end mark for the walk down through the rates in open_audio_device.
constexpr int kFallbackRates[] = {0, 44100, 48000, 96000, 192000};

bool same_params(const AudioFormatParams& p, const AVFrame* frame)
{
    return frame->format == p.format && frame->sample_rate == p.rate &&
           !av_channel_layout_compare(&frame->ch_layout, const_cast<AVChannelLayout*>(&p.layout));
}

// Replaces the converter with one from this frame's format to the device's. On failure to set it
// up the converter is freed and left null.
int rebuild_resampler(PlayerState* s, AVFrame* frame)
{
    swr_free(&s->resampler);
    int ret = swr_alloc_set_opts2(&s->resampler, &s->device_params.layout, s->device_params.format,
                                  s->device_params.rate, &frame->ch_layout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                  nullptr);
    if ( ret < 0 || swr_init(s->resampler) < 0 )
    {
        av_log(
            nullptr, AV_LOG_ERROR,
            "Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz "
            "%s %d channels!\n",
            frame->sample_rate, av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)),
            frame->ch_layout.nb_channels, s->device_params.rate,
            av_get_sample_fmt_name(s->device_params.format), s->device_params.layout.nb_channels);
        swr_free(&s->resampler);
        return -1;
    }
    if ( av_channel_layout_copy(&s->source_params.layout, &frame->ch_layout) < 0 )
        return -1;
    // Recorded only once the converter works, so after a failed setup the next frame of the new
    // format still compares as different and the build is tried again.
    s->source_params.rate = frame->sample_rate;
    s->source_params.format = static_cast<AVSampleFormat>(frame->format);
    return 0;
}

int resample_frame(PlayerState* s, AVFrame* frame, int wanted)
{
    const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
    // Room for the converted samples plus 256 spare ones for what the converter holds back or
    // adds. 1024 samples from 44100 to 48000 Hz give 1114 + 256 = 1370. The 64-bit product keeps
    // the multiplication from overflowing.
    int out_count = static_cast<int>(
        static_cast<int64_t>(wanted) * s->device_params.rate / frame->sample_rate + 256);
    int out_size = av_samples_get_buffer_size(nullptr, s->device_params.layout.nb_channels,
                                              out_count, s->device_params.format, 0);
    if ( out_size < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size() failed\n");
        return -1;
    }
    // Drift correction: the difference in samples, scaled to the device rate, is spread over the
    // whole output of this frame instead of being cut or inserted in one place. From 1024 to 1034
    // samples at equal rates, 10 samples are added over 1034.
    if ( wanted != frame->nb_samples &&
         swr_set_compensation(s->resampler,
                              (wanted - frame->nb_samples) * s->device_params.rate /
                                  frame->sample_rate,
                              wanted * s->device_params.rate / frame->sample_rate) < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "swr_set_compensation() failed\n");
        return -1;
    }
    // Reuses the buffer while it is large enough. It belongs to the player state, since the
    // callback goes on reading from it after this function returns.
    av_fast_malloc(&s->resample_buffer, &s->resample_buffer_size, out_size);
    if ( !s->resample_buffer )
        return AVERROR(ENOMEM);
    uint8_t** out = &s->resample_buffer;
    int converted = swr_convert(s->resampler, out, out_count, in, frame->nb_samples);
    if ( converted < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "swr_convert() failed\n");
        return -1;
    }
    // A completely filled buffer means more output may be waiting inside the converter;
    // initialising it again discards that rest.
    if ( converted == out_count )
    {
        av_log(nullptr, AV_LOG_WARNING, "audio buffer is probably too small\n");
        if ( swr_init(s->resampler) < 0 )
            swr_free(&s->resampler);
    }
    s->out_data = s->resample_buffer;
    return converted * s->device_params.layout.nb_channels *
           av_get_bytes_per_sample(s->device_params.format);
}

// Takes the next audio frame of the current serial and makes it playable. Returns its size
// in bytes, or a negative value for silence.
int decode_audio_buffer(PlayerState* s, int64_t callback_start)
{
    if ( s->paused )
        return -1;
    QueuedFrame* af;
    do
    {
        while ( frame_queue_remaining(&s->sample_queue) == 0 )
        {
            // Half the playing time of the device buffer, in microseconds: 8192 bytes at 192000
            // bytes per second allow about 21 ms. Waiting longer would risk the device running
            // dry, so silence is returned instead.
            int64_t limit =
                1000000LL * s->device_buffer_bytes / s->device_params.bytes_per_second / 2;
            if ( av_gettime_relative() - callback_start > limit )
                return -1;
            av_usleep(1000);
        }
        if ( !(af = frame_queue_peek_readable(&s->sample_queue)) )
            return -1;
        // The frame is released from the queue before it is used, so its slot has to stay intact
        // until the next frame is taken. Frames with an old serial, left from before a seek, are
        // skipped by the loop.
        frame_queue_next(&s->sample_queue);
    } while ( af->serial != s->audio_packets.serial );

    AVFrame* frame = af->frame;
    int wanted = wanted_sample_count(s, frame->nb_samples);
    // Besides a change of format, a converter is needed when only the length must change, because
    // it is the converter that stretches or shrinks the sound.
    if ( !same_params(s->source_params, frame) || (wanted != frame->nb_samples && !s->resampler) )
        if ( rebuild_resampler(s, frame) < 0 )
            return -1;
    int size;
    if ( s->resampler )
    {
        size = resample_frame(s, frame, wanted);
        if ( size < 0 )
            return size;
    }
    else
    {
        // Borrowed from the frame, not copied: the callback may read it over several calls, until
        // the next block is fetched.
        s->out_data = frame->data[0];
        size = av_samples_get_buffer_size(nullptr, frame->ch_layout.nb_channels, frame->nb_samples,
                                          static_cast<AVSampleFormat>(frame->format), 1);
    }
    // Uses the frame's own sample count, not the corrected one, because this is a position in the
    // media. A frame at 2.0 s with 1024 samples at 48000 Hz ends at about 2.021 s.
    s->audio_end_pts = std::isnan(af->pts)
                           ? NAN
                           : af->pts + static_cast<double>(frame->nb_samples) / frame->sample_rate;
    s->audio_end_serial = af->serial;
    return size;
}

// All the sound of the current serial has been decoded and taken from the sample ring.
bool sound_is_over(PlayerState* s)
{
    // Read once so that both comparisons use the same serial even if a seek changes it meanwhile.
    int serial = s->audio_packets.serial;
    return !s->paused && s->audio_end_serial == serial && s->audio_dec.ended_serial == serial &&
           frame_queue_remaining(&s->sample_queue) == 0;
}

// The external clock goes on from where the sound ended and becomes the master, so that the
// pictures after the sound keep their pace.
void hand_over_to_external_clock(PlayerState* s)
{
    clock_set(&s->external_clock, clock_time(&s->audio_clock), s->external_clock.serial);
    // This mark is what makes master_sync_type choose the external clock. It stops matching once
    // the packet queue gets a new serial, so sound after a seek can lead again.
    s->audio_played_out_serial = s->audio_end_serial;
}

void feed_sample_ring(PlayerState* s, const uint8_t* data, int bytes)
{
    const int16_t* samples = reinterpret_cast<const int16_t*>(data);
    int count = bytes / 2;
    int pos = s->sample_ring_pos;
    while ( count > 0 )
    {
        // Copies at most up to the end of the ring, then goes on from its start; input longer than
        // the ring overwrites its own beginning.
        int n = FFMIN(count, kSampleRingSize - pos);
        for ( int i = 0; i < n; i++ )
            s->sample_ring[pos + i].store(samples[i], std::memory_order_relaxed);
        samples += n;
        count -= n;
        pos += n;
        if ( pos >= kSampleRingSize )
            pos = 0;
    }
    s->sample_ring_pos = pos;
}

int try_open_device(PlayerState* s, int channels, int rate, SDL_AudioSpec* obtained)
{
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.format = AUDIO_S16SYS;
    wanted.silence = 0;
    // A power of two, large enough for no more than about 30 callbacks per second. At 48000 Hz,
    // 48000 / 30 = 1600 has log2 10, so 2 << 10 gives 2048 samples, or some 23 callbacks per
    // second.
    wanted.samples = static_cast<Uint16>(
        FFMAX(kMinAudioBufferSamples, 2 << av_log2(rate / kMaxCallbacksPerSecond)));
    wanted.callback = audio_output_callback;
    wanted.userdata = s;
    // SDL may change the rate and channel count but not the sample format, so the caller must read
    // the real values from obtained.
    g_display.audio_device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, obtained,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    return g_display.audio_device ? 0 : -1;
}

} // namespace

int open_audio_device(PlayerState* s, const AVChannelLayout* wanted_layout, int wanted_rate,
                      AudioFormatParams* out)
{
    AVChannelLayout layout{};
    if ( av_channel_layout_copy(&layout, wanted_layout) < 0 )
        return -1;
    // The environment overrides the stream's channel count. Text that atoi cannot read gives 0
    // channels, which the check below rejects.
    if ( const char* env = SDL_getenv("SDL_AUDIO_CHANNELS") )
    {
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, std::atoi(env));
    }
    // Custom or unspecified orders are replaced by the default layout for the same number of
    // channels.
    if ( layout.order != AV_CHANNEL_ORDER_NATIVE )
    {
        int n = layout.nb_channels;
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, n);
    }
    int wanted_channels = layout.nb_channels;
    if ( wanted_rate <= 0 || wanted_channels <= 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Invalid sample rate or channel count!\n");
        return -1;
    }
    // Finds the highest fallback rate below the wanted one, so that retries only go down: for
    // 48000 Hz the first is 44100. A wanted rate of 44100 or less lands on the 0 and has no
    // fallback rate.
    int rate_index = FF_ARRAY_ELEMS(kFallbackRates) - 1;
    while ( rate_index && kFallbackRates[rate_index] >= wanted_rate )
        rate_index--;
    int channels = wanted_channels, rate = wanted_rate;
    SDL_AudioSpec spec{};
    while ( try_open_device(s, channels, rate, &spec) < 0 )
    {
        av_log(nullptr, AV_LOG_WARNING, "SDL_OpenAudio (%d channels, %d Hz): %s\n", channels, rate,
               SDL_GetError());
        // All smaller channel choices are tried at one rate before the rate is lowered; the
        // channel count then starts again from the wanted one.
        channels = kNextChannelCount[FFMIN(7, channels)];
        if ( !channels )
        {
            rate = kFallbackRates[rate_index--];
            channels = wanted_channels;
            if ( !rate )
            {
                av_log(nullptr, AV_LOG_ERROR, "No more combinations to try, audio open failed\n");
                return -1;
            }
        }
        // The layout has to follow the count being tried, since it is handed to the caller as the
        // device's layout.
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, channels);
    }
    if ( spec.format != AUDIO_S16SYS )
    {
        av_log(nullptr, AV_LOG_ERROR, "SDL advised audio format %d is not supported!\n",
               spec.format);
        return -1;
    }
    // The device opened with a count of its own choosing, so the layout is rebuilt for it, and
    // refused if that count has no native layout.
    if ( spec.channels != channels )
    {
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, spec.channels);
        if ( layout.order != AV_CHANNEL_ORDER_NATIVE )
        {
            av_log(nullptr, AV_LOG_ERROR, "SDL advised channel count %d is not supported!\n",
                   spec.channels);
            return -1;
        }
    }
    out->format = AV_SAMPLE_FMT_S16;
    out->rate = spec.freq;
    av_channel_layout_uninit(&out->layout);
    // Ownership of the layout moves to out with this plain copy, which is why it is not released
    // here.
    out->layout = layout;
    out->bytes_per_frame =
        av_samples_get_buffer_size(nullptr, layout.nb_channels, 1, out->format, 1);
    out->bytes_per_second =
        av_samples_get_buffer_size(nullptr, layout.nb_channels, out->rate, out->format, 1);
    if ( out->bytes_per_frame <= 0 || out->bytes_per_second <= 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
        return -1;
    }
    return static_cast<int>(spec.size);
}

// Fills exactly len bytes, crossing as many blocks as that takes; a block not used up is continued
// in the next call.
void audio_output_callback(void* opaque, Uint8* stream, int len)
{
    PlayerState* s = static_cast<PlayerState*>(opaque);
    int64_t callback_time = av_gettime_relative();
    g_display.audio_callback_time = callback_time;
    bool played_silence = false;
    while ( len > 0 )
    {
        if ( s->out_index >= static_cast<int>(s->out_size) )
        {
            int size = decode_audio_buffer(s, callback_time);
            if ( size < 0 )
            {
                played_silence = true;
                s->out_data = nullptr;
                int frame_bytes = FFMAX(s->device_params.bytes_per_frame, 1);
                // A short block of silence, rounded down to whole frames so the channels stay
                // aligned: with 12-byte frames, 512 becomes 504. The null out_data marks it as
                // silence.
                s->out_size = 512 / frame_bytes * frame_bytes;
            }
            else
            {
                if ( s->show_mode != SHOW_MODE_VIDEO )
                    feed_sample_ring(s, s->out_data, size);
                s->out_size = size;
            }
            s->out_index = 0;
        }
        int n = FFMIN(static_cast<int>(s->out_size) - s->out_index, len);
        int volume = s->volume;
        if ( !s->muted && s->out_data && volume == SDL_MIX_MAXVOLUME )
        {
            memcpy(stream, s->out_data + s->out_index, n);
        }
        else
        {
            // SDL_MixAudioFormat adds to what is already in the stream, so it must be zeroed
            // first. For mute and silence the zeros are the result.
            memset(stream, 0, n);
            if ( !s->muted && s->out_data )
                SDL_MixAudioFormat(stream, s->out_data + s->out_index, AUDIO_S16SYS, n, volume);
        }
        len -= n;
        stream += n;
        s->out_index += n;
    }
    s->out_pending_bytes = static_cast<int>(s->out_size) - s->out_index;
    // Once the sound is over the last audio end stays where it was: setting the clock from it
    // would stop the clock, and pictures that follow it would wait for ever. The audio clock
    // follows the external one instead, through pauses too.
    if ( s->audio_played_out_serial == s->audio_end_serial )
    {
        clock_set(&s->audio_clock, clock_time(&s->external_clock), s->audio_end_serial);
    }
    else if ( !std::isnan(s->audio_end_pts) )
    {
        // The last block ends at audio_end_pts, but two device buffers and the rest of the block
        // are taken as still to be heard. With 8192-byte buffers, 4096 pending bytes and 192000
        // bytes per second, that is about 0.107 s earlier. The callback's start time is used so
        // that time spent decoding does not shift the clock.
        clock_set_at(&s->audio_clock,
                     s->audio_end_pts -
                         static_cast<double>(2 * s->device_buffer_bytes + s->out_pending_bytes) /
                             s->device_params.bytes_per_second,
                     s->audio_end_serial, callback_time / 1000000.0);
        resync_clock_to(&s->external_clock, &s->audio_clock);
        // Silence in this very call shows that the last real samples have already been handed to
        // the device.
        if ( played_silence && sound_is_over(s) )
            hand_over_to_external_clock(s);
    }
}

// Steps in decibels, so that each step sounds about equal: from 64 (-6.02 dB) one step up gives 70
// and one down gives 59. Volume 0 has no logarithm and counts as -1000 dB.
int next_volume_step(int volume, int sign)
{
    double level =
        volume ? 20 * std::log10(volume / static_cast<double>(SDL_MIX_MAXVOLUME)) : -1000.0;
    int next = static_cast<int>(
        std::nearbyint(SDL_MIX_MAXVOLUME * std::pow(10.0, (level + sign * 0.75) / 20)));
    // At low volumes 0.75 dB can round back to the same number, as from 1 up; moving by one keeps
    // the key from having no effect.
    if ( next == volume )
        next = volume + sign;
    return av_clip(next, 0, SDL_MIX_MAXVOLUME);
}

void start_audio_device(PlayerState* s)
{
    // The hold goes from 1 (requested) to 2 (device held). Any other value means that no hold is
    // wanted, or that it was already lifted, and the device plays at once.
    int wanted = 1;
    if ( s->audio_start_hold.compare_exchange_strong(wanted, 2) )
        s->audio_held_since = wall_time();
    else
        SDL_PauseAudioDevice(g_display.audio_device, 0);
}

void release_held_audio(PlayerState* s, double only_after)
{
    // A timed release acts only on a device actually held for long enough; a hold merely requested
    // stays in force.
    if ( only_after > 0 &&
         (s->audio_start_hold != 2 || wall_time() - s->audio_held_since < only_after) )
        return;
    // The exchange lets just one of several callers unpause the device. If it was not held yet,
    // clearing the flag cancels the request, so start_audio_device will play immediately.
    int held = 2;
    if ( s->audio_start_hold.compare_exchange_strong(held, 0) )
        SDL_PauseAudioDevice(g_display.audio_device, 0);
    else
        s->audio_start_hold = 0;
}

void step_volume(PlayerState* s, int sign)
{
    s->volume = next_volume_step(s->volume, sign);
}

} // namespace reeler
