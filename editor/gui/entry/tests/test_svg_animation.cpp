// Animated SVG files drawn by the real program at chosen frames: the timing of their
// animations (repeats, begin lists and values tied to other animations, what shows before a
// begin and after an end), and real icons beside headless Chromium playing them.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "cli_fixture.hpp"
#include "lottie_fixture.hpp"
#include "svg_animation_peer.hpp"

using namespace kelvane::gui::test;

namespace {

/// One frame of a small drawing and the colour it must show, or the error it must give.
struct TimingCase
{
    const char* name;
    const char* body; ///< Inside a 10 x 10 svg element
    int frame;        ///< At 60 frames a second
    QColor expected;  ///< Over white; invalid when the frame is outside the document
};

QByteArray drawing(const char* body)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>") + body +
           "</svg>";
}

QColor over_white(const QImage& image)
{
    const QColor pixel = image.pixelColor(5, 5);
    const double alpha = pixel.alphaF();
    auto channel = [&](double value) {
        return int(std::lround(value * alpha * 255 + (1 - alpha) * 255));
    };
    return QColor(channel(pixel.redF()), channel(pixel.greenF()), channel(pixel.blueF()));
}

// A discrete switch from red to blue halfway through each second.
#define RED_BLUE "<animate attributeName='fill' values='red;blue' calcMode='discrete' dur='1s' "

const TimingCase timing_cases[] = {
    {"repeats", "<rect width='10' height='10'>" RED_BLUE "repeatCount='3'/></rect>", 75, Qt::red},
    {"repeats the second half", "<rect width='10' height='10'>" RED_BLUE "repeatCount='3'/></rect>",
     165, Qt::blue},
    {"ends after its repeats",
     "<rect width='10' height='10'>" RED_BLUE "repeatCount='3'/></rect>",
     180,
     {}},
    {"repeat duration", "<rect width='10' height='10'>" RED_BLUE "repeatDur='2.5s'/></rect>", 140,
     Qt::red},
    {"ends after its repeat duration",
     "<rect width='10' height='10'>" RED_BLUE "repeatDur='2.5s'/></rect>",
     150,
     {}},
    {"repeats without end",
     "<rect width='10' height='10'>" RED_BLUE "repeatCount='indefinite'/></rect>", 170, Qt::blue},
    {"far past the document",
     "<rect width='10' height='10'>" RED_BLUE "repeatCount='indefinite'/></rect>",
     5000,
     {}},
    {"negative begin",
     "<rect width='10' height='10'>" RED_BLUE "begin='-0.5s' repeatCount='indefinite'/></rect>", 0,
     Qt::blue},
    {"own colour before the begin",
     "<rect width='10' height='10' fill='lime'>" RED_BLUE "begin='0.5s'/></rect>", 0, Qt::green},
    {"the animation from its begin",
     "<rect width='10' height='10' fill='lime'>" RED_BLUE "begin='0.5s'/></rect>", 45, Qt::red},
    {"own opacity before the begin",
     "<rect width='10' height='10' opacity='.2'><animate attributeName='opacity' values='1;1' "
     "begin='0.5s' "
     "dur='1s'/></rect>",
     0, QColor(204, 204, 204)},
    {"own colour after the end",
     "<rect width='10' height='10' fill='lime'>" RED_BLUE "/></rect>"
     "<circle r='1'><animate attributeName='r' values='1;2' dur='2s'/></circle>",
     90, Qt::green},
    {"frozen after the end",
     "<rect width='10' height='10' fill='lime'>" RED_BLUE "fill='freeze'/></rect>"
     "<circle r='1'><animate attributeName='r' values='1;2' dur='2s'/></circle>",
     90, Qt::blue},
    // Two animations that start each other, with ids that hold digits: red for half a
    // second, own colour for a quarter, blue for half a second, and again.
    {"gap in a chain",
     "<rect width='10' height='10' fill='lime'>"
     "<animate id='a9' attributeName='fill' values='red;red' begin='0;b9.end+0.25s' dur='0.5s'/>"
     "<animate id='b9' attributeName='fill' values='blue;blue' begin='a9.end+0.25s' "
     "dur='0.5s'/></rect>",
     36, Qt::green},
    {"second of a chain",
     "<rect width='10' height='10' fill='lime'>"
     "<animate id='a9' attributeName='fill' values='red;red' begin='0;b9.end+0.25s' dur='0.5s'/>"
     "<animate id='b9' attributeName='fill' values='blue;blue' begin='a9.end+0.25s' "
     "dur='0.5s'/></rect>",
     60, Qt::blue},
    {"chain begins again",
     "<rect width='10' height='10' fill='lime'>"
     "<animate id='a9' attributeName='fill' values='red;red' begin='0;b9.end+0.25s' dur='0.5s'/>"
     "<animate id='b9' attributeName='fill' values='blue;blue' begin='a9.end+0.25s' "
     "dur='0.5s'/></rect>",
     90, Qt::red},
    // The later begin is on top while both are in effect.
    {"restart before the other ends",
     "<rect width='10' height='10' fill='lime'>"
     "<animate id='p' attributeName='fill' values='red;red' begin='0;q.end-0.25s' dur='0.5s'/>"
     "<animate id='q' attributeName='fill' values='blue;blue' begin='p.end' dur='0.5s'/></rect>",
     48, Qt::red},
    {"begin after another's begin",
     "<rect width='10' height='10' fill='lime'>"
     "<animate id='p' attributeName='fill' values='red;red' begin='0.25s' dur='1s'/>"
     "<animate attributeName='fill' values='blue;blue' begin='p.begin+0.5s' dur='1s'/></rect>",
     30, Qt::red},
    {"document starts at 0",
     "<rect width='10' height='10' fill='lime'><animate attributeName='x' values='0;5' begin='1s' "
     "dur='1s'/></rect>",
     0, Qt::green},
};

TEST(SvgAnimationTiming, FramesShowWhatTheTimingSays)
{
    Sandbox box;
    std::vector<Sandbox::Command> commands;
    for ( std::size_t i = 0; i < std::size(timing_cases); i++ )
    {
        const QString svg = box.path(QStringLiteral("case%1.svg").arg(i));
        ASSERT_TRUE(write_text_file(svg, drawing(timing_cases[i].body)));
        commands.push_back(
            {{},
             {svg, QStringLiteral("-r"), box.path(QStringLiteral("case%1.png").arg(i)),
              QStringLiteral("--frame"), QString::number(timing_cases[i].frame)}});
    }
    const std::vector<RunResult> runs = box.run_all(commands);
    for ( std::size_t i = 0; i < std::size(timing_cases); i++ )
    {
        const TimingCase& c = timing_cases[i];
        SCOPED_TRACE(c.name);
        const QString png = box.path(QStringLiteral("case%1.png").arg(i));
        if ( !c.expected.isValid() )
        {
            EXPECT_EQ(runs[i].exit_code, 1);
            EXPECT_TRUE(runs[i].err.contains(QLatin1String("outside the animation")))
                << runs[i].err.toStdString();
            EXPECT_FALSE(QFile::exists(png));
            continue;
        }
        ASSERT_EQ(runs[i].exit_code, 0) << runs[i].err.toStdString();
        const QColor shown = over_white(QImage(png));
        EXPECT_LE(std::abs(shown.red() - c.expected.red()) +
                      std::abs(shown.green() - c.expected.green()) +
                      std::abs(shown.blue() - c.expected.blue()),
                  6)
            << shown.name().toStdString() << " instead of " << c.expected.name().toStdString();
    }
}

// A motion the reader leaves out, or reads in part, is told once, however many of the
// element's parts read its animations. Each was told twice.
TEST(SvgAnimationTiming, LeftOutMotionIsToldOnce)
{
    Sandbox box;
    const QString svg = box.path(QStringLiteral("motion.svg"));
    ASSERT_TRUE(write_text_file(
        svg, drawing("<rect width='4' height='4'><animateMotion values='0,0;6,0' dur='1s'/></rect>"
                     "<circle r='2'><animateMotion path='M0 0L6 6' rotate='45' dur='1s'/>"
                     "</circle>")));
    const RunResult run = box.run({svg, QStringLiteral("-r"), box.path(QStringLiteral("out.png"))});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    for ( const QString& told : {QStringLiteral("Missing path for animateMotion"),
                                 QStringLiteral("The only supported values for "
                                                "animateMotion.rotate are auto or 0")} )
        EXPECT_EQ(run.err.count(told), 1) << run.err.toStdString();
}

// Icons that repeat, begin before the document, chain their animations with offsets of
// either sign, freeze and restart, each drawn at four times beside Chromium.
TEST(SvgAnimationPeer, IconsPlayAsChromiumPlaysThem)
{
    const QString folder = animated_icons_dir();
    if ( folder.isEmpty() )
        GTEST_SKIP() << "the animated icons are not fetched: run tools/setup";
    if ( kelvane::io::lottie::test::chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed";
    const QStringList icons{
        QStringLiteral("weather-fill-partly-cloudy-day-rain.svg"),
        QStringLiteral("weather-line-thunderstorms.svg"),
        QStringLiteral("spinner-3-dots-bounce.svg"),
        QStringLiteral("spinner-bars-scale.svg"),
        QStringLiteral("spinner-blocks-shuffle-3.svg"),
        QStringLiteral("spinner-pulse-rings-3.svg"),
        QStringLiteral("spinner-wifi.svg"),
    };
    const std::vector<double> seconds{0, 0.5, 1, 1.5};
    for ( const IconAgreement& icon : compare_with_chromium(folder, icons, seconds) )
    {
        SCOPED_TRACE(icon.name.toStdString());
        EXPECT_TRUE(icon.error.isEmpty()) << icon.error.toStdString();
        for ( std::size_t i = 0; i < seconds.size(); i++ )
            EXPECT_LE(icon.differences[i], agreement_tolerance) << "at " << seconds[i] << " s";
    }
}

/// A drawing of size user units across, shown large: Chromium shows nothing of a small window.
QByteArray large_drawing(int size, const char* body)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' "
                      "viewBox='0 0 ") +
           QByteArray::number(size) + " " + QByteArray::number(size) + "'>" + body + "</svg>";
}

/// Flat shapes agree with Chromium but for their edges: a shape out of place by a few units is
/// several times further off than this.
constexpr double close_agreement = 0.004;

/// Draws each file through the program and through Chromium at each time, and expects the
/// pictures to agree within the tolerance.
void expect_as_chromium_plays(const std::vector<std::pair<const char*, QByteArray>>& files,
                              const std::vector<double>& seconds,
                              double tolerance = agreement_tolerance)
{
    QTemporaryDir folder;
    QStringList names;
    for ( const auto& [name, svg] : files )
    {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
        names.push_back(QLatin1String(name));
    }
    for ( const IconAgreement& drawing : compare_with_chromium(folder.path(), names, seconds) )
    {
        SCOPED_TRACE(drawing.name.toStdString());
        EXPECT_TRUE(drawing.error.isEmpty()) << drawing.error.toStdString();
        for ( std::size_t i = 0; i < seconds.size(); i++ )
            EXPECT_LE(drawing.differences[i], tolerance) << "at " << seconds[i] << " s";
    }
}

// Values passed at an even pace: numbers and colours by how far apart they are, a motion
// (paced unless told otherwise) by the length of its path, a move between sub-paths taking
// no time and a closed one going back to its start; lists of points and transforms go at a
// linear rate whatever the mode, as Chromium plays them. Paced values went at a linear rate, and a motion spent
// as long on each piece of its path.
TEST(SvgAnimationPeer, PacedAnimationsPlayAsChromiumPlaysThem)
{
    if ( kelvane::io::lottie::test::chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed";
    expect_as_chromium_plays(
        {
            {"number.svg",
             large_drawing(
                 100, "<rect width='20' height='100'><animate attributeName='x' "
                      "values='0;8;80' keyTimes='0;0.9;1' calcMode='paced' dur='1s'/></rect>")},
            {"colour.svg",
             large_drawing(20,
                           "<rect width='20' height='20'><animate attributeName='fill' "
                           "values='#ff0000;#fe0000;#0000ff' calcMode='paced' dur='1s'/></rect>")},
            {"motion.svg", large_drawing(120, "<g><animateMotion path='M0 0L10 0L10 80' dur='1s'/>"
                                              "<rect width='40' height='40'/></g>")},
            {"sub-paths.svg",
             large_drawing(
                 100, "<g><animateMotion path='M0 0L20 0M40 0L40 60' calcMode='paced' dur='1s'/>"
                      "<rect width='40' height='40'/></g>")},
            {"closed.svg", large_drawing(100, "<g><animateMotion path='M0 0L60 0L60 60Z' dur='1s'/>"
                                              "<rect width='40' height='40'/></g>")},
            {"points.svg",
             large_drawing(
                 100, "<polygon points='0,0 20,0 20,100 0,100'><animate attributeName='points' "
                      "values='0,0 20,0 20,100 0,100;0,0 28,0 28,100 0,100;0,0 100,0 100,100 "
                      "0,100' calcMode='paced' dur='1s'/></polygon>")},
            {"translate.svg",
             large_drawing(
                 100, "<rect width='20' height='100'><animateTransform attributeName='transform' "
                      "type='translate' values='0;8;80' calcMode='paced' dur='1s'/></rect>")},
        },
        {0.2, 0.5, 0.8});
}

// A motion moves a shape once, from where the shape and its own transform put it: a rect
// keeps its corner, a circle and an ellipse their centre, a use its place, whatever the
// transform. Shapes with a place of their own were moved both there and by their transform,
// from the origin; the motion lost the element's own transform; a use with a moving
// transform stood still.
TEST(SvgAnimationPeer, MotionsMoveShapesFromTheirPlace)
{
    if ( kelvane::io::lottie::test::chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed";
#define MOTION "<animateMotion path='M0 0L40 10L50 60' dur='1s' fill='freeze'/>"
    expect_as_chromium_plays(
        {
            {"rect.svg",
             large_drawing(120, "<rect x='20' y='30' width='20' height='20'>" MOTION "</rect>")},
            {"rounded.svg",
             large_drawing(120,
                           "<rect x='20' y='30' width='30' height='20' rx='5'>" MOTION "</rect>")},
            {"unevenly rounded.svg",
             large_drawing(120, "<rect x='10' y='10' width='60' height='40' rx='30' ry='6'>" MOTION
                                "</rect>")},
            {"circle.svg",
             large_drawing(120, "<circle cx='30' cy='25' r='10'>" MOTION "</circle>")},
            {"ellipse.svg",
             large_drawing(120, "<ellipse cx='30' cy='25' rx='15' ry='8'>" MOTION "</ellipse>")},
            {"path.svg", large_drawing(120, "<path d='M20 20h20v20h-20z'>" MOTION "</path>")},
            {"group.svg",
             large_drawing(120, "<g>" MOTION "<rect x='20' y='30' width='20' height='20'/></g>")},
            {"moved group.svg", large_drawing(120, "<g transform='translate(15 25)'>" MOTION
                                                   "<rect width='20' height='20'/></g>")},
            {"turned rect.svg",
             large_drawing(120, "<rect x='10' y='10' width='20' height='10' "
                                "transform='translate(20 10) rotate(30)'>" MOTION "</rect>")},
            {"scaled circle.svg", large_drawing(120, "<circle cx='10' cy='10' r='8' "
                                                     "transform='scale(1.5)'>" MOTION "</circle>")},
            {"turned about its centre.svg",
             large_drawing(120, "<rect x='20' y='20' width='30' height='10' "
                                "transform='rotate(30 35 25)'>" MOTION "</rect>")},
            {"skewed rect.svg", large_drawing(120, "<rect x='20' y='20' width='30' height='10' "
                                                   "transform='skewX(20)'>" MOTION "</rect>")},
            {"used rect.svg", large_drawing(120, "<defs><rect id='r' width='20' height='20'/>"
                                                 "</defs><use href='#r' x='20' y='30' "
                                                 "transform='rotate(20)'>" MOTION "</use>")},
            {"turning use.svg",
             large_drawing(120, "<defs><rect id='r' width='20' height='20'/></defs><use href='#r' "
                                "x='20' y='30'><animateTransform attributeName='transform' "
                                "type='rotate' from='0' to='45' dur='1s'/></use>")},
            {"dashed rect.svg",
             large_drawing(120, "<rect x='20' y='30' width='20' height='20' fill='none' "
                                "stroke='black' stroke-width='3' stroke-dasharray='4 2'>" MOTION
                                "</rect>")},
        },
        {0, 0.3, 0.6, 0.95}, close_agreement);
#undef MOTION
    // A turn along the path turns the shape as its own transform leaves it.
#define TURNING "<animateMotion path='M20 20L80 40L40 90' rotate='auto' dur='1s'/>"
    expect_as_chromium_plays(
        {
            {"turning rect.svg",
             large_drawing(120, "<rect x='-10' y='-5' width='20' height='10'>" TURNING "</rect>")},
            {"turning moved rect.svg",
             large_drawing(120, "<rect width='20' height='10' transform='translate(10 5)'>" TURNING
                                "</rect>")},
            {"turning scaled group.svg",
             large_drawing(120, "<g transform='translate(10 5) scale(1.5)'>" TURNING
                                "<rect width='14' height='6'/></g>")},
        },
        {0.3, 0.6, 0.9}, close_agreement);
#undef TURNING
}

// A turn along the path follows the tangent where the shape is: along a curve, at the start
// of the path, and at a corner reached on a frame of its own.
TEST(SvgAnimationPeer, MotionsTurnAlongTheirTangent)
{
    if ( kelvane::io::lottie::test::chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed";
#define TURNING(PATH) "<animateMotion path='" PATH "' rotate='auto' dur='1s'/>"
#define OFFSET_RECT(MOTION) "<rect x='5' y='-5' width='24' height='10'>" MOTION "</rect>"
    expect_as_chromium_plays(
        {
            {"turning along a curve.svg",
             large_drawing(120, OFFSET_RECT(TURNING("M20 20C80 0 100 60 40 90")))},
            {"turning along two curves.svg",
             large_drawing(120, OFFSET_RECT(TURNING("M20 20C80 0 100 60 40 90S0 60 20 20")))},
            // The corner is half way along, at frame 30.
            {"turning at a corner.svg",
             large_drawing(120, OFFSET_RECT(TURNING("M20 20L80 20L80 80")))},
        },
        {0, 0.2, 0.5, 0.8}, close_agreement);
#undef OFFSET_RECT
#undef TURNING
}

// A motion along curves keeps the curve into the last point of its path, and into the point
// each repeat or freeze ends at. That point came without its handle, so the last curve of the
// path was drawn as if its end were a corner.
TEST(SvgAnimationPeer, MotionsKeepTheirCurves)
{
    if ( kelvane::io::lottie::test::chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed";
#define CURVED(TIMING)                                                                             \
    "<rect x='-10' y='-5' width='20' height='10'><animateMotion "                                  \
    "path='M20 20C80 0 100 60 40 90' " TIMING "/></rect>"
#define LONGER "<circle r='1'><animate attributeName='r' values='1;2' dur='1s'/></circle>"
    expect_as_chromium_plays(
        {
            {"curve.svg", large_drawing(120, CURVED("dur='1s'"))},
            // A second animation lasts longer, so the motion is frozen for a while.
            {"frozen curve.svg", large_drawing(120, CURVED("dur='0.6s' fill='freeze'") LONGER)},
            {"repeated curve.svg", large_drawing(120, CURVED("dur='0.5s' repeatCount='2'"))},
            {"two curves.svg",
             large_drawing(120, "<rect x='-10' y='-5' width='20' height='10'><animateMotion "
                                "path='M20 20C80 0 100 60 40 90S0 60 20 20' dur='1s'/></rect>")},
        },
        {0.2, 0.4, 0.7, 0.9}, close_agreement);
#undef LONGER
#undef CURVED
}

} // namespace
