// Real icon theme files nobody here wrote: every one imports, and our rendering is compared
// with librsvg's rendering of the same file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include "editor/core/model/shapes/composition.hpp"

#include "svg_fixture.hpp"

using namespace kelvane;

namespace {

/// Pixels are 0 to 255 per channel; a file passes when its mean absolute difference of
/// premultiplied RGBA, over the whole image, is at most this.
constexpr double tolerance = 4.0;
constexpr int image_side = 48;

QStringList theme_files()
{
    QStringList files;
    for ( const char* folder :
          {"/usr/share/icons/Adwaita", "/usr/share/icons/hicolor",
           "/usr/share/icons/breeze/apps/48", "/usr/share/icons/breeze/places/64"} )
    {
        QDirIterator it(QString::fromLatin1(folder),
                        {QStringLiteral("*.svg"), QStringLiteral("*.svgz")},
                        QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while ( it.hasNext() )
            files.push_back(it.next());
    }
    files.sort();
    return files;
}

struct PeerRender
{
    std::unique_ptr<QProcess> process;
    QString file;
    QString output;
};

TEST(SvgPeer, IconThemesRenderCloseToLibrsvg)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const QStringList files = theme_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << "no icon theme is installed (adwaita-icon-theme, breeze-icon-theme)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // librsvg renders in a few parallel processes while we import and render here.
    std::vector<PeerRender> running;
    std::map<QString, QString> peer_images;
    int next = 0;
    auto start_more = [&] {
        while ( running.size() < 4 && next < files.size() )
        {
            PeerRender job;
            job.file = files[next];
            job.output = dir.filePath(QString::number(next) + QStringLiteral(".png"));
            job.process = std::make_unique<QProcess>();
            job.process->start(rsvg, {QStringLiteral("-w"), QString::number(image_side),
                                      QStringLiteral("-h"), QString::number(image_side),
                                      QStringLiteral("-o"), job.output, job.file});
            running.push_back(std::move(job));
            next++;
        }
    };
    start_more();
    while ( !running.empty() )
    {
        running.front().process->waitForFinished(60000);
        peer_images[running.front().file] = running.front().output;
        running.erase(running.begin());
        start_more();
    }

    int compared = 0;
    int passed = 0;
    int peer_failed = 0;
    QFile report(QStringLiteral(KV_BINARY_DIR "/svg_peer_report.txt"));
    report.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&report);
    for ( const QString& path : files )
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        auto imported = svg_test::import_svg(file.readAll(), path);
        ASSERT_TRUE(imported.ok) << path.toStdString()
                                 << imported.messages.join(u'\n').toStdString();
        const QImage ours =
            imported.comp()->render_image(0, QSize(image_side, image_side), Qt::transparent);
        const QImage theirs(peer_images[path]);
        if ( theirs.isNull() )
        {
            peer_failed++;
            continue;
        }
        compared++;
        const double difference = svg_test::image_difference(ours, theirs);
        if ( difference <= tolerance )
            passed++;
        else
            out << difference << ' ' << path << '\n';
    }
    out << "compared " << compared << " passed " << passed << " peer could not render "
        << peer_failed << '\n';
    std::cout << "SVG peer comparison: " << passed << " of " << compared << " files within "
              << tolerance << " (report in " << report.fileName().toStdString() << ")\n";
    // 1004 of 1068 pass here; the floor leaves room for font and rasteriser differences.
    EXPECT_GE(double(passed) / compared, 0.85);
}

// Animated spinners from an npm package: every one loads its SMIL animation. librsvg's still
// rendering shows the values without animation, which is our first frame only for spinners
// whose animations start later or start from those values.
TEST(SvgPeer, AnimatedSpinners)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir data(QStringLiteral(KV_TEST_DATA_DIR "/spinners"));
    const QStringList files = data.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    int still_matches = 0;
    for ( const QString& name : files )
    {
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A file without animation would end at the default time, which no spinner's loop
        // fills with whole periods.
        auto imported = svg_test::import_svg(file.readAll(), file.fileName(),
                                             {{QStringLiteral("default_time"), 7}});
        ASSERT_TRUE(imported.ok) << name.toStdString();
        model::Composition* comp = imported.comp();
        EXPECT_NE(comp->animation->last_frame.get(), 7.f)
            << name.toStdString() << " has no animation";
        const QImage ours = comp->render_image(0, QSize(image_side, image_side), Qt::transparent);
        const QImage theirs = svg_test::render_with_rsvg(
            rsvg, image_side, file.fileName(), dir.filePath(name + QStringLiteral(".png")));
        if ( svg_test::image_difference(ours, theirs) <= tolerance )
            still_matches++;
    }
    std::cout << "SVG spinners: " << still_matches << " of " << files.size()
              << " first frames within " << tolerance << " of librsvg's still rendering\n";
    EXPECT_GE(still_matches * 2, int(files.size()));
}

/// How far our picture of a small square drawing is from librsvg's, both twice image_side
/// pixels square, 0 to 1 over white; rsvg is the path of rsvg-convert.
double difference_from_librsvg(const QString& rsvg, const QByteArray& svg)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    QFile file(path);
    if ( !file.open(QIODevice::WriteOnly | QIODevice::Truncate) )
        return 1;
    file.write(svg);
    file.close();
    auto imported = svg_test::import_svg(svg);
    if ( !imported.ok )
        return 1;
    const QImage ours =
        svg_test::render_for_reference(imported.comp(), QSize(image_side * 2, image_side * 2));
    const QImage theirs = svg_test::render_with_rsvg(rsvg, image_side * 2, path,
                                                     dir.filePath(QStringLiteral("rsvg.png")));
    return svg_test::difference_over_white(ours, theirs);
}

QByteArray drawing(const QByteArray& content)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(viewBox="0 0 200 200">)" +
           content + "</svg>";
}

/// Expects the SVG text make gives for each case to come out within tolerance of librsvg's
/// picture of it; the test is skipped where rsvg-convert is not installed.
template <class Cases, class Make>
void expect_drawn_as_librsvg(const Cases& cases, double tolerance, Make make)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    for ( const auto& item : cases )
    {
        const QByteArray svg = make(item);
        EXPECT_LE(difference_from_librsvg(rsvg, svg), tolerance) << svg.toStdString();
    }
}

// Radial gradients the model holds only through moved stops and a longer gradient: a focal
// radius, and spreads other than pad around a focal point away from the centre.
TEST(SvgPeer, FocalGradientsDrawAsLibrsvgDoes)
{
    const char* gradients[] = {
        R"(fr="0.2")",
        R"(fr="30%" gradientUnits="userSpaceOnUse" cx="100" cy="100" r="80")",
        R"(fr="0.1" fx="0.4" fy="0.45")",
        R"(r="0.2" fx="0.4" fy="0.6" spreadMethod="reflect")",
        R"(r="0.15" fx="0.55" spreadMethod="repeat")",
        // A focal point outside the circle: a cone, with nothing painted outside it.
        R"(r="0.3" fx="0" fy="0.5")",
        R"(r="0.2" fx="-0.5" fy="0.2")",
    };
    expect_drawn_as_librsvg(gradients, svg_test::suite_tolerance, [](const char* attributes) {
        return drawing(
            QByteArray(R"(<radialGradient id="g" )") + attributes +
            R"(><stop offset="0" stop-color="navy"/><stop offset="0.6" stop-color="gold"/>)"
            R"(<stop offset="1" stop-color="white"/></radialGradient>)"
            R"x(<rect x="20" y="20" width="160" height="160" fill="url(#g)"/>)x");
    });
}

// Stops that fade out, as emoji shade with: colour and opacity each change evenly between
// two stops, so the colour of a transparent stop shows in the blend towards an opaque one.
TEST(SvgPeer, FadingStopsDrawAsLibrsvgDoes)
{
    const char* gradients[] = {
        R"x(<linearGradient id="g"><stop stop-color="red" stop-opacity="0"/>)x"
        R"x(<stop offset="1" stop-color="blue"/></linearGradient>)x",
        R"x(<radialGradient id="g"><stop offset="0.2" stop-color="black"/>)x"
        R"x(<stop offset="0.6" stop-color="yellow" stop-opacity="0.3"/>)x"
        R"x(<stop offset="1" stop-color="white" stop-opacity="0"/></radialGradient>)x",
    };
    expect_drawn_as_librsvg(gradients, svg_test::suite_tolerance / 4, [](const char* gradient) {
        return drawing(QByteArray(gradient) +
                       R"x(<rect width="200" height="200" fill="teal"/>)x"
                       R"x(<rect x="10" y="10" width="180" height="180" fill="url(#g)"/>)x");
    });
}

// Radial gradients stretched into ellipses, by their own transform or by the box they are
// laid on, as emoji shade their faces: the model draws circles, so the shapes are filled in
// a frame where the ellipses are circles.
TEST(SvgPeer, StretchedRadialGradientsDrawAsLibrsvgDoes)
{
    struct Case
    {
        const char* gradient;
        const char* shape;
    };
    const Case cases[] = {
        // Turned and scaled unevenly about its own centre, in user space.
        {R"x(gradientUnits="userSpaceOnUse" cx="0" cy="0" r="1" )x"
         R"x(gradientTransform="rotate(30 60 100) scale(120 40)")x",
         R"x(<path d="M20 20h160v160H20z"/>)x"},
        // A wide box stretches a gradient in its fractions; a focal point rides along.
        {R"x(fx="0.3" fy="0.4")x", R"x(<ellipse cx="100" cy="100" rx="90" ry="40"/>)x"},
        // A skew, and a spread past the last stop.
        {R"x(r="0.3" gradientTransform="skewX(30)" spreadMethod="reflect")x",
         R"x(<rect x="10" y="30" width="180" height="140"/>)x"},
        // Painted under a stroke that the stretch must leave alone.
        {R"x(gradientUnits="userSpaceOnUse" cx="100" cy="100" r="50" )x"
         R"x(gradientTransform="matrix(1.6 0 0 0.7 -60 30)")x",
         R"x(<circle cx="100" cy="100" r="70" stroke="black" stroke-width="12" )x"
         R"x(paint-order="stroke"/>)x"},
    };
    expect_drawn_as_librsvg(cases, svg_test::suite_tolerance / 4, [](const Case& c) {
        return drawing(
            QByteArray(R"(<radialGradient id="g" )") + c.gradient +
            R"(><stop offset="0" stop-color="gold"/><stop offset="0.5" stop-color="tomato"/>)"
            R"x(<stop offset="1" stop-color="navy"/></radialGradient><g fill="url(#g)">)x" +
            c.shape + "</g>");
    });
}

// Rounded rectangles whose corners take a whole side, as emoji draw finger nails: the straight
// part left has no length, and a stroke with a long miter limit must not spike out of it.
TEST(SvgPeer, RoundedRectanglesStrokeAsLibrsvgDoes)
{
    const char* rectangles[] = {
        // One radius, half the width.
        R"x(x="51.0837" y="60.8262" rx="19.492" width="38.984" height="49.305")x",
        // Half the height.
        R"x(x="30.3" y="40.7" ry="13.31" width="120.4" height="26.62")x",
    };
    expect_drawn_as_librsvg(rectangles, svg_test::suite_tolerance / 4, [](const char* rectangle) {
        return drawing(QByteArray("<rect ") + rectangle +
                       R"x( fill="none" stroke="black" stroke-width="18" )x"
                       R"x(stroke-miterlimit="10"/>)x");
    });
}

// Corners sharper than the miter limit allows are bevelled, not cut off at the limit: a path
// that turns back on itself, as an emoji's chin does through a step of a thousandth, shows no
// spike.
TEST(SvgPeer, MitersPastTheLimitBevelAsLibrsvgDoes)
{
    const char* paths[] = {
        R"x(d="M20 100H150L30 104" stroke-miterlimit="10")x",
        R"x(d="M150 60c-8 28-30 44-55 44h0.006c-25 0-47-16-55-44" stroke-miterlimit="10")x",
        R"x(d="M40 40L100 160L160 40" stroke-miterlimit="4")x",
    };
    expect_drawn_as_librsvg(paths, svg_test::suite_tolerance / 4, [](const char* path) {
        return drawing(QByteArray("<path ") + path +
                       R"x( fill="none" stroke="black" stroke-width="12"/>)x");
    });
}

// Curved strokes of a small drawing shown larger, as icons of 24 units are: the outline of the
// pen follows the curves to a fraction of a device pixel, so rings keep their full width.
TEST(SvgPeer, CurvedStrokesShownLargerDrawAsLibrsvgDoes)
{
    const char* shapes[] = {
        R"x(<circle cx="12" cy="12" r="9"/>)x",
        R"x(<path d="M4 16a8 8 0 0 1 16 0M7 7q5 6 10 0"/>)x",
        R"x(<ellipse cx="12" cy="12" rx="10" ry="5"/>)x",
    };
    expect_drawn_as_librsvg(shapes, svg_test::suite_tolerance / 4, [](const char* shape) {
        return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" )"
                          R"(fill="none" stroke="black" stroke-width="2">)") +
               shape + "</svg>";
    });
}

// Skews inside a skewed group, as emoji drawn on a tilted card are: the model holds a skew as
// a turn in a group of its own, made for each element once all its content is read.
TEST(SvgPeer, SkewsInsideSkewsDrawAsLibrsvgDoes)
{
    const char* drawings[] = {
        R"x(<g transform="skewY(20)"><rect x="20" y="20" width="70" height="50" fill="teal" )x"
        R"x(transform="skewX(-25)"/><circle cx="130" cy="90" r="40" fill="gold" )x"
        R"x(transform="skewX(30)"/><path d="M30 150h140" stroke="navy" stroke-width="9"/></g>)x",
        R"x(<g transform="matrix(1.579 .4213 -.4231 1.572 12 -28)">)x"
        R"x(<path transform="matrix(.5908 -.1583 .159 .5934 -2.6 19)" fill="silver" )x"
        R"x(d="M60 40h90v120h-90z"/><path transform="matrix(.5908 -.1583 .159 .5934 -2.6 19)" )x"
        R"x(fill="none" stroke="black" stroke-width="6" d="M96 108l4-33"/></g>)x",
    };
    expect_drawn_as_librsvg(drawings, svg_test::suite_tolerance / 4,
                            [](const char* content) { return drawing(content); });
}

// Copies turned about a point, as flags draw their stars and petals: the turn's point is the
// copy's anchor, and whatever else places the copy must keep it where the turn left it.
TEST(SvgPeer, CopiesTurnedAboutAPointDrawAsLibrsvgDoes)
{
    const char* drawings[] = {
        // A shape drawn once and copied round the centre.
        R"x(<path id="a" fill="crimson" d="M100 20l20 60h-40z"/>)x"
        R"x(<use xlink:href="#a" transform="rotate(90 100 100)"/>)x"
        R"x(<use href="#a" transform="rotate(200 100 100)"/>)x",
        // The copy's own offset comes after its turn.
        R"x(<rect id="b" x="10" y="10" width="80" height="50" fill="teal"/>)x"
        R"x(<use xlink:href="#b" x="30" y="50" transform="rotate(45 60 60)"/>)x",
        // Copies of copies, mirrored.
        R"x(<defs><g id="c"><path id="d" d="M100 30l10 40h-20z"/>)x"
        R"x(<use xlink:href="#d" transform="rotate(72 100 100)"/></g></defs>)x"
        R"x(<use xlink:href="#c" fill="navy" transform="rotate(-30 90 110)"/>)x"
        R"x(<use xlink:href="#c" fill="olive" transform="translate(200 0) scale(-1 1)"/>)x",
    };
    expect_drawn_as_librsvg(drawings, svg_test::suite_tolerance,
                            [](const char* content) { return drawing(content); });
}

// Opacities, paint orders and visibilities as hand-written files give them: a value that does
// not parse is dropped like any other, and a child may show itself inside a hidden group.
TEST(SvgPeer, OpacityAndVisibilityDrawAsLibrsvgDoes)
{
    const char* drawings[] = {
        R"x(<rect x="20" y="20" width="160" height="160" fill="green" opacity="half"/>)x",
        R"x(<g fill-opacity="0.4"><rect x="20" y="20" width="160" height="160" fill="green" )x"
        R"x(fill-opacity="0.5x"/></g>)x",
        R"x(<rect x="40" y="40" width="120" height="120" fill="navy" stroke="green" )x"
        R"x(stroke-width="30" style="stroke-opacity:none"/>)x",
        R"x(<rect x="20" y="20" width="160" height="160" fill="green" visibility="collapse"/>)x",
        R"x(<g visibility="hidden"><rect x="20" y="20" width="80" height="80" fill="red"/>)x"
        R"x(<rect x="100" y="100" width="80" height="80" fill="green" visibility="visible"/></g>)x",
        R"x(<g paint-order="stroke"><rect x="40" y="40" width="120" height="120" fill="green" )x"
        R"x(stroke="navy" stroke-width="30" paint-order="fill fill"/></g>)x",
        R"x(<rect x="40" y="40" width="120" height="120" fill="green" stroke="navy" )x"
        R"x(stroke-width="30" paint-order="sideways stroke"/>)x",
        R"x(<g style="visibility:hidden"><g><circle cx="100" cy="100" r="60" fill="red"/>)x"
        R"x(<circle cx="100" cy="100" r="30" fill="green" style="visibility:visible"/></g></g>)x",
    };
    expect_drawn_as_librsvg(drawings, svg_test::suite_tolerance / 4,
                            [](const char* content) { return drawing(content); });
}

// Style sheets as hand-written files use them: combinators, the first child, word and
// language attribute conditions, statements before rules and important declarations, each
// drawing green where it applies.
TEST(SvgPeer, StyleSheetsDrawAsLibrsvgDoes)
{
    const char* drawings[] = {
        R"x(<style>g rect { fill: green } svg > rect { fill: navy }</style>)x"
        R"x(<g><g><rect width="100" height="100" fill="red"/></g></g>)x"
        R"x(<rect x="100" y="100" width="100" height="100" fill="red"/>)x",
        R"x(<style>circle+rect { fill: green } circle ~ path { fill: green }</style>)x"
        R"x(<circle r="10" fill="navy"/><rect width="100" height="100" fill="red"/>)x"
        R"x(<path d="M100 100h100v100z" fill="red"/>)x",
        R"x(<style>rect:first-child { fill: green }</style><g>)x"
        R"x(<rect width="100" height="100" fill="red"/><rect x="100" width="100" height="100"/></g>)x",
        R"x(<style>[class~="b"] { fill: green } [lang|="en"] { stroke: navy }</style>)x"
        R"x(<rect class="a b" lang="en-GB" x="20" y="20" width="160" height="160" )x"
        R"x(stroke-width="20" fill="red"/>)x",
        R"x(<style>@import url(elsewhere.css); rect { fill: green }</style>)x"
        R"x(<rect width="100" height="100" fill="red"/>)x",
        R"x(<style>#a { fill: red !important } rect { stroke: green !important }</style>)x"
        R"x(<rect id="a" x="20" y="20" width="160" height="160" stroke-width="20" )x"
        R"x(style="fill: green !important; stroke: red"/>)x",
        R"x(<style>defs rect { fill: green }</style><defs><rect id="r" width="100" )x"
        R"x(height="100" fill="red"/></defs><use xlink:href="#r" x="50" y="50"/>)x",
    };
    expect_drawn_as_librsvg(drawings, svg_test::suite_tolerance / 4,
                            [](const char* content) { return drawing(content); });
}

// Clip paths as hand-written files make them: a hole cut by the even-odd rule whatever way
// its outline runs, and children that add nothing (hidden ones, groups, references to
// groups) beside the ones that clip.
TEST(SvgPeer, ClipPathsDrawAsLibrsvgDoes)
{
    const char* clips[] = {
        R"x(<path clip-rule="evenodd" d="M20 20h160v160H20zM60 60h80v80H60z"/>)x",
        R"x(<g clip-rule="evenodd"><circle cx="100" cy="100" r="80"/></g>)x"
        R"x(<rect x="10" y="10" width="80" height="80"/>)x",
        R"x(<circle cx="100" cy="100" r="60" display="none"/><rect width="50" height="50"/>)x",
        R"x(<circle cx="100" cy="100" r="60" visibility="hidden"/><rect width="50" height="50"/>)x",
        R"x(<use xlink:href="#shapes"/><use xlink:href="#disc"/>)x",
    };
    expect_drawn_as_librsvg(clips, svg_test::suite_tolerance / 4, [](const char* clip) {
        return drawing(QByteArray(R"x(<defs><g id="shapes"><rect width="200" height="90"/></g>)x"
                                  R"x(<circle id="disc" cx="140" cy="140" r="40"/></defs>)x"
                                  R"x(<clipPath id="c" clip-rule="evenodd">)x") +
                       clip +
                       R"x(</clipPath><rect width="200" height="200" fill="green" )x"
                       R"x(clip-path="url(#c)"/>)x");
    });
}

// Linear gradients whose stripes are tilted by where they are laid: a box wider than it is
// tall, a turn or a skew of the gradient, an uneven scale in user space.
TEST(SvgPeer, TiltedLinearGradientsDrawAsLibrsvgDoes)
{
    const char* gradients[] = {
        R"x(x2="1" y2="1")x",
        R"x(x1="20%" y1="10%" x2="80%" y2="90%" spreadMethod="reflect")x",
        R"x(gradientTransform="rotate(45)")x",
        R"x(gradientTransform="skewX(30) translate(0.1)")x",
        R"x(gradientUnits="userSpaceOnUse" x1="20" y1="20" x2="100" y2="60" )x"
        R"x(gradientTransform="scale(1.5 0.6) rotate(20)")x",
    };
    expect_drawn_as_librsvg(gradients, svg_test::suite_tolerance / 4, [](const char* attributes) {
        return drawing(QByteArray(R"(<linearGradient id="g" )") + attributes +
                       R"(><stop offset="0" stop-color="navy"/><stop offset="1" )"
                       R"(stop-color="gold"/></linearGradient>)"
                       R"x(<rect x="10" y="50" width="180" height="90" fill="url(#g)"/>)x");
    });
}

// Transform lists with an error anywhere are no transform at all, and the root may carry
// one of its own.
TEST(SvgPeer, TransformListsDrawAsLibrsvgDoes)
{
    const char* transforms[] = {
        "rotate(45 50)",
        "foo(1) translate(50)",
        "translate(50) foo",
        "translate(50 20 10)",
        "skewX(10 20) scale(2)",
        "matrix(1 0 0 1 50)",
        "translate(10,,10)",
        "scale(,2)",
        "translate(30,10)scale(1.2)",
    };
    expect_drawn_as_librsvg(transforms, svg_test::suite_tolerance / 4, [](const char* transform) {
        return R"x(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96">)x"
               R"x(<g transform="translate(10 5)"><rect x="5" y="5" width="40" height="30" )x"
               R"x(fill="green" transform=")x" +
               QByteArray(transform) + R"x("/></g></svg>)x";
    });
    expect_drawn_as_librsvg(transforms, svg_test::suite_tolerance / 4, [](const char* transform) {
        return R"x(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" transform=")x" +
               QByteArray(transform) +
               R"x("><rect x="5" y="5" width="40" height="30" fill="green"/></svg>)x";
    });
}

// Lengths as hand-written files give them: a stroke width in percent of the view, a radius
// left to "auto".
TEST(SvgPeer, LengthsDrawAsLibrsvgDoes)
{
    const char* shapes[] = {
        R"x(<rect x="40" y="40" width="120" height="120" fill="none" stroke="green" )x"
        R"x(stroke-width="5%"/>)x",
        R"x(<path d="M20 100h160" stroke="green" style="stroke-width:12.5%"/>)x",
        R"x(<ellipse cx="100" cy="100" rx="auto" ry="50" fill="green"/>)x",
        R"x(<ellipse cx="100" cy="100" rx="70" ry="auto" fill="green"/>)x",
    };
    expect_drawn_as_librsvg(shapes, svg_test::suite_tolerance / 4,
                            [](const char* shape) { return drawing(shape); });
}

// A gradient in box units on a straight line has no box to lay on: the fallback colour
// paints the line, and without one nothing does.
TEST(SvgPeer, GradientsOnLinesFallBackAsLibrsvgDoes)
{
    const char* strokes[] = {"url(#g) green", "url(#g)", "url(#g) currentColor"};
    expect_drawn_as_librsvg(strokes, svg_test::suite_tolerance / 4, [](const char* stroke) {
        return drawing(QByteArray(R"x(<linearGradient id="g"><stop stop-color="navy"/>)x"
                                  R"x(<stop offset="1" stop-color="gold"/></linearGradient>)x"
                                  R"x(<path d="M20 100H180" stroke-width="30" )x"
                                  R"x(color="teal" stroke=")x") +
                       stroke + R"x("/>)x");
    });
}

// A symbol is shown in the viewport its reference gives: the symbol's own place and size
// are passed over.
TEST(SvgPeer, SymbolsDrawAsLibrsvgDoes)
{
    const char* uses[] = {R"x(<use xlink:href="#s"/>)x",
                          R"x(<use xlink:href="#s" x="20" width="80" height="50%"/>)x"};
    expect_drawn_as_librsvg(uses, svg_test::suite_tolerance / 4, [](const char* use) {
        return drawing(QByteArray(R"x(<symbol id="s" x="30" y="30" width="50" height="40" )x"
                                  R"x(viewBox="0 0 10 10"><rect width="10" height="10" )x"
                                  R"x(fill="green"/><circle cx="5" cy="5" r="3" fill="navy"/>)x"
                                  R"x(</symbol>)x") +
                       use);
    });
}

// A clipped element's opacity is laid on once, whether the element is a group or a shape.
TEST(SvgPeer, ClippedOpacityDrawsAsLibrsvgDoes)
{
    const char* elements[] = {
        R"x(<g clip-path="url(#c)" opacity="0.5"><rect width="200" height="200" fill="green"/></g>)x",
        R"x(<rect width="200" height="200" fill="green" opacity="0.5" clip-path="url(#c)"/>)x",
    };
    expect_drawn_as_librsvg(elements, svg_test::suite_tolerance / 4, [](const char* element) {
        return drawing(
            QByteArray(R"x(<clipPath id="c"><circle cx="100" cy="100" r="60"/></clipPath>)x") +
            element);
    });
}

} // namespace
