// The option grammar: row lookup, the "no" prefix, value conversion with its messages,
// values read from files, per-stream lists and the flat command-line parse.
#include "mediatools/cli_common/options.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace cli_common;

namespace {

// -1 means the parser stored nothing, so a test can tell the 0 written by "nostdin" from a value
// left alone.
int g_stdin = -1;
int g_threads = 0;
int64_t g_size = 0;
float g_ratio = 0;
double g_gain = 0;
int64_t g_duration = 0;
// Released with av_freep in both SetUp and TearDown; doing it twice is fine because av_freep also
// nulls the pointer.
char* g_format = nullptr;
std::vector<std::string> g_positional;

// Base object for the rows flagged OPT_AT_OFFSET: they hold offsetof values into this struct, and
// the fixture passes its address to each parse. Keep it standard layout, as offsetof is guaranteed
// for no other kind of class.
struct FileRecord
{
    SpecifiedOptionList codec_names;
    SpecifiedOptionList codec_alias_names;
    SpecifiedOptionList bool_list;
    SpecifiedOptionList time_list;
};

// OPT_AT_OFFSET decides which member of the destination union counts: rows with these flags fill
// .off, rows with flags 0 fill .dst_ptr.
constexpr uint32_t kPerStream =
    OPT_AT_OFFSET | OPT_PER_FILE | OPT_FOR_OUTPUT | OPT_SPECIFIER | OPT_PER_STREAM;

// Row order matters: the list test compares canonical rows with &kTable[7], the row named "c", so
// a row inserted above it shifts that index. The last row, with a null name, ends the table and is
// what find_option_row hands back when nothing matches.
const OptionEntry kTable[] = {
    {"stdin", OPT_TYPE_BOOL, 0, {.dst_ptr = &g_stdin}, "read standard input", nullptr, {nullptr}},
    {"threads", OPT_TYPE_INT, 0, {.dst_ptr = &g_threads}, "threads", "n", {nullptr}},
    {"size", OPT_TYPE_INT64, 0, {.dst_ptr = &g_size}, "size", "bytes", {nullptr}},
    {"ratio", OPT_TYPE_FLOAT, 0, {.dst_ptr = &g_ratio}, "ratio", "r", {nullptr}},
    {"gain", OPT_TYPE_DOUBLE, 0, {.dst_ptr = &g_gain}, "gain", "g", {nullptr}},
    {"t", OPT_TYPE_TIME, 0, {.dst_ptr = &g_duration}, "duration", "time", {nullptr}},
    {"format", OPT_TYPE_STRING, 0, {.dst_ptr = &g_format}, "format", "fmt", {nullptr}},
    {"c",
     OPT_TYPE_STRING,
     kPerStream,
     {.off = offsetof(FileRecord, codec_names)},
     "codec",
     "codec",
     {nullptr}},
    {"codec",
     OPT_TYPE_STRING,
     kPerStream | OPT_HAS_CANONICAL,
     {.off = offsetof(FileRecord, codec_alias_names)},
     "codec",
     "codec",
     {.name = "c"}},
    {"flag",
     OPT_TYPE_BOOL,
     kPerStream,
     {.off = offsetof(FileRecord, bool_list)},
     "flag",
     nullptr,
     {nullptr}},
    {"to",
     OPT_TYPE_TIME,
     kPerStream,
     {.off = offsetof(FileRecord, time_list)},
     "end",
     "time",
     {nullptr}},
    {nullptr, OPT_TYPE_FUNC, 0, {nullptr}, nullptr, nullptr, {nullptr}},
};

int note_positional(void*, const char* word)
{
    g_positional.emplace_back(word);
    return 0;
}

class OptionGrammar : public ::testing::Test
{
protected:
    // Tests also call this by hand between table cases to put the globals back, so it must stay
    // repeatable. It does not touch the lists in the record or the captured log.
    void SetUp() override
    {
        g_stdin = -1;
        g_threads = 0;
        g_size = 0;
        g_ratio = 0;
        g_gain = 0;
        g_duration = 0;
        av_freep(&g_format);
        g_positional.clear();
        folder = std::filesystem::temp_directory_path() /
                 ("options_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        av_freep(&g_format);
        free_specified_option_list(&record.codec_names);
        free_specified_option_list(&record.codec_alias_names);
        free_specified_option_list(&record.bool_list);
        free_specified_option_list(&record.time_list);
        std::filesystem::remove_all(folder);
    }
    int parse(const char* key, const char* argument)
    {
        return parse_one_option(&record, key, argument, kTable);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path is returned. Binary mode keeps newlines byte for byte.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    FileRecord record{};
    std::filesystem::path folder;
    LogCapture log;
};

TEST_F(OptionGrammar, NoPrefixOnBoolAndOtherRows)
{
    struct Case
    {
        const char* key;
        const char* argument;
        int result;         // words used, or the error
        int stdin_value;    // -1: untouched
        const char* format; // null: untouched
    };
    const Case cases[] = {
        {"stdin", "file.mp4", 0, 1, nullptr},   // a bool row ignores the next word
        {"nostdin", "file.mp4", 0, 0, nullptr}, // "no" before a bool row stores 0
        {"noformat", "mkv", 1, -1, "mkv"},      // other rows: applied with the next word
        {"stdin:v", nullptr, 0, 1, nullptr},    // ':' after the name still matches
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.key);
        // Without the reset, the 0 stored by "nostdin" would still be there when the "noformat"
        // case expects -1.
        SetUp();
        EXPECT_EQ(parse(c.key, c.argument), c.result);
        EXPECT_EQ(g_stdin, c.stdin_value);
        if ( c.format )
            EXPECT_STREQ(g_format, c.format);
        else
            EXPECT_EQ(g_format, nullptr);
    }
    // A name no row has, with or without the prefix, goes to the library options and fails.
    for ( const char* key : {"nosuchoption", "suchoption"} )
    {
        log.clear();
        EXPECT_LT(parse(key, "1"), 0) << key;
        EXPECT_TRUE(log.contains(std::string("Failed to set value '1' for option '") + key + "'"))
            << log.str();
    }
    // A longer name never matches a shorter row unless ':' follows.
    EXPECT_EQ(find_option_row(kTable, "threadsx")->name, nullptr);
}

TEST_F(OptionGrammar, NumbersAndTimesWithTheirMessages)
{
    struct Case
    {
        const char* key;
        const char* argument;
        bool ok;
        const char* message; // logged on failure
    };
    // The cases share the globals with no reset in between, and a failing one must leave its
    // target alone: "threads" goes to 4, then 2000, and is still 2000 after its four failures.
    const Case cases[] = {
        {"threads", "4", true, ""},
        {"threads", "2k", true, ""}, // the library's suffixes
        {"threads", "1.5", false, "Expected int64 for threads but found 1.5\n"},
        {"threads", "3000000000", false,
         "The value for threads was 3000000000 which is not within -2147483648.000000 - "
         "2147483647.000000\n"},
        {"threads", "four", false, "Expected number for threads but found: four\n"},
        {"size", "9007199254740992", true, ""},
        {"size", "0.5", false, "Expected int64 for size but found 0.5\n"},
        {"ratio", "2.5", true, ""},
        {"ratio", "2.5x", false, "Expected number for ratio but found: 2.5x\n"},
        {"gain", "1e3", true, ""},
        {"gain", "", false, "Expected number for gain but found: \n"}, // empty is no 0
        {"threads", "", false, "Expected number for threads but found: \n"},
        {"gain", "-", false, "Expected number for gain but found: -\n"},
        {"t", "1:30.5", true, ""},
        {"t", "abc", false, "Invalid duration for option t: abc\n"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.argument);
        log.clear();
        const int r = parse(c.key, c.argument);
        EXPECT_EQ(r >= 0, c.ok) << r;
        if ( c.ok )
            EXPECT_EQ(r, 1);
        else
            EXPECT_EQ(log.str(), c.message);
    }
    // "2k" uses the decimal suffix, 2 * 1000 and not 2 * 1024.
    EXPECT_EQ(g_threads, 2000);
    // This is 2^53, up to which a double holds each whole number exactly, so a conversion by way
    // of floating point loses nothing.
    EXPECT_EQ(g_size, 9007199254740992LL);
    EXPECT_FLOAT_EQ(g_ratio, 2.5f);
    EXPECT_DOUBLE_EQ(g_gain, 1000.0);
    // Times are stored in microseconds: "1:30.5" is 90.5 seconds, hence 90500000.
    EXPECT_EQ(g_duration, 90500000);

    log.clear();
    // Null stands for a command line that ends right after the option name, unlike the empty
    // string above, which reaches the number conversion.
    EXPECT_EQ(parse("threads", nullptr), AVERROR(EINVAL));
    EXPECT_EQ(log.str(), "Missing argument for option 'threads'\n");
}

TEST_F(OptionGrammar, ValuesReadFromFiles)
{
    const std::string text = "scale=640:-1,\nformat=gray\n";
    const std::string path = write("graph.txt", text);
    // A leading "/" makes the argument a path whose contents become the value. The result is 1
    // because the path is the word used up.
    EXPECT_EQ(parse("/format", path.c_str()), 1);
    EXPECT_EQ(std::string(g_format), text);

    log.clear();
    EXPECT_EQ(parse("/stdin", path.c_str()), AVERROR(EINVAL));
    EXPECT_EQ(log.str(), "Requested to load an argument from file for a bool option 'stdin'\n");

    log.clear();
    const std::string missing = (folder / "missing.txt").string();
    // A file that does not exist is reported as EINVAL, not ENOENT; the path is found in the log
    // line.
    EXPECT_EQ(parse("/format", missing.c_str()), AVERROR(EINVAL));
    EXPECT_TRUE(
        log.contains("Error reading the value for option 'format' from file: " + missing + "\n"))
        << log.str();

    const std::string number = write("threads.txt", "12");
    EXPECT_EQ(parse("/threads", number.c_str()), 1);
    EXPECT_EQ(g_threads, 12);
}

TEST_F(OptionGrammar, ListRowsKeepSpecifiersTypesAndTheirCanonicalRow)
{
    // The name ends at the first ':', so "c:v:1" selects row "c" with the specifier "v:1"; a bare
    // "c" appends an entry with an empty specifier.
    EXPECT_EQ(parse("c:v:1", "h264"), 1);
    EXPECT_EQ(parse("c", "copy"), 1);
    ASSERT_EQ(record.codec_names.nb_opt, 2);
    EXPECT_STREQ(record.codec_names.entries[0].specifier_text, "v:1");
    EXPECT_STREQ(record.codec_names.entries[0].value.str, "h264");
    EXPECT_STREQ(record.codec_names.entries[1].specifier_text, "");
    EXPECT_STREQ(record.codec_names.entries[1].value.str, "copy");
    EXPECT_EQ(record.codec_names.canonical_row, &kTable[7]);
    EXPECT_EQ(record.codec_names.type, OPT_TYPE_STRING);

    // The alias fills its own list and not codec_names; what ties the two together is the
    // canonical row, found from the name "c" in the table.
    EXPECT_EQ(parse("codec:a", "aac"), 1);
    EXPECT_EQ(record.codec_alias_names.canonical_row, &kTable[7]); // the row named "c"

    EXPECT_EQ(parse("noflag:s", nullptr), 0);
    ASSERT_EQ(record.bool_list.nb_opt, 1);
    EXPECT_EQ(record.bool_list.entries[0].value.i, 0);
    // The list records the type its values are stored as, which can differ from the row's: bools
    // are kept as int and times as int64, so a reader must pick the union member from this field.
    EXPECT_EQ(record.bool_list.type, OPT_TYPE_INT);

    EXPECT_EQ(parse("to", "2"), 1);
    EXPECT_EQ(record.time_list.entries[0].value.i64, 2000000);
    EXPECT_EQ(record.time_list.type, OPT_TYPE_INT64);

    // A bad specifier fails; its entry stays, without a value.
    EXPECT_LT(parse("c:nonsense", "h264"), 0);
    EXPECT_EQ(record.codec_names.nb_opt, 3);
    EXPECT_EQ(record.codec_names.entries[2].value.str, nullptr);
}

TEST_F(OptionGrammar, FlatCommandLines)
{
    struct Case
    {
        std::vector<std::string> words;
        bool with_positional;
        std::vector<std::string> positional;
        int threads;
    };
    // In the first case the lone "-" is positional, the first "--" is dropped, and the words after
    // it are positional, even "-threads" and the second "--", so threads keeps 3.
    const std::vector<Case> cases = {
        {{"-threads", "3", "in.mp4", "-", "--", "-threads", "5", "--"},
         true,
         {"in.mp4", "-", "-threads", "5", "--"},
         3},
        {{"-stdin", "in.mp4"}, true, {"in.mp4"}, 0},
        {{"-threads", "3", "--", "-threads", "5"}, false, {}, 3}, // "--" ends the parse
        {{"in.mp4", "-threads", "6"}, false, {}, 6},
    };
    for ( const Case& c : cases )
    {
        SetUp();
        std::vector<std::string> words = {"prog"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // These pointers refer into the strings in words, which must not be resized or changed
        // while argv is in use.
        std::vector<char*> argv;
        for ( std::string& w : words )
            argv.push_back(w.data());
        argv.push_back(nullptr);
        SCOPED_TRACE(words[1]);
        // With a null callback, positional words are passed over: "in.mp4" is skipped and the
        // "-threads 6" after it still applies.
        EXPECT_EQ(parse_flat_options(nullptr, int(words.size()), argv.data(), kTable,
                                     c.with_positional ? note_positional : nullptr),
                  0);
        EXPECT_EQ(g_positional, c.positional);
        EXPECT_EQ(g_threads, c.threads);
    }
    Argv bad({"-threads", "1.5", "in.mp4"});
    EXPECT_EQ(parse_flat_options(nullptr, bad.argc(), bad.argv(), kTable, note_positional),
              AVERROR(EINVAL));
}

} // namespace
