// The framework command-line player: declarations shared by its set-up, playback and queries.
#pragma once

#include "vorn.h"

#include <cstdio>

// The producer built from the command line; the stop signal handler marks it done.
extern vorn_producer g_producer;

// Console in raw mode for single keys; restored at every exit.
void term_init();
int term_read();
void term_exit();

void transport_action(vorn_producer producer, char* value);
// Runs the playback loop until the producer is done or the consumer stops.
void run_playback(vorn_consumer consumer, vorn_producer producer);
void on_fatal_error(vorn_properties source, void* owner, vorn_event_data data);
void on_jack_started(vorn_properties source, void* owner, vorn_event_data data);
void on_jack_stopped(vorn_properties source, void* owner, vorn_event_data data);
void install_abnormal_exit_handlers();

// Settings of one run, gathered by the option pre-scan and the set-up.
struct RunSettings
{
    vorn_profile profile = nullptr;
    vorn_profile backup = nullptr;
    int progress = 0;
    bool silent = false;
    bool abort_at_end = false;
    bool is_getc = false;
    const char* repository_dir = nullptr;
    bool set_locale = false;
    bool consumer_named = false;
    vorn_consumer consumer = nullptr;
    const char* store_name = nullptr;
    bool serialise = false;
    bool jack_allowed = false;
    vorn_repository repository = nullptr;
    bool framework_started = false;
};

void show_usage(const char* program_name);
void show_version(const char* program_name);
void set_transport_callback(vorn_consumer consumer);
// Makes the consumer(s) the command line names into the slot; 1 when an SDL1 consumer is named.
int load_consumer(vorn_consumer* slot, vorn_profile profile, int argc, char** argv);
void attach_jack(RunSettings& run, vorn_consumer consumer);
void attach_jack_for_playback(RunSettings& run, vorn_consumer consumer, int argc, char** argv);
// Writes the project file (or the words to standard output); answers the exit status.
int write_project(RunSettings& run, vorn_consumer consumer, char** argv);
// Whether the name is one of a project file: it ends in ".kiln".
bool names_a_project(const char* name);

// Answers "-query [what]" on standard output.
void query_services(vorn_repository repository, vorn_service_type type);
void query_metadata(vorn_repository repository, vorn_service_type type, const char* typestr,
                    const char* id);
void run_query(vorn_repository repository, const char* what);
