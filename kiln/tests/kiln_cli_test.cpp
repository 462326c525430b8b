// The player's command line: usage, version, queries, project text, status lines.
#include "kiln_run.h"

#include "tests/support/loopback_listener.hpp"

#include <csignal>

using kiln_test::Folder;
using kiln_test::Result;

namespace {

class Cli : public Folder
{
protected:
    // Parses YAML documents with an outside reader and prints them back as JSON.
    std::string yaml_as_json(const std::string& text)
    {
        std::ofstream(path("answer.yaml")) << text;
        Result r = shell("/usr/bin/python3 -c 'import json,sys,yaml; "
                         "print(json.dumps(list(yaml.safe_load_all(open(sys.argv[1]))), "
                         "sort_keys=True))' answer.yaml");
        EXPECT_EQ(r.status, 0) << r.err << text;
        return r.out;
    }
};

TEST_F(Cli, UsageVersionAndSdl1Words)
{
    Result r = kiln("");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Usage: kiln [options] [producer [name=value]* ]+\nOptions:\n", 0), 0u);
    EXPECT_NE(
        r.out.find("  -attach filter[:arg] [name=value]*       Attach a filter to the output\n"),
        std::string::npos);
    EXPECT_NE(r.out.find("\n            \"error\" | \"warning\" | \"info\" | \"verbose\" | "
                         "\"debug\" | \"timings\"\n"),
              std::string::npos);
    r = kiln("-version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("kiln 7.33.0\n", 0), 0u);
    // An empty composition is no composition.
    r = kiln("-blank 0 -consumer null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Usage: kiln", 0), 0u);
    r = kiln("colour:red -consumer sdl");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Error: This program was linked against SDL2, which is incompatible "
                     "with\nSDL1 consumers. Aborting.\n");
}

TEST_F(Cli, LogLevels)
{
    struct Case
    {
        std::string options;
        bool framework_error_shown;
    } cases[] = {
        {"", true},
        {"-loglevel quiet", false},
        {"-quiet", false},
        {"-loglevel error", true},
        {"-loglevel panic", false},
        {"-loglevel quiet -loglevel 32", false},
        {"-loglevel fatal", false},
    };
    for ( auto& c : cases )
    {
        Result r = kiln(c.options + " missing.mp4 -consumer null");
        EXPECT_EQ(r.status, 1) << c.options;
        EXPECT_EQ(r.err.find("vorn: ") != std::string::npos, c.framework_error_shown)
            << c.options << "\n"
            << r.err;
    }
    // The media libraries' own messages show from the verbose level on.
    EXPECT_EQ(kiln("colour:red out=2 -consumer avformat:x.mkv -silent").err, "");
    EXPECT_NE(kiln("colour:red out=2 -consumer avformat:x.mkv -silent -verbose").err, "");
}

// A render whose writing fails (a full disk) leaves the file that was there byte for byte; one
// that succeeds replaces it, through a link that stays a link, with its permissions.
TEST_F(Cli, AFailedRenderLeavesTheFileThatWasThere)
{
    std::filesystem::create_directory(path("real"));
    ASSERT_EQ(kiln("colour:red out=10 -consumer avformat:real/old.mkv -silent").status, 0);
    std::filesystem::permissions(path("real/old.mkv"), std::filesystem::perms(0640));
    std::filesystem::create_symlink("real/old.mkv", path("link.mkv"));
    std::string before = kelvane::test::slurp(path("real/old.mkv"));
    for ( const char* name : {"real/old.mkv", "link.mkv"} )
    {
        Result r =
            shell("trap '' XFSZ; ulimit -f 4; " + kiln_test::quote(kiln_path()) +
                  " colour:red out=500 -consumer avformat:" + name + " vcodec=mpeg4 -silent");
        EXPECT_EQ(r.status, 1) << name << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("kept \"") + name + "\" as it was"), std::string::npos)
            << r.err;
        EXPECT_TRUE(kelvane::test::slurp(path("real/old.mkv")) == before) << name;
        EXPECT_EQ(shell("ls -A real").out, "old.mkv\n");
    }
    Result r = kiln("colour:blue out=5 -consumer avformat:link.mkv -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(kelvane::test::slurp(path("real/old.mkv")) == before);
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.mkv")));
    EXPECT_EQ(std::filesystem::status(path("real/old.mkv")).permissions(),
              std::filesystem::perms(0640));
    EXPECT_EQ(shell("ls -A real").out, "old.mkv\n");
    // out is the last frame's position: six frames.
    EXPECT_EQ(shell("mediainfo --Inform='Video;%FrameCount%' link.mkv").out, "6\n");
}

// A signal stops a render without the file that was there giving way to what was rendered so
// far: before playback it ends the run at once, taking the new file with it; during playback
// it stops the render, which then keeps the old file.
TEST_F(Cli, ASignalLeavesTheFileThatWasThere)
{
    ASSERT_EQ(kiln("colour:red out=10 -consumer avformat:old.mkv -silent").status, 0);
    std::string before = kelvane::test::slurp(path("old.mkv"));
    const std::string render = kiln_test::quote(kiln_path()) +
                               " colour:blue out=100000 -consumer avformat:old.mkv vcodec=mpeg4";
    Result opening =
        shell(kelvane::test::signal_on_opening_new_file(SIGTERM) + render + " -silent");
    EXPECT_EQ(opening.status, 128 + SIGTERM) << opening.err;
    EXPECT_TRUE(kelvane::test::slurp(path("old.mkv")) == before);
    EXPECT_EQ(shell("ls -A").out, "old.mkv\n");
    Result playing = shell(render + " -progress 2>err.txt & pid=$!; for i in $(seq 600); do "
                                    "grep -q 'Current Frame' err.txt && break; sleep 0.05; "
                                    "done; kill -INT $pid; wait $pid; echo status=$?; cat err.txt");
    EXPECT_NE(playing.out.find("status=1\n"), std::string::npos) << playing.out;
    EXPECT_NE(playing.out.find("avformat: stopped before the end of the composition"),
              std::string::npos)
        << playing.out;
    EXPECT_NE(playing.out.find("kept \"old.mkv\" as it was"), std::string::npos) << playing.out;
    EXPECT_TRUE(kelvane::test::slurp(path("old.mkv")) == before);
    EXPECT_EQ(shell("ls -A").out, "err.txt\nold.mkv\n");
}

TEST_F(Cli, FileCalledSdlIsPlayedNotTakenForAConsumer)
{
    make_clip("sdl", 10, "smpte");
    Result r = kiln("sdl -consumer avformat:out.mkv -silent");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("out.mkv")));
}

TEST_F(Cli, QueryAnswersAreYaml)
{
    std::string all = kiln("-query").out;
    EXPECT_EQ(kiln("-query -verbose").out, all);
    std::string json = yaml_as_json(all);
    // A plain list item "null" reads as YAML's null.
    for ( const char* part :
          {"{\"consumers\": [\"sdl2\", \"avformat\", null, \"multi\"]}",
           "{\"filters\": [\"volume\", \"brightness\", \"crop\"]}", "{\"links\": [\"speed\"]}",
           "{\"transitions\": [\"luma\", \"mix\"]}"} )
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    EXPECT_NE(all.find("# -query <type>=<identifier>\n"), std::string::npos);
    // Hidden services stay out of the lists.
    EXPECT_EQ(all.find("qtcrop"), std::string::npos);
    EXPECT_EQ(kiln("-query filters").out, kiln("-query filter").out);

    EXPECT_NE(yaml_as_json(kiln("-query filter=volume").out).find("\"identifier\": \"volume\""),
              std::string::npos);
    EXPECT_EQ(kiln("-query filter=nosuch").out, "# No metadata for filter \"nosuch\"\n");
    std::string profile = yaml_as_json(kiln("-query profile=hd_720p_25").out);
    EXPECT_NE(profile.find("\"width\": 1280"), std::string::npos) << profile;
    EXPECT_NE(profile.find("\"frame_rate_num\": 25"), std::string::npos) << profile;
    EXPECT_EQ(kiln("-query profile=nosuch").out, "# No metadata for profile \"nosuch\"\n");
    EXPECT_NE(yaml_as_json(kiln("-query profiles").out).find("\"dv_pal\""), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query presets").out).find("consumer/avformat/mp4"),
              std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query preset=consumer/avformat/mp4").out).find("\"f\": \"mp4\""),
              std::string::npos);
    std::string formats = yaml_as_json(kiln("-query formatsX").out);
    EXPECT_NE(formats.find("\"mp4\""), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query audio_codecs").out).find("\"aac\""), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query vcodec").out).find("\"mpeg4\""), std::string::npos);
    for ( const char* word : {"-query", "-query filter", "-query formats"} )
        EXPECT_EQ(kiln(word).status, 0) << word;
}

TEST_F(Cli, SerialiseToStandardOutputAndPlainNames)
{
    // -serialise followed by an option writes to standard output; the option still names a
    // consumer for the composition.
    Result r = kiln("colour:red out=9 -serialise -consumer null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "colour:red\nout=9\n-consumer\nnull\n");
    // Without ".kiln" the name is no project file: the run plays normally.
    r = kiln("colour:red out=9 -serialise project.txt -consumer null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("project.txt")));
    EXPECT_EQ(r.out, "");
}

TEST_F(Cli, ProgressLinesAndEndOfInput)
{
    Result r = kiln("colour:red out=49 -consumer null real_time=1 -progress2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Current Frame: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", percentage: "), std::string::npos);
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_EQ(r.err.find("+-----+"), std::string::npos);
    // -getc reading an empty file sees the end at once and quits a long clip.
    std::ofstream(path("empty")).close();
    r = kiln("colour:red out=100000 -consumer null real_time=1 -getc -silent", path("empty"));
    EXPECT_EQ(r.status, 0) << r.err;
    // Keys from standard input: d lists where the clips start, q quits.
    std::ofstream(path("keys")) << "dq";
    r = kiln("colour:red out=9 colour:blue out=19 -blank 4 colour:red out=100000 -consumer null "
             "real_time=1 -getc",
             path("keys"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\n0: 0\n1: 10\n2: 30\n3: 34\n"), std::string::npos) << r.err;
    // With the consumer's in point the clips start where its seeks reach them.
    r = kiln("colour:red out=9 colour:blue out=19 -blank 4 colour:red out=100000 -consumer null "
             "real_time=1 in=15 -getc",
             path("keys"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\n0: -15\n1: -5\n2: 15\n3: 19\n"), std::string::npos) << r.err;
}

// Hostile project files: a project draws itself and nothing more. Each probe's project lies in
// "proj/" (the working folder) with a clip of its own, beside a private clip in "secret/" and
// an empty "outside/"; the run is refused with one line naming what was asked, leaves every
// file as it was and contacts no host (a listener on 127.0.0.1 counts the connections).
struct HostileProject
{
    const char* name;
    const char* setup;   // shell words run in proj/ first, or empty
    const char* project; // the words of proj/p.kiln
    // In all of them "@DIR@" is the test folder, "@URL@" and "@HTTP@" the listener.
    const char* arguments; // after p.kiln on the command line
    const char* message;
    // A run still going after this has hung (a FIFO opened for reading waits for a writer).
    int seconds = kiln_test::kRunSeconds;
};

class KilnHostileProject : public Folder, public ::testing::WithParamInterface<HostileProject>
{
protected:
    std::string with_fixture(std::string text, const kv_test::LoopbackListener& listener) const
    {
        for ( auto [mark, value] : {std::pair<std::string, std::string>{"@DIR@", dir.string()},
                                    {"@URL@", listener.url("tcp", "")},
                                    {"@HTTP@", listener.url("http", "")}} )
            for ( size_t at; (at = text.find(mark)) != std::string::npos; )
                text.replace(at, mark.size(), value);
        return text;
    }
};

TEST_P(KilnHostileProject, IsRefusedWithoutWritingOrConnecting)
{
    const HostileProject& c = GetParam();
    std::filesystem::create_directories(path("proj"));
    std::filesystem::create_directories(path("outside"));
    std::filesystem::create_directories(path("secret"));
    make_clip("proj/clip.mp4", 5, "ball");
    std::filesystem::copy_file(path("proj/clip.mp4"), path("secret/private.mp4"));
    kv_test::LoopbackListener listener;
    ASSERT_NE(listener.port(), 0);
    ASSERT_EQ(shell("cd proj && " + with_fixture(*c.setup ? c.setup : "true", listener)).status, 0);
    std::ofstream(path("proj/p.kiln")) << with_fixture(c.project, listener);
    const std::string files = "find . -type f -o -type l | grep -v '^./\\.' | sort | xargs md5sum";
    std::string before = shell(files).out;

    Result r = shell("cd proj && " + kiln_test::quote(kiln_path()) + " p.kiln " +
                         with_fixture(c.arguments, listener) + " -silent",
                     "/dev/null", c.seconds);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(with_fixture(c.message, listener)), std::string::npos) << r.err;
    EXPECT_EQ(shell(files).out, before) << r.err;
    EXPECT_EQ(listener.connections(), 0);
}

const HostileProject hostile_projects[] = {
    {"consumer_outside_the_folder", "",
     "clip.mp4\n-consumer\navformat:../outside/x.txt\nf=rawvideo\n", "",
     "vorn: avformat: project file \"p.kiln\" may write only a new file in its own folder, not "
     "\"../outside/x.txt\"\n"},
    {"consumer_absolute_path", "", "clip.mp4\n-consumer\navformat:@DIR@/outside/x.nut\n", "",
     "may write only a new file in its own folder, not \"@DIR@/outside/x.nut\"\n"},
    {"consumer_network_address", "", "clip.mp4\n-consumer\navformat:@URL@\nf=mpegts\n", "",
     "may write only a new file in its own folder, not \"@URL@\"\n"},
    {"consumer_target_property", "", "clip.mp4\n-consumer\navformat\ntarget=../outside/x.nut\n", "",
     "may write only a new file in its own folder, not \"../outside/x.nut\"\n"},
    {"consumer_replaces_a_file", "", "clip.mp4\n-consumer\navformat:clip.mp4\n", "",
     "may write only a new file in its own folder, not \"clip.mp4\", which exists\n"},
    {"consumer_through_a_link", "ln -s ../outside/x.nut link.nut",
     "clip.mp4\n-consumer\navformat:link.nut\n", "",
     "may write only a new file in its own folder, not \"link.nut\", which exists\n"},
    {"consumer_writing_segments", "", "clip.mp4\n-consumer\navformat:new.m3u8\nf=hls\n", "",
     "not \"new.m3u8\" in the format hls, which writes files of its own beside it\n"},
    {"group_sets_the_target", "", "clip.mp4\n-group\ntarget=../outside/x.nut\n",
     "-consumer avformat:new.nut",
     "vorn: project file \"p.kiln\" may not choose where the output goes: \"-group "
     "target=../outside/x.nut\"\n"},
    {"group_sets_the_format", "", "clip.mp4\n-group\nf=hls\n", "-consumer avformat:new.m3u8",
     "may not choose where the output goes: \"-group f=hls\"\n"},
    {"producer_in_the_parent_folder", "", "../secret/private.mp4\n", "-consumer avformat:new.nut",
     "vorn: project file \"p.kiln\" may read only files in its own folder, not "
     "\"../secret/private.mp4\"\n"},
    {"producer_absolute_path", "", "avformat:@DIR@/secret/private.mp4\n",
     "-consumer avformat:new.nut",
     "may read only files in its own folder, not \"@DIR@/secret/private.mp4\"\n"},
    {"producer_network_address", "", "@URL@\n", "-consumer avformat:new.nut",
     "may read only files in its own folder, not \"@URL@\"\n"},
    {"producer_through_a_link", "ln -s ../secret/private.mp4 link.mp4", "link.mp4\n",
     "-consumer avformat:new.nut", "may read only files in its own folder, not \"link.mp4\"\n"},
    {"chain_in_the_parent_folder", "", "-chain\n../secret/private.mp4\n",
     "-consumer avformat:new.nut",
     "may read only files in its own folder, not \"../secret/private.mp4\"\n"},
    {"playlist_naming_the_parent_folder",
     "printf "
     "'#EXTM3U\\n#EXT-X-TARGETDURATION:1\\n#EXTINF:1,\\n../secret/private.mp4\\n#EXT-X-ENDLIST\\n' "
     ">p.m3u8",
     "p.m3u8\n", "-consumer avformat:new.nut",
     "Refusing to open '../secret/private.mp4' named inside the input\n"},
    {"playlist_naming_a_host",
     "printf '#EXTM3U\\n#EXT-X-TARGETDURATION:1\\n#EXTINF:1,\\n%s\\n#EXT-X-ENDLIST\\n' @HTTP@/x.ts "
     ">p.m3u8",
     "p.m3u8\n", "-consumer avformat:new.nut",
     "Refusing to open '@HTTP@/x.ts' named inside the input\n"},
    // Opening a FIFO would wait for a writer for ever.
    {"producer_is_a_fifo", "mkfifo pipe.mp4", "pipe.mp4\n", "-consumer avformat:new.nut",
     "vorn: project file \"p.kiln\" may read only regular files, not \"pipe.mp4\"\n", 30},
    {"concat_list_naming_its_own_clip",
     "printf 'ffconcat version 1.0\\nfile clip.mp4\\n' >list.ffconcat", "list.ffconcat\n",
     "-consumer avformat:new.nut", "Protocol 'file' not on whitelist 'none'!\n"},
};

INSTANTIATE_TEST_SUITE_P(Probes, KilnHostileProject, ::testing::ValuesIn(hostile_projects),
                         [](const ::testing::TestParamInfo<HostileProject>& info) {
                             return std::string(info.param.name);
                         });

// What the user's own project files rely on: a project that names the clips of its folder and
// a new file there plays, from its folder or from anywhere else, and the command line's own
// consumer writes where it is told.
TEST_F(Cli, ProjectFilesPlayTheirOwnFolder)
{
    std::filesystem::create_directories(path("proj/sub"));
    std::filesystem::create_directories(path("elsewhere"));
    make_clip("proj/clip.mp4", 5, "ball");
    const std::string program = kiln_test::quote(kiln_path());
    Result r = shell("cd proj && " + program +
                     " clip.mp4 out=3 -consumer avformat:made.nut -serialise p.kiln && " + program +
                     " p.kiln -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(path("proj/made.nut")), 0u);
    r = shell("cd proj && " + program + " p.kiln -consumer avformat:../elsewhere/own.nut -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(path("elsewhere/own.nut")), 0u);

    // Run from another folder, the project's names are still taken from its own folder.
    r = shell("cd elsewhere && " + program +
              " ../proj/p.kiln -consumer avformat:from_elsewhere.nut -silent");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(path("elsewhere/from_elsewhere.nut")), 0u);

    // Saved from another folder, with names through "../" and absolute ones, a project holds
    // its names as seen from its own folder and plays back wherever it is started.
    const std::string at = dir.string();
    struct Saved
    {
        const char* folder;  // where kiln runs
        std::string words;   // the composition
        const char* project; // where it is saved
        std::string text;    // what the project holds
        const char* output;  // what its playback writes
    } saved[] = {
        {".", "proj/clip.mp4 out=3 -consumer avformat:proj/a.nut", "proj/a.kiln",
         "clip.mp4\nout=3\n-consumer\navformat:a.nut\n", "proj/a.nut"},
        {"proj/sub", "../clip.mp4 out=3 -consumer avformat:../b.nut", "../b.kiln",
         "clip.mp4\nout=3\n-consumer\navformat:b.nut\n", "proj/b.nut"},
        {"elsewhere", at + "/proj/clip.mp4 out=3 -consumer avformat:" + at + "/proj/c.nut",
         "../proj/c.kiln",
         at + "/proj/clip.mp4\nout=3\n-consumer\navformat:" + at + "/proj/c.nut\n", "proj/c.nut"},
    };
    for ( const Saved& c : saved )
    {
        r = shell(std::string("cd ") + c.folder + " && " + program + " " + c.words +
                  " -serialise " + c.project);
        ASSERT_EQ(r.status, 0) << c.words << "\n" << r.err;
        std::string project = (dir / c.folder / c.project).lexically_normal().string();
        EXPECT_EQ(kiln_test::read_file(project), c.text) << c.words;
        r = kiln(kiln_test::quote(project) + " -silent");
        ASSERT_EQ(r.status, 0) << c.words << "\n" << r.err;
        EXPECT_GT(std::filesystem::file_size(path(c.output)), 0u) << c.words;
    }
    // A name the project could not reach from its folder is refused before anything is
    // written, rather than saved into a project that would not play.
    std::ofstream(path("proj/old.kiln")) << "clip.mp4\n";
    r = shell("cd proj && " + program +
              " clip.mp4 ../elsewhere/from_elsewhere.nut -serialise old.kiln");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(
        r.err.find("Error: project file \"old.kiln\" may read only files in its own folder, not "
                   "\"../elsewhere/from_elsewhere.nut\"; the project was not saved.\n"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(kiln_test::read_file(path("proj/old.kiln")), "clip.mp4\n");
}

// Property sets handed to the framework as data are closed through a destructor of the right
// type: a build with clang's function-type check runs two consumers, a project file and a
// query without a complaint.
TEST_F(Cli, CallsThroughFunctionPointersMatchTheirTypes)
{
    const std::string checked = std::string(KV_BINARY_DIR) + "/bin/kiln_function_check";
    if ( !std::filesystem::exists(checked) )
        GTEST_SKIP() << "no clang build of kiln";
    for ( const char* arguments :
          {"colour:red out=2 -consumer avformat:a.mp4 -consumer avformat:b.mp4 -serialise p.kiln",
           "p.kiln -consumer null", "-query consumer=avformat"} )
    {
        Result r = shell("SDL_VIDEODRIVER=dummy " + kiln_test::quote(checked) + " " + arguments +
                         " -silent");
        EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << arguments << "\n" << r.err;
    }
}

} // namespace
