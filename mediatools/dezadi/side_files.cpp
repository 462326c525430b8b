// The side files the run writes over files already there that are complete only with the run
// (pass logs, statistics): each is written beside the old file, which stays as it was unless
// the run succeeds.
#include "mediatools/dezadi/transcoder.h"

#include <pthread.h>

#include <memory>
#include <vector>

namespace dezadi {

namespace {

pthread_mutex_t pending_lock = PTHREAD_MUTEX_INITIALIZER;
std::vector<std::unique_ptr<output_guard::Replacement>> pending;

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

int side_files_settle(bool run_succeeded)
{
    int ret = 0;
    pthread_mutex_lock(&pending_lock);
    for ( auto& replacement : pending )
    {
        if ( !run_succeeded )
            replacement->discard();
        else if ( int r = replacement->commit(); r < 0 && ret == 0 )
            ret = r;
    }
    pending.clear();
    pthread_mutex_unlock(&pending_lock);
    if ( ret < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(nullptr, AV_LOG_ERROR,
               "Error putting a new statistics or log file in place: %s; the old one is kept\n",
               av_make_error_string(err, sizeof(err), ret));
    }
    return ret;
}

} // namespace dezadi
