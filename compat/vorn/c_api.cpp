// The C functions over the objects: properties, events, producers, consumers and filters.
#include "composition.hpp"
#include "object.hpp"
#include "service.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vorn;

namespace {

// Lets C callers reach the C++ objects through plain handles, turning null or wrongly typed
// handles into a neutral result instead of a crash. The property calls work on the object
// directly, while the producer, consumer and filter calls first cast the handle to its class and
// then forward to it. Handles share one reference count, so the different close calls end in
// vorn_properties_close. Texts from the getters belong to the object and must not be freed, but
// the YAML text is the caller's to free.
char* hand_out(vorn_properties self, std::string text)
{
    // The indexed getters already hold this mutex when they get here, so it has to be one the same
    // thread can lock again.
    std::lock_guard lock(self->mutex);
    // Texts stay valid while the object lives; keep the list short by reusing equal texts.
    for ( auto& kept : self->handed_out )
        if ( kept == text )
            return kept.data();
    if ( self->handed_out.size() > 256 )
        self->handed_out.erase(self->handed_out.begin());
    self->handed_out.push_back(std::move(text));
    return self->handed_out.back().data();
}

// Decides whether a text would be misread as YAML syntax if written bare. A colon, as in "a:b", a
// leading dash or a space at either end forces quotes.
bool needs_quotes(const std::string& text)
{
    // Has to come first: front() and back() below are undefined on an empty string.
    if ( text.empty() )
        return true;
    if ( text.find_first_of(":#{}[],&*?|<>=!%@`\"'\n\t\\") != std::string::npos )
        return true;
    return text.front() == ' ' || text.back() == ' ' || text.front() == '-';
}

// Quotes only where needed, so a plain word stays as it is, while a"b becomes "a\"b" and a line
// break becomes a backslash and an n, keeping each scalar on one line.
std::string yaml_scalar(const std::string& text)
{
    if ( !needs_quotes(text) )
        return text;
    std::string out = "\"";
    for ( char c : text )
    {
        if ( c == '"' || c == '\\' )
            out += '\\', out += c;
        else if ( c == '\n' )
            out += "\\n";
        else if ( c == '\t' )
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// A property set counts as a list only when its names are exactly 0, 1, 2 and so on, in stored
// order. Names "0", "1" make a list; "0", "2" or "1", "0" make a mapping, as does one extra named
// entry. An empty set is no list.
bool is_sequence(const std::vector<vorn_object_s::Entry>& entries)
{
    if ( entries.empty() )
        return false;
    for ( size_t i = 0; i < entries.size(); ++i )
        if ( entries[i].name != std::to_string(i) )
            return false;
    return true;
}

// Appends the entries to out, calling itself for nested property sets. With in_sequence set, the
// caller has already written "- ", so the first line goes without padding: a nested set with a and
// b comes out as "- a: 1" and then "  b: 2".
void write_yaml(vorn_properties self, int indent, std::string& out, bool in_sequence)
{
    auto entries = self->snapshot();
    std::string pad(size_t(indent), ' ');
    bool sequence = is_sequence(entries);
    bool first = true;
    for ( auto& entry : entries )
    {
        // Names starting with an underscore stay internal and are not written.
        if ( !entry.name.empty() && entry.name[0] == '_' )
            continue;
        // Data owned as a property set is written as a nested mapping or list.
        bool nested = entry.data && entry.destroy == vorn_properties_close_data;
        // Data that is not a property set has no text form, so an entry holding nothing else is
        // left out.
        if ( !entry.has_value && !nested )
            continue;
        std::string lead = (in_sequence && first) ? std::string() : pad;
        // Cleared only after the skips above, so a skipped entry does not use up the place behind
        // the dash.
        first = false;
        if ( sequence )
        {
            out += lead + "- ";
            if ( nested )
            {
                // Collected separately because a child whose entries are all skipped yields no
                // text, and the dash then needs "{}" behind it.
                std::string inner;
                write_yaml(static_cast<vorn_properties>(entry.data), indent + 2, inner, true);
                out += inner.empty() ? "{}\n" : inner;
            }
            else
                out += yaml_scalar(entry.value) + "\n";
            continue;
        }
        out += lead + yaml_scalar(entry.name) + ":";
        if ( nested )
        {
            auto* child = static_cast<vorn_properties>(entry.data);
            if ( child->count() == 0 )
                out += " {}\n";
            else
            {
                out += "\n";
                write_yaml(child, indent + 2, out, false);
            }
        }
        else
        {
            out += ' ';
            out += yaml_scalar(entry.value);
            out += '\n';
        }
    }
}

} // namespace

extern "C" {

vorn_properties vorn_properties_new(void)
{
    return new vorn_object_s();
}

// Each added reference needs one matching close. Returns the new count, or 0 for null.
int vorn_properties_inc_ref(vorn_properties self)
{
    return self ? ++self->refs : 0;
}

int vorn_properties_ref_count(vorn_properties self)
{
    return self ? self->refs.load() : 0;
}

// Drops one reference and deletes the object with the last one. Null is ignored, so owners can
// close a handle they never filled.
void vorn_properties_close(vorn_properties self)
{
    if ( self && --self->refs == 0 )
        delete self;
}

int vorn_properties_count(vorn_properties self)
{
    return self ? self->count() : 0;
}

char* vorn_properties_get_name(vorn_properties self, int index)
{
    if ( !self || index < 0 || index >= self->count() )
        return nullptr;
    std::lock_guard lock(self->mutex);
    return hand_out(self, self->entries[size_t(index)].name);
}

// Null means either a bad index or an entry without text, such as one that holds only data.
char* vorn_properties_get_value(vorn_properties self, int index)
{
    if ( !self || index < 0 || index >= self->count() )
        return nullptr;
    std::lock_guard lock(self->mutex);
    auto& entry = self->entries[size_t(index)];
    return entry.has_value ? hand_out(self, entry.value) : nullptr;
}

// The size is not tracked and is reported as 0. The pointer is the stored one, not a copy.
void* vorn_properties_get_data_at(vorn_properties self, int index, int* size)
{
    if ( size )
        *size = 0;
    if ( !self || index < 0 || index >= self->count() )
        return nullptr;
    std::lock_guard lock(self->mutex);
    return self->entries[size_t(index)].data;
}

// Null tells a missing name apart from an empty text, which the numeric getters cannot do: their 0
// may also be a stored value.
char* vorn_properties_get(vorn_properties self, const char* name)
{
    if ( !self || !name || !self->has(name) )
        return nullptr;
    return hand_out(self, self->get(name));
}

int vorn_properties_get_int(vorn_properties self, const char* name)
{
    return self && name ? self->get_int(name) : 0;
}

double vorn_properties_get_double(vorn_properties self, const char* name)
{
    return self && name ? self->get_double(name) : 0.0;
}

void* vorn_properties_get_data(vorn_properties self, const char* name, int* size)
{
    if ( size )
        *size = 0;
    return self && name ? self->get_data(name) : nullptr;
}

// A null value is stored as an empty text; it does not remove the property.
int vorn_properties_set(vorn_properties self, const char* name, const char* value)
{
    if ( !self || !name )
        return 1;
    self->set(name, value ? value : "");
    return 0;
}

int vorn_properties_set_int(vorn_properties self, const char* name, int value)
{
    if ( !self || !name )
        return 1;
    self->set_int(name, value);
    return 0;
}

int vorn_properties_set_double(vorn_properties self, const char* name, double value)
{
    if ( !self || !name )
        return 1;
    self->set_double(name, value);
    return 0;
}

// The length and the serialiser are ignored. The destructor also decides the YAML form: only data
// given with vorn_properties_close_data is written out as a nested set.
int vorn_properties_set_data(vorn_properties self, const char* name, void* value, int,
                             vorn_destructor destroy, vorn_serialiser)
{
    if ( !self || !name )
        return 1;
    self->set_data(name, value, destroy);
    return 0;
}

// Splits at the first equals sign, so "a=b=c" sets a to "b=c" and "a=" sets an empty text. A
// missing name or sign is refused with 1.
int vorn_properties_parse(vorn_properties self, const char* namevalue)
{
    if ( !self || !namevalue )
        return 1;
    const char* eq = std::strchr(namevalue, '=');
    if ( !eq || eq == namevalue )
        return 1;
    std::string value = eq + 1;
    // Strips one enclosing pair of quotes without resolving escapes. The size check keeps a lone
    // quote from counting as both ends.
    if ( value.size() >= 2 && value.front() == '"' && value.back() == '"' )
        value = value.substr(1, value.size() - 2);
    self->set(std::string(namevalue, eq), value);
    return 0;
}

// Copies texts only, overwriting equal names. Data pointers stay behind, so two objects never end
// up destroying the same data through this call.
int vorn_properties_inherit(vorn_properties self, vorn_properties that)
{
    if ( !self || !that )
        return 1;
    for ( auto& entry : that->snapshot() )
        if ( entry.has_value )
            self->set(entry.name, entry.value);
    return 0;
}

// The text comes from strdup, so the caller releases it with free(). An empty set gives just the
// two document markers.
char* vorn_properties_serialise_yaml(vorn_properties self)
{
    if ( !self )
        return nullptr;
    std::string out = "---\n";
    write_yaml(self, 0, out, false);
    out += "...\n";
    return strdup(out.c_str());
}

// Registrations are not checked for duplicates: the same listener added twice is called twice per
// event. The owner pointer is passed back to it unchanged.
void vorn_events_listen(vorn_properties source, void* owner, const char* name,
                        vorn_listener listener)
{
    if ( !source || !name || !listener )
        return;
    std::lock_guard lock(source->mutex);
    source->listeners.push_back({owner, name, listener});
}

void vorn_events_fire(vorn_properties source, const char* name, vorn_event_data data)
{
    if ( !source || !name )
        return;
    // The list is copied under the lock and called without it, so a listener may register others
    // or block without holding up the object. One added during the firing is first called at the
    // next event.
    std::vector<vorn_object_s::Listener> listeners;
    {
        std::lock_guard lock(source->mutex);
        listeners = source->listeners;
    }
    for ( auto& l : listeners )
        if ( l.name == name )
            l.call(source, l.owner, data);
}

vorn_event_data vorn_event_data_none(void)
{
    return {0, 0};
}

vorn_event_data vorn_event_data_from_int(int value)
{
    return {1, value};
}

// Gives 0 for an event without a value, which looks the same as a carried 0.
int vorn_event_data_to_int(vorn_event_data data)
{
    return data.has_value ? data.value : 0;
}

int vorn_producer_get_length(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->native_length() : 0;
}

int vorn_producer_get_playtime(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->playtime() : 0;
}

int vorn_producer_get_in(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->in_point() : 0;
}

int vorn_producer_get_out(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->out_point() : 0;
}

double vorn_producer_get_fps(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->format.fps() : 0;
}

double vorn_producer_get_speed(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->speed() : 0;
}

int vorn_producer_position(vorn_producer self)
{
    Producer* p = as_producer(self);
    return p ? p->position() : 0;
}

int vorn_producer_seek(vorn_producer self, int position)
{
    Producer* p = as_producer(self);
    if ( !p )
        return 1;
    p->seek(position);
    return 0;
}

int vorn_producer_set_speed(vorn_producer self, double speed)
{
    Producer* p = as_producer(self);
    if ( !p )
        return 1;
    // Limits the speed to ten times in either direction, so 25 becomes 10. The caller still gets 0
    // and is not told.
    p->set_speed(std::clamp(speed, -10.0, 10.0));
    return 0;
}

int vorn_producer_set_in_and_out(vorn_producer self, int in, int out)
{
    Producer* p = as_producer(self);
    if ( !p )
        return 1;
    p->set_in_and_out(in, out);
    return 0;
}

void vorn_producer_close(vorn_producer self)
{
    vorn_properties_close(self);
}

// No reference is added here, so the caller must not close the result unless it takes one itself.
vorn_consumer vorn_service_consumer(vorn_service self)
{
    Producer* p = as_producer(self);
    return p ? p->own_consumer : nullptr;
}

int vorn_service_attach(vorn_service self, vorn_filter filter)
{
    auto* service = dynamic_cast<Service*>(self);
    if ( !service || !as_filter(filter) )
        return 1;
    service->attach(filter);
    return 0;
}

// Finds the start of a clip for jumping between cuts. Blanks and mixes count as clips too. With
// cuts of 100 and 50 frames, an in point of 10 and position 110, the track frame is 120, which
// lies in clip 1; index -1 then picks clip 0 and returns 0 - 10 = -10.
int vorn_multitrack_clip(vorn_multitrack self, vorn_whence whence, int index)
{
    auto* multitrack = dynamic_cast<Multitrack*>(self);
    if ( !multitrack || multitrack->track_count() == 0 )
        return 0;
    // Clip boundaries of the first track that holds cuts.
    Playlist* track = nullptr;
    for ( int t = 0; t < multitrack->track_count() && !track; ++t )
        if ( multitrack->track(t)->count() > 0 )
            track = multitrack->track(t);
    if ( !track )
        return 0;
    // Positions are counted from the composition's in point, as its seeks take them; a clip
    // that starts before the in point starts at a negative one.
    const int in = multitrack->in_point();
    // For other whence values the index is taken as a clip number counted from the first.
    int clip = index;
    // The sum is formed in 64 bits and capped, since position plus in point may not fit an int.
    if ( whence == vorn_whence_relative_current )
        clip = track->clip_at(
                   int(std::min<int64_t>(int64_t(multitrack->position()) + in, kMaxTrackLength))) +
               index;
    // Steps beyond either end stay on the first or last clip.
    clip = std::clamp(clip, 0, std::max(0, track->count() - 1));
    return track->clip_start(clip) - in;
}

// A handle that is not a producer is passed on as null and still returns 0; only a bad consumer
// gives 1.
int vorn_consumer_connect(vorn_consumer self, vorn_producer producer)
{
    Consumer* c = as_consumer(self);
    if ( !c )
        return 1;
    c->connect(as_producer(producer) ? producer : nullptr);
    return 0;
}

int vorn_consumer_start(vorn_consumer self)
{
    Consumer* c = as_consumer(self);
    return c ? c->start() : 1;
}

int vorn_consumer_stop(vorn_consumer self)
{
    Consumer* c = as_consumer(self);
    if ( !c )
        return 1;
    c->stop();
    return 0;
}

// Anything that is not a consumer counts as stopped, so a loop waiting for the stop ends.
int vorn_consumer_is_stopped(vorn_consumer self)
{
    Consumer* c = as_consumer(self);
    return c ? c->is_stopped() : 1;
}

void vorn_consumer_purge(vorn_consumer self)
{
    if ( Consumer* c = as_consumer(self) )
        c->purge();
}

int vorn_consumer_position(vorn_consumer self)
{
    Consumer* c = as_consumer(self);
    return c ? c->position() : 0;
}

void vorn_consumer_close(vorn_consumer self)
{
    vorn_properties_close(self);
}

void vorn_filter_close(vorn_filter self)
{
    vorn_properties_close(self);
}

} // extern "C"
