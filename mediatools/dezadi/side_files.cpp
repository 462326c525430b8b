// The side files the run writes over files already there that are complete only with the run
// (pass logs, statistics): each is written beside the old file, which stays as it was unless
// the run succeeds.
#include "mediatools/dezadi/transcoder.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace dezadi {

namespace {

pthread_mutex_t pending_lock = PTHREAD_MUTEX_INITIALIZER;
std::vector<std::unique_ptr<output_guard::Replacement>> pending;
// The first error that kept a side file from being written whole.
int write_error = 0;
// The side files that were not there before the run: a failed run takes them back.
std::vector<std::string> made_files;

} // namespace

output_guard::Replacement* side_file_replacement()
{
    auto replacement = std::make_unique<output_guard::Replacement>();
    output_guard::Replacement* kept = replacement.get();
    pthread_mutex_lock(&pending_lock);
    pending.push_back(std::move(replacement));
    pthread_mutex_unlock(&pending_lock);
    return kept;
}

namespace {

int note_close_error(int error, const char* what)
{
    char err[AV_ERROR_MAX_STRING_SIZE];
    av_log(nullptr, AV_LOG_ERROR, "Error closing %s, loss of information possible: %s\n", what,
           av_make_error_string(err, sizeof(err), error));
    pthread_mutex_lock(&pending_lock);
    if ( write_error == 0 )
        write_error = error;
    pthread_mutex_unlock(&pending_lock);
    return error;
}

} // namespace

void note_side_file_made(const FileMaking& making)
{
    std::string made = making.made();
    if ( made.empty() )
        return;
    pthread_mutex_lock(&pending_lock);
    made_files.push_back(std::move(made));
    pthread_mutex_unlock(&pending_lock);
}

int close_side_file(FILE* file, const char* what)
{
    // A write that failed on the way leaves the stream's error, which closing may not repeat.
    const bool failed_before = ferror(file);
    errno = 0;
    const bool close_failed = fclose(file) != 0;
    if ( !close_failed && !failed_before )
        return 0;
    return note_close_error(close_failed && errno > 0 ? AVERROR(errno) : AVERROR(EIO), what);
}

int close_side_file(AVIOContext** io, const char* what)
{
    if ( !*io )
        return 0;
    int r = (*io)->error;
    if ( int closed = avio_closep(io); r >= 0 )
        r = closed;
    return r < 0 ? note_close_error(r, what) : 0;
}

int side_files_settle(bool run_succeeded)
{
    pthread_mutex_lock(&pending_lock);
    // A side file cut short is lost information: the run has failed, and none of the new
    // files takes an old one's place.
    int ret = write_error;
    run_succeeded = run_succeeded && ret == 0;
    for ( auto& replacement : pending )
    {
        if ( !run_succeeded )
            replacement->discard();
        else if ( int r = replacement->commit(); r < 0 && ret == 0 )
            ret = r;
    }
    pending.clear();
    // What a failed run began is no report or log of a run: it would pass for one.
    for ( const std::string& made : made_files )
        if ( !run_succeeded && ::unlink(made.c_str()) == 0 )
            av_log(nullptr, AV_LOG_ERROR, "Removed the unfinished %s\n", made.c_str());
    made_files.clear();
    pthread_mutex_unlock(&pending_lock);
    if ( ret < 0 && ret != write_error )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(nullptr, AV_LOG_ERROR,
               "Error putting a new statistics or log file in place: %s; the old one is kept\n",
               av_make_error_string(err, sizeof(err), ret));
    }
    return ret;
}

} // namespace dezadi
