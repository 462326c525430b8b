// What the player writes never replaces what it reads: project files and consumer targets
// are refused when they name an input, and a project saves the words it read.
#include "kiln_run.h"

using kiln_test::Folder;
using kiln_test::Result;

namespace {

namespace fs = std::filesystem;

// A name of `file` in the working folder past the longest the system takes whole.
std::string too_long(const std::string& file)
{
    std::string name;
    while ( name.size() <= 4096 )
        name += "./";
    return name + file;
}

class Outputs : public Folder
{
protected:
    void SetUp() override
    {
        Folder::SetUp();
        fs::create_directories(path("proj"));
        make_clip("proj/in.mp4", 5, "ball");
        std::ofstream(path("proj/p.kiln")) << "in.mp4\nout=3\n";
        fs::create_symlink("in.mp4", path("proj/link.mp4"));
        fs::create_symlink("in.mp4", path("proj/link.kiln"));
        fs::create_symlink("p.kiln", path("proj/p-link.kiln"));
        std::ofstream(path("proj/small.profile"))
            << "width=64\nheight=48\nframe_rate_num=25\nframe_rate_den=1\n"
               "sample_aspect_num=1\nsample_aspect_den=1\n";
    }

    // Every file and link in the folder with what it holds or points at.
    std::string files() const
    {
        return shell("find . \\( -type f -o -type l \\) -printf '%p %l\\n' | sort && "
                     "find . -type f | sort | xargs md5sum")
            .out;
    }
};

// Each option that writes a file, given a name that is the input, a link to it, another file
// of the run or a name too long to be opened whole.
TEST_F(Outputs, NoWrittenFileReplacesAnInput)
{
    struct Case
    {
        std::string arguments; // after the program name, run in proj/
        std::string message;
    } cases[] = {
        {"p.kiln -serialise p.kiln",
         "Error: Project file 'p.kiln' is the input 'p.kiln': not written over it.\n"},
        {"p.kiln -serialise p-link.kiln",
         "Error: Project file 'p-link.kiln' is the input 'p.kiln'"},
        {"in.mp4 -serialise link.kiln", "Error: Project file 'link.kiln' is the input 'in.mp4'"},
        {"in.mp4 -serialise " + too_long("new.kiln"), "Error: Project file name is too long"},
        {"in.mp4 -consumer avformat:in.mp4",
         "vorn: avformat: Output 'in.mp4' is the input 'in.mp4': not written over it\n"},
        {"in.mp4 -consumer avformat:link.mp4",
         "vorn: avformat: Output 'link.mp4' is the input 'in.mp4'"},
        {"in.mp4 -consumer avformat:" + too_long("new.mp4"),
         "vorn: avformat: Output name is too long"},
        {"in.mp4 -consumer avformat target=link.mp4", "Output 'link.mp4' is the input 'in.mp4'"},
        {"p.kiln -consumer avformat:p.kiln f=nut", "Output 'p.kiln' is the input 'p.kiln'"},
        {"in.mp4 -consumer null -consumer avformat:link.mp4",
         "Output 'link.mp4' is the input 'in.mp4'"},
        {"-profile small.profile colour:red out=3 -consumer avformat:small.profile f=nut",
         "Output 'small.profile' is the input 'small.profile'"},
        // Two encoders of one run writing one file.
        {"in.mp4 -consumer avformat:new.nut -consumer avformat:./new.nut vcodec=ffv1",
         "multi: Output './new.nut' is also the output 'new.nut' of this run: not written twice"},
    };
    const std::string before = files();
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.arguments.substr(0, 80));
        Result r =
            shell("cd proj && " + kiln_test::quote(kiln_path()) + " " + c.arguments + " -silent");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(files(), before);
    }
}

// Saving a project keeps the words it read, as seen from where the new project lies; the new
// one plays and saves the same words again.
TEST_F(Outputs, ASavedProjectSavesTheSameWordsAgain)
{
    const std::string program = kiln_test::quote(kiln_path());
    Result r =
        shell("cd proj && " + program + " p.kiln -consumer avformat:made.nut -serialise q.kiln");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kiln_test::read_file(path("proj/q.kiln")),
              "in.mp4\nout=3\n-consumer\navformat:made.nut\n");
    r = kiln("proj/q.kiln -serialise proj/r.kiln");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kiln_test::read_file(path("proj/r.kiln")), kiln_test::read_file(path("proj/q.kiln")));
    r = kiln("proj/r.kiln -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(path("proj/made.nut")), 0u);

    // Saved in the folder above, the project's names are written from there.
    r = kiln("proj/p.kiln -serialise up.kiln");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kiln_test::read_file(path("up.kiln")), "proj/in.mp4\nout=3\n");
    r = kiln("up.kiln -serialise -consumer null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "proj/in.mp4\nout=3\n-consumer\nnull\n");
}

// A project is a regular file whose name ends in ".kiln"; media whose name only holds it and
// a folder of such a name are no project.
TEST_F(Outputs, OnlyARegularFileEndingInKilnIsAProject)
{
    fs::copy_file(path("proj/in.mp4"), path("v.kiln.mp4"));
    const std::string media = kiln_test::read_file(path("v.kiln.mp4"));
    Result r = kiln("v.kiln.mp4 -serialise v.kiln.mp4 -consumer null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kiln_test::read_file(path("v.kiln.mp4")), media);
    r = kiln("v.kiln.mp4 out=2 -serialise v.kiln");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kiln_test::read_file(path("v.kiln")), "v.kiln.mp4\nout=2\n");

    fs::create_directories(path("x.kiln"));
    r = kiln("proj/in.mp4 -serialise x.kiln");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Error: cannot write the project file \"x.kiln\".\n"), std::string::npos)
        << r.err;
    r = kiln("x.kiln -consumer null");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot make a producer of \"x.kiln\""), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(path("x.kiln")));
    EXPECT_TRUE(fs::is_empty(path("x.kiln")));
}

// A project that cannot be written whole (the disk full, here a file size limit of nothing)
// leaves the older project of that name as it was, and no part-written file beside it.
TEST_F(Outputs, AProjectThatDoesNotFitKeepsTheOldOne)
{
    std::ofstream(path("proj/old.kiln")) << "colour:blue\nout=7\n";
    fs::create_symlink("old.kiln", path("proj/old-link.kiln"));
    const std::string before = files();
    for ( const char* name : {"old.kiln", "old-link.kiln"} )
    {
        SCOPED_TRACE(name);
        // The limit holds for the player alone: its messages pass through a pipe to the test.
        Result r =
            shell("cd proj && { (trap '' XFSZ; ulimit -f 0; exec " + kiln_test::quote(kiln_path()) +
                  " in.mp4 out=2 -serialise " + name + ") 2>&1; echo status=$?; } | cat >&2");
        EXPECT_NE(r.err.find("Error: cannot write the project file"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("status=1"), std::string::npos) << r.err;
        EXPECT_EQ(files(), before);
    }
    // Written whole, through the link too: the link stays and its file holds the project.
    Result r = kiln("proj/in.mp4 out=2 -serialise proj/old-link.kiln");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(path("proj/old-link.kiln")));
    EXPECT_EQ(kiln_test::read_file(path("proj/old.kiln")), "in.mp4\nout=2\n");
}

} // namespace
