// Producers that make pictures themselves (colour, blank) and the ones that arrange other
// producers: playlists of cuts with mixes, multitracks of playlists, and chains of links.
#pragma once

#include "service.hpp"

#include <cstdint>
#include <limits>
#include <memory>

namespace vorn {

class ColourProducer : public Producer
{
public:
    ColourProducer(const Format& format, const std::string& colour);
    int native_length() override { return get_int("length", kUnboundedLength); }
    FramePtr render(int position) override;
    // Parses "red", "#rrggbb", "#aarrggbb" or "0xrrggbbaa"; false when unknown.
    static bool parse_colour(const std::string& text, uint8_t rgb[3]);
};

class BlankProducer : public Producer
{
public:
    BlankProducer(const Format& format, int frames);
    int native_length() override { return get_int("length", 1); }
    FramePtr render(int position) override;
};

// Mixes two frames over a mix's length: the "mix" audio cross-fade and the "dissolve" or
// "luma" picture dissolve.
struct MixKind
{
    bool video = true;
    bool audio = true;
};

// The most frames a track may last: positions are frame numbers of type int.
constexpr int64_t kMaxTrackLength = std::numeric_limits<int>::max();

class Playlist : public Producer
{
public:
    explicit Playlist(const Format& format);
    ~Playlist() override;
    int native_length() override;
    // The sum of the cuts' lengths, which may exceed what a frame number holds.
    int64_t total_length() const;
    FramePtr render(int position) override;

    // Adds a cut of a producer between its in and out points (inclusive).
    void append(vorn_producer producer, int in, int out);
    void append_blank(int frames);
    int count() const;
    bool remove_last();
    bool swap_last();
    bool repeat_last(int times);
    bool split_last(int relative_frame);
    bool join_last(int clips);
    // Mixes the last two cuts over `length` frames; false when there are fewer than two.
    bool mix_last(int length);
    bool set_last_mix_kind(const std::string& transition);
    // A filter on the last cut.
    bool attach_to_last(vorn_filter filter);
    vorn_producer last_producer() const;
    // Start frame of clip `index`; clamps to the last clip's start.
    int clip_start(int index);
    int clip_at(int position);

private:
    struct Cut;
    std::vector<std::shared_ptr<Cut>> cuts;
    void changed();
};

class Multitrack : public Producer
{
public:
    explicit Multitrack(const Format& format);
    ~Multitrack() override;
    int native_length() override;
    FramePtr render(int position) override;
    Playlist* add_track(bool hide_video, bool hide_audio);
    Playlist* track(int index) const;
    int track_count() const { return int(tracks.size()); }
    // A cross-fade from track a to track b between two frames (inclusive).
    void add_transition(int a_track, int b_track, int in, int out, MixKind kind);

private:
    struct Track
    {
        vorn_producer playlist;
        bool hide_video;
        bool hide_audio;
    };
    struct Transition
    {
        int a, b, in, out;
        MixKind kind;
    };
    std::vector<Track> tracks;
    std::vector<Transition> transitions;
};

// A producer seen through links; the "speed" link plays it faster (forward speeds only).
class Chain : public Producer
{
public:
    Chain(const Format& format, vorn_producer source);
    ~Chain() override;
    int native_length() override;
    FramePtr render(int position) override;
    bool media_format(Format& out) override;
    void add_link(vorn_filter link);
    vorn_producer source_producer() const { return source; }

private:
    double total_speed();
    vorn_producer source;
    std::vector<vorn_filter> links;
};

} // namespace vorn
