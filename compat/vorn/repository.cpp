/*
 * Answers which services exist and builds them, keeps the log, and makes the profiles that the
 * rest works in. The factory calls turn a service id and an argument into an object: producers go
 * through make_producer, which logs the reason and gives null on failure, while consumers and
 * filters go to their own makers. The repository calls read the one service table, so the lists
 * and the metadata agree. Profiles come from built-in rows or from a small text file. The log
 * level, the log lock and the repository handle are shared by the whole process; vorn_factory_init
 * creates the handle and vorn_factory_close ends it.
 */
#include "repository.hpp"

#include "composition.hpp"
#include "consumers.hpp"
#include "graph_filter.hpp"
#include "media_producer.hpp"
#include "numbers.hpp"
#include "object.hpp"

#include "compat/libav/libav_compat.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>

namespace vorn {

const std::vector<ServiceInfo>& service_table()
{
    // Built on the first call and never changed, so pointers to its rows stay good for the life of
    // the program. An id may stand under two types ("avformat" is both a producer and a consumer),
    // so a row is found by type and id together. The last value marks a second name for another
    // row.
    static const std::vector<ServiceInfo> table = {
        {vorn_service_producer_type, "avformat", "Media file",
         "Reads pictures and sound of a media file", false},
        {vorn_service_producer_type, "colour", "Colour",
         "A picture of one colour (resource: a name or #rrggbb)", false},
        {vorn_service_producer_type, "color", "Colour", "Another name of colour", true},
        {vorn_service_producer_type, "blank", "Blank",
         "Black picture and silence that lower tracks show through", false},
        {vorn_service_producer_type, "kiln", "Argument list",
         "A composition described by command-line words", false},
        {vorn_service_filter_type, "volume", "Volume",
         "Changes loudness (gain as a factor, or level in dB)", false},
        {vorn_service_filter_type, "brightness", "Brightness",
         "Changes brightness (level 1 keeps it)", false},
        {vorn_service_filter_type, "crop", "Crop",
         "Cuts left, right, top and bottom pixels and scales back", false},
        {vorn_service_filter_type, "qtcrop", "Crop", "Another name of crop", true},
        {vorn_service_transition_type, "luma", "Dissolve",
         "Dissolves the picture from one clip to the next", false},
        {vorn_service_transition_type, "dissolve", "Dissolve", "Another name of luma", true},
        {vorn_service_transition_type, "mix", "Audio mix",
         "Cross-fades the sound from one clip to the next", false},
        {vorn_service_consumer_type, "sdl2", "SDL2 window",
         "Plays in a window with sound, in real time", false},
        {vorn_service_consumer_type, "avformat", "Media file",
         "Encodes to a file; f, vcodec or acodec=list lists", false},
        {vorn_service_consumer_type, "null", "Null", "Pulls every frame and drops it", false},
        {vorn_service_consumer_type, "multi", "Multiple",
         "Feeds the same frames to several consumers", false},
        {vorn_service_link_type, "speed", "Speed",
         "Plays its chain faster or slower (forward only)", false},
    };
    return table;
}

// Gives a pointer into the static table, not to be freed, or null when no row has both this type
// and this id.
const ServiceInfo* find_service(vorn_service_type type, const std::string& id)
{
    for ( auto& info : service_table() )
        if ( info.type == type && id == info.id )
            return &info;
    return nullptr;
}

// The word goes into the metadata's "type" and into the key the metadata is kept under, so
// changing one changes both.
const char* type_word(vorn_service_type type)
{
    switch ( type )
    {
        case vorn_service_producer_type:
            return "producer";
        case vorn_service_filter_type:
            return "filter";
        case vorn_service_transition_type:
            return "transition";
        case vorn_service_consumer_type:
            return "consumer";
        case vorn_service_link_type:
            return "link";
        default:
            return "service";
    }
}

// Gives a producer the caller must close, or null once the reason is in the log. "kiln" is in the
// service table but has no branch here: vorn_factory_producer sends it to make_kiln_producer
// before it gets this far.
vorn_producer make_producer(const Format& format, const std::string& service,
                            const std::string& resource, bool guarded)
{
    if ( service == "colour" || service == "color" )
    {
        uint8_t rgb[3];
        // An empty resource skips the check and leaves the colour to ColourProducer; a text that
        // is given must parse, or nothing is built.
        if ( !resource.empty() && !ColourProducer::parse_colour(resource, rgb) )
        {
            vorn_log(VORN_LOG_ERROR, "colour: unknown colour \"%s\"\n", resource.c_str());
            return nullptr;
        }
        auto* p = new ColourProducer(format, resource);
        // Both spellings are recorded as "colour", so code that reads the property back has one
        // name to look for.
        p->set("vorn_service", "colour");
        return p;
    }
    if ( service == "blank" )
    {
        // Without a resource the blank lasts one frame. With one, the range check comes before the
        // narrowing to int below: "0" is refused, and so is a length above kMaxTrackLength.
        int64_t frames = 1;
        if ( !resource.empty() && !whole_number_within(resource, 1, kMaxTrackLength, frames) )
        {
            vorn_log(VORN_LOG_ERROR,
                     "blank: the length \"%s\" must be a whole number of frames from 1 to %d\n",
                     resource.c_str(), int(kMaxTrackLength));
            return nullptr;
        }
        auto* p = new BlankProducer(format, int(frames));
        p->set("vorn_service", "blank");
        return p;
    }
    if ( service == "avformat" )
    {
        auto* p = new MediaProducer(format, resource, guarded);
        // The object exists even when the file did not open, because it carries the error text.
        // The text must be logged before the close, which ends the object that holds it.
        if ( !p->is_open() )
        {
            vorn_log(VORN_LOG_ERROR, "avformat: %s\n", p->error().c_str());
            vorn_producer_close(p);
            return nullptr;
        }
        p->set("vorn_service", "avformat");
        return p;
    }
    vorn_log(VORN_LOG_ERROR, "no producer service \"%s\"\n", service.c_str());
    return nullptr;
}

} // namespace vorn

using namespace vorn;

namespace {

// Held while a message is compared with the last one and printed, so that lines from several
// threads do not mix.
std::mutex log_mutex;
int log_level = VORN_LOG_INFO;
// Null until vorn_factory_init and again after vorn_factory_close; vorn_repository_metadata tests
// it before storing anything there.
vorn_object* repository_handle = nullptr;

// The member order matters, since the rows below and vorn_profile_from_producer fill it by
// position. The two texts may be null where just the numbers are used.
struct ProfileRow
{
    const char* name;
    const char* description;
    int width, height, fps_num, fps_den, sar_num, sar_den, dar_num, dar_den, colorspace;
};

// The first row, dv_pal, doubles as the fallback for an unknown name and as the base of profile
// files, so it must stay first. Within a row the display aspect follows from the rest: for dv_pal,
// 720 * 16 to 576 * 15 is 11520 to 8640, which is 4 to 3.
const ProfileRow profile_rows[] = {
    {"dv_pal", "DV PAL 4:3", 720, 576, 25, 1, 16, 15, 4, 3, 601},
    {"dv_pal_wide", "DV PAL 16:9", 720, 576, 25, 1, 64, 45, 16, 9, 601},
    {"dv_ntsc", "DV NTSC 4:3", 720, 480, 30000, 1001, 8, 9, 4, 3, 601},
    {"dv_ntsc_wide", "DV NTSC 16:9", 720, 480, 30000, 1001, 32, 27, 16, 9, 601},
    {"square_pal", "PAL square pixels", 768, 576, 25, 1, 1, 1, 4, 3, 601},
    {"square_ntsc", "NTSC square pixels", 640, 480, 30000, 1001, 1, 1, 4, 3, 601},
    {"hd_720p_25", "HD 720p 25 fps", 1280, 720, 25, 1, 1, 1, 16, 9, 709},
    {"hd_720p_30", "HD 720p 30 fps", 1280, 720, 30, 1, 1, 1, 16, 9, 709},
    {"hd_720p_50", "HD 720p 50 fps", 1280, 720, 50, 1, 1, 1, 16, 9, 709},
    {"hd_720p_60", "HD 720p 60 fps", 1280, 720, 60, 1, 1, 1, 16, 9, 709},
    {"hd_1080p_24", "HD 1080p 24 fps", 1920, 1080, 24, 1, 1, 1, 16, 9, 709},
    {"hd_1080p_25", "HD 1080p 25 fps", 1920, 1080, 25, 1, 1, 1, 16, 9, 709},
    {"hd_1080p_2997", "HD 1080p 29.97 fps", 1920, 1080, 30000, 1001, 1, 1, 16, 9, 709},
    {"hd_1080p_30", "HD 1080p 30 fps", 1920, 1080, 30, 1, 1, 1, 16, 9, 709},
    {"hd_1080p_50", "HD 1080p 50 fps", 1920, 1080, 50, 1, 1, 1, 16, 9, 709},
    {"hd_1080p_60", "HD 1080p 60 fps", 1920, 1080, 60, 1, 1, 1, 16, 9, 709},
    {"qvga_25", "320x240 25 fps", 320, 240, 25, 1, 1, 1, 4, 3, 601},
    {"vga_25", "640x480 25 fps", 640, 480, 25, 1, 1, 1, 4, 3, 601},
};

// Puts a row's numbers into a profile record; its description and scan are left as they are.
void set_profile_numbers(vorn_profile p, const ProfileRow& row)
{
    p->width = row.width;
    p->height = row.height;
    p->frame_rate_num = row.fps_num;
    p->frame_rate_den = row.fps_den;
    p->sample_aspect_num = row.sar_num;
    p->sample_aspect_den = row.sar_den;
    p->display_aspect_num = row.dar_num;
    p->display_aspect_den = row.dar_den;
    p->colorspace = row.colorspace;
}

vorn_profile profile_from_row(const ProfileRow& row)
{
    // The record and its description come from the C allocator because vorn_profile_close gives
    // them back with free. A row has no scan value, so progressive is set here for each profile
    // made from one.
    auto* p = static_cast<vorn_profile>(std::calloc(1, sizeof(vorn_profile_s)));
    p->description = strdup(row.description);
    set_profile_numbers(p, row);
    p->progressive = 1;
    return p;
}

// The profile record's numbers, by the keys that profile files and the list of profiles use.
struct ProfileField
{
    const char* key;
    // A pointer to member lets one loop read or write whichever int of the record a key names.
    int vorn_profile_s::*member;
};

// Used both to read profile files and to list profiles, so a key added here works in both. The
// description is a string and is handled apart from these.
const ProfileField profile_fields[] = {
    {"frame_rate_num", &vorn_profile_s::frame_rate_num},
    {"frame_rate_den", &vorn_profile_s::frame_rate_den},
    {"width", &vorn_profile_s::width},
    {"height", &vorn_profile_s::height},
    {"progressive", &vorn_profile_s::progressive},
    {"sample_aspect_num", &vorn_profile_s::sample_aspect_num},
    {"sample_aspect_den", &vorn_profile_s::sample_aspect_den},
    {"display_aspect_num", &vorn_profile_s::display_aspect_num},
    {"display_aspect_den", &vorn_profile_s::display_aspect_den},
    {"colorspace", &vorn_profile_s::colorspace},
};

// Why a profile's numbers cannot be worked with, or empty. A frame of a huge size, or a frame
// rate whose sums overflow or whose frames last minutes, would fail only deep in a run, with
// part of an output written.
std::string profile_refusal(vorn_profile p)
{
    // The checks run in turn and the first that fails gives the answer, so a profile with a bad
    // size and a bad rate is told about the size alone.
    if ( p->width < 1 || p->width > kMaxFrameSide || p->height < 1 || p->height > kMaxFrameSide )
        return "width=" + std::to_string(p->width) + " height=" + std::to_string(p->height) +
               ": the frame size must be from 1 to " + std::to_string(kMaxFrameSide) +
               " on each side";
    if ( !frame_rate_fits(p->frame_rate_num, p->frame_rate_den) )
        return "frame_rate_num=" + std::to_string(p->frame_rate_num) +
               " frame_rate_den=" + std::to_string(p->frame_rate_den) +
               ": the frame rate must be from 1 to " + std::to_string(kMaxFrameRate) +
               " frames a second, with frame_rate_den from 1 to " +
               std::to_string(kMaxFrameRateDen);
    // A pixel of no width or height, or of a negative one, would be written as square.
    if ( p->sample_aspect_num < 1 || p->sample_aspect_num > kMaxSampleAspect ||
         p->sample_aspect_den < 1 || p->sample_aspect_den > kMaxSampleAspect )
        return "sample_aspect_num=" + std::to_string(p->sample_aspect_num) +
               " sample_aspect_den=" + std::to_string(p->sample_aspect_den) +
               ": the pixel aspect ratio must have both terms from 1 to " +
               std::to_string(kMaxSampleAspect);
    return {};
}

// A profile file: "name=value" lines with the keys of the profile record. `refused` tells a file
// that was read but holds numbers that cannot be used (said in the log) from one that is not there.
vorn_profile profile_from_file(const char* path, bool& refused)
{
    refused = false;
    // The type and size are looked at before the file is opened, so a folder or a pipe is refused
    // without being read. file_size gives the largest possible value when it fails, so a file
    // whose size cannot be told is refused too. A path that does not exist passes on to the open
    // below, which fails with `refused` still false.
    std::error_code error;
    if ( std::filesystem::exists(path, error) &&
         (!std::filesystem::is_regular_file(path, error) ||
          std::filesystem::file_size(path, error) > kMaxProfileBytes) )
    {
        vorn_log(VORN_LOG_ERROR,
                 "profile \"%s\" is not a file of at most %d bytes: a profile holds a few "
                 "name=value lines\n",
                 path, int(kMaxProfileBytes));
        refused = true;
        return nullptr;
    }
    std::ifstream in(path);
    if ( !in )
        return nullptr;
    // A copy of the dv_pal row is the starting point: keys the file leaves out keep dv_pal's
    // values, and the path serves as description until a line gives one.
    ProfileRow row = profile_rows[0];
    row.description = path;
    std::string line;
    vorn_profile p = profile_from_row(row);
    while ( std::getline(in, line) )
    {
        // The split is at the first '=', so a description may hold more of them. Nothing is
        // trimmed: "width=1280" sets the width, while "width =1280" has the key "width " and
        // matches no field. Unknown keys are passed over in silence.
        auto eq = line.find('=');
        if ( eq == std::string::npos )
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if ( key == "description" )
        {
            // The record owns its description, so the old copy is freed before the new one takes
            // its place.
            std::free(p->description);
            p->description = strdup(value.c_str());
            continue;
        }
        for ( const ProfileField& field : profile_fields )
        {
            int64_t number = 0;
            if ( key != field.key )
                continue;
            // Checked against the range of int because the value is narrowed below. After a bad
            // number the loop goes on, so one run reports each bad line; what is stored for it
            // does not matter, as a refused record is closed at the end.
            if ( !whole_number_within(value, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max(), number) )
            {
                vorn_log(VORN_LOG_ERROR,
                         "profile \"%s\": %s=%s is not a whole number that fits an int\n", path,
                         key.c_str(), value.c_str());
                refused = true;
            }
            p->*field.member = int(number);
        }
    }
    // The ranges are judged once the whole file is read, since a rate is a pair of keys that may
    // come in either order. This is skipped when a number was already refused, as the record then
    // holds values the file did not mean.
    if ( std::string refusal = refused ? std::string() : profile_refusal(p); !refusal.empty() )
    {
        vorn_log(VORN_LOG_ERROR, "profile \"%s\": %s\n", path, refusal.c_str());
        refused = true;
    }
    if ( refused )
    {
        vorn_profile_close(p);
        return nullptr;
    }
    return p;
}

vorn_properties profile_properties(const ProfileRow& row)
{
    // A short-lived record is built so that the field table can be used on it; it also supplies
    // progressive, which the row lacks.
    vorn_profile profile = profile_from_row(row);
    vorn_properties p = vorn_properties_new();
    p->set("description", profile->description);
    for ( const ProfileField& field : profile_fields )
        p->set_int(field.key, profile->*field.member);
    vorn_profile_close(profile);
    return p;
}

vorn_properties service_list(vorn_service_type type)
{
    vorn_properties list = vorn_properties_new();
    // Second names such as "qtcrop" are listed too; the "Hidden" tag in a service's metadata tells
    // them apart.
    for ( auto& info : service_table() )
        if ( info.type == type )
            list->set(info.id, "");
    return list;
}

} // namespace

extern "C" {

void vorn_log_set_level(int level)
{
    // A higher level lets more through. For libav the number is capped at AV_LOG_ERROR unless the
    // level is above VORN_LOG_INFO, when it is passed on as it stands.
    log_level = level;
    // The media libraries speak up only when the user asked for more than information.
    av_log_set_level(level > VORN_LOG_INFO ? level : std::min(level, int(AV_LOG_ERROR)));
}

int vorn_log_get_level(void)
{
    return log_level;
}

void vorn_log(int level, const char* format, ...)
{
    if ( level > log_level )
        return;
    // Longer messages are cut to 1023 characters. The text is formatted in a local buffer before
    // the lock is taken, so the lock covers just the comparison and the print. Messages bring
    // their own line end.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard lock(log_mutex);
    // A composition built twice (to fit the profile) would say everything twice.
    static std::string last;
    // Only a direct repeat is dropped: A, A, B, A prints as A, B, A. The comparison sees the cut
    // text, so two long messages that differ after the cut count as the same.
    if ( last == text )
        return;
    last = text;
    std::fprintf(stderr, "vorn: %s", text);
}

vorn_repository vorn_factory_init(const char* directory)
{
    // Later calls give back the same handle and ignore their directory. Calls are not counted, so
    // a single vorn_factory_close ends the repository however often this ran.
    if ( !repository_handle )
    {
        // Sets the level again, though it is unchanged, so that libav's own level is brought into
        // line even if nobody called vorn_log_set_level.
        vorn_log_set_level(log_level);
        repository_handle = vorn_properties_new();
        if ( directory )
            repository_handle->set("directory", directory);
    }
    return repository_handle;
}

void vorn_factory_close(void)
{
    // The window and sound consumers start SDL; the framework's end is its end too.
    if ( SDL_WasInit(0) )
        SDL_Quit();
    // Metadata answers are stored in this handle with a closer, so they must not be used after
    // this. The null lets a later vorn_factory_init start afresh.
    vorn_properties_close(repository_handle);
    repository_handle = nullptr;
}

vorn_producer vorn_factory_producer(vorn_profile profile, const char* service, const void* resource)
{
    // The resource is untyped because its meaning depends on the service: for "kiln" it is an
    // array of words, for the others a string, where null counts as empty. The "kiln" test must
    // therefore come before the cast to a string.
    Format format = format_of(profile);
    std::string id = service ? service : "";
    if ( id == "kiln" )
        return make_kiln_producer(format, static_cast<const char* const*>(resource));
    const char* text = static_cast<const char*>(resource);
    if ( id.empty() )
        id = "avformat";
    vorn_producer made = make_producer(format, id, text ? text : "");
    // A caller of the framework gets a producer ready to play: a broken file is refused here.
    std::string why;
    // make_producer stops at opening the file; the streams are opened here. When `made` is null
    // the cast gives null as well, so the test is skipped and null is returned.
    if ( auto* media = dynamic_cast<MediaProducer*>(made); media && !media->open_streams(why) )
    {
        vorn_log(VORN_LOG_ERROR, "avformat: %s\n", why.c_str());
        vorn_producer_close(made);
        return nullptr;
    }
    return made;
}

vorn_consumer vorn_factory_consumer(vorn_profile profile, const char* service, const void* input)
{
    // A null or empty name means the window consumer. vorn_factory_filter has no such default and
    // hands an empty id on as it is.
    std::string id = service && *service ? service : "sdl2";
    vorn_consumer consumer =
        make_consumer(format_of(profile), id, input ? static_cast<const char*>(input) : "");
    if ( !consumer )
        vorn_log(VORN_LOG_ERROR, "no consumer service \"%s\"\n", id.c_str());
    return consumer;
}

vorn_filter vorn_factory_filter(vorn_profile profile, const char* service, const void* input)
{
    std::string id = service ? service : "";
    vorn_filter filter =
        make_graph_filter(format_of(profile), id, input ? static_cast<const char*>(input) : "");
    if ( !filter )
        vorn_log(VORN_LOG_ERROR, "no filter service \"%s\"\n", id.c_str());
    return filter;
}

vorn_properties vorn_repository_producers(vorn_repository)
{
    return service_list(vorn_service_producer_type);
}
vorn_properties vorn_repository_filters(vorn_repository)
{
    return service_list(vorn_service_filter_type);
}
vorn_properties vorn_repository_transitions(vorn_repository)
{
    return service_list(vorn_service_transition_type);
}
vorn_properties vorn_repository_consumers(vorn_repository)
{
    return service_list(vorn_service_consumer_type);
}
vorn_properties vorn_repository_links(vorn_repository)
{
    return service_list(vorn_service_link_type);
}

vorn_properties vorn_repository_metadata(vorn_repository, vorn_service_type type,
                                         const char* service)
{
    const ServiceInfo* info = service ? find_service(type, service) : nullptr;
    if ( !info )
        return nullptr;
    vorn_properties meta = vorn_properties_new();
    meta->set("schema_version", "0.3");
    meta->set("type", type_word(type));
    meta->set("identifier", info->id);
    meta->set("title", info->title);
    meta->set("description", info->description);
    std::string id = info->id;
    std::vector<std::string> tags;
    // The ids are tested before the types because "volume" is a filter and "mix" a transition,
    // which the next branch would tag as video. So "brightness" gets Video, "blank" gets Audio and
    // Video, and "qtcrop" gets Video and Hidden.
    if ( id == "volume" || id == "mix" )
        tags = {"Audio"};
    else if ( type == vorn_service_filter_type || type == vorn_service_transition_type ||
              id == "colour" || id == "color" || id == "speed" )
        tags = {"Video"};
    else
        tags = {"Audio", "Video"};
    if ( info->hidden )
        tags.push_back("Hidden");
    meta->set_data("tags", make_list(tags), vorn_properties_close_data);
    // The answer is shared by the caller's lookups; keep it with the repository.
    if ( repository_handle )
        repository_handle->set_data(std::string("_meta.") + type_word(type) + "." + info->id, meta,
                                    vorn_properties_close_data);
    return meta;
}

vorn_properties vorn_repository_presets(void)
{
    // Made anew on each call and not kept here, unlike the metadata. Each preset is stored in the
    // outer list with its closer, so it goes with the list.
    vorn_properties presets = vorn_properties_new();
    struct Preset
    {
        const char* name;
        const char *f, *vcodec, *acodec;
    } rows[] = {{"consumer/avformat/mp4", "mp4", "libx264", "aac"},
                {"consumer/avformat/webm", "webm", "libvpx", "libopus"},
                {"consumer/avformat/matroska", "matroska", "libx264", "flac"}};
    for ( auto& row : rows )
    {
        vorn_properties p = vorn_properties_new();
        p->set("f", row.f);
        p->set("vcodec", row.vcodec);
        p->set("acodec", row.acodec);
        presets->set_data(row.name, p, vorn_properties_close_data);
    }
    return presets;
}

vorn_profile vorn_profile_init(const char* name)
{
    // A null or empty name falls back to VORN_PROFILE, and an empty variable counts as unset.
    // Built-in names are tried before files, so a file called "dv_pal" is reached only by a path
    // such as "./dv_pal".
    if ( !name || !*name )
    {
        const char* env = std::getenv("VORN_PROFILE");
        name = env && *env ? env : "dv_pal";
    }
    for ( auto& row : profile_rows )
        if ( std::strcmp(row.name, name) == 0 )
            return profile_from_row(row);
    bool refused = false;
    if ( vorn_profile p = profile_from_file(name, refused) )
        return p;
    // A file that was there but refused gives null, so callers must be ready for it; a name that
    // matches nothing gives dv_pal and a warning.
    if ( refused )
        return nullptr;
    vorn_log(VORN_LOG_WARNING, "no profile \"%s\"; using dv_pal\n", name);
    return profile_from_row(profile_rows[0]);
}

vorn_profile vorn_profile_clone(vorn_profile profile)
{
    if ( !profile )
        return nullptr;
    auto* p = static_cast<vorn_profile>(std::malloc(sizeof(vorn_profile_s)));
    *p = *profile;
    // The structure copy also copied the description pointer. The clone needs its own string, or
    // closing both profiles would free the same one twice.
    p->description = profile->description ? strdup(profile->description) : nullptr;
    return p;
}

void vorn_profile_close(vorn_profile profile)
{
    if ( !profile )
        return;
    std::free(profile->description);
    std::free(profile);
}

double vorn_profile_fps(vorn_profile profile)
{
    // The cast comes before the division: 30000 / 1001 gives about 29.97, where whole numbers
    // would give 29. A null profile or a zero denominator gives 0.
    return profile && profile->frame_rate_den
               ? double(profile->frame_rate_num) / profile->frame_rate_den
               : 0;
}

void vorn_profile_from_producer(vorn_profile profile, vorn_producer producer)
{
    Producer* p = as_producer(producer);
    Format f;
    // Without a media format to take over, the profile is left exactly as it was.
    if ( !profile || !p || !p->media_format(f) )
        return;
    // The display aspect is the frame size weighted by the pixel aspect, reduced by the greatest
    // common divisor, which Euclid's loop leaves in `a`. For 720x576 with 16:15 pixels: 11520 and
    // 8640 leave 2880, giving 4:3. If both products are zero the divisor is zero, and 1:1 is used
    // instead of dividing.
    int dar_w = f.width * f.sar_num, dar_h = f.height * f.sar_den;
    int a = dar_w, b = dar_h;
    while ( b )
    {
        int t = a % b;
        a = b;
        b = t;
    }
    // The null name and description are never read, as set_profile_numbers copies numbers alone;
    // the profile keeps its own description and scan.
    set_profile_numbers(profile,
                        {nullptr, nullptr, f.width, f.height, f.fps_num, f.fps_den, f.sar_num,
                         f.sar_den, a ? dar_w / a : 1, a ? dar_h / a : 1, f.colorspace});
}

vorn_properties vorn_profile_list(void)
{
    vorn_properties list = vorn_properties_new();
    for ( auto& row : profile_rows )
        list->set_data(row.name, profile_properties(row), vorn_properties_close_data);
    return list;
}

} // extern "C"
