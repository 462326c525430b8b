#include "editor/core/utils/trace.hpp"
#include "process.hpp"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kelvane::utils::trace;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::BezierSegment;
using kelvane::math::bezier::MultiBezier;
using kelvane::utils::test::run_program;

namespace {

/// Smallest rectangle holding every vertex and handle of a path.
QRectF control_box(const Bezier& bezier)
{
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for ( int i = 0; i < bezier.size(); i++ )
    {
        for ( QPointF p : {bezier[i].pos, bezier[i].tan_in, bezier[i].tan_out} )
        {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::vector<QRectF> traced_boxes(Tracer& tracer)
{
    MultiBezier out;
    EXPECT_TRUE(tracer.trace(out));
    std::vector<QRectF> boxes;
    for ( const Bezier& bezier : out.beziers() )
    {
        EXPECT_TRUE(bezier.closed());
        boxes.push_back(control_box(bezier));
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) {
        return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    });
    return boxes;
}

void expect_boxes(const std::vector<QRectF>& actual, const std::vector<QRectF>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for ( std::size_t i = 0; i < actual.size(); i++ )
    {
        EXPECT_NEAR(actual[i].left(), expected[i].left(), 1e-9) << i;
        EXPECT_NEAR(actual[i].top(), expected[i].top(), 1e-9) << i;
        EXPECT_NEAR(actual[i].right(), expected[i].right(), 1e-9) << i;
        EXPECT_NEAR(actual[i].bottom(), expected[i].bottom(), 1e-9) << i;
    }
}

/// The closed path as its segments, the closing one included.
std::vector<BezierSegment> segments(const Bezier& bezier)
{
    std::vector<BezierSegment> result;
    for ( int i = 0; i < bezier.size(); i++ )
    {
        const auto& p = bezier[i];
        const auto& q = bezier[(i + 1) % bezier.size()];
        result.push_back({p.pos, p.tan_out, q.tan_in, q.pos});
    }
    return result;
}

/// Subpaths of the path data written by potrace's SVG backend (relative commands, in tenths
/// of a pixel), as segments.
std::vector<std::vector<BezierSegment>> parse_potrace_svg(const QString& svg)
{
    std::vector<std::vector<BezierSegment>> paths;
    QRegularExpression data_re("<path d=\"([^\"]*)\"");
    QRegularExpression token_re("[MmCcLlZz]|-?\\d+(\\.\\d+)?");
    QPointF cur, start;
    auto data_it = data_re.globalMatch(svg);
    while ( data_it.hasNext() )
    {
        QString data = data_it.next().captured(1);
        QStringList tokens;
        auto it = token_re.globalMatch(data);
        while ( it.hasNext() )
            tokens.push_back(it.next().captured(0));
        QChar command;
        int i = 0;
        // Function arguments are evaluated in no fixed order, so points are read in two steps
        auto point = [&] {
            double x = tokens[i++].toDouble() / 10;
            double y = tokens[i++].toDouble() / 10;
            return QPointF(x, y);
        };
        while ( i < tokens.size() )
        {
            if ( tokens[i][0].isLetter() )
                command = tokens[i++][0];
            if ( command == 'M' || command == 'm' )
            {
                QPointF p = point();
                cur = start = command == 'm' ? cur + p : p;
                paths.emplace_back();
                command = command == 'm' ? 'l' : 'L';
            }
            else if ( command == 'c' )
            {
                QPointF c1 = cur + point();
                QPointF c2 = cur + point();
                QPointF end = cur + point();
                paths.back().push_back({cur, c1, c2, end});
                cur = end;
            }
            else if ( command == 'l' )
            {
                QPointF end = cur + point();
                paths.back().push_back({cur, cur, end, end});
                cur = end;
            }
            else if ( command == 'z' || command == 'Z' )
            {
                cur = start;
            }
            else
            {
                ADD_FAILURE() << "unexpected command " << command.toLatin1();
                return paths;
            }
        }
    }
    return paths;
}

/// The bitmap as potrace's command line sees it: PBM rows run top down while potrace's
/// lines run bottom up, so the rows are written in reverse to give potrace the same lines.
QByteArray flipped_pbm(const QImage& image)
{
    QByteArray pbm = "P1\n" + QByteArray::number(image.width()) + " " +
                     QByteArray::number(image.height()) + "\n";
    for ( int y = image.height() - 1; y >= 0; y-- )
    {
        for ( int x = 0; x < image.width(); x++ )
            pbm += qAlpha(image.pixel(x, y)) >= 128 ? "1 " : "0 ";
        pbm += "\n";
    }
    return pbm;
}

/// Traces the image ourselves and through potrace's command line; every path must match
/// point for point (the command line rounds to tenths of a pixel). A negative count
/// asks only for some paths.
void expect_same_as_potrace(const QImage& image, int expected_paths)
{
    TraceOptions options;
    Tracer tracer(image, options);
    MultiBezier out;
    ASSERT_TRUE(tracer.trace(out));

    auto result = run_program("potrace", {"-b", "svg", "-o", "-"}, flipped_pbm(image));
    ASSERT_EQ(result.exit_code, 0) << result.err.toStdString();
    auto expected = parse_potrace_svg(QString::fromUtf8(result.out));

    ASSERT_EQ(out.size(), int(expected.size()));
    if ( expected_paths >= 0 )
        ASSERT_EQ(out.size(), expected_paths);
    else
        ASSERT_GT(out.size(), 0);

    // The command line may order the paths differently: match them by their first point
    for ( const Bezier& bezier : out.beziers() )
    {
        auto ours = segments(bezier);
        auto match = std::find_if(expected.begin(), expected.end(), [&](const auto& path) {
            return QLineF(path[0][0], ours[0][0]).length() < 0.1;
        });
        ASSERT_NE(match, expected.end())
            << "no path starts at " << ours[0][0].x() << "," << ours[0][0].y()
            << "; the first starts at " << expected[0][0][0].x() << "," << expected[0][0][0].y();
        ASSERT_EQ(ours.size(), match->size());
        for ( std::size_t i = 0; i < ours.size(); i++ )
            for ( int j = 0; j < 4; j++ )
            {
                // The command line rounds to tenths of a pixel
                EXPECT_NEAR(ours[i][j].x(), (*match)[i][j].x(), 0.051) << i << " " << j;
                EXPECT_NEAR(ours[i][j].y(), (*match)[i][j].y(), 0.051) << i << " " << j;
            }
    }
}

} // namespace

TEST(TraceOptions, ParametersUnderTheirNames)
{
    TraceOptions options;
    EXPECT_EQ(options.min_area(), 2);
    EXPECT_NEAR(options.smoothness(), 1 / 1.3334, 1e-12);
    options.set_smoothness(0.75);
    EXPECT_DOUBLE_EQ(options.smoothness(), 0.75);
    options.set_min_area(10);
    EXPECT_EQ(options.min_area(), 10);
    EXPECT_FALSE(Tracer::potrace_version().isEmpty());
}

TEST(Tracer, ColorTargetsAndTolerance)
{
    // Squares: the colour itself, 1 off in two channels, 1 off in three channels
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QColor color(100, 150, 200);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(2, 2, 8, 8), color);
        painter.fillRect(QRect(20, 2, 8, 8), QColor(101, 151, 200));
        painter.fillRect(QRect(2, 20, 8, 8), QColor(101, 151, 201));
    }
    TraceOptions options;

    Tracer exact(image, options);
    exact.set_target_color(color, 0);
    expect_boxes(traced_boxes(exact), {QRectF(2, 2, 8, 8)});

    Tracer near(image, options);
    near.set_target_color(color, 2);
    expect_boxes(traced_boxes(near), {QRectF(2, 2, 8, 8), QRectF(20, 2, 8, 8)});

    // Nothing selected: success, nothing appended
    Tracer none(image, options);
    none.set_target_color(QColor(1, 2, 3), 0);
    MultiBezier out;
    out.move_to(QPointF(5, 5));
    EXPECT_TRUE(none.trace(out));
    EXPECT_EQ(out.size(), 1);
}

TEST(Tracer, AlphaAndIndexTargets)
{
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 127));
    QPainter(&image).fillRect(QRect(0, 0, 10, 20), qRgba(0, 0, 0, 128));
    image.setPixel(29, 19, qRgba(0, 0, 0, 0));
    // Keep the single pixel of alpha 0 from being dropped as too small
    TraceOptions options;
    options.set_min_area(0);

    Tracer opaque(image, options);
    opaque.set_target_alpha(128, false);
    expect_boxes(traced_boxes(opaque), {QRectF(0, 0, 10, 20)});

    Tracer inverted(image, options);
    inverted.set_target_alpha(128, true);
    // The transparent corner pixel is selected as well (alpha 0 < 128), one shape
    expect_boxes(traced_boxes(inverted), {QRectF(10, 0, 20, 20)});

    Tracer clear(image, options);
    clear.set_target_alpha(1, true);
    expect_boxes(traced_boxes(clear), {QRectF(29, 19, 1, 1)});

    // An indexed image: the left part holds palette index 1
    QImage indexed(30, 20, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(0);
    for ( int y = 0; y < 20; y++ )
        for ( int x = 0; x < 10; x++ )
            indexed.setPixel(x, y, 1);
    Tracer by_index(indexed, options);
    by_index.set_target_index(1);
    std::vector<double> progress;
    QObject::connect(&by_index, &Tracer::progress,
                     [&](double value) { progress.push_back(value); });
    expect_boxes(traced_boxes(by_index), {QRectF(0, 0, 10, 20)});
    ASSERT_FALSE(progress.empty());
    EXPECT_GE(progress.front(), 0);
    EXPECT_LE(progress.back(), 100);
}

TEST(Tracer, WideImagesFillWholeWords)
{
    // Shapes on both sides of the word boundaries of a 64-bit potrace word
    QImage image(200, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for ( int x : {0, 60, 125, 190} )
        painter.fillRect(QRect(x, 2, 6, 5), Qt::black);
    painter.end();
    TraceOptions options;
    Tracer tracer(image, options);
    auto boxes = traced_boxes(tracer);
    std::sort(boxes.begin(), boxes.end(),
              [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
    expect_boxes(boxes, {QRectF(0, 2, 6, 5), QRectF(60, 2, 6, 5), QRectF(125, 2, 6, 5),
                         QRectF(190, 2, 6, 5)});
}

TEST(Tracer, MatchesPotraceCommandLine)
{
    if ( !kelvane::utils::test::have_program("potrace") )
        GTEST_SKIP() << "potrace is not installed";

    // A disc with a hole, a rounded rectangle and an irregular polygon
    QImage image(120, 90, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        QPainterPath ring;
        ring.addEllipse(QRectF(5, 5, 50, 50));
        ring.addEllipse(QRectF(20, 18, 18, 22));
        painter.drawPath(ring);
        painter.drawRoundedRect(QRectF(65, 8, 45, 30), 8, 8);
        painter.drawPolygon(
            QPolygonF({QPointF(70, 50), QPointF(115, 60), QPointF(90, 85), QPointF(80, 65)}));
    }

    expect_same_as_potrace(image, 4);
}

TEST(Tracer, RealIconsMatchPotraceCommandLine)
{
    if ( !kelvane::utils::test::have_program("potrace") )
        GTEST_SKIP() << "potrace is not installed";
    // Icons shipped by Debian packages (see tools/packages/raster-video.txt), traced on alpha
    for ( const char* path : {"/usr/share/icons/Adwaita/48x48/legacy/document-open.png",
                              "/usr/share/tcltk/tk8.6/images/logo64.gif"} )
    {
        SCOPED_TRACE(path);
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        expect_same_as_potrace(image.convertToFormat(QImage::Format_ARGB32), -1);
    }
}
