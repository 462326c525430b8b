/*
 * Keeps the list of hardware devices that specifications and on-demand requests add to and that
 * filtergraphs pick from. Both creation paths settle a name first, let libavutil create the
 * context, and then hand the reference to append_device, which owns it from then on. Lookups
 * return pointers into the list, so they stay valid only until the devices are freed. The list is
 * plain static state without a lock.
 */
#include "mediatools/dezadi/hw_device.h"

#include <cstring>
#include <string>

namespace dezadi {

namespace {

HardwareDevice **devices = nullptr;
int nb_devices = 0;
// Borrowed pointer to a list entry, or null when no explicit choice was made; the list does the
// freeing.
HardwareDevice *filter_device = nullptr;

// "<type name><n>" with the smallest free n below 1000; empty when all are taken.
std::string default_name(AVHWDeviceType type)
{
    const char *type_name = av_hwdevice_get_type_name(type);
    // Names given by the user count as taken too: after "vaapi=vaapi0", the next unnamed vaapi
    // device becomes "vaapi1".
    for (int i = 0; i < 1000; i++) {
        std::string name = std::string(type_name) + std::to_string(i);
        if (!hw_device_find_by_name(name.c_str()))
            return name;
    }
    return "";
}

int append_device(const std::string &name, AVHWDeviceType type, AVBufferRef *ref, HardwareDevice **out)
{
    // The result goes into a separate pointer because a failed av_realloc leaves the old block
    // allocated, and its entries must still be released below.
    auto *grown = static_cast<HardwareDevice **>(av_realloc(devices, (nb_devices + 1) * sizeof(*devices)));
    auto *dev = static_cast<HardwareDevice *>(av_mallocz(sizeof(HardwareDevice)));
    char *copy = av_strdup(name.c_str());
    if (!grown || !dev || !copy) {
        av_free(dev);
        av_free(copy);
        av_buffer_unref(&ref);
        // A successful realloc may have moved the block, so the old pointer must not be used by
        // the loop below even though another allocation failed.
        if (grown)
            devices = grown;
        // The list cannot grow: it is left empty.
        for (int i = 0; i < nb_devices; i++) {
            av_freep(&devices[i]->name);
            av_buffer_unref(&devices[i]->device_ref);
            av_freep(&devices[i]);
        }
        nb_devices = 0;
        return AVERROR(ENOMEM);
    }
    devices = grown;
    dev->name = copy;
    dev->type = type;
    dev->device_ref = ref;
    devices[nb_devices++] = dev;
    if (out)
        *out = dev;
    return 0;
}

int creation_failed(int r)
{
    av_log(nullptr, AV_LOG_ERROR, "Device creation failed: %d.\n", r);
    return r;
}

} // namespace

HardwareDevice *hw_device_find_by_name(const char *name)
{
    for (int i = 0; i < nb_devices; i++)
        if (!std::strcmp(devices[i]->name, name))
            return devices[i];
    return nullptr;
}

HardwareDevice *hw_device_find_by_type(AVHWDeviceType type)
{
    // A type matches only when it is unambiguous: with two devices of the same type the answer is
    // null, as it is with none.
    HardwareDevice *found = nullptr;
    for (int i = 0; i < nb_devices; i++) {
        if (devices[i]->type != type)
            continue;
        if (found)
            return nullptr;
        found = devices[i];
    }
    return found;
}

int create_hw_device_from_spec(const char *spec, HardwareDevice **out)
{
    const char *reason = nullptr;
    std::string text = spec;
    // A comma does not end the type, so options without a device need a name: "vaapi,a=b" looks up
    // a type called "vaapi,a".
    size_t k = text.find_first_of(":=@");
    std::string type_name = text.substr(0, k);
    AVHWDeviceType type = av_hwdevice_find_type_by_name(type_name.c_str());
    std::string name, rest = k == std::string::npos ? "" : text.substr(k);
    AVDictionary *options = nullptr;
    AVBufferRef *ref = nullptr;
    int r = 0;
    if (type == AV_HWDEVICE_TYPE_NONE) {
        reason = "unknown device type";
    } else {
        if (!rest.empty() && rest[0] == '=') {
            // For "vaapi=va:/dev/dri/renderD128" rest is "=va:/dev/dri/renderD128" and end is 3,
            // so name becomes "va" and rest keeps ":/dev/dri/renderD128" for the branches below.
            size_t end = rest.find_first_of(":@,", 1);
            name = rest.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            rest = end == std::string::npos ? "" : rest.substr(end);
            if (hw_device_find_by_name(name.c_str()))
                reason = "named device already exists";
        } else {
            name = default_name(type);
            if (name.empty())
                return AVERROR(ENOMEM);
        }
    }
    // From here a fault in the text is recorded in reason and a failure of the library in r; the
    // shared exit frees the options before reporting either.
    if (!reason) {
        if (rest.empty()) {
            r = av_hwdevice_ctx_create(&ref, type, nullptr, nullptr, 0);
        } else if (rest[0] == ':' || rest[0] == ',') {
            std::string device, opts = rest.substr(1);
            if (rest[0] == ':') {
                size_t comma = opts.find(',');
                device = opts.substr(0, comma);
                opts = comma == std::string::npos ? "" : opts.substr(comma + 1);
            }
            if (!opts.empty() && av_dict_parse_string(&options, opts.c_str(), "=", ",", 0) < 0)
                reason = "failed to parse options";
            else
                r = av_hwdevice_ctx_create(&ref, type, device.empty() ? nullptr : device.c_str(), options, 0);
        } else if (rest[0] == '@') {
            HardwareDevice *src = hw_device_find_by_name(rest.c_str() + 1);
            if (!src)
                reason = "invalid source device name";
            else
                r = av_hwdevice_ctx_create_derived(&ref, type, src->device_ref, 0);
        } else {
            reason = "parse error";
        }
    }
    av_dict_free(&options);
    if (reason) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid device specification \"%s\": %s\n", spec, reason);
        return AVERROR(EINVAL);
    }
    if (r < 0)
        return creation_failed(r);
    return append_device(name, type, ref, out);
}

int create_hw_device_for_type(AVHWDeviceType type, const char *device, HardwareDevice **out)
{
    std::string name = default_name(type);
    if (name.empty())
        return AVERROR(ENOMEM);
    AVBufferRef *ref = nullptr;
    int r = av_hwdevice_ctx_create(&ref, type, device, nullptr, 0);
    if (r < 0)
        return creation_failed(r);
    return append_device(name, type, ref, out);
}

void set_filter_hw_device(HardwareDevice *device)
{
    filter_device = device;
}

AVBufferRef *pick_filter_hw_device()
{
    // The caller gets the list's own reference, not a new one, and must take its own with
    // av_buffer_ref to keep it. Without an explicit choice the device added last wins.
    if (filter_device)
        return filter_device->device_ref;
    if (!nb_devices)
        return nullptr;
    HardwareDevice *dev = devices[nb_devices - 1];
    if (nb_devices > 1)
        av_log(nullptr, AV_LOG_WARNING,
               "There are %d hardware devices. device %s of type %s is picked for filters by default. Set hardware device explicitly with the filter_hw_device option if device %s is not usable for filters.\n",
               nb_devices, dev->name, av_hwdevice_get_type_name(static_cast<AVHWDeviceType>(dev->type)), dev->name);
    return dev->device_ref;
}

void free_hw_devices()
{
    for (int i = 0; i < nb_devices; i++) {
        av_freep(&devices[i]->name);
        av_buffer_unref(&devices[i]->device_ref);
        av_freep(&devices[i]);
    }
    av_freep(&devices);
    nb_devices = 0;
    // The chosen device was one of the entries just freed, so the pointer is cleared with them.
    filter_device = nullptr;
}

} // namespace dezadi
