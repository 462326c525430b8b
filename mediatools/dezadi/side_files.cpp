// Files the run writes over files already there: the main outputs, and the side files (pass
// logs, statistics, the SDP description, dumped attachments). Each is written beside the old
// file, which stays as it was until the new one is complete.
#include "mediatools/dezadi/transcoder.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <vector>

namespace dezadi {

namespace {

pthread_mutex_t pending_lock = PTHREAD_MUTEX_INITIALIZER;
std::vector<std::unique_ptr<output_guard::Replacement>> pending;

} // namespace

std::string local_file(const char* url)
{
    const char* proto = avio_find_protocol_name(url);
    if ( !proto || std::strcmp(proto, "file") )
        return {};
    const char* path = url;
    av_strstart(path, "file:", &path);
    return path;
}

int prepare_replacing(output_guard::Replacement& replacement, const std::string& path)
{
    int r = replacement.prepare(path);
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(nullptr, AV_LOG_ERROR,
               "No new file can be made beside %s to replace it: %s; it is kept as it was\n",
               path.c_str(), av_make_error_string(err, sizeof(err), r));
    }
    return r;
}

int open_replacing(AVIOContext** pb, const char* url, output_guard::Replacement& replacement,
                   const AVIOInterruptCB* int_cb, AVDictionary** options, std::string* written)
{
    std::string path = local_file(url);
    if ( !path.empty() )
    {
        if ( int r = prepare_replacing(replacement, path); r < 0 )
            return r;
    }
    std::string name = replacement.active() ? "file:" + replacement.written_path() : url;
    int r = avio_open2(pb, name.c_str(), AVIO_FLAG_WRITE, int_cb, options);
    if ( r < 0 )
        replacement.discard();
    else if ( written )
        *written = name;
    return r;
}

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
