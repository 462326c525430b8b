/*
 * Limits what an input may open beyond the URL it was given. guard_input puts guarded_io_open in
 * front of the context's own io_open, forget_guard_whitelist takes back the dictionary entry it
 * added, and release_input_guard clears the shared g_guard record. A protocol_whitelist already in
 * the options leaves the context unhooked.
 */
#include "mediatools/cli_common/input_guard.h"

#include "mediatools/cli_common/stream_specifier.h"

#include <cstring>

namespace cli_common {
namespace {

using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// url is borrowed, not copied, so the caller's text must outlive every open through the hook. One
// record serves the process, so a second guarded input replaces the first.
struct InputGuard
{
    const char* url = nullptr;
    IoOpen default_io_open = nullptr;
    bool whitelist_added = false;
};
InputGuard g_guard;

// Inner inputs (a concatenation's parts) copy this list when they are made, so once the named
// input is open every other protocol open is refused.
constexpr const char* kNoProtocol = "none";

int guarded_io_open(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                    AVDictionary** options)
{
    // The image2 demuxer opens files whose names it derives from a pattern, so they need not equal
    // the given URL and are let through.
    bool image_sequence = s->iformat && !std::strcmp(s->iformat->name, "image2");
    if ( !image_sequence && (!g_guard.url || std::strcmp(url, g_guard.url) != 0) )
    {
        av_log(s, AV_LOG_ERROR,
               "Refusing to open '%s' named inside the input; allow it with -protocol_whitelist\n",
               url);
        return AVERROR(EPERM);
    }
    int ret = g_guard.default_io_open(s, pb, url, flags, options);
    if ( ret >= 0 && !image_sequence )
    {
        if ( char* none = av_strdup(kNoProtocol) )
        {
            av_free(s->protocol_whitelist);
            s->protocol_whitelist = none;
        }
    }
    return ret;
}

// Text before the colon counts as a scheme only if all its characters may occur in one: "my
// clip:1.mkv" has a space there and is local, while "http:" is not.
bool is_local_url(const char* url)
{
    const char* colon = std::strchr(url, ':');
    if ( !colon )
        return true;
    for ( const char* p = url; p < colon; ++p )
        if ( !is_alnum_ascii(*p) && *p != '+' && *p != '-' && *p != '.' )
            return true; // not a scheme
    return av_strstart(url, "file:", nullptr) || av_strstart(url, "pipe:", nullptr) ||
           av_strstart(url, "fd:", nullptr);
}

} // namespace

void guard_input(AVFormatContext* context, AVDictionary** format_options, const char* url)
{
    g_guard.whitelist_added = false;
    if ( av_dict_get(*format_options, "protocol_whitelist", nullptr, 0) )
        return;
    if ( is_local_url(url) )
    {
        av_dict_set(format_options, "protocol_whitelist", "file,pipe,fd", 0);
        g_guard.whitelist_added = true;
    }
    g_guard.url = url;
    g_guard.default_io_open = context->io_open;
    context->io_open = guarded_io_open;
}

void forget_guard_whitelist(AVDictionary** format_options)
{
    if ( g_guard.whitelist_added )
        av_dict_set(format_options, "protocol_whitelist", nullptr, AV_DICT_MATCH_CASE);
    g_guard.whitelist_added = false;
}

void release_input_guard()
{
    // This clears default_io_open too, so no guarded context may open anything afterwards: an
    // image sequence would call a null pointer.
    g_guard = InputGuard{};
}

} // namespace cli_common
