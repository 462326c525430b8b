// The container library reads the generated recordings as an independent peer: every
// fixture variant must open, list its telemetry track, and give the payloads at the
// offsets and sizes the generator reports.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "fixture/camera_fixture.hpp"
#include "test_support.hpp"

namespace {

// Owns the demuxer context so that the ASSERT macros, which return from the function on failure,
// still close the file. Closing a context that is still null does nothing, so a failed open needs
// no case of its own.
struct Peer
{
    AVFormatContext* context = nullptr;
    ~Peer() { avformat_close_input(&context); }
};

void expect_peer_reads(const std::string& path, const fixture::Mp4Spec& spec,
                       const fixture::Mp4Layout& layout)
{
    av_log_set_level(AV_LOG_ERROR);
    Peer peer;
    ASSERT_EQ(avformat_open_input(&peer.context, path.c_str(), nullptr, nullptr), 0);
    // This call may read packets ahead, but the library queues them, so av_read_frame below still
    // begins with the first payload.
    ASSERT_GE(avformat_find_stream_info(peer.context, nullptr), 0);
    int telemetry = -1;
    for ( unsigned i = 0; i < peer.context->nb_streams; ++i )
    {
        const AVCodecParameters* par = peer.context->streams[i]->codecpar;
        // MKTAG puts the first letter in the lowest byte, the same order in which codec_tag holds
        // a sample entry's four characters.
        if ( par->codec_tag == MKTAG('g', 'p', 'm', 'd') )
        {
            EXPECT_EQ(telemetry, -1) << "one telemetry track";
            EXPECT_EQ(par->codec_type, AVMEDIA_TYPE_DATA);
            telemetry = int(i);
        }
    }
    ASSERT_GE(telemetry, 0);
    const AVStream* stream = peer.context->streams[telemetry];
    // The stream counts in the media time scale, so the pts below compare with multiples of
    // sample_delta without rescaling.
    EXPECT_EQ(stream->time_base.den, int(spec.time_scale));
    AVPacket* packet = av_packet_alloc();
    size_t index = 0;
    while ( av_read_frame(peer.context, packet) >= 0 )
    {
        if ( packet->stream_index == telemetry )
        {
            // A surplus packet fails here and is still counted, while the if keeps the index
            // inside the expected vectors.
            EXPECT_LT(index, layout.offsets.size());
            if ( index < layout.offsets.size() )
            {
                EXPECT_EQ(uint64_t(packet->pos), layout.offsets[index]) << "payload " << index;
                EXPECT_EQ(uint32_t(packet->size), layout.sizes[index]) << "payload " << index;
                EXPECT_EQ(packet->pts, int64_t(index) * spec.sample_delta);
                EXPECT_EQ(fixture::Bytes(packet->data, packet->data + packet->size),
                          spec.payloads[index]);
            }
            ++index;
        }
        // Each packet read, from whichever stream, must give up its buffer before the next read
        // fills the same AVPacket.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The loop alone would pass with too few packets, or none; this count catches that.
    EXPECT_EQ(index, spec.payloads.size());
}

TEST(TrailcastFixturePeer, ContainerLibraryReadsEveryVariant)
{
    struct Case
    {
        const char* name;
        fixture::GpsRecord record;
        bool co64;
        std::vector<uint32_t> chunk_samples;
        bool media_first;
    };
    // The listed chunk sizes 2, 2, 3, 1, 4 and 3, 3, 3, 3 both add up to the 12 payloads built
    // below.
    const std::vector<Case> cases = {
        {"GPS5 with SCAL", fixture::GpsRecord::GPS5, false, {}, true},
        {"GPS9 with TYPE", fixture::GpsRecord::GPS9, false, {}, true},
        {"GPRI", fixture::GpsRecord::GPRI, false, {}, true},
        {"co64", fixture::GpsRecord::GPS5, true, {}, true},
        {"co64 mixed chunks", fixture::GpsRecord::GPS5, true, {2, 2, 3, 1, 4}, true},
        {"three per chunk", fixture::GpsRecord::GPS5, false, {3, 3, 3, 3}, true},
        {"movie first", fixture::GpsRecord::GPS9, false, {2}, false},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        fixture::Mp4Spec spec;
        for ( size_t p = 0; p < 12; ++p )
        {
            fixture::PayloadSpec payload;
            payload.record = c.record;
            // Points run on from payload to payload: payload 0 holds points 0 to 4, payload 1
            // begins at point 5.
            payload.points = fixture::line_points(p * 5, 5);
            spec.payloads.push_back(fixture::make_payload(payload));
        }
        spec.co64 = c.co64;
        spec.chunk_samples = c.chunk_samples;
        spec.media_first = c.media_first;
        // With the movie first the media comes last, and 16 trailing bytes keep the last payload
        // from ending the file.
        spec.trailer = c.media_first ? 0 : 16;
        const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("GX010007.MP4"), spec);
        expect_peer_reads(dir.file("GX010007.MP4"), spec, layout);
    }
}

TEST(TrailcastFixturePeer, ContainerLibraryReadsSparseLargeFile)
{
    testing_support::TempDir dir;
    fixture::Mp4Spec spec = fixture::gps5_recording(4, 3);
    spec.co64 = true;
    // A hole of 5 GiB pushes the payloads beyond what a 32-bit chunk offset can hold, hence co64.
    spec.hole_before_data = 5ull << 30;
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("big.mp4"), spec);
    expect_peer_reads(dir.file("big.mp4"), spec, layout);
}

} // namespace
