// The player's entry: option pre-scan, framework and profile set-up, the consumer choice,
// the composition producer, project files and the run to its end.
#include "kiln.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char *const kVersion = "7.33.0";

const char *base_name(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

struct UsageRow {
    const char *syntax;
    const char *description;
};

const UsageRow usage_rows[] = {
    {"-attach filter[:arg] [name=value]*", "Attach a filter to the output"},
    {"-attach-cut filter[:arg] [name=value]*", "Attach a filter to a cut"},
    {"-attach-track filter[:arg] [name=value]*", "Attach a filter to a track"},
    {"-attach-clip filter[:arg] [name=value]*", "Attach a filter to a producer"},
    {"-audio-track | -hide-video", "Add an audio-only track"},
    {"-blank frames", "Add blank silence to a track"},
    {"-chain id[:arg] [name=value]*", "Add a producer as a chain"},
    {"-consumer id[:arg] [name=value]*", "Set the consumer (sink)"},
    {"-debug", "Set the logging level to debug"},
    {"-filter filter[:arg] [name=value]*", "Add a filter to the current track"},
    {"-getc", "Get keyboard input using getc"},
    {"-group [name=value]*", "Apply properties repeatedly"},
    {"-help", "Show this message"},
    {"-jack", "Enable JACK transport synchronization"},
    {"-join clips", "Join multiple clips into one cut"},
    {"-link id[:arg] [name=value]*", "Add a link to a chain"},
    {"-loglevel \"quiet\" | \"panic\" | \"fatal\" |", "Set the logging level (least to most)"},
    {"-mix length", "Add a mix between the last two cuts"},
    {"-mixer transition", "Add a transition to the mix"},
    {"-null-track | -hide-track", "Add a hidden track"},
    {"-profile name", "Set the processing settings"},
    {"-progress", "Display progress along with position"},
    {"-query", "List all of the registered services"},
    {"-query \"consumers\" | \"consumer\"=id", "List consumers or show info about one"},
    {"-query \"filters\" | \"filter\"=id", "List filters or show info about one"},
    {"-query \"links\" | \"link\"=id", "List links or show info about one"},
    {"-query \"producers\" | \"producer\"=id", "List producers or show info about one"},
    {"-query \"transitions\" | \"transition\"=id", "List transitions, show info about one"},
    {"-query \"profiles\" | \"profile\"=id", "List profiles, show info about one"},
    {"-query \"presets\" | \"preset\"=id", "List presets, show info about one"},
    {"-query \"formats\"", "List audio/video formats"},
    {"-query \"audio_codecs\"", "List audio codecs"},
    {"-query \"video_codecs\"", "List video codecs"},
    {"-quiet", "Set the logging level to quiet"},
    {"-remove", "Remove the most recent cut"},
    {"-repeat times", "Repeat the last cut"},
    {"-repository path", "Set the directory of VORN modules"},
    {"-serialise [filename]", "Write the commands to a text file"},
    {"-setlocale", "Make numeric strings locale-sensitive"},
    {"-silent", "Do not display position/transport"},
    {"-split relative-frame", "Split the last cut into two cuts"},
    {"-swap", "Rearrange the last two cuts"},
    {"-track", "Add a track"},
    {"-transition id[:arg] [name=value]*", "Add a transition"},
    {"-verbose", "Set the logging level to verbose"},
    {"-timings", "Set the logging level to timings"},
    {"-version", "Show the version and copyright"},
    {"-video-track | -hide-audio", "Add a video-only track"},
};

void show_usage(const char *program_name)
{
    std::printf("Usage: %s [options] [producer [name=value]* ]+\n", program_name);
    std::printf("Options:\n");
    for (auto &row : usage_rows) {
        std::printf("  %-41s%s\n", row.syntax, row.description);
        if (std::strncmp(row.syntax, "-loglevel", 9) == 0)
            std::printf("            \"error\" | \"warning\" | \"info\" | \"verbose\" | \"debug\" | \"timings\"\n");
    }
    std::printf("The services, profiles and their settings: %s -query\n", program_name);
}

void show_version(const char *program_name)
{
    std::printf("%s %s\n"
                "Copyright (C) the Kelvane suite developers\n"
                "This is free software; see the source for copying conditions.  There is NO\n"
                "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n",
                program_name, kVersion);
}

struct RunSettings {
    vorn_profile profile = nullptr;
    vorn_profile backup = nullptr;
    int progress = 0;
    bool silent = false;
    bool abort_at_end = false;
    bool is_getc = false;
    const char *repository_dir = nullptr;
    bool set_locale = false;
    bool consumer_named = false;
    vorn_consumer consumer = nullptr;
    FILE *store = nullptr;
    const char *store_name = nullptr;
    bool serialise = false;
    bool jack_allowed = false;
    vorn_repository repository = nullptr;
    bool framework_started = false;
};

void start_framework(RunSettings &run)
{
    if (run.framework_started)
        return;
    run.framework_started = true;
    run.repository = vorn_factory_init(run.repository_dir);
    if (run.repository && run.set_locale) {
        const char *lc_all = std::getenv("LC_ALL");
        std::setlocale(LC_ALL, lc_all ? lc_all : "");
    }
}

void set_transport_callback(vorn_consumer consumer)
{
    vorn_properties_set_data(consumer, "transport_callback", reinterpret_cast<void *>(&transport_action), 0,
                             nullptr, nullptr);
}

int load_consumer(vorn_consumer *slot, vorn_profile profile, int argc, char **argv)
{
    if (argc < 2)
        return 0;
    bool gpu = false, xgl = false;
    int consumer_words = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "glsl.", 5) == 0 || std::strncmp(argv[i], "movit.", 6) == 0)
            gpu = true;
        if (std::strcmp(argv[i], "xgl") == 0)
            xgl = true;
        // Only a bare word names the old SDL consumers: a file called "sdl" is a file. The
        // word right after -consumer is always a service id, so that one counts too.
        bool sdl1 = !std::strcmp(argv[i], "sdl") || !std::strcmp(argv[i], "sdl_audio") ||
                    !std::strcmp(argv[i], "sdl_preview") || !std::strcmp(argv[i], "sdl_still");
        bool after_consumer = i > 1 && std::strcmp(argv[i - 1], "-consumer") == 0;
        if (sdl1 && (after_consumer || access(argv[i], F_OK) != 0)) {
            std::fprintf(stderr, "Error: This program was linked against SDL2, which is incompatible with\n"
                                 "SDL1 consumers. Aborting.\n");
            return 1;
        }
        if (std::strcmp(argv[i], "-consumer") == 0)
            ++consumer_words;
    }
    bool multi = false;
    const char *multi_service = "multi";
    if (gpu && !xgl) {
        multi = true;
        multi_service = "qglsl";
    } else if (gpu) {
        multi = consumer_words >= 2;
    } else {
        multi = consumer_words >= 2;
    }
    if (!multi) {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-consumer") != 0)
                continue;
            vorn_consumer_close(*slot);
            *slot = nullptr;
            std::string id, arg;
            bool has_id = i + 1 < argc;
            if (has_id) {
                std::string word = argv[i + 1];
                auto colon = word.find(':');
                id = word.substr(0, colon);
                if (colon != std::string::npos)
                    arg = word.substr(colon + 1);
            }
            *slot = vorn_factory_consumer(profile, has_id ? id.c_str() : nullptr,
                                          has_id && !arg.empty() ? arg.c_str() : nullptr);
            if (!*slot) {
                ++i;
                continue;
            }
            set_transport_callback(*slot);
            if (has_id)
                ++i;
            while (i + 1 < argc && std::strchr(argv[i + 1], '='))
                vorn_properties_parse(*slot, argv[++i]);
        }
        return 0;
    }
    vorn_consumer_close(*slot);
    *slot = vorn_factory_consumer(profile, multi_service, nullptr);
    if (*slot)
        set_transport_callback(*slot);
    int counter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-consumer") != 0 || i + 1 >= argc)
            continue;
        vorn_properties set = vorn_properties_new();
        std::string key = std::to_string(counter++);
        if (*slot)
            vorn_properties_set_data(*slot, key.c_str(), set, 0,
                                     reinterpret_cast<vorn_destructor>(vorn_properties_close), nullptr);
        else
            vorn_properties_close(set);
        std::string word = argv[++i];
        auto colon = word.find(':');
        if (!*slot) {
            while (i + 1 < argc && std::strchr(argv[i + 1], '='))
                ++i;
            continue;
        }
        vorn_properties_set(set, "vorn_service", word.substr(0, colon).c_str());
        if (colon != std::string::npos)
            vorn_properties_set(set, "target", word.substr(colon + 1).c_str());
        while (i + 1 < argc && std::strchr(argv[i + 1], '='))
            vorn_properties_parse(set, argv[++i]);
    }
    return 0;
}

void attach_jack(RunSettings &run, vorn_consumer consumer)
{
    vorn_filter jack = vorn_factory_filter(run.profile, "jackrack", nullptr);
    if (!jack) {
        // Without the filter there is nothing to keep in step: play on with our own sound.
        std::fprintf(stderr, "JACK transport is not available (no filter \"jackrack\"); playing without it.\n");
        return;
    }
    vorn_service_attach(consumer, jack);
    vorn_properties_set_int(consumer, "audio_off", 1);
    vorn_properties_set_data(consumer, "jack_filter", jack, 0, reinterpret_cast<vorn_destructor>(vorn_filter_close),
                             nullptr);
    vorn_events_listen(jack, consumer, "jack-started", on_jack_started);
    vorn_events_listen(jack, consumer, "jack-stopped", on_jack_stopped);
}

void write_project(RunSettings &run, vorn_consumer consumer, int argc, char **argv)
{
    FILE *out = run.store;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-jack") == 0 && consumer) {
            if (run.jack_allowed)
                attach_jack(run, consumer);
            continue;
        }
        if (std::strcmp(argv[i], "-serialise") == 0) {
            if (run.store_name && i + 1 < argc)
                ++i;
            continue;
        }
        std::fprintf(out, "%s\n", argv[i]);
        while (i + 1 < argc && argv[i + 1][0] != '-')
            std::fprintf(out, "%s\n", argv[++i]);
    }
    if (run.store_name) {
        std::fprintf(stderr, "Project saved as %s.\n", run.store_name);
        std::fclose(out);
    } else {
        std::fflush(out);
    }
}

void attach_jack_for_playback(RunSettings &run, vorn_consumer consumer, int argc, char **argv)
{
    if (!run.jack_allowed)
        return;
    for (int i = 1; i < argc; ++i) {
        if (i > 1 && argv[i][0] != '-')
            continue;
        if (std::strcmp(argv[i], "-serialise") == 0) {
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "-jack") == 0)
            attach_jack(run, consumer);
    }
}

int log_level_for(char letter, int current)
{
    switch (letter) {
    case 'd': return VORN_LOG_DEBUG;
    case 'e': return VORN_LOG_ERROR;
    case 'f': return VORN_LOG_FATAL;
    case 'i': return VORN_LOG_INFO;
    case 'p': return VORN_LOG_PANIC;
    case 'q': return VORN_LOG_QUIET;
    case 't': return VORN_LOG_TIMINGS;
    case 'v': return VORN_LOG_VERBOSE;
    case 'w': return VORN_LOG_WARNING;
    default: return current;
    }
}

bool profiles_differ(vorn_profile a, vorn_profile b)
{
    return a->width != b->width || a->height != b->height || a->frame_rate_num != b->frame_rate_num ||
           a->frame_rate_den != b->frame_rate_den || a->sample_aspect_num != b->sample_aspect_num ||
           a->sample_aspect_den != b->sample_aspect_den || a->colorspace != b->colorspace;
}

int finish(RunSettings &run, vorn_consumer consumer, int status)
{
    vorn_producer_close(g_producer);
    g_producer = nullptr;
    vorn_consumer_close(consumer);
    vorn_profile_close(run.profile);
    vorn_profile_close(run.backup);
    vorn_factory_close();
    return status;
}

} // namespace

extern "C" int SDL_main(int argc, char **argv)
{
    RunSettings run;
    const char *program_name = base_name(argv[0]);
    install_abnormal_exit_handlers();

    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "-setlocale") == 0)
                run.set_locale = true;
        for (int i = 1; i < argc; ++i) {
            const char *word = argv[i];
            const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
            if (!std::strcmp(word, "-serialise")) {
                if (next && std::strstr(next, ".kiln")) {
                    run.store = std::fopen(next, "w");
                    if (!run.store) {
                        std::fprintf(stderr, "Error: cannot write the project file \"%s\".\n", next);
                        return finish(run, nullptr, 1);
                    }
                    run.store_name = next;
                    run.serialise = true;
                } else if (!next || next[0] == '-') {
                    run.store = stdout;
                    run.serialise = true;
                }
                ++i;
            } else if (!std::strcmp(word, "-profile")) {
                start_framework(run);
                if (next && next[0] != '-') {
                    vorn_profile_close(run.profile);
                    run.profile = vorn_profile_init(next);
                }
                ++i;
            } else if (!std::strcmp(word, "-progress")) {
                run.progress = 1;
            } else if (!std::strcmp(word, "-progress2")) {
                run.progress = 2;
            } else if (!std::strcmp(word, "-query")) {
                start_framework(run);
                run_query(run.repository, next);
                std::fflush(stdout);
                return finish(run, nullptr, 0);
            } else if (!std::strcmp(word, "-silent")) {
                run.silent = true;
            } else if (!std::strcmp(word, "-quiet")) {
                vorn_log_set_level(VORN_LOG_QUIET);
                run.silent = true;
            } else if (!std::strcmp(word, "-verbose")) {
                vorn_log_set_level(VORN_LOG_VERBOSE);
            } else if (!std::strcmp(word, "-timings")) {
                vorn_log_set_level(VORN_LOG_TIMINGS);
            } else if (!std::strcmp(word, "-version") || !std::strcmp(word, "--version")) {
                show_version(program_name);
                return finish(run, nullptr, 0);
            } else if (!std::strcmp(word, "-debug")) {
                vorn_log_set_level(VORN_LOG_DEBUG);
            } else if (!std::strcmp(word, "-loglevel")) {
                if (next)
                    vorn_log_set_level(log_level_for(next[0], vorn_log_get_level()));
                ++i;
            } else if (!std::strcmp(word, "-abort")) {
                run.abort_at_end = true;
            } else if (!std::strcmp(word, "-getc")) {
                run.is_getc = true;
            } else if (!std::strcmp(word, "-repository") && !run.framework_started) {
                if (!next)
                    break;
                if (next[0] != '-') {
                    run.repository_dir = next;
                    ++i;
                }
            } else if (!std::strcmp(word, "-consumer")) {
                run.consumer_named = true;
            }
        }
        if (!run.silent && !isatty(STDIN_FILENO) && !run.progress)
            run.progress = 1;
        start_framework(run);
        if (std::getenv("VORN_PROFILE")) {
            vorn_profile_close(run.profile);
            run.profile = vorn_profile_init(nullptr);
        }
        if (run.profile)
            run.profile->is_explicit = 1;
        else
            run.profile = vorn_profile_init(nullptr);
    } else {
        if (!isatty(STDIN_FILENO))
            run.progress = 1;
        start_framework(run);
        run.profile = vorn_profile_init(nullptr);
        if (std::getenv("VORN_PROFILE"))
            run.profile->is_explicit = 1;
    }

    run.backup = vorn_profile_clone(run.profile);
    vorn_filter_close(vorn_factory_filter(run.profile, "qtcrop", nullptr));

    vorn_consumer consumer = nullptr;
    if (load_consumer(&consumer, run.profile, argc, argv))
        return finish(run, consumer, 0);
    if (run.backup && !run.profile->is_explicit && profiles_differ(run.profile, run.backup))
        run.profile->is_explicit = 1;

    if (argc > 1) {
        g_producer = vorn_factory_producer(run.profile, "kiln", &argv[1]);
        if (g_producer) {
            bool is_explicit = consumer ? (run.backup ? run.backup->is_explicit : true) : run.profile->is_explicit;
            if (!is_explicit) {
                auto first = static_cast<vorn_producer>(vorn_properties_get_data(g_producer, "first_producer", nullptr));
                vorn_profile_from_producer(run.profile, first);
                vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
                vorn_producer_close(g_producer);
                g_producer = vorn_factory_producer(run.profile, "kiln", &argv[1]);
            }
        }
    }
    if (g_producer && consumer) {
        double scale = vorn_properties_get_double(consumer, "scale");
        if (scale > 0) {
            vorn_profile copy = vorn_profile_clone(run.profile);
            if (copy) {
                vorn_profile_close(run.backup);
                run.backup = run.profile;
                run.profile = copy;
                copy->width = int(copy->width * scale);
                copy->height = int(copy->height * scale);
                copy->width -= copy->width % 2;
                copy->height -= copy->height % 2;
            }
        }
    }
    load_consumer(&consumer, run.profile, argc, argv);

    if (!run.serialise && !consumer) {
        vorn_consumer own = vorn_service_consumer(g_producer);
        if (own) {
            vorn_properties_inc_ref(own);
            consumer = own;
        } else {
            consumer = vorn_factory_consumer(run.profile, nullptr, nullptr);
        }
        set_transport_callback(consumer);
    }
    if (consumer) {
        if (g_producer) {
            vorn_properties_set_data(consumer, "transport_producer", g_producer, 0, nullptr, nullptr);
            vorn_properties_set_data(g_producer, "transport_consumer", consumer, 0, nullptr, nullptr);
        }
        if (run.progress)
            vorn_properties_set_int(consumer, "progress", run.progress);
        if (run.silent)
            vorn_properties_set_int(consumer, "silent", 1);
        if (run.is_getc)
            vorn_properties_set_int(consumer, "kiln_getc", 1);
        run.jack_allowed = true;
    }

    if (argc < 2 || !g_producer || vorn_producer_get_length(g_producer) <= 0) {
        show_usage(program_name);
        vorn_consumer_connect(consumer, nullptr);
        vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
        return finish(run, consumer, 1);
    }
    if (run.serialise) {
        write_project(run, consumer, argc, argv);
        vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
        return finish(run, consumer, 0);
    }
    if (!consumer)
        return finish(run, consumer, 0);

    attach_jack_for_playback(run, consumer, argc, argv);
    if (run.consumer_named) {
        auto group = static_cast<vorn_properties>(vorn_properties_get_data(g_producer, "group", nullptr));
        vorn_properties_inherit(consumer, group);
    }
    int in = vorn_properties_get_int(consumer, "in");
    int out = vorn_properties_get_int(consumer, "out");
    if (in > 0 || out > 0) {
        if (out == 0)
            out = vorn_producer_get_length(g_producer) - 1;
        vorn_producer_set_in_and_out(g_producer, in, out);
        vorn_producer_seek(g_producer, 0);
    }
    vorn_consumer_connect(consumer, g_producer);
    vorn_events_listen(consumer, consumer, "consumer-fatal-error", on_fatal_error);
    if (vorn_consumer_start(consumer) == 0)
        run_playback(consumer, g_producer);

    int status = vorn_properties_get_int(consumer, "kiln_error");
    vorn_consumer_connect(consumer, nullptr);
    vorn_consumer_connect(vorn_service_consumer(g_producer), nullptr);
    term_exit();
    if (run.abort_at_end)
        std::_Exit(status);
    vorn_events_fire(consumer, "consumer-cleanup", vorn_event_data_none());
    return finish(run, consumer, status);
}

int main(int argc, char **argv)
{
    return SDL_main(argc, argv);
}
