// The 31 common rows as a user meets them: through a program's real command line.
#include "compat/libav/libav_compat.h"

#include <gtest/gtest.h>

#include "tests/support/program_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using ProgramRun = kelvane::test::RunResult;

// Lets the tests pass a path built with the / operator, where the shared helper takes a string.
std::string slurp(const fs::path& p)
{
    return kelvane::test::slurp(p.string());
}

// Every test gets an empty scratch directory that is handed to each run and deleted afterwards.
// ReportFiles looks there for the files the program writes.
class CommonRowsCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory. Tests within one process share the name, which works because TearDown removes
        // the directory with its contents.
        dir = fs::temp_directory_path() / ("kv_cli_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with the given arguments (a shell word list) and environment prefix.
    ProgramRun run(const std::string& args, const std::string& env = "")
    {
        // The environment text stands in front of the quoted program path, so the shell takes
        // NAME=value as an assignment for this command alone. The arguments are not quoted here:
        // the shell splits them, and a caller that needs a space inside one argument quotes it
        // itself, as 'a b' in ReportFiles.
        return kelvane::test::run_shell(env + " '" KV_PROGRAM_PATH "' " + args,
                                        {dir.string(), "/dev/null", 600});
    }
    fs::path dir;
};

bool starts(const std::string& s, const std::string& prefix)
{
    // A search limited to position 0 can match only at the start. An empty prefix matches any
    // text, which the -sources and -sinks rows of the listing table rely on.
    return s.rfind(prefix, 0) == 0;
}

} // namespace

TEST_F(CommonRowsCli, ListingsPrintOnStandardOutputAndExitCleanly)
{
    struct Case
    {
        const char* args;
        // Compared with the very beginning of standard output; it may span several lines or stop
        // in the middle of one.
        const char* first_line;
    } cases[] = {
        {"-formats", "Formats:\n D.. = Demuxing supported\n .E. = Muxing supported\n ..d = Is a "
                     "device\n ---\n"},
        {"-muxers", "Formats:\n"},
        {"-demuxers", "Formats:\n"},
        {"-devices", "Devices:\n D. = Demuxing supported\n .E = Muxing supported\n ---\n"},
        {"-codecs", "Codecs:\n"},
        {"-decoders", "Decoders:\n"},
        {"-encoders", "Encoders:\n"},
        {"-bsfs", "Bitstream filters:\n"},
        {"-protocols", "Supported file protocols:\nInput:\n"},
        {"-filters", "Filters:\n  T.. = Timeline support\n"},
        {"-pix_fmts", "Pixel formats:\n"},
        {"-layouts", "Individual channels:\nNAME           DESCRIPTION\n"},
        {"-sample_fmts", "name   depth\nu8        8 \n"},
        {"-dispositions", "default\n"},
        {"-colors", "name                             #RRGGBB\n"},
        {"-L", "sondar is free software;"},
        {"-buildconf", "\n  configuration:\n    --"},
        {"-version", "sondar version "},
        {"-sources nosuchdevice", ""},
        {"-sinks nosuchdevice,a=1:b=2", ""},
    };
    for ( const Case& c : cases )
    {
        ProgramRun r = run(std::string("-hide_banner ") + c.args);
        // EXPECT, not ASSERT, so one failing row does not hide the rows after it; the arguments in
        // the message tell which row failed.
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_TRUE(starts(r.out, c.first_line)) << c.args << "\n" << r.out.substr(0, 300);
    }
}

TEST_F(CommonRowsCli, HelpTopics)
{
    ProgramRun r = run("-h");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: sondar [OPTIONS] INPUT_FILE"), std::string::npos)
        << r.out.substr(0, 300);
    // The newlines on both sides pin the whole line, including the padding between the columns.
    EXPECT_NE(r.out.find("\n-h <topic>          show help\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n--help <topic>      show help\n"), std::string::npos);

    r = run("--help encoder=mpeg4");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(starts(r.out, "Encoder mpeg4 [MPEG-4 part 2]:\n")) << r.out.substr(0, 200);

    r = run("-h muxer=nosuch");
    // An unknown name is an answer, not a failure: the message goes to standard output and the
    // status stays 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Unknown format 'nosuch'.\n");

    r = run("-h demuxer");
    EXPECT_EQ(r.status, 0);
    // Without an =name part the message shows (null) in place of the name, and the test pins
    // exactly that text.
    EXPECT_EQ(r.out, "Unknown format '(null)'.\n");

    // An unquoted -? is also a shell pattern; a POSIX shell passes it on unchanged as long as no
    // file name matches it.
    r = run("-? filter=amix");
    EXPECT_TRUE(starts(r.out, "Filter amix\n")) << r.out;
}

TEST_F(CommonRowsCli, BannerAndLogLevels)
{
    ProgramRun r = run("-show_program_version");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(starts(r.err, "sondar version ")) << r.err;
    EXPECT_NE(r.err.find("\n  libavformat    "), std::string::npos);

    EXPECT_EQ(run("-hide_banner -show_program_version").err, "");
    // The no form hides the banner as well, and it does so even when it comes after the option
    // that prints.
    EXPECT_EQ(run("-show_program_version -nohide_banner").err, "");
    EXPECT_EQ(run("-show_program_version -loglevel error").err, "");
    EXPECT_EQ(run("-v quiet nosuchfile.mkv").err, "");
    EXPECT_EQ(run("-version").err, "");

    // Level names are case-sensitive. Two messages are expected, one listing the possible levels
    // and one naming the option that failed.
    r = run("-hide_banner -loglevel Debug -show_program_version");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("Invalid loglevel \"Debug\". Possible levels are numbers or:\n\"quiet\"\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Failed to set value 'Debug' for option 'loglevel': Invalid argument"),
              std::string::npos);

    // The level+ prefix puts the [fatal] tag in front of the message, and a fatal message still
    // passes the warning threshold.
    r = run("-hide_banner -v level+warning -max_alloc 12x");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[fatal] Invalid max_alloc \"12x\"."), std::string::npos) << r.err;

    r = run("-hide_banner -cpuflags nosuchcpu");
    EXPECT_EQ(r.status, 1);
    r = run("-hide_banner -cpucount 2 -cpuflags 0 -max_alloc 100000000 -show_program_version");
    EXPECT_EQ(r.status, 0) << r.err;

    r = run("-hide_banner -loglevel");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Missing argument for option 'loglevel'"), std::string::npos);
}

TEST_F(CommonRowsCli, ReportFiles)
{
    ProgramRun r = run("-hide_banner -show_program_version 'a b' -report", "");
    std::string report_name;
    for ( const auto& e : fs::directory_iterator(dir) )
    {
        std::string name = e.path().filename().string();
        // The date and time in the name change with each run, so the file is recognised by its
        // prefix and its length of 26 characters.
        if ( starts(name, "sondar-") &&
             name.size() == std::string("sondar-20261221-101010.log").size() )
            report_name = name;
    }
    ASSERT_FALSE(report_name.empty()) << r.err;
    std::string text = slurp(dir / report_name);
    // 48 is libavutil's AV_LOG_DEBUG, the level expected of a report when none is given.
    EXPECT_NE(
        text.find("Report written to \"" + report_name + "\"\nLog level: 48\nCommand line:\n"),
        std::string::npos)
        << text;
    // The argument with a space comes back in double quotes, so the logged command line still
    // shows where it begins and ends.
    EXPECT_NE(text.find("Command line:\n" KV_PROGRAM_PATH
                        " -hide_banner -show_program_version \"a b\" -report\n"),
              std::string::npos)
        << text;

    // %p becomes the program name, giving r-sondar.txt. Level 24 is AV_LOG_WARNING, and info is
    // 32.
    r = run("-hide_banner -show_program_version", "VARIVEZA='file=r-%p.txt:level=24'");
    text = slurp(dir / "r-sondar.txt");
    // The start lines are at info level, above the report's level.
    EXPECT_TRUE(starts(text, "Command line:\n" KV_PROGRAM_PATH " -hide_banner")) << text;
    EXPECT_EQ(text.find("started on"), std::string::npos);

    r = run("-hide_banner -show_program_version", "VARIVEZA=level=x");
    EXPECT_NE(r.err.find("Invalid report file level"), std::string::npos) << r.err;
    // A bad report level is only reported and the run goes on, while a bad -loglevel ends it with
    // status 1.
    EXPECT_EQ(r.status, 0);
}

TEST_F(CommonRowsCli, UnknownOptionsAndLibraryOptions)
{
    // The name begins with "no", yet the message must show it whole and with x as its value.
    ProgramRun r = run("-hide_banner -nosuchoption x");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Failed to set value 'x' for option 'nosuchoption': Option not found"),
              std::string::npos)
        << r.err;
    // A name that libswscale knows gets its own refusal instead of "Option not found".
    r = run("-hide_banner -srcw 10 in.mkv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Directly using swscale dimensions/format options is not supported"),
              std::string::npos);
}
