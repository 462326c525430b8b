/*
 * Builds, colours, scales and mixes the pictures and sound that services pass along. make_frame
 * sets the layout the rest relies on: even sides, chroma planes of half the width and height, and
 * interleaved samples. Mixing and adding write into the first argument, while scaling and copying
 * return a new frame and leave the source untouched.
 */
#include "frame.hpp"

#include "compat/libav/libav_compat.h"

#include <algorithm>
#include <cmath>

namespace vorn {

int samples_for_frame(int position, const Format& format)
{
    // Each length is the difference of two rounded-down start positions, so rounding errors do not
    // build up. At 30000/1001 fps the starts are 0, 1601, 3203, 4804, 6406 and 8008, giving 1601,
    // 1602, 1601, 1602 and 1602 samples.
    auto start = [&](int64_t p) {
        return p * kSampleRate * format.fps_den / std::max(1, format.fps_num);
    };
    return int(start(int64_t(position) + 1) - start(position));
}

FramePtr make_frame(const Format& format, int position)
{
    auto frame = std::make_shared<Frame>();
    // Odd sides drop to the even number below, so the halved chroma planes cover the luma plane
    // exactly.
    frame->width = format.width & ~1;
    frame->height = format.height & ~1;
    frame->position = position;
    // Luma 16 with chroma 128 is limited-range black.
    for ( int i = 0; i < 3; ++i )
        frame->plane[i].assign(size_t(frame->linesize(i)) * frame->plane_height(i), i ? 128 : 16);
    frame->samples = samples_for_frame(position, format);
    frame->audio.assign(size_t(frame->samples) * kChannels, 0.0f);
    return frame;
}

void fill_colour(Frame& frame, uint8_t r, uint8_t g, uint8_t b)
{
    // Limited-range BT.601, the colour space of the default profiles.
    double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    // The factors of each chroma row sum to zero, so greys land on 128.
    double u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    double v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    std::fill(frame.plane[0].begin(), frame.plane[0].end(), uint8_t(std::lround(y)));
    std::fill(frame.plane[1].begin(), frame.plane[1].end(), uint8_t(std::lround(u)));
    std::fill(frame.plane[2].begin(), frame.plane[2].end(), uint8_t(std::lround(v)));
}

FramePtr copy_frame(const Frame& frame)
{
    return std::make_shared<Frame>(frame);
}

FramePtr scale_frame(const Frame& frame, int width, int height)
{
    width &= ~1;
    height &= ~1;
    auto out = std::make_shared<Frame>();
    out->width = width;
    out->height = height;
    out->audio = frame.audio;
    out->samples = frame.samples;
    out->position = frame.position;
    out->blank = frame.blank;
    for ( int i = 0; i < 3; ++i )
        out->plane[i].resize(size_t(out->linesize(i)) * out->plane_height(i));
    SwsContext* sws = sws_getContext(frame.width, frame.height, AV_PIX_FMT_YUV420P, width, height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if ( !sws )
        return out;
    const uint8_t* src[4] = {frame.plane[0].data(), frame.plane[1].data(), frame.plane[2].data(),
                             nullptr};
    int src_lines[4] = {frame.linesize(0), frame.linesize(1), frame.linesize(2), 0};
    uint8_t* dst[4] = {out->plane[0].data(), out->plane[1].data(), out->plane[2].data(), nullptr};
    int dst_lines[4] = {out->linesize(0), out->linesize(1), out->linesize(2), 0};
    sws_scale(sws, src, src_lines, 0, frame.height, dst, dst_lines);
    sws_freeContext(sws);
    return out;
}

void mix_frames(Frame& a, const Frame& b, double weight, bool video, bool audio)
{
    weight = std::clamp(weight, 0.0, 1.0);
    if ( video && a.width == b.width && a.height == b.height )
    {
        // In 256ths, 0 and 256 reproduce a and b exactly. Half way w is 128, and 16 mixed with 235
        // gives 32256 >> 8 = 126.
        int w = int(std::lround(weight * 256));
        for ( int i = 0; i < 3; ++i )
        {
            auto& pa = a.plane[i];
            const auto& pb = b.plane[i];
            for ( size_t k = 0; k < pa.size() && k < pb.size(); ++k )
                pa[k] = uint8_t((pa[k] * (256 - w) + pb[k] * w + 128) >> 8);
        }
        a.blank = a.blank && b.blank;
    }
    if ( audio )
        mix_samples(a.audio, b.audio, weight);
}

void mix_samples(std::vector<float>& a, const std::vector<float>& b, double weight)
{
    // Two frames can differ in length by a sample at some rates; whatever a has beyond b stays
    // unmixed.
    size_t n = std::min(a.size(), b.size());
    for ( size_t k = 0; k < n; ++k )
        a[k] = float(a[k] * (1 - weight) + b[k] * weight);
}

void add_audio(Frame& a, const Frame& b)
{
    add_samples(a.audio, b.audio);
}

void add_samples(std::vector<float>& a, const std::vector<float>& b)
{
    size_t n = std::min(a.size(), b.size());
    for ( size_t k = 0; k < n; ++k )
        a[k] = std::clamp(a[k] + b[k], -1.0f, 1.0f);
}

} // namespace vorn
