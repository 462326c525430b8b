/*
 * Checks how command lines are split into groups, applied to a record, scanned for early options
 * and quoted for reports. The fixture owns the split result, the words and the option table, and
 * releases the previous split before each new one. A group can be applied only after a successful
 * split, and what it stores in a record is freed by the test. Log level, hide_banner and the two
 * globals below are shared by the whole process, so tests set them before relying on them.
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
#include <vector>

using namespace cli_common;

namespace {

// Target of the table rows that store by offset. It must start zeroed, as each use does with {},
// since the release calls read its pointers. The codec names form a list because that option takes
// a specifier.
struct GroupRecord
{
    SpecifiedOptionList codec_names;
    char* format;
    int native_rate;
};

int g_overwrite = 0;
std::vector<std::string> g_help_topics;

int note_help(void*, const char*, const char* arg)
{
    // The null check matters: building a std::string from a null pointer is undefined.
    g_help_topics.push_back(arg ? arg : "<none>");
    return 0;
}

constexpr uint32_t FILE_OUT = OPT_AT_OFFSET | OPT_PER_FILE | OPT_FOR_OUTPUT;

// Mixes three kinds of target: a global variable, offsets into GroupRecord and a function. "re"
// has no output flag, and the misplaced-option test depends on that.
std::vector<OptionEntry> transcoder_like_table()
{
    return make_option_table({
        {"y",
         OPT_TYPE_BOOL,
         0,
         {.dst_ptr = &g_overwrite},
         "overwrite output files",
         nullptr,
         {nullptr}},
        {"c",
         OPT_TYPE_STRING,
         FILE_OUT | OPT_SPECIFIER | OPT_PER_STREAM | OPT_FOR_INPUT,
         {.off = offsetof(GroupRecord, codec_names)},
         "select codec",
         "codec",
         {nullptr}},
        {"f",
         OPT_TYPE_STRING,
         FILE_OUT | OPT_FOR_INPUT,
         {.off = offsetof(GroupRecord, format)},
         "force container format",
         "fmt",
         {nullptr}},
        {"re",
         OPT_TYPE_BOOL,
         OPT_AT_OFFSET | OPT_PER_FILE | OPT_FOR_INPUT,
         {.off = offsetof(GroupRecord, native_rate)},
         "read at native rate",
         nullptr,
         {nullptr}},
        {"topic",
         OPT_TYPE_FUNC,
         OPT_EXITS,
         {.func_arg = note_help},
         "help like",
         nullptr,
         {nullptr}},
    });
}

// The order fixes the indexes used in the tests: lists[0] holds outputs, lists[1] inputs and
// lists[2] decoders. Outputs have no separator option, so a bare word closes such a group.
const ArgumentGroupKind kinds[] = {
    {"output url", nullptr, OPT_FOR_OUTPUT},
    {"input url", "i", OPT_FOR_INPUT},
    {"loopback decoder", "dec", OPT_FOR_DECODER},
};

class GroupedCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first run_split frees the record before filling it, so it must not hold stray
        // pointers.
        std::memset(&split, 0, sizeof(split));
        g_overwrite = 0;
        g_help_topics.clear();
        av_log_set_level(AV_LOG_INFO);
    }
    void TearDown() override { free_split_command_line(&split); }
    int run_split(std::initializer_list<const char*> words)
    {
        free_split_command_line(&split);
        // The words are held by the fixture, not by this call, so they are still there when the
        // test reads the groups.
        args = std::make_unique<Argv>(words);
        return split_argv_into_groups(&split, args->argc(), args->argv(), table.data(), kinds, 3);
    }
    // Options refer to their table row, so the table has to live as long as the split.
    std::vector<OptionEntry> table = transcoder_like_table();
    SplitCommandLine split;
    std::unique_ptr<Argv> args;
};

} // namespace

TEST_F(GroupedCommandLine, SplitsIntoGlobalInputAndOutputGroups)
{
    // "-y" lands in the global group although it stands before "-i". "-b:v" has no table row and
    // ends up among the codec options of the output.
    ASSERT_EQ(run_split({"-y", "-i", "a.mp4", "-c:v", "libx264", "-b:v", "1M", "out.mkv"}), 0);
    EXPECT_EQ(split.global_group.option_count, 1);
    EXPECT_STREQ(split.global_group.options[0].row->name, "y");
    EXPECT_STREQ(split.global_group.options[0].value, "1");
    ASSERT_EQ(split.lists[1].group_count, 1);
    EXPECT_STREQ(split.lists[1].groups[0].argument, "a.mp4");
    EXPECT_EQ(split.lists[1].groups[0].option_count, 0);
    ASSERT_EQ(split.lists[0].group_count, 1);
    const ArgumentGroup& out = split.lists[0].groups[0];
    EXPECT_STREQ(out.argument, "out.mkv");
    ASSERT_EQ(out.option_count, 1);
    EXPECT_STREQ(out.options[0].key, "c:v");
    EXPECT_STREQ(out.options[0].value, "libx264");
    EXPECT_STREQ(av_dict_get(out.codec_options, "b:v", nullptr, 0)->value, "1M");
    // Once the group is closed, its library options are no longer pending; otherwise they would
    // leak into the next group.
    EXPECT_EQ(av_dict_count(pending_library_options().codec_options), 0);

    GroupRecord record{};
    EXPECT_EQ(apply_option_group(&record, &split.lists[0].groups[0], table.data()), 0);
    ASSERT_EQ(record.codec_names.nb_opt, 1);
    EXPECT_STREQ(record.codec_names.entries[0].value.str, "libx264");
    free_specified_option_list(&record.codec_names);
}

TEST_F(GroupedCommandLine, RoutesLibraryOptions)
{
    LogCapture log;
    // Raised before the split because the last check looks for a routing message in the log.
    av_log_set_level(AV_LOG_VERBOSE);
    ASSERT_EQ(run_split({"-vb", "2M", "-flags", "+global_header", "-flags", "+bitexact", "-fflags",
                         "+genpts", "-sws_flags", "bicubic", "-dither_method", "triangular",
                         "-strict", "experimental", "out.mkv"}),
              0);
    const ArgumentGroup& out = split.lists[0].groups[0];
    // The split keeps the type letter in "vb"; dropping it is left to select_codec_options.
    EXPECT_STREQ(av_dict_get(out.codec_options, "vb", nullptr, 0)->value, "2M");
    // Flag values starting with "+" add up when the option is repeated, where a plain value would
    // be replaced.
    EXPECT_STREQ(av_dict_get(out.codec_options, "flags", nullptr, 0)->value,
                 "+global_header+bitexact");
    EXPECT_STREQ(av_dict_get(out.format_options, "fflags", nullptr, 0)->value, "+genpts");
    EXPECT_STREQ(av_dict_get(out.scaler_options, "sws_flags", nullptr, 0)->value, "bicubic");
    EXPECT_STREQ(av_dict_get(out.resampler_options, "dither_method", nullptr, 0)->value,
                 "triangular");
    // strict is both a codec and a format option.
    EXPECT_TRUE(av_dict_get(out.codec_options, "strict", nullptr, 0));
    EXPECT_TRUE(av_dict_get(out.format_options, "strict", nullptr, 0));
    EXPECT_TRUE(log.contains("Routing option strict to both codec and muxer layer"));
}

TEST_F(GroupedCommandLine, SplitErrors)
{
    // The last row expects success: a flag name is not checked while splitting, so an unknown one
    // gets through.
    struct Case
    {
        std::initializer_list<const char*> words;
        int status;
        const char* message;
    } cases[] = {
        {{"-srcw", "100", "out"},
         AVERROR(EINVAL),
         "Directly using swscale dimensions/format options is not supported"},
        {{"-i"}, AVERROR(EINVAL), "Missing argument for option 'i'."},
        {{"-c"}, AVERROR(EINVAL), "Missing argument for option 'c'."},
        {{"-bogus"}, AVERROR_OPTION_NOT_FOUND, "Unrecognized option 'bogus'."},
        {{"-bogus", "x"}, AVERROR_OPTION_NOT_FOUND, "Unrecognized option 'bogus'."},
        {{"-flags", "+nosuchflag", "out"}, 0, nullptr},
    };
    for ( const Case& c : cases )
    {
        LogCapture log;
        EXPECT_EQ(run_split(c.words), c.status) << *c.words.begin();
        if ( c.message )
        {
            EXPECT_TRUE(log.contains(c.message)) << log.str();
        }
    }
}

TEST_F(GroupedCommandLine, ExitingOptionsTakeAnyNextWordAndDashesMakeNames)
{
    // "-topic" exits, so it takes even "-i" as its value and no input is opened. "--" turns just
    // the next word into a file name.
    ASSERT_EQ(run_split({"-topic", "-i", "--", "-strange.mp4", "-y"}), 0);
    EXPECT_STREQ(split.global_group.options[0].value, "-i");
    ASSERT_EQ(split.lists[0].group_count, 1);
    EXPECT_STREQ(split.lists[0].groups[0].argument, "-strange.mp4");
    EXPECT_EQ(split.global_group.option_count, 2); // -y read as an option again
    // The "no" prefix stores "0" for a boolean option.
    ASSERT_EQ(run_split({"-noy", "out"}), 0);
    EXPECT_STREQ(split.global_group.options[0].value, "0");
}

TEST_F(GroupedCommandLine, TrailingOptionsWarnAndMisplacedOptionsFail)
{
    LogCapture log;
    // The options after the last file belong to no group, which is why the output keeps none.
    ASSERT_EQ(run_split({"-i", "in.mp4", "out.mkv", "-c", "copy"}), 0);
    EXPECT_TRUE(log.contains("Trailing option(s) found in the command: may be ignored."));
    EXPECT_EQ(split.lists[0].groups[0].option_count, 0);

    // Splitting accepts "-re" before an output; the mismatch shows when the group is applied.
    ASSERT_EQ(run_split({"-i", "in.mp4", "-re", "out.mkv"}), 0);
    GroupRecord record{};
    EXPECT_EQ(apply_option_group(&record, &split.lists[0].groups[0], table.data()),
              AVERROR(EINVAL));
    EXPECT_TRUE(
        log.contains("Option re (read at native rate) cannot be applied to output url out.mkv -- "
                     "you are trying to apply an input option to an output file or vice versa."));
}

TEST(FindOptionInArgv, FollowsTheTableArgumentRules)
{
    auto table = transcoder_like_table();
    // Index 0 is the program name, so "-loglevel" is word 8. The bare "loglevel" at 5 is the value
    // of "-c" and must not be found. An absent option gives 0.
    Argv a({"in", "-i", "x", "-c", "loglevel", "-nohide_banner", "-report", "-loglevel", "debug"});
    EXPECT_EQ(find_option_in_argv(a.argc(), a.argv(), table.data(), "loglevel"), 8);
    EXPECT_EQ(find_option_in_argv(a.argc(), a.argv(), table.data(), "hide_banner"), 6);
    EXPECT_EQ(find_option_in_argv(a.argc(), a.argv(), table.data(), "report"), 7);
    EXPECT_EQ(find_option_in_argv(a.argc(), a.argv(), table.data(), "v"), 0);
    EXPECT_EQ(find_option_in_argv(a.argc(), a.argv(), table.data(), "i"), 2);
}

TEST(EarlyOptions, LogLevelAnywhereAndHideBanner)
{
    auto table = transcoder_like_table();
    av_log_set_level(AV_LOG_INFO);
    hide_banner = 0;
    // The level is given twice and the last one, debug, stays in force.
    Argv a({"in.mp4", "-v", "error", "out.mkv", "-loglevel", "debug", "-nohide_banner"});
    parse_early_options(a.argc(), a.argv(), table.data());
    EXPECT_EQ(av_log_get_level(), AV_LOG_DEBUG);
    EXPECT_EQ(hide_banner, 1);
    Argv b({"-v", "warning"});
    parse_early_options(b.argc(), b.argv(), table.data());
    EXPECT_EQ(av_log_get_level(), AV_LOG_WARNING);
    av_log_set_level(AV_LOG_INFO);
    hide_banner = 0;
}

TEST(ReportWords, QuotesWhatAShellWouldRead)
{
    struct Case
    {
        const char* word;
        const char* written;
    } cases[] = {
        {"-c:v", "-c:v"},
        {"out_1.mkv", "out_1.mkv"},
        {"", ""},
        {"a b", "\"a b\""},
        {"$HOME", "\"\\$HOME\""},
        {"x\"y`z\\", "\"x\\\"y\\`z\\\\\""},
        {"tab\there", "\"tab\\x09here\""},
        {"caf\xc3\xa9", "\"caf\\xc3\\xa9\""},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(quote_report_word(c.word), c.written) << c.word;
}

TEST(DictHelpers, RemoveKeysAndReportLeftovers)
{
    AVDictionary *a = nullptr, *b = nullptr;
    av_dict_set(&a, "preset", "slow", 0);
    av_dict_set(&a, "crf", "20", 0);
    av_dict_set(&b, "crf", "", 0);
    // The different case is deliberate: "Preset" must not remove "preset", so one entry is left to
    // report.
    av_dict_set(&b, "Preset", "", 0);
    dict_remove_keys_of(&a, b);
    EXPECT_EQ(av_dict_count(a), 1);
    LogCapture log;
    EXPECT_EQ(report_leftover_option(a), AVERROR_OPTION_NOT_FOUND);
    EXPECT_TRUE(log.contains("Option preset not found."));
    EXPECT_EQ(report_leftover_option(nullptr), 0);
    av_dict_free(&a);
    av_dict_free(&b);
}

TEST_F(GroupedCommandLine, ArbitraryWordSequencesNeverBreakTheParsers)
{
    // Mixes known, negated, unknown and incomplete options with plain words, so that values and
    // separators turn up in odd places.
    const char* words[] = {"-y",      "-noy", "-i",  "in.mp4", "-c:v",    "-c:v:1", "copy",
                           "-c:1:v",  "--",   "-",   "-b:v",   "1M",      "-flags", "+bitexact",
                           "-srcw",   "-re",  "-f",  "-topic", "-bogus",  "-/c",    "/nonexistent",
                           "out.mkv", "-dec", "0:0", "-debug", "-strict", "x"};
    // A fixed seed gives the same 3000 lines on each run, so a failure can be repeated.
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short cycles, so they are dropped.
        return seed >> 8;
    };
    av_log_set_level(AV_LOG_QUIET);
    for ( int i = 0; i < 3000; i++ )
    {
        std::vector<std::string> line{"prog"};
        size_t len = next() % 10;
        for ( size_t k = 0; k < len; k++ )
            line.emplace_back(words[next() % std::size(words)]);
        std::vector<char*> argv;
        // Pointers are taken once the line is complete, because a growing vector may move its
        // strings.
        for ( auto& w : line )
            argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(line.size());
        free_split_command_line(&split);
        // A refused line is a valid outcome; there is no expectation on the status, just that the
        // calls return.
        if ( split_argv_into_groups(&split, argc, argv.data(), table.data(), kinds, 3) >= 0 )
        {
            for ( int k = 0; k < split.list_count; k++ )
            {
                for ( int g = 0; g < split.lists[k].group_count; g++ )
                {
                    // A fresh record for each group keeps strings of one group from being
                    // overwritten by the next.
                    GroupRecord record{};
                    apply_option_group(&record, &split.lists[k].groups[g], table.data());
                    free_specified_option_list(&record.codec_names);
                    av_freep(&record.format);
                }
            }
        }
        // The same words also go through the flat parser, with a callback that accepts every bare
        // word.
        GroupRecord flat{};
        parse_flat_options(&flat, argc, argv.data(), table.data(),
                           [](void*, const char*) { return 0; });
        free_specified_option_list(&flat.codec_names);
        av_freep(&flat.format);
        // Pending library options are global, so they are dropped before the next line is tried.
        free_pending_library_options();
        av_log_set_level(AV_LOG_QUIET); // -debug raises it
    }
    av_log_set_level(AV_LOG_INFO);
}
