/*
 * Feeds hand-made side data and log messages to the printing functions and compares the text that
 * a real writer produces. Packet side data goes through one helper that builds the surrounding
 * sections for the compact writer, while the frame and log tests open their own sections.
 * Settings, captured messages and the libav log callback are shared by the process, so the fixture
 * resets the prober state around a test and the log test puts the callback and level back itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compat/libav/libav_compat.h"
extern "C" {
#include <libavutil/hdr_dynamic_metadata.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/spherical.h>
}

#include "mediatools/sondar/probe.h"
#include "writer_test_support.h"

namespace sondar {
namespace {

using test::run_writer;

// Resetting on both sides keeps a test clear of settings left by an earlier one, and keeps its
// own, such as show_log, from reaching the next.
class SondarSideData : public testing::Test
{
protected:
    void SetUp() override { test::reset_prober_state(); }
    void TearDown() override { test::reset_prober_state(); }
};

// Prints one packet side data item inside a stream, through the compact writer.
std::string packet_side_data(AVPacketSideDataType type, const void* data, size_t size,
                             const AVCodecParameters* par = nullptr)
{
    // Stands in when the caller passes no codec parameters.
    AVCodecParameters empty = {};
    AVPacketSideData sd = {};
    sd.type = type;
    // The libav field is not const, hence the cast.
    sd.data = static_cast<uint8_t*>(const_cast<void*>(data));
    sd.size = size;
    return run_writer("compact", "nk=0",
                      [&](Writer* w) {
                          open_section(w, nullptr, PROBE_SECTION_ROOT);
                          open_section(w, nullptr, PROBE_SECTION_STREAMS);
                          open_section(w, nullptr, PROBE_SECTION_STREAM);
                          print_int_entry(w, "index", 0);
                          open_section(w, nullptr, PROBE_SECTION_STREAM_SIDE_DATA_LIST);
                          print_packet_side_data(w, par ? par : &empty, &sd,
                                                 PROBE_SECTION_STREAM_SIDE_DATA);
                          // Four sections are opened above and five closed: the first close ends
                          // the section of the side data item itself, which the print call leaves
                          // open.
                          close_section(w);
                          close_section(w);
                          close_section(w);
                          close_section(w);
                          close_section(w);
                          return 0;
                      })
        .text;
}

TEST_F(SondarSideData, DisplayMatrixPrintsNineValuesAndTheRotation)
{
    // Nine 32-bit values make 36 bytes, so the size of 35 used further down is one byte short.
    int32_t matrix[9];
    av_display_rotation_set(matrix, 90); // clockwise, read back as counterclockwise
    std::string text = packet_side_data(AV_PKT_DATA_DISPLAYMATRIX, matrix, sizeof(matrix));
    EXPECT_NE(text.find("side_datum/display_matrix:side_data_type=Display Matrix|"),
              std::string::npos)
        << text;
    // The matrix holds 16.16 fixed-point numbers, so 65536 is 1, the sine of 90 degrees. The line
    // breaks of the dump appear as a backslash and an n because the compact writer escapes them.
    EXPECT_NE(text.find("displaymatrix=\\n00000000:            0       65536           0\\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("|side_datum/display_matrix:rotation=-90\n"), std::string::npos) << text;

    // Too short: only the type.
    EXPECT_EQ(packet_side_data(AV_PKT_DATA_DISPLAYMATRIX, matrix, 35),
              "stream|index=0|side_datum/display_matrix:side_data_type=Display Matrix\n");
    // A degenerate matrix has no angle.
    int32_t zero[9] = {};
    // libavutil reports the angle of a singular matrix as NaN, which has to be printed as 0.
    EXPECT_NE(packet_side_data(AV_PKT_DATA_DISPLAYMATRIX, zero, sizeof(zero)).find("rotation=0\n"),
              std::string::npos);
}

TEST_F(SondarSideData, SkipSamplesNeedsExactlyTenBytes)
{
    // Two little-endian 32-bit counts at offsets 0 and 4, then one byte for each reason, ten bytes
    // in total.
    uint8_t data[10];
    AV_WL32(data, 1105);
    AV_WL32(data + 4, 7);
    data[8] = 1;
    data[9] = 2;
    EXPECT_EQ(packet_side_data(AV_PKT_DATA_SKIP_SAMPLES, data, 10),
              "stream|index=0|side_datum/skip_samples:side_data_type=Skip Samples|"
              "side_datum/skip_samples:skip_samples=1105|side_datum/skip_samples:discard_padding=7|"
              "side_datum/skip_samples:skip_reason=1|side_datum/skip_samples:discard_reason=2\n");
    // With one byte missing no field is read and the type alone is printed.
    EXPECT_EQ(packet_side_data(AV_PKT_DATA_SKIP_SAMPLES, data, 9),
              "stream|index=0|side_datum/skip_samples:side_data_type=Skip Samples\n");
}

TEST_F(SondarSideData, SphericalStereoAndUnknownTypes)
{
    AVSphericalMapping s = {};
    s.projection = AV_SPHERICAL_EQUIRECTANGULAR;
    // Angles are 16.16 fixed-point too, so 90 << 16 is printed as 90.
    s.yaw = 90 << 16;
    // The shift is done on the positive number and the sign put on afterwards, since shifting a
    // negative value left was undefined before C++20.
    s.pitch = -(45 << 16);
    EXPECT_EQ(packet_side_data(AV_PKT_DATA_SPHERICAL, &s, sizeof(s)),
              "stream|index=0|side_datum/spherical_mapping:side_data_type=Spherical Mapping|"
              "side_datum/spherical_mapping:projection=equirectangular|"
              "side_datum/spherical_mapping:yaw=90|side_datum/spherical_mapping:pitch=-45|"
              "side_datum/spherical_mapping:roll=0\n");
    AVStereo3D st = {};
    st.type = AV_STEREO3D_SIDEBYSIDE;
    st.flags = AV_STEREO3D_FLAG_INVERT;
    st.view = AV_STEREO3D_VIEW_LEFT;
    std::string text = packet_side_data(AV_PKT_DATA_STEREO3D, &st, sizeof(st));
    EXPECT_NE(
        text.find(
            ":type=side by side|side_datum/stereo_3d:inverted=1|side_datum/stereo_3d:view=left"),
        std::string::npos)
        << text;
    // A type without fields of its own still gets its name printed.
    uint8_t byte = 3;
    EXPECT_EQ(packet_side_data(AV_PKT_DATA_NEW_EXTRADATA, &byte, 1),
              "stream|index=0|side_datum/new_extradata:side_data_type=New Extradata\n");
}

TEST_F(SondarSideData, Hdr10PlusWithOneWindowPrintsNoWindowGeometry)
{
    // Zeroed, so a field that is not set below prints as zero and a fraction as 0/0.
    AVDynamicHDRPlus m = {};
    m.application_version = 1;
    m.num_windows = 1;
    m.params[0].maxscl[0] = AVRational{1, 2};
    std::string text = run_writer("flat", "s=_", [&](Writer* w) {
                           AVFrameSideData sd = {};
                           sd.type = AV_FRAME_DATA_DYNAMIC_HDR_PLUS;
                           // Borrows m, which outlives the run of the writer.
                           sd.data = reinterpret_cast<uint8_t*>(&m);
                           sd.size = sizeof(m);
                           AVStream stream = {};
                           open_section(w, nullptr, PROBE_SECTION_ROOT);
                           open_section(w, nullptr, PROBE_SECTION_FRAMES);
                           open_section(w, nullptr, PROBE_SECTION_FRAME);
                           open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_LIST);
                           print_frame_side_data(w, &sd, &stream);
                           close_section(w);
                           close_section(w);
                           close_section(w);
                           close_section(w);
                           return 0;
                       }).text;
    EXPECT_NE(text.find("frames_frame_0_side_data_list_side_data_0_application_version=1\n"),
              std::string::npos)
        << text;
    // One window stands for the whole picture, so no corner coordinates may appear.
    EXPECT_EQ(text.find("window_upper_left_corner_x"), std::string::npos);
    EXPECT_NE(text.find("_maxscl=\"1/2\"\n"), std::string::npos);
    EXPECT_NE(text.find("_average_maxrgb=\"0/0\"\n"), std::string::npos);
}

TEST_F(SondarSideData, CapturedLogLinesUpToTheShowLogLevel)
{
    // Messages are kept up to this level: the warning has level 24 and stays, while debug and
    // verbose have higher numbers and are dropped.
    g_settings.show_log = AV_LOG_WARNING;
    av_log_set_callback(prober_log_capture);
    av_log_set_level(AV_LOG_QUIET); // keep the test's own output quiet; capture sees all
    // Done after the callback is in place, so the list starts empty for the messages below.
    clear_captured_log();
    av_log(nullptr, AV_LOG_WARNING, "first\n\n");
    av_log(nullptr, AV_LOG_DEBUG, "hidden\n");
    // Shared by both runs, so the two texts can differ only through the messages captured before
    // them.
    auto body = [](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_FRAMES);
        open_section(w, nullptr, PROBE_SECTION_FRAME);
        print_int_entry(w, "key_frame", 1);
        print_captured_log(w);
        close_section(w);
        close_section(w);
        close_section(w);
        return 0;
    };
    std::string text = run_writer("compact", nullptr, body).text;
    // Above the limit, so the second run has nothing to print. Its text lacks the first message as
    // well, which shows that printing uses up the captured lines.
    av_log(nullptr, AV_LOG_VERBOSE, "only verbose\n");
    std::string quiet = run_writer("compact", nullptr, body).text;
    // Callback and level belong to the process, and the fixture does not restore the libav side
    // here, so both go back to the library's defaults.
    av_log_set_callback(av_log_default_callback);
    av_log_set_level(AV_LOG_INFO);
    EXPECT_EQ(text, "frame|key_frame=1|log|context=|level=24|category=0|parent_context=N/A|"
                    "parent_category=N/A|message=first\n\n");
    EXPECT_EQ(quiet, "frame|key_frame=1\n");
}

} // namespace
} // namespace sondar
