// The player's entry: option pre-scan, framework and profile set-up, the consumer choice,
// the composition producer, project files and the run to its end.
#include "kiln.h"

#include "compat/output_guard/stop_signals.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* base_name(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void start_framework(RunSettings& run)
{
    if ( run.framework_started )
        return;
    run.framework_started = true;
    run.repository = vorn_factory_init(run.repository_dir);
    if ( run.repository && run.set_locale )
    {
        const char* lc_all = std::getenv("LC_ALL");
        std::setlocale(LC_ALL, lc_all ? lc_all : "");
    }
}

int log_level_for(char letter, int current)
{
    switch ( letter )
    {
        case 'd':
            return VORN_LOG_DEBUG;
        case 'e':
            return VORN_LOG_ERROR;
        case 'f':
            return VORN_LOG_FATAL;
        case 'i':
            return VORN_LOG_INFO;
        case 'p':
            return VORN_LOG_PANIC;
        case 'q':
            return VORN_LOG_QUIET;
        case 't':
            return VORN_LOG_TIMINGS;
        case 'v':
            return VORN_LOG_VERBOSE;
        case 'w':
            return VORN_LOG_WARNING;
        default:
            return current;
    }
}

bool profiles_differ(vorn_profile a, vorn_profile b)
{
    return a->width != b->width || a->height != b->height ||
           a->frame_rate_num != b->frame_rate_num || a->frame_rate_den != b->frame_rate_den ||
           a->sample_aspect_num != b->sample_aspect_num ||
           a->sample_aspect_den != b->sample_aspect_den || a->colorspace != b->colorspace;
}

int finish(RunSettings& run, vorn_consumer consumer, int status)
{
    vorn_producer_close(g_producer);
    g_producer = nullptr;
    vorn_consumer_close(consumer);
    vorn_profile_close(run.profile);
    vorn_profile_close(run.backup);
    vorn_factory_close();
    return status;
}

// Acts on the player's own options before anything else; the composition's words are left
// to the producer. Answers -1 to go on, or the exit status of a run that ends here.
int prescan_options(RunSettings& run, int argc, char** argv, const char* program_name)
{
    for ( int i = 1; i < argc; ++i )
        if ( std::strcmp(argv[i], "-setlocale") == 0 )
            run.set_locale = true;
    for ( int i = 1; i < argc; ++i )
    {
        const char* word = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if ( !std::strcmp(word, "-serialise") )
        {
            if ( next && names_a_project(next) )
            {
                run.store_name = next;
                run.serialise = true;
            }
            else if ( !next || next[0] == '-' )
            {
                run.serialise = true;
            }
            ++i;
        }
        else if ( !std::strcmp(word, "-profile") )
        {
            start_framework(run);
            if ( next && next[0] != '-' )
            {
                vorn_profile_close(run.profile);
                run.profile = vorn_profile_init(next);
                if ( !run.profile )
                    return 1;
            }
            ++i;
        }
        else if ( !std::strcmp(word, "-progress") )
        {
            run.progress = 1;
        }
        else if ( !std::strcmp(word, "-progress2") )
        {
            run.progress = 2;
        }
        else if ( !std::strcmp(word, "-query") )
        {
            start_framework(run);
            run_query(run.repository, next);
            std::fflush(stdout);
            return 0;
        }
        else if ( !std::strcmp(word, "-silent") )
        {
            run.silent = true;
        }
        else if ( !std::strcmp(word, "-quiet") )
        {
            vorn_log_set_level(VORN_LOG_QUIET);
            run.silent = true;
        }
        else if ( !std::strcmp(word, "-verbose") )
        {
            vorn_log_set_level(VORN_LOG_VERBOSE);
        }
        else if ( !std::strcmp(word, "-timings") )
        {
            vorn_log_set_level(VORN_LOG_TIMINGS);
        }
        else if ( !std::strcmp(word, "-version") || !std::strcmp(word, "--version") )
        {
            show_version(program_name);
            return 0;
        }
        else if ( !std::strcmp(word, "-debug") )
        {
            vorn_log_set_level(VORN_LOG_DEBUG);
        }
        else if ( !std::strcmp(word, "-loglevel") )
        {
            if ( next )
                vorn_log_set_level(log_level_for(next[0], vorn_log_get_level()));
            ++i;
        }
        else if ( !std::strcmp(word, "-abort") )
        {
            run.abort_at_end = true;
        }
        else if ( !std::strcmp(word, "-getc") )
        {
            run.is_getc = true;
        }
        else if ( !std::strcmp(word, "-repository") && !run.framework_started )
        {
            if ( !next )
                break;
            if ( next[0] != '-' )
            {
                run.repository_dir = next;
                ++i;
            }
        }
        else if ( !std::strcmp(word, "-consumer") )
        {
            run.consumer_named = true;
        }
    }
    return -1;
}

// The working profile: the one named by -profile or VORN_PROFILE is explicit; without one
// the default is, until a producer suggests better. False when VORN_PROFILE names a profile file
// that cannot be used (the framework said why).
bool choose_profile(RunSettings& run, int argc)
{
    if ( argc > 1 )
    {
        if ( !run.silent && !isatty(STDIN_FILENO) && !run.progress )
            run.progress = 1;
        start_framework(run);
        if ( std::getenv("VORN_PROFILE") )
        {
            vorn_profile_close(run.profile);
            run.profile = vorn_profile_init(nullptr);
        }
        if ( run.profile )
            run.profile->is_explicit = 1;
        else
            run.profile = vorn_profile_init(nullptr);
    }
    else
    {
        if ( !isatty(STDIN_FILENO) )
            run.progress = 1;
        start_framework(run);
        run.profile = vorn_profile_init(nullptr);
        if ( run.profile && std::getenv("VORN_PROFILE") )
            run.profile->is_explicit = 1;
    }
    return run.profile != nullptr;
}

// The composition from the words after the program name; built a second time on a profile
// fitted to its first producer when no profile was chosen.
void build_producer(RunSettings& run, vorn_consumer consumer, char** argv)
{
    g_producer = vorn_factory_producer(run.profile, "kiln", &argv[1]);
    if ( !g_producer )
        return;
    bool is_explicit =
        consumer ? (run.backup ? run.backup->is_explicit : true) : run.profile->is_explicit;
    if ( is_explicit )
        return;
    auto first =
        static_cast<vorn_producer>(vorn_properties_get_data(g_producer, "first_producer", nullptr));
    vorn_profile_from_producer(run.profile, first);
    vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
    vorn_producer_close(g_producer);
    g_producer = vorn_factory_producer(run.profile, "kiln", &argv[1]);
}

// A consumer's "scale" makes a smaller working profile; the old one becomes the backup. False,
// said on the error stream, when the scaled frame would have no even side of 2 to
// VORN_MAX_FRAME_SIDE pixels (a tiny scale leaves no pixel, a huge one more than an int holds).
bool apply_consumer_scale(RunSettings& run, vorn_consumer consumer)
{
    double scale = vorn_properties_get_double(consumer, "scale");
    if ( !(scale > 0) )
        return true;
    const double width = run.profile->width * scale, height = run.profile->height * scale;
    if ( !(width >= 2 && width <= VORN_MAX_FRAME_SIDE && height >= 2 &&
           height <= VORN_MAX_FRAME_SIDE) )
    {
        std::fprintf(stderr,
                     "Error: scale=%g makes a frame of %gx%g pixels; the frame size must be "
                     "from 2 to %d on each side.\n",
                     scale, width, height, VORN_MAX_FRAME_SIDE);
        return false;
    }
    vorn_profile copy = vorn_profile_clone(run.profile);
    if ( !copy )
        return true;
    vorn_profile_close(run.backup);
    run.backup = run.profile;
    run.profile = copy;
    copy->width = int(copy->width * scale);
    copy->height = int(copy->height * scale);
    copy->width -= copy->width % 2;
    copy->height -= copy->height % 2;
    return true;
}

// Without a named consumer, the composition's own or the default one; then the run settings
// go onto it.
vorn_consumer settle_consumer(RunSettings& run, vorn_consumer consumer)
{
    if ( !run.serialise && !consumer )
    {
        vorn_consumer own = vorn_service_consumer(g_producer);
        if ( own )
        {
            vorn_properties_inc_ref(own);
            consumer = own;
        }
        else
        {
            consumer = vorn_factory_consumer(run.profile, nullptr, nullptr);
        }
        set_transport_callback(consumer);
    }
    if ( !consumer )
        return nullptr;
    if ( g_producer )
    {
        vorn_properties_set_data(consumer, "transport_producer", g_producer, 0, nullptr, nullptr);
        vorn_properties_set_data(g_producer, "transport_consumer", consumer, 0, nullptr, nullptr);
    }
    if ( run.progress )
        vorn_properties_set_int(consumer, "progress", run.progress);
    if ( run.silent )
        vorn_properties_set_int(consumer, "silent", 1);
    if ( run.is_getc )
        vorn_properties_set_int(consumer, "kiln_getc", 1);
    run.jack_allowed = true;
    return consumer;
}

// Connects, starts and plays; answers the consumer's error status.
int play(RunSettings& run, vorn_consumer consumer, int argc, char** argv)
{
    attach_jack_for_playback(run, consumer, argc, argv);
    if ( run.consumer_named )
    {
        auto group =
            static_cast<vorn_properties>(vorn_properties_get_data(g_producer, "group", nullptr));
        vorn_properties_inherit(consumer, group);
    }
    int in = vorn_properties_get_int(consumer, "in");
    int out = vorn_properties_get_int(consumer, "out");
    if ( in > 0 || out > 0 )
    {
        const int last = vorn_producer_get_length(g_producer) - 1;
        if ( out == 0 )
            out = last;
        // Nothing between the two (an out point past the end plays to the end) would end as a
        // success with nothing played or written.
        if ( in > (out < 0 || out > last ? last : out) )
        {
            std::fprintf(stderr,
                         "Error: the consumer's in=%d and out=%d leave no frame to play: the "
                         "composition's frames are 0 to %d.\n",
                         in, out, last);
            return 1;
        }
        vorn_producer_set_in_and_out(g_producer, in, out);
        vorn_producer_seek(g_producer, 0);
    }
    vorn_consumer_connect(consumer, g_producer);
    vorn_events_listen(consumer, consumer, "consumer-fatal-error", on_fatal_error);
    if ( vorn_consumer_start(consumer) == 0 )
        run_playback(consumer, g_producer);
    int status = vorn_properties_get_int(consumer, "kiln_error");
    vorn_consumer_connect(consumer, nullptr);
    vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
    term_exit();
    return status;
}

} // namespace

extern "C" int SDL_main(int argc, char** argv)
{
    RunSettings run;
    const char* program_name = base_name(argv[0]);
    install_abnormal_exit_handlers();
    // Until playback takes the signals for an orderly stop, one ends the run at once, and
    // the new file being written beside an old one goes with it.
    output_guard::remove_new_files_on_stop_signals();

    if ( argc > 1 )
    {
        int status = prescan_options(run, argc, argv, program_name);
        if ( status >= 0 )
            return finish(run, nullptr, status);
    }
    if ( !choose_profile(run, argc) )
        return finish(run, nullptr, 1);
    run.backup = vorn_profile_clone(run.profile);
    vorn_filter_close(vorn_factory_filter(run.profile, "qtcrop", nullptr));

    vorn_consumer consumer = nullptr;
    if ( load_consumer(&consumer, run.profile, argc, argv) )
        return finish(run, consumer, 0);
    if ( run.backup && !run.profile->is_explicit && profiles_differ(run.profile, run.backup) )
        run.profile->is_explicit = 1;
    if ( argc > 1 )
        build_producer(run, consumer, argv);
    if ( g_producer && consumer && !apply_consumer_scale(run, consumer) )
        return finish(run, consumer, 1);
    load_consumer(&consumer, run.profile, argc, argv);
    consumer = settle_consumer(run, consumer);

    // A composition that was refused has said why; the usage text would only bury the reason.
    if ( argc > 1 && !g_producer )
    {
        vorn_consumer_connect(consumer, nullptr);
        return finish(run, consumer, 1);
    }
    if ( argc < 2 || vorn_producer_get_length(g_producer) <= 0 )
    {
        if ( argc > 1 )
            std::fprintf(stderr,
                         "Error: the composition is empty: its words name nothing to play.\n");
        show_usage(program_name);
        vorn_consumer_connect(consumer, nullptr);
        vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
        return finish(run, consumer, 1);
    }
    if ( run.serialise )
    {
        int status = write_project(run, consumer, argv);
        vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
        return finish(run, consumer, status);
    }
    if ( !consumer )
        return finish(run, consumer, 0);

    int status = play(run, consumer, argc, argv);
    if ( run.abort_at_end )
        std::_Exit(status);
    vorn_events_fire(consumer, "consumer-cleanup", vorn_event_data_none());
    return finish(run, consumer, status);
}

int main(int argc, char** argv)
{
    return SDL_main(argc, argv);
}
