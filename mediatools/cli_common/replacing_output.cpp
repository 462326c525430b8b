/*
 * Sends writes to local files through a Replacement and opens other URLs directly. open_replacing
 * gets the name from replacing_url, which prepares the replacement first.
 */
#include "mediatools/cli_common/replacing_output.h"

#include <cstring>

namespace cli_common {

std::string local_file(const char* url)
{
    const char* proto = avio_find_protocol_name(url);
    if ( !proto || std::strcmp(proto, "file") )
        return {};
    const char* path = url;
    // The path stays unchanged when the prefix is absent, so "file:a.mp4" and "a.mp4" both give
    // "a.mp4".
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

// The replacement's path gets a "file:" prefix so that a colon inside it is not read as a protocol
// name.
int replacing_url(const char* url, output_guard::Replacement& replacement, std::string* written)
{
    std::string path = local_file(url);
    if ( !path.empty() )
    {
        if ( int r = prepare_replacing(replacement, path); r < 0 )
            return r;
    }
    *written = replacement.active() ? "file:" + replacement.written_path() : url;
    return 0;
}

int open_replacing(AVIOContext** pb, const char* url, output_guard::Replacement& replacement,
                   const AVIOInterruptCB* int_cb, AVDictionary** options, std::string* written)
{
    std::string name;
    int r = replacing_url(url, replacement, &name);
    if ( r >= 0 )
        r = avio_open2(pb, name.c_str(), AVIO_FLAG_WRITE, int_cb, options);
    // Reached when preparing or opening failed; the caller's written string is then left alone.
    if ( r < 0 )
        replacement.discard();
    else if ( written )
        *written = name;
    return r;
}

} // namespace cli_common
