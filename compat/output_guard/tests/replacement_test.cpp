/*
 * Runs output_guard::Replacement and the stop-signal functions against real files in a folder made
 * for each test. Most tests follow the order a writer must keep: prepare, write to written_path(),
 * then commit or discard, with a look at the old file between the steps. Counting the folder's
 * entries afterwards shows whether a partly written file was left behind. The cases that raise a
 * signal or call keep_old_files() run in a child process, and the parent then inspects the folder.
 */
#include "compat/output_guard/replacement.h"
#include "compat/output_guard/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fixture has the same name as the class under test, so the tests must write
// output_guard::Replacement in full to get the latter.
class Replacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("replacement-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run with the same process id would upset the entry counts.
        fs::remove_all(folder);
        fs::create_directories(folder / "real");
        write("real/old.txt", "the good file");
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string at(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts every entry, names with a leading dot included, so a forgotten ".part" file shows up
    // as one too many.
    std::size_t files_in(const std::string& name) const
    {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder / name), fs::directory_iterator()));
    }

    fs::path folder;
};

TEST_F(Replacement, WritesANewFileBesideTheOldOneAndPutsItInPlaceOnCommit)
{
    // This is mode 0640. A file from mkostemp starts as 0600, so the group's read permission can
    // only be there if prepare() copied it from the old file.
    fs::permissions(at("real/old.txt"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    output_guard::Replacement replacement;
    ASSERT_EQ(replacement.prepare(at("real/old.txt")), 0);
    ASSERT_TRUE(replacement.active());
    fs::path written = replacement.written_path();
    // The new file must share the old one's folder, because a rename cannot cross file systems.
    EXPECT_EQ(written.parent_path(), folder / "real");
    EXPECT_EQ(fs::status(written).permissions(), fs::status(at("real/old.txt")).permissions());
    std::ofstream(written, std::ios::binary) << "the new file";
    EXPECT_EQ(read("real/old.txt"), "the good file");
    ASSERT_EQ(replacement.commit(), 0);
    EXPECT_EQ(read("real/old.txt"), "the new file");
    EXPECT_EQ(fs::status(at("real/old.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(files_in("real"), 1u);
}

TEST_F(Replacement, DiscardingOrDroppingLeavesTheOldFileAsItWas)
{
    // The first round discards by hand and the second leaves it to the destructor at the end of
    // the inner block. Both must give the same result.
    for ( bool explicit_discard : {true, false} )
    {
        {
            output_guard::Replacement replacement;
            ASSERT_EQ(replacement.prepare(at("real/old.txt")), 0);
            std::ofstream(replacement.written_path(), std::ios::binary) << "half";
            if ( explicit_discard )
                replacement.discard();
        }
        EXPECT_EQ(read("real/old.txt"), "the good file");
        EXPECT_EQ(files_in("real"), 1u);
    }
}

TEST_F(Replacement, ASymbolicLinkStaysALinkToTheReplacedFile)
{
    // The link gets a folder of its own, so that a new file made beside the link instead of beside
    // its target would be noticed in the count below.
    fs::create_directories(folder / "links");
    fs::create_symlink(folder / "real/old.txt", folder / "links/link.txt");
    output_guard::Replacement replacement;
    ASSERT_EQ(replacement.prepare(at("links/link.txt")), 0);
    EXPECT_EQ(fs::path(replacement.written_path()).parent_path(), folder / "real");
    std::ofstream(replacement.written_path(), std::ios::binary) << "through the link";
    ASSERT_EQ(replacement.commit(), 0);
    // Renaming over the link's own name would have turned the link into a regular file and left
    // real/old.txt unchanged.
    EXPECT_TRUE(fs::is_symlink(folder / "links/link.txt"));
    EXPECT_EQ(read("real/old.txt"), "through the link");
    EXPECT_EQ(files_in("links"), 1u);
}

TEST_F(Replacement, LeavesWhatIsNoRegularFileToBeWrittenAsItStands)
{
    // prepare() looks at the fifo with stat and does not open it, so the test does not block
    // waiting for a reader.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    for ( const std::string& path : {at("missing.txt"), at("fifo"), std::string("/dev/null"),
                                     std::string("/dev/stdout"), std::string("/proc/self/fd/1")} )
    {
        SCOPED_TRACE(path);
        output_guard::Replacement replacement;
        ASSERT_EQ(replacement.prepare(path), 0);
        EXPECT_FALSE(replacement.active());
        EXPECT_EQ(replacement.written_path(), path);
        // With nothing prepared, commit() has nothing to rename and reports success, so a caller
        // need not ask active() first.
        EXPECT_EQ(replacement.commit(), 0);
    }
    EXPECT_FALSE(fs::exists(folder / "missing.txt"));
}

TEST_F(Replacement, ANewFileMayAlsoBeWrittenBesideAndTakeItsNameOnlyOnCommit)
{
    // The umask can only be read by setting it, so the old value is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The discarded round must come first: after a commit new.txt exists, and the check that it is
    // not there yet would fail.
    for ( bool committed : {false, true} )
    {
        output_guard::Replacement replacement;
        ASSERT_EQ(replacement.prepare(at("real/new.txt"), output_guard::NewFile::beside), 0);
        ASSERT_TRUE(replacement.active());
        EXPECT_EQ(fs::path(replacement.written_path()).parent_path(), folder / "real");
        std::ofstream(replacement.written_path(), std::ios::binary) << "new";
        EXPECT_FALSE(fs::exists(folder / "real/new.txt"));
        if ( committed )
            ASSERT_EQ(replacement.commit(), 0);
        else
            replacement.discard();
        EXPECT_EQ(fs::exists(folder / "real/new.txt"), committed);
        // old.txt alone remains after a discard, and old.txt with new.txt after a commit. A third
        // entry would be a leftover.
        EXPECT_EQ(files_in("real"), committed ? 2u : 1u);
    }
    // With a umask of 022 this expects 0644, what an ordinary newly created file gets, and not the
    // 0600 that mkostemp gives.
    EXPECT_EQ(fs::status(folder / "real/new.txt").permissions(),
              static_cast<fs::perms>(0666 & ~mask));
    // Names under /dev are recognised before new_file is looked at, so even NewFile::beside makes
    // no file there.
    output_guard::Replacement device;
    ASSERT_EQ(device.prepare("/dev/null", output_guard::NewFile::beside), 0);
    EXPECT_FALSE(device.active());
}

TEST_F(Replacement, ANameAtTheLimitGetsItsNewFileUnderAShorterName)
{
    // 255 bytes is the usual limit for one file name. Adding ".partXXXXXX" would make 266, so
    // open_name_beside() gets ENAMETOOLONG and falls back to the folder's own ".partXXXXXX".
    std::string longest(255, 'n');
    write(longest, "long");
    output_guard::Replacement replacement;
    ASSERT_EQ(replacement.prepare(at(longest)), 0);
    std::ofstream(replacement.written_path(), std::ios::binary) << "longer";
    ASSERT_EQ(replacement.commit(), 0);
    EXPECT_EQ(read(longest), "longer");
}

TEST_F(Replacement, AFolderThatTakesNoNewFileIsReportedAndTheOldFileKept)
{
    if ( ::geteuid() == 0 )
        GTEST_SKIP() << "the superuser writes in any folder";
    // The folder can still be read and searched, so the old file is found and its path resolved.
    // Just making the new file fails.
    fs::permissions(folder / "real", fs::perms::owner_read | fs::perms::owner_exec);
    output_guard::Replacement replacement;
    EXPECT_EQ(replacement.prepare(at("real/old.txt")), -EACCES);
    EXPECT_FALSE(replacement.active());
    // Write permission must be back before TearDown, which could not empty the folder otherwise.
    fs::permissions(folder / "real", fs::perms::owner_all);
    EXPECT_EQ(read("real/old.txt"), "the good file");
}

// Each case runs in a process of its own: it ends by a signal, or changes what every later
// commit of its process does.
TEST_F(Replacement, AStopSignalTakesTheNewFileAndEndsTheProcessAsItWould)
{
    // The signal ends the child without running destructors, so the clean folder seen afterwards
    // is the handler's work and not that of ~Replacement(). KilledBySignal also shows that the
    // handler raised the signal again instead of exiting normally.
    EXPECT_EXIT(
        {
            output_guard::Replacement replacement;
            replacement.prepare(at("real/old.txt"));
            std::ofstream(replacement.written_path()) << "half a new file";
            output_guard::remove_new_files_on_stop_signals();
            ::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(read("real/old.txt"), "the good file");
    EXPECT_EQ(files_in("real"), 1u);
    // A signal ignored from the start stays ignored.
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_IGN);
            output_guard::remove_new_files_on_stop_signals();
            ::raise(SIGINT);
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(Replacement, OnceOldFilesAreKeptNoCommitReplacesOne)
{
    // std::exit does not destroy local objects, so commit() itself must have removed the new file.
    // The child passes its verdict to the parent through the exit code.
    EXPECT_EXIT(
        {
            output_guard::Replacement replacement;
            replacement.prepare(at("real/old.txt"));
            std::ofstream(replacement.written_path()) << "a run cut short";
            output_guard::keep_old_files();
            std::exit(replacement.commit() == -ECANCELED ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read("real/old.txt"), "the good file");
    EXPECT_EQ(files_in("real"), 1u);
}

} // namespace
