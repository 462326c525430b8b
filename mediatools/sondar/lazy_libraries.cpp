// The device, filter, scaling and post-processing libraries, loaded on their first use. With
// their dependencies they are some eighty shared objects whose loading and initialisers take
// about as long as the rest of a probe, and a probe of a plain file needs none of them (the
// scaler and the post-processor only for their versions, their options and listings). The prober program defines
// every function it uses from them here, each forwarding to the library loaded at that
// moment, so the program itself does not depend on them (it links with --as-needed).
// The definitions stay inside the program: they are hidden from the libraries it loads.
extern "C" {
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libpostproc/postprocess.h>
#include <libswscale/swscale.h>
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* load(const char* soname)
{
    void* handle = dlopen(soname, RTLD_LAZY);
    if ( !handle )
    {
        std::fprintf(stderr, "Cannot load %s: %s\n", soname, dlerror());
        std::exit(1);
    }
    return handle;
}

void* device_library()
{
    static void* handle = load("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR));
    return handle;
}

void* filter_library()
{
    static void* handle = load("libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR));
    return handle;
}

void* scaler_library()
{
    static void* handle = load("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR));
    return handle;
}

void* postproc_library()
{
    static void* handle = load("libpostproc.so." AV_STRINGIFY(LIBPOSTPROC_VERSION_MAJOR));
    return handle;
}

template <typename Function>
Function resolve(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if ( !symbol )
    {
        std::fprintf(stderr, "Cannot find %s: %s\n", name, dlerror());
        std::exit(1);
    }
    return reinterpret_cast<Function>(symbol);
}

} // namespace

#define KV_FORWARD(library, result, name, parameters, arguments)                                   \
    __attribute__((visibility("hidden"))) result name parameters                                   \
    {                                                                                              \
        static const auto real = resolve<decltype(&name)>(library(), #name);                       \
        return real arguments;                                                                     \
    }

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

KV_FORWARD(scaler_library, unsigned, swscale_version, (void), ())
KV_FORWARD(scaler_library, const char*, swscale_configuration, (void), ())
KV_FORWARD(scaler_library, const AVClass*, sws_get_class, (void), ())
KV_FORWARD(scaler_library, int, sws_isSupportedInput, (AVPixelFormat pix_fmt), (pix_fmt))
KV_FORWARD(scaler_library, int, sws_isSupportedOutput, (AVPixelFormat pix_fmt), (pix_fmt))

KV_FORWARD(postproc_library, unsigned, postproc_version, (void), ())
KV_FORWARD(postproc_library, const char*, postproc_configuration, (void), ())
