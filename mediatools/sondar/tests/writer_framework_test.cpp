/*
 * Checks the behaviour that the output formats share: number formatting, UTF-8 validation, option
 * errors, optional entries, entry selection, dumps and the opening and closing of the output. Most
 * tests pass a body to run_writer and look at the text, the log and the three status values it
 * returns. Two tests open a writer context directly, because they need a particular output path.
 * The global g_settings steers the results, so a test changes it before the run and the fixture
 * puts it back.
 */
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavutil/hash.h>
}

#include "compat/libav/libav_compat.h"
#include "mediatools/sondar/settings.h"
#include "mediatools/sondar/writer.h"
#include "writer_test_support.h"

namespace sondar {
namespace {

using test::run_writer;

class SondarWriterFramework : public testing::Test
{
protected:
    void SetUp() override { test::reset_prober_state(); }
    void TearDown() override
    {
        // The settings hold the hash context as a raw pointer. It has to be freed before the
        // reset, which overwrites the pointer and would leak the context.
        av_hash_freep(&g_settings.hash);
        test::reset_prober_state();
    }
};

// One format section holding a single string entry, printed by the default writer.
test::WriterRun print_one_string(const char* args, const char* key, const char* value)
{
    return run_writer("default", args, [&](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_FORMAT);
        AVDictionary* tags = nullptr;
        av_dict_set(&tags, key, value, 0);
        // The status is kept until the dictionary is freed and the sections are closed, and then
        // becomes body_status in the result.
        int ret = print_tags_section(w, tags, PROBE_SECTION_FORMAT_TAGS);
        av_dict_free(&tags);
        // This entry shows that the section is still usable after the string before it was
        // refused.
        print_int_entry(w, "after", 1);
        close_section(w);
        close_section(w);
        return ret;
    });
}

TEST_F(SondarWriterFramework, FormatsValuesWithUnitsPrefixesAndSexagesimalTimes)
{
    struct Case
    {
        // Four switches that are copied into g_settings. In the table, 2048 bytes gives 2 Ki with
        // the binary prefix and 2.048000 K without it, and a value of 1 gets no prefix at all.
        int unit, prefix, binary, sexagesimal;
        // A row uses either seconds or value, depending on unit_name; the other one stays 0. For
        // example, 3725.5 seconds is 1 hour, 2 minutes and 5.5 seconds, printed as 1:02:05.500000,
        // and that form overrides both unit and prefix.
        double seconds;
        int64_t value;
        const char* unit_name;
        const char* expected;
    } cases[] = {
        {1, 1, 0, 0, 0, 1500000, "bit/s", "1.500000 Mbit/s"},
        {1, 1, 1, 0, 0, 2048, "byte", "2 Kibyte"},
        {0, 1, 1, 0, 0, 2048, "byte", "2 Ki"},
        {1, 1, 0, 0, 0, 2048, "byte", "2.048000 Kbyte"},
        {1, 0, 0, 0, 0, 44100, "Hz", "44100 Hz"},
        {0, 0, 0, 0, 0, 44100, "Hz", "44100"},
        {1, 1, 0, 0, 0, 1, "byte", "1 byte"},
        {1, 0, 0, 0, 3.5, 0, "s", "3.500000 s"},
        {0, 0, 0, 1, 3725.5, 0, "s", "1:02:05.500000"},
        {1, 1, 0, 1, 3725.5, 0, "s", "1:02:05.500000"},
        {0, 1, 0, 0, 2500.0, 0, "s", "2.500000 K"},
    };
    for ( const Case& c : cases )
    {
        g_settings.show_value_unit = c.unit;
        g_settings.use_value_prefix = c.prefix;
        g_settings.use_byte_value_binary_prefix = c.binary;
        g_settings.use_value_sexagesimal_format = c.sexagesimal;
        char buf[128];
        // The unit name "s" selects the seconds formatter. Wrapping it in std::string compares the
        // characters and not the pointers.
        const char* text = std::string(c.unit_name) == "s"
                               ? format_seconds_value(buf, c.seconds)
                               : format_unit_value(buf, c.value, c.unit_name);
        EXPECT_STREQ(text, c.expected) << c.value << " " << c.seconds;
    }
}

// The literals are split after \xff because a hex escape swallows all hex digits that follow it,
// and b is one of them.
TEST_F(SondarWriterFramework, StringValidationModes)
{
    // Replace (the default) prints U+FFFD for the byte FF.
    test::WriterRun run = print_one_string(nullptr, "title",
                                           "a\xff"
                                           "b");
    EXPECT_EQ(run.text, "[FORMAT]\nTAG:title=a\xEF\xBF\xBD"
                        "b\nafter=1\n[/FORMAT]\n");
    EXPECT_NE(run.log.find("1 invalid UTF-8 sequence(s) found in string 'a"), std::string::npos);

    run = print_one_string("string_validation=ignore", "title",
                           "a\xff"
                           "b");
    EXPECT_EQ(run.text, "[FORMAT]\nTAG:title=a\xff"
                        "b\nafter=1\n[/FORMAT]\n");

    // C3 announces a two-byte sequence, but ( cannot continue it. Only the C3 is replaced, so the
    // bracket survives and the result is ?(.
    run = print_one_string("svr=?", "title", "\xc3(");
    EXPECT_EQ(run.text, "[FORMAT]\nTAG:title=?(\nafter=1\n[/FORMAT]\n");

    // Fail leaves the entry out and hands back the error; the caller goes on here.
    run = print_one_string("sv=fail", "title",
                           "a\xff"
                           "b");
    EXPECT_EQ(run.body_status, AVERROR_INVALIDDATA);
    EXPECT_EQ(run.text, "[FORMAT]\nafter=1\n[/FORMAT]\n");
    EXPECT_NE(run.log.find("Invalid key=value string combination title=a"), std::string::npos);
    EXPECT_NE(run.log.find("in section format_tags"), std::string::npos);

    // A key is validated too.
    run = print_one_string("sv=fail", "t\xfe", "ok");
    EXPECT_EQ(run.body_status, AVERROR_INVALIDDATA);
}

TEST_F(SondarWriterFramework, OpeningRefusesBadArguments)
{
    struct Case
    {
        // The arguments are refused while the writer is opened, so the body is never run. The flat
        // and compact rows reach take_separator or the escape mode check in the init functions;
        // the two json rows look for different parts of the same log output.
        const char* writer;
        const char* args;
        const char* message;
    } cases[] = {
        {"default", "svr=\xff", "Invalid UTF8 sequence 0XFF found in string validation replace"},
        {"json", "nosuch=1", "[json @ "},
        {"json", "nosuch=1",
         "Failed to set option 'nosuch' with value '1' provided to writer context"},
        {"compact", "item_sep=ab",
         "Item separator 'ab' specified, but must contain a single character"},
        {"compact", "escape=xml", "Unknown escape mode 'xml'"},
        {"flat", "s=ab", "Item separator 'ab' specified, but must contain a single character"},
        {"default", "sv=bogus", "Failed to set option 'sv' with value 'bogus'"},
    };
    for ( const Case& c : cases )
    {
        test::WriterRun run = run_writer(c.writer, c.args, [](Writer*) { return 0; });
        EXPECT_LT(run.open_status, 0) << c.writer << " " << c.args;
        EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
    }
    // Without an = the string is not a key and value pair, so this fails in parsing, before any
    // option is looked up.
    test::WriterRun run = run_writer("default", "nosuch", [](Writer*) { return 0; });
    EXPECT_LT(run.open_status, 0);
    EXPECT_NE(run.log.find("Failed to parse option string 'nosuch' provided to writer context"),
              std::string::npos);
}

TEST_F(SondarWriterFramework, OpeningAnUnwritableOutputFails)
{
    Writer* w = nullptr;
    // Has to exist before the open call, or the error message would go to the default logger and
    // be missed.
    test::LogCapture log;
    EXPECT_LT(open_writer_context(&w, &json_writer, nullptr, "/nonexistent-dir/out.json"), 0);
    EXPECT_EQ(w, nullptr);
    EXPECT_NE(log.text().find("Failed to open output '/nonexistent-dir/out.json' with error: "),
              std::string::npos);
    // The failed open left the pointer null, and closing a null context is expected to report -1.
    EXPECT_EQ(close_writer_context(&w), -1);
}

TEST_F(SondarWriterFramework, WriteErrorsSurfaceWhenTheOutputCloses)
{
    Writer* w = nullptr;
    // /dev/full is a Linux device that opens normally but refuses writes with a "no space left"
    // error, so the open has to succeed.
    ASSERT_EQ(open_writer_context(&w, &default_writer, nullptr, "/dev/full"), 0);
    open_section(w, nullptr, PROBE_SECTION_ROOT);
    open_section(w, nullptr, PROBE_SECTION_FORMAT);
    // Prints about 69 KB: 10000 lines with 38890 digits and three more characters each. The
    // results are not checked here, because the error is expected from the close.
    for ( int i = 0; i < 10000; ++i )
        print_int_entry(w, "n", i);
    close_section(w);
    close_section(w);
    EXPECT_LT(close_writer_context(&w), 0);
}

TEST_F(SondarWriterFramework, OptionalFieldsFollowTheSettingAndTheWriter)
{
    auto body = [](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_FORMAT);
        print_optional_string_entry(w, "size", "N/A");
        print_string_entry(w, "format_name", "mov");
        // A timestamp or time without a value, and a duration of 0, count as optional entries and
        // read N/A.
        print_ts_entry(w, "start", AV_NOPTS_VALUE);
        print_time_entry(w, "start_time", AV_NOPTS_VALUE, AVRational{1, 1000});
        print_duration_ts_entry(w, "duration_ts", 0);
        print_int_entry(w, "probe_score", 100);
        close_section(w);
        close_section(w);
        return 0;
    };
    EXPECT_EQ(run_writer("default", nullptr, body).text,
              "[FORMAT]\nsize=N/A\nformat_name=mov\nstart=N/A\nstart_time=N/A\nduration_ts=N/A\n"
              "probe_score=100\n[/FORMAT]\n");
    // The json writer does not show optional entries by itself, so the five N/A entries vanish
    // while format_name, a plain string with a value, stays.
    EXPECT_EQ(run_writer("json", "c=1", body).text,
              "{\n    \"format\": { \"format_name\": \"mov\", \"probe_score\": 100 }\n}\n");
    g_settings.show_optional_fields = SHOW_OPTIONAL_FIELDS_ALWAYS;
    EXPECT_NE(run_writer("json", nullptr, body).text.find("\"size\": \"N/A\""), std::string::npos);
    g_settings.show_optional_fields = SHOW_OPTIONAL_FIELDS_NEVER;
    // Never goes further than hiding N/A entries: format_name is dropped as well, and only the
    // integer is left.
    EXPECT_EQ(run_writer("default", nullptr, body).text, "[FORMAT]\nprobe_score=100\n[/FORMAT]\n");
    EXPECT_EQ(
        run_writer("xml", nullptr, body).text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sondar>\n    <format probe_score=\"100\"/>\n"
        "</sondar>\n");
}

TEST_F(SondarWriterFramework, EntrySelectionFiltersKeys)
{
    test::reset_prober_state();
    // reset_prober_state ends by showing the whole tree, so the selection is cleared again before
    // a single key is chosen.
    reset_section_selection();
    const char* keys[] = {"nb_streams"};
    select_section_entries(PROBE_SECTION_FORMAT, keys, 1);
    test::WriterRun run = run_writer("default", nullptr, test::print_sample_tree);
    // Stream headers and footers still appear around nothing: the selection removes entries here,
    // not the bracket lines.
    EXPECT_EQ(run.text,
              "[STREAM]\n[/STREAM]\n[STREAM]\n[/STREAM]\n[FORMAT]\nnb_streams=2\n[/FORMAT]\n");
}

TEST_F(SondarWriterFramework, DumpsHashesAndMatrices)
{
    const uint8_t bytes[] = "0123456789abcdefXY\n";
    ASSERT_EQ(av_hash_alloc(&g_settings.hash, "md5"), 0);
    test::WriterRun run = run_writer("default", "nk=1", [&](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_FORMAT);
        // 19 leaves out the terminating null of the literal. A row holds 16 bytes, so the second
        // has 3; its 7 hex characters plus 34 spaces fill the same 41 columns as a full row, which
        // aligns the text part.
        print_data_dump_entry(w, "data", bytes, 19);
        // An empty dump is a lone line end, and the writer adds its own. With the one that closes
        // the entry before, that makes the three in a row below.
        print_data_dump_entry(w, "empty", bytes, 0);
        // Only the first 3 bytes, 012, are hashed, and the printed value starts with the name of
        // the algorithm.
        print_data_hash_entry(w, "hash", bytes, 3);
        const int32_t matrix[9] = {0, 65536, 0, -65536, 0, 0, 0, 0, 1 << 30};
        // Nine values in rows of three. The row labels count rows, unlike those of the data dump,
        // which are byte offsets in hex.
        print_int_matrix_entry(w, "displaymatrix", matrix, 9, 3);
        close_section(w);
        close_section(w);
        return 0;
    });
    EXPECT_EQ(run.text,
              std::string("[FORMAT]\n") +
                  "\n00000000: 3031 3233 3435 3637 3839 6162 6364 6566  0123456789abcdef\n"
                  "00000010: 5859 0a" +
                  std::string(34, ' ') +
                  "XY.\n"
                  "\n\n\n"
                  "MD5:d2490f048dc3b77a457e3e450ab4eb38\n"
                  "\n00000000:            0       65536           0\n"
                  "00000001:       -65536           0           0\n"
                  "00000002:            0           0  1073741824\n\n"
                  "[/FORMAT]\n");
}

TEST_F(SondarWriterFramework, DispositionSectionListsEveryNamedBit)
{
    test::WriterRun run = run_writer("compact", nullptr, [](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_STREAMS);
        open_section(w, nullptr, PROBE_SECTION_STREAM);
        print_dispositions_section(w, AV_DISPOSITION_DEFAULT | AV_DISPOSITION_ATTACHED_PIC,
                                   PROBE_SECTION_STREAM_DISPOSITION);
        close_section(w);
        close_section(w);
        close_section(w);
        return 0;
    });
    // Only parts of the line are compared, so the test does not depend on the full list of
    // disposition names.
    EXPECT_EQ(run.text.rfind("stream|disposition:default=1|disposition:dub=0|", 0), 0u) << run.text;
    // The separators on both sides make this match a whole entry and not the tail of a longer
    // name.
    EXPECT_NE(run.text.find("|disposition:attached_pic=1|"), std::string::npos);
    EXPECT_NE(run.text.find("|disposition:forced=0|"), std::string::npos);
}

} // namespace
} // namespace sondar
