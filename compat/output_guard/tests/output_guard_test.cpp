/*
 * Checks how the output guard compares names with real files on disk: which outputs it refuses
 * because they reach an input, which two outputs of one run collide, and which names are too long.
 * The fixture makes a fresh folder with an input, a symbolic link and a hard link to it, and an
 * unrelated file, and the tests pass names in that folder to the guard's functions. Those
 * functions answer with text, where empty means no objection, so the tests check both the verdict
 * and the wording.
 */
#include "compat/output_guard/output_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class OutputGuard : public ::testing::Test
{
protected:
    // The process id and the test's name keep tests that run at the same time in separate folders.
    // What a killed run with the same id left behind is removed first, since creating a link fails
    // when its name is taken.
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("output-guard-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "in.mp4") << "media";
        fs::create_symlink(folder / "in.mp4", folder / "link.mp4");
        // A hard link has no target to resolve: it shares just the file's identity with in.mp4, so
        // comparing resolved paths would miss it.
        fs::create_hard_link(folder / "in.mp4", folder / "hard.mp4");
        std::ofstream(folder / "other.mp4") << "other";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string at(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

TEST_F(OutputGuard, RefusesEverySpellingOfAnInputAndNothingElse)
{
    struct Case
    {
        std::string output;
        bool refused;
    };
    const std::string input = at("in.mp4");
    const Case cases[] = {
        {input, true},
        {at("link.mp4"), true},
        {at("hard.mp4"), true},
        {at("sub/../in.mp4"), true},
        {at("./in.mp4"), true},
        {"file:" + input, true},
        {"cache:async:file:" + input, true},
        {at("other.mp4"), false},
        {at("new.mp4"), false},
        {"-", false},
        {"pipe:1", false},
        {"fd:1", false},
        {"udp://127.0.0.1:1234", false},
    };
    for ( const Case& c : cases )
    {
        // The input stands second, after "-", so a match must report index 1 and not merely
        // "found". The same list shows that the output "-" is accepted although an input is
        // spelled the same way.
        std::string reason = output_guard::refusal("Output", c.output, {"-", input});
        EXPECT_EQ(!reason.empty(), c.refused) << c.output << ": " << reason;
        EXPECT_EQ(output_guard::matched_input(c.output, {"-", input}), c.refused ? 1 : -1)
            << c.output;
        if ( c.refused )
        {
            // The message repeats the output as the caller spelled it, not the resolved path, and
            // stays on one line.
            EXPECT_NE(reason.find(c.output), std::string::npos) << reason;
            EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        }
    }
    // The five bytes of "media" are still there: asking about a name must not open it for writing.
    EXPECT_EQ(fs::file_size(input), 5u);
}

TEST_F(OutputGuard, TellsTwoOutputsOfOneRunThatTakeTheSamePlace)
{
    struct Case
    {
        std::string first;
        std::string second;
        bool same;
    };
    const std::string fresh = at("new.mkv");
    const Case cases[] = {
        // Not there yet: the same name in the same folder, however spelled.
        {fresh, fresh, true},
        {fresh, at("sub/../new.mkv"), true},
        {fresh, "file:" + fresh, true},
        {at("new.mkv"), at("new2.mkv"), false},
        {at("new.mkv"), at("sub/new.mkv"), false},
        // There already: the same file through links.
        {at("in.mp4"), at("link.mp4"), true},
        {at("in.mp4"), at("hard.mp4"), true},
        {at("in.mp4"), at("other.mp4"), false},
        // No place two writers could take from each other.
        {"/dev/null", "/dev/null", false},
        {"-", "-", false},
        {"pipe:1", "pipe:1", false},
        {at("missing/x.mkv"), at("missing/x.mkv"), false},
    };
    for ( const Case& c : cases )
    {
        EXPECT_EQ(output_guard::same_destination(c.first, c.second), c.same)
            << c.first << " / " << c.second;
        // The names go in the other way round than in the call above, so the table also covers the
        // swapped order.
        EXPECT_EQ(output_guard::written_twice("Output", c.second, "Output", c.first).empty(),
                  !c.same)
            << c.first << " / " << c.second;
    }
    // The second label starts with a capital when passed and with a small letter inside the
    // sentence.
    EXPECT_EQ(output_guard::written_twice("Output", fresh, "Video statistics file", fresh),
              "Output '" + fresh + "' is also the video statistics file '" + fresh +
                  "' of this run: not written twice");
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(OutputGuard, RefusesANameTooLongToOpenWhole)
{
    // Each "./" keeps the name pointing at the same folder; past the limit a cut name would
    // reach a file the user never named.
    std::string prefix;
    // The loop stops once folder and prefix together reach the limit. The slash and the eight
    // characters of "in.mp4-x" then put the whole name at least nine bytes over it.
    while ( prefix.size() + folder.string().size() < output_guard::longest_name() )
        prefix += "./";
    std::string name = folder.string() + "/" + prefix + "in.mp4-x";
    std::string reason = output_guard::refusal("Pass log file", name, {});
    EXPECT_NE(reason.find("too long"), std::string::npos) << reason;
    EXPECT_EQ(reason.rfind("Pass log file", 0), 0u) << reason;

    std::string fits = at("in.mp4-x");
    EXPECT_EQ(output_guard::refusal("Pass log file", fits, {}), "");

    // A writer that keeps the name in a smaller buffer gives its own limit.
    EXPECT_EQ(output_guard::refusal("Output", std::string(1023, 'a'), {}, 1023), "");
    // The limit itself is still allowed: 1023 bytes pass above, and 1024 are refused.
    EXPECT_EQ(output_guard::refusal("Output", std::string(1024, 'a'), {}, 1023),
              "Output name is too long (more than 1023 bytes): nothing written");
}

} // namespace
