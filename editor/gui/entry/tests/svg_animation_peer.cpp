/*
 * Measures how far the program's drawings of animated SVG icons are from headless Chromium's at
 * the same times. The program runs once for each icon and time, and these runs leave numbered PNG
 * files in one sandbox. Once they have ended, Chromium is started at most once for each icon, at
 * the size the program drew it, with one frame for each time. The pictures are then paired by
 * their place in the list of times, so both lists must keep that order.
 */
#include "svg_animation_peer.hpp"

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "cli_fixture.hpp"
#include "lottie_fixture.hpp"
#include "svg_fixture.hpp"

namespace kelvane::gui::test {

namespace {

using io::lottie::test::chromium_path;
using io::lottie::test::chromium_screenshot;

QString attribute_text(QString text)
{
    // The ampersands go first: the other way round, the one in a fresh &quot; would be escaped
    // again. So a&" becomes a&amp;&quot;.
    return text.replace(u'&', QLatin1String("&amp;")).replace(u'"', QLatin1String("&quot;"));
}

/// A page that shows the drawing paused at a time, as the content of one frame.
QString paused_page(const QString& svg, QSize size, double seconds)
{
    // The script stands after the drawing so that the element exists when it runs, and the clock
    // is paused before it is set so that it stays at the given time.
    return QStringLiteral("<!DOCTYPE html><html><body style='margin:0;background:transparent'>"
                          "<style>svg{display:block;width:%1px;height:%2px}</style>%3"
                          "<script>const s = document.querySelector('svg'); s.pauseAnimations(); "
                          "s.setCurrentTime(%4);</script></body></html>")
        .arg(size.width())
        .arg(size.height())
        .arg(svg)
        .arg(seconds, 0, 'f', 6);
}

/// Runs the function on each index with a few threads at a time.
template <class F>
void for_each_index(std::size_t count, int at_once, const F& function)
{
    // Each worker takes the next index by one atomic step, so an index goes to one worker only and
    // a slow icon does not hold up the others. The function runs on several threads at once and
    // must touch only what belongs to its index.
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for ( int i = 0; i < std::max(1, at_once); i++ )
        workers.emplace_back([&] {
            for ( std::size_t index = next++; index < count; index = next++ )
                function(index);
        });
    // The workers hold references to the counter and the function, so they must end before this
    // returns.
    for ( auto& worker : workers )
        worker.join();
}

} // namespace

QString animated_icons_dir()
{
    // The file "complete" marks a finished folder; one without it counts as not there.
    const QString dir = QStringLiteral(KV_BINARY_DIR "/_deps/svg-animated-icons");
    return QFile::exists(dir + QStringLiteral("/complete")) ? dir : QString();
}

std::vector<QImage> chromium_svg_at(const QString& svg_file, QSize size,
                                    const std::vector<double>& seconds)
{
    QFile file(svg_file);
    if ( chromium_path().isEmpty() || !file.open(QIODevice::ReadOnly) || seconds.empty() )
        return {};
    // Without an <svg tag the search gives -1, which becomes 0 and keeps the whole text.
    QString svg = QString::fromUtf8(file.readAll());
    // An XML declaration or document type has no place inside a page.
    svg = svg.mid(std::max<qsizetype>(0, svg.indexOf(QLatin1String("<svg"))));
    QString frames;
    // The frames stand side by side: at 100 pixels wide, the third time's frame starts at 200 and
    // four times make a shot 400 wide. The cuts below use the same offsets.
    for ( std::size_t i = 0; i < seconds.size(); i++ )
        frames += QStringLiteral(
                      "<iframe style='position:absolute;top:0;left:%1px;width:%2px;height:%3px;"
                      "border:0' srcdoc=\"%4\"></iframe>")
                      .arg(int(i) * size.width())
                      .arg(size.width())
                      .arg(size.height())
                      .arg(attribute_text(paused_page(svg, size, seconds[i])));
    // The folder is deleted with this object, so it has to live until the screenshot is taken.
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("page.html")));
    if ( !page.open(QIODevice::WriteOnly) )
        return {};
    page.write(("<!DOCTYPE html><html><body style='margin:0;background:transparent'>" + frames +
                "</body></html>")
                   .toUtf8());
    // Closing writes out what is still buffered, before another process reads the page.
    page.close();
    const QImage shot =
        chromium_screenshot(QUrl::fromLocalFile(page.fileName()).toString(),
                            QSize(size.width() * int(seconds.size()), size.height()));
    if ( shot.isNull() )
        return {};
    std::vector<QImage> pictures;
    for ( std::size_t i = 0; i < seconds.size(); i++ )
        pictures.push_back(shot.copy(int(i) * size.width(), 0, size.width(), size.height()));
    return pictures;
}

std::vector<IconAgreement> compare_with_chromium(const QString& folder, const QStringList& icons,
                                                 const std::vector<double>& seconds, int at_once,
                                                 const QString& program)
{
    Sandbox box;
    std::vector<Sandbox::Command> commands;
    // The runs are listed icon by icon, each with its times in order, so the run of an icon's time
    // is at icon * times + time: with four times, icon 2 at its second time is run 9. A time of
    // 0.5 s asks for frame 30.
    for ( int icon = 0; icon < icons.size(); icon++ )
        for ( std::size_t i = 0; i < seconds.size(); i++ )
            commands.push_back({program,
                                {QDir(folder).filePath(icons[icon]), QStringLiteral("-r"),
                                 box.path(QStringLiteral("%1-%2.png").arg(icon).arg(i)),
                                 QStringLiteral("--frame"), QString::number(seconds[i] * 60)}});
    const std::vector<RunResult> runs = box.run_all(commands, at_once);

    // Sized in advance, so that the threads below each write to an element of their own without a
    // lock.
    std::vector<IconAgreement> results(icons.size());
    std::vector<std::vector<QImage>> ours(icons.size());
    for ( int icon = 0; icon < icons.size(); icon++ )
    {
        results[icon].name = icons[icon];
        for ( std::size_t i = 0; i < seconds.size(); i++ )
        {
            const RunResult& run = runs[icon * seconds.size() + i];
            // A file that is missing or cannot be read gives a null picture, which still takes its
            // place in the list.
            ours[icon].push_back(QImage(box.path(QStringLiteral("%1-%2.png").arg(icon).arg(i))));
            // Only the first failing time of an icon is told.
            if ( run.exit_code != 0 && results[icon].error.isEmpty() )
                results[icon].error =
                    QStringLiteral("at %1 s: %2").arg(seconds[i]).arg(run.err.trimmed());
        }
    }
    for_each_index(icons.size(), at_once, [&](std::size_t icon) {
        // The program's picture at the first time sets the size for Chromium; when it is null,
        // Chromium is not started.
        const QSize size = ours[icon].front().size();
        const std::vector<QImage> theirs =
            size.isEmpty()
                ? std::vector<QImage>{}
                : chromium_svg_at(QDir(folder).filePath(icons[int(icon)]), size, seconds);
        // A folder to look at both pictures in, while mending the differences.
        const QDir dump(qEnvironmentVariable("KV_SVG_ANIMATION_DUMP"));
        for ( std::size_t i = 0; i < seconds.size(); i++ )
        {
            // A time without Chromium's picture counts as 1, the largest difference, so the list
            // has an entry for each time and such an icon never passes as agreeing.
            results[icon].differences.push_back(
                i < theirs.size() ? svg_test::difference_over_white(ours[icon][i], theirs[i]) : 1);
            // A QDir made from an empty name has the path ".", which is how an unset variable
            // shows here.
            if ( dump.path() != QLatin1String(".") && i < theirs.size() )
            {
                const QString stem = QStringLiteral("%1-%2").arg(icons[int(icon)]).arg(seconds[i]);
                ours[icon][i].save(dump.filePath(stem + QStringLiteral("-ours.png")));
                theirs[i].save(dump.filePath(stem + QStringLiteral("-chromium.png")));
            }
        }
        // An error from the program's own runs is kept, as it came first.
        if ( theirs.empty() && results[icon].error.isEmpty() )
            results[icon].error = QStringLiteral("Chromium drew nothing");
    });
    return results;
}

} // namespace kelvane::gui::test
