/*
 * Keeps a TranscodeSideRecord in the opaque_ref of packets and frames and copies it on write:
 * readers get a view of the attached buffer, writers a record that no other reference shares. The
 * packet and frame functions are thin wrappers over record_of and record_writable, which tell a
 * record from other data by the buffer's size. The rest samples wall and CPU time and reports
 * codec options that went unused.
 */
#include "mediatools/dezadi/side_record.h"

#include "compat/winapi/console.h"
#include "mediatools/dezadi/thread_queue.h"

#include <cstring>

namespace dezadi {

namespace {

// Runs when the last reference to the buffer goes. The encoder parameters belong to this one
// record, so they go with it.
void side_record_free(void*, uint8_t* data)
{
    auto* rec = reinterpret_cast<TranscodeSideRecord*>(data);
    avcodec_parameters_free(&rec->encoder_params);
    av_free(data);
}

AVBufferRef* new_record_buffer()
{
    auto* rec = static_cast<TranscodeSideRecord*>(av_mallocz(sizeof(TranscodeSideRecord)));
    if ( !rec )
        return nullptr;
    AVBufferRef* buf = av_buffer_create(reinterpret_cast<uint8_t*>(rec), sizeof(*rec),
                                        side_record_free, nullptr, 0);
    // A failed av_buffer_create has not taken ownership, so the record is freed here; its
    // encoder_params is still null.
    if ( !buf )
        av_free(rec);
    return buf;
}

} // namespace

namespace {

// The record held by *ref, created or unshared as needed.
TranscodeSideRecord* record_writable(AVBufferRef** ref)
{
    if ( *ref && av_buffer_is_writable(*ref) && (*ref)->size == sizeof(TranscodeSideRecord) )
        return reinterpret_cast<TranscodeSideRecord*>((*ref)->data);
    // Made before *ref is touched: if this fails, the caller still has its old record.
    AVBufferRef* buf = new_record_buffer();
    if ( !buf )
        return nullptr;
    auto* rec = reinterpret_cast<TranscodeSideRecord*>(buf->data);
    if ( *ref && (*ref)->size == sizeof(TranscodeSideRecord) )
    {
        const auto* old = reinterpret_cast<const TranscodeSideRecord*>((*ref)->data);
        std::memcpy(rec, old, sizeof(*rec));
        // The memcpy also copied the pointer to the old record's parameters. It is cleared before
        // anything can fail, or releasing the new buffer would free what the old record still
        // owns.
        rec->encoder_params = nullptr;
        if ( old->encoder_params )
        {
            rec->encoder_params = avcodec_parameters_alloc();
            if ( !rec->encoder_params ||
                 avcodec_parameters_copy(rec->encoder_params, old->encoder_params) < 0 )
            {
                av_buffer_unref(&buf);
                // Unlike the failed allocation above, this drops the old reference too, leaving
                // the packet or frame with no record.
                av_buffer_unref(ref);
                return nullptr;
            }
        }
    }
    else
    {
        // The buffer starts zeroed, but 0 is a valid frame number and timestamp, so unset ones
        // need their own marks.
        rec->dec_frame_number = -1;
        rec->dec_pts = AV_NOPTS_VALUE;
        for ( int64_t& w : rec->wallclock_us )
            w = AV_NOPTS_VALUE;
    }
    // Released only now, because old points into its data. Other holders keep the earlier record
    // unchanged.
    av_buffer_unref(ref);
    *ref = buf;
    return rec;
}

const TranscodeSideRecord* record_of(const AVBufferRef* ref)
{
    if ( !ref || ref->size != sizeof(TranscodeSideRecord) )
        return nullptr;
    return reinterpret_cast<const TranscodeSideRecord*>(ref->data);
}

} // namespace

TranscodeSideRecord* packet_side_record_writable(AVPacket* pkt)
{
    return record_writable(&pkt->opaque_ref);
}

// The pointer is borrowed: a later writable call on the same packet may replace the buffer behind
// it.
const TranscodeSideRecord* packet_side_record(const AVPacket* pkt)
{
    return record_of(pkt->opaque_ref);
}

TranscodeSideRecord* frame_side_record_writable(AVFrame* frame)
{
    return record_writable(&frame->opaque_ref);
}

const TranscodeSideRecord* frame_side_record(const AVFrame* frame)
{
    return record_of(frame->opaque_ref);
}

BenchmarkStamps get_benchmark_stamps()
{
    BenchmarkStamps s;
    // Counts from an unspecified start, so only the difference between two stamps means anything.
    s.real_us = av_gettime_relative();
    winapi::ProcessTimes t = winapi::process_times();
    s.user_us = t.user_us;
    s.sys_us = t.sys_us;
    return s;
}

} // namespace dezadi

namespace dezadi {

int report_unused_codec_options(const AVDictionary* given, const AVDictionary* used, void* logctx,
                                int decoding)
{
    const AVClass* codec_class = avcodec_get_class();
    const AVClass* format_class = avformat_get_class();
    const AVDictionaryEntry* e = nullptr;
    while ( (e = libav_compat::dict_iterate(given, e)) )
    {
        // Compared by the whole key, specifier included; only the lookup below cuts "b:v" to "b".
        if ( av_dict_get(used, e->key, nullptr, 0) )
            continue;
        char* name = av_strdup(e->key);
        if ( !name )
            return AVERROR(ENOMEM);
        if ( char* colon = std::strchr(name, ':') )
            *colon = '\0';
        const AVOption* option = av_opt_find(&codec_class, name, nullptr, 0,
                                             AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ);
        const AVOption* format_option = av_opt_find(
            &format_class, name, nullptr, 0, AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ);
        av_free(name);
        // A name the container formats also know is skipped, since it may have been meant for
        // them.
        if ( !option || format_option )
            continue;
        int wanted = decoding ? AV_OPT_FLAG_DECODING_PARAM : AV_OPT_FLAG_ENCODING_PARAM;
        // An option flagged for both directions passes. The first one of the wrong direction ends
        // the loop, so later entries go unreported.
        if ( !(option->flags & wanted) )
        {
            av_log(logctx, AV_LOG_ERROR, "Codec AVOption %s (%s) is not a %s option.\n", e->key,
                   option->help ? option->help : "", decoding ? "decoding" : "encoding");
            return AVERROR(EINVAL);
        }
        av_log(logctx, AV_LOG_WARNING,
               "Codec AVOption %s (%s) has not been used for any stream. The most likely reason is "
               "either wrong type (e.g. a video option with no video streams) or that it is a "
               "private option of some decoder which was not actually used for any stream.\n",
               e->key, option->help ? option->help : "");
    }
    return 0;
}

} // namespace dezadi
