// Two-pass encoding (-pass, -passlogfile) of video streams: the first pass writes the encoder's
// statistics to "PREFIX-N.log" (N the output stream index), the second reads them back. libx264
// keeps its own statistics file, named after the same prefix. Audio and subtitle encoders have
// no second pass: a -pass without a stream specifier leaves them alone.
#include "mediatools/dezadi/transcode_stage.h"

#include "mediatools/cli_common/platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dezadi {
namespace {

// Opens the first pass's log for writing. The default name lies in the working folder, often
// a shared one: a symbolic link there is not followed and only a regular file is emptied, so
// the log never lands in (or truncates) a file it was pointed at. Null with errno set.
std::FILE* open_pass_log(const char* name)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if ( fd < 0 )
        return nullptr;
    struct stat st = {};
    int failure = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if ( !failure && (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) )
        failure = errno;
    std::FILE* file = failure ? nullptr : fdopen(fd, "wb");
    if ( !file )
    {
        failure = failure ? failure : errno;
        close(fd);
        errno = failure;
    }
    return file;
}

const char* open_failure_text(int error)
{
    if ( error == ELOOP )
        return "it is a symbolic link";
    if ( error == EINVAL || error == ENXIO )
        return "it is not a regular file";
    return strerror(error);
}

} // namespace

int transcode_stage_setup_passes(TranscodeStage* s, FileOptions* o)
{
    if ( s->type != AVMEDIA_TYPE_VIDEO )
        return 0;
    OutputStream* ost = s->ost;
    int pass = 0;
    const char* prefix = nullptr;
    stream_option_get_int(ost, &o->pass, s->of->fc, ost->st, &pass);
    stream_option_get_string(ost, &o->passlogfiles, s->of->fc, ost->st, &prefix);
    if ( !pass )
        return 0;
    if ( pass < 1 || pass > 3 )
    {
        av_log(s, AV_LOG_FATAL, "Invalid pass number: %d\n", pass);
        return AVERROR(EINVAL);
    }
    char name[1024];
    snprintf(name, sizeof(name), "%s-%d.log", prefix ? prefix : "dezadi2pass", ost->index);
    if ( !std::strcmp(s->codec->name, "libx264") )
    {
        if ( !av_dict_get(s->enc_opts, "stats", nullptr, 0) )
            av_dict_set(&s->enc_opts, "stats", name, 0);
    }
    if ( pass & 1 )
        s->enc->flags |= AV_CODEC_FLAG_PASS1;
    if ( pass & 2 )
        s->enc->flags |= AV_CODEC_FLAG_PASS2;
    if ( !std::strcmp(s->codec->name, "libx264") )
        return 0;
    if ( pass & 2 )
    {
        s->passlog_in = cli_common::read_file_to_string(name);
        if ( !s->passlog_in )
        {
            av_log(s, AV_LOG_FATAL, "Error reading log file '%s' for pass-2 encoding\n", name);
            return AVERROR(EIO);
        }
        s->enc->stats_in = s->passlog_in;
    }
    if ( pass & 1 )
    {
        s->passlog = open_pass_log(name);
        if ( !s->passlog )
        {
            int error = errno;
            av_log(s, AV_LOG_FATAL, "Cannot write log file '%s' for pass-1 encoding: %s\n", name,
                   open_failure_text(error));
            return AVERROR(error);
        }
    }
    return 0;
}

} // namespace dezadi
