#include "editor/core/io/video/muxer_extensions.hpp"

#include <set>
#include <string>

#include "compat/libav/libav_compat.h"

namespace kelvane::av {

bool writes_own_files(const AVOutputFormat* format)
{
    return format->flags & (AVFMT_NOFILE | AVFMT_NEEDNUMBER);
}

namespace {

bool format_skip(const AVOutputFormat* format)
{
    static const std::set<std::string> blacklisted = {"webp", "gif", "ico"};
    if ( blacklisted.count(format->name) )
        return true;
    return writes_own_files(format) || format->video_codec == AV_CODEC_ID_NONE;
}

} // namespace

QStringList video_muxer_extensions()
{
    QStringList list{QStringLiteral("mp4")};
    void* state = nullptr;
    while ( const AVOutputFormat* format = av_muxer_iterate(&state) )
    {
        if ( format_skip(format) || !format->extensions )
            continue;
        // Some libraries list them as "a64, A64": a space left in would become part of the
        // file filter the save dialog offers.
        for ( const QString& extension :
              QString::fromUtf8(format->extensions).split(QLatin1Char(',')) )
            if ( QString bare = extension.trimmed(); !bare.isEmpty() )
                list.push_back(bare);
    }
    return list;
}

} // namespace kelvane::av
