// How many animated icons the program draws as headless Chromium plays them, at each sampled
// time: every icon is drawn through the real program and compared over white.
//   svg_animation_agreement [FOLDER [NAME.svg ...]]
// KV_SVG_ANIMATION_PROGRAM names another build of the program to measure, and
// KV_SVG_ANIMATION_TIMES other times than 0, 0.5, 1 and 1.5 s (seconds, comma-separated).
// Without names, the icons of the measured set: the first forty animated weather icons of the
// filled style and the first twenty-four spinners, by name.
#include <iostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "svg_animation_peer.hpp"

using namespace kelvane::gui::test;

namespace {

QStringList measured_set(const QDir& folder)
{
    QStringList weather;
    for ( const QString& name :
          folder.entryList({QStringLiteral("weather-fill-*.svg")}, QDir::Files, QDir::Name) )
    {
        QFile file(folder.filePath(name));
        if ( weather.size() < 40 && file.open(QIODevice::ReadOnly) &&
             file.readAll().contains("<animate") )
            weather.push_back(name);
    }
    return weather +
           folder.entryList({QStringLiteral("spinner-*.svg")}, QDir::Files, QDir::Name).mid(0, 24);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                                    : animated_icons_dir();
    if ( folder.isEmpty() )
    {
        std::cerr << "the animated icons are not there: run tools/setup\n";
        return 1;
    }
    QStringList icons;
    for ( int i = 2; i < argc; i++ )
        icons.push_back(QString::fromLocal8Bit(argv[i]));
    if ( icons.isEmpty() )
        icons = measured_set(QDir(folder));
    std::vector<double> seconds;
    for ( const QString& time :
          qEnvironmentVariable("KV_SVG_ANIMATION_TIMES").split(u',', Qt::SkipEmptyParts) )
        seconds.push_back(time.toDouble());
    if ( seconds.empty() )
        seconds = {0, 0.5, 1, 1.5};
    const auto results = compare_with_chromium(folder, icons, seconds, 5,
                                               qEnvironmentVariable("KV_SVG_ANIMATION_PROGRAM"));
    std::vector<int> agree(seconds.size(), 0);
    for ( const IconAgreement& icon : results )
    {
        std::cout << icon.name.toStdString();
        for ( std::size_t i = 0; i < seconds.size(); i++ )
        {
            const bool same = icon.differences[i] <= agreement_tolerance;
            agree[i] += same;
            std::cout << ' ' << (same ? "" : "*") << icon.differences[i];
        }
        if ( !icon.error.isEmpty() )
            std::cout << "  (" << icon.error.toStdString() << ')';
        std::cout << '\n';
    }
    std::cout << "within " << agreement_tolerance << " of Chromium, of " << results.size() << ":";
    for ( std::size_t i = 0; i < seconds.size(); i++ )
        std::cout << ' ' << agree[i] << " at " << seconds[i] << " s";
    std::cout << '\n';
    return 0;
}
