// Frames the program paints on every core, for a render of every frame and for the exports
// that paint many frames, of a real Lottie file and of a document of text, are the frames it
// paints on one core or one frame at a time.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "cli_fixture.hpp"

namespace {

using namespace kelvane::gui::test;

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A real Lottie file with a matte and precompositions, drawn small: a pre-composition scales
/// its layers down into 120 x 120 pixels over its 90 frames.
QString write_small_matte_file(const Sandbox& box)
{
    const QByteArray lottie = read_file(QStringLiteral(KV_LOTTIE_REAL_DIR "/earnComplete.json"));
    const QString path = box.path(QStringLiteral("small.json"));
    if ( lottie.isEmpty() || !write_text_file(path, in_small_cells(lottie, 4)) )
        return {};
    return path;
}

/// The files of a folder by name, with their bytes.
std::map<QString, QByteArray> folder_files(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for ( const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name) )
        files[name] = read_file(QDir(folder).filePath(name));
    return files;
}

/// Renders every frame of input and each frame alone: the frames of both runs are the same.
void expect_every_frame_as_alone(const Sandbox& box, const QString& input, std::size_t count)
{
    const RunResult all = box.run({input, "-r", box.path("all/f.png"), "--frame", "all"});
    ASSERT_EQ(all.exit_code, 0) << all.err.toStdString();
    const auto frames = folder_files(box.path("all"));
    ASSERT_EQ(frames.size(), count);

    std::vector<Sandbox::Command> alone;
    for ( const auto& [name, bytes] : frames )
    {
        const QString number = name.mid(1, name.size() - 5);
        alone.push_back({{}, {input, "-r", box.path("alone/" + name), "--frame", number}});
    }
    for ( const RunResult& run : box.run_all(alone) )
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    for ( const auto& [name, bytes] : frames )
        EXPECT_TRUE(read_file(box.path("alone/" + name)) == bytes) << name.toStdString();
}

TEST(FramesOnWorkers, EveryFrameOfARenderIsTheFrameRenderedAlone)
{
    Sandbox box;
    const QString input = write_small_matte_file(box);
    ASSERT_FALSE(input.isEmpty()) << "the real Lottie files are fetched by tools/setup";
    expect_every_frame_as_alone(box, input, 90);
}

/// A 120 x 120 Lottie animation of 12 frames: a small square throughout, quick to draw, and
/// from frame 6 on a turning stack of a hundred ellipses filled with a gradient, slow to draw.
QByteArray quick_then_slow_lottie()
{
    const QByteArray still = R"("o":{"a":0,"k":100},"p":{"a":0,"k":[0,0,0]},)"
                             R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]})";
    return R"({"v":"5.5.7","fr":30,"ip":0,"op":12,"w":120,"h":120,"layers":[)"
           R"({"ty":4,"ind":1,"ip":6,"op":12,"st":0,"ks":{)" +
           still +
           R"(,"r":{"a":1,"k":[{"t":6,"s":[0],"o":{"x":[0.5],"y":[0.5]},)"
           R"("i":{"x":[0.5],"y":[0.5]}},{"t":12,"s":[90]}]}},"shapes":[)"
           R"({"ty":"gr","it":[{"ty":"el","p":{"a":0,"k":[60,60]},"s":{"a":0,"k":[110,80]}},)"
           R"({"ty":"gf","o":{"a":0,"k":60},"r":1,"s":{"a":0,"k":[60,60]},)"
           R"("e":{"a":0,"k":[115,60]},"t":2,"g":{"p":2,"k":{"a":0,"k":[0,1,0,0,1,0,0,1]}}},)"
           R"({"ty":"tr",)" +
           still +
           R"(,"r":{"a":0,"k":0}}]},)"
           R"({"ty":"rp","c":{"a":0,"k":100},"o":{"a":0,"k":0},"m":2,"tr":{"ty":"tr",)"
           R"("p":{"a":0,"k":[0.5,0.5]},"a":{"a":0,"k":[60,60]},"s":{"a":0,"k":[100,100]},)"
           R"("r":{"a":0,"k":2},"so":{"a":0,"k":100},"eo":{"a":0,"k":100}}}]},)"
           R"({"ty":4,"ind":2,"ip":0,"op":12,"st":0,"ks":{)" +
           still +
           R"(,"r":{"a":0,"k":0}},"shapes":[{"ty":"rc","p":{"a":0,"k":[10,10]},)"
           R"("s":{"a":0,"k":[8,8]},"r":{"a":0,"k":0}},)"
           R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}}]}]})";
}

TEST(FramesOnWorkers, FramesTurningSlowPartwayAreTheFramesRenderedAlone)
{
    // The quick first frames are written in turn, the slow ones on the workers.
    Sandbox box;
    const QString input = box.path(QStringLiteral("quick_then_slow.json"));
    ASSERT_TRUE(write_text_file(input, quick_then_slow_lottie()));
    expect_every_frame_as_alone(box, input, 12);
}

struct Export
{
    const char* name;
    /// Where the output goes: a folder for a render of every frame.
    const char* output;
    QStringList arguments;
};

/// A document an export reads, written in the sandbox: its path, empty when it could not be.
struct Input
{
    const char* name;
    QString (*write)(const Sandbox& box);
};

void PrintTo(const Export& row, std::ostream* out)
{
    *out << row.name;
}

void PrintTo(const Input& document, std::ostream* out)
{
    *out << document.name;
}

QString write_moving_text(const Sandbox& box)
{
    box.write_text_document(QStringLiteral("text.deru"), 160, 120, 40);
    return box.path(QStringLiteral("text.deru"));
}

class FramesOnWorkersExport : public ::testing::TestWithParam<std::tuple<Export, Input>>
{};

TEST_P(FramesOnWorkersExport, GivesWhatOneCoreGives)
{
    const auto& [row, document] = GetParam();
    const QStringList one_core = one_core_arguments();
    if ( one_core.isEmpty() )
        GTEST_SKIP() << "taskset is needed to run the program on one core";
    Sandbox box;
    const QString input = document.write(box);
    ASSERT_TRUE(QFileInfo::exists(input))
        << "could not write the document " << document.name << " (the real Lottie files are "
        << "fetched by tools/setup)";

    ASSERT_TRUE(QDir().mkpath(box.path("every")) && QDir().mkpath(box.path("one")));
    auto arguments = [&](const QString& folder) {
        return QStringList{input} << row.arguments << box.path(folder + "/" + row.output);
    };
    const std::vector<RunResult> runs = box.run_all({
        {{}, arguments("every")},
        {QStringLiteral("taskset"), one_core + arguments("one")},
    });
    for ( const RunResult& run : runs )
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const auto every = folder_files(box.path("every"));
    const auto one = folder_files(box.path("one"));
    ASSERT_FALSE(every.empty());
    ASSERT_EQ(every.size(), one.size());
    for ( const auto& [name, bytes] : every )
    {
        ASSERT_TRUE(one.count(name)) << name.toStdString();
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_TRUE(one.at(name) == bytes) << name.toStdString();
    }
}

// The encoders these take are the same on any number of threads; most video encoders'
// output depends on how many threads they have themselves.
INSTANTIATE_TEST_SUITE_P(
    Exports, FramesOnWorkersExport,
    ::testing::Combine(
        ::testing::Values(Export{"RenderEveryFrame", "f.png", {"--frame", "all", "-r"}},
                          Export{"SpriteSheet", "sheet.png", {"-f", "spritesheet", "-o"}},
                          Export{"Apng", "clip.apng", {"-f", "video", "-o"}},
                          Export{"Video", "clip.avi", {"-f", "video", "-o"}}),
        ::testing::Values(Input{"Matte", write_small_matte_file},
                          Input{"Text", write_moving_text})),
    [](const ::testing::TestParamInfo<std::tuple<Export, Input>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

} // namespace
