#include "compat/input_guard/input_guard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace input_guard {
namespace {

using IoOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

struct GuardedInput
{
    std::string url;
    IoOpen default_io_open = nullptr;
    const char* remedy = "";
};

// Demuxers open nested resources from their own threads (a transcoder reads several inputs
// at once), so the table is shared under a lock.
std::mutex g_lock;
std::map<const AVFormatContext*, GuardedInput>& guarded_inputs()
{
    static std::map<const AVFormatContext*, GuardedInput> inputs;
    return inputs;
}

// Inner inputs (a concatenation's parts) copy this list when they are made, so once the named
// input is open every other protocol open is refused. No protocol is named "none", nor
// anything with the remedy's words: the library's refusal of an inner input then quotes the
// list, and so tells the user how to allow it, as the refusals of this guard do.
std::string no_protocol(const char* remedy)
{
    return std::string("none") + remedy;
}

int guarded_io_open(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                    AVDictionary** options)
{
    GuardedInput input;
    bool known = false;
    {
        std::lock_guard lock(g_lock);
        auto found = guarded_inputs().find(s);
        if ( found != guarded_inputs().end() )
        {
            input = found->second;
            known = true;
        }
    }
    // A context that copied our opener without being guarded itself is an inner input.
    bool image_sequence = known && s->iformat && !std::strcmp(s->iformat->name, "image2");
    if ( !known || (!image_sequence && input.url != url) )
    {
        av_log(s, AV_LOG_ERROR, "Refusing to open '%s' named inside the input%s\n", url,
               known ? input.remedy : "");
        return AVERROR(EPERM);
    }
    int ret = input.default_io_open(s, pb, url, flags, options);
    if ( ret >= 0 && !image_sequence )
    {
        if ( char* none = av_strdup(no_protocol(input.remedy).c_str()) )
        {
            av_free(s->protocol_whitelist);
            s->protocol_whitelist = none;
        }
    }
    return ret;
}

bool is_scheme_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

bool is_local_url(const char* url)
{
    const char* colon = std::strchr(url, ':');
    if ( !colon )
        return true;
    for ( const char* p = url; p < colon; ++p )
        if ( !is_scheme_char(*p) )
            return true; // not a scheme
    return av_strstart(url, "file:", nullptr) || av_strstart(url, "pipe:", nullptr) ||
           av_strstart(url, "fd:", nullptr);
}

void forget(const AVFormatContext* context)
{
    std::lock_guard lock(g_lock);
    guarded_inputs().erase(context);
}

} // namespace

int open_input(AVFormatContext** context, const char* url, const AVInputFormat* format,
               AVDictionary** options, const char* remedy)
{
    AVDictionary* own_options = nullptr;
    if ( !options )
        options = &own_options;
    if ( av_dict_get(*options, "protocol_whitelist", nullptr, 0) )
        return avformat_open_input(context, url, format, options);
    if ( !*context && !(*context = avformat_alloc_context()) )
        return AVERROR(ENOMEM);
    AVFormatContext* guarded = *context;
    bool whitelist_added = is_local_url(url);
    if ( whitelist_added )
        av_dict_set(options, "protocol_whitelist", "file,pipe,fd", 0);
    {
        std::lock_guard lock(g_lock);
        guarded_inputs()[guarded] = GuardedInput{url, guarded->io_open, remedy ? remedy : ""};
    }
    guarded->io_open = guarded_io_open;
    int ret = avformat_open_input(context, url, format, options);
    if ( ret < 0 )
        forget(guarded); // the library freed the context
    if ( whitelist_added )
        av_dict_set(options, "protocol_whitelist", nullptr, AV_DICT_MATCH_CASE);
    av_dict_free(&own_options);
    return ret;
}

void close_input(AVFormatContext** context)
{
    if ( *context )
        forget(*context);
    avformat_close_input(context);
}

} // namespace input_guard
