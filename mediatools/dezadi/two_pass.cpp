// Two-pass encoding (-pass, -passlogfile): the first pass writes the encoder's statistics to
// "PREFIX-N.log" (N the output stream index), the second reads them back. libx264 keeps its
// own statistics file, named after the same prefix.
#include "mediatools/dezadi/transcode_stage.h"

#include "mediatools/cli_common/platform.h"

#include <cstring>

namespace dezadi {

int transcode_stage_setup_passes(TranscodeStage* s, FileOptions* o)
{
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
        s->passlog = fopen(name, "wb");
        if ( !s->passlog )
        {
            av_log(s, AV_LOG_FATAL, "Cannot write log file '%s' for pass-1 encoding: %s\n", name,
                   strerror(errno));
            return AVERROR(errno);
        }
    }
    return 0;
}

} // namespace dezadi
