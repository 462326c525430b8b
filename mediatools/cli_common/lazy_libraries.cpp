// The device, filter, scaling and post-processing libraries, loaded on their first use. With
// their dependencies they are some eighty shared objects whose loading and initialisers take
// about as long as the rest of a probe, and a probe of a plain file needs none of them (the
// scaler and the post-processor only for their versions, their options and listings); nor
// does a stream copy between plain files, which builds no filtergraph. The prober program defines
// every function it uses from them here, each forwarding to the library loaded at that
// moment, so the program itself does not depend on them (it links with --as-needed).
// The definitions stay inside the program: they are hidden from the libraries it loads.
extern "C" {
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libpostproc/postprocess.h>
#include <libswscale/swscale.h>
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Opens a shared library by its soname and ends the program with status 1 when that fails, so
// callers never see a null handle. Nothing here closes a handle again: the function pointers taken
// from it are kept in statics and have to stay valid until the process ends.
void* load(const char* soname)
{
    // With RTLD_LAZY, function references inside the library are bound when they are first called,
    // which keeps the load itself short.
    void* handle = dlopen(soname, RTLD_LAZY);
    if ( !handle )
    {
        // dlerror() describes the most recent failure of the dl functions, so it is read here
        // before another of them is called.
        std::fprintf(stderr, "Cannot load %s: %s\n", soname, dlerror());
        std::exit(1);
    }
    return handle;
}

// The handle is a function-local static: the first call loads the library, later calls return the
// same handle, and C++ makes concurrent first calls wait for one initialisation.
void* device_library()
{
    // The soname carries the major version of the headers this program was compiled with.
    // AV_STRINGIFY expands the macro before quoting it, and the adjacent literals join: a major of
    // 7 would give "libavdevice.so.7". Loading another major could pair these prototypes with an
    // incompatible binary interface.
    static void* handle = load("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR));
    return handle;
}

// Holds the filter library for the graph, buffer source and buffer sink functions below. The first
// forward that needs it pays for the load.
void* filter_library()
{
    static void* handle = load("libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR));
    return handle;
}

// Only version, configuration, class and pixel format support queries are forwarded to the scaler;
// no scaling call passes through here.
void* scaler_library()
{
    static void* handle = load("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR));
    return handle;
}

// Reached only from the two postproc forwards at the end, so the library is loaded when its
// version or configuration is asked for.
void* postproc_library()
{
    static void* handle = load("libpostproc.so." AV_STRINGIFY(LIBPOSTPROC_VERSION_MAJOR));
    return handle;
}

// Looks a function up by name and returns it as the pointer type the caller names. The name is a
// plain string, so a missing function shows up on its first call at run time and not at link time;
// the program then ends, and callers need no null check.
template <typename Function>
Function resolve(void* library, const char* name)
{
    // The search covers the given library and its dependencies. The program's own function of the
    // same name is hidden and is not found here, so a forward can't resolve to itself and recurse.
    void* symbol = dlsym(library, name);
    if ( !symbol )
    {
        std::fprintf(stderr, "Cannot find %s: %s\n", name, dlerror());
        std::exit(1);
    }
    // dlsym returns an object pointer; POSIX guarantees that it can be converted to a function
    // pointer.
    return reinterpret_cast<Function>(symbol);
}

} // namespace

// Defines one forwarding function. Parameters and arguments come in parentheses, so their commas
// don't split the macro's arguments: (const char* name), (name) becomes a function taking name and
// returning real(name). The static resolves the symbol on the first call only. decltype(&name)
// takes its type from the library's header, and the definition also gets its C linkage from that
// declaration, so the parameter types must repeat the header exactly; a different list would be a
// separate C++ overload and make &name ambiguous. Returning a void call is allowed, so void
// functions need no second macro.
#define KV_FORWARD(library, result, name, parameters, arguments)                                   \
    __attribute__((visibility("hidden"))) result name parameters                                   \
    {                                                                                              \
        static const auto real = resolve<decltype(&name)>(library(), #name);                       \
        return real arguments;                                                                     \
    }

// When program code starts to use another function of these four libraries, it needs an entry here
// with the library that exports it. Without one, the linker binds the call to the shared library,
// which then becomes a start-up dependency again.
KV_FORWARD(device_library, void, avdevice_register_all, (void), ())
KV_FORWARD(device_library, unsigned, avdevice_version, (void), ())
KV_FORWARD(device_library, const char*, avdevice_configuration, (void), ())
KV_FORWARD(device_library, const AVInputFormat*, av_input_audio_device_next,
           (const AVInputFormat* d), (d))
KV_FORWARD(device_library, const AVInputFormat*, av_input_video_device_next,
           (const AVInputFormat* d), (d))
KV_FORWARD(device_library, const AVOutputFormat*, av_output_audio_device_next,
           (const AVOutputFormat* d), (d))
KV_FORWARD(device_library, const AVOutputFormat*, av_output_video_device_next,
           (const AVOutputFormat* d), (d))
KV_FORWARD(device_library, void, avdevice_free_list_devices, (AVDeviceInfoList * *list), (list))
KV_FORWARD(device_library, int, avdevice_list_input_sources,
           (const AVInputFormat* device, const char* name, AVDictionary* options,
            AVDeviceInfoList** list),
           (device, name, options, list))
KV_FORWARD(device_library, int, avdevice_list_output_sinks,
           (const AVOutputFormat* device, const char* name, AVDictionary* options,
            AVDeviceInfoList** list),
           (device, name, options, list))

KV_FORWARD(filter_library, unsigned, avfilter_version, (void), ())
KV_FORWARD(filter_library, const char*, avfilter_configuration, (void), ())
KV_FORWARD(filter_library, const AVFilter*, av_filter_iterate, (void** opaque), (opaque))
KV_FORWARD(filter_library, const AVFilter*, avfilter_get_by_name, (const char* name), (name))
KV_FORWARD(filter_library, unsigned, avfilter_filter_pad_count,
           (const AVFilter* filter, int is_output), (filter, is_output))
KV_FORWARD(filter_library, const char*, avfilter_pad_get_name, (const AVFilterPad* pads, int index),
           (pads, index))
KV_FORWARD(filter_library, AVMediaType, avfilter_pad_get_type, (const AVFilterPad* pads, int index),
           (pads, index))
KV_FORWARD(filter_library, const AVClass*, avfilter_get_class, (void), ())
KV_FORWARD(filter_library, AVFilterGraph*, avfilter_graph_alloc, (void), ())
KV_FORWARD(filter_library, int, avfilter_graph_create_filter,
           (AVFilterContext * *filt_ctx, const AVFilter* filt, const char* name, const char* args,
            void* opaque, AVFilterGraph* graph_ctx),
           (filt_ctx, filt, name, args, opaque, graph_ctx))
KV_FORWARD(filter_library, int, avfilter_graph_config, (AVFilterGraph * graphctx, void* log_ctx),
           (graphctx, log_ctx))
KV_FORWARD(filter_library, int, avfilter_graph_parse2,
           (AVFilterGraph * graph, const char* filters, AVFilterInOut** inputs,
            AVFilterInOut** outputs),
           (graph, filters, inputs, outputs))
KV_FORWARD(filter_library, int, avfilter_graph_send_command,
           (AVFilterGraph * graph, const char* target, const char* cmd, const char* arg, char* res,
            int res_len, int flags),
           (graph, target, cmd, arg, res, res_len, flags))
KV_FORWARD(filter_library, int, avfilter_graph_queue_command,
           (AVFilterGraph * graph, const char* target, const char* cmd, const char* arg, int flags,
            double ts),
           (graph, target, cmd, arg, flags, ts))
// Freeing nothing is a no-op that a stream copy reaches; it loads nothing.
#define KV_FORWARD_FREE(library, name, type)                                                       \
    __attribute__((visibility("hidden"))) void name(type** pointer)                                \
    {                                                                                              \
        if ( !pointer || !*pointer )                                                               \
            return;                                                                                \
        static const auto real = resolve<decltype(&name)>(library(), #name);                       \
        real(pointer);                                                                             \
    }

KV_FORWARD_FREE(filter_library, avfilter_inout_free, AVFilterInOut)
KV_FORWARD_FREE(filter_library, avfilter_graph_free, AVFilterGraph)
KV_FORWARD(filter_library, int, avfilter_link,
           (AVFilterContext * src, unsigned srcpad, AVFilterContext* dst, unsigned dstpad),
           (src, srcpad, dst, dstpad))
KV_FORWARD(filter_library, int, av_buffersink_get_frame, (AVFilterContext * ctx, AVFrame* frame),
           (ctx, frame))
KV_FORWARD(filter_library, void, av_buffersink_set_frame_size,
           (AVFilterContext * ctx, unsigned frame_size), (ctx, frame_size))
KV_FORWARD(filter_library, AVRational, av_buffersink_get_time_base, (const AVFilterContext* ctx),
           (ctx))
KV_FORWARD(filter_library, int, av_buffersink_get_format, (const AVFilterContext* ctx), (ctx))
KV_FORWARD(filter_library, AVRational, av_buffersink_get_frame_rate, (const AVFilterContext* ctx),
           (ctx))
KV_FORWARD(filter_library, int, av_buffersink_get_w, (const AVFilterContext* ctx), (ctx))
KV_FORWARD(filter_library, int, av_buffersink_get_h, (const AVFilterContext* ctx), (ctx))
KV_FORWARD(filter_library, AVRational, av_buffersink_get_sample_aspect_ratio,
           (const AVFilterContext* ctx), (ctx))
KV_FORWARD(filter_library, int, av_buffersink_get_ch_layout,
           (const AVFilterContext* ctx, AVChannelLayout* ch_layout), (ctx, ch_layout))
KV_FORWARD(filter_library, int, av_buffersink_get_sample_rate, (const AVFilterContext* ctx), (ctx))
KV_FORWARD(filter_library, int, av_buffersrc_add_frame, (AVFilterContext * ctx, AVFrame* frame),
           (ctx, frame))
KV_FORWARD(filter_library, int, av_buffersrc_add_frame_flags,
           (AVFilterContext * buffer_src, AVFrame* frame, int flags), (buffer_src, frame, flags))
KV_FORWARD(filter_library, int, av_buffersrc_close,
           (AVFilterContext * ctx, int64_t pts, unsigned flags), (ctx, pts, flags))
KV_FORWARD(filter_library, unsigned, av_buffersrc_get_nb_failed_requests,
           (AVFilterContext * buffer_src), (buffer_src))

KV_FORWARD(scaler_library, unsigned, swscale_version, (void), ())
KV_FORWARD(scaler_library, const char*, swscale_configuration, (void), ())
KV_FORWARD(scaler_library, const AVClass*, sws_get_class, (void), ())
KV_FORWARD(scaler_library, int, sws_isSupportedInput, (AVPixelFormat pix_fmt), (pix_fmt))
KV_FORWARD(scaler_library, int, sws_isSupportedOutput, (AVPixelFormat pix_fmt), (pix_fmt))

KV_FORWARD(postproc_library, unsigned, postproc_version, (void), ())
KV_FORWARD(postproc_library, const char*, postproc_configuration, (void), ())
