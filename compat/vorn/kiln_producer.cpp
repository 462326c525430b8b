// The "kiln" producer: a composition described by command-line words. Producers go onto
// the current track of a multitrack; name=value words set properties of the object named
// just before them; options build tracks, cuts, mixes, filters, transitions and chains.
#include "composition.hpp"
#include "consumers.hpp"
#include "files_read.hpp"
#include "graph_filter.hpp"
#include "media_producer.hpp"
#include "numbers.hpp"
#include "project_files.hpp"
#include "repository.hpp"

#include <cstdlib>
#include <cstring>
#include <set>

namespace vorn {

namespace {

// A group's properties also go onto the command line's consumer, so a project file's group may
// not name where and in what form it writes.
bool chooses_output(const std::string& word)
{
    return word.compare(0, 7, "target=") == 0 || word.compare(0, 2, "f=") == 0;
}

std::string refusal_of_group_output(const std::string& project, const std::string& word)
{
    return "project file \"" + project + "\" may not choose where the output goes: \"-group " +
           word + "\"";
}

// Why an in point, out point or length given as name=value cannot be used, or empty. Each is a
// frame number: a negative out point would read as "unset" and play the whole length, and one
// beyond an int (or not a number at all) would wrap or play whatever the conversion makes of it.
std::string frame_number_refusal(const std::string& word, size_t eq)
{
    const std::string name = word.substr(0, eq);
    const char* what = name == "in"       ? "an in point"
                       : name == "out"    ? "an out point"
                       : name == "length" ? "a length"
                                          : nullptr;
    if ( !what )
        return {};
    const int64_t least = name == "length" ? 1 : 0;
    int64_t frames = 0;
    if ( whole_number_within(word.substr(eq + 1), least, kMaxTrackLength, frames) )
        return {};
    return word + ": " + what + " must be a whole number of frames from " + std::to_string(least) +
           " to " + std::to_string(kMaxTrackLength);
}

void split_id(const std::string& word, std::string& id, std::string& arg)
{
    auto colon = word.find(':');
    id = word.substr(0, colon);
    arg = colon == std::string::npos ? std::string() : word.substr(colon + 1);
}

class Builder
{
public:
    explicit Builder(const Format& f) : format(f), multitrack(new Multitrack(f))
    {
        track = multitrack->add_track(false, false);
    }
    ~Builder()
    {
        vorn_producer_close(pending);
        vorn_producer_close(first);
        vorn_properties_close(group);
        vorn_producer_close(multitrack);
        vorn_properties_close(last_chain);
        for ( auto* t : transitions )
            vorn_properties_close(t);
        vorn_consumer_close(consumer);
    }

    vorn_producer build(const std::vector<Word>& input);

private:
    bool fail(const std::string& message)
    {
        vorn_log(VORN_LOG_ERROR, "%s\n", message.c_str());
        return false;
    }
    void flush();
    bool add_transitions();
    bool producer_word(const std::string& word, const std::string& project);
    bool option(const std::vector<std::string>& words, size_t& i);
    bool filter_option(const std::string& name, const std::string& word);
    // The number after the option words[i], checked against the option's range.
    bool number_after(const std::vector<std::string>& words, size_t& i, int& n);
    bool length_fits(const std::vector<std::string>& words, size_t first, size_t last);
    void set_target(vorn_properties object) { target = object; }

    Format format;
    Multitrack* multitrack;
    Playlist* track;
    vorn_producer pending = nullptr;
    vorn_producer first = nullptr;
    vorn_properties group = nullptr;
    vorn_properties target = nullptr;
    vorn_producer last_chain = nullptr;
    vorn_consumer consumer = nullptr;
    std::vector<vorn_properties> transitions;
    // For each word, the project file it came from (empty for the command line's own).
    std::vector<std::string> projects;
    // Every file the composition reads (media, project files, a profile file), so that no
    // output is written over one of them.
    std::vector<std::string> files_read;
    bool in_group = false;
    // Set when a cut was refused after its words were read (see flush).
    bool broken = false;
};

// A transition brings its upper track b_track in over a_track, a track below it; a track
// number that names no track of the composition would leave it out without a word.
bool Builder::add_transitions()
{
    const int tracks = multitrack->track_count();
    for ( auto* t : transitions )
    {
        int64_t a = 0, b = 1;
        const std::string a_text = t->get("a_track"), b_text = t->get("b_track");
        if ( (!a_text.empty() && !whole_number_within(a_text, 0, tracks - 1, a)) ||
             (!b_text.empty() && !whole_number_within(b_text, 0, tracks - 1, b)) || a >= b ||
             b >= tracks )
            return fail("-transition " + t->get("vorn_service") +
                        " a_track=" + (a_text.empty() ? "0" : a_text) +
                        " b_track=" + (b_text.empty() ? "1" : b_text) + ": the composition has " +
                        std::to_string(tracks) + (tracks == 1 ? " track" : " tracks") +
                        ", numbered from 0; a_track must lie below b_track");
        MixKind kind;
        kind.video = t->get("vorn_service") != "mix";
        kind.audio = t->get("vorn_service") == "mix";
        const int last = multitrack->native_length() - 1;
        const int in = t->get_int("in", 0), out = t->get_int("out", last);
        // One that ends before it starts, or starts after the composition's end, would never
        // run, without a word.
        const std::string points = "-transition " + t->get("vorn_service") +
                                   " in=" + std::to_string(in) + " out=" + std::to_string(out);
        if ( in > out && (t->has("in") || t->has("out")) )
            return fail(points + ": the in point lies after the out point");
        if ( in > last && last >= 0 )
            return fail(points + ": the composition's frames are 0 to " + std::to_string(last));
        multitrack->add_transition(int(a), int(b), in, out, kind);
    }
    return true;
}

void Builder::flush()
{
    if ( !pending )
        return;
    Producer* p = as_producer(pending);
    // A media file plays the streams its video_index and audio_index name; in a chain, those
    // the chain was given.
    std::string why;
    auto* media = dynamic_cast<MediaProducer*>(p);
    if ( auto* chain = dynamic_cast<Chain*>(p) )
    {
        media = dynamic_cast<MediaProducer*>(chain->source_producer());
        for ( const char* name : {"video_index", "audio_index"} )
            if ( media && chain->has(name) )
                media->set(name, chain->get(name));
    }
    if ( media && !media->open_streams(why) )
    {
        broken = !fail(why);
        vorn_producer_close(pending);
        pending = nullptr;
        return;
    }
    int out = p->get_int("out", -1);
    // A cut that ends before it starts would be left out without a word. (An in point past
    // the end of the producer is held at its last frame, as before.)
    if ( out >= 0 && p->in_point() > out && p->in_point() < p->native_length() )
    {
        broken = !fail("in=" + std::to_string(p->in_point()) + " out=" + std::to_string(out) +
                       " of \"" + p->get("resource") + "\": the in point lies after the out point");
        vorn_producer_close(pending);
        pending = nullptr;
        return;
    }
    track->append(pending, p->in_point(), out);
    vorn_producer_close(pending);
    pending = nullptr;
}

bool Builder::producer_word(const std::string& word, const std::string& project)
{
    flush();
    std::string id, arg;
    split_id(word, id, arg);
    const std::set<std::string> services = {"colour", "color", "blank", "avformat"};
    bool named_service = services.count(id) && (word.find(':') != std::string::npos || word == id);
    std::string service = named_service ? id : "avformat";
    std::string resource = named_service ? arg : word;
    // A project file's media go through the input guard too: nothing a file names inside
    // itself is followed.
    bool from_project = !project.empty() && service == "avformat";
    if ( from_project )
    {
        std::string path;
        std::string refusal = project_input_refusal(project, resource, path);
        if ( !refusal.empty() )
            return fail(refusal);
        resource = path;
    }
    if ( service == "avformat" )
        files_read.push_back(resource);
    vorn_producer made = make_producer(format, service, resource, from_project);
    if ( !made )
        return fail("cannot make a producer of \"" + word + "\"");
    if ( group )
        vorn_properties_inherit(made, group);
    if ( !first )
    {
        vorn_properties_inc_ref(made);
        first = made;
    }
    pending = made;
    set_target(made);
    return true;
}

// Whether the current track still fits the frame numbers after the words from `first` to `last`
// (an option and its value; none at the end).
bool Builder::length_fits(const std::vector<std::string>& words, size_t first, size_t last)
{
    bool fits = true;
    for ( int t = 0; t < multitrack->track_count(); ++t )
        fits = fits && multitrack->track(t)->total_length() <= kMaxTrackLength;
    if ( fits )
        return true;
    std::string limit = "more than " + std::to_string(kMaxTrackLength) + " frames";
    if ( first >= words.size() )
        return fail("a track of the composition would last " + limit);
    std::string what = words[first];
    if ( last != first && last < words.size() )
        what += " " + words[last];
    return fail(what + ": the track would last " + limit);
}

bool Builder::number_after(const std::vector<std::string>& words, size_t& i, int& n)
{
    // The least each option takes; the split frame may count back from the end of the cut.
    const std::string& name = words[i];
    // A cut played no times in all would have to leave the track: a count that says so is
    // refused rather than played once.
    const int64_t least = name == "-split" ? -kMaxTrackLength
                          : name == "-mix" || name == "-join" || name == "-repeat" ? 1
                                                                                   : 0;
    const char* what = name == "-blank"    ? "a blank's length in frames"
                       : name == "-repeat" ? "a repeat count"
                       : name == "-split"  ? "a split frame"
                       : name == "-mix"    ? "a mix length in frames"
                                           : "a count of clips";
    const std::string text = i + 1 < words.size() ? words[++i] : std::string();
    int64_t value = 0;
    if ( whole_number_within(text, least, kMaxTrackLength, value) )
    {
        n = int(value);
        return true;
    }
    return fail(name + " " + text + ": " + what + " must be a whole number from " +
                std::to_string(least) + " to " + std::to_string(kMaxTrackLength));
}

bool Builder::filter_option(const std::string& name, const std::string& word)
{
    std::string id, arg;
    split_id(word, id, arg);
    vorn_filter filter = make_graph_filter(format, id, arg);
    if ( !filter )
        return fail("no filter service \"" + id + "\"");
    bool ok = true;
    if ( std::string refused = settings_refusal(filter); !refused.empty() )
    {
        vorn_filter_close(filter);
        return fail(refused);
    }
    if ( name == "-attach" )
    {
        multitrack->attach(filter);
    }
    else if ( name == "-filter" || name == "-attach-track" )
    {
        track->attach(filter);
    }
    else if ( name == "-attach-cut" )
    {
        flush();
        ok = track->attach_to_last(filter) || fail("-attach-cut: the track has no cut");
    }
    else if ( name == "-attach-clip" )
    {
        vorn_producer clip = pending ? pending : track->last_producer();
        if ( auto* service = dynamic_cast<Service*>(clip) )
            service->attach(filter);
        else
            ok = fail("-attach-clip: there is no producer");
    }
    set_target(filter);
    vorn_filter_close(filter);
    return ok;
}

bool Builder::option(const std::vector<std::string>& words, size_t& i)
{
    const std::string& name = words[i];
    auto next = [&]() -> std::string { return i + 1 < words.size() ? words[++i] : std::string(); };
    in_group = false;
    if ( name == "-track" || name == "-audio-track" || name == "-hide-video" ||
         name == "-video-track" || name == "-hide-audio" || name == "-null-track" ||
         name == "-hide-track" )
    {
        flush();
        bool hide_video = name == "-audio-track" || name == "-hide-video" ||
                          name == "-null-track" || name == "-hide-track";
        bool hide_audio = name == "-video-track" || name == "-hide-audio" ||
                          name == "-null-track" || name == "-hide-track";
        track = multitrack->add_track(hide_video, hide_audio);
        set_target(nullptr);
        return true;
    }
    if ( name == "-blank" )
    {
        flush();
        int frames = 0;
        if ( !number_after(words, i, frames) )
            return false;
        track->append_blank(frames);
        set_target(nullptr);
        return true;
    }
    if ( name == "-join" || name == "-repeat" || name == "-split" || name == "-mix" )
    {
        flush();
        int n = 0;
        if ( !number_after(words, i, n) )
            return false;
        bool ok = name == "-join"     ? track->join_last(n)
                  : name == "-repeat" ? track->repeat_last(n)
                  : name == "-split"  ? track->split_last(n)
                                      : track->mix_last(n);
        set_target(nullptr);
        return ok ||
               fail(name + " " + std::to_string(n) + ": not possible on the cuts of this track");
    }
    if ( name == "-remove" || name == "-swap" )
    {
        flush();
        set_target(nullptr);
        return (name == "-remove" ? track->remove_last() : track->swap_last()) ||
               fail(name + ": not enough cuts on this track");
    }
    if ( name == "-mixer" )
    {
        std::string id = next();
        return track->set_last_mix_kind(id) ||
               fail("-mixer: no transition service \"" + id + "\" for a mix");
    }
    if ( name == "-group" )
    {
        vorn_properties_close(group);
        group = vorn_properties_new();
        set_target(group);
        in_group = true;
        return true;
    }
    if ( name == "-filter" || name == "-attach" || name == "-attach-cut" ||
         name == "-attach-track" || name == "-attach-clip" )
        return filter_option(name, next());
    if ( name == "-transition" )
    {
        flush();
        std::string id, arg;
        split_id(next(), id, arg);
        if ( id != "luma" && id != "dissolve" && id != "mix" )
            return fail("no transition service \"" + id + "\"");
        vorn_properties t = vorn_properties_new();
        t->set("vorn_service", id);
        transitions.push_back(t);
        set_target(t);
        return true;
    }
    if ( name == "-chain" )
    {
        std::string word = next();
        if ( !producer_word(word, projects[i]) )
            return false;
        auto* chain = new Chain(format, pending);
        if ( first == pending )
        {
            vorn_producer_close(first);
            vorn_properties_inc_ref(chain);
            first = chain;
        }
        vorn_producer_close(pending);
        pending = chain;
        vorn_properties_close(last_chain);
        vorn_properties_inc_ref(chain);
        last_chain = chain;
        set_target(chain);
        return true;
    }
    if ( name == "-link" )
    {
        std::string id, arg;
        split_id(next(), id, arg);
        auto* chain = dynamic_cast<Chain*>(last_chain);
        if ( !chain )
            return fail("-link " + id + ": there is no chain to add it to");
        vorn_filter link = make_link(format, id, arg);
        if ( !link )
            return fail("no link service \"" + id + "\"");
        if ( std::string refused = settings_refusal(link); !refused.empty() )
        {
            vorn_filter_close(link);
            return fail(refused);
        }
        chain->add_link(link);
        set_target(link);
        vorn_filter_close(link);
        return true;
    }
    if ( name == "-consumer" )
    {
        std::string project = projects[i];
        std::string id, arg;
        split_id(next(), id, arg);
        if ( project.empty() )
            project = projects[i];
        vorn_consumer_close(consumer);
        consumer = id.empty() ? nullptr : make_consumer(format, id, arg);
        if ( consumer && !project.empty() )
            as_consumer(consumer)->confine_output(project);
        set_target(consumer);
        // The player falls back to its window for a consumer it cannot make from its own
        // words, and says so; one a project file names it never sees.
        if ( !consumer && !id.empty() && !project.empty() )
            return fail("project file \"" + project + "\": no consumer service \"" + id + "\"");
        return true;
    }
    // The player's own options: skip them and the words they take.
    static const std::set<std::string> with_value = {"-profile", "-loglevel"};
    if ( with_value.count(name) )
    {
        std::string value = next();
        if ( name == "-profile" )
            files_read.push_back(value);
        return true;
    }
    if ( name == "-repository" || name == "-serialise" )
    {
        if ( i + 1 < words.size() && words[i + 1][0] != '-' )
            ++i;
        return true;
    }
    static const std::set<std::string> player_options = {
        "-progress", "-progress2", "-silent", "-quiet", "-verbose", "-timings",  "-debug", "-abort",
        "-getc",     "-setlocale", "-jack",   "-help",  "-version", "--version", "-query"};
    if ( !player_options.count(name) )
        vorn_log(VORN_LOG_WARNING, "unknown option %s (ignored)\n", name.c_str());
    set_target(nullptr);
    return true;
}

vorn_producer Builder::build(const std::vector<Word>& input)
{
    std::vector<std::string> words;
    for ( const Word& word : input )
    {
        words.push_back(word.text);
        projects.push_back(word.project);
        if ( !word.project.empty() && (files_read.empty() || files_read.back() != word.project) )
            files_read.push_back(word.project);
    }
    for ( size_t i = 0; i < words.size(); ++i )
    {
        const std::string& word = words[i];
        if ( word.empty() )
            continue;
        if ( word[0] == '-' && word.size() > 1 )
        {
            size_t at = i;
            if ( !option(words, i) || broken || !length_fits(words, at, i) )
                return nullptr;
            continue;
        }
        auto eq = word.find('=');
        if ( eq != std::string::npos && eq > 0 && word.find('/') > eq )
        {
            if ( std::string refused = frame_number_refusal(word, eq); !refused.empty() )
            {
                fail(refused);
                return nullptr;
            }
            if ( target && target == group && !projects[i].empty() && chooses_output(word) )
            {
                fail(refusal_of_group_output(projects[i], word));
                return nullptr;
            }
            if ( target )
                vorn_properties_parse(target, word.c_str());
            if ( std::string refused = as_filter(target) ? settings_refusal(target) : "";
                 !refused.empty() )
            {
                fail(refused);
                return nullptr;
            }
            continue;
        }
        if ( !producer_word(word, projects[i]) || broken )
            return nullptr;
    }
    flush();
    if ( broken || !length_fits(words, words.size(), words.size()) )
        return nullptr;
    if ( !add_transitions() )
        return nullptr;
    multitrack->set("vorn_service", "kiln");
    multitrack->set_int("length", multitrack->native_length());
    multitrack->set_int("out", multitrack->native_length() - 1);
    multitrack->set_data("multitrack", multitrack, nullptr);
    multitrack->set_data(kFilesRead, make_list(files_read), vorn_properties_close_data);
    if ( first )
    {
        multitrack->set_data("first_producer", first, vorn_properties_close_data);
        first = nullptr;
    }
    if ( group )
    {
        multitrack->set_data("group", group, vorn_properties_close_data);
        group = nullptr;
    }
    if ( consumer )
    {
        multitrack->own_consumer = consumer;
        as_consumer(consumer)->connect(multitrack);
        consumer = nullptr;
    }
    Multitrack* result = multitrack;
    multitrack = nullptr;
    return result;
}

} // namespace

vorn_producer make_kiln_producer(const Format& format, const char* const* argv)
{
    std::string refusal;
    std::vector<Word> words = expand_project_files(argv, refusal);
    if ( !refusal.empty() )
    {
        vorn_log(VORN_LOG_ERROR, "%s\n", refusal.c_str());
        return nullptr;
    }
    Builder builder(format);
    return builder.build(words);
}

} // namespace vorn
