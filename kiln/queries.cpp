// Service queries: lists of the framework's services, profiles and presets, and the
// metadata of one of them, as YAML on standard output.
#include "kiln.h"

#include <cstdlib>
#include <cstring>

namespace {

bool starts_with(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Looks for an exact, case-sensitive "Hidden" among the values of the metadata's "tags" list; the
// names of the entries play no part. query_services uses it to leave entries out.
bool is_hidden(vorn_properties metadata)
{
    auto tags = static_cast<vorn_properties>(vorn_properties_get_data(metadata, "tags", nullptr));
    for ( int i = 0; i < vorn_properties_count(tags); ++i )
    {
        const char* value = vorn_properties_get_value(tags, i);
        // The null test must come first, since strcmp may not be given a null pointer.
        if ( value && std::strcmp(value, "Hidden") == 0 )
            return true;
    }
    return false;
}

// Prints the names in the list, not their values, as one YAML document. It takes over the list and
// closes it, so a caller can pass a freshly made one and forget it.
void query_list(vorn_properties list, const char* title)
{
    std::printf("---\n%s:\n", title);
    for ( int i = 0; i < vorn_properties_count(list); ++i )
        std::printf("  - %s\n", vorn_properties_get_name(list, i));
    std::printf("...\n");
    vorn_properties_close(list);
}

// Prints one entry of a list in full and, like query_list, closes the list it was given, whether
// or not the entry was found.
void query_named(vorn_properties list, const char* kind, const char* id)
{
    auto item = static_cast<vorn_properties>(vorn_properties_get_data(list, id, nullptr));
    if ( item )
    {
        // The item comes out of the list and is not closed separately, so the list has to stay
        // open until the text is made. The text itself is a buffer to be freed here.
        char* yaml = vorn_properties_serialise_yaml(item);
        std::fputs(yaml, stdout);
        std::free(yaml);
    }
    else
    {
        // The leading "#" makes the answer a YAML comment, so a reader of the output still gets
        // valid YAML.
        std::printf("# No metadata for %s \"%s\"\n", kind, id);
    }
    vorn_properties_close(list);
}

// The list is not built here: the avformat consumer gives it when started with the property set to
// "list". The second argument only words the message for a consumer that could not be made.
void query_avformat(const char* property, const char* missing)
{
    vorn_consumer consumer = vorn_factory_consumer(nullptr, "avformat", nullptr);
    if ( consumer )
    {
        vorn_properties_set(consumer, property, "list");
        vorn_consumer_start(consumer);
        vorn_consumer_close(consumer);
    }
    else
    {
        std::printf("# No %s - failed to load avformat consumer\n", missing);
    }
}

// Ties the start of a query word to the service type to look up and the word used when nothing is
// found. The prefix includes the "=", so "filter" alone does not match "filter=".
struct MetadataPrefix
{
    const char* prefix;
    vorn_service_type type;
    const char* word;
};

} // namespace

void query_services(vorn_repository repository, vorn_service_type type)
{
    vorn_properties services = nullptr;
    const char* name = nullptr;
    switch ( type )
    {
        case vorn_service_consumer_type:
            services = vorn_repository_consumers(repository);
            name = "consumers";
            break;
        case vorn_service_filter_type:
            services = vorn_repository_filters(repository);
            name = "filters";
            break;
        case vorn_service_link_type:
            services = vorn_repository_links(repository);
            name = "links";
            break;
        case vorn_service_producer_type:
            services = vorn_repository_producers(repository);
            name = "producers";
            break;
        case vorn_service_transition_type:
            services = vorn_repository_transitions(repository);
            name = "transitions";
            break;
        // Leaving before anything is printed means the code below can rely on both the name and
        // the list being set.
        default:
            return;
    }
    std::printf("---\n%s:\n", name);
    for ( int i = 0; i < vorn_properties_count(services); ++i )
    {
        const char* id = vorn_properties_get_name(services, i);
        // Tags are found only in a service's metadata, so it is looked up for each name. It is not
        // closed here, unlike the list of services.
        vorn_properties metadata = vorn_repository_metadata(repository, type, id);
        if ( !is_hidden(metadata) )
            std::printf("  - %s\n", id);
    }
    std::printf("...\n");
    vorn_properties_close(services);
}

// Hidden services are not filtered here: one that the lists omit can still be asked for by its
// name.
void query_metadata(vorn_repository repository, vorn_service_type type, const char* typestr,
                    const char* id)
{
    vorn_properties metadata = vorn_repository_metadata(repository, type, id);
    if ( metadata )
    {
        char* yaml = vorn_properties_serialise_yaml(metadata);
        std::fputs(yaml, stdout);
        std::free(yaml);
    }
    else
    {
        std::printf("# No metadata for %s \"%s\"\n", typestr, id);
    }
}

// A missing word, an option in its place or a word that matches nothing ends in the full listing;
// every recognised word returns before that.
void run_query(vorn_repository repository, const char* what)
{
    static const MetadataPrefix prefixes[] = {
        {"consumer=", vorn_service_consumer_type, "consumer"},
        {"filter=", vorn_service_filter_type, "filter"},
        {"link=", vorn_service_link_type, "link"},
        {"producer=", vorn_service_producer_type, "producer"},
        {"transition=", vorn_service_transition_type, "transition"},
    };
    // Dereferences the word, so it may be called only after the null test below.
    auto is = [&](const char* a, const char* b) {
        return std::strcmp(what, a) == 0 || std::strcmp(what, b) == 0;
    };
    if ( what && what[0] != '-' )
    {
        if ( is("consumers", "consumer") )
            return query_services(repository, vorn_service_consumer_type);
        if ( is("filters", "filter") )
            return query_services(repository, vorn_service_filter_type);
        if ( is("links", "link") )
            return query_services(repository, vorn_service_link_type);
        if ( is("producers", "producer") )
            return query_services(repository, vorn_service_producer_type);
        if ( is("transitions", "transition") )
            return query_services(repository, vorn_service_transition_type);
        if ( is("profiles", "profile") )
            return query_list(vorn_profile_list(), "profiles");
        if ( is("presets", "preset") )
            return query_list(vorn_repository_presets(), "presets");
        // Only the beginning counts, so "format", "formats" and "formatsX" all give the same list.
        if ( starts_with(what, "format") )
            return query_avformat("f", "formats");
        if ( starts_with(what, "acodec") || std::strcmp(what, "audio_codecs") == 0 )
            return query_avformat("acodec", "audio codecs");
        if ( starts_with(what, "vcodec") || std::strcmp(what, "video_codecs") == 0 )
            return query_avformat("vcodec", "video codecs");
        // The identifier is what follows the prefix: "filter=volume" skips 7 characters and looks
        // up "volume".
        for ( auto& p : prefixes )
            if ( starts_with(what, p.prefix) )
                return query_metadata(repository, p.type, p.word, what + std::strlen(p.prefix));
        // 8 is the length of "profile=", as 7 is that of "preset=" below; both must change with
        // their strings.
        if ( starts_with(what, "profile=") )
            return query_named(vorn_profile_list(), "profile", what + 8);
        if ( starts_with(what, "preset=") )
            return query_named(vorn_repository_presets(), "preset", what + 7);
    }
    // Each call writes its own document between "---" and "...", so the whole answer reads as a
    // stream of five.
    query_services(repository, vorn_service_consumer_type);
    query_services(repository, vorn_service_filter_type);
    query_services(repository, vorn_service_link_type);
    query_services(repository, vorn_service_producer_type);
    query_services(repository, vorn_service_transition_type);
    std::printf("# You can query the metadata for a specific service using:\n"
                "# -query <type>=<identifier>\n"
                "# where <type> is one of: consumer, filter, producer, or transition.\n");
}
