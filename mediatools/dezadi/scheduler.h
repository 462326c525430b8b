// The scheduler of the transcoding graph: node records for demuxers and muxers (decoders,
// filtergraphs and encoders plug into the same kinds), their connections, the queues that
// carry packets across threads, the pre-mux queues that hold packets until a muxer has
// written its header, and the chokes that keep every source within 100 ms of the slowest
// output stream. The main thread registers nodes, starts, waits on, stops and frees it; the
// node threads call the send and receive functions.
#pragma once

#include "compat/libav/libav_compat.h"

namespace dezadi {

enum SchedulerNodeKind : int32_t
{
    SCH_NODE_TYPE_NONE = 0,
    SCH_NODE_TYPE_DEMUX = 1,
    SCH_NODE_TYPE_MUX = 2,
    SCH_NODE_TYPE_DEC = 3,
    SCH_NODE_TYPE_ENC = 4,
    SCH_NODE_TYPE_FILTER_IN = 5,
    SCH_NODE_TYPE_FILTER_OUT = 6,
};

struct SchedulerNode
{
    SchedulerNodeKind type;
    unsigned idx;
    unsigned idx_stream;
};

inline SchedulerNode sch_demux_node(unsigned file, unsigned stream)
{
    return {SCH_NODE_TYPE_DEMUX, file, stream};
}
inline SchedulerNode sch_mux_node(unsigned file, unsigned stream)
{
    return {SCH_NODE_TYPE_MUX, file, stream};
}
inline SchedulerNode sch_dec_node(unsigned idx)
{
    return {SCH_NODE_TYPE_DEC, idx, 0};
}

// Markers in the opaque value of a packet or frame without data, passed on unchanged: a
// demuxer's heartbeat to a subtitle decoder whose frames feed a filtergraph canvas, which
// the decoder passes on to the graph as a tick. Heartbeats go to decoders only.
enum : intptr_t
{
    PACKET_OPAQUE_SUBTITLE_HEARTBEAT = 1,
    FRAME_OPAQUE_SUBTITLE_TICK = 1
};

enum DemuxSendFlags : unsigned
{
    DEMUX_FLAG_COPY_EOF = 1u << 0
};

struct Scheduler;
using SchedulerTaskFunction = int (*)(void* arg);

Scheduler* scheduler_alloc();
void scheduler_free(Scheduler** sch);
int scheduler_set_sdp_filename(Scheduler* sch, const char* path);
// The writer of the SDP description (given the SDP file name or null), called once every
// muxer has written its header when SDP output is wanted.
void scheduler_set_sdp_writer(Scheduler* sch, int (*write_sdp)(const char* path));

int scheduler_add_demuxer(Scheduler* sch, SchedulerTaskFunction task, void* input_file);
int scheduler_add_demux_stream(Scheduler* sch, unsigned demux_idx);
int scheduler_add_muxer(Scheduler* sch, SchedulerTaskFunction task, int (*init)(void*),
                        void* output_file, int is_rtp, int queue_size);
int scheduler_add_mux_stream(Scheduler* sch, unsigned mux_idx);
// packet_limit: most packets held before the header; byte_threshold: held bytes beyond which
// the packet limit applies.
void scheduler_set_mux_buffering(Scheduler* sch, unsigned mux_idx, unsigned stream_idx,
                                 size_t byte_threshold, int packet_limit);
int scheduler_mux_stream_ready(Scheduler* sch, unsigned mux_idx, unsigned stream_idx);
// A conversion stage: one thread that decodes the packets of one demuxed stream, filters
// the frames and encodes them for one muxer stream. Connect demuxer -> stage -> muxer, or
// only stage -> muxer when its decoders are nodes of their own or its filtergraph makes its
// own frames.
int scheduler_add_decoder(Scheduler* sch, SchedulerTaskFunction task, void* arg);
// A decoder of stages: a thread that decodes the packets of one demuxed stream for the
// filtergraphs of one or more stages. Connect demuxer -> decoder; it has no muxer. Each stage
// it feeds is linked to it, so that a lagging output of the stage lets its demuxer read on.
int scheduler_add_stage_input(Scheduler* sch, SchedulerTaskFunction task, void* arg);
int scheduler_link_stage_input(Scheduler* sch, unsigned input_idx, unsigned stage_idx);
int scheduler_connect(Scheduler* sch, SchedulerNode src, SchedulerNode dst);
// For a stage fed by nothing (its graph makes its own frames): waits while the chokes hold it
// back; nonzero once the run is being stopped.
int scheduler_stage_wait(Scheduler* sch, unsigned stage_idx);

int scheduler_start(Scheduler* sch);
// Nonzero once every muxer has finished or a task failed; *trailing_dts gets the output
// position in microseconds (or AV_NOPTS_VALUE).
int scheduler_wait(Scheduler* sch, int64_t timeout_us, int64_t* trailing_dts);
int scheduler_stop(Scheduler* sch, int64_t* finish_ts);
// Nonzero once the run is being stopped; stages then make no more frames.
int scheduler_stopping(Scheduler* sch);
int scheduler_stop_if_started(Scheduler* sch, int64_t* finish_ts);

// Demuxer side: 0, AVERROR_EOF (no destination of the stream wants more), AVERROR_EXIT
// (terminating) or an error. A packet with stream_index -1 is a flush request.
int scheduler_demux_send(Scheduler* sch, unsigned demux_idx, AVPacket* pkt, unsigned flags);
// Muxer side: 0 with pkt->stream_index the node stream, or AVERROR_EOF with stream_index the
// ended stream (-1 when every stream has ended).
int scheduler_mux_receive(Scheduler* sch, unsigned mux_idx, AVPacket* pkt);
void scheduler_mux_receive_finish(Scheduler* sch, unsigned mux_idx, unsigned stream_idx);

// Conversion stage side: the next packet (0) or AVERROR_EOF once the demuxed stream ended.
int scheduler_dec_receive(Scheduler* sch, unsigned dec_idx, AVPacket* pkt);
// Sends an encoded packet (null: the end of the stream) to the muxer. AVERROR_EOF when the
// muxer wants no more; the demuxer is then told the stage needs no more packets.
int scheduler_dec_send(Scheduler* sch, unsigned dec_idx, AVPacket* pkt);

} // namespace dezadi
