#pragma once

#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

namespace kelvane::gui::test {

/// Where setup puts the animated icons made by designers; empty when they are not there.
QString animated_icons_dir();

/**
 * Headless Chromium's pictures of an SVG file with its animations paused at each of the
 * times (seconds), each drawn at size on a transparent page; empty when Chromium is missing or
 * fails. All times come from one run: each is a frame of its own with its own copy.
 */
std::vector<QImage> chromium_svg_at(const QString& svg_file, QSize size,
                                    const std::vector<double>& seconds);

/// How one icon drawn by the program compares with Chromium at each sampled time.
struct IconAgreement
{
    QString name;
    std::vector<double> differences; ///< Mean channel difference over white, 0 to 1
    QString error;                   ///< Why nothing could be compared
};

/**
 * Draws each icon with `kelvane FILE -r OUT.png --frame N` at the frames of the times (at the
 * imported 60 frames a second) and compares each picture with Chromium's at the same time; with
 * program, that build of the program draws them. Both pictures of each time are saved in the
 * folder KV_SVG_ANIMATION_DUMP names, when it is set.
 */
std::vector<IconAgreement> compare_with_chromium(const QString& folder, const QStringList& icons,
                                                 const std::vector<double>& seconds,
                                                 int at_once = 5, const QString& program = {});

/// Pictures within this mean channel difference over white agree.
constexpr double agreement_tolerance = 0.02;

} // namespace kelvane::gui::test
