#include "composition.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace vorn {

bool ColourProducer::parse_colour(const std::string& text, uint8_t rgb[3])
{
    static const std::map<std::string, uint32_t> names = {
        {"black", 0x000000}, {"white", 0xffffff},  {"red", 0xff0000},    {"green", 0x00ff00},
        {"blue", 0x0000ff},  {"yellow", 0xffff00}, {"cyan", 0x00ffff},   {"magenta", 0xff00ff},
        {"grey", 0x808080},  {"gray", 0x808080},   {"orange", 0xffa500}, {"purple", 0x800080}};
    std::string lower;
    for ( char c : text )
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    uint32_t value = 0;
    if ( auto it = names.find(lower); it != names.end() )
        value = it->second;
    else
    {
        std::string hex;
        if ( !lower.empty() && lower[0] == '#' )
            hex = lower.substr(1);
        else if ( lower.rfind("0x", 0) == 0 )
            hex = lower.substr(2);
        else
            return false;
        if ( (hex.size() != 6 && hex.size() != 8) ||
             hex.find_first_not_of("0123456789abcdef") != std::string::npos )
            return false;
        uint32_t raw = uint32_t(std::stoul(hex, nullptr, 16));
        // "#aarrggbb" keeps alpha in front, "0xrrggbbaa" at the back.
        if ( hex.size() == 8 )
            raw = lower[0] == '#' ? (raw & 0xffffff) : (raw >> 8);
        value = raw;
    }
    rgb[0] = uint8_t(value >> 16);
    rgb[1] = uint8_t(value >> 8);
    rgb[2] = uint8_t(value);
    return true;
}

ColourProducer::ColourProducer(const Format& format, const std::string& colour) : Producer(format)
{
    set("resource", colour.empty() ? "black" : colour);
    set_int("length", kUnboundedLength);
}

FramePtr ColourProducer::render(int position)
{
    FramePtr frame = make_frame(format, position);
    uint8_t rgb[3] = {0, 0, 0};
    parse_colour(get("resource"), rgb);
    fill_colour(*frame, rgb[0], rgb[1], rgb[2]);
    return frame;
}

BlankProducer::BlankProducer(const Format& format, int frames) : Producer(format)
{
    set_int("length", std::max(1, frames));
}

FramePtr BlankProducer::render(int position)
{
    FramePtr frame = make_frame(format, position);
    frame->blank = true;
    return frame;
}

struct Playlist::Cut
{
    vorn_producer producer = nullptr; // none for a blank or a mix
    int in = 0;
    int out = -1;
    int repeat = 1;
    int blank_length = 0;
    std::vector<vorn_filter> filters;
    std::shared_ptr<Cut> mix_a, mix_b;
    MixKind kind;

    // Another cut of the same producer with the same filters, between two frames.
    std::shared_ptr<Cut> part(int from, int to) const
    {
        auto cut = std::make_shared<Cut>();
        vorn_properties_inc_ref(producer);
        cut->producer = producer;
        cut->in = from;
        cut->out = to;
        for ( auto* f : filters )
            vorn_properties_inc_ref(f);
        cut->filters = filters;
        return cut;
    }
    ~Cut()
    {
        vorn_producer_close(producer);
        for ( auto* f : filters )
            vorn_filter_close(f);
    }
    int single_length() const
    {
        if ( mix_a )
            return blank_length;
        if ( !producer )
            return blank_length;
        return std::max(0, out - in + 1);
    }
    // In 64 bits: a repeat count times a cut's length may not fit a frame number.
    int64_t length() const { return int64_t(single_length()) * std::max(1, repeat); }
    FramePtr frame(const Format& format, int index) const
    {
        FramePtr result;
        int single = std::max(1, single_length());
        if ( mix_a )
        {
            result = copy_frame(*mix_a->frame(format, index));
            FramePtr b = mix_b->frame(format, index);
            mix_frames(*result, *b, double(index + 1) / (single + 1), kind.video, kind.audio);
        }
        else if ( !producer )
        {
            result = make_frame(format, index);
            result->blank = true;
        }
        else
        {
            result = as_producer(producer)->native_frame(in + index % single);
        }
        for ( auto* f : filters )
            if ( Filter* filter = enabled_filter(f) )
                result = filter->process(copy_frame(*result), index);
        return result;
    }
};

Playlist::Playlist(const Format& format) : Producer(format) {}
Playlist::~Playlist() = default;

void Playlist::changed()
{
    updating = true;
    set_int("length", native_length());
    updating = false;
}

int64_t Playlist::total_length() const
{
    int64_t total = 0;
    for ( auto& cut : cuts )
        total += cut->length();
    return total;
}

int Playlist::native_length()
{
    return int(std::min<int64_t>(total_length(), kMaxTrackLength));
}

FramePtr Playlist::render(int position)
{
    int64_t start = 0;
    for ( auto& cut : cuts )
    {
        int64_t length = cut->length();
        if ( position < start + length )
        {
            FramePtr frame = cut->frame(format, int(position - start));
            if ( frame->width != format.width || frame->height != format.height )
                frame = scale_frame(*frame, format.width, format.height);
            return frame;
        }
        start += length;
    }
    FramePtr frame = make_frame(format, position);
    frame->blank = true;
    return frame;
}

void Playlist::append(vorn_producer producer, int cut_in, int cut_out)
{
    auto cut = std::make_shared<Cut>();
    vorn_properties_inc_ref(producer);
    cut->producer = producer;
    Producer* p = as_producer(producer);
    int length = p->native_length();
    cut->in = std::clamp(cut_in, 0, std::max(0, length - 1));
    cut->out = cut_out < 0 || cut_out >= length ? length - 1 : cut_out;
    cuts.push_back(cut);
    changed();
}

void Playlist::append_blank(int frames)
{
    auto cut = std::make_shared<Cut>();
    cut->blank_length = std::max(0, frames);
    cuts.push_back(cut);
    changed();
}

int Playlist::count() const
{
    return int(cuts.size());
}

bool Playlist::remove_last()
{
    if ( cuts.empty() )
        return false;
    cuts.pop_back();
    changed();
    return true;
}

bool Playlist::swap_last()
{
    if ( cuts.size() < 2 )
        return false;
    std::swap(cuts[cuts.size() - 1], cuts[cuts.size() - 2]);
    changed();
    return true;
}

bool Playlist::repeat_last(int times)
{
    if ( cuts.empty() )
        return false;
    cuts.back()->repeat = std::max(1, times);
    changed();
    return true;
}

bool Playlist::split_last(int relative)
{
    if ( cuts.empty() || !cuts.back()->producer || cuts.back()->repeat > 1 )
        return false;
    auto& last = cuts.back();
    int length = last->single_length();
    if ( relative < 0 )
        relative += length;
    if ( relative <= 0 || relative >= length )
        return false;
    auto second = last->part(last->in + relative, last->out);
    last->out = last->in + relative - 1;
    cuts.push_back(second);
    changed();
    return true;
}

bool Playlist::join_last(int clips)
{
    if ( clips < 1 || int(cuts.size()) < clips + 1 )
        return false;
    auto* joined = new Playlist(format);
    joined->cuts.assign(cuts.end() - (clips + 1), cuts.end());
    joined->changed();
    cuts.resize(cuts.size() - size_t(clips + 1));
    append(joined, 0, -1);
    vorn_producer_close(joined);
    return true;
}

bool Playlist::mix_last(int length)
{
    if ( cuts.size() < 2 || length < 1 )
        return false;
    auto a = cuts[cuts.size() - 2];
    auto b = cuts[cuts.size() - 1];
    if ( a->repeat > 1 || b->repeat > 1 || !a->producer || !b->producer )
        return false;
    length = std::min({length, a->single_length(), b->single_length()});
    if ( length < 1 )
        return false;
    auto tail = a->part(a->out - length + 1, a->out);
    auto head = b->part(b->in, b->in + length - 1);
    auto mix = std::make_shared<Cut>();
    mix->mix_a = tail;
    mix->mix_b = head;
    mix->blank_length = length;
    a->out -= length;
    b->in += length;
    cuts.pop_back();
    if ( a->single_length() == 0 )
        cuts.pop_back();
    cuts.push_back(mix);
    if ( b->single_length() > 0 )
        cuts.push_back(b);
    changed();
    return true;
}

bool Playlist::set_last_mix_kind(const std::string& transition)
{
    for ( auto it = cuts.rbegin(); it != cuts.rend(); ++it )
    {
        if ( !(*it)->mix_a )
            continue;
        if ( transition == "mix" )
            (*it)->kind.audio = true;
        else if ( transition == "luma" || transition == "dissolve" )
            (*it)->kind.video = true;
        else
            return false;
        return true;
    }
    return false;
}

bool Playlist::attach_to_last(vorn_filter filter)
{
    if ( cuts.empty() || !filter )
        return false;
    vorn_properties_inc_ref(filter);
    cuts.back()->filters.push_back(filter);
    return true;
}

vorn_producer Playlist::last_producer() const
{
    return cuts.empty() ? nullptr : cuts.back()->producer;
}

int Playlist::clip_start(int index)
{
    int64_t start = 0;
    for ( int i = 0; i < int(cuts.size()) && i < index; ++i )
        start += cuts[size_t(i)]->length();
    return int(std::min<int64_t>(start, kMaxTrackLength));
}

int Playlist::clip_at(int position)
{
    int64_t start = 0;
    for ( int i = 0; i < int(cuts.size()); ++i )
    {
        start += cuts[size_t(i)]->length();
        if ( position < start )
            return i;
    }
    return std::max(0, int(cuts.size()) - 1);
}

Multitrack::Multitrack(const Format& format) : Producer(format) {}

Multitrack::~Multitrack()
{
    for ( auto& track : tracks )
        vorn_producer_close(track.playlist);
}

Playlist* Multitrack::add_track(bool hide_video, bool hide_audio)
{
    auto* playlist = new Playlist(format);
    tracks.push_back({playlist, hide_video, hide_audio});
    return playlist;
}

Playlist* Multitrack::track(int index) const
{
    if ( index < 0 || index >= int(tracks.size()) )
        return nullptr;
    return static_cast<Playlist*>(tracks[size_t(index)].playlist);
}

int Multitrack::native_length()
{
    int length = 0;
    for ( auto& track : tracks )
        length = std::max(length, as_producer(track.playlist)->native_length());
    return length;
}

void Multitrack::add_transition(int a, int b, int t_in, int t_out, MixKind kind)
{
    transitions.push_back({a, b, t_in, t_out, kind});
}

namespace {

// What a running transition fades from: the picture shown up to its a_track and a_track's
// own sound (silence when it has none or hands it to another transition).
FramePtr transition_start(const Frame& shown, const std::vector<float>& sound, bool with_sound)
{
    auto start = std::make_shared<Frame>();
    start->width = shown.width;
    start->height = shown.height;
    for ( int i = 0; i < 3; ++i )
        start->plane[i] = shown.plane[i];
    start->blank = shown.blank;
    start->audio.assign(shown.audio.size(), 0.0f);
    if ( with_sound )
        start->audio = sound;
    return start;
}

// One track's part of a frame: its frame (none past its end) and its sound, if it sounds.
struct TrackPart
{
    FramePtr frame;
    std::vector<float> sound;
    bool sounds = false;
};

// A transition running at a position, with what it fades from once its a_track is reached.
struct Running
{
    int a, b;
    double weight;
    MixKind kind;
    FramePtr start;
};

// Fades the transitions running into a track into its part. Pictures fade one after another
// in the order the transitions were given, each from its start into what the ones before it
// left. Sound fades side by side: each a_track's sound fades out by its own transition while
// the track's own sound comes in by all of them, and a track without sound here (blank, hidden
// or silent) is faded into as silence. Past the track's end there is nothing to fade into: the
// a_tracks' sound passes on as it is.
void fade_into(std::vector<Running>& running, int track, TrackPart& part, bool hide_video)
{
    double own = 1;
    std::vector<float> handed;
    bool sound_faded = false;
    for ( Running& r : running )
    {
        if ( r.b != track )
            continue;
        if ( r.kind.video && !hide_video && part.frame )
        {
            mix_frames(*r.start, *part.frame, r.weight, true, false);
            for ( int i = 0; i < 3; ++i )
                part.frame->plane[i] = std::move(r.start->plane[i]);
            part.frame->blank = r.start->blank;
        }
        if ( !r.kind.audio )
            continue;
        const double weight = part.frame ? r.weight : 0;
        handed.resize(r.start->audio.size(), 0.0f);
        for ( size_t k = 0; k < handed.size(); ++k )
            handed[k] += float(r.start->audio[k] * (1 - weight));
        own *= weight;
        sound_faded = true;
    }
    if ( !sound_faded )
        return;
    if ( part.sounds )
        for ( size_t k = 0; k < handed.size() && k < part.sound.size(); ++k )
            handed[k] += float(part.sound[k] * own);
    part.sound = std::move(handed);
    part.sounds = true;
}

} // namespace

// The upper track shows wherever it is not blank and the sound of all tracks adds up. A
// transition fades from its a_track to its b_track: from the picture shown up to a_track,
// the tracks between the two taking no part, and from a_track's sound, which it then
// replaces. A picture transition leaves the sound alone, a sound transition the picture.
FramePtr Multitrack::render(int position)
{
    FramePtr result = make_frame(format, position);
    result->blank = true;
    bool have_audio = false;
    std::vector<Running> running;
    for ( auto& t : transitions )
        if ( position >= t.in && position <= t.out )
            running.push_back(
                {t.a, t.b, double(position - t.in + 1) / (t.out - t.in + 2), t.kind, nullptr});
    for ( size_t t = 0; t < tracks.size(); ++t )
    {
        auto& track = tracks[t];
        auto* playlist = static_cast<Playlist*>(track.playlist);
        // Frames are made afresh for each render, so their planes and samples can be taken.
        TrackPart part;
        if ( position < playlist->native_length() )
            part.frame = playlist->native_frame(position);
        part.sounds = part.frame && !track.hide_audio && !part.frame->blank;
        if ( part.sounds )
            part.sound = std::move(part.frame->audio);
        fade_into(running, int(t), part, track.hide_video);
        if ( part.frame && !track.hide_video && !part.frame->blank )
        {
            for ( int i = 0; i < 3; ++i )
                result->plane[i] = std::move(part.frame->plane[i]);
            result->blank = false;
        }
        // The track's sound goes into the first sound transition out of it, so that two
        // running at once do not play it twice.
        bool held = false;
        for ( Running& r : running )
            if ( r.a == int(t) )
            {
                r.start =
                    transition_start(*result, part.sound, part.sounds && r.kind.audio && !held);
                held = held || r.kind.audio;
            }
        if ( part.sounds && !held )
        {
            if ( have_audio )
                add_samples(result->audio, part.sound);
            else
                result->audio = std::move(part.sound);
            have_audio = true;
        }
    }
    return result;
}

Chain::Chain(const Format& format, vorn_producer s) : Producer(format), source(s)
{
    vorn_properties_inc_ref(source);
    set("resource", source->get("resource"));
}

Chain::~Chain()
{
    vorn_producer_close(source);
    for ( auto* link : links )
        vorn_filter_close(link);
}

void Chain::add_link(vorn_filter link)
{
    vorn_properties_inc_ref(link);
    links.push_back(link);
}

double Chain::total_speed()
{
    double speed = 1;
    for ( auto* link : links )
        if ( link->get("vorn_service") == "speed" )
            speed *= std::max(0.01, link->get_double("speed", 1));
    return speed;
}

int Chain::native_length()
{
    const double frames = as_producer(source)->native_length() / total_speed();
    return int(std::clamp<double>(frames, 1, kMaxTrackLength));
}

bool Chain::media_format(Format& out)
{
    return as_producer(source)->media_format(out);
}

FramePtr Chain::render(int position)
{
    Producer* p = as_producer(source);
    int source_position = int(std::floor(position * total_speed()));
    FramePtr frame = copy_frame(*p->frame_at(source_position));
    for ( auto* link : links )
        if ( Filter* filter = as_filter(link) )
            frame = filter->process(std::move(frame), position);
    frame->samples = samples_for_frame(position, format);
    frame->audio.resize(size_t(frame->samples) * kChannels, 0.0f);
    return frame;
}

} // namespace vorn
