// Numbers and shapes from a file beyond what a device can draw: small hostile files through the
// real program, which draws them without the part beyond reach and says so, or refuses them
// with a message, never crashing and writing nothing but its output.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include "cli_fixture.hpp"

namespace kelvane::gui::test {

namespace {

/// A closed path of count points at the corners of a square 1e30 wide.
QByteArray far_outline(int count)
{
    QByteArrayList points, tangents;
    for ( int i = 0; i < count; i++ )
    {
        points += QByteArray("[") + (i % 2 ? "1e30" : "0") + "," + (i / 2 % 2 ? "1e30" : "0") + "]";
        tangents += "[0,0]";
    }
    const QByteArray still = tangents.join(',');
    return R"({"v":[)" + points.join(',') + R"(],"i":[)" + still + R"(],"o":[)" + still +
           R"(],"c":true})";
}

QByteArray lottie_layers(const QByteArray& layers, const QByteArray& extra = {})
{
    return R"({"w":200,"h":200,"fr":30,"ip":0,"op":10,)" + extra + R"("layers":[)" + layers + "]}";
}

QByteArray filled(const QByteArray& shapes)
{
    return R"({"ty":4,"ip":0,"op":10,"shapes":[{"ty":"gr","it":[)" + shapes +
           R"(,{"ty":"fl","c":{"k":[1,0,0,1]}},{"ty":"st","c":{"k":[0,0,1,1]},"w":{"k":2}}]}]})";
}

const QByteArray star =
    R"({"ty":"sr","sy":4294967295,"pt":{"k":5},"p":{"k":[100,100]},"r":{"k":0},)"
    R"("or":{"k":50},"os":{"k":0},"ir":{"k":20},"is":{"k":0}})";

struct Hostile
{
    const char* name;
    QByteArray contents;
    /// What standard error says, once each, of the parts left out.
    QStringList warnings;
    /// The colour of every pixel, where the drawing is known.
    QColor everywhere = {};
};

/// A 200 x 200 drawing of a red square as large under one far-reaching clip or mask.
QByteArray far_clipped(const QByteArray& definition, const QByteArray& use)
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)svg" +
           definition + R"svg(<rect width="200" height="200" fill="red" )svg" + use + "/></svg>";
}

/// A Lottie animation of frames frames on a canvas of side pixels, a small red square on it.
QByteArray large_canvas(int side, int frames)
{
    const QByteArray w = QByteArray::number(side), op = QByteArray::number(frames);
    return R"({"w":)" + w + R"(,"h":)" + w + R"(,"fr":30,"ip":0,"op":)" + op +
           R"(,"layers":[{"ty":4,"ip":0,"op":)" + op +
           R"(,"shapes":[{"ty":"rc","s":{"k":[100,100]},"p":{"k":[50,50]},"r":{"k":0}},)"
           R"({"ty":"fl","c":{"k":[1,0,0,1]}}]}]})";
}

struct Budgeted
{
    const char* name;
    QByteArray contents;
    /// The render's arguments after the file.
    QStringList render;
    /// The cores the run may use, and the address space it may take.
    int cores;
    qint64 address_space;
    int exit_code;
    /// What standard error says, once, of what was drawn otherwise or why nothing was.
    QString message;
    /// The files the run writes beside its input.
    QStringList written;
    /// The colour of every pixel of out.png, where the drawing is known.
    QColor everywhere = {};
};

constexpr qint64 mebibyte = 1 << 20;

const QString mask_outline =
    QStringLiteral("A mask needs more memory than a frame may take: it clips by its outline");
} // namespace

TEST(HostileGeometry, IsDrawnWithoutWhatLiesBeyondReach)
{
    const std::vector<Hostile> files = {
        {"trim_empty.json",
         R"({"layers":[{"ty":4,"op":10,"shapes":[{"ty":"gr","it":[{"ty":"sh"},{"ty":"st"},)"
         R"({"ty":"tm","s":{"a":0,"k":50}}]}]}]})",
         {}},
        {"modifiers_empty.json",
         lottie_layers(
             filled(R"({"ty":"sh","ks":{"k":{"v":[],"i":[],"o":[],"c":true}}},)"
                    R"({"ty":"sh","ks":{"k":{"v":[[1,1]],"i":[[0,0]],"o":[[0,0]],"c":false}}},)"
                    R"({"ty":"tm","e":{"k":50}},{"ty":"op","a":{"k":5}},{"ty":"rd","r":{"k":5}},)"
                    R"({"ty":"zz","s":{"k":5},"r":{"k":3}},{"ty":"pb","a":{"k":50}},)"
                    R"({"ty":"rp","c":{"k":3}})")),
         {}},
        {"gradient_radius.svg",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><radialGradient id="g" r="1e300">)svg"
         R"svg(<stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></radialGradient>)svg"
         R"svg(<rect width="100" height="100" fill="url(#g)"/></svg>)svg",
         {"A gradient lies beyond the reach of the device"}},
        {"infinite_viewbox.svg",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="inf 0 200 200">)svg"
         R"svg(<mask id="m"><rect width="200" height="200" fill="white"/></mask>)svg"
         R"svg(<rect width="100" height="100" fill="green" mask="url(#m)"/></svg>)svg",
         {"View box inf 0 200 200 is out of range"}},
        {"far_clip.svg",
         far_clipped(
             R"svg(<clipPath id="c"><rect x="-1e29" y="-1e29" width="1e30" height="1e30"/></clipPath>)svg",
             R"svg(clip-path="url(#c)")svg"),
         {},
         Qt::red},
        {"far_mask.svg",
         far_clipped(
             R"svg(<mask id="m"><rect x="-1e29" y="-1e29" width="1e30" height="1e30" fill="white"/></mask>)svg",
             R"svg(mask="url(#m)")svg"),
         {},
         Qt::red},
        {"faded_precomp.json",
         R"({"assets":[{"id":"c","layers":[{"ty":4},{"ty":4}]}],"layers":[{"ty":0,"refId":"c",)"
         R"("ks":{"o":{"k":10},"a":{"k":[540,0]},"s":{"k":[65536,1e308]}},"w":1920}]})",
         {"A transform lies beyond the reach of the device"}},
        {"inverted_far_mask.json",
         lottie_layers(
             R"({"ty":4,"ip":0,"op":10,"hasMask":true,"masksProperties":[{"mode":"a","inv":true,)"
             R"("pt":{"k":)" +
             far_outline(200000) +
             R"(},"o":{"k":100},"x":{"k":1e9}}],)"
             R"("shapes":[{"ty":"rc","s":{"k":[100,100]},"p":{"k":[50,50]},"r":{"k":0}},)"
             R"({"ty":"fl","c":{"k":[0,1,0,1]}}]})"),
         {"A mask lies beyond the reach of the device"}},
        {"enumerations.json",
         lottie_layers(filled(R"({"ty":"rc","s":{"k":[100,100]},"p":{"k":[50,50]},"r":{"k":0}},)"
                              R"({"ty":"tm","e":{"k":50},"m":1000},)" +
                              star)),
         {"Invalid value for multiple", "Invalid value for type"}},
    };
    Sandbox box;
    std::vector<Sandbox::Command> commands;
    for ( const Hostile& file : files )
    {
        const QString folder = box.path(file.name);
        QDir().mkpath(folder);
        ASSERT_TRUE(write_text_file(folder + "/" + file.name, file.contents));
        // Each run on its own clock: a hang ends there and fails, as a crash does.
        commands.push_back({"timeout",
                            {"60", program_path(), QString(file.name) + "/" + file.name, "-r",
                             QString(file.name) + "/out.png"}});
    }
    const std::vector<RunResult> results = box.run_all(commands, 4);
    for ( std::size_t i = 0; i < files.size(); i++ )
    {
        const Hostile& file = files[i];
        const RunResult& result = results[i];
        SCOPED_TRACE(file.name);
        EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
        for ( const QString& warning : file.warnings )
            EXPECT_EQ(result.err.count(warning), 1) << result.err.toStdString();
        const QString folder = box.path(file.name);
        QStringList expected{file.name, "out.png"};
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
                  expected);
        const QImage image(folder + "/out.png");
        EXPECT_FALSE(image.isNull());
        if ( file.everywhere.isValid() )
        {
            QImage filled(image.size(), image.format());
            filled.fill(file.everywhere);
            EXPECT_EQ(image, filled);
        }
    }
}

namespace {

/// Runs the file's render within its budget of cores and address space, and checks what it
/// wrote and said.
/// Why runs within an address space cannot be made here, or null where they can.
const char* why_no_budgeted_run()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers map shadow memory many times larger than any limit these runs set.
    return "a sanitized program cannot run within a limited address space";
#else
    return taskset_path().isEmpty() ? "taskset is not installed" : nullptr;
#endif
}

void expect_within_budget(const Budgeted& file)
{
    SCOPED_TRACE(file.name);
    Sandbox box;
    box.address_space_limit = file.address_space;
    // Each thread's own heap reserves address space it may never use: two keep what the
    // run takes close to what it allocates.
    box.extra_environment["MALLOC_ARENA_MAX"] = "2";
    ASSERT_TRUE(write_text_file(box.path(file.name), file.contents));
    // On its own clock: a hang ends there and fails, as a crash does.
    const RunResult result =
        box.run_all({{"timeout", QStringList{"120", taskset_path()} + cores_arguments(file.cores) +
                                     QStringList{file.name} + file.render}},
                    1)
            .front();
    EXPECT_EQ(result.exit_code, file.exit_code) << result.err.toStdString();
    if ( !file.message.isEmpty() )
    {
        EXPECT_EQ(result.err.count(file.message), 1) << result.err.toStdString();
    }
    EXPECT_FALSE(result.err.contains("Painter not active")) << result.err.toStdString();
    QStringList expected = file.written;
    expected.push_back(file.name);
    expected.sort();
    QStringList found = QDir(box.dir.path()).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, expected);
    for ( const QString& written : file.written )
        EXPECT_TRUE(QImageReader(box.path(written)).canRead()) << written.toStdString();
    if ( file.everywhere.isValid() )
    {
        const QImage image(box.path("out.png"));
        QImage filled(image.size(), image.format());
        filled.fill(file.everywhere);
        EXPECT_EQ(image, filled);
    }
}

} // namespace

// Masks, clips and translucent groups nested deep on a large canvas, from a few kilobytes of
// file: each level holds images as large as the canvas while the ones inside it paint. Run
// within an address space the images of every level would far exceed, on one core (the
// painter's helper threads would find none to start in it) or three, as a small machine has.
TEST(HostileGeometry, DeepLayersAndLargeFramesStayWithinTheirBudget)
{
    const QStringList one_frame{"-r", "out.png"};
    const std::vector<Budgeted> files = {
        {"nested_masks.svg",
         nested_masks(20, 4000),
         one_frame,
         1,
         2048 * mebibyte,
         0,
         mask_outline,
         {"out.png"},
         Qt::red},
        {"nested_masked_groups.svg",
         nested_groups(
             250, 2000, R"svg(<g mask="url(#m)">)svg",
             R"svg(<mask id="m"><rect width="2000" height="2000" fill="white"/></mask>)svg"),
         one_frame,
         1,
         2048 * mebibyte,
         0,
         mask_outline,
         {"out.png"},
         Qt::red},
        {"nested_faded_groups.svg",
         nested_groups(40, 4000, R"svg(<g opacity="0.99">)svg", {},
                       R"svg(<rect width="4000" height="4000" fill="red"/>)svg"),
         one_frame,
         1,
         2048 * mebibyte,
         0,
         "A translucent group needs more memory than a frame may take: its opacity is applied "
         "to each of its parts instead",
         {"out.png"}},
        // A layer that cannot be allocated leaves a frame without what it paints: an error,
        // and no file.
        {"masks_without_memory.svg",
         nested_masks(20, 4000),
         one_frame,
         1,
         768 * mebibyte,
         1,
         "Not enough memory for a layer of 4000 x 4000 pixels",
         {}},
        // Frames of a gigabyte each: as many in flight as the cores allow would not fit.
        {"large_canvas.json",
         large_canvas(16384, 6),
         {"-r", "f.png", "--frame", "all"},
         3,
         6144 * mebibyte,
         0,
         {},
         {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "f5.png"}},
    };
    if ( const char* why = why_no_budgeted_run() )
        GTEST_SKIP() << why;
    for ( const Budgeted& file : files )
        expect_within_budget(file);
}

// A line of text reaching far past the page is filled for the part of it on the page alone:
// each letter's outline is kept once, not once for each character, the fill is handed a glyph
// at a time, and the contours off the page leave nothing in it. A stroke is handed the same
// glyphs and fills the pen's outline of each contour as it comes.
TEST(HostileGeometry, LongLineOfTextStaysWithinItsBudget)
{
    if ( const char* why = why_no_budgeted_run() )
        GTEST_SKIP() << why;
    // 20,000 characters took 1.2 GB, and 200,000 some 11 GB; both now run in under 150 MiB of
    // address space. Stroked, 20,000 characters took 4.7 GB and now run in under 100 MiB.
    struct Line
    {
        int characters;
        qint64 address_space;
        QByteArray attributes;
    };
    const QByteArray stroked = "stroke=\"black\" stroke-width=\"2\"";
    for ( const Line& line : {Line{20000, 256 * mebibyte, {}}, Line{200000, 384 * mebibyte, {}},
                              Line{20000, 256 * mebibyte, stroked}} )
    {
        SCOPED_TRACE(line.characters);
        SCOPED_TRACE(line.attributes.constData());
        expect_within_budget({"long_text.svg",
                              long_text_svg(line.characters, line.attributes),
                              {"-r", "out.png"},
                              1,
                              line.address_space,
                              0,
                              {},
                              {"out.png"}});
    }
}
} // namespace kelvane::gui::test
