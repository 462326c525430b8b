// Icons of a Debian icon theme, which nobody here wrote, through every format of the build
// that can take them, rendered and compared with rsvg-convert's rendering.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include "cli_fixture.hpp"

namespace kelvane::gui::test {

namespace {

const char* icon_theme = "/usr/share/icons/Adwaita";

/// Mean difference of the premultiplied channels, 0 (same) to 1.
double difference(QImage a, QImage b)
{
    a = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    b = b.convertToFormat(QImage::Format_ARGB32_Premultiplied).scaled(a.size());
    double total = 0;
    for ( int y = 0; y < a.height(); ++y )
        for ( int x = 0; x < a.width(); ++x )
        {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    return total / (4 * 255. * std::max(1, a.width() * a.height()));
}

QStringList theme_icons()
{
    QStringList icons;
    QDirIterator it(icon_theme, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while ( it.hasNext() )
        icons.push_back(it.next());
    icons.sort();
    return icons;
}

} // namespace

TEST(CommandLine, IconThemeThroughEveryFormat)
{
#if defined(__SANITIZE_ADDRESS__)
    // Each icon starts the program twice; under the address sanitizer the runs outlast the
    // test's time limit.
    GTEST_SKIP() << "over a thousand runs of the program take too long under AddressSanitizer";
#endif
    QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    QStringList icons = theme_icons();
    if ( icons.isEmpty() )
        GTEST_SKIP() << "no icons in " << icon_theme << " (adwaita-icon-theme)";

    Sandbox box;
    // Icon names hold several dots, which would hide the suffix: each gets a plain name.
    for ( int i = 0; i < icons.size(); ++i )
        ASSERT_TRUE(QFile::copy(icons[i], box.path(QString("icon%1.svg").arg(i))));
    if ( box.run({"icon0.svg", "-o", "probe.deru"}).err.contains("Unknown importer") )
        GTEST_SKIP() << "this build has no SVG importer";
    QRegularExpression lottie_row("^lottie +: ", QRegularExpression::MultilineOption);
    bool lottie = box.run({"--export-format-list"}).out.contains(lottie_row);

    std::vector<Sandbox::Command> conversions;
    for ( int i = 0; i < icons.size(); ++i )
    {
        QString name = QString("icon%1").arg(i);
        conversions.push_back({{}, {name + ".svg", "-o", name + ".deru", "-r", name + ".png"}});
        if ( lottie )
            conversions.push_back({{}, {name + ".svg", "-o", name + ".json", "-f", "lottie"}});
    }
    auto results = box.run_all(conversions);
    for ( std::size_t i = 0; i < results.size(); ++i )
        ASSERT_NE(results[i].exit_code, -1)
            << conversions[i].arguments.join(' ').toStdString() << '\n'
            << results[i].err.toStdString();

    std::vector<Sandbox::Command> round_trips;
    std::vector<Sandbox::Command> references;
    for ( int i = 0; i < icons.size(); ++i )
    {
        QString name = QString("icon%1").arg(i);
        // Back from Lottie when the build reads it, else back from the native file.
        if ( lottie )
            round_trips.push_back(
                {{}, {name + ".json", "-o", name + ".lottie.deru", "-r", name + ".back.png"}});
        else
            round_trips.push_back({{}, {name + ".deru", "-r", name + ".back.png"}});
        QImage ours(box.path(name + ".png"));
        QSize size = ours.isNull() ? QSize(16, 16) : ours.size();
        references.push_back(
            {rsvg,
             {"-w", QString::number(size.width()), "-h", QString::number(size.height()),
              name + ".svg", "-o", name + ".ref.png"}});
    }
    auto back = box.run_all(round_trips);
    for ( std::size_t i = 0; i < back.size(); ++i )
        ASSERT_NE(back[i].exit_code, -1) << round_trips[i].arguments.join(' ').toStdString() << '\n'
                                         << back[i].err.toStdString();
    box.run_all(references);

    // An icon passes when our rendering differs from rsvg-convert's by at most 5% on average.
    int close = 0;
    for ( int i = 0; i < icons.size(); ++i )
    {
        QString name = QString("icon%1").arg(i);
        QImage ours(box.path(name + ".png")), reference(box.path(name + ".ref.png"));
        if ( !ours.isNull() && !reference.isNull() && difference(ours, reference) <= 0.05 )
            ++close;
    }
    std::printf(
        "%lld icons converted without a crash; %d (%.1f%%) render within 5%% of rsvg-convert\n",
        qlonglong(icons.size()), close, 100. * close / icons.size());
    RecordProperty("icons", int(icons.size()));
    RecordProperty("close_to_rsvg", close);
}

} // namespace kelvane::gui::test
