/*
 * Runs the compatibility functions against the installed libraries themselves, with real codecs,
 * contexts and dictionaries. One test writes a small WAV file, demuxes and decodes it, and
 * compares each frame with the packet sent just before; the others use fixed cases and objects
 * built in memory. ASSERT stands where later lines depend on the result, EXPECT where the test can
 * go on.
 */
#include "compat/libav/libav_compat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes a mono 16-bit PCM WAV file of the given number of samples.
void write_wav(const std::string& path, int samples, int rate)
{
    // Bytes are put out one by one, lowest first, so the file is little-endian on any host.
    auto le32 = [](std::ofstream& o, uint32_t v) {
        o.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24));
    };
    auto le16 = [](std::ofstream& o, uint16_t v) { o.put(char(v)).put(char(v >> 8)); };
    std::ofstream o(path, std::ios::binary);
    // Two bytes for each sample: 20000 samples make 40000 bytes of data.
    uint32_t data = uint32_t(samples) * 2;
    o.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: the 44-byte WAV header less 8 is 36,
    // so 40000 bytes of data give 40036.
    le32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    le32(o, 16);
    // Format tag 1 is plain PCM; the 1 after it is the channel count.
    le16(o, 1);
    le16(o, 1);
    le32(o, uint32_t(rate));
    // Bytes per second, followed by bytes per sample frame (2) and bits per sample (16); the three
    // must agree with one 16-bit channel.
    le32(o, uint32_t(rate) * 2);
    le16(o, 2);
    le16(o, 16);
    o.write("data", 4);
    le32(o, data);
    // The ramp wraps at 16 bits: sample 1772 would be 65564 and is stored as 28.
    for ( int i = 0; i < samples; i++ )
        le16(o, uint16_t(i * 37));
}

} // namespace

TEST(LibavCompat, DecodedFramesCarryTheirPacketOrigin)
{
    std::string path = (std::filesystem::temp_directory_path() / "kv_compat_origin.wav").string();
    // Long enough for the demuxer to split the data into several packets, so the origin has to
    // change from frame to frame.
    write_wav(path, 20000, 8000);
    AVFormatContext* file = nullptr;
    ASSERT_EQ(avformat_open_input(&file, path.c_str(), nullptr, nullptr), 0);
    const AVCodec* codec = avcodec_find_decoder(file->streams[0]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    ASSERT_GE(avcodec_parameters_to_context(dec, file->streams[0]->codecpar), 0);
    AVDictionary* opts = nullptr;
    EXPECT_EQ(libav_compat::request_frame_packet_origin(&opts), 0);
    ASSERT_EQ(avcodec_open2(dec, codec, &opts), 0);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed here
    // whatever remains.
    av_dict_free(&opts);

    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = 0;
    while ( av_read_frame(file, pkt) >= 0 )
    {
        // Saved now because av_packet_unref resets the packet before the frames are compared.
        int64_t pos = pkt->pos;
        int size = pkt->size;
        ASSERT_EQ(avcodec_send_packet(dec, pkt), 0);
        av_packet_unref(pkt);
        // PCM decoding has no delay, so the frames received here come from the packet just sent,
        // and no flush is needed at the end of the file.
        while ( avcodec_receive_frame(dec, frame) == 0 )
        {
            libav_compat::PacketOrigin origin = libav_compat::frame_packet_origin(frame);
            EXPECT_EQ(origin.position, pos);
            EXPECT_EQ(origin.size, size);
            // The samples start after the 44-byte header, so no packet can lie before that offset.
            EXPECT_GE(origin.position, 44);
            // The WAV stream's time base is one sample, which makes the duration equal to the
            // sample count.
            EXPECT_EQ(libav_compat::frame_duration(frame), frame->nb_samples);
            EXPECT_TRUE(libav_compat::frame_is_key(frame));
            frames++;
        }
    }
    EXPECT_GT(frames, 1);
    // The decoder counts the frames it has returned, the same ones the loop counted.
    EXPECT_EQ(libav_compat::codec_frame_number(dec), frames);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&file);
    std::filesystem::remove(path);
}

TEST(LibavCompat, TheNewerCopyOpaqueFlagIsRefusedHere)
{
    // Why callers must not ask for "+copy_opaque": this release fails the decoder open.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    // Rate and layout are filled in so that the refused flag, not a missing parameter, is what
    // makes the open fail.
    dec->sample_rate = 8000;
    av_channel_layout_default(&dec->ch_layout, 1);
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "flags", "+copy_opaque", 0);
    // The failure is expected, so its message is kept out of the test output. The level is global
    // to the process and is put back below; EXPECT, unlike ASSERT, lets that happen even if the
    // check fails.
    av_log_set_level(AV_LOG_QUIET);
    EXPECT_LT(avcodec_open2(dec, codec, &opts), 0);
    av_log_set_level(AV_LOG_INFO);
    EXPECT_FALSE(libav_compat::has_copy_opaque);
    av_dict_free(&opts);
    avcodec_free_context(&dec);
}

TEST(LibavCompat, TimeStrings)
{
    // The rows cover the separate branches: the missing timestamp, zero, a whole number whose own
    // zero must survive the trimming, a negative value, and values below 1. For 1/1000000 the
    // magnitude is -6 and the precision 11, and trimming 0.00000100000 leaves 0.000001.
    struct Case
    {
        int64_t ts;
        AVRational tb;
        const char* text;
    } cases[] = {
        {AV_NOPTS_VALUE, {1, 1000}, "NOPTS"},
        {0, {1, 1000}, "0"},
        {1500, {1, 1000}, "1.5"},
        {10, {1, 1}, "10"},
        {-2500, {1, 1000}, "-2.5"},
        {1, {1, 1000000}, "0.000001"},
        {3003, {1, 90000}, "0.0333667"},
        {123456789, {1, 1000000}, "123.456789"},
    };
    for ( const Case& c : cases )
    {
        char buf[AV_TS_MAX_STRING_SIZE];
        EXPECT_STREQ(libav_compat::time_string(buf, c.ts, c.tb), c.text) << c.ts;
    }
}

TEST(LibavCompat, SupportedConfigurationsOfCodecs)
{
    using libav_compat::CodecConfig;
    const void* values = nullptr;
    // Starts at a length no list can have, so a call that failed to write it would show.
    int n = -1;
    ASSERT_EQ(libav_compat::codec_supported_config(avcodec_find_encoder(AV_CODEC_ID_MPEG4),
                                                   CodecConfig::pixel_format, &values, &n),
              0);
    // Must hold before the first element is read; the terminator is not counted.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(static_cast<const AVPixelFormat*>(values)[0], AV_PIX_FMT_YUV420P);
    ASSERT_EQ(libav_compat::codec_supported_config(avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE),
                                                   CodecConfig::sample_format, &values, &n),
              0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(static_cast<const AVSampleFormat*>(values)[0], AV_SAMPLE_FMT_S16);
    // The outputs still hold the sample format list and 1 from the call above, so the first pass
    // also shows that they are cleared.
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    for ( CodecConfig kind :
          {CodecConfig::frame_rate, CodecConfig::sample_rate, CodecConfig::channel_layout,
           CodecConfig::color_space, CodecConfig::color_range} )
    {
        EXPECT_EQ(libav_compat::codec_supported_config(h264, kind, &values, &n), 0);
        EXPECT_EQ(values, nullptr);
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(libav_compat::codec_supported_config(nullptr, CodecConfig::pixel_format, &values, &n),
              AVERROR(EINVAL));
}

TEST(LibavCompat, SmallStandIns)
{
    AVDictionary* d = nullptr;
    // "b" goes in before "a", so the expected walk shows insertion order, not sorted order.
    av_dict_set(&d, "b", "2", 0);
    av_dict_set(&d, "a", "1", 0);
    std::string walk;
    for ( const AVDictionaryEntry* e = libav_compat::dict_iterate(d, nullptr); e;
          e = libav_compat::dict_iterate(d, e) )
        walk += std::string(e->key) + "=" + e->value + ";";
    EXPECT_EQ(walk, "b=2;a=1;");
    EXPECT_EQ(libav_compat::dict_iterate(nullptr, nullptr), nullptr);
    av_dict_free(&d);

    EXPECT_STREQ(libav_compat::stereo3d_view_name(AV_STEREO3D_VIEW_LEFT), "left");
    EXPECT_STREQ(libav_compat::stereo3d_view_name(AV_STEREO3D_VIEW_PACKED), "packed");
    EXPECT_STREQ(libav_compat::stereo3d_view_name(77), "unspecified");
    EXPECT_STREQ(libav_compat::stereo3d_primary_eye_name(1), "none");

    AVFormatContext* file = avformat_alloc_context();
    EXPECT_EQ(libav_compat::stream_group_count(file), 0u);
    AVStream* st = avformat_new_stream(file, nullptr);
    // A display matrix is nine 32-bit integers, hence 36 bytes. The stream owns them.
    uint8_t* matrix = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 36);
    ASSERT_NE(matrix, nullptr);
    int count = 0;
    const AVPacketSideData* sd = libav_compat::stream_coded_side_data(st, &count);
    EXPECT_EQ(count, 1);
    // Comparing addresses shows that the lookup returns the stream's own entry and not a copy.
    EXPECT_EQ(libav_compat::packet_side_data_get(sd, count, AV_PKT_DATA_DISPLAYMATRIX)->data,
              matrix);
    EXPECT_EQ(libav_compat::packet_side_data_get(sd, count, AV_PKT_DATA_STEREO3D), nullptr);
    // Frees the stream and its side data too, so matrix and sd must not be used after this.
    avformat_free_context(file);

    EXPECT_STREQ(libav_compat::library_release(), av_version_info());

    const libav_compat::LibraryInfo* libs = libav_compat::library_table();
    // Pins the order of the table, which callers may index by position.
    const char* names[] = {"avutil",   "avcodec", "avformat",   "avdevice",
                           "avfilter", "swscale", "swresample", "postproc"};
    for ( int i = 0; i < libav_compat::library_count; i++ )
    {
        EXPECT_STREQ(libs[i].name, names[i]);
        // Versions are packed as major, minor and micro, with the major above bit 16: 3.2.1 is
        // 0x030201, and the shift leaves 3. Only the majors must agree, so a library with another
        // minor version still passes.
        EXPECT_EQ(libs[i].compiled_version >> 16, libs[i].running_version() >> 16) << names[i];
        EXPECT_NE(std::strlen(libs[i].configuration()), 0u);
    }
    EXPECT_EQ(AV_PROFILE_UNKNOWN, -99);

    AVDiscard discard = AVDISCARD_NONE;
    EXPECT_EQ(libav_compat::stream_discard_from_name("nokey", &discard), 0);
    EXPECT_EQ(discard, AVDISCARD_NONKEY);
    EXPECT_EQ(libav_compat::stream_discard_from_name("all", &discard), 0);
    EXPECT_EQ(discard, AVDISCARD_ALL);
    EXPECT_EQ(libav_compat::stream_discard_from_name("some", &discard), AVERROR(EINVAL));
    EXPECT_EQ(libav_compat::stream_discard_from_name(nullptr, &discard), AVERROR(EINVAL));
}
