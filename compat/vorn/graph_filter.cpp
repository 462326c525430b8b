/*
 * Applies libavfilter graphs to frames in place and makes the filters and the speed link that
 * services ask for by id. For each frame, a filter turns its current properties into a graph
 * description, has the graph built if that text changed, then pushes the picture or sound through
 * and copies the result back. An empty description skips the graph, and a failed build is logged
 * and leaves that part of the frame as it was. A separate check words the reason why a property
 * value is refused.
 */
#include "graph_filter.hpp"

#include "av_handles.hpp"
#include "numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace vorn {

namespace {

struct GraphFreer
{
    // avfilter_graph_free wants the address of a pointer so that it can null it; here that is the
    // local copy, which is enough because unique_ptr drops its own.
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

std::string number(double value)
{
    // The classic locale keeps the decimal point a point. A decimal comma would be read as the
    // separator between two filters in a description.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// One chain "source -> description -> sink" for pictures or for sound, rebuilt whenever the
// description changes.
class Graph
{
public:
    // Makes the graph ready for the description and returns false when libavfilter rejects it. An
    // unchanged description keeps the existing graph, and with it any state its filters carry from
    // one frame to the next.
    bool build(const std::string& description, bool video, const Format& format)
    {
        if ( graph && description == built )
            return true;
        graph.reset(avfilter_graph_alloc());
        built = description;
        // The old graph owned these contexts and has just freed them.
        source = sink = nullptr;
        std::string args;
        // The time base decides what run_video and run_audio pass as pts: one tick is a frame for
        // pictures and a sample for sound. At 25 fps it is 1/25, so frame 50 stands at two
        // seconds.
        if ( video )
            args =
                "video_size=" + std::to_string(format.width) + "x" + std::to_string(format.height) +
                ":pix_fmt=" + std::to_string(AV_PIX_FMT_YUV420P) +
                ":time_base=" + std::to_string(format.fps_den) + "/" +
                std::to_string(format.fps_num) + ":pixel_aspect=" + std::to_string(format.sar_num) +
                "/" + std::to_string(format.sar_den);
        else
            args = "sample_rate=" + std::to_string(kSampleRate) +
                   ":sample_fmt=flt:channel_layout=stereo:time_base=1/" +
                   std::to_string(kSampleRate);
        const AVFilter* in = avfilter_get_by_name(video ? "buffer" : "abuffer");
        const AVFilter* out = avfilter_get_by_name(video ? "buffersink" : "abuffersink");
        if ( avfilter_graph_create_filter(&source, in, "in", args.c_str(), nullptr, graph.get()) <
                 0 ||
             avfilter_graph_create_filter(&sink, out, "out", nullptr, nullptr, graph.get()) < 0 )
            return fail();
        // Pinning the sink's format makes libavfilter convert whatever the description produces,
        // so the copies back can count on 4:2:0 planes or interleaved stereo float at 48 kHz. Each
        // list ends with the terminator named in its call.
        if ( video )
        {
            enum AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
            av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
        }
        else
        {
            enum AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
            av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE,
                                AV_OPT_SEARCH_CHILDREN);
            av_opt_set(sink, "ch_layouts", "stereo", AV_OPT_SEARCH_CHILDREN);
            int rates[] = {kSampleRate, -1};
            av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN);
        }
        // The names are seen from the description's side: its input is fed by the open output of
        // the source, and its output goes to the open input of the sink. The labels need av_strdup
        // because avfilter_inout_free frees them.
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        int code =
            avfilter_graph_parse_ptr(graph.get(), description.c_str(), &inputs, &outputs, nullptr);
        // Parsing may leave unconnected ends in either list, so both are freed whether it
        // succeeded or not.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if ( code < 0 || avfilter_graph_config(graph.get(), nullptr) < 0 )
            return fail();
        return true;
    }

    // Replaces the picture with the filtered one. If a step fails, or the graph yields no picture
    // or one of another size, the frame keeps the picture it had. Needs a successful build first.
    void run_video(Frame& frame, int position)
    {
        AvFramePtr in(av_frame_alloc());
        in->width = frame.width;
        in->height = frame.height;
        in->format = AV_PIX_FMT_YUV420P;
        in->pts = position;
        if ( av_frame_get_buffer(in.get(), 0) < 0 )
            return;
        copy_planes(frame, in.get());
        if ( av_buffersrc_add_frame(source, in.get()) < 0 )
            return;
        AvFramePtr out(av_frame_alloc());
        if ( av_buffersink_get_frame(sink, out.get()) < 0 || out->width != frame.width ||
             out->height != frame.height )
            return;
        copy_planes(out.get(), frame);
    }

    // Replaces the samples with filtered ones; first_sample is the frame's start counted in
    // samples per channel.
    void run_audio(Frame& frame, int64_t first_sample)
    {
        if ( frame.samples <= 0 )
            return;
        AvFramePtr in(av_frame_alloc());
        in->nb_samples = frame.samples;
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = kSampleRate;
        av_channel_layout_default(&in->ch_layout, kChannels);
        in->pts = first_sample;
        if ( av_frame_get_buffer(in.get(), 0) < 0 )
            return;
        // The buffer was sized from frame.samples, so audio must hold exactly samples * kChannels
        // values, as make_frame arranges.
        std::memcpy(in->data[0], frame.audio.data(), frame.audio.size() * sizeof(float));
        if ( av_buffersrc_add_frame(source, in.get()) < 0 )
            return;
        AvFramePtr out(av_frame_alloc());
        size_t offset = 0;
        // The graph may hand the sound back in several blocks, and offset counts floats across
        // both channels. For 1920 samples (3840 floats), a first block of 1024 fills 2048 floats
        // and a second fills the remaining 1792. Samples the graph does not deliver keep their
        // unfiltered values.
        while ( offset < frame.audio.size() && av_buffersink_get_frame(sink, out.get()) >= 0 )
        {
            size_t n = std::min(frame.audio.size() - offset, size_t(out->nb_samples) * kChannels);
            std::memcpy(frame.audio.data() + offset, out->data[0], n * sizeof(float));
            offset += n;
            av_frame_unref(out.get());
        }
    }

private:
    // Drops a half-built graph, so the next build tries again even with the same description. The
    // source and sink pointers must not be used after this; process runs a graph only when build
    // returned true.
    bool fail()
    {
        graph.reset();
        built.clear();
        return false;
    }
    std::unique_ptr<AVFilterGraph, GraphFreer> graph;
    std::string built;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};

// A filter whose picture and sound descriptions come from its current properties; an empty
// description leaves that part of the frame alone.
class GraphFilter : public Filter
{
public:
    using Describe = std::function<std::string(const GraphFilter&)>;
    GraphFilter(const Format& format, Describe v, Describe a)
        : Filter(format), video_description(std::move(v)), audio_description(std::move(a))
    {}

    FramePtr process(FramePtr frame, int position) override
    {
        // The graphs and the last warning are kept between calls, so calls on the same filter take
        // turns.
        std::lock_guard lock(run_mutex);
        std::string v = video_description ? video_description(*this) : std::string();
        if ( !v.empty() )
        {
            // The graph is described with the frame's own size, which can differ from the
            // profile's: a width of 853 gives frames of 852.
            Format f = format;
            f.width = frame->width;
            f.height = frame->height;
            if ( video.build(v, true, f) )
                video.run_video(*frame, position);
            else
                warn(v);
        }
        std::string a = audio_description ? audio_description(*this) : std::string();
        if ( !a.empty() )
        {
            if ( audio.build(a, false, format) )
                audio.run_audio(*frame,
                                int64_t(position) * kSampleRate * format.fps_den / format.fps_num);
            else
                warn(a);
        }
        return frame;
    }

private:
    // A description that cannot be built is tried again on each frame, so the message is logged
    // only when the text differs from the last one reported.
    void warn(const std::string& description)
    {
        if ( warned != description )
            vorn_log(VORN_LOG_ERROR, "filter %s: the filter graph \"%s\" cannot be built\n",
                     get("vorn_service").c_str(), description.c_str());
        warned = description;
    }
    Describe video_description, audio_description;
    Graph video, audio;
    std::mutex run_mutex;
    std::string warned;
};

// Frames pass through unchanged: the link only carries its "speed" property and reports itself as
// a link, and no change of pace happens here.
class SpeedLink : public Filter
{
public:
    using Filter::Filter;
    vorn_service_type kind() const override { return vorn_service_link_type; }
    FramePtr process(FramePtr frame, int) override { return frame; }
};

// Cuts the borders off and scales the rest back to full size, since run_video discards a picture
// whose size has changed. With 20 pixels off the left and right of 720x576 the result is
// "crop=680:576:20:0,scale=720:576". Negative borders count as 0, and with no borders the empty
// text skips the graph.
std::string crop_description(const GraphFilter& f)
{
    int left = std::max(0, f.get_int("left")), right = std::max(0, f.get_int("right"));
    int top = std::max(0, f.get_int("top")), bottom = std::max(0, f.get_int("bottom"));
    if ( left + right + top + bottom == 0 )
        return {};
    int w = std::max(2, f.format.width - left - right),
        h = std::max(2, f.format.height - top - bottom);
    return "crop=" + std::to_string(w) + ":" + std::to_string(h) + ":" + std::to_string(left) +
           ":" + std::to_string(top) + ",scale=" + std::to_string(f.format.width) + ":" +
           std::to_string(f.format.height);
}

} // namespace

// Returns a new filter that the caller takes over, or null for an id not handled here. A non-empty
// arg sets the main property of volume or brightness; the crop filters ignore it.
vorn_filter make_graph_filter(const Format& format, const std::string& id, const std::string& arg)
{
    GraphFilter* filter = nullptr;
    if ( id == "volume" )
    {
        filter = new GraphFilter(format, nullptr, [](const GraphFilter& f) {
            // A level in dB wins over a plain gain: 20 dB is a factor of 10, and -6 dB about 0.5.
            // A factor of exactly 1 needs no graph.
            double gain = f.has("level") ? std::pow(10.0, f.get_double("level") / 20)
                                         : f.get_double("gain", 1);
            return gain == 1 ? std::string() : "volume=volume=" + number(gain);
        });
        if ( !arg.empty() )
            filter->set("gain", arg);
    }
    else if ( id == "brightness" )
    {
        filter = new GraphFilter(
            format,
            [](const GraphFilter& f) {
                // Level 1 is neutral and eq takes an offset around 0, so 1.5 becomes 0.5, while 0
                // gives -1 and 3 is held at 1.
                double level = f.get_double("level", 1);
                return level == 1 ? std::string()
                                  : "eq=brightness=" + number(std::clamp(level - 1, -1.0, 1.0));
            },
            nullptr);
        if ( !arg.empty() )
            filter->set("level", arg);
    }
    else if ( id == "crop" || id == "qtcrop" )
    {
        filter = new GraphFilter(format, crop_description, nullptr);
    }
    else
    {
        return nullptr;
    }
    filter->set("vorn_service", id);
    return filter;
}

// Returns the reason for the first unacceptable value, or an empty string when there is none. Only
// properties that are set are checked. A gain of "abc" gives "gain=abc of volume: it must be a
// gain factor from 0 to 1000000".
std::string settings_refusal(vorn_filter filter)
{
    struct Setting
    {
        const char* service;
        const char* name;
        double least, most;
        bool whole;
        const char* what;
    };
    static const std::string side = std::to_string(kMaxFrameSide);
    static const Setting settings[] = {
        {"volume", "gain", 0, 1e6, false, "a gain factor from 0 to 1000000"},
        {"volume", "level", -1000, 1000, false, "a level in dB from -1000 to 1000"},
        {"brightness", "level", -1e6, 1e6, false, "a number"},
        {"speed", "speed", 0.01, 1000, false, "a speed factor from 0.01 to 1000 (forward only)"},
    };
    const std::string id = filter->get("vorn_service");
    auto refusal = [&](const char* name, const std::string& what) {
        return std::string(name) + "=" + filter->get(name) + " of " + id + ": it must be " + what;
    };
    // Only whether the text can be read as a switch matters here; the parsed state is dropped.
    if ( bool on = false; filter->has("disable") && !switch_value(filter->get("disable"), on) )
        return refusal("disable", "1 or 0 (yes or no, true or false, on or off)");
    double value = 0;
    for ( const Setting& s : settings )
        if ( id == s.service && filter->has(s.name) &&
             !number_within(filter->get(s.name), s.least, s.most, value) )
            return refusal(s.name, s.what);
    if ( id == "crop" || id == "qtcrop" )
        for ( const char* name : {"left", "right", "top", "bottom"} )
            if ( int64_t pixels = 0;
                 filter->has(name) &&
                 !whole_number_within(filter->get(name), 0, kMaxFrameSide, pixels) )
                return refusal(name, "a whole number of pixels from 0 to " + side);
    return {};
}

vorn_filter make_link(const Format& format, const std::string& id, const std::string& arg)
{
    if ( id != "speed" )
        return nullptr;
    auto* link = new SpeedLink(format);
    link->set("vorn_service", id);
    // Without an argument the factor is 1, which is normal speed.
    link->set("speed", arg.empty() ? "1" : arg);
    return link;
}

} // namespace vorn
