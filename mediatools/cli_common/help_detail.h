// Small helpers shared by the help topics and the listings.
#pragma once

#include "compat/libav/libav_compat.h"

namespace cli_common::help_detail {

inline char media_type_char(AVMediaType type)
{
    switch ( type )
    {
        case AVMEDIA_TYPE_VIDEO:
            return 'V';
        case AVMEDIA_TYPE_AUDIO:
            return 'A';
        case AVMEDIA_TYPE_DATA:
            return 'D';
        case AVMEDIA_TYPE_SUBTITLE:
            return 'S';
        case AVMEDIA_TYPE_ATTACHMENT:
            return 'T';
        default:
            return '?';
    }
}

inline const char* or_empty(const char* s)
{
    return s ? s : "";
}

inline const char* or_null_text(const char* s)
{
    return s ? s : "(null)";
}

// The next decoder (or encoder) of the codec id in the library's iteration order.
inline const AVCodec* next_codec_for_id(void** iter, AVCodecID id, bool encoder)
{
    while ( const AVCodec* c = av_codec_iterate(iter) )
    {
        if ( c->id == id && (encoder ? av_codec_is_encoder(c) : av_codec_is_decoder(c)) )
            return c;
    }
    return nullptr;
}

} // namespace cli_common::help_detail
