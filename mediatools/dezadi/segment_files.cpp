// The files of a segmenting muxer (HLS, DASH, segments, WebM chunks): segments written one
// after another, and playlists, manifests and headers written again after each of them or at
// the start. The library writes each playlist, manifest and DASH chunk under its name with
// ".tmp" appended and renames it over the name once whole; segments, WebM chunks and their
// header it writes in place. A set already there belongs with its playlist or header, so a run
// that fails part-way must not leave the old playlist over new segments, nor a new playlist
// over a mix: the first time the run writes a file that is there, the old one is kept beside
// it (a link where the library renames over it, else moved aside), and a run that fails
// removes every file it made and puts the old ones back. A run that succeeds drops them,
// leaving the files it wrote as they were written.
#include "mediatools/dezadi/transcoder.h"

#include "compat/output_guard/replacement.h"
#include "compat/output_guard/output_guard.h"
#include "mediatools/cli_common/replacing_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dezadi {

namespace {

// A file of the set, by the name the muxer writes it under, with the old file kept beside it
// (empty for a file the run made).
struct SetFile
{
    const AVFormatContext* output;
    std::string path;
    std::string old_kept;
};

std::mutex set_files_lock;
std::vector<SetFile> set_files;
// The first write error of each output's set.
std::vector<std::pair<const AVFormatContext*, int>> write_errors;

constexpr char renamed_suffix[] = ".tmp";

bool is_recorded(const AVFormatContext* output, const std::string& path)
{
    return std::any_of(set_files.begin(), set_files.end(),
                       [&](const SetFile& f) { return f.output == output && f.path == path; });
}

// Keeps the old file at path beside it: linked when the library renames a new one over it,
// so that it stays readable until then; moved aside when the library truncates it.
int keep_old_file(const std::string& path, bool renamed_over, std::string& kept)
{
    int fd = output_guard::open_name_beside(path, kept);
    if ( fd < 0 )
        return AVERROR(-fd);
    ::close(fd);
    if ( renamed_over )
    {
        ::unlink(kept.c_str());
        if ( ::link(path.c_str(), kept.c_str()) == 0 )
            return 0;
    }
    // Where no link can be made (some file systems have none) the old file is moved.
    if ( ::rename(path.c_str(), kept.c_str()) == 0 )
        return 0;
    int r = AVERROR(errno);
    ::unlink(kept.c_str());
    return r;
}

// Notes path, a file the run is about to write or to rename over: its old file is kept, or it
// is noted as made when it is not there. What is no regular file (a fifo, a device) is written
// as it stands. Called with the lock held.
int note_set_file(const AVFormatContext* output, const std::string& path, bool renamed_over)
{
    std::string file_path = path;
    struct stat entry = {};
    bool there = ::lstat(path.c_str(), &entry) == 0;
    // Written through a link, the file it leads to is written; renamed over, the link itself
    // gives way.
    if ( there && S_ISLNK(entry.st_mode) && !renamed_over )
    {
        file_path = output_guard::real_path(path);
        // A dangling link: the file it leads to is made, and stays.
        if ( file_path.empty() )
            return 0;
        there = ::stat(file_path.c_str(), &entry) == 0;
    }
    if ( is_recorded(output, file_path) )
        return 0;
    if ( there && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode) )
        return 0;
    SetFile file = {output, file_path, {}};
    if ( there )
        if ( int r = keep_old_file(file_path, renamed_over, file.old_kept); r < 0 )
        {
            char err[AV_ERROR_MAX_STRING_SIZE];
            av_log(nullptr, AV_LOG_ERROR,
                   "The file %s cannot be kept beside while it is written again: %s\n",
                   path.c_str(), av_make_error_string(err, sizeof(err), r));
            return r;
        }
    set_files.push_back(std::move(file));
    return 0;
}

} // namespace

bool writes_segments(const AVFormatContext* output)
{
    static const char* const names[] = {"hls", "dash", "segment", "stream_segment", "webm_chunk"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return !std::strcmp(output->oformat->name, name); });
}

int note_segment_file(const AVFormatContext* output, const char* url)
{
    std::string path = cli_common::local_file(url);
    if ( path.empty() )
        return 0;
    std::lock_guard lock(set_files_lock);
    const std::size_t suffix = sizeof(renamed_suffix) - 1;
    if ( path.size() > suffix && path.compare(path.size() - suffix, suffix, renamed_suffix) == 0 )
        if ( int r = note_set_file(output, path.substr(0, path.size() - suffix), true); r < 0 )
            return r;
    return note_set_file(output, path, false);
}

void note_segment_file_closed(const AVFormatContext* output, int error)
{
    std::lock_guard lock(set_files_lock);
    if ( error < 0 && std::none_of(write_errors.begin(), write_errors.end(),
                                   [&](const auto& e) { return e.first == output; }) )
        write_errors.emplace_back(output, error);
}

int settle_segment_files(const AVFormatContext* output, bool keep, bool remove_made,
                         void* log_context)
{
    std::vector<SetFile> files;
    int error = 0;
    {
        std::lock_guard lock(set_files_lock);
        auto failed = std::find_if(write_errors.begin(), write_errors.end(),
                                   [&](const auto& e) { return e.first == output; });
        if ( failed != write_errors.end() )
        {
            error = failed->second;
            write_errors.erase(failed);
        }
        auto mine = std::stable_partition(set_files.begin(), set_files.end(),
                                          [&](const SetFile& f) { return f.output != output; });
        files.assign(std::make_move_iterator(mine), std::make_move_iterator(set_files.end()));
        set_files.erase(mine, set_files.end());
    }
    if ( error < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(log_context, AV_LOG_ERROR, "Error writing a file of %s: %s\n", output->url,
               av_make_error_string(err, sizeof(err), error));
        keep = false;
        remove_made = true;
    }
    bool replacing = std::any_of(files.begin(), files.end(),
                                 [](const SetFile& f) { return !f.old_kept.empty(); });
    if ( keep || (!remove_made && !replacing) )
    {
        for ( const SetFile& file : files )
            if ( !file.old_kept.empty() )
                ::unlink(file.old_kept.c_str());
        return error;
    }
    // A run stopped by a signal keeps a set it made whole; one that replaces a set is undone.
    int failures = 0;
    for ( const SetFile& file : files )
        if ( file.old_kept.empty() )
            ::unlink(file.path.c_str());
        else if ( ::rename(file.old_kept.c_str(), file.path.c_str()) != 0 )
            failures++;
    if ( failures )
        av_log(log_context, AV_LOG_ERROR,
               "%d of the old files of %s could not be put back; they are beside their names\n",
               failures, output->url);
    else if ( replacing )
        av_log(log_context, AV_LOG_INFO,
               "Kept %s and its other files as they were; the new files of this unfinished run "
               "are removed\n",
               output->url);
    else if ( !files.empty() )
        av_log(log_context, AV_LOG_INFO, "Removed the unfinished output %s and its other files\n",
               output->url);
    return error;
}

} // namespace dezadi
