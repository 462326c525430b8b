/* vorn: a small multimedia framework. Services (producers, consumers, filters, transitions,
 * links) are built in and made by name through the factory; every service is also a set of
 * named properties with reference counting and events. Compositions are playlists of cuts
 * and multitracks of playlists; consumers pull frames from a producer on their own thread.
 * Video travels as 8-bit 4:2:0 planes at the profile's size, audio as 48 kHz stereo float. */
#ifndef VORN_H
#define VORN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vorn_object_s vorn_object;
typedef vorn_object* vorn_properties;
typedef vorn_object* vorn_producer;
typedef vorn_object* vorn_consumer;
typedef vorn_object* vorn_filter;
typedef vorn_object* vorn_service;
typedef vorn_object* vorn_multitrack;
typedef vorn_object* vorn_repository;
typedef double vorn_position_fps;
typedef void (*vorn_destructor)(void*);
typedef char* (*vorn_serialiser)(void*, int length);

typedef struct
{
    char* description;
    int frame_rate_num;
    int frame_rate_den;
    int width;
    int height;
    int progressive;
    int sample_aspect_num;
    int sample_aspect_den;
    int display_aspect_num;
    int display_aspect_den;
    int colorspace;
    int is_explicit;
} vorn_profile_s;
typedef vorn_profile_s* vorn_profile;

/* The largest side of a profile's frame in pixels (twice 8K): frames are allocated whole, several
   at once. */
#define VORN_MAX_FRAME_SIDE 16384

typedef enum
{
    vorn_service_invalid_type = 0,
    vorn_service_producer_type = 2,
    vorn_service_filter_type = 6,
    vorn_service_transition_type = 7,
    vorn_service_consumer_type = 8,
    vorn_service_link_type = 10
} vorn_service_type;

typedef enum
{
    vorn_whence_relative_start = 0,
    vorn_whence_relative_current = 1
} vorn_whence;

typedef struct
{
    int has_value;
    int value;
} vorn_event_data;
typedef void (*vorn_listener)(vorn_properties source, void* owner, vorn_event_data data);

/* Log levels, least to most. */
#define VORN_LOG_QUIET (-8)
#define VORN_LOG_PANIC 0
#define VORN_LOG_FATAL 8
#define VORN_LOG_ERROR 16
#define VORN_LOG_WARNING 24
#define VORN_LOG_INFO 32
#define VORN_LOG_VERBOSE 40
#define VORN_LOG_TIMINGS 44
#define VORN_LOG_DEBUG 48

/* Factory and repository. The directory is only recorded: every module is built in. */
vorn_repository vorn_factory_init(const char* directory);
void vorn_factory_close(void);
vorn_producer vorn_factory_producer(vorn_profile profile, const char* service,
                                    const void* resource);
vorn_consumer vorn_factory_consumer(vorn_profile profile, const char* service, const void* input);
vorn_filter vorn_factory_filter(vorn_profile profile, const char* service, const void* input);
vorn_properties vorn_repository_producers(vorn_repository repository);
vorn_properties vorn_repository_filters(vorn_repository repository);
vorn_properties vorn_repository_transitions(vorn_repository repository);
vorn_properties vorn_repository_consumers(vorn_repository repository);
vorn_properties vorn_repository_links(vorn_repository repository);
vorn_properties vorn_repository_metadata(vorn_repository repository, vorn_service_type type,
                                         const char* service);
vorn_properties vorn_repository_presets(void);
void vorn_log_set_level(int level);
int vorn_log_get_level(void);
void vorn_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

/* Profiles. */
/* A built-in profile or a profile file by name (none: VORN_PROFILE or the default); an unknown name
   gives the default. None only for a profile file whose numbers cannot be used (the log says why). */
vorn_profile vorn_profile_init(const char* name);
vorn_profile vorn_profile_clone(vorn_profile profile);
void vorn_profile_from_producer(vorn_profile profile, vorn_producer producer);
void vorn_profile_close(vorn_profile profile);
double vorn_profile_fps(vorn_profile profile);
vorn_properties vorn_profile_list(void);

/* Properties: every handle above is one. Getters answer 0 or none when absent. */
vorn_properties vorn_properties_new(void);
int vorn_properties_inc_ref(vorn_properties self);
int vorn_properties_ref_count(vorn_properties self);
void vorn_properties_close(vorn_properties self);
/* vorn_properties_close in the shape of a vorn_destructor, for a property set handed over as
   data: calling vorn_properties_close through a vorn_destructor pointer is undefined. */
void vorn_properties_close_data(void* self);
int vorn_properties_count(vorn_properties self);
char* vorn_properties_get_name(vorn_properties self, int index);
char* vorn_properties_get_value(vorn_properties self, int index);
void* vorn_properties_get_data_at(vorn_properties self, int index, int* size);
char* vorn_properties_get(vorn_properties self, const char* name);
int vorn_properties_get_int(vorn_properties self, const char* name);
double vorn_properties_get_double(vorn_properties self, const char* name);
void* vorn_properties_get_data(vorn_properties self, const char* name, int* size);
int vorn_properties_set(vorn_properties self, const char* name, const char* value);
int vorn_properties_set_int(vorn_properties self, const char* name, int value);
int vorn_properties_set_double(vorn_properties self, const char* name, double value);
int vorn_properties_set_data(vorn_properties self, const char* name, void* value, int length,
                             vorn_destructor destroy, vorn_serialiser serialise);
int vorn_properties_parse(vorn_properties self, const char* namevalue);
int vorn_properties_inherit(vorn_properties self, vorn_properties that);
char* vorn_properties_serialise_yaml(vorn_properties self);

/* Events. */
void vorn_events_listen(vorn_properties source, void* owner, const char* name,
                        vorn_listener listener);
void vorn_events_fire(vorn_properties source, const char* name, vorn_event_data data);
vorn_event_data vorn_event_data_none(void);
vorn_event_data vorn_event_data_from_int(int value);
int vorn_event_data_to_int(vorn_event_data data);

/* Producers. */
int vorn_producer_get_length(vorn_producer self);
int vorn_producer_get_playtime(vorn_producer self);
int vorn_producer_get_in(vorn_producer self);
int vorn_producer_get_out(vorn_producer self);
double vorn_producer_get_fps(vorn_producer self);
double vorn_producer_get_speed(vorn_producer self);
int vorn_producer_position(vorn_producer self);
int vorn_producer_seek(vorn_producer self, int position);
int vorn_producer_set_speed(vorn_producer self, double speed);
int vorn_producer_set_in_and_out(vorn_producer self, int in, int out);
void vorn_producer_close(vorn_producer self);
vorn_consumer vorn_service_consumer(vorn_service self);
int vorn_service_attach(vorn_service self, vorn_filter filter);
int vorn_multitrack_clip(vorn_multitrack self, vorn_whence whence, int index);

/* Consumers. */
int vorn_consumer_connect(vorn_consumer self, vorn_producer producer);
int vorn_consumer_start(vorn_consumer self);
int vorn_consumer_stop(vorn_consumer self);
int vorn_consumer_is_stopped(vorn_consumer self);
void vorn_consumer_purge(vorn_consumer self);
int vorn_consumer_position(vorn_consumer self);
void vorn_consumer_close(vorn_consumer self);

/* Filters. */
void vorn_filter_close(vorn_filter self);

#ifdef __cplusplus
}
#endif
#endif
