// The files a muxer opens itself: the pictures of an image sequence, the slaves of a tee.
// Each passes the same check as the output's own name before the library opens it, and one
// that is already there is written beside and takes the old one's place only once complete:
// a picture as soon as it is closed whole, a slave when the run succeeds. A slave the run
// made is taken back when the run fails, as the output's own file is, and so is a new picture
// that was not written whole. A slave that failed while the others went on (closed before
// its output is finished, or with a write error) takes no file's place, and a new one goes.
#include "mediatools/dezadi/transcoder.h"
#include "compat/output_guard/output_guard.h"

#include "mediatools/cli_common/replacing_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace dezadi {

namespace {

using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
using IoClose = int (*)(AVFormatContext*, AVIOContext*);
IoOpen library_io_open = nullptr;
IoClose library_io_close = nullptr;

// A file a muxer writes beside the one of its name, or makes: the output it belongs to, the
// muxer that writes it (the output's own, or one of its slaves) and its I/O.
struct BesideFile
{
    const AVFormatContext* output;
    const AVFormatContext* muxer;
    const AVIOContext* pb;
    std::string name;
    std::unique_ptr<output_guard::Replacement> replacement; // null for a file made
    std::string made;                                       // the real path of a file made
    bool failed = false; // a tee slave that stopped while its output went on
};

// Muxer threads of several outputs open and close their files at once.
std::mutex beside_files_lock;
std::vector<BesideFile> beside_files;
// The outputs whose trailers are being written: their slaves close because they are done.
std::vector<const AVFormatContext*> finishing_outputs;

bool writes_pictures(const AVFormatContext* s)
{
    return !std::strcmp(s->oformat->name, "image2");
}

// The output a muxer writes for: its own, or the tee whose slave it is (the tee gives its
// slaves its hooks and user data).
const AVFormatContext* output_of(const AVFormatContext* s)
{
    return s->opaque ? static_cast<const AVFormatContext*>(s->opaque) : s;
}

bool writes_slaves(const AVFormatContext* output)
{
    return !std::strcmp(output->oformat->name, "tee");
}

bool replaces_its_files(const AVFormatContext* output)
{
    return writes_pictures(output) || writes_slaves(output);
}

int open_muxer_file(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                    AVDictionary** options)
{
    if ( !(flags & AVIO_FLAG_WRITE) )
        return library_io_open(s, pb, url, flags, options);
    if ( int r = check_written_file("Output", url); r < 0 )
        return r;
    const AVFormatContext* output = output_of(s);
    if ( writes_segments(output) )
    {
        if ( int r = note_segment_file(output, url); r < 0 )
            return r;
        return library_io_open(s, pb, url, flags, options);
    }
    if ( !replaces_its_files(output) )
        return library_io_open(s, pb, url, flags, options);
    auto replacement = std::make_unique<output_guard::Replacement>();
    std::string written;
    if ( int r = cli_common::replacing_url(url, *replacement, &written); r < 0 )
        return r;
    FileMaking making(url);
    int r = library_io_open(s, pb, written.c_str(), flags, options);
    if ( r < 0 )
        return r;
    std::string made = replacement->active() ? "" : making.made();
    std::lock_guard lock(beside_files_lock);
    if ( replacement->active() )
        beside_files.push_back({output, s, *pb, url, std::move(replacement), {}});
    else if ( !made.empty() )
        beside_files.push_back({output, s, *pb, url, nullptr, std::move(made)});
    return r;
}

// Takes the file of pb out of the list, or null when it is neither written beside an old
// one nor made by its opening.
std::unique_ptr<BesideFile> take_beside_file(const AVFormatContext* s, const AVIOContext* pb)
{
    std::lock_guard lock(beside_files_lock);
    auto found = std::find_if(beside_files.begin(), beside_files.end(),
                              [&](const BesideFile& f) { return f.muxer == s && f.pb == pb; });
    if ( found == beside_files.end() )
        return nullptr;
    auto file = std::make_unique<BesideFile>(std::move(*found));
    beside_files.erase(found);
    return file;
}

// Closes a file the muxer wrote: the write error that kept it from being whole, or what the
// closing returned.
int close_written_file(AVFormatContext* s, AVIOContext* pb)
{
    avio_flush(pb);
    int error = pb->error;
    int closed = library_io_close(s, pb);
    return error < 0 ? error : closed;
}

// A tee slave closed before its output is finishing, or with a write error, failed: its file
// is marked so and stays out of the place of the file of its name.
int close_slave_file(AVFormatContext* s, AVIOContext* pb)
{
    const AVFormatContext* output = output_of(s);
    int r = close_written_file(s, pb);
    std::lock_guard lock(beside_files_lock);
    bool finishing = std::find(finishing_outputs.begin(), finishing_outputs.end(), output) !=
                     finishing_outputs.end();
    if ( finishing && r >= 0 )
        return r;
    for ( BesideFile& f : beside_files )
        if ( f.muxer == s && f.pb == pb )
            f.failed = true;
    return r;
}

// A picture is complete once closed without a write error: it takes its place then. One whose
// writing failed is removed, and the picture there before is kept; a new one cut short goes.
int close_muxer_file(AVFormatContext* s, AVIOContext* pb)
{
    // Segmenting muxers go on past a segment they could not write whole: its error is kept
    // for the end of the run.
    if ( const AVFormatContext* output = output_of(s);
         pb && pb->write_flag && writes_segments(output) )
    {
        int r = close_written_file(s, pb);
        note_segment_file_closed(output, r);
        return r;
    }
    // A slave's own file (not the pictures a picture slave writes).
    if ( pb && pb == s->pb && pb->write_flag && s != output_of(s) && writes_slaves(output_of(s)) )
        return close_slave_file(s, pb);
    std::unique_ptr<BesideFile> picture = writes_pictures(s) ? take_beside_file(s, pb) : nullptr;
    if ( !picture )
        return library_io_close(s, pb);
    int r = close_written_file(s, pb);
    if ( !picture->replacement )
    {
        if ( r < 0 && ::unlink(picture->made.c_str()) == 0 )
            av_log(s, AV_LOG_ERROR, "Removed the picture %s; it was not written whole\n",
                   picture->name.c_str());
        return r;
    }
    if ( r >= 0 )
        r = picture->replacement->commit();
    if ( r < 0 )
    {
        picture->replacement->discard();
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(s, AV_LOG_ERROR, "Kept %s as it was; its new picture was not written whole: %s\n",
               picture->name.c_str(), av_make_error_string(err, sizeof(err), r));
    }
    return r;
}

// A failed slave's new file goes; the file of its name stays as it was.
void settle_failed_slave(BesideFile& file)
{
    if ( file.replacement )
    {
        file.replacement->discard();
        av_log(nullptr, AV_LOG_ERROR,
               "Kept %s as it was; its tee slave failed, so its new output is removed\n",
               file.name.c_str());
    }
    else if ( ::unlink(file.made.c_str()) == 0 )
        av_log(nullptr, AV_LOG_ERROR, "Removed %s; its tee slave failed before it was whole\n",
               file.name.c_str());
}

} // namespace

void hook_muxer_files(AVFormatContext* oc)
{
    if ( !library_io_open )
    {
        library_io_open = oc->io_open;
        library_io_close = oc->io_close2;
    }
    // Marks the output for the muxers it starts (tee slaves), which inherit it.
    oc->opaque = oc;
    oc->io_open = open_muxer_file;
    oc->io_close2 = close_muxer_file;
}

FileMaking::FileMaking(const char* url) : path_(cli_common::local_file(url))
{
    struct stat info = {};
    existed_ = path_.empty() || ::stat(path_.c_str(), &info) == 0;
}

std::string FileMaking::made() const
{
    struct stat info = {};
    if ( existed_ || ::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) )
        return {};
    return output_guard::real_path(path_);
}

void note_muxer_finishing(const AVFormatContext* oc)
{
    std::lock_guard lock(beside_files_lock);
    finishing_outputs.push_back(oc);
}

int settle_muxer_files(const AVFormatContext* oc, bool keep, bool remove_made)
{
    std::vector<BesideFile> files;
    {
        std::lock_guard lock(beside_files_lock);
        std::erase(finishing_outputs, oc);
        for ( auto it = beside_files.begin(); it != beside_files.end(); )
            if ( it->output == oc )
            {
                files.push_back(std::move(*it));
                it = beside_files.erase(it);
            }
            else
                ++it;
    }
    int ret = 0;
    for ( BesideFile& file : files )
    {
        // A failed run takes all its new files back as usual; a run that keeps its new files
        // keeps none of a slave that failed.
        if ( file.failed && (keep || !remove_made) )
            settle_failed_slave(file);
        else if ( !file.replacement )
        {
            if ( remove_made && ::unlink(file.made.c_str()) == 0 )
                av_log(nullptr, AV_LOG_INFO, "Removed the unfinished output %s\n",
                       file.name.c_str());
        }
        else if ( int r = settle_replacement(*file.replacement, file.name.c_str(), keep, nullptr);
                  r < 0 && ret == 0 )
            ret = r;
    }
    return ret;
}

int settle_replacement(output_guard::Replacement& replacement, const char* name, bool keep,
                       void* log_context)
{
    if ( !keep )
    {
        replacement.discard();
        av_log(log_context, AV_LOG_INFO,
               "Kept %s as it was; the new output of this unfinished run is removed\n", name);
        return 0;
    }
    int r = replacement.commit();
    if ( r < 0 )
    {
        char err[AV_ERROR_MAX_STRING_SIZE];
        av_log(log_context, AV_LOG_ERROR,
               "Error putting the new output in place of %s: %s; the old file is kept\n", name,
               av_make_error_string(err, sizeof(err), r));
    }
    return r;
}

} // namespace dezadi
