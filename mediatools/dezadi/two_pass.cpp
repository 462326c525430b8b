// Two-pass encoding (-pass, -passlogfile) of video streams: the first pass writes the encoder's
// statistics to "PREFIX-N.log" (N the output stream index), the second reads them back from a
// regular file of bounded size. libx264 keeps its own statistics file, named after the same
// prefix. No log is written over one of the run's inputs. Audio and subtitle encoders have
// no second pass: a -pass without a stream specifier leaves them alone.
#include "mediatools/dezadi/transcode_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace dezadi {
namespace {

// Opens the first pass's log for writing. The default name lies in the working folder, often
// a shared one: a symbolic link there is not followed and only a regular file is written, so
// the log never lands in (or truncates) a file it was pointed at. A log already there is
// replaced only once the run succeeds: a failed first pass leaves the last good one for the
// second. Null with errno set.
std::FILE* open_pass_log(const char* name)
{
    std::string written = name;
    struct stat old = {};
    if ( lstat(name, &old) == 0 && S_ISREG(old.st_mode) )
    {
        output_guard::Replacement* replacement = side_file_replacement();
        if ( int r = cli_common::prepare_replacing(*replacement, name); r < 0 )
        {
            errno = -r;
            return nullptr;
        }
        written = replacement->written_path();
    }
    FileMaking making(name);
    int fd = open(written.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if ( fd < 0 )
        return nullptr;
    note_side_file_made(making);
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

// The largest log a second pass reads: a first pass writes about a hundred bytes a frame, so
// this holds some five million frames (a day of video at 60 frames a second).
constexpr off_t longest_pass_log = off_t{512} << 20;

// Opens the first pass's log for the second, when it is a regular file of at most
// longest_pass_log bytes; a FIFO, device or folder is refused without waiting on it. The
// descriptor, or a negative error with its message logged.
int open_pass_log_for_reading(const std::string& name, void* logctx)
{
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if ( fd < 0 )
    {
        av_log(logctx, AV_LOG_FATAL, "Error reading log file '%s' for pass-2 encoding\n",
               name.c_str());
        return AVERROR(EIO);
    }
    struct stat st = {};
    const char* refusal = nullptr;
    int error = 0;
    if ( fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) )
    {
        refusal = "is not a regular file";
        error = AVERROR(EINVAL);
    }
    else if ( st.st_size > longest_pass_log )
    {
        refusal = "is larger than 512 MiB";
        error = AVERROR(EFBIG);
    }
    if ( refusal )
    {
        av_log(logctx, AV_LOG_FATAL, "Log file '%s' for pass-2 encoding %s: not read\n",
               name.c_str(), refusal);
        close(fd);
        return error;
    }
    return fd;
}

// The whole log of a regular file opened by open_pass_log_for_reading, at most the size it
// had when opened: a text for the codec's statistics input, or null.
char* read_pass_log(int fd)
{
    struct stat st = {};
    if ( fstat(fd, &st) != 0 )
        return nullptr;
    std::size_t size = static_cast<std::size_t>(st.st_size);
    char* text = static_cast<char*>(av_malloc(size + 1));
    std::size_t got = 0;
    while ( text && got < size )
    {
        ssize_t n = read(fd, text + got, size - got);
        if ( n < 0 && errno == EINTR )
            continue;
        if ( n < 0 )
            av_freep(&text);
        if ( n <= 0 )
            break;
        got += static_cast<std::size_t>(n);
    }
    if ( text )
        text[got] = '\0';
    return text;
}

// The files an encoder writes for a first pass with the given log: libx264 writes its
// statistics under a temporary name that it renames, and its macroblock tree beside them.
std::vector<std::string> pass_one_files(const std::string& log, bool encoder_keeps_log)
{
    if ( !encoder_keeps_log )
        return {log};
    return {log, log + ".temp", log + ".mbtree", log + ".mbtree.temp"};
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
    bool encoder_keeps_log = !std::strcmp(s->codec->name, "libx264");
    std::string name =
        std::string(prefix ? prefix : "dezadi2pass") + "-" + std::to_string(ost->index) + ".log";
    if ( encoder_keeps_log )
    {
        if ( const AVDictionaryEntry* given = av_dict_get(s->enc_opts, "stats", nullptr, 0) )
            name = given->value;
        else
            av_dict_set(&s->enc_opts, "stats", name.c_str(), 0);
    }
    if ( pass & 1 )
    {
        s->enc->flags |= AV_CODEC_FLAG_PASS1;
        for ( const std::string& file : pass_one_files(name, encoder_keeps_log) )
        {
            if ( int r = check_written_file("Pass log file", file); r < 0 )
                return r;
            if ( int r = claim_written_file("Pass log file", file, "pass log"); r < 0 )
                return r;
        }
    }
    if ( pass & 2 )
    {
        s->enc->flags |= AV_CODEC_FLAG_PASS2;
        int fd = open_pass_log_for_reading(name, s);
        if ( fd < 0 )
            return fd;
        if ( !encoder_keeps_log )
            s->passlog_in = read_pass_log(fd);
        close(fd);
        if ( !encoder_keeps_log && !s->passlog_in )
        {
            av_log(s, AV_LOG_FATAL, "Error reading log file '%s' for pass-2 encoding\n",
                   name.c_str());
            return AVERROR(EIO);
        }
        s->enc->stats_in = s->passlog_in;
    }
    if ( encoder_keeps_log )
        return 0;
    if ( pass & 1 )
    {
        s->passlog = open_pass_log(name.c_str());
        if ( !s->passlog )
        {
            int error = errno;
            av_log(s, AV_LOG_FATAL, "Cannot write log file '%s' for pass-1 encoding: %s\n",
                   name.c_str(), open_failure_text(error));
            return AVERROR(error);
        }
    }
    return 0;
}

} // namespace dezadi
