/*
 * Checks how one given chapter file leads to the ordered list of files of its recording, and how
 * chapter names are built and taken apart. The table test fills a temporary folder with empty
 * files, asks get_related_filenames for the list, and compares full paths and the position of the
 * given file in it. The second test calls the name helpers directly, without files.
 */
#include "trailcast/chapters.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace {

using namespace trailcast;

TEST(TrailcastChapters, RelatedFileNames)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> present; // files in the folder besides the given one
        std::string given;
        bool single;
        std::vector<std::string> expected;
        size_t index;
    };
    // The search goes both ways from the given file and ends at the first missing number: with
    // chapters 2, 3 and 5 present, 5 is not reached from 3. A name that does not fit the pattern,
    // has chapter 0 or has file number 0 gives just itself at index 0. The given file keeps its
    // own spelling, while its neighbours are looked up with the upper-case extension.
    const std::vector<Case> cases = {
        {"GH around the given chapter",
         {"GH010123.MP4", "GH030123.MP4"},
         "GH020123.MP4",
         false,
         {"GH010123.MP4", "GH020123.MP4", "GH030123.MP4"},
         1},
        {"GOPR first chapter",
         {"GP010042.MP4", "GP020042.MP4"},
         "GOPR0042.MP4",
         false,
         {"GOPR0042.MP4", "GP010042.MP4", "GP020042.MP4"},
         0},
        {"GP without its first chapter",
         {"GP020042.MP4"},
         "GP010042.MP4",
         false,
         {"GP010042.MP4", "GP020042.MP4"},
         0},
        {"GP back to GOPR",
         {"GOPR0042.MP4", "GP010042.MP4"},
         "GP020042.MP4",
         false,
         {"GOPR0042.MP4", "GP010042.MP4", "GP020042.MP4"},
         2},
        {"GPFR family",
         {"GF010007.MP4", "GF020007.MP4"},
         "GPFR0007.MP4",
         false,
         {"GPFR0007.MP4", "GF010007.MP4", "GF020007.MP4"},
         0},
        {"GB back to GPBK",
         {"GPBK0007.MP4"},
         "GB010007.MP4",
         false,
         {"GPBK0007.MP4", "GB010007.MP4"},
         1},
        {"GX stops at a gap",
         {"GX020001.MP4", "GX050001.MP4"},
         "GX030001.MP4",
         false,
         {"GX020001.MP4", "GX030001.MP4"},
         1},
        {"other file numbers ignored",
         {"GH020124.MP4"},
         "GH010123.MP4",
         false,
         {"GH010123.MP4"},
         0},
        {"last chapter is 99",
         {"GH990123.MP4"},
         "GH980123.MP4",
         false,
         {"GH980123.MP4", "GH990123.MP4"},
         0},
        {"single file option",
         {"GH010123.MP4", "GH030123.MP4"},
         "GH020123.MP4",
         true,
         {"GH020123.MP4"},
         0},
        {"not twelve characters", {"GH010123.MP4"}, "clip.MP4", false, {"clip.MP4"}, 0},
        {"file number 0", {"GH020000.MP4"}, "GH010000.MP4", false, {"GH010000.MP4"}, 0},
        {"chapter 0", {"GH010123.MP4"}, "GH000123.MP4", false, {"GH000123.MP4"}, 0},
        {"unknown prefix", {"XY020123.MP4"}, "XY010123.MP4", false, {"XY010123.MP4"}, 0},
        {"GH with letters", {"GH010123.MP4"}, "GHAB0123.MP4", false, {"GHAB0123.MP4"}, 0},
        {"other extension", {"GH020123.MP4"}, "GH010123.MOV", false, {"GH010123.MOV"}, 0},
        {"lower-case extension",
         {"GH020123.MP4"},
         "GH010123.mp4",
         false,
         {"GH010123.mp4", "GH020123.MP4"},
         0},
        {"backslash is no separator",
         {"GH020123.MP4"},
         "x\\GH010123.MP4",
         false,
         {"x\\GH010123.MP4"},
         0},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        for ( const std::string& name : c.present )
            testing_support::write_file(dir.file(name), "");
        // The given file is created in each case, also where its name holds a backslash, an
        // ordinary character in a POSIX file name.
        testing_support::write_file(dir.file(c.given), "");
        // No case expects 99, so a call that leaves the index unset fails the comparison.
        size_t index = 99;
        const std::vector<std::string> names =
            get_related_filenames(dir.file(c.given), c.single, &index);
        // The result carries the folder with each name, so the expected names get the same prefix.
        std::vector<std::string> expected;
        for ( const std::string& name : c.expected )
            expected.push_back(dir.file(name));
        EXPECT_EQ(names, expected);
        EXPECT_EQ(index, c.index);
    }
}

TEST(TrailcastChapters, NamesAndHelpers)
{
    // The chapter argument counts from 0. GH and GX names print it plus one, so 0 gives 01 and 98
    // gives 99, the last number that fits two digits.
    EXPECT_EQ(chapter_file_name(ChapterFamily::GH, 0, 123), "GH010123.MP4");
    EXPECT_EQ(chapter_file_name(ChapterFamily::GX, 98, 9999), "GX999999.MP4");
    // In the GP, GF and GB families argument 0 selects the differently spelled first file, so
    // later chapters print the argument unchanged: 3 gives GP03.
    EXPECT_EQ(chapter_file_name(ChapterFamily::GP, 0, 42), "GOPR0042.MP4");
    EXPECT_EQ(chapter_file_name(ChapterFamily::GP, 3, 42), "GP030042.MP4");
    EXPECT_EQ(chapter_file_name(ChapterFamily::GF, 0, 7), "GPFR0007.MP4");
    EXPECT_EQ(chapter_file_name(ChapterFamily::GB, 0, 7), "GPBK0007.MP4");
    EXPECT_EQ(chapter_file_name(ChapterFamily::GB, 1, 7), "GB010007.MP4");
    EXPECT_EQ(file_name("a/b/GH010123.MP4"), "GH010123.MP4");
    EXPECT_EQ(file_name("GH010123.MP4"), "GH010123.MP4");
    EXPECT_EQ(file_name("a\\GH010123.MP4"), "a\\GH010123.MP4");
    // A file that does not exist must give an empty result, here because its folder is absent.
    EXPECT_FALSE(
        make_node_if_exists(123, std::string("/nonexistent-folder"), 0, ChapterFamily::GH));
}

} // namespace
