// Rendering compositions to files through the avformat consumer, checked by outside readers
// and by the pictures and sound that come out.
#include "kiln_run.h"

#include <algorithm>
#include <cmath>
#include <map>

using kiln_test::Folder;
using kiln_test::Result;

namespace {

class Render : public Folder
{
protected:
    std::map<std::string, std::string> read_with_peers(const std::string& file)
    {
        Result r = shell("/usr/bin/python3 " +
                         kiln_test::quote(std::string(KV_SOURCE_DIR) + "/kiln/tests/peers.py") +
                         " " + kiln_test::quote(sondar_path()) + " " + file);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, std::string> found;
        std::istringstream lines(r.out);
        std::string line;
        while ( std::getline(lines, line) )
            if ( auto eq = line.find('='); eq != std::string::npos )
                found[line.substr(0, eq)] = line.substr(eq + 1);
        return found;
    }

    void expect_peers(const std::string& file, int width, int height, int frames)
    {
        auto found = read_with_peers(file);
        double seconds = frames / 25.0;
        for ( const char* peer : {"sondar", "mediainfo", "gst"} )
        {
            std::string p = peer;
            EXPECT_EQ(found[p + ".width"], std::to_string(width)) << peer;
            EXPECT_EQ(found[p + ".height"], std::to_string(height)) << peer;
            EXPECT_EQ(found[p + ".fps"], "25.000") << peer;
            // The container may round the end up to the sound's last packet.
            EXPECT_NEAR(std::atof(found[p + ".duration"].c_str()), seconds, 0.05) << peer;
        }
        EXPECT_EQ(found["sondar.frames"], std::to_string(frames));
        EXPECT_EQ(found["mediainfo.frames"], std::to_string(frames));
    }

    std::vector<int> raw_frames(const std::string& composition, int width, int height)
    {
        Result r = kiln(composition +
                        " -consumer avformat:out.yuv f=rawvideo vcodec=rawvideo an=1 -silent");
        EXPECT_EQ(r.status, 0) << r.err;
        return centre_luma("out.yuv", width, height);
    }
};

TEST_F(Render, ColourClipOfFiftyFramesReadsRightInThreeReaders)
{
    Result r = kiln("colour:red out=49 -profile vga_25 -consumer avformat:out.mp4");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_peers("out.mp4", 640, 480, 50);
}

TEST_F(Render, PlaylistOfTwoFilesWithInOutPointsAndMix)
{
    make_clip("a.mp4", 75, "smpte");
    make_clip("b.mp4", 100, "ball");
    // 50 + 50 frames, of which 10 overlap in the mix; the first file sets the profile.
    Result r =
        kiln("a.mp4 in=10 out=59 b.mp4 in=20 out=69 -mix 10 -consumer avformat:out.mp4 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_peers("out.mp4", 320, 240, 90);
}

TEST_F(Render, FramesComeFromTheAskedPositions)
{
    make_ramp("ramp.mp4", 100);
    // In points, a repeat that must seek back, a jump far ahead, and a speed link.
    EXPECT_EQ(raw_frames("ramp.mp4 in=37 out=40", 64, 64), (std::vector<int>{84, 86, 88, 90}));
    EXPECT_EQ(raw_frames("ramp.mp4 in=60 out=62 -repeat 2 ramp.mp4 in=95 out=96", 64, 64),
              (std::vector<int>{130, 132, 134, 130, 132, 134, 200, 202}));
    EXPECT_EQ(raw_frames("-chain ramp.mp4 in=0 out=4 -link speed:2", 64, 64),
              (std::vector<int>{10, 14, 18, 22, 26}));
    std::vector<int> edited =
        raw_frames("ramp.mp4 in=0 out=5 -split 2 -swap ramp.mp4 in=50 out=51 -remove", 64, 64);
    EXPECT_EQ(edited, (std::vector<int>{14, 16, 18, 20, 10, 12}));
}

TEST_F(Render, OptionsOfTheCompositionWords)
{
    make_ramp("ramp.mp4", 40);
    struct Case
    {
        std::string words;
        std::vector<int> luma;
    } cases[] = {
        // Group properties reach every producer, and with a named consumer the consumer too,
        // whose in and out then trim the whole composition.
        {"-group in=2 out=3 ramp.mp4 ramp.mp4", {14, 16}},
        {"ramp.mp4 in=0 out=1 ramp.mp4 in=10 out=11 -join 1 -repeat 2",
         {10, 12, 30, 32, 10, 12, 30, 32}},
        {"ramp.mp4 out=1 -track ramp.mp4 in=20 out=21 -audio-track ramp.mp4 in=30 out=31",
         {50, 52}},
        {"ramp.mp4 out=1 -video-track ramp.mp4 in=30 out=31", {70, 72}},
        {"ramp.mp4 in=3 out=4 -blank 2 ramp.mp4 in=5 out=5", {16, 18, 16, 16, 20}},
    };
    for ( auto& c : cases )
        EXPECT_EQ(raw_frames(c.words, 64, 64), c.luma) << c.words;
    // The consumer's in and out points select part of the composition.
    Result r = kiln("ramp.mp4 in=0 out=9 -consumer avformat:out.yuv f=rawvideo vcodec=rawvideo "
                    "an=1 in=5 out=7 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(centre_luma("out.yuv", 64, 64), (std::vector<int>{20, 22, 24}));
}

TEST_F(Render, SwitchWordsTurnStreamsOffAndOn)
{
    struct Case
    {
        std::string settings;
        std::string streams;
    } cases[] = {
        {"vn=yes", "audio\n"},      {"an=TRUE", "video\n"},
        {"vn=on an=no", "audio\n"}, {"vn=0 an=off", "video\naudio\n"},
        {"an=2", "video\n"},        {"vn=false", "video\naudio\n"},
    };
    for ( auto& c : cases )
    {
        Result r = kiln("colour:red out=4 -consumer avformat:out.nut " + c.settings + " -silent");
        ASSERT_EQ(r.status, 0) << c.settings << "\n" << r.err;
        Result probe = shell(kiln_test::quote(sondar_path()) +
                             " -v error -show_entries stream=codec_type -of csv=p=0 out.nut");
        EXPECT_EQ(probe.out, c.streams) << c.settings;
    }
}

TEST_F(Render, FiltersOnCutsClipsTracksAndTransitionsBetweenTracks)
{
    auto frames = [&](const std::string& words) {
        return raw_frames("-profile qvga_25 " + words, 320, 240);
    };
    std::vector<int> plain = frames("colour:grey out=0");
    ASSERT_EQ(plain.size(), 1u);
    auto bright = [&](int luma) { return luma > plain[0] + 20; };
    std::vector<int> cut =
        frames("colour:grey out=1 -attach-cut brightness level=1.3 colour:grey out=1");
    ASSERT_EQ(cut.size(), 4u);
    EXPECT_TRUE(bright(cut[0]) && bright(cut[1]));
    EXPECT_EQ(cut[2], plain[0]);
    EXPECT_EQ(cut[3], plain[0]);
    // A cut's filter stays on both halves of a split, and on its frames inside a mix.
    std::vector<int> split =
        frames("colour:grey out=3 -attach-cut brightness level=1.3 -split 2 -swap");
    ASSERT_EQ(split.size(), 4u);
    for ( int luma : split )
        EXPECT_TRUE(bright(luma)) << luma;
    std::vector<int> mix =
        frames("colour:grey out=3 -attach-cut brightness level=1.3 colour:grey out=3 -mix 2");
    ASSERT_EQ(mix.size(), 6u);
    EXPECT_NEAR(mix[2], cut[0] + (plain[0] - cut[0]) / 3.0, 2);
    EXPECT_NEAR(mix[3], cut[0] + 2 * (plain[0] - cut[0]) / 3.0, 2);
    // A disabled filter does nothing, on a cut as anywhere else.
    EXPECT_EQ(frames("colour:grey out=0 -attach-cut brightness level=1.3 disable=1"), plain);
    EXPECT_EQ(frames("colour:grey out=0 -attach brightness level=1.3 disable=1"), plain);
    std::vector<int> clip = frames("colour:grey out=1 -attach-clip brightness level=1.3 -repeat 2");
    ASSERT_EQ(clip.size(), 4u);
    EXPECT_TRUE(bright(clip[0]) && bright(clip[3]));
    std::vector<int> track =
        frames("colour:white out=1 -track colour:grey out=1 -filter brightness level=1.3");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_TRUE(bright(track[0]));
    // Black track 0 to white track 1 over three frames.
    std::vector<int> faded =
        frames("colour:black out=2 -track colour:white out=2 -transition luma in=0 out=2");
    ASSERT_EQ(faded.size(), 3u);
    EXPECT_NEAR(faded[0], 16 + (235 - 16) / 4.0, 2);
    EXPECT_NEAR(faded[1], 16 + (235 - 16) / 2.0, 2);
    EXPECT_NEAR(faded[2], 16 + 3 * (235 - 16) / 4.0, 2);
    // Black track 0 to white track 2 over the grey track between them, which takes no part.
    std::vector<int> over = frames("colour:black out=3 -track colour:grey out=3 -track "
                                   "colour:white out=3 -transition luma a_track=0 b_track=2 "
                                   "in=0 out=2");
    ASSERT_EQ(over.size(), 4u);
    EXPECT_NEAR(over[0], 16 + (235 - 16) / 4.0, 2);
    EXPECT_NEAR(over[1], 16 + (235 - 16) / 2.0, 2);
    EXPECT_NEAR(over[2], 16 + 3 * (235 - 16) / 4.0, 2);
    EXPECT_EQ(over[3], 235);
    std::vector<int> cropped =
        frames("colour:white out=0 -track colour:black out=0 -attach crop left=100 right=100");
    ASSERT_EQ(cropped.size(), 1u);
    EXPECT_EQ(cropped[0], 16);
    std::vector<int> mixed = frames("colour:black out=4 colour:white out=4 -mix 3 -mixer luma");
    EXPECT_EQ(mixed.size(), 7u);
}

// Bit rates are written as the media tools write them, with k and M for thousands and millions.
TEST_F(Render, BitRatesReachTheEncoderWithTheirUnits)
{
    make_clip("snow.mp4", 50, "snow");
    auto size_at = [&](const std::string& rate) {
        Result r = kiln("snow.mp4 -consumer avformat:" + rate + ".mp4 vb=" + rate + " -silent");
        EXPECT_EQ(r.status, 0) << rate << "\n" << r.err;
        return double(std::filesystem::file_size(path(rate + ".mp4")));
    };
    EXPECT_GT(size_at("2M"), 4 * size_at("200k"));
}

TEST_F(Render, JackIsMissingAndPlaybackGoesOn)
{
    Result r = kiln("colour:red out=4 -jack -consumer avformat:out.mkv -silent");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no filter \"jackrack\""), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("out.mkv")));
}

TEST_F(Render, MixDissolvesFromOneCutToTheNext)
{
    // Black (16) to white (235) over 3 frames: weights 1/4, 2/4, 3/4.
    std::vector<int> luma =
        raw_frames("-profile qvga_25 colour:black out=4 colour:white out=4 -mix 3", 320, 240);
    ASSERT_EQ(luma.size(), 7u);
    EXPECT_EQ(luma[0], 16);
    EXPECT_NEAR(luma[2], 16 + (235 - 16) / 4.0, 2);
    EXPECT_NEAR(luma[3], 16 + (235 - 16) / 2.0, 2);
    EXPECT_NEAR(luma[4], 16 + 3 * (235 - 16) / 4.0, 2);
    EXPECT_EQ(luma[6], 235);
}

TEST_F(Render, TracksAndFiltersShapeThePicture)
{
    // The upper track shows where it has cuts; blank lets the lower one through.
    std::vector<int> luma = raw_frames(
        "-profile qvga_25 colour:white out=3 -track -blank 2 colour:black out=1", 320, 240);
    EXPECT_EQ(luma, (std::vector<int>{235, 235, 16, 16}));
    std::vector<int> hidden =
        raw_frames("-profile qvga_25 colour:white out=1 -null-track colour:black out=1", 320, 240);
    EXPECT_EQ(hidden, (std::vector<int>{235, 235}));
    std::vector<int> brighter =
        raw_frames("-profile qvga_25 colour:grey out=0 -attach brightness level=1.3", 320, 240);
    std::vector<int> plain = raw_frames("-profile qvga_25 colour:grey out=0", 320, 240);
    ASSERT_EQ(brighter.size(), 1u);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_GT(brighter[0], plain[0] + 20);
}

// Loudness of the 16-bit PCM of a wav file (from its "data" chunk on), over a share of the
// samples from `from` to `to` (0 to 1).
double rms_of_wav(const std::string& data, double from = 0, double to = 1)
{
    double sum = 0;
    size_t n = 0;
    size_t start = data.find("data");
    start = start == std::string::npos ? data.size() : std::min(data.size(), start + 8);
    size_t samples = (data.size() - start) / 2;
    size_t first = start + 2 * size_t(samples * from), last = start + 2 * size_t(samples * to);
    for ( size_t at = first; at + 1 < data.size() && at < last; at += 2, ++n )
    {
        int16_t v = int16_t(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8));
        sum += double(v) * v;
    }
    return n ? std::sqrt(sum / n) : 0;
}

TEST_F(Render, VolumeFilterAndMixShapeTheSound)
{
    make_clip("a.mp4", 25, "smpte");
    Result r = kiln("a.mp4 -consumer avformat:plain.wav vn=1 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    r = kiln("a.mp4 -attach volume gain=0.5 -consumer avformat:half.wav vn=1 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    double plain = rms_of_wav(kiln_test::read_file(path("plain.wav")));
    double half = rms_of_wav(kiln_test::read_file(path("half.wav")));
    EXPECT_GT(plain, 1000);
    EXPECT_NEAR(half / plain, 0.5, 0.05);
    // A filter switched off leaves the sound as it is.
    r = kiln("a.mp4 -attach volume gain=0.5 disable=yes -consumer avformat:off.wav vn=1 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(rms_of_wav(kiln_test::read_file(path("off.wav"))) / plain, 1, 0.05);
    // Sound cross-fades to the silent colour clip over the whole mix.
    r = kiln("a.mp4 out=24 colour:black out=24 -mix 24 -consumer avformat:mix.wav vn=1 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string mix = kiln_test::read_file(path("mix.wav"));
    double early = rms_of_wav(mix, 0.1, 0.3), late = rms_of_wav(mix, 0.7, 0.9);
    EXPECT_GT(early, 2 * late);
    EXPECT_GT(late, 0);
    // A picture transition leaves the sound of its upper track as it is.
    r = kiln("colour:black out=24 -track a.mp4 out=24 -transition luma in=0 out=24 "
             "-consumer avformat:luma.wav vn=1 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(rms_of_wav(kiln_test::read_file(path("luma.wav"))) / plain, 1, 0.05);
}

// A file's video_index and audio_index choose which of its picture and sound streams play,
// -1 none of that kind; a number that is no stream of the kind is refused with the reason.
TEST_F(Render, StreamIndexesChooseThePictureAndSoundPlayed)
{
    // Streams 0 and 1: a white and a black picture; 2 and 3: a quiet and a loud tone.
    std::string video = " ! video/x-raw,width=64,height=64,framerate=25/1 ! x264enc ! m.";
    std::string audio = " num-buffers=10 ! audio/x-raw,rate=48000 ! voaacenc ! m.";
    Result made = shell("gst-launch-1.0 -q matroskamux name=m ! filesink location=two.mkv "
                        "videotestsrc pattern=white num-buffers=10" +
                        video + " videotestsrc pattern=black num-buffers=10" + video +
                        " audiotestsrc volume=0.1" + audio + " audiotestsrc volume=0.8" + audio);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_GT(raw_frames("two.mkv out=0", 64, 64).at(0), 200);
    EXPECT_LT(raw_frames("two.mkv out=0 video_index=1", 64, 64).at(0), 40);
    auto loudness = [&](const std::string& words) {
        Result r = kiln("two.mkv out=4 " + words + " -consumer avformat:tone.wav vn=1 -silent");
        EXPECT_EQ(r.status, 0) << words << "\n" << r.err;
        return rms_of_wav(kiln_test::read_file(path("tone.wav")));
    };
    double quiet = loudness(""), loud = loudness("audio_index=3");
    EXPECT_GT(loud, 4 * quiet);
    EXPECT_NEAR(loudness("audio_index=2 video_index=1"), quiet, quiet * 0.1);
    EXPECT_EQ(loudness("audio_index=-1"), 0);
    struct Refusal
    {
        std::string words, message;
    } refusals[] = {
        {"audio_index=1", "audio_index=1 of \"two.mkv\": it must be -1 (none) or the index of "
                          "an audio stream of the file"},
        {"video_index=4", "video_index=4 of \"two.mkv\": it must be -1 (none) or the index of a "
                          "video stream of the file"},
        {"video_index=-1 audio_index=-1", "no decodable picture or sound in \"two.mkv\""},
    };
    // Only the chosen streams' decoders open: the file's first picture stream, whose pictures
    // do not decode (their frame headers are turned into comments), spoils nothing when
    // another is chosen.
    Result bad = shell("gst-launch-1.0 -q matroskamux name=m ! filesink location=bad.mkv "
                       "videotestsrc pattern=white num-buffers=10 ! "
                       "video/x-raw,width=64,height=64,framerate=25/1 ! jpegenc ! m. "
                       "videotestsrc pattern=black num-buffers=10" +
                       video);
    ASSERT_EQ(bad.status, 0) << bad.err;
    std::string mkv = kiln_test::read_file(path("bad.mkv"));
    int broken = 0;
    for ( size_t at = 0; (at = mkv.find("\xff\xd8\xff\xe0", at)) != std::string::npos; ++at )
        if ( size_t header = mkv.find("\xff\xc0", at); header < at + 400 )
            mkv[header + 1] = '\xfe', ++broken;
    ASSERT_EQ(broken, 10);
    std::ofstream(path("bad.mkv"), std::ios::binary) << mkv;
    EXPECT_EQ(kiln("bad.mkv out=0 -consumer avformat:x.yuv f=rawvideo -silent").status, 1);
    EXPECT_LT(raw_frames("bad.mkv out=0 video_index=1", 64, 64).at(0), 40);
    // In a chain, too.
    EXPECT_LT(raw_frames("-chain bad.mkv out=0 video_index=1", 64, 64).at(0), 40);
    for ( auto& c : refusals )
    {
        Result r = kiln("two.mkv " + c.words + " -consumer avformat:x.wav -silent");
        EXPECT_EQ(r.status, 1) << c.words;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.words << "\n" << r.err;
    }
}

TEST_F(Render, ProjectFilePlaysBackTheSameComposition)
{
    make_ramp("ramp.mp4", 100);
    std::string composition = "ramp.mp4 in=20 out=29 ramp.mp4 in=70 out=79 -mix 4";
    Result r = kiln(composition + " -serialise project.kiln");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Project saved as project.kiln."), std::string::npos);
    EXPECT_EQ(kiln_test::read_file(path("project.kiln")),
              "ramp.mp4\nin=20\nout=29\nramp.mp4\nin=70\nout=79\n-mix\n4\n");
    std::vector<int> direct = raw_frames(composition, 64, 64);
    std::vector<int> replayed = raw_frames("project.kiln", 64, 64);
    EXPECT_EQ(direct.size(), 16u);
    EXPECT_EQ(direct, replayed);
}

TEST_F(Render, TwoConsumersGetTheSameFrames)
{
    Result r = kiln("colour:blue out=24 -profile qvga_25 -consumer avformat:one.mp4 -consumer "
                    "avformat:two.mkv");
    ASSERT_EQ(r.status, 0) << r.err;
    auto one = read_with_peers("one.mp4");
    EXPECT_EQ(one["sondar.frames"], "25");
    Result two = shell(kiln_test::quote(sondar_path()) +
                       " -v error -count_frames -show_entries stream=nb_read_frames "
                       "-select_streams v -of csv two.mkv");
    EXPECT_EQ(two.out, "stream,25\n");
}

TEST_F(Render, ConsumerScaleAndProfileChoice)
{
    // A 1000x750 profile from a file, halved: 375 is odd and becomes 374.
    std::ofstream(path("big.profile"))
        << "width=1000\nheight=750\nframe_rate_num=25\nframe_rate_den=1\n"
           "sample_aspect_num=1\nsample_aspect_den=1\n";
    Result r = shell("VORN_PROFILE=big.profile " + kiln_test::quote(kiln_path()) +
                     " colour:red out=4 -consumer avformat:half.mp4 scale=0.5 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    auto half = read_with_peers("half.mp4");
    EXPECT_EQ(half["sondar.width"], "500");
    EXPECT_EQ(half["sondar.height"], "374");
    // The environment's profile wins over -profile.
    r = shell("VORN_PROFILE=qvga_25 " + kiln_test::quote(kiln_path()) +
              " colour:red out=4 -profile dv_pal -consumer avformat:env.mp4 -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_with_peers("env.mp4")["sondar.width"], "320");
}

// A picture keeps its shape: its own size and sample aspect against the profile's decide
// where black bars go, left and right or above and below.
TEST_F(Render, PicturesKeepTheirShapeInAnyProfile)
{
    struct Case
    {
        const char* caps; // of the white source picture
        const char* profile;
        int width, height; // of the profile
        int x, y, w, h;    // where the picture must land
    } cases[] = {
        {"width=320,height=240", "hd_720p_25", 1280, 720, 160, 0, 960, 720},
        {"width=320,height=180", "vga_25", 640, 480, 0, 60, 640, 360},
        // Wide pixels: a 4:3 grid that is seen as 16:9.
        {"width=320,height=240,pixel-aspect-ratio=4/3", "vga_25", 640, 480, 0, 60, 640, 360},
        // The profile's own pixels are narrow (16:9 on a 720 x 576 grid).
        {"width=320,height=240", "dv_pal_wide", 720, 576, 90, 0, 540, 576},
        {"width=320,height=240", "dv_pal", 720, 576, 0, 0, 720, 576},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.caps) + " in " + c.profile);
        Result r =
            shell(std::string(
                      "gst-launch-1.0 -q videotestsrc pattern=white num-buffers=5 ! video/x-raw,") +
                  c.caps + ",framerate=25/1 ! x264enc ! mp4mux ! filesink location=white.mp4");
        ASSERT_EQ(r.status, 0) << r.err;
        r = kiln(std::string("white.mp4 -profile ") + c.profile +
                 " -consumer avformat:out.yuv f=rawvideo vcodec=rawvideo an=1 -silent");
        ASSERT_EQ(r.status, 0) << r.err;
        std::string data = kiln_test::read_file(path("out.yuv"));
        ASSERT_GE(data.size(), size_t(c.width) * c.height) << "no frame";
        auto luma = [&](int x, int y) {
            return int(static_cast<unsigned char>(data[size_t(y) * c.width + x]));
        };
        // Inside the area (two pixels in from its edges) white, outside it black.
        for ( int x : {c.x + 2, c.x + c.w / 2, c.x + c.w - 3} )
            for ( int y : {c.y + 2, c.y + c.h / 2, c.y + c.h - 3} )
                EXPECT_GT(luma(x, y), 200) << x << "," << y;
        if ( c.x > 0 )
        {
            EXPECT_LT(luma(c.x - 3, c.height / 2), 24);
            EXPECT_LT(luma(c.x + c.w + 2, c.height / 2), 24);
        }
        if ( c.y > 0 )
        {
            EXPECT_LT(luma(c.width / 2, c.y - 3), 24);
            EXPECT_LT(luma(c.width / 2, c.y + c.h + 2), 24);
        }
    }
}

// A still picture lasts to its out point, like a colour.
TEST_F(Render, StillPictureLastsToItsOutPoint)
{
    Result r = shell("gst-launch-1.0 -q videotestsrc pattern=smpte num-buffers=1 ! "
                     "video/x-raw,width=64,height=64 "
                     "! pngenc ! filesink location=bars.png");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> frames = raw_frames("bars.png out=24", 64, 64);
    ASSERT_EQ(frames.size(), 25u);
    for ( int value : frames )
        EXPECT_EQ(value, frames[0]);
    EXPECT_GT(frames[0], 24) << "the picture is missing";
}

TEST_F(Render, BrokenPicturesInASequenceDoNotHideTheLastGoodOne)
{
    // A black first and a white last picture, the eight between them cut short. The decoder's
    // frame threads report the failures late, the last ones at the end of the input.
    Result r = shell("gst-launch-1.0 -q videotestsrc pattern=black num-buffers=1 ! "
                     "video/x-raw,width=64,height=64 ! pngenc ! filesink location=img001.png && "
                     "gst-launch-1.0 -q videotestsrc pattern=white num-buffers=1 ! "
                     "video/x-raw,width=64,height=64 ! pngenc ! filesink location=img010.png && "
                     "for i in 2 3 4 5 6 7 8 9; do head -c 60 img001.png > img00$i.png; done");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(raw_frames("img%03d.png", 64, 64),
              (std::vector<int>{16, 16, 16, 16, 16, 16, 16, 16, 16, 235}));
}

TEST_F(Render, InterruptedRenderLeavesAPlayableFile)
{
    // The interrupt comes once the muxer has written frames (the file grows past its header),
    // long before the render could end; waiting for more than a few minutes means a hang.
    Result r = shell(
        kiln_test::quote(kiln_path()) +
        " colour:red out=100000 -profile qvga_25 -consumer avformat:cut.mp4 -silent & pid=$!; "
        "n=0; while kill -0 $pid 2>/dev/null && [ $n -lt 3000 ] && "
        "[ \"$(stat -c %s cut.mp4 2>/dev/null || echo 0)\" -lt 4096 ]; do sleep 0.1; n=$((n+1)); "
        "done; "
        "kill -INT $pid; wait $pid");
    EXPECT_EQ(r.status, 0) << r.err;
    Result probe = shell(kiln_test::quote(sondar_path()) +
                         " -v error -count_frames -show_entries stream=nb_read_frames "
                         "-select_streams v -of csv=p=0 cut.mp4");
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_GT(std::atoi(probe.out.c_str()), 0) << probe.out;
}

// The ends of the ranges that are refused beyond them still render.
TEST_F(Render, FrameRatesAndFrameNumbersAtTheEndsOfTheirRanges)
{
    struct Case
    {
        std::string rate;
        std::string words;
        int frames;
    } cases[] = {
        {"frame_rate_num=1\nframe_rate_den=1", "colour:red out=1.0", 2},
        {"frame_rate_num=65535000\nframe_rate_den=65535", "colour:red in=0 out=2", 3},
        {"frame_rate_num=25\nframe_rate_den=1", "blank length=1 colour:red length=2147483647 out=2",
         4},
    };
    for ( auto& c : cases )
    {
        std::ofstream(path("edge.txt")) << "width=64\nheight=48\n" << c.rate << "\n";
        std::filesystem::remove(path("edge.yuv"));
        Result r = kiln("-profile edge.txt " + c.words +
                        " -consumer avformat:edge.yuv f=rawvideo vcodec=rawvideo an=1 -silent");
        EXPECT_EQ(r.status, 0) << c.words << "\n" << r.err;
        EXPECT_EQ(centre_luma("edge.yuv", 64, 48).size(), size_t(c.frames)) << c.words;
    }
}

TEST_F(Render, BadInputGivesAClearErrorAndStatusOne)
{
    struct Case
    {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"missing.mp4 -consumer avformat:x.mp4", "missing.mp4"},
        {"garbage.mp4 -consumer avformat:x.mp4", "cannot open \"garbage.mp4\""},
        {"colour:red out=4 -attach nosuchfilter -consumer avformat:x.mp4",
         "no filter service \"nosuchfilter\""},
        {"colour:red out=4 -transition wipe -consumer avformat:x.mp4",
         "no transition service \"wipe\""},
        // A transition between tracks names two of them, the lower one first.
        {"colour:red out=4 -track colour:blue out=4 -transition luma b_track=5 "
         "-consumer avformat:x.mp4",
         "-transition luma a_track=0 b_track=5: the composition has 2 tracks, numbered from 0; "
         "a_track must lie below b_track"},
        {"colour:red out=4 -track colour:blue out=4 -transition mix a_track=1 b_track=0 "
         "-consumer avformat:x.mp4",
         "-transition mix a_track=1 b_track=0: the composition has 2 tracks"},
        {"colour:red out=4 -transition luma -consumer avformat:x.mp4",
         "-transition luma a_track=0 b_track=1: the composition has 1 track,"},
        {"colour:red out=4 -link speed", "no chain"},
        {"colour:nosuchcolour", "unknown colour \"nosuchcolour\""},
        {"colour:red out=4 -mix 2 -consumer avformat:x.mp4", "-mix 2"},
        {"colour:red out=4 colour:blue out=4 -mix 2 -mixer wipe -consumer avformat:x.mp4",
         "\"wipe\""},
        {"colour:red out=4 -consumer avformat:/nonexistent/dir/x.mp4", "/nonexistent/dir/x.mp4"},
        // Frame numbers are whole and fit an int; a length is at least one frame.
        {"colour:red out=-5 -consumer avformat:x.mp4",
         "out=-5: an out point must be a whole number of frames from 0 to 2147483647"},
        {"colour:red out=nan -consumer avformat:x.mp4",
         "out=nan: an out point must be a whole number of frames from 0 to 2147483647"},
        {"colour:red out=99999999999 -consumer avformat:x.mp4",
         "out=99999999999: an out point must be a whole number of frames from 0 to 2147483647"},
        {"colour:red in=2.5 -consumer avformat:x.mp4",
         "in=2.5: an in point must be a whole number of frames from 0 to 2147483647"},
        {"blank length=4294967296 -consumer avformat:x.mp4",
         "length=4294967296: a length must be a whole number of frames from 1 to 2147483647"},
        {"blank:0 -consumer avformat:x.mp4",
         "blank: the length \"0\" must be a whole number of frames from 1 to 2147483647"},
        // Profiles whose sums overflow, whose frames last for ever or would not fit in memory.
        {"-profile fast.txt colour:red out=4 -consumer avformat:x.mp4",
         "profile \"fast.txt\": frame_rate_num=2147483647 frame_rate_den=1: the frame rate must be "
         "from 1 to "
         "1000 frames a second, with frame_rate_den from 1 to 65535"},
        {"-profile slow.txt colour:red out=4 -consumer avformat:x.mp4",
         "profile \"slow.txt\": frame_rate_num=25 frame_rate_den=2147483647: the frame rate must "
         "be"},
        {"-profile huge.txt colour:red out=4 -consumer avformat:x.mp4",
         "profile \"huge.txt\": width=100000 height=240: the frame size must be from 1 to 16384 on "
         "each side"},
        {"-profile junk.txt colour:red out=4 -consumer avformat:x.mp4",
         "profile \"junk.txt\": frame_rate_num=99999999999 is not a whole number that fits an int"},
        {"big.kiln -consumer avformat:x.mp4", "project file \"big.kiln\" is 3221225472 bytes; a "
                                              "project file may hold at most 16777216 bytes"},
        // The header fits the muxer's buffer: the full disk shows only as frames are written.
        {"colour:red out=50 -consumer avformat:/dev/full f=matroska",
         "cannot write \"/dev/full\": No space left on device"},
        // A cut that ends before it starts, and lengths that overflow a frame number.
        {"colour:red in=100 out=50 -consumer avformat:x.mp4",
         "in=100 out=50 of \"red\": the in point lies after the out point"},
        {"colour:red out=4 -repeat 2147483647 -consumer avformat:x.mp4",
         "-repeat 2147483647: the track would last more than 2147483647 frames"},
        {"-blank 2147483000 colour:red -consumer avformat:x.mp4",
         "a track of the composition would last more than 2147483647 frames"},
        // A transition that ends before it starts, encoder settings that are no numbers or
        // that the encoder does not take, and consumer points that leave no frame.
        {"colour:red out=4 -track colour:blue out=4 -transition luma in=3 out=1 "
         "-consumer avformat:x.mp4",
         "-transition luma in=3 out=1: the in point lies after the out point"},
        {"colour:red out=4 -track colour:blue out=4 -transition mix in=5 out=9 "
         "-consumer avformat:x.mp4",
         "-transition mix in=5 out=9: the composition's frames are 0 to 4"},
        {"colour:red out=4 -consumer avformat:x.mp4 vb=fast",
         "vb=fast: a bit rate must be a number of bits a second, such as 800k or 2M"},
        {"colour:red out=4 -consumer avformat:x.mp4 ab=-128k", "ab=-128k: a bit rate must be"},
        {"colour:red out=4 -consumer avformat:x.mp4 g=often",
         "g=often: the distance of key frames must be a whole number of frames"},
        {"colour:red out=4 -consumer avformat:x.mp4 vcodec=mpeg4 preset=slow",
         "preset=slow: the video encoder mpeg4 has no presets"},
        {"colour:red out=4 -consumer avformat:x.mp4 vb=1M preset=nosuchpreset",
         "cannot open the video encoder libx264"},
        // Switches and numbers of the consumers that are neither: they read as 0.
        {"colour:red out=4 -consumer avformat:x.mp4 vn=maybe",
         "vn=maybe of avformat: it must be 1 or 0 (yes or no, true or false, on or off)"},
        {"colour:red out=4 -consumer avformat:x.mp4 an=1x", "an=1x of avformat: it must be 1 or 0"},
        {"colour:red out=4 -consumer avformat:x.mp4 scale=half",
         "scale=half of avformat: it must be a number of 0 or more"},
        {"colour:red out=4 -consumer avformat:x.mp4 scale=0.5x", "scale=0.5x of avformat"},
        {"colour:red out=4 -consumer null scale=-2", "scale=-2 of null"},
        {"colour:red out=4 -consumer null real_time=abc",
         "real_time=abc of null: it must be a whole number"},
        // The first output, made before the second is refused, goes with the run.
        {"colour:red out=4 -consumer avformat:x.mp4 -consumer avformat:y.mp4 vn=maybe",
         "multi: vn=maybe of avformat: it must be 1 or 0"},
        {"colour:red out=4 -consumer avformat:x.mp4 -consumer avformat:y.mp4 g=often",
         "multi: consumer \"avformat\" cannot start"},
        // A cut played no times would play once.
        {"colour:red out=4 -repeat 0 -consumer avformat:x.mp4",
         "-repeat 0: a repeat count must be a whole number from 1 to 2147483647"},
        {"colour:red out=4 -consumer avformat:x.mp4 in=10 out=2",
         "the consumer's in=10 and out=2 leave no frame to play: the composition's frames are 0 "
         "to 4"},
        {"colour:red out=4 -consumer avformat:x.mp4 in=7",
         "the consumer's in=7 and out=4 leave no frame to play"},
        // Filter and link settings that are no numbers of their kind: a gain of text was
        // silence, a negative crop none, a backwards speed one hundredth.
        {"colour:red out=4 -attach volume gain=loud -consumer avformat:x.mp4",
         "gain=loud of volume: it must be a gain factor from 0 to 1000000"},
        {"colour:red out=4 -attach volume:2x -consumer avformat:x.mp4", "gain=2x of volume"},
        {"colour:red out=4 -attach brightness level=1,3 -consumer avformat:x.mp4",
         "level=1,3 of brightness: it must be a number"},
        {"colour:red out=4 -attach volume disable=maybe -consumer avformat:x.mp4",
         "disable=maybe of volume: it must be 1 or 0 (yes or no, true or false, on or off)"},
        {"colour:red out=4 -attach crop left=-4 -consumer avformat:x.mp4",
         "left=-4 of crop: it must be a whole number of pixels from 0 to 16384"},
        {"-chain colour:red out=4 -link speed:-2 -consumer avformat:x.mp4",
         "speed=-2 of speed: it must be a speed factor from 0.01 to 1000 (forward only)"},
        // A consumer a project file names that does not exist, where the player's window
        // took its place without a word.
        {"nosink.kiln", "project file \"nosink.kiln\": no consumer service \"nosuch\""},
        // One of two outputs that fails fails the run.
        {"colour:red out=50 -consumer avformat:/dev/full f=matroska -consumer "
         "avformat:x.mp4",
         "cannot write \"/dev/full\": No space left on device"},
        // A later output that fails only as it is closed takes an earlier one with it.
        {"colour:red out=0 -consumer avformat:x.mp4 -consumer avformat:/dev/full f=matroska",
         "cannot write \"/dev/full\": No space left on device"},
        // The multi consumer with nothing to send to would end as a success, having written
        // nothing.
        {"colour:red out=4 -consumer multi", "multi: no consumers to send the frames to"},
        // A picture file whose picture does not decode would be a long black video.
        {"junk.bmp -consumer avformat:x.mp4", "cannot decode a picture of \"junk.bmp\""},
    };
    std::ofstream(path("garbage.mp4")) << std::string(5000, '\x5a');
    std::ofstream(path("nosink.kiln")) << "colour:red\nout=4\n-consumer\nnosuch:x.mp4\n";
    auto profile = [&](const std::string& name, const std::string& size, const std::string& rate) {
        std::ofstream(path(name)) << size << "\n" << rate << "\n";
    };
    profile("fast.txt", "width=320\nheight=240", "frame_rate_num=2147483647\nframe_rate_den=1");
    profile("slow.txt", "width=320\nheight=240", "frame_rate_num=25\nframe_rate_den=2147483647");
    profile("huge.txt", "width=100000\nheight=240", "frame_rate_num=25\nframe_rate_den=1");
    profile("junk.txt", "width=320\nheight=240", "frame_rate_num=99999999999\nframe_rate_den=1");
    // Sparse: it takes no room, but would be read whole.
    std::filesystem::resize_file((std::ofstream(path("big.kiln")), path("big.kiln")), 3221225472u);
    std::ofstream(path("junk.bmp"), std::ios::binary) << std::string(
        "\x8f\x1d\xc4\x5a\x03\xe9\x77\x21\xb0\x6c\x4e\xf2\x95\x38\x0a\xd7\x61\xcb\x14\xae", 20);
    for ( auto& c : cases )
    {
        Result r = kiln(c.arguments + " -silent");
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        // The reason stands alone: the usage text is for a command line that names nothing.
        EXPECT_EQ(r.out.find("Usage:"), std::string::npos) << c.arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.mp4")));
    EXPECT_FALSE(std::filesystem::exists(path("y.mp4")));
    // A profile named by the environment is checked the same way.
    Result env = shell("VORN_PROFILE=slow.txt " + kiln_test::quote(kiln_path()) +
                       " colour:red out=4 -consumer avformat:x.mp4 -silent");
    EXPECT_EQ(env.status, 1);
    EXPECT_NE(env.err.find("profile \"slow.txt\": frame_rate_num=25"), std::string::npos)
        << env.err;
    EXPECT_FALSE(std::filesystem::exists(path("x.mp4")));
    // An unknown consumer leaves the default window, which needs a display.
    Result r = shell("env -u DISPLAY -u WAYLAND_DISPLAY " + kiln_test::quote(kiln_path()) +
                     " colour:red out=4 -consumer nosuchsink -silent");
    EXPECT_NE(r.err.find("no consumer service \"nosuchsink\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sdl2: no display"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
}

} // namespace
