// The process-wide list of named hardware device contexts: created from -init_hw_device
// specifications, for a type on demand, or derived from another device; looked up by name
// or type; one of them serves filtergraphs.
#pragma once

#include "compat/libav/libav_compat.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace dezadi {

struct HardwareDevice {
    char *name;
    int type; // AVHWDeviceType
    AVBufferRef *device_ref;
};

// type | type=name | type[=name]:device[,key=value...] | type=name,key=value... | type[=name]@source
int create_hw_device_from_spec(const char *spec, HardwareDevice **out);
int create_hw_device_for_type(AVHWDeviceType type, const char *device, HardwareDevice **out);
HardwareDevice *hw_device_find_by_name(const char *name);
HardwareDevice *hw_device_find_by_type(AVHWDeviceType type);
// The device chosen with -filter_hw_device (or null to clear).
void set_filter_hw_device(HardwareDevice *device);
AVBufferRef *pick_filter_hw_device();
void free_hw_devices();

} // namespace dezadi
