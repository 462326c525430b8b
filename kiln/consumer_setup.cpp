// Choosing and making the consumers, JACK transport filters and the project file.
#include "kiln.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Turns the command line's -consumer words into live consumers and ties them to the transport.
// load_consumer fills the caller's slot with one consumer, or with a single wrapping consumer that
// holds one property set per -consumer word. Each consumer that lands in the slot gets
// transport_action as its callback, stored without a destructor since a function needs no freeing.
// The JACK part runs later, once settle_consumer has set jack_allowed, and leaves its filter on
// the consumer where transport_action looks it up.
void set_transport_callback(vorn_consumer consumer)
{
    vorn_properties_set_data(consumer, "transport_callback",
                             reinterpret_cast<void*>(&transport_action), 0, nullptr, nullptr);
}

// Can be called again with the same slot, as SDL_main does once the profile is settled: the old
// consumer is closed and rebuilt from the same words. With no -consumer word and no wrapping
// consumer needed, the slot stays as it was.
int load_consumer(vorn_consumer* slot, vorn_profile profile, int argc, char** argv)
{
    if ( argc < 2 )
        return 0;
    bool gpu = false, xgl = false;
    int consumer_words = 0;
    for ( int i = 1; i < argc; ++i )
    {
        // A prefix match, so any word starting with "glsl." or "movit." counts, wherever it
        // stands.
        if ( std::strncmp(argv[i], "glsl.", 5) == 0 || std::strncmp(argv[i], "movit.", 6) == 0 )
            gpu = true;
        if ( std::strcmp(argv[i], "xgl") == 0 )
            xgl = true;
        // Only a bare word names the old SDL consumers: a file called "sdl" is a file. The
        // word right after -consumer is always a service id, so that one counts too.
        bool sdl1 = !std::strcmp(argv[i], "sdl") || !std::strcmp(argv[i], "sdl_audio") ||
                    !std::strcmp(argv[i], "sdl_preview") || !std::strcmp(argv[i], "sdl_still");
        bool after_consumer = i > 1 && std::strcmp(argv[i - 1], "-consumer") == 0;
        if ( sdl1 && (after_consumer || access(argv[i], F_OK) != 0) )
        {
            std::fprintf(stderr,
                         "Error: This program was linked against SDL2, which is incompatible with\n"
                         "SDL1 consumers. Aborting.\n");
            // Refused before the slot is touched, so the caller still owns whatever was in it.
            return 1;
        }
        if ( std::strcmp(argv[i], "-consumer") == 0 )
            ++consumer_words;
    }
    bool multi = false;
    const char* multi_service = "multi";
    // GPU words without "xgl" force the wrapping consumer even for one -consumer word or none;
    // otherwise it takes at least two.
    if ( gpu && !xgl )
    {
        multi = true;
        multi_service = "qglsl";
    }
    else if ( gpu )
    {
        multi = consumer_words >= 2;
    }
    else
    {
        multi = consumer_words >= 2;
    }
    if ( !multi )
    {
        for ( int i = 1; i < argc; ++i )
        {
            if ( std::strcmp(argv[i], "-consumer") != 0 )
                continue;
            vorn_consumer_close(*slot);
            *slot = nullptr;
            std::string id, arg;
            bool has_id = i + 1 < argc;
            if ( has_id )
            {
                std::string word = argv[i + 1];
                auto colon = word.find(':');
                // Splits at the first colon only: "name:a:b" gives id "name" and argument "a:b".
                // Without a colon the whole word is the id.
                id = word.substr(0, colon);
                if ( colon != std::string::npos )
                    arg = word.substr(colon + 1);
            }
            *slot = vorn_factory_consumer(profile, has_id ? id.c_str() : nullptr,
                                          has_id && !arg.empty() ? arg.c_str() : nullptr);
            if ( !*slot )
            {
                ++i;
                continue;
            }
            set_transport_callback(*slot);
            if ( has_id )
                ++i;
            // Takes the words holding '=' up to the first without one: in "-consumer x a=1 b=2
            // clip c=3" the consumer gets a and b, while c=3 is left alone.
            while ( i + 1 < argc && std::strchr(argv[i + 1], '=') )
                vorn_properties_parse(*slot, argv[++i]);
        }
        return 0;
    }
    vorn_consumer_close(*slot);
    *slot = vorn_factory_consumer(profile, multi_service, nullptr);
    if ( *slot )
        set_transport_callback(*slot);
    int counter = 0;
    for ( int i = 1; i < argc; ++i )
    {
        if ( std::strcmp(argv[i], "-consumer") != 0 || i + 1 >= argc )
            continue;
        vorn_properties set = vorn_properties_new();
        std::string key = std::to_string(counter++);
        // The slot's consumer takes ownership of the set under the key "0", "1" and so on, and
        // closes it with itself. The set is filled in afterwards through the same pointer. Without
        // a consumer nobody would own it, so it is closed here.
        if ( *slot )
            vorn_properties_set_data(*slot, key.c_str(), set, 0, vorn_properties_close_data,
                                     nullptr);
        else
            vorn_properties_close(set);
        std::string word = argv[++i];
        auto colon = word.find(':');
        if ( !*slot )
        {
            while ( i + 1 < argc && std::strchr(argv[i + 1], '=') )
                ++i;
            continue;
        }
        vorn_properties_set(set, "vorn_service", word.substr(0, colon).c_str());
        if ( colon != std::string::npos )
            vorn_properties_set(set, "target", word.substr(colon + 1).c_str());
        while ( i + 1 < argc && std::strchr(argv[i + 1], '=') )
            vorn_properties_parse(set, argv[++i]);
    }
    return 0;
}

void attach_jack(RunSettings& run, vorn_consumer consumer)
{
    vorn_filter jack = vorn_factory_filter(run.profile, "jackrack", nullptr);
    if ( !jack )
    {
        // Without the filter there is nothing to keep in step: play on with our own sound.
        std::fprintf(
            stderr,
            "JACK transport is not available (no filter \"jackrack\"); playing without it.\n");
        return;
    }
    // The consumer owns the filter through the "jack_filter" property and is also the owner passed
    // to both listeners, which find their producer through it.
    vorn_service_attach(consumer, jack);
    vorn_properties_set_int(consumer, "audio_off", 1);
    vorn_properties_set_data(consumer, "jack_filter", jack, 0,
                             reinterpret_cast<vorn_destructor>(vorn_filter_close), nullptr);
    vorn_events_listen(jack, consumer, "jack-started", on_jack_started);
    vorn_events_listen(jack, consumer, "jack-stopped", on_jack_stopped);
}

void attach_jack_for_playback(RunSettings& run, vorn_consumer consumer, int argc, char** argv)
{
    if ( !run.jack_allowed )
        return;
    for ( int i = 1; i < argc; ++i )
    {
        if ( i > 1 && argv[i][0] != '-' )
            continue;
        // The word after -serialise is its value, skipped here as in prescan_options, so a "-jack"
        // in that place is not taken as the option.
        if ( std::strcmp(argv[i], "-serialise") == 0 )
        {
            ++i;
            continue;
        }
        if ( std::strcmp(argv[i], "-jack") == 0 )
            attach_jack(run, consumer);
    }
}
