// The player's command line: usage, version, queries, project text, status lines.
#include "kiln_run.h"

using kiln_test::Folder;
using kiln_test::Result;

namespace {

class Cli : public Folder {
protected:
    // Parses YAML documents with an outside reader and prints them back as JSON.
    std::string yaml_as_json(const std::string &text)
    {
        std::ofstream(path("answer.yaml")) << text;
        Result r = shell("/usr/bin/python3 -c 'import json,sys,yaml; "
                         "print(json.dumps(list(yaml.safe_load_all(open(sys.argv[1]))), sort_keys=True))' answer.yaml");
        EXPECT_EQ(r.status, 0) << r.err << text;
        return r.out;
    }
};

TEST_F(Cli, UsageVersionAndSdl1Words)
{
    Result r = kiln("");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Usage: kiln [options] [producer [name=value]* ]+\nOptions:\n", 0), 0u);
    EXPECT_NE(r.out.find("  -attach filter[:arg] [name=value]*       Attach a filter to the output\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n            \"error\" | \"warning\" | \"info\" | \"verbose\" | \"debug\" | \"timings\"\n"),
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
    EXPECT_EQ(r.err, "Error: This program was linked against SDL2, which is incompatible with\nSDL1 consumers. Aborting.\n");
}

TEST_F(Cli, LogLevels)
{
    struct Case {
        std::string options;
        bool framework_error_shown;
    } cases[] = {
        {"", true}, {"-loglevel quiet", false}, {"-quiet", false}, {"-loglevel error", true},
        {"-loglevel panic", false}, {"-loglevel quiet -loglevel 32", false}, {"-loglevel fatal", false},
    };
    for (auto &c : cases) {
        Result r = kiln(c.options + " missing.mp4 -consumer null");
        EXPECT_EQ(r.status, 1) << c.options;
        EXPECT_EQ(r.err.find("vorn: ") != std::string::npos, c.framework_error_shown) << c.options << "\n" << r.err;
    }
    // The media libraries' own messages show from the verbose level on.
    EXPECT_EQ(kiln("colour:red out=2 -consumer avformat:x.mkv -silent").err, "");
    EXPECT_NE(kiln("colour:red out=2 -consumer avformat:x.mkv -silent -verbose").err, "");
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
    for (const char *part : {"{\"consumers\": [\"sdl2\", \"avformat\", null, \"multi\"]}",
                             "{\"filters\": [\"volume\", \"brightness\", \"crop\"]}", "{\"links\": [\"speed\"]}",
                             "{\"transitions\": [\"luma\", \"mix\"]}"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    EXPECT_NE(all.find("# -query <type>=<identifier>\n"), std::string::npos);
    // Hidden services stay out of the lists.
    EXPECT_EQ(all.find("qtcrop"), std::string::npos);
    EXPECT_EQ(kiln("-query filters").out, kiln("-query filter").out);

    EXPECT_NE(yaml_as_json(kiln("-query filter=volume").out).find("\"identifier\": \"volume\""), std::string::npos);
    EXPECT_EQ(kiln("-query filter=nosuch").out, "# No metadata for filter \"nosuch\"\n");
    std::string profile = yaml_as_json(kiln("-query profile=hd_720p_25").out);
    EXPECT_NE(profile.find("\"width\": 1280"), std::string::npos) << profile;
    EXPECT_NE(profile.find("\"frame_rate_num\": 25"), std::string::npos) << profile;
    EXPECT_EQ(kiln("-query profile=nosuch").out, "# No metadata for profile \"nosuch\"\n");
    EXPECT_NE(yaml_as_json(kiln("-query profiles").out).find("\"dv_pal\""), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query presets").out).find("consumer/avformat/mp4"), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query preset=consumer/avformat/mp4").out).find("\"f\": \"mp4\""), std::string::npos);
    std::string formats = yaml_as_json(kiln("-query formatsX").out);
    EXPECT_NE(formats.find("\"mp4\""), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query audio_codecs").out).find("\"aac\""), std::string::npos);
    EXPECT_NE(yaml_as_json(kiln("-query vcodec").out).find("\"mpeg4\""), std::string::npos);
    for (const char *word : {"-query", "-query filter", "-query formats"})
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
    r = kiln("colour:red out=9 colour:blue out=19 -blank 4 colour:red out=100000 -consumer null real_time=1 -getc",
             path("keys"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\n0: 0\n1: 10\n2: 30\n3: 34\n"), std::string::npos) << r.err;
}

// Property sets handed to the framework as data are closed through a destructor of the right
// type: a build with clang's function-type check runs two consumers, a project file and a
// query without a complaint.
TEST_F(Cli, CallsThroughFunctionPointersMatchTheirTypes)
{
    const std::string checked = std::string(KV_BINARY_DIR) + "/bin/kiln_function_check";
    if (!std::filesystem::exists(checked))
        GTEST_SKIP() << "no clang build of kiln";
    for (const char *arguments :
         {"colour:red out=2 -consumer avformat:a.mp4 -consumer avformat:b.mp4 -serialise p.kiln",
          "p.kiln -consumer null", "-query consumer=avformat"}) {
        Result r = shell("SDL_VIDEODRIVER=dummy " + kiln_test::quote(checked) + " " + arguments + " -silent");
        EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << arguments << "\n" << r.err;
    }
}

} // namespace
