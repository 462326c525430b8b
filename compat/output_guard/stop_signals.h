// A run ended by a signal leaves no half-written file behind: the new files written beside old
// ones (Replacement) are named here while they are written, and go with the run, which leaves
// the old files as they were.
#pragma once

namespace output_guard {

// For SIGINT, SIGTERM and SIGHUP, each while it still has its default action (a signal the
// caller's parent ignores stays ignored): the new files being written are removed, then the
// signal ends the process as it would have.
void remove_new_files_on_stop_signals();

// Removes every new file still being written. Safe in a signal handler: for a program that
// ends itself from its own handler.
void remove_new_files_now();

// From now on no new file takes an old one's place: a commit removes it and keeps the old
// file. Safe in a signal handler: for a program whose handler asks for an orderly stop, where
// a run cut short must not replace the file it would have replaced.
void keep_old_files();
bool keeping_old_files();

namespace detail {

// Names a new file being written, for removal on a signal: a ticket for forget_new_file, or -1
// when too many are being written at once (that one is then not removed).
int name_new_file(const char* path);
// The file is gone or in its place: a signal leaves it alone.
void forget_new_file(int ticket);

} // namespace detail

} // namespace output_guard
