// Renders every frame of a 1920x1080 animation through the program's command line and
// reports the time per frame and the program's peak memory; the peak should not grow with
// the number of frames. BM_CommandLineRenderSideBySide renders the frames of 10,000 moving
// rectangles with `kelvane -r ... --frame all` (start-up, reading and PNG writing included)
// and rlottie's frames of the same file in turn, and reports the ratio of the two.
// BM_RealLottieFileSideBySide/NAME does the same for each Lottie file made by designers that
// setup fetches, every frame written as BMP, at the file's own size: one row per file. Both
// also time a run of one frame (start-up and reading the file) and give the ratio with it
// taken off, and time rlottie as a program of its own writing the same files (rlottie_frames).
// BM_SmallConversionSideBySide times the start-up as users meet it: a small SVG converted by
// the program and by rsvg-convert, one process each, with the program's --version and a
// one-frame PNG render of the same file beside them. BM_PlainRectanglesPeakMemory/N gives the
// peak memory of each window-less conversion of 100,000 plain rectangles.
// BM_SpriteSheetExport/NAME times `kelvane IN -o sheet.png -f spritesheet`, the whole run (PNG
// writing of the sheet included) beside a one-frame render of the same file: 16 frames of the
// 10,000 moving rectangles in 512 x 512 cells, and every frame of dappWallet in cells an
// eighth of its size. BM_TextRenderOnWorkers renders every frame of a document of text
// (`kelvane text.deru -r frames/f.png --frame all`) on every core beside the same run held to
// one core with taskset, and reports the ratio of the two. BM_PngRenderSideBySide/NAME writes
// every frame of each real Lottie file, and of a moving gradient over 1920 x 1080, as PNG
// beside the same run to BMP and rlottie_frames writing PNG at zlib's fastest level: times,
// the files' bytes and our peak memory. BM_NestedMasksSideBySide/NAME renders one frame of a
// small file of deeply nested masks on a large canvas (20 masks each masked by the one before
// on 4000 pixels, 100 masked groups on 3000, 250 on 2000) with `kelvane FILE -r out.png` and
// with rsvg-convert, and reports each one's time and peak memory. BM_ManyPartsSideBySide/NAME/N
// renders one frame of an input of N parts (dark shapes of a luminance mask, masks of a
// Lottie layer, characters of a line of text) beside rsvg-convert or rlottie on the same file.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>

#include <rlottie.h>

#include "cli_fixture.hpp"
#include "editor/core/model/shapes/tests/moving_rects_scene.hpp"

namespace {

using kelvane::gui::test::last_run_processor_seconds;
using kelvane::gui::test::run_measured;
using kelvane::gui::test::Sandbox;

void render_all_frames(benchmark::State& state)
{
    const int frames = int(state.range(0));
    Sandbox box;
    box.write_document("anim.deru", 1920, 1080, float(frames));
    long peak_kib = 0;
    for ( auto _ : state )
    {
        long peak = run_measured(box, {"anim.deru", "-r", "frames/f.png", "--frame", "all"});
        if ( peak < 0 )
            state.SkipWithError("the render failed");
        peak_kib = std::max(peak_kib, peak);
    }
    state.counters["s_per_frame"] =
        benchmark::Counter(double(frames) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = double(peak_kib) / 1024;
}

BENCHMARK(render_all_frames)
    ->Arg(300)
    ->Arg(30)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

/// Seconds rlottie takes to draw every frame of the scene at its own size (no file writing).
double rlottie_frames_seconds(const std::string& scene, const std::string& folder = {})
{
    auto animation = rlottie::Animation::loadFromData(scene, "scene", folder, false);
    if ( !animation )
        return -1;
    std::size_t width = 0, height = 0;
    animation->size(width, height);
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    auto start = std::chrono::steady_clock::now();
    for ( std::size_t frame = 0; frame < animation->totalFrame(); frame++ )
    {
        image.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), width, height,
                                 image.bytesPerLine());
        animation->renderSync(frame, surface, true);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Seconds of a run that renders one frame of input: start-up and reading, with one frame.
double seconds_of_one_frame(const Sandbox& box, const QString& input, const QString& output)
{
    auto start = std::chrono::steady_clock::now();
    run_measured(box, {input, "-r", output});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Seconds of a whole run of rlottie as a program (rlottie_frames, built beside this
/// benchmark): start-up, reading the file, every frame and its file written as ours are.
double rlottie_run_seconds(const Sandbox& box, const QString& input, const QString& extension)
{
    QDir(box.path("peer")).removeRecursively();
    QDir(box.dir.path()).mkpath("peer");
    auto start = std::chrono::steady_clock::now();
    if ( run_measured(box, {input, "peer/f", extension},
                      QStringLiteral(KV_BINARY_DIR "/bench/rlottie_frames")) < 0 )
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Our time and rlottie's, and their ratio with our start-up and reading (a one-frame run)
/// taken off as well, which leaves the frames alone; and our time against rlottie's whole run
/// as a program writing the same files. All summed over the iterations.
/// Processor seconds (user and system, every thread) of our run and of rlottie's run as a
/// program, summed over the iterations. cpu_ratio sets ours against rlottie's frames drawn in
/// this process, on one thread, whose wall time is its processor time.
struct ProcessorTimes
{
    double ours = 0;
    double their_run = 0;
};

void report_processor_times(benchmark::State& state, const ProcessorTimes& cpu, double theirs)
{
    const double runs = double(state.iterations());
    state.counters["ours_cpu_ms"] = cpu.ours / runs * 1000;
    state.counters["rlottie_run_cpu_ms"] = cpu.their_run / runs * 1000;
    state.counters["cpu_ratio"] = cpu.ours / theirs;
    state.counters["cpu_ratio_to_run"] = cpu.ours / cpu.their_run;
}

void report_side_by_side(benchmark::State& state, double ours, double one_frame, double theirs,
                         double their_run)
{
    const double runs = double(state.iterations());
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["one_frame_run_ms"] = one_frame / runs * 1000;
    state.counters["rlottie_ms"] = theirs / runs * 1000;
    state.counters["ratio"] = ours / theirs;
    state.counters["ratio_without_start"] = (ours - one_frame) / theirs;
    state.counters["rlottie_run_ms"] = their_run / runs * 1000;
    state.counters["ratio_to_run"] = ours / their_run;
}

void BM_CommandLineRenderSideBySide(benchmark::State& state)
{
    Sandbox box;
    const std::string scene = kelvane::model::test::moving_rects_lottie();
    std::ofstream(box.dir.filePath("scene.json").toStdString()) << scene;
    double ours = 0, one_frame = 0, theirs = 0, their_run = 0;
    ProcessorTimes cpu;
    for ( auto _ : state )
    {
        auto start = std::chrono::steady_clock::now();
        if ( run_measured(box, {"scene.json", "-r", "frames/f.png", "--frame", "all"}) < 0 )
            state.SkipWithError("the render failed");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu.ours += last_run_processor_seconds();
        one_frame += seconds_of_one_frame(box, "scene.json", "one.png");
        theirs += rlottie_frames_seconds(scene);
        their_run += rlottie_run_seconds(box, "scene.json", "png");
        cpu.their_run += last_run_processor_seconds();
    }
    const double frames =
        double(kelvane::model::test::MovingRectsScene::frame_count) * double(state.iterations());
    state.counters["frames"] = double(kelvane::model::test::MovingRectsScene::frame_count);
    state.counters["ours_ms_per_frame"] = ours / frames * 1000;
    state.counters["rlottie_ms_per_frame"] = theirs / frames * 1000;
    report_side_by_side(state, ours, one_frame, theirs, their_run);
    report_processor_times(state, cpu, theirs);
}

BENCHMARK(BM_CommandLineRenderSideBySide)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// Every frame of a document of text (lines moving, a line along a curve from an animated
/// offset) rendered to PNG on every core and on one core (taskset), in turns; medians of the
/// wall and processor times and the ratio of the wall times.
void BM_TextRenderOnWorkers(benchmark::State& state)
{
    const QStringList one_core = kelvane::gui::test::one_core_arguments();
    if ( one_core.isEmpty() )
    {
        state.SkipWithError("taskset is needed to run the program on one core");
        return;
    }
    Sandbox box;
    box.write_text_document(QStringLiteral("text.deru"), 960, 540, 120);
    const QStringList render{"text.deru", "-r", "frames/f.png", "--frame", "all"};
    std::vector<double> every, one, every_cpu, one_cpu;
    auto timed = [&](const QStringList& arguments, const QString& program) {
        QDir(box.path("frames")).removeRecursively();
        auto start = std::chrono::steady_clock::now();
        if ( run_measured(box, arguments, program) < 0 )
            state.SkipWithError("the render failed");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for ( auto _ : state )
    {
        every.push_back(timed(render, {}));
        every_cpu.push_back(last_run_processor_seconds());
        one.push_back(timed(one_core + render, kelvane::gui::test::taskset_path()));
        one_cpu.push_back(last_run_processor_seconds());
    }
    state.counters["every_core_ms"] = median(every) * 1000;
    state.counters["one_core_ms"] = median(one) * 1000;
    state.counters["every_core_cpu_ms"] = median(every_cpu) * 1000;
    state.counters["one_core_cpu_ms"] = median(one_cpu) * 1000;
    state.counters["ratio"] = median(every) / median(one);
}

BENCHMARK(BM_TextRenderOnWorkers)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

/// One frame of nested masks drawn by the program and by rsvg-convert from the same file, in
/// turns: medians of the wall times, the peak memory of each and the ratio of the times.
void BM_NestedMasksSideBySide(benchmark::State& state, const QByteArray& svg)
{
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if ( rsvg.isEmpty() )
    {
        state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
        return;
    }
    Sandbox box;
    kelvane::gui::test::write_text_file(box.path("masks.svg"), svg);
    std::vector<double> ours, theirs;
    long our_peak = 0, their_peak = 0;
    auto timed = [&](const QStringList& arguments, const QString& program, long& peak) {
        QFile::remove(box.path("out.png"));
        auto start = std::chrono::steady_clock::now();
        const long kib = run_measured(box, arguments, program);
        if ( kib < 0 )
            state.SkipWithError("a render failed");
        peak = std::max(peak, kib);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for ( auto _ : state )
    {
        ours.push_back(timed({"masks.svg", "-r", "out.png"}, {}, our_peak));
        theirs.push_back(timed({"masks.svg", "-o", "out.png"}, rsvg, their_peak));
    }
    state.counters["ours_s"] = median(ours);
    state.counters["rsvg_convert_s"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["ours_peak_MiB"] = double(our_peak) / 1024;
    state.counters["rsvg_convert_peak_MiB"] = double(their_peak) / 1024;
}

const QByteArray masked_group_2000 =
    R"svg(<mask id="m"><rect width="2000" height="2000" fill="white"/></mask>)svg";
const QByteArray masked_group_3000 =
    R"svg(<mask id="m"><rect width="3000" height="3000" fill="white"/></mask>)svg";

BENCHMARK_CAPTURE(BM_NestedMasksSideBySide, masks_20_on_4000,
                  kelvane::gui::test::nested_masks(20, 4000))
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_NestedMasksSideBySide, groups_100_on_3000,
                  kelvane::gui::test::nested_groups(100, 3000, R"svg(<g mask="url(#m)">)svg",
                                                    masked_group_3000))
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_NestedMasksSideBySide, groups_250_on_2000,
                  kelvane::gui::test::nested_groups(250, 2000, R"svg(<g mask="url(#m)">)svg",
                                                    masked_group_2000))
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

/// A window-less conversion of a small SVG to a new Lottie file beside rsvg-convert's PNG of
/// the same file, one process each, taken in turn; medians and their ratio.
void BM_SmallConversionSideBySide(benchmark::State& state)
{
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if ( rsvg.isEmpty() )
    {
        state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
        return;
    }
    Sandbox box;
    QFile svg(box.path("small.svg"));
    svg.open(QIODevice::WriteOnly);
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
              "<rect x=\"10\" y=\"10\" width=\"50\" height=\"40\" fill=\"#f00\"/>"
              "<circle cx=\"60\" cy=\"60\" r=\"30\" fill=\"blue\" stroke=\"black\" "
              "stroke-width=\"3\"/></svg>\n");
    svg.close();
    std::vector<double> ours, theirs;
    auto timed = [&](const QStringList& arguments, const QString& program, const QString& output) {
        if ( !output.isEmpty() )
            QFile::remove(box.path(output));
        auto start = std::chrono::steady_clock::now();
        if ( run_measured(box, arguments, program) < 0 )
            state.SkipWithError("a conversion failed");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The version and a one-frame render of the same file, in the same turns: the start-up
    // alone, and the image path.
    std::vector<double> version, frame;
    for ( auto _ : state )
    {
        ours.push_back(timed({"small.svg", "-o", "out.json"}, {}, "out.json"));
        theirs.push_back(timed({"small.svg", "-o", "out.png"}, rsvg, "out.png"));
        version.push_back(timed({"--version"}, {}, {}));
        frame.push_back(timed({"small.svg", "-r", "frame.png"}, {}, "frame.png"));
    }
    state.counters["ours_ms"] = median(ours) * 1000;
    state.counters["rsvg_convert_ms"] = median(theirs) * 1000;
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["version_ms"] = median(version) * 1000;
    state.counters["one_frame_png_ms"] = median(frame) * 1000;
}

BENCHMARK(BM_SmallConversionSideBySide)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21)
    ->UseRealTime();

void real_lottie_file_side_by_side(benchmark::State& state, const QString& path)
{
    Sandbox box;
    QFile::copy(path, box.path("in.json"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const std::string scene = file.readAll().toStdString();
    double ours = 0, one_frame = 0, theirs = 0, their_run = 0;
    ProcessorTimes cpu;
    for ( auto _ : state )
    {
        QDir(box.path("frames")).removeRecursively();
        auto start = std::chrono::steady_clock::now();
        if ( run_measured(box, {"in.json", "-r", "frames/f.bmp", "--frame", "all"}) < 0 )
            state.SkipWithError("the render failed");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu.ours += last_run_processor_seconds();
        one_frame += seconds_of_one_frame(box, "in.json", "one.bmp");
        theirs += rlottie_frames_seconds(scene, QFileInfo(path).absolutePath().toStdString() + "/");
        their_run += rlottie_run_seconds(box, "in.json", "bmp");
        cpu.their_run += last_run_processor_seconds();
    }
    state.counters["frames"] = double(QDir(box.path("frames")).entryList(QDir::Files).size());
    report_side_by_side(state, ours, one_frame, theirs, their_run);
    report_processor_times(state, cpu, theirs);
}

/// Peak memory of window-less conversions of 100,000 plain rectangles, from each format users
/// bring such a document in to each they write: one row per conversion, in MiB.
void BM_PlainRectanglesPeakMemory(benchmark::State& state)
{
    struct Conversion
    {
        const char* input;
        const char* output;
        /// The option that names the output: an export, or a render of the first frame.
        const char* option = "-o";
        /// Refused once converted, as too large for its format: the peak is that of the attempt.
        bool refused = false;
    };
    // A sticker must be 512 x 512: its input is the same rectangles on a page of that size.
    static const Conversion conversions[] = {
        {"rects.deru", "out.deru"}, {"rects.svg", "out.deru"},
        {"rects.svg", "out.json"},  {"rects.json", "out.deru"},
        {"rects.deru", "out.json"}, {"rects.json", "out.svg"},
        {"rects.deru", "out.svg"},  {"rects.svg", "out.svg"},
        {"rects.svg", "out.svgz"},  {"rects512.svg", "out.tgs", "-o", true},
        {"rects.deru", "out.riv"},  {"rects.deru", "out.png", "-r"},
        {"rects.deru", "out.xml"},  {"rects.deru", "out.svg", "-r"},
    };
    const Conversion& conversion = conversions[state.range(0)];
    state.SetLabel(std::string(conversion.input) + " " + conversion.option + " " +
                   conversion.output + (conversion.refused ? " (refused)" : ""));
    Sandbox box;
    kelvane::gui::test::write_plain_rectangles_svg(box.path("rects.svg"), 100000);
    kelvane::gui::test::write_plain_rectangles_svg(box.path("rects512.svg"), 100000, 512);
    const QString input = QString::fromLatin1(conversion.input);
    if ( (input.endsWith(".deru") && run_measured(box, {"rects.svg", "-o", "rects.deru"}) < 0) ||
         (input.endsWith(".json") && run_measured(box, {"rects.svg", "-o", "rects.json"}) < 0) )
    {
        state.SkipWithError("the inputs could not be made");
        return;
    }
    long peak_kib = 0;
    for ( auto _ : state )
    {
        QFile::remove(box.path(conversion.output));
        const long peak =
            run_measured(box, {conversion.input, conversion.option, conversion.output}, {}, false,
                         conversion.refused);
        if ( peak < 0 )
            state.SkipWithError("the conversion failed");
        peak_kib = std::max(peak_kib, peak);
    }
    state.counters["peak_MiB"] = double(peak_kib) / 1024;
}

BENCHMARK(BM_PlainRectanglesPeakMemory)
    ->DenseRange(0, 13)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void sprite_sheet_export(benchmark::State& state, const QByteArray& input)
{
    Sandbox box;
    if ( !kelvane::gui::test::write_text_file(box.path("in.json"), input) )
    {
        state.SkipWithError("the input could not be written");
        return;
    }
    double ours = 0, one_frame = 0;
    for ( auto _ : state )
    {
        QFile::remove(box.path("sheet.png"));
        auto start = std::chrono::steady_clock::now();
        if ( run_measured(box, {"in.json", "-o", "sheet.png", "-f", "spritesheet"}) < 0 )
            state.SkipWithError("the export failed");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        one_frame += seconds_of_one_frame(box, "in.json", "one.png");
    }
    const double runs = double(state.iterations());
    const QSize sheet = QImageReader(box.path("sheet.png")).size();
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["one_frame_run_ms"] = one_frame / runs * 1000;
    state.counters["sheet_width"] = sheet.width();
    state.counters["sheet_height"] = sheet.height();
}

void register_sprite_sheet_exports()
{
    std::vector<std::pair<std::string, QByteArray>> inputs{
        {"rects", QByteArray::fromStdString(kelvane::model::test::moving_rects_lottie(16))}};
    QFile wallet(QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real/dappWallet.json"));
    if ( wallet.open(QIODevice::ReadOnly) )
        inputs.emplace_back("dappWallet", kelvane::gui::test::in_small_cells(wallet.readAll(), 8));
    for ( const auto& [name, input] : inputs )
        benchmark::RegisterBenchmark(
            ("BM_SpriteSheetExport/" + name).c_str(),
            [input](benchmark::State& state) { sprite_sheet_export(state, input); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseRealTime();
}

/// The bytes of the files in folder.
qint64 folder_bytes(const QString& folder)
{
    qint64 bytes = 0;
    for ( const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files) )
        bytes += file.size();
    return bytes;
}

/// 120 frames at 1920 x 1080 of a radial gradient over the whole frame, its centre and edge
/// moving, under a circle crossing it: frames no run of bytes deflates well.
QByteArray moving_gradient_lottie()
{
    auto still = [](const char* value) { return QByteArray(R"({"a":0,"k":)") + value + "}"; };
    auto moving = [](const char* from, const char* to) {
        return QByteArray(R"({"a":1,"k":[{"t":0,"s":)") + from +
               R"(,"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]}},{"t":120,"s":)" + to +
               "}]}";
    };
    const QByteArray placement = R"("p":)" + still("[0,0]") + R"(,"a":)" + still("[0,0]") +
                                 R"(,"s":)" + still("[100,100]") + R"(,"r":)" + still("0") +
                                 R"(,"o":)" + still("100");
    const QByteArray transform = R"({"ty":"tr",)" + placement + "}";
    const QByteArray circle = R"({"ty":"el","p":)" + moving("[300,300]", "[1600,800]") +
                              R"(,"s":)" + still("[400,400]") + R"(},{"ty":"fl","c":)" +
                              still("[0.2,0.6,0.9,1]") + R"(,"o":)" + still("80") + R"(,"r":1},)" +
                              transform;
    const QByteArray gradient =
        R"({"ty":"rc","p":)" + still("[960,540]") + R"(,"s":)" + still("[1920,1080]") + R"(,"r":)" +
        still("0") + R"(},{"ty":"gf","o":)" + still("100") + R"(,"r":1,"t":2,"s":)" +
        moving("[960,540]", "[700,400]") + R"(,"e":)" + moving("[1900,1000]", "[1500,900]") +
        R"(,"h":)" + still("0") + R"(,"a":)" + still("0") + R"(,"g":{"p":3,"k":)" +
        still("[0,1,1,1,0.5,0.9,0.4,0.1,1,0.05,0.15,0.45]") + "}}," + transform;
    auto layer = [&](int index, const QByteArray& items) {
        return R"({"ty":4,"ind":)" + QByteArray::number(index) +
               R"(,"ip":0,"op":120,"st":0,"ks":{)" + placement +
               R"(},"shapes":[{"ty":"gr","it":[)" + items + "]}]}";
    };
    return R"({"v":"5.7.0","fr":30,"ip":0,"op":120,"w":1920,"h":1080,"layers":[)" +
           layer(1, circle) + "," + layer(2, gradient) + "]}";
}

/// Every frame of in.json in the sandbox as PNG, beside the same run to BMP and rlottie's run
/// writing PNG at zlib's fastest level, in turns: median wall times, ours on the processor,
/// the PNG files' bytes and our peak memory.
void png_render_side_by_side(benchmark::State& state, Sandbox& box)
{
    std::vector<double> png, bmp, theirs, png_cpu;
    qint64 png_bytes = 0, their_bytes = 0;
    long peak_kib = 0;
    auto timed = [&](const QStringList& arguments, const QString& program, const char* folder) {
        QDir(box.path(folder)).removeRecursively();
        QDir(box.dir.path()).mkpath(folder);
        auto start = std::chrono::steady_clock::now();
        const long peak = run_measured(box, arguments, program);
        if ( peak < 0 )
            state.SkipWithError("a render failed");
        if ( program.isEmpty() )
            peak_kib = std::max(peak_kib, peak);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for ( auto _ : state )
    {
        png.push_back(timed({"in.json", "-r", "frames/f.png", "--frame", "all"}, {}, "frames"));
        png_cpu.push_back(last_run_processor_seconds());
        png_bytes = folder_bytes(box.path("frames"));
        bmp.push_back(timed({"in.json", "-r", "frames/f.bmp", "--frame", "all"}, {}, "frames"));
        theirs.push_back(timed({"in.json", "peer/f", "png", "1"},
                               QStringLiteral(KV_BINARY_DIR "/bench/rlottie_frames"), "peer"));
        their_bytes = folder_bytes(box.path("peer"));
    }
    state.counters["png_ms"] = median(png) * 1000;
    state.counters["png_cpu_ms"] = median(png_cpu) * 1000;
    state.counters["bmp_ms"] = median(bmp) * 1000;
    state.counters["rlottie_png1_ms"] = median(theirs) * 1000;
    state.counters["ratio"] = median(png) / median(theirs);
    state.counters["png_MB"] = double(png_bytes) / 1e6;
    state.counters["rlottie_png1_MB"] = double(their_bytes) / 1e6;
    state.counters["peak_MiB"] = double(peak_kib) / 1024;
}

void register_png_render(const std::string& name, const QByteArray& lottie)
{
    benchmark::RegisterBenchmark(
        ("BM_PngRenderSideBySide/" + name).c_str(),
        [lottie](benchmark::State& state) {
            Sandbox box;
            if ( !kelvane::gui::test::write_text_file(box.path("in.json"), lottie) )
                state.SkipWithError("the input could not be written");
            png_render_side_by_side(state, box);
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
}

/// A one-frame render of an input of many parts, `kelvane IN -r out.png`, beside the peer's
/// run on the same file (rsvg-convert for SVG, rlottie_frames for Lottie), taken in turns:
/// medians of the wall and processor times, and the ratio of the wall times.
void many_parts_side_by_side(benchmark::State& state, const QString& file, const QByteArray& input)
{
    Sandbox box;
    if ( !kelvane::gui::test::write_text_file(box.path(file), input) )
    {
        state.SkipWithError("the input could not be written");
        return;
    }
    const bool lottie = file.endsWith(".json");
    const QString peer = lottie ? QStringLiteral(KV_BINARY_DIR "/bench/rlottie_frames")
                                : QStandardPaths::findExecutable("rsvg-convert");
    if ( peer.isEmpty() )
    {
        state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
        return;
    }
    const QStringList peer_arguments =
        lottie ? QStringList{file, "peer", "png"} : QStringList{"-o", "peer.png", file};
    std::vector<double> ours, theirs, ours_cpu, theirs_cpu;
    auto timed = [&](const QStringList& arguments, const QString& program) {
        auto start = std::chrono::steady_clock::now();
        if ( run_measured(box, arguments, program) < 0 )
            state.SkipWithError("a render failed");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for ( auto _ : state )
    {
        ours.push_back(timed({file, "-r", "ours.png"}, {}));
        ours_cpu.push_back(last_run_processor_seconds());
        theirs.push_back(timed(peer_arguments, peer));
        theirs_cpu.push_back(last_run_processor_seconds());
    }
    state.counters["ours_ms"] = median(ours) * 1000;
    state.counters["peer_ms"] = median(theirs) * 1000;
    state.counters["ours_cpu_ms"] = median(ours_cpu) * 1000;
    state.counters["peer_cpu_ms"] = median(theirs_cpu) * 1000;
    state.counters["ratio"] = median(ours) / median(theirs);
}

/// Inputs whose work once grew with the square of their parts, each at two sizes so that the
/// rows show how it grows now: a luminance mask of dark shapes, one of greys over each other,
/// a Lottie layer of masks that take away or intersect, a long line of text.
void register_many_parts()
{
    using kelvane::gui::test::long_text_svg;
    using kelvane::gui::test::luminance_mask_svg;
    using kelvane::gui::test::masked_lottie;
    using kelvane::gui::test::overlapping_greys_svg;
    const std::vector<std::tuple<std::string, QString, QByteArray>> inputs{
        {"luminance_mask_shapes/1000", "mask.svg", luminance_mask_svg(1000)},
        {"luminance_mask_shapes/2000", "mask.svg", luminance_mask_svg(2000)},
        {"overlapping_greys/1000", "greys.svg", overlapping_greys_svg(1000)},
        {"overlapping_greys/2000", "greys.svg", overlapping_greys_svg(2000)},
        {"subtracted_masks/2500", "masks.json", masked_lottie(2500, 's')},
        {"subtracted_masks/5000", "masks.json", masked_lottie(5000, 's')},
        {"intersected_masks/2500", "masks.json", masked_lottie(2500, 'i')},
        {"intersected_masks/5000", "masks.json", masked_lottie(5000, 'i')},
        {"intersected_notched_masks/2500", "masks.json", masked_lottie(2500, 'i', true)},
        {"intersected_notched_masks/5000", "masks.json", masked_lottie(5000, 'i', true)},
        {"text_characters/10000", "text.svg", long_text_svg(10000)},
        {"text_characters/20000", "text.svg", long_text_svg(20000)},
        {"text_characters/200000", "text.svg", long_text_svg(200000)},
    };
    for ( const auto& [name, file, input] : inputs )
        benchmark::RegisterBenchmark(
            ("BM_ManyPartsSideBySide/" + name).c_str(),
            [file, input](benchmark::State& state) { many_parts_side_by_side(state, file, input); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
}

/// One benchmark per file fetched by setup, so that the output is the table of files.
void register_real_lottie_files()
{
    QDir folder(QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real"));
    for ( const QFileInfo& info : folder.entryInfoList({"*.json"}, QDir::Files, QDir::Name) )
    {
        if ( info.fileName() == "package.json" )
            continue;
        const QString path = info.absoluteFilePath();
        benchmark::RegisterBenchmark(
            ("BM_RealLottieFileSideBySide/" + info.completeBaseName()).toStdString().c_str(),
            [path](benchmark::State& state) { real_lottie_file_side_by_side(state, path); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        QFile file(path);
        if ( file.open(QIODevice::ReadOnly) )
            register_png_render(info.completeBaseName().toStdString(), file.readAll());
    }
    register_png_render("movingGradient", moving_gradient_lottie());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    register_real_lottie_files();
    register_sprite_sheet_exports();
    register_many_parts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
