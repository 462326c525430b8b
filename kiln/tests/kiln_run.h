// Runs the player and the outside tools of the tests, in a temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/program_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kiln_test {

using Result = kelvane::test::RunResult;
using kelvane::test::have_tool;
using kelvane::test::quote;

inline std::string read_file(const std::filesystem::path& path)
{
    return kelvane::test::slurp(path.string());
}

// Every run of the player and the tools here takes seconds: one still going after this has
// hung.
constexpr int kRunSeconds = 120;

class Folder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kiln_test_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // A shell command run in the folder; standard input comes from /dev/null unless given.
    Result shell(const std::string& command, const std::string& input_file = "/dev/null",
                 int seconds = kRunSeconds) const
    {
        return kelvane::test::run_shell(command, {dir.string(), input_file, seconds});
    }

    Result kiln(const std::string& arguments, const std::string& input_file = "/dev/null") const
    {
        return shell(quote(kiln_path()) + " " + arguments, input_file);
    }

    static std::string kiln_path() { return std::string(KV_BINARY_DIR) + "/bin/kiln"; }
    static std::string sondar_path() { return std::string(KV_BINARY_DIR) + "/bin/sondar"; }

    // A clip made by GStreamer: 320x240 at 25 fps with a sine tone, `frames` long.
    void make_clip(const std::string& name, int frames, const std::string& pattern) const
    {
        int buffers = frames * 48000 / 25 / 1024 + 1;
        Result r = shell("gst-launch-1.0 -q videotestsrc num-buffers=" + std::to_string(frames) +
                         " pattern=" + pattern +
                         " ! video/x-raw,width=320,height=240,framerate=25/1 ! x264enc ! mp4mux "
                         "name=m ! filesink "
                         "location=" +
                         name + " audiotestsrc num-buffers=" + std::to_string(buffers) +
                         " ! audio/x-raw,rate=48000 ! voaacenc ! m.");
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // A lossless 64x64 clip whose frame n has the luma value 10 + 2n, with a tone beside it
    // (decoding the sound must not disturb which picture is shown).
    void make_ramp(const std::string& name, int frames) const
    {
        std::ofstream raw(path("ramp.yuv"), std::ios::binary);
        for ( int n = 0; n < frames; ++n )
        {
            raw << std::string(64 * 64, char(10 + 2 * n)) << std::string(64 * 64 / 2, char(128));
        }
        raw.close();
        Result r = shell(
            "gst-launch-1.0 -q filesrc location=ramp.yuv ! rawvideoparse width=64 height=64 "
            "format=i420 framerate=25/1 ! x264enc quantizer=0 pass=qual ! mp4mux name=m ! filesink "
            "location=" +
            name + " audiotestsrc num-buffers=" + std::to_string(frames * 48000 / 25 / 1024 + 1) +
            " ! audio/x-raw,rate=48000 ! voaacenc ! m.");
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Frames of raw 4:2:0 output: the luma byte at the centre of each.
    std::vector<int> centre_luma(const std::string& name, int width, int height) const
    {
        std::string data = read_file(path(name));
        size_t size = size_t(width) * height * 3 / 2;
        std::vector<int> values;
        for ( size_t at = 0; at + size <= data.size(); at += size )
            values.push_back(
                static_cast<unsigned char>(data[at + size_t(height / 2) * width + width / 2]));
        return values;
    }

    std::filesystem::path dir;
};

} // namespace kiln_test
