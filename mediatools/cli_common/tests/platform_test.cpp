/*
 * Checks the helpers for finding preset files, opening and reading files, yes/no answers, display
 * rotation and array growth. The preset tests build a temporary data folder and home folder and
 * point the environment at them. HOME and the working directory belong to the whole process, so
 * tests that change them put them back. Where a log message matters, a LogCapture alive during the
 * call collects it.
 */
#include "mediatools/cli_common/platform.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

using namespace cli_common;
namespace fs = std::filesystem;

namespace {

class PresetSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("kv_presets_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "home" / ".dezadi");
        // Copied into a string before the setenv below, which may invalidate the pointer that
        // getenv returned.
        saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        // A value inherited from the caller's environment would add a folder to the search.
        unsetenv("DEZADI_DATADIR");
        setenv("HOME", (root / "home").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", saved_home.c_str(), 1);
        unsetenv("DEZADI_DATADIR");
        fs::remove_all(root);
    }
    void write(const fs::path& p, const char* text) { std::ofstream(p) << text; }
    // Gives the first line of the file that was found; the preset files hold different texts, so
    // the result tells which one won. With no match it is "none:" plus the last name tried, which
    // the search leaves in the buffer.
    std::string found(const char* name, const char* codec)
    {
        char buf[1024] = "";
        std::FILE* f = find_preset_file(buf, sizeof(buf), name, false, codec);
        if ( !f )
            return "none:" + std::string(buf);
        char line[64] = "";
        std::fgets(line, sizeof(line), f);
        std::fclose(f);
        return line;
    }
    fs::path root;
    std::string saved_home;
};

} // namespace

TEST_F(PresetSearch, TriesDataDirHomeThenExecutableFolder)
{
    std::string exe_dir = fs::path(std::string(KV_BINARY_DIR) + "/bin").string();
    // Nothing present: the last name tried is the codec form under the executable's folder.
    EXPECT_EQ(found("slow", "libx264"),
              "none:" + exe_dir + "/dezadi-presets/libx264-slow.rirudove");

    write(root / "home" / ".dezadi" / "libx264-slow.rirudove", "home-codec");
    EXPECT_EQ(found("slow", "libx264"), "home-codec");
    // Within one folder the plain name is tried before the codec form: with both files present,
    // "slow.rirudove" wins.
    write(root / "home" / ".dezadi" / "slow.rirudove", "home-plain");
    EXPECT_EQ(found("slow", "libx264"), "home-plain");
    EXPECT_EQ(found("slow", nullptr), "home-plain");

    setenv("DEZADI_DATADIR", (root / "data").c_str(), 1);
    write(root / "data" / "libx264-slow.rirudove", "data-codec");
    EXPECT_EQ(found("slow", "libx264"), "data-codec");
    // The data folder holds just the libx264 form, so for mpeg4 the search moves on to the home
    // folder.
    EXPECT_EQ(found("slow", "mpeg4"), "home-plain");

    char buf[16];
    write(root / "given.txt", "given");
    std::string given = (root / "given.txt").string();
    std::FILE* f = find_preset_file(buf, sizeof(buf), given.c_str(), true, nullptr);
    EXPECT_EQ(f, nullptr); // the name was cut to the buffer
    EXPECT_EQ(std::string(buf), given.substr(0, 15));
    char big[1024];
    f = find_preset_file(big, sizeof(big), given.c_str(), true, nullptr);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(FileHelpers, OpenUtf8AndReadWhole)
{
    fs::path dir = fs::temp_directory_path() / ("kv_files_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path p = dir / "caf\xc3\xa9.txt";
    std::ofstream(p) << "line1\nline2\n";
    std::FILE* f = open_file_utf8_path(p.c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Cleared so that the EINVAL checked below must come from the next call.
    errno = 0;
    EXPECT_EQ(open_file_utf8_path("bad\xff.txt"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(platform_path_for("bad\xff"), "");

    // Relative names are opened through their absolute form, however long.
    std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    // The relative name comes to 200 + 1 + 104 = 305 characters, past the 260 of a classic Windows
    // path, while each component stays under 255.
    std::string deep(200, 'd');
    fs::create_directories(dir / deep);
    std::string relative = deep + "/" + std::string(100, 'f') + ".txt";
    std::ofstream(relative) << "x";
    EXPECT_EQ(platform_path_for(relative.c_str()).rfind("\\\\?\\" + dir.string(), 0), 0u);
    f = open_file_utf8_path(relative.c_str());
    EXPECT_NE(f, nullptr);
    if ( f )
        std::fclose(f);
    fs::current_path(cwd);
    // A path that already has the prefix comes back unchanged and is not prefixed twice.
    EXPECT_EQ(platform_path_for("\\\\?\\D:\\x"), "\\\\?\\D:\\x");

    char* text = read_file_to_string(p.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "line1\nline2\n");
    av_free(text);
    LogCapture log;
    EXPECT_EQ(read_file_to_string((dir / "missing").c_str()), nullptr);
    EXPECT_TRUE(log.contains("Error opening file " + (dir / "missing").string() + "."));
    fs::remove_all(dir);
}

TEST(Answers, YesOnlyForAnswersStartingWithY)
{
    struct Case
    {
        const char* input;
        bool yes;
        // The input still unread afterwards: an answer takes its line up to and including the
        // newline, so "yes\nnext" leaves "next" for the following read.
        const char* left;
    } cases[] = {
        {"\nnext", false, "next"}, {"yes\nnext", true, "next"},
        {"Yes\n", true, ""},       {"ny\n", false, ""},
        {"", false, ""},           {"y", true, ""},
    };
    for ( const Case& c : cases )
    {
        std::FILE* in = tmpfile();
        std::fputs(c.input, in);
        std::rewind(in);
        EXPECT_EQ(answer_is_yes_from(in), c.yes) << c.input;
        char rest[16] = "";
        if ( !std::fgets(rest, sizeof(rest), in) )
            rest[0] = '\0';
        EXPECT_STREQ(rest, c.left) << c.input;
        std::fclose(in);
    }
}

TEST(DisplayMatrix, RotationInClockwiseDegrees)
{
    // The result is the counterclockwise angle negated and wrapped into 0 to 360, so 90 gives 270
    // and -90 gives 90. 89 gives 271, one degree off a quarter turn and not yet odd, while 45 is.
    struct Case
    {
        double ccw;
        double rotation;
        bool odd;
    } cases[] = {{0, 0, false},   {90, 270, false}, {-90, 90, false}, {180, 180, false},
                 {45, 315, true}, {89, 271, false}, {-0.4, 0, false}};
    for ( const Case& c : cases )
    {
        int32_t m[9];
        // The library's setter takes clockwise degrees.
        av_display_rotation_set(m, -c.ccw);
        LogCapture log;
        EXPECT_DOUBLE_EQ(display_matrix_rotation(m), c.rotation) << c.ccw;
        EXPECT_EQ(log.contains("Odd rotation angle."), c.odd) << c.ccw;
    }
    double none = display_matrix_rotation(nullptr);
    // -0.0 compares equal to 0.0, so it takes the sign bit to show that there was no matrix.
    EXPECT_EQ(none, 0.0);
    EXPECT_TRUE(std::signbit(none));
}

TEST(ArrayGrowth, GuardsAndZeroes)
{
    struct Element
    {
        char bytes[72];
    };
    Element* array = nullptr;
    int count = 0;
    ASSERT_EQ(array_grow(&array, &count, 3), 0);
    EXPECT_EQ(count, 3);
    for ( const Element& e : std::span(array, 3) )
        for ( char b : e.bytes )
            EXPECT_EQ(b, 0);
    // Asking for fewer elements than are present does not shrink the array.
    EXPECT_EQ(array_grow(&array, &count, 2), 0);
    EXPECT_EQ(count, 3);
    LogCapture log;
    // 29826161 is INT_MAX / 72 rounded down, so the guard refuses the quotient itself, although
    // 29826161 * 72 = 2147483592 still fits an int.
    EXPECT_EQ(array_grow(&array, &count, 29826161), AVERROR(ERANGE));
    EXPECT_TRUE(log.contains("Array too big."));
    EXPECT_EQ(count, 3);
    av_free(array);

    void** pointers = nullptr;
    int n = 0;
    int* first = static_cast<int*>(array_append_new(&pointers, sizeof(int), &n));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(n, 1);
    // The element and the pointer array are separate allocations; the element goes first, while
    // the array still holds its address.
    av_free(pointers[0]);
    av_free(pointers);
}
