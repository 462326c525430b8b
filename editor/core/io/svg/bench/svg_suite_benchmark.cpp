// Import and render of every file of the public SVG renderer suite, all in this one process,
// next to librsvg's command-line renderer on the same files at the same sizes. rsvg-convert
// draws one file per process, so its time includes starting it; its figure is also given
// without that, less the time of an empty run. Prints both totals and their ratio.
#include <chrono>
#include <iostream>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/io/base.hpp"
#include "editor/core/io/svg/svg_format.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "tests/support/fixtures.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One picture of the suite. Our reader gets data from memory, while rsvg-convert opens the path in
// svg itself. size is that of the reference PNG, and both renderers draw at it.
struct Item
{
    QString svg;
    QByteArray data;
    QSize size;
};

} // namespace

// Collects the pictures, then times whole passes over them, first ours and then rsvg-convert's.
// Returns 1 when no picture was found; without rsvg-convert it prints only our time and returns 0.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to be set
    // before; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir suite(argc > 1 ? QString::fromLocal8Bit(argv[1])
                              : QString::fromStdString(kelvane::test::fixture_path("svg-suite")));
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));

    std::vector<Item> items;
    for ( const QString& name :
          suite.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name) )
    {
        QFile file(suite.filePath(name));
        // Dropping the four characters of the suffix pairs a.svg with a.png. A drawing whose
        // reference is missing or unreadable is left out, as its size would be unknown.
        const QImage reference(suite.filePath(name.chopped(4) + QStringLiteral(".png")));
        if ( !file.open(QIODevice::ReadOnly) || reference.isNull() )
            continue;
        items.push_back({file.fileName(), file.readAll(), reference.size()});
    }
    if ( items.empty() )
    {
        std::cerr << "no suite files in " << suite.path().toStdString() << "\n";
        return 1;
    }

    constexpr int rounds = 3;
    double ours = 0;
    double encoding = 0;
    for ( int round = 0; round < rounds; round++ )
    {
        const auto start = Clock::now();
        double encoded = 0;
        for ( const Item& item : items )
        {
            kelvane::model::Document document;
            kelvane::io::svg::SvgFormat format;
            format.load(&document, item.data, {}, item.svg);
            if ( auto comp = kelvane::io::first_composition(&document) )
            {
                // Written as PNG as well, as rsvg-convert writes its picture.
                const QImage image = comp->render_image(0, item.size, Qt::white);
                // The encoding is timed within the pass as well, so that subtracting it later
                // leaves import and render.
                const auto before = Clock::now();
                QBuffer png;
                png.open(QIODevice::WriteOnly);
                image.save(&png, "PNG");
                encoded += seconds_since(before);
            }
        }
        // Each pass adds a third of its time, so the sum is the mean pass.
        ours += seconds_since(start) / rounds;
        encoding += encoded / rounds;
    }
    std::cout << "kelvane import+render+PNG, " << items.size() << " files in one process: " << ours
              << " s (" << ours - encoding << " s without writing PNG)\n";

    if ( rsvg.isEmpty() )
    {
        std::cout << "rsvg-convert is not installed (librsvg2-bin): no ratio\n";
        return 0;
    }
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.png"));
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(rsvg, arguments);
        // Waits at most a minute; a process still running then is killed when the QProcess is
        // destroyed, and counts with that minute.
        process.waitForFinished(60000);
    };
    double theirs = 0;
    double startup = 0;
    for ( int round = 0; round < rounds; round++ )
    {
        auto start = Clock::now();
        for ( const Item& item : items )
            run({QStringLiteral("-w"), QString::number(item.size.width()), QStringLiteral("-h"),
                 QString::number(item.size.height()), QStringLiteral("-o"), output, item.svg});
        theirs += seconds_since(start) / rounds;
        start = Clock::now();
        // One empty run per picture, so that this total can be taken from theirs, which also
        // started one process per picture.
        for ( std::size_t i = 0; i < items.size(); i++ )
            run({QStringLiteral("--version")});
        startup += seconds_since(start) / rounds;
    }
    // Timing noise can make the empty runs as slow as the real ones; the lower bound keeps the
    // divisor below positive. With ours 3, encoding 1, theirs 10 and startup 4, drawing is 6 and
    // the ratios are 0.3, 0.5 and 0.33.
    const double drawing = std::max(theirs - startup, 1e-9);
    std::cout << "rsvg-convert, one process per file: " << theirs << " s (" << drawing
              << " s without starting it)\n";
    std::cout << "ratio kelvane / rsvg-convert: " << ours / theirs << " (" << ours / drawing
              << " against its drawing alone; import+render alone " << (ours - encoding) / drawing
              << ")\n";
    return 0;
}
