// The framework command-line player: shared pieces of its set-up, playback and queries.
#pragma once

#include "vorn.h"

#include <cstdio>

// The producer built from the command line; the stop signal handler marks it done.
extern vorn_producer g_producer;

// Console in raw mode for single keys; restored at every exit.
void term_init();
int term_read();
void term_exit();

void transport_action(vorn_producer producer, char *value);
// Runs the playback loop until the producer is done or the consumer stops.
void run_playback(vorn_consumer consumer, vorn_producer producer);
void on_fatal_error(vorn_properties source, void *owner, vorn_event_data data);
void on_jack_started(vorn_properties source, void *owner, vorn_event_data data);
void on_jack_stopped(vorn_properties source, void *owner, vorn_event_data data);
void install_abnormal_exit_handlers();

// Answers "-query [what]" on standard output.
void query_services(vorn_repository repository, vorn_service_type type);
void query_metadata(vorn_repository repository, vorn_service_type type, const char *typestr, const char *id);
void run_query(vorn_repository repository, const char *what);
