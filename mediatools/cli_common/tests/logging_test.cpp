/*
 * Runs the log level option, report file, banner, version and process limit code and checks what
 * it logs, prints or writes. Log text is gathered through LogCapture, standard output through the
 * gtest capture, and report text by reading the file back. The report cases run in a child process
 * under EXPECT_EXIT, which answers through its exit code; in two of them the parent then reads the
 * files left behind. Log flags, hide_banner, the allocation limit and the CPU overrides belong to
 * the whole process, so the tests put them back after use.
 */
#include "mediatools/common_options/common_options.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace cli_common;

namespace {

// A file that cannot be opened gives an empty string, so the searches on its text fail instead of
// throwing.
std::string read_text(const std::filesystem::path &p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void show_test_help(const char *, const char *)
{
}

const std::vector<OptionEntry> &table()
{
    static const std::vector<OptionEntry> t = make_option_table({});
    return t;
}

// Comes first in the tests that print or report, since the registered name appears in the banner,
// the report heading and the default report name.
void register_program()
{
    set_program_info({"cli_common_test", 2007, show_test_help, table().data()});
}

} // namespace

TEST(LogLevelOption, Syntax)
{
    // A leading bare flag name replaces the old flags, while a plus or minus changes just that
    // flag: from AV_LOG_SKIP_REPEATED, "level+info" ends with AV_LOG_PRINT_LEVEL alone, but
    // "+level+debug" ends with both. "repeat" works in reverse, as adding it clears the skip flag.
    // A plain number or level name leaves the flags alone. Level names are case sensitive, and a
    // rejected argument changes neither flags nor level, even when its first part was valid.
    struct Case {
        const char *argument;
        int start_flags;
        int status;
        int flags;
        int level;
    } cases[] = {
        {"repeat+level+verbose", AV_LOG_SKIP_REPEATED, 0, AV_LOG_PRINT_LEVEL, AV_LOG_VERBOSE},
        {"+repeat", AV_LOG_SKIP_REPEATED, 0, 0, AV_LOG_INFO},
        {"-repeat", 0, 0, AV_LOG_SKIP_REPEATED, AV_LOG_INFO},
        {"level+info", AV_LOG_SKIP_REPEATED, 0, AV_LOG_PRINT_LEVEL, AV_LOG_INFO},
        {"99", AV_LOG_SKIP_REPEATED, 0, AV_LOG_SKIP_REPEATED, 99},
        {"-8", 0, 0, 0, AV_LOG_QUIET},
        {"quiet", AV_LOG_PRINT_LEVEL, 0, AV_LOG_PRINT_LEVEL, AV_LOG_QUIET},
        {"trace", 0, 0, 0, AV_LOG_TRACE},
        {"+level+debug", AV_LOG_SKIP_REPEATED, 0, AV_LOG_SKIP_REPEATED | AV_LOG_PRINT_LEVEL, AV_LOG_DEBUG},
        {"-level", AV_LOG_PRINT_LEVEL | AV_LOG_SKIP_REPEATED, 0, AV_LOG_SKIP_REPEATED, AV_LOG_INFO},
        {"Debug", AV_LOG_SKIP_REPEATED, AVERROR(EINVAL), AV_LOG_SKIP_REPEATED, AV_LOG_INFO},
        {"repeat+loud", AV_LOG_SKIP_REPEATED, AVERROR(EINVAL), AV_LOG_SKIP_REPEATED, AV_LOG_INFO},
        {"", AV_LOG_SKIP_REPEATED, 0, 0, AV_LOG_INFO},
        {"12x", 0, AVERROR(EINVAL), 0, AV_LOG_INFO},
    };
    for (const Case &c : cases) {
        av_log_set_flags(c.start_flags);
        // Has to be set before the option runs, because LogCapture drops messages above the
        // current level and would miss the list of levels.
        av_log_set_level(AV_LOG_INFO);
        LogCapture log;
        EXPECT_EQ(set_log_level_option(nullptr, "loglevel", c.argument), c.status) << c.argument;
        int level = av_log_get_level();
        int flags = av_log_get_flags();
        // Both results are already saved, so a level such as quiet or 99 does not outlive its row.
        av_log_set_level(AV_LOG_INFO);
        EXPECT_EQ(flags, c.flags) << c.argument;
        EXPECT_EQ(level, c.level) << c.argument;
        if (c.status < 0) {
            EXPECT_TRUE(log.contains("Possible levels are numbers or:\n\"quiet\"\n\"panic\"\n\"fatal\"\n\"error\"\n"
                                     "\"warning\"\n\"info\"\n\"verbose\"\n\"debug\"\n\"trace\"\n"))
                << c.argument << log.str();
        }
    }
    av_log_set_flags(0);
}

TEST(ReportFile, NameTemplates)
{
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so month 11 must come out as 12 in the name.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 21;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    // "%p" is the program name, "%t" the time and "%%" a percent sign. An unknown letter is
    // dropped along with its percent sign, so "%p%q" gives just "sondar", and a lone percent sign
    // at the end disappears.
    struct Case {
        const char *templ;
        const char *name;
    } cases[] = {
        {"%p-%t.log", "sondar-20261221-090507.log"},
        {"%p%q", "sondar"},
        {"100%%.log", "100%.log"},
        {"end%", "end"},
        {"plain", "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expand_report_name(c.templ, "sondar", t), c.name) << c.templ;
}

// The report is process-wide and starts only once, so each case runs in a child process.
class ReportFileRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps simultaneous test runs apart; anything left under the same id is
        // removed before the directory is made.
        dir = std::filesystem::temp_directory_path() / ("kv_report_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ReportFileRun, VarivezaWritesTheCommandLineAndLinesUpToItsLevel)
{
    std::string file = (dir / "out.log").string();
    // The variable is set in the child, so the parent's environment stays unchanged. std::exit
    // closes the open stdio streams but skips the fixture's TearDown, so the report is complete
    // and still there for the parent.
    EXPECT_EXIT(
        {
            register_program();
            std::string settings = "file=" + file + ":level=32";
            setenv("VARIVEZA", settings.c_str(), 1);
            Argv a({"-hide_banner", "in put.mkv"});
            parse_early_options(a.argc(), a.argv(), table().data());
            av_log(nullptr, AV_LOG_INFO, "info line\n");
            av_log(nullptr, AV_LOG_VERBOSE, "verbose line\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string text = read_text(file);
    EXPECT_NE(text.find("cli_common_test started on "), std::string::npos) << text;
    EXPECT_NE(text.find("Report written to \"" + file + "\"\nLog level: 32\n"), std::string::npos);
    // The argument with a space is quoted, so the recorded command line shows where each argument
    // begins and ends.
    EXPECT_NE(text.find("Command line:\nprog -hide_banner \"in put.mkv\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("info line\n"), std::string::npos);
    // Level 32 is AV_LOG_INFO; verbose is 40, above it, and stays out of the report.
    EXPECT_EQ(text.find("verbose line"), std::string::npos);
}

TEST_F(ReportFileRun, SettingsErrors)
{
    // All conditions are gathered into the exit code, 0 when every one holds. A bad level stops
    // before any file is opened. An unknown key is just logged: the call goes on to open the file
    // and returns ENOENT because the directory "missing" does not exist.
    EXPECT_EXIT(
        {
            register_program();
            LogCapture log;
            int bad_level = open_report_file("level=x", nullptr);
            bool message = log.contains("Invalid report file level");
            bool none = report_file() == nullptr;
            std::string path = (dir / "missing" / "r.log").string();
            std::string settings = "file=" + path + ":colour=1";
            int unopened = open_report_file(settings.c_str(), nullptr);
            bool unknown = log.contains("Unknown key 'colour' in VARIVEZA");
            bool failed = log.contains("Failed to open report \"" + path + "\": No such file or directory");
            std::exit(bad_level == AVERROR(EINVAL) && message && none && unopened == AVERROR(ENOENT) &&
                              unknown && failed
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ReportFileRun, EmptyVarivezaStartsADefaultReport)
{
    // The default report goes into the current directory, so the child moves into dir first; the
    // parent's own directory does not change.
    EXPECT_EXIT(
        {
            register_program();
            std::filesystem::current_path(dir);
            setenv("VARIVEZA", "", 1);
            Argv a({"-v", "error"});
            parse_early_options(a.argc(), a.argv(), table().data());
            std::exit(report_file() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    bool found = false;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // The time in the name is not known here, so only the prefix and the length are compared:
        // 16 characters of prefix, 15 for the time and 4 for ".log" make 35.
        found = found || (name.rfind("cli_common_test-", 0) == 0 && name.size() == std::string("cli_common_test-20261221-090507.log").size());
        // The report records at 48, AV_LOG_DEBUG, although the command line asks for "error".
        EXPECT_NE(read_text(entry.path()).find("Log level: 48"), std::string::npos);
    }
    EXPECT_TRUE(found);
}

TEST(Banner, LinesAndSuppression)
{
    register_program();
    unsetenv("VARIVEZA");
    av_log_set_level(AV_LOG_INFO);
    LogCapture log;
    Argv plain({"in.mp4"});
    hide_banner = 0;
    print_program_banner(plain.argc(), plain.argv(), table().data());
    std::string text = log.str();
    EXPECT_STREQ(program_version_text(), av_version_info());
    EXPECT_EQ(text.rfind("cli_common_test version " + std::string(av_version_info()) +
                             " Copyright (c) 2007-",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n  built with " + std::string(compiler_ident()) + "\n"), std::string::npos);
    EXPECT_NE(text.find("  configuration: " + std::string(program_configuration()) + "\n"), std::string::npos);
    // The version is packed as major, minor and micro from the high bits down: 0x010203 splits
    // into 1, 2 and 3. The line shows the version from the headers first, then that of the loaded
    // library.
    unsigned v = avcodec_version();
    char line[128];
    std::snprintf(line, sizeof(line), "  libavcodec     %2d.%3d.%3d / %2d.%3d.%3d\n", LIBAVCODEC_VERSION_MAJOR,
                  LIBAVCODEC_VERSION_MINOR, LIBAVCODEC_VERSION_MICRO, v >> 16, (v >> 8) & 255, v & 255);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // Built and run against the same libraries: no mismatch lines.
    EXPECT_EQ(text.find("WARNING: library configuration mismatch"), std::string::npos);
    // Searches again from just past the first match; a second configuration line would come from a
    // library built with other settings.
    EXPECT_EQ(text.find("configuration: ", text.find("configuration: ") + 1), std::string::npos);

    // Both ways of hiding the banner, the -version argument and hide_banner, write into the same
    // cleared log, which must stay empty.
    log.clear();
    Argv version({"-version"});
    print_program_banner(version.argc(), version.argv(), table().data());
    hide_banner = 1;
    print_program_banner(plain.argc(), plain.argv(), table().data());
    hide_banner = 0;
    EXPECT_EQ(log.str(), "");
}

TEST(VersionOptions, PrintOnStandardOutput)
{
    register_program();
    testing::internal::CaptureStdout();
    print_version_info(nullptr, "version", nullptr);
    show_buildconf(nullptr, "buildconf", nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    // The version handlers may send the log to standard output, so the default callback is put
    // back once the capture has ended.
    av_log_set_callback(av_log_default_callback);
    EXPECT_EQ(out.rfind("cli_common_test version ", 0), 0u);
    EXPECT_NE(out.find("\nbuilt with "), std::string::npos);
    EXPECT_NE(out.find("\nlibavutil      "), std::string::npos);
    EXPECT_NE(out.find("\n  configuration:\n    --"), std::string::npos) << out;
}

TEST(ProcessOptions, LimitsAndCpu)
{
    LogCapture log;
    EXPECT_EQ(set_max_alloc_option(nullptr, "max_alloc", "12x"), AVERROR(EINVAL));
    EXPECT_TRUE(log.contains("Invalid max_alloc \"12x\"."));
    EXPECT_EQ(set_max_alloc_option(nullptr, "max_alloc", "1000000"), 0);
    // Twice the limit just set, so the library must refuse it; av_free accepts the null result.
    void *big = av_malloc(2000000);
    EXPECT_EQ(big, nullptr);
    av_free(big);
    // The largest int is the library's own default; leaving the small limit would make later large
    // allocations fail.
    EXPECT_EQ(set_max_alloc_option(nullptr, "max_alloc", "2147483647"), 0);

    EXPECT_EQ(set_cpu_count_option(nullptr, "cpucount", "3"), 0);
    EXPECT_EQ(av_cpu_count(), 3);
    EXPECT_LT(set_cpu_count_option(nullptr, "cpucount", "-2"), 0);
    EXPECT_LT(set_cpu_count_option(nullptr, "cpucount", "many"), 0);
    // -1 removes the forced count and returns to detection, while other negative values are
    // refused.
    EXPECT_EQ(set_cpu_count_option(nullptr, "cpucount", "-1"), 0);

    EXPECT_EQ(set_cpu_flags_option(nullptr, "cpuflags", "0"), 0);
    EXPECT_EQ(av_get_cpu_flags(), 0);
    EXPECT_LT(set_cpu_flags_option(nullptr, "cpuflags", "+nosuchcpu"), 0);
    // -1 drops the forced flags, so the next query detects the processor again.
    av_force_cpu_flags(-1);
}
