/*
 * Checks the table of output sections: that a row sits at the index of its id, that the printed
 * tree has the expected lines and indents, and that selecting subtrees or single entries marks the
 * right rows. The selection is state shared by the whole process, so the test that changes it
 * resets it before and after.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mediatools/sondar/section_tree.h"
#include "writer_test_support.h"

namespace sondar {
namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    // getline drops the line breaks, and a final one yields no extra empty line.
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for ( std::string line; std::getline(ss, line); )
        lines.push_back(line);
    return lines;
}

TEST(SondarSectionTree, TableRowsSitAtTheirIds)
{
    for ( int id = 0; id < PROBE_SECTION_COUNT; ++id )
        EXPECT_EQ(section(id).id, id) << id;
    EXPECT_STREQ(section(PROBE_SECTION_ROOT).name, "root");
    EXPECT_EQ(PROBE_SECTION_ROOT, 58);
    EXPECT_EQ(PROBE_SECTION_SUBTITLE, 65);
    EXPECT_STREQ(section(PROBE_SECTION_STREAM_GROUP_STREAM).unique_name, "stream_group_stream");
}

TEST(SondarSectionTree, PrintsEveryRowButPacketsAndFramesDepthFirst)
{
    testing::internal::CaptureStdout();
    print_section_tree();
    fflush(stdout);
    std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    // Seven heading lines, ending with the dashes at index 6, then 65 rows.
    ASSERT_EQ(lines.size(), 7u + 65u);
    EXPECT_EQ(lines[0], "Sections:");
    EXPECT_EQ(lines[6], "----");
    EXPECT_EQ(lines[7], "W...   root");
    EXPECT_EQ(lines[8], ".A..      chapters");
    EXPECT_EQ(lines[9], "....          chapter");
    EXPECT_EQ(lines[10], "..V.              tags/chapter_tags");
    for ( const std::string& line : lines )
        EXPECT_EQ(line.find("packets_and_frames"), std::string::npos);
    // The deepest path of the tree reaches "block" twelve levels below the root.
    bool found_block = false;
    // A row is indented by four spaces per level and two more: chapters has 4 + 2, chapter 8 + 2,
    // and block 48 + 2.
    for ( const std::string& line : lines )
        if ( line == "..VT" + std::string(48, ' ') + "  block" )
            found_block = true;
    EXPECT_TRUE(found_block);
}

TEST(SondarSectionTree, SelectionMarksSubtreesAndSingleSections)
{
    reset_section_selection();
    EXPECT_FALSE(section_has_entries_to_show(PROBE_SECTION_ROOT));
    show_section_subtree(PROBE_SECTION_STREAMS);
    EXPECT_TRUE(section(PROBE_SECTION_STREAM_TAGS).show_all_entries);
    // The root was not selected itself; a selected section below it is enough.
    EXPECT_TRUE(section_has_entries_to_show(PROBE_SECTION_ROOT));
    EXPECT_FALSE(section_has_entries_to_show(PROBE_SECTION_FORMAT));

    const char* keys[] = {"duration"};
    select_section_entries(PROBE_SECTION_FORMAT, keys, 1);
    EXPECT_TRUE(section_has_entries_to_show(PROBE_SECTION_FORMAT));
    // Choosing entries by key stays with that one section, unlike show_section_subtree.
    EXPECT_FALSE(section(PROBE_SECTION_FORMAT_TAGS).show_all_entries);

    // An empty list selects nothing.
    select_section_entries(PROBE_SECTION_CHAPTERS, nullptr, 0);
    EXPECT_FALSE(section_has_entries_to_show(PROBE_SECTION_CHAPTERS));
    reset_section_selection();
}

} // namespace
} // namespace sondar
