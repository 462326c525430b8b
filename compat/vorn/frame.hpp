// Frames as services pass them along: 4:2:0 planes at the profile's size and the audio of
// the frame's time span as 48 kHz interleaved stereo float.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

struct Format
{
    int width = 720;
    int height = 576;
    int fps_num = 25;
    int fps_den = 1;
    int sar_num = 16;
    int sar_den = 15;
    int colorspace = 601;
    double fps() const { return fps_den ? double(fps_num) / fps_den : 25.0; }
};

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> plane[3];
    std::vector<float> audio;
    int samples = 0;
    int position = 0;
    // Blank frames let the tracks below show through in a multitrack.
    bool blank = false;

    int linesize(int index) const { return index == 0 ? width : width / 2; }
    int plane_height(int index) const { return index == 0 ? height : height / 2; }
};
using FramePtr = std::shared_ptr<Frame>;

// Audio samples that belong to frame `position`, so that frame spans add up exactly.
int samples_for_frame(int position, const Format& format);
FramePtr make_frame(const Format& format, int position);
void fill_colour(Frame& frame, uint8_t r, uint8_t g, uint8_t b);
// A copy of the frame's pictures at another size (audio copied unchanged).
FramePtr scale_frame(const Frame& frame, int width, int height);
FramePtr copy_frame(const Frame& frame);
// Mixes `b` into `a`: weight 0 keeps a, 1 gives b, for video and audio alike.
void mix_frames(Frame& a, const Frame& b, double weight, bool video, bool audio);
void add_audio(Frame& a, const Frame& b);
// The same for bare samples, as far as both reach.
void mix_samples(std::vector<float>& a, const std::vector<float>& b, double weight);
void add_samples(std::vector<float>& a, const std::vector<float>& b);

} // namespace vorn
